/*
 * Touches VELDO_Button at known points of the window and reads back its look, sounds, selectors
 * and switch state. Buttons are added to the running scene of the fixture, touches come from the
 * HostFixture helpers, and frames must run afterwards because the effects are actions that take
 * time. Played sounds collect in a shared record that is emptied by reading, so the place of each
 * reading decides which sounds it sees. Tests that go through rows remove each button, so the next
 * one alone lies under the touch.
 */
#include "VELDO_Button.h"

#include "AudioEngine.h"
#include "Device.h"
#include "PlayedSounds.h"
#include "HostFixture.h"
#include "Scene.h"
#include "TestImages.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Color3B;
using engine::TextHAlignment;

constexpr float kCx = 640.f;   // window 1280 × 720; buttons sit at its centre
constexpr float kCy = 360.f;
constexpr int kSide = 100;     // button pictures are 100 × 100

class VELDO_ButtonTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();   // sound effects on
        m_scene = runEmptyScene();
        m_normal = writablePath() + "btn.png";
        m_pressed = writablePath() + "btn_pressed.png";
        ASSERT_TRUE(test::writeSolidPng(m_normal, kSide, kSide, {255, 255, 255, 255}));
        ASSERT_TRUE(test::writeSolidPng(m_pressed, kSide, kSide, {0, 0, 255, 255}));
        // The record is shared, so sounds from an earlier test would otherwise turn up in the
        // first reading.
        engine::AudioEngine::shared().clearPlayRecords();
    }

    VELDO_Button* add(VELDO_Button* button, float scaleX = 1.f, float scaleY = 1.f) {
        EXPECT_NE(button, nullptr);
        button->setPosition(kCx, kCy);
        // Set before the button enters the scene, because the scale it has on entering is the one
        // it returns to after a press.
        button->setScale(scaleX, scaleY);
        m_scene->addChild(button);
        return button;
    }
    VELDO_Button* addButton(float scale = 1.f) { return add(VELDO_Button::create(m_normal), scale, scale); }

    // Files played since the last call.
    static std::vector<std::string> sounds() { return test::takePlayedSounds(); }
    void pressCentre() { press(kCx, kCy); }
    void releaseCentre() { release(kCx, kCy); }

    engine::Scene* m_scene = nullptr;
    std::string m_normal;
    std::string m_pressed;
};

// Counts the release selector: the button's action.
class Owner : public engine::Ref {
public:
    void onPressed(engine::Ref*) { ++pressed; }
    void onRelease(engine::Ref*) { ++released; }
    int pressed = 0;
    int released = 0;
};

TEST_F(VELDO_ButtonTest, PressEffectsShowAndUndoTheirLook) {
    struct Row {
        const char* name;
        int effect;
        Color3B base;
        Color3B pressedColor;
        float pressedScale;
        bool overshoots;   // passes beyond the pressed scale on the way
    };
    // Tint takes 100 off each channel and stops at 0, so {60, 120, 255} becomes {0, 20, 155}. Both
    // scale effects end at 0.95. The value 7 changes neither colour nor scale.
    const Row rows[] = {
        {"tint", PRESS_EFFECT_TINT, {255, 255, 255}, {155, 155, 155}, 1.f, false},
        {"tint clamps at black", PRESS_EFFECT_TINT, {60, 120, 255}, {0, 20, 155}, 1.f, false},
        {"scale", PRESS_EFFECT_SCALE, {255, 255, 255}, {255, 255, 255}, 0.95f, false},
        {"elastic scale", PRESS_EFFECT_ELASTIC, {255, 255, 255}, {255, 255, 255}, 0.95f, true},
        {"none", 7, {255, 255, 255}, {255, 255, 255}, 1.f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VELDO_Button* button = addButton();
        // The table holds plain numbers so that 7 fits in as well, hence the cast.
        button->setEffect(static_cast<enumPressEffect>(row.effect));
        button->setColor(row.base);
        pressCentre();
        // Both scale effects end at the same value, so the lowest scale on the way has to be
        // followed frame by frame. The 12 frames are 0.2 s, enough for the effect to settle.
        float lowest = button->getScaleX();
        for (int frame = 0; frame < 12; ++frame) {
            step();
            lowest = std::min(lowest, button->getScaleX());
        }
        EXPECT_EQ(button->getColor(), row.pressedColor);
        EXPECT_FLOAT_EQ(button->getScaleX(), row.pressedScale);
        EXPECT_FLOAT_EQ(button->getScaleY(), row.pressedScale);
        if (row.overshoots) {
            // The elastic effect must dip below 0.945 before it comes back to 0.95; the margin
            // keeps rounding from passing as a dip.
            EXPECT_LT(lowest, row.pressedScale - 0.005f);
        } else {
            EXPECT_GE(lowest, row.pressedScale);
        }
        releaseCentre();
        advance(0.2f);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);
        if (row.base == Color3B::WHITE) {
            EXPECT_EQ(button->getColor(), Color3B::WHITE);
        }
        // A finished effect must leave no action behind, since a press during a running release
        // effect is silent and does not shrink.
        EXPECT_EQ(button->getActionByTag(VELDO_Button::kEffectActionTag), nullptr);
        button->removeFromParent();
    }
}

