// The sample scripts shipped in share/ornitrax/scripts, each steering a real search.

#include <gtest/gtest.h>

#include "hooksearch.h"

namespace {

using TestSupport::Reply;

// Runs the shipped sample scripts from the source tree against the loopback sites.
class SampleScriptTest : public ScriptHostTest::HookSearchFixture {
protected:
    void useSample(const char* name) {
        engine.setFileName(std::string(ORNITRAX_SOURCE_DIR) + "/share/ornitrax/scripts/" + name);
        // A fatal assertion in this helper returns only from the helper, so a load error is
        // reported but the test body still goes on.
        ASSERT_TRUE(engine.loadError().empty()) << engine.loadError();
    }
};

// Foreign sites are allowed and not limited by level, so only the sample's hook can keep the crawl
// off siteB. The printed host includes siteA's port.
TEST_F(SampleScriptTest, StayOnDomainFollowsOnlyLinksOfTheFirstPagesHost) {
    set(*reg.item("Depth", "VisitForeignSites"), "true");
    set(*reg.item("Depth", "RestrictToLevelsForeign"), "false");
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a> <a href=\"" +
                            QByteArray::fromStdString(siteB.url("/b")) + "\">b</a>"));
    siteA.on("/a", Reply::ok("a"));
    siteB.on("/b", Reply::ok("b"));
    useSample("stay-on-domain.SBS");
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_EQ(visitedRecord(siteA.url("/a")).status, 1);
    EXPECT_TRUE(siteB.requests().empty());
    EXPECT_EQ(console.printed,
              std::vector<std::string>{"Stayed on 127.0.0.1:" + std::to_string(siteA.port())});
}

// gmail.com and the yahoo subdomain are dropped, giving a count of 2. notgmail.com is kept, since
// it only ends with a provider's name and is not one of its subdomains.
TEST_F(SampleScriptTest, SkipFreeMailDropsProvidersAndTheirSubdomains) {
    siteA.on("/", Reply::ok("jo@gmail.com ann@acme.com bob@mail.yahoo.com cy@notgmail.com"));
    useSample("skip-free-mail.SBS");
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"ann@acme.com", "cy@notgmail.com"}));
    EXPECT_EQ(console.printed, std::vector<std::string>{"Free-mail addresses skipped: 2"});
}

// The answer differs in case from the addresses and still matches. A subdomain is kept, while
// notacme.com and other.com are dropped.
TEST_F(SampleScriptTest, OwnDomainMailKeepsTheDomainAndItsSubdomains) {
    siteA.on("/", Reply::ok("a@acme.com b@sales.acme.com c@other.com d@notacme.com"));
    console.inputAnswer = "Acme.com";
    useSample("own-domain-mail.SBS");
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_EQ(console.inputs.size(), 1u);
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"a@acme.com", "b@sales.acme.com"}));
}

TEST_F(SampleScriptTest, OwnDomainMailWithoutAnAnswerDropsAddressesOfOtherSites) {
    siteA.on("/", Reply::ok("b@acme.com c@sales.acme.com"));
    useSample("own-domain-mail.SBS");
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_TRUE(storedEmails().empty());  // the first page's domain is 127.0.0.1
    EXPECT_EQ(visited().size(), 1u);
}

// The start address is empty. The sample takes the URLs from the InputBox answer, which is split
// on single and double spaces. The first URL becomes the run's address, and each of the three URLs
// is visited.
TEST_F(SampleScriptTest, SeedStartUrlsStartsFromEveryUrlGiven) {
    siteA.on("/", Reply::ok("root@acme.com"));
    siteB.on("/one", Reply::ok("one@acme.com"));
    siteB.on("/two", Reply::ok("two@acme.com"));
    console.inputAnswer = siteA.url("/") + " " + siteB.url("/one") + "  " + siteB.url("/two");
    useSample("seed-start-urls.SBS");
    ASSERT_TRUE(runScript("")) << console.errors.at(0);
    EXPECT_EQ(run().address(), siteA.url("/"));
    EXPECT_EQ(visited().size(), 3u);
    EXPECT_EQ(storedEmails().size(), 3u);
}

// An empty answer aborts the search before any request is sent.
TEST_F(SampleScriptTest, SeedStartUrlsWithAnEmptyAnswerCancelsTheSearch) {
    console.inputAnswer = "";
    useSample("seed-start-urls.SBS");
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_TRUE(search().aborted());
    EXPECT_TRUE(siteA.requests().empty());
}

}  // namespace
