#pragma once
// ScriptHookHost: the crawl engine's ScriptHooks answered by the script that
// TScriptEngine runs. The six hooks are looked up by their declaration texts once per
// compiled script (the engine's scriptLoaded event) and called with the engine's values;
// the script's by-reference answers are converted back (a string, a 32-bit integer, a
// boolean) and written into the caller's variables.
//
// A hook runs only while the engine's Run is true and the script defines it; otherwise
// the caller's values stay as they were. Every failure of the script, including an
// answer that does not convert (error 13 or 6), leaves as Engine::ScriptError carrying
// "<file>(<line>): <text>"; the caller's values then stay as they were. A script that
// runs End inside a hook ends its run at once (Run becomes false); like any statement
// after End, the write-back of that hook's answers does not happen.
//
// RestartScript gives a resumed job its script back: the engine's FileName is set (empty
// first, so that the file is read again) and its Run made true, whose macroBegin event
// starts the script-driven search with Restart = true.
//
// The engine must outlive the host. Everything runs on the thread of Qt's event loop.

#include <QMetaObject>
#include <string>

#include "engine/scripthooks.h"
#include "script/interpreter.h"

namespace Scripting {

class TScriptEngine;

// The hooks' declarations, matched against the script's Subs by name and parameter count.
inline constexpr char kOnStartDecl[] = "Sub OnStart (byval Restart as Boolean, Abort as Boolean)";
inline constexpr char kOnUrlDoneDecl[] =
    "Sub OnUrlDone (byval Url as String ,byval Page As String, AddUrls as Boolean , AddEMails as "
    "Boolean)";
inline constexpr char kAddUrlQueryDecl[] =
    "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, MatchLevel as "
    "Integer, AddUrl as Boolean)";
inline constexpr char kAddMailQueryDecl[] =
    "Sub AddMailQuery (Mail as String , AddMail as Boolean)";
inline constexpr char kOnEndDecl[] = "Sub OnEnd (byval Aborted as Boolean)";
inline constexpr char kOnDomainDecl[] = "Sub OnDomain (byval Domain as String)";

class ScriptHookHost final : public Engine::ScriptHooks {
public:
    explicit ScriptHookHost(TScriptEngine& engine);
    ~ScriptHookHost() override;
    ScriptHookHost(const ScriptHookHost&) = delete;
    ScriptHookHost& operator=(const ScriptHookHost&) = delete;

    // Looks the six hooks up in the engine's current script, replacing the earlier ones.
    void lookUpHooks();
    // Drops them (the editor window closes).
    void releaseHooks();

    bool running() const override;
    std::string FileName() const override;
    bool RestartScript(const std::string& fileName) override;

    void OnStart(bool restart, bool& abort) override;
    void OnUrlDone(const std::string& url, const std::string& page, bool& addUrls,
                   bool& addEmails) override;
    void AddUrlQuery(std::string& url, int& foreignLevel, int& level, int& matchLevel,
                     bool& addUrl) override;
    void AddMailQuery(std::string& mail, bool& addMail) override;
    void OnEnd(bool aborted) override;
    void OnDomain(const std::string& domain) override;

private:
    // Runs a hook; false when it was not called (no run, or the script lacks it).
    bool call(const Script::ProcedureRef& hook, std::vector<Script::Value>& args);

    TScriptEngine& m_engine;             // the running script
    QMetaObject::Connection m_onLoaded;  // the engine's scriptLoaded, to look up again
    Script::ProcedureRef m_OnUrlDone;    // the six hooks, in the editor's order
    Script::ProcedureRef m_OnStart;
    Script::ProcedureRef m_AddUrlQuery;
    Script::ProcedureRef m_AddMailQuery;
    Script::ProcedureRef m_OnEnd;
    Script::ProcedureRef m_OnDomain;
};

}  // namespace Scripting
