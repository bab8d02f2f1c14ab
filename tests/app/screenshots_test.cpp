// Pictures of the window and its dialogs for a person to look at: written to
// build/screenshots/*.png. They check only that something was drawn.

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTreeView>
#include <fstream>

#include "app/aboutbox.h"
#include "app/emaillistbox.h"
#include "app/tipform.h"
#include "app/tips.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "mainformfixture.h"
#include "scripthost/scriptengine.h"
#include "ui/macroeditor.h"
#include "ui/prompter.h"
#include "ui/tformgetstarted.h"

namespace {

using AppTest::MainFormFixture;

// Saves the picture, then rejects a grab that is only one flat colour by requiring more than 8
// distinct colours among the sampled pixels.
void saveShot(const QPixmap& shot, const char* name) {
    QDir().mkpath(QStringLiteral(ORNITRAX_SCREENSHOT_DIR));
    ASSERT_FALSE(shot.isNull());
    const QString file = QStringLiteral(ORNITRAX_SCREENSHOT_DIR "/") + QLatin1String(name);
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // Not one flat colour: the widgets were painted.
    const QImage image = shot.toImage();
    QSet<QRgb> colours;
    // Every third row and every third column is sampled, which keeps the check cheap on large
    // grabs.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8) << name;
}

void save(QWidget& widget, const char* name) {
    saveShot(widget.grab(), name);
}

// The fixture builds the main form the pictures are taken of.
class Screenshots : public MainFormFixture {};

TEST_F(Screenshots, IdleWindow) {
    App::TMainForm& f = form();
    f.show();
    save(f, "idle-window.png");
}

TEST_F(Screenshots, RunningCrawl) {
    using TestSupport::Reply;
    QByteArray index = "<html><body>";
    for (int i = 0; i < 40; ++i) {
        const QByteArray page = "/page" + QByteArray::number(i) + ".html";
        index += "<a href=\"" + page + "\">p</a> ";
        // For i from 0 to 39, i % 7 == 3 gives six 404 pages (3, 10, …, 38), and i % 5 == 4 gives
        // seven pages that never answer (4, 9, 14, 19, 29, 34, 39); 24 is already a 404. The
        // remaining 27 pages each carry one address and 2000 + 97·i padding spaces, for example
        // 5589 spaces at i = 37.
        if (i % 7 == 3)
            siteA.on(page, Reply::status(404, "Not Found"));
        else if (i % 5 == 4)
            siteA.on(page, Reply::silence());
        else
            siteA.on(page, Reply::ok("<p>writer" + QByteArray::number(i) + "@site.example</p>" +
                                     QByteArray(2000 + i * 97, ' ')));
    }
    siteA.on("/", Reply::ok(index + "</body></html>"));
    App::TMainForm& f = form();
    f.show();
    typeAddress(QString::fromStdString(siteA.url("/")));
    bool shot = false;
    // Once enough rows and addresses are listed, take the picture and stop.
    auto maybeShoot = [&] {
        // Both thresholds must hold, and shot keeps the picture to a single one even though two
        // signals call this.
        if (shot || f.visitedPages().rowCount() < 30 || f.emailList()->count() < 10)
            return;
        shot = true;
        // The grab and the stop are queued, so they run after the rowsInserted handlers return
        // rather than inside the model's update.
        QMetaObject::invokeMethod(
            &f,
            [&] {
                save(f, "running-crawl.png");
                f.StopCommand();
            },
            Qt::QueuedConnection);
    };
    // Either list may reach its threshold last, so both models' insertions trigger the check.
    QObject::connect(&f.visitedPages(), &QAbstractItemModel::rowsInserted, &f, maybeShoot);
    QObject::connect(f.emailList()->model(), &QAbstractItemModel::rowsInserted, &f, maybeShoot);
    startAndWait();
    // startAndWait returns only once the search ends, which here is through the queued
    // StopCommand.
    EXPECT_TRUE(shot);
}

// The getting-started dialog as the program shows it at start-up: over the new window.
TEST_F(Screenshots, GettingStartedAtStartUp) {
    // The setting is turned on before the form is built, so startUpSequence opens the
    // getting-started dialog.
    reg.riShowGettingStartedDialog.setAsBoolean(true);
    App::TMainForm& f = form();
    f.show();
    bool shot = false;
    // The hook stands in for the modal exec: it grabs the window and the dialog and paints the
    // dialog over the window's centre.
    prompter.onExec = [&](QDialog& dialog) {
        shot = dynamic_cast<Dialogs::TFormGetStarted*>(&dialog) != nullptr;
        dialog.show();
        QPixmap picture = f.grab();
        const QPixmap box = dialog.grab();
        QPainter painter(&picture);
        // The dialog is centred on the window, so an 800×600 window and a 400×300 box put its
        // top-left corner at (200, 150).
        const QRect where(
            QPoint((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2),
            box.size());
        painter.drawPixmap(where.topLeft(), box);
        painter.setPen(Qt::darkGray);  // the window frame the offscreen platform has not
        painter.drawRect(where.adjusted(-1, -1, 0, 0));
        painter.end();
        saveShot(picture, "getting-started-at-start-up.png");
        // Rejecting lets start-up continue as if the dialog had been dismissed.
        return int(QDialog::Rejected);
    };
    f.startUpSequence(QString());
    EXPECT_TRUE(shot);
}

// A script paused in its OnStart: the script editor, with the paused line marked and the
// script's output below, over the main window it runs its search in.
TEST_F(Screenshots, EditorOverTheWindowDuringAPausedScript) {
    reg.apply();  // the script's search reads the settings back afterwards
    const std::filesystem::path file = scratch("paused.SBS");
    // The script is written with CRLF line ends, and its MsgBox is where it will be paused.
    std::ofstream(file, std::ios::binary)
        << "' Seeds the search, then keeps it from starting\r\n"
           "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\r\n"
           "    Dim i As Integer\r\n"
           "    Debug.Print \"Seeding the job\"\r\n"
           "    MsgBox \"Ready to seed\"\r\n"
           "    For i = 1 To 3\r\n"
           "        Debug.Print \"step \" & i\r\n"
           "    Next\r\n"
           "    Abort = True\r\n"
           "End Sub\r\n";
    App::TMainForm& f = form();
    f.show();
    Scripting::TScriptEngine& engine = f.scriptEngine();
    // When the script's MsgBox reaches the editor's prompts, the engine is paused, so the pause
    // lands inside OnStart before the loop runs.
    editorPrompts.onMessage = [&engine](const QString&) { engine.pause(); };
    int pausedLine = 0;
    QObject::connect(&engine, &Scripting::TScriptEngine::pausedAt, &f, [&](int line) {
        pausedLine = line;
        // Drawn from inside the pause, once the editor has been shown.
        QMetaObject::invokeMethod(
            &f,
            [&] {
                MacroEditing::TFrmMacroEditor& editor = f.macroEditor();
                EXPECT_TRUE(editor.isVisible());
                EXPECT_EQ(editor.currentLineMarked(), pausedLine);
                const QPixmap window = f.grab();
                const QPixmap over = editor.grab();
                const QPoint offset(60, 60);
                // The canvas fits both the window and the editor shifted by 60 pixels; a 700×500
                // editor over an 800×600 window gives max(800, 760) by max(600, 560), that is
                // 800×600.
                QPixmap picture(std::max(window.width(), over.width() + offset.x()),
                                std::max(window.height(), over.height() + offset.y()));
                // The white fill covers any canvas area that neither grab reaches.
                picture.fill(Qt::white);
                QPainter painter(&picture);
                painter.drawPixmap(0, 0, window);
                painter.drawPixmap(offset, over);
                painter.setPen(Qt::darkGray);  // the frame the offscreen platform has not
                painter.drawRect(QRect(offset, over.size()).adjusted(-1, -1, 0, 0));
                painter.end();
                saveShot(picture, "editor-paused-script.png");
                // Resuming lets the loop print its three steps and set Abort, which ends the run.
                engine.resume();
            },
            Qt::QueuedConnection);
    });
    // This answer supplies the file for the open dialog that the script-run action shows.
    prompter.openAnswers.push_back(QString::fromStdString(file.string()));
    f.actions().scriptRun->trigger();
    EXPECT_GT(pausedLine, 0) << "the script did not pause";
    // The output pane holds the loop's last line, so the script ran past the pause.
    EXPECT_TRUE(f.macroEditor().outputText().contains(QStringLiteral("step 3")));
    // waitFor polls until the engine reports that it is no longer running.
    EXPECT_TRUE(waitFor([&engine] { return !engine.Run(); }));
}

TEST_F(Screenshots, AboutBox) {
    // The version text is taken from the main form, so the box shows the same version as the
    // program.
    App::TAboutBox box(form().versionText());
    box.show();
    save(box, "about-box.png");
}

TEST_F(Screenshots, TipsDialog) {
    App::TTips tips;
    App::setUpOrnitraxTips(tips);
    App::TTipForm dialog;
    dialog.setWindowTitle(tips.Title);
    dialog.setHeading(tips.TipWelcome);
    dialog.setHelpText(tips.TipHelp);
    dialog.setTips(tips.tips());
    dialog.setCaptions(tips.CaptionOK, tips.CaptionNextTip, tips.CaptionPreviosTip,
                       tips.CaptionTutorial, tips.CaptionDontShowTips);
    dialog.show();
    // Tip 3 is shown once the dialog is visible, so the picture is of that tip and not of the
    // first one.
    dialog.showTip(3);
    save(dialog, "tips-dialog.png");
}

TEST_F(Screenshots, SaveListDialog) {
    QFileDialog dialog;
    // Qt's own file dialog is used rather than the platform's, so grab has widgets to draw.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Save list as"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // qtNameFilters turns the form's list filter string into the list of filters that QFileDialog
    // expects.
    dialog.setNameFilters(Dialogs::qtNameFilters(QString::fromLatin1(App::TMainForm::kListFilter)));
    dialog.setDirectory(QString::fromStdString(scratchDir.path()));
    dialog.show();
    save(dialog, "save-list-dialog.png");
}

}  // namespace
