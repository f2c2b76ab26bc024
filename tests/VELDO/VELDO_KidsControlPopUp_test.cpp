/*
 * Puts the sum gate through its normal and simplified forms by scripting the random draws and
 * tapping its numbers. Tests that open it through the button queue the draws first, since the
 * question is made on opening, and then read the gate's state and a shared log of callbacks. The
 * log proves order as well as occurrence: a right answer logs unlocked at once, and closed follows
 * after the exit. A new question in the normal form takes two more draws.
 */
#include "VELDO_KidsControlPopUp.h"

#include "KidsControlTest.h"

#include <algorithm>

namespace {

using namespace kids_control_test;
using VELDO_KidsControlPopUpTest = VELDO_KidsControlTest;

TEST_F(VELDO_KidsControlPopUpTest, AsksSumsDrawnFromRandAndLaysOutTheGrid) {
    struct Row {
        bool simplified;
        std::vector<int> draws;
        const char* question;
        int answer;
        int grid;
        int attempts;
    };
    // Each expected term equals its draw modulo 4 plus 1: 7 gives 4 and 4 gives 1. In the last row
    // the pair 3, 3 goes to the unused normal sum, and 0, 1 make 1 + 2.
    const Row rows[] = {
        {false, {1, 2}, "2 + 3 =", 5, 3, 3},
        {false, {7, 4}, "4 + 1 =", 5, 3, 3},
        {true, {3, 3, 0, 1}, "1 + 2 =", 3, 2, 5},   // the normal draw first, then the simplified one
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.question);
        // Five attempts are configured for every row, but only the simplified form takes them; the
        // normal one stays at three.
        configure(row.simplified ? VELDO_BuildSettings::simplifiedGateCode() : 0, 5);
        scriptRand(row.draws);
        engine::RefPtr<VELDO_KidsControlPopUp> gate(VELDO_KidsControlPopUp::create(true));
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->getSumLabel()->getString(), row.question);
        EXPECT_EQ(gate->getAnswer(), row.answer);
        EXPECT_EQ(gate->getSimplified(), row.simplified);
        EXPECT_EQ(gate->getGridSize(), row.grid);
        EXPECT_EQ(gate->getAttemptsLeft(), row.attempts);
        // A grid size of 3 holds 1 to 9, so 9 exists and 10 does not; a size of 2 ends at 4.
        EXPECT_NE(gate->getNumberButton(row.grid * row.grid), nullptr);
        EXPECT_EQ(gate->getNumberButton(row.grid * row.grid + 1), nullptr);
    }
    // The top row holds 1 and the numbers run left to right.
    scriptRand({1, 2});
    configure(0, 5);
    engine::RefPtr<VELDO_KidsControlPopUp> gate(VELDO_KidsControlPopUp::create(false));
    ASSERT_TRUE(gate);
    EXPECT_GT(gate->getNumberButton(1)->getPositionY(), gate->getNumberButton(4)->getPositionY());
    EXPECT_LT(gate->getNumberButton(1)->getPositionX(), gate->getNumberButton(3)->getPositionX());
}

TEST_F(VELDO_KidsControlPopUpTest, SimplifiedOnlyWhenTheCallerAllowsItAndTheCodeMatches) {
    struct Row {
        bool allow;
        int code;
        bool simplified;
    };
    const int gateCode = VELDO_BuildSettings::simplifiedGateCode();
    const Row rows[] = {{false, gateCode, false}, {true, gateCode + 1, false}, {true, gateCode, true}};
    for (const Row& row : rows) {
        configure(row.code, 5);
        engine::RefPtr<VELDO_KidsControlPopUp> gate(VELDO_KidsControlPopUp::create(row.allow));
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->getSimplified(), row.simplified) << row.allow << " " << row.code;
    }
}

