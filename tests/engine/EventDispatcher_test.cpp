/*
 * Checks who hears of a touch or key, in what order, and what happens when listeners or nodes
 * change between events or in the middle of one. Input goes through the host and is delivered by a
 * frame; listeners append short lines to a journal, which is compared with the expected one. Nodes
 * are kept in a map by name so that tables can describe trees. The order the dispatcher caches is
 * also compared with one worked out afresh from the tree. Further tests cover reference counts,
 * removal and listeners spread over two dispatchers.
 */
#include "EventDispatcher.h"

#include "Director.h"
#include "EngineReset.h"
#include "EventListenerKeyboard.h"
#include "EventListenerTouchAllAtOnce.h"
#include "EventListenerTouchOneByOne.h"
#include "GLView.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;
using Kind = InputEvent::Kind;

// Drives input through the host as a device would: each event queued in window coordinates and
// delivered by the next frame.
class EventDispatcherTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The scene goes into the map too, so that tables can name it as a parent like other
        // nodes.
        m_scene = runEmptyScene();
        m_nodes["scene"] = m_scene;
    }
    void TearDown() override {
        // The map holds bare pointers and is emptied before the references that keep its nodes
        // alive. Both go before the host is taken down.
        m_nodes.clear();
        m_held.clear();
        HostFixture::TearDown();
    }
    /// A fresh host and scene, for each row of a table.
    void restart() {
        m_journal.clear();
        // Runs the fixture's own teardown and setup, so m_scene and the pointers in m_nodes from
        // before this call are no longer valid afterwards.
        TearDown();
        SetUp();
    }

    static Director* director() { return Director::getInstance(); }
    static EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // Turns a touch phase into the fixture's matching call, which delivers it in a frame. Kinds
    // other than the first three are sent as a cancel, so keys must not come through here.
    void input(Kind kind, int id = 0, Vec2 at = {}) {
        switch (kind) {
        case Kind::TouchBegan: press(at.x, at.y, id); break;
        case Kind::TouchMoved: move(at.x, at.y, id); break;
        case Kind::TouchEnded: release(at.x, at.y, id); break;
        default: cancel(at.x, at.y, id); break;
        }
    }
    void tap(int id = 0) { HostFixture::tap(0, 0, id); }
    void pressBackKey() {
        // Queues the press alone, with no release; back() sends both.
        host().director().getOpenGLView()->queueInput(InputEvent{Kind::KeyPressed, 0, {}, InputEvent::KEY_BACK});
        step();
    }

    /// A child of `parent` ("" for none: outside the scene) at local z.
    Node* node(const std::string& name, const std::string& parent, int z = 0) {
        // Nodes of equal z rank by arrival, so the order of these calls matters. The parent must
        // be in the map already, as at() throws for an unknown name. Without a parent, z is
        // ignored.
        Node* n = Node::create();
        if (!parent.empty()) m_nodes.at(parent)->addChild(n, z);
        m_held.emplace_back(n);
        // A name used again points to the new node from here on; m_held still keeps the old one
        // alive.
        return m_nodes[name] = n;
    }

    /// A one-by-one listener writing "<name>:<phase><touch id>" to the journal.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claims = false, bool swallows = false) {
        // Began is logged even when the listener declines, so the journal shows who was asked,
        // while the later phases show who holds the touch. Name and claim are copied into the
        // callbacks, which run long after this call returns.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            m_journal.push_back(name + ":began" + std::to_string(t->getId()));
            return claims;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) { m_journal.push_back(name + ":moved" + std::to_string(t->getId())); };
        l->onTouchEnded = [this, name](Touch* t, Event*) { m_journal.push_back(name + ":ended" + std::to_string(t->getId())); };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            m_journal.push_back(name + ":cancelled" + std::to_string(t->getId()));
        };
        return l;
    }
    // The node must have been made by node() first. Returns the registered listener so that a test
    // can alter it or replace its callbacks.
    EventListenerTouchOneByOne* onNode(const std::string& name, bool claims = false, bool swallows = false) {
        auto* l = touchListener(name, claims, swallows);
        dispatcher()->addEventListenerWithSceneGraphPriority(l, m_nodes.at(name));
        return l;
    }
    // Leaves the registration to the caller, who picks a node or a fixed priority. The key's
    // number goes into the line: the Back key shows up as 6.
    EventListenerKeyboard* keyListener(const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](EventKeyboard::KeyCode code, Event*) {
            m_journal.push_back(name + ":pressed" + std::to_string(static_cast<int>(code)));
        };
        l->onKeyReleased = [this, name](EventKeyboard::KeyCode code, Event*) {
            m_journal.push_back(name + ":released" + std::to_string(static_cast<int>(code)));
        };
        return l;
    }

    Scene* m_scene = nullptr;
    std::map<std::string, Node*> m_nodes;
    std::vector<RefPtr<Node>> m_held; // nodes outside the scene stay alive for the test
    Journal m_journal;                // outlives the reset in TearDown
};

// Rows are built in order, so a parent has to stand before its children.
struct NodeSpec {
    const char* name;
    const char* parent; // "" = not in the scene
    int z;
};

