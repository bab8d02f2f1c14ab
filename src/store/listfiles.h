#pragma once
// The list files kept in the data directory: the five pattern lists and the history of
// start URLs. One entry per line; written with CR LF, read with CR LF, LF or CR; no
// header, quoting or escaping. Also the history rule of the start-URL box.
//
// Loading a missing file gives an empty list and is not an error. A file that exists
// but cannot be read, or is larger than 16 MiB, throws std::runtime_error naming it, so
// the caller never saves an empty list over a file it could not read. Saving replaces
// the file only once the new one is complete; failure throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

using StringList = std::vector<std::string>;

inline constexpr char kIncludeFile[] = "include.dat";    // e-mail patterns to include
inline constexpr char kExcludeFile[] = "exclude.dat";    // e-mail patterns to discard
inline constexpr char kSegmentsFile[] = "segments.dat";  // segments for e-mail fixing
inline constexpr char kIncUrlFile[] = "incURL.dat";      // URL patterns to visit
inline constexpr char kExcUrlFile[] = "excURL.dat";      // URL patterns not to visit
inline constexpr char kUrlHistoryFile[] = "mruurl.dat";  // start URLs, most recent first

// The five pattern lists the main window holds for the whole run.
struct PatternLists {
    StringList include;   // include.dat
    StringList exclude;   // exclude.dat
    StringList segments;  // segments.dat
    StringList incUrl;    // incURL.dat
    StringList excUrl;    // excURL.dat
};

// Lines of a text; a final line end does not start another line.
StringList splitListText(std::string_view text);
StringList loadListFile(const std::filesystem::path& file);
void saveListFile(const std::filesystem::path& file, const StringList& lines);

PatternLists loadPatternLists(const std::filesystem::path& dataDir);
void savePatternLists(const std::filesystem::path& dataDir, const PatternLists& lists);

// Adds a start URL to the history: the text is trimmed and an empty one changes nothing
// (nullopt). An entry equal to it without regard to case moves to the top and keeps its
// stored spelling; otherwise the text goes on top, and when the history then holds more
// than `maxLength` entries the last one is removed (only one). Returns the entry now on
// top, which the start-URL box shows.
std::optional<std::string> addToHistory(StringList& history, std::string_view text, int maxLength);

}  // namespace Store
