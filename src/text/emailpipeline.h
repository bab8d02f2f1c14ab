#pragma once
// The per-page e-mail steps between finding and storing: repair every candidate of a
// page, then decide for each repaired one whether it is stored. The fetch slot calls
// FixPageEmails once per page and PageEmailToStore for every result, and writes the
// accepted addresses to the job's e-mail table itself.
//
// Not applied here: `IgnoreEmailsWhenExpressionIsFalse`. The caller skips
// PageEmailToStore for every candidate when the page's match level is above 0 and that
// setting is true.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/sequencialstringlist.h"

namespace Text {

struct TEmailFixOptions {
    bool EnableSmartFixer = true;      // SmartFix every candidate first
    bool KeepOriginalSegment = false;  // keep each candidate right after its fixed form
};

// The repaired candidates of a page, in order: each candidate of `emails` through
// SmartFix (when enabled) and FixSegments; an empty fixed form is dropped, and with
// KeepOriginalSegment the candidate itself (after SmartFix) follows its fixed form.
// `emails` is read from its start and left unchanged. Throws EWildCard for a wildcard
// segment pattern over 127 characters.
std::vector<std::string> FixPageEmails(const TSequencialStringList& emails,
                                       const TEmailFixOptions& options,
                                       const std::vector<std::string>& segmentPatterns);

// Answers whether an address (trimmed, lower case, at most 255 characters) is already
// in the job's e-mail table.
using StoredCheck = std::function<bool(const std::string& address)>;

struct TEmailFilter {
    bool DiscardInvalidEmails = true;      // drop what TMailParser rejects
    std::vector<std::string> GetList;      // when not empty, an address must match one
    std::vector<std::string> DontGetList;  // an address matching any is dropped
};

// The address to store for `candidate` (trimmed, lower case, cut to 255 characters), or
// nothing when it is dropped: empty, invalid after the cut
// (with DiscardInvalidEmails), already stored, matched by the don't-get list, or missed
// by a non-empty get list. Pure apart from `isStored`; throws EWildCard for a wildcard
// pattern over 127 characters.
std::optional<std::string> PageEmailToStore(std::string_view candidate, const TEmailFilter& filter,
                                            const StoredCheck& isStored);

}  // namespace Text
