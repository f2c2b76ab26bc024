/*
 * Taps a checkbox in a running scene and checks its stored state, tick picture, tap sound and two
 * selectors against each other. The fixture writes two solid pictures to the writable folder,
 * starts an empty scene and clears the record of played sounds. Tests then add a box at the
 * window's centre and tap that same point. Boxes added to the scene share that spot, so a test
 * that makes several removes one before it taps the next.
 */
#include "VELDO_CheckBox.h"

#include "AudioEngine.h"
#include "PlayedSounds.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "Scene.h"
#include "Sprite.h"
#include "SpriteFrame.h"
#include "SpriteFrameCache.h"
#include "TestImages.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kCx = 640.f;   // window 1280 × 720; boxes sit at its centre
constexpr float kCy = 360.f;
constexpr const char* kTap = "tap2_fase1.mp3";

// Records what the selectors read from the box.
class Owner : public engine::Ref {
public:
    // The state is read while the selector runs, so the stored values show on which side of the
    // toggle the call came.
    void onPressed(engine::Ref* sender) { pressedSaw.push_back(static_cast<VELDO_CheckBox*>(sender)->getChecked()); }
    void onRelease(engine::Ref* sender) { releaseSaw.push_back(static_cast<VELDO_CheckBox*>(sender)->getChecked()); }
    std::vector<bool> pressedSaw;
    std::vector<bool> releaseSaw;
};

class VELDO_CheckBoxTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();   // sound effects on
        m_scene = runEmptyScene();
        m_background = writablePath() + "box.png";
        m_tick = writablePath() + "tick.png";
        ASSERT_TRUE(test::writeSolidPng(m_background, 120, 60, {150, 150, 150, 255}));
        ASSERT_TRUE(test::writeSolidPng(m_tick, 120, 60, {80, 190, 80, 255}));
        // Drops whatever was recorded before the test, so the first sounds() holds only what the
        // test itself caused.
        engine::AudioEngine::shared().clearPlayRecords();
    }

    VELDO_CheckBox* add(VELDO_CheckBox* box) {
        // ASSERT macros need a void function, so a failed create is reported here and passed on as
        // null, which the caller can stop on with ASSERT_NE.
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        box->setPosition(kCx, kCy);
        m_scene->addChild(box);
        return box;
    }
    VELDO_CheckBox* addBox(bool checked) { return add(VELDO_CheckBox::create(m_background, m_tick, checked)); }
    void tapBox() { tap(kCx, kCy); }
    // Taking the sounds also empties the record, which is why a test can expect exactly one sound
    // after each of several taps.
    static std::vector<std::string> sounds() { return test::takePlayedSounds(); }
    // A box without a tick picture counts as not showing one, so a null picture is never
    // dereferenced.
    static bool tickShown(const VELDO_CheckBox* box) { return box->getImageCheck() && box->getImageCheck()->isVisible(); }

    engine::Scene* m_scene = nullptr;
    std::string m_background;
    std::string m_tick;
};

TEST_F(VELDO_CheckBoxTest, EachTapTogglesTheStateAndTheTickWithATapSound) {
    for (const bool initial : {false, true}) {
        SCOPED_TRACE(initial ? "created checked" : "created unchecked");
        VELDO_CheckBox* box = addBox(initial);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getChecked(), initial);
        EXPECT_EQ(tickShown(box), initial);
        ASSERT_NE(box->getImageCheck(), nullptr);
        EXPECT_EQ(box->getImageCheck()->getParent(), box);
        // Zero anchor and zero position put the tick's lower-left corner on the box's own; as both
        // pictures are 120 × 60, the tick covers the background exactly.
        EXPECT_EQ(box->getImageCheck()->getAnchorPoint(), engine::Vec2::ZERO);
        EXPECT_EQ(box->getImageCheck()->getPosition(), engine::Vec2::ZERO);
        bool expected = initial;
        // Three presses cover both directions from either start: an unchecked box goes true,
        // false, true and a checked one false, true, false.
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            tapBox();
            expected = !expected;
            EXPECT_EQ(box->getChecked(), expected);
            EXPECT_EQ(tickShown(box), expected);
            EXPECT_EQ(sounds(), std::vector<std::string>{kTap});
        }
        // Without this the next box would lie on top of this one at the same point, and a tap
        // could reach the wrong one.
        box->removeFromParent();
    }
}

