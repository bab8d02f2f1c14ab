#include "stopsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "cli/exitcleanup.h"

namespace Cli {
namespace {

int g_pipe[2] = {-1, -1};                // [0] read end, [1] written by the handler
volatile std::sig_atomic_t g_count = 0;  // signals received so far
struct sigaction g_oldInt = {};          // restored on destruction
struct sigaction g_oldTerm = {};         // restored on destruction
struct sigaction g_oldHup = {};          // restored on destruction

void onSignal(int sig) {
    const bool again = g_count > 0;
    g_count = 1;
    if (again) {
        // Second signal: leave now, with the signal as the cause of death, and leave no
        // half-written files behind.
        ExitCleanup::run();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
}

void install(int sig, struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // One stop signal at a time, so that a second one always sees the first's mark.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, old);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : m_onStop(std::move(onStop)) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    g_count = 0;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    install(SIGINT, &g_oldInt);
    install(SIGTERM, &g_oldTerm);
    // A closed terminal stops the search like Ctrl+C, unless the user ran us under nohup.
    install(SIGHUP, &g_oldHup);
    if (g_oldHup.sa_handler == SIG_IGN)
        sigaction(SIGHUP, &g_oldHup, nullptr);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGHUP, &g_oldHup, nullptr);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool StopSignals::received() {
    return g_count > 0;
}

void StopSignals::drain() {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_onStop)
        m_onStop();
}

}  // namespace Cli
