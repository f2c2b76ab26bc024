/*
 * Plays duels between two PirateObjects that are each other's buddy and reads back their states,
 * counters, sounds and progress bars. The fixture builds the pair, links it and starts both state
 * machines; a scripted tap then picks the move and decides whether the buddy parries, and
 * advancing the clock lets the strike, its answer and the bar run out. Counters change as soon as
 * the tap is handled, while the bar and a win follow once the strike ends, so the length of each
 * wait matters. Draws that a tap leaves unused stay queued for the next one.
 */
#include "PirateObject.h"

#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "Director.h"
#include "ProgressTimer.h"
#include "Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/pirata_*.json): attacks 0.8 s, parries and hits 0.6 s, win and
// lose 1.2 s; the art's sound events sit inside them.
constexpr float kAttackSeconds = 0.8f;
constexpr float kMoveDone = 0.9f;   // every strike and its answer over

class PirateObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        buildPair();
    }

    /// The pair as the main page builds it: both placed alike, buddies both ways, a bar each.
    void buildPair() {
        // SetUp has already built one pair, so a test that calls this again starts by emptying the
        // container, bars included. The member pointers are overwritten below, and the counters
        // begin at zero with the new pirates.
        if (m_left) {
            m_page->getContainer()->removeAllChildren();
            step();
        }
        m_left = PirateObject::create("pirata_sinistro.skel", "pirata_sinistro.atlas");
        m_right = PirateObject::create("pirata_destro.skel", "pirata_destro.atlas");
        ASSERT_NE(m_left, nullptr);
        ASSERT_NE(m_right, nullptr);
        m_page->placeToy(m_left, 0.4f, 0.5f, 0.375f, 0.85f);
        m_page->placeToy(m_right, 0.4f, 0.5f, 0.375f, 0.85f);
        m_left->setBuddy(m_right);
        m_right->setBuddy(m_left);
        // Both bars sit at the middle of the window. Anchored at x = 1 the left one ends there,
        // from 0.17 to 0.5 of the width; anchored at x = 0 the right one starts there, from 0.5 to
        // 0.83.
        m_leftBar = addBar(m_left, "pirati_barra_sx", {1.f, 0.f});
        m_rightBar = addBar(m_right, "pirati_barra_dx", {0.f, 0.f});
        step();
        m_left->setEnabled(true);
        m_right->setEnabled(true);
        m_left->startFSM();
        m_right->startFSM();
    }
    engine::ProgressTimer* addBar(PirateObject* pirate, const std::string& name, engine::Vec2 anchor) {
        const engine::Size window = engine::Director::getInstance()->getVisibleSize();
        engine::Sprite* base = engine::Sprite::create(name + "_base.png");
        engine::ProgressTimer* timer = engine::ProgressTimer::create(engine::Sprite::create(name + ".png"));
        EXPECT_NE(base, nullptr);
        EXPECT_NE(timer, nullptr);
        if (!base || !timer) return nullptr;
        timer->setType(engine::ProgressTimer::Type::BAR);
        timer->setBarChangeRate({1.f, 0.f});
        timer->setMidpoint(anchor);
        // The casts give both elements one type, without which the list's element type could not
        // be deduced. Base and fill get the same scale rule, anchor and position, so the fill lies
        // over its base.
        for (engine::Node* node : {static_cast<engine::Node*>(base), static_cast<engine::Node*>(timer)}) {
            // Makes the picture 33% of the window's width whatever its own size: 400 wide in an
            // 800 window gives 800 / 400 * 0.33 = 0.66, drawn 264 wide.
            node->setScale(window.width / node->getContentSize().width * 0.33f);
            node->setAnchorPoint(anchor);
            node->setPosition(0.5f * window.width, 0.05f * window.height);
            node->setOpacity(0);
            m_page->getContainer()->addChild(node);
        }
        pirate->setProgressBar(base, timer);
        return timer;
    }

    /// A tap on `pirate` with the draws it makes: the move (rand() mod 3), then the parry coin u.
    void tapPirate(PirateObject* pirate, int move, double u) {
        // The order must match the order in which the toy draws. An ignored tap takes neither
        // value, and the caller then has to empty the script itself.
        scriptRand({move, randForUnit(u)});
        const engine::Vec2 point = test::slotCentre(pirate, "body");
        tap(point.x, point.y);
    }
    [[nodiscard]] static std::string keyword(const PirateObject* pirate) {
        return pirate->getState() ? pirate->getState()->getKeyword() : "none";
    }

    PirateObject* m_left = nullptr;
    PirateObject* m_right = nullptr;
    engine::ProgressTimer* m_leftBar = nullptr;
    engine::ProgressTimer* m_rightBar = nullptr;
};

