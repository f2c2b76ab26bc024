#include "ActionInterval.h"
#include "Director.h"
#include "EngineReset.h"
#include "GLView.h"
#include "Layer.h"
#include "Node.h"
#include "Renderer.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        Director::getInstance()->setOpenGLView(GLView::createWithRect("test", Rect{0, 0, 800, 600}));
    }
    void TearDown() override { resetEngineState(); }

    /// Starts a scene so that nodes added to it run.
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.f / 60.f);
        return scene;
    }
};

/// Records its life-cycle callbacks, with whether the parent was still set.
class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>* log, std::string name) {
        auto* r = new Recorder();
        r->m_log = log;
        r->m_label = std::move(name);
        r->init();
        r->autorelease();
        return r;
    }
    void onEnter() override {
        m_log->push_back(m_label + ".enter"); // before chaining, so the log reads parent first
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(m_label + ".entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(m_label + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(m_label + ".exit" + (getParent() ? "(parent)" : "(orphan)"));
        Node::onExit();
    }
    void cleanup() override {
        m_log->push_back(m_label + ".cleanup");
        Node::cleanup();
    }
    ~Recorder() override {
        if (m_logDestruction) m_log->push_back("~" + m_label);
    }
    /// Also logs the siblings still attached when its exit runs, and its destruction.
    void logMore() { m_logDestruction = true; }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
    bool m_logDestruction = false;
};

/// A small tree under `root`: a(z 1) with a1(z -1) and a2(z 0, with a2x), b(z -2), c(z 1), each a
/// logging Recorder, every node running an action and a timer so clean-up has work to do.
void buildSmallTree(Node* root, std::vector<std::string>* log) {
    auto make = [&](Node* parent, const char* name, int z) {
        Recorder* r = Recorder::create(log, name);
        r->logMore();
        r->runAction(RepeatForever::create(MoveBy::create(1.f, {1.f, 0.f})));
        r->schedule([](float) {}, 0.5f, "tick");
        parent->addChild(r, z);
        return r;
    };
    Recorder* a = make(root, "a", 1);
    make(a, "a1", -1);
    make(make(a, "a2", 0), "a2x", 0);
    make(root, "b", -2);
    make(root, "c", 1);
}

TEST_F(NodeTest, ChildrenKeepDrawOrderByZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    a->setLocalZOrder(1); // re-ordered: arrives again, on top of its equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
    a->setTag(7);
    c->setName("c");
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("c"), c);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, LifeCycleRunsOverTheSubtreeAndExitSeesTheParent) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    Recorder* outer = Recorder::create(&log, "outer");
    Recorder* inner = Recorder::create(&log, "inner");
    outer->addChild(inner);
    EXPECT_FALSE(inner->isRunning());
    scene->addChild(outer); // entering a running parent happens inside addChild
    EXPECT_EQ(log, (std::vector<std::string>{"outer.enter", "inner.enter", "outer.entered", "inner.entered"}));
    EXPECT_TRUE(inner->isRunning());

    log.clear();
    outer->retain();
    outer->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"outer.exitStart", "inner.exitStart", "outer.exit(parent)",
                                             "inner.exit(parent)"}));
    EXPECT_FALSE(inner->isRunning());

    log.clear();
    scene->addChild(outer);
    outer->release();
    scene->removeAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"outer.enter", "inner.enter", "outer.entered", "inner.entered",
                                             "outer.exitStart", "inner.exitStart", "outer.exit(parent)",
                                             "inner.exit(parent)", "outer.cleanup", "inner.cleanup"}));
}

