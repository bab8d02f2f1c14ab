// The frontier at crawl scale: queue N URLs (realistic lengths, 5% over 100 characters),
// look each up plus N URLs that are not there, hand all out, then close (pack) the
// tables. Reports nanoseconds per operation for each phase, the whole run and the peak
// resident memory of the process (ru_maxrss, so run the sizes from small to large).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/dmdbf.h"

namespace {

uint64_t mix(uint64_t x) {  // splitmix64: a cheap, well-spread hash of the index
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// URL number i: a host among 5,000, then "p<i>/" (so no URL is the beginning of
// another), then path words up to a length between 35 and 100, or, for one URL in 20,
// between 101 and 250; ".html" at the end.
std::string urlOf(uint64_t i, const char* scheme = "http://www.site") {
    uint64_t h = mix(i);
    std::string url =
        scheme + std::to_string(h % 5000) + ".example.com/p" + std::to_string(i) + "/";
    const size_t length = h % 100 < 5 ? 101 + (h >> 8) % 150 : 35 + (h >> 8) % 66;
    static const char* const words[] = {"news/", "2023/",     "products/", "en/",
                                        "docs/", "category/", "archive/",  "page/"};
    for (uint64_t k = 0; url.size() + 5 < length; k >>= 3) {
        if (k < 8)
            k = h = mix(h);  // fresh random words for every URL
        url += words[k % 8];
    }
    return url + ".html";
}

double nsPer(std::chrono::steady_clock::duration d, int64_t n) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(n);
}

void BM_FrontierRun(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "frontier_bench.XXXXXX").string();
        const std::string dir = mkdtemp(pattern.data());
        Engine::FixedFrontierSettings settings;
        Engine::TdmDbf job(settings);
        job.setWorkDir(dir);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        job.OpenTables();
        for (int64_t i = 0; i < n; ++i)
            job.AddToVisit(urlOf(i), 1, 2, 0, true);
        const auto added = Clock::now();
        int64_t hits = 0;
        for (int64_t i = 0; i < n; ++i)
            hits += job.IsQueued(urlOf(i)) ? 1 : 0;
        const auto queried = Clock::now();
        int64_t falseHits = 0;
        for (int64_t i = 0; i < n; ++i)
            falseHits += job.IsQueued(urlOf(i, "http://miss")) ? 1 : 0;
        const auto missed = Clock::now();
        Engine::UrlEntry entry;
        int64_t handedOut = 0;
        while (job.pendingCount() > 0 && job.NextToVisit(entry))
            ++handedOut;
        const auto drained = Clock::now();
        job.CloseTables();
        const auto closed = Clock::now();
        std::filesystem::remove_all(dir);
        if (hits != n || falseHits != 0 || handedOut != n)
            state.SkipWithError("lookups or hand-outs disagree with what was queued");
        state.SetIterationTime(std::chrono::duration<double>(closed - start).count());
        state.counters["AddToVisit_ns"] = nsPer(added - start, n);
        state.counters["IsQueued_hit_ns"] = nsPer(queried - added, n);
        state.counters["IsQueued_miss_ns"] = nsPer(missed - queried, n);
        state.counters["NextToVisit_ns"] = nsPer(drained - missed, n);
        state.counters["CloseTables_ns"] = nsPer(closed - drained, n);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_FrontierRun)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
