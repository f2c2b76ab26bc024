#include "SparaBolleObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"
#include "ToyStateHandle.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/bolle.json): each loader 1 s; the shot 0.5 s; a set's flight
// 6 s, its bubbles in place from 0.4 s; a pop 0.3 s. The buttons sit below the machine, the four
// sets' places to its right, one column a set.
constexpr float kLoaderSeconds = 1.0f;
constexpr float kInPlaceSeconds = 0.45f;
constexpr float kFlightSeconds = 6.0f;
constexpr float kPopSeconds = 0.3f;
constexpr const char* kBlue = "touch_btn_blu";
constexpr const char* kYellow = "touch_btn_yellow";
constexpr const char* kRed = "touch_btn_red";

std::string bubbleSlot(int bubble) { return "bolle_png_spine/bolle" + std::to_string(bubble); }

class SparaBolleObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = SparaBolleObject::create();
        ASSERT_NE(m_toy, nullptr);
        // The toy table's row: (0.5 W, 0.5 H), factors 0.5 and 0.5.
        m_page->placeToy(m_toy, 0.5f, 0.5f, 0.5f, 0.5f);
        step();
        m_toy->setEnabled(true);
        m_toy->startFSM();
        (void)test::takePlayedSounds();
    }

    [[nodiscard]] std::string keyword() const { return m_toy->getState() ? m_toy->getState()->getKeyword() : "none"; }
    [[nodiscard]] std::string oldKeyword() const {
        return m_toy->getOldState() ? m_toy->getOldState()->getKeyword() : "none";
    }
    [[nodiscard]] std::string playing(int track) const { return test::playing(m_toy->getSkeleton(), track); }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    [[nodiscard]] std::size_t takeKidExpressions() {
        const std::size_t count = m_page->getKidExpressions().size();
        m_page->clearKidExpressions();
        return count;
    }
    /// One shot of `button`'s colour into `set` (the set drawn; every other draw gives 0), waited
    /// for until its bubbles stand in their places.
    void shoot(const char* button, int set) {
        scriptRand({set - 1, 0, set - 1, 0});   // free-set test, filling sound, the set, success sound
        tapSlot(button);
        advance(kLoaderSeconds + kInPlaceSeconds);
        ASSERT_EQ(keyword(), "IdleState");
        ASSERT_TRUE(m_toy->isBubblePresent(3 * set));
    }

    SparaBolleObject* m_toy = nullptr;
};

