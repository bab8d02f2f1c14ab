// The main window's side of scripting: the Script menu and its two recent lists, the
// script editor shown in the window's place, the search a script drives, and what the
// editor asks of the window.

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "app/mainform.h"
#include "app/mostrecentusedlist.h"
#include "engine/crawlrun.h"
#include "platform/windows1252.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"
#include "store/treg.h"
#include "ui/macroeditor.h"
#include "ui/macroeditorprompts.h"
#include "ui/prompter.h"

namespace App {
namespace {

// Ends an event loop once the watched window has been hidden.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget& window, QEventLoop& loop) : m_loop(loop) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;  // the wait to end
};

// The engine names files as the file system does.
std::string engineFileName(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

}  // namespace

void TMainForm::buildScripting() {
    MacroEditing::MacroEditorPrompts* prompts = m_services.editorPrompts;
    if (!prompts) {
        m_ownEditorPrompts = std::make_unique<MacroEditing::DialogMacroEditorPrompts>();
        prompts = m_ownEditorPrompts.get();
    }
    // The editor before the scripted search: both answer the engine's macroBegin, and the
    // editor must have given its place back to the main window before the search runs.
    MacroEditing::MacroEditorOwner& owner = *this;
    m_macroEditor = std::make_unique<MacroEditing::TFrmMacroEditor>(
        MacroEditing::MacroEditorContext{*m_scriptEngine, owner, m_services.prompter, *prompts});
    m_macroEditor->setWindowIcon(windowIcon());
    m_scriptedSearch = std::make_unique<Scripting::ScriptedSearch>(
        Scripting::ScriptedSearchEnvironment{*m_run, *m_scriptEngine, *m_scriptHooks, *this,
                                             m_services.reg, m_lists, m_services.dataDir});
    m_scriptedSearch->setEndRunAfterSearch(true);
    connectScripting();
}

void TMainForm::connectScripting() {
    using Scripting::TScriptEngine;
    // A running script keeps the script commands and Start to itself.
    connect(m_scriptEngine.get(), &TScriptEngine::begin, this, [this] { UpdateControls(); });
    connect(m_scriptEngine.get(), &TScriptEngine::end, this, [this] { UpdateControls(); });
    // The run ends a moment after its search; the editor, which the end shows, goes again
    // and the main window stays.
    connect(m_scriptedSearch.get(), &Scripting::ScriptedSearch::scriptEnded, this, [this] {
        if (!m_run->ClosingScript())
            m_macroEditor->hide();
        UpdateControls();
    });
}

// Scripts work on unnamed jobs, one at a time.
bool TMainForm::scriptsAvailable() const {
    return m_run->JobFileName().empty() && !m_scriptEngine->Run();
}

QString TMainForm::scriptsDirectory() const {
    const QString dir = Platform::fromWindows1252(m_services.reg.riScriptsDirectory.Text());
    return dir.isEmpty() ? m_services.sampleScriptsDir : dir;
}

std::optional<QString> TMainForm::chooseScript(const QString& title) {
    return m_services.prompter.openFile(
        this,
        {title, QStringLiteral("SBS"), QString::fromLatin1(kScriptFilter), scriptsDirectory()});
}

// A script starts from an empty, unnamed job; false when the user kept the old one.
bool TMainForm::closeJobForScript(bool clearAddress) {
    if (!m_run->ResetJob(true))
        return false;
    if (clearAddress) {
        m_urls->setEditText(QString());
        m_run->setAddress(std::string());
    }
    afterJobReset();
    return true;
}

// A recent entry whose file is gone leaves its list.
void TMainForm::requireScriptFile(TMostRecentUsedList& list, const QString& file) {
    if (QFileInfo(file).isFile())
        return;
    list.remove(file);
    throw Engine::CommandError(kScriptDeleted);
}

void TMainForm::ScriptEditCommand() {
    bool shown = false;
    guarded([this, &shown] {
        if (!closeJobForScript(false))
            return;
        showEditorInPlace();
        shown = true;
    });
    if (shown)
        waitWhileEditorShown();
}

void TMainForm::ScriptOpenCommand() {
    std::optional<QString> file;
    guarded([this, &file] { file = chooseScript(QString()); });
    if (file)
        OpenScript(*file);
}

void TMainForm::ScriptRunCommand() {
    std::optional<QString> file;
    guarded([this, &file] { file = chooseScript(QStringLiteral("Run")); });
    if (file)
        RunScript(*file);
}

void TMainForm::OpenScript(const QString& file) {
    bool shown = false;
    guarded([this, &file, &shown] {
        requireScriptFile(*m_macroOpenMru, file);
        if (m_scriptEngine->Run())
            throw Engine::CommandError("A script is running; end it before opening another.");
        if (!closeJobForScript(true))
            return;
        m_macroOpenMru->add(file);
        m_scriptEngine->setFileName(engineFileName(file));
        showEditorInPlace();
        shown = true;
    });
    if (shown)
        waitWhileEditorShown();
}

void TMainForm::RunScript(const QString& file) {
    guarded([this, &file] {
        requireScriptFile(*m_macroRunMru, file);
        if (m_scriptEngine->Run())
            throw Engine::CommandError("A script is running; end it before running another.");
        if (!closeJobForScript(true))
            return;
        m_macroRunMru->add(file);
        showEditorInPlace();
        m_scriptEngine->setFileName(engineFileName(file));
        // A file the editor could not take has been dropped, and the editor said why.
        if (m_scriptEngine->FileName() != engineFileName(file))
            return;
        // The script's search runs in here; a script that does not compile stays in the
        // editor with its errors marked.
        m_scriptEngine->setRun(true);
    });
}

void TMainForm::showEditorInPlace() {
    hide();
    m_macroEditor->show();
    m_macroEditor->raise();
    m_macroEditor->activateWindow();
}

// The window's messages go on while the editor is shown: a script run from the editor
// brings the main window back and runs its search from in here.
void TMainForm::waitWhileEditorShown() {
    if (m_macroEditor->isVisible()) {
        QEventLoop loop;
        const HideWatcher watcher(*m_macroEditor, loop);
        loop.exec();
    }
    // The editor's File > Exit hides it without bringing the main window back.
    if (!isVisible() && !m_run->ClosingScript())
        showMainWindow();
}

// Closing while a script runs ends the script; its end must not bring the editor back.
void TMainForm::stopScriptForClose() {
    if (!m_scriptEngine->Run())
        return;
    m_run->setClosingScript(true);
    m_scriptEngine->setRun(false);
    m_run->setClosingScript(false);
}

// The editor goes with the main window. False when it stays: the user kept its unsaved
// text, or a script procedure has still to return (the window is closed again later).
bool TMainForm::closeEditorForGood() {
    m_macroEditor->markClosing();
    if (!m_macroEditor->close())
        return false;
    m_scriptHooks->releaseHooks();
    return true;
}

// ---- MacroEditorOwner

void TMainForm::showMainWindow() {
    show();
    raise();
    activateWindow();
}

QRect TMainForm::mainWindowGeometry() const {
    return geometry();
}

bool TMainForm::mainWindowClosing() const {
    return m_run->ClosingScript();
}

bool TMainForm::unfinishedSearch() const {
    return m_run->Unfinished();
}

void TMainForm::showAbout() {
    ShowAbout();
}

}  // namespace App
