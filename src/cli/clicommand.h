#pragma once
// Runs one parsed ornitrax-cli command line: sets up the settings store (with the --set
// values laid over it for this run only), the data directory and its pattern lists, the
// terminal owner and the crawl run; then crawls, resumes, exports or runs the demo, and
// at the end saves what the options ask for and decides the fate of the autosave file.
//
// Returns the exit status (exitcodes.h). Every failure is printed to standard error
// here; nothing escapes. Needs a QCoreApplication.

#include <QString>

#include "cli/cliargs.h"

namespace Cli {

// `applicationDir` is where the executable lies (the demo site is found from there).
int runCommand(const Options& options, const QString& applicationDir);

}  // namespace Cli
