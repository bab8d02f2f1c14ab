/*
 * Connects the crawl engine's hook points to procedures of the loaded script. The hook references
 * are looked up again whenever the engine compiles a script. call() runs a hook only while the
 * engine reports a run and the procedure exists. Each hook packs its inputs as Values; when the
 * call completed, it reads the changed arguments back through Answers, which turns a conversion
 * error into an Engine::ScriptError naming the file and the hook. A failed hook also comes out as
 * a ScriptError, and End inside a hook ends the engine's run.
 */
#include "scripthost/scripthookhost.h"

#include "script/convert.h"
#include "script/errors.h"
#include "scripthost/scriptengine.h"

namespace Scripting {

namespace {

using Script::Value;

// Converts the script's answers back; a value that does not convert is the script's fault.
class Answers {
public:
    Answers(const std::vector<Value>& args, const std::string& file, const char* hook)
        : m_args(args), m_file(file), m_hook(hook) {}

    // Answers keeps references, so it must not outlive the argument vector or the file name it was
    // given, and i must be within the arguments.
    std::string text(std::size_t i) const {
        return convert(i, [](const Value& v) { return Script::toStr(v); });
    }
    int integer(std::size_t i) const {
        // A Long answer is narrowed to int by a plain cast.
        return convert(i, [](const Value& v) { return int(Script::toLong(v)); });
    }
    bool boolean(std::size_t i) const {
        return convert(i, [](const Value& v) { return Script::toBool(v); });
    }

private:
    template <typename Convert>
    auto convert(std::size_t i, Convert how) const -> decltype(how(Value())) {
        try {
            return how(m_args[i]);
        } catch (const Script::RuntimeError& e) {
            throw Engine::ScriptError(m_file + ": " + m_hook + ": " + e.description());
        }
    }

    const std::vector<Value>& m_args;  // the arguments after the call
    const std::string& m_file;         // the script's file, for the message
    const char* m_hook;                // the hook's name, for the message
};

}  // namespace

ScriptHookHost::ScriptHookHost(TScriptEngine& engine) : m_engine(engine) {
    // The connection has no context object, so the destructor disconnects it. lookUpHooks also
    // runs once now, for a script compiled before this host existed.
    m_onLoaded = QObject::connect(&engine, &TScriptEngine::scriptLoaded, [this] { lookUpHooks(); });
    lookUpHooks();
}

ScriptHookHost::~ScriptHookHost() {
    QObject::disconnect(m_onLoaded);
}

void ScriptHookHost::lookUpHooks() {
    Script::Interpreter& interpreter = m_engine.interpreter();
    m_OnUrlDone = interpreter.procedure(kOnUrlDoneDecl);
    m_OnStart = interpreter.procedure(kOnStartDecl);
    m_AddUrlQuery = interpreter.procedure(kAddUrlQueryDecl);
    m_AddMailQuery = interpreter.procedure(kAddMailQueryDecl);
    m_OnEnd = interpreter.procedure(kOnEndDecl);
    m_OnDomain = interpreter.procedure(kOnDomainDecl);
}

void ScriptHookHost::releaseHooks() {
    // Each of the six references is reset to a default-constructed one.
    m_OnUrlDone = m_OnStart = m_AddUrlQuery = m_AddMailQuery = m_OnEnd = m_OnDomain = {};
}

bool ScriptHookHost::running() const {
    return m_engine.Run();
}

std::string ScriptHookHost::FileName() const {
    return m_engine.FileName();
}

bool ScriptHookHost::RestartScript(const std::string& fileName) {
    if (m_engine.Run())
        return false;  // another script runs; the search resumes without this one
    // The name is set empty first and then to fileName; each setFileName clears the text and the
    // load error and raises changed. setRun(true) then compiles and raises begin and macroBegin,
    // and returns false when compiling fails.
    m_engine.setFileName(std::string());
    m_engine.setFileName(fileName);
    return m_engine.setRun(true);
}

bool ScriptHookHost::call(const Script::ProcedureRef& hook, std::vector<Value>& args) {
    if (!m_engine.Run() || !hook.Exists())
        return false;
    // A failure goes up with its full diagnostic as a ScriptError, so no caller reads answers from
    // a failed call.
    const Script::RunResult result = hook.Call(args);
    if (result.status == Script::RunResult::Status::Failed)
        throw Engine::ScriptError(result.error.full());
    // This runs only after the result is taken; it stops the run and raises end.
    if (result.ended)
        m_engine.setRun(false);  // End inside a hook ends the script
    // A stopped hook wrote nothing back: its arguments are still the caller's values.
    return result.status == Script::RunResult::Status::Completed;
}

void ScriptHookHost::OnStart(bool restart, bool& abort) {
    std::vector<Value> args{Value::boolean(restart), Value::boolean(abort)};
    // Abort goes in as the caller's value and is replaced only when the hook completed.
    if (call(m_OnStart, args))
        abort = Answers(args, m_engine.FileName(), "OnStart").boolean(1);
}

void ScriptHookHost::OnUrlDone(const std::string& url, const std::string& page, bool& addUrls,
                               bool& addEmails) {
    std::vector<Value> args{Value::str(url), Value::str(page), Value::boolean(addUrls),
                            Value::boolean(addEmails)};
    if (!call(m_OnUrlDone, args))
        return;
    const Answers answers(args, m_engine.FileName(), "OnUrlDone");
    // Index 2 is converted into a local before addEmails is written, so if either conversion
    // throws, neither flag changes.
    const bool urls = answers.boolean(2);
    addEmails = answers.boolean(3);
    addUrls = urls;
}

void ScriptHookHost::AddUrlQuery(std::string& url, int& foreignLevel, int& level, int& matchLevel,
                                 bool& addUrl) {
    std::vector<Value> args{Value::str(url), Value::lng(foreignLevel), Value::lng(level),
                            Value::lng(matchLevel), Value::boolean(addUrl)};
    if (!call(m_AddUrlQuery, args))
        return;
    // Converted in full before anything is written: a bad answer changes nothing.
    const Answers answers(args, m_engine.FileName(), "AddUrlQuery");
    // Example: if the script sets level to 3 and leaves the rest alone, url, foreignLevel and
    // matchLevel are written back with their old values and level becomes 3.
    std::string newUrl = answers.text(0);
    const int newForeign = answers.integer(1);
    const int newLevel = answers.integer(2);
    const int newMatch = answers.integer(3);
    addUrl = answers.boolean(4);
    url = std::move(newUrl);
    foreignLevel = newForeign;
    level = newLevel;
    matchLevel = newMatch;
}

void ScriptHookHost::AddMailQuery(std::string& mail, bool& addMail) {
    std::vector<Value> args{Value::str(mail), Value::boolean(addMail)};
    if (!call(m_AddMailQuery, args))
        return;
    const Answers answers(args, m_engine.FileName(), "AddMailQuery");
    // The mail is converted first but moved in last, so a failed Boolean conversion leaves both
    // outputs unchanged.
    std::string newMail = answers.text(0);
    addMail = answers.boolean(1);
    mail = std::move(newMail);
}

void ScriptHookHost::OnEnd(bool aborted) {
    std::vector<Value> args{Value::boolean(aborted)};
    // The result is ignored because OnEnd has no answers; a failure still throws from call().
    call(m_OnEnd, args);
}

void ScriptHookHost::OnDomain(const std::string& domain) {
    std::vector<Value> args{Value::str(domain)};
    // As with OnEnd, only a failure reaches the caller.
    call(m_OnDomain, args);
}

}  // namespace Scripting
