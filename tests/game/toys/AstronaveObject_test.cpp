/*
 * Drives the spaceship toy through simulated taps and clock advances, and checks which animation
 * runs on its ship, target, laser and explosion tracks. The fixture puts a fresh toy on a test
 * page; the helpers then take it off and shoot, and the tests read back level, version, speed, hit
 * bar, sounds and the kid's expressions. Nearly everything rests on timing: a tap counts or is
 * ignored depending on which animation is still running, so the advances follow the placeholder
 * lengths below. Played sounds pile up until taken, so a test empties the list before the part it
 * wants to check.
 */
#include "AstronaveObject.h"

#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "ProgressTimer.h"
#include "Sprite.h"

#include "Bone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/astronave.json): take-off 1 s, laser 0.3 s, explosion 0.6 s;
// target paths 3 s at level 1, 2.5 s at level 2, 2 s at level 3, each with a "play_sound" at 0.5 s.
constexpr float kTakeOffSeconds = 1.0f;
// 0.6 s + 1 s is 1.6 s; the spare 0.1 s makes sure the next target has appeared, and means its
// path is already about 0.1 s in when the wait ends.
constexpr float kHitToNextTargetSeconds = 1.7f;   // the explosion, then a second

class AstronaveObjectTest : public test::ToyFixture {
protected:
    // The toy is enabled last, once it has been placed and a frame has run. In the 1280 × 720
    // window its position comes to (640, 162).
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = AstronaveObject::create();
        ASSERT_NE(m_toy, nullptr);
        // The toy table's row for a 1280 × 720 window (r ≥ 1.69): (0.5 W, 0.225 H), factors 0.65, 0.7.
        m_page->placeToy(m_toy, 0.5f, 0.225f, 0.65f, 0.7f);
        step();
        m_toy->setEnabled(true);
    }

    void tapShip() {
        const engine::Vec2 point = test::slotCentre(m_toy, "ship");
        tap(point.x, point.y);
    }
    // The slot's centre is read at the moment of the tap, because the target moves along its path.
    void tapTarget() {
        const engine::Vec2 point = test::slotCentre(m_toy, "touch_bersaglio");
        tap(point.x, point.y);
    }
    // A failed assertion here leaves just this helper, not the calling test, which then goes on
    // with a ship that isn't flying.
    void takeOff() {
        tapShip();
        advance(kTakeOffSeconds);
        ASSERT_TRUE(m_toy->isShipFlying());
    }
    /// Hits the target and waits for the next one.
    void hitAndWait() {
        // Nothing here checks that the shot landed; a miss shows up in the caller's next check of
        // path, level or hits.
        tapTarget();
        advance(kHitToNextTargetSeconds);
    }
    [[nodiscard]] std::string targetPath() const { return test::playing(m_toy->getSkeleton(), AstronaveObject::kTargetTrack); }
    [[nodiscard]] float percentage() const { return m_toy->getHitBar()->getPercentage(); }
    // The bone's local position serves as the aim: a shot moves it, an ignored touch leaves it as
    // it was.
    [[nodiscard]] engine::Vec2 cannon() const {
        const spine::Bone* bone = m_toy->getSkeleton()->findBone("cannone_bersaglio");
        return {bone->getX(), bone->getY()};
    }

    // Holds no reference of its own; SetUp points it at a new toy for each test.
    AstronaveObject* m_toy = nullptr;
};

