/*
 * Sends simulated fingers at two overlapping pictures in a running scene and checks how
 * VELDO_TouchObject claims, swallows, holds and releases them. Both objects write to one log, so
 * an expected list shows which object reacted and also in what order. Tests compare that log with
 * the current touch id and the pressed flag, and clear it after a preparatory touch so that only
 * the step under test is compared. Where registration matters, an object is taken off the scene
 * and added again, because its listener settings take effect on entry.
 */
#include "VELDO_TouchObject.h"

#include "Director.h"
#include "EventDispatcher.h"
#include "HostFixture.h"
#include "LoggingTouchable.h"
#include "NotificationCenter.h"
#include "Scene.h"
#include "TestImages.h"
#include "Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Color4B;

// Only the alpha differs in what the pixel test sees: 255 claims the touch, 0 lets it through. The
// factory test also compares these exact values with the colours read back from the picture.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kClear{0, 0, 0, 0};

using test::EventLog;

// A touch object that logs its selectors and hooks.
class LoggingTouchObject : public test::LoggingTouchable<VELDO_TouchObject> {
public:
    // Follows the engine's two-step creation: a picture that fails to load deletes the object and
    // gives null, otherwise the object is autoreleased and lives on through its parent. The
    // release selector targets the object itself. No hold selector is set here, so "hold" lines
    // appear only in tests that ask for them.
    static LoggingTouchObject* create(const std::string& file, const std::string& name, EventLog* log) {
        auto* object = new LoggingTouchObject();
        if (!object->initWithFile(file)) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        object->startLogging(name, log);
        object->setSelectorRelease(object, &LoggingTouchObject::onReleased);
        return object;
    }

    // Runs only after a test passes it to setSelectorHold; for the object named "top" it logs "top
    // hold", the line the hold test counts.
    void onHold(engine::Ref*) { note("hold"); }
};

// Window 1280 × 720. "top" is a 100 × 100 picture centred at (640, 360): its left half opaque red, its
// right half fully transparent. "below" is an opaque 300 × 300 picture under it, at the same centre.
constexpr float kCx = 640.f;
constexpr float kCy = 360.f;
// The top picture spans x 590 to 690 and turns transparent at 640, so 610 is its column 20 and 670
// its column 80.
constexpr float kOpaqueX = 610.f;       // left half of top
constexpr float kTransparentX = 670.f;  // right half of top
// The picture below spans x 490 to 790: 720 is past the top's edge at 690 but still on it, while
// 1000 misses both.
constexpr float kOutsideTopX = 720.f;   // inside below only
constexpr float kFarX = 1000.f;         // on nothing

// Builds the two-picture scene anew for each test and keeps plain pointers to the objects, which
// the scene owns. A test that removes one must therefore retain it first.
class VELDO_TouchObjectTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_halfPicture = writablePath() + "half.png";
        m_solidPicture = writablePath() + "solid.png";
        // Pictures are generated before the objects that load them. Column 50 is the first
        // transparent one, which puts the border exactly on the window's centre line.
        ASSERT_TRUE(test::writePng(m_halfPicture, 100, 100, [](int x, int) { return x < 50 ? kRed : kClear; }));
        ASSERT_TRUE(test::writeSolidPng(m_solidPicture, 300, 300, kRed));
        // The order matters: at equal z order the child added later is drawn on top and is asked
        // first, so "top" must come second.
        m_below = add(m_solidPicture, "below");
        m_top = add(m_halfPicture, "top");
    }

    LoggingTouchObject* add(const std::string& file, const std::string& name) {
        LoggingTouchObject* object = LoggingTouchObject::create(file, name, &m_log);
        EXPECT_NE(object, nullptr);
        object->setPosition(kCx, kCy);
        m_scene->addChild(object);
        return object;
    }
    // Counts the one-by-one touch listeners that can currently receive a touch. A listener paused
    // with its node is not in the count, which lets tests tell a paused registration from a
    // doubled one.
    [[nodiscard]] static std::size_t touchListeners() {
        return engine::Director::getInstance()
            ->getEventDispatcher()
            ->getListenersInDispatchOrder(engine::EventListener::Type::TouchOneByOne)
            .size();
    }

    engine::Scene* m_scene = nullptr;
    std::string m_halfPicture;
    std::string m_solidPicture;
    LoggingTouchObject* m_below = nullptr;
    LoggingTouchObject* m_top = nullptr;
    EventLog m_log;
};

