/*
 * Drives a bear toy through its state machine with scripted random draws and a stepped clock, then
 * checks its state, body animation, sounds and the kid's reactions. Tests on the main fixture
 * start with a running idle bear and build another when they need a different food set or
 * countdown. A touch or an ended countdown takes the bear out of idle; feeding passes through an
 * eating state and a reaction before idle returns. Scripted draws are used up in order, so each
 * script must be set just before the code that draws.
 */
#include "OrsacchiottoObject.h"

#include "BareToySkeleton.h"
#include "ToyFixture.h"

#include "LogCapture.h"
#include "PlayedSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;
using O = OrsacchiottoObject;

// Placeholder art (seconds).
constexpr float kInSeconds = 0.4f;
constexpr float kEatSeconds = 0.6f;
constexpr float kReactionSeconds = 0.8f;
constexpr float kEndSeconds = 0.4f;
constexpr float kRisataSeconds = 1.2f;
constexpr float kMargin = 0.05f;
constexpr int kHalf = 1 << 30;   // a rand() draw of u = 0.5

class OrsacchiottoObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        makeBear(0);
    }
    /// A bear with the food set `set`, placed by the toy table's row, enabled and started; its
    /// first countdown is 650 frames.
    void makeBear(int set) {
        // Tests call this repeatedly, so the previous bear leaves the page first and only the new
        // one can take the taps.
        if (m_orso) m_orso->removeFromParent();
        // Order matters: the first draw picks the food set, the second sets the countdown, 600 +
        // 100 * 0.5 = 650 frames.
        scriptRand({set, kHalf});
        m_orso = OrsacchiottoObject::create();
        ASSERT_NE(m_orso, nullptr);
        m_page->placeToy(m_orso, 0.5f, 0.5f, 0.75f, 0.85f);
        step();
        m_orso->setEnabled(true);
        m_orso->startFSM();
        (void)test::takePlayedSounds();
    }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 at = test::slotCentre(m_orso, slot);
        tap(at.x, at.y);
    }
    void tapFood(int place) { tapSlot("touch_slot_" + std::to_string(place)); }
    [[nodiscard]] std::string keyword() const { return m_orso->getState() ? m_orso->getState()->getKeyword() : "none"; }
    [[nodiscard]] std::string body() const { return playing(m_orso->getSkeleton(), O::kBodyTrack); }
    [[nodiscard]] float framesLeft() const {
        // The cast fails for every state but the idle one, and for no state at all, so -1 means
        // that no countdown is running.
        auto* idle = dynamic_cast<OrsacchiottoIdleState*>(m_orso->getState());
        return idle ? idle->m_framesLeft : -1.f;
    }

    OrsacchiottoObject* m_orso = nullptr;
};

TEST_F(OrsacchiottoObjectTest, EachSetHoldsOneLikedFoodInADifferentPlace) {
    struct Row {
        O::Food foods[3];
        const char* shows[3];
        int likedPlace;
    };
    // Sets count from 0 but places from 1: set 0 has its liked food at place 1, set 1 at place 2,
    // set 2 at place 3.
    const Row rows[] = {
        {{O::Gelato, O::Pepper, O::Cipolla}, {"show_gelato", "show_pepper", "show_cipolla"}, 1},
        {{O::Limone, O::Hamburger, O::Cipolla}, {"show_limone", "show_hamburger", "show_cipolla"}, 2},
        {{O::Limone, O::Pepper, O::Miele}, {"show_limone", "show_pepper", "show_miele"}, 3},
    };
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        makeBear(set);
        const Row& row = rows[set];
        EXPECT_EQ(m_orso->getFood1(), row.foods[0]);
        EXPECT_EQ(m_orso->getFood2(), row.foods[1]);
        EXPECT_EQ(m_orso->getFood3(), row.foods[2]);
        for (int place = 1; place <= 3; ++place) {
            // The place doubles as the animation track: the food at place 2 is shown on track 2.
            EXPECT_EQ(playing(m_orso->getSkeleton(), place), row.shows[place - 1]);
            EXPECT_EQ(O::isLiked(m_orso->getFood(place)), place == row.likedPlace);
        }
    }
}

