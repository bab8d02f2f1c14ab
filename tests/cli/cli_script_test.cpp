// ornitrax-cli script and run, end to end: a script's Sub Main headless, and a search
// steered by a script's hooks against a loopback site.

#include <gtest/gtest.h>

#include <fstream>

#include "clirunner.h"
#include "support/testhttpserver.h"

namespace {

using CliTest::CliResult;
using CliTest::Sandbox;
using TestSupport::Reply;

// Writes the script text in binary mode so the interpreter sees exactly the line endings given,
// and returns the path; the temporary stream closes at the end of that statement, so the file is
// complete before any run reads it.
std::string writeScript(const Sandbox& box, const std::string& name, const std::string& text) {
    const std::string file = box.file(name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Matches the request line's prefix "GET " + path + " ", and the trailing space keeps "/b" from
// also matching a longer path such as "/bc"; with no requests recorded it returns false.
bool requested(const TestSupport::TestHttpServer& site, const std::string& path) {
    for (const QByteArray& r : site.requests()) {
        if (r.startsWith(QByteArray::fromStdString("GET " + path + " ")))
            return true;
    }
    return false;
}

// The MsgBox question goes to standard error and is answered as Yes with no input given, and
// Chr(233) reaches standard output as the two UTF-8 bytes in the expected text.
TEST(CliScript, MainPrintsToStandardOutputAndAsksOnStandardError) {
    Sandbox box;
    const std::string file = writeScript(box, "main.SBS",
                                         "Sub Main\n"
                                         "  Debug.Print \"sum\"; 2 + 3\n"
                                         "  If MsgBox(\"Continue?\", vbYesNo) = vbYes Then\n"
                                         "    Debug.Print \"yes\"\n"
                                         "  Else\n"
                                         "    Debug.Print \"no\"\n"
                                         "  End If\n"
                                         "  Debug.Print Chr(233)\n"
                                         "End Sub\n");
    const CliResult r = box.run({"script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // "sum"; 2 + 3 prints as "sum 5": the semicolon joins the two parts with one space between
    // them.
    EXPECT_EQ(r.out, "sum 5\nyes\n\xc3\xa9\n");
    EXPECT_EQ(r.err, "Continue?\n");
}

TEST(CliScript, RunTimeErrorExitsOneWithFileAndLine) {
    Sandbox box;
    const std::string file = writeScript(box, "fail.SBS",
                                         "Sub Main\n"
                                         "  Debug.Print \"before\"\n"
                                         "  Err.Raise 5\n"
                                         "  Debug.Print \"after\"\n"
                                         "End Sub\n");
    const CliResult r = box.run({"script", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err, file + "(3): Invalid procedure call or argument\n");
}

TEST(CliScript, CompileErrorExitsOneBeforeAnythingRuns) {
    Sandbox box;
    const std::string file = writeScript(box, "bad.SBS",
                                         "Sub Main\n"
                                         "  Debug.Print \"never\"\n"
                                         "  For i = 1 To\n"
                                         "End Sub\n");
    const CliResult r = box.run({"script", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(file + "(3): ", 0), 0u) << r.err;
    EXPECT_EQ(box.run({"script", box.file("absent.SBS").string()}).exitCode, 1);
}

// AddMailQuery clears AddMail for addresses starting "drop@", and AddUrlQuery clears AddUrl for
// URLs ending "/b", so only the root and /a are visited and /b is never requested.
TEST(CliRun, TheScriptsHooksSteerTheSearch) {
    Sandbox box;
    TestSupport::TestHttpServer site;
    ASSERT_TRUE(site.listen());
    site.on("/",
            Reply::ok("keep@acme.com drop@acme.com <a href=\"/a\">a</a> <a href=\"/b\">b</a>"));
    site.on("/a", Reply::ok("a@acme.com"));
    site.on("/b", Reply::ok("b@acme.com"));
    const std::string file =
        writeScript(box, "steer.SBS",
                    "Sub AddMailQuery (Mail as String , AddMail as Boolean)\n"
                    "  If Left(Mail, 5) = \"drop@\" Then AddMail = False\n"
                    "End Sub\n"
                    "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, "
                    "MatchLevel as Integer, AddUrl as Boolean)\n"
                    "  If Right(Url, 2) = \"/b\" Then AddUrl = False\n"
                    "End Sub\n"
                    "Sub OnEnd (byval Aborted as Boolean)\n"
                    "  Debug.Print \"ended, aborted = \"; Aborted\n"
                    "End Sub\n");
    const std::string job = box.file("steer.swj").string();
    // One thread fixes the order: the root's address comes first, then the one from /a.
    const CliResult r = box.run(
        {"run", file, site.url("/"), "--set", "Connections/Threads=1", "--job", job, "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "keep@acme.com\na@acme.com\n");
    // OnEnd's Debug.Print is found on standard error, leaving standard output to the addresses
    // alone.
    EXPECT_NE(r.err.find("ended, aborted = False"), std::string::npos) << r.err;
    EXPECT_FALSE(requested(site, "/b"));
    EXPECT_EQ(box.readJob(job).visited.size(), 2u);
}

// Setting Abort in OnStart ends the run with exit code 0 and a note on standard error, before any
// request is sent.
TEST(CliRun, AbortInOnStartFetchesNothingAndFinishes) {
    Sandbox box;
    TestSupport::TestHttpServer site;
    ASSERT_TRUE(site.listen());
    site.on("/", Reply::ok("x@acme.com"));
    const std::string file =
        writeScript(box, "abort.SBS",
                    "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
                    "  Abort = True\n"
                    "End Sub\n");
    const CliResult r = box.run({"run", file, site.url("/")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("OnStart cancelled the search"), std::string::npos) << r.err;
    EXPECT_TRUE(site.requests().empty());
}

TEST(CliRun, AScriptThatDoesNotCompileStartsNoSearch) {
    Sandbox box;
    TestSupport::TestHttpServer site;
    ASSERT_TRUE(site.listen());
    const std::string file =
        writeScript(box, "bad.SBS", "Sub OnEnd (byval Aborted as Boolean)\n  x = \nEnd Sub\n");
    const CliResult r = box.run({"run", file, site.url("/")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(file + "(2): "), std::string::npos) << r.err;
    EXPECT_TRUE(site.requests().empty());
}

// The script defines no hooks and the command gives no URL, so the root URL is refused as invalid.
TEST(CliRun, WithoutAStartUrlOrOneFromTheScriptTheUrlIsRefused) {
    Sandbox box;
    const std::string file = writeScript(box, "none.SBS", "Sub Helper ()\nEnd Sub\n");
    const CliResult r = box.run({"run", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Illegal URL: Root url is invalid"), std::string::npos) << r.err;
}

}  // namespace
