#pragma once

#include "TrackEntry.h"

#include <functional>
#include <utility>

/// Runs `done` when `entry` completes: once for a one-shot, at the end of every loop for a loop.
/// A missing animation gives no entry (the runtime has logged the name): `done` then runs at once, so
/// the flow goes on as though the animation had played instead of waiting for ever.
inline void whenTrackCompletes(spine::TrackEntry* entry, std::function<void()> done) {
    if (!entry) {
        done();
        return;
    }
    entry->setCompleteListener([done = std::move(done)](spine::TrackEntry&) { done(); });
}
