/*
 * Checks a run checksum from outside: a local FNV-1a hashes a byte string assembled by hand, and
 * the class under test must reach the same value from its add calls. A change of record layout,
 * record order or loop flag therefore shows up as a different hash. A second test pins which frame
 * numbers count as sampled.
 */
#include "RunChecksum.h"

#include "Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// 64-bit FNV-1a written out here from its definition, to check the checksum's record layout.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Eight bytes, lowest first, whatever the host's own byte order: 15 becomes 0F followed by seven
// zero bytes.
std::string integer(std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

TEST(RunChecksum, IsFnv1aOverTheDocumentedRecordsInOrder) {
    // With no record added the value is still FNV's starting basis, so construction must not mix
    // in a byte.
    EXPECT_EQ(RunChecksum().hex(), "cbf29ce484222325");
    EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cULL); // the published test vector

    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    engine::Image picture;
    ASSERT_TRUE(picture.initWithRawData(pixels, sizeof pixels, 2, 1));
    RunChecksum checksum;
    checksum.addNotification("NOTIFY_KidEatFood");
    checksum.addSound("egg_crack.mp3", true);
    checksum.addFrame(15, picture);
    // Zero bytes are appended as chars because a literal converted to std::string would end at an
    // embedded one. After "F" come the frame number, width and height, then the pixel bytes.
    const std::string expected = std::string("NNOTIFY_KidEatFood") + '\0' + "Segg_crack.mp3" + '\0' + '\1' + "F" +
                                 integer(15) + integer(2) + integer(1) + std::string(pixels, pixels + sizeof pixels);
    EXPECT_EQ(checksum.value(), fnv1a(expected));
    EXPECT_EQ(checksum.framesAdded(), 1);

    // The same records in another order, or a sound that does not loop, give another checksum.
    RunChecksum swapped;
    swapped.addSound("egg_crack.mp3", true);
    swapped.addNotification("NOTIFY_KidEatFood");
    swapped.addFrame(15, picture);
    EXPECT_NE(swapped.value(), checksum.value());
    RunChecksum once;
    once.addNotification("NOTIFY_KidEatFood");
    once.addSound("egg_crack.mp3", false);
    once.addFrame(15, picture);
    EXPECT_NE(once.value(), checksum.value());
}

TEST(RunChecksum, SamplesEveryFifteenthFrameFromTheFirst) {
    EXPECT_TRUE(RunChecksum::isSampledFrame(0));
    EXPECT_FALSE(RunChecksum::isSampledFrame(14));
    EXPECT_TRUE(RunChecksum::isSampledFrame(15));
    EXPECT_TRUE(RunChecksum::isSampledFrame(30));
}

} // namespace
