// Job files: saving and loading a job whose visited table holds 200,000 URLs, and the
// block compression on repetitive data, where the stage-2 chain walk could go quadratic.
// Reported: bytes/s of the uncompressed data in both directions, and the archive's size
// as a share of the data ("ratio").

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "store/archivereader.h"
#include "store/archivewriter.h"
#include "store/compression.h"
#include "store/tzdbf.h"

namespace {
namespace fs = std::filesystem;

// Records written to the visited table; each URL is split across two 100-character fields.
constexpr int kUrls = 200000;

// Removed when the benchmark ends: the tables and archives take a few hundred MB.
struct ScratchDir {
    fs::path path;
    // mkdtemp replaces the XXXXXX in the buffer itself, which is why the string's data() is passed
    // and the path is read back from its return value.
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "job-bench-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path, ec);
    }
};

fs::path scratchDir() {
    // One directory, made on first use, shared by every benchmark here and removed at program
    // exit.
    static const ScratchDir dir;
    return dir.path;
}

// A crawl-like visited table: a few hundred sites, paths of varied length, statuses.
std::string crawlUrl(std::mt19937& rng, int i) {
    static const char* const kWords[] = {"news",  "about",   "contact", "products", "team",
                                         "index", "archive", "2004",    "press",    "support"};
    std::string url = "http://www.site" + std::to_string(rng() % 400) + ".example.com/";
    for (unsigned depth = rng() % 4; depth > 0; --depth)
        url += std::string(kWords[rng() % 10]) + "/";
    url += "page" + std::to_string(i) + ".html";
    if (rng() % 20 == 0)
        url += "?id=" + std::to_string(rng()) + "&ref=" + std::string(120, 'x');
    // Cut to 200 characters so the URL fits the two 100-character fields; only the one-in-twenty
    // URLs with the 120-character query can reach that length.
    return url.substr(0, 200);
}

const fs::path& visitedJob() {
    // Built once by the immediately called lambda; the seed 42 makes the table the same on every
    // run.
    static const fs::path dir = [] {
        const fs::path work = scratchDir() / "smp1";
        fs::create_directories(work);
        Store::TTzDbf table(
            {.DbfFileName = (work / "visitadas.dbf").string(),
             .DbfFields = {"url,C,100,0", "url2,C,100,0", "status,C,1,0", "size,N,7,0", "qte,N,6,0",
                           "tempo,N,6,0", "foreignlvl,N,6,0", "level,N,6,0", "matchlevel,N,6,0",
                           "text,M,10,0"},
             .IndexList = {"1,visitadas.ntx,url", "2,visitadas2.ntx,url2"},
             .HideDeletedRecs = true});
        table.open();
        std::mt19937 rng(42);
        for (int i = 0; i < kUrls; ++i) {
            const std::string url = crawlUrl(rng, i);
            table.insert();
            table.setFieldAsString("url", url.substr(0, 100));
            // A 150-character URL becomes 100 characters in url and 50 in url2; the cut to 200
            // keeps url2 within its 100.
            table.setFieldAsString("url2", url.size() > 100 ? url.substr(100) : "");
            table.setFieldAsString("status", std::to_string(1 + rng() % 3));
            table.setFieldAsInteger("size", rng() % 200000);
            table.setFieldAsInteger("qte", rng() % 5);
            table.setFieldAsInteger("tempo", rng() % 30);
            table.setFieldAsInteger("level", 1 + rng() % 6);
            table.setFieldAsInteger("foreignlvl", rng() % 3);
            table.post();
        }
        table.close();
        return work;
    }();
    return dir;
}

// Adds the sizes of the regular files directly in the directory, without descending, as the
// uncompressed data size.
std::uint64_t directoryBytes(const fs::path& dir) {
    std::uint64_t total = 0;
    for (const auto& e : fs::directory_iterator(dir))
        total += e.is_regular_file() ? e.file_size() : 0;
    return total;
}

