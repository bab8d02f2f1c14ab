/*
 * Decides which links found on a page go on to the frontier, and at which foreign level.
 * readDepthRules copies the five depth values from the settings store into a DepthRules.
 * LinkAdmission keeps that copy and holds the start host and the two pattern lists by reference.
 * AdmitLink judges each link as it is found, checking the pattern lists, then the host, then the
 * foreign-level cut. SelectLinks then filters the collected lines once per page by page level and
 * match level.
 */
#include "engine/linkadmission.h"

#include "engine/linkline.h"
#include "store/treg.h"
#include "text/url.h"
#include "text/wildmatcher.h"

namespace Engine {

DepthRules readDepthRules(Store::TReg& reg) {
    DepthRules r;
    r.visitForeignSites = reg.riVisitForeignSites.asBoolean();
    r.restrictToLevels = reg.riRestrictToLevels.asBoolean();
    r.maxLevel = reg.riMaxLevel.asInteger();
    r.restrictToLevelsForeign = reg.riRestrictToLevelsForeign.asBoolean();
    r.maxLevelForeign = reg.riMaxLevelForeign.asInteger();
    return r;
}

LinkAdmission::LinkAdmission(const std::string& startHost, const DepthRules& rules,
                             const std::vector<std::string>& visit,
                             const std::vector<std::string>& dontVisit)
    : m_startHost(startHost), m_rules(rules), m_visit(visit), m_dontVisit(dontVisit) {}

// Example: a foreign link on a page at foreign level 0 is admitted with level 1. With
// restrictToLevelsForeign and maxLevelForeign 1, the same link on a page at foreign level 1 is
// refused, since 1 <= 1.
bool LinkAdmission::AdmitLink(const std::string& url, int pageForeignLevel,
                              int& foreignLevel) const {
    if (!Text::AcceptUrl(url, m_visit, m_dontVisit))
        return false;
    if (!Text::IsForeignUrl(url, m_startHost)) {
        foreignLevel = pageForeignLevel;
        return true;
    }
    if (!m_rules.visitForeignSites)
        return false;
    if (m_rules.restrictToLevelsForeign && m_rules.maxLevelForeign <= pageForeignLevel)
        return false;
    foreignLevel = pageForeignLevel + 1;
    return true;
}

Text::TSequencialStringList LinkAdmission::SelectLinks(Text::TSequencialStringList& links,
                                                       int pageLevel, int pageMatchLevel) const {
    // A page with a match level above 0 passes on no links at all.
    if (pageMatchLevel > 0)
        return {};
    // Example: with maxLevel 3, a page at level 2 passes every line (3 > 2), while a page at level
    // 3 goes through the filter below.
    if (!m_rules.restrictToLevels || m_rules.maxLevel > pageLevel)
        return links;
    // Past the level limit only links that have left the start host go on.
    Text::TSequencialStringList selected;
    links.Reset();
    while (!links.Eof()) {
        const std::string line = links.Next();
        std::string url;
        int foreignLevel = 0;
        // A line without a carriage return is dropped, and so is a start-host link, whose foreign
        // level stays 0.
        if (parseLinkLine(line, url, foreignLevel) && foreignLevel > 0)
            selected.Add(line);
    }
    return selected;
}

}  // namespace Engine
