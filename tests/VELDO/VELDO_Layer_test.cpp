/*
 * Drives a layer inside a hosted scene and checks what it listens to and what it owns: the Back
 * key listener, the touch listener, the shared construction counters and its single message box. A
 * counting subclass records the calls that reach the layer, and the tests compare those counts
 * with the state of the layer and the dispatcher. The fixture runs an empty scene, addLayer puts a
 * layer into it, and simulated keys, taps and elapsed time do the rest. The order of these steps
 * matters, because a box closes over time and gives the Back key back only when it has gone.
 */
#include "VELDO_Layer.h"

#include "VELDO_Button.h"
#include "VELDO_MessageBox.h"

#include "Director.h"
#include "EventDispatcher.h"
#include "EventListenerTouchOneByOne.h"
#include "HostFixture.h"
#include "Scale9Sprite.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KeyCode = VELDO_Layer::KeyCode;

// A layer that counts the Back keys and the close selector calls it receives.
class CountingLayer : public VELDO_Layer {
public:
    // The layer is handed out autoreleased, so the caller has to add it to a parent or keep it in
    // a RefPtr before the pool is next emptied. One whose init fails is deleted here, as it never
    // reached the pool.
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void onKeyReleased(KeyCode code, engine::Event* event) override {
        if (code == KeyCode::Back) ++backKeys;
        VELDO_Layer::onKeyReleased(code, event);
    }
    // Counts before handing on to the base, so nothing here touches the layer afterwards; closing
    // a box can also take its owner out of the scene.
    void eventCloseMessageBox(engine::Ref* sender) override {
        ++closes;
        VELDO_Layer::eventCloseMessageBox(sender);
    }
    void eventTimeoutMessageBox(engine::Ref*) override { ++timeouts; }
    // Returning true claims the touch, which is what allows a swallowing listener to keep it from
    // those behind it. The base is not called.
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }
    int backKeys = 0;
    int touches = 0;
    int closes = 0;
    int timeouts = 0;
};

class VELDO_LayerTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        m_scene = runEmptyScene();
    }
    // The scene holds the reference, so the returned pointer is good only while the layer stays in
    // the scene. Tests that go on using a layer after its removal keep a RefPtr as well.
    CountingLayer* addLayer() {
        CountingLayer* layer = CountingLayer::create();
        EXPECT_NE(layer, nullptr);
        m_scene->addChild(layer);
        return layer;
    }
    // Looks at the children instead of getmbox, because a closing box is still a child after the
    // layer has stopped pointing to it.
    static std::vector<VELDO_MessageBox*> boxesOf(const VELDO_Layer* layer) {
        std::vector<VELDO_MessageBox*> boxes;
        for (engine::Node* child : layer->getChildren()) {
            if (auto* box = dynamic_cast<VELDO_MessageBox*>(child)) boxes.push_back(box);
        }
        return boxes;
    }
    // Taps the middle of a button, as a finger would.
    void tapButton(const VELDO_Button* button) {
        const engine::Size size = button->getContentSize();
        // The point is halfway across the button's own size and is then converted, so the position
        // and scale of the panel around it are taken into account.
        const engine::Vec2 at = button->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
        tap(at.x, at.y);
    }
    // Counts the keyboard listeners of the whole dispatcher, not those of one layer, so expecting
    // exactly one works only while nothing else in the scene listens.
    [[nodiscard]] std::size_t keyboardListeners() const {
        return host().director().getEventDispatcher()->getListenersInDispatchOrder(engine::EventListener::Type::Keyboard).size();
    }

    engine::Scene* m_scene = nullptr;
};

TEST_F(VELDO_LayerTest, BackKeySwitchInstallsOneListenerAndRemovesIt) {
    CountingLayer* layer = addLayer();
    EXPECT_TRUE(layer->isKeyBackButtonEnabled());
    back();
    EXPECT_EQ(layer->backKeys, 1);

    layer->setKeyBackButtonEnabled(true);   // already listening: no second listener
    EXPECT_EQ(keyboardListeners(), 1u);
    back();
    EXPECT_EQ(layer->backKeys, 2);

    layer->setKeyBackButtonEnabled(false);
    EXPECT_EQ(keyboardListeners(), 0u);
    back();
    EXPECT_EQ(layer->backKeys, 2);

    layer->setKeyBackButtonEnabled(true);
    back();
    EXPECT_EQ(layer->backKeys, 3);
}

