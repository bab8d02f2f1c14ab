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

void CrawlRun::State::RunCrawl() {
    Autosaving = false;
    SlotPool.clear();
    const int threads = std::clamp(env.reg.riMaxThreads.asInteger(), 1, kMaxSlots);
    for (int i = 0; i < threads; ++i)
        SlotPool.push_back(std::make_unique<THTMLUrl>(*this));
    Unfinished = false;
    StoppedByEmails = false;
    StoppedByTimer = false;
    RunEmailCount = 0;
    StopDeadline = 0;
    patternWarned = false;
    runError.clear();
    if (env.reg.riStopByTimer.asBoolean())
        StopDeadline = now() + env.reg.riTimeToStop.asInteger() * kMinute;
    try {
        if (!hooks().running())
            job->info().iScript.setText("");
        loop();
    } catch (const std::exception& e) {
        if (runError.empty())
            runError = e.what();
        Unfinished = true;
    }
    finishRun();
}

void CrawlRun::State::loop() {
    TdmDbf& tables = job->tables();
    while (BusySlots >= 1 || tables.pendingCount() >= 1) {
        Store::TReg& reg = env.reg;
        if (reg.riStopByTimer.asBoolean()) {
            if (StopDeadline == 0)  // switched on during the run
                StopDeadline = now() + reg.riTimeToStop.asInteger() * kMinute;
            if (now() > StopDeadline) {
                StoppedByTimer = true;
                Unfinished = true;
            }
        }
        if (reg.riEnableAutosave.asBoolean() &&
            LastAutosaveTick + autosaveIntervalMs(reg) < now()) {
            try {
                AutosaveNow();
            } catch (const std::exception& e) {
                if (!tables.tablesOpen())
                    throw;
                env.owner.showMessage(MessageKind::Error, e.what());
            }
        }
        if (Unfinished || StoppedByEmails)
            break;
        bool dispatched = false;
        if (tables.pendingCount() > 0 && BusySlots < static_cast<int>(SlotPool.size())) {
            if (env.addresses.LocalAddress() != StartAddress) {
                Unfinished = true;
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
    if (env.reg.riStopByTimer.asBoolean())
        due = std::min(due, StopDeadline + 1);
    if (env.reg.riEnableAutosave.asBoolean())
        due = std::min(due, LastAutosaveTick + autosaveIntervalMs(env.reg) + 1);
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

// Every aborted fetch reports its end through its client; wait for all of them.
void CrawlRun::State::waitUntilIdle() {
    for (int round = 1; BusySlots > 0 && round <= kWindDownRounds; ++round) {
        waitForEventsAtMost(kWindDownRound);
        if (round % 50 == 0)
            AbortFetches();
    }
}

void CrawlRun::State::finishRun() {
    AbortFetches();
    waitUntilIdle();
    SlotPool.clear();
    BusySlots = 0;
    try {
        // Fetches aborted by the e-mail limit are requeued too, so no URL is lost.
        if (Unfinished || StoppedByEmails)
            job->tables().RequeueUnfinished();
        if (Unfinished)
            JobUnsaved = true;
        EndRun();
    } catch (const std::exception& e) {
        if (runError.empty())
            runError = e.what();
        RunState = 1;
    }
    if (env.reg.riAutoHangup.asBoolean() && Platform::RasAvailable())
        Platform::HangUpAll();
    try {
        WriteAutosave();
    } catch (const std::exception& e) {
        env.owner.showMessage(MessageKind::Error, e.what());
    }
    env.owner.setEnabled(true);
    if (!runError.empty()) {
        if (hooks().running())
            hooks().OnEnd(true);
        throw CommandError(runError);
    }
    if (StoppedByEmails)
        env.owner.showMessage(MessageKind::Information, "Finished by e-mail counter!");
    else if (StoppedByTimer)
        env.owner.showMessage(MessageKind::Information, "Finished by timer!");
    if (!Unfinished) {
        if (hooks().running())
            hooks().OnEnd(false);
        env.owner.showMessage(MessageKind::Information, "Finished!");
        env.owner.saveList();
    } else if (hooks().running()) {
        hooks().OnEnd(true);
    }
}

}  // namespace Engine
