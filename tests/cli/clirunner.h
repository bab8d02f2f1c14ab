#pragma once
// Helpers for the end-to-end tests of ornitrax-cli: a sandbox (temporary data directory,
// TMPDIR, XDG_CONFIG_HOME and HOME, so no run touches the user's files or settings), the
// program run as a subprocess while the test's event loop keeps the loopback servers
// answering, and a reader of the tables inside a saved job file.

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dmdbf.h"

namespace CliTest {

struct CliResult {
    int exitCode = -1;      // the program's exit status; -1 when it did not exit normally
    bool timedOut = false;  // it was killed after the test's deadline
    std::string out;        // standard output (the addresses)
    std::string err;        // standard error (messages)
};

// One row of the visited table, as stored.
struct VisitedRow {
    std::string url;       // the entry as fetched
    int status = 0;        // 0 started, 1 done, 2 failed, 3 failed the expression
    int foreignLevel = 0;  // foreign level
    int level = 0;         // link depth
    int matchLevel = 0;    // match level
    bool operator==(const VisitedRow&) const = default;
};

// The tables of a job file, in physical order.
struct JobTables {
    std::vector<VisitedRow> visited;        // visitadas.dbf
    std::vector<Engine::UrlEntry> pending;  // visitar.dbf
    std::vector<std::string> emails;        // emails.dbf
    double elapsedMs = 0;                   // data.ini ElapsedTime
};

class Sandbox {
public:
    Sandbox();
    std::filesystem::path home() const;  // --home
    void setHome(const std::filesystem::path& home) { m_home = home; }
    std::filesystem::path tmp() const;  // TMPDIR of the program: its work directories
    std::filesystem::path file(const std::string& name) const;  // a file for outputs

    // Starts ornitrax-cli with these arguments and --home (not yet waited for).
    std::unique_ptr<QProcess> start(const std::vector<std::string>& args) const;
    // The same with standard output piped into a shell command (`| head -1`); the exit
    // status is ornitrax-cli's.
    std::unique_ptr<QProcess> startPipedInto(const std::vector<std::string>& args,
                                             const std::string& reader) const;
    // Runs it to the end, turning the event loop meanwhile; kills it after timeoutMs.
    CliResult run(const std::vector<std::string>& args, int timeoutMs = 60000) const;
    static CliResult wait(QProcess& process, int timeoutMs = 60000);

    // Restores a job file into a fresh directory and reads its tables.
    JobTables readJob(const std::filesystem::path& jobFile) const;

private:
    QTemporaryDir m_root;          // everything the tests and the program write
    std::filesystem::path m_home;  // --home; "home" under the root unless set
    mutable int m_jobs = 0;        // job files read so far (each gets its own directory)
};

std::string readFile(const std::filesystem::path& file);
// Lines of a text without their line ends (CR LF or LF).
std::vector<std::string> lines(const std::string& text);

}  // namespace CliTest
