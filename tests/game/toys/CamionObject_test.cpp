/*
 * Taps the truck toy and steps time frame by frame, checking its state, body animation, siren,
 * fires and sounds. The truck needs both setEnabled() and startFSM(); after that the touch regions
 * move it from state to state, while the siren and the fire timer run beside the states without
 * changing them. A fire goes from starting to burning to out, and its stage decides what a tap on
 * the water does. Time adds up within a test, so the order of the taps matters. Fixed random draws
 * make fire places and ladder times predictable.
 */
#include "CamionObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "AudioEngine.h"
#include "Random.h"

#include "Bone.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// The truck's touch regions in skeleton space (placeholder art): 200-unit squares around these points.
constexpr Vec2 kControl{-1400.f, 200.f};
constexpr Vec2 kEngine{-1000.f, 200.f};
constexpr Vec2 kWater{-600.f, 200.f};
constexpr Vec2 kMove{-200.f, 200.f};
constexpr Vec2 kSiren{-1400.f, 700.f};
constexpr Vec2 kLadder{-1000.f, 700.f};
constexpr Vec2 kFire{400.f, 500.f};
constexpr Vec2 kNowhere{600.f, 100.f};   // on the truck's body, in no region

class CamionObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_truck = CamionObject::create();
        ASSERT_NE(m_truck, nullptr);
        m_page->placeToy(m_truck, 0.7f, 0.35f, 1.f, 0.75f);
        step();
    }

    // Both calls are needed before the truck answers a tap, and startFSM() also sets off the first
    // fire's timer. Sounds made so far are dropped, so a test sees just those that come after the
    // start.
    void start() {
        m_truck->setEnabled(true);
        m_truck->startFSM();
        (void)test::takePlayedSounds();
    }
    // The regions are in skeleton units and the truck is moved and scaled on the page, so the
    // point is converted first. A tap takes two frames, one for the press and one for the release.
    void tapAt(Vec2 skeletonPoint) {
        const Vec2 p = m_truck->convertToWorldSpace(skeletonPoint);
        tap(p.x, p.y);
    }
    [[nodiscard]] std::string keyword() const {
        return m_truck->getState() ? m_truck->getState()->getKeyword() : "none";
    }
    [[nodiscard]] std::string body() const {
        const spine::TrackEntry* entry = m_truck->getSkeleton()->getCurrent(m_truck->getBodyTrack());
        return entry ? entry->getAnimation().getName() : "";
    }
    [[nodiscard]] Vec2 fireScale() const {
        const spine::Bone* fire = m_truck->getSkeleton()->findBone("fire");
        return {fire->getScaleX(), fire->getScaleY()};
    }
    /// Runs frames until the fire has started (at most `seconds`).
    void waitForFire(float seconds) {
        // Stops on the very frame the fire starts; 4 s allow at most 240 frames. A failed
        // assertion below leaves this helper but not the test that called it.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f) && !m_truck->getFireStarting(); ++frame) step();
        ASSERT_TRUE(m_truck->getFireStarting());
    }
    [[nodiscard]] static int count(const std::vector<std::string>& sounds, const std::string& file) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), file));
    }

    CamionObject* m_truck = nullptr;
};

TEST_F(CamionObjectTest, DoesNothingBeforeItIsEnabledAndStarted) {
    tapAt(kEngine);
    EXPECT_EQ(keyword(), "none");
    m_truck->setEnabled(true);
    tapAt(kSiren);
    tapAt(kEngine);
    advance(5.f);
    EXPECT_EQ(keyword(), "none");
    EXPECT_FALSE(m_truck->getSirenOn());
    EXPECT_FALSE(m_truck->getFireStarting()) << "no fire timer before startFSM";
    m_truck->startFSM();
    EXPECT_EQ(keyword(), "IdleState");
}

// Each touch region from idle: the state it leads to and the animation that brings it back to idle.
TEST_F(CamionObjectTest, TouchRegionsFromIdleStartTheirStatesAndEachReturnsToIdle) {
    struct Case {
        Vec2 where;
        const char* state;
        const char* animation;
        float seconds;   // until idle again
    };
    // The order keeps the water tap plain: the engine and the move take about 2.8 s together,
    // while the first fire breaks out 3.5 s after the start and burns one loop later. The climb's
    // 5.5 s are the sum of its five animations.
    const Case cases[] = {
        {kEngine, "EngineState", "motore", 1.0f},
        {kMove, "MoveState", "move", 1.5f},
        {kWater, "WaterState", "water", 1.2f},
        {kControl, "ManEnterState", "man_enter", 1.0f + 1.5f + 1.2f + 0.8f + 1.0f},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tapAt(c.where);
        EXPECT_EQ(keyword(), c.state);
        EXPECT_EQ(body(), c.animation);
        // A touch elsewhere on the truck, or on any region but the siren, changes nothing meanwhile.
        tapAt(kNowhere);
        tapAt(kMove);
        EXPECT_EQ(keyword(), c.state);
        // The two ignored taps have used up frames as well, so this check falls less than 0.1 s
        // before the state's end, and the next 0.15 s cross it.
        advance(c.seconds - 0.1f);
        EXPECT_NE(keyword(), "IdleState");
        advance(0.15f);
        EXPECT_EQ(keyword(), "IdleState");
    }
    tapAt(kNowhere);
    EXPECT_EQ(keyword(), "IdleState");
}

