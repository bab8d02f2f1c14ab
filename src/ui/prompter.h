#pragma once
// The questions and messages a dialog puts to the user, behind an interface so tests can
// answer them without a modal box. The program uses MessageBoxPrompter: message boxes
// with the captions "Confirm", "Error", "Warning" and "Information", the system beep and
// the folder browser. Every call blocks until the user has answered.

#include <QString>

class QWidget;

namespace Dialogs {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Yes/No question; true for Yes.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    virtual void error(QWidget* owner, const QString& text) = 0;
    virtual void warning(QWidget* owner, const QString& text) = 0;
    virtual void information(QWidget* owner, const QString& text) = 0;
    // The error beep.
    virtual void beep() = 0;
    // A folder chosen in the folder browser (folders only), or empty when cancelled.
    virtual QString chooseDirectory(QWidget* owner, const QString& title,
                                    const QString& startDir) = 0;
};

class MessageBoxPrompter : public Prompter {
public:
    bool confirm(QWidget* owner, const QString& text) override;
    void error(QWidget* owner, const QString& text) override;
    void warning(QWidget* owner, const QString& text) override;
    void information(QWidget* owner, const QString& text) override;
    void beep() override;
    QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDir) override;
};

}  // namespace Dialogs