TEST_F(EventDispatcherTest, TouchesGoToFixedBelowZeroThenFrontmostNodesThenFixedAboveZero) {
    const struct {
        const char* description;
        std::vector<NodeSpec> nodes;
        std::vector<std::pair<const char*, int>> fixed; // name, priority, in order of registration
        const char* raise;                              // a node given z 5 after the tree is built
        Journal order;
    } cases[] = {
        {"children before parents, later-added first among equal z",
         {{"A", "scene", 0}, {"A1", "A", 0}, {"A2", "A", 0}, {"B", "scene", 0}},
         {},
         "",
         {"B", "A2", "A1", "A", "scene"}},
        {"higher z first; children with z below zero after their parent",
         {{"A", "scene", 0}, {"Aneg", "A", -1}, {"Ahigh", "A", 2}, {"Alow", "A", 1}, {"B", "scene", -3}},
         {},
         "",
         {"Ahigh", "Alow", "A", "Aneg", "scene", "B"}},
        {"fixed priorities around the scene graph, ties in order of registration; off-scene nodes absent",
         {{"A", "scene", 0}, {"loose", "", 0}},
         {{"f3", 3}, {"f-1", -1}, {"f-5", -5}, {"f1", 1}, {"g-1", -1}},
         "",
         {"f-5", "f-1", "g-1", "A", "scene", "f1", "f3"}},
        {"a change of z reorders at once",
         {{"A", "scene", 0}, {"B", "scene", 0}, {"C", "scene", 0}},
         {},
         "A",
         {"A", "C", "B", "scene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        restart();
        for (const auto& n : c.nodes) node(n.name, n.parent, n.z);
        // The map is walked by name, with capitals before small letters, so "A" registers before
        // "B" and "scene" comes last. An order that matched registration instead of the tree would
        // therefore fail. The off-scene "loose" gets a listener too, and must stay silent.
        for (const auto& [name, _] : m_nodes) onNode(name);
        for (const auto& [name, priority] : c.fixed) {
            dispatcher()->addEventListenerWithFixedPriority(touchListener(name), priority);
        }
        // An empty name means no change. In the last row A goes from z 0 to 5 and passes C and B,
        // which arrived after it.
        if (*c.raise) m_nodes.at(c.raise)->setLocalZOrder(5);
        // No listener claims, so each one asked leaves one began line and nothing follows.
        tap();
        Journal expected;
        for (const auto& name : c.order) expected.push_back(name + ":began0");
        EXPECT_EQ(m_journal, expected);
    }
}

// The touch order from scratch, as the rules state it: fixed priorities below zero, then the running
// scene walked back to front (children with z >= 0 before their parent, higher z and later arrival
// first, children with z < 0 after it), then fixed priorities above zero; ties in registration order.
Journal referenceOrder(const std::vector<std::pair<std::string, RefPtr<EventListenerTouchOneByOne>>>& registered) {
    // A listener counts only if it is registered, enabled and not paused, and, when tied to a
    // node, only while that node is running.
    auto active = [](const EventListener* l) {
        return l->isRegistered() && l->isEnabled() && !l->isPaused() &&
               (!l->getSceneGraphNode() || l->getSceneGraphNode()->isRunning());
    };
    std::vector<Node*> walk;
    std::function<void(Node*)> visit = [&](Node* n) {
        // The children come lowest z first, so walking them backwards puts the front one first.
        // With Aneg at -1, Alow at 1 and Ahigh at 2 under A, the result is Ahigh, Alow, A, Aneg.
        const std::vector<Node*> children = n->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if ((*it)->getLocalZOrder() >= 0) visit(*it);
        }
        walk.push_back(n);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if ((*it)->getLocalZOrder() < 0) visit(*it);
        }
    };
    if (Scene* scene = Director::getInstance()->getRunningScene()) visit(scene);
    std::vector<std::pair<int, std::string>> below, above;
    for (const auto& [name, l] : registered) {
        // Listeners of nodes are left out here; they are placed by the walk further down.
        if (!active(l.get()) || l->getSceneGraphNode()) continue;
        (l->getFixedPriority() < 0 ? below : above).emplace_back(l->getFixedPriority(), name);
    }
    auto byPriority = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A stable sort, because equal priorities must keep their order of registration: f-1 stays
    // ahead of g-1.
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);
    Journal order;
    for (const auto& [_, name] : below) order.push_back(name);
    for (Node* n : walk) {
        // Going through the whole list for each node is slow but plain, and lists several
        // listeners of one node in order of registration.
        for (const auto& [name, l] : registered) {
            if (active(l.get()) && l->getSceneGraphNode() == n) order.push_back(name);
        }
    }
    for (const auto& [_, name] : above) order.push_back(name);
    return order;
}

