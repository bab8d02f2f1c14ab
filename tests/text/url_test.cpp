/*
 * Tests the URL helpers. They check the typed root address, split and rewrite URLs, filter out
 * unfollowable and foreign URLs, and resolve a page's links into absolute http URLs, or an empty
 * string when a link is refused. The last test compares the one-pass FoldParentSegments and
 * CleanUrl with slow reference rewrites on every short text over a small alphabet.
 */
#include "text/url.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Text {
namespace {

// One input and its expected output, shared by the table tests below.
struct Pair {
    const char* input;
    const char* expected;
};

TEST(NormalizeRootUrlTest, CompletesAndCleansTheTypedText) {
    const Pair cases[] = {
        {"www.example.com", "http://www.example.com"},
        {" HTTP://www.example.com/#top ", "HTTP://www.example.com/"},
        {"\thttp://h/a/./b/./c\r\n", "http://h/a/b/c"},
        {"example.com/x#a#b", "http://example.com/x"},
        {"h|a=1", "http://h|a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeRootUrl(c.input), c.expected) << c.input;
}

// Only http is accepted. Other schemes, a "://" later in the text, an empty host, blank input and
// a bare fragment all raise EIllegalUrl with the same message.
TEST(NormalizeRootUrlTest, RejectsOtherSchemesAndMissingHosts) {
    for (const char* typed : {"https://www.example.com", "ftp://example.net/", " Gopher://x",
                              "www.example.com/?to=http://x", "://x", "", " \t ", "http://",
                              "http:///x", "#top", "|a=1"}) {
        // The loop keeps going after an accepted input, so one run reports every input that failed
        // to throw.
        try {
            NormalizeRootUrl(typed);
            ADD_FAILURE() << "accepted " << typed;
        } catch (const EIllegalUrl& e) {
            EXPECT_STREQ(e.what(), "Illegal URL: Root url is invalid");
        }
    }
}

TEST(UrlHostPrefixTest, KeepsTheHostExactlyAsWritten) {
    const Pair cases[] = {
        {"http://example.com?x=1", "http://example.com?x=1"},
        {"example.com/x", "http://example.com"},
        {"http://User:pw@Example.COM:8080/a/b", "http://User:pw@Example.COM:8080"},
        {"ftp://files.example.net/pub", "http://files.example.net"},
        {"http://", "http://"},
        {"", "http://"},
        {"/path//host/x", "http://host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlHostPrefix(c.input), c.expected) << c.input;
}

// A scheme is only a run of letters directly before "://", returned lower-cased, and rest keeps
// the "//". "h2p" breaks the letter rule. "://x" still gives "//x" as rest, with an empty scheme.
TEST(SplitUrlSchemeTest, TakesOnlyLettersBeforeColonSlashSlash) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* rest;
    } cases[] = {
        {"HTTP://x/y", "http", "//x/y"},
        {"gopher://x", "gopher", "//x"},
        {"mailto:jo@example.com", "", "mailto:jo@example.com"},
        {"javascript:go()", "", "javascript:go()"},
        {"h2p://x", "", "h2p://x"},
        {"/redirect?to=http://x", "", "/redirect?to=http://x"},
        {"://x", "", "//x"},
    };
    for (const auto& c : cases) {
        const UrlScheme split = SplitUrlScheme(c.url);
        EXPECT_EQ(split.scheme, c.scheme) << c.url;
        EXPECT_EQ(split.rest, c.rest) << c.url;
    }
}

TEST(UrlBaseDirectoryTest, CutsTheFileButNeverReturnsAHostlessResult) {
    const Pair cases[] = {
        {"http://www.example.com/dir/page.html/", "http://www.example.com/dir/"},
        {"http://www.example.com/dir/", "http://www.example.com/dir/"},
        {"http://localhost/", "http://localhost/"},
        {"http://www.example.com/dir.old/x/", "http://www.example.com/"},
        {"http://h/dir/page.php?a=1/b/", "http://h/dir/"},
        {"http://h/d/p.php?x=a.b/", "http://h/d/"},
        {"http://h.com/", "http://h.com/"},
        {"a?b/", ""},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlBaseDirectory(c.input), c.expected) << c.input;
}

TEST(FoldParentSegmentsTest, FoldsWithoutAFloorAtTheHost) {
    const Pair cases[] = {
        {"http://h/a/b/../c", "http://h/a/c"},
        {"http://h/a/b/../../c", "http://h/c"},
        {"http://h/../x", "http://x"},
        {"http://h/a/../../x", "http://x"},
        {"../x", "/x"},
        {"a../x", "/x"},
        {"ab../x", "/x"},
        {"http://h/a..b/c", "http://h/a..b/c"},
        {"http://h/a/b../c", "http://h/a/c"},
        {"../../..", "/.."},
        {"http://h/a/b/c/", "http://h/a/b/c/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldParentSegments(c.input), c.expected) << c.input;
}

// StripLastFragment cuts at the last "#", while CleanUrl cuts at the first.
TEST(FragmentTest, LastAndFirstHashCutDifferently) {
    EXPECT_EQ(StripLastFragment("http://h/a#b#c"), "http://h/a#b");
    EXPECT_EQ(StripLastFragment("http://h/a"), "http://h/a");
    EXPECT_EQ(CleanUrl("http://h/a#b#c"), "http://h/a");
}

TEST(CleanUrlTest, ReducesEveryDotSegment) {
    const Pair cases[] = {
        {"http://h/./a/././b/.c/./", "http://h/a/b/.c/"},
        {"/./", "/"},
        {"/.", "/."},
        {"http://h/a/.#/./", "http://h/a/."},
        {"http://h/..//./x", "http://h/..//x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanUrl(c.input), c.expected) << c.input;
}

// A host starting with ftp, telnet or gopher is refused in any letter case, with or without a
// scheme, but the same word in a path is fine. Control characters are refused, while spaces,
// quotes and high bytes pass.
TEST(IsFollowableUrlTest, RefusesFileServersAndControlCharacters) {
    struct Case {
        const char* url;
        bool followable;
    } cases[] = {
        {"http://www.example.com/x.html", true},
        {"http://example.com/ftp.html", true},
        {"http://h/a b\"c'", true},
        {"http://h/\xE9t\xE9", true},
        {"http://ftp.example.com/file", false},
        {"HTTP://Telnet.example.com", false},
        {"http://gopher.example.com", false},
        {"ftp.example.com", false},
        {"GOPHER.x", false},
        {"telnet.x", false},
        {"http://h/a\tb", false},
        {"http://h/a\nb", false},
        {"http://h/\x1f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFollowableUrl(c.url), c.followable) << c.url;
}

// For a page in /dir/, a bare link and a "../" link both end at the host root, while "./" keeps
// /dir/. Non-http schemes, control characters, file-server hosts and empty links give an empty
// string, and trailing blanks are trimmed. "javascript:go()" has no "//", so it resolves as a
// path.
TEST(NormalizeLinkTest, ResolvesLinksOfAPageInADirectory) {
    const char* page = "http://www.example.com/dir/index.html";
    const Pair cases[] = {
        {"/x.html", "http://www.example.com/x.html"},
        {"x.html", "http://www.example.com/x.html"},
        {"./x.html", "http://www.example.com/dir/x.html"},
        {"../x.html", "http://www.example.com/x.html"},
        {"http://example.org/y#z", "http://example.org/y"},
        {"HTTP://Example.org/./y", "HTTP://Example.org/y"},
        {"ftp://example.net/", ""},
        {"https://example.net/", ""},
        {"javascript:go()", "http://www.example.com/javascript:go()"},
        {"#top", "http://www.example.com/"},
        {"a#b#c", "http://www.example.com/a"},
        {"x.html ", "http://www.example.com/x.html"},
        {"a\tb", ""},
        {"http://ftp.example.com/file", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeLink(page, c.input), c.expected) << c.input;
}

TEST(NormalizeLinkTest, ResolvesDotLinksAgainstOtherPages) {
    struct Case {
        const char* page;
        const char* link;
        const char* expected;
    } cases[] = {
        {"http://www.example.com", "./x.html", "http://www.example.com/x.html"},
        {"http://www.example.com/", "../x.html", "http://x.html"},
        {"http://localhost", "./x", "http://localhost/x"},
        {"http://localhost/a/b/", "../x", "http://localhost/a/x"},
        {"http://h.com/dir.old/x/", "./y", "http://h.com/y"},
        {"http://h/a/?q=1.2", "./y", "http://h/a/y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeLink(c.page, c.link), c.expected) << c.page << " + " << c.link;
    }
}

TEST(ResolveLinkTest, LimitsTheBaseOfALongPage) {
    // The base (page URL plus "/") is cut to 255 characters before its directory is taken.
    const std::string page = "http://h/" + std::string(250, 'd') + "/tail/page.html";
    // The base is 260 characters, so the cut at 255 falls inside the run of "d"s. The last "/"
    // left is then the one after the host, and "./x" resolves at the root.
    const std::string resolved = ResolveLink(page, "./x");
    EXPECT_EQ(resolved, "http://h/x");
}

TEST(IsForeignUrlTest, ComparesHostPrefixesExactly) {
    struct Case {
        const char* url;
        const char* startHost;
        bool foreign;
    } cases[] = {
        {"http://example.com/a", "http://example.com", false},
        {"http://www.example.com/a", "http://example.com", true},
        {"http://Example.com/a", "http://example.com", true},
        {"http://example.com:80/", "http://example.com", true},
        {"HTTP://example.com", "http://example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForeignUrl(c.url, c.startHost), c.foreign) << c.url;
}

// The expected results drop "www", "ww2" and a lone "w" as the first label, but keep "web" and
// "wwwx". A port stays, the path goes, and a missing scheme is allowed.
TEST(OnDomainTextTest, DropsALeadingWebServerLabel) {
    const Pair cases[] = {
        {"http://www.example.com/a", "example.com"},
        {"http://ww2.example.com", "example.com"},
        {"http://web.example.com/", "web.example.com"},
        {"http://wwwx.example.com/", "wwwx.example.com"},
        {"http://w.ww.example.com/", "ww.example.com"},
        {"http://a.b.c/", "a.b.c"},
        {"http://example.com:80/x", "example.com:80"},
        {"www.example.com/x", "example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnDomainText(c.input), c.expected) << c.input;
}

// The one-pass rewrites must equal the rules they stand for: repeat the first match until
// there is none. Checked against every short text over the characters that matter.
std::string foldByRule(std::string s) {
    for (size_t p; (p = s.find("../")) != std::string::npos;) {
        const std::string left = p >= 1 ? s.substr(0, p - 1) : std::string();
        const size_t k = left.rfind('/');
        s = (k == std::string::npos ? std::string() : left.substr(0, k)) + s.substr(p + 2);
    }
    return s;
}

// Reference for CleanUrl. Cut at the first "#", then erase two characters at each "/./", which
// leaves its last "/", until none is left.
std::string cleanByRule(std::string s) {
    s = s.substr(0, s.find('#'));
    for (size_t p; (p = s.find("/./")) != std::string::npos;)
        s.erase(p, 2);
    return s;
}

// Visits every string of length 1 to maxLength over the alphabet, shortest first, building each
// length from the one before. Over "./a" up to length 10 that is 88572 strings. The empty string
// is never visited.
void forEachText(const std::string& alphabet, size_t maxLength,
                 const std::function<void(const std::string&)>& visit) {
    std::vector<std::string> level{""};
    for (size_t length = 1; length <= maxLength; ++length) {
        std::vector<std::string> next;
        for (const auto& s : level) {
            for (char c : alphabet)
                next.push_back(s + c);
        }
        for (const auto& s : next)
            visit(s);
        level = std::move(next);
    }
}

// An ASSERT inside the lambda returns only from the lambda, so later strings are still checked
// after a failure. The second run adds "#" to exercise the fragment cut.
TEST(UrlRewriteTest, OnePassFoldAndCleanEqualTheRepeatedRules) {
    forEachText("./a", 10, [](const std::string& s) {
        ASSERT_EQ(FoldParentSegments(s), foldByRule(s)) << s;
        ASSERT_EQ(CleanUrl(s), cleanByRule(s)) << s;
    });
    forEachText("./#", 7, [](const std::string& s) { ASSERT_EQ(CleanUrl(s), cleanByRule(s)); });
}

}  // namespace
}  // namespace Text
