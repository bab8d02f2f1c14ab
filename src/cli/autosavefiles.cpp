#include "autosavefiles.h"

#include <QDateTime>
#include <system_error>

#include "cli/shellquote.h"
#include "cli/terminalowner.h"

namespace Cli {
namespace fs = std::filesystem;
namespace {

std::string quoted(const fs::path& path) {
    return shellQuoted(path.string());
}

}  // namespace

void keepEarlierAutosave(TerminalOwner& owner, const fs::path& autosave, const fs::path& opening) {
    std::error_code ec;
    if (!fs::exists(autosave, ec) || (!opening.empty() && fs::equivalent(autosave, opening, ec)))
        return;
    const fs::path dir = autosave.parent_path();
    const std::string stamp =
        QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    fs::path kept = dir / ("autosaved-" + stamp + ".swj");
    for (int n = 2; fs::exists(kept, ec); ++n)
        kept = dir / ("autosaved-" + stamp + "-" + std::to_string(n) + ".swj");
    fs::rename(autosave, kept);
    owner.note("ornitrax-cli: an earlier unfinished search was kept as " + quoted(kept) +
               "; resume it with: ornitrax-cli resume " + quoted(kept));
}

void settleAutosave(TerminalOwner& owner, const fs::path& autosave, const Options& options,
                    bool finished) {
    std::error_code ec;
    if (!fs::exists(autosave, ec))
        return;
    if (options.jobOut || (finished && options.saveList)) {
        fs::remove(autosave, ec);
        return;
    }
    if (!finished) {
        owner.note("The search is unfinished and kept in " + quoted(autosave) +
                   "; resume it with: ornitrax-cli resume " + quoted(autosave));
        return;
    }
    const fs::path kept = autosave.parent_path() / kFinishedSearchFile;
    fs::rename(autosave, kept);  // replaces the finished search before
    owner.note("The finished search is kept in " + quoted(kept) +
               "; save its list with: ornitrax-cli export " + quoted(kept) + " --save-list FILE");
}

}  // namespace Cli