TEST_F(AstronaveObjectTest, FirstTouchTakesOffAndTheFirstTargetIsTheEasiestWithAKidReaction) {
    (void)test::takePlayedSounds();
    tapShip();
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"astronave_ship_fly_start.mp3"});
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kShipTrack), "ship_fly");
    EXPECT_EQ(targetPath(), "hide_target");
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    advance(kTakeOffSeconds);
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kShipTrack), "ship_flyaround");
    EXPECT_EQ(targetPath(), "bersaglio_ver1_lv1");
    // A new target flies its path once; looping is kept for one that has got away.
    EXPECT_FALSE(m_toy->getSkeleton()->getCurrent(AstronaveObject::kTargetTrack)->getLoop());
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    EXPECT_EQ(test::takePlayedSounds(),
              (std::vector<std::string>{"astronave_ship_fly_loop.mp3", "astronave_target_in.mp3"}));
    // The art's sounds are the target's moves, variant rand() mod 2.
    scriptRand({1});
    // Reaches the path's sound event at 0.5 s; the scripted 1 gives 1 mod 2 = 1, hence the file
    // ending in _1.
    advance(0.5f);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"astronave_target_move_1.mp3"});
}

// Versions run 1 to 3 within a level, then the level rises. From (3, 3) a hit returns to (3, 1)
// and multiplies the speed by 1.05, up to 1.05^5 = 1.2762816: the last row follows a sixth pass
// and keeps that value.
TEST_F(AstronaveObjectTest, HitsStepTheDifficultyForwardAndTheTopLevelSpeedsUpToItsLimit) {
    struct Step {
        int level, version;
        float timeScale;
    };
    // After take-off, then after each hit.
    const Step steps[] = {
        {1, 1, 1.f},        {1, 2, 1.f},     {1, 3, 1.f},     {2, 1, 1.f},     {2, 2, 1.f},
        {2, 3, 1.f},        {3, 1, 1.f},     {3, 2, 1.f},     {3, 3, 1.f},     {3, 1, 1.05f},
        {3, 2, 1.05f},      {3, 3, 1.05f},   {3, 1, 1.1025f}, {3, 2, 1.1025f}, {3, 3, 1.1025f},
        {3, 1, 1.157625f},  {3, 2, 1.157625f}, {3, 3, 1.157625f}, {3, 1, 1.2155063f}, {3, 2, 1.2155063f},
        {3, 3, 1.2155063f}, {3, 1, 1.2762816f}, {3, 2, 1.2762816f}, {3, 3, 1.2762816f}, {3, 1, 1.2762816f},
    };
    takeOff();
    // Drops the reaction to the first target, so the count at the end matches the hits: 25 rows,
    // 24 hits.
    m_page->clearKidExpressions();
    bool first = true;
    for (const Step& s : steps) {
        if (!first) hitAndWait();
        first = false;
        SCOPED_TRACE(testing::Message() << "level " << s.level << " version " << s.version);
        EXPECT_EQ(m_toy->getLevel(), s.level);
        EXPECT_EQ(m_toy->getVersion(), s.version);
        EXPECT_FLOAT_EQ(m_toy->getTargetTimeScale(), s.timeScale);
        EXPECT_EQ(targetPath(), "bersaglio_ver" + std::to_string(s.version) + "_lv" + std::to_string(s.level));
        EXPECT_FLOAT_EQ(m_toy->getSkeleton()->getCurrent(AstronaveObject::kTargetTrack)->getTimeScale(), s.timeScale);
    }
    EXPECT_EQ(m_page->getKidExpressions().size(), std::size(steps) - 1) << "the kid reacts to each new target";
}

