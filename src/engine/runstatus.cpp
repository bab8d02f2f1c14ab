/*
 * Keeps the run state and the millisecond ticks behind elapsed time, the stop timer and autosave,
 * all read from the injected clock. Elapsed time runs from m_startTick to now while running, or to
 * m_stopTick once leaveRun has taken it. beginLoop clears the per-run flags and arms the deadline.
 * checkTimer and countEmail then set the flags that stopRequested reads.
 */
#include "engine/runstatus.h"

#include "engine/clock.h"
#include "engine/crawlowner.h"

namespace Engine {

RunStatus::RunStatus(CrawlOwner& owner, const Clock& clock) : m_owner(owner), m_clock(clock) {
    m_startTick = m_stopTick = m_lastAutosaveTick = now();
}

std::int64_t RunStatus::now() const {
    return m_clock.now();
}

std::int64_t RunStatus::elapsedMs() const {
    return (running() ? now() : m_stopTick) - m_startTick;
}

void RunStatus::enterRun() {
    m_runState = RunState::Running;
    m_owner.updateControls(true);
}

void RunStatus::leaveRun() {
    if (!running())
        return;
    m_stopTick = now();
    m_runState = RunState::Idle;
    m_owner.updateControls(false);
}

void RunStatus::startClock() {
    m_lastAutosaveTick = m_startTick = m_stopTick = now();
}

void RunStatus::continueClock() {
    m_lastAutosaveTick = now();
    // Skips the idle gap. Example: start 1000, stopped at 5000, resumed at 9000 gives start 5000,
    // so elapsed at 9000 is still 4000.
    m_startTick += now() - m_stopTick;
}

void RunStatus::restoreClock(std::int64_t elapsedMs) {
    m_stopTick = now();
    // Example: restoring 3000 ms at tick 10000 gives start 7000 and stop 10000.
    m_startTick = m_stopTick - elapsedMs;
}

void RunStatus::beginLoop(std::int64_t timerMs) {
    m_autosaving = false;
    m_unfinished = false;
    m_stoppedByEmails = false;
    m_stoppedByTimer = false;
    m_runEmailCount = 0;
    // A negative timerMs leaves the deadline at 0, unarmed.
    m_stopDeadline = timerMs >= 0 ? now() + timerMs : 0;
}

void RunStatus::checkTimer(bool enabled, std::int64_t timerMs) {
    if (!enabled)
        return;
    // Switched on during the run (a script, the automation object): the limit counts
    // from now rather than from a deadline of 0, which would stop the search at once.
    if (m_stopDeadline == 0)
        m_stopDeadline = now() + timerMs;
    if (now() > m_stopDeadline) {
        m_stoppedByTimer = true;
        m_unfinished = true;
    }
}

bool RunStatus::countEmail(bool limitEnabled, int limit) {
    ++m_runEmailCount;
    // With limit 0, enabling the limit stops the run at the first address.
    if (limitEnabled && limit <= m_runEmailCount)
        m_stoppedByEmails = true;
    return m_stoppedByEmails;
}

bool RunStatus::autosaveDue(std::int64_t intervalMs) const {
    return m_lastAutosaveTick + intervalMs < now();
}

void RunStatus::autosaved() {
    m_lastAutosaveTick = now();
}

}  // namespace Engine
