#pragma once
// ProgressWindow: the small window with a bar shown while a job is saved, autosaved or
// loaded ("Saving...", "Autosaving...", "Loading..."). It is told the percentage by the
// engine's progress callback on the one thread, so it repaints itself instead of waiting
// for the event loop; 100 hides it.

#include <QDialog>

class QProgressBar;

namespace App {

class ProgressWindow : public QDialog {
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    void report(const QString& caption, int percent);

private:
    QProgressBar* m_bar;  // owned by the dialog
};

}  // namespace App
