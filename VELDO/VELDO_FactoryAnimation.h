#pragma once

#include "ActionInstant.h"
#include "Node.h"
#include "Ref.h"
#include "Types.h"

#include <string>
#include <type_traits>
#include <vector>

/// Where `runAnimOut` sends a node: above the window, below it, far right, far left.
enum enAnimDirection : int {
    ANIM_DIRECTION_UP = 0,
    ANIM_DIRECTION_DOWN = 1,
    ANIM_DIRECTION_RIGHT = 2,
    ANIM_DIRECTION_LEFT = 3,
};

/// The process-wide builder of ready-made action sequences: each operation runs its sequence on the
/// node given, so the node owns it (stopping the node's actions or removing the node with clean-up
/// ends it). It keeps no state of its own. Created on first use, never destroyed; main thread only.
/// "The window" below is the director's visible size W × H; scales are multiples of the node's scale
/// when the operation is called. Usage:
///   `VELDO_FactoryAnimation::sharedInstance()->runFunctionAfter(0.5f, &MainpageObject::startIntro, kids);`
///   `CallFunc::create([] { VELDO_FactoryAnimation::sharedInstance()->funcPlayEffect("woosh1.mp3"); })`
class VELDO_FactoryAnimation : public engine::Ref {
public:
    static constexpr int kLittleRotationTag = 556;
    static constexpr int kGlitterFlutterTag = 123;
    static constexpr int kGlitterZOrder = 103;
    static constexpr int kGlitterPieces = 200;
    static constexpr int kLongGlitterPieces = 800;
    static constexpr const char* kGlitterImage = "coriandoli2.png";
    static constexpr const char* kFlipSound = "flipcard.mp3";
    static constexpr const char* kShuffleSound = "shuffling.mp3";

    static VELDO_FactoryAnimation* sharedInstance();
    VELDO_FactoryAnimation(const VELDO_FactoryAnimation&) = delete;
    VELDO_FactoryAnimation& operator=(const VELDO_FactoryAnimation&) = delete;

    // ---- what the game stands on ----

    /// After `delaySeconds`, calls `function` on `node` itself; the wait is an action of the node, so
    /// stopping its actions or removing it with clean-up cancels the call. A null node does nothing.
    void runFunctionAfter(float delaySeconds, engine::SEL_CallFunc function, engine::Node* node);
    template <class T, class U>
        requires(std::is_base_of_v<U, T> && std::is_base_of_v<engine::Node, T> && std::is_base_of_v<engine::Ref, U>)
    void runFunctionAfter(float delaySeconds, void (U::*function)(), T* node) {
        runFunctionAfter(delaySeconds, static_cast<engine::SEL_CallFunc>(function), static_cast<engine::Node*>(node));
    }
    /// Plays `file` as a sound effect (silent while "SFX_DISABLED" is set); bound into call steps.
    void funcPlayEffect(const std::string& file);

    // ---- decorative sequences ----

    /// Bob up and down by `offset` while rocking by ±`angle`, over `durationSeconds`; tag 556.
    void runLittleRotationAnimation(engine::Node* node, float angle, float offset, float durationSeconds, bool repeat);
    /// The same over a random 4.60 to 4.90 s.
    void runLittleRotationAnimation(engine::Node* node, float angle, float offset, bool repeat);
    /// Forever: slide by `dx` and back, each half over a random 2.80 to 3.95 s.
    void runLittleTranslationAnimation(engine::Node* node, float dx);
    /// Show, hide, show, hide 0.2 s apart; a tag above 0 is given to the action.
    void runFlashAnimation(engine::Node* node, int tag = 0);
    /// From above the window's middle, after 0.2 s, to `target` with a bounce (direction unused).
    void runBouncingIn(engine::Node* node, enAnimDirection direction, const engine::Vec2& target);
    /// As `runBouncingIn` with a back ease-in.
    void runAnimIn(engine::Node* node, enAnimDirection direction, const engine::Vec2& target);
    /// Out of the window in `direction` over `durationSeconds`, then `function` on `target` when both
    /// are given (any other direction goes to the origin).
    void runAnimOut(engine::Node* node, enAnimDirection direction, float durationSeconds, engine::SEL_CallFunc function,
                    engine::Ref* target);
    template <class T, class U>
        requires(std::is_base_of_v<U, T> && std::is_base_of_v<engine::Ref, U>)
    void runAnimOut(engine::Node* node, enAnimDirection direction, float durationSeconds, void (U::*function)(),
                    T* target) {
        runAnimOut(node, direction, durationSeconds, static_cast<engine::SEL_CallFunc>(function),
                   static_cast<engine::Ref*>(target));
    }
    /// A card flip with the orbit camera: darken and grow, `step1`, come back, `step2`; plays "flipcard.mp3".
    void runFlipOrbit(engine::Node* node, engine::FiniteTimeAction* step1 = nullptr,
                      engine::FiniteTimeAction* step2 = nullptr);
    /// A card flip by squeezing the x scale to 0 and out to its mirror; plays "flipcard.mp3".
    void runFlipSkew(engine::Node* node, engine::FiniteTimeAction* step1 = nullptr,
                     engine::FiniteTimeAction* step2 = nullptr);
    /// After `delaySeconds`, swell to 1.05 × and back; forever when `repeat`.
    void runZoomInOut(engine::Node* node, float delaySeconds, bool repeat = false);
    /// After `delaySeconds`, rock to 8°, to -8° and back to 0; forever when `repeat`.
    void runRotationLeftRight(engine::Node* node, float delaySeconds, bool repeat = false);
    /// Deals the nodes' positions out again at random; plays "shuffling.mp3".
    void runShuffleCards(const std::vector<engine::Node*>& nodes);
    /// As `runShuffleCards`, every node passing through the window's centre.
    void runShuffleCardsWithOrigin(const std::vector<engine::Node*>& nodes);
    void runZoomFadeOut(engine::Node* node);   ///< to opacity 50 and half the scale
    void runZoomFadeIn(engine::Node* node);    ///< to opacity 255 and twice the scale
    /// A 2 s ripple grid effect about the window's centre.
    void runRippple3d(engine::Node* node);
    /// Grow, dart about the window, come back to where and how big it was.
    void runWinAnimation(engine::Node* node);
    /// After `delaySeconds`, a horizontal wave grid effect; forever (wait and wave) when `repeat`.
    void runWaveAnimation(engine::Node* node, float durationSeconds, unsigned waves, float amplitude, float delaySeconds,
                          bool repeat = false);
    /// After `delaySeconds`, a liquid grid effect, then as long again before the grid stops.
    void runLiquidAnimation(engine::Node* node, float durationSeconds, float delaySeconds, bool repeat = false);
    /// Confetti over the window: 200 pieces in one batch added to `node` at z 103.
    void runGlitter(engine::Node* node);
    /// The same with 800 pieces.
    void runLongGlitter(engine::Node* node);
    /// The end of one confetti piece's fall: stops its flutter (tag 123) and removes it with clean-up;
    /// the batch goes too once its last piece has.
    void stopGlitter(engine::Ref* piece);

private:
    VELDO_FactoryAnimation() = default;

    void runBouncing(engine::Node* node, const engine::Vec2& target, bool bounce);
    void runShuffle(const std::vector<engine::Node*>& nodes, bool throughCentre);
    void runConfetti(engine::Node* node, int pieces);
};
