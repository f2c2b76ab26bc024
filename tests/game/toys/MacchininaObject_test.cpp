#include "MacchininaObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "Bone.h"
#include "Skeleton.h"
#include "SkeletonAnimation.h"
#include "Slot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// The car's row of the toy table: at (0.5 W, 0.35 H), scale factors 0.5 and 0.75.
constexpr float kX = 0.5f, kY = 0.35f, kA = 0.5f, kB = 0.75f;

class MacchininaObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_car = MacchininaObject::create("car.skel", "car.atlas");
        ASSERT_NE(m_car, nullptr);
        m_page->placeToy(m_car, kX, kY, kA, kB);
        step();
    }

    /// Enabled and started, as once its puzzle is solved; returns in the idle state (its countdown
    /// drawn with u = 0: 400 frames).
    void startToIdle() {
        m_car->setEnabled(true);
        m_car->startFSM();
        untilIdle(1.f);
        (void)test::takePlayedSounds();
    }
    /// Frames until the car idles again (at most `seconds`).
    void untilIdle(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f) && keyword() != "IdleState"; ++frame) step();
        ASSERT_EQ(keyword(), "IdleState");
    }
    void tapSlot(const std::string& slot) {
        const Vec2 at = test::slotCentre(m_car, slot);
        tap(at.x, at.y);
    }
    [[nodiscard]] std::string keyword() const {
        return m_car->getState() ? m_car->getState()->getKeyword() : "none";
    }
    [[nodiscard]] std::string body() const { return test::playing(m_car->getSkeleton(), 0); }

    MacchininaObject* m_car = nullptr;
};

TEST_F(MacchininaObjectTest, TouchesBeforeTheStartChangeNothingAndTheFirstActionIsTheHorn) {
    m_car->setEnabled(true);
    for (const char* slot : {"touch_clacson", "touch_motor", "touch_move", "touch_flame"}) tapSlot(slot);
    EXPECT_EQ(keyword(), "none");
    EXPECT_EQ(body(), "");

    m_car->startFSM();
    EXPECT_EQ(keyword(), "ClacsonAndLightsState");
    EXPECT_EQ(body(), "car_clacson");
    EXPECT_EQ(test::playing(m_car->getSkeleton(), MacchininaObject::kIntroTrack), "animation");
    advance(0.9f);
    EXPECT_EQ(keyword(), "IdleState");
}

// Each touch region from idle; while the car acts, every touch is ignored until it idles again.
TEST_F(MacchininaObjectTest, TouchRegionsFromIdleAndNothingWhileTheCarActs) {
    struct Case {
        const char* slot;
        const char* state;
        const char* animation;
        float seconds;   // until idle again
    };
    const Case cases[] = {
        {"touch_clacson", "ClacsonAndLightsState", "car_clacson", 0.8f},
        {"touch_motor", "EngineState", "car_smoke", 1.0f},
        {"touch_move", "MoveState", "car_move", 1.5f},
        {"touch_flame", "RunAwayState", "car_fiamma", 2.0f + 1.2f},
    };
    startToIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tapSlot(c.slot);
        EXPECT_EQ(keyword(), c.state);
        EXPECT_EQ(body(), c.animation);
        const double started = host().getElapsedSeconds();
        for (const char* other : {"touch_clacson", "touch_motor", "touch_move", "touch_flame"}) tapSlot(other);
        EXPECT_EQ(keyword(), c.state);
        advance(static_cast<float>(started + c.seconds - host().getElapsedSeconds()) - 0.1f);
        EXPECT_NE(keyword(), "IdleState");
        advance(0.2f);
        EXPECT_EQ(keyword(), "IdleState");
    }
}

TEST_F(MacchininaObjectTest, TheAfterburnerRacesAwayComesBackByItselfAndTheKidReactsOncePerRace) {
    startToIdle();
    tapSlot("touch_flame");
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    advance(2.05f);
    EXPECT_EQ(keyword(), "ComeBackState");
    EXPECT_EQ(body(), "car_enter");
    advance(1.25f);
    EXPECT_EQ(keyword(), "IdleState");
    tapSlot("touch_flame");
    EXPECT_EQ(m_page->getKidExpressions().size(), 2u);
}

// Left alone, the idle countdown (400 frames with u = 0) runs out and the uniform draw chooses.
TEST_F(MacchininaObjectTest, IdleDrawChoosesHornEngineOrDriveByThirds) {
    struct Case {
        std::uint32_t draw;
        const char* state;
    };
    const Case cases[] = {
        {0, "ClacsonAndLightsState"},   {3332, "ClacsonAndLightsState"}, {3333, "EngineState"},
        {6665, "EngineState"},          {6666, "MoveState"},             {9998, "MoveState"},
        {9999, "MoveState"},            {19999, "MoveState"},            {13333, "EngineState"},
    };
    startToIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        scriptUniform({c.draw});
        const MacchininaState* idle = m_car->getState();
        // The idle state came at the end of an animation, before the car's update of that frame,
        // which counted the first of its 400 frames.
        step(398);
        EXPECT_EQ(m_car->getState(), idle);
        step();
        EXPECT_EQ(keyword(), c.state);
        untilIdle(2.f);
    }
}

