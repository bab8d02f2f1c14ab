/*
 * Serves a crawl on the terminal. Engine callbacks update counters and a map of this run's rows,
 * found addresses go to the output stream, and messages and the progress line go to the error
 * stream. updateControls starts a QTimer that redraws the progress line when a run begins;
 * endProgress stops the timer and clears the line when the run ends. Every note clears the line
 * first, so text never lands after it. A failed write to the output marks it closed for good and
 * queues the closed handler onto the event loop.
 */
#include "terminalowner.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>
#include <cstring>

#include "platform/windows1252.h"

namespace Cli {
namespace {

constexpr int kRedrawMs = 250;  // a few times a second: lively, yet cheap
constexpr char kResumeQuestion[] = "Would you like to resume the unfinished search?";

std::string utf8(const std::string& text) {
    return Platform::fromWindows1252(text).toStdString();
}

}  // namespace

// Progress is drawn only when not quiet and the error stream is a terminal; m_outIsTerminal
// decides whether each address must first clear the progress line.
TerminalOwner::TerminalOwner(bool quiet, std::FILE* err, std::FILE* out)
    : m_err(err),
      m_out(out),
      m_progress(!quiet && isatty(fileno(err))),
      m_outIsTerminal(isatty(fileno(out))) {
    m_timer.setInterval(kRedrawMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { redraw(); });
}

TerminalOwner::~TerminalOwner() {
    // Clears a progress line still on screen, so the shell prompt does not land after it.
    endProgress();
}

void TerminalOwner::setElapsedSource(std::function<std::int64_t()> elapsed) {
    m_elapsedFn = std::move(elapsed);
}

void TerminalOwner::setOutputClosedHandler(std::function<void()> handler) {
    m_onOutputClosed = std::move(handler);
}

void TerminalOwner::setStartUrlHandler(std::function<void(const std::string&)> handler) {
    m_onStartUrl = std::move(handler);
}

void TerminalOwner::setRunBeginsHandler(std::function<void()> handler) {
    m_onRunBegins = std::move(handler);
}

void TerminalOwner::note(const std::string& text) {
    clearLine();
    std::fprintf(m_err, "%s\n", text.c_str());
    std::fflush(m_err);
}

void TerminalOwner::endProgress() {
    m_timer.stop();
    clearLine();
}

void TerminalOwner::showMessage(Engine::MessageKind kind, const std::string& text) {
    if (kind == Engine::MessageKind::Error)
        m_errorShown = true;
    const char* prefix = kind == Engine::MessageKind::Error     ? "ornitrax-cli: "
                         : kind == Engine::MessageKind::Warning ? "ornitrax-cli: warning: "
                                                                : "";
    note(prefix + utf8(text));
}

bool TerminalOwner::confirm(const std::string& text) {
    // Only the exact resume question, byte for byte, gets yes; any other text gets no.
    return text == kResumeQuestion;
}

int TerminalOwner::addRow(const std::string& entry, int level, int /*matchLevel*/) {
    // Handles count up for every row, refilled ones included, so they stay distinct even though
    // refilled rows are never stored.
    const int row = m_nextRow++;
    if (m_running)  // rows refilled from an opened job were fetched in an earlier run
        m_rows[row] = Row{entry, level};
    return row;
}

void TerminalOwner::completeRow(int row, const Engine::RowOutcome& outcome) {
    const auto found = m_rows.find(row);
    // Rows that are not in the map (refilled from a job, or completed after the run ended and the
    // map was cleared) are not tallied.
    if (found == m_rows.end())
        return;
    const Row fetched = found->second;
    m_rows.erase(found);
    if (outcome.status != Engine::FetchStatus::Failed) {
        ++m_tally.done;
        return;
    }
    ++m_tally.failed;
    const bool startPage = fetched.level == 1;
    // The first failure is kept unless a start page (level 1) fails, which overrides it: a level-2
    // failure followed by a level-1 failure leaves the level-1 URL.
    if (m_tally.firstFailedUrl.empty() || startPage) {
        m_tally.firstFailedUrl = fetched.entry;
        m_tally.firstFailure = outcome.failure;
    }
}

void TerminalOwner::showUrlCounts(int visited, int pending) {
    m_visited = visited;
    m_pending = pending;
}

void TerminalOwner::showElapsed(std::int64_t milliseconds) {
    m_elapsedMs = milliseconds;
}

void TerminalOwner::showEmailCounts(int emails, const std::string& lastEmail) {
    m_emails = emails;
    m_lastEmail = lastEmail;
}

void TerminalOwner::emailFound(const std::string& address) {
    if (!m_stream || m_outputClosed)
        return;
    if (m_outIsTerminal)
        clearLine();  // the address takes the progress line's place; the next redraw follows
    // One line at a time, so that a reader of a pipe sees each address as it is found.
    if (std::fprintf(m_out, "%s\n", utf8(address).c_str()) < 0 || std::fflush(m_out) != 0)
        outputFailed();
}

void TerminalOwner::outputFailed() {
    // errno is saved first, because note() and its writes may change it.
    const int error = errno;
    m_outputClosed = true;
    // The stream's error flag is reset, and m_outputClosed keeps every later emailFound from
    // writing.
    std::clearerr(m_out);
    // A reader that left (EPIPE) is the user's choice, as with `| head`: no word about it.
    if (error != EPIPE)
        note(std::string("ornitrax-cli: standard output: ") + std::strerror(error) +
             "; the search stops");
    // Not from inside the engine's callback: the stop comes from the event loop.
    if (m_onOutputClosed)
        QMetaObject::invokeMethod(
            &m_timer, [this] { m_onOutputClosed(); }, Qt::QueuedConnection);
}

void TerminalOwner::startUrlAccepted(const std::string& url) {
    if (m_onStartUrl)
        m_onStartUrl(url);
}

void TerminalOwner::updateControls(bool running) {
    // True only when running goes from false to true, so the run-begins handler fires once per run
    // even if updateControls(true) repeats.
    const bool begins = running && !m_running;
    m_running = running;
    if (running && m_progress)
        m_timer.start();
    if (!running) {
        endProgress();
        // The map is emptied when the run ends, so completions arriving later are ignored.
        m_rows.clear();
    }
    if (begins && m_onRunBegins)
        m_onRunBegins();
}

std::string TerminalOwner::progressText() const {
    // The live clock is preferred when set; otherwise the last value reported through showElapsed
    // is used.
    const std::int64_t elapsed = m_elapsedFn ? m_elapsedFn() : m_elapsedMs;
    std::string line = formatElapsed(elapsed) + "  URLs Visited: " + std::to_string(m_visited) +
                       "  URLs Pending: " + std::to_string(m_pending) +
                       "  E-mails: " + std::to_string(m_emails);
    if (!m_lastEmail.empty())
        line += "  " + utf8(m_lastEmail);
    return line;
}

void TerminalOwner::redraw() {
    // Once endProgress has stopped the timer, a stray call draws nothing.
    if (!m_progress || !m_timer.isActive())
        return;
    std::string line = progressText();
    const std::size_t width = static_cast<std::size_t>(terminalWidth());
    // On an 80-column terminal the line is cut to 79 characters; "\r" returns to column 0 and
    // "\033[K" erases what is left of the old line.
    if (line.size() >= width)
        line.resize(width - 1);  // a wrapped line could not be redrawn in place
    std::fprintf(m_err, "\r%s\033[K", line.c_str());
    std::fflush(m_err);
    m_lineShown = true;
}

void TerminalOwner::clearLine() {
    if (!m_lineShown)
        return;
    std::fprintf(m_err, "\r\033[K");
    m_lineShown = false;
}

int TerminalOwner::terminalWidth() const {
    winsize size{};
    // A failed ioctl, for example when the stream is not a terminal, or a width of 10 or fewer
    // falls back to 80.
    if (ioctl(fileno(m_err), TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

std::string formatElapsed(std::int64_t milliseconds) {
    // Negative times show as 0:00:00, and 3,723,000 ms is 3723 s, which shows as 1:02:03; hours do
    // not wrap, so 100 hours reads 100:00:00.
    const std::int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace Cli
