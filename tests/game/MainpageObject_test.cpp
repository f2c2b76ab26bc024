/*
 * Takes the two kids of the main page through a session in simulated time: intro, choice of a kid
 * by tapping, faces, eating queued food, and the way back to the choice. Input arrives as taps on
 * skeleton slots, posted notifications or direct calls. Results are read from track names, the
 * owner's call log, sound records and tracked events. The random source is replaced by fixed
 * draws, so the face or cheer to expect is known. Waits are sums of the art's timings plus a small
 * margin, and some stop just short to show that a step has not happened yet.
 */
#include "MainpageObject.h"

#include "GameOwner.h"

#include "ActionInterval.h"
#include "AudioEngine.h"
#include "Bone.h"
#include "DesktopBridge.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "Random.h"
#include "Sprite.h"
#include "StringObject.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::playing;
using Calls = std::vector<std::string>;
using Tracked = DesktopBridge::TrackedEvent;

constexpr float kKidsX = 640.f;
constexpr float kKidsY = 460.f;   // both kids stand below the node's origin, on the window
// Art timings (seconds): intro to the choice, choice to the chosen kid's readiness, the goodbye face,
// the return chain to its first waiting loop's end.
constexpr float kIntroSeconds = 3.f;
constexpr float kChoiceSeconds = 2.5f;
constexpr float kGoodbyeSeconds = 0.8f;
constexpr float kFaceSeconds = 1.2f;    // "kid_happy", the face of a script of zeros
constexpr float kEat1Seconds = 0.6f;
constexpr float kChewSeconds = 1.0f;    // "kid_eat2" then "kid_eat3"

// Counts since the play records were last cleared, so a test that wants an exact number clears
// them first or knows what has played.
int timesPlayed(const std::string& file) {
    int times = 0;
    for (const auto& record : engine::AudioEngine::shared().getPlayRecords()) times += record.file == file ? 1 : 0;
    return times;
}

// Accepts any of the three breathing loops, as the tests ask whether the kid is idle and not which
// loop it is in.
bool isBreath(const std::string& animation) {
    return animation == "kid_breath" || animation == "kid_breath2" || animation == "kid_breath3";
}

class MainpageObjectTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        // A draw of 0 picks the first entry: the face "kid_happy" and the cheer
        // "mainpage_kid_yuppy.mp3". It is set before the kids are built, so nothing they draw is
        // left to chance.
        engine::Random::setRandFunction([] { return 0; });
        engine::Scene* scene = runEmptyScene();
        m_owner = test::GameOwner::create();
        scene->addChild(m_owner);
        m_kids = MainpageObject::create();
        ASSERT_NE(m_kids, nullptr);
        m_kids->setPosition(kKidsX, kKidsY);
        m_owner->adopt(m_kids, nullptr);
        step();
    }
    void TearDown() override {
        engine::Random::reset();
        test::HostFixture::TearDown();
    }

    // Boxes are computed through the kids' node for both skeletons, and the owner sits at the
    // origin, so the result is a window point that can be tapped.
    void tapSlot(spine::SkeletonAnimation* skeleton, const std::string& slot) {
        const engine::Vec2 at = test::slotCentre(m_kids, skeleton, slot);
        tap(at.x, at.y);
    }
    void tapBoyHead() { tapSlot(m_kids->getSkeleton(), "touch_head_bimbo"); }
    void tapGirlHead() { tapSlot(m_kids->getGirlSkeleton(), "touch_head_bimba"); }
    void toChoice() {
        m_kids->startIntro();
        advance(kIntroSeconds + 0.1f);
        ASSERT_TRUE(m_kids->getChoiceMode());
    }
    /// The intro, a tap on the boy's (or girl's) choice slot, and the wait until the kid is ready.
    void toPlaying(bool girl = false) {
        toChoice();
        tapSlot(m_kids->getSkeleton(), girl ? "touch_bimba" : "touch_bimbo");
        advance(kChoiceSeconds + 0.1f);
        ASSERT_TRUE(m_kids->getCanGoBack());
        // Forgets the calls and events of the intro and choice, so tests compare just what they
        // cause themselves. Sound records are kept.
        m_owner->clearCalls();
        host().bridge().clearRecords();
    }
    // Reads the chosen kid's track, so it says something about faces once a choice has been made.
    [[nodiscard]] std::string face() const { return playing(m_kids->getChosenSkeleton(), MainpageObject::kFaceTrack); }
    static void postExpression(engine::Ref* object) {
        engine::NotificationCenter::getInstance().postNotification("NOTIFY_KidExpression", object);
    }
    /// A food as a toy leaves it: a sprite on the page, still moving on its own flight.
    engine::Sprite* food() {
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setScale(0.9f);
        m_owner->addChild(sprite);
        // Moves 3000 units in 30 s, or 50 in half a second. If eating did not stop this action,
        // the food would visibly leave its path to the mouth.
        sprite->runAction(engine::MoveBy::create(30.f, engine::Vec2{3000.f, 0.f}));
        return sprite;
    }

    test::GameOwner* m_owner = nullptr;
    MainpageObject* m_kids = nullptr;
};

