// The download dialog on the offscreen platform: its texts, its bar, Cancel's question.

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "fakeprompter.h"
#include "ui/tfrmprogressretrieving.h"

namespace Dialogs::Testing {
namespace {

// Each test gets a new dialog built on a FakePrompter, and cancels counts every cancelConfirmed
// signal from the start of the test.
class ProgressRetrievingTest : public ::testing::Test {
protected:
    ProgressRetrievingTest() : dialog(prompter) {
        QObject::connect(&dialog, &TfrmProgressRetrieving::cancelConfirmed, [this] { ++cancels; });
    }
    template <typename T>
    T* find(const char* name) {
        T* w = dialog.findChild<T*>(name);
        // A missing child is reported with its name, and the test continues.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString label(const char* name) { return find<QLabel>(name)->text(); }

    // prompter is declared before dialog, so it is constructed first and the dialog's constructor
    // can receive a reference to it.
    FakePrompter prompter;
    TfrmProgressRetrieving dialog;
    int cancels = 0;
};

TEST_F(ProgressRetrievingTest, ShowsTheUrlAndTheBytesDone) {
    EXPECT_EQ(dialog.windowTitle(), "Retrieving URL");
    EXPECT_EQ(dialog.size(), QSize(291, 143));
    dialog.show();
    EXPECT_EQ(label("lbFilename"), "");
    EXPECT_EQ(label("lbPercent"), "");
    auto* bar = find<QProgressBar>("Animate1");
    EXPECT_EQ(bar->maximum(), 0);  // moving: no length known
    dialog.showUrl("http://example.org/a");
    EXPECT_EQ(label("lbFilename"), "Retrieving http://example.org/a");
    // A total of 0 means the length is unknown, so only the byte count is shown and the bar keeps
    // moving.
    dialog.showProgress(1234, 0);
    EXPECT_EQ(label("lbPercent"), "1234 bytes done");
    EXPECT_EQ(bar->maximum(), 0);
    // Dividing 3000000000 by 4000000000 gives 0.75; on the bar's 0 to 1000 scale that is 750, so
    // values past the range of int still fit.
    dialog.showProgress(3000000000LL, 4000000000LL);  // past the range of int
    EXPECT_EQ(label("lbPercent"), "3000000000 bytes done");
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 750);
    // Shown again: cleared.
    dialog.hide();
    // Showing the dialog again empties the byte text.
    dialog.show();
    EXPECT_EQ(label("lbPercent"), "");
}

TEST_F(ProgressRetrievingTest, CancelAsksAndOnlyYesCancels) {
    dialog.show();
    // The answers are used in order: No to the button, then Yes to Escape.
    prompter.confirmAnswers = {false, true};
    find<QPushButton>("btCancel")->click();
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(dialog.isVisible());
    // Escape asks the same question as the Cancel button, as the two recorded texts show.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(prompter.texts("confirm"), (std::vector<QString>{"Do you really want to cancel?",
                                                               "Do you really want to cancel?"}));
    // The dialog stays until its owner's download has ended and frees it.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ProgressRetrievingTest, Screenshot) {
    // The directory is created first, because saving the image does not create it.
    ASSERT_TRUE(QDir().mkpath(ORNITRAX_SCREENSHOT_DIR));
    dialog.show();
    dialog.showUrl("http://www.example.org/contacts/index.html");
    // 48213 bytes is half of 96426, so the picture shows a half-filled bar.
    dialog.showProgress(48213, 96426);
    EXPECT_TRUE(dialog.grab().save(ORNITRAX_SCREENSHOT_DIR "/progressretrieving.png"));
}

}  // namespace
}  // namespace Dialogs::Testing
