#pragma once
// ScriptHooks: the points at which a running script may steer a search.
// The crawl engine, the frontier and the e-mail table call these; the script host
// implements them. The base class stands for "no script running": every call returns at
// once and every by-reference answer keeps the value the caller put in it, so callers
// never need to ask whether a script runs.
//
// Contract
// - Callers check running() first; a hook is called only while it answers true.
// - A hook that fails throws ScriptError and nothing else; the script host turns every
//   failure of the script into one. What the engine does with it:
//     OnStart, OnEnd, OnDomain: the first line of the message is shown in an error box
//       and the search is marked unfinished; OnDomain's search goes on.
//     OnUrlDone, AddUrlQuery, AddMailQuery: the error passes to the caller. In a fetch
//       slot the error is shown (once per run) and the page keeps what was stored
//       before; the run goes on. Other callers (the automation object) get it as is.
// - FileName() is recorded in the job (its Script item) when a run starts, and
//   RestartScript() is how a resumed job with such an item gets its script back.

#include <stdexcept>
#include <string>

namespace Engine {

// A failure raised by the running script; what() is the script's message, which may
// run over several lines.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptHooks {
public:
    virtual ~ScriptHooks() = default;

    // True while the script engine runs a macro.
    virtual bool running() const { return false; }
    // The running script's file; empty when none runs or it has no file.
    virtual std::string FileName() const { return {}; }
    // Resuming a job whose search a script drove: run that script again with
    // Restart = true; it re-enters the search through CrawlRun::ContinueSearch. False when
    // there is no script host, the script cannot be started; the search then resumes
    // without it.
    virtual bool RestartScript(const std::string& /*fileName*/) { return false; }

    // A script-driven search starts; abort = true keeps it from starting.
    virtual void OnStart(bool /*restart*/, bool& /*abort*/) {}
    // A page was downloaded and analysed; false answers drop its links / its addresses.
    virtual void OnUrlDone(const std::string& /*url*/, const std::string& /*page*/,
                           bool& /*addUrls*/, bool& /*addEmails*/) {}
    // A link is about to be queued; the script may change it and its levels, or veto it.
    virtual void AddUrlQuery(std::string& /*url*/, int& /*foreignLevel*/, int& /*level*/,
                             int& /*matchLevel*/, bool& /*addUrl*/) {}
    // An address is about to be stored; the script may change it or veto it.
    virtual void AddMailQuery(std::string& /*mail*/, bool& /*addMail*/) {}
    // The search loop has ended; aborted is true when it ended unfinished.
    virtual void OnEnd(bool /*aborted*/) {}
    // A new address or link was seen; `domain` is its host part.
    virtual void OnDomain(const std::string& /*domain*/) {}
};

// The shared "no script running" instance.
inline ScriptHooks& noScript() {
    static ScriptHooks none;
    return none;
}

// The first line of a script error's message (up to its first carriage return or line
// feed), as the error boxes of OnStart, OnEnd and OnDomain show it.
inline std::string firstLine(const std::string& message) {
    return message.substr(0, message.find_first_of("\r\n"));
}

}  // namespace Engine
