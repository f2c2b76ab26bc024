/*
 * Runs interval actions on nodes in an empty scene, one frame of 1/60 s at a time, and checks the
 * node property that they change. Most of the cases sit in one table: a row prepares a node, makes
 * an action and reads a value back after given numbers of frames. The remaining tests cover zero
 * durations, an action on a node it has no effect on, and reversing.
 */
#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "GridAction.h"
#include "HostFixture.h"
#include "Node.h"
#include "Scene.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class ActionIntervalTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
    }
    // The node joins the running scene at once, since actions do not advance on a node outside it.
    // The scene keeps it alive, so the returned pointer holds until the node is removed.
    Node* addNode() {
        Node* node = Node::create();
        m_scene->addChild(node);
        return node;
    }
    Scene* m_scene = nullptr;
};

// One table row. prepare may be null, which leaves a fresh node as it is; the frame counts must
// ascend, because the loop steps by their differences.
struct ValueCase {
    std::string name;
    std::function<void(Node*)> prepare;                        // the node before the action starts
    std::function<Action*()> make;
    std::function<float(Node*)> read;
    std::vector<std::pair<int, float>> framesAndValues;        // cumulative frames of 1/60 s
};

float x(Node* n) { return n->getPositionX(); }
float y(Node* n) { return n->getPositionY(); }
float red(Node* n) { return n->getColor().r; }