TEST_F(VELDO_ButtonTest, BigButtonsShrinkLess) {
    // A quarter of the 1280-pixel window is 320: only a larger side strictly above it shrinks less.
    struct Row {
        float scaleX, scaleY;
        float perc;
    };
    // The picture is 100 pixels wide and high. A factor of 3.2 gives 320, which is not above the
    // limit, so 0.95 holds; 3.21 gives 321 and 0.985. In the last row the height of 330 alone is
    // enough.
    const Row rows[] = {{1.f, 1.f, 0.95f}, {3.2f, 3.2f, 0.95f}, {3.21f, 3.21f, 0.985f}, {1.f, 3.3f, 0.985f}};
    for (const Row& row : rows) {
        // Packs both factors into one number for the failure message: 1 and 3.3 give 103.3.
        SCOPED_TRACE(row.scaleX * 100 + row.scaleY);
        VELDO_Button* button = add(VELDO_Button::create(m_normal), row.scaleX, row.scaleY);
        pressCentre();
        advance(0.2f);
        EXPECT_FLOAT_EQ(button->getPercScale(), row.perc);
        // The percentage multiplies the button's own scale: 3.21 x 0.985 is about 3.162. Each axis
        // keeps its own factor, so the last row is not evened out.
        EXPECT_FLOAT_EQ(button->getScaleX(), row.scaleX * row.perc);
        EXPECT_FLOAT_EQ(button->getScaleY(), row.scaleY * row.perc);
        releaseCentre();
        advance(0.2f);
        EXPECT_FLOAT_EQ(button->getScaleX(), row.scaleX);
        button->removeFromParent();
    }
}

TEST_F(VELDO_ButtonTest, ReturnsToTheScaleItEnteredWith) {
    VELDO_Button* button = addButton(2.f);
    button->setScale(3.f);   // the owner rescales it after it entered
    pressCentre();
    advance(0.2f);
    // 2 x 0.95 = 1.9, not 3 x 0.95 = 2.85: the press works from the scale noted on entering.
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.f * 0.95f);
    releaseCentre();
    advance(0.2f);
    // The scale of 3 is lost after one tap. A new resting scale has to be there before the button
    // enters the scene.
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.f);
}

TEST_F(VELDO_ButtonTest, PlaysTheTwoPartTapUnlessItHasItsOwnSoundOrIsSilenced) {
    struct Row {
        const char* name;
        std::string soundTap;
        bool noSound;
        std::vector<std::string> onPress;
        std::vector<std::string> onRelease;
    };
    // An own sound replaces both halves of the tap: it plays on press and leaves the release
    // silent. Silencing wins over an own sound.
    const std::vector<Row> rows = {
        {"default", "", false, {"tap2_fase1.mp3"}, {"tap2_fase2.mp3"}},
        {"own sound", "boing.mp3", false, {"boing.mp3"}, {}},
        {"silenced", "", true, {}, {}},
        {"own sound, silenced", "boing.mp3", true, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VELDO_Button* button = add(VELDO_Button::create(m_normal, "", row.soundTap));
        EXPECT_EQ(button->getSoundTap(), row.soundTap);
        button->setNoSound(row.noSound);
        Owner owner;
        button->setSelectorRelease(&owner, &Owner::onRelease);
        pressCentre();
        // Reading here empties the record, so the reading after the release holds the second half
        // alone.
        EXPECT_EQ(sounds(), row.onPress);
        advance(0.2f);
        releaseCentre();
        EXPECT_EQ(sounds(), row.onRelease);
        // Silence concerns the sound alone; the release selector must fire in each row.
        EXPECT_EQ(owner.released, 1);
        advance(0.2f);
        // Taken off the scene while owner still exists, because the button's release selector
        // points to it.
        button->removeFromParent();
    }
}

TEST_F(VELDO_ButtonTest, QuickRetapDuringTheReleaseEffectIsSilentAndShowsNoShrink) {
    VELDO_Button* button = addButton();
    Owner owner;
    button->setSelectorPressed(&owner, &Owner::onPressed);
    pressCentre();
    advance(0.2f);
    releaseCentre();   // the 0.1 s release effect starts
    (void)sounds();
    const float growing = button->getScaleX();
    ASSERT_LT(growing, 1.f);
    pressCentre();     // one frame later, while it still runs
    // The second press counts although it is silent, so a fast double tap loses no action.
    EXPECT_EQ(owner.pressed, 2);
    EXPECT_TRUE(sounds().empty());
    // The release effect goes on growing; a new press effect would have turned it back towards
    // 0.95.
    EXPECT_GT(button->getScaleX(), growing);
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);   // held down, yet not shrunk
    releaseCentre();
    // The second half of the tap sounds even though the first was left out, as the release happens
    // after the effect has ended.
    EXPECT_EQ(sounds(), std::vector<std::string>{"tap2_fase2.mp3"});
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);
}

