#include "engine/linkadmission.h"

#include <cstdlib>

#include "text/url.h"
#include "text/wildmatcher.h"

namespace Engine {

LinkAdmission::LinkAdmission(std::string startHost, const DepthRules& rules,
                             const UrlPatterns& patterns)
    : m_startHost(std::move(startHost)), m_rules(rules), m_patterns(patterns) {}

bool LinkAdmission::AdmitLink(const std::string& url, int pageForeignLevel,
                              int& foreignLevel) const {
    if (!Text::AcceptUrl(url, m_patterns.visit, m_patterns.dontVisit)) return false;
    if (Text::UrlHostPrefix(url) == m_startHost) {
        foreignLevel = pageForeignLevel;
        return true;
    }
    if (!m_rules.visitForeignSites) return false;
    if (m_rules.restrictToLevelsForeign && m_rules.maxLevelForeign <= pageForeignLevel) {
        return false;
    }
    foreignLevel = pageForeignLevel + 1;
    return true;
}

std::string LinkAdmission::linkLine(const std::string& url, int foreignLevel) {
    return url + '\r' + std::to_string(foreignLevel);
}

Text::TSequencialStringList LinkAdmission::SelectLinks(Text::TSequencialStringList& links,
                                                       int pageLevel,
                                                       int pageMatchLevel) const {
    Text::TSequencialStringList selected;
    if (pageMatchLevel > 0) return selected;
    const bool all = !m_rules.restrictToLevels || m_rules.maxLevel > pageLevel;
    links.Reset();
    while (!links.Eof()) {
        const std::string line = links.Next();
        if (all) {
            selected.Add(line);
            continue;
        }
        // Past the level limit only links that have left the start host go on.
        const size_t cr = line.find('\r');
        if (cr != std::string::npos && std::atoi(line.c_str() + cr + 1) > 0) selected.Add(line);
    }
    return selected;
}

}  // namespace Engine
