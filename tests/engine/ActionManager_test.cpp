#include "ActionInstant.h"
#include "ActionInterval.h"
#include "ActionManager.h"
#include "Director.h"
#include "HostFixture.h"
#include "Node.h"
#include "Scene.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

class ActionManagerTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
    }
    Scene* m_scene = nullptr;
};

/// A node whose member functions the call steps name.
class Crier : public Node {
public:
    static Crier* create() {
        auto* c = new Crier();
        c->init();
        c->autorelease();
        return c;
    }
    static constexpr int kTag = 100;

    /// Starts "wait, then allow crying"; its last step restarts the same tag from inside itself.
    void startWaiting(float seconds) {
        auto* sequence = Sequence::create(DelayTime::create(seconds), CallFunc::create(this, &Crier::setCanStartCrying),
                                          nullptr);
        sequence->setTag(kTag);
        runAction(sequence);
    }
    void setCanStartCrying() {
        ++cries;
        stopActionByTag(kTag); // the very sequence that is calling us
        if (cries < 3) startWaiting(1.f);
    }
    void sender(Ref* who) { senders.push_back(who); }

    int cries = 0;
    std::vector<Ref*> senders;
};

/// Logs its node's tag at every step and never ends.
class TagLogger : public Action {
public:
    static TagLogger* create(std::vector<int>* log) {
        auto* logger = new TagLogger();
        logger->m_log = log;
        logger->autorelease();
        return logger;
    }
    void step(float) override { m_log->push_back(getTarget()->getTag()); }
    [[nodiscard]] bool isDone() const override { return false; }

private:
    std::vector<int>* m_log = nullptr;
};

std::vector<int> tagsFrom(int first, int last, int stride) {
    std::vector<int> tags;
    for (int tag = first; tag <= last; tag += stride) tags.push_back(tag);
    return tags;
}

TEST_F(ActionManagerTest, FinalCallStepMayStopItselfAndStartTheSameTag) {
    Crier* crier = Crier::create();
    m_scene->addChild(crier);
    crier->startWaiting(3.f);
    step(179);
    EXPECT_EQ(crier->cries, 0);
    step(1);
    EXPECT_EQ(crier->cries, 1);
    EXPECT_NE(crier->getActionByTag(Crier::kTag), nullptr);
    EXPECT_EQ(crier->getNumberOfRunningActions(), 1u);
    step(60);
    EXPECT_EQ(crier->cries, 2);
    step(60);
    EXPECT_EQ(crier->cries, 3);
    EXPECT_EQ(crier->getActionByTag(Crier::kTag), nullptr);
    EXPECT_EQ(crier->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionsWaitUntilTheNodeEntersAndReadStartValuesThen) {
    RefPtr<Node> node = Node::create(); // held: the frame drains the autorelease pool
    node->runAction(MoveBy::create(1.f, {60, 0}));
    step(30);
    EXPECT_EQ(node->getPositionX(), 0.f);
    node->setPosition(100, 0); // read when the action starts, after entering
    m_scene->addChild(node);
    step(30);
    EXPECT_NEAR(node->getPositionX(), 130.f, 1e-3);
}

TEST_F(ActionManagerTest, CleanupStopsRemovalWithoutCleanupPausesUntilReentry) {
    RefPtr<Node> kept = Node::create(); // held, so it outlives its removals
    Node* child = Node::create();
    kept->addChild(child);
    m_scene->addChild(kept);
    child->runAction(MoveBy::create(1.f, {60, 0}));
    step(30);
    kept->removeFromParentAndCleanup(false);
    step(60);
    EXPECT_NEAR(child->getPositionX(), 30.f, 1e-3) << "paused while out of the scene";
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    m_scene->addChild(kept);
    step(30);
    EXPECT_NEAR(child->getPositionX(), 60.f, 1e-3) << "resumed on entering again";

    child->runAction(MoveBy::create(1.f, {60, 0}));
    kept->removeFromParent(); // with clean-up: the subtree's actions stop
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TagsFindAndStopTheFirstMatch) {
    Node* node = Node::create();
    m_scene->addChild(node);
    Action* a = node->runAction(DelayTime::create(1.f));
    Action* b = node->runAction(DelayTime::create(1.f));
    a->setTag(12);
    b->setTag(12);
    EXPECT_EQ(node->getActionByTag(12), a);
    node->stopActionByTag(12);
    EXPECT_EQ(node->getActionByTag(12), b);
    node->stopAction(b);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(DelayTime::create(1.f));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->stopActionByTag(999); // nothing to stop
}

TEST_F(ActionManagerTest, InstantStepsRunInOrderAndRemoveSelfMayReleaseTheNode) {
    Crier* crier = Crier::create();
    m_scene->addChild(crier);
    std::vector<std::string> log;
    crier->runAction(Sequence::create(Hide::create(), CallFunc::create([&] { log.push_back(crier->isVisible() ? "v" : "h"); }),
                                      Show::create(), CallFuncN::create([&](Node* n) { log.push_back(n == crier ? "me" : "?"); }),
                                      CallFuncN::create(crier, &Crier::sender), RemoveSelf::create(),
                                      CallFunc::create([&] { log.push_back("after"); }), nullptr));
    EXPECT_TRUE(log.empty());
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"h", "me"}));
    EXPECT_EQ(m_scene->getChildrenCount(), 0u) << "removed with clean-up: the rest never runs";
    step();
}

