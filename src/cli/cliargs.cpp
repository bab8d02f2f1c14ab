#include "cliargs.h"

#include <array>
#include <utility>

#include "store/treg.h"
#include "text/ansi.h"

namespace Cli {
namespace {

// The options that take a value, and the one flag.
constexpr std::array<const char*, 5> kValueOptions = {"--set", "--job", "--save-list", "--format",
                                                      "--home"};
constexpr char kQuiet[] = "--quiet";

bool takesValue(const std::string& name) {
    for (const char* option : kValueOptions)
        if (name == option)
            return true;
    return false;
}

Command commandFromName(const std::string& word) {
    if (word == "crawl")
        return Command::Crawl;
    if (word == "resume")
        return Command::Resume;
    if (word == "export")
        return Command::Export;
    if (word == "demo")
        return Command::Demo;
    if (word == "settings")
        return Command::Settings;
    if (word == "script")
        return Command::Script;
    if (word == "run")
        return Command::Run;
    throw UsageError("unknown command \"" + word +
                     "\" (expected crawl, resume, export, demo, settings, script or run)");
}

std::filesystem::path pathValue(const std::string& option, const std::string& value) {
    if (value.empty())
        throw UsageError(option + " needs a file name");
    return std::filesystem::path(value);
}

void applyOption(Options& o, const std::string& name, const std::string& value) {
    if (name == "--set") {
        try {
            auto [key, setting] = Store::TReg::checkOverride(value);
            o.settings[key] = setting;
        } catch (const std::runtime_error& e) {
            throw UsageError(std::string("--set: ") + e.what());
        }
    } else if (name == "--job") {
        o.jobOut = pathValue(name, value);
    } else if (name == "--save-list") {
        o.saveList = pathValue(name, value);
    } else if (name == "--home") {
        o.home = pathValue(name, value);
    } else if (name == "--format") {
        o.format = formatFromName(value);
        if (!o.format)
            throw UsageError("--format: invalid format \"" + value +
                             "\" (expected dbf, txt or csv)");
    }
}

bool blank(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// script FILE; run FILE and an optional URL (OnStart may set the start URL itself).
void takeScriptPositionals(Options& o, const std::vector<std::string>& words) {
    const std::size_t most = o.command == Command::Run ? 2 : 1;
    if (words.size() > most)
        throw UsageError("unexpected argument \"" + words[most] + "\"");
    if (words.empty())
        throw UsageError("missing script file (FILE.SBS)");
    o.scriptFile = pathValue("the script file", words[0]);
    if (words.size() == 2) {
        if (blank(words[1]))
            throw UsageError("the start URL is empty");
        o.url = words[1];
    }
}

// The positional word each command takes: crawl URL, resume JOB, export JOB, demo and
// settings none; script and run their script (and run a URL).
void takePositionals(Options& o, const std::vector<std::string>& words) {
    if (o.command == Command::Script || o.command == Command::Run)
        return takeScriptPositionals(o, words);
    const bool wantsOne = o.command != Command::Demo && o.command != Command::Settings;
    if (words.size() > (wantsOne ? 1u : 0u))
        throw UsageError("unexpected argument \"" + words[wantsOne ? 1 : 0] + "\"");
    if (!wantsOne)
        return;
    if (words.empty())
        throw UsageError(o.command == Command::Crawl ? "crawl needs a start URL"
                                                     : "missing job file (JOB.swj)");
    if (o.command == Command::Crawl && blank(words[0]))
        throw UsageError("the start URL is empty");
    if (o.command == Command::Crawl)
        o.url = words[0];
    else
        o.jobIn = pathValue("the job file", words[0]);
}

void checkCombination(const Options& o) {
    if (o.command == Command::Settings && (o.jobOut || o.saveList || o.format || o.quiet))
        throw UsageError("settings takes only --set and --home");
    if (o.command == Command::Script &&
        (o.jobOut || o.saveList || o.format || o.quiet || !o.settings.empty()))
        throw UsageError("script takes only --home");
    if (o.command == Command::Export && !o.saveList)
        throw UsageError("export needs --save-list FILE");
    if (o.command == Command::Export && o.jobOut)
        throw UsageError("--job does not apply to export");
    if (o.format && !o.saveList)
        throw UsageError("--format needs --save-list FILE");
    if (o.saveList)
        exportFormat(o);  // a list that could not be written must not wait for the crawl
}

bool isHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

bool isVersion(const std::string& word) {
    return word == "--version" || word == "-V";
}

}  // namespace

Options parseArgs(const std::vector<std::string>& args) {
    Options o;
    if (args.empty())
        return o;
    for (const std::string& word : args)
        if (isHelp(word))
            return o;
    for (const std::string& word : args) {
        if (isVersion(word)) {
            o.command = Command::Version;
            return o;
        }
    }
    if (args[0] == "help")
        return o;
    o.command = commandFromName(args[0]);
    std::vector<std::string> positionals;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.size() < 2 || word[0] != '-') {
            positionals.push_back(word);
            continue;
        }
        const std::size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        if (name == kQuiet && eq == std::string::npos) {
            o.quiet = true;
            continue;
        }
        if (!takesValue(name))
            throw UsageError("unknown option \"" + word + "\"");
        if (eq == std::string::npos && i + 1 >= args.size())
            throw UsageError(name + " needs a value");
        applyOption(o, name, eq == std::string::npos ? args[++i] : word.substr(eq + 1));
    }
    takePositionals(o, positionals);
    checkCombination(o);
    return o;
}

