/*
 * Builds and runs the script editor window: a QScintilla script pane above a read-only output
 * pane, with File, Macro and Help menus and a toolbar, all driving the engine held in the context.
 * The constructor builds the widgets, installs a console on the engine, connects the engine's
 * signals and loads the engine's text. The destructor detaches the console and restores the
 * working directory. Menu actions forward to the engine through setFileName, command, pause and
 * setRun. Engine signals come back to mark lines, update the actions and hide or show the window.
 * A file name that is empty or starts with "?" counts as unnamed throughout.
 */
#include "ui/macroeditor.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "platform/windows1252.h"
#include "scripthost/scriptengine.h"
#include "ui/macroeditorconsole.h"
#include "ui/macroeditorowner.h"
#include "ui/macroeditorprompts.h"
#include "ui/prompter.h"
#include "ui/zavriklexer.h"

namespace MacroEditing {

namespace {

// Marker numbers of the text editor: a symbol in the margin and a line background each.
enum Marker : int {
    // clearMarkers(m) deletes marker m and m + 1, so each symbol must be directly followed by its
    // background: arrow 0 pairs with background 1, error symbol 2 with background 3.
    kCurrentLineArrow = 0,
    kCurrentLineBackground = 1,
    kErrorSymbol = 2,
    kErrorBackground = 3,
};

constexpr int kLineNumberMargin = 0;
constexpr int kSymbolMargin = 1;
constexpr int kFoldMargin = 2;

// Monospaced at 13 pixels so columns line up; it is used for the window, the margins and the
// output pane.
QFont editorFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

// The engine holds file names as bytes; QFile's decodeName and encodeName convert them with the
// platform's file-name encoding.
QString fromFileName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string toFileName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The line ends a new line gets: those of the text, CR LF when it has none.
QsciScintilla::EolMode eolModeOf(const std::string& text) {
    // Only the first line end decides: "a\nb" gives Unix, "a\r\nb" Windows, "a\rb" Mac, and a lone
    // "\r" at the very end gives Mac because no character follows it.
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos)
        return QsciScintilla::EolWindows;
    if (text[end] == '\n')
        return QsciScintilla::EolUnix;
    return end + 1 < text.size() && text[end + 1] == '\n' ? QsciScintilla::EolWindows
                                                          : QsciScintilla::EolMac;
}

}  // namespace

TFrmMacroEditor::TFrmMacroEditor(MacroEditorContext context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("FrmMacroEditor"));
    setWindowTitle(QStringLiteral("ZavrikScript"));
    setFont(editorFont());
    buildEditor();
    buildMenus();
    // Created stopped; closeEvent sets the real 100 ms interval before starting it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TFrmMacroEditor::closeTimerFired);
    resize(632, 453);

    // The console is installed before the text is loaded. The destructor sets the engine's console
    // back to null before m_console is destroyed, so the engine is not left holding a pointer to
    // it.
    m_console = std::make_unique<MacroEditorConsole>(*this, m_context.prompts);
    m_context.engine.setConsole(m_console.get());
    connectEngine();
    loadEngineText();
    updateActions();
}

TFrmMacroEditor::~TFrmMacroEditor() {
    m_context.engine.setConsole(nullptr);
    restoreDirectory();
}