// The dispatcher keeps its ranking between touches; after each change to the tree or the listeners
// the order it dispatches in must be the one a walk from scratch gives.
TEST_F(EventDispatcherTest, CachedRankingFollowsEveryChangeToTheTreeAndTheListeners) {
    std::vector<std::pair<std::string, RefPtr<EventListenerTouchOneByOne>>> registered;
    // The reference kept in `registered` lets a listener be asked about its state even after the
    // dispatcher has dropped it. Its place in the list is its order of registration, which the
    // reference order relies on.
    auto listen = [&](const std::string& name, const std::string& nodeName) {
        auto* l = touchListener(name);
        dispatcher()->addEventListenerWithSceneGraphPriority(l, m_nodes.at(nodeName));
        registered.emplace_back(name, l);
        return l;
    };
    auto listenFixed = [&](const std::string& name, int priority) {
        auto* l = touchListener(name);
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        registered.emplace_back(name, l);
        return l;
    };
    // With these nodes the first row gives f-2, B1, B1second, B, A1, A, A2, scene, f3: B is in
    // front with z 2, and A2 follows its parent because its z is negative.
    node("A", "scene", 0);
    node("A1", "A", 1);
    node("A2", "A", -1);
    node("B", "scene", 2);
    node("B1", "B", 0);
    for (const char* n : {"scene", "A", "A1", "A2", "B", "B1"}) listen(n, n);
    listen("B1second", "B1"); // two on one node: in order of registration
    listenFixed("f-2", -2);
    auto* f3 = listenFixed("f3", 3);
    Node* doomed = nullptr;
    RefPtr<Scene> second;

    // The steps work on one tree and each starts from what the last one left, so moving or
    // dropping one changes the meaning of those after it.
    const struct {
        const char* change;
        std::function<void()> act;
    } steps[] = {
        {"as built", [] {}},
        {"a child added to a running node", [&] { node("C", "A", 0); listen("C", "C"); }},
        {"a local z changed", [&] { m_nodes["A1"]->setLocalZOrder(-2); }},
        {"re-ordered at the same z: it arrives anew", [&] { m_nodes["A1"]->setLocalZOrder(-2); m_nodes["C"]->setLocalZOrder(0); }},
        {"a z raised above a sibling's", [&] { m_nodes["A"]->setLocalZOrder(3); }},
        {"a subtree removed with clean-up", [&] { m_nodes["B"]->removeFromParent(); }},
        {"removed without clean-up, then added under another parent",
         [&] {
             // Without clean-up the node keeps its listener, which must turn up again at the new
             // place: right after C, since the node is added there at z -1.
             m_nodes["A2"]->removeFromParentAndCleanup(false);
             m_nodes["C"]->addChild(m_nodes["A2"], -1);
         }},
        {"a listener removed", [&] { dispatcher()->removeEventListenersForTarget(m_nodes["A"]); }},
        {"a listener added to a node that had one", [&] { listen("A1second", "A1"); }},
        {"a node's listeners paused, another listener disabled",
         [&] {
             dispatcher()->pauseEventListenersForTarget(m_nodes["A1"]);
             // The first entry is the scene's own listener, a different node from the paused one,
             // so both ways of silencing are tried together.
             registered[0].second->setEnabled(false);
         }},
        {"resumed and enabled again",
         [&] {
             dispatcher()->resumeEventListenersForTarget(m_nodes["A1"]);
             registered[0].second->setEnabled(true);
         }},
        {"a fixed priority changed", [&] { dispatcher()->setPriority(f3, -5); }},
        {"a node destroyed, a new one in the scene",
         [&] {
             // Made without node(), which would hold a reference and keep it alive. Its listener
             // is left out of `registered` for the same reason.
             doomed = Node::create();
             m_nodes["scene"]->addChild(doomed, 1);
             dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("doomed"), doomed);
             // The step drains the pool, leaving the scene with the only reference to the node and
             // the dispatcher with the only one to the listener.
             step();
             doomed->removeFromParent(); // the last reference: it goes now, with its listener
             // The new node may be given the address the old one had, so a ranking that still knew
             // the old address would show up here.
             m_nodes["D"] = Node::create();
             m_nodes["scene"]->addChild(m_nodes["D"], 1);
             listen("D", "D");
         }},
        {"all children of a node removed", [&] { m_nodes["A"]->removeAllChildren(); }},
        {"a node outside the scene gets a listener, then enters",
         [&] {
             // The listener is registered while its node is off the scene, so it must start to
             // count when the node enters, without being registered again.
             node("E", "", 0);
             listen("E", "E");
             m_nodes["A"]->addChild(m_nodes["E"], 0);
         }},
        {"the running scene replaced",
         [&] {
             // Held by a reference of its own, because the swap happens only at the next frame.
             second = Scene::create();
             m_nodes["S2"] = second.get();
             node("X", "S2", 0);
             node("Y", "S2", 0);
             listen("S2", "S2");
             listen("X", "X");
             listen("Y", "Y");
             director()->replaceScene(second.get());
             // Without this step the old scene would still be the running one when the order is
             // compared.
             step();
         }},
        {"a node of the new scene moved to the front", [&] { m_nodes["X"]->setLocalZOrder(1); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.change);
        s.act();
        const Journal expected = referenceOrder(registered);
        Journal ranked;
        // Listeners not in `registered` are passed over in this comparison; the journal of the tap
        // below would show them, because it records whoever is asked.
        for (EventListener* l : dispatcher()->getListenersInDispatchOrder(EventListener::Type::TouchOneByOne)) {
            for (const auto& [name, r] : registered) {
                if (r.get() == l) ranked.push_back(name);
            }
        }
        EXPECT_EQ(ranked, expected);
        m_journal.clear();
        // Compares what a real touch does as well, so the list the dispatcher reports and the
        // order it asks in cannot drift apart.
        tap();
        Journal asked;
        for (const auto& name : expected) asked.push_back(name + ":began0");
        EXPECT_EQ(m_journal, asked);
    }
}

