#include "clicommand.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <system_error>

#include "cli/demoserver.h"
#include "cli/exitcodes.h"
#include "cli/stopsignals.h"
#include "cli/terminalowner.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/datadirectory.h"
#include "platform/localaddress.h"
#include "platform/qsettingsbackend.h"
#include "platform/windows1252.h"
#include "store/listfiles.h"
#include "store/treg.h"

namespace Cli {
namespace fs = std::filesystem;
namespace {

// Everything one command works with, in the order it must be built.
struct Session {
    Session(const Options& options, fs::path dir)
        : dataDir(std::move(dir)),
          reg(Store::withOverrides(Platform::qsettingsFactory(), options.settings)),
          lists(Store::loadPatternLists(dataDir)),
          owner(options.quiet),
          run(Engine::CrawlEnvironment{reg, lists, owner, addresses, dataDir,
                                       Platform::tempDirectory()}) {
        owner.setElapsedSource([this] { return run.elapsedMs(); });
    }

    fs::path dataDir;                         // pattern files, autosave
    Store::TReg reg;                          // settings, with this run's --set values
    Store::PatternLists lists;                // from the data directory's files
    TerminalOwner owner;                      // messages, progress, addresses
    Platform::SystemAddressSource addresses;  // the local address check
    Engine::CrawlRun run;                     // the job and its search
};

std::string quoted(const fs::path& path) {
    return path.string();
}

// A new search writes "autosaved.swj" and deletes the one before; an earlier unfinished
// search may live only there, so it is moved aside first rather than lost.
void keepEarlierAutosave(Session& s, const fs::path& opening) {
    const fs::path file = s.run.autosaveFile();
    std::error_code ec;
    if (!fs::exists(file, ec) || (!opening.empty() && fs::equivalent(file, opening, ec)))
        return;
    const std::string stamp =
        QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    fs::path kept = s.dataDir / ("autosaved-" + stamp + ".swj");
    for (int n = 2; fs::exists(kept, ec); ++n)
        kept = s.dataDir / ("autosaved-" + stamp + "-" + std::to_string(n) + ".swj");
    fs::rename(file, kept);
    s.owner.note("ornitrax-cli: an earlier search was kept as " + quoted(kept) +
                 "; resume it with: ornitrax-cli resume " + quoted(kept));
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
                 "  E-mails: " + std::to_string(t->emailCount()));
}

// The autosave stays only when it is the user's one copy of the job.
void settleAutosave(Session& s, const Options& o, bool finished) {
    const fs::path file = s.run.autosaveFile();
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    if (o.jobOut || (finished && o.saveList)) {
        fs::remove(file, ec);
        return;
    }
    if (finished)
        s.owner.note("The job is kept in " + quoted(file) +
                     "; save its list with: ornitrax-cli export " + quoted(file) +
                     " --save-list FILE");
    else
        s.owner.note("The search is unfinished and kept in " + quoted(file) +
                     "; resume it with: ornitrax-cli resume " + quoted(file));
}

// After Start has returned: save what the options ask for; the exit status.
int endOfRun(Session& s, const Options& o) {
    const bool finished = !s.run.Unfinished();
    if (finished && !runStarted(s) && s.owner.errorShown())
        return kExitError;  // the start URL was refused: nothing ran, nothing to save
    printSummary(s, o);
    if (o.jobOut && s.run.tables()) {
        s.run.SaveJob(*o.jobOut);
        s.owner.note("Job saved to " + quoted(*o.jobOut));
    }
    if (o.saveList && s.run.tables()) {
        s.run.ExportList(*o.saveList, exportFormat(o));
        s.owner.note("E-mail list saved to " + quoted(*o.saveList));
    }
    settleAutosave(s, o, finished);
    return finished ? kExitFinished : kExitUnfinished;
}

int search(Session& s, const Options& o) {
    StopSignals stopper([&s] {
        if (s.run.running())
            s.run.StopSearch();
    });
    if (o.command == Command::Resume) {
        keepEarlierAutosave(s, o.jobIn);
        s.run.OpenJob(o.jobIn);
    } else {
        keepEarlierAutosave(s, {});
        s.run.setAddress(Platform::toWindows1252(QString::fromLocal8Bit(o.url.c_str())));
    }
    if (!StopSignals::received())
        s.run.Start();
    s.owner.endProgress();
    return endOfRun(s, o);
}

int exportJob(Session& s, const Options& o) {
    s.run.OpenJob(o.jobIn);
    s.run.ExportList(*o.saveList, exportFormat(o));
    if (!o.quiet)
        s.owner.note("E-mail list saved to " + quoted(*o.saveList));
    return kExitFinished;
}

// The demo's settings: a plain search of both sample hosts, whatever the user's store
// says; --set still wins.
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

// A throwaway data directory, so the demo never touches the user's lists; it is kept
// afterwards because the e-mail list is written there.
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

int demo(Options o, const QString& applicationDir) {
    DemoServer server(findDemoSite(applicationDir));
    if (!server.start())
        throw std::runtime_error(server.error().toStdString());
    demoDefaults(o);
    if (!o.home)
        o.home = demoHome();
    if (!o.saveList)
        o.saveList = *o.home / "demo-emails.txt";
    o.url = server.url(0);
    qputenv("ORNITRAX_HOME", QByteArray::fromStdString(o.home->string()));
    std::fprintf(stderr, "Serving the sample site at %s and %s\n", server.url(0).c_str(),
                 server.url(1).c_str());
    Session session(o, Platform::dataDirectory());
    o.command = Command::Crawl;
    return search(session, o);
}

int dispatch(const Options& o, const QString& applicationDir) {
    if (o.command == Command::Demo)
        return demo(o, applicationDir);
    if (o.home)
        qputenv("ORNITRAX_HOME", QByteArray::fromStdString(o.home->string()));
    Session session(o, Platform::dataDirectory());
    return o.command == Command::Export ? exportJob(session, o) : search(session, o);
}

}  // namespace

int runCommand(const Options& options, const QString& applicationDir) {
    try {
        return dispatch(options, applicationDir);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\n", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\n", e.what());
        return kExitError;
    }
}

}  // namespace Cli