void TFrmMacroEditor::buildEditor() {
    m_text = new QsciScintilla;
    m_text->setObjectName(QStringLiteral("script"));
    // The editor works in UTF-8; loadEngineText converts the engine's Windows-1252 bytes in, and
    // scriptText converts them back out.
    m_text->setUtf8(true);
    m_text->setLexer(new ZavrikLexer(m_text));
    m_text->setEolMode(QsciScintilla::EolWindows);
    m_text->setMarginsFont(editorFont());
    m_text->setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
    m_text->setMarginLineNumbers(kLineNumberMargin, true);
    // Sized for five digits of line numbers.
    m_text->setMarginWidth(kLineNumberMargin, QStringLiteral("00000"));
    m_text->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    m_text->setMarginWidth(kSymbolMargin, 16);
    // Only the arrow and the error circle are drawn in the symbol margin; the background markers 1
    // and 3 colour whole lines instead.
    m_text->setMarginMarkerMask(kSymbolMargin, (1 << kCurrentLineArrow) | (1 << kErrorSymbol));
    m_text->setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    m_text->setIndentationsUseTabs(false);
    m_text->setTabWidth(4);
    m_text->setAutoIndent(true);

    m_text->markerDefine(QsciScintilla::RightArrow, kCurrentLineArrow);
    m_text->setMarkerBackgroundColor(QColor(0xff, 0xd8, 0x00), kCurrentLineArrow);
    m_text->setMarkerForegroundColor(QColor(0x60, 0x50, 0x00), kCurrentLineArrow);
    m_text->markerDefine(QsciScintilla::Background, kCurrentLineBackground);
    m_text->setMarkerBackgroundColor(QColor(0xff, 0xf4, 0xa0), kCurrentLineBackground);
    m_text->markerDefine(QsciScintilla::Circle, kErrorSymbol);
    m_text->setMarkerBackgroundColor(QColor(0xd0, 0x10, 0x10), kErrorSymbol);
    m_text->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kErrorSymbol);
    m_text->markerDefine(QsciScintilla::Background, kErrorBackground);
    m_text->setMarkerBackgroundColor(QColor(0xff, 0xd0, 0xd0), kErrorBackground);

    m_output = new QPlainTextEdit;
    m_output->setObjectName(QStringLiteral("Output"));
    m_output->setReadOnly(true);
    m_output->setFont(editorFont());
    m_output->setPlaceholderText(QStringLiteral("Debug.Print output"));

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_text);
    split->addWidget(m_output);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    // Initial heights; the 4:1 stretch factors share any later resize.
    split->setSizes({340, 90});
    setCentralWidget(split);

    m_status = new QLabel;
    statusBar()->addWidget(m_status, 1);
}

