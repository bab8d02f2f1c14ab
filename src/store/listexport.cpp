/*
 * Writes the job's e-mail list to a target file. The DBF format copies the table file byte for
 * byte. Text and CSV read the table record by record and write each address on its own line. Both
 * paths write through AtomicFile and commit only once everything has been written.
 */
#include "store/listexport.h"

#include <fstream>
#include <stdexcept>

#include "store/atomicfile.h"
#include "store/tzdbf.h"

namespace Store {
namespace fs = std::filesystem;

namespace {

void copyTable(const fs::path& source, const fs::path& target) {
    try {
        std::ifstream in(source, std::ios::binary);
        if (!in)
            throw std::runtime_error("no table");
        AtomicFile out(target);
        char buf[1 << 16];
        // Loops while a full block was read or a last partial block remains; gcount() gives the
        // byte count of each block.
        while (in.read(buf, sizeof buf) || in.gcount() > 0)
            out.write(buf, static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            throw std::runtime_error("read error");
        out.commit();
    } catch (const std::exception&) {
        // Any failure, a missing source table included, is reported as the single message naming
        // the target.
        throw std::runtime_error("Unable to save " + target.string());
    }
}

// The e-mail table as the job declares it, opened only for reading.
DbfDeclaration emailTable(const fs::path& workDir) {
    DbfDeclaration d;
    d.DbfFileName = (workDir / kEmailTableFile).string();
    d.DbfFields = {"email,C,50,0", "status,C,2,0"};
    d.CreateIfNotFound = false;
    d.ReadOnly = true;
    return d;
}

void writeLines(const fs::path& workDir, const fs::path& target, bool csv) {
    TTzDbf table(emailTable(workDir));
    table.open();
    AtomicFile out(target);
    if (csv)
        out.write("Email\r\n");
    for (table.first(); !table.eof(); table.next()) {
        const std::string email = table.fieldAsString("email");
        if (csv) {
            out.write("\"");
            out.write(email);
            out.write("\"\r\n");
        } else {
            out.write(email);
            out.write("\r\n");
        }
    }
    table.close();
    out.commit();
}

}  // namespace

void exportEmailList(const fs::path& workDir, const fs::path& target, ExportFormat format,
                     bool searchRunning) {
    if (searchRunning)
        throw std::runtime_error(kExportWhileSearching);
    switch (format) {
        case ExportFormat::Dbf:
            copyTable(workDir / kEmailTableFile, target);
            return;
        case ExportFormat::Text:
        case ExportFormat::Csv:
            writeLines(workDir, target, format == ExportFormat::Csv);
            return;
    }
    // Reached only for a value outside the three enumerators, such as a filter index of 0 or 4
    // cast to ExportFormat.
    throw std::runtime_error("Unknown list format");
}

}  // namespace Store
