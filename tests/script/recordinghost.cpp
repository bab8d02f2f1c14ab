/*
 * Test host for scripts. It records MsgBox, InputBox and Wait requests as text lines, answers
 * dialogs from queued answers, and counts do-events calls and pause lines. Tests can hook
 * onDoEvents and onPaused to request a stop or pause at a chosen moment.
 */
#include "recordinghost.h"

namespace ScriptTest {

int RecordingHost::msgBox(const std::string& prompt, int buttons, const std::string& title) {
    // An empty title is left out of the record, for example "[MsgBox 36 Ask] Go on?".
    lines.push_back("[MsgBox " + std::to_string(buttons) + (title.empty() ? "" : " " + title) +
                    "] " + prompt);
    // Once the queue is empty, the base ScriptHost decides the answer.
    if (msgBoxAnswers.empty())
        return ScriptHost::msgBox(prompt, buttons, title);
    int answer = msgBoxAnswers.front();
    msgBoxAnswers.pop_front();
    return answer;
}

std::string RecordingHost::inputBox(const std::string& prompt, const std::string&,
                                    const std::string& defaultText) {
    lines.push_back("[InputBox] " + prompt);
    if (inputAnswers.empty())
        return defaultText;
    std::string answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

void RecordingHost::doEvents() {
    ++doEventsCalls;
    if (onDoEvents)
        onDoEvents();
}

void RecordingHost::paused(int line) {
    pausedLines.push_back(line);
    if (onPaused)
        onPaused(line);
}

void RecordingHost::wait(double seconds) {
    // Tests never sleep: a wait is recorded and passes at once.
    lines.push_back("[Wait " + std::to_string(int(seconds)) + "]");
    // A wait counts as a do-events call, so doEventsCalls rises and any onDoEvents hook runs.
    doEvents();
}

}  // namespace ScriptTest
