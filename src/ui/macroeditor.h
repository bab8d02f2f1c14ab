#pragma once
// TFrmMacroEditor: the script editor window. It edits the text of the script engine's
// current file in a QScintilla editor with ZavrikScript colouring, folding and line
// numbers; its File menu opens and saves ".SBS" files (Windows-1252), its Macro menu runs,
// pauses, continues and ends the script, and Debug.Print lines appear in the output pane
// below the text. A paused or running script's line carries the current-line marker, a
// compile or run-time error's line the error marker.
//
// The window follows the engine's events: it hides itself when a script begins (and, on
// macroBegin, shows the main window, where the script's search runs), shows itself when
// the run pauses or ends (not while the main window closes) and titles itself with the
// engine's caption. While shown, the process's directory is the scripts directory; the
// directory before is back once the window is hidden, deactivated or destroyed.
//
// It lives as long as the main window. Closing it by hand only hides it; the main window
// calls markClosing() before closing it for good, and then the engine is asked whether the
// text may go (a running script makes the window try again every 100 ms until it ended).
// The engine, owner and prompters must outlive it; it sets itself as the engine's console
// and takes that back when destroyed.

#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QsciScintilla;

namespace Dialogs {
class Prompter;
}
namespace Scripting {
class TScriptEngine;
}

namespace MacroEditing {

class MacroEditorConsole;
class MacroEditorOwner;
class MacroEditorPrompts;

// What the editor works with; references only.
struct MacroEditorContext {
    Scripting::TScriptEngine& engine;  // the script, its runs and events
    MacroEditorOwner& owner;           // the main window
    Dialogs::Prompter& prompter;       // error and information boxes
    MacroEditorPrompts& prompts;       // file dialogs, the save question, MsgBox, InputBox
};

class TFrmMacroEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMacroEditor(MacroEditorContext context, QWidget* parent = nullptr);
    ~TFrmMacroEditor() override;

    // The main window closes the editor for good after this.
    void markClosing() { m_closing = true; }

    // File menu. Each asks first whether to save unsaved changes where it drops them;
    // false when the user cancelled or a file could not be read or written.
    bool fileNew();
    bool fileOpen();
    bool fileSave();
    bool fileSaveAs();
    void fileExit();
    // Macro menu: Run (Continue while paused), Pause and End.
    void runScript();
    void pauseScript();
    void endScript();

    // Unsaved changes are saved, discarded or kept, as the user answers; true when the
    // text may be replaced or closed.
    bool maySaveOrDiscard();

    // The output pane; `text` may hold several lines.
    void appendOutput(const QString& text);
    QString outputText() const;
    // An error message of the script: into the output pane, and its 1-based `line` (0:
    // none) gets the error marker and the cursor.
    void showScriptError(const QString& message, int line);

    // The 1-based lines carrying the current-line and the error marker (0: none).
    int currentLineMarked() const;
    int errorLineMarked() const;
    // The script's file name, as the engine holds it ("" for a new text).
    std::string scriptFileName() const;
    // The text in the editor as the engine and the files hold it (Windows-1252).
    std::string scriptText() const;
    QsciScintilla* textEditor() const { return m_text; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildEditor();
    void buildMenus();
    void connectEngine();

    // Engine events.
    void scriptBegan();
    void macroBegan();
    void scriptEnded();
    void scriptPausedAt(int line);
    void scriptResumed();
    void fileChanged();
    void eventsProcessed();
    void menuCommand(int command, bool* cancel);

    void loadEngineText();
    bool writeScript(const QString& fileName);
    void showEditor();
    void markCurrentLine(int line);
    void clearMarkers(int marker);
    int lineWithMarker(int marker) const;
    void updateActions();
    void switchDirectory();
    void restoreDirectory();
    void closeTimerFired();
    QString displayName() const;

    MacroEditorContext m_context;
    std::unique_ptr<MacroEditorConsole> m_console;  // the engine's console while we live
    QsciScintilla* m_text = nullptr;                // the script's text
    QPlainTextEdit* m_output = nullptr;             // Debug.Print and error lines
    QLabel* m_status = nullptr;                     // running, paused at, ready
    QTimer* Timer1 = nullptr;                       // closes the window once the run ended
    QAction* m_runAction = nullptr;
    QAction* m_pauseAction = nullptr;
    QAction* m_endAction = nullptr;
    bool m_firstShow = true;                  // until the first showing
    bool m_closing = false;                   // the main window closes us for good
    bool m_writingFile = false;               // our own save renames the engine's file
    std::optional<QString> m_savedDirectory;  // the process's directory before showing
};

}  // namespace MacroEditing