class MainpageObjectChoiceTest : public MainpageObjectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MainpageObjectChoiceTest, IntroThenChoiceThroughTapsOnTheKidsSlots) {
    struct Row {
        bool girl;
        const char* slot;
        const char* label;
    };
    // Both choice slots are on the skeleton that getSkeleton returns, including the girl's; the
    // heads are on separate skeletons.
    const Row row = GetParam() ? Row{true, "touch_bimba", "Bimba"} : Row{false, "touch_bimbo", "Bimbo"};
    {
        m_kids->startIntro();
        EXPECT_EQ(m_owner->calls(), (Calls{"showTitle"}));
        advance(1.f);
        tapSlot(m_kids->getSkeleton(), row.slot);   // during the intro: nothing
        EXPECT_FALSE(m_kids->getChoiceMode());
        EXPECT_TRUE(m_kids->animationsRunning());
        // Brings the total to 3.1 s, just past the end of the intro.
        advance(kIntroSeconds - 1.f + 0.1f);
        EXPECT_TRUE(m_kids->getChoiceMode());
        EXPECT_FALSE(m_kids->animationsRunning());
        EXPECT_EQ(m_owner->calls(), (Calls{"showTitle", "showUIMenu"}));

        tapBoyHead();   // a head during the choice: no face
        tapGirlHead();
        EXPECT_FALSE(m_kids->expressionRunning());
        EXPECT_TRUE(m_kids->getChoiceMode());

        // Leaves the intro's sounds out, so the cheer counted at the end belongs to this choice.
        engine::AudioEngine::shared().clearPlayRecords();
        tapSlot(m_kids->getSkeleton(), row.slot);
        tapSlot(m_kids->getSkeleton(), row.slot);   // again before the choice ends: nothing
        // One event although the slot was tapped twice, so the second tap was dropped.
        EXPECT_EQ(host().bridge().getTrackedEvents(), (std::vector<Tracked>{{"Main", "Play", row.label, 0}}));
        EXPECT_EQ(m_kids->getGirlChosen(), row.girl);
        EXPECT_EQ(m_owner->calls(), (Calls{"showTitle", "showUIMenu", "hideUI"}));
        EXPECT_EQ(playing(m_kids->getOtherSkeleton(), MainpageObject::kBodyTrack), "intro1_3");
        m_kids->goBackToChoice();   // while the choice plays: nothing
        // At 1.3 s the title must still be there and at 1.55 s it must be gone, which places
        // "hideTitle" between those times.
        advance(1.3f);
        EXPECT_EQ(m_owner->calls().back(), "hideUI");
        advance(0.25f);
        EXPECT_EQ(m_owner->calls().back(), "hideTitle");
        EXPECT_FALSE(m_kids->getCanGoBack());
        // The wait is 2.5 - 1.55 + 0.1 = 1.05 s, which ends 2.6 s after the tap.
        advance(kChoiceSeconds - 1.55f + 0.1f);
        EXPECT_EQ(m_owner->calls(), (Calls{"showTitle", "showUIMenu", "hideUI", "hideTitle", "showEgg", "showUIGame"}));
        EXPECT_TRUE(m_kids->getCanGoBack());
        EXPECT_FALSE(m_kids->animationsRunning());
        EXPECT_TRUE(isBreath(face()));
        EXPECT_EQ(playing(m_kids->getOtherSkeleton(), MainpageObject::kBodyTrack), "intro2_empty");
        EXPECT_EQ(host().bridge().getTrackedEvents().size(), 1u);
        EXPECT_EQ(timesPlayed("mainpage_kid_yuppy.mp3"), 1) << "the chosen kid cheers (variant 0), once";
    }
}

