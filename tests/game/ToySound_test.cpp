/*
 * Checks how a toy event's sound value becomes the file that plays, and how a number is put into a
 * template. Each row plays one value and takes the record of what played, so no row sees the
 * sounds of another.
 */
#include "ToySound.h"

#include "HostFixture.h"
#include "PlayedSounds.h"

#include "Random.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

class ToySoundTest : public test::HostFixture {};

// The third number is where the variants start, and 1 applies when it is left out.
constexpr std::array<SoundTemplate, 2> kSounds{{{"robot_punch_%d.mp3", 9}, {"astronave_laser_shoot_%d.mp3", 5, 0}}};

TEST_F(ToySoundTest, TemplatesPlayAVariantAndOtherNamesPlayAsTheyAre) {
    // A draw of 13 exceeds both counts, so the results show the wrap-around.
    engine::Random::setRandFunction([] { return 13; });
    struct Row {
        std::string value;
        std::vector<std::string> played;
    };
    const std::vector<Row> rows = {
        {"robot_punch_%d.mp3", {"robot_punch_5.mp3"}},                   // 1 + 13 mod 9
        {"astronave_laser_shoot_%d.mp3", {"astronave_laser_shoot_3.mp3"}}, // 0 + 13 mod 5
        {"camion_siren_loop.mp3", {"camion_siren_loop.mp3"}},             // no template: as it stands
        {"", {}},
        {"../secret.mp3", {}},
        {"sounds/other.mp3", {}},
        {"a\\b.mp3", {}},
        {".hidden.mp3", {}},
    };
    for (const Row& row : rows) {
        playToyEventSound(row.value, kSounds);
        EXPECT_EQ(test::takePlayedSounds(), row.played) << row.value;
    }
}

TEST(SoundVariantTest, ReplacesTheFirstMarkerAsText) {
    EXPECT_EQ(formatSoundVariant("fire%d_off", 2), "fire2_off");
    // Only %d is replaced, so %s stays as plain text.
    EXPECT_EQ(formatSoundVariant("100%s_%d", 7), "100%s_7");
    EXPECT_EQ(formatSoundVariant("plain.mp3", 7), "plain.mp3");
}

} // namespace
