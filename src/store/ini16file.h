#pragma once
// The job information file ("data.ini"): a Windows INI file read and written through,
// in the same file / section / item shape as the settings store. There is no apply:
// writing an item's text with a different value rewrites the file at once; an item is
// read from the file the first time its text is read.
//
// Files are byte-compatible with those of the Windows program: "[Section]" lines,
// "key=value" lines, CR LF line ends; LF and CR are accepted on reading. Section and
// key names compare case-insensitively. A file that is missing, unreadable or larger
// than 1 MiB reads as empty. A failed write throws std::runtime_error and keeps the
// previous file.
//
// Sections and items keep plain pointers to their owner: declare the file before its
// sections and the sections before their items, as members of one object.

#include <filesystem>
#include <string>
#include <string_view>

namespace Store {

class TINI16Arquivo {
public:
    void setFileName(std::filesystem::path name) { m_fileName = std::move(name); }
    const std::filesystem::path& FileName() const { return m_fileName; }

    // The value of key in section, trimmed and without enclosing double quotes; `def`
    // when the file, the section or the key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // Replaces or adds the key, adding the section at the end when missing. Line
    // breaks inside the value become blanks so the file stays well formed.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Every write is already on disk; kept so callers can say where a save relies on it.
    void flush() {}

private:
    std::filesystem::path m_fileName;  // empty: no file, items keep their text in memory
};

class TINI16Secao {
public:
    TINI16Secao(TINI16Arquivo& file, std::string caption)
        : m_file(&file), m_caption(std::move(caption)) {}
    const std::string& Caption() const { return m_caption; }
    TINI16Arquivo& ArquivoAssociado() const { return *m_file; }

private:
    TINI16Arquivo* m_file;  // the file this section lives in
    std::string m_caption;  // the section name
};

class TINI16Linha {
public:
    TINI16Linha(TINI16Secao& section, std::string caption, std::string defaultText = {})
        : m_section(&section), m_caption(std::move(caption)), m_text(std::move(defaultText)) {}

    const std::string& Caption() const { return m_caption; }
    const std::string& Text();
    void setText(const std::string& text);
    // The text as a number with "." as decimal separator whatever the locale; 0 when
    // it is not a number.
    double asFloat();
    void setAsFloat(double value);

private:
    TINI16Secao* m_section;  // the section this item lives in
    std::string m_caption;   // the key
    std::string m_text;      // current value; the default until first read
    bool m_loaded = false;   // read from the file since the file name was set
};

// Formats a number the way the job file stores it: the shortest plain decimal that
// reads back as the same value, "." as separator, never an exponent; "0" for zero and
// for values that are not finite.
std::string formatIniFloat(double value);
// Parses such a number; false when the text is not one.
bool parseIniFloat(std::string_view text, double& value);

}  // namespace Store