INSTANTIATE_TEST_SUITE_P(BoyOrGirl, MainpageObjectChoiceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Girl" : "Boy"; });

// The random draw picks the face from the table in its order, wrapping round after the eighth.
TEST_F(MainpageObjectTest, FacesFollowTheirTableByTheRandomDraw) {
    toPlaying();
    // Eight faces and then the first again: draw 8 wraps round to entry 0.
    const char* const faces[] = {"kid_happy", "kid_happy2", "kid_happy3", "kid_happy4", "kid_laugh",
                                 "kid_laugh2", "kid_surp",  "kid_surp2",  "kid_happy"};
    for (int draw = 0; draw < 9; ++draw) {
        SCOPED_TRACE(draw);
        // The draw is captured by value, as the function stays installed after this pass of the
        // loop has ended.
        engine::Random::setRandFunction([draw] { return draw; });
        // The text is not the name of a face: it asks for one, and the draw decides which.
        postExpression(engine::StringObject::create("smile"));
        EXPECT_EQ(face(), faces[draw]);
        // A busy kid ignores requests, so the face must end before the next draw. The limit of 600
        // frames turns a face that never ends into a failed assertion instead of a hang.
        for (int frame = 0; frame < 600 && m_kids->expressionRunning(); ++frame) step();
        ASSERT_FALSE(m_kids->expressionRunning());
    }
}

// The cheer after the choice is one of three sounds, by the random draw.
class MainpageObjectCheerTest : public MainpageObjectTest, public ::testing::WithParamInterface<int> {};

TEST_P(MainpageObjectCheerTest, TheChosenKidCheersWithTheSoundOfTheDraw) {
    const int draw = GetParam();
    // Must be in place before toPlaying, because the cheer is drawn during the choice.
    engine::Random::setRandFunction([draw] { return draw; });
    engine::AudioEngine::shared().clearPlayRecords();
    toPlaying();
    const char* const cheers[] = {"mainpage_kid_yuppy.mp3", "mainpage_kid_yahoo.mp3", "mainpage_kid_urray.mp3"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(timesPlayed(cheers[i]), i == draw ? 1 : 0) << cheers[i];
}

INSTANTIATE_TEST_SUITE_P(Draws, MainpageObjectCheerTest, ::testing::Values(0, 1, 2));

TEST_F(MainpageObjectTest, PressOnABusyKidIsIgnoredNotQueued) {
    toPlaying();
    engine::AudioEngine::shared().clearPlayRecords();
    tapBoyHead();
    EXPECT_EQ(face(), "kid_happy");
    EXPECT_TRUE(m_kids->expressionRunning());
    // The entry itself is kept, not its name: with draws fixed at 0 a restarted face would have
    // the same name but another track entry.
    const spine::TrackEntry* running = m_kids->getChosenSkeleton()->getCurrent(MainpageObject::kFaceTrack);
    advance(0.3f);
    tapBoyHead();
    postExpression(engine::StringObject::create("TODO"));
    EXPECT_EQ(m_kids->getChosenSkeleton()->getCurrent(MainpageObject::kFaceTrack), running);
    // Now 1.5 s after the first press, past the face's 1.2 s. A queued press would show as another
    // "kid_happy" here or in the 3 s that follow.
    advance(kFaceSeconds);
    EXPECT_FALSE(m_kids->expressionRunning());
    EXPECT_TRUE(isBreath(face())) << "the refused presses left nothing queued";
    advance(3.f);
    EXPECT_TRUE(isBreath(face()));

    // Objects that are not texts change nothing.
    postExpression(nullptr);
    // A valid object of another type must be told apart from a text, just as null is.
    postExpression(engine::Node::create());
    EXPECT_FALSE(m_kids->expressionRunning());
    EXPECT_TRUE(isBreath(face()));
    EXPECT_EQ(timesPlayed("mainpage_kid_happy.mp3"), 1) << "one face, one sound";
}

TEST_F(MainpageObjectTest, ExpressionTimerRunsEverySevenAndAHalfSecondsThenFifteenAfterAFace) {
    toPlaying();
    const float ready = 0.1f;   // toPlaying waits this long past readiness
    // 7.5 - 0.1 - 0.1 = 7.3 s, which ends 7.4 s after readiness. The 0.2 s below crosses the 7.5 s
    // mark.
    advance(MainpageObject::kFirstExpressionSeconds - ready - 0.1f);
    EXPECT_FALSE(m_kids->expressionRunning());
    advance(0.2f);
    EXPECT_EQ(face(), "kid_happy");
    advance(kFaceSeconds);
    EXPECT_TRUE(isBreath(face()));
    advance(MainpageObject::kFirstExpressionSeconds + 0.2f);
    EXPECT_TRUE(isBreath(face())) << "after a face the timer waits 15 s";
    // The first face ended at 7.5 + 1.2 = 8.7 s after readiness, and the timer runs 15 s from that
    // end, to 23.7 s. This wait stops at 23.5 s and the next one at 23.9 s, so the second face
    // must start between them.
    advance(MainpageObject::kLaterExpressionSeconds - MainpageObject::kFirstExpressionSeconds - 0.5f);
    EXPECT_FALSE(m_kids->expressionRunning());
    advance(0.4f);
    EXPECT_EQ(face(), "kid_happy");
}

TEST_F(MainpageObjectTest, QueuedFoodsAreEatenOneByOneTakingEntryZeroBySwapWithTheLast) {
    toPlaying();
    // The test keeps its own references, so counts, parents and positions can still be read after
    // the page and the queue have let go.
    engine::RefPtr<engine::Sprite> a(food()), b(food()), c(food());
    step();   // the frame lets go of the new sprites' autorelease
    ASSERT_EQ(a->getReferenceCount(), 2u);   // the page and this test
    for (engine::Sprite* sprite : {a.get(), b.get(), c.get()}) ASSERT_TRUE(m_owner->pushFoodToEat(sprite));
    // The queue holds a third reference, which keeps a food alive while it is off the page.
    EXPECT_EQ(a->getReferenceCount(), 3u);
    advance(0.5f);
    const engine::Vec2 flownBefore = a->getPosition();

    test::GameOwner::callKidExpression();
    EXPECT_EQ(face(), "kid_eat1");
    // A reference to the kids' own queue, so the later checks see it shrink without fetching it
    // again.
    auto& queue = m_kids->getFoodToEat();
    ASSERT_EQ(queue.size(), 2u);
    // Taking entry 0 moves the last entry into its place: a, b, c becomes c, b. Foods are
    // therefore not eaten in the order they were queued.
    EXPECT_EQ(queue[0].get(), c.get());
    EXPECT_EQ(queue[1].get(), b.get());
    // The food leaves the page as soon as the mouth starts to open and comes back when "kid_eat1"
    // has ended.
    EXPECT_EQ(a->getParent(), nullptr);
    test::GameOwner::callKidExpression();   // busy: dropped, the food stays queued
    EXPECT_EQ(queue.size(), 2u);

    advance(kEat1Seconds);
    ASSERT_EQ(a->getParent(), m_owner) << "the food flies on the page";
    EXPECT_EQ(a->getLocalZOrder(), MainpageObject::kFoodZOrder);
    const spine::Bone* mouth = m_kids->getChosenSkeleton()->findBone("mouth_destination");
    ASSERT_NE(mouth, nullptr);
    // The bone's position is in the skeleton's space. The page sits at the origin, so the
    // converted point can be compared directly with the food's position.
    const engine::Vec2 destination =
        m_kids->getChosenSkeleton()->convertToWorldSpace(engine::Vec2{mouth->getWorldX(), mouth->getWorldY()});
    EXPECT_NEAR(a->getPositionX(), destination.x, 0.5f);
    // The food starts above the mouth, higher than y = 720, and drops straight down to it.
    EXPECT_GT(a->getPositionY(), 720.f);
    EXPECT_NE(a->getPosition(), flownBefore);
    advance(0.5f);
    EXPECT_TRUE(m_kids->expressionRunning()) << "no face while the food flies";
    EXPECT_NEAR(a->getPositionX(), destination.x, 0.5f) << "the toy's own flight was stopped";
    // Makes 1.05 s since the flight began, enough for it to end and for chewing to start.
    advance(0.55f);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_NEAR(a->getPositionX(), destination.x, 1.f);
    EXPECT_NEAR(a->getPositionY(), destination.y, 1.f);
    // The flight shrinks the food to 0.33 of the scale it had, not to a fixed size: 0.33 * 0.9 =
    // 0.297.
    EXPECT_NEAR(a->getScale(), 0.33f * 0.9f, 1e-4f);
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the page and the queue let go";
    EXPECT_EQ(playing(m_kids->getChosenSkeleton(), MainpageObject::kFaceTrack), "kid_eat2");

    // The chain goes on by itself: C (moved to entry 0), then B.
    advance(kChewSeconds + 0.05f);
    EXPECT_EQ(face(), "kid_eat1");
    EXPECT_EQ(c->getParent(), nullptr);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].get(), b.get());
    // One full round of opening, flight and chewing. It finishes c and starts b, the last one, so
    // the queue is already empty while the kid still eats.
    advance(kEat1Seconds + MainpageObject::kFoodFlightSeconds + kChewSeconds + 0.1f);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(face(), "kid_eat1");
    advance(kEat1Seconds + MainpageObject::kFoodFlightSeconds + kChewSeconds + 0.1f);
    EXPECT_TRUE(isBreath(face()));
    EXPECT_TRUE(m_kids->expressionRunning()) << "faces wait for the first breath after eating";
    postExpression(engine::StringObject::create("TODO"));
    EXPECT_TRUE(isBreath(face()));
    // Long enough for the first breath to end, after which faces are allowed again.
    advance(2.5f);
    EXPECT_FALSE(m_kids->expressionRunning());
    for (engine::Sprite* sprite : {b.get(), c.get()}) EXPECT_EQ(sprite->getReferenceCount(), 1u);
}