// A claim is a true return from the began callback. It brings the moved and ended phases, and only
// together with the swallow flag does it keep the touch from listeners further back.
TEST_F(EventDispatcherTest, OnlyClaimersGetTheRestAndOnlyASwallowingClaimerHidesTheTouch) {
    const struct {
        const char* description;
        bool claims[3];
        bool swallows[3];
        Journal expected;
    } cases[] = {
        {"nobody claims", {false, false, false}, {false, false, false},
         {"front:began0", "middle:began0", "back:began0"}},
        {"two claim without swallowing", {true, true, false}, {false, false, false},
         {"front:began0", "middle:began0", "back:began0", "front:moved0", "middle:moved0", "front:ended0",
          "middle:ended0"}},
        {"a swallowing claimer stops the touch", {true, false, false}, {true, false, false},
         {"front:began0", "front:moved0", "front:ended0"}},
        {"a declining listener never swallows", {false, true, true}, {true, true, false},
         {"front:began0", "middle:began0", "middle:moved0", "middle:ended0"}},
        {"claim order is kept for the rest", {true, false, true}, {false, false, true},
         {"front:began0", "middle:began0", "back:began0", "front:moved0", "back:moved0", "front:ended0",
          "back:ended0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        restart();
        const char* names[] = {"back", "middle", "front"}; // added back to front: the front one is asked first
        for (const char* n : names) node(n, "scene");
        // names[2] is "front", so the first entry of claims and swallows belongs to the front node
        // and the last to the back one.
        for (int i = 0; i < 3; ++i) onNode(names[2 - i], c.claims[i], c.swallows[i]);
        input(Kind::TouchBegan, 0, {10, 10});
        input(Kind::TouchMoved, 0, {12, 10});
        input(Kind::TouchEnded, 0, {12, 10});
        EXPECT_EQ(m_journal, c.expected);
        // The touch must be forgotten once it ends, also when nobody claimed it.
        EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
    }
}

TEST_F(EventDispatcherTest, SecondFingerOnABusyNodeReachesTheNodeBelowWithOneTouchPerGesture) {
    Node* below = node("below", "scene");
    Node* above = node("above", "scene");
    // Away from the origin, so that node and world coordinates differ: (115, 130) in the world is
    // (15, 30) in this node.
    above->setPosition(100, 100);
    // Like the game's objects: claim one finger at a time, swallowing it.
    std::map<std::string, std::vector<RefPtr<Touch>>> seen; // held past the gesture's end
    int aboveFingers = 0;
    auto* aboveListener = EventListenerTouchOneByOne::create();
    aboveListener->setSwallowTouches(true);
    aboveListener->onTouchBegan = [&](Touch* t, Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), above);
        seen["above"].push_back(t);
        // Finger 0 finds the count at 0 and is claimed; finger 1 finds it at 1 and is declined.
        // The swallow flag has no effect on a declined touch, so finger 1 goes on to the node
        // below.
        return aboveFingers++ == 0;
    };
    aboveListener->onTouchMoved = [&](Touch* t, Event*) {
        seen["above"].push_back(t);
        // The previous location is that of the event before, here where the finger went down.
        EXPECT_EQ(t->getPreviousLocation(), (Vec2{110, 120}));
        EXPECT_EQ(t->getLocation(), (Vec2{115, 130}));
        EXPECT_EQ(above->convertTouchToNodeSpace(t), (Vec2{15, 30}));
    };
    aboveListener->onTouchCancelled = [&](Touch* t, Event*) {
        seen["above"].push_back(t);
        // The start stays where the finger went down, even though the touch has moved since.
        EXPECT_EQ(t->getStartLocation(), (Vec2{110, 120}));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(aboveListener, above);
    auto* belowListener = EventListenerTouchOneByOne::create();
    belowListener->setSwallowTouches(true);
    belowListener->onTouchBegan = [&](Touch* t, Event*) {
        seen["below"].push_back(t);
        return true;
    };
    belowListener->onTouchEnded = [&](Touch* t, Event*) { seen["below"].push_back(t); };
    dispatcher()->addEventListenerWithSceneGraphPriority(belowListener, below);

    input(Kind::TouchBegan, 0, {110, 120});
    input(Kind::TouchBegan, 1, {300, 300});
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 2u);
    input(Kind::TouchMoved, 0, {115, 130});
    input(Kind::TouchEnded, 1, {301, 300});
    // Finger 1 has been lifted by now, so this ends the last touch under way and the count must
    // fall to 0.
    input(Kind::TouchCancelled, 0, {115, 130});

    ASSERT_EQ(seen["above"].size(), 4u); // began 0, began 1 (declined), moved 0, cancelled 0
    ASSERT_EQ(seen["below"].size(), 2u); // began 1, ended 1
    Touch* first = seen["above"][0].get();
    Touch* second = seen["above"][1].get();
    EXPECT_EQ(first->getId(), 0);
    EXPECT_EQ(second->getId(), 1);
    // A gesture is told through one Touch object from start to end, so the pointers must be equal.
    // The references in `seen` keep the objects alive, which rules out a new touch at the same
    // address.
    EXPECT_EQ(seen["above"][2], first);
    EXPECT_EQ(seen["above"][3], first);
    EXPECT_EQ(seen["below"][0], second);
    EXPECT_EQ(seen["below"][1], second);
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

TEST_F(EventDispatcherTest, ListenersAddedDuringADispatchWaitAndRemovedOnesGetNothingMore) {
    node("back", "scene");
    node("middle", "scene");
    node("front", "scene");
    RefPtr<EventListenerTouchOneByOne> backListener = onNode("back", true); // checked after its removal
    onNode("middle", true);
    // Declines touches, and its callback is replaced below; middle and back claim without
    // swallowing, so both hold finger 0.
    auto* front = onNode("front");
    // The front listener, asked first about finger 1, registers a listener that would be first and
    // removes the back one, which holds finger 0.
    front->onTouchBegan = [&](Touch* t, Event*) {
        m_journal.push_back("front:began" + std::to_string(t->getId()));
        if (t->getId() == 1) {
            // Priority -1 puts this listener ahead of the scene's nodes, yet finger 1 is already
            // being handed out, so it is first asked about finger 2.
            dispatcher()->addEventListenerWithFixedPriority(touchListener("late"), -1);
            dispatcher()->removeEventListener(backListener.get());
        }
        return false;
    };
    input(Kind::TouchBegan, 0);
    input(Kind::TouchBegan, 1);
    input(Kind::TouchEnded, 0);
    input(Kind::TouchEnded, 1);
    input(Kind::TouchBegan, 2);
    EXPECT_EQ(m_journal, (Journal{"front:began0", "middle:began0", "back:began0", //
                                  "front:began1", "middle:began1",                 // back removed, late not yet
                                  "middle:ended0",                                 // back held it, gets nothing
                                  "middle:ended1",                                 //
                                  "late:began2", "front:began2", "middle:began2"}));
    EXPECT_FALSE(backListener->isRegistered());

    // The Back key opens a message box whose own Back listener must not close it on the same release.
    m_journal.clear();
    auto* page = keyListener("page");
    dispatcher()->addEventListenerWithSceneGraphPriority(page, m_scene);
    bool boxOpen = false;
    // A listener without a callback for a phase simply says nothing in it, so the page logs
    // releases only.
    page->onKeyPressed = nullptr;
    page->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) {
        m_journal.push_back("page:released");
        // Keeps the second Back from making another box.
        if (boxOpen) return;
        boxOpen = true;
        // The box stands at z 10, in front of the page, so it hears the next key first, though it
        // was registered during this release and must not hear it.
        dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("box"), node("box", "scene", 10));
    };
    back();
    EXPECT_EQ(m_journal, (Journal{"page:released"}));
    // The second Back is the first the box hears in full: its press and its release come before
    // the page's release.
    back();
    EXPECT_EQ(m_journal, (Journal{"page:released", "box:pressed6", "box:released6", "page:released"}));
}

