#pragma once
// ScriptHooks: the points at which a running script may steer a search.
// The crawl engine, the frontier and the e-mail table call these; the script host
// implements them. The base class stands for "no script running": every call returns at
// once and every by-reference answer keeps the value the caller put in it, so callers
// never need to ask whether a script runs.

#include <string>

namespace Engine {

class ScriptHooks {
public:
    virtual ~ScriptHooks() = default;

    // True while the script engine runs a macro.
    virtual bool running() const { return false; }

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

}  // namespace Engine