TEST_F(MainpageObjectTest, EatExpressionEatsWithoutAFaceAndNonSpriteFoodIsDropped) {
    toPlaying();
    engine::RefPtr<engine::Sprite> a(food());
    // Put into the queue directly and first, so it is the entry that eating takes.
    m_kids->getFoodToEat().emplace_back(engine::Node::create());   // not a sprite
    ASSERT_TRUE(m_owner->pushFoodToEat(a.get()));
    // This text is treated as a request to eat, so no face is drawn.
    postExpression(engine::StringObject::create("kid_eat1"));
    EXPECT_EQ(face(), "kid_eat1");
    advance(kEat1Seconds + 0.05f);
    // The non-sprite entry 0 was dropped; the sprite taken instead, with "kid_eat1" again.
    EXPECT_EQ(face(), "kid_eat1");
    EXPECT_TRUE(m_kids->getFoodToEat().empty());
    EXPECT_EQ(a->getParent(), nullptr);
    // The dropped entry cost a whole "kid_eat1", so the sprite returns to the page after 2 * 0.6 =
    // 1.2 s; the test stands at 1.25 s.
    advance(kEat1Seconds);
    EXPECT_EQ(a->getParent(), m_owner);
    // The expression timer kept its first interval: the first face comes 7.5 s after readiness.
    advance(MainpageObject::kFoodFlightSeconds + kChewSeconds + 2.5f);
    EXPECT_FALSE(m_kids->expressionRunning());
    // Subtracts what has passed since readiness, including the 0.1 s inside toPlaying, and so ends
    // at 7.6 s. Eating must neither restart the timer nor switch it to the longer interval.
    advance(MainpageObject::kFirstExpressionSeconds - 0.1f - 2.f * kEat1Seconds - 0.05f -
            MainpageObject::kFoodFlightSeconds - kChewSeconds - 2.5f + 0.1f);
    EXPECT_EQ(face(), "kid_happy");
}

