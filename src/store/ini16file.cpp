/*
 * Gives read-through access to the job information file. Each readString() and writeString() reads
 * the whole file into lines and finds the section and key with locate(). writeString() then writes
 * all lines back through AtomicFile with CR LF ends. Nothing is cached per file; TINI16Linha keeps
 * its own text, reads it once on first access and writes through on each real change. Numbers are
 * kept as fixed decimal text via to_chars and from_chars, which do not depend on the locale.
 */
#include "store/ini16file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "store/atomicfile.h"
#include "store/listfiles.h"
#include "text/ansi.h"

namespace Store {
namespace {

// 1 << 20 is 1 MiB; a larger file, or one whose size cannot be read, gives no lines.
constexpr std::uintmax_t kMaxIniSize = 1 << 20;  // bigger files are not ours

std::vector<std::string> readLines(const std::filesystem::path& name) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(name, ec);
    if (ec || size > kMaxIniSize)
        return {};
    std::ifstream in(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return splitListText(text);
}

// "[name]" -> name; empty view when the line is not a section header.
std::string_view sectionName(std::string_view line) {
    const std::size_t open = line.find_first_not_of(" \t");
    if (open == std::string_view::npos || line[open] != '[')
        return {};
    // A header without ']' is not a section, so "[abc" is an ordinary line; text after ']' is
    // ignored, so "[Job] ; note" names "Job".
    const std::size_t close = line.find(']', open);
    return close == std::string_view::npos ? std::string_view{}
                                           : line.substr(open + 1, close - open - 1);
}

bool isSection(std::string_view line) {
    const std::size_t open = line.find_first_not_of(" \t");
    return open != std::string_view::npos && line[open] == '[' &&
           line.find(']', open) != std::string_view::npos;
}

// "key = value" with that key, compared case-insensitively.
bool keyMatches(const std::string& line, std::string_view key) {
    const std::size_t eq = line.find('=');
    // Only the text before the first '=' is the key, trimmed: " Url = x" matches the key "url".
    return eq != std::string::npos && Text::sameTextAnsi(Text::Trim(line.substr(0, eq)), key);
}

struct Position {
    std::ptrdiff_t section = -1;  // header line, -1 when missing
    std::ptrdiff_t key = -1;      // key line, -1 when missing
    std::ptrdiff_t end = -1;      // one past the section's last non-empty line
};

Position locate(const std::vector<std::string>& lines, std::string_view section,
                std::string_view key) {
    Position pos;
    // A single pass: the first header with a matching name opens the section, and the next header
    // of any name ends the scan, so only the first matching section is searched and only its first
    // matching key line is taken.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i])) {
            if (pos.section >= 0)
                break;
            if (Text::sameTextAnsi(Text::Trim(sectionName(lines[i])), section))
                pos.section = pos.end = static_cast<std::ptrdiff_t>(i) + 1;
            continue;
        }
        if (pos.section < 0)
            continue;
        // Only non-empty lines move end, so a new key lands after the section's last entry rather
        // than after trailing blank lines.
        if (!Text::Trim(lines[i]).empty())
            pos.end = static_cast<std::ptrdiff_t>(i) + 1;
        if (pos.key < 0 && keyMatches(lines[i], key))
            pos.key = static_cast<std::ptrdiff_t>(i);
    }
    if (pos.section >= 0)
        --pos.section;
    return pos;
}

std::string unquote(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::string oneLine(std::string_view value) {
    std::string s(value);
    for (char& c : s) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return s;
}

}  // namespace

std::string TINI16Arquivo::readString(std::string_view section, std::string_view key,
                                      std::string_view def) const {
    if (m_fileName.empty())
        return std::string(def);
    const std::vector<std::string> lines = readLines(m_fileName);
    const Position pos = locate(lines, section, key);
    if (pos.key < 0)
        return std::string(def);
    const std::string& line = lines[static_cast<std::size_t>(pos.key)];
    // The value is everything after the first '=', so "a=b=c" reads "b=c"; trimming comes before
    // unquoting, so a quoted value with blanks around the quotes still loses its quotes.
    return unquote(Text::Trim(std::string_view(line).substr(line.find('=') + 1)));
}

void TINI16Arquivo::writeString(std::string_view section, std::string_view key,
                                std::string_view value) {
    if (m_fileName.empty())
        return;
    std::vector<std::string> lines = readLines(m_fileName);
    const Position pos = locate(lines, section, key);
    // The key keeps the caller's spelling, so a line matched case-insensitively is rewritten with
    // that spelling.
    const std::string entry = std::string(key) + "=" + oneLine(value);
    if (pos.key >= 0) {
        lines[static_cast<std::size_t>(pos.key)] = entry;
    } else if (pos.section >= 0) {
        // pos.end is at least the line after the header, so the entry lands inside the section
        // even when the section has no lines yet.
        lines.insert(lines.begin() + pos.end, entry);
    } else {
        // The section is missing, so its header and the entry are appended at the end of the file.
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    AtomicFile out(m_fileName);
    for (const std::string& line : lines) {
        out.write(line);
        out.write("\r\n");
    }
    // Only commit() puts the rewritten lines in place of the file; a throw before it leaves the
    // previous file as it was.
    out.commit();
}

const std::string& TINI16Linha::Text() {
    // With no file name the item keeps its text and stays unloaded, so a name set later still
    // leads to one read; the current text serves as the default.
    if (!m_loaded && !m_section->ArquivoAssociado().FileName().empty()) {
        m_text = m_section->ArquivoAssociado().readString(m_section->Caption(), m_caption, m_text);
        m_loaded = true;
    }
    return m_text;
}

void TINI16Linha::setText(const std::string& text) {
    // Text() forces the first read, so setting the value the file already holds writes nothing.
    if (text == Text())  // compare with the stored value, not a stale default
        return;
    m_text = text;
    m_section->ArquivoAssociado().writeString(m_section->Caption(), m_caption, m_text);
}

double TINI16Linha::asFloat() {
    double value = 0;
    // Text that does not parse completely, such as "abc" or "1,5", gives 0.
    return parseIniFloat(Text(), value) ? value : 0;
}

void TINI16Linha::setAsFloat(double value) {
    setText(formatIniFloat(value));
}

std::string formatIniFloat(double value) {
    // Other readers of data.ini expect plain decimals: "1000000", never "1e+06".
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buf[400];  // the longest fixed form of a double is 309 digits plus sign and fraction
    // Fixed format without a precision gives the shortest digits that read back the same: 0.1
    // gives "0.1", 1e6 gives "1000000".
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, result.ptr);
}

bool parseIniFloat(std::string_view text, double& value) {
    const std::string trimmed = Text::Trim(text);
    const char* end = trimmed.data() + trimmed.size();
    const auto result = std::from_chars(trimmed.data(), end, value);
    // Blanks around the number are trimmed, but from_chars takes no leading '+', so "+1" is not a
    // number, and "1.5x" fails the end check.
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace Store
