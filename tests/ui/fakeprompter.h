#pragma once
// A prompter that records every box it was asked to show and answers from queues the test
// filled, so neither the dialogs nor the main window ever open a modal box. A question
// with no answer queued is recorded in `unexpected` and gets confirmWhenUnanswered /
// Cancel / nothing.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/prompter.h"

namespace Dialogs::Testing {

struct PromptCall {
    // "confirm", "error", "warning", "information", "question", "open", "save", "beep",
    // "directory"
    QString kind;
    QString text;  // the message, the browser's or file dialog's title
};

class FakePrompter : public Prompter {
public:
    struct Shown {
        MessageKind kind;
        QString caption;
        QString text;
    };

    void message(QWidget*, MessageKind kind, const QString& caption, const QString& text) override {
        messages.push_back({kind, caption, text});
        record(kind == MessageKind::Error     ? "error"
               : kind == MessageKind::Warning ? "warning"
                                              : "information",
               text);
        if (onMessage)
            onMessage(messages.back());
    }
    bool confirm(QWidget*, const QString& text) override {
        questions << QStringLiteral("Confirm: ") + text;
        record("confirm", text);
        if (confirmAnswers.empty()) {
            unexpected << text;
            return confirmWhenUnanswered;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    Answer askYesNoCancel(QWidget*, const QString& caption, const QString& text) override {
        questions << caption + QStringLiteral(": ") + text;
        record("question", text);
        if (saveAnswers.empty()) {
            unexpected << text;
            return Answer::Cancel;
        }
        const Answer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::optional<QString> openFile(QWidget*, const FileDialogSetup& setup) override {
        fileDialogs.push_back(setup);
        record("open", setup.title);
        if (openAnswers.empty()) {
            unexpected << QStringLiteral("open dialog");
            return std::nullopt;
        }
        const std::optional<QString> answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    std::optional<SaveChoice> saveFile(QWidget*, const FileDialogSetup& setup) override {
        fileDialogs.push_back(setup);
        record("save", setup.title);
        if (saveChoices.empty()) {
            unexpected << QStringLiteral("save dialog ") + setup.title;
            return std::nullopt;
        }
        const std::optional<SaveChoice> answer = saveChoices.front();
        saveChoices.pop_front();
        return answer;
    }
    QString chooseDirectory(QWidget*, const QString& title, const QString& start) override {
        record("directory", title);
        lastStartDir = start;
        return directoryAnswer;
    }
    void beep() override { record("beep", {}); }
    // Modal dialogs: onExec drives them (clicks, then returns the result); without it the
    // dialog is rejected unseen.
    int exec(QDialog& dialog) override {
        ++execCount;
        return onExec ? onExec(dialog) : int(QDialog::Rejected);
    }

    // The texts of the calls of one kind, in order.
    std::vector<QString> texts(const QString& kind) const {
        std::vector<QString> found;
        for (const PromptCall& call : calls) {
            if (call.kind == kind)
                found.push_back(call.text);
        }
        return found;
    }
    // A message box with this text appeared.
    bool shown(const QString& text) const {
        for (const Shown& m : messages) {
            if (m.text == text)
                return true;
        }
        return false;
    }
    // The texts of the error boxes.
    QStringList errors() const {
        QStringList out;
        for (const Shown& m : messages) {
            if (m.kind == MessageKind::Error)
                out << m.text;
        }
        return out;
    }

    std::vector<PromptCall> calls;                      // everything asked or shown, in order
    std::vector<Shown> messages;                        // message boxes, in order
    QStringList questions;                              // "caption: text" of every question
    std::deque<bool> confirmAnswers;                    // Yes/No boxes
    bool confirmWhenUnanswered = true;                  // once confirmAnswers ran out
    std::deque<Answer> saveAnswers;                     // Yes/No/Cancel boxes
    std::deque<std::optional<QString>> openAnswers;     // open dialogs
    std::deque<std::optional<SaveChoice>> saveChoices;  // save dialogs
    std::vector<FileDialogSetup> fileDialogs;           // every file dialog shown
    QString directoryAnswer;                            // what the folder browser returns
    QString lastStartDir;                           // where the folder browser was asked to start
    QStringList unexpected;                         // questions nobody answered
    int execCount = 0;                              // modal dialogs run
    std::function<int(QDialog&)> onExec;            // runs each modal dialog
    std::function<void(const Shown&)> onMessage;    // runs as a message box appears
    std::function<void(const PromptCall&)> onCall;  // runs inside each recorded call

private:
    void record(const char* kind, const QString& text) {
        calls.push_back({QString::fromLatin1(kind), text});
        if (onCall)
            onCall(calls.back());
    }
};

}  // namespace Dialogs::Testing
