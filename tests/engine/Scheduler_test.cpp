/*
 * Exercises timers and per-frame updates by stepping a host through a known number of frames and
 * comparing which callbacks ran, when and in what order. Some cases go through a node type that
 * logs frame numbers and must be in the running scene before its callbacks run; others register
 * lambdas on the scheduler directly, where the address of a local serves only as a key. Intervals
 * are given in seconds but checked in frames of 1/60 s, so 0.5 s is 30 frames. Removal in the
 * middle of a frame and the lifetime of callbacks are checked along with the timing.
 */
#include "ActionInterval.h"
#include "Director.h"
#include "HostFixture.h"
#include "Node.h"
#include "Scene.h"
#include "Scheduler.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Puts an empty scene on the director before a test starts, because a node's timers and updates
// stay paused until it enters a running scene.
class SchedulerTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
    }
    Scene* m_scene = nullptr;
};

/// Counts the frames at which its timers fire.
class Snowman : public Node {
public:
    // The node comes back autoreleased, so a test must give it a parent or hold it in a RefPtr
    // before stepping frames, or the pool may let it go.
    static Snowman* create() {
        auto* s = new Snowman();
        s->init();
        s->autorelease();
        return s;
    }
    void jumpAround(float) {
        jumps.push_back(Director::getInstance()->getTotalFrames());
        if (stopAfterFirst) unschedule(&Snowman::jumpAround);
    }
    void startFire(float) {
        fires.push_back(Director::getInstance()->getTotalFrames());
        unschedule(&Snowman::startFire); // a fire starts: the timer cancels itself
    }
    void stopFire(float) { schedule(&Snowman::startFire, 7.5f); } // and comes back, on another interval
    void update(float) override { ++updates; }

    std::vector<unsigned> jumps;
    std::vector<unsigned> fires;
    bool stopAfterFirst = false;
    int updates = 0;
};

TEST_F(SchedulerTest, TimersFireAfterEachIntervalAndHonourRepeatAndDelay) {
    struct Case {
        std::string name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<unsigned> expectedFrames; // counted from the frame they were scheduled in
    };
    // Repeat counts the calls after the first, so 0 gives one call and 2 gives three. A delay
    // replaces the first interval rather than adding to it: 1 s puts the first call at frame 60,
    // and 0.5 s more puts the second at 90.
    const std::vector<Case> cases = {
        {"every 0.5 s", 0.5f, Scheduler::REPEAT_FOREVER, 0.f, {30, 60, 90, 120}},
        {"repeat 2 means three calls", 0.25f, 2, 0.f, {15, 30, 45}},
        {"delay, then the interval", 0.5f, 1, 1.f, {60, 90}},
        {"once, after a delay", 0.f, 0, 0.75f, {45}},
        {"every frame", 0.f, 3, 0.f, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snowman* s = Snowman::create();
        m_scene->addChild(s);
        const unsigned start = Director::getInstance()->getTotalFrames();
        s->schedule(&Snowman::jumpAround, c.interval, c.repeat, c.delay);
        step(125);
        std::vector<unsigned> relative;
        // The first frame stepped still reads the total taken at scheduling, so adding 1 numbers
        // it 1 and a 0.5 s timer lands on 30.
        for (unsigned f : s->jumps) relative.push_back(f - start + 1);
        EXPECT_EQ(relative, c.expectedFrames);
        // Ends this row's timers, so the endless one does not run on through the rows after it.
        s->removeFromParent();
    }
}

// The timer unschedules itself from inside its own callback, and a second timer later brings it
// back with a different interval.
TEST_F(SchedulerTest, ATimerMayCancelItselfAndBeScheduledAgainLater) {
    Snowman* s = Snowman::create();
    m_scene->addChild(s);
    const unsigned start = Director::getInstance()->getTotalFrames();
    s->schedule(&Snowman::startFire, 3.5f);
    step(210);
    ASSERT_EQ(s->fires.size(), 1u);
    EXPECT_EQ(s->fires[0] - start + 1, 210u);
    EXPECT_FALSE(s->isScheduled(&Snowman::startFire));
    s->scheduleOnce(&Snowman::stopFire, 0.5f);
    // 0.5 s is 30 frames until the rescheduling and 7.5 s is 450 more, so the second fire comes
    // exactly 480 frames after the first; time from the earlier 3.5 s run must not carry over.
    step(30 + 450);
    ASSERT_EQ(s->fires.size(), 2u);
    EXPECT_EQ(s->fires[1] - s->fires[0], 480u) << "a full 7.5 s after it came back";
}

TEST_F(SchedulerTest, SchedulingALiveTimerAgainUpdatesItInPlace) {
    Snowman* s = Snowman::create();
    m_scene->addChild(s);
    const std::size_t before = Director::getInstance()->getScheduler()->getTimerCount();
    s->schedule(&Snowman::jumpAround, 1.f);
    step(30);
    s->schedule(&Snowman::jumpAround, 1.f); // "keep it scheduled": no second timer, same rhythm
    EXPECT_EQ(Director::getInstance()->getScheduler()->getTimerCount(), before + 1);
    step(30);
    // 30 frames before the second call and 30 after it make up the one second. Had rescheduling
    // restarted the timer, there would be no jump yet.
    EXPECT_EQ(s->jumps.size(), 1u);
}

// A lower priority number runs earlier, and equal priorities keep the order of scheduling. In the
// first pass c removes both d, which is still to come, and itself, so d never runs and the second
// pass is only b and a.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderOfScheduling) {
    std::vector<std::string> order;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int a = 0, b = 0, c = 0, d = 0;
    scheduler->scheduleUpdate([&](float) { order.push_back("a"); }, &a, 0, false);
    scheduler->scheduleUpdate([&](float) { order.push_back("b"); }, &b, -1, false);
    scheduler->scheduleUpdate(
        [&](float) {
            order.push_back("c");
            scheduler->unscheduleUpdate(&d); // removing another during the pass is safe
            scheduler->unscheduleUpdate(&c);
        },
        &c, 0, false);
    scheduler->scheduleUpdate([&](float) { order.push_back("d"); }, &d, 0, false);
    step(2);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "b", "a"}));
    // The two callbacks left capture locals of this test by reference, so they are taken out
    // before those locals go.
    scheduler->unscheduleAllForTarget(&a);
    scheduler->unscheduleAllForTarget(&b);
}

