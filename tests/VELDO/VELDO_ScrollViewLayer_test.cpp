/*
 * Sends touches to a scrolling picker of items and checks the selectors it calls, its offset and
 * its current item. makePicker builds a list, connects press, hold and release to the recorder,
 * loads numbered items and adds the picker to a parent. A touch on an item begins with a press and
 * may then become a tap, a hold or a scroll: moving past the threshold ends the tap, and a hold
 * that has fired stops the scrolling. Distances are measured in the picker's own units and follow
 * from the size of its view.
 */
#include "VELDO_ScrollViewLayer.h"

#include "VELDO_KidsControlPopUp.h"
#include "VELDO_ScrollTouchObject.h"

#include "HostFixture.h"
#include "LoggingOwnerLayer.h"
#include "PlayedSounds.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace engine;
using Direction = ScrollView::Direction;

// Pictures of the pack: "btnok.png" is 200 × 90.
constexpr float kItemW = 200.f;
constexpr float kItemH = 90.f;

// Logs the picker's selectors as "<kind> <item's id>".
class Recorder : public Ref {
public:
    void onPress(Ref* item) { log.push_back("press " + id(item)); }
    void onHold(Ref* item) { log.push_back("hold " + id(item)); }
    void onRelease(Ref* item) { log.push_back("release " + id(item)); }
    std::vector<std::string> log;

private:
    // A sender of another type is logged as "?", so it shows up as a mismatch in the log.
    static std::string id(Ref* item) {
        auto* object = dynamic_cast<VELDO_ScrollTouchObject*>(item);
        return object ? std::to_string(object->getIdObject()) : "?";
    }
};

class VELDO_ScrollViewLayerTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_owner = test::LoggingOwnerLayer::create(&m_ownerLog);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    void TearDown() override {
        m_recorder.log.clear();
        HostFixture::TearDown();
    }

    // The items are still held only by the autorelease pool, so they have to be loaded into a
    // picker before the next frame.
    std::vector<VELDO_ScrollTouchObject*> makeItems(int count) {
        std::vector<VELDO_ScrollTouchObject*> items;
        for (int i = 0; i < count; ++i) {
            VELDO_ScrollTouchObject* item = VELDO_ScrollTouchObject::create("btnok.png");
            EXPECT_NE(item, nullptr);
            item->setIdObject(i);
            item->setNotPassThrough(false);   // the picker below must see the touch too
            items.push_back(item);
        }
        return items;
    }
    // A picker on the owner at `position`, its selectors on the recorder.
    VELDO_ScrollViewLayer* makePicker(const Rect& rect, Direction direction, int items, Vec2 position,
                                      Node* parent = nullptr) {
        VELDO_ScrollViewLayer* picker = VELDO_ScrollViewLayer::create(rect, direction);
        EXPECT_NE(picker, nullptr);
        picker->setPosition(position);
        picker->setSelectorPress(&m_recorder, &Recorder::onPress);
        picker->setSelectorHold(&m_recorder, &Recorder::onHold);
        picker->setSelectorRelease(&m_recorder, &Recorder::onRelease);
        picker->loadObjects(makeItems(items));
        (parent ? parent : m_owner)->addChild(picker);
        return picker;
    }
    // Where an item's centre is in the window.
    static Vec2 centreOf(const Node* item) {
        // The content size is unscaled, and the conversion adds the item's scale, the list's
        // offset and any scale above. The point is valid only until the list moves, so tests ask
        // again after scrolling.
        const Size& size = item->getContentSize();
        return item->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    // The gate is expected on the owner layer, not on the picker or the item that asked for it.
    [[nodiscard]] bool gateOpen() const { return m_owner->getChildByTag(VELDO_KidsControlPopUp::kTag) != nullptr; }

    Scene* m_scene = nullptr;
    test::LoggingOwnerLayer* m_owner = nullptr;
    // The owner layer is given a pointer to this log. As a fixture member it is destroyed only
    // after TearDown.
    test::LoggingOwnerLayer::Log m_ownerLog;
    Recorder m_recorder;
};

