/*
 * Answers with the system time unless a replacement function is set, with one mutex guarding that
 * function.
 */
#include "Clock.h"

#include <chrono>
#include <mutex>

namespace engine {

namespace {
struct ClockState {
    std::mutex mutex;
    std::function<std::int64_t()> now;
};

ClockState& state() {
    static ClockState* s = new ClockState; // never destroyed: workers may ask at exit
    return *s;
}
} // namespace

std::int64_t Clock::secondsSinceEpoch() {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    // Runs with the mutex held, so the function must not call Clock itself or it would deadlock.
    if (s.now) return s.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int32_t Clock::minutesSinceEpoch() { return static_cast<std::int32_t>(secondsSinceEpoch() / 60); }

void Clock::setSecondsFunction(std::function<std::int64_t()> now) {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    s.now = std::move(now);
}

void Clock::setFixedMinutesSinceEpoch(std::int32_t minutes) {
    // Widened before multiplying: 40,000,000 minutes are 2,400,000,000 seconds, too many for 32
    // bits. Dividing by 60 in minutesSinceEpoch() gives the same minutes back.
    setSecondsFunction([minutes] { return static_cast<std::int64_t>(minutes) * 60; });
}

void Clock::reset() { setSecondsFunction({}); }

} // namespace engine