TEST_F(SchedulerTest, NothingRunsBeforeEnterAndCleanupEndsEverything) {
    // The RefPtr keeps the node alive while it has no parent; the 60 frames stepped outside the
    // scene would otherwise outlast the pool's reference.
    RefPtr<Snowman> s = Snowman::create();
    s->scheduleUpdate();
    s->schedule(&Snowman::jumpAround, 0.5f);
    s->schedule([](float) { FAIL() << "a keyed timer ran before enter"; }, 0.f, 0, 0.f, "never");
    s->unschedule("never");
    step(60);
    EXPECT_EQ(s->updates, 0);
    EXPECT_TRUE(s->jumps.empty());
    m_scene->addChild(s);
    step(30);
    EXPECT_EQ(s->updates, 30);
    // One jump after 30 frames in the scene: the 60 frames spent waiting outside did not count
    // towards the interval.
    EXPECT_EQ(s->jumps.size(), 1u);
    // Leaving without clean-up only pauses the callbacks, while the plain removal further down
    // ends them, so adding the node again does not bring them back.
    s->removeFromParentAndCleanup(false);
    step(60);
    EXPECT_EQ(s->updates, 30) << "paused while out of the scene";
    m_scene->addChild(s);
    s->removeFromParent();
    m_scene->addChild(s);
    step(60);
    EXPECT_EQ(s->updates, 30) << "clean-up ended the update and the timers";
    EXPECT_EQ(s->jumps.size(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllCallbacksAlsoEndsTheUpdate) {
    Snowman* s = Snowman::create();
    m_scene->addChild(s);
    s->scheduleUpdate();
    s->schedule(&Snowman::jumpAround, 0.1f);
    s->unscheduleAllCallbacks();
    // Ten frames are enough for the 0.1 s timer to have fired at frame 6 had it survived.
    step(10);
    EXPECT_EQ(s->updates, 0);
    EXPECT_TRUE(s->jumps.empty());
}

TEST_F(SchedulerTest, ATimerThatDestroysItsSiblingMidFrameLetsTheFrameGoOn) {
    // The sibling's timers come after the remover in this frame's list; its node is gone before them.
    Snowman* first = Snowman::create();
    Snowman* sibling = Snowman::create();
    m_scene->addChild(first);
    m_scene->addChild(sibling);
    step(); // the pool lets go: the scene holds the only references
    Snowman* newcomer = nullptr;
    first->schedule(
        [&](float) {
            // With a zero interval the remover fires in every frame, so this guard keeps the
            // removal and the newcomer to the first one.
            if (!sibling) return;
            sibling->removeFromParent(); // the parent held the only reference: destroyed here
            sibling = nullptr;
            // Perhaps at the same address: it starts afresh, running, from the next frame.
            newcomer = Snowman::create();
            m_scene->addChild(newcomer);
            newcomer->scheduleUpdate();
        },
        0.f, "remover");
    sibling->scheduleUpdate();
    sibling->schedule(&Snowman::jumpAround, 0.f);
    sibling->schedule([](float) { ADD_FAILURE() << "a destroyed node's timer ran"; }, 0.f, "late");
    const std::size_t timersBefore = Director::getInstance()->getScheduler()->getTimerCount();
    step();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->updates, 0) << "scheduled during the frame: from the next one";
    // The sibling's two timers are gone and the remover stays. Updates are not part of this count,
    // so the newcomer's does not make up for them.
    EXPECT_EQ(Director::getInstance()->getScheduler()->getTimerCount(), timersBefore - 2);
    step(2);
    EXPECT_EQ(newcomer->updates, 2);
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isTargetPaused(newcomer));
}

