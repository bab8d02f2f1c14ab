/*
 * Drives ScanPage over small HTML pages, using a fixed page URL and a Crawl object whose lambdas
 * record what the scan reports. Each test checks up to three results: the page text built from the
 * tokens, the address candidates in Emails, and the links that reach admitLink or onDomain.
 * Together the cases show which anchors yield a link, how relative links resolve against kPage,
 * and that visited or queued links are skipped.
 */
#include "text/pagescan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Text {
namespace {

using Lines = std::vector<std::string>;

// The page lives in /dir/, yet in the expected results a bare relative link such as "x" resolves
// at the host root. Only "./" links keep /dir/.
constexpr const char* kPage = "http://www.example.com/dir/index.html";

// Reads the lines from Reset until Eof into a vector, so a whole list can be compared with
// EXPECT_EQ and printed on failure.
Lines linesOf(TSequencialStringList list) {
    Lines out;
    for (list.Reset(); !list.Eof();)
        out.push_back(list.Next());
    return out;
}

// A crawl stand-in: records what the scan hands over and knows some URLs already.
struct Crawl {
    std::set<std::string> visited;  // answers isVisited
    std::set<std::string> queued;   // answers isQueued
    Lines links;                    // what reached admission, in order
    Lines domains;                  // what reached the OnDomain hook, in order