void TFrmMacroEditor::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    // Each action gets an object name because updateActions finds FileNew, FileOpen and FileExit
    // again by these names.
    auto add = [this](QMenu* menu, const QString& text, const char* name, QKeySequence key,
                      auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(file, QStringLiteral("&New"), "FileNew", QKeySequence::New, [this] { fileNew(); });
    add(file, QStringLiteral("&Open..."), "FileOpen", QKeySequence::Open, [this] { fileOpen(); });
    add(file, QStringLiteral("&Save"), "FileSave", QKeySequence::Save, [this] { fileSave(); });
    add(file, QStringLiteral("Save &As..."), "FileSaveAs", QKeySequence::SaveAs,
        [this] { fileSaveAs(); });
    file->addSeparator();
    add(file, QStringLiteral("E&xit"), "FileExit", QKeySequence(), [this] { fileExit(); });

    QMenu* macro = menuBar()->addMenu(QStringLiteral("&Macro"));
    macro->setObjectName(QStringLiteral("MacroMenu"));
    m_runAction = add(macro, QStringLiteral("&Run"), "MacroRun", QKeySequence(Qt::Key_F5),
                      [this] { runScript(); });
    m_pauseAction = add(macro, QStringLiteral("&Pause"), "MacroPause",
                        QKeySequence(Qt::CTRL | Qt::Key_Pause), [this] { pauseScript(); });
    m_endAction = add(macro, QStringLiteral("&End"), "MacroEnd",
                      QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { endScript(); });
    m_runAction->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_pauseAction->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    m_endAction->setIcon(style()->standardIcon(QStyle::SP_MediaStop));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    // About goes through the engine's command; menuCommand answers kMenuAbout by calling
    // owner.showAbout and setting cancel.
    add(help, QStringLiteral("&About..."), "HelpAbout", QKeySequence(),
        [this] { m_context.engine.command(Scripting::kMenuAbout); });

    QToolBar* tools = addToolBar(QStringLiteral("Macro"));
    tools->setObjectName(QStringLiteral("MacroTools"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addAction(m_runAction);
    tools->addAction(m_pauseAction);
    tools->addAction(m_endAction);
}

void TFrmMacroEditor::connectEngine() {
    Scripting::TScriptEngine* engine = &m_context.engine;
    using E = Scripting::TScriptEngine;
    connect(engine, &E::begin, this, &TFrmMacroEditor::scriptBegan);
    connect(engine, &E::macroBegin, this, &TFrmMacroEditor::macroBegan);
    connect(engine, &E::end, this, &TFrmMacroEditor::scriptEnded);
    connect(engine, &E::pausedAt, this, &TFrmMacroEditor::scriptPausedAt);
    connect(engine, &E::resumed, this, &TFrmMacroEditor::scriptResumed);
    // When the engine exits its file, the editor is only hidden, not closed.
    connect(engine, &E::fileExited, this, &QWidget::hide);
    connect(engine, &E::changed, this, &TFrmMacroEditor::fileChanged);
    connect(engine, &E::eventsProcessed, this, &TFrmMacroEditor::eventsProcessed);
    connect(engine, &E::menuCommand, this, &TFrmMacroEditor::menuCommand);
}

// ---- File menu

bool TFrmMacroEditor::fileNew() {
    // Refused while a script runs. Unsaved changes must first be saved or discarded; the result is
    // the engine's answer to kMenuNewText.
    if (m_context.engine.Run() || !maySaveOrDiscard())
        return false;
    return m_context.engine.command(Scripting::kMenuNewText);
}

bool TFrmMacroEditor::fileOpen() {
    if (m_context.engine.Run() || !maySaveOrDiscard())
        return false;
    const std::string current = scriptFileName();
    // An unnamed script starts the dialog in the scripts directory; a named one starts it in the
    // file's own directory.
    const QString startDir = current.empty() || current[0] == '?'
                                 ? m_context.owner.scriptsDirectory()
                                 : QFileInfo(fromFileName(current)).absolutePath();
    const QString name = m_context.prompts.openScriptName(this, startDir);
    if (name.isEmpty())
        return false;
    const std::string fileName = toFileName(name);
    m_context.engine.setFileName(fileName);
    return m_context.engine.FileName() == fileName;  // a file that failed to load is dropped
}

bool TFrmMacroEditor::fileSave() {
    const std::string current = scriptFileName();
    // An unnamed script has no place to save to, so Save falls back to Save As.
    if (current.empty() || current[0] == '?')
        return fileSaveAs();
    return writeScript(fromFileName(current));
}

bool TFrmMacroEditor::fileSaveAs() {
    const std::string current = scriptFileName();
    const QString suggestion =
        current.empty() || current[0] == '?'
            ? QDir(m_context.owner.scriptsDirectory()).filePath(QStringLiteral("script.SBS"))
            : fromFileName(current);
    QString name = m_context.prompts.saveScriptName(this, suggestion);
    if (name.isEmpty())
        return false;
    // A name without a suffix gets ".SBS": "script" becomes "script.SBS", while "a.txt" stays as
    // it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".SBS");
    if (!writeScript(name))
        return false;
    // The engine reads back the file just written: the text in the editor stays as it is.
    m_writingFile = true;
    // While m_writingFile is set, fileChanged skips loadEngineText, so the undo history, cursor
    // and markers are kept.
    m_context.engine.setFileName(toFileName(name));
    m_writingFile = false;
    return true;
}

void TFrmMacroEditor::fileExit() {
    if (m_context.engine.Run() || !maySaveOrDiscard())
        return;
    m_context.engine.exitFile();
}

bool TFrmMacroEditor::maySaveOrDiscard() {
    // An unmodified text needs no question. Save returns fileSave's result, so a failed or
    // cancelled save also stops the caller.
    if (!m_text->isModified())
        return true;
    switch (m_context.prompts.askSaveChanges(this, displayName())) {
        case SaveAnswer::Save:
            return fileSave();
        case SaveAnswer::Discard:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

bool TFrmMacroEditor::writeScript(const QString& fileName) {
    const std::string bytes = scriptText();
    // QSaveFile writes to a temporary file and replaces the target only on commit; any failure,
    // including a short write, leaves the old file in place and reports errorString.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit()) {
        m_context.prompter.error(this,
                                 QStringLiteral("Cannot save %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), out.errorString()));
        return false;
    }
    // After a successful save, the editor is unmodified and the engine holds exactly the saved
    // bytes.
    m_text->setModified(false);
    m_context.engine.setText(bytes);
    return true;
}

// The engine's text into the editor. A file that could not be read, or that is no text,
// is dropped for a new text, so that a later Save cannot overwrite it with what we show.
void TFrmMacroEditor::loadEngineText() {
    Scripting::TScriptEngine& engine = m_context.engine;
    QString problem;
    if (!engine.loadError().empty())
        problem = fromFileName(engine.loadError());
    else if (engine.text().find('\0') != std::string::npos)
        problem = QStringLiteral("%1 is not a text file").arg(fromFileName(engine.FileName()));
    if (!problem.isEmpty()) {
        m_context.prompter.error(this, problem);
        engine.setFileName(std::string());
        return;
    }
    // New lines follow the loaded text's own line ends. The undo buffer is emptied so undo cannot
    // go back to the previous file's text. Old markers are cleared because they point at lines of
    // the previous text.
    m_text->setEolMode(eolModeOf(engine.text()));
    m_text->setText(Platform::fromWindows1252(engine.text()));
    m_text->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_text->setModified(false);
    m_text->setCursorPosition(0, 0);
    clearMarkers(kCurrentLineArrow);
    clearMarkers(kErrorSymbol);
}

// ---- Macro menu

void TFrmMacroEditor::runScript() {
    Scripting::TScriptEngine& engine = m_context.engine;
    // While paused, Run acts as Continue, matching the label set in updateActions. While running
    // unpaused, it does nothing.
    if (engine.isPaused()) {
        engine.resume();
        return;
    }
    if (engine.Run())
        return;
    // Stale error markers go before the run, and the engine is given the text as currently shown
    // rather than the last saved one.
    clearMarkers(kErrorSymbol);
    engine.setText(scriptText());
    engine.command(Scripting::kMenuRun);
    updateActions();
}

void TFrmMacroEditor::pauseScript() {
    m_context.engine.pause();
}

void TFrmMacroEditor::endScript() {
    // Only clears the engine's run flag; scriptEnded does the cleanup once the engine ends.
    m_context.engine.setRun(false);
}

// ---- Engine events

void TFrmMacroEditor::scriptBegan() {
    // The editor is hidden while a script runs. scriptEnded and scriptPausedAt show it again
    // unless the main window is closing.
    m_status->setText(QStringLiteral("Running"));
    updateActions();
    hide();
}

void TFrmMacroEditor::macroBegan() {
    hide();
    // A macro runs with the main window in front instead of the editor.
    m_context.owner.showMainWindow();
}

void TFrmMacroEditor::scriptEnded() {
    clearMarkers(kCurrentLineArrow);
    m_status->setText(QStringLiteral("Ready"));
    updateActions();
    if (!m_context.owner.mainWindowClosing())
        showEditor();
}

void TFrmMacroEditor::scriptPausedAt(int line) {
    markCurrentLine(line);
    m_status->setText(QStringLiteral("Paused at line %1").arg(line));
    updateActions();
    if (!m_context.owner.mainWindowClosing())
        showEditor();
}

void TFrmMacroEditor::scriptResumed() {
    clearMarkers(kCurrentLineArrow);
    m_status->setText(QStringLiteral("Running"));
    updateActions();
    hide();
}

void TFrmMacroEditor::fileChanged() {
    // The title always follows the engine's caption. The text is reloaded unless the change came
    // from this window's own Save As.
    setWindowTitle(fromFileName(m_context.engine.caption()));
    if (!m_writingFile)
        loadEngineText();
}

// The run is between statements: where it stands is worth showing when we are seen.
void TFrmMacroEditor::eventsProcessed() {
    // A paused run is marked by scriptPausedAt instead, and a hidden window is not updated.
    if (isVisible() && m_context.engine.Run() && !m_context.engine.isPaused())
        markCurrentLine(m_context.engine.currentLine());
}

// Setting *cancel stops the engine's menu command. Run is refused while the owner has an
// unfinished search, and About is handled here in full.
void TFrmMacroEditor::menuCommand(int command, bool* cancel) {
    switch (command) {
        case Scripting::kMenuNewText:
            setWindowTitle(fromFileName(Scripting::editorCaption(std::string())));
            break;
        case Scripting::kMenuRun:
            if (m_context.owner.unfinishedSearch()) {
                m_context.prompter.information(
                    this, QStringLiteral("You should restart the script from the main screen."));
                *cancel = true;
            }
            break;
        case Scripting::kMenuAbout:
            m_context.owner.showAbout();
            *cancel = true;
            break;
        default:
            break;
    }
}

// ---- Markers, output and state

void TFrmMacroEditor::showEditor() {
    show();
    raise();
    activateWindow();
}

void TFrmMacroEditor::markCurrentLine(int line) {
    clearMarkers(kCurrentLineArrow);
    if (line < 1 || line > m_text->lines())
        return;
    m_text->markerAdd(line - 1, kCurrentLineArrow);
    m_text->markerAdd(line - 1, kCurrentLineBackground);
    m_text->ensureLineVisible(line - 1);
}

// Each symbol marker travels with its line background.
void TFrmMacroEditor::clearMarkers(int marker) {
    m_text->markerDeleteAll(marker);
    m_text->markerDeleteAll(marker + 1);
}

int TFrmMacroEditor::lineWithMarker(int marker) const {
    const int line = m_text->markerFindNext(0, 1u << marker);
    return line < 0 ? 0 : line + 1;
}

int TFrmMacroEditor::currentLineMarked() const {
    return lineWithMarker(kCurrentLineArrow);
}

int TFrmMacroEditor::errorLineMarked() const {
    return lineWithMarker(kErrorSymbol);
}

void TFrmMacroEditor::appendOutput(const QString& text) {
    m_output->appendPlainText(text);
}

QString TFrmMacroEditor::outputText() const {
    return m_output->toPlainText();
}

void TFrmMacroEditor::showScriptError(const QString& message, int line) {
    appendOutput(message);
    m_status->setText(message);
    if (line < 1 || line > m_text->lines())
        return;
    // Every reported line gets an error mark, but the cursor jumps only to the first error since
    // the marks were last cleared, because this check runs before the new marker is added.
    const bool first = errorLineMarked() == 0;
    m_text->markerAdd(line - 1, kErrorSymbol);
    m_text->markerAdd(line - 1, kErrorBackground);
    if (first) {
        m_text->setCursorPosition(line - 1, 0);
        m_text->ensureLineVisible(line - 1);
    }
}

std::string TFrmMacroEditor::scriptFileName() const {
    return m_context.engine.FileName();
}

std::string TFrmMacroEditor::scriptText() const {
    // Converts to Windows-1252, the byte form the engine runs and the files store.
    return Platform::toWindows1252(m_text->text());
}

QString TFrmMacroEditor::displayName() const {
    const std::string name = scriptFileName();
    if (name.empty() || name[0] == '?')
        return QStringLiteral("Unnamed");
    return QFileInfo(fromFileName(name)).fileName();
}

// The text stays as the run compiled it, so the markers point at the lines that run.
void TFrmMacroEditor::updateActions() {
    const bool running = m_context.engine.Run();
    const bool paused = m_context.engine.isPaused();
    // Run is enabled when idle or paused, where it is labelled Continue. Pause is enabled only
    // while running unpaused, and End whenever running.
    m_runAction->setEnabled(!running || paused);
    m_runAction->setText(paused ? QStringLiteral("&Continue") : QStringLiteral("&Run"));
    m_pauseAction->setEnabled(running && !paused);
    m_endAction->setEnabled(running);
    m_text->setReadOnly(running);
    // Save and Save As stay enabled during a run; only New, Open and Exit are switched off.
    for (const char* name : {"FileNew", "FileOpen", "FileExit"}) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(!running);
    }
}

// ---- Window events

void TFrmMacroEditor::showEvent(QShowEvent* event) {
    // The first show centres the window on the primary screen. Later shows take the main window's
    // geometry when it is valid.
    if (m_firstShow) {
        m_firstShow = false;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        const QRect mainWindow = m_context.owner.mainWindowGeometry();
        if (mainWindow.isValid())
            setGeometry(mainWindow);
    }
    // The working directory is the scripts directory while the editor is shown and active, and is
    // restored when it is hidden or deactivated.
    switchDirectory();
    QMainWindow::showEvent(event);
}

void TFrmMacroEditor::hideEvent(QHideEvent* event) {
    restoreDirectory();
    QMainWindow::hideEvent(event);
}

void TFrmMacroEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            switchDirectory();
        else
            restoreDirectory();
    }
    QMainWindow::changeEvent(event);
}

void TFrmMacroEditor::switchDirectory() {
    const QString scripts = m_context.owner.scriptsDirectory();
    if (scripts.isEmpty() || !QFileInfo(scripts).isDir())
        return;
    // The original directory is saved only once, so a show followed by an activation does not
    // overwrite it with the scripts directory.
    if (!m_savedDirectory)
        m_savedDirectory = QDir::currentPath();
    QDir::setCurrent(scripts);
}

void TFrmMacroEditor::restoreDirectory() {
    // Resetting the optional makes a second restore (hide, then the destructor) do nothing.
    if (!m_savedDirectory)
        return;
    QDir::setCurrent(*m_savedDirectory);
    m_savedDirectory.reset();
}

void TFrmMacroEditor::closeEvent(QCloseEvent* event) {
    // While m_closing is false, a close only hides the window and brings back the main window.
    if (!m_closing) {
        // Closed by the user: the editor stays for the next script.
        event->ignore();
        hide();
        m_context.owner.showMainWindow();
        return;
    }
    // closeQuery decides the close: -1 retries in 100 ms, 1 keeps the window, and any other answer
    // restores the directory and accepts.
    switch (m_context.engine.closeQuery()) {
        case -1:  // a script still runs: try again when it may have ended
            Timer1->setInterval(100);
            Timer1->start();
            event->ignore();
            return;
        case 1:  // the user keeps the text
            event->ignore();
            return;
        default:
            break;
    }
    restoreDirectory();
    event->accept();
}

void TFrmMacroEditor::closeTimerFired() {
    // Stopped first so it fires once per start; close() goes through closeEvent again, which asks
    // closeQuery anew.
    Timer1->stop();
    if (!m_context.engine.Run())
        close();
}

}  // namespace MacroEditing
