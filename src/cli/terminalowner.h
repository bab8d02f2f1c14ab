#pragma once
// TerminalOwner: what a search shows and asks when ornitrax-cli drives it. Messages go to
// standard error as lines (errors and warnings with the program's name in front); each
// address the search adds goes to standard output, one per line, as it is found. When
// standard error is a terminal and --quiet was not given, a progress line (elapsed time,
// visited, pending, e-mails, the last e-mail) is redrawn a few times a second from a
// QTimer, so it needs the Qt event loop that the crawl pumps.
//
// confirm() answers the resume question with yes (ornitrax-cli resume and a stopped job
// mean it) and every other question with no: the command line's own options decide what
// is saved. Text crosses to the terminal as UTF-8.

#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/crawlowner.h"

namespace Cli {

class TerminalOwner : public Engine::CrawlOwner {
public:
    // `err` takes messages and the progress line, `out` the addresses; neither is owned.
    TerminalOwner(bool quiet, std::FILE* err = stderr, std::FILE* out = stdout);
    ~TerminalOwner() override;

    // Where the progress line reads the running clock (CrawlRun::elapsedMs).
    void setElapsedSource(std::function<std::int64_t()> elapsed);
    // Whether an error box was shown (the start URL was refused, the address was lost).
    bool errorShown() const { return m_errorShown; }
    // A line of the program's own (not one of the engine's messages).
    void note(const std::string& text);
    // Clears the progress line and stops redrawing it.
    void endProgress();

    void showMessage(Engine::MessageKind kind, const std::string& text) override;
    bool confirm(const std::string& text) override;
    void showUrlCounts(int visited, int pending) override;
    void showElapsed(std::int64_t milliseconds) override;
    void showEmailCounts(int emails, const std::string& lastEmail) override;
    void emailFound(const std::string& address) override;
    void updateControls(bool running) override;

    // The progress line as drawn, without the terminal's control codes.
    std::string progressText() const;

private:
    void redraw();
    void clearLine();
    int terminalWidth() const;

    std::FILE* m_err;                           // messages, progress
    std::FILE* m_out;                           // addresses
    bool m_progress;                            // draw the progress line at all
    bool m_outIsTerminal;                       // addresses share the screen with it
    bool m_lineShown = false;                   // a progress line is on the screen
    bool m_errorShown = false;                  // an error message was shown
    QTimer m_timer;                             // redraws the progress line
    std::function<std::int64_t()> m_elapsedFn;  // the running clock, when set
    std::int64_t m_elapsedMs = 0;               // last elapsed time reported
    int m_visited = 0;                          // URLs visited
    int m_pending = 0;                          // URLs pending
    int m_emails = 0;                           // addresses in the job
    std::string m_lastEmail;                    // the last one, Windows-1252
};

// Milliseconds as the status bar shows them: H:MM:SS.
std::string formatElapsed(std::int64_t milliseconds);

}  // namespace Cli
