#include "FileUtils.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::FileUtils;

// Writer i writes a body only it produces: its own letter repeated, with its index at both ends, so
// any mix of two writers or any cut is visible.
std::string bodyOf(int writer, std::size_t size) {
    std::string body(size, static_cast<char>('a' + writer));
    body.front() = body.back() = static_cast<char>('0' + writer);
    return body;
}

int writerOf(const std::string& text, std::size_t size) {
    if (text.size() != size) return -1;
    int writer = text.front() - '0';
    return text == bodyOf(writer, size) ? writer : -1;
}

TEST(FileUtilsThreaded, ConcurrentAtomicWritesLeaveOneWholeFile) {
    constexpr int kWriters = 6;
    constexpr int kRounds = 25;
    constexpr std::size_t kSize = 48 * 1024;
    test::TemporaryDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string target = dir.path() + "shared.xml";
    auto& files = FileUtils::getInstance();

    std::atomic<int> failedWrites{0};
    std::atomic<int> brokenReads{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string body = bodyOf(w, kSize);
            for (int r = 0; r < kRounds; ++r) {
                if (!files.writeStringToFile(body, target)) ++failedWrites;
            }
        });
    }
    // A reader sees either no file yet or one writer's whole body, never a mix or a part.
    std::thread reader([&] {
        while (writing.load()) {
            std::string text = files.getStringFromFile(target);
            if (!text.empty() && writerOf(text, kSize) < 0) ++brokenReads;
        }
    });
    for (auto& t : writers) t.join();
    writing = false;
    reader.join();

    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(brokenReads.load(), 0);
    EXPECT_GE(writerOf(files.getStringFromFile(target), kSize), 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"shared.xml"}); // no temporary survives
}

} // namespace