TEST_F(VELDO_KidsControlPopUpTest, TheRightSingleAnswerRunsTheGatedActionAndGivesTheBackKeyBack) {
    scriptRand({1, 2});   // 2 + 3
    m_button->setSelectorPreOpenKids(m_owner, selectorOf(&Owner::onPreOpen));
    ASSERT_NE(openGate(), nullptr);
    // This callback runs on opening, before any answer, so it is logged even when the user then
    // backs out.
    EXPECT_EQ(m_log, (Log{"pre-open"}));
    advance(kEntry);
    step();
    EXPECT_FLOAT_EQ(m_gate->getPanelNode()->getPositionY(), kCy);
    back();   // the gate holds the key, not the page
    EXPECT_TRUE(m_gate->isClosing());
    advance(0.5f);
    EXPECT_EQ(m_log, (Log{"pre-open", "closed"}));

    // The second round leaves by the right answer. Unlocked is logged on the tap itself, closed
    // only after the exit, and from then on the back key reaches the owner again.
    m_log.clear();
    scriptRand({1, 2});
    openGate();
    advance(kEntry);
    tapNumber(5);
    EXPECT_TRUE(m_gate->getPassed());
    EXPECT_EQ(m_log, (Log{"pre-open", "unlocked"}));
    advance(0.5f);
    back();
    EXPECT_EQ(m_log, (Log{"pre-open", "unlocked", "closed", "owner back"}));
}

TEST_F(VELDO_KidsControlPopUpTest, TwoFingersOnTheRightAnswerCountAsWrongAndShakeThreeTimes) {
    scriptRand({1, 2, 0, 0});   // 2 + 3, then 1 + 1
    openGate();
    advance(kEntry);
    const engine::Vec2 four = numberAt(4);
    const engine::Vec2 five = numberAt(5);
    press(four.x, four.y, 0);
    // With finger 0 still down on 4, this is the second press since the question appeared, so
    // releasing 5 counts as wrong although 5 is the right number.
    press(five.x, five.y, 1);
    release(five.x, five.y, 1);
    EXPECT_FALSE(m_gate->getPassed());
    ASSERT_NE(m_gate->getPanelNode()->getActionByTag(VELDO_KidsControlPopUp::kShakeActionTag), nullptr);
    release(four.x, four.y, 0);   // during the shake: ignored

    // Three swings each way around the centre, then back.
    float rightmost = 0.f;
    // Looks at every frame to catch the furthest swing, 3 percent beyond the centre x, which a
    // single reading could miss.
    for (int frame = 0; frame < 30; ++frame) {
        step();
        rightmost = std::max(rightmost, m_gate->getPanelNode()->getPositionX());
    }
    EXPECT_NEAR(rightmost, kCx * 1.03f, 1.f);
    advance(kNormalShake);
    EXPECT_FLOAT_EQ(m_gate->getPanelNode()->getPositionX(), kCx);
    // The miss costs one of three attempts, uses the draws 0 and 0 for a new 1 + 1 and clears the
    // press count, so a single tap on 2 passes.
    EXPECT_EQ(m_gate->getAttemptsLeft(), 2);
    EXPECT_EQ(question(), "1 + 1 =");
    EXPECT_EQ(m_gate->getPressCount(), 0);
    tapNumber(2);
    EXPECT_EQ(m_log, (Log{"unlocked"}));
}

TEST_F(VELDO_KidsControlPopUpTest, AReleaseDuringTheEntrySlideIsIgnoredButItsPressCounts) {
    scriptRand({1, 2, 1, 2});   // 2 + 3 twice
    openGate();
    advance(0.2f);
    tapNumber(5);   // the panel still slides: not answered
    EXPECT_EQ(m_gate->getPressCount(), 1);
    EXPECT_EQ(m_gate->getPanelNode()->getActionByTag(VELDO_KidsControlPopUp::kShakeActionTag), nullptr);
    advance(kEntry);
    tapNumber(5);   // right number, but the second press since the question: wrong
    EXPECT_FALSE(m_gate->getPassed());
    advance(kNormalShake + 0.1f);
    EXPECT_EQ(m_gate->getAttemptsLeft(), 2);
    tapNumber(5);   // a new question resets the count
    EXPECT_EQ(m_log, (Log{"unlocked"}));
}

