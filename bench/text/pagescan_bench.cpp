// Throughput of the page scan: a page of ordinary markup with links and addresses, and the
// shapes a hostile page could use to make a scan slow (nearly all "@", nearly all "<", one
// link as long as the page), each at three sizes so a cost that grows faster than the page
// shows up as falling MB/s.

#include <benchmark/benchmark.h>

#include <string>

#include "text/pagescan.h"

namespace {

// Ordinary markup: paragraphs, relative and absolute links, mailto links, plain addresses.
std::string markupPage(size_t size) {
    std::string page;
    for (size_t i = 0; page.size() < size; ++i) {
        const std::string n = std::to_string(i);
        page += "<p class=\"text\">Paragraph " + n + " with some words about birds and nests";
        page += ", write to Editor" + n + "@Example.org or see <a href=\"./page" + n +
                ".html#top\">page</a>.<br>\r\n";
        page += "<a href=\"http://www" + n + ".example.com/dir/../index.html\">site</a> ";
        page += "<a href=\"mailto:Info" + n + "@Example.com?subject=hi\">mail</a></p>\r\n";
    }
    page.resize(size);
    return page;
}

// Mostly "@": every "@" is a candidate of its own.
std::string atPage(size_t size) {
    std::string page;
    while (page.size() < size)
        page += "@@@@@@@@a.b@@@@@@@@@@@@@@x@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ ";
    page.resize(size);
    return page;
}

// Mostly "<": link tags whose targets are runs of "<", each one resolved and offered.
std::string ltPage(size_t size) {
    std::string page;
    while (page.size() < size) {
        page += "<a href=./<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<>";
        page += "<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<>";
    }
    page.resize(size);
    return page;
}

// One unterminated link tag as long as the page, full of "../" and "/./" to fold.
std::string longLinkPage(size_t size) {
    std::string page = "<a href=./";
    while (page.size() < size)
        page += "a/b/./../c/../../d/";
    page.resize(size);
    return page;
}

template <std::string (*Make)(size_t)>
void scan(benchmark::State& state) {
    const std::string page = Make(static_cast<size_t>(state.range(0)));
    size_t links = 0;
    Text::PageScanCallbacks callbacks;
    callbacks.isVisited = [](const std::string&) { return false; };
    callbacks.isQueued = [](const std::string&) { return false; };
    callbacks.admitLink = [&links](const std::string&) { ++links; };
    for (auto _ : state) {
        Text::PageScan result =
            Text::ScanPage(page, "http://www.example.com/dir/index.html", {}, callbacks);
        benchmark::DoNotOptimize(result.PageText.data());
    }
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}

constexpr int64_t kSizes[] = {256 << 10, 1 << 20, 4 << 20};

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(scan<markupPage>)->Name("ScanPage/markup")->Apply(sizes);
BENCHMARK(scan<atPage>)->Name("ScanPage/mostly_at")->Apply(sizes);
BENCHMARK(scan<ltPage>)->Name("ScanPage/mostly_lt")->Apply(sizes);
BENCHMARK(scan<longLinkPage>)->Name("ScanPage/one_long_link")->Apply(sizes);

}  // namespace