    // The lambdas capture this, so the Crawl must outlive any scan that uses them. onDomain stays
    // empty unless withScript is set, so most tests run the scan with that hook absent.
    PageScanCallbacks callbacks(bool withScript = false) {
        PageScanCallbacks c;
        c.isVisited = [this](const std::string& url) { return visited.count(url) > 0; };
        c.isQueued = [this](const std::string& url) { return queued.count(url) > 0; };
        c.admitLink = [this](const std::string& url) { links.push_back(url); };
        if (withScript)
            c.onDomain = [this](const std::string& d) { domains.push_back(d); };
        return c;
    }
};

// Each case lists the HTML, the page text, the address candidates and the admitted links. A worked
// trace: "x<br>y" gives " x" for the first text token, "\r\n" for the br tag, then " y". "<br/>"
// adds nothing, and a P tag adds two line breaks. A zero byte ends the page, so the second anchor
// is never read. Addresses come out lower-cased, with a trailing dot kept. They are found in text,
// mailto links and titles, but not in an img src or a comment.
TEST(ScanPageTest, TurnsPagesIntoTextCandidatesAndLinks) {
    struct Case {
        std::string html;
        std::string pageText;
        Lines emails;
        Lines links;
    } cases[] = {
        {"<b>a&eacute;b</b>", " a&eacute;b", {}, {}},
        {"<p>x", "\r\n\r\n x", {}, {}},
        {"x<br>y", " x\r\n y", {}, {}},
        {"x<br/>y", " x y", {}, {}},
        {"a<BR CLEAR=ALL>b<PRE>c<br clear=all>", " a\r\n b\r\n\r\n c", {}, {}},
        {"\r\none\r\n<p>", " \none\r\n\r\n\r\n", {}, {}},
        {"<a href=x", "", {}, {"http://www.example.com/x"}},
        {"<a href=\"x.html\" title=\"t\">x</a>", " x", {}, {"http://www.example.com/x.html"}},
        {"<a href=x.html target=_top>", "", {}, {"http://www.example.com/x.html target=_top"}},
        {"<a href='x.html'>", "", {}, {"http://www.example.com/'x.html'"}},
        {"<a href=x.html title=\"t\">", "", {}, {"http://www.example.com/t"}},
        {"<a hreflang=en href=x>", "", {}, {"http://www.example.com/en href=x"}},
        {"<A HREF=\"./y.html#s\">Write to Jo@Example.org.</A>",
         " Write to Jo@Example.org.",
         {"jo@example.org."},
         {"http://www.example.com/dir/y.html"}},
        {"<a href=../up.html><a href=/root.html><a href=#top>",
         "",
         {},
         {"http://www.example.com/up.html", "http://www.example.com/root.html",
          "http://www.example.com/"}},
        {"<a  href=x.html><a class=c href=x.html><ahref=x.html>", "", {}, {}},
        {"<a href=\"\"><a href=><a href=\"x><a href=\"x.html>", "", {}, {}},
        {"<a href=\"https://x/\"><a href=\"http://ftp.example.com/\"><a href=\"a\tb\">",
         "",
         {},
         {}},
        {"<a href=\"mailto:Jo@Example.com?subject=hi\">", "", {"jo@example.com"}, {}},
        {"<a href=\"x.html\" title=\"MailTo: Al@X.com \">", "", {"al@x.com"}, {}},
        {"<a href=mailto:a@b.c,d@e.f>", "", {"a@b.c", "d@e.f"}, {}},
        {"<a href=\"mailto:\">", "", {}, {}},
        {"<img src=\"x@y.com\"><!-- z@w.com -->", "", {}, {}},
        {"a@b.com<br>c@d.org", " a@b.com\r\n c@d.org", {"a@b.com", "c@d.org"}, {}},
        {std::string("<a href=x>\0<a href=y>", 21), "", {}, {"http://www.example.com/x"}},
    };
    // A fresh Crawl for each case keeps the links of one case out of the next. Nothing is visited
    // or queued, and the settings are the defaults.
    for (const auto& c : cases) {
        Crawl crawl;
        const PageScan scan = ScanPage(c.html, kPage, {}, crawl.callbacks());
        EXPECT_EQ(scan.PageText, c.pageText) << c.html;
        EXPECT_EQ(linesOf(scan.Emails), c.emails) << c.html;
        EXPECT_EQ(crawl.links, c.links) << c.html;
    }
}

// The visited and queued checks see the resolved URL with its fragment removed, so "queued.html#x"
// is skipped. Duplicates within one page are not filtered, so both new.html links reach admission.
TEST(ScanPageTest, OffersOnlyLinksNeitherVisitedNorQueued) {
    Crawl crawl;
    crawl.visited = {"http://www.example.com/seen.html"};
    crawl.queued = {"http://www.example.com/queued.html"};
    ScanPage("<a href=seen.html><a href=queued.html#x><a href=new.html><a href=new.html>", kPage,
             {}, crawl.callbacks());
    EXPECT_EQ(crawl.links,
              (Lines{"http://www.example.com/new.html", "http://www.example.com/new.html"}));
}

// Domains arrive in page order. For addresses, the domain is the part after "@", lower-cased and
// otherwise as written, so "ww2." stays. For links, the domain loses a leading web-server label,
// as in OnDomainText. Here seen.html is not visited, so it reports example.com.
TEST(ScanPageTest, TellsTheScriptEachDomainInPageOrder) {
    Crawl crawl;
    ScanPage(
        "Jo@Mail.Example.com <a href=\"http://www.example.org/x\">"
        "<a href=seen.html><a href=\"mailto:al@ww2.example.net\">",
        kPage, {}, crawl.callbacks(true));
    EXPECT_EQ(crawl.domains,
              (Lines{"mail.example.com", "example.org", "example.com", "ww2.example.net"}));
}

// The visited check comes before the onDomain hook, so a visited link reports neither a domain nor
// an admission.
TEST(ScanPageTest, SkipsVisitedLinksBeforeTheScriptSeesThem) {
    Crawl crawl;
    crawl.visited = {"http://www.example.org/x"};
    ScanPage("<a href=\"http://www.example.org/x\">", kPage, {}, crawl.callbacks(true));
    EXPECT_TRUE(crawl.domains.empty());
    EXPECT_TRUE(crawl.links.empty());
}

TEST(ScanPageTest, SettingsChooseWhereAndWhatAddressesAreFound) {
    const std::string html =
        "jos\xE9@example.com ann@example.com <a href=\"mailto:Ren\xE9@example.com\">"
        "<a href=\"mailto:bo@example.com\">";
    // The two flags are OnlyPreceededByMailto then EnableSmartFixer, in the order the failure
    // message prints them.
    struct Case {
        PageScanSettings settings;
        Lines emails;
    } cases[] = {
        // Without the SmartFixer an accented letter ends the walk inside the word.
        {{false, false}, {"ann@example.com", "bo@example.com"}},
        {{false, true},
         {"jos\xE9@example.com", "ann@example.com", "ren\xE9@example.com", "bo@example.com"}},
        {{true, false}, {"bo@example.com"}},
        {{true, true}, {"ren\xE9@example.com", "bo@example.com"}},
    };
    // With the mailto flag, addresses from plain text are dropped. With the SmartFixer, accented
    // addresses are found, and the expected lists show them only lower-cased, still accented.
    for (const auto& c : cases) {
        const PageScan scan = ScanPage(html, kPage, c.settings, {});
        EXPECT_EQ(linesOf(scan.Emails), c.emails)
            << c.settings.OnlyPreceededByMailto << c.settings.EnableSmartFixer;
    }
}

// With every callback left empty the scan still builds the text and the addresses, so each hook
// may be left unset.
TEST(ScanPageTest, RunsWithoutAnyCallbacks) {
    const PageScan scan = ScanPage("<a href=x>x@y.z", kPage, {}, {});
    EXPECT_EQ(scan.PageText, " x@y.z");
    EXPECT_EQ(linesOf(scan.Emails), Lines{"x@y.z"});
}

}  // namespace
}  // namespace Text