// A dispatch fixes its list when it begins; a change an earlier listener's callback makes to a later
// one holds at once: one switched off is not asked, one switched on waits for the next touch.
TEST_F(EventDispatcherTest, AChangeByAnEarlierListenerHoldsForTheRestOfTheDispatch) {
    // `before` is run ahead of the first tap and may be empty; `during` is run by the front
    // listener in the middle of that tap. The two journals are those of the first tap and of a
    // second one with nothing changed in between.
    const struct {
        const char* change;
        std::function<void(EventListener* middle, Node* middleNode)> before, during;
        Journal first, next;
    } cases[] = {
        {"disabled", {}, [](EventListener* l, Node*) { l->setEnabled(false); },
         {"front", "back"}, {"front", "back"}},
        {"its node's listeners paused", {}, [](EventListener*, Node* n) { dispatcher()->pauseEventListenersForTarget(n); },
         {"front", "back"}, {"front", "back"}},
        {"its node out of the scene", {}, [](EventListener*, Node* n) { n->removeFromParentAndCleanup(false); },
         {"front", "back"}, {"front", "back"}},
        {"removed", {}, [](EventListener* l, Node*) { dispatcher()->removeEventListener(l); },
         {"front", "back"}, {"front", "back"}},
        {"every listener removed", {}, [](EventListener*, Node*) { dispatcher()->removeAllEventListeners(); },
         {"front"}, {}},
        {"the finger lifted meanwhile: the touch is asked no more", {},
         [](EventListener*, Node*) { dispatcher()->handleTouch(EventTouch::EventCode::Ended, 0, {}); },
         {"front"}, {"front", "middle", "back"}},
        {"one added in front and the order asked for meanwhile", {},
         [this](EventListener*, Node*) {
             auto* late = EventListenerTouchOneByOne::create();
             late->onTouchBegan = [this](Touch*, Event*) {
                 m_journal.push_back("late");
                 return false;
             };
             dispatcher()->addEventListenerWithSceneGraphPriority(late, node("late", "scene", 3));
             // Asking for the order makes the dispatcher rank its listeners while a touch is being
             // handed out; the dispatch under way must still finish with its own list. The 4 are
             // the three of the row and the late one.
             EXPECT_EQ(dispatcher()->getListenersInDispatchOrder(EventListener::Type::TouchOneByOne).size(), 4u);
         },
         {"front", "middle", "back"}, {"late", "front", "middle", "back"}},
        {"disabled and enabled again", {},
         [](EventListener* l, Node*) {
             // Off and on again before its turn leaves it as it was when the touch began, so it is
             // still asked, unlike one that was off at that moment.
             l->setEnabled(false);
             l->setEnabled(true);
         },
         {"front", "middle", "back"}, {"front", "middle", "back"}},
        {"enabled while disabled", [](EventListener* l, Node*) { l->setEnabled(false); },
         [](EventListener* l, Node*) { l->setEnabled(true); },
         {"front", "back"}, {"front", "middle", "back"}},
        {"resumed while paused", [](EventListener*, Node* n) { dispatcher()->pauseEventListenersForTarget(n); },
         [](EventListener*, Node* n) { dispatcher()->resumeEventListenersForTarget(n); },
         {"front", "back"}, {"front", "middle", "back"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        restart();
        // Keeps the listeners alive for the row, including those a change takes out of the
        // dispatcher.
        std::map<std::string, RefPtr<EventListenerTouchOneByOne>> listeners;
        int taps = 0;
        // With z 0, 1 and 2 the front node is asked first, so its callback can change the middle
        // one before that one's turn, and the back one shows whether the dispatch went on.
        for (const auto& [name, z] : {std::pair{"back", 0}, {"middle", 1}, {"front", 2}}) {
            Node* n = node(name, "scene", z);
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [&, name = std::string(name), n](Touch*, Event* e) {
                // Each is told its own node, whatever changed before its turn.
                m_journal.push_back(e->getCurrentTarget() == n ? name : name + " (another node)");
                // Only the first tap makes the change. By then all three listeners are in the map,
                // so at() finds the middle one.
                if (name == "front" && taps == 0) c.during(listeners.at("middle").get(), m_nodes.at("middle"));
                return false;
            };
            dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
            listeners[name] = l;
        }
        if (c.before) c.before(listeners.at("middle").get(), m_nodes.at("middle"));
        tap();
        EXPECT_EQ(m_journal, c.first);
        m_journal.clear();
        // Raised only after the first tap, which keeps the front listener from repeating the
        // change in the second.
        ++taps;
        tap();
        EXPECT_EQ(m_journal, c.next);
    }
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheRunningSceneArePaused) {
    Node* panel = node("panel", ""); // registered in init, before it enters
    // The button hangs under the panel, so it enters and leaves the scene with it although its own
    // parent never changes.
    Node* button = node("button", "panel");
    onNode("panel");
    onNode("button");
    // The rows form one story and depend on their order. Leaving the scene without clean-up only
    // pauses the listeners, so they speak again on entering; after a removal with clean-up they
    // are gone.
    const struct {
        const char* step;
        std::function<void()> act;
        Journal expected;
    } steps[] = {
        {"not yet in the scene", [] {}, {}},
        {"entered", [&] { m_scene->addChild(panel); }, {"button:began0", "panel:began0"}},
        {"removed without clean-up", [&] { panel->removeFromParentAndCleanup(false); }, {}},
        {"entered again", [&] { m_scene->addChild(panel); }, {"button:began0", "panel:began0"}},
        {"paused with its descendants", [&] { dispatcher()->pauseEventListenersForTarget(panel, true); }, {}},
        {"resumed without descendants",
         [&] { dispatcher()->resumeEventListenersForTarget(panel); },
         {"panel:began0"}},
        {"resumed with descendants",
         [&] { dispatcher()->resumeEventListenersForTarget(panel, true); },
         {"button:began0", "panel:began0"}},
        {"the node's listeners removed, not the descendants'",
         [&] { dispatcher()->removeEventListenersForTarget(panel); },
         {"button:began0"}},
        {"removed with clean-up", [&] { panel->removeFromParent(); }, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        tap();
        EXPECT_EQ(m_journal, s.expected);
        m_journal.clear();
    }
    // The panel's listener was removed by name and the button's by the clean-up of the panel's
    // subtree, so none may be left.
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    (void)button;
}

TEST_F(EventDispatcherTest, BackKeyReachesEveryActiveKeyboardListenerOnRelease) {
    node("page", "scene");
    node("box", "scene", 1);
    // Keys go by the same order as touches, but no listener can keep one from the rest: box at z
    // 1, then page, then the fixed one above zero.
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("page"), m_nodes["page"]);
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("box"), m_nodes["box"]);
    dispatcher()->addEventListenerWithFixedPriority(keyListener("fixed"), 1);
    auto* off = keyListener("off");
    // Its priority of -1 would put it first in the journal, so a disabled listener that was asked
    // would be easy to see.
    off->setEnabled(false);
    dispatcher()->addEventListenerWithFixedPriority(off, -1);
    pressBackKey();
    EXPECT_EQ(m_journal, (Journal{"box:pressed6", "page:pressed6", "fixed:pressed6"}));
    m_journal.clear();
    back(); // pressed and released, as the device sends it
    EXPECT_EQ(m_journal, (Journal{"box:pressed6", "page:pressed6", "fixed:pressed6", "box:released6",
                                  "page:released6", "fixed:released6"}));

    // The global switch drops keys and touches alike.
    m_journal.clear();
    // Claims touches, so that a working dispatcher logs both began and ended for it at the end of
    // the test.
    onNode("page", true);
    dispatcher()->setEnabled(false);
    back();
    tap();
    EXPECT_EQ(m_journal, Journal{});
    // A switched-off dispatcher must not note the touch either, or a later one could find a finger
    // that was never lifted.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
    dispatcher()->setEnabled(true);
    back();
    tap();
    EXPECT_EQ(m_journal, (Journal{"box:pressed6", "page:pressed6", "fixed:pressed6", "box:released6",
                                  "page:released6", "fixed:released6", "page:began0", "page:ended0"}));
}

TEST_F(EventDispatcherTest, RegistrationRulesPriorityAndSwallowChanges) {
    node("A", "scene");
    // Claims and swallows, which hides the touch from whatever is ranked after it.
    auto* a = onNode("A", true, true);
    auto* fixed = touchListener("fixed", false);
    // A reference of the test's own, so that the count can still be read after the dispatcher has
    // let go.
    fixed->retain();
    dispatcher()->addEventListenerWithFixedPriority(fixed, -2);
    EXPECT_EQ(fixed->getReferenceCount(), 3u); // ours, the pool's and the dispatcher's
    AutoreleasePool::shared().drain();
    EXPECT_EQ(fixed->getReferenceCount(), 2u);
    {
        // Each of the three refused calls must warn once and change nothing: the count stays at 2
        // and the fixed priority at -2.
        test::LogCapture log;
        dispatcher()->addEventListenerWithFixedPriority(fixed, 4);                     // already registered
        dispatcher()->addEventListenerWithSceneGraphPriority(a, m_nodes["A"]);          // already registered
        dispatcher()->addEventListenerWithFixedPriority(touchListener("zero"), 0);      // 0 is the scene graph's
        EXPECT_EQ(log.warnings(), 3);
    }
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);
    EXPECT_EQ(fixed->getFixedPriority(), -2);
    // The fixed listener is asked first and declines, so only A gets the end of the touch.
    tap();
    EXPECT_EQ(m_journal, (Journal{"fixed:began0", "A:began0", "A:ended0"}));

    m_journal.clear();
    // With priority 2 it now comes after A, which swallows the first touch. Once A stops
    // swallowing, the second touch reaches it as well; it declines, so A alone gets the end.
    dispatcher()->setPriority(fixed, 2);  // now after the scene graph
    dispatcher()->setPriority(a, -9);     // a scene-graph listener keeps its place
    tap();
    a->setSwallowTouches(false);          // a registered listener's flag applies from the next touch
    tap();
    EXPECT_EQ(m_journal, (Journal{"A:began0", "A:ended0", "A:began0", "fixed:began0", "A:ended0"}));

    dispatcher()->removeEventListener(fixed);
    EXPECT_EQ(fixed->getReferenceCount(), 1u);
    EXPECT_FALSE(fixed->isRegistered());
    // Gives back the reference taken at the start, the last one left, and so destroys the
    // listener.
    fixed->release();
}

