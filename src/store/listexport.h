#pragma once
// Exports the e-mail list of a job: a DBF copy of the job's "emails.dbf", a text list
// (one address per line) or a CSV file (a line "Email", then each address between double
// quotes, inner quotes left as they are). Lines end with CR LF. Text and CSV carry each
// address as the table gives it (Windows code page, no trailing blanks), records in
// physical order.
//
// The e-mail table must be closed: refuse the export while a search runs (pass
// searchRunning; the export then throws kExportWhileSearching and touches nothing).
// The target is replaced only once the new file is complete. Failures throw
// std::runtime_error (DbfError for a damaged table): the DBF export exactly
// "Unable to save <target>".

#include <filesystem>

namespace Store {

// The save dialog's filter index selects the format.
enum class ExportFormat {
    Dbf = 1,   // "DBF list (*.dbf)"
    Text = 2,  // "Text list (*.txt)"
    Csv = 3,   // "Comma Separated Variables (*.csv)"
};

inline constexpr char kEmailTableFile[] = "emails.dbf";  // in the work directory
inline constexpr char kExportWhileSearching[] =
    "The list cannot be saved while a search is running. Stop the search first.";

void exportEmailList(const std::filesystem::path& workDir, const std::filesystem::path& target,
                     ExportFormat format, bool searchRunning);

}  // namespace Store
