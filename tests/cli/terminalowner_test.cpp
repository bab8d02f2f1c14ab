/*
 * Tests the terminal-facing crawl owner with temporary files or pipes in place of the real
 * streams. Messages go to the error stream and found addresses to the output stream. A closed
 * output pipe stops the search once, through a handler run later from the event loop. The owner
 * also tallies fetch outcomes, answers confirmations and formats the progress line and elapsed
 * time.
 */
#include "cli/terminalowner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>

#include "support/testhttpserver.h"

namespace {

// What a TerminalOwner wrote to a file.
std::string contents(std::FILE* f) {
    // Flushes the owner's buffered writes, then reads the file from its start until fread returns
    // 0.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
        text.append(buffer, n);
    return text;
}

struct Files {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err{std::tmpfile(), std::fclose};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out{std::tmpfile(), std::fclose};
};

TEST(TerminalOwner, MessagesGoToStandardErrorAndAddressesToStandardOutput) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(false, f.err.get(), f.out.get());
    owner.showMessage(Engine::MessageKind::Information, "Finished!");
    owner.showMessage(Engine::MessageKind::Error, "Illegal URL: Root url is invalid");
    owner.showMessage(Engine::MessageKind::Warning, "Careful");
    owner.emailFound("jos\xe9@example.com");  // Windows-1252 e-acute
    owner.emailFound("ann@example.com");
    // Information text is written bare, errors get the program-name prefix, and warnings get the
    // prefix plus "warning: ". The Windows-1252 address leaves re-encoded as UTF-8.
    EXPECT_EQ(contents(f.err.get()),
              "Finished!\nornitrax-cli: Illegal URL: Root url is invalid\n"
              "ornitrax-cli: warning: Careful\n");
    EXPECT_EQ(contents(f.out.get()), "jos\xc3\xa9@example.com\nann@example.com\n");
    EXPECT_TRUE(owner.errorShown());
}

TEST(TerminalOwner, NoProgressLineWhenStandardErrorIsNotATerminal) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(false, f.err.get(), f.out.get());
    // With false as the first constructor argument, starting a run, counts and a redraw must write
    // nothing to the error stream.
    owner.updateControls(true);
    owner.showUrlCounts(3, 7);
    EXPECT_FALSE(owner.progressActive());
    owner.redraw();  // what the timer would do
    owner.updateControls(false);
    EXPECT_EQ(contents(f.err.get()), "");
}

TEST(TerminalOwner, EachAddressReachesAPipeAtOnce) {
    TestSupport::qtApp();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* out = ::fdopen(fds[1], "w");  // fully buffered, as stdout into a pipe is
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), out);
    owner.updateControls(true);
    owner.emailFound("first@example.com");
    char buffer[64] = {};
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // The non-blocking read end makes an address still held in the stdio buffer show up as an
    // empty result instead of hanging the test.
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0u), "first@example.com\n");
    owner.updateControls(false);
    std::fclose(out);
    ::close(fds[0]);
}

TEST(TerminalOwner, AReaderThatLeftStopsTheSearchOnceAndQuietly) {
    TestSupport::qtApp();
    std::signal(SIGPIPE, SIG_IGN);  // as ornitrax-cli runs
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // the reader is gone
    std::FILE* out = ::fdopen(fds[1], "w");
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), out);
    int stops = 0;
    owner.setOutputClosedHandler([&stops] { ++stops; });
    owner.updateControls(true);
    owner.emailFound("a@example.com");
    // The first failed write marks the output closed, but the handler must not run inside
    // emailFound, which is the engine's callback.
    EXPECT_TRUE(owner.outputClosed());
    EXPECT_EQ(stops, 0) << "not from inside the engine's callback";
    owner.emailFound("b@example.com");
    // The write of the second address must not queue another stop.
    ASSERT_TRUE(TestSupport::runUntil([&stops] { return stops > 0; }));
    QCoreApplication::processEvents();  // a second stop would have been queued by now
    EXPECT_EQ(stops, 1);
    // Losing the reader is quiet: nothing reaches the error stream.
    EXPECT_EQ(contents(f.err.get()), "");
    owner.updateControls(false);
    std::fclose(out);
}

TEST(TerminalOwner, TallyOfTheRunNamesTheStartPagesFailure) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), f.out.get());
    using Engine::FetchStatus;
    // Rows refilled from an opened job belong to an earlier run.
    owner.completeRow(owner.addRow("http://old.example/", 1, 0), {FetchStatus::Done, 0, 0, 10, {}});
    owner.updateControls(true);
    const int other = owner.addRow("http://a.example/x", 2, 0);
    const int start = owner.addRow("http://a.example/", 1, 0);
    const int good = owner.addRow("http://a.example/y", 2, 0);
    owner.completeRow(other, {FetchStatus::Failed, 0, 0, 0, "404 Not Found"});
    owner.completeRow(start, {FetchStatus::Failed, 0, 0, 0, "Connection refused"});
    // Unmatched counts as done, so done is 1. Of the two failures, the start page's is the one
    // named, although the other failure completed first.
    owner.completeRow(good, {FetchStatus::Unmatched, 0, 0, 5, {}});
    owner.updateControls(false);
    const Cli::FetchTally& t = owner.tally();
    EXPECT_EQ(t.done, 1);
    EXPECT_EQ(t.failed, 2);
    EXPECT_EQ(t.firstFailedUrl, "http://a.example/");
    EXPECT_EQ(t.firstFailure, "Connection refused");
}

TEST(TerminalOwner, AnswersOnlyTheResumeQuestionWithYes) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), f.out.get());
    // Only the resume question gets yes; the save and recover offers get no.
    EXPECT_TRUE(owner.confirm("Would you like to resume the unfinished search?"));
    EXPECT_FALSE(owner.confirm("Would you like to save the current job to resume later?"));
    EXPECT_FALSE(owner.confirm("Ornitrax has detected a recoverable search.  Recover?"));
}

TEST(TerminalOwner, ProgressTextShowsTheFigures) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), f.out.get());
    // 3,723,999 ms is 1 h 2 min 3.999 s; the fraction is dropped, giving 1:02:03.
    owner.setElapsedSource([] { return 3'723'999; });
    owner.showUrlCounts(12, 40);
    owner.showEmailCounts(5, "last@example.com");
    EXPECT_EQ(owner.progressText(),
              "1:02:03  URLs Visited: 12  URLs Pending: 40  E-mails: 5  last@example.com");
}

TEST(TerminalOwner, ElapsedTimeFormat) {
    // Hours are not capped at 24 (90,061,000 ms gives 25:01:01), and a negative time prints as
    // zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00:00"},           {999, "0:00:00"}, {61'000, "0:01:01"},
        {36'000'000, "10:00:00"}, {-5, "0:00:00"},  {90'061'000, "25:01:01"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(Cli::formatElapsed(ms), text) << ms;
}

}  // namespace
