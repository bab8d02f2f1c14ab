// Page text through the whole address path: finder, repairs, store decision, validator.
// The first input byte picks the settings; the rest is the page text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/emailfinder.h"
#include "text/emailpipeline.h"
#include "text/mailparser.h"
#include "text/smartfixer.h"
#include "text/wildmatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    Text::TSequencialStringList emails;
    Text::FindEmails(text, flags & 1, emails);

    const Text::TEmailFixOptions options{(flags & 1) != 0, (flags & 2) != 0};
    const std::vector<std::string> segments{"nospam", "no*", "r?move", "*x*y*"};
    const Text::TEmailFilter filter{(flags & 4) != 0, {}, {"*.invalid", "*@*.*.*.*.*"}};
    Text::TMailParser parser;
    for (const std::string& candidate : Text::FixPageEmails(emails, options, segments)) {
        const auto stored = Text::PageEmailToStore(candidate, filter, nullptr);
        if (stored && filter.DiscardInvalidEmails && !parser.isValid(*stored))
            __builtin_trap();
        if (stored && stored->size() > 255)
            __builtin_trap();
        parser.isValid(candidate);
    }
    // The validator alone, over the raw text.
    parser.isValid(text);
    Text::SmartFix(text);
    return 0;
}
