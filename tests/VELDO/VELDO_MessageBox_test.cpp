/*
 * Drives message boxes the way a player does, with taps, Back keys and passing time, and checks
 * their answers, layout and movement. The owner layer and the boxes write to one log in call
 * order, so a test compares whole sequences and takeLog() empties it between steps. A box is added
 * to the owner, slides in, answers through a button, the Back key or its delay, reports that it
 * closes, slides out and leaves. While it is there it holds the Back key, which then returns to
 * the owner.
 */
#include "VELDO_MessageBox.h"

#include "VELDO_Button.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_TouchObject.h"

#include "AudioEngine.h"
#include "HostFixture.h"
#include "Scale9Sprite.h"
#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using KeyCode = VELDO_Layer::KeyCode;
using Log = std::vector<std::string>;

constexpr float kWindowWidth = 1280.f;   // the fixture's window
constexpr float kWindowHeight = 720.f;
constexpr float kPanelWidth = 640.f;     // "popupmessage.png" in the pack
constexpr float kPanelHeight = 200.f;
constexpr float kButtonHeight = 90.f;    // "btnok.png", "btncancel.png"

// The owner of the boxes: logs its Back keys and every selector a box calls.
class Owner : public VELDO_Layer {
public:
    // Creates in two steps: a layer whose init() fails is deleted and null is returned, otherwise
    // it goes to the autorelease pool and the caller need not release it.
    static Owner* create(Log* log) {
        auto* owner = new Owner();
        owner->m_log = log;
        if (!owner->init()) {
            delete owner;
            return nullptr;
        }
        owner->autorelease();
        return owner;
    }
    void onKeyReleased(KeyCode code, engine::Event*) override {
        if (code != KeyCode::Back) return;
        m_log->push_back("owner back");
        // The box opens while this very release is still being handled, which is the situation the
        // test of the same release needs. The log entry is written first, so it precedes whatever
        // the new box logs.
        if (openOnBack) openBox();
    }
    void onYes(engine::Ref*) { m_log->push_back("yes"); }
    void onNo(engine::Ref*) { m_log->push_back("no"); }
    void onTimeout(engine::Ref*) { m_log->push_back("timeout"); }
    void onClose(engine::Ref* sender) {
        // Whether the box is still on screen when the owner hears of it.
        m_log->push_back(static_cast<engine::Node*>(sender)->getParent() ? "close (shown)" : "close (gone)");
    }
    // Defined further down because it creates a LoggingBox, which must be a complete type by then.
    void openBox();

    VELDO_MessageBox* box = nullptr;
    bool openOnBack = false;

private:
    Log* m_log = nullptr;
};

// A box that logs the Back keys reaching it.
class LoggingBox : public VELDO_MessageBox {
public:
    // Repeats the two-step creation because VELDO_MessageBox::create would not build this
    // subclass. The null picture name leaves out the No button, so this is an OK box.
    static LoggingBox* create(Log* log) {
        auto* box = new LoggingBox();
        box->m_log = log;
        if (!box->initWithArguments("Really sure to quit?", "popupmessage.png", 40, "btnok.png", nullptr, 50, 50)) {
            delete box;
            return nullptr;
        }
        box->autorelease();
        return box;
    }
    void onKeyReleased(KeyCode code, engine::Event* event) override {
        // Logged before the base class acts, so "box back" comes ahead of the "no" and "close"
        // that the same key may cause.
        m_log->push_back("box back");
        VELDO_MessageBox::onKeyReleased(code, event);
    }

private:
    Log* m_log = nullptr;
};

void Owner::openBox() {
    box = LoggingBox::create(m_log);
    box->setYesButtonPressedSelector(this, &Owner::onYes);
    box->setNoButtonPressedSelector(this, &Owner::onNo);
    box->setClosePanelSelector(this, &Owner::onClose);
    // With this set, Back answers no and closes the box, even though the box shows only an OK
    // button.
    box->setManageKeyBack(true);
    addChild(box, VELDO_MessageBox::kZOrder);
}

