/*
 * Plays the egg through its life on the table: arrival, seven taps that crack and open it, hiding,
 * and the next egg. Taps go in at window points taken from the skeleton, and time moves on by step
 * and advance. Results are read from the animation names on the egg's tracks, the owner's call
 * log, the sounds played and the haptic calls. An egg accepts taps once its arrival has ended, so
 * tests wait for that before the first touch.
 */
#include "EggObject.h"

#include "GameOwner.h"

#include "AudioEngine.h"
#include "DesktopBridge.h"
#include "FileUtils.h"
#include "PlayedSounds.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "Random.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::playing;
using Calls = std::vector<std::string>;

constexpr float kEggX = 640.f;
constexpr float kEggY = 620.f;   // the art hangs below the node: the egg sits around y = 320

class EggObjectTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::Scene* scene = runEmptyScene();
        m_owner = test::GameOwner::create();
        scene->addChild(m_owner);
        m_egg = EggObject::create();
        ASSERT_NE(m_egg, nullptr);
        m_egg->setPosition(kEggX, kEggY);
        // The selectors are wired and the egg becomes the owner's child before the first frame, so
        // calls made during the arrival already reach the log.
        m_owner->adopt(nullptr, m_egg);
        step();
    }
    void TearDown() override {
        engine::Random::reset();
        test::HostFixture::TearDown();
    }

    /// Brings the egg in and waits until it is on the table.
    void arrive() {
        m_egg->showEgg(nullptr);
        advance(2.5f);
        ASSERT_TRUE(m_egg->getTappable());
        ASSERT_FALSE(m_egg->animationsRunning());
    }
    /// A finger on the egg's upper left quarter, as the child taps it.
    void tapEgg() {
        const engine::Vec2 at = test::slotCentre(m_egg, m_egg->getSkeleton(), "egg1");
        tap(at.x, at.y);
    }
    [[nodiscard]] static std::vector<std::string> soundsPlayed() { return test::takePlayedSounds(); }
    // Counts over the bridge's whole record, which is not cleared between taps; a test that wants
    // the effect of one tap takes the difference.
    [[nodiscard]] int haptics() const {
        const auto calls = host().bridge().getCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "impactFeedBack 2"));
    }

    test::GameOwner* m_owner = nullptr;
    EggObject* m_egg = nullptr;
};