TEST_F(AstronaveObjectTest, TargetThatGetsAwayComesBackEasierEachLoopDownToTheEasiest) {
    takeOff();
    // Four hits from (1, 1) lead through (1, 2), (1, 3) and (2, 1) to (2, 2).
    for (int i = 0; i < 4; ++i) hitAndWait();
    ASSERT_EQ(targetPath(), "bersaglio_ver2_lv2");
    (void)test::takePlayedSounds();
    advance(2.5f);   // the level 2 path ends unhit
    EXPECT_EQ(targetPath(), "bersaglio_ver1_lv2");
    EXPECT_TRUE(m_toy->getSkeleton()->getCurrent(AstronaveObject::kTargetTrack)->getLoop());
    const std::vector<std::string> sounds = test::takePlayedSounds();
    // The list was emptied after the last hit, so both entries belong to the getaway.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "astronave_target_in.mp3"), 2);
    struct Back {
        float loopSeconds;
        const char* path;
    };
    // The seconds are the length of the path already playing, the name is the path expected after
    // it. The first entry therefore still has level 2's 2.5 s, and the repeated last ones show
    // that (1, 1) is the floor.
    const Back backs[] = {{2.5f, "bersaglio_ver3_lv1"}, {3.f, "bersaglio_ver2_lv1"}, {3.f, "bersaglio_ver1_lv1"},
                          {3.f, "bersaglio_ver1_lv1"}, {3.f, "bersaglio_ver1_lv1"}};
    for (const Back& back : backs) {
        advance(back.loopSeconds);
        EXPECT_EQ(targetPath(), back.path);
    }
    // A hit from the easiest steps forward again.
    hitAndWait();
    EXPECT_EQ(targetPath(), "bersaglio_ver2_lv1");
}

TEST_F(AstronaveObjectTest, GettingAwayResetsTheSpeed) {
    takeOff();
    for (int i = 0; i < 9; ++i) hitAndWait();   // (3, 3) passed once: 1.05
    ASSERT_FLOAT_EQ(m_toy->getTargetTimeScale(), 1.05f);
    advance(2.f);   // 2 s / 1.05 of path: gone
    // One step back from (3, 1) is the last version of the level below, (2, 3).
    EXPECT_EQ(targetPath(), "bersaglio_ver3_lv2");
    EXPECT_FLOAT_EQ(m_toy->getTargetTimeScale(), 1.f);
    EXPECT_FLOAT_EQ(m_toy->getSkeleton()->getCurrent(AstronaveObject::kTargetTrack)->getTimeScale(), 1.f);
}

TEST_F(AstronaveObjectTest, HitJustBeforeThePathEndsStillStepsForward) {
    takeOff();
    hitAndWait();
    ASSERT_EQ(targetPath(), "bersaglio_ver2_lv1");
    // With the 0.1 s already flown this stops at about 2.9 s; 0.1 s more and the target would be
    // gone before the tap.
    advance(2.8f);   // the level 1 path ends at 3 s, inside the explosion
    tapTarget();
    advance(0.4f);   // past the path's end: no getaway, so no easier target
    EXPECT_EQ(targetPath(), "bersaglio_ver2_lv1");
    EXPECT_EQ(m_toy->getVersion(), 2);
    // The rest of the wait, counted from the tap and not from the path's end.
    advance(kHitToNextTargetSeconds - 0.4f);
    EXPECT_EQ(m_toy->getLevel(), 1);
    EXPECT_EQ(m_toy->getVersion(), 3);
    EXPECT_EQ(targetPath(), "bersaglio_ver3_lv1");
    EXPECT_FALSE(m_toy->getSkeleton()->getCurrent(AstronaveObject::kTargetTrack)->getLoop());
}

TEST_F(AstronaveObjectTest, BarCountsHitsInFifthsEmptiesAfterTheFifthAndShowsTheSixth) {
    takeOff();
    ASSERT_NE(m_toy->getHitBar(), nullptr);
    for (int hit = 1; hit <= 4; ++hit) {
        tapTarget();
        advance(0.6f);
        EXPECT_FLOAT_EQ(percentage(), 20.f * hit) << hit;
        advance(kHitToNextTargetSeconds - 0.6f);
    }
    // The hit count wraps to 0 at once, while the bar still has to climb to 100: the two differ on
    // purpose until the bar empties.
    tapTarget();   // the fifth
    EXPECT_EQ(m_toy->getHits(), 0);
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kShipTrack), "ship_flyaround2");
    advance(0.6f);
    EXPECT_FLOAT_EQ(percentage(), 100.f);
    // Now 1.4 s after the hit: 0.6 s of filling and 0.8 s of the hold.
    advance(0.8f);
    EXPECT_FLOAT_EQ(percentage(), 100.f) << "held a second";
    advance(kHitToNextTargetSeconds - 1.4f);
    tapTarget();   // the sixth, while the bar still empties
    advance(0.6f);
    // The count restarted at 0, so the sixth hit is worth one fifth again.
    EXPECT_FLOAT_EQ(percentage(), 20.f);
    advance(2.5f);
    EXPECT_FLOAT_EQ(percentage(), 20.f) << "the emptying was replaced, not left running";
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kShipTrack), "ship_flyaround");
}