class VELDO_MessageBoxTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();   // sound effects on
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }

    // Connects all four selectors, so an unexpected call of one of them also appears in the log
    // and fails the comparison.
    VELDO_MessageBox* addBox(VELDO_MessageBox* box) {
        EXPECT_NE(box, nullptr);
        box->setYesButtonPressedSelector(m_owner, &Owner::onYes);
        box->setNoButtonPressedSelector(m_owner, &Owner::onNo);
        box->setTimeoutSelector(m_owner, &Owner::onTimeout);
        box->setClosePanelSelector(m_owner, &Owner::onClose);
        m_owner->addChild(box, VELDO_MessageBox::kZOrder);
        m_kept.emplace_back(box);   // so that a test may still ask a box that left whether it is shown
        return box;
    }
    VELDO_MessageBox* addYesNoBox() {
        return addBox(VELDO_MessageBox::create("Really sure to quit?", "popupmessage.png", 40, "btnok.png",
                                               "btncancel.png"));
    }
    VELDO_MessageBox* addTimedBox() { return addBox(VELDO_MessageBox::create("Wait", "popupmessage.png", 40)); }

    void tapButton(const VELDO_Button* button) {
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        // The button's centre is converted from its own coordinates to the window's, so the tap
        // lands correctly whatever the panel's scale and current position.
        const engine::Vec2 at = button->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
        tap(at.x, at.y);
    }
    [[nodiscard]] bool shown(const VELDO_MessageBox* box) const { return box->getParent() == m_owner; }
    // Returns the entries so far and leaves the log empty, so the next comparison sees only what
    // happened since.
    Log takeLog() { return std::exchange(m_log, {}); }

    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
    Log m_log;
    std::vector<engine::RefPtr<VELDO_MessageBox>> m_kept;
};

TEST_F(VELDO_MessageBoxTest, BackKeyGoesToTheBoxAndComesBackWhenItLeaves) {
    VELDO_MessageBox* box = addYesNoBox();
    box->setManageKeyBack(true);
    back();   // still sliding in: ignored, and not the owner's
    EXPECT_TRUE(takeLog().empty());
    // One second covers the slide in; a Back before its end is ignored.
    advance(1.f);
    back();
    EXPECT_EQ(takeLog(), (Log{"no", "close (shown)"}));
    back();   // sliding out: nothing twice
    // The slide out takes 0.3 s, so after 0.35 s the box has left its parent.
    advance(0.35f);
    EXPECT_FALSE(shown(box));
    EXPECT_TRUE(takeLog().empty());
    back();
    EXPECT_EQ(takeLog(), (Log{"owner back"}));
}

TEST_F(VELDO_MessageBoxTest, BackKeyComesBackWhenATimedBoxLeavesByItself) {
    VELDO_MessageBox* box = addTimedBox();
    // The delay is 2 s: at 1.5 s the box is still up, and at 2.5 s it has closed and finished its
    // 0.3 s slide.
    box->setAutoCloseDelay(2, nullptr, false);
    advance(1.5f);
    back();   // held by the box, which does not manage it
    EXPECT_TRUE(takeLog().empty());
    advance(1.f);
    EXPECT_FALSE(shown(box));
    EXPECT_EQ(takeLog(), (Log{"close (shown)"}));   // no timeout selector without a follow-up text
    back();
    EXPECT_EQ(takeLog(), (Log{"owner back"}));
}

TEST_F(VELDO_MessageBoxTest, BoxOpenedByTheBackKeyIgnoresThatSameRelease) {
    m_owner->openOnBack = true;
    back();
    ASSERT_NE(m_owner->box, nullptr);
    EXPECT_TRUE(shown(m_owner->box));
    // Had the release also reached the new box, LoggingBox would have added "box back" to the log.
    EXPECT_EQ(takeLog(), (Log{"owner back"}));   // and not the new box's
    // Switched off so that the next Back cannot open another box if it reaches the owner.
    m_owner->openOnBack = false;
    advance(1.f);
    back();   // now the box's: it answers no and closes
    EXPECT_EQ(takeLog(), (Log{"box back", "no", "close (shown)"}));
}

TEST_F(VELDO_MessageBoxTest, BackKeyReachesOnlyTheBoxThatHoldsIt) {
    engine::RefPtr<LoggingBox> box = LoggingBox::create(&m_log);
    ASSERT_NE(box, nullptr);
    // Added without addBox(), so no selectors are connected and the log can hold only Back keys.
    m_owner->addChild(box.get(), VELDO_MessageBox::kZOrder);
    back();
    EXPECT_EQ(takeLog(), (Log{"box back"}));   // Back with manageKeyBack false: nothing more
    advance(2.f);
    back();
    EXPECT_EQ(takeLog(), (Log{"box back"}));
    EXPECT_TRUE(shown(box.get()));
}