// The exit callbacks of a teardown, pinned exactly: each subtree's exit-transition-started, then its
// exits, then its clean-ups, child after child in draw order; the nodes go once all are removed.
TEST_F(NodeTest, TeardownOfASmallTreeKeepsTheExitCallbackOrder) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    buildSmallTree(holder, &log);
    Director::getInstance()->mainLoop(1.f / 60.f); // the pool lets go: the tree holds its nodes alone
    log.clear();
    holder->removeAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "b.exitStart", "b.exit(parent)", "b.cleanup",                               //
                       "a.exitStart", "a1.exitStart", "a2.exitStart", "a2x.exitStart",             //
                       "a.exit(parent)", "a1.exit(parent)", "a2.exit(parent)", "a2x.exit(parent)", //
                       "a.cleanup", "a1.cleanup", "a2.cleanup", "a2x.cleanup",                     //
                       "c.exitStart", "c.exit(parent)", "c.cleanup",                               //
                       "~b", "~a", "~a1", "~a2", "~a2x", "~c"}));
    EXPECT_EQ(holder->getChildrenCount(), 0u);

    // Replacing the running scene: the whole tree exits, is cleaned up, then goes, parents first.
    buildSmallTree(scene, &log);
    Director::getInstance()->mainLoop(1.f / 60.f);
    log.clear();
    Director::getInstance()->replaceScene(Scene::create());
    Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "b.exitStart", "a.exitStart", "a1.exitStart", "a2.exitStart", "a2x.exitStart",
                       "c.exitStart", "b.exit(parent)", "a.exit(parent)", "a1.exit(parent)", "a2.exit(parent)",
                       "a2x.exit(parent)", "c.exit(parent)", "b.cleanup", "a.cleanup", "a1.cleanup", "a2.cleanup",
                       "a2x.cleanup", "c.cleanup", "~b", "~a", "~a1", "~a2", "~a2x", "~c"}));
}

// What an exit callback sees of its parent: the siblings not yet removed, in draw order, and a
// sibling it removes or adds meanwhile is honoured by the rest of the removal.
TEST_F(NodeTest, RemovingAllChildrenShowsEachExitTheSiblingsStillThere) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    Node* parent = Node::create();
    scene->addChild(parent);
    class Watcher : public Node {
    public:
        std::vector<std::string>* log = nullptr;
        std::string name;
        std::function<void()> onExitDo;
        void onExit() override {
            std::string seen = name + " sees";
            for (Node* sibling : getParent()->getChildren()) seen += " " + sibling->getName();
            log->push_back(seen);
            if (onExitDo) onExitDo();
            Node::onExit();
        }
    };
    std::vector<Watcher*> w;
    for (const char* name : {"p", "q", "r", "s"}) {
        auto* n = new Watcher();
        n->init();
        n->autorelease();
        n->log = &log;
        n->name = name;
        n->setName(name);
        parent->addChild(n);
        w.push_back(n);
    }
    Node* late = Node::create();
    late->setName("late");
    // q removes s (which then never exits as part of this removal) and adds a node behind everyone.
    w[1]->onExitDo = [&] {
        w[3]->removeFromParent();
        parent->addChild(late, -1);
    };
    parent->removeAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"p sees p q r s", "q sees q r s", "s sees q r s", "r sees late r"}));
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{late}));
}

// A pass over a node's children visits those there when it began that are still there when their
// turn comes, whatever a callback adds, removes, re-orders or lets go of meanwhile.
TEST_F(NodeTest, ALifeCyclePassVisitsTheChildrenItBeganWithThatAreStillThere) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    Node* parent = Node::create();
    scene->addChild(parent);
    class Hooked : public Node {
    public:
        std::vector<std::string>* log = nullptr;
        std::function<void()> onExitDo;
        void onExit() override {
            log->push_back(getName() + ".exit");
            if (auto run = std::exchange(onExitDo, nullptr)) run();
            Node::onExit();
        }
        void cleanup() override {
            log->push_back(getName() + ".cleanup");
            Node::cleanup();
        }
        ~Hooked() override { log->push_back("~" + getName()); }
    };
    std::vector<Hooked*> w;
    for (const char* name : {"w0", "w1", "w2", "w3"}) {
        auto* n = new Hooked();
        n->init();
        n->autorelease();
        n->log = &log;
        n->setName(name);
        n->runAction(RepeatForever::create(MoveBy::create(1.f, {1.f, 0.f})));
        parent->addChild(n);
        w.push_back(n);
    }
    Director::getInstance()->mainLoop(1.f / 60.f); // the pool lets go: the tree holds its nodes alone
    Node* late = Node::create();
    late->setName("late");
    // w1, in its exit: moves w0 (visited already) behind everyone, removes w2 ahead of it and then
    // itself (the last owner of both is the list), and adds a node in front of everyone.
    w[1]->onExitDo = [&] {
        w[0]->setLocalZOrder(5);
        w[2]->removeFromParent();
        w[1]->removeFromParent();
        parent->addChild(late, -1);
    };
    Director::getInstance()->replaceScene(Scene::create());
    Director::getInstance()->mainLoop(1.f / 60.f);
    // The parent no longer runs when its children exit: w2 leaves without an exit of its own. The
    // removed ones go when the pass lets go of them; the rest are cleaned up in their new order.
    EXPECT_EQ(log, (std::vector<std::string>{"w0.exit", "w1.exit", "w2.cleanup", "w1.cleanup", "w3.exit", "~w1",
                                             "~w2", "w3.cleanup", "w0.cleanup", "~w3", "~w0"}));
}

