// One frame of the engine: a scene of 1,000 nodes, each running an eased move.
#include "ActionEase.h"
#include "ActionInterval.h"
#include "Host.h"
#include "Node.h"
#include "Scene.h"

#include <benchmark/benchmark.h>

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

} // namespace
