#include "PinguiniObject.h"

#include "ToyFixture.h"

#include "LogCapture.h"
#include "PlayedSounds.h"

#include "TrackEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;

// Placeholder art (seconds): a launch, the walk-in, and the bar's cycle at the start level.
constexpr float kLaunchSeconds = 1.5f;
constexpr float kWalkInSeconds = 1.f;
constexpr float kStartBarSeconds = 1.6f;

class PinguiniObjectTest : public test::ToyFixture {
protected:
    /// The toy as the page's table places it, enabled; its first walk-in has ended.
    PinguiniObject* makeToy() {
        if (m_toy) m_toy->removeFromParent();
        m_toy = PinguiniObject::create();
        EXPECT_NE(m_toy, nullptr);
        if (!m_toy) return nullptr;
        m_page->placeToy(m_toy, 0.45f, 0.5f, 1.f, 1.f);
        advance(kWalkInSeconds + 0.1f);
        m_toy->setEnabled(true);
        (void)test::takePlayedSounds();
        return m_toy;
    }
    [[nodiscard]] spine::TrackEntry* bar() const { return m_toy->getSkeleton()->getCurrent(PinguiniObject::kBarTrack); }
    /// Holds the bar still at `seconds` of its cycle and lets it show that frame.
    void holdBarAt(float seconds) {
        bar()->setTimeScale(0.f);
        bar()->setTrackTime(seconds);
        step();
    }
    void pressButton() {
        const engine::Vec2 button = test::slotCentre(m_toy, "touch_button");
        tap(button.x, button.y);
    }
    /// Launches with the bar stopped at `fraction` of its cycle, then waits for the next penguin.
    void launchAt(float fraction) {
        holdBarAt(fraction * bar()->getAnimation().getDuration());
        pressButton();
        advance(kLaunchSeconds + kWalkInSeconds + 0.1f);
    }
    [[nodiscard]] std::string penguin() const { return playing(m_toy->getSkeleton(), PinguiniObject::kPenguinTrack); }

    PinguiniObject* m_toy = nullptr;
};

TEST_F(PinguiniObjectTest, BarSectorsDecideTheLaunch) {
    // Sixteen sectors of 0.1 s on the start level's 1.6 s bar, each checked just inside both edges.
    // The variant draws are 0: too weak slides with "pingu_1", too strong with "pingu_5".
    const char* expected[PinguiniObject::kSectors] = {"pingu_1", "pingu_1", "pingu_1", "pingu_4", "pingu_4", "pingu_5",
                                                      "pingu_5", "pingu_5", "pingu_5", "pingu_5", "pingu_5", "pingu_4",
                                                      "pingu_4", "pingu_1", "pingu_1", "pingu_1"};
    const float width = kStartBarSeconds / PinguiniObject::kSectors;
    for (int sector = 0; sector < PinguiniObject::kSectors; ++sector) {
        for (float t : {sector * width + 0.001f, (sector + 1) * width - 0.001f}) {
            SCOPED_TRACE("sector " + std::to_string(sector) + " at " + std::to_string(t) + " s");
            ASSERT_NE(makeToy(), nullptr);
            ASSERT_EQ(bar()->getAnimation().getName(), "barra_lv2");
            holdBarAt(t);
            pressButton();
            EXPECT_EQ(penguin(), expected[sector]);
            EXPECT_TRUE(m_toy->isPenguinOnItsWay());
        }
    }
}

TEST_F(PinguiniObjectTest, SectorReadingStaysInsideTheTable) {
    struct Row {
        float time, end, duration;
        int sector;
    };
    const Row rows[] = {
        {-1.f, 1.6f, 1.6f, 0},     // before the bar's first frame
        {1.6f, 1.6f, 1.6f, 15},    // at the very end of the cycle
        {4.05f, 1.6f, 1.6f, 8},    // two cycles past: 0.85 s into the third
        {0.5f, 0.f, 0.f, -1},      // no length: refused
        {0.5f, 1.6f, 0.f, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PinguiniObject::barSector(row.time, row.end, row.duration), row.sector) << row.time;
    }
}

TEST_F(PinguiniObjectTest, BarWithoutLengthRefusesTheLaunch) {
    ASSERT_NE(makeToy(), nullptr);
    m_toy->getSkeleton()->setEmptyAnimation(PinguiniObject::kBarTrack, 0.f);
    step();
    test::LogCapture log;
    pressButton();
    pressButton();
    EXPECT_FALSE(m_toy->isPenguinOnItsWay());
    EXPECT_EQ(penguin(), "pingu_breath");
    EXPECT_EQ(log.warnings(), 1) << "logged once";
    EXPECT_TRUE(test::takePlayedSounds().empty());
}

