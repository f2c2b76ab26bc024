/*
 * Runs six threads that each save and reload their own pictures, to show that separate Image
 * objects can encode and decode at the same time.
 */
#include "Image.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Image;

// Workers save downloaded pictures while others decode: each with its own Image, at the same time.
TEST(ImageThreadedTest, WorkersDecodeAndSaveAtTheSameTime) {
    test::TemporaryDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    constexpr int kThreads = 6;
    constexpr int kRounds = 20;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop changes it; the rest is captured by
        // reference, which holds because the threads are joined before those variables go.
        workers.emplace_back([&, t] {
            std::vector<uint8_t> px(16 * 16 * 4);
            // Shifted by the thread number, so pixels that crossed between workers would not
            // compare equal.
            for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + t);
            for (int r = 0; r < kRounds; ++r) {
                Image source;
                if (!source.initWithRawData(px.data(), px.size(), 16, 16)) ++failures;
                const std::string base = dir.path() + std::to_string(t) + "_" + std::to_string(r);
                if (!source.saveToFile(base + ".png") || !source.saveToFile(base + ".jpg")) ++failures;
                Image png;
                Image jpg;
                if (!png.initWithImageFile(base + ".png") || !jpg.initWithImageFile(base + ".jpg")) ++failures;
                // Length first, so the comparison cannot run past a short result. JPEG is lossy
                // and only has to load.
                if (png.getDataLen() != px.size() || !std::equal(px.begin(), px.end(), png.getData())) ++failures;
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