TEST_F(MainpageObjectTest, ReturnToTheChoiceShowsTitleThenMenuAndAcceptsTheChoiceAfterTheFirstLoop) {
    // Starts with the girl, so choosing the boy at the end also shows that the earlier choice is
    // replaced.
    toPlaying(true);
    m_kids->goBackToChoice();
    EXPECT_EQ(m_owner->calls(), (Calls{"hideUI"}));
    EXPECT_FALSE(m_kids->getCanGoBack());
    EXPECT_EQ(face(), "intro4");
    // The kid that was not chosen plays a matching empty animation beside the goodbye.
    EXPECT_EQ(playing(m_kids->getOtherSkeleton(), MainpageObject::kFaceTrack), "intro4_empty");
    m_kids->goBackToChoice();   // already returning
    advance(kGoodbyeSeconds + 0.05f);
    EXPECT_FALSE(m_kids->getEnabled());
    EXPECT_TRUE(m_kids->animationsRunning());
    EXPECT_EQ(face(), "");
    advance(1.f);   // "intro2_back"
    EXPECT_EQ(m_owner->calls(), (Calls{"hideUI", "showTitle"}));
    advance(1.5f);  // "intro1_3_back", "intro1_1"
    EXPECT_EQ(m_owner->calls(), (Calls{"hideUI", "showTitle", "showUIMenu"}));
    // The menu is already showing, but taps count only once the first waiting loop has ended;
    // until then no event may be tracked.
    tapSlot(m_kids->getSkeleton(), "touch_bimbo");   // before the first waiting loop ends: nothing
    EXPECT_TRUE(host().bridge().getTrackedEvents().empty());
    advance(2.f);   // the first "intro1_2" loop
    EXPECT_TRUE(m_kids->getChoiceMode());
    EXPECT_TRUE(m_kids->getEnabled());
    EXPECT_FALSE(m_kids->animationsRunning());
    tapSlot(m_kids->getSkeleton(), "touch_bimbo");
    EXPECT_EQ(host().bridge().getTrackedEvents(), (std::vector<Tracked>{{"Main", "Play", "Bimbo", 0}}));
    EXPECT_FALSE(m_kids->getGirlChosen());
}