TEST_F(VELDO_CheckBoxTest, PressedSelectorReadsTheStateBeforeThePressAndReleaseAfter) {
    VELDO_CheckBox* box = addBox(true);
    Owner owner;
    box->setSelectorPressed(&owner, &Owner::onPressed);
    box->setSelectorRelease(&owner, &Owner::onRelease);
    tapBox();
    tapBox();
    // The box starts checked. The first tap reads true on press and false on release, the second
    // false and then true.
    EXPECT_EQ(owner.pressedSaw, (std::vector<bool>{true, false}));
    EXPECT_EQ(owner.releaseSaw, (std::vector<bool>{false, true}));
    // The owner lives on the stack while the box stays in the scene, so both selectors are
    // detached before the owner goes.
    box->setSelectorPressed(nullptr, nullptr);
    box->setSelectorRelease(nullptr, nullptr);
}

TEST_F(VELDO_CheckBoxTest, DisabledBoxNeitherTogglesNorSounds) {
    VELDO_CheckBox* box = addBox(false);
    Owner owner;
    box->setSelectorPressed(&owner, &Owner::onPressed);
    box->setEnabled(false);
    tapBox();
    EXPECT_FALSE(box->getChecked());
    EXPECT_FALSE(tickShown(box));
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(owner.pressedSaw.empty());
    box->setSelectorPressed(nullptr, nullptr);
}

TEST_F(VELDO_CheckBoxTest, SetCheckedChangesTheStateButNotTheTick) {
    VELDO_CheckBox* box = addBox(false);
    // State and picture part here: the state is true while the tick stays hidden. The next tap
    // flips true to false and leaves the tick hidden; the one after gives true and shows it.
    box->setChecked(true);
    EXPECT_TRUE(box->getChecked());
    EXPECT_FALSE(tickShown(box));
    tapBox();   // the press works from the stored state
    EXPECT_FALSE(box->getChecked());
    EXPECT_FALSE(tickShown(box));
    tapBox();
    EXPECT_TRUE(tickShown(box));
}

TEST_F(VELDO_CheckBoxTest, FactoriesFailOnlyWithoutABackground) {
    test::LogCapture log;
    // The tick picture does exist here, so the null result comes from the background alone.
    EXPECT_EQ(VELDO_CheckBox::create("no_such_box.png", m_tick, false), nullptr);
    EXPECT_EQ(VELDO_CheckBox::createWithSpriteFrame(nullptr, nullptr, false), nullptr);
    EXPECT_EQ(VELDO_CheckBox::createWithSpriteFrameName("no_such_frame", "tick_frame", false), nullptr);

    // A missing tick leaves a box that still toggles, with a warning.
    log.clear();
    VELDO_CheckBox* bare = add(VELDO_CheckBox::create(m_background, "no_such_tick.png", true));
    ASSERT_NE(bare, nullptr);
    // The log was emptied just before the box was made, so the warning belongs to its missing
    // tick.
    EXPECT_GT(log.warnings(), 0);
    EXPECT_EQ(bare->getImageCheck(), nullptr);
    tapBox();
    EXPECT_FALSE(bare->getChecked());
    bare->removeFromParent();

    // Frames from the cache; the pack's switch pictures load by name.
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFrame(engine::SpriteFrame::create(m_background, {0.f, 0.f, 120.f, 60.f}), "box_frame");
    cache.addSpriteFrame(engine::SpriteFrame::create(m_tick, {0.f, 0.f, 120.f, 60.f}), "tick_frame");
    VELDO_CheckBox* framed = add(VELDO_CheckBox::createWithSpriteFrameName("box_frame", "tick_frame", true));
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->getFromSpriteFrame());
    EXPECT_TRUE(tickShown(framed));
    tapBox();
    EXPECT_FALSE(tickShown(framed));
    framed->removeFromParent();

    // These boxes are only created, never added or tapped; a picture that failed to load would
    // show as a null box or a null tick.
    for (const auto& [off, on] : {std::pair{"switch_off.png", "switch_on.png"},
                                  std::pair{"settingsvyra_slide_off.png", "settingsvyra_slide_on.png"}}) {
        VELDO_CheckBox* packed = VELDO_CheckBox::create(off, on, false);
        ASSERT_NE(packed, nullptr) << off;
        EXPECT_NE(packed->getImageCheck(), nullptr) << on;
    }
}

} // namespace
