// The pimbora command's sessions: the built program run as a child process, offline, each run with
// its own data directory.
#include "ProgramRun.h"
#include "TemporaryDirectory.h"

#include "FileUtils.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::ProgramOptions;
using test::ProgramRun;
using test::runProgram;

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

ProgramOptions withEnvironment(std::vector<std::string> environment) {
    ProgramOptions options;
    options.environment = std::move(environment);
    return options;
}

/// The text after `prefix` on the first line that starts with it; empty when none does.
std::string lineAfter(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return {};
}

class PimboraSession : public ::testing::Test {
protected:
    /// Runs pimbora with `arguments` and a fresh data directory, without a display; expects a clean exit.
    ProgramRun run(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = test::environmentWith(kNoDisplay)) {
        const test::TemporaryDirectory data;
        std::vector<std::string> command = {PIMBORA_COMMAND, "--data", data.path()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ProgramRun result = runProgram(command, withEnvironment(environment));
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        return result;
    }
    [[nodiscard]] static std::string checksumOf(const ProgramRun& result) {
        return lineAfter(result.output, "pimbora: checksum ");
    }

    test::TemporaryDirectory m_files;
    std::string tapsFile() {
        const std::string path = m_files.path() + "taps.txt";
        std::ofstream(path) << "# time x y\n0.5 100 100\n1.0 160 90\n1.5 20 170\n2.0 300 10\n";
        return path;
    }
};

TEST_F(PimboraSession, TheSameSeedAndTapsGiveTheSameChecksumAndEveryWindowSizeRuns) {
    const std::vector<std::string> common = {"--seed", "7", "--taps", tapsFile(), "--seconds", "3", "--checksum"};
    auto at = [&](const char* size) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), {"--size", size});
        return run(arguments);
    };
    const std::string first = checksumOf(at("320x180"));
    ASSERT_EQ(first.size(), 16u) << "no checksum line";
    EXPECT_EQ(checksumOf(at("320x180")), first);
    const ProgramRun portrait = at("180x320");
    EXPECT_NE(lineAfter(portrait.output, "pimbora: ran "), "");
    const std::string other = checksumOf(portrait);
    ASSERT_EQ(other.size(), 16u);
    EXPECT_NE(other, first) << "the frames drawn are part of the checksum";
}

TEST_F(PimboraSession, WindowWithoutADisplayRunsHeadlessAndAWindowDrawsWhatTheHeadlessRunDraws) {
    const std::vector<std::string> arguments = {"--window", "--seconds", "0.5", "--size", "160x90", "--checksum"};
    const ProgramRun headless = run(arguments);
    EXPECT_NE(lineAfter(headless.output, "pimbora: no window: "), "") << headless.output;
    EXPECT_NE(headless.output.find("running headless"), std::string::npos);

    // SDL's dummy video driver opens a window nothing shows: the whole windowed path without a screen.
    const ProgramRun windowed = run(arguments, test::environmentWith(kNoDisplay, {"SDL_VIDEODRIVER=dummy"}));
    EXPECT_EQ(lineAfter(windowed.output, "pimbora: no window: "), "") << windowed.output;
    EXPECT_EQ(lineAfter(windowed.output, "pimbora: ran "), lineAfter(headless.output, "pimbora: ran "));
    EXPECT_EQ(checksumOf(windowed), checksumOf(headless));
}

// Under the sanitizer build a report ends the program with a failing exit code, which `run` checks.
TEST_F(PimboraSession, TheMonkeyPlaysWithoutCrashAndLeavesASettingsFileThatLoads) {
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(seed);
        const test::TemporaryDirectory data;
        const ProgramRun result = runProgram({PIMBORA_COMMAND, "--data", data.path(), "--seed", seed, "--monkey", "1000",
                                              "--size", "320x180"},
                                             withEnvironment(test::environmentWith(kNoDisplay)));
        ASSERT_TRUE(result.started);
        ASSERT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        // Every event sent, over as many launches as the exit question's "yes" made necessary.
        EXPECT_EQ(lineAfter(result.output, "pimbora: monkey sent ").substr(0, 13), "1000 of 1000 ") << result.output;
        const std::filesystem::path settings = std::filesystem::path(data.path()) / engine::UserDefault::kFileName;
        std::map<std::string, std::string> values;
        EXPECT_TRUE(engine::UserDefault::decode(engine::FileUtils::getInstance().getStringFromFile(settings.string()), values));
        EXPECT_FALSE(values.empty()) << "the game's launch bookkeeping is in it";
    }
}

TEST_F(PimboraSession, AMonkeyRunRepeatsExactlyFromItsSeed) {
    const std::vector<std::string> arguments = {"--seed", "11", "--monkey", "200", "--size", "160x90", "--checksum"};
    const ProgramRun first = run(arguments);
    const ProgramRun second = run(arguments);
    EXPECT_EQ(lineAfter(first.output, "pimbora: monkey sent "), "200 of 200" + lineAfter(first.output, "pimbora: monkey sent 200 of 200"));
    EXPECT_EQ(checksumOf(second), checksumOf(first));
    EXPECT_EQ(lineAfter(second.output, "pimbora: monkey sent "), lineAfter(first.output, "pimbora: monkey sent "));
}

TEST_F(PimboraSession, OptionsAreCheckedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message; // the first line on stderr
    };
    const Case cases[] = {
        {{"--nonsense"}, "pimbora: unknown option --nonsense"},
        {{"--seconds", "1", "--nonsense"}, "pimbora: unknown option --nonsense"},
        {{"--monkey"}, "pimbora: --monkey needs a value"},
        {{"--monkey", "-1"}, "pimbora: bad value for --monkey: -1"},
        {{"--window", "--size", "0x5"}, "pimbora: bad value for --size: 0x5"},
    };
    ProgramOptions options;
    options.captureErrors = true;
    for (const Case& c : cases) {
        std::vector<std::string> command = {PIMBORA_COMMAND};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun result = runProgram(command, options);
        EXPECT_EQ(result.exitStatus, 2) << c.message;
        EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')), c.message);
        EXPECT_EQ(result.output, "") << c.message;
    }
}

} // namespace

// Nineteen eggs in a row at 1280 × 720: the boy chosen, each egg tapped until it opens, the toy left
// to come out, then "next". Every toy comes out once, and none is missing from the toy table.
TEST_F(PimboraSession, NineteenEggsBringNineteenDistinctToys) {
    const std::string path = m_files.path() + "eggs.txt";
    {
        std::ofstream taps(path);
        double t = 8.0;
        taps << t << " 363.5 181\n";                              // the boy, once the choice is offered
        t += 4.0;
        for (int egg = 0; egg < 19; ++egg) {
            for (int i = 0; i < 12; ++i) taps << t + 0.6 * i << " 657.7 286.6\n";   // the egg, until it opens
            t += 0.6 * 12 + 3.0;
            taps << t << " 1226 666\n";                           // next
            t += 3.0;
        }
    }
    const ProgramRun result = run({"--seed", "1", "--taps", path, "--seconds", "262"});
    std::set<std::string> toys;
    int errors = 0;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ANALYTICS screen: Pimbora_", 0) == 0) toys.insert(line.substr(26));
        if (line.rfind("ANALYTICS event: Error", 0) == 0) ++errors;
    }
    EXPECT_EQ(toys.size(), 19u) << result.output.substr(0, 4000);
    EXPECT_EQ(errors, 0);
}