TEST_F(SparaBolleObjectTest, OnePrimaryOrTwoMixedShootTheirColour) {
    struct Case {
        const char* first;
        const char* second;   // null: the first colour alone
        const char* mixingState;
        const char* mixAnimation;
        const char* shootingState;
        const char* combo;
    };
    const Case cases[] = {
        {kBlue, nullptr, nullptr, nullptr, "ShootingBlueState", "bolle_blu_combo_2"},
        {kYellow, nullptr, nullptr, nullptr, "ShootingYellowState", "bolle_yellow_combo_2"},
        {kRed, nullptr, nullptr, nullptr, "ShootingRedState", "bolle_red_combo_2"},
        // The second loader shows the colour pressed second.
        {kBlue, kYellow, "LoadingGreenState", "start_loader_2_giallo", "ShootingGreenState", "bolle_green_combo_2"},
        {kYellow, kBlue, "LoadingGreenState", "start_loader_3_blu", "ShootingGreenState", "bolle_green_combo_2"},
        {kYellow, kRed, "LoadingOrangeState", "start_loader_1_rosso", "ShootingOrangeState", "bolle_orange_combo_2"},
        {kRed, kYellow, "LoadingOrangeState", "start_loader_2_giallo", "ShootingOrangeState", "bolle_orange_combo_2"},
        {kBlue, kRed, "LoadingPurpleState", "start_loader_1_rosso", "ShootingPurpleState", "bolle_violet_combo_2"},
        {kRed, kBlue, "LoadingPurpleState", "start_loader_3_blu", "ShootingPurpleState", "bolle_violet_combo_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + (c.second ? c.second : "nothing"));
        // Every draw 0 (set 1 free, variant 1) but the shot's set: 1 (set 2).
        scriptRand({0, 0});
        if (c.second) scriptRand({0, 0});
        scriptRand({1, 0});
        tapSlot(c.first);
        EXPECT_EQ(test::takePlayedSounds(),
                  (std::vector<std::string>{"tap2_fase2.mp3", "sparabolle_loader_filling_1.mp3"}));
        if (c.second) {
            advance(0.5f);
            tapSlot(c.second);
            EXPECT_EQ(keyword(), c.mixingState);
            EXPECT_EQ(playing(SparaBolleObject::kMixTrack), c.mixAnimation);
            // The first loader's end comes while the mix fills: ignored.
            advance(0.6f);
            EXPECT_EQ(keyword(), c.mixingState);
            (void)test::takePlayedSounds();
        }
        advance(c.second ? 0.5f : kLoaderSeconds + 0.05f);
        EXPECT_EQ(keyword(), "IdleState");
        EXPECT_EQ(oldKeyword(), c.shootingState);
        EXPECT_EQ(static_cast<SparaBolleShootingState*>(m_toy->getOldState())->m_setIndex, 2);
        EXPECT_EQ(playing(SparaBolleObject::kFirstColourTrack + 1), c.combo);
        EXPECT_EQ(playing(SparaBolleObject::kFirstFlightTrack + 1), "spara_bolle_combo2");
        EXPECT_EQ(playing(SparaBolleObject::kShotTrack), "spara_bolle_shot");
        EXPECT_EQ(playing(SparaBolleObject::kLoaderTrack), "") << "reset by the idle state";
        EXPECT_EQ(playing(SparaBolleObject::kMixTrack), "");
        EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"sparabolle_loader_success_1.mp3"});
        EXPECT_TRUE(m_toy->isBubblePresent(4) && m_toy->isBubblePresent(5) && m_toy->isBubblePresent(6));
        // The flight ends; its bubbles pop by themselves and set 2 is free again.
        advance(kFlightSeconds + kPopSeconds);
        EXPECT_FALSE(m_toy->isBubblePresent(4) || m_toy->isBubblePresent(5) || m_toy->isBubblePresent(6));
        (void)test::takePlayedSounds();
        (void)takeKidExpressions();
    }
}

TEST_F(SparaBolleObjectTest, SamePrimaryAgainOrAThirdColourDuringAMixChangesNothing) {
    tapSlot(kBlue);
    SparaBolleState* loading = m_toy->getState();
    tapSlot(kBlue);
    EXPECT_EQ(m_toy->getState(), loading);
    tapSlot(kYellow);
    ASSERT_EQ(keyword(), "LoadingGreenState");
    SparaBolleState* mixing = m_toy->getState();
    (void)test::takePlayedSounds();
    for (const char* button : {kRed, kBlue, kYellow}) {
        tapSlot(button);
        EXPECT_EQ(m_toy->getState(), mixing) << button;
    }
    // The buttons still click.
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>(3, "tap2_fase2.mp3"));
    EXPECT_EQ(playing(SparaBolleObject::kMixTrack), "start_loader_2_giallo");
}