TEST_F(MacchininaObjectTest, AFreshIdleStateDrawsItsOwnCountdown) {
    startToIdle();
    step(300);
    tapSlot("touch_motor");
    untilIdle(1.1f);
    scriptUniform({7000});   // drive, when the countdown runs out
    step(200);               // the first idle's countdown would have run out here
    EXPECT_EQ(keyword(), "IdleState");
    step(200);
    EXPECT_EQ(keyword(), "MoveState");
}

// The page's road for a puzzle toy: the twin from the puzzle skeleton, solved by drags; then the
// playable car, reset to its setup pose, shown and started.
TEST_F(MacchininaObjectTest, SolvedByDragsThenThePlayableCarStartsAssembledWithItsArtSlotsHidden) {
    MacchininaObject* twin = MacchininaObject::create("car_puzzle.skel", "car.atlas");
    ASSERT_NE(twin, nullptr);
    m_car->setVisible(false);
    m_page->placeToy(twin, kX, kY, kA, kB);
    twin->setupPuzzle();
    step(40);   // the half-second scatter
    twin->setEnabled(true);
    m_car->setEnabled(true);
    EXPECT_FALSE(twin->getIsComplete());

    const spine::Skeleton& twinSkeleton = *twin->getSkeleton()->getSkeleton();
    EXPECT_EQ(twinSkeleton.getDrawOrder().at(0)->getData().name, "car_shadow");
    EXPECT_EQ(twinSkeleton.findSlot("car_shadow")->getColor().a, 0.f) << "a fixed slot keeps its alpha";
    const struct {
        const char* slot;
        const char* bone;
    } pieces[] = {{"car_motor", "car_motor"}, {"ruota1", "car_wheel1"}, {"ruota2", "car_wheel2"},
                  {"car_sticker", "car_sticker"}, {"car_alettone", "car_alettone"}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.slot);
        ASSERT_FALSE(twin->getIsComplete());
        const spine::Bone* bone = twin->getSkeleton()->findBone(piece.bone);
        const spine::Bone* home = m_car->getSkeleton()->findBone(piece.bone);
        const Vec2 from = test::slotCentre(twin, piece.slot);
        const Vec2 delta = Vec2(home->getX() - bone->getX(), home->getY() - bone->getY()) * twin->getScale();
        ASSERT_GT(std::abs(delta.x) + std::abs(delta.y), 100.f) << "scattered";
        press(from.x, from.y);
        const Vec2 flame = test::slotCentre(m_car, "touch_flame");
        tap(flame.x, flame.y, 1);   // a second finger: the hidden playable car claims nothing
        move(from.x + delta.x, from.y + delta.y);
        release(from.x + delta.x, from.y + delta.y);
        EXPECT_TRUE(twin->isPlaced(bone));
    }
    EXPECT_TRUE(twin->getIsComplete());
    EXPECT_EQ(m_car->getState(), nullptr);
    EXPECT_EQ(twin->getState(), nullptr) << "the twin's touches never reach a state machine";

    // The page: the playable car shown, reset to its setup pose, the twin removed, the car started.
    m_car->setVisible(true);
    m_car->getSkeleton()->setToSetupPose();
    twin->removeFromParent();
    m_car->startFSM();
    const spine::Skeleton& skeleton = *m_car->getSkeleton()->getSkeleton();
    EXPECT_EQ(skeleton.findSlot("car_davanti")->getColor().a, 0.f);
    EXPECT_EQ(skeleton.findSlot("car_shadow")->getColor().a, 0.f);
    EXPECT_EQ(keyword(), "ClacsonAndLightsState");
    advance(0.9f);
    tapSlot("touch_motor");
    EXPECT_EQ(keyword(), "EngineState");
}

// Art without any of the car's names: built, started, and its idle choices come and go at once.
TEST_F(MacchininaObjectTest, PlaysOnArtThatLacksEveryNameItUses) {
    test::installBareToySkeleton(writablePath() + "/bare", "bare_car");
    MacchininaObject* bare = MacchininaObject::create("bare_car.skel", "bare_car.atlas");
    ASSERT_NE(bare, nullptr);
    m_page->placeToy(bare, kX, kY, kA, kB);
    bare->setEnabled(true);
    bare->startFSM();
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState") << "the horn without its animation is over at once";
    bare->handleInput(MacchininaObject::RunAway);
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
    tap(640.f, 260.f);
    advance(20.f);
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState");
}

} // namespace