TEST_F(PirateObjectTest, StrikeIsParriedOrLandsBeforeItPlaysAndOnlyHitsMoveTheAttackersBar) {
    EXPECT_EQ(keyword(m_left), "IdleState");
    EXPECT_EQ(test::playing(m_left->getSkeleton(), PirateObject::kBodyTrack), "stand");
    advance(1.6f);
    EXPECT_EQ(m_leftBar->getOpacity(), 255) << "the bars fade in at the start";
    struct Case {
        int move;
        double u;
        const char* attack;
        const char* answer;
        const char* answerAnimation;
        // A running total, not the hits of this case: the same pirates go through the whole table.
        int hits;
    };
    // The coin parries when 2u - 1 is above zero: 0.9 gives 0.8 and is parried, 0.1 gives -0.8 and
    // lands.
    const Case cases[] = {
        {0, 0.9, "Attack1State", "Defend1State", "defend1", 0},
        {1, 0.1, "Attack2State", "Hit2State", "hitted2", 1},
        {2, 0.5, "Attack3State", "Hit3State", "hitted3", 2},   // 2u - 1 = 0 is no parry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        // Alternate the attackers' roles: the left strikes, then answers the right's parried strike.
        tapPirate(m_left, c.move, c.u);
        // Both draws are gone right after the tap, so the buddy's answer is settled before any of
        // the strike has played.
        EXPECT_EQ(randLeft(), 0u);
        EXPECT_EQ(keyword(m_left), c.attack);
        EXPECT_EQ(keyword(m_right), c.answer);
        EXPECT_EQ(test::playing(m_right->getSkeleton(), PirateObject::kBodyTrack), c.answerAnimation);
        EXPECT_EQ(m_left->getHitCounter(), c.hits) << "counted as the strike starts";
        // Taps while either pirate moves are ignored, on the idle one too.
        advance(0.65f);
        // At 0.65 s the answer of 0.6 s is over but the strike of 0.8 s is not, so the tapped
        // pirate is idle while its buddy still moves.
        ASSERT_EQ(keyword(m_right), "IdleState");
        tapPirate(m_right, 0, 0.9);
        // Two draws left prove that the tap was ignored. They are thrown away next, or the
        // following case would strike with them.
        EXPECT_EQ(randLeft(), 2u);
        while (randLeft() > 0) (void)engine::Random::rand();
        advance(kMoveDone - 0.65f);
        EXPECT_EQ(keyword(m_left), "IdleState");
        advance(0.5f);
        // Each landed hit is worth a tenth of the bar, so the third case, with two hits in total,
        // ends at 20.
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 10.f * c.hits);
        EXPECT_FLOAT_EQ(m_rightBar->getPercentage(), 0.f);
    }
}

TEST_F(PirateObjectTest, FourthTapAfterThreeStrikesInARowMakesTheBuddyAnswerAndTheKidReact) {
    for (int strike = 1; strike <= 3; ++strike) {
        // Parried strikes raise the row of moves without adding hits, so nothing but the row can
        // cause the change at the fourth tap.
        tapPirate(m_left, 0, 0.9);
        EXPECT_EQ(m_left->getMovesCounter(), strike);
        EXPECT_EQ(m_right->getMovesCounter(), 0) << "parrying resets the parrier's count";
        advance(kMoveDone);
    }
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    // The tap is on the left pirate, but its draws serve the right one's strike: move 2 becomes
    // Attack3State, and a coin of 0.1 lets it land on the left.
    tapPirate(m_left, 2, 0.1);
    EXPECT_EQ(keyword(m_right), "Attack3State");
    EXPECT_EQ(keyword(m_left), "Hit3State");
    EXPECT_EQ(m_left->getMovesCounter(), 0);
    EXPECT_EQ(m_right->getMovesCounter(), 1);
    EXPECT_EQ(m_right->getHitCounter(), 1);
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    advance(kMoveDone);
    tapPirate(m_left, 0, 0.9);   // the count started again: the left strikes itself
    EXPECT_EQ(keyword(m_left), "Attack1State");
}

