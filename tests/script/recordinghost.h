#pragma once
// A ScriptHost for tests: records Debug.Print lines and MsgBox/InputBox calls in one
// transcript, answers MsgBox and InputBox from queues, and runs a callback at doEvents.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "script/host.h"

namespace ScriptTest {

class RecordingHost : public Script::ScriptHost {
public:
    std::vector<std::string> lines;  // the transcript
    std::deque<int> msgBoxAnswers;   // next answers; empty: the default
    std::deque<std::string> inputAnswers;
    std::function<void()> onDoEvents;   // run inside doEvents
    std::function<void(int)> onPaused;  // run inside paused
    int doEventsCalls = 0;
    std::vector<int> pausedLines;
    Script::ObjectBlock* global = nullptr;

    void debugPrint(const std::string& line) override { lines.push_back(line); }
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    void doEvents() override;
    void paused(int line) override;
    bool waitsItself() const override { return true; }
    void wait(double seconds) override;
    Script::ObjectBlock* globalObject() override { return global; }
};

}  // namespace ScriptTest
