// The commands of a search: start, resume, stop, and the bookkeeping around a run.

#include "engine/crawlrun.h"

#include "engine/crawlstate.h"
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
      frontierSettings(env.reg) {
    StartTick = StopTick = LastAutosaveTick = now();
}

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

void CrawlRun::State::tableFailed(const std::string& message) {
    if (runError.empty())
        runError = message;
    Unfinished = true;
}

std::int64_t CrawlRun::State::elapsedMs() const {
    return (RunState == 0 ? now() : StopTick) - StartTick;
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
    if (RunState == 0)
        throw CommandError(std::string(what) + " is not possible while a search is running.");
}

// ---- commands

void CrawlRun::State::Start() {
    if (RunState == 0)
        return;
    StartAddress = env.addresses.LocalAddress();
    if (StartAddress.empty())
        throw CommandError("You must be connected.");
    if (Unfinished && env.owner.confirm("Would you like to resume the unfinished search?"))
        ResumeSearch();
    else
        StartSearch(true, true);
}

void CrawlRun::State::StartSearch(bool askSave, bool newJob) {
    if (RunState == 0)
        return;
    if (newJob && !PrepareNewSearch(askSave))
        return;  // the user cancelled the question to save the old job
    if (!job)
        throw CommandError(kNoJob);
    RunState = 0;
    env.owner.updateControls(true);
    BeginCrawl();
}

bool CrawlRun::State::PrepareNewSearch(bool askSave) {
    removeAutosave();
    if (!ResetJob(askSave))
        return false;
    LastAutosaveTick = StartTick = StopTick = now();
    ShowEmailCounts();
    ShowUrlCounts();
    try {
        job = CrawlJob::create(env.tempDir, Address, frontierSettings, hooks());
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
    return true;
}

bool CrawlRun::State::ResetJob(bool askSave) {
    if (askSave && JobUnsaved && !env.owner.querySaveJob())
        return false;
    job.reset();
    JobUnsaved = false;
    JobFileName.clear();
    env.owner.clearRows();
    if (env.reg.riShowEmailList.asBoolean())
        env.owner.clearEmails();
    Unfinished = false;
    return true;
}

void CrawlRun::State::BeginCrawl() {
    std::string url;
    try {
        url = Text::NormalizeRootUrl(Address);
    } catch (const Text::EIllegalUrl& e) {
        env.owner.showMessage(MessageKind::Error, e.what());
        RunState = 1;
        env.owner.updateControls(false);
        return;
    }
    Address = url;
    env.owner.startUrlAccepted(url);
    if (env.reg.riShowEmailList.asBoolean())
        env.owner.clearEmails();
    env.owner.clearRows();
    StartHost = startHostOf(url);
    try {
        // The job remembers the start URL as it was crawled, for resume and recovery.
        job->info().iURL.setText(url);
        job->tables().AddToVisit(url, 0, 1, 0, true);
    } catch (const std::exception& e) {
        RunState = 1;
        env.owner.updateControls(false);
        throw CommandError(e.what());
    }
    RunCrawl();
}

void CrawlRun::State::ResumeSearch() {
    if (RunState == 0)
        return;
    if (Text::Trim(Address).empty())
        throw CommandError(kIllegalUrl);
    if (!job)
        throw CommandError(kNoJob);
    StartAddress = env.addresses.LocalAddress();
    LastAutosaveTick = now();
    StartTick += now() - StopTick;
    env.owner.removeRequeuedRows(env.reg.riReloadFailedURLs.asBoolean());
    // Admission compares links with the host of the job's own start URL, also in a
    // process that did not start the search.
    StartHost = startHostOf(job->info().iURL.Text());
    RunState = 0;
    env.owner.updateControls(true);
    try {
        job->tables().OpenTables();
    } catch (const std::exception& e) {
        RunState = 1;
        env.owner.updateControls(false);
        throw CommandError(e.what());
    }
    RunCrawl();
}

void CrawlRun::State::StopSearch() {
    if (RunState != 0)
        return;
    env.owner.setEnabled(false);
    Unfinished = true;
    AbortFetches();
}

void CrawlRun::State::EmailFound(const std::string& address) {
    env.owner.emailFound(address);
    ShowEmailCounts();
    ++RunEmailCount;
    if (env.reg.riStopByEmails.asBoolean() && env.reg.riEmailsToStop.asInteger() <= RunEmailCount)
        StoppedByEmails = true;
}

void CrawlRun::State::EndRun() {
    StopTick = now();
    ShowElapsed();
    RunState = 1;
    ShowUrlCounts();
    try {
        job->tables().CloseTables();
    } catch (...) {
        env.owner.updateControls(false);
        throw;
    }
    env.owner.updateControls(false);
}

// ---- the public face

CrawlRun::CrawlRun(CrawlEnvironment env) : m_state(std::make_unique<State>(std::move(env))) {}
CrawlRun::~CrawlRun() = default;

void CrawlRun::setAddress(const std::string& text) {
    if (text != m_state->Address && m_state->RunState != 0)
        m_state->Unfinished = false;
    m_state->Address = text;
}
const std::string& CrawlRun::address() const {
    return m_state->Address;
}
void CrawlRun::Start() {
    m_state->Start();
}
void CrawlRun::StartSearch(bool askSave, bool newJob) {
    m_state->StartSearch(askSave, newJob);
}
void CrawlRun::ResumeSearch() {
    m_state->ResumeSearch();
}
void CrawlRun::StopSearch() {
    m_state->StopSearch();
}
void CrawlRun::OpenJob(const std::filesystem::path& jobFile) {
    m_state->OpenJob(jobFile);
}
void CrawlRun::SaveJob(const std::filesystem::path& jobFile) {
    m_state->SaveJob(jobFile);
}
std::filesystem::path CrawlRun::autosaveFile() const {
    return m_state->autosaveFile();
}
void CrawlRun::removeAutosave() {
    m_state->removeAutosave();
}

void CrawlRun::ExportList(const std::filesystem::path& target, Store::ExportFormat format) {
    if (!m_state->job)
        throw CommandError("There is no job whose list could be saved.");
    try {
        Store::exportEmailList(m_state->job->workDir(), target, format, running());
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
}

bool CrawlRun::running() const {
    return m_state->RunState == 0;
}
bool CrawlRun::Unfinished() const {
    return m_state->Unfinished;
}
bool CrawlRun::StoppedByEmails() const {
    return m_state->StoppedByEmails;
}
bool CrawlRun::StoppedByTimer() const {
    return m_state->StoppedByTimer;
}
bool CrawlRun::JobUnsaved() const {
    return m_state->JobUnsaved;
}
const std::string& CrawlRun::StartHost() const {
    return m_state->StartHost;
}
std::int64_t CrawlRun::elapsedMs() const {
    return m_state->elapsedMs();
}
int CrawlRun::busySlots() const {
    return m_state->BusySlots;
}
TdmDbf* CrawlRun::tables() {
    return m_state->job ? &m_state->job->tables() : nullptr;
}

Text::TDescendantParser& CrawlRun::parser() {
    m_state->expressionParser();
    return m_state->parser;
}

void CrawlRun::recompileExpression() {
    m_state->compiledExpression = m_state->env.reg.riExpression.Text();
    m_state->parser.Compile(m_state->compiledExpression);
}

}  // namespace Engine