TEST_F(VELDO_KidsControlPopUpTest, ThreeWrongAnswersCloseTheGateAndAlwaysGiveTheKeyBack) {
    // Three questions of two draws each, all 2 + 3, so 9 is wrong every time.
    scriptRand({1, 2, 1, 2, 1, 2});
    m_button->setEnabledManageKeyBackOnExit(false);   // honoured only after a success
    openGate();
    advance(kEntry);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(open()) << attempt;
        tapNumber(9);
        advance(kNormalShake + 0.1f);
    }
    EXPECT_TRUE(m_gate->isClosing());
    advance(0.5f);
    back();
    EXPECT_EQ(m_log, (Log{"closed", "owner back"}));
}

TEST_F(VELDO_KidsControlPopUpTest, SimplifiedGateShakesOnceKeepsTheSumAndAllowsTheConfiguredAttempts) {
    configure(VELDO_BuildSettings::simplifiedGateCode(), 7);
    // The button has to allow the simplified form as well; the matching code alone would still
    // give the normal gate.
    m_button->setEnableSemplifiedKidsControl(true);
    // The first pair goes to the normal sum, which is not shown; 1 and 0 then make 2 + 1.
    scriptRand({0, 0, 1, 0});   // 2 + 1
    openGate();
    ASSERT_TRUE(m_gate->getSimplified());
    EXPECT_EQ(m_gate->getAttemptsLeft(), 7);
    advance(kEntry);
    // Six misses out of seven leave one attempt for the right answer at the end.
    for (int attempt = 1; attempt < 7; ++attempt) {
        tapNumber(4);
        tapNumber(1);   // a second wrong answer during the shake costs nothing more
        advance(kSimplifiedShake + 0.05f);
        EXPECT_EQ(m_gate->getAttemptsLeft(), 7 - attempt);
        // A miss rewords the sum as 3 + 0, but the total stays 3, so 4 and 1 are still wrong in
        // the next round.
        EXPECT_EQ(question(), "3 + 0 =");
        EXPECT_FLOAT_EQ(m_gate->getPanelNode()->getPositionX(), kCx);
    }
    // Several presses do not matter in this form.
    const engine::Vec2 one = numberAt(1);
    const engine::Vec2 three = numberAt(3);
    press(one.x, one.y, 0);
    press(three.x, three.y, 1);
    release(three.x, three.y, 1);
    EXPECT_EQ(m_log, (Log{"unlocked"}));
}

TEST_F(VELDO_KidsControlPopUpTest, SimplifiedAnswersDuringTheSlideAndCapsTheConfiguredAttempts) {
    configure(VELDO_BuildSettings::simplifiedGateCode(), 500);
    m_button->setEnableSemplifiedKidsControl(true);
    scriptRand({0, 0, 0, 0});   // 1 + 1
    openGate();
    EXPECT_EQ(m_gate->getAttemptsLeft(), VELDO_KidsControlPopUp::kMaxSimplifiedAttempts);
    // The panel is still sliding at 0.9 s. The normal form ignores a release at this point, while
    // here it costs an attempt.
    advance(0.9f);
    tapNumber(3);   // wrong, shaken while the slide ends
    advance(kEntry);
    // The shake moves x while the slide moves y, so both have to end on the centre even when they
    // overlap.
    EXPECT_FLOAT_EQ(m_gate->getPanelNode()->getPositionX(), kCx);
    EXPECT_FLOAT_EQ(m_gate->getPanelNode()->getPositionY(), kCy);
    EXPECT_EQ(m_gate->getAttemptsLeft(), VELDO_KidsControlPopUp::kMaxSimplifiedAttempts - 1);
}

TEST_F(VELDO_KidsControlPopUpTest, TheCloseButtonActsOnPressAndTheCloseSelectorStillRuns) {
    scriptRand({1, 2});
    openGate();
    advance(kEntry);
    VELDO_Button* close = m_gate->getCloseButton();
    // The button's position is relative to its parent, so it is converted to world space before
    // the press.
    const engine::Vec2 at = close->getParent()->convertToWorldSpace(close->getPosition());
    press(at.x, at.y);
    // The gate is closing before the finger lifts, and the release must not add a second callback
    // to the log.
    EXPECT_TRUE(m_gate->isClosing());
    release(at.x, at.y);
    advance(0.5f);
    EXPECT_EQ(m_log, (Log{"closed"}));
}

} // namespace
