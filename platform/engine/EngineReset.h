#pragma once

#include <functional>

namespace engine {

/// Returns the engine to the state of a fresh run (the host calls it when it starts and stops,
/// tests between cases): ends the running scene; clears actions, timers, the input queue, the
/// event dispatcher and the run-on-main-thread queue; drains the autorelease pool; restores the
/// random source, the clock and the SDK level; then runs every reset hook in order of adding.
void resetEngineState();

/// Facilities with their own singletons (texture cache, audio, settings store, notification
/// centre, ...) add a hook once, when first used, that clears them.
void addResetHook(std::function<void()> hook);

} // namespace engine
