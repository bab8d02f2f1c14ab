#pragma once
// SlotHost: what a fetch slot (THTMLUrl) needs from the search it works for. The crawl
// run implements it; slot tests may implement it on their own. Everything is called on
// the event-loop thread, from inside the slot's HTTP notifications or from Start.

#include <cstdint>
#include <string>

#include "engine/clock.h"
#include "engine/crawlowner.h"
#include "engine/scripthooks.h"

namespace Store {
class TReg;
struct PatternLists;
}  // namespace Store
namespace Text {
class TDescendantParser;
}

namespace Engine {

class TdmDbf;

class SlotHost {
public:
    virtual ~SlotHost() = default;

    virtual Store::TReg& reg() = 0;                         // settings, read at each use
    virtual const Store::PatternLists& patternLists() = 0;  // URL and e-mail patterns
    virtual TdmDbf& jobTables() = 0;                        // the open job's tables
    virtual CrawlOwner& owner() = 0;                        // rows, e-mails, status
    virtual ScriptHooks& hooks() = 0;                       // noScript() when none runs
    virtual const Clock& clock() = 0;                       // milliseconds
    virtual const std::string& startHost() = 0;             // "http://" + start host
    virtual bool unfinished() = 0;                          // the run is ending interrupted
    virtual bool autosaving() = 0;                          // the job file is being written
    // The expression filter holding the current Expression setting.
    virtual const Text::TDescendantParser& expressionParser() = 0;

    // The busy-slot count: +1 when a fetch starts, -1 when the slot is free again.
    virtual void slotStarted() = 0;
    virtual void slotReleased() = 0;
    // An address this page added to the e-mail table.
    virtual void emailFound(const std::string& address) = 0;
    // Data arrived: the elapsed-time display may move.
    virtual void dataArrived() = 0;
    // A wildcard pattern cannot be used (over 127 characters); the page was kept.
    virtual void patternFailed(const std::string& reason) = 0;
    // The script failed in OnDomain: its first line is shown and the search is marked
    // unfinished; the page goes on.
    virtual void domainHookFailed(const std::string& message) = 0;
    // The script failed in OnUrlDone, AddUrlQuery or AddMailQuery; the page keeps what
    // was stored before and the run goes on.
    virtual void scriptFailed(const std::string& message) = 0;
    // A table could not be read or written while a page was recorded; the run ends.
    virtual void tableFailed(const std::string& message) = 0;
};

}  // namespace Engine
