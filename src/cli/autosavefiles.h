#pragma once
// What becomes of "autosaved.swj" around an ornitrax-cli search. A run writes it when it
// ends; the engine deletes it when the next search is prepared. So that the data
// directory never fills up, yet no interrupted search is lost:
// - after a run the file goes when the options saved everything (--job; or --save-list
//   and the search finished);
// - a finished search is otherwise kept as "finished-search.swj", replacing the one
//   before without a word: only its list is of interest, and the note says how to export
//   it;
// - an unfinished search stays as "autosaved.swj" (the note says how to resume it), and
//   the next search moves it aside to "autosaved-<date>-<time>.swj" and names the file.

#include <filesystem>

#include "cli/cliargs.h"

namespace Cli {

class TerminalOwner;

inline constexpr char kFinishedSearchFile[] = "finished-search.swj";  // in the data directory

// Before a search: an "autosaved.swj" there (other than the job being opened) holds an
// interrupted search; it is moved aside and the new name is noted.
void keepEarlierAutosave(TerminalOwner& owner, const std::filesystem::path& autosave,
                         const std::filesystem::path& opening);

// After a run: keeps, renames or removes the autosave file as above.
void settleAutosave(TerminalOwner& owner, const std::filesystem::path& autosave,
                    const Options& options, bool finished);

}  // namespace Cli