TEST_F(VELDO_ScrollViewLayerTest, HorizontalItemsRunLeftToRightScaledToTheViewWithMarginsAndSpacing) {
    // View 1000 × 100, defaults: items 70 high, spacing 0.04 × 1000, margins 0.1 × 1000.
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 4, {100, 300});
    // 70 / 90 is about 0.778, which makes an item about 155.6 wide.
    const float scale = 70.f / kItemH;
    const float w = kItemW * scale;
    ASSERT_EQ(row->getImages().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        VELDO_ScrollTouchObject* item = row->getImages()[i].get();
        EXPECT_FLOAT_EQ(item->getScale(), scale);
        EXPECT_EQ(item->getParent(), row->getContainer());
        EXPECT_EQ(item->getLocalZOrder(), VELDO_ScrollViewLayer::kItemZOrder);
        // The first centre is at 100 + 77.8 = 177.8, and each further one lies 195.6 to the right.
        EXPECT_NEAR(item->getPositionX(), 100.f + i * (w + 40.f) + w * 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(item->getPositionY(), 50.f);
    }
    EXPECT_NEAR(row->getContentSize().width, 100.f + 4.f * w + 3.f * 40.f + 100.f, 1e-3f);
    EXPECT_FLOAT_EQ(row->getContentSize().height, 100.f);
    EXPECT_EQ(row->getContentOffset(), Vec2::ZERO);
    // The scroll sound's step is one item with its spacing.
    EXPECT_NEAR(row->getDeltaSound(), w + 40.f, 1e-3f);
}

TEST_F(VELDO_ScrollViewLayerTest, AVerticalPickerShowsItsLastItemAtTheTop) {
    // View 300 × 400: items (300 - 90) / 200 = 1.05 times their size, 94.5 high; spacing 16, margins 40.
    VELDO_ScrollViewLayer* column = makePicker({0, 0, 300, 400}, Direction::VERTICAL, 5, {100, 100});
    const float h = kItemH * 1.05f;
    EXPECT_NEAR(column->getContentSize().height, 40.f + 5.f * h + 4.f * 16.f + 40.f, 1e-3f);
    // The content is 40 + 472.5 + 64 + 40 = 616.5 high, so the offset is 400 - 616.5 = -216.5.
    // This lines up the content's top with the view's top.
    EXPECT_NEAR(column->getContentOffset().y, 400.f - column->getContentSize().height, 1e-3f);
    // Items are stacked upwards in loading order, so the last one is the highest.
    const Node* last = column->getImages().back().get();
    const Node* first = column->getImages().front().get();
    // The last item's top sits a margin below the view's top; the first is out of view below.
    EXPECT_NEAR(last->convertToWorldSpace({0.f, kItemH}).y, 100.f + 400.f - 40.f, 1e-3f);
    // The first item's top is at 40 + 94.5 = 134.5 in the content, which is 100 - 216.5 + 134.5 =
    // 18 in the window, below the view's bottom edge at 100.
    EXPECT_LT(first->convertToWorldSpace({0.f, kItemH}).y, 100.f);
}

TEST_F(VELDO_ScrollViewLayerTest, ATapReleasesTheItemButADragPastTheThresholdScrollsInstead) {
    // View 1000 wide: a finger on an item may travel 0.02 × 1000 = 20 before the tap is over.
    struct Case {
        const char* name;
        float dx;            // one move, then lift there
        bool released;
    };
    // The limit itself still counts as a tap: 20 releases the item, 25 does not.
    const Case cases[] = {{"still", 0.f, true}, {"15 along", -15.f, true}, {"20 along", -20.f, true},
                          {"25 along", -25.f, false}};
    // Six items make the content about 1333 wide, so the list has some 333 to scroll and the drag
    // of 100 below isn't cut short.
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 6, {100, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.log.clear();
        const Vec2 at = centreOf(row->getImages()[1].get());
        press(at.x, at.y);
        move(at.x + c.dx, at.y);
        release(at.x + c.dx, at.y);
        // The log is read some frames after the lift, so a release selector that isn't called at
        // once is found too.
        step(30);
        const bool released =
            std::find(m_recorder.log.begin(), m_recorder.log.end(), "release 1") != m_recorder.log.end();
        EXPECT_EQ(released, c.released);
        // The press is reported first in every row, whether or not the touch ends as a tap.
        EXPECT_EQ(m_recorder.log.front(), "press 1");
        EXPECT_EQ(row->getCurrentItem(), nullptr);
        // Puts the list back, so that each row starts from the same place.
        row->setContentOffset(Vec2::ZERO);
    }
    // A drag that starts on an item moves the list with the finger and releases nothing.
    m_recorder.log.clear();
    const Vec2 at = centreOf(row->getImages()[1].get());
    press(at.x, at.y);
    move(at.x - 25.f, at.y);    // the tap is over; this move is not scrolled
    move(at.x - 40.f, at.y);    // past the list's own dead zone
    move(at.x - 140.f, at.y);
    // Only the last move counts, from -40 to -140. The first ends the tap and the second crosses
    // the dead zone, and neither shifts the list afterwards.
    EXPECT_FLOAT_EQ(row->getContentOffset().x, -100.f);
    release(at.x - 140.f, at.y);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"press 1"}));
}