TEST_F(VELDO_MessageBoxTest, ButtonsAnswerRealTapsThenCloseOnce) {
    struct Row {
        const char* name;
        bool yesNo;
        bool tapYes;
        Log expected;
    };
    // An OK box counts its single button as the yes button, so tapYes is true in its row although
    // there is no choice.
    const Row rows[] = {
        {"OK box", false, true, {"yes", "close (shown)"}},
        {"yes of a yes/no box", true, true, {"yes", "close (shown)"}},
        {"no of a yes/no box", true, false, {"no", "close (shown)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VELDO_MessageBox* box = addBox(row.yesNo ? VELDO_MessageBox::create("Sure?", "popupmessage.png", 40,
                                                                            "btnok.png", "btncancel.png")
                                                 : VELDO_MessageBox::create("Done", "popupmessage.png", 40,
                                                                            "btnok.png", nullptr));
        advance(1.f);
        VELDO_Button* button = row.tapYes ? box->getYesButton() : box->getNoButton();
        tapButton(button);
        EXPECT_EQ(takeLog(), row.expected);
        // The box is still sliding out and the button still exists; a second tap in that time must
        // not send the answer again.
        tapButton(button);   // disabled once closing started
        EXPECT_TRUE(takeLog().empty());
        advance(0.35f);
        EXPECT_FALSE(shown(box));
    }
}

TEST_F(VELDO_MessageBoxTest, TouchesOutsideTheButtonsAreSwallowed) {
    Log below;
    auto* object = VELDO_TouchObject::create("btnok.png");
    ASSERT_NE(object, nullptr);
    object->setPosition(60.f, 60.f);   // a corner the panel does not cover
    m_scene->addChild(object);
    addYesNoBox();
    advance(1.f);
    tap(60.f, 60.f);
    // The object sits below the box in the same scene. It must not become pressed, and a touch id
    // of -1 means that it holds no touch.
    EXPECT_FALSE(object->getIsPressed());
    EXPECT_EQ(object->getCurrTouchId(), -1);
}

TEST_F(VELDO_MessageBoxTest, OpeningBoxEndsAPressBelowWithoutItsAction) {
    class Counter : public engine::Ref {
    public:
        void onRelease(engine::Ref*) { ++released; }
        int released = 0;
    } counter;
    auto* object = VELDO_TouchObject::create("btnok.png");
    ASSERT_NE(object, nullptr);
    object->setPosition(60.f, 60.f);
    object->setSelectorRelease(&counter, &Counter::onRelease);
    m_scene->addChild(object);
    // The press starts on the object before the box exists and ends after it opened. The box must
    // cancel it, giving the touch up without running the release action.
    press(60.f, 60.f);
    addYesNoBox();
    release(60.f, 60.f);
    EXPECT_EQ(counter.released, 0);
    EXPECT_EQ(object->getCurrTouchId(), -1);
    // The object holds a pointer to the local counter, so it leaves the scene before the counter
    // goes out of scope.
    m_scene->removeChild(object);
}