TEST_F(EventDispatcherTest, AllAtOnceListenerGetsTheTouchesNoOneSwallowed) {
    node("button", "scene");
    auto* button = onNode("button", true, true);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) m_journal.push_back("all:began" + std::to_string(t->getId()));
    };
    all->onTouchesEnded = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) m_journal.push_back("all:ended" + std::to_string(t->getId()));
    };
    // Tied to the scene itself, which ranks behind the button.
    dispatcher()->addEventListenerWithSceneGraphPriority(all, m_scene);
    // The button swallows touch 0, so the other listener hears neither its start nor its end.
    tap(0);
    button->setSwallowTouches(false);
    tap(1);
    // Touch 1 is claimed by the button but not swallowed, so both phases reach both listeners, the
    // button first each time.
    EXPECT_EQ(m_journal, (Journal{"button:began0", "button:ended0", "button:began1", "all:began1",
                                  "button:ended1", "all:ended1"}));
}

// Runs `fn` when it goes: captured by a listener's callback, it tells when the listener is destroyed.
struct OnDestruction {
    std::function<void()> fn;
    // Copying this struct would run fn once for each copy, so it is shared by pointer instead. fn
    // must be set before the object goes, since calling an empty function would throw out of a
    // destructor.
    ~OnDestruction() { fn(); }
};

