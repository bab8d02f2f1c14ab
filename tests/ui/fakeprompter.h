#pragma once
// A prompter that records every message and answers from what the test set up, so the
// dialogs' questions never open a modal box.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/prompter.h"

namespace Dialogs::Testing {

struct PromptCall {
    QString kind;  // "confirm", "error", "warning", "information", "beep", "directory"
    QString text;  // the message, or the browser's title
};

class FakePrompter : public Prompter {
public:
    bool confirm(QWidget*, const QString& text) override {
        record("confirm", text);
        if (confirmAnswers.empty())
            return true;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void error(QWidget*, const QString& text) override { record("error", text); }
    void warning(QWidget*, const QString& text) override { record("warning", text); }
    void information(QWidget*, const QString& text) override { record("information", text); }
    void beep() override { record("beep", {}); }
    QString chooseDirectory(QWidget*, const QString& title, const QString& start) override {
        record("directory", title);
        lastStartDir = start;
        return directoryAnswer;
    }

    // The messages of one kind, in order.
    std::vector<QString> texts(const QString& kind) const {
        std::vector<QString> found;
        for (const PromptCall& call : calls) {
            if (call.kind == kind)
                found.push_back(call.text);
        }
        return found;
    }

    std::vector<PromptCall> calls;                  // everything asked or shown, in order
    std::deque<bool> confirmAnswers;                // answers to confirm(); Yes once they run out
    QString directoryAnswer;                        // what the folder browser returns
    QString lastStartDir;                           // where the folder browser was asked to start
    std::function<void(const PromptCall&)> onCall;  // runs inside each call

private:
    void record(const char* kind, const QString& text) {
        calls.push_back({QString::fromLatin1(kind), text});
        if (onCall)
            onCall(calls.back());
    }
};

}  // namespace Dialogs::Testing
