// The expression filter on hostile input: the text before the first line feed is the
// expression, the rest the page. Both legal and illegal expressions are evaluated, as a
// stored expression that failed to compile keeps its partial program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/descendantparser.h"
#include "text/entities.h"
#include "text/tokenlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lf = input.find('\n');
    const std::string_view expression = input.substr(0, lf);
    const std::string_view page = lf == std::string_view::npos ? input : input.substr(lf + 1);

    Text::TDescendantParser parser;
    const bool legal = parser.Compile(expression);
    Text::TTokenList words;
    words.Tokenize(Text::DecodeEntities(page), Text::kExpressionDelimiters);
    const bool value = parser.Evaluate(words);
    const int level = Text::ExpressionMatchLevel(parser, expression, page, 7);
    if (level != 0 && level != 8)
        __builtin_trap();
    if (legal && !parser.Program().empty() && (level == 0) != value)
        __builtin_trap();

    // A page read as an expression of one plain term: that term is one of its words.
    Text::TDescendantParser own;
    if (own.Compile(page) && own.Program().size() == 1) {
        const std::string& term = own.Program().front().Text;
        const bool plain = term.size() <= Text::TTokenList::kMaxWord &&
                           term.find_first_of(Text::kExpressionDelimiters) == std::string::npos;
        if (plain && !own.Evaluate(words))
            __builtin_trap();
    }
    return 0;
}
