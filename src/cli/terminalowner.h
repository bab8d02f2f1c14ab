#pragma once
// TerminalOwner: what a search shows and asks when ornitrax-cli drives it. Messages go to
// standard error as lines (errors and warnings with the program's name in front); each
// address the search adds goes to standard output, one per line, flushed at once so a
// reader of a pipe sees it as it is found. When standard error is a terminal and --quiet
// was not given, a progress line (elapsed time, visited, pending, e-mails, the last
// e-mail) is redrawn a few times a second from a QTimer, so it needs the Qt event loop
// that the crawl pumps.
//
// A standard output that went away (the reader of the pipe left: EPIPE) is noted once and
// reported through the output-closed callback from the event loop, never from inside the
// engine's callback; nothing more is written to it.
//
// confirm() answers the resume question with yes (ornitrax-cli resume and a stopped job
// mean it) and every other question with no: the command line's own options decide what
// is saved. Text crosses to the terminal as UTF-8.

#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "engine/crawlowner.h"

namespace Cli {

// What the pages fetched during the runs of this owner came to.
struct FetchTally {
    int done = 0;                // downloaded (done, or done but failing the expression)
    int failed = 0;              // no usable answer
    std::string firstFailedUrl;  // the start page when it failed, else the first failure
    std::string firstFailure;    // its reason: "404 Not Found", a socket error text
};

class TerminalOwner : public Engine::CrawlOwner {
public:
    // `err` takes messages and the progress line, `out` the addresses; neither is owned.
    TerminalOwner(bool quiet, std::FILE* err = stderr, std::FILE* out = stdout);
    ~TerminalOwner() override;

    // Where the progress line reads the running clock (CrawlRun::elapsedMs).
    void setElapsedSource(std::function<std::int64_t()> elapsed);
    // Called once, from the event loop, when standard output turned out to be closed.
    void setOutputClosedHandler(std::function<void()> handler);
    // Called with the normalised start URL when a new search begins.
    void setStartUrlHandler(std::function<void(const std::string&)> handler);
    // Called when a run begins (the job and its work directory exist by then).
    void setRunBeginsHandler(std::function<void()> handler);
    // Whether found addresses go to standard output (off when the list goes there).
    void setStreamAddresses(bool stream) { m_stream = stream; }

    // Whether an error box was shown (the start URL was refused, the address was lost).
    bool errorShown() const { return m_errorShown; }
    bool outputClosed() const { return m_outputClosed; }
    const FetchTally& tally() const { return m_tally; }
    // A line of the program's own (not one of the engine's messages).
    void note(const std::string& text);
    // Clears the progress line and stops redrawing it.
    void endProgress();
    // Draws the progress line now (the timer's work); nothing unless it is to be drawn.
    void redraw();
    bool progressActive() const { return m_timer.isActive(); }

    void showMessage(Engine::MessageKind kind, const std::string& text) override;
    bool confirm(const std::string& text) override;
    int addRow(const std::string& entry, int level, int matchLevel) override;
    void completeRow(int row, const Engine::RowOutcome& outcome) override;
    void showUrlCounts(int visited, int pending) override;
    void showElapsed(std::int64_t milliseconds) override;
    void showEmailCounts(int emails, const std::string& lastEmail) override;
    void emailFound(const std::string& address) override;
    void startUrlAccepted(const std::string& url) override;
    void updateControls(bool running) override;

    // The progress line as drawn, without the terminal's control codes.
    std::string progressText() const;

private:
    struct Row {
        std::string entry;  // the URL as fetched
        int level = 0;      // 1 for the start page
    };

    void clearLine();
    int terminalWidth() const;
    void outputFailed();

    std::FILE* m_err;                                      // messages, progress
    std::FILE* m_out;                                      // addresses
    bool m_progress;                                       // draw the progress line at all
    bool m_outIsTerminal;                                  // addresses share the screen with it
    bool m_stream = true;                                  // print found addresses
    bool m_lineShown = false;                              // a progress line is on the screen
    bool m_errorShown = false;                             // an error message was shown
    bool m_outputClosed = false;                           // standard output refused a write
    bool m_running = false;                                // a run is under way
    QTimer m_timer;                                        // redraws the progress line
    std::function<std::int64_t()> m_elapsedFn;             // the running clock, when set
    std::function<void()> m_onOutputClosed;                // stops the search
    std::function<void(const std::string&)> m_onStartUrl;  // the address history
    std::function<void()> m_onRunBegins;                   // registers the work directory
    std::int64_t m_elapsedMs = 0;                          // last elapsed time reported
    int m_visited = 0;                                     // URLs visited
    int m_pending = 0;                                     // URLs pending
    int m_emails = 0;                                      // addresses in the job
    std::string m_lastEmail;                               // the last one, Windows-1252
    int m_nextRow = 0;                                     // handle of the next row
    std::map<int, Row> m_rows;                             // rows fetched in this run
    FetchTally m_tally;                                    // pages fetched in the runs
};

// Milliseconds as the status bar shows them: H:MM:SS.
std::string formatElapsed(std::int64_t milliseconds);

}  // namespace Cli
