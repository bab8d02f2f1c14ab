// The commands of a search: start, resume, stop, and the bookkeeping around a run.

#include "engine/crawlrun.h"

#include "engine/crawlstate.h"
#include "engine/dmdbf.h"
#include "platform/localaddress.h"
#include "store/listexport.h"
#include "store/listfiles.h"
#include "store/treg.h"
#include "text/ansi.h"
#include "text/url.h"
#include "text/wildmatcher.h"

namespace Engine {

namespace {

constexpr char kIllegalUrl[] = "Illegal URL: Root url is invalid";
constexpr char kNoJob[] = "Script wasn't initialized properly";
constexpr char kNotConnected[] = "You must be connected.";

// "http://" + host of a start URL, as admission compares it.
std::string startHostOf(const std::string& url) {
    std::string root = url.substr(0, url.find('|'));
    try {
        root = Text::NormalizeRootUrl(root);
    } catch (const Text::EIllegalUrl&) {
        // keep the text as it is; its host prefix is still the best guess
    }
    return Text::UrlHostPrefix(root);
}

// The first wildcard pattern of the lists that the matcher cannot take.
std::string unusablePattern(const Store::PatternLists& lists) {
    for (const auto* list :
         {&lists.incUrl, &lists.excUrl, &lists.include, &lists.exclude, &lists.segments}) {
        for (const std::string& p : *list) {
            const std::string t = Text::Trim(p);
            if (t.size() > Text::TWildMatcher::kMaxMask &&
                t.find_first_of("*?") != std::string::npos)
                return t;
        }
    }
    return {};
}

}  // namespace

CrawlRun::State::State(CrawlEnvironment environment)
    : env(std::move(environment)),
      m_clock(env.clock ? env.clock : &steadyClock()),
      status(env.owner, *m_clock),
      frontierSettings(env.reg) {}

CrawlRun::State::~State() = default;

const Text::TDescendantParser& CrawlRun::State::expressionParser() {
    const std::string& text = env.reg.riExpression.Text();
    if (text != compiledExpression) {
        parser.Compile(text);
        compiledExpression = text;
    }
    return parser;
}

void CrawlRun::State::patternFailed(const std::string& reason) {
    if (patternWarned)
        return;
    patternWarned = true;
    const std::string pattern = unusablePattern(env.lists);
    env.owner.showMessage(
        MessageKind::Warning,
        pattern.empty() ? reason : "The pattern \"" + pattern + "\" cannot be used: " + reason);
}

// A script that fails on every page would otherwise bury the user in error boxes.
void CrawlRun::State::scriptFailed(const std::string& message) {
    if (scriptWarned)
        return;
    scriptWarned = true;
    env.owner.showMessage(MessageKind::Error, message);
}

// Shown once per run: OnDomain runs for every address and link of every page.
void CrawlRun::State::domainHookFailed(const std::string& message) {
    status.interrupt();
    if (scriptWarned)
        return;
    scriptWarned = true;
    env.owner.showMessage(MessageKind::Error, firstLine(message));
}

void CrawlRun::State::tableFailed(const std::string& message) {
    if (runError.empty())
        runError = message;
    status.interrupt();
}

// OnStart, OnEnd and OnDomain: the first line of a script error is shown and the search
// counts as unfinished.
void CrawlRun::State::callScriptHook(const std::function<void()>& hook) {
    try {
        hook();
    } catch (const ScriptError& e) {
        env.owner.showMessage(MessageKind::Error, firstLine(e.what()));
        status.interrupt();
    }
}

void CrawlRun::State::ShowUrlCounts() {
    env.owner.showUrlCounts(job ? job->tables().visitedCount() : 0,
                            job ? job->tables().pendingCount() : 0);
}

void CrawlRun::State::ShowEmailCounts() {
    static const std::string none;
    env.owner.showEmailCounts(job ? job->tables().emailCount() : 0,
                              job ? job->tables().lastEmail() : none);
}

void CrawlRun::State::requireIdle(const char* what) const {
    if (status.running())
        throw CommandError(std::string(what) + " is not possible while a search is running.");
}

void CrawlRun::State::requireJob() const {
    if (!job)
        throw CommandError(kNoJob);
}

// ---- commands

void CrawlRun::State::Start() {
    if (status.running())
        return;
    StartAddress = env.addresses.LocalAddress();
    if (StartAddress.empty())
        throw CommandError(kNotConnected);
    if (status.unfinished() && env.owner.confirm("Would you like to resume the unfinished search?"))
        ResumeSearch();
    else
        StartSearch(true, true);
}

void CrawlRun::State::StartSearch(bool askSave, bool newJob) {
    if (status.running())
        return;
    if (newJob && !PrepareNewSearch(askSave))
        return;  // the user cancelled the question to save the old job
    requireJob();
    // A search begun without the Start command (a script) has no start address yet; the
    // loop would take the machine for disconnected at its first dispatch.
    if (StartAddress.empty())
        RecordStartAddress();
    RunScope run(status);
    BeginCrawl();
}

bool CrawlRun::State::PrepareNewSearch(bool askSave) {
    requireIdle("Starting a new search");
    removeAutosave();
    if (!ResetJob(askSave))
        return false;
    status.startClock();
    ShowEmailCounts();
    ShowUrlCounts();
    // The job's URL item is the address box as typed; BeginCrawl queues it normalised.
    job = CrawlJob::create(env.tempDir, Address, frontierSettings, hooks());
    return true;
}

void CrawlRun::State::RecordStartAddress() {
    StartAddress = env.addresses.LocalAddress();
    if (StartAddress.empty())
        throw CommandError(kNotConnected);
}

bool CrawlRun::State::ResetJob(bool askSave) {
    requireIdle("Closing the job");
    if (askSave && status.jobUnsaved() && !env.owner.querySaveJob())
        return false;
    job.reset();
    status.jobSaved();
    JobFileName.clear();
    recovered = false;
    env.owner.clearRows();
    env.owner.clearEmails();
    status.clearUnfinished();
    return true;
}

// Runs inside StartSearch's RunScope: every early return leaves the run idle.
void CrawlRun::State::BeginCrawl() {
    std::string url;
    try {
        url = Text::NormalizeRootUrl(Address);
    } catch (const Text::EIllegalUrl& e) {
        std::string text = e.what();
        if (Text::toLowerAscii(Text::Trim(Address)).rfind("https://", 0) == 0)
            text += "\nOnly http:// addresses are crawled.";
        env.owner.showMessage(MessageKind::Error, text);
        return;
    }
    // A longer URL would be stored cut and a page that nobody named would be requested.
    if (url.size() > TdmDbf::kMaxEntry) {
        env.owner.showMessage(MessageKind::Error, "The start URL is longer than " +
                                                      std::to_string(TdmDbf::kMaxEntry) +
                                                      " characters; Ornitrax cannot crawl it.");
        return;
    }
    Address = url;
    env.owner.startUrlAccepted(url);
    env.owner.clearEmails();
    env.owner.clearRows();
    StartHost = startHostOf(url);
    job->tables().AddToVisit(url, 0, 1, 0, true);
    RunCrawl();
}

void CrawlRun::State::ResumeSearch() {
    if (status.running())
        return;
    if (Text::Trim(Address).empty())
        throw CommandError(kIllegalUrl);
    requireJob();
    RecordStartAddress();
    status.continueClock();
    env.owner.removeRequeuedRows(env.reg.riReloadFailedURLs.asBoolean());
    // Admission compares links with the host of the job's own start URL, also in a
    // process that did not start the search.
    StartHost = startHostOf(job->info().iURL.Text());
    RunScope run(status);
    openTablesForRun();
    const std::string script = job->info().iScript.Text();
    if (!script.empty()) {
        bool restarted = false;
        try {
            restarted = hooks().RestartScript(script);
        } catch (const std::exception&) {
            // The script engine's failure to start is not the search's: go on without it.
        }
        if (restarted || !status.running()) {
            finishRestart();
            return;
        }
    }
    RunCrawl();
}

// Tables left half open by a failure would make the next open fail too.
void CrawlRun::State::openTablesForRun() {
    try {
        job->tables().OpenTables();
    } catch (...) {
        try {
            job->tables().CloseTables();
        } catch (const std::exception&) {
            // the open's own error is the one to report
        }
        throw;
    }
}

// A script restart that ended without running the loop (OnStart aborted) leaves the
// job's tables open; close them as the end of a run would.
void CrawlRun::State::finishRestart() {
    if (status.running())
        EndRun();
}

void CrawlRun::State::ContinueSearch() {
    requireJob();
    if (status.running()) {
        RunCrawl();  // inside ResumeSearch: the run is entered and the tables are open
        return;
    }
    if (StartAddress.empty())
        RecordStartAddress();
    StartHost = startHostOf(job->info().iURL.Text());
    status.continueClock();
    RunScope run(status);
    openTablesForRun();
    RunCrawl();
}

void CrawlRun::State::StopSearch() {
    if (!status.running())
        return;
    env.owner.setEnabled(false);
    status.interrupt();
    AbortFetches();
}

void CrawlRun::State::EmailFound(const std::string& address) {
    env.owner.emailFound(address);
    ShowEmailCounts();
    if (status.running())
        status.countEmail(env.reg.riStopByEmails.asBoolean(), env.reg.riEmailsToStop.asInteger());
}

bool CrawlRun::State::AddEmail(const std::string& address) {
    requireJob();
    TdmDbf& tables = job->tables();
    const bool wasOpen = tables.tablesOpen();
    if (!wasOpen)
        tables.OpenTables();
    bool stored = false;
    try {
        stored = tables.AddEmail(address);
    } catch (...) {
        if (!wasOpen)
            tables.CloseTables();
        throw;
    }
    if (!wasOpen)
        tables.CloseTables();
    if (stored)
        EmailFound(tables.lastEmail());
    return stored;
}

// Leaves the run first: a table that cannot be packed must not leave the owner running.
void CrawlRun::State::EndRun() {
    status.leaveRun();
    ShowElapsed();
    ShowUrlCounts();
    if (job && job->tables().tablesOpen())
        job->tables().CloseTables();
}

// ---- the public face: every command's failure leaves as CommandError

namespace {

template <typename Command>
auto asCommand(Command&& command) -> decltype(command()) {
    try {
        return command();
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
}

}  // namespace

CrawlRun::CrawlRun(CrawlEnvironment env) : m_state(std::make_unique<State>(std::move(env))) {}
CrawlRun::~CrawlRun() = default;

void CrawlRun::setAddress(const std::string& text) {
    if (text != m_state->Address && !m_state->status.running())
        m_state->status.clearUnfinished();
    m_state->Address = text;
}
const std::string& CrawlRun::address() const {
    return m_state->Address;
}
void CrawlRun::Start() {
    asCommand([this] { m_state->Start(); });
}
void CrawlRun::StartSearch(bool askSave, bool newJob) {
    asCommand([&] { m_state->StartSearch(askSave, newJob); });
}
void CrawlRun::ResumeSearch() {
    asCommand([this] { m_state->ResumeSearch(); });
}
void CrawlRun::StopSearch() {
    m_state->StopSearch();
}
bool CrawlRun::PrepareNewSearch(bool askSave) {
    return asCommand([&] { return m_state->PrepareNewSearch(askSave); });
}
void CrawlRun::RecordStartAddress() {
    asCommand([this] { m_state->RecordStartAddress(); });
}
void CrawlRun::ContinueSearch() {
    asCommand([this] { m_state->ContinueSearch(); });
}
bool CrawlRun::ResetJob(bool askSave) {
    return asCommand([&] { return m_state->ResetJob(askSave); });
}
void CrawlRun::OpenJob(const std::filesystem::path& jobFile) {
    asCommand([&] { m_state->OpenJob(jobFile); });
}
void CrawlRun::SaveJob(const std::filesystem::path& jobFile) {
    asCommand([&] { m_state->SaveJob(jobFile); });
}
std::filesystem::path CrawlRun::autosaveFile() const {
    return m_state->autosaveFile();
}
void CrawlRun::removeAutosave() {
    m_state->removeAutosave();
}
const std::string& CrawlRun::JobFileName() const {
    return m_state->JobFileName;
}
bool CrawlRun::recovered() const {
    return m_state->recovered;
}

void CrawlRun::ExportList(const std::filesystem::path& target, Store::ExportFormat format) {
    asCommand([&] {
        if (!m_state->job)
            throw CommandError("There is no job whose list could be saved.");
        Store::exportEmailList(m_state->job->workDir(), target, format, running());
    });
}

bool CrawlRun::AddEmail(const std::string& address) {
    return asCommand([&] { return m_state->AddEmail(address); });
}

void CrawlRun::setJobUrl(const std::string& url) {
    asCommand([&] {
        m_state->requireJob();
        m_state->job->info().iURL.setText(url);
    });
}

bool CrawlRun::running() const {
    return m_state->status.running();
}
bool CrawlRun::Unfinished() const {
    return m_state->status.unfinished();
}
bool CrawlRun::StoppedByEmails() const {
    return m_state->status.stoppedByEmails();
}
bool CrawlRun::StoppedByTimer() const {
    return m_state->status.stoppedByTimer();
}
bool CrawlRun::JobUnsaved() const {
    return m_state->status.jobUnsaved();
}
bool CrawlRun::ClosingScript() const {
    return m_state->status.closingScript();
}
void CrawlRun::setClosingScript(bool closing) {
    m_state->status.setClosingScript(closing);
}
const std::string& CrawlRun::StartHost() const {
    return m_state->StartHost;
}
std::int64_t CrawlRun::elapsedMs() const {
    return m_state->status.elapsedMs();
}
int CrawlRun::busySlots() const {
    return m_state->BusySlots;
}
TdmDbf* CrawlRun::tables() {
    return m_state->job ? &m_state->job->tables() : nullptr;
}
int CrawlRun::skippedEmails() const {
    return m_state->job ? m_state->job->tables().skippedEmails() : 0;
}
int CrawlRun::skippedLinks() const {
    return m_state->job ? m_state->job->tables().skippedLinks() : 0;
}

}  // namespace Engine