TEST_F(ActionIntervalTest, ActionsReachTheirValuesAtChosenTimes) {
    // Values follow from start, change and elapsed time. MoveBy starts at 10 and adds 60 over 1 s:
    // 40 after 30 frames, 70 after 60, and still 70 after 90. RotateTo 270 from 0 turns by -90, so
    // it reads -45 halfway. EaseIn with rate 2 gives 0.5 * 0.5 * 100 = 25 halfway.
    const std::vector<ValueCase> cases = {
        {"MoveBy", [](Node* n) { n->setPosition(10, 0); }, [] { return MoveBy::create(1.f, {60, 0}); }, x,
         {{30, 40}, {60, 70}, {90, 70}}},
        {"MoveTo reads its start when it starts", [](Node* n) { n->setPosition(20, 0); },
         [] { return MoveTo::create(2.f, {100, 0}); }, x, {{60, 60}, {120, 100}}},
        {"JumpBy", nullptr, [] { return JumpBy::create(1.f, {60, 0}, 10.f, 1); }, y, {{30, 10}, {60, 0}}},
        {"ScaleTo", nullptr, [] { return ScaleTo::create(0.5f, 3.f); }, [](Node* n) { return n->getScaleX(); },
         {{15, 2}, {30, 3}}},
        {"ScaleBy", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(1.f, 2.f); },
         [](Node* n) { return n->getScaleY(); }, {{30, 2.25f}, {60, 3}}},
        {"RotateTo goes the short way", nullptr, [] { return RotateTo::create(1.f, 270.f); },
         [](Node* n) { return n->getRotation(); }, {{30, -45}, {60, -90}}},
        {"RotateBy", nullptr, [] { return RotateBy::create(1.f, 720.f); }, [](Node* n) { return n->getRotation(); },
         {{30, 360}, {60, 720}}},
        {"SkewTo", nullptr, [] { return SkewTo::create(1.f, 30.f, 10.f); }, [](Node* n) { return n->getSkewX(); },
         {{30, 15}, {60, 30}}},
        {"SkewBy", [](Node* n) { n->setSkewY(5.f); }, [] { return SkewBy::create(1.f, 0.f, 10.f); },
         [](Node* n) { return n->getSkewY(); }, {{60, 15}}},
        {"FadeTo", nullptr, [] { return FadeTo::create(1.f, 55); }, [](Node* n) { return float(n->getOpacity()); },
         {{30, 155}, {60, 55}}},
        {"FadeIn from the current opacity", [](Node* n) { n->setOpacity(55); }, [] { return FadeIn::create(1.f); },
         [](Node* n) { return float(n->getOpacity()); }, {{30, 155}, {60, 255}}},
        {"FadeOut", nullptr, [] { return FadeOut::create(0.5f); }, [](Node* n) { return float(n->getOpacity()); },
         {{15, 128}, {30, 0}}},
        {"TintTo", nullptr, [] { return TintTo::create(1.f, 55, 0, 0); }, red, {{30, 155}, {60, 55}}},
        {"TintBy clamps", [](Node* n) { n->setColor({50, 50, 50}); }, [] { return TintBy::create(1.f, -100, 0, 0); },
         red, {{30, 0}, {60, 0}}},
        {"TintBy and its reverse", [](Node* n) { n->setColor({200, 200, 200}); },
         [] {
             // The reverse is made before the first tint has started, so it can rest only on the
             // amounts. Red falls from 200 to 100 in 30 frames, then climbs back: 150 at frame 45
             // and 200 at frame 60.
             TintBy* there = TintBy::create(0.5f, -100, -100, -100);
             return Sequence::create(there, there->reverse(), nullptr);
         },
         red, {{30, 100}, {45, 150}, {60, 200}}},
        {"DelayTime", [](Node* n) { n->setPosition(5, 0); }, [] { return DelayTime::create(1.f); }, x, {{60, 5}}},
        {"Sequence", nullptr,
         [] { return Sequence::create(MoveBy::create(0.5f, {30, 0}), MoveBy::create(0.5f, {0, 30}), nullptr); }, y,
         {{30, 0}, {45, 15}, {60, 30}}},
        {"Spawn", nullptr,
         [] { return Spawn::create(MoveBy::create(1.f, {60, 0}), FadeOut::create(0.5f), nullptr); },
         [](Node* n) { return x(n) + n->getOpacity(); }, {{30, 30}, {60, 60}}},
        {"Repeat", nullptr, [] { return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3); }, x,
         {{30, 10}, {45, 15}, {60, 20}, {90, 30}, {120, 30}}},
        {"RepeatForever carries the time over", nullptr, [] { return RepeatForever::create(RotateBy::create(1.f, 90)); },
         [](Node* n) { return n->getRotation(); }, {{90, 135}, {240, 360}}},
        {"EaseIn on a move", nullptr, [] { return EaseIn::create(MoveBy::create(1.f, {100, 0}), 2.f); }, x,
         {{30, 25}, {60, 100}}},
        {"EaseSineOut on a delay", [](Node* n) { n->setPosition(7, 0); },
         [] { return Sequence::create(EaseSineOut::create(DelayTime::create(1.f)), MoveBy::create(0.f, {1, 0}), nullptr); },
         x, {{59, 7}, {60, 8}}},
        {"grid effects keep their time and leave the node alone", nullptr,
         [] {
             // The two effects last 0.5 + 0.25 s, which is 45 frames. StopGrid and the zero-second
             // move add no time, so x is still 0 at frame 44 and becomes 1 at frame 45.
             return Sequence::create(Waves::create(0.5f, {10, 10}, 2, 5.f, true, false),
                                     Liquid::create(0.25f, {10, 10}, 2, 5.f), StopGrid::create(),
                                     MoveBy::create(0.f, {1, 0}), nullptr);
         },
         x, {{44, 0}, {45, 1}}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        if (c.prepare) c.prepare(node);
        // The action is made here and not with the table: the frames stepped for earlier rows
        // drain the autorelease pool, which would free an action that nothing holds yet.
        node->runAction(c.make());
        int done = 0;
        for (const auto& [frames, value] : c.framesAndValues) {
            // Counts are cumulative, so only the difference is stepped: {30, 60, 90} runs 30
            // frames three times.
            step(frames - done);
            done = frames;
            EXPECT_NEAR(c.read(node), value, 0.02f) << "after " << frames << " frames";
        }
        // Removal also stops the node's actions; without it the RepeatForever row would go on
        // running during later rows.
        node->removeFromParent();
    }
}

TEST_F(ActionIntervalTest, ZeroSecondMoveCompletesOnTheFirstStepNotInsideRunAction) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.f, {10, 0}));
    // runAction only registers the action. The move and its removal from the running list both
    // happen in the next frame.
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step();
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionIntervalTest, ProgressActionsOnAPlainNodeDoNothingAndFinish) {
    Node* node = addNode();
    node->runAction(ProgressTo::create(0.1f, 50.f));
    // 0.1 s is 6 frames, so 10 leave a margin for rounding in the summed time.
    step(10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionIntervalTest, ReverseOfAToActionIsNull) {
    EXPECT_EQ(MoveTo::create(1.f, {1, 1})->reverse(), nullptr);
    // One step without a reverse is enough to make the whole sequence's reverse null, so callers
    // must check the result before running it.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, {1, 1}), MoveTo::create(1.f, {0, 0}), nullptr)->reverse(), nullptr);
    MoveBy* back = MoveBy::create(1.f, {3, 4})->reverse();
    ASSERT_NE(back, nullptr);
    Node* node = addNode();
    // The reverse runs by itself here, from x = 0, and so ends at -3 and not back at a starting
    // point.
    node->runAction(back);
    step(60);
    EXPECT_NEAR(node->getPositionX(), -3.f, 1e-4);
}

} // namespace