// Taps once per row and names the object that reacts. The rows separate two questions: whether the
// top claims the touch, and whether the one below still gets it. A disabled object can swallow
// without logging anything, so its expected list is empty.
TEST_F(VELDO_TouchObjectTest, ClaimAndSwallowFollowVisibilityStateAndPixels) {
    struct Row {
        const char* name;
        bool visible;
        bool enabled;
        bool notPassThrough;
        bool discardOnAlpha;
        float x;
        EventLog expected;   // of a tap at (x, centre)
    };
    const std::vector<Row> rows = {
        {"claims and swallows", true, true, true, false, kOpaqueX,
         {"top pressed", "top pressedHook", "top released", "top releasedHook"}},
        {"passes through when asked", true, true, false, false, kOpaqueX,
         {"top pressed", "top pressedHook", "below pressed", "below pressedHook", "top released", "top releasedHook",
          "below released", "below releasedHook"}},
        {"invisible", false, true, true, false, kOpaqueX,
         {"below pressed", "below pressedHook", "below released", "below releasedHook"}},
        {"disabled swallows silently", true, false, true, false, kOpaqueX, {}},
        {"disabled passes through", true, false, false, false, kOpaqueX,
         {"below pressed", "below pressedHook", "below released", "below releasedHook"}},
        {"transparent pixel lets the touch through", true, true, true, true, kTransparentX,
         {"below pressed", "below pressedHook", "below released", "below releasedHook"}},
        {"transparent pixel, even when disabled", true, false, true, true, kTransparentX,
         {"below pressed", "below pressedHook", "below released", "below releasedHook"}},
        {"opaque pixel of the same picture", true, true, true, true, kOpaqueX,
         {"top pressed", "top pressedHook", "top released", "top releasedHook"}},
        {"transparent pixel without the pixel test", true, true, true, false, kTransparentX,
         {"top pressed", "top pressedHook", "top released", "top releasedHook"}},
        {"outside the rectangle", true, true, true, false, kOutsideTopX,
         {"below pressed", "below pressedHook", "below released", "below releasedHook"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_top->setVisible(row.visible);
        m_top->setEnabled(row.enabled);
        m_top->setDiscardTouchOnAlphaChannel(row.discardOnAlpha);
        // The swallow flag is read when the listener registers: enter the scene again.
        m_top->setNotPassThrough(row.notPassThrough);
        // Removal drops the parent's reference, so the extra retain keeps the object alive until
        // the scene owns it again. Passing false skips the cleanup and keeps the object usable.
        m_top->retain();
        m_top->removeFromParentAndCleanup(false);
        m_scene->addChild(m_top);
        m_top->release();
        m_log.clear();
        tap(row.x, kCy);
        EXPECT_EQ(m_log, row.expected);
        // After a complete tap the object must be idle again whether it claimed the touch or not;
        // a leftover id would make it refuse the next row's tap.
        EXPECT_EQ(m_top->getCurrTouchId(), -1);
        EXPECT_FALSE(m_top->getIsPressed());
    }
}

// An object follows one touch at a time. While it holds id 1, a second finger on it is refused
// without being swallowed, so the object below can take it.
TEST_F(VELDO_TouchObjectTest, SecondFingerIsNotClaimedAndReachesTheObjectBelow) {
    press(kOpaqueX, kCy, 1);
    EXPECT_EQ(m_top->getCurrTouchId(), 1);
    EXPECT_TRUE(m_top->getIsPressed());
    m_log.clear();
    // x = 615 is still on the top's opaque half, so the position alone would have been accepted;
    // only the touch already held makes the top refuse.
    press(kOpaqueX + 5.f, kCy, 2);
    EXPECT_EQ(m_log, (EventLog{"below pressed", "below pressedHook"}));
    EXPECT_EQ(m_top->getCurrTouchId(), 1);
    release(kOpaqueX + 5.f, kCy, 2);   // not the top's touch: no reset there
    EXPECT_EQ(m_top->getCurrTouchId(), 1);
    release(kOpaqueX, kCy, 1);
    EXPECT_EQ(m_top->getCurrTouchId(), -1);
}

// Separates the release selector ("released") from the hook ("releasedHook"): the hook runs on
// every lift tested here, the selector only when the finger lifts inside or the inside check is
// off. Coming back inside before lifting is enough for the selector, although the pressed flag
// stays false after the excursion.
TEST_F(VELDO_TouchObjectTest, ReleaseRunsTheActionOnlyWhereTheRulesSay) {
    struct Row {
        const char* name;
        std::vector<float> movesX;
        float releaseX;
        bool disableCheckTouchInside;
        bool cancel;
        bool pressedAfterMoves;
        EventLog expected;   // after the press
    };
    const std::vector<Row> rows = {
        {"stays inside", {kOpaqueX + 10.f}, kOpaqueX, false, false, true, {"top released", "top releasedHook"}},
        {"dragged out", {kFarX}, kFarX, false, false, false, {"top releasedHook"}},
        {"dragged out, released anywhere", {kFarX}, kFarX, true, false, false, {"top released", "top releasedHook"}},
        {"dragged out and back in", {kFarX, kOpaqueX}, kOpaqueX, false, false, false,
         {"top released", "top releasedHook"}},
        {"over a transparent pixel inside", {}, kTransparentX, false, false, true, {"top released", "top releasedHook"}},
        {"cancelled", {}, kOpaqueX, false, true, true, {"top cancelled", "top cancelledHook"}},
    };
    // With the pixel test on, the row that lifts at x = 670 shows that transparency matters for
    // claiming a touch but not for releasing it, where the rectangle decides.
    m_top->setDiscardTouchOnAlphaChannel(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_top->setDisableCheckTouchInside(row.disableCheckTouchInside);
        press(kOpaqueX, kCy);
        ASSERT_EQ(m_log, (EventLog{"top pressed", "top pressedHook"}));
        m_log.clear();
        for (float x : row.movesX) move(x, kCy);
        EXPECT_EQ(m_top->getIsPressed(), row.pressedAfterMoves);
        if (row.cancel) {
            cancel(row.releaseX, kCy);
        } else {
            release(row.releaseX, kCy);
        }
        EXPECT_EQ(m_log, row.expected);
        EXPECT_FALSE(m_top->getIsPressed());
        EXPECT_EQ(m_top->getCurrTouchId(), -1);
        m_log.clear();
    }
}

// Code called from the pressed selector or hook still sees getIsPressed() as false; the flag is
// true only once both have returned.
TEST_F(VELDO_TouchObjectTest, PressedSelectorAndHookRunBeforeThePressedFlagIsSet) {
    press(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook"}));   // not "pressedHook(pressed)"
    EXPECT_TRUE(m_top->getIsPressed());
}

// Counts hold calls over two seconds instead of waiting for the first, so a timer that fired
// repeatedly would be caught. Leaving the object or lifting at one second must stop the default
// 1.3 s timer.
TEST_F(VELDO_TouchObjectTest, HoldFiresOnceAfterItsDelayWhileStillPressed) {
    struct Row {
        const char* name;
        bool defaultDelay;
        float delaySeconds;
        float moveOutAfterSeconds;   // negative: never
        float liftAfterSeconds;      // negative: never
        float holdAtSeconds;         // negative: no hold
    };
    const std::vector<Row> rows = {
        {"default 1.3 s", true, 0.f, -1.f, -1.f, 1.3f},
        {"given 0.5 s", false, 0.5f, -1.f, -1.f, 0.5f},
        {"moved out first", true, 0.f, 1.0f, -1.f, -1.f},
        {"lifted first", true, 0.f, -1.f, 1.0f, -1.f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.defaultDelay) {
            m_top->setSelectorHold(m_top, &LoggingTouchObject::onHold);
        } else {
            m_top->setSelectorHold(m_top, &LoggingTouchObject::onHold, row.delaySeconds);
        }
        press(kOpaqueX, kCy);
        m_log.clear();
        // Frames of 1/60 s since the press, checked one by one for 2 s.
        int holds = 0;
        int holdFrame = -1;
        for (int frame = 1; frame <= 120; ++frame) {
            // The event replaces the plain step of its frame: 1.0 s × 60 gives frame 60, well
            // before the default hold is due at frame 78.
            if (row.moveOutAfterSeconds >= 0.f && frame == static_cast<int>(row.moveOutAfterSeconds * 60.f)) {
                move(kFarX, kCy);
            } else if (row.liftAfterSeconds >= 0.f && frame == static_cast<int>(row.liftAfterSeconds * 60.f)) {
                release(kOpaqueX, kCy);
            } else {
                step();
            }
            for (const std::string& line : m_log) {
                if (line == "top hold") {
                    ++holds;
                    holdFrame = frame;
                }
            }
            // Removes the counted line so that the scan on the next frame does not count the same
            // hold again.
            std::erase(m_log, std::string("top hold"));
        }
        if (row.holdAtSeconds < 0.f) {
            EXPECT_EQ(holds, 0);
        } else {
            EXPECT_EQ(holds, 1);
            // Within one frame of the delay (the press frame starts the timer).
            EXPECT_NEAR(static_cast<float>(holdFrame) / 60.f, row.holdAtSeconds, 1.5f / 60.f);
        }
        // The moved-out row still owns its touch here, since leaving the rectangle clears the
        // pressed flag but not the id. Only the row that lifted early has nothing left to release.
        if (m_top->getCurrTouchId() != -1) release(kOpaqueX, kCy);
        m_log.clear();
    }
}

// The notification mutes the press in progress: the lift then runs neither selector nor hook, yet
// still clears the id and the flag so the object can be pressed again.
TEST_F(VELDO_TouchObjectTest, DisablePropagateNotificationEndsThePressWithoutItsAction) {
    press(kOpaqueX, kCy);
    m_log.clear();
    engine::NotificationCenter::getInstance().postNotification(VELDO_TouchObject::kDisablePropagateNotification);
    EXPECT_FALSE(m_top->getPropagate());
    release(kOpaqueX, kCy);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_top->getCurrTouchId(), -1);
    EXPECT_FALSE(m_top->getIsPressed());

    // The next touch on the object works normally.
    tap(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));

    // A touch that begins anywhere else restores the flag too, so the press in progress acts again.
    press(kOpaqueX, kCy, 1);
    engine::NotificationCenter::getInstance().postNotification(VELDO_TouchObject::kDisablePropagateNotification);
    // This second finger lands on neither picture, yet its touch-down is enough to restore the
    // flag on the object held by finger 1.
    tap(kFarX, kCy, 2);
    EXPECT_TRUE(m_top->getPropagate());
    m_log.clear();
    release(kOpaqueX, kCy, 1);
    EXPECT_EQ(m_log, (EventLog{"top released", "top releasedHook"}));
}

// Two listeners are expected, one per picture. Re-entry must resume the paused one; registering
// another would raise the count above 2 after the loop.
TEST_F(VELDO_TouchObjectTest, SceneGraphListenerIsRegisteredOnceAcrossReentries) {
    EXPECT_EQ(touchListeners(), 2u);
    for (int i = 0; i < 3; ++i) {
        m_top->retain();
        m_top->removeFromParentAndCleanup(false);
        EXPECT_EQ(touchListeners(), 1u);   // paused off the scene
        m_scene->addChild(m_top);
        m_top->release();
    }
    EXPECT_EQ(touchListeners(), 2u);
    tap(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
}

// Leaving the scene must drop the touch, because the object no longer hears the finger lift. A
// kept id would block later touches, and a kept timer would fire the 0.5 s hold during the
// one-second wait.
TEST_F(VELDO_TouchObjectTest, ObjectThatLeavesWhileHoldingATouchTakesTouchesAgainWhenBack) {
    m_top->setSelectorHold(m_top, &LoggingTouchObject::onHold, 0.5f);
    press(kOpaqueX, kCy);
    m_top->retain();
    m_top->removeFromParentAndCleanup(false);
    EXPECT_EQ(m_top->getCurrTouchId(), -1);
    EXPECT_FALSE(m_top->getIsPressed());
    m_scene->addChild(m_top);
    m_top->release();
    m_log.clear();
    advance(1.f);                      // the dropped press never holds
    release(kOpaqueX, kCy);            // nor acts when the finger lifts
    EXPECT_TRUE(m_log.empty());
    tap(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
}

TEST_F(VELDO_TouchObjectTest, FixedPriorityRegistersOnEntryAndLeavesWithTheObject) {
    // The object below asks first with a fixed priority below zero, ahead of the whole scene graph.
    m_below->retain();
    m_below->removeFromParentAndCleanup(true);
    // Set while the object is off the scene, because the priority is read on entry. Being
    // negative, it puts the lower picture ahead of the one drawn over it, and its swallow then
    // keeps the tap from the top.
    m_below->setPriorityTouch(-5);
    m_scene->addChild(m_below);
    m_below->release();
    tap(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"below pressed", "below pressedHook", "below released", "below releasedHook"}));
    EXPECT_EQ(m_below->getTouchListener()->getFixedPriority(), -5);

    // Leaving removes a fixed-priority listener; entering again registers it once.
    m_below->retain();
    m_below->removeFromParentAndCleanup(false);
    EXPECT_FALSE(m_below->getTouchListener()->isRegistered());
    m_scene->addChild(m_below);
    m_below->release();
    EXPECT_EQ(touchListeners(), 2u);

    // A priority behind the scene graph: a stored priority alone changes nothing, the update does.
    m_below->setPriorityTouch(7);
    EXPECT_EQ(m_below->getTouchListener()->getFixedPriority(), -5);
    // Positive priorities are asked after the scene graph, so the top, a scene-graph listener, now
    // claims and swallows the tap first.
    m_below->updatePriorityTouch(7);
    EXPECT_EQ(m_below->getTouchListener()->getFixedPriority(), 7);
    m_log.clear();
    tap(kOpaqueX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
}

// Both kinds of registration go through the same cycle: removed while still on the scene, kept out
// on re-entry, then added by hand.
TEST_F(VELDO_TouchObjectTest, RemoveFromDispatcherSilencesTheObjectUntilAddedAgain) {
    struct Row {
        const char* name;
        int priorityTouch;
    };
    for (const Row& row : {Row{"scene graph", 0}, Row{"fixed priority", -3}}) {
        SCOPED_TRACE(row.name);
        m_top->retain();
        m_top->removeFromParentAndCleanup(true);
        m_top->setPriorityTouch(row.priorityTouch);
        // The flag must be off before entry, or the object would not register and the removal
        // below would have nothing to remove.
        m_top->setDisableDispatcher(false);
        m_scene->addChild(m_top);
        m_top->release();
        m_top->removeFromDispatcher();
        EXPECT_TRUE(m_top->getDisableDispatcher());
        m_log.clear();
        tap(kOpaqueX, kCy);
        EXPECT_EQ(m_log, (EventLog{"below pressed", "below pressedHook", "below released", "below releasedHook"}));
        // Entering again does not register while the dispatcher is disabled.
        m_top->retain();
        m_top->removeFromParentAndCleanup(false);
        m_scene->addChild(m_top);
        m_top->release();
        EXPECT_FALSE(m_top->getTouchListener()->isRegistered());
        m_top->addToDispatcher();
        // Holds for the fixed-priority row too: adding by hand ties the listener to the node
        // whatever priority is stored.
        EXPECT_EQ(m_top->getTouchListener()->getSceneGraphNode(), m_top);
        m_log.clear();
        tap(kOpaqueX, kCy);
        EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
    }
}

// A factory gives null instead of an object without a picture. On the good picture, x = 10 falls
// in the red half and x = 90 in the transparent one, so the colour lookup is checked on both sides
// of column 50.
TEST_F(VELDO_TouchObjectTest, FactoriesRefuseWhatCannotBeShown) {
    EXPECT_EQ(VELDO_TouchObject::create(writablePath() + "missing.png"), nullptr);
    EXPECT_EQ(VELDO_TouchObject::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(VELDO_TouchObject::createWithSpriteFrame(nullptr), nullptr);
    VELDO_TouchObject* made = VELDO_TouchObject::create(m_halfPicture);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getfilename(), m_halfPicture);
    EXPECT_EQ(made->getColorForPoint({10.f, 50.f}), kRed);
    EXPECT_EQ(made->getColorForPoint({90.f, 50.f}), kClear);
}

} // namespace
