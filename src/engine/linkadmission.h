#pragma once
// LinkAdmission: which links found on a page enter the frontier, and with which levels.
// A fetch slot asks AdmitLink for each new link while it scans a page, and SelectLinks
// once per page before handing the admitted lines to the frontier. The rules compare hosts
// as exact strings ("http://" + host as written): letter case and port count.

#include <string>
#include <vector>

#include "text/sequencialstringlist.h"

namespace Engine {

// The depth settings, read from the settings store for each page.
struct DepthRules {
    bool visitForeignSites = true;         // links to other hosts may be followed
    bool restrictToLevels = false;         // cut links to the start host past maxLevel
    int maxLevel = 0;                      // deepest level whose start-host links are followed
    bool restrictToLevelsForeign = false;  // cut foreign links past maxLevelForeign
    int maxLevelForeign = 1;               // foreign level from which foreign links are cut
};

// The URL visit and don't-visit pattern lists.
struct UrlPatterns {
    std::vector<std::string> visit;      // when not empty, a URL must match one
    std::vector<std::string> dontVisit;  // a URL matching any is refused
};

class LinkAdmission {
public:
    // `startHost` is "http://" + the host of the search's start URL. The references must
    // outlive this object.
    LinkAdmission(std::string startHost, const DepthRules& rules, const UrlPatterns& patterns);

    // The per-link decision. On admission `foreignLevel` is the link's foreign level:
    // the page's for a start-host link, one more for any other host.
    bool AdmitLink(const std::string& url, int pageForeignLevel, int& foreignLevel) const;

    // The line a page's link list carries for an admitted link: URL, CR, foreign level.
    static std::string linkLine(const std::string& url, int foreignLevel);

    // The per-page decision over the lines of `links`: the lines to pass to the frontier
    // with level pageLevel + 1 (none when the page failed the expression).
    Text::TSequencialStringList SelectLinks(Text::TSequencialStringList& links, int pageLevel,
                                            int pageMatchLevel) const;

private:
    std::string m_startHost;     // "http://" + host of the start URL
    const DepthRules& m_rules;   // depth settings of the current page
    const UrlPatterns& m_patterns;  // visit / don't-visit lists
};

}  // namespace Engine