TEST_F(VELDO_ButtonTest, CancelRestoresTheLookSilently) {
    VELDO_Button* button = addButton();
    pressCentre();
    advance(0.2f);
    (void)sounds();
    // The touch is taken away and not lifted: the scale returns as on a release, without the
    // second half of the sound.
    cancel(kCx, kCy);
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(VELDO_ButtonTest, PressedImageReplacesTheEffects) {
    VELDO_Button* button = add(VELDO_Button::create(m_normal, m_pressed, ""));
    engine::Sprite* image = button->getPressedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getParent(), button);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(image->getAnchorPoint(), engine::Vec2::ZERO);
    pressCentre();
    advance(0.2f);
    EXPECT_TRUE(image->isVisible());
    // The button hides its own picture with opacity 0 and not by becoming invisible, which would
    // hide its child image too. The image must still display at 255, so the opacity must not pass
    // down to it.
    EXPECT_EQ(button->getOpacity(), 0);
    EXPECT_EQ(image->getDisplayedOpacity(), 255);
    // With a pressed image in use, the press must not shrink the button as well.
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);
    releaseCentre();
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(button->getOpacity(), 255);

    // A pressed image that cannot be loaded leaves the effects.
    VELDO_Button* fallback = VELDO_Button::create(m_normal, writablePath() + "missing.png", "");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getPressedImage(), nullptr);
    // The normal picture is required: without it create() gives null, while a missing pressed
    // picture still gives a button.
    EXPECT_EQ(VELDO_Button::create(writablePath() + "missing.png"), nullptr);
}

TEST_F(VELDO_ButtonTest, SwitchModeTogglesOnPressAndIgnoresRelease) {
    VELDO_Button* button = addButton();
    button->setSwitchModality(true);
    // Three taps give on, off, on. The scale is read after the release, so 0.95 shows that the
    // button stays down while it is on.
    for (bool expected : {true, false, true}) {
        pressCentre();
        advance(0.2f);
        releaseCentre();
        advance(0.2f);
        EXPECT_EQ(button->getSwitchState(), expected);
        EXPECT_FLOAT_EQ(button->getScaleX(), expected ? 0.95f : 1.f);
    }
    // Each tap plays both halves, also the one that switches off. Nothing was read in the loop, so
    // three taps leave six sounds.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"tap2_fase1.mp3", "tap2_fase2.mp3", "tap2_fase1.mp3",
                                                  "tap2_fase2.mp3", "tap2_fase1.mp3", "tap2_fase2.mp3"}));
    button->setSwitchState(false);   // turning off from code shows the released look
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);

    // Without switch mode, setting the state changes the field only.
    VELDO_Button* plain = VELDO_Button::create(m_normal);
    ASSERT_NE(plain, nullptr);
    plain->setSwitchState(true);
    EXPECT_TRUE(plain->getSwitchState());
    // No effect action was started, so the look stays as it was although the state is true.
    EXPECT_EQ(plain->getActionByTag(VELDO_Button::kEffectActionTag), nullptr);
}