TEST_F(MainpageObjectTest, ReturnToTheChoiceDuringAFoodFlightStillReturnsAndLetsTheFoodGo) {
    toPlaying();
    engine::RefPtr<engine::Sprite> a(food());
    ASSERT_TRUE(m_owner->pushFoodToEat(a.get()));
    test::GameOwner::callKidExpression();
    // The flight starts after 0.6 s, so this stops 0.3 s into it.
    advance(kEat1Seconds + 0.3f);
    ASSERT_EQ(a->getParent(), m_owner);   // in flight
    m_kids->goBackToChoice();
    // The food is taken off the page in the same call, without waiting for its flight to end.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u) << "only this test holds it";
    // The goodbye, the two stretches of the way back and the first waiting loop: 0.8 + 1 + 1.5 + 2
    // + 0.1 = 5.4 s. An interrupted meal must not hold up this chain.
    advance(kGoodbyeSeconds + 1.f + 1.5f + 2.f + 0.1f);
    EXPECT_TRUE(m_kids->getChoiceMode());
    EXPECT_EQ(m_owner->calls(), (Calls{"hideUI", "showTitle", "showUIMenu"}));
}

TEST_F(MainpageObjectTest, KidsRemovedDuringAFoodFlightLeaveNoFoodBehindAndNoCallback) {
    toPlaying();
    engine::RefPtr<engine::Sprite> a(food());
    ASSERT_TRUE(m_owner->pushFoodToEat(a.get()));
    test::GameOwner::callKidExpression();
    advance(kEat1Seconds + 0.3f);
    ASSERT_EQ(a->getParent(), m_owner);
    // The flying food is a child of the page, not of the kids, so removing them does not take it
    // along by itself; they have to remove it as they go.
    m_kids->removeFromParent();
    m_kids = nullptr;
    step();
    EXPECT_EQ(a->getParent(), nullptr);
    // Runs past the moment when the flight would have ended, so a callback left behind would now
    // reach kids that are gone.
    advance(2.f);

    // Kids built again, ending the run with a food in the air: the page goes first.
    m_kids = MainpageObject::create();
    ASSERT_NE(m_kids, nullptr);
    m_kids->setPosition(kKidsX, kKidsY);
    m_owner->adopt(m_kids, nullptr);
    toPlaying();
    ASSERT_TRUE(m_owner->pushFoodToEat(food()));
    test::GameOwner::callKidExpression();
    // The test ends here on purpose, 0.3 s into the flight, so that TearDown takes everything
    // apart with the food in the air.
    advance(kEat1Seconds + 0.3f);
}

TEST_F(MainpageObjectTest, MissingSkeletonOfEitherKidGivesNoKids) {
    test::TemporaryDirectory dir;
    test::LogCapture log;
    host().setSearchPaths({dir.path() + "/"});
    EXPECT_EQ(MainpageObject::create(), nullptr);
    // Supplies the files of the first skeleton and not the girl's, so this time creation gets
    // further before it fails.
    for (const char* file : {"mainpage.skel", "mainpage.atlas", "mainpage_atlas.png"})
        std::filesystem::copy_file(std::string(PIMBORA_PACK_DIR) + "/" + file, dir.path() + "/" + file);
    const std::size_t observers = engine::NotificationCenter::getInstance().observerCount();
    EXPECT_EQ(MainpageObject::create(), nullptr) << "the girl is missing";
    // A failed creation must leave no observer behind, because a later notification would be sent
    // to an object that no longer exists.
    EXPECT_EQ(engine::NotificationCenter::getInstance().observerCount(), observers);
    EXPECT_GE(log.warnings(), 2);
}

} // namespace
