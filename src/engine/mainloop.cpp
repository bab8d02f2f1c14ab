// The main loop of a search. Each pass checks the stop conditions and the autosave
// interval, hands at most one frontier entry to an idle slot, checks the slots'
// time-outs and lets the event loop run. A pass that dispatched nothing waits in the
// event loop for the next event (a socket, a stop, a finished fetch) or the next moment
// something falls due, instead of turning round and round.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "engine/crawlstate.h"
#include "platform/localaddress.h"
#include "platform/rasconnection.h"
#include "store/treg.h"

namespace Engine {

namespace {

constexpr std::int64_t kMinute = 60000;
// More slots than this only exhaust file descriptors and memory; a stored Threads value
// as large as an int would otherwise ask for billions of them.
constexpr int kMaxSlots = 1000;
constexpr std::int64_t kLongestWait = 60000;  // look round at least once a minute
// With an injected clock, time moves without the event loop knowing when: waits are
// kept short so a test that moves the clock from a timer sees the effect promptly.
constexpr std::int64_t kInjectedClockWait = 10;
constexpr int kWindDownRound = 100;   // ms per wait while fetches wind down
constexpr int kWindDownRounds = 600;  // give up on a fetch that will not end after a minute

// Each autosave aborts the running fetches: an interval under a minute (a hand-edited
// store, a script) would abort every fetch before it could end, and the search would
// never get anywhere. A minute is the shortest interval the options offer.
std::int64_t autosaveIntervalMs(Store::TReg& reg) {
    return std::max(1, reg.riAutosaveInterval.asInteger()) * kMinute;
}

void waitForEventsAtMost(std::int64_t ms) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(std::clamp<std::int64_t>(ms, 0, kLongestWait)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

std::int64_t timeToStopMs(Store::TReg& reg) {
    return std::int64_t{reg.riTimeToStop.asInteger()} * kMinute;
}

// Runs inside a RunScope (StartSearch, ResumeSearch, ContinueSearch) with the job's tables
// open; leaves the run idle with the tables closed.
void CrawlRun::State::RunCrawl() {
    SlotPool.clear();
    const int threads = std::clamp(env.reg.riMaxThreads.asInteger(), 1, kMaxSlots);
    for (int i = 0; i < threads; ++i)
        SlotPool.push_back(std::make_unique<THTMLUrl>(*this));
    status.beginLoop(env.reg.riStopByTimer.asBoolean() ? timeToStopMs(env.reg) : -1);
    patternWarned = false;
    scriptWarned = false;
    runError.clear();
    try {
        job->info().iScript.setText(hooks().running() ? hooks().FileName() : std::string());
        loop();
    } catch (const std::exception& e) {
        tableFailed(e.what());
    }
    finishRun();
}

void CrawlRun::State::loop() {
    TdmDbf& tables = job->tables();
    while (BusySlots >= 1 || tables.pendingCount() >= 1) {
        Store::TReg& reg = env.reg;
        status.checkTimer(reg.riStopByTimer.asBoolean(), timeToStopMs(reg));
        if (reg.riEnableAutosave.asBoolean() && status.autosaveDue(autosaveIntervalMs(reg))) {
            try {
                AutosaveNow();
            } catch (const std::exception& e) {
                if (!tables.tablesOpen())
                    throw;
                env.owner.showMessage(MessageKind::Error, e.what());
            }
        }
        if (status.stopRequested())
            break;
        bool dispatched = false;
        if (tables.pendingCount() > 0 && BusySlots < static_cast<int>(SlotPool.size())) {
            if (env.addresses.LocalAddress() != StartAddress) {
                status.interrupt();
                env.owner.showMessage(MessageKind::Error, std::string(Store::TReg::kProduct) +
                                                              " is unable to locate the server.");
                break;
            }
            dispatched = dispatchNext();
        }
        PollSlots();
        if (dispatched)
            QCoreApplication::processEvents();
        else
            waitForEvents();
    }
}

bool CrawlRun::State::dispatchNext() {
    ShowUrlCounts();
    ShowElapsed();
    UrlEntry entry;
    if (!job->tables().NextToVisit(entry))
        return false;
    THTMLUrl* slot = FindIdleSlot();
    if (!slot)  // cannot happen while the busy count is below the pool size
        return false;
    slot->Start(entry.url, entry.foreignLevel, entry.level, entry.matchLevel);
    return true;
}

void CrawlRun::State::waitForEvents() {
    if (BusySlots == 0 && job->tables().pendingCount() == 0)
        return;  // the loop ends now
    std::int64_t wait = nextDueMoment() - now();
    if (m_clock != &steadyClock())
        wait = std::min(wait, kInjectedClockWait);
    waitForEventsAtMost(wait);
}

// The earliest moment at which a pass has something to do without an event.
std::int64_t CrawlRun::State::nextDueMoment() {
    std::int64_t due = now() + kLongestWait;
    for (const auto& slot : SlotPool) {
        if (slot->Busy())
            due = std::min(due, slot->Deadline());
    }
    if (env.reg.riStopByTimer.asBoolean() && status.stopDeadline() != 0)
        due = std::min(due, status.stopDeadline() + 1);
    if (env.reg.riEnableAutosave.asBoolean())
        due = std::min(due, status.lastAutosaveTick() + autosaveIntervalMs(env.reg) + 1);
    return due;
}

void CrawlRun::State::AbortFetches() {
    for (const auto& slot : SlotPool)
        slot->AbortFetch();
}

void CrawlRun::State::PollSlots() {
    for (const auto& slot : SlotPool) {
        if (slot->Busy())
            slot->CheckTimeout();
    }
}

THTMLUrl* CrawlRun::State::FindIdleSlot() {
    for (const auto& slot : SlotPool) {
        if (!slot->Busy())
            return slot.get();
    }
    return nullptr;
}

// Every aborted fetch reports its end through its client; wait for all of them. A fetch
// that still has not ended after a minute of asking is released by force, so no slot is
// ever destroyed while its client may still call it.
void CrawlRun::State::waitUntilIdle() {
    for (int round = 1; BusySlots > 0 && round <= kWindDownRounds; ++round) {
        waitForEventsAtMost(kWindDownRound);
        if (round % 50 == 0)
            AbortFetches();
    }
    for (const auto& slot : SlotPool) {
        if (slot->Busy())
            slot->ForceRelease();
    }
}

void CrawlRun::State::finishRun() {
    AbortFetches();
    waitUntilIdle();
    SlotPool.clear();
    BusySlots = 0;
    try {
        requeueAfterRun();
    } catch (const std::exception& e) {
        tableFailed(e.what());
    }
    try {
        EndRun();
    } catch (const std::exception& e) {
        tableFailed(e.what());
    }
    if (env.reg.riAutoHangup.asBoolean() && Platform::RasAvailable())
        Platform::HangUpAll();
    try {
        WriteAutosave();
    } catch (const std::exception& e) {
        env.owner.showMessage(MessageKind::Error, e.what());
    }
    env.owner.setEnabled(true);
    announceEnd();
}

// A stopped search gives back what it left unfinished (and failed pages when they are to
// be reloaded); a search the e-mail counter ended is finished, so only the fetches it
// aborted itself go back, and failed pages stay failed.
void CrawlRun::State::requeueAfterRun() {
    if (status.unfinished()) {
        status.jobInterrupted();  // before the requeue, so a failing one cannot lose it
        job->tables().RequeueUnfinished();
    } else if (status.stoppedByEmails()) {
        job->tables().RequeueAborted();
    }
}

void CrawlRun::State::announceEnd() {
    if (!runError.empty()) {
        if (hooks().running())
            callScriptHook([this] { hooks().OnEnd(true); });
        throw CommandError(runError);
    }
    if (status.stoppedByEmails())
        env.owner.showMessage(MessageKind::Information, "Finished by e-mail counter!");
    else if (status.stoppedByTimer())
        env.owner.showMessage(MessageKind::Information, "Finished by timer!");
    if (!status.unfinished()) {
        if (hooks().running())
            callScriptHook([this] { hooks().OnEnd(false); });
        env.owner.showMessage(MessageKind::Information, "Finished!");
        env.owner.saveList();
    } else if (hooks().running()) {
        callScriptHook([this] { hooks().OnEnd(true); });
    }
}

}  // namespace Engine