TEST_F(PinguiniObjectTest, PairsOfRightLaunchesRaiseTheLevelAndMissesLowerIt) {
    struct Row {
        const char* launches;   // W too weak, R right, S too strong
        int level;
        int successes;
    };
    const Row rows[] = {
        {"R", 2, 1}, {"RR", 3, 0}, {"RRR", 3, 1}, {"RW", 1, 0}, {"RS", 1, 0},
        {"RRRRRRRR", 4, 0},   // capped at 4
        {"WWW", 0, 0},        // capped at 0
        {"SSRR", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.launches);
        ASSERT_NE(makeToy(), nullptr);
        for (const char* launch = row.launches; *launch; ++launch) {
            launchAt(*launch == 'R' ? 0.22f : *launch == 'S' ? 0.5f : 0.05f);
        }
        EXPECT_EQ(m_toy->getLevel(), row.level);
        EXPECT_EQ(m_toy->getSuccesses(), row.successes);
        // The next penguin's bar swings at the new level's speed.
        EXPECT_EQ(bar()->getAnimation().getName(), "barra_lv" + std::to_string(row.level));
        EXPECT_EQ(bar()->getTimeScale(), 1.f);
    }
}

TEST_F(PinguiniObjectTest, PressesWhileAPenguinIsOnItsWayDoNothing) {
    ASSERT_NE(makeToy(), nullptr);
    holdBarAt(0.35f);
    bar()->setTimeScale(1.f);
    pressButton();
    ASSERT_EQ(penguin(), "pingu_4");
    spine::TrackEntry* frozen = bar();
    EXPECT_EQ(frozen->getTimeScale(), 0.f);
    const float shown = frozen->getAnimationLast();

    pressButton();   // sliding
    EXPECT_EQ(penguin(), "pingu_4");
    advance(kLaunchSeconds);
    ASSERT_EQ(penguin(), "pingu_walkin");
    pressButton();   // walking in
    EXPECT_EQ(penguin(), "pingu_walkin");
    EXPECT_EQ(bar(), frozen);
    EXPECT_EQ(bar()->getAnimationLast(), shown) << "the bar stays frozen until the walk-in ends";
    EXPECT_EQ(m_toy->getSuccesses(), 1) << "only the first press counted";

    advance(kWalkInSeconds);
    EXPECT_FALSE(m_toy->isPenguinOnItsWay());
    EXPECT_EQ(penguin(), "pingu_breath");
    EXPECT_NE(bar(), frozen);
    EXPECT_EQ(bar()->getTimeScale(), 1.f);
}

TEST_F(PinguiniObjectTest, SoundsOfALaunch) {
    struct Row {
        float fraction;
        std::vector<int> draws;   // slide, variant of the slide, art's event variant, landing, walk-in
        Sounds sounds;
    };
    const int low = randForUnit(0.25);
    const int high = randForUnit(0.75);
    const Row rows[] = {
        {0.05f, {high, 2, 1, 3, low},
         {"pinguini_slide_long.mp3", "pinguini_fail_low_2.mp3", "pinguini_fall_4.mp3", "pinguini_walk.mp3",
          "pinguini_entrata.mp3"}},
        {0.22f, {low, 2, high},
         {"pinnguini_slide.mp3", "pinguini_success_3.mp3", "pinguini_walk.mp3", "trenino_passenger_look.mp3"}},
        {0.5f, {low, 1, 4, 1, low},
         {"pinnguini_slide.mp3", "pinguini_fail_high_5.mp3", "pinguini_crash_2.mp3", "pinguini_walk.mp3",
          "pinguini_entrata.mp3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fraction);
        ASSERT_NE(makeToy(), nullptr);
        for (int draw : row.draws) scriptRand({draw});
        launchAt(row.fraction);
        EXPECT_EQ(test::takePlayedSounds(), row.sounds);
        EXPECT_EQ(randLeft(), 0u);
    }
}

TEST_F(PinguiniObjectTest, ArtSoundsStaySilentWhileDisabled) {
    auto* toy = PinguiniObject::create();
    ASSERT_NE(toy, nullptr);
    m_page->placeToy(toy, 0.45f, 0.5f, 1.f, 1.f);
    advance(kWalkInSeconds);   // the walk-in's step sound falls in here
    EXPECT_TRUE(test::takePlayedSounds().empty());
    const engine::Vec2 button = test::slotCentre(toy, "touch_button");
    tap(button.x, button.y);
    EXPECT_EQ(playing(toy->getSkeleton(), PinguiniObject::kPenguinTrack), "pingu_breath") << "a disabled toy claims no touch";

    toy->setEnabled(true);
    toy->getSkeleton()->setAnimation(PinguiniObject::kPenguinTrack, "pingu_walkin", false);
    advance(kWalkInSeconds);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"pinguini_walk.mp3"});
}

} // namespace