TEST_F(EventDispatcherTest, ANodesListenersAllComeOffBeforeAnyGoesAndWhatTheyAddStays) {
    // Three listeners of one node, held by nothing but the dispatcher, and one of another dispatcher:
    // removing the node's listeners unregisters all three before the first is destroyed (so its
    // destruction, which may reach the dispatcher, finds none of them half removed), destroys them in
    // order of registration, keeps the one the first's destruction adds and leaves the other
    // dispatcher's alone.
    Node* a = node("A", "scene");
    RefPtr<EventDispatcher> other = EventDispatcher::create();
    RefPtr<EventListenerTouchOneByOne> foreign = touchListener("foreign");
    other->addEventListenerWithSceneGraphPriority(foreign, a);
    EventListenerTouchOneByOne* listeners[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "a" + std::to_string(i);
        // Registered in the order a0, a1, a2, which is the order they must be destroyed in.
        listeners[i] = onNode("A");
        auto gone = std::make_shared<OnDestruction>();
        gone->fn = [this, name, i, &listeners] {
            m_journal.push_back(name + " gone");
            // Only the first destruction looks at the others and adds a listener; the other two
            // just log.
            if (i > 0) return;
            for (EventListenerTouchOneByOne* l : listeners) {
                if (l->isRegistered() || l->getSceneGraphNode()) m_journal.push_back("still registered");
            }
            dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("late"), m_nodes["A"]);
        };
        // The callback takes a share of `gone`, and the local one ends with this pass of the loop.
        // From then on the listener holds the only share, so fn runs when the listener is
        // destroyed.
        listeners[i]->onTouchCancelled = [gone](Touch*, Event*) {};
    }
    // Without this drain the pool would keep the listeners alive past their removal and the "gone"
    // lines would come too late for the check.
    AutoreleasePool::shared().drain(); // the dispatcher's references are the only ones
    EXPECT_EQ(dispatcher()->getListenerCount(), 3u);
    dispatcher()->removeEventListenersForTarget(a);
    EXPECT_EQ(m_journal, (Journal{"a0 gone", "a1 gone", "a2 gone"}));
    // The one left is "late", added while the first was being destroyed; the removal must not
    // sweep it up with the rest.
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
    EXPECT_TRUE(foreign->isRegistered());
    EXPECT_EQ(foreign->getSceneGraphNode(), a);
    m_journal.clear();
    tap();
    // The foreign listener has the same node but belongs to the other dispatcher, so this touch
    // does not reach it.
    EXPECT_EQ(m_journal, (Journal{"late:began0"}));
    other->reset();
}

