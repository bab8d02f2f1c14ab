#pragma once
// LinkAdmission: which links found on a page enter the frontier, and with which levels.
// A fetch slot builds one per page (it only holds references, so this is cheap), asks
// AdmitLink for each new link while the page is scanned, and SelectLinks once before
// handing the admitted lines to the frontier. Hosts compare as exact strings
// ("http://" + host as written): letter case and port count.
//
// Failure: AdmitLink throws Text::EWildCard when a URL pattern with wildcards is longer
// than 127 characters; the caller decides what becomes of the page.

#include <string>
#include <vector>

#include "text/sequencialstringlist.h"

namespace Store {
class TReg;
}

namespace Engine {

// The depth settings, read from the settings store for each page.
struct DepthRules {
    bool visitForeignSites = true;         // links to other hosts may be followed
    bool restrictToLevels = false;         // past maxLevel only links off the start host go on
    int maxLevel = 0;                      // pages below this level pass on every link
    bool restrictToLevelsForeign = false;  // cut foreign links past maxLevelForeign
    int maxLevelForeign = 1;               // page foreign level from which foreign links are cut
};

// The current depth settings of the store.
DepthRules readDepthRules(Store::TReg& reg);

class LinkAdmission {
public:
    // `startHost` is "http://" + the host of the search's start URL; `visit` and
    // `dontVisit` are the URL pattern lists. All must outlive this object.
    LinkAdmission(const std::string& startHost, const DepthRules& rules,
                  const std::vector<std::string>& visit, const std::vector<std::string>& dontVisit);

    // The per-link decision. On admission `foreignLevel` is the link's foreign level:
    // the page's for a start-host link, one more for any other host.
    bool AdmitLink(const std::string& url, int pageForeignLevel, int& foreignLevel) const;

    // The per-page decision over the lines of `links`: the lines to pass to the frontier
    // with level pageLevel + 1 (none when the page failed the expression).
    Text::TSequencialStringList SelectLinks(Text::TSequencialStringList& links, int pageLevel,
                                            int pageMatchLevel) const;

private:
    const std::string& m_startHost;               // "http://" + host of the start URL
    DepthRules m_rules;                           // depth settings of the current page
    const std::vector<std::string>& m_visit;      // when not empty, a URL must match one
    const std::vector<std::string>& m_dontVisit;  // a URL matching any is refused
};

}  // namespace Engine