TEST_F(NodeTest, TransformsHonourAnchorScaleRotationAndParents) {
    Node* parent = Node::create();
    parent->setContentSize({100, 50});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setPosition(50, 25); // its box covers (0,0)-(100,50): its space equals the world's
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(30, 40);
    parent->addChild(child);

    EXPECT_EQ(child->getBoundingBox(), (Rect{25, 30, 10, 20}));
    const Vec2 world = child->convertToWorldSpace({0, 0});
    EXPECT_NEAR(world.x, 25.f, 1e-4);
    EXPECT_NEAR(world.y, 30.f, 1e-4);

    child->setScale(2.f);
    EXPECT_EQ(child->getBoundingBox(), (Rect{20, 20, 20, 40}));

    child->setScale(1.f);
    child->setRotation(90.f); // clockwise: the box's top-left corner swings to the top-right
    const Vec2 corner = child->convertToWorldSpace({0, 20});
    EXPECT_NEAR(corner.x, 40.f, 1e-4);
    EXPECT_NEAR(corner.y, 45.f, 1e-4);
    const Vec2 back = child->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 0.f, 1e-4);
    EXPECT_NEAR(back.y, 20.f, 1e-4);

    child->setScale(0.f); // no inverse: every point lands far outside the box
    const Vec2 lost = child->convertToNodeSpace({30, 40});
    EXPECT_FALSE((Rect{0, 0, 10, 20}).containsPoint(lost));
    EXPECT_TRUE(std::isfinite(lost.x) && std::isfinite(lost.y));
}

TEST_F(NodeTest, LayersArePlacedByTheirBottomLeftCornerWithTheWindowSize) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), (Size{800, 600}));
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setPosition(0, 0);
    EXPECT_EQ(layer->getBoundingBox(), (Rect{0, 0, 800, 600}));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(0);
    parent->setColor({100, 100, 100});
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 100, 100}));
    EXPECT_EQ(child->getOpacity(), 128);
}

/// Logs its draw call and where its origin lands in the world.
class Drawn : public Node {
public:
    static Drawn* create(std::vector<std::string>* log, std::string name) {
        auto* d = new Drawn();
        d->m_log = log;
        d->m_label = std::move(name);
        d->init();
        d->autorelease();
        return d;
    }
    void draw(Renderer&, const AffineTransform& nodeToWorld) override {
        const Vec2 origin = nodeToWorld.apply(Vec2{0, 0});
        m_log->push_back(m_label + "@" + std::to_string(int(origin.x)) + "," + std::to_string(int(origin.y)));
    }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
};

TEST_F(NodeTest, VisitDrawsNegativeZFirstThenSelfThenTheRestSkippingInvisibleSubtrees) {
    std::vector<std::string> log;
    Drawn* root = Drawn::create(&log, "root");
    root->setPosition(10, 10);
    Drawn* shadow = Drawn::create(&log, "shadow");
    Drawn* front = Drawn::create(&log, "front");
    Drawn* hidden = Drawn::create(&log, "hidden");
    front->setPosition(5, 0);
    hidden->addChild(Drawn::create(&log, "underHidden"));
    hidden->setVisible(false);
    root->addChild(front, 1);
    root->addChild(shadow, -1);
    root->addChild(hidden, 0);
    Renderer renderer;
    root->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(log, (std::vector<std::string>{"shadow@10,10", "root@10,10", "front@15,10"}));
}

TEST_F(NodeTest, BadChildrenAreRefusedWithoutHarm) {
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = Node::create();
    parent->addChild(nullptr);
    parent->addChild(parent);
    parent->addChild(child);
    parent->removeChild(nullptr);
    other->removeChild(child); // not its child
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

} // namespace