TEST_F(CamionObjectTest, LadderTapRaisesFromIdleLowersWhenUpAndIsIgnoredWhileClosing) {
    start();
    tapAt(kLadder);
    EXPECT_EQ(keyword(), "LadderUpState");
    EXPECT_EQ(body(), "scala_apre");
    advance(1.f);
    tapAt(kLadder);
    EXPECT_EQ(keyword(), "LadderDownState");
    EXPECT_EQ(body(), "scala_chiude");
    tapAt(kLadder);
    EXPECT_EQ(keyword(), "LadderDownState");
    advance(1.f);
    EXPECT_EQ(keyword(), "IdleState");
}

// The opening animation lasts 10 s; the countdown of 400 + 100 × u frames closes the ladder first.
TEST_F(CamionObjectTest, RaisedLadderClosesWhenItsFrameCountdownRunsOut) {
    struct Case {
        int rand;
        int frames;   // from the tapping frame (the first counted) to the one that closes
    };
    // u is the draw divided by its maximum: 0 gives 400 frames, 1 << 30 is about one half and
    // gives 450, the maximum gives 500. Even 500 frames are about 8.3 s, short of the opening's 10
    // s.
    const Case cases[] = {{0, 400}, {1 << 30, 450}, {engine::Random::RAND_MAXIMUM, 500}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        m_randAfterScript = c.rand;
        tapAt(kLadder);   // the press's frame and the release's count
        // For 400 frames, the tap takes 2 and this 397, so the ladder is still up at frame 399 and
        // the single step below is the 400th.
        step(c.frames - 3);
        EXPECT_EQ(keyword(), "LadderUpState");
        step();
        EXPECT_EQ(keyword(), "LadderDownState");
        advance(1.1f);
        ASSERT_EQ(keyword(), "IdleState");
    }
}

TEST_F(CamionObjectTest, SirenSwitchesInEveryStateWithoutChangingIt) {
    struct Case {
        Vec2 enter;
        const char* state;
        Vec2 leave;           // tapped after the siren checks (the ladder closes)
        float leaveSeconds;   // until idle again
    };
    // Water first, before the first fire burns and turns it into water on the fire.
    const Case cases[] = {{kNowhere, "IdleState", kNowhere, 0.f},     {kWater, "WaterState", kNowhere, 1.3f},
                          {kEngine, "EngineState", kNowhere, 1.1f},  {kLadder, "LadderUpState", kLadder, 1.1f},
                          {kControl, "ManEnterState", kNowhere, 5.6f}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tapAt(c.enter);
        ASSERT_EQ(keyword(), c.state);
        // The state object itself is compared later, which is stricter than comparing its keyword.
        const CamionState* before = m_truck->getState();
        tapAt(kSiren);
        EXPECT_TRUE(m_truck->getSirenOn());
        // A copy of the records, so the siren's id is still at hand after the second tap, when the
        // sound must have stopped.
        const auto on = engine::AudioEngine::shared().getPlayRecords();
        ASSERT_FALSE(on.empty());
        EXPECT_EQ(on.back().file, CamionObject::kSirenSound);
        EXPECT_TRUE(on.back().loop);
        EXPECT_EQ(m_truck->getSkeleton()->getCurrent(1)->getAnimation().getName(), "sirena");
        EXPECT_TRUE(engine::AudioEngine::shared().isPlaying(on.back().id));
        tapAt(kSiren);
        EXPECT_FALSE(m_truck->getSirenOn());
        EXPECT_FALSE(engine::AudioEngine::shared().isPlaying(on.back().id));
        EXPECT_EQ(m_truck->getSkeleton()->getCurrent(1)->getAnimation().getName(), "stop_sirena");
        EXPECT_EQ(m_truck->getState(), before);
        (void)test::takePlayedSounds();
        // The ladder needs this tap to come down in time, as its countdown runs for at least 400
        // frames. The timed states end by themselves, and their tap lands in no region.
        tapAt(c.leave);
        advance(c.leaveSeconds);
        ASSERT_EQ(keyword(), "IdleState");
    }
}