TEST_F(VELDO_ScrollViewLayerTest, ThresholdsAndMovesCountInThePickersSpaceWhateverTheScaleAbove) {
    // The row sits in a node shown at half size: 20 picker units are 10 window pixels.
    Node* half = Node::create();
    half->setScale(0.5f);
    m_owner->addChild(half);
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 6, {100, 300}, half);
    Vec2 at = centreOf(row->getImages()[1].get());
    press(at.x, at.y);
    move(at.x - 12.f, at.y);   // 24 picker units: the tap is over
    release(at.x - 12.f, at.y);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"press 1"}));
    step(30);

    // The item under the finger stays under it once the list follows.
    at = centreOf(row->getImages()[1].get());
    press(at.x, at.y);
    // 11 window pixels are 22 picker units, just past the limit of 20.
    move(at.x - 11.f, at.y);
    move(at.x - 20.f, at.y);   // the list's dead zone is behind the finger now
    const Vec2 before = centreOf(row->getImages()[1].get());
    move(at.x - 80.f, at.y);
    // The finger goes from -20 to -80 in the window. The offset has to change by 120 picker units
    // for the picture to move the same 60 pixels.
    EXPECT_NEAR(centreOf(row->getImages()[1].get()).x - before.x, -60.f, 1e-3f);
    release(at.x - 80.f, at.y);
}

TEST_F(VELDO_ScrollViewLayerTest, AnUpDownDragOnARowLeavesTheRowAndScrollsTheEnclosingPage) {
    VELDO_ScrollViewLayer* page = makePicker({0, 0, 1000, 600}, Direction::VERTICAL, 0, {100, 60});
    page->setStopScrollWhenDifferentDirection(true);
    page->aggiornaContentSize(1200.f);
    // 600 - 1200 = -600 shows the top of the page's content.
    page->setContentOffset({0.f, 600.f - 1200.f});
    // The row moves with the page's content: at 850 in it, its bottom edge is at 60 - 600 + 850 =
    // 310 in the window, inside the page's view.
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 6, {0, 850}, page);
    row->setStopScrollWhenDifferentDirection(true);
    row->setSwallowTouches(false);   // the page must see the touch too
    const float pageY = page->getContentOffset().y;
    const Vec2 at = centreOf(row->getImages()[1].get());
    press(at.x, at.y);
    // The finger goes mainly upwards, with a drift of at most 2 along the row, so the direction is
    // clear from the first move.
    move(at.x + 1.f, at.y + 10.f);
    move(at.x + 2.f, at.y + 30.f);
    move(at.x + 2.f, at.y + 80.f);
    // The row gives up the touch and keeps its offset despite the sideways drift, while the page
    // follows the finger. The tap is over as well, so no release is logged.
    EXPECT_TRUE(row->getTouchExit());
    EXPECT_EQ(row->getContentOffset().x, 0.f);
    EXPECT_GT(page->getContentOffset().y, pageY);
    release(at.x + 2.f, at.y + 80.f);
    const std::vector<std::string> pressOnly{"press 1"};
    EXPECT_EQ(m_recorder.log, pressOnly);
}

TEST_F(VELDO_ScrollViewLayerTest, ASecondFingerIsIgnoredUnlessMultitouchIsOn) {
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 6, {100, 300});
    press(150.f, 350.f, 0);                                  // a first finger in the margin
    // The first finger is 50 units into the 100 wide margin and presses no item, so any entry in
    // the log would come from the second.
    const Vec2 at = centreOf(row->getImages()[2].get());
    press(at.x, at.y, 1);
    move(at.x - 200.f, at.y, 1);
    release(at.x - 200.f, at.y, 1);
    // A complete tap by the second finger also counts for nothing while the first is still down.
    tap(at.x, at.y, 1);
    EXPECT_TRUE(m_recorder.log.empty());
    EXPECT_EQ(row->getContentOffset(), Vec2::ZERO);
    release(150.f, 350.f, 0);
}