std::optional<Store::ExportFormat> formatFromName(const std::string& name) {
    const std::string lower = Text::toLowerAscii(name);
    if (lower == "dbf")
        return Store::ExportFormat::Dbf;
    if (lower == "txt")
        return Store::ExportFormat::Text;
    if (lower == "csv")
        return Store::ExportFormat::Csv;
    return std::nullopt;
}

Store::ExportFormat exportFormat(const Options& options) {
    if (options.format)
        return *options.format;
    if (listToStandardOutput(options))
        return Store::ExportFormat::Text;
    const std::string file = options.saveList ? options.saveList->string() : std::string();
    const std::string extension = options.saveList ? options.saveList->extension().string() : "";
    if (auto format = formatFromName(extension.empty() ? "" : extension.substr(1)))
        return *format;
    throw UsageError("--save-list: cannot tell the format of \"" + file +
                     "\" (name it .dbf, .txt or .csv, or give --format dbf|txt|csv)");
}

bool listToStandardOutput(const Options& options) {
    return options.saveList && options.saveList->string() == "-";
}

std::string versionText() {
    return std::string("ornitrax-cli ") + ORNITRAX_VERSION + "\n";
}

std::string usageText() {
    return "Usage:\n"
           "  ornitrax-cli crawl URL [options]      a new search from URL (http:// only)\n"
           "  ornitrax-cli resume JOB.swj [options] open a saved job and resume its search\n"
           "  ornitrax-cli export JOB.swj --save-list FILE [--format dbf|txt|csv]\n"
           "  ornitrax-cli demo [options]           serve the bundled sample site on "
           "127.0.0.1 and crawl it\n"
           "                                        (its own lists and settings, in a "
           "temporary directory)\n"
           "  ornitrax-cli settings [--set ...]     every setting: type, unit, default, "
           "current value\n"
           "  ornitrax-cli script FILE.SBS          run the script's Sub Main: Debug.Print to\n"
           "                                        standard output, MsgBox and InputBox to\n"
           "                                        standard error with their default answers\n"
           "  ornitrax-cli run FILE.SBS [URL] [options]\n"
           "                                        a search steered by the script's hooks\n"
           "                                        (OnStart may set the start URL and seed\n"
           "                                        more); Debug.Print goes to standard error\n"
           "  ornitrax-cli --version\n"
           "\n"
           "Options:\n"
           "  --set SECTION/KEY=VALUE   override one setting for this run only (repeatable;\n"
           "                            never written to the settings file)\n"
           "  --job FILE.swj            save the job to FILE when the run ends, finished or "
           "not,\n"
           "                            and also when a command fails after the job exists\n"
           "  --save-list FILE          export the e-mail list when the run ends (format from\n"
           "                            --format or the extension); FILE \"-\" writes it to\n"
           "                            standard output (text unless --format says otherwise)\n"
           "                            and then no address is printed while searching\n"
           "  --format dbf|txt|csv\n"
           "  --home DIR                the data directory (pattern files, history, autosave);\n"
           "                            default $ORNITRAX_HOME, else "
           "~/.local/share/Zavrik/Ornitrax\n"
           "  --quiet                   no progress line and no summary\n"
           "  --help                    this text\n"
           "  --version                 the program's version\n"
           "\n"
           "Each address is printed on standard output as soon as it is found; progress and\n"
           "messages go to standard error. The first Ctrl+C stops the search (running pages go\n"
           "back to the queue, the job is saved when --job is given); a second one exits at\n"
           "once and removes the job's temporary files. When the reader of standard output\n"
           "goes away (| head), the search stops as on Ctrl+C, without a message.\n"
           "\n"
           "A search locks its data directory (file \"ornitrax.lock\" holding the process id);\n"
           "a second search on the same directory is refused until the first ends.\n"
           "\n"
           "A script that does not compile runs not at all: each error is printed as\n"
           "FILE(LINE): TEXT and the exit status is 1; so is a run-time error no On Error\n"
           "handled. Resuming a job whose search a script drove runs that script again.\n"
           "\n"
           "Exit status:\n"
           "  0  the search finished (the e-mail counter's stop counts as finished), or the\n"
           "     script's Sub Main ran to its end\n"
           "  1  a command failed; the message says why\n"
           "  2  the command line was wrong\n"
           "  3  the search ended unfinished (stopped, timer, lost local address, output\n"
           "     closed); resume it later\n"
           "  4  the search finished without fetching a single page; the message gives the\n"
           "     start page's failure\n"
           "  5  the data directory is in use by another search or cannot be written\n";
}

}  // namespace Cli