TEST_F(PirateObjectTest, TenthLandedHitWinsWhenItsStrikeEndsFromAnIdleOrAStillHitLoser) {
    for (bool loserStillHit : {false, true}) {
        SCOPED_TRACE(loserStillHit ? "the loser still reels" : "the loser is back in idle");
        buildPair();
        for (int hit = 1; hit <= 9; ++hit) {
            // Being struck at resets the count of moves, so alternating the strikers keeps either
            // from reaching three in a row. Only the left's strikes land, which gives nine hits
            // after nine rounds.
            tapPirate(m_left, 0, 0.1);
            advance(kMoveDone);
            tapPirate(m_right, 1, 0.9);   // parried: keeps both counts low
            advance(kMoveDone);
        }
        ASSERT_EQ(m_left->getHitCounter(), 9);
        advance(0.5f);
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 90.f);
        (void)test::takePlayedSounds();

        tapPirate(m_left, 2, 0.1);
        EXPECT_EQ(m_left->getHitCounter(), 10);
        // At half speed the hit of 0.6 s lasts 1.2 s, so the loser is still in it at 0.7 s and
        // also when the strike ends at 0.8 s. At full speed it is idle by then.
        if (loserStillHit) m_right->getSkeleton()->getCurrent(PirateObject::kBodyTrack)->setTimeScale(0.5f);
        advance(kAttackSeconds - 0.1f);
        EXPECT_EQ(keyword(m_left), "Attack3State") << "decided when the strike ends";
        // The counter already reads 10, yet the bar waits at 90 for the end of the strike.
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 90.f);
        EXPECT_EQ(keyword(m_right), loserStillHit ? "Hit3State" : "IdleState");
        advance(0.15f);
        EXPECT_EQ(keyword(m_left), "WinState");
        EXPECT_EQ(keyword(m_right), "LoseState");
        EXPECT_EQ(m_left->getHitCounter(), 0);
        EXPECT_EQ(m_right->getHitCounter(), 0);
        const std::vector<std::string> sounds = test::takePlayedSounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "pirata_wow.mp3"), sounds.end());
        // The winner's bar runs to full without stopping at its last tenth, holds, then empties.
        advance(0.5f);
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 100.f);
        advance(0.9f);
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 100.f);
        advance(1.2f);
        EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 0.f);
        EXPECT_EQ(keyword(m_left), "IdleState");
        EXPECT_EQ(keyword(m_right), "IdleState");
        // A new duel starts from both idle pirates.
        tapPirate(m_right, 0, 0.1);
        EXPECT_EQ(keyword(m_right), "Attack1State");
        EXPECT_EQ(m_right->getHitCounter(), 1);
        // Lets this strike finish before the next round tears the pair down.
        advance(kMoveDone);
    }
}

TEST_F(PirateObjectTest, NewBarRunReplacesTheOneStillGoing) {
    m_left->setHitCounter(10);
    m_left->resetProgress(true);   // 2.5 s to full and back to empty
    advance(0.7f);
    m_left->setHitCounter(1);
    m_left->updateProgress();
    // Longer than the 1.8 s the first run had left, so if it were still going it would have
    // overwritten the 10.
    advance(3.f);
    EXPECT_FLOAT_EQ(m_leftBar->getPercentage(), 10.f) << "the old run would have ended at 0";
}

TEST_F(PirateObjectTest, ArtsSoundEventsPlayTheirFamiliesAndStunnedAlwaysItsFirst) {
    m_randAfterScript = 7;   // every variant draw: 7
    // One hit short of ten, so a single landed strike brings in the win and lose art with their
    // sounds as well.
    m_left->setHitCounter(9);
    tapPirate(m_left, 1, 0.1);   // the winning hit: every event of the art plays
    advance(3.f);
    const std::vector<std::string> sounds = test::takePlayedSounds();
    const char* expected[] = {"pirates_attack_8.mp3",  "pirates_swing_8.mp3", "pirates_hit_1.mp3",
                              "pirates_stunned_1.mp3", "pirates_taunt_2.mp3", "pirates_jump_3.mp3",
                              "pirates_land_2.mp3",    "pirates_missed_2.mp3", "pirates_lose.mp3",
                              "pirata_wow.mp3"};
    for (const char* file : expected) {
        // Looks each file up instead of comparing lists, so the order and any further sounds do
        // not matter.
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), file), sounds.end()) << file;
    }
}

TEST_F(PirateObjectTest, PirateWithoutABuddyOrBarStrikesAtNobody) {
    // This pirate never joins a parent, so the RefPtr is what keeps it alive. Having no place on
    // the page, it gets its move through handleInput instead of a tap.
    engine::RefPtr<PirateObject> alone(PirateObject::create("pirata_destro.skel", "pirata_destro.atlas"));
    ASSERT_NE(alone.get(), nullptr);
    alone->startFSM();
    alone->handleInput(PirateObject::Attack2);
    EXPECT_EQ(alone->getState()->getKeyword(), "Attack2State");
    EXPECT_EQ(alone->getMovesCounter(), 0);
    alone->updateProgress();
    alone->resetProgress(false);
    alone->killBuddy();
    // Freeing one of a pair leaves the other without a dangling buddy.
    m_page->getContainer()->removeChild(m_right);
    // The fixture's own pointer is cleared too, since the removed pirate may no longer exist.
    m_right = nullptr;
    step();
    EXPECT_EQ(m_left->getBuddy(), nullptr);
    m_left->killBuddy();
}

} // namespace