TEST_F(VELDO_MessageBoxTest, LayoutFollowsThePanelTextAndButtons) {
    VELDO_MessageBox* okBox = addBox(VELDO_MessageBox::create("Done", "popupmessage.png", 40, "btnok.png", nullptr));
    VELDO_MessageBox* yesNo = addYesNoBox();
    VELDO_MessageBox* plain = addTimedBox();
    for (VELDO_MessageBox* box : {okBox, yesNo, plain}) {
        EXPECT_EQ(box->getTag(), VELDO_MessageBox::kTag);
        EXPECT_EQ(box->getContentSize(), (engine::Size{kWindowWidth, kWindowHeight}));
        EXPECT_EQ(box->getPanelIn(), (engine::Vec2{kWindowWidth / 2, kWindowHeight / 2}));
        // The panel waits a full window height below the bottom edge, at (640, -720), and rests at
        // the window's centre, (640, 360).
        EXPECT_EQ(box->getPanelOut(), (engine::Vec2{kWindowWidth / 2, -kWindowHeight}));
        // The panel is scaled to 0.4 of the window's width: 0.4 * 1280 / 640 = 0.8. Sizes and
        // positions inside it stay in unscaled panel units, so the text is 0.85 * 640 = 544 wide.
        EXPECT_FLOAT_EQ(box->getPanelNode()->getScaleX(), 0.4f * kWindowWidth / kPanelWidth);
        EXPECT_FLOAT_EQ(box->getLabel()->getDimensions().width, 0.85f * kPanelWidth);
        EXPECT_EQ(box->getLabel()->getColor(), engine::Color3B::WHITE);
        EXPECT_EQ(box->getPanelNode()->getContentSize(), box->getPanelSize());
        ASSERT_NE(box->getBackdrop(), nullptr);
        EXPECT_EQ(box->getBackdrop()->getBoundingBox().size, (engine::Size{kWindowWidth, kWindowHeight}));
    }
    const float v = 0.05f * 36.f;   // the bold font's vertical offset
    // No buttons: the text in the middle of a panel grown by its extra lines.
    const float plainText = plain->getLabel()->getContentSize().height;
    // A text 36 high leaves the panel at the picture's 200; one of 72 would make it 236.
    EXPECT_FLOAT_EQ(plain->getPanelSize().height, kPanelHeight + plainText - 36.f);
    EXPECT_FLOAT_EQ(plain->getLabel()->getPositionY(), 0.5f * plain->getPanelSize().height + v);

    // With buttons: equal margins of half the picture's height less 36 above the text and below the row.
    for (VELDO_MessageBox* box : {okBox, yesNo}) {
        const float text = box->getLabel()->getContentSize().height;
        const float height = box->getPanelSize().height;
        // The button row adds its own height: with a text 36 high the panel is 200 + 36 - 36 + 90
        // = 290.
        EXPECT_FLOAT_EQ(height, kPanelHeight + text - 36.f + kButtonHeight);
        const float textTop = box->getLabel()->getPositionY() + text * 0.5f;
        const float rowBottom = box->getYesButton()->getPositionY() - kButtonHeight * 0.5f;
        // The margin is 0.5 * 200 - 36 = 64. The font offset of 1.8 lifts text and buttons alike,
        // leaving 62.2 above the text and 65.8 below the row. A tolerance is used because these
        // values come from several float operations.
        EXPECT_NEAR(height - textTop, 0.5f * kPanelHeight - 36.f - v, 1e-3f);
        EXPECT_NEAR(rowBottom, 0.5f * kPanelHeight - 36.f + v, 1e-3f);
    }
    EXPECT_FLOAT_EQ(okBox->getYesButton()->getPositionX(), 0.5f * kPanelWidth);
    // On a panel 640 wide, yes is at 460.8 on the right and no at 179.2 on the left; a lone OK
    // button is centred at 320.
    EXPECT_FLOAT_EQ(yesNo->getYesButton()->getPositionX(), 0.72f * kPanelWidth);
    EXPECT_FLOAT_EQ(yesNo->getNoButton()->getPositionX(), 0.28f * kPanelWidth);
    EXPECT_FLOAT_EQ(yesNo->getNoButton()->getPositionY(), yesNo->getYesButton()->getPositionY());
}

TEST_F(VELDO_MessageBoxTest, PanelSlidesInAndOutWithItsEasings) {
    // Play records are shared, so they are cleared before the box is created; the count at the end
    // then covers this box alone.
    engine::AudioEngine::shared().clearPlayRecords();
    VELDO_MessageBox* box = addYesNoBox();
    const float restY = box->getPanelIn().y;
    EXPECT_EQ(box->getPanelNode()->getPosition(), box->getPanelOut());
    // Starts far below any panel position, so the first frame replaces it.
    float highest = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        step();
        highest = std::max(highest, box->getPanelNode()->getPositionY());
        // Halfway through the loop the slide must still be running, which a panel that jumps
        // straight to its place would fail.
        if (frame == 29) {
            EXPECT_GT(box->getPanelNode()->getNumberOfRunningActions(), 0u);
        }
    }
    EXPECT_GT(highest, restY + 1.f);   // the elastic ease overshoots the rest position
    EXPECT_FLOAT_EQ(box->getPanelNode()->getPositionY(), restY);
    EXPECT_EQ(box->getPanelNode()->getNumberOfRunningActions(), 0u);

    tapButton(box->getYesButton());
    // The two checks enclose the 0.3 s slide: still shown after 0.25 s, gone after 0.35 s.
    advance(0.25f);
    EXPECT_TRUE(shown(box));   // 0.3 s of slide
    advance(0.1f);
    EXPECT_FALSE(shown(box));
    int boings = 0;
    // Each comparison adds 1 or 0, so the sum is the number of times this sound was played.
    for (const auto& record : engine::AudioEngine::shared().getPlayRecords()) boings += record.file == "boing.mp3";
    EXPECT_EQ(boings, 2);   // entering and closing
}

