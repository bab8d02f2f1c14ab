#pragma once
// StopSignals: Ctrl+C (SIGINT), SIGTERM and a hang-up (SIGHUP, unless ignored as under
// nohup) for a running search. The first signal calls
// the stop callback from the Qt event loop (the crawl pumps it, so the callback runs
// between the loop's steps, where StopSearch is safe); a second signal removes what
// ExitCleanup lists (the work directory, half-written files) and ends the process at
// once, killed by that signal, as a user pressing Ctrl+C twice expects.
//
// The signal handler only writes a byte to a pipe (a self-pipe), which a QSocketNotifier
// watches. One instance per process; the handlers are restored when it is destroyed.

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace Cli {

class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a first signal has arrived (also before the event loop saw it).
    static bool received();

private:
    void drain();

    std::function<void()> m_onStop;               // the Stop command
    std::unique_ptr<QSocketNotifier> m_notifier;  // watches the pipe's read end
};

}  // namespace Cli
