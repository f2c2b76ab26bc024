#pragma once

#include "SkeletonPuzzleNode.h"
#include "VELDO_SkeletonNode.h"

#include "Ref.h"
#include "Types.h"

#include <functional>

namespace engine {
class ProgressTimer;
class Sprite;
} // namespace engine

/// One toy out of an egg, as the main page holds it from "load_zuffeto" until the toy is cleared.
///
/// The toy contract (what every toy class offers; it is a convention, not a base class):
/// - a static factory returning an autoreleased toy, or null when its skeleton or atlas fails to
///   load: `create()`, or `create(skeletonFile, atlasFile)` for the car, the train, the robot (called
///   for the playable skeleton and for the puzzle skeleton with one atlas) and the pirate;
/// - `engine::Size getDesignSize() const`: the art's size in skeleton units, by which the page scales;
/// - `setEnabled(bool)` of `VELDO_SkeletonNode`: the page builds every toy disabled;
/// - optionally one public start operation, called once after enabling: `startFSM()`,
///   `startObstacles()` or `startJumping()`;
/// - puzzle toys derive from `SkeletonPuzzleNode` (`setupPuzzle()`, `getIsComplete()`);
/// - the pirate: `setBuddy(otherPirate)` and `setProgressBar(baseSprite, progressTimer)`.
/// A toy keeps its timers and actions on nodes it owns, so that removing it with clean-up stops
/// them, and reaches the page only through `KidReaction` (game/KidReaction.h).
struct PimboraToy {
    engine::RefPtr<VELDO_SkeletonNode> toy;           ///< the playable instance (the left pirate); null: no toy
    engine::RefPtr<VELDO_SkeletonNode> buddy;         ///< the right pirate
    engine::RefPtr<SkeletonPuzzleNode> puzzle;        ///< a puzzle toy's twin
    engine::Size designSize;                          ///< of `toy`; the pirates share the left one's
    /// The start operation, called with `toy` (and with `buddy`); empty for a toy live once enabled.
    std::function<void(VELDO_SkeletonNode*)> start;
    /// The pirates: each becomes the other's buddy (`toy` receives `buddy`, then the reverse).
    std::function<void(VELDO_SkeletonNode* pirate, VELDO_SkeletonNode* other)> setBuddy;
    /// The pirates: hands a progress bar (its base and its timer) to one pirate.
    std::function<void(VELDO_SkeletonNode* pirate, engine::Sprite* base, engine::ProgressTimer* timer)> setProgressBar;

    [[nodiscard]] explicit operator bool() const { return toy.get() != nullptr; }
};
