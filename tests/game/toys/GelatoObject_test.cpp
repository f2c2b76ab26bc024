/*
 * Works the ice cream machine's three places through their cycle: a first pull brings an empty
 * cone, a second fills it, a third overflows it back to empty, and taking a full cone sends its
 * ice cream to the page. Levers and cones play on separate tracks, and a place ignores input while
 * either of its own is moving. The tests pull, advance by the animation lengths, then compare
 * tracks, sounds, cone states and the page's foods. Places count from 0 in the code, while slots,
 * animations and pictures count from 1.
 */
#include "GelatoObject.h"

#include "BareToySkeleton.h"
#include "ToyFixture.h"

#include "LogCapture.h"
#include "PlayedSounds.h"

#include "Bone.h"
#include "Sprite.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;

// Placeholder art (seconds): a lever goes down and comes back, the cone animations.
constexpr float kLeverSeconds = 0.6f;
constexpr float kEnterSeconds = 0.5f;
constexpr float kPerfectSeconds = 0.6f;
constexpr float kTooMuchSeconds = 0.8f;
constexpr float kRemoveSeconds = 0.4f;
// Added to waits so that an animation has surely ended; it must stay below the 0.1 s between the
// cone's coming in and the lever's return, which one test relies on.
constexpr float kMargin = 0.05f;
constexpr float kH = 720.f;

using test::pictureOf;

// Gives a test a placed and enabled machine with no cones and no sounds pending.
class GelatoObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_gelato = GelatoObject::create();
        ASSERT_NE(m_gelato, nullptr);
        m_page->placeToy(m_gelato, 0.5f, 0.5f, 0.5f, 0.75f);   // the toy table's row
        step();
        m_gelato->setEnabled(true);
        (void)test::takePlayedSounds();
    }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 at = test::slotCentre(m_gelato, slot);
        tap(at.x, at.y);
    }
    // Place 0 is the slot "touch_leva1", so the index is shifted by one.
    void pull(int place) { tapSlot("touch_leva" + std::to_string(place + 1)); }
    void takeCone(int place) { tapSlot("touch_cono" + std::to_string(place + 1)); }
    /// Pulls a lever and waits until both the lever and the cone are still again.
    void pullAndWait(int place, float coneSeconds) {
        pull(place);
        // Lever and cone start together, so the longer one sets the wait: 0.6 s for filling, 0.8 s
        // for an overflow.
        advance(std::max(kLeverSeconds, coneSeconds) + kMargin);
    }
    // Needs a place without a cone. With an empty cone already there, the first pull would fill it
    // and the second overflow it.
    void fill(int place) {
        pullAndWait(place, kEnterSeconds);
        pullAndWait(place, kPerfectSeconds);
        ASSERT_EQ(m_gelato->getConeState(place), GelatoObject::FullCone);
    }
    [[nodiscard]] std::string onTrack(int track) const { return playing(m_gelato->getSkeleton(), track); }
    [[nodiscard]] std::vector<engine::Sprite*> iceCreams() const {
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : m_page->getContainer()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // Matches pictures whose name starts with "gelato", which leaves out other sprites in
            // the container.
            if (sprite && pictureOf(sprite).rfind("gelato", 0) == 0) found.push_back(sprite);
        }
        return found;
    }

    GelatoObject* m_gelato = nullptr;
};

