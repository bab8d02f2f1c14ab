/*
 * Turns a page's e-mail candidates into addresses. FixPageEmails optionally repairs each candidate
 * with SmartFix, passes it through FixSegments and may keep the unfixed form as well.
 * PageEmailToStore lower-cases and trims one address, cuts it to the field width, and returns
 * nothing when the validity, already-stored, exclude or include check rejects it.
 */
#include "text/emailpipeline.h"

#include "text/ansi.h"
#include "text/mailparser.h"
#include "text/smartfixer.h"
#include "text/wildmatcher.h"

namespace Text {
namespace {

constexpr size_t kMaxAddress = 255;  // the width of the e-mail table's field

}  // namespace

std::vector<std::string> FixPageEmails(const TSequencialStringList& emails,
                                       const TEmailFixOptions& options,
                                       const std::vector<std::string>& segmentPatterns) {
    TSequencialStringList reader = emails;  // reading moves a position; keep the caller's
    reader.Reset();
    std::vector<std::string> out;
    while (!reader.Eof()) {
        std::string candidate = reader.Next();
        // The SmartFix result replaces the candidate, so with KeepOriginalSegment the kept copy is
        // the smart-fixed text, not the raw one.
        if (options.EnableSmartFixer)
            candidate = SmartFix(candidate);
        std::string fixed = FixSegments(candidate, segmentPatterns);
        if (!fixed.empty())
            out.push_back(std::move(fixed));
        // Both the fixed and the kept form may be pushed, so one candidate can yield two entries,
        // possibly equal.
        if (options.KeepOriginalSegment && !candidate.empty())
            out.push_back(std::move(candidate));
    }
    return out;
}

std::optional<std::string> PageEmailToStore(std::string_view candidate, const TEmailFilter& filter,
                                            const StoredCheck& isStored) {
    std::string address = toLowerAnsi(Trim(candidate));
    if (address.empty())
        return std::nullopt;
    // Cut before validating: the cut address is what gets stored, so it is what must pass.
    if (address.size() > kMaxAddress)
        address.resize(kMaxAddress);
    if (filter.DiscardInvalidEmails && !TMailParser().isValid(address))
        return std::nullopt;
    // An empty isStored hook skips the already-stored check.
    if (isStored && isStored(address))
        return std::nullopt;
    if (MatchesAny(filter.DontGetList, address))
        return std::nullopt;
    // An empty GetList admits every address; a non-empty one admits only matches, and a
    // DontGetList match has already rejected the address before this.
    if (!filter.GetList.empty() && !MatchesAny(filter.GetList, address))
        return std::nullopt;
    return address;
}

}  // namespace Text