TEST_F(SparaBolleObjectTest, ShotsGoToRandomFreeSetsAndFourFillThemAllSoTheButtonsOnlyClick) {
    // The set draws retry until they find a free set: 3 (taken) is drawn again before 1.
    shoot(kBlue, 3);
    scriptRand({2, 0, 2, 0, 0});   // free-set test: 3 taken, 1 free; filling; the shot: 3 taken, 1 free
    tapSlot(kRed);
    advance(kLoaderSeconds + 0.05f);
    EXPECT_EQ(static_cast<SparaBolleShootingState*>(m_toy->getOldState())->m_setIndex, 1);
    shoot(kYellow, 4);
    shoot(kBlue, 2);
    for (int bubble = 1; bubble <= SparaBolleObject::kBubbleCount; ++bubble) EXPECT_TRUE(m_toy->isBubblePresent(bubble));
    EXPECT_EQ(m_toy->getAvailableSetIndex(), -1);

    (void)test::takePlayedSounds();
    SparaBolleState* idle = m_toy->getState();
    for (const char* button : {kBlue, kYellow, kRed}) tapSlot(button);
    EXPECT_EQ(m_toy->getState(), idle);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>(3, "tap2_fase2.mp3"));
}

TEST_F(SparaBolleObjectTest, AShotThatFindsNoFreeSetPlaysTheFailSoundAndShootsNothing) {
    shoot(kBlue, 1);
    shoot(kBlue, 2);
    shoot(kBlue, 3);
    scriptRand({3, 1});
    tapSlot(kRed);   // set 4 is free when the loading starts ...
    m_toy->lockSet(4);   // ... and no longer when it ends
    (void)test::takePlayedSounds();
    advance(kLoaderSeconds + 0.05f);
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(static_cast<SparaBolleShootingState*>(m_toy->getOldState())->m_setIndex, -1);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"sparabolle_loader_fail_1.mp3"});
    EXPECT_EQ(playing(SparaBolleObject::kFirstFlightTrack + 3), "");
    EXPECT_EQ(playing(SparaBolleObject::kShotTrack), "spara_bolle_shot") << "the last real shot's, still shown";
}

TEST_F(SparaBolleObjectTest, EveryPopSoundsAndMakesTheKidReactOnceAndTheSetIsFreeWhenAllThreeHavePopped) {
    shoot(kBlue, 1);
    (void)test::takePlayedSounds();
    (void)takeKidExpressions();

    scriptRand({2});   // pop variant 3
    tapSlot(bubbleSlot(2));
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"sparabolle_bubble_pop_3.mp3"});
    EXPECT_EQ(takeKidExpressions(), 1u);
    EXPECT_EQ(playing(SparaBolleObject::kFirstBubbleTrack + 1), "bolla_explode_2");
    EXPECT_TRUE(m_toy->isBubblePopping(2));
    tapSlot(bubbleSlot(2));   // popping already: nothing
    EXPECT_TRUE(test::takePlayedSounds().empty());
    EXPECT_EQ(takeKidExpressions(), 0u);

    advance(kPopSeconds);
    EXPECT_FALSE(m_toy->isBubblePresent(2));
    // The popped bubble's place is empty and hit by nothing now; the buttons below are not reached.
    EXPECT_EQ(m_toy->getSkeleton()->findSlot(bubbleSlot(2))->getAttachment(), nullptr);

    // The flight's end pops the two left, not the one already popped.
    advance(kFlightSeconds - kInPlaceSeconds - kPopSeconds);
    EXPECT_EQ(test::takePlayedSounds(),
              (std::vector<std::string>{"sparabolle_bubble_pop_1.mp3", "sparabolle_bubble_pop_1.mp3"}));
    EXPECT_EQ(takeKidExpressions(), 2u);
    EXPECT_TRUE(m_toy->isBubblePresent(1) && m_toy->isBubblePresent(3)) << "popping: the set is not free yet";
    advance(kPopSeconds);
    EXPECT_FALSE(m_toy->isBubblePresent(1) || m_toy->isBubblePresent(3));
}

