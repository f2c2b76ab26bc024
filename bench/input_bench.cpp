// Touch dispatch over a busy scene: every node has a one-by-one listener, as the game's touch objects do.
#include "Director.h"
#include "EventDispatcher.h"
#include "EventListenerTouchOneByOne.h"
#include "LayeredScene.h"

#include <benchmark/benchmark.h>

namespace {

/// A scene of `count` nodes in layers, each with a listener that declines, except the front one.
engine::Scene* busyScene(Host& host, int count) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    return layeredScene(host, count, [&](engine::Node* node, int i) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        bool front = i == count - 1;
        listener->onTouchBegan = [front](engine::Touch*, engine::Event*) { return front; };
        listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    });
}

/// A tap (down and up in one frame) over `count` listeners in layers of 50: the down asks every one.
void tapOver(benchmark::State& state, int count) {
    Host host;
    busyScene(host, count);
    for (auto _ : state) {
        host.touchDown(0, 100.f, 100.f);
        host.touchUp(0, 100.f, 100.f);
        host.step();
    }
}

void BM_TouchDownAndUpOver1000Listeners(benchmark::State& state) { tapOver(state, 1000); }
BENCHMARK(BM_TouchDownAndUpOver1000Listeners)->Unit(benchmark::kMicrosecond);

void BM_TouchDownAndUpOver10000Listeners(benchmark::State& state) { tapOver(state, 10000); }
BENCHMARK(BM_TouchDownAndUpOver10000Listeners)->Unit(benchmark::kMicrosecond);

void BM_DragFrameOver1000Listeners(benchmark::State& state) {
    Host host;
    busyScene(host, 1000);
    host.touchDown(0, 100.f, 100.f);
    host.step();
    float x = 100.f;
    for (auto _ : state) {
        host.touchMove(0, x += 1.f, 100.f);
        host.step();
    }
}
BENCHMARK(BM_DragFrameOver1000Listeners)->Unit(benchmark::kMicrosecond);

} // namespace
