// ornitrax-cli: the crawl engine without windows. Parses the command line and hands it
// to runCommand (clicommand.h); see `ornitrax-cli --help`.

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cliargs.h"
#include "cli/clicommand.h"
#include "cli/exitcodes.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A reader of the address stream that goes away must not kill the search mid-write:
    // the failed write stops it as Ctrl+C would, so the job is still saved.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    Cli::Options options;
    try {
        options = Cli::parseArgs(args);
    } catch (const Cli::UsageError& e) {
        std::fprintf(stderr, "ornitrax-cli: %s\nTry 'ornitrax-cli --help'.\n", e.what());
        return Cli::kExitUsage;
    }
    if (options.command == Cli::Command::Version) {
        std::fputs(Cli::versionText().c_str(), stdout);
        return Cli::kExitFinished;
    }
    if (options.command == Cli::Command::Help) {
        std::fputs(Cli::usageText().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? Cli::kExitUsage : Cli::kExitFinished;
    }
    return Cli::runCommand(options, QCoreApplication::applicationDirPath());
}
