#pragma once
// MacroEditorOwner: what the script editor needs from the main window, which keeps the
// editor for the whole run of the program. The editor hides itself while a script drives
// a search and shows the main window instead; it asks here where to stand and what the
// main window is doing. No member throws.

#include <QRect>
#include <QString>

namespace MacroEditing {

class MacroEditorOwner {
public:
    virtual ~MacroEditorOwner() = default;
    // Show the main window (the editor has just hidden itself).
    virtual void showMainWindow() = 0;
    // The main window's position and size, which the editor takes on each later showing;
    // an invalid rectangle keeps the editor's own.
    virtual QRect mainWindowGeometry() const = 0;
    // True while the main window closes: the end of a run must not show the editor again.
    virtual bool mainWindowClosing() const = 0;
    // The main window's unfinished-search flag: a script may only be restarted from there.
    virtual bool unfinishedSearch() const = 0;
    // The setting ScriptsDirectory: the process's directory while the editor is shown.
    virtual QString scriptsDirectory() const = 0;
    // The program's about box.
    virtual void showAbout() = 0;
};

}  // namespace MacroEditing
