#pragma once
// The exit status of ornitrax-cli, which scripts around it rely on.

namespace Cli {

enum ExitCode {
    kExitFinished = 0,        // the search finished (the e-mail counter's stop counts as finished)
    kExitError = 1,           // a command failed; its message went to standard error
    kExitUsage = 2,           // the command line was wrong; the culprit went to standard error
    kExitUnfinished = 3,      // the search ended unfinished: stop, timer, lost address, output gone
    kExitNothingFetched = 4,  // the search ended without one page fetched (start page failed)
    kExitDataDirBusy = 5,     // the data directory is locked by another search or not writable
};

}  // namespace Cli