TEST_F(ActionManagerTest, AStepThatDestroysALaterNodeAndStartsAnotherLetsTheFrameGoOn) {
    Node* remover = Node::create();
    Node* victim = Node::create();
    m_scene->addChild(remover);
    m_scene->addChild(victim);
    step(); // the pool lets go: the scene holds the only references
    Node* newcomer = nullptr;
    remover->runAction(CallFunc::create([&] {
        victim->removeFromParent(); // destroyed now, before its turn in this frame
        newcomer = Node::create(); // perhaps at the same address
        m_scene->addChild(newcomer);
        newcomer->runAction(MoveBy::create(1.f, {60, 0}));
    }));
    victim->runAction(MoveBy::create(1.f, {60, 0}));
    victim->runAction(CallFunc::create([] { ADD_FAILURE() << "a destroyed node's action ran"; }));
    step();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(newcomer->getPositionX(), 0.f) << "started during the frame: steps from the next one";
    step(30);
    EXPECT_NEAR(newcomer->getPositionX(), 30.f, 1e-3);
    EXPECT_FALSE(Director::getInstance()->getActionManager()->isTargetPaused(newcomer));
}

TEST_F(ActionManagerTest, AnActionHoldingTheLastReferenceToAnotherNodeMayTakeItAlongWhenStopped) {
    // Stopping the action releases what it holds: a node with actions of its own, destroyed inside
    // the stop; the stop goes on over the first node's records as they were.
    Node* holder = Node::create();
    m_scene->addChild(holder);
    RefPtr<Node> other = Node::create();
    other->runAction(MoveBy::create(1.f, {60, 0}));
    holder->runAction(CallFunc::create([kept = other] { (void)kept; }));
    holder->runAction(MoveBy::create(1.f, {60, 0}));
    step(); // the pool lets go of both
    other = nullptr; // the call action holds the only reference now
    holder->stopAllActions();
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
    const float before = holder->getPositionX(); // one step of the first move
    holder->runAction(MoveBy::create(1.f, {60, 0}));
    step(30);
    EXPECT_NEAR(holder->getPositionX(), before + 30.f, 1e-3);
}

TEST_F(ActionManagerTest, NodesStepInOrderOfFirstActionAcrossFreedAndReusedRecords) {
    std::vector<int> log;
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        Node* node = Node::create();
        node->setTag(i);
        m_scene->addChild(node);
        node->runAction(TagLogger::create(&log));
        nodes.push_back(node);
    }
    step();
    EXPECT_EQ(log, tagsFrom(0, 199, 1));

    // Between frames records go as their nodes stop or go; a node that starts again comes last.
    for (int i = 0; i < 200; i += 2) nodes[static_cast<std::size_t>(i)]->stopAllActions();
    for (int i = 101; i < 200; i += 2) nodes[static_cast<std::size_t>(i)]->removeFromParent();
    EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 0u);
    nodes[0]->runAction(TagLogger::create(&log)); // most of the list is holes by now
    Node* late = Node::create();
    late->setTag(200);
    m_scene->addChild(late);
    late->runAction(TagLogger::create(&log));
    nodes[3]->stopAllActions(); // goes after the holes were closed
    std::vector<int> expected = tagsFrom(5, 99, 2);
    expected.insert(expected.begin(), 1);
    expected.push_back(0);
    expected.push_back(200);
    log.clear();
    step();
    EXPECT_EQ(log, expected);

    nodes[99]->stopAllActions(); // after the frame's walk renumbered the records
    expected.erase(std::find(expected.begin(), expected.end(), 99));
    log.clear();
    step();
    EXPECT_EQ(log, expected);
    EXPECT_EQ(nodes[99]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(nodes[97]->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, ANodeHeldOnlyByItsOwnActionMayGoWhenItsActionsStop) {
    // The release of its first action destroys the node, which lets go of its record while its
    // clean-up is still stopping the rest.
    Node* node = Node::create();
    node->runAction(CallFunc::create([kept = RefPtr<Node>(node)] { (void)kept; }));
    node->runAction(DelayTime::create(1.f));
    step(); // the pool lets go: the call action holds the only reference
    node->stopAllActions();
    Node* other = Node::create();
    m_scene->addChild(other);
    other->runAction(MoveBy::create(1.f, {60, 0}));
    step(30);
    EXPECT_NEAR(other->getPositionX(), 30.f, 1e-3);
}

} // namespace