TEST_F(OrsacchiottoObjectTest, FeedingEatsThenReactsAndOnlyALikedFoodMakesTheKidReact) {
    struct Row {
        int set;
        int place;
        const char* stem;
        bool liked;
        const char* reaction;
    };
    const Row rows[] = {
        {0, 1, "gelato", true, "Eat1GoodState"},    {1, 1, "limone", false, "Eat1BadState"},
        {1, 2, "hamburger", true, "Eat2GoodState"}, {0, 2, "pepper", false, "Eat2BadState"},
        {2, 3, "miele", true, "Eat3GoodState"},     {0, 3, "cipolla", false, "Eat3BadState"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stem);
        makeBear(row.set);
        // The page outlives the bears, so reactions from earlier rows would otherwise add to this
        // row's count.
        m_page->clearKidExpressions();
        m_randAfterScript = 1;   // every variant draw: 1
        tapFood(row.place);
        EXPECT_EQ(keyword(), "Eat" + std::to_string(row.place) + "State");
        const Sounds picked = test::takePlayedSounds();
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(picked.front(), "orso_object_pick.mp3");
        EXPECT_EQ(body(), std::string(row.stem) + "_in");
        tapSlot("o_head");   // only the idle bear answers touches
        // Margins add up over the feeding. The clock reads 0.45 s here (eating began at 0.4), 1.05
        // s at the reaction (began at 1.0), 1.9 s at the end animation (began at 1.8) and 2.3 s
        // back in idle (due at 2.2). A change to one duration shifts all the later checks.
        advance(kInSeconds + kMargin);
        EXPECT_EQ(body(), std::string(row.stem) + "_eat");
        EXPECT_EQ(keyword(), "Eat" + std::to_string(row.place) + "State") << "the first animation's end sends nothing";
        advance(kEatSeconds);
        EXPECT_EQ(keyword(), row.reaction);
        EXPECT_EQ(body(), std::string(row.stem) + (row.liked ? "_reaction_good" : "_reaction_bad"));
        // The kid has already reacted when the reaction state is entered, before its animation
        // ends; the same count is checked again once the bear is idle.
        EXPECT_EQ(m_page->getKidExpressions().size(), row.liked ? 1u : 0u);
        advance(kReactionSeconds + kMargin);
        EXPECT_EQ(body(), std::string(row.stem) + "_end");
        (void)test::takePlayedSounds();
        advance(kEndSeconds);
        EXPECT_EQ(keyword(), "IdleState");
        EXPECT_EQ(test::takePlayedSounds(), Sounds{"orso_object_drop_2.mp3"});
        EXPECT_EQ(m_page->getKidExpressions().size(), row.liked ? 1u : 0u) << "one reaction per feeding";
        m_randAfterScript = 0;
    }
    // The same food again: the set never changes.
    tapFood(3);
    EXPECT_EQ(keyword(), "Eat3State");
    EXPECT_EQ(body(), "cipolla_in");
}