TEST_F(VELDO_ScrollViewLayerTest, AGatedItemOpensTheGateOnReleaseButNotAfterADrag) {
    VELDO_ScrollViewLayer* row = VELDO_ScrollViewLayer::create({0, 0, 1000, 100}, Direction::HORIZONTAL);
    ASSERT_NE(row, nullptr);
    row->setPosition(100.f, 300.f);
    std::vector<VELDO_ScrollTouchObject*> items = makeItems(4);
    // Built by hand instead of through makePicker, because the item has to be marked before it is
    // loaded.
    items[1]->setKidsControlEnabled(true);
    row->loadObjects(items);
    row->setSelectorRelease(&m_recorder, &Recorder::onRelease);
    m_owner->addChild(row);
    auto* overlay = dynamic_cast<VELDO_TouchObject*>(items[1]->getChildByTag(VELDO_ScrollViewLayer::kGateOverlayTag));
    ASSERT_NE(overlay, nullptr);
    // The overlay is a child of the item and shares its scale, so equal unscaled sizes mean that
    // it covers the whole item.
    EXPECT_EQ(overlay->getContentSize(), items[1]->getContentSize());
    // The touch goes on to the picker below, which has to see it to recognise a drag.
    EXPECT_FALSE(overlay->getNotPassThrough());

    const Vec2 at = centreOf(items[1]);
    press(at.x, at.y);
    // 25 is past the 20 allowed for a tap in a view 1000 wide, so lifting the finger must not open
    // the gate.
    move(at.x - 25.f, at.y);
    release(at.x - 25.f, at.y);
    step(5);
    EXPECT_FALSE(gateOpen());
    // The point was taken at offset zero, so the list goes back there before the tap.
    row->setContentOffset(Vec2::ZERO);

    tap(at.x, at.y);
    EXPECT_TRUE(gateOpen());
    EXPECT_TRUE(m_recorder.log.empty());   // the action waits for the gate
}

TEST_F(VELDO_ScrollViewLayerTest, LoadingTheSameItemsAgainKeepsThemAndATouchOutsideTheViewLeavesNoCurrentItem) {
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 500, 100}, Direction::HORIZONTAL, 5, {100, 300});
    std::vector<VELDO_ScrollTouchObject*> again;
    for (const auto& item : row->getImages()) again.push_back(item.get());
    step(1);   // the pool lets go of them: only the picker holds them now
    // The picker now holds the last references to the very items it is given. Letting go of the
    // old list before taking the new one would destroy them during the call.
    row->loadObjects(again);
    step(1);
    ASSERT_EQ(row->getImages().size(), 5u);
    for (const auto& item : row->getImages()) {
        EXPECT_EQ(item->getParent(), row->getContainer());
        // Loading twice must not leave extra children on the items.
        EXPECT_EQ(item->getChildrenCount(), 0u);
    }
    // The last item lies beyond the view's right edge: drawn nowhere, pressed but not a tap.
    const Vec2 hidden = centreOf(row->getImages()[4].get());
    // The view ends at 100 + 500 = 600, and the fifth item's centre is at about 1060.
    ASSERT_GT(hidden.x, 600.f);
    press(hidden.x, hidden.y);
    EXPECT_EQ(row->getCurrentItem(), nullptr);
    release(hidden.x, hidden.y);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"press 4"}));
}

TEST_F(VELDO_ScrollViewLayerTest, AHeldItemReportsTheHoldAndTheListNoLongerScrolls) {
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 6, {100, 300});
    const Vec2 at = centreOf(row->getImages()[0].get());
    press(at.x, at.y);
    // A little longer than the hold time, with the finger still, so the hold fires before any
    // move.
    advance(VELDO_ScrollViewLayer::kHoldSeconds + 0.1f);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"press 0", "hold 0"}));
    EXPECT_TRUE(row->getHoldFired());
    move(at.x - 300.f, at.y);
    move(at.x - 400.f, at.y);
    // Without the hold, moves of this length would scroll the list, which has about 333 to go.
    EXPECT_EQ(row->getContentOffset(), Vec2::ZERO);
    release(at.x - 400.f, at.y);
}

TEST_F(VELDO_ScrollViewLayerTest, TheScrollSoundPlaysEachTimeTheListHasMovedAnItemFurther) {
    VELDO_ScrollViewLayer* row = makePicker({0, 0, 1000, 100}, Direction::HORIZONTAL, 8, {100, 300});
    row->setEnableSound(true);
    (void)test::takePlayedSounds();
    const float delta = row->getDeltaSound();   // one item and its spacing, about 195.6
    row->setContentOffset({-(delta - 1.f), 0.f});
    EXPECT_TRUE(test::takePlayedSounds().empty());
    // The total shift is now about 197.6, past the step of 195.6, and gives exactly one sound.
    row->setContentOffset({-(delta + 2.f), 0.f});
    EXPECT_EQ(test::takePlayedSounds(), (std::vector<std::string>{VELDO_ScrollViewLayer::kScrollSound}));
    // Only 98 further than at the last sound, less than another step, so it stays silent.
    row->setContentOffset({-(delta + 100.f), 0.f});
    EXPECT_TRUE(test::takePlayedSounds().empty());
}

} // namespace
