// The engine at scale: one frame of 1,000 eased moves, and the teardown of big scenes.
#include "ActionEase.h"
#include "ActionInterval.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "EventListenerTouchOneByOne.h"
#include "Host.h"
#include "LayeredScene.h"
#include "Node.h"
#include "Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

void BM_EngineFrameOf1000EasedMoves(benchmark::State& state) {
    Host host;
    engine::Scene* scene = engine::Scene::create();
    host.runScene(scene);
    host.step();
    for (int i = 0; i < 1000; ++i) {
        engine::Node* node = engine::Node::create();
        node->setPosition(static_cast<float>(i % 40) * 30.f, static_cast<float>(i / 40) * 28.f);
        // Back and forth for ever, so every frame moves every node.
        node->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::MoveBy::create(1.f, {25.f, 0.f})),
            engine::EaseSineInOut::create(engine::MoveBy::create(1.f, {-25.f, 0.f})), nullptr)));
        scene->addChild(node);
    }
    host.step(); // the actions start
    for (auto _ : state) {
        host.step();
        benchmark::DoNotOptimize(scene->getChildren().front()->getPosition());
    }
}
BENCHMARK(BM_EngineFrameOf1000EasedMoves)->Unit(benchmark::kMicrosecond);

/// A running scene of `count` nodes in layers, each node with an action, every other one with a
/// touch listener, every fifth with a per-frame update and a timer.
engine::Scene* bigScene(Host& host, int count, engine::Scene* scene = engine::Scene::create()) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    layeredScene(host, scene, count, [&](engine::Node* node, int i) {
        node->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.f, {1.f, 0.f})));
        if (i % 2 == 0) {
            auto* listener = engine::EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        }
        if (i % 5 == 0) {
            node->scheduleUpdate();
            node->schedule([](float) {}, 0.5f, "tick");
        }
    });
    host.step(); // the actions start
    return scene;
}

/// Replacing a running scene of `state.range(0)` nodes by an empty one: exit, clean-up and
/// destruction of every node in the frame of the swap.
void BM_SceneTeardown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Host host;
    for (auto _ : state) {
        state.PauseTiming();
        bigScene(host, count);
        engine::Scene* empty = engine::Scene::create();
        state.ResumeTiming();
        host.runScene(empty);
        host.step(); // swaps, and drops the old scene with its nodes
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SceneTeardown)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