TEST_F(VELDO_MessageBoxTest, DelaysCloseOrShowTheFollowUpText) {
    // No follow-up text: closed at 4 s, no timeout selector.
    VELDO_MessageBox* quiet = addTimedBox();
    quiet->setAutoCloseDelay(4, nullptr, false);
    // Checking at 3.9 s and again at 4.1 s pins the 4 s delay from both sides.
    advance(3.9f);
    EXPECT_TRUE(takeLog().empty());
    advance(0.2f);
    EXPECT_EQ(takeLog(), (Log{"close (shown)"}));
    advance(0.4f);
    EXPECT_FALSE(shown(quiet));

    // Follow-up text without OK: timeout and new text at 3 s with a bounce, closed 4 s later.
    VELDO_MessageBox* follow = addTimedBox();
    // The text is read 3 s later: the box keeps its own copy of a caller's temporary.
    follow->setAutoCloseDelay(3, std::string("Then this").c_str(), false);
    advance(2.9f);
    EXPECT_TRUE(takeLog().empty());
    // The extra frame makes up for rounding in the summed frame times, so the 3 s delay has run
    // out, but only just, and the bounce can still be caught below.
    advance(0.1f + 1.f / 60.f);
    EXPECT_EQ(takeLog(), (Log{"timeout"}));
    EXPECT_EQ(follow->getLabel()->getString(), "Then this");
    advance(0.05f);
    EXPECT_LT(follow->getPanelNode()->getPositionY(), follow->getPanelIn().y);   // dropped a little
    advance(1.f);
    EXPECT_FLOAT_EQ(follow->getPanelNode()->getPositionY(), follow->getPanelIn().y);
    EXPECT_EQ(follow->getYesButton(), nullptr);
    // Since the new text appeared, 0.05 + 1 + 2.8 = 3.85 s have passed, still short of the 4 s;
    // the next 0.2 s crosses it.
    advance(2.8f);
    EXPECT_TRUE(takeLog().empty());
    advance(0.2f);
    EXPECT_EQ(takeLog(), (Log{"close (shown)"}));

    // Follow-up text with OK: stays until OK is tapped.
    VELDO_MessageBox* ok = addTimedBox();
    ok->setAutoCloseDelay(3, "Tap OK", true);
    advance(3.1f);
    EXPECT_EQ(takeLog(), (Log{"timeout"}));
    // The box was created without buttons; OK is built when the follow-up text appears.
    ASSERT_NE(ok->getYesButton(), nullptr);
    // Far longer than the 4 s after which a follow-up text without OK closes.
    advance(10.f);
    EXPECT_TRUE(shown(ok));
    tapButton(ok->getYesButton());
    EXPECT_EQ(takeLog(), (Log{"yes", "close (shown)"}));
}

TEST_F(VELDO_MessageBoxTest, TimedBoxClosedByTheBackKeyClosesOnce) {
    VELDO_MessageBox* box = addTimedBox();
    box->setManageKeyBack(true);
    box->setAutoCloseDelay(3, nullptr, false);
    // Back at 2.85 s starts a slide that ends at about 3.15 s, so the 3 s delay expires in the
    // middle of it. It must not report a second close.
    advance(2.85f);
    back();   // the delay runs out while the box slides away
    EXPECT_EQ(takeLog(), (Log{"no", "close (shown)"}));
    advance(1.f);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_FALSE(shown(box));
}

// A picture that is named but missing makes create() return null. Leaving a name out is allowed
// and gives a box without that button, and a null text is accepted too.
TEST_F(VELDO_MessageBoxTest, MissingPicturesGiveNoBox) {
    EXPECT_EQ(VELDO_MessageBox::create("x", "missing_panel.png", 40), nullptr);
    EXPECT_EQ(VELDO_MessageBox::create("x", "popupmessage.png", 40, "missing_ok.png", nullptr), nullptr);
    EXPECT_EQ(VELDO_MessageBox::create("x", "popupmessage.png", 40, "btnok.png", "missing_no.png"), nullptr);
    EXPECT_NE(VELDO_MessageBox::create(nullptr, "popupmessage.png", 40), nullptr);
}

} // namespace
