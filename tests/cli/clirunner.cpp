/*
 * Builds a throwaway root holding home, tmp, config, user and out folders, and starts the program
 * as a subprocess whose environment points into that root. The test waits for the subprocess while
 * its own event loop keeps turning. readJob restores a saved job file into a fresh folder and
 * reads back its visited, pending and e-mail tables in file order.
 */
#include "clirunner.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <fstream>
#include <sstream>

#include "engine/frontiersettings.h"
#include "store/jobfile.h"
#include "support/testhttpserver.h"

namespace CliTest {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
    TestSupport::qtApp();
    for (const char* dir : {"home", "tmp", "config", "user", "out"})
        fs::create_directories(fs::path(m_root.path().toStdString()) / dir);
}

fs::path Sandbox::home() const {
    return m_home.empty() ? fs::path(m_root.path().toStdString()) / "home" : m_home;
}

fs::path Sandbox::tmp() const {
    return fs::path(m_root.path().toStdString()) / "tmp";
}

fs::path Sandbox::file(const std::string& name) const {
    return fs::path(m_root.path().toStdString()) / "out" / name;
}

std::unique_ptr<QProcess> Sandbox::start(const std::vector<std::string>& args) const {
    return startPipedInto(args, {});
}

std::unique_ptr<QProcess> Sandbox::startPipedInto(const std::vector<std::string>& args,
                                                  const std::string& reader) const {
    const QString root = m_root.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The home variable is dropped so the tester's shell cannot redirect the program; every other
    // per-user location is pointed into the root.
    env.remove("ORNITRAX_HOME");
    env.insert("TMPDIR", root + "/tmp");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/user");
    env.insert("HOME", root + "/user");
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    arguments << "--home" << QString::fromStdString(home().string());
    if (reader.empty()) {
        process->start(ORNITRAX_CLI, arguments);
    } else {
        // bash receives the program path as $0 and the arguments as $@. A pipeline's status is its
        // last command's, so exit ${PIPESTATUS[0]} returns the program's status instead of the
        // reader's.
        const QString pipeline =
            "\"$0\" \"$@\" | " + QString::fromStdString(reader) + "; exit ${PIPESTATUS[0]}";
        process->start("bash", QStringList{"-c", pipeline, ORNITRAX_CLI} + arguments);
    }
    return process;
}

CliResult Sandbox::wait(QProcess& process, int timeoutMs) {
    CliResult result;
    process.waitForStarted(5000);
    // runUntil turns the event loop while polling, so loopback servers living in the test process
    // keep answering the subprocess.
    const bool ended =
        TestSupport::runUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(5000);
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    // A kill or crash leaves exitCode at -1, so a test can tell it from any real exit status.
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

CliResult Sandbox::run(const std::vector<std::string>& args, int timeoutMs) const {
    std::unique_ptr<QProcess> process = start(args);
    return wait(*process, timeoutMs);
}

JobTables Sandbox::readJob(const fs::path& jobFile) const {
    // The mutable counter gives every read, even through a const Sandbox, its own job1, job2, …
    // folder, so tables of different jobs never mix.
    const fs::path workDir =
        fs::path(m_root.path().toStdString()) / ("job" + std::to_string(++m_jobs));
    fs::create_directories(workDir);
    Store::JobInformation info;
    Store::LoadJob(workDir, info, jobFile);
    JobTables tables;
    // The "0" prefix makes an empty ElapsedTime parse as 0 instead of throwing; "1500" becomes
    // "01500", which is still 1500.
    tables.elapsedMs = std::stod("0" + info.iElapsedTime.Text());
    Engine::FixedFrontierSettings settings;
    Engine::TdmDbf dbf(settings);
    dbf.setWorkDir(workDir.string());
    dbf.OpenTables();
    dbf.forEachVisited([&tables](const Engine::VisitedRecord& v) {
        tables.visited.push_back(
            {v.url, static_cast<int>(v.status), v.foreignLevel, v.level, v.matchLevel});
    });
    Engine::UrlEntry entry;
    while (dbf.NextToVisit(entry))
        tables.pending.push_back(entry);
    dbf.forEachEmail([&tables](const std::string& email) { tables.emails.push_back(email); });
    return tables;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A CR before the LF is dropped, so "a\r\nb" gives {"a", "b"}. A last line without a line
        // end is kept, and an empty text gives no lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace CliTest
