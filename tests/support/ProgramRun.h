#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// What a child program did when run by `runProgram`.
struct ProgramRun {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1; ///< the exit code, or -1 when the program did not exit normally
    std::string output;  ///< what it wrote to stdout
    std::string errors;  ///< what it wrote to stderr, when captured (else it goes to the test's own)
};

/// How `runProgram` runs a child.
struct ProgramOptions {
    std::chrono::seconds limit{120};                       ///< killed if it runs longer
    std::optional<std::vector<std::string>> environment;   ///< "NAME=value" entries; else the test's own
    bool captureErrors = false;                            ///< collect stderr into `ProgramRun::errors`
};

/// The current environment ("NAME=value" entries) without the variables named in `unset` and with
/// the `add` entries ("NAME=value") appended.
[[nodiscard]] std::vector<std::string> environmentWith(const std::vector<std::string>& unset,
                                                       const std::vector<std::string>& add = {});

/// Runs `arguments` (the program first) and collects its stdout; killed if it outlives `limit`.
[[nodiscard]] ProgramRun runProgram(const std::vector<std::string>& arguments, std::chrono::seconds limit);
[[nodiscard]] ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options);

} // namespace test