TEST_F(VELDO_LayerTest, CountersFollowConstructionAndDestruction) {
    // The counters are static and keep growing from test to test, so only the differences from
    // these starting values mean anything.
    const int added = VELDO_Layer::addedLayer;
    const int removed = VELDO_Layer::removedLayer;
    engine::RefPtr<VELDO_Layer> first = VELDO_Layer::create();
    engine::RefPtr<VELDO_Layer> second = VELDO_Layer::create();
    engine::RefPtr<VELDO_Layer> third = VELDO_Layer::create();
    step();   // the pool lets go of its references
    // This destroys the layer only because the step above dropped the pool's reference; otherwise
    // the removed count would not have moved yet.
    first.reset();
    EXPECT_EQ(VELDO_Layer::addedLayer - added, 3);
    EXPECT_EQ(VELDO_Layer::removedLayer - removed, 1);
    // The id is the value of the added counter once this layer has been counted, so the third one
    // gets the starting value plus 3.
    EXPECT_EQ(third->getLayerId(), added + 3);
    EXPECT_TRUE(third->getnotPassThrough());
    EXPECT_EQ(third->getmbox(), nullptr);
}

TEST_F(VELDO_LayerTest, FirstTouchListenerStaysWithItsPriorityAndSwallowFlag) {
    struct Row {
        const char* name;
        DispatchPriorityMode first;
        bool secondIsMulti;
        int fixedPriority;   // 0: scene graph
    };
    const Row rows[] = {
        {"scene graph, then fixed", DISPATCH_PRIORITY_SCENE_GRAPH, false, 0},
        {"fixed, then scene graph", DISPATCH_PRIORITY_FIXED, false, -1},
        {"fixed, then multi-touch", DISPATCH_PRIORITY_FIXED, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingLayer* layer = addLayer();
        layer->enableSingleTouch(row.first);
        engine::EventListener* listener = layer->getTouchListener();
        ASSERT_NE(listener, nullptr);
        layer->setnotPassThrough(false);   // read at registration only
        if (row.secondIsMulti) {
            layer->enableMultiTouches(DISPATCH_PRIORITY_SCENE_GRAPH);
        } else {
            // Asks for the opposite mode, which must have no effect. After a fixed start the
            // priority has to stay at -1; a listener replaced by a scene graph one would show 0.
            layer->enableSingleTouch(row.first == DISPATCH_PRIORITY_FIXED ? DISPATCH_PRIORITY_SCENE_GRAPH
                                                                           : DISPATCH_PRIORITY_FIXED);
        }
        EXPECT_EQ(layer->getTouchListener(), listener);
        EXPECT_EQ(listener->getFixedPriority(), row.fixedPriority);
        EXPECT_TRUE(static_cast<engine::EventListenerTouchOneByOne*>(listener)->isSwallowTouches());
        layer->removeFromParent();
    }
}

// Clean-up takes a node's listeners away; a layer added again listens as it did before.
TEST_F(VELDO_LayerTest, ALayerRemovedWithCleanUpAndAddedAgainHearsTheBackKeyAndSwallowsTouchesAgain) {
    int below = 0; // touches the layer let through
    // This listener has fixed priority 1, behind both the scene graph and the layer's fixed mode.
    // It hears a touch only if the layer lets it through.
    auto* under = engine::EventListenerTouchOneByOne::create();
    under->onTouchBegan = [&below](engine::Touch*, engine::Event*) { return ++below > 0; };
    host().director().getEventDispatcher()->addEventListenerWithFixedPriority(under, 1);
    for (const DispatchPriorityMode mode : {DISPATCH_PRIORITY_SCENE_GRAPH, DISPATCH_PRIORITY_FIXED}) {
        SCOPED_TRACE(mode);
        below = 0;
        // The RefPtr keeps the layer alive between its removal and the second addChild, when the
        // scene no longer holds it.
        engine::RefPtr<CountingLayer> layer(addLayer());
        layer->enableSingleTouch(mode);
        layer->removeFromParentAndCleanup(true);
        m_scene->addChild(layer.get());
        step();
        back();
        EXPECT_EQ(layer->backKeys, 1);
        EXPECT_EQ(keyboardListeners(), 1u);
        tap(640, 360);
        EXPECT_EQ(layer->touches, 1);
        EXPECT_EQ(below, 0) << "the layer swallows the touch it claimed";
        // Takes the layer out again so that the next mode also starts with no other keyboard
        // listener around.
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(VELDO_LayerTest, MessageBoxWidthShareFollowsTheWindowShape) {
    struct Row {
        float width;
        float height;
        float percent;
    };
    // A window wider than it is high gives 40 percent, so 1920 becomes 768. A taller one gives 60
    // percent, so 1080 becomes 648, and a square counts with the tall ones: 1000 becomes 600.
    const Row rows[] = {{1920.f, 1080.f, 40.f}, {1080.f, 1920.f, 60.f}, {1000.f, 1000.f, 60.f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        host().setWindowSize(row.width, row.height);
        CountingLayer* layer = addLayer();
        layer->showMessageBox("hello");
        VELDO_MessageBox* box = layer->getmbox();
        ASSERT_NE(box, nullptr);
        // The panel size is measured before scaling, so it has to be multiplied by the scale to
        // give the width seen on screen.
        const float shown = box->getPanelNode()->getScaleX() * box->getPanelSize().width;
        EXPECT_NEAR(shown, row.percent / 100.f * row.width, 0.01f);
        layer->removeFromParent();
    }
}

TEST_F(VELDO_LayerTest, SecondBoxReplacesTheFirstAtOnceWithoutItsCloseSelector) {
    CountingLayer* layer = addLayer();
    layer->showMessageBox("first");
    VELDO_MessageBox* first = layer->getmbox();
    layer->showMessageBox("second", 0, nullptr, false, false, 0);
    // No time has passed since the second call, so the first box must have gone at once and not
    // through its timed closing.
    ASSERT_EQ(boxesOf(layer).size(), 1u);
    EXPECT_NE(layer->getmbox(), first);
    EXPECT_EQ(layer->getmbox()->getText(), "second");
    EXPECT_EQ(layer->getmbox()->getTag(), 0);
    EXPECT_EQ(layer->getmbox()->getLocalZOrder(), VELDO_Layer::kMessageBoxZOrder);
    EXPECT_EQ(layer->closes, 0);
    // The replaced box gave the key back and the new one took it: the layer still hears nothing.
    advance(1.f);
    back();
    EXPECT_EQ(layer->backKeys, 0);
}

TEST_F(VELDO_LayerTest, SecondsChooseBetweenAnOkBoxAndATimedBox) {
    CountingLayer* layer = addLayer();
    // Zero and negative seconds both mean a box that waits for its button. The second round also
    // replaces the box of the first.
    for (int seconds : {0, -2}) {
        layer->showMessageBox("ok box", seconds);
        ASSERT_NE(layer->getmbox(), nullptr);
        EXPECT_NE(layer->getmbox()->getYesButton(), nullptr);
        EXPECT_EQ(layer->getmbox()->getNoButton(), nullptr);
    }
    layer->removeMessageBox();
    EXPECT_TRUE(boxesOf(layer).empty());

    layer->showMessageBox("timed", 4);
    VELDO_MessageBox* box = layer->getmbox();
    EXPECT_EQ(box->getYesButton(), nullptr);
    // The two advances bracket the 4 seconds: nothing at 3.9, closing under way at 4.1. The layer
    // forgets the box at that point, but the box remains a child until its closing ends, which the
    // further 0.4 seconds cover.
    advance(3.9f);
    EXPECT_EQ(layer->closes, 0);
    advance(0.2f);
    EXPECT_EQ(layer->closes, 1);   // told when the box starts closing
    EXPECT_EQ(layer->timeouts, 0);
    EXPECT_EQ(layer->getmbox(), nullptr);
    advance(0.4f);
    EXPECT_TRUE(boxesOf(layer).empty());
    back();   // the key came back with the box's leaving
    EXPECT_EQ(layer->backKeys, 1);
}

TEST_F(VELDO_LayerTest, CloseLayerRemovesTheOwnerWhenTheBoxStartsClosing) {
    engine::RefPtr<CountingLayer> layer = addLayer();
    layer->showMessageBox("bye", 0, nullptr, true);
    advance(1.f);
    tapButton(layer->getmbox()->getYesButton());
    // Read straight after the tap, with no time advanced, so the removal does not wait for the box
    // to finish closing. The RefPtr is what keeps the layer readable here.
    EXPECT_EQ(layer->getParent(), nullptr);
    advance(1.f);   // nothing left running touches the removed layer
}

TEST_F(VELDO_LayerTest, BoxRemovedBehindTheLayersBackIsForgottenSafely) {
    CountingLayer* layer = addLayer();
    layer->showMessageBox("first");
    // Takes the box away without going through removeMessageBox, so the layer has to cope with a
    // box that is already gone, both when showing another and when asked to remove one.
    layer->removeAllChildren();
    layer->showMessageBox("second");
    EXPECT_EQ(boxesOf(layer).size(), 1u);
    layer->removeAllChildren();
    layer->removeMessageBox();
    EXPECT_EQ(layer->getmbox(), nullptr);
}

} // namespace