TEST_F(VELDO_ButtonTest, RadioGroupKeepsOneButtonOn) {
    std::vector<VELDO_Button*> group;
    for (int i = 0; i < 3; ++i) {
        VELDO_Button* button = addButton();
        // The centres lie at 440, 640 and 840, so buttons 100 wide do not overlap and a tap
        // reaches one of them.
        button->setPosition(kCx + (i - 1) * 200.f, kCy);
        button->setSwitchModality(true);
        group.push_back(button);
    }
    // A second loop, because each button needs the two others and they must exist first. The
    // button leaves itself out of its own list.
    for (VELDO_Button* button : group) {
        std::vector<engine::Ref*> others;
        for (VELDO_Button* other : group) {
            if (other != button) others.push_back(other);
        }
        button->setRadioButtons(others);
    }
    auto states = [&] {
        std::vector<bool> on;
        for (VELDO_Button* button : group) on.push_back(button->getSwitchState());
        return on;
    };
    auto tapButton = [&](int i) {
        tap(kCx + (i - 1) * 200.f, kCy);
        // Lets the effects end before the next tap, which would otherwise fall into a running
        // release effect and show no shrink.
        advance(0.2f);
    };
    tapButton(0);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    tapButton(2);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    tapButton(2);   // pressing the one that is on keeps it on
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // The first button was switched off by a tap on the third, so its look must follow the state
    // and not just its own touches.
    EXPECT_FLOAT_EQ(group[0]->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(group[2]->getScaleX(), 0.95f);
}

TEST_F(VELDO_ButtonTest, PackButtonPicturesLoadWithTransparentCorners) {
    for (const char* file : {"btnok.png", "btncancel.png", "kidscontrol_btn_1.png", "kidscontrol_btn_9.png",
                             "kidscontrol_btn_close.png", "home_btn_home.png"}) {
        VELDO_Button* button = add(VELDO_Button::create(file));
        ASSERT_NE(button, nullptr) << file;
        const engine::Size& size = button->getContentSize();
        // A point half a pixel in lies in the corner pixel, which must be clear, while the centre
        // must be solid. Alpha can thus tell the button's shape from its box.
        EXPECT_EQ(button->getColorForPoint({0.5f, 0.5f}).a, 0) << file;
        EXPECT_EQ(button->getColorForPoint({size.width / 2, size.height / 2}).a, 255) << file;
        button->removeFromParent();
    }
}

TEST_F(VELDO_ButtonTest, TextLabelIsPlacedTaggedUpperCasedAndRecoloured) {
    VELDO_Button* button = addButton();
    button->setText("play", fontBold, 40.f);
    button->setText("play again", fontBold, 40.f);
    int labels = 0;
    // Counts by tag, because a second setText() must replace the label and not lay another over
    // it.
    for (engine::Node* child : button->getChildren()) labels += child->getTag() == VELDO_Button::kLabelTag ? 1 : 0;
    EXPECT_EQ(labels, 1);
    VELDO_LabelTTF* label = button->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "PLAY AGAIN");
    EXPECT_EQ(label->getLocalZOrder(), 1);
    EXPECT_EQ(label->getColor(), Color3B::BLACK);
    // 94 of the button's 100 pixels, which leaves a margin at the sides.
    EXPECT_FLOAT_EQ(label->getDimensions().width, 0.94f * kSide);
    EXPECT_EQ(label->getShadowColor(), (engine::Color4B{0, 0, 0, 100}));
    EXPECT_EQ(label->getShadowOffset(), (engine::Size{-2.f, -2.f}));
    // The label sits at (50, 52): the height is the middle, 50, plus 0.05 x 40 = 2 for the font
    // size.
    EXPECT_EQ(label->getPosition(), (engine::Vec2{kSide * 0.5f, kSide * 0.5f + 0.05f * 40.f}));
    button->setLabelColor({255, 0, 0});
    EXPECT_EQ(label->getColor(), (Color3B{255, 0, 0}));

    struct Row {
        TextHAlignment alignment;
        float x;
    };
    // Left-aligned text is centred at 100 / 1.8, about 55.6, and right-aligned text at 100 / 2.2,
    // about 45.5, so both move away from the edge they lean on.
    for (const Row& row : {Row{TextHAlignment::LEFT, kSide / 1.8f}, Row{TextHAlignment::RIGHT, kSide / 2.2f}}) {
        button->setText("go", fontBold, 40.f, row.alignment);
        ASSERT_NE(button->getLabel(), nullptr);
        EXPECT_FLOAT_EQ(button->getLabel()->getPosition().x, row.x);
        EXPECT_EQ(button->getLabel()->getColor(), (Color3B{255, 0, 0}));   // the stored label colour
    }

    // A font that cannot be loaded keeps the label there was.
    button->setText("lost", _csFont{"NoSuchFont.ttf", 0.05f, "NoSuchFont.ttf", 0.05f}, 40.f);
    ASSERT_NE(button->getLabel(), nullptr);
    // The text comes from the last row above, upper-cased. The new label must load before the old
    // one is given up.
    EXPECT_EQ(button->getLabel()->getString(), "GO");

    // In the four languages the text keeps its case and has no vertical offset.
    engine::Device::setCurrentLanguage(engine::LanguageType::Japanese);
    // Set again after the change of language, because the label on the button was made under the
    // former one.
    button->setText("play", fontBold, 40.f);
    ASSERT_NE(button->getLabel(), nullptr);
    EXPECT_EQ(button->getLabel()->getString(), "play");
    // Exactly 50, where the same font and size gave 52 before.
    EXPECT_FLOAT_EQ(button->getLabel()->getPositionY(), kSide * 0.5f);
}

} // namespace