/// Builds a running scene of `count` nodes in `scene` and times its teardown alone, in milliseconds.
double timedTeardown(Host& host, int count, engine::Scene* scene = engine::Scene::create()) {
    bigScene(host, count, scene);
    engine::Scene* empty = engine::Scene::create();
    const auto start = std::chrono::steady_clock::now();
    host.runScene(empty);
    host.step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

/// The teardowns of 3,000 and 10,000 nodes in turn, in the same run, so that both sizes meet the
/// same state of the machine: their medians and how many times the smaller one the larger costs.
void BM_SceneTeardownLinearity(benchmark::State& state) {
    Host host;
    std::vector<double> small;
    std::vector<double> large;
    for (auto _ : state) {
        small.push_back(timedTeardown(host, 3000));
        large.push_back(timedTeardown(host, 10000));
        state.SetIterationTime((small.back() + large.back()) / 1000.0);
    }
    if (small.empty()) return;
    state.counters["ms3000"] = median(small);
    state.counters["ms10000"] = median(large);
    state.counters["ratio"] = median(large) / median(small);
}
BENCHMARK(BM_SceneTeardownLinearity)->UseManualTime()->Unit(benchmark::kMillisecond);

/// What a teardown took pass by pass, in microseconds, and when the destruction began.
struct TeardownTimes {
    enum Pass { ExitTransition, Exit, Cleanup, Destruction, PassCount };
    using Clock = std::chrono::steady_clock;

    std::array<double, PassCount> micros{};
    Clock::time_point destructionStart{};
};

/// A scene that times its own teardown pass by pass, each over the whole tree: the exit transition,
/// the exit, the clean-up, and its destruction with the children's.
class PassTimedScene : public engine::Scene {
public:
    static PassTimedScene* create(TeardownTimes& times) {
        auto* scene = new PassTimedScene(times);
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onExitTransitionDidStart() override {
        timed(TeardownTimes::ExitTransition, [this] { Scene::onExitTransitionDidStart(); });
    }
    void onExit() override { timed(TeardownTimes::Exit, [this] { Scene::onExit(); }); }
    void cleanup() override { timed(TeardownTimes::Cleanup, [this] { Scene::cleanup(); }); }
    ~PassTimedScene() override { m_times.destructionStart = TeardownTimes::Clock::now(); }

private:
    explicit PassTimedScene(TeardownTimes& times) : m_times(times) {}
    template <class Fn>
    void timed(TeardownTimes::Pass pass, Fn&& fn) {
        const auto start = TeardownTimes::Clock::now();
        fn();
        m_times.micros[pass] = std::chrono::duration<double, std::micro>(TeardownTimes::Clock::now() - start).count();
    }

    TeardownTimes& m_times; // outlives the scene
};

/// Builds a running scene of `count` nodes and times its teardown pass by pass, the destruction to
/// the end of the frame of the swap; false if the scene outlived that frame.
bool timedTeardownByPass(Host& host, int count, TeardownTimes& times) {
    times = {};
    timedTeardown(host, count, PassTimedScene::create(times));
    const auto end = TeardownTimes::Clock::now();
    if (times.destructionStart == TeardownTimes::Clock::time_point{}) return false;
    times.micros[TeardownTimes::Destruction] =
        std::chrono::duration<double, std::micro>(end - times.destructionStart).count();
    return true;
}

/// The same-run teardowns of 3,000 and 10,000 nodes, pass by pass: for each pass, how many times the
/// smaller scene's the larger one's costs (the medians'), and the same for the four together
/// (`whole`), to show which pass grows faster than the scene. The exit transition reads one line of
/// each node and nothing else.
void BM_SceneTeardownByPass(benchmark::State& state) {
    constexpr int kSizes[2] = {3000, 10000};
    TeardownTimes times; // before the host: a scene that outlives its frame goes with the host
    Host host;
    std::array<std::array<std::vector<double>, TeardownTimes::PassCount>, 2> micros;
    std::array<std::vector<double>, 2> wholes;
    for (auto _ : state) {
        double total = 0.0;
        for (int size = 0; size < 2; ++size) {
            if (!timedTeardownByPass(host, kSizes[size], times)) {
                state.SkipWithError("the torn-down scene outlived the frame of the swap");
                break;
            }
            double whole = 0.0;
            for (int pass = 0; pass < TeardownTimes::PassCount; ++pass) {
                micros[size][pass].push_back(times.micros[pass]);
                whole += times.micros[pass];
            }
            wholes[size].push_back(whole);
            total += whole;
        }
        if (state.error_occurred()) break;
        state.SetIterationTime(total / 1e6);
    }
    if (state.error_occurred() || wholes[1].empty()) return;
    state.counters["whole"] = median(wholes[1]) / median(wholes[0]);
    static constexpr const char* kNames[TeardownTimes::PassCount] = {"exitTransition", "exit", "cleanup",
                                                                     "destruction"};
    for (int pass = 0; pass < TeardownTimes::PassCount; ++pass) {
        state.counters[kNames[pass]] = median(micros[1][pass]) / median(micros[0][pass]);
    }
}
BENCHMARK(BM_SceneTeardownByPass)->UseManualTime()->Unit(benchmark::kMillisecond);

/// `removeAllChildren` of a running layer of `state.range(0)` direct children, each with an action.
void BM_RemoveAllChildren(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Host host;
    engine::Scene* scene = engine::Scene::create();
    host.runScene(scene);
    host.step();
    for (auto _ : state) {
        state.PauseTiming();
        engine::Node* layer = engine::Node::create();
        scene->addChild(layer);
        for (int i = 0; i < count; ++i) {
            engine::Node* node = engine::Node::create();
            layer->addChild(node, i % 3);
            node->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.f, {1.f, 0.f})));
        }
        host.step();
        state.ResumeTiming();
        layer->removeAllChildren();
        state.PauseTiming();
        layer->removeFromParent();
        host.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveAllChildren)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace
