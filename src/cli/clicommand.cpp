#include "clicommand.h"

#include <stdlib.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cli/autosavefiles.h"
#include "cli/demoserver.h"
#include "cli/exitcleanup.h"
#include "cli/exitcodes.h"
#include "cli/scriptcommand.h"
#include "cli/settingslist.h"
#include "cli/shellquote.h"
#include "cli/stopsignals.h"
#include "cli/terminalowner.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/datadirectory.h"
#include "platform/datadirlock.h"
#include "platform/localaddress.h"
#include "platform/qsettingsbackend.h"
#include "platform/windows1252.h"
#include "store/addresshistory.h"
#include "store/listfiles.h"
#include "store/treg.h"

namespace Cli {
namespace fs = std::filesystem;
namespace {

// Everything one command works with, in the order it must be built.
struct Session {
    Session(const Options& options, fs::path dir, const Store::SettingsBackendFactory& settings,
            bool withScripts = false)
        : dataDir(std::move(dir)),
          reg(Store::withOverrides(settings, options.settings)),
          lists(Store::loadPatternLists(dataDir)),
          owner(options.quiet),
          scripts(withScripts ? std::make_unique<ScriptDriver>(
                                    [this](const std::string& line) { owner.note(line); })
                              : nullptr),
          run(Engine::CrawlEnvironment{reg, lists, owner, addresses, dataDir,
                                       Platform::tempDirectory(),
                                       scripts ? scripts->hooks() : nullptr}) {
        owner.setElapsedSource([this] { return run.elapsedMs(); });
        if (scripts)
            scripts->attach(run, owner, reg, lists, dataDir);
    }

    fs::path dataDir;                         // pattern files, history, autosave
    Store::TReg reg;                          // settings, with this run's --set values
    Store::PatternLists lists;                // from the data directory's files
    TerminalOwner owner;                      // messages, progress, addresses
    Platform::SystemAddressSource addresses;  // the local address check
    std::unique_ptr<ScriptDriver> scripts;    // run, resume: the script and its hooks
    Engine::CrawlRun run;                     // the job and its search
};

std::string quoted(const fs::path& path) {
    return shellQuoted(path.string());
}

// BeginCrawl puts the start URL into the history, as the window's address box does.
void touchHistory(Session& s, const std::string& url) {
    try {
        Store::AddressHistory history(s.dataDir);
        history.load();
        history.touch(url, s.reg.riAddressListLength.asInteger());
        history.save();
    } catch (const std::exception& e) {
        s.owner.note(std::string("ornitrax-cli: warning: ") + e.what());
    }
}

// The job's work directory, listed for removal should a second Ctrl+C end the process.
class WorkDirCleanup {
public:
    explicit WorkDirCleanup(Session& s) : m_session(s) {}
    ~WorkDirCleanup() { ExitCleanup::remove(m_handle); }
    WorkDirCleanup(const WorkDirCleanup&) = delete;
    WorkDirCleanup& operator=(const WorkDirCleanup&) = delete;

    void update() {
        ExitCleanup::remove(m_handle);
        m_handle = -1;
        if (Engine::TdmDbf* t = m_session.run.tables())
            m_handle = ExitCleanup::addDirectory(t->workDir());
    }

private:
    Session& m_session;                 // the run whose job is watched
    ExitCleanup::Handle m_handle = -1;  // the registered work directory
};

// Writes the e-mail list to standard output: exported to a private temporary directory
// first (the exports write files), then copied. A reader that left ends it quietly.
void writeListToStandardOutput(Session& s, Store::ExportFormat format) {
    std::string pattern = (Platform::tempDirectory() / "ornitrax-list-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory in " +
                                 Platform::tempDirectory().string());
    const fs::path dir = pattern;
    const ExitCleanup::Scope cleanup(ExitCleanup::addDirectory(dir));
    std::string bytes;
    try {
        s.run.ExportList(dir / "list", format);
        std::ifstream in(dir / "list", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        throw;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (s.owner.outputClosed())
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if ((!written || std::fflush(stdout) != 0) && errno != EPIPE)
        throw std::runtime_error(std::string("cannot write to standard output: ") +
                                 std::strerror(errno));
}

void saveList(Session& s, const Options& o) {
    if (listToStandardOutput(o)) {
        writeListToStandardOutput(s, exportFormat(o));
        return;
    }
    const ExitCleanup::Scope cleanup(ExitCleanup::addTempSiblings(*o.saveList));
    s.run.ExportList(*o.saveList, exportFormat(o));
    if (!o.quiet)
        s.owner.note("E-mail list saved to " + quoted(*o.saveList));
}

void saveJob(Session& s, const Options& o) {
    const ExitCleanup::Scope cleanup(ExitCleanup::addTempSiblings(*o.jobOut));
    s.run.SaveJob(*o.jobOut);
    s.owner.note("Job saved to " + quoted(*o.jobOut));
}

bool runStarted(Session& s) {
    return s.run.tables() && s.run.tables()->visitedCount() > 0;
}

void printSummary(Session& s, const Options& o) {
    Engine::TdmDbf* t = s.run.tables();
    if (o.quiet || !t)
        return;
    s.owner.note(formatElapsed(s.run.elapsedMs()) +
                 "  URLs Visited: " + std::to_string(t->visitedCount()) +
                 "  URLs Pending: " + std::to_string(t->pendingCount()) +
                 "  E-mails: " + std::to_string(t->emailCount()) +
                 "  Failed pages: " + std::to_string(s.owner.tally().failed));
    // Never stored cut: say what was left out so the user knows the list is not all.
    const int emails = s.run.skippedEmails();
    const int links = s.run.skippedLinks();
    if (emails > 0 || links > 0)
        s.owner.note("Left out as too long to store whole: " + std::to_string(emails) +
                     " address(es) over 50 characters, " + std::to_string(links) +
                     " link(s) over 200 characters");
}

// A search that ended without one page: say why the start page failed.
bool nothingFetched(Session& s) {
    const FetchTally& tally = s.owner.tally();
    if (tally.done > 0 || tally.failed == 0)
        return false;
    s.owner.note("ornitrax-cli: no page could be fetched; " + tally.firstFailedUrl + ": " +
                 (tally.firstFailure.empty() ? "no answer" : tally.firstFailure));
    return true;
}

// After Start has returned: save what the options ask for; the exit status.
int endOfRun(Session& s, const Options& o) {
    const bool finished = !s.run.Unfinished();
    if (finished && !runStarted(s) && s.owner.errorShown())
        return kExitError;  // the start URL was refused: nothing ran, nothing to save
    printSummary(s, o);
    if (o.jobOut && s.run.tables())
        saveJob(s, o);
    if (o.saveList && s.run.tables())
        saveList(s, o);
    settleAutosave(s.owner, s.run.autosaveFile(), o, finished);
    if (finished && nothingFetched(s))
        return kExitNothingFetched;
    return finished ? kExitFinished : kExitUnfinished;
}

// A command failed once the job existed: what was found is not thrown away.
void keepAfterFailure(Session& s, const Options& o) {
    if (!s.run.tables() || s.run.running())
        return;
    fs::path kept;
    try {
        if (o.jobOut) {
            saveJob(s, o);
            kept = *o.jobOut;
        }
    } catch (const std::exception& e) {
        s.owner.note(std::string("ornitrax-cli: ") + e.what());
    }
    std::error_code ec;
    if (kept.empty() && fs::exists(s.run.autosaveFile(), ec))
        kept = s.run.autosaveFile();
    if (!kept.empty())
        s.owner.note("The search is kept in " + quoted(kept) +
                     "; resume it with: ornitrax-cli resume " + quoted(kept));
}

// The Start command, or for `run` the search the script drives.
void startSearch(Session& s, const Options& o) {
    if (o.command == Command::Run) {
        s.scripts->runSearch(o.scriptFile);
        if (s.scripts->aborted())
            s.owner.note("The script's OnStart cancelled the search.");
        return;
    }
    s.run.Start();
    if (s.scripts)
        s.scripts->endRun();  // a resumed job's script, run again by the resume
}

int search(Session& s, const Options& o) {
    const Platform::DataDirLock lock(s.dataDir);
    const ExitCleanup::Scope autosaveTemp(ExitCleanup::addTempSiblings(s.run.autosaveFile()));
    WorkDirCleanup workDir(s);
    StopSignals stopper([&s] {
        if (s.scripts)
            s.scripts->stop();  // a hook that loops
        if (s.run.running())
            s.run.StopSearch();
    });
    s.owner.setOutputClosedHandler([&s] {
        if (s.run.running())
            s.run.StopSearch();
    });
    s.owner.setStreamAddresses(!listToStandardOutput(o));
    s.owner.setStartUrlHandler([&s](const std::string& url) { touchHistory(s, url); });
    s.owner.setRunBeginsHandler([&workDir] { workDir.update(); });
    try {
        if (o.command == Command::Resume) {
            keepEarlierAutosave(s.owner, s.run.autosaveFile(), o.jobIn);
            s.run.OpenJob(o.jobIn);
            workDir.update();
        } else {
            keepEarlierAutosave(s.owner, s.run.autosaveFile(), {});
            if (!o.url.empty())
                s.run.setAddress(Platform::toWindows1252(QString::fromLocal8Bit(o.url.c_str())));
        }
        if (!StopSignals::received())
            startSearch(s, o);
    } catch (const Engine::CommandError& e) {
        s.owner.endProgress();
        s.owner.note("ornitrax-cli: " + Platform::fromWindows1252(e.what()).toStdString());
        keepAfterFailure(s, o);
        return kExitError;
    }
    s.owner.endProgress();
    return endOfRun(s, o);
}

int exportJob(Session& s, const Options& o) {
    s.run.OpenJob(o.jobIn);
    saveList(s, o);
    return kExitFinished;
}

int listSettings(const Options& o) {
    Store::TReg reg(Store::withOverrides(Platform::qsettingsFactory(), o.settings));
    const std::string table = settingsTable(reg);
    std::fwrite(table.data(), 1, table.size(), stdout);
    return kExitFinished;
}

// The demo's settings: a plain search of both sample hosts; --set still wins.
void demoDefaults(Options& o) {
    for (const char* assignment :
         {"Connections/UseProxy=false", "Depth/VisitForeignSites=true",
          "Depth/RestrictToLevels=false", "Depth/RestrictToLevelsForeign=false",
          "ExpressionFilter/Expression=", "Robot/StopByEmails=false", "Robot/StopByTimer=false",
          "EmailFixing/EnableSmartFixer=true", "EmailFixing/DiscardInvalidEmails=true"}) {
        auto [key, value] = Store::TReg::checkOverride(assignment);
        o.settings.emplace(key, value);  // keeps a value given with --set
    }
}

// A throwaway data directory with the demo's own lists, so the demo neither reads nor
// touches the user's; it is kept afterwards because the e-mail list is written there.
fs::path demoHome() {
    QTemporaryDir dir(QDir::tempPath() + "/ornitrax-demo-XXXXXX");
    dir.setAutoRemove(false);
    if (!dir.isValid())
        throw std::runtime_error("cannot create a directory for the demo in " +
                                 QDir::tempPath().toStdString());
    const fs::path home = dir.path().toStdString();
    Store::saveListFile(home / Store::kSegmentsFile, {"nospam", "remove*"});
    return home;
}

// The demo shows the same repairs everywhere: its own lists in a temporary data
// directory and settings held in memory, whatever --home and the settings file say.
int demo(Options o, const QString& applicationDir) {
    DemoServer server(findDemoSite(applicationDir));
    if (!server.start())
        throw std::runtime_error(server.error().toStdString());
    demoDefaults(o);
    const fs::path home = demoHome();
    if (!o.saveList)
        o.saveList = home / "demo-emails.txt";
    o.url = server.url(0);
    std::fprintf(stderr, "Serving the sample site at %s and %s (data directory %s)\n",
                 server.url(0).c_str(), server.url(1).c_str(), quoted(home).c_str());
    Session session(o, home,
                    Store::memorySettingsFactory(std::make_shared<Store::MemorySettings>()));
    o.command = Command::Crawl;
    return search(session, o);
}

int dispatch(const Options& o, const QString& applicationDir) {
    if (o.command == Command::Demo)
        return demo(o, applicationDir);
    if (o.command == Command::Settings)
        return listSettings(o);
    if (o.command == Command::Script)
        return runScriptCommand(o.scriptFile);
    if (o.home)
        qputenv("ORNITRAX_HOME", QByteArray::fromStdString(o.home->string()));
    const bool withScripts = o.command == Command::Run || o.command == Command::Resume;
    Session session(o, Platform::dataDirectory(), Platform::qsettingsFactory(), withScripts);
    return o.command == Command::Export ? exportJob(session, o) : search(session, o);
}

}  // namespace

int runCommand(const Options& options, const QString& applicationDir) {
    try {
        return dispatch(options, applicationDir);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\n", e.what());
        return kExitUsage;
    } catch (const Platform::DataDirLockError& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\n", e.what());
        return kExitDataDirBusy;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\n", e.what());
        return kExitError;
    }
}

}  // namespace Cli
