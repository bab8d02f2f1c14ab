// The link rules: which links a page passes on, with which foreign level.
#include "engine/linkadmission.h"

#include <gtest/gtest.h>

#include "engine/linkline.h"
#include "text/wildmatcher.h"

namespace {

using Engine::DepthRules;
using Engine::LinkAdmission;

const std::string kStart = "http://start.example";
const std::vector<std::string> kNone;

// The foreign level a link gets on a page, or -1 when it is not admitted.
int admitted(const DepthRules& rules, const std::string& url, int pageForeignLevel,
             const std::vector<std::string>& visit = kNone,
             const std::vector<std::string>& dontVisit = kNone) {
    const LinkAdmission admission(kStart, rules, visit, dontVisit);
    int foreign = -99;
    return admission.AdmitLink(url, pageForeignLevel, foreign) ? foreign : -1;
}

// The URLs a page of this level passes on, from links to the start host ("s") and to
// another host ("o"), each with the foreign level it was admitted with.
std::string passedOn(const DepthRules& rules, int pageLevel, int pageForeignLevel,
                     int pageMatchLevel = 0) {
    const LinkAdmission admission(kStart, rules, kNone, kNone);
    Text::TSequencialStringList links;
    for (const std::string& url : {kStart + "/s", std::string("http://other.example/o")}) {
        int foreign = 0;
        if (admission.AdmitLink(url, pageForeignLevel, foreign))
            links.Add(Engine::linkLine(url, foreign));
    }
    Text::TSequencialStringList selected = admission.SelectLinks(links, pageLevel, pageMatchLevel);
    std::string out;
    selected.Reset();
    while (!selected.Eof()) {
        const std::string line = selected.Next();
        out += line.substr(line.rfind('/') + 1, 1);
    }
    return out;
}

TEST(LinkAdmission, ForeignLevelOfALink) {
    DepthRules rules;
    EXPECT_EQ(admitted(rules, kStart + "/a", 0), 0);
    EXPECT_EQ(admitted(rules, kStart + "/a", 1), 1);  // back home keeps the page's level
    EXPECT_EQ(admitted(rules, "http://other.example/a", 0), 1);
    EXPECT_EQ(admitted(rules, "http://other.example/a", 1), 2);  // also within that host
    // Exact comparison: letter case and port make another host.
    EXPECT_EQ(admitted(rules, "http://START.example/a", 0), 1);
    EXPECT_EQ(admitted(rules, "http://start.example:80/a", 0), 1);
}

TEST(LinkAdmission, ForeignRules) {
    DepthRules noForeign;
    noForeign.visitForeignSites = false;
    noForeign.restrictToLevelsForeign = true;
    noForeign.maxLevelForeign = 5;
    EXPECT_EQ(admitted(noForeign, "http://other.example/a", 0), -1);
    EXPECT_EQ(admitted(noForeign, kStart + "/a", 3), 3);

    DepthRules oneHop;
    oneHop.restrictToLevelsForeign = true;
    oneHop.maxLevelForeign = 1;
    EXPECT_EQ(admitted(oneHop, "http://other.example/a", 0), 1);   // first foreign page
    EXPECT_EQ(admitted(oneHop, "http://other.example/b", 1), -1);  // nothing beyond it
    EXPECT_EQ(admitted(oneHop, "http://third.example/b", 1), -1);
    EXPECT_EQ(admitted(oneHop, kStart + "/b", 1), 1);  // but home again
}

TEST(LinkAdmission, UrlPatternLists) {
    DepthRules rules;
    const std::vector<std::string> visit = {"*/keep/*"};
    const std::vector<std::string> dontVisit = {"*.zip"};
    EXPECT_EQ(admitted(rules, kStart + "/keep/a", 0, visit), 0);
    EXPECT_EQ(admitted(rules, kStart + "/other", 0, visit), -1);  // start host too
    EXPECT_EQ(admitted(rules, kStart + "/keep/a.ZIP", 0, visit, dontVisit), -1);
    EXPECT_EQ(admitted(rules, kStart + "/a.zip", 0, kNone, dontVisit), -1);
    EXPECT_THROW(admitted(rules, kStart + "/a", 0, {"*" + std::string(130, 'x')}), Text::EWildCard);
}

TEST(LinkAdmission, DepthCases) {
    struct Case {
        const char* name;
        bool restrict;
        int maxLevel;
        int pageLevel;
        int pageForeignLevel;
        const char* passed;  // "s" start-host link, "o" other-host link
    };
    const Case cases[] = {
        {"defaults pass everything", false, 0, 7, 0, "so"},
        {"MaxLevel 1: start page passes only other hosts", true, 1, 1, 0, "o"},
        {"MaxLevel 2: start page passes all", true, 2, 1, 0, "so"},
        {"MaxLevel 2: level 2 passes only other hosts", true, 2, 2, 0, "o"},
        {"MaxLevel 0: even the start page", true, 0, 1, 0, "o"},
        {"home link from a foreign page survives the cut", true, 1, 3, 1, "so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthRules rules;
        rules.restrictToLevels = c.restrict;
        rules.maxLevel = c.maxLevel;
        EXPECT_EQ(passedOn(rules, c.pageLevel, c.pageForeignLevel), c.passed);
    }
}

TEST(LinkAdmission, PageFailingTheExpressionPassesNothing) {
    EXPECT_EQ(passedOn(DepthRules{}, 1, 0, 1), "");
}

}  // namespace