// The fourth pull shows that an overflowed cone stays in place and can be filled again without a
// new one coming in.
TEST_F(GelatoObjectTest, ThreePullsBringFillAndOverflowTheConeInEachPlace) {
    struct Pull {
        const char* cone;
        const char* sound;
        float seconds;
        std::int32_t after;
        // Counted from the start of the place, not per pull: the overflow brings it to 1 and the
        // refill leaves it there.
        std::size_t reactions;
    };
    const Pull pulls[] = {
        {"_enter", "cono_enter.mp3", kEnterSeconds, GelatoObject::EmptyCone, 0},
        {"_gelato_perfetto", "cono_fill.mp3", kPerfectSeconds, GelatoObject::FullCone, 0},
        {"_gelato_troppo", "cono_fill_too_much.mp3", kTooMuchSeconds, GelatoObject::EmptyCone, 1},
        {"_gelato_perfetto", "cono_fill.mp3", kPerfectSeconds, GelatoObject::FullCone, 1},
    };
    for (int place = 0; place < GelatoObject::kPlaces; ++place) {
        const std::string n = std::to_string(place + 1);
        // The counts in the table start from 0, so reactions from the place before have to go.
        m_page->clearKidExpressions();
        // Inside this loop step is the row of the table and hides the fixture's step(), so time
        // moves by advance() alone.
        for (const Pull& step : pulls) {
            SCOPED_TRACE("place " + n + ", cono" + n + step.cone);
            const std::int32_t before = m_gelato->getConeState(place);
            pull(place);
            EXPECT_EQ(onTrack(GelatoObject::kFirstLeverTrack + place), "leva" + n + "_on");
            EXPECT_EQ(onTrack(GelatoObject::kFirstConeTrack + place), "cono" + n + step.cone);
            EXPECT_EQ(test::takePlayedSounds(), (Sounds{"gelato_leva_on.mp3", step.sound}));
            EXPECT_EQ(m_page->getKidExpressions().size(), step.reactions) << "only the overflow reacts, at once";
            // The lever turns at 0.3 s, halfway through its 0.6 s. The shortest cone animation
            // used here takes 0.5 s, so the cone's state cannot have changed yet.
            advance(0.3f + kMargin);
            EXPECT_EQ(onTrack(GelatoObject::kFirstLeverTrack + place), "leva" + n + "_off");
            EXPECT_EQ(test::takePlayedSounds(), Sounds{"gelato_leva_off.mp3"});
            EXPECT_EQ(m_gelato->getConeState(place), before) << "the state changes when the cone has played";
            // Together with the wait above this makes the longer animation plus the margin: for
            // the overflow 0.35 + 0.5 = 0.85 s.
            advance(std::max(kLeverSeconds, step.seconds) - 0.3f);
            EXPECT_EQ(m_gelato->getConeState(place), step.after);
            EXPECT_FALSE(m_gelato->isLeverMoving(place));
        }
    }
}

TEST_F(GelatoObjectTest, MovingLeverOrConeKeepsItsOwnPlaceStillOnly) {
    pull(0);
    // 0.55 s falls between the cone's end at 0.5 s and the lever's at 0.6 s, so the next pull is
    // refused because of the lever alone.
    advance(kEnterSeconds + kMargin);   // the cone has come in; the lever is still going back
    ASSERT_FALSE(m_gelato->isConeMoving(0));
    ASSERT_TRUE(m_gelato->isLeverMoving(0));
    (void)test::takePlayedSounds();
    pull(0);
    EXPECT_TRUE(test::takePlayedSounds().empty());
    EXPECT_EQ(m_gelato->getConeState(0), GelatoObject::EmptyCone);
    pull(1);   // another place answers
    EXPECT_TRUE(m_gelato->isConeMoving(1));
    advance(kLeverSeconds);
    fill(2);
    pull(2);   // overflowing: the cone keeps its lever still even once the lever is back
    // The opposite case: at 0.65 s the lever is back, but the overflow runs until 0.8 s.
    advance(kLeverSeconds + kMargin);
    ASSERT_TRUE(m_gelato->isConeMoving(2));
    (void)test::takePlayedSounds();
    pull(2);
    // The cone still counts as full until the overflow has played, so it is its movement that
    // keeps it from being taken.
    takeCone(2);
    EXPECT_TRUE(test::takePlayedSounds().empty());
    EXPECT_TRUE(iceCreams().empty());
}