TEST_F(AstronaveObjectTest, TouchesDuringTakeOffAndWhileTheLaserRunsNeitherShootNorAim) {
    tapShip();
    const engine::Vec2 restingCannon = cannon();
    tap(100.f, 100.f);   // off the ship, during take-off
    tapShip();
    EXPECT_EQ(cannon(), restingCannon);
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kLaserTrack), "");
    advance(kTakeOffSeconds);

    (void)test::takePlayedSounds();
    tapShip();   // a miss: aims at the touch
    const engine::Vec2 aimed = cannon();
    EXPECT_NE(aimed, restingCannon);
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kLaserTrack), "laser");
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"astronave_laser_shoot_0.mp3"});
    tapTarget();   // the laser still runs: neither a hit nor a new aim
    EXPECT_EQ(cannon(), aimed);
    EXPECT_EQ(m_toy->getHits(), 0);
    // Lets the 0.3 s laser finish, after which the same tap counts.
    advance(0.3f);
    tapTarget();
    EXPECT_EQ(m_toy->getHits(), 1);
    // From the hit until its explosion ends every touch is ignored.
    advance(0.4f);
    // 0.4 s after the hit the laser is over but the 0.6 s explosion is not, so it is the hit that
    // blocks this touch.
    tapShip();
    EXPECT_NE(cannon(), aimed) << "aims at the target it hit";
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), AstronaveObject::kExplosionTrack), "explosion");
    advance(0.2f);
    tapTarget();
    EXPECT_EQ(m_toy->getHits(), 1);
}

TEST_F(AstronaveObjectTest, HitBarFadesInBesideTheShipInTheToysParent) {
    tapShip();
    engine::Sprite* base = m_toy->getBarBase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getParent(), m_page->getContainer());
    EXPECT_EQ(m_toy->getHitBar()->getParent(), m_page->getContainer());
    // 0.5 × 720 / 400 = 0.9, taken from the window's height; the position below is 0.05 of the
    // window each way.
    EXPECT_FLOAT_EQ(base->getScale(), 0.5f * 720.f / 400.f);
    EXPECT_EQ(base->getPosition(), (engine::Vec2{64.f, 36.f}));
    EXPECT_EQ(m_toy->getHitBar()->getPosition(), (engine::Vec2{64.f, 36.f}));
    // No change in x and full change in y: the bar grows in height and keeps its width.
    EXPECT_EQ(m_toy->getHitBar()->getBarChangeRate(), (engine::Vec2{0.f, 1.f}));
    EXPECT_LT(base->getOpacity(), 20);
    advance(1.6f);
    EXPECT_EQ(base->getOpacity(), 255);
    EXPECT_EQ(m_toy->getHitBar()->getOpacity(), 255);
}

// The bar is added to the toy's parent, so without one there is nowhere to put it. The press is
// called directly since no page passes touches on, and the RefPtr keeps the parentless toy alive.
TEST_F(AstronaveObjectTest, ToyWithoutAParentTakesOffWithoutABar) {
    engine::RefPtr<AstronaveObject> alone(AstronaveObject::create());
    ASSERT_NE(alone.get(), nullptr);
    alone->astronavePressed();
    EXPECT_EQ(alone->getBarBase(), nullptr);
    EXPECT_EQ(alone->getHitBar(), nullptr);
}

} // namespace
