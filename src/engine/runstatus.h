#pragma once
// RunStatus: the run state of the one search a CrawlRun drives: whether a search runs,
// why it stopped, whether the job holds an interrupted search not saved since, and the
// elapsed-time, timer and autosave ticks. It is the only place these change, through
// the named operations below, so that every way out of a run (normal end, stop, an
// exception half-way) leaves the same consistent state: idle, the clock stopped, the
// owner's controls back to idle.
//
// enterRun()/leaveRun() are the one pair that switches RunState and the owner's
// controls; RunScope pairs them for a command that may fail half-way.

#include <cstdint>

namespace Engine {

class Clock;
class CrawlOwner;

// RunState with its stored values: 1 idle (no search running), 0 running.
enum class RunState : std::uint8_t {
    Running = 0,
    Idle = 1,
};

// The fetch status of a visited URL, with the values the visited table stores.
enum class FetchStatus : int {
    Started = 0,    // fetch started; an interrupted fetch stays here and is requeued
    Done = 1,       // downloaded and processed
    Failed = 2,     // no usable answer
    Unmatched = 3,  // downloaded, but the page failed the expression filter
};

class RunStatus {
public:
    RunStatus(CrawlOwner& owner, const Clock& clock);

    // Queries.
    bool running() const { return m_runState == RunState::Running; }
    bool unfinished() const { return m_unfinished; }            // can be resumed
    bool stoppedByEmails() const { return m_stoppedByEmails; }  // e-mail limit reached
    bool stoppedByTimer() const { return m_stoppedByTimer; }    // time limit reached
    // The loop leaves at its next pass.
    bool stopRequested() const { return m_unfinished || m_stoppedByEmails; }
    bool jobUnsaved() const { return m_jobUnsaved; }
    bool autosaving() const { return m_autosaving; }
    bool closingScript() const { return m_closingScript; }
    int runEmailCount() const { return m_runEmailCount; }
    std::int64_t elapsedMs() const;
    std::int64_t stopDeadline() const { return m_stopDeadline; }
    std::int64_t lastAutosaveTick() const { return m_lastAutosaveTick; }

    // Entering and leaving a run. leaveRun takes the stop tick and does nothing when no
    // run is on, so every exit path may call it.
    void enterRun();
    void leaveRun();

    // The elapsed-time clock: a new search starts it from zero, a resume continues it
    // from where it stopped, an opened job continues from its stored time.
    void startClock();
    void continueClock();
    void restoreClock(std::int64_t elapsedMs);

    // The main loop. beginLoop resets the per-run flags and arms the timer (timerMs < 0:
    // no timer); checkTimer fires it, arming it first when it was switched on during the
    // run.
    void beginLoop(std::int64_t timerMs);
    void checkTimer(bool enabled, std::int64_t timerMs);
    // An address was added in this run; true when it reached the e-mail limit.
    bool countEmail(bool limitEnabled, int limit);

    // Stop, loss of the local address, a failure that ends the run: resumable.
    void interrupt() { m_unfinished = true; }
    // A new search, a reset job, an edited address box: nothing left to resume.
    void clearUnfinished() { m_unfinished = false; }
    // A run ended interrupted / the job was saved, reset or opened.
    void jobInterrupted() { m_jobUnsaved = true; }
    void jobSaved() { m_jobUnsaved = false; }

    // The periodic autosave.
    bool autosaveDue(std::int64_t intervalMs) const;
    void setAutosaving(bool on) { m_autosaving = on; }
    void autosaved();

    void setClosingScript(bool on) { m_closingScript = on; }

private:
    std::int64_t now() const;

    CrawlOwner& m_owner;   // told when controls change
    const Clock& m_clock;  // milliseconds
    RunState m_runState = RunState::Idle;
    bool m_unfinished = false;            // Unfinished
    bool m_stoppedByEmails = false;       // StoppedByEmails
    bool m_stoppedByTimer = false;        // StoppedByTimer
    bool m_jobUnsaved = false;            // JobUnsaved
    bool m_autosaving = false;            // Autosaving
    bool m_closingScript = false;         // ClosingScript
    std::int64_t m_startTick = 0;         // elapsed = now - StartTick while running
    std::int64_t m_stopTick = 0;          // taken when a run ends
    std::int64_t m_stopDeadline = 0;      // when the timer stop fires; 0 unarmed
    std::int64_t m_lastAutosaveTick = 0;  // last autosave or (re)start
    int m_runEmailCount = 0;              // addresses added during this run
};

// Enters the run for a command's scope and leaves it on every way out, exceptions
// included, unless the run was left already.
class RunScope {
public:
    explicit RunScope(RunStatus& status) : m_status(status) { m_status.enterRun(); }
    ~RunScope() { m_status.leaveRun(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    RunStatus& m_status;  // the run entered
};

}  // namespace Engine
