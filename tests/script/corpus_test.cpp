// Runs every tests/script/*.SBS file and compares what it prints with the expectations
// written in its own comments:
//   ' expect: <text>          one line of Debug.Print (or host) output, in order
//   ' expect-error: <text>    the run ends with this error ("<file>(<line>): <text>")
//   ' expect-compile: <text>  the file does not compile; this is one of its errors
// A file with expect-compile lines must not run at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recordinghost.h"
#include "script/interpreter.h"

namespace {

namespace fs = std::filesystem;

// output is checked in order. error holds at most one message, and a later expect-error line
// replaces an earlier one. compileErrors only need to appear among the reported errors.
struct Expectations {
    std::vector<std::string> output;
    std::string error;
    std::vector<std::string> compileErrors;
};

std::string readFile(const fs::path& p) {
    // Binary mode keeps carriage returns, so the source reaches load unchanged. take strips them
    // from expectations so CRLF files still compare equal.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Expectations expectationsOf(const std::string& source) {
    Expectations e;
    std::istringstream in(source);
    std::string line;
    // The key may appear anywhere in the line, not only at its start. Everything after the key
    // becomes the expected text, with any trailing CR or LF removed.
    auto take = [&](const std::string& key, std::string& out) {
        size_t at = line.find(key);
        if (at == std::string::npos)
            return false;
        out = line.substr(at + key.size());
        while (!out.empty() && (out.back() == '\r' || out.back() == '\n'))
            out.pop_back();
        return true;
    };
    while (std::getline(in, line)) {
        std::string text;
        // The spaced form is tried first, so "' expect: x" gives "x" rather than " x". The bare
        // form catches "' expect:x" and a bare "' expect:", which expects an empty output line. "'
        // expect-error:" never matches "' expect:" because a '-' follows "expect".
        if (take("' expect: ", text) || take("' expect:", text))
            e.output.push_back(text);
        else if (take("' expect-error: ", text))
            e.error = text;
        else if (take("' expect-compile: ", text))
            e.compileErrors.push_back(text);
    }
    return e;
}

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(ORNITRAX_SCRIPT_CORPUS)) {
        // The comparison is case sensitive, so files ending in ".sbs" are not picked up.
        if (entry.path().extension() == ".SBS")
            files.push_back(entry.path());
    }
    // The order of directory_iterator is unspecified; sorting keeps test order and names the same
    // on every run.
    std::sort(files.begin(), files.end());
    return files;
}

class Corpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(Corpus, PrintsWhatItsCommentsExpect) {
    const fs::path& path = GetParam();
    std::string source = readFile(path);
    Expectations want = expectationsOf(source);
    ScriptTest::RecordingHost host;
    Script::VmLimits limits;
    limits.stepLimit = 50'000'000;  // a corpus mistake ends as a failure, not a hang
    Script::Interpreter interp(host, limits);
    std::string name = path.filename().string();
    bool compiled = interp.load(source, name);
    // Extra compile errors are allowed. Only each expected message must appear among the full()
    // texts of the diagnostics.
    if (!want.compileErrors.empty()) {
        ASSERT_FALSE(compiled) << name << " compiled but should not";
        std::vector<std::string> got;
        for (const auto& d : interp.errors())
            got.push_back(d.full());
        for (const std::string& e : want.compileErrors) {
            EXPECT_NE(std::find(got.begin(), got.end(), e), got.end())
                << "missing compile error: " << e << "\nerrors were:\n"
                << ::testing::PrintToString(got);
        }
        EXPECT_TRUE(host.lines.empty()) << "a file that does not compile printed something";
        return;
    }
    ASSERT_TRUE(compiled) << (interp.errors().empty() ? "" : interp.errors()[0].full());
    Script::RunResult r = interp.runMain();
    // The step limit is checked first, so a runaway script is reported as such rather than as
    // mismatched output.
    ASSERT_NE(r.status, Script::RunResult::Status::Stopped) << "ran into the step limit";
    if (want.error.empty()) {
        EXPECT_TRUE(r.ok()) << r.error.full();
    } else {
        EXPECT_EQ(r.status, Script::RunResult::Status::Failed);
        EXPECT_EQ(r.error.full(), want.error);
    }
    EXPECT_EQ(host.lines, want.output);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Corpus, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             // Test names may contain only letters, digits and underscores, so a
                             // stem like "if-else" becomes "if_else".
                             std::string n = info.param.stem().string();
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return n;
                         });

}  // namespace