TEST_F(SparaBolleObjectTest, TheNextShotToASetShowsItsBubblesAgainAfterTheirPops) {
    shoot(kBlue, 1);
    for (int bubble = 1; bubble <= 3; ++bubble) tapSlot(bubbleSlot(bubble));
    advance(kPopSeconds + 0.05f);
    ASSERT_EQ(m_toy->getAvailableSetIndex(), 1);
    // The pops hold their last frame (no bubble) until the set's next shot resets their tracks.
    shoot(kYellow, 1);
    (void)test::takePlayedSounds();
    for (int bubble = 1; bubble <= 3; ++bubble) {
        SCOPED_TRACE(bubble);
        EXPECT_NE(m_toy->getSkeleton()->findSlot(bubbleSlot(bubble))->getAttachment(), nullptr);
        tapSlot(bubbleSlot(bubble));
        EXPECT_TRUE(m_toy->isBubblePopping(bubble));
    }
    EXPECT_EQ(test::takePlayedSounds().size(), 3u);
}

TEST_F(SparaBolleObjectTest, ALoadingStateFreedByItsOwnCompletionIsNotTouchedAfterwards) {
    // The loader's end sends "loaded": the shooting state enters, shoots and returns to idle, all
    // inside that completion, which drops the last reference to the loading state before the
    // completion would clear its busy flag. The sanitizer build runs this too.
    tapSlot(kRed);
    ToyStateHandle<SparaBolleState> loading(m_toy->getState());
    ASSERT_NE(loading.get(), nullptr);
    EXPECT_TRUE(loading.get()->m_busy);
    advance(kLoaderSeconds + 0.05f);
    EXPECT_EQ(loading.get(), nullptr);
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(oldKeyword(), "ShootingRedState");

    // The same through a mix: the mixing state is freed inside its own completion too. Set 1 is
    // out now: every free-set test and the shot draw set 2.
    scriptRand({1, 0, 1, 0, 1, 0});
    tapSlot(kBlue);
    advance(0.5f);
    tapSlot(kYellow);
    ToyStateHandle<SparaBolleState> mixing(m_toy->getState());
    ASSERT_EQ(keyword(), "LoadingGreenState");
    advance(kLoaderSeconds + 0.05f);
    EXPECT_EQ(mixing.get(), nullptr);
    EXPECT_EQ(oldKeyword(), "ShootingGreenState");
}

TEST_F(SparaBolleObjectTest, TouchesBeforeEnablingDoNothing) {
    auto* fresh = SparaBolleObject::create();
    ASSERT_NE(fresh, nullptr);
    m_page->placeToy(fresh, 0.5f, 0.5f, 0.5f, 0.5f);
    m_toy->removeFromParent();
    step();
    fresh->startFSM();
    const engine::Vec2 button = test::slotCentre(fresh, kBlue);
    tap(button.x, button.y);
    EXPECT_EQ(fresh->getState()->getKeyword(), "IdleState");
    EXPECT_TRUE(test::takePlayedSounds().empty());
}

class SparaBolleObjectBareArtTest : public test::ToyFixture {};

TEST_F(SparaBolleObjectBareArtTest, ArtWithoutSlotsOrAnimationsStillShootsAndPops) {
    test::installBareToySkeleton(writablePath() + "/bare", "bolle");
    test::LogCapture log;
    SparaBolleObject* toy = SparaBolleObject::create();
    ASSERT_NE(toy, nullptr);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const auto& line) { return line.second.find("touch_btn_blu") != std::string::npos; }));
    m_page->placeToy(toy, 0.5f, 0.5f, 0.5f, 0.5f);
    step();
    toy->setEnabled(true);
    toy->startFSM();
    tap(640.f, 360.f);   // inside the skeleton, in no named region
    EXPECT_EQ(toy->getState()->getKeyword(), "IdleState");
    // Without a loader the loading ends at once: the shot is taken, and without a flight its
    // bubbles pop at once, so the set is free again.
    toy->handleInput(SparaBolleObject::kBluePressed);
    EXPECT_EQ(toy->getState()->getKeyword(), "IdleState");
    EXPECT_EQ(toy->getOldState()->getKeyword(), "ShootingBlueState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 3u);
    EXPECT_EQ(toy->getAvailableSetIndex(), 1);
}

} // namespace
