#pragma once
// Clock: the engine's millisecond time source. Everything that waits or times out in a
// search (fetch time-outs, the timer stop, the autosave interval, the elapsed-time clock)
// reads it, so tests can move time forward without sleeping.

#include <chrono>
#include <cstdint>

namespace Engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; monotonic, never wraps.
    virtual std::int64_t now() const = 0;
};

// The real clock: std::chrono::steady_clock.
class SteadyClock final : public Clock {
public:
    std::int64_t now() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// A clock that moves only when told to; for tests.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start = 1'000'000) : m_now(start) {}
    std::int64_t now() const override { return m_now; }
    void advance(std::int64_t ms) { m_now += ms; }

private:
    std::int64_t m_now;  // current time in milliseconds
};

// The process-wide real clock.
inline Clock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace Engine
