#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The wall clock, replaceable in tests. Thread-safe.
class Clock {
public:
    [[nodiscard]] static std::int64_t secondsSinceEpoch();
    /// "Now" in whole minutes since the Unix epoch: seconds / 60, truncated to 32 bits.
    [[nodiscard]] static std::int32_t minutesSinceEpoch();

    static void setSecondsFunction(std::function<std::int64_t()> now);   ///< empty restores the system clock
    static void setFixedMinutesSinceEpoch(std::int32_t minutes);          ///< a clock that stands still
    static void reset();
};

} // namespace engine
