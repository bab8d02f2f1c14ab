#pragma once
// The e-mail finder: cuts address candidates out of page text around each "@".
// Called by the page scan for text tokens and mailto targets.

#include <functional>
#include <string>
#include <string_view>

#include "text/sequencialstringlist.h"

namespace Text {

// Called with each candidate as it is found (the script's OnDomain hook while a script
// runs); may be empty.
using CandidateHook = std::function<void(const std::string& candidate)>;

// Appends every candidate of `text` to `emails`: the longest run of local-part
// characters before each "@", the "@", and the longest run of domain characters after
// it, in lower case, trimmed, at most 255 characters. `smartFixer` widens both
// character classes by the accented letters that SmartFix can repair. When the walk
// back stops at a mark or high byte that itself follows a letter, digit or high byte
// ("o'brien@", "ren\xC3\xA9e@"), the candidate would be only the tail of an address
// and is skipped.
void FindEmails(std::string_view text, bool smartFixer, TSequencialStringList& emails,
                const CandidateHook& onCandidate = {});

// The two character classes, exposed for the validator and tests.
bool isLocalPartChar(unsigned char c, bool smartFixer);
bool isDomainChar(unsigned char c, bool smartFixer);

}  // namespace Text
