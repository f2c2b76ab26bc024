#pragma once

// A running scene of many nodes as a game builds them, shared by the engine and input benchmarks.
#include "Host.h"
#include "Node.h"
#include "Scene.h"

#include <utility>

/// Runs `scene` with `count` nodes in layers of 50 (layer z 0 to 2, node z 0 to 4) and hands each
/// node with its index to `decorate` (listeners, actions, timers).
template <class Decorate>
engine::Scene* layeredScene(Host& host, engine::Scene* scene, int count, Decorate&& decorate) {
    host.runScene(scene);
    host.step();
    engine::Node* layer = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            layer = engine::Node::create();
            scene->addChild(layer, i % 3);
        }
        engine::Node* node = engine::Node::create();
        layer->addChild(node, i % 5);
        decorate(node, i);
    }
    return scene;
}

/// The same in a new plain scene.
template <class Decorate>
engine::Scene* layeredScene(Host& host, int count, Decorate&& decorate) {
    return layeredScene(host, engine::Scene::create(), count, std::forward<Decorate>(decorate));
}
