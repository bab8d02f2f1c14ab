/*
 * Table-driven tests of the command-line parser. Good lines are split on whitespace and parsed,
 * and every checked field is compared with the table. Bad lines must throw UsageError whose
 * message contains a given fragment. Further tests cover script and run, blank start URLs passed
 * as single arguments, how repeated --set options merge, and how the export format is picked.
 */
#include "cli/cliargs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Cli::Command;
using Cli::parseArgs;
using Cli::UsageError;

// Splits on any whitespace, so no argument can be empty or hold a space; tests that need such
// arguments build the vector by hand. An empty line gives no arguments, which must mean Help.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A command line that parses, and what it must give.
struct GoodCase {
    const char* line;
    Command command;
    const char* url;       // crawl
    const char* jobIn;     // resume, export
    const char* jobOut;    // --job, "" when absent
    const char* saveList;  // --save-list, "" when absent
    bool quiet;
};

// Help and Version win over a line that would otherwise parse, as the -h and --version rows show.
// Options take their value either as the next word or after '='. --home and --set leave every
// checked field empty.
const GoodCase kGood[] = {
    {"", Command::Help, "", "", "", "", false},
    {"--help", Command::Help, "", "", "", "", false},
    {"crawl http://x/ -h", Command::Help, "", "", "", "", false},
    {"crawl http://x/", Command::Crawl, "http://x/", "", "", "", false},
    {"crawl --quiet http://x/ --job j.swj", Command::Crawl, "http://x/", "", "j.swj", "", true},
    {"crawl http://x/ --job=j.swj --save-list=l.CSV", Command::Crawl, "http://x/", "", "j.swj",
     "l.CSV", false},
    {"resume old.swj --save-list out.txt", Command::Resume, "", "old.swj", "", "out.txt", false},
    {"export old.swj --save-list out --format dbf", Command::Export, "", "old.swj", "", "out",
     false},
    {"demo --quiet", Command::Demo, "", "", "", "", true},
    {"demo --home /tmp/h --save-list e.txt", Command::Demo, "", "", "", "e.txt", false},
    {"crawl http://x/ --save-list -", Command::Crawl, "http://x/", "", "", "-", false},
    {"settings", Command::Settings, "", "", "", "", false},
    {"settings --set Robot/TimeToStop=5", Command::Settings, "", "", "", "", false},
    {"crawl http://x/ --version", Command::Version, "", "", "", "", false},
    {"--version", Command::Version, "", "", "", "", false},
};

TEST(CliArgs, GoodCommandLines) {
    for (const GoodCase& c : kGood) {
        SCOPED_TRACE(c.line);
        const Cli::Options o = parseArgs(words(c.line));
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.url, c.url);
        EXPECT_EQ(o.jobIn.string(), c.jobIn);
        // An absent optional is compared as "", the table's marker for absence; jobIn is a plain
        // path whose empty string means no job file.
        EXPECT_EQ(o.jobOut ? o.jobOut->string() : "", c.jobOut);
        EXPECT_EQ(o.saveList ? o.saveList->string() : "", c.saveList);
        EXPECT_EQ(o.quiet, c.quiet);
    }
}

// A command line that must be refused, and a part of the message naming the culprit.
struct BadCase {
    const char* line;
    const char* culprit;
};

// Only a substring of each message is checked. A bare --job and --job= give different messages.
// --quiet takes no value, so --quiet=yes is an unknown option. A list name without an extension is
// refused unless --format names the format.
const BadCase kBad[] = {
    {"fetch http://x/", "unknown command \"fetch\""},
    {"crawl", "crawl needs a start URL"},
    {"settings extra", "unexpected argument \"extra\""},
    {"settings --job j.swj", "settings takes only"},
    {"crawl http://x/ http://y/", "unexpected argument \"http://y/\""},
    {"resume", "missing job file"},
    {"demo extra", "unexpected argument \"extra\""},
    {"crawl http://x/ --verbose", "unknown option \"--verbose\""},
    {"crawl http://x/ --quiet=yes", "unknown option \"--quiet=yes\""},
    {"crawl http://x/ --job", "--job needs a value"},
    {"crawl http://x/ --job=", "--job needs a file name"},
    {"crawl http://x/ --save-list list", "cannot tell the format of \"list\""},
    {"crawl http://x/ --save-list l.txt --format xls", "invalid format \"xls\""},
    {"crawl http://x/ --format csv", "--format needs --save-list"},
    {"export j.swj", "export needs --save-list"},
    {"export j.swj --save-list l.txt --job k.swj", "--job does not apply to export"},
    {"crawl http://x/ --set Connections", "expected SECTION/KEY=VALUE"},
    {"crawl http://x/ --set Nowhere/Threads=3", "Nowhere"},
    {"crawl http://x/ --set Connections/Speed=3", "Connections/Speed"},
    {"crawl http://x/ --set Connections/Threads=0", "Connections/Threads"},
    {"crawl http://x/ --set Connections/Threads=many", "many"},
    {"crawl http://x/ --set Depth/VisitForeignSites=yes", "Depth/VisitForeignSites"},
    {"script", "missing script file"},
    {"script a.SBS b.SBS", "unexpected argument \"b.SBS\""},
    {"script a.SBS --job j.swj", "script takes only --home"},
    {"script a.SBS --set Connections/Threads=2", "script takes only --home"},
    {"run", "missing script file"},
    {"run a.SBS http://x/ http://y/", "unexpected argument \"http://y/\""},
};

