#pragma once

#include <string>

namespace engine {
class Sprite;
} // namespace engine

namespace spine {
class Bone;
} // namespace spine

class VELDO_SkeletonNode;

/// The food toys' send-off (the pizza, the ice-cream machine, the oven): the picture of the food
/// made at one of the toy's bones, its jump off the top of the window towards the chosen kid with
/// six sparkles, and the hand-over to the page's food queue (`KidReaction`). Everything runs on
/// nodes of the toy's container, so clearing the container stops it. Main thread only.
/// Usage: `if (auto* food = FoodFlight::createFood(this, "gelato1.png", bone, 0.35f)) FoodFlight::send(this, food, 0.5f);`
class FoodFlight {
public:
    /// The flight lasts `minSeconds` plus up to this much more.
    static constexpr float kSpanSeconds = 0.5f;
    static constexpr float kSpinDegrees = 720.f;
    /// Shares of the window: the target's x (give or take `kTargetSpread`), its y, the jump's height.
    static constexpr float kTargetX = 0.25f;
    static constexpr float kTargetSpread = 0.05f;
    static constexpr float kTargetY = 1.25f;
    static constexpr float kJumpHeight = 0.5f;
    static constexpr float kSparkleSeconds = 1.f;
    static constexpr int kSparkleZOrder = 1;
    static constexpr int kSparkles = 6;
    static constexpr const char* kSparkleImage = "star_white.png";
    /// The whoosh of a food's flight, of a topping and of an ingredient: variant (b AND 1) + 1.
    static constexpr const char* kWhooshTemplate = "woosh%d.mp3";

    /// Plays a whoosh, its variant from a uniform 32-bit draw.
    static void playWhoosh();

    /// The picture `file` in the toy's container (default z) at the world position of `bone` (the
    /// skeleton's origin without one), scaled so its height is `heightShare` of the window height.
    /// Null, logged, when the toy has no container or the picture cannot be loaded.
    [[nodiscard]] static engine::Sprite* createFood(VELDO_SkeletonNode* toy, const std::string& file,
                                                    const spine::Bone* bone, float heightShare);

    /// Sends `food` (a child of the toy's container) to the kid: draws the flight's time d in
    /// [minSeconds, minSeconds + 0.5), its spin, its target and its whoosh variant (in that order:
    /// rand, rand, 32-bit, rand, 32-bit); after d seconds the container asks the page to have the kid
    /// eat; the page's queue receives the food at once; the food jumps off the top of the window,
    /// spinning, and six sparkles burst from where it started. A food the page does not queue (four
    /// wait already, or no page) is removed at the end of its flight. True when the page queued it.
    static bool send(VELDO_SkeletonNode* toy, engine::Sprite* food, float minSeconds);
};