TEST_F(SchedulerTest, ANodeKeyedAsAPlainPointerEndsWithTheNode) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int calls = 0;
    const std::size_t before = scheduler->getTimerCount();
    {
        RefPtr<Node> node = Node::create();
        // As a void pointer the node reaches the scheduler as a bare address, filed apart from the
        // timers the node schedules itself. Nothing here unschedules it: the node's destruction
        // has to clear what is filed under its address.
        void* key = node.get();
        scheduler->schedule([&](float) { ++calls; }, key, 0.f, false, "plain");
        step();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(node->isScheduled("plain")) << "the node's own timers are another record";
    }
    step(); // the pool lets the node go
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scheduler->getTimerCount(), before);
}

TEST_F(SchedulerTest, UpdatesAndTimersKeepTheirOrderAcrossUnschedulingBetweenFrames) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> updates;
    std::vector<int> timers;
    // Sized once and never grown, because the addresses of the elements are the scheduler's keys.
    std::vector<int> targets(201);
    // Registers an update and a zero-interval timer under one key, so a single frame shows the
    // order of both lists. The index is captured by value since the parameter is gone when the
    // callback runs.
    auto start = [&](int i, int priority) {
        scheduler->scheduleUpdate([&, i](float) { updates.push_back(i); }, &targets[static_cast<std::size_t>(i)],
                                  priority, false);
        scheduler->schedule([&, i](float) { timers.push_back(i); }, &targets[static_cast<std::size_t>(i)], 0.f, false,
                            "tick");
    };
    auto stop = [&](int i) { scheduler->unscheduleAllForTarget(&targets[static_cast<std::size_t>(i)]); };
    // The logs are emptied first because the callbacks append in every frame; what is compared is
    // one frame's calls only.
    auto expectFrame = [&](const std::vector<int>& expectedUpdates, const std::vector<int>& expectedTimers) {
        updates.clear();
        timers.clear();
        step();
        EXPECT_EQ(updates, expectedUpdates);
        EXPECT_EQ(timers, expectedTimers);
    };
    auto range = [](int first, int last, int stride) {
        std::vector<int> values;
        for (int v = first; v <= last; v += stride) values.push_back(v);
        return values;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto without = [](std::vector<int> a, const std::vector<int>& gone) {
        std::erase_if(a, [&](int v) { return std::find(gone.begin(), gone.end(), v) != gone.end(); });
        return a;
    };
    // Priorities alternate, so updates run 0, 2, ... 198 and then 1, 3, ... 199, while timers have
    // no priority and run 0 to 199 as scheduled.
    for (int i = 0; i < 200; ++i) start(i, i % 2); // odd ones after the even ones
    expectFrame(join(range(0, 198, 2), range(1, 199, 2)), range(0, 199, 1));

    // Between frames most of the lists go; a newcomer goes after the last of its priority, and what
    // goes after it is found in the lists as they are now.
    for (int i = 0; i < 10; ++i) stop(i);
    for (int i = 100; i < 200; ++i) stop(i);
    start(200, 0);
    stop(20);
    stop(21);
    expectFrame(join(join(without(range(10, 98, 2), {20}), {200}), without(range(11, 99, 2), {21})),
                join(without(range(10, 99, 1), {20, 21}), {200}));

    stop(99); // after the frame's walk closed the holes
    // Only the update of 200 goes; its timer must still run last.
    scheduler->unscheduleUpdate(&targets[200]);
    expectFrame(join(without(range(10, 98, 2), {20}), without(range(11, 97, 2), {21})),
                join(without(range(10, 98, 1), {20, 21}), {200}));
    // Timers 10 to 98 are 89, less 20 and 21 is 87, and the timer of 200 makes 88.
    EXPECT_EQ(scheduler->getTimerCount(), 88u);
    for (int i = 10; i <= 200; ++i) stop(i);
}

TEST_F(SchedulerTest, ACallbackGoesAtOnceBetweenFramesAndAtTheFrameEndWhenKilledDuringIt) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Callbacks capture the token by value, so its use count tells how many of them the scheduler
    // still keeps alive.
    auto token = std::make_shared<int>(0);
    int a = 0, b = 0;
    scheduler->schedule([token](float) {}, &a, 0.f, false, "held");
    scheduler->unschedule("held", &a);
    EXPECT_EQ(token.use_count(), 1) << "unscheduled between frames: gone at once";

    scheduler->schedule([token](float) {}, &a, 0.f, false, "held");
    scheduler->scheduleUpdate([token](float) {}, &b, 0, false);
    scheduler->schedule(
        [&, token](float) {
            scheduler->unschedule("held", &a);
            scheduler->unscheduleUpdate(&b);
            scheduler->unschedule("self", &b); // this very callback
            ++*token; // still here: it may not go while it runs
            // Four owners: the local and the copies in the held timer, the update and this
            // callback. All three callbacks are already unscheduled here, yet none may be
            // destroyed before the frame ends.
            EXPECT_EQ(token.use_count(), 4) << "what was killed in this frame is kept to its end";
        },
        &b, 0.f, false, "self");
    step();
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1) << "killed during the frame: gone at its end";
    EXPECT_FALSE(scheduler->isScheduled("self", &b));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&b));
}

} // namespace
