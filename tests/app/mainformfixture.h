#pragma once
// Shared fixture of the window tests: a TMainForm over in-memory settings and recent
// lists, scratch data and temporary directories, a fake local address, a Prompter that
// answers from queues and records what was shown, and loopback sites.
//
// Waiting is always for an event: the window's runningChanged signal,
// a message box appearing, an owner call; runUntil turns the event loop until then.

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/mainform.h"
#include "app/mrustore.h"
#include "fakeeditorprompts.h"
#include "platform/localaddress.h"
#include "store/dbftestutil.h"
#include "store/settingsbackend.h"
#include "store/treg.h"
#include "support/testhttpserver.h"
#include "ui/fakeprompter.h"

// Failures show QString values as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace AppTest {

// The window's questions are answered from the fake's queues; an unanswered Yes/No box
// gets No.
using FakePrompter = Dialogs::Testing::FakePrompter;

class FakeAddress : public Platform::AddressSource {
public:
    std::string LocalAddress() override { return address; }
    std::string address = "192.0.2.7";
};

class MainFormFixture : public ::testing::Test {
protected:
    MainFormFixture();
    ~MainFormFixture() override;

    // The window, made on first use with what the test has set up by then.
    App::TMainForm& form();
    // What the window is made with.
    App::MainFormServices services();
    void dropForm() { m_form.reset(); }
    bool hasForm() const { return m_form != nullptr; }

    std::filesystem::path dataPath(const std::string& name) const {
        return std::filesystem::path(dataDir.path()) / name;
    }
    std::filesystem::path scratch(const std::string& name) const {
        return std::filesystem::path(scratchDir.path()) / name;
    }

    // Types into the address box as a user would (the edit signals fire).
    void typeAddress(const QString& text);
    // Clicks Start and returns when the search it started has ended.
    void startAndWait();
    // From now on every search of the window is stopped as soon as it runs (an
    // interrupted, unsaved job); disconnect the returned connection to end that.
    QMetaObject::Connection stopEachSearchAtOnce();
    // Turns the event loop until cond() holds (or the deadline passes).
    static bool waitFor(const std::function<bool()>& cond, int timeoutMs = 20000) {
        return TestSupport::runUntil(cond, timeoutMs);
    }
    // Serves a small site on siteA: three linked pages with five addresses.
    void serveSmallSite();
    // Serves a site whose "/" never answers, so a search stays running.
    void serveHangingSite();
    // A job file of an interrupted search of the small site (saved by another window).
    std::filesystem::path makeStoppedJob(const std::string& name);

    DbfTest::TempDir dataDir;
    DbfTest::TempDir tempDir;
    DbfTest::TempDir scratchDir;
    std::shared_ptr<Store::MemorySettings> settings;
    Store::TReg reg;
    FakePrompter prompter;
    App::MemoryMruStore mru;
    FakeAddress addresses;
    QStringList openedUrls;           // what the window asked the desktop to open
    QString sampleScripts;            // the window's sample scripts folder
    FakeEditorPrompts editorPrompts;  // the script editor's questions
    TestSupport::TestHttpServer siteA;

private:
    std::unique_ptr<App::TMainForm> m_form;
};

}  // namespace AppTest