TEST_F(EggObjectTest, SevenTapsCrackOnOneTwoFourAndSixAndOpenOnTheSeventh) {
    m_egg->showEgg(nullptr);
    step(2);
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kBasketTrack), "cesto_show");
    EXPECT_TRUE(m_egg->getEggEnabled());
    advance(2.5f);
    ASSERT_TRUE(m_egg->getTappable());
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kEggInTrack), "egg_in0");
    EXPECT_EQ(m_owner->calls(), (Calls{"removeZuffeto"}));
    // Forgets the arrival's call, and the line below its sounds, so that the taps are compared
    // with empty logs.
    m_owner->clearCalls();
    (void)soundsPlayed();

    struct Row {
        int tap;
        const char* stage;   // on the crack track after the tap; null: the shake alone
        const char* crackSound;
    };
    const std::vector<Row> rows = {
        {1, "egg_rottura_0", "egg_crack_1.mp3"}, {2, "egg_rottura_1", "egg_crack_2.mp3"},
        {3, nullptr, nullptr},                   {4, "egg_rottura_2", "egg_crack_3.mp3"},
        {5, nullptr, nullptr},                   {6, "egg_rottura_3", "egg_crack_4.mp3"},
        {7, "egg_aperura", nullptr},
    };
    // Taps 3 and 5 start no new stage, and the crack track keeps the earlier one: after tap 3 it
    // still shows "egg_rottura_1".
    std::string lastStage;
    for (const Row& row : rows) {
        SCOPED_TRACE("tap " + std::to_string(row.tap));
        const int hapticsBefore = haptics();
        tapEgg();
        // The count stands at -1 when an egg arrives, so the first tap makes it 0 and the seventh
        // 6.
        EXPECT_EQ(m_egg->getTapCount(), row.tap - 1);
        EXPECT_TRUE(m_egg->animationsRunning());
        EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kShakeTrack), "scuotimento");
        if (row.stage) lastStage = row.stage;
        EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kCrackTrack), lastStage);
        // The order is part of the check: the tap, then a crack if this tap has one, then the long
        // crack. Tap 1 gives three sounds and tap 3 gives two.
        std::vector<std::string> sounds = {"egg_tap.mp3"};
        if (row.crackSound) sounds.emplace_back(row.crackSound);
        sounds.emplace_back("eggs_crack_long.mp3");
        EXPECT_EQ(soundsPlayed(), sounds);
        EXPECT_EQ(haptics() - hapticsBefore, row.crackSound ? 1 : 0);
        EXPECT_EQ(m_egg->getTappable(), row.tap < 7);
        // Lets the shake end so the next tap counts. After the seventh no time passes here,
        // because the opening is timed from that tap below.
        if (row.tap < 7) advance(0.6f);
    }

    // The opening keeps the egg busy after its shake has ended, until the opening itself ends.
    advance(0.5f);
    EXPECT_TRUE(m_egg->getEggEnabled());
    // Loading comes within 0.5 s of the last tap and showing by 1.1 s, so the owner has time to
    // prepare before the reveal.
    EXPECT_EQ(m_owner->calls(), (Calls{"loadZuffeto"}));
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"pong.mp3"})) << "the art's own sound event";
    advance(0.6f);
    EXPECT_EQ(m_owner->calls(), (Calls{"loadZuffeto", "showZuffeto"}));
    EXPECT_TRUE(m_egg->animationsRunning());
    m_egg->showEgg(nullptr);   // "next" while the egg opens: refused
    advance(0.6f);
    EXPECT_FALSE(m_egg->animationsRunning());
    EXPECT_FALSE(m_egg->getTappable());
    // The refused showEgg would have added "removeZuffeto" here.
    EXPECT_EQ(m_owner->calls(), (Calls{"loadZuffeto", "showZuffeto"}));
    step();
    for (int track = EggObject::kBasketTrack; track <= EggObject::kShakeTrack; ++track)
        EXPECT_EQ(playing(m_egg->getSkeleton(), track), "") << "track " << track;
    EXPECT_EQ(m_egg->getSkeleton()->findSlot("egg1")->getAttachment(), nullptr) << "the opened egg is gone";
    m_egg->hideEgg();   // an opened egg: nothing
    step();
    EXPECT_FALSE(m_egg->animationsRunning());
    EXPECT_FALSE(m_egg->getTappable());
    m_egg->showEgg(nullptr);   // "next": a new egg, without the basket
    step(2);
    // With position 0, rfind compares the start of the name alone, since the arrival's variant is
    // drawn at random.
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kEggInTrack).rfind("egg_in_dopo il primo", 0), 0u);
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kBasketTrack), "");
}

TEST_F(EggObjectTest, TapsWhileAnAnimationRunsAreIgnoredNotCounted) {
    arrive();
    (void)soundsPlayed();
    tapEgg();
    EXPECT_EQ(m_egg->getTapCount(), 0);
    EXPECT_EQ(soundsPlayed().size(), 3u);
    // Tap after tap during the stage: none counts, none sounds.
    for (int i = 0; i < 3; ++i) tapEgg();
    // Still 0, the value after the first tap: the three extra touches came during its animation.
    EXPECT_EQ(m_egg->getTapCount(), 0);
    EXPECT_TRUE(soundsPlayed().empty());
    advance(0.6f);
    // Seven counted taps are needed, not seven touches.
    for (int counted = 2; counted <= 6; ++counted) {
        tapEgg();
        tapEgg();   // lands during the animation started by the previous one
        advance(0.6f);
    }
    // The first tap gave 0 and the five passes of the loop added one each, although eleven touches
    // were made in those two places together with three more ignored ones.
    EXPECT_EQ(m_egg->getTapCount(), 5);
    EXPECT_TRUE(m_egg->getTappable());
    tapEgg();
    EXPECT_FALSE(m_egg->getTappable());
    // Cracks fall on taps 1, 2, 4 and 6, so seven counted taps give four haptics.
    EXPECT_EQ(haptics(), 4);
}