// script takes its file and only --home; run also takes an optional start URL and crawl options.
// The last call passes a one-space URL as its own argument, which words() cannot produce, and
// expects it refused as blank.
TEST(CliArgs, ScriptAndRunTakeTheirScriptAndRunAStartUrl) {
    const Cli::Options script = parseArgs(words("script steer.SBS --home /tmp/h"));
    EXPECT_EQ(script.command, Command::Script);
    EXPECT_EQ(script.scriptFile.string(), "steer.SBS");
    const Cli::Options bare = parseArgs(words("run steer.SBS --quiet"));
    EXPECT_EQ(bare.command, Command::Run);
    EXPECT_EQ(bare.scriptFile.string(), "steer.SBS");
    EXPECT_EQ(bare.url, "");
    const Cli::Options full = parseArgs(words("run steer.SBS http://x/ --job j.swj"));
    EXPECT_EQ(full.url, "http://x/");
    EXPECT_EQ(full.jobOut->string(), "j.swj");
    EXPECT_THROW(parseArgs({"run", "steer.SBS", " "}), UsageError);
}

TEST(CliArgs, BadCommandLinesNameTheCulprit) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.line);
        // An accepted line falls through to ADD_FAILURE; an exception of another type escapes and
        // fails the test.
        try {
            parseArgs(words(c.line));
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << e.what();
        }
    }
}

TEST(CliArgs, ABlankStartUrlIsAUsageError) {
    for (const char* url : {"", " ", "\t \n"}) {
        SCOPED_TRACE(testing::PrintToString(url));
        EXPECT_THROW(parseArgs({"crawl", url}), UsageError);
    }
}

// The lowercase connections/threads=4 is accepted and stored under the exact names, then replaced
// by the later Connections/Threads=2. Values keep their case, as TRUE shows, and only the first
// '=' separates key from value, so Expression gets a=b.
TEST(CliArgs, SetUsesTheExactNamesAndTheLastValueWins) {
    const Cli::Options o =
        parseArgs(words("crawl http://x/ --set connections/threads=4 --set Robot/StopByEmails=TRUE "
                        "--set=Connections/Threads=2 --set ExpressionFilter/Expression=a=b"));
    const std::map<Store::SettingsKey, std::string> expected = {
        {{"Connections", "Threads"}, "2"},
        {{"Robot", "StopByEmails"}, "TRUE"},
        {{"ExpressionFilter", "Expression"}, "a=b"},
    };
    EXPECT_EQ(o.settings, expected);
}

// --format wins over the extension: a.csv with --format txt gives Text. Otherwise the extension
// decides, in any letter case, and a dot in a folder name is ignored. Standard output, '-',
// defaults to Text.
TEST(CliArgs, ExportFormatFromOptionOrExtension) {
    struct Case {
        const char* line;
        Store::ExportFormat format;
    };
    const Case cases[] = {
        {"crawl u --save-list a.dbf", Store::ExportFormat::Dbf},
        {"crawl u --save-list a.TXT", Store::ExportFormat::Text},
        {"crawl u --save-list dir.d/a.csv", Store::ExportFormat::Csv},
        {"crawl u --save-list a.csv --format txt", Store::ExportFormat::Text},
        {"crawl u --save-list a --format DBF", Store::ExportFormat::Dbf},
        {"crawl u --save-list -", Store::ExportFormat::Text},
        {"export j.swj --save-list - --format csv", Store::ExportFormat::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Cli::exportFormat(parseArgs(words(c.line))), c.format);
    }
}

}  // namespace