TEST_F(GelatoObjectTest, FullConeSendsItsIceCreamFromItsBoneAndLeavesThePlaceEmpty) {
    takeCone(1);   // no cone
    pullAndWait(1, kEnterSeconds);
    takeCone(1);   // an empty cone
    EXPECT_TRUE(iceCreams().empty());
    // A second full cone, to show later that taking the one in place 1 leaves its neighbour alone.
    fill(0);
    pullAndWait(1, kPerfectSeconds);   // the empty cone fills
    ASSERT_EQ(m_gelato->getConeState(1), GelatoObject::FullCone);
    // The ice cream starts from the lever's bone, and place 1 uses "leva2". The bone's position is
    // in skeleton space and is converted before it is compared.
    const spine::Bone* bone = m_gelato->getSkeleton()->findBone("leva2");
    ASSERT_NE(bone, nullptr);
    const engine::Vec2 start = m_gelato->getSkeleton()->convertToWorldSpace(engine::Vec2{bone->getWorldX(), bone->getWorldY()});
    m_gelato->cono2Pressed();   // the cone's region calls it; called here to see the start before any frame
    EXPECT_EQ(onTrack(GelatoObject::kFirstConeTrack + 1), "cono2_remove");
    const std::vector<engine::Sprite*> sent = iceCreams();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(pictureOf(sent[0]), "gelato2.png");
    EXPECT_FLOAT_EQ(sent[0]->getPosition().x, start.x);
    EXPECT_FLOAT_EQ(sent[0]->getPosition().y, start.y);
    // 0.35 of the window height, 252 of 720, whatever the size of the picture itself.
    EXPECT_FLOAT_EQ(sent[0]->getScale() * sent[0]->getContentSize().height, 0.35f * kH);
    ASSERT_EQ(m_page->getFoods().size(), 1u);
    EXPECT_TRUE(m_page->getKidExpressions().empty()) << "taking a cone is no reaction";
    // The remove animation lasts 0.4 s, and a second tap during it must not send another ice
    // cream.
    takeCone(1);   // already going
    EXPECT_EQ(iceCreams().size(), 1u);
    advance(kRemoveSeconds + kMargin);
    EXPECT_EQ(m_gelato->getConeState(1), GelatoObject::NoCone);
    EXPECT_EQ(m_gelato->getConeState(0), GelatoObject::FullCone);
    pull(1);
    EXPECT_EQ(onTrack(GelatoObject::kFirstConeTrack + 1), "cono2_enter") << "a new cone";
    // Time for the flight: the page is asked to eat when the ice cream arrives, not when the cone
    // is taken.
    advance(1.f);
    EXPECT_EQ(m_page->getEatCalls(), 1);
}

TEST_F(GelatoObjectTest, FifthIceCreamWhileFourWaitIsNotEaten) {
    // With four foods waiting the list takes no more: the ice cream still flies and asks once to
    // be eaten, then leaves the container without being listed.
    for (int i = 0; i < 4; ++i) m_page->pushFoodToEat(engine::Sprite::create());
    fill(2);
    takeCone(2);
    EXPECT_EQ(m_page->getFoods().size(), 4u);
    advance(1.f);
    EXPECT_EQ(m_page->getEatCalls(), 1);
    EXPECT_TRUE(iceCreams().empty());
}

class GelatoWithKidTest : public GelatoObjectTest {
protected:
    // Makes the fixture build its page with kids, keeping the machine's setup and helpers.
    [[nodiscard]] bool withKids() const override { return true; }
};

TEST_F(GelatoWithKidTest, IceCreamTakenFromTheMachineIsEatenByTheKid) {
    chooseKid();
    fill(0);
    takeCone(0);
    ASSERT_EQ(iceCreams().size(), 1u);
    // Holds the sprite beyond its removal from the page, so that the final count of 1 proves
    // nothing else still owns it.
    engine::RefPtr<engine::Sprite> iceCream(iceCreams()[0]);
    advance(1.f);
    EXPECT_TRUE(m_page->getFoods().empty()) << "the kid has taken it";
    advance(4.f);
    EXPECT_EQ(iceCream->getParent(), nullptr) << "eaten";
    EXPECT_EQ(iceCream->getReferenceCount(), 1u);
}

// Based on the plain fixture so that no machine is created before the bare skeleton is installed.
class GelatoBareArtTest : public test::ToyFixture {};

TEST_F(GelatoBareArtTest, MissingSlotsBonesAndAnimationsAreLoggedAndThePlacesStillWork) {
    test::installBareToySkeleton(writablePath() + "/bare", "gelato");
    // Capturing starts before create(), since the missing slots and bones are reported while the
    // toy is built: a lever and a cone slot and one bone for each of the three places.
    test::LogCapture log;
    GelatoObject* gelato = GelatoObject::create();
    ASSERT_NE(gelato, nullptr);
    EXPECT_EQ(log.warnings(), 9) << "six slots and three bones";
    m_page->placeToy(gelato, 0.5f, 0.5f, 0.5f, 0.75f);
    gelato->setEnabled(true);
    step();
    tap(640.f, 360.f);   // no region to hit
    gelato->leva1Pressed();
    // The second pull is accepted straight away because without animations the first ended inside
    // its own call: no cone, then empty, then full, with no frame between.
    gelato->leva1Pressed();
    EXPECT_EQ(gelato->getConeState(0), GelatoObject::FullCone);
    EXPECT_FALSE(gelato->isLeverMoving(0));
    gelato->cono1Pressed();
    EXPECT_EQ(gelato->getConeState(0), GelatoObject::NoCone);
    EXPECT_EQ(m_page->getFoods().size(), 1u) << "the ice cream left from the toy's origin";
    // Lets the ice cream's flight run on for a second of frames with the bare art in place.
    step(60);
}

} // namespace
