#pragma once
// A ScriptConsole that remembers what a script said, for the script host's tests.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scripthost/scriptconsole.h"

namespace ScriptHostTest {

class RecordingConsole : public Scripting::ScriptConsole {
public:
    void print(const std::string& line) override { printed.push_back(line); }
    int message(const std::string& prompt, int, const std::string&, int answer) override {
        messages.push_back(prompt);
        if (onMessage)
            onMessage();
        return answer;
    }
    std::string input(const std::string& prompt, const std::string&,
                      const std::string& defaultText) override {
        inputs.push_back(prompt);
        return inputAnswer ? *inputAnswer : defaultText;
    }
    void error(const std::string& text) override { errors.push_back(text); }
    bool mayCloseText() override { return mayClose; }

    std::vector<std::string> printed;        // Debug.Print lines
    std::vector<std::string> messages;       // MsgBox prompts
    std::vector<std::string> errors;         // load and run errors
    std::vector<std::string> inputs;         // InputBox prompts
    std::optional<std::string> inputAnswer;  // InputBox's answer; none: the default
    bool mayClose = true;                    // answer to mayCloseText
    std::function<void()> onMessage;         // what the user does while a MsgBox is open
};

}  // namespace ScriptHostTest
