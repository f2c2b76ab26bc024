#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: a quiet log, a private writable directory, and a check that
// turns a broken promise of the code under test into a crash libFuzzer reports.

namespace fuzz {

// FuzzSupport.cpp defines `LLVMFuzzerInitialize`: once per process, log lines are dropped (a bad
// input logs its reason on every run) and the engine's writable path becomes a fresh directory of
// this process, removed at exit; then `setUpTarget` runs.

/// What a target sets up once after that; nothing unless the target defines it (a weak default).
void setUpTarget();

/// The private writable directory, ending in "/".
[[nodiscard]] const std::string& writableDirectory();

/// The input as text, bytes as they are (NULs included).
[[nodiscard]] inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Writes `bytes` as `name` in the writable directory and returns its full path; aborts when that fails.
std::string writeFile(const std::string& name, std::string_view bytes);

/// Aborts with `what` on stderr when `condition` is false: a property the code under test promises.
void check(bool condition, const char* what);

} // namespace fuzz