TEST_F(EggObjectTest, ArrivalBringsTheBasketOnlyAtTheFirstEggAndAfterReturningToTheTable) {
    std::vector<int> script = {2};
    // The script is never used up, so the draw is 2 each time and picks the arrival "egg_in_dopo
    // il primo2" below. The lambda refers to a local variable, so it must not be called once the
    // test body has ended; TearDown resets the source.
    engine::Random::setRandFunction([&script] { return script.empty() ? 0 : script.front(); });

    arrive();
    m_egg->showEgg(nullptr);   // already waiting: nothing
    step(2);
    EXPECT_FALSE(m_egg->animationsRunning());
    EXPECT_EQ(m_owner->calls(), (Calls{"removeZuffeto"}));

    m_egg->hideEgg();
    EXPECT_FALSE(m_egg->getTappable());
    step(2);
    EXPECT_EQ(m_egg->getSkeleton()->findSlot("egg1")->getAttachment(), nullptr);
    m_egg->hideEgg();   // already away: nothing
    EXPECT_FALSE(m_egg->animationsRunning());

    m_egg->showEgg(nullptr);
    step(2);
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kEggInTrack), "egg_in_dopo il primo2");
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kBasketTrack), "");
    m_egg->hideEgg();   // busy: nothing
    advance(1.5f);
    // The hide during the arrival was refused, otherwise the egg would not be waiting for taps
    // now.
    EXPECT_TRUE(m_egg->getTappable());
    EXPECT_EQ(m_egg->getTapCount(), -1);

    m_egg->hideEgg();
    // Marks the next arrival as a first one, which brings the basket again; that arrival then
    // clears the mark.
    m_egg->gotBackToTable();
    EXPECT_TRUE(m_egg->getFirstAtTable());
    m_egg->showEgg(nullptr);
    step(2);
    EXPECT_EQ(playing(m_egg->getSkeleton(), EggObject::kBasketTrack), "cesto_show");
    advance(2.5f);
    EXPECT_TRUE(m_egg->getTappable());
    EXPECT_FALSE(m_egg->getFirstAtTable());
    // Three arrivals were accepted, and the showEgg on a waiting egg added no call.
    EXPECT_EQ(m_owner->calls(), (Calls{"removeZuffeto", "removeZuffeto", "removeZuffeto"}));
}

// A file set up in a directory searched before the pack, under the name the egg loads.
class EggObjectArtTest : public test::HostFixture {
protected:
    void TearDown() override {
        engine::Random::reset();
        test::HostFixture::TearDown();
    }
    void searchFirst(const std::vector<std::pair<std::string, std::string>>& copies) {
        for (const auto& [from, to] : copies)
            std::filesystem::copy_file(std::string(PIMBORA_PACK_DIR) + "/" + from, m_dir.path() + "/" + to);
        // The temporary directory comes first, so a copy there wins over the pack's file of the
        // same name, and anything not copied is still found in the pack.
        host().setSearchPaths({m_dir.path() + "/", std::string(PIMBORA_PACK_DIR) + "/"});
    }
    test::TemporaryDirectory m_dir;
};

TEST_F(EggObjectArtTest, MissingSkeletonGivesNoEggAndArtWithoutItsAnimationsStillCountsTaps) {
    test::LogCapture log;
    // The pack is left out here, so the skeleton cannot be found at all.
    host().setSearchPaths({m_dir.path() + "/"});
    EXPECT_EQ(EggObject::create(), nullptr);
    EXPECT_GE(log.warnings(), 1);

    // A skeleton with none of the egg's slots, animations or events: every step counts as played.
    searchFirst({{"test_touch.skel", "eggs.skel"}, {"test_touch.atlas", "eggs.atlas"}});
    engine::Scene* scene = runEmptyScene();
    test::GameOwner* owner = test::GameOwner::create();
    scene->addChild(owner);
    EggObject* egg = EggObject::create();
    ASSERT_NE(egg, nullptr);
    owner->adopt(nullptr, egg);
    step();
    log.clear();
    egg->showEgg(nullptr);
    // No time has passed: with no animation to wait for, the arrival is complete when showEgg
    // returns.
    EXPECT_TRUE(egg->getTappable());
    EXPECT_GE(log.warnings(), 1) << "the missing animations are reported";
    // Seven presses in a row without a frame between them all count, because no animation keeps
    // the egg busy.
    for (int i = 0; i < 7; ++i) egg->eggPressed();
    step(3);
    EXPECT_FALSE(egg->getTappable());
    EXPECT_FALSE(egg->animationsRunning());
    EXPECT_TRUE(owner->calls().empty());
    egg->showEgg(nullptr);
    EXPECT_TRUE(egg->getTappable()) << "the next egg still comes";
}

} // namespace
