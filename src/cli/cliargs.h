#pragma once
// The command line of ornitrax-cli, parsed into Options. Parsing only reads the words;
// it touches no file and no setting. A wrong command line throws UsageError whose what()
// names the culprit (the option, the value, the setting); --help gives Command::Help.
//
//   ornitrax-cli crawl URL [options]
//   ornitrax-cli resume JOB.swj [options]
//   ornitrax-cli export JOB.swj --save-list FILE [--format dbf|txt|csv]
//   ornitrax-cli demo [options]
//   ornitrax-cli settings [--set ...]
//   ornitrax-cli script FILE.SBS [--home DIR]
//   ornitrax-cli run FILE.SBS [URL] [options]
//   ornitrax-cli --version
//
// Options take their value as the next word or after "=" (--home=DIR).

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/listexport.h"
#include "store/settingsbackend.h"

namespace Cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command {
    Help,      // --help anywhere, or no words at all
    Crawl,     // a new search from a URL
    Resume,    // open a job file and resume its search
    Export,    // save a job file's e-mail list
    Demo,      // serve the bundled sample site and crawl it
    Settings,  // list every setting with its type, unit, default and current value
    Script,    // run a script's Sub Main
    Run,       // a search driven by a script's hooks
    Version,   // --version anywhere
};

struct Options {
    Command command = Command::Help;                     // what to do
    std::string url;                                     // crawl, run: the start URL as typed
    std::filesystem::path scriptFile;                    // script, run: the script
    std::filesystem::path jobIn;                         // resume, export: the job to open
    std::map<Store::SettingsKey, std::string> settings;  // --set, exact section and key
    std::optional<std::filesystem::path> jobOut;         // --job: save the job at the end
    std::optional<std::filesystem::path> saveList;       // --save-list: export at the end ("-":
                                                         // standard output)
    std::optional<Store::ExportFormat> format;           // --format, when given
    std::optional<std::filesystem::path> home;           // --home: the data directory
    bool quiet = false;                                  // --quiet: no progress line
};

Options parseArgs(const std::vector<std::string>& args);  // the words after the program name

// The format of --save-list: --format when given, else the file's extension (.dbf, .txt,
// .csv in any letter case), else text for standard output ("-"). Throws UsageError when
// none tells.
Store::ExportFormat exportFormat(const Options& options);

// "dbf", "txt" or "csv" (any letter case); nullopt for anything else.
std::optional<Store::ExportFormat> formatFromName(const std::string& name);

// --save-list - : the list goes to standard output (and no address is streamed there).
bool listToStandardOutput(const Options& options);

std::string usageText();
// "ornitrax-cli <version>".
std::string versionText();

}  // namespace Cli