TEST_F(CamionObjectTest, FiremanClimbMakesTheKidReactOnceWhenItStartsClimbing) {
    start();
    tapAt(kEngine);
    tapAt(kControl);
    EXPECT_EQ(keyword(), "EngineState") << "the fireman comes only from idle";
    advance(1.1f);
    tapAt(kControl);
    EXPECT_EQ(keyword(), "ManEnterState");
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    advance(1.f);
    EXPECT_EQ(keyword(), "ManUpState");
    EXPECT_EQ(body(), "man_up");
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    const char* after[] = {"ManUpState", "ManDownState", "ManStandUpState", "ManExitState", "IdleState"};
    const float seconds[] = {1.5f, 1.2f, 0.8f, 1.0f};
    // The due times are summed from one starting point, so the margins of the checks do not pile
    // up. For the first row, 1.5 s: advance 1.4 s and find "ManUpState", then 0.2 s more and find
    // "ManDownState", now 0.1 s past due; the next wait of 1.2 s therefore advances only 1.0 s
    // before its check.
    double due = host().getElapsedSeconds();
    for (int i = 0; i < 4; ++i) {
        due += seconds[i];
        advance(static_cast<float>(due - host().getElapsedSeconds()) - 0.1f);
        EXPECT_EQ(keyword(), after[i]);
        advance(0.2f);
        EXPECT_EQ(keyword(), after[i + 1]);
    }
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
}

TEST_F(CamionObjectTest, FireBreaksOutAfterThreeAndAHalfSecondsAndGrowsEachLoopUpToItsLimit) {
    m_randAfterScript = 4;   // place 1 + 4 % 3 = 2
    start();
    // Read before the fire breaks out, because the start of a fire halves the bone's scale and
    // each loop then changes it.
    const Vec2 stored = fireScale();
    advance(3.4f);
    EXPECT_FALSE(m_truck->getFireStarting());
    advance(0.15f);
    ASSERT_TRUE(m_truck->getFireStarting());
    EXPECT_EQ(m_truck->getRandomFirePos(), 2);
    EXPECT_EQ(m_truck->getSkeleton()->getCurrent(2)->getAnimation().getName(), "fire2");
    EXPECT_FLOAT_EQ(fireScale().x, 0.5f * stored.x);
    EXPECT_FLOAT_EQ(fireScale().y, 0.5f * stored.y);

    // Loop by loop: burning from the first completed loop; the crackle on loops 1, 3, 5 ...
    std::vector<int> crackles;
    float previous = fireScale().x;
    // The fire started at most about 0.05 s ago, so each full second ends shortly after another
    // loop is completed. From 0.5 in steps of 0.05 the scale reaches 3 times the stored one after
    // 50 loops, and the remaining loops show that it stops growing. Rounding just below 3 may
    // allow one more step, hence the bound of 3.05.
    for (int loop = 1; loop <= 60; ++loop) {
        advance(1.f);
        EXPECT_TRUE(m_truck->getFireBurning());
        EXPECT_FALSE(m_truck->getFireStarting());
        const std::vector<std::string> sounds = test::takePlayedSounds();
        if (count(sounds, CamionObject::kFireLoopSound) == 1) crackles.push_back(loop);
        const float grown = fireScale().x;
        if (previous < 3.f * stored.x) {
            EXPECT_NEAR(grown, previous + 0.05f * stored.x, 1e-4f) << "loop " << loop;
        } else {
            EXPECT_EQ(grown, previous) << "loop " << loop;
        }
        EXPECT_LE(grown, 3.05f * stored.x + 1e-4f);
        previous = grown;
    }
    EXPECT_GE(previous, 3.f * stored.x - 1e-4f);
    ASSERT_GE(crackles.size(), 5u);
    for (std::size_t i = 0; i < crackles.size(); ++i) EXPECT_EQ(crackles[i], 1 + 2 * static_cast<int>(i));
}

TEST_F(CamionObjectTest, WaterOnAStartingFireIsPlainWaterAndOnABurningOneOnlyWorksFromIdle) {
    m_randAfterScript = 0;   // place 1
    start();
    waitForFire(4.f);
    tapAt(kWater);
    EXPECT_EQ(keyword(), "WaterState") << "the fire is only starting";
    advance(1.3f);
    ASSERT_TRUE(m_truck->getFireBurning());
    tapAt(kEngine);
    tapAt(kWater);
    tapAt(kFire);
    EXPECT_EQ(keyword(), "EngineState");
    advance(1.1f);
    ASSERT_EQ(keyword(), "IdleState");
    (void)test::takePlayedSounds();

    // The fire itself takes the water too; the put-out animation's "fire_off" puts it out.
    tapAt(kFire);
    EXPECT_EQ(keyword(), "WaterToFireState");
    EXPECT_EQ(body(), "fire1_off");
    EXPECT_TRUE(m_truck->getFireBurning());
    advance(0.6f);
    EXPECT_FALSE(m_truck->getFireBurning());
    EXPECT_EQ(m_truck->getRandomFirePos(), -1);
    EXPECT_EQ(m_truck->getSkeleton()->getCurrent(2)->getAnimation().getName(), "fire_hide");
    EXPECT_EQ(fireScale(), Vec2(1.f, 1.f));
    EXPECT_EQ(count(test::takePlayedSounds(), CamionObject::kFireOffSound), 1);
    advance(0.5f);
    EXPECT_EQ(keyword(), "IdleState");
}

TEST_F(CamionObjectTest, NextFireBreaksOutSevenAndAHalfSecondsAfterOneGoesOut) {
    start();
    waitForFire(4.f);
    // Lets the fire complete its first loop of 1 s and become a burning one; a tap before that
    // would give plain "WaterState".
    advance(1.1f);
    tapAt(kWater);
    ASSERT_EQ(keyword(), "WaterToFireState");
    // "fire_off" comes 0.5 s into the put-out animation: the timer starts then.
    for (int frame = 0; frame < 60 && m_truck->getFireBurning(); ++frame) step();
    ASSERT_FALSE(m_truck->getFireBurning());
    // Set after the first fire has gone out and still obeyed by the next one, so the place is not
    // drawn before then: 1 + 2 % 3 = 3.
    m_randAfterScript = 2;   // place 3
    advance(7.4f);
    EXPECT_FALSE(m_truck->getFireStarting());
    advance(0.15f);
    EXPECT_TRUE(m_truck->getFireStarting());
    EXPECT_EQ(m_truck->getRandomFirePos(), 3);
}

// "fire_off" from the art when no fire burns, or while one is only starting, does nothing.
TEST_F(CamionObjectTest, FireOffWithoutABurningFireChangesNothing) {
    start();
    m_truck->stopFire();
    EXPECT_EQ(count(test::takePlayedSounds(), CamionObject::kFireOffSound), 0);
    waitForFire(4.f);
    m_truck->stopFire();
    EXPECT_TRUE(m_truck->getFireStarting());
    EXPECT_NE(m_truck->getRandomFirePos(), -1);
    EXPECT_EQ(count(test::takePlayedSounds(), CamionObject::kFireOffSound), 0);
}

TEST_F(CamionObjectTest, ClearedAwayItsSirenStopsAndItsTimersNeverRun) {
    start();
    tapAt(kSiren);
    const int siren = engine::AudioEngine::shared().getPlayRecords().back().id;
    ASSERT_TRUE(engine::AudioEngine::shared().isPlaying(siren));
    tapAt(kLadder);
    m_page->getContainer()->removeAllChildrenWithCleanup(true);
    // The test holds no reference of its own, so the pointer must not be used once the page has
    // let the truck go.
    m_truck = nullptr;
    EXPECT_FALSE(engine::AudioEngine::shared().isPlaying(siren));
    (void)test::takePlayedSounds();
    advance(10.f);   // the fire timer and the ladder countdown would have run by now
    EXPECT_TRUE(test::takePlayedSounds().empty());
}

// Art without any of the truck's names: it is built, starts, takes touches and lets time pass.
TEST_F(CamionObjectTest, PlaysOnArtThatLacksEveryNameItUses) {
    // The bare art must be in place before create(), which finds the files by the truck's name.
    // The truck from SetUp() is still on the page with its own art, but it was never enabled or
    // started, so it ignores the taps.
    test::installBareToySkeleton(writablePath() + "/bare", "Camion");
    CamionObject* bare = CamionObject::create();
    ASSERT_NE(bare, nullptr);
    m_page->placeToy(bare, 0.7f, 0.35f, 1.f, 0.75f);
    bare->setEnabled(true);
    bare->startFSM();
    for (float x : {200.f, 640.f, 1000.f}) tap(x, 250.f);
    bare->handleInput(CamionObject::Siren);
    bare->handleInput(CamionObject::ManEnter);   // the whole climb at once: no animation to wait for
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState");
    advance(12.f);   // fire draws without fire animations
    EXPECT_FALSE(bare->getFireStarting());
    bare->handleInput(CamionObject::Siren);
    EXPECT_FALSE(bare->getSirenOn());
}

} // namespace
