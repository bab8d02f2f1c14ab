#include "cli/terminalowner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "support/testhttpserver.h"

namespace {

// What a TerminalOwner wrote to a file.
std::string contents(std::FILE* f) {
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
    owner.updateControls(true);
    owner.showUrlCounts(3, 7);
    TestSupport::runUntil([] { return false; }, 600);  // a couple of redraw periods
    owner.updateControls(false);
    EXPECT_EQ(contents(f.err.get()), "");
}

TEST(TerminalOwner, AnswersOnlyTheResumeQuestionWithYes) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), f.out.get());
    EXPECT_TRUE(owner.confirm("Would you like to resume the unfinished search?"));
    EXPECT_FALSE(owner.confirm("Would you like to save the current job to resume later?"));
    EXPECT_FALSE(owner.confirm("Ornitrax has detected a recoverable search.  Recover?"));
}

TEST(TerminalOwner, ProgressTextShowsTheFigures) {
    TestSupport::qtApp();
    Files f;
    Cli::TerminalOwner owner(true, f.err.get(), f.out.get());
    owner.setElapsedSource([] { return 3'723'999; });
    owner.showUrlCounts(12, 40);
    owner.showEmailCounts(5, "last@example.com");
    EXPECT_EQ(owner.progressText(),
              "1:02:03  URLs Visited: 12  URLs Pending: 40  E-mails: 5  last@example.com");
}

TEST(TerminalOwner, ElapsedTimeFormat) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00:00"},           {999, "0:00:00"}, {61'000, "0:01:01"},
        {36'000'000, "10:00:00"}, {-5, "0:00:00"},  {90'061'000, "25:01:01"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(Cli::formatElapsed(ms), text) << ms;
}

}  // namespace
