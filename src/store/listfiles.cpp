/*
 * Reads and writes the data directory's list files as plain lines and keeps the start-URL history.
 * Loading checks that the file exists, reads it whole after a size check and splits it on any line
 * end. Saving writes each line followed by CR LF through AtomicFile. The pattern-list helpers
 * apply this to the five fixed file names.
 */
#include "store/listfiles.h"

#include <fstream>
#include <stdexcept>

#include "store/atomicfile.h"
#include "text/ansi.h"

namespace Store {
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxListFileSize = 16u << 20;  // no real list comes near this

std::string readWholeFile(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        throw std::runtime_error("Unable to read " + file.string() + ": " + ec.message());
    if (size > kMaxListFileSize)
        throw std::runtime_error("Unable to read " + file.string() + ": the file is too large");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A short read sets eof and fail together and is accepted; the string is then cut to gcount(),
    // so a file that shrank after file_size() gives what was read.
    if (!in && !in.eof())
        throw std::runtime_error("Unable to read " + file.string());
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

StringList splitListText(std::string_view text) {
    StringList lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        // A CR, an LF or a CR LF pair ends one line; "a\r\n\rb" gives "a", "" and "b".
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

StringList loadListFile(const fs::path& file) {
    std::error_code ec;
    // A failed existence check counts as a missing file, so it gives an empty list instead of
    // throwing.
    if (!fs::exists(file, ec))
        return {};
    return splitListText(readWholeFile(file));
}

void saveListFile(const fs::path& file, const StringList& lines) {
    AtomicFile out(file);
    for (const std::string& line : lines) {
        out.write(line);
        out.write("\r\n");
    }
    out.commit();
}

PatternLists loadPatternLists(const fs::path& dataDir) {
    PatternLists lists;
    lists.exclude = loadListFile(dataDir / kExcludeFile);
    lists.include = loadListFile(dataDir / kIncludeFile);
    lists.segments = loadListFile(dataDir / kSegmentsFile);
    lists.incUrl = loadListFile(dataDir / kIncUrlFile);
    lists.excUrl = loadListFile(dataDir / kExcUrlFile);
    return lists;
}

void savePatternLists(const fs::path& dataDir, const PatternLists& lists) {
    saveListFile(dataDir / kIncludeFile, lists.include);
    saveListFile(dataDir / kExcludeFile, lists.exclude);
    saveListFile(dataDir / kSegmentsFile, lists.segments);
    saveListFile(dataDir / kIncUrlFile, lists.incUrl);
    saveListFile(dataDir / kExcUrlFile, lists.excUrl);
}

std::optional<std::string> addToHistory(StringList& history, std::string_view text, int maxLength) {
    std::string entry = Text::Trim(text);
    if (entry.empty())
        return std::nullopt;
    for (auto it = history.begin(); it != history.end(); ++it) {
        if (Text::sameTextAnsi(*it, entry)) {
            // Moving an entry never grows the list, so this path needs no trim.
            entry = *it;  // the stored spelling stays
            history.erase(it);
            history.insert(history.begin(), entry);
            return entry;
        }
    }
    history.insert(history.begin(), entry);
    // Example: with maxLength 10 and 10 entries, the new one makes 11 and the oldest goes. With
    // maxLength 0 and an empty history, the new entry itself is removed and nullopt is returned.
    if (static_cast<long long>(history.size()) > maxLength)
        history.pop_back();
    return history.empty() ? std::nullopt : std::optional<std::string>(history.front());
}

}  // namespace Store