TEST_F(OrsacchiottoObjectTest, IdleCountdownEndsOnItsFrameWithARaspberryOrALaugh) {
    struct Row {
        int frames;   // rand() for 600 + 100 u
        float expected;
        int coin;     // rand() for 2u - 1
        const char* state;
    };
    // The coin picks the raspberry only when 2u - 1 is above 0: 2^30 + 2^29 gives u = 0.75 and so
    // 0.5, a raspberry, while a draw of 0 gives -1, a laugh.
    const Row rows[] = {
        {0, 600.f, kHalf + kHalf / 2, "PernacchiaState"},
        {kHalf, 650.f, kHalf, "RisataState"},   // 2u - 1 = 0 is not above 0
        {2147483647, 700.f, 0, "RisataState"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        if (m_orso) m_orso->removeFromParent();
        // Built by hand because makeBear fixes the countdown draw at 0.5, while each row here
        // needs its own.
        scriptRand({0, row.frames});
        m_orso = OrsacchiottoObject::create();
        ASSERT_NE(m_orso, nullptr);
        m_page->placeToy(m_orso, 0.5f, 0.5f, 0.75f, 0.85f);
        m_orso->setEnabled(true);
        m_orso->startFSM();
        EXPECT_LE(framesLeft(), 700.f) << "the largest draw rounds up to 700 in single precision";
        EXPECT_NEAR(framesLeft(), row.expected, 0.001f);
        // Rounding up gives the frame on which the countdown runs out: from 650 the bear must
        // still be idle after 649 steps and leave on the next one.
        const int whole = static_cast<int>(std::ceil(framesLeft()));
        step(whole - 1);
        EXPECT_EQ(keyword(), "IdleState");
        // Scripted only now, so that no draw made during the long wait can use up the coin.
        scriptRand({row.coin});
        step();
        EXPECT_EQ(keyword(), row.state);
    }
}

TEST_F(OrsacchiottoObjectTest, HeadAndBodyActAtOnceAndEveryActionRestartsTheCountdown) {
    // Well short of the 650 frames, so the raspberry that follows can only come from the touch.
    step(300);
    tapSlot("o_head");
    EXPECT_EQ(keyword(), "PernacchiaState");
    EXPECT_EQ(body(), "orso_pernacchia");
    // The idle state just left, kept only to compare its address with that of the next idle state;
    // nothing is read through it.
    OrsacchiottoState* first = m_orso->getOldState();
    scriptRand({0, kHalf / 2});   // the art's raspberry sound, then the next countdown
    // Stops on the very frame idle returns, so the new countdown, 600 + 100 * 0.25 = 625, has lost
    // one frame at most. The limit of 70 keeps a stuck bear from looping forever.
    for (int frame = 0; frame < 70 && keyword() != "IdleState"; ++frame) step();
    ASSERT_EQ(keyword(), "IdleState");
    EXPECT_NE(m_orso->getState(), first);
    EXPECT_NEAR(framesLeft(), 625.f, 1.01f) << "a fresh countdown, less at most this frame's";
    step();
    EXPECT_EQ(body(), "orso_breath");
    tapSlot("o_body");
    EXPECT_EQ(keyword(), "RisataState");
    (void)test::takePlayedSounds();
    scriptRand({1});   // "orso_laugh_%d.mp3": variant 2
    advance(kRisataSeconds + kMargin);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"orso_laugh_2.mp3"});
    EXPECT_EQ(keyword(), "IdleState");
}

TEST_F(OrsacchiottoObjectTest, ArtSoundTemplatesPlayAVariantWithinTheirRange) {
    // "orso_bleah_%d.mp3" has nine variants from 1: a draw of 17 gives 17 mod 9 + 1 = 9.
    makeBear(0);
    tapFood(2);   // the pepper: its bad reaction plays "orso_bleah_%d.mp3"
    advance(kInSeconds + kEatSeconds + kMargin);
    ASSERT_EQ(keyword(), "Eat2BadState");
    (void)test::takePlayedSounds();
    scriptRand({17});
    // Ends about 0.55 s into the 0.8 s reaction, late enough for its sound and too early for the
    // end animation to add another.
    advance(0.5f);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"orso_bleah_9.mp3"});
}

// Derives from the plain fixture because OrsacchiottoObjectTest would create a bear in SetUp,
// before the bare art is installed.
class OrsacchiottoBareArtTest : public test::ToyFixture {};

TEST_F(OrsacchiottoBareArtTest, MissingSlotsAndAnimationsAreLoggedAndFeedingStillEnds) {
    test::installBareToySkeleton(writablePath() + "/bare", "orso");
    test::LogCapture log;
    // Set 0 puts the liked food at place 1, which is why feeding it below must give one kid
    // reaction.
    scriptRand({0});
    OrsacchiottoObject* orso = OrsacchiottoObject::create();
    ASSERT_NE(orso, nullptr);
    EXPECT_GE(log.warnings(), 5) << "one per slot";
    m_page->placeToy(orso, 0.5f, 0.5f, 0.75f, 0.85f);
    orso->setEnabled(true);
    orso->startFSM();
    tap(640.f, 360.f);
    EXPECT_EQ(orso->getState()->getKeyword(), "IdleState");
    // Sent directly because art without slots offers nothing to tap; the whole feeding has to
    // finish within this one call.
    orso->handleInput(O::Food1Touched);   // nothing to wait for: eaten, liked and put back at once
    EXPECT_EQ(orso->getState()->getKeyword(), "IdleState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
    // Far below the shortest countdown of 600 frames; it only lets the bear run on after the
    // chained transitions.
    step(60);
}

} // namespace
