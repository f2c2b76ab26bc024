/*
 * Prepares the process before the first input and gives targets their file writing and their
 * failing check. libFuzzer calls the initializer once; it silences the log, makes the temporary
 * directory and only then runs the target's own set-up, which may therefore already write files.
 * One function-local string holds the directory path for set-up, writing and removal at exit.
 */
#include "FuzzSupport.h"

#include "FileUtils.h"
#include "Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

std::string& directory() {
    static std::string path;
    return path;
}

void removeDirectory() {
    std::error_code ignored;
    if (!directory().empty()) std::filesystem::remove_all(directory(), ignored);
}

void setUpProcess() {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "pimbora-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make the writable directory");
    directory() = pattern + "/";
    // Registered after directory() has built its string, so at exit the handler runs before that
    // string is destroyed.
    std::atexit(removeDirectory);
    engine::FileUtils::getInstance().setWritablePath(directory());
}

} // namespace

__attribute__((weak)) void setUpTarget() {}

const std::string& writableDirectory() { return directory(); }

std::string writeFile(const std::string& name, std::string_view bytes) {
    const std::string path = directory() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close(), which flushes, so a write that fails late is caught too.
    check(static_cast<bool>(out), "cannot write the input file");
    return path;
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    fuzz::setUpTarget();
    return 0;
}