void BM_SaveJob(benchmark::State& state) {
    const fs::path& work = visitedJob();
    const fs::path archive = scratchDir() / "job.swj";
    // The same archive path is overwritten each iteration, so the ratio below comes from the last
    // write.
    for (auto _ : state)
        Store::writeArchive(archive, work);
    const auto bytes = directoryBytes(work);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["ratio"] =
        static_cast<double>(fs::file_size(archive)) / static_cast<double>(bytes);
}

void BM_LoadJob(benchmark::State& state) {
    const fs::path& work = visitedJob();
    const fs::path archive = scratchDir() / "load.swj";
    // Written once outside the loop so only restoring is timed.
    Store::writeArchive(archive, work);
    const fs::path target = scratchDir() / "smp2";
    for (auto _ : state) {
        // Clearing and recreating the target is left out of the timing so each restore starts from
        // an empty directory.
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directory(target);
        state.ResumeTiming();
        if (!Store::restoreArchive(archive, target).ok())
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * directoryBytes(work)));
}

// Repetitive pieces: identical table records, a two-letter alphabet and a short period.
Store::Bytes repetitivePiece(int kind) {
    // Kind 0 repeats one table record, kind 1 is a random a/b stream, any other kind cycles
    // through seven letters; the loop can overshoot, so the piece is cut back to exactly 4096
    // bytes.
    Store::Bytes piece;
    // Fixed seed, so kind 1 gives the same piece on every call.
    std::mt19937 rng(7);
    while (piece.size() < 4096) {
        switch (kind) {
            case 0: {
                const std::string rec = " http://www.example.com/" + std::string(76, ' ') +
                                        std::string(100, ' ') +
                                        "1  2048     0     0     0     1     0";
                piece.insert(piece.end(), rec.begin(), rec.end());
                break;
            }
            case 1:
                piece.push_back(rng() % 2 ? 'a' : 'b');
                break;
            default:
                piece.push_back(static_cast<std::uint8_t>("abcdefg"[piece.size() % 7]));
        }
    }
    piece.resize(4096);
    return piece;
}

// Compressing N identical pieces must take N times as long as one.
void BM_CompressRepetitive(benchmark::State& state) {
    const Store::Bytes piece = repetitivePiece(static_cast<int>(state.range(0)));
    std::size_t packedSize = 0;
    for (auto _ : state) {
        const auto packed = Store::compressPiece(piece);
        // When compressPiece gives no result the piece counts at its own size, a ratio of 1.
        packedSize = packed ? packed->size() : piece.size();
        benchmark::DoNotOptimize(packedSize);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.size()));
    state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(piece.size());
}

// A whole file of repetitive records, growing: time per byte should stay flat.
void BM_SaveRepetitiveFile(benchmark::State& state) {
    // One directory per size, so files of different sizes do not overwrite each other.
    const fs::path dir = scratchDir() / ("rep" + std::to_string(state.range(0)));
    fs::create_directories(dir);
    const Store::Bytes piece = repetitivePiece(0);
    {
        // The file is range(0) copies of the record piece: 256 copies make 1 MiB, 4096 copies make
        // 16 MiB.
        std::FILE* f = std::fopen((dir / "visitadas.dbf").c_str(), "wb");
        for (int64_t i = 0; i < state.range(0); ++i)
            std::fwrite(piece.data(), 1, piece.size(), f);
        std::fclose(f);
    }
    const fs::path archive = scratchDir() / "rep.swj";
    for (auto _ : state)
        Store::writeArchive(archive, dir);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0) * 4096));
}

}  // namespace

BENCHMARK(BM_SaveJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJob)->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs kinds 0, 1 and 2 of repetitivePiece.
BENCHMARK(BM_CompressRepetitive)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// Multiplier 4 from 256 to 4096 gives files of 256, 1024 and 4096 pieces.
BENCHMARK(BM_SaveRepetitiveFile)
    ->RangeMultiplier(4)
    ->Range(256, 4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