TEST_F(EventDispatcherTest, RemovalsLeaveNoGapInOrderCountOrLaterRemovals) {
    // Removed listeners leave holes in the dispatcher's list that a later registration closes; the
    // survivors keep their order and each can still be removed by itself.
    std::vector<RefPtr<EventListenerKeyboard>> keys;
    auto add = [&] {
        // The name is the position in `keys`, which also keeps removed listeners, so numbers are
        // not used twice: after ten come k10 and k11.
        keys.emplace_back(keyListener("k" + std::to_string(keys.size())));
        dispatcher()->addEventListenerWithFixedPriority(keys.back(), 1);
    };
    for (int i = 0; i < 10; ++i) add();
    // Taken from the start and the middle, so that the survivors k3, k7, k8 and k9 have holes
    // ahead of them and between them.
    for (int i : {0, 1, 2, 4, 5, 6}) dispatcher()->removeEventListener(keys[static_cast<std::size_t>(i)]);
    add(); // k10: the holes outnumber the listeners, and close
    // k8 stood behind holes that have since closed, so this removal works only if the dispatcher
    // finds it at its new place.
    dispatcher()->removeEventListener(keys[8]);
    add(); // k11
    AutoreleasePool::shared().drain();
    // k3, k7, k9, k10 and k11 are left.
    EXPECT_EQ(dispatcher()->getListenerCount(), 5u);
    EXPECT_FALSE(dispatcher()->hasEventListener(keys[8]));
    EXPECT_EQ(keys[8]->getReferenceCount(), 1u);
    pressBackKey();
    EXPECT_EQ(m_journal, (Journal{"k3:pressed6", "k7:pressed6", "k9:pressed6", "k10:pressed6", "k11:pressed6"}));
    // Covers all twelve, seven of which are already out; removing those again must change nothing.
    for (auto& k : keys) dispatcher()->removeEventListener(k);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    // A list emptied by removals must still take a new listener.
    add();
    AutoreleasePool::shared().drain();
    EXPECT_TRUE(dispatcher()->hasEventListener(keys.back()));
    // The reference in `keys` is the only one left for each removed listener, so the dispatcher
    // holds none back in a hole. The last one is skipped because it is still registered.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i]->getReferenceCount(), 1u) << i;
}

TEST_F(EventDispatcherTest, ANodeGoingAwayLeavesNoListenerInAnyDispatcher) {
    // Listeners of one node registered with two dispatchers: the node's destruction drops both, so
    // neither dispatcher keeps a listener of a node that is gone (a reset of either is then safe).
    RefPtr<EventDispatcher> first = dispatcher();
    RefPtr<EventDispatcher> second = EventDispatcher::create();
    RefPtr<EventListenerTouchOneByOne> a = touchListener("a");
    RefPtr<EventListenerTouchOneByOne> b = touchListener("b");
    {
        // This block's reference keeps the node alive through the removal, so the effect of
        // clean-up can be told apart from that of destruction.
        RefPtr<Node> holder = Node::create();
        m_scene->addChild(holder);
        first->addEventListenerWithSceneGraphPriority(a, holder);
        second->addEventListenerWithSceneGraphPriority(b, holder);
        director()->setEventDispatcher(second); // the node's clean-up now reaches only the second
        holder->removeFromParent();
        EXPECT_FALSE(b->isRegistered());
        EXPECT_TRUE(a->isRegistered()) << "clean-up asks only the Director's dispatcher";
    }
    step(); // the pool lets the node go
    // The node's end, not a clean-up, is what takes this one out of the first dispatcher and
    // clears its link to the node.
    EXPECT_FALSE(a->isRegistered());
    EXPECT_EQ(a->getSceneGraphNode(), nullptr);
    EXPECT_EQ(first->getListenerCount(), 0u);
    // A reset after the node is gone must not touch it; then the Director gets its first
    // dispatcher back before the fixture's teardown.
    first->reset();
    director()->setEventDispatcher(first);
}

} // namespace
