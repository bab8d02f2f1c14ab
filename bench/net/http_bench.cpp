// THttpCli against the loopback test server, both on this one thread as in the program:
// 10,000 GETs one after another and 10,000 with 16 clients in flight, for 8 KB and 64 KB
// bodies. Each request gets a fresh client, freed inside its OnRequestDone, as a fetch slot
// does. Reported: requests per second (wall clock) and process CPU time per request, which
// includes the server's share.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QBuffer>
#include <memory>

#include "net/httpcli.h"
#include "support/testhttpserver.h"

namespace {

constexpr int kRequests = 10000;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Keeps `inFlight` requests running until `total` have finished.
class Load {
public:
    Load(std::string url, int total, int inFlight)
        : m_url(std::move(url)), m_left(total), m_inFlight(inFlight) {}

    void run() {
        for (int i = 0; i < m_inFlight; ++i)
            startOne();
        TestSupport::runUntil([this] { return m_running == 0; }, 600000);
    }
    int failed() const { return m_failed; }
    long long bytes() const { return m_bytes; }

private:
    void startOne() {
        if (m_left == 0)
            return;
        --m_left;
        ++m_running;
        auto* cli = new Net::THttpCli;
        auto* body = new QBuffer;
        body->open(QIODevice::WriteOnly);
        cli->URL = m_url;
        cli->RcvdStream = body;
        cli->OnRequestDone = [this, cli, body](Net::THttpRequest, std::uint16_t error) {
            if (error || cli->StatusCode() != 200)
                ++m_failed;
            m_bytes += body->size();
            delete cli;
            delete body;
            --m_running;
            startOne();
        };
        cli->GetAsync();
    }

    std::string m_url;      // what every request asks for
    int m_left;             // requests not started yet
    int m_inFlight;         // clients running at once
    int m_running = 0;      // clients running now
    int m_failed = 0;       // requests that did not end with 200
    long long m_bytes = 0;  // body bytes received
};

void BM_Get(benchmark::State& state) {
    const int bodySize = static_cast<int>(state.range(0));
    const int inFlight = static_cast<int>(state.range(1));
    TestSupport::qtApp();
    TestSupport::TestHttpServer server;
    server.setRecording(false);
    if (!server.listen()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    server.on("/page", TestSupport::Reply::ok(QByteArray(bodySize, 'x')));
    double cpu = 0;
    int failed = 0;
    for (auto _ : state) {
        Load load(server.url("/page"), kRequests, inFlight);
        const double before = processCpuSeconds();
        load.run();
        cpu += processCpuSeconds() - before;
        failed += load.failed();
        if (load.bytes() != static_cast<long long>(bodySize) * (kRequests - load.failed()))
            state.SkipWithError("short body");
    }
    const double requests =
        static_cast<double>(kRequests) * static_cast<double>(state.iterations());
    state.counters["req_per_s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_req"] = cpu / requests * 1e6;
    state.counters["failed"] = failed;
}

BENCHMARK(BM_Get)
    ->ArgNames({"body", "in_flight"})
    ->Args({8 * 1024, 1})
    ->Args({64 * 1024, 1})
    ->Args({8 * 1024, 16})
    ->Args({64 * 1024, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
