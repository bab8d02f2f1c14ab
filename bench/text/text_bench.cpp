// Throughput of the text filters a crawl runs on every page: the e-mail finder over a
// large text, the expression filter with its tokenizing, and wildcard matching.

#include <benchmark/benchmark.h>

#include <string>

#include "text/descendantparser.h"
#include "text/emailfinder.h"
#include "text/wildmatcher.h"

namespace {

// About `bytes` of prose with an address every few hundred bytes.
std::string textWithAddresses(size_t bytes) {
    static const char* words[] = {"the",     "quick", "brown", "fox",  "jumps", "over",
                                  "lazy",    "dog",   "shoes", "mail", "page",  "leather",
                                  "contact", "us",    "for",   "more", "news",  "e-mail"};
    std::string text;
    size_t n = 0;
    while (text.size() < bytes) {
        if (n % 50 == 49) {
            text += "jo.doe" + std::to_string(n) + "@example" + std::to_string(n % 7) + ".com ";
        } else {
            text += words[n % (sizeof(words) / sizeof(*words))];
            text += n % 13 == 0 ? ".\n" : " ";
        }
        ++n;
    }
    return text;
}

void BM_FindEmails(benchmark::State& state) {
    const std::string text = textWithAddresses(1 << 20);
    for (auto _ : state) {
        Text::TSequencialStringList emails;
        Text::FindEmails(text, true, emails);
        benchmark::DoNotOptimize(emails.Text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindEmails)->Unit(benchmark::kMillisecond);

// A 5,000-word page with its entities decoded, tokenized and evaluated, as per page.
void BM_ExpressionOnPage(benchmark::State& state) {
    std::string page;
    for (int i = 0; i < 5000; ++i) {
        page += "word" + std::to_string(i % 1500) + (i % 10 == 0 ? " caf&eacute; " : " ");
    }
    Text::TDescendantParser parser;
    const std::string expression = "word12* AND (leather OR word99) NOT cheap OR caf\xE9 w?rd7";
    parser.Compile(expression);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Text::ExpressionMatchLevel(parser, expression, page, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ExpressionOnPage)->Unit(benchmark::kMicrosecond);

void BM_MatchesMask(benchmark::State& state) {
    const std::string url = "http://www.example.com/catalogue/shoes/leather/index.html?page=12";
    const char* patterns[] = {"*example.com/*", "*/shoes/*leather*", "*.zip", "http://*.org/*",
                              "*?page=1?"};
    for (auto _ : state) {
        for (const char* p : patterns)
            benchmark::DoNotOptimize(Text::MatchesMask(p, url));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5));
}
BENCHMARK(BM_MatchesMask);

// The worst case of the single-star walk: a long text that nearly matches many stars.
void BM_MatchesMaskBacktracking(benchmark::State& state) {
    const std::string text(4096, 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Text::MatchesMask("*a*a*a*a*a*a*a*a*b", text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MatchesMaskBacktracking);

}  // namespace
