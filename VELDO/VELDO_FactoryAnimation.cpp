/*
 * Turns a node and a few numbers into engine actions and starts them on that node: idle motion,
 * entries and exits, card flips, shuffles, grid effects and confetti. A typical method returns at
 * once on a null node, reads the node's present scale, colour or position, builds a tree of timed
 * steps and passes it to runAction, so the motion happens after the method has returned. A
 * repeated call during a scaling sequence therefore captures a half-way scale as the new normal.
 * Confetti alone calls back into this class: runConfetti starts the pieces, and stopGlitter clears
 * up after each fall.
 */
#include "VELDO_FactoryAnimation.h"

#include "VELDO_AudioEngine.h"

#include "ActionEase.h"
#include "ActionInterval.h"
#include "Director.h"
#include "GridAction.h"
#include "Log.h"
#include "Random.h"
#include "Sprite.h"
#include "SpriteBatchNode.h"

#include <cstddef>

namespace {

using engine::Vec2;

constexpr float kEaseRate = 2.f;
constexpr float kFlipEaseRate = 1.8f;
// Length of one half of a flip: the whole takes 0.3 + 0.3 = 0.6 s, plus whatever step1 and step2
// last.
constexpr float kFlipHalfSeconds = 0.3f;
constexpr float kFlipGrow = 1.15f;
constexpr int16_t kFlipDarken = -200;
constexpr float kFlipSkewDegrees = 15.f;
constexpr float kOrbitRadius = 0.0001f;
constexpr float kFlashStepSeconds = 0.2f;
constexpr float kEntryWaitSeconds = 0.2f;
constexpr float kEntrySeconds = 0.7f;
constexpr float kZoomSeconds = 0.6f;
constexpr float kZoomGrow = 1.05f;
constexpr float kRockDegrees = 8.f;
constexpr float kRockOutSeconds = 0.4f;
// Twice kRockOutSeconds, because the swing from 8° to -8° covers 16° against 8° on the way out:
// the mean speed stays at 20° per second.
constexpr float kRockAcrossSeconds = 0.8f;
constexpr float kShuffleSeconds = 0.8f;
constexpr float kZoomFadeSeconds = 0.8f;
constexpr uint8_t kZoomFadeOutOpacity = 50;
// Times kZoomFadeInScale this gives 1, so a finished fade-out followed by a fade-in restores the
// scale: 0.8 goes to 0.4 and back to 0.8. Change the two together.
constexpr float kZoomFadeOutScale = 0.5f;
constexpr float kZoomFadeInScale = 2.f;
constexpr float kRippleSeconds = 2.f;
constexpr unsigned kRippleWaves = 4;
constexpr float kRippleAmplitude = 2.f;
constexpr engine::Size kRippleGrid{32.f, 24.f};   // not given by the effect's callers; a fine default grid
constexpr engine::Size kWaveGrid{15.f, 10.f};
constexpr engine::Size kLiquidGrid{32.f, 24.f};
constexpr unsigned kLiquidWaves = 1;
constexpr float kLiquidAmplitude = 20.f;
constexpr float kWinGrow = 1.33f;
constexpr float kWinScaleSeconds = 0.5f;
constexpr float kWinMoveSeconds = 0.2f;

// Confetti: three cells of the picture, by band of the piece's index.
constexpr float kCellWidth = 32.f;
constexpr float kCellHeight = 27.f;
// Left edges of the cells, indexed by band like the two size tables below, so the three arrays
// must keep the same length and order.
constexpr float kCellX[3] = {85.33f, 42.67f, 0.f};
constexpr float kBaseSize[3] = {0.35f, 0.425f, 0.5f};       // s = base − spread × r
constexpr float kBaseSizeSpread[3] = {0.07f, 0.085f, 0.1f};
constexpr float kPieceScale = 1.5f;
// stopGlitter compares a parent's name with this one before it removes that parent, so no other
// kind of node should carry it.
constexpr const char* kGlitterBatchName = "VELDO_FactoryAnimation.glitter";

// rand() / 2^31: a float in [0, 1).
float random01() {
    return static_cast<float>(static_cast<double>(engine::Random::rand()) / 2147483648.0);
}

// Read afresh at each call, so a changed window counts from the next animation on. The size is
// used as coordinates in the node's parent, which fits a parent whose origin lies at the window's
// lower left corner.
engine::Size windowSize() { return engine::Director::getInstance()->getVisibleSize(); }

engine::ActionInterval* easeInOut(engine::ActionInterval* action, float rate = kEaseRate) {
    return engine::EaseInOut::create(action, rate);
}

engine::ActionInterval* sine(engine::ActionInterval* action) { return engine::EaseSineInOut::create(action); }

// The node's height as it is drawn in its parent.
float drawnHeight(const engine::Node* node) { return node->getBoundingBox().size.height; }

// Runs `action` once, or forever when `repeat`.
engine::Action* once(engine::ActionInterval* action, bool repeat) {
    // A repeated action has no end of its own; it runs until it is stopped or its node is cleaned
    // up. The result is typed as plain Action, to be tagged and run rather than chained into a
    // further sequence.
    if (repeat) return engine::RepeatForever::create(action);
    return action;
}

} // namespace

VELDO_FactoryAnimation* VELDO_FactoryAnimation::sharedInstance() {
    // Never destroyed: call steps built by it may still be queued when the process ends.
    static VELDO_FactoryAnimation* instance = new VELDO_FactoryAnimation();
    return instance;
}

// ---- what the game stands on ----

void VELDO_FactoryAnimation::runFunctionAfter(float delaySeconds, engine::SEL_CallFunc function, engine::Node* node) {
    // The function is called on the node itself, so it must be a method of that node's class. The
    // template in the header checks this at compile time; a cast written out by a caller is not
    // checked.
    if (!node || !function) return;
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                             engine::CallFunc::create(node, function)));
}

void VELDO_FactoryAnimation::funcPlayEffect(const std::string& file) {
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(file);
}

// ---- decorative sequences ----

void VELDO_FactoryAnimation::runLittleRotationAnimation(engine::Node* node, float angle, float offset,
                                                        float durationSeconds, bool repeat) {
    if (!node) return;
    // One bob lasts as long as two rocks. With 4 s, the node rises for 2 s and sinks for 2 s,
    // while it turns by the angle and back twice in steps of 1 s.
    const float half = durationSeconds / 2.f;
    const float quarter = durationSeconds / 4.f;
    auto* bob = engine::Sequence::create(sine(engine::MoveBy::create(half, Vec2{0.f, offset})),
                                         sine(engine::MoveBy::create(half, Vec2{0.f, -offset})));
    // These are relative turns that cancel in pairs, so the node swings between its starting angle
    // and that angle plus `angle`. The sum is zero, as it is for the bob, which keeps a repeated
    // run from creeping away.
    auto* rock = engine::Sequence::create(
        sine(engine::RotateBy::create(quarter, angle)), sine(engine::RotateBy::create(quarter, -angle)),
        sine(engine::RotateBy::create(quarter, angle)), sine(engine::RotateBy::create(quarter, -angle)));
    engine::Action* action = once(engine::Spawn::create(bob, rock), repeat);
    // The tag goes on the outermost action, so stopping by this tag ends bob and rock together. A
    // stop in mid-swing leaves the node where it is at that moment, not at its start.
    action->setTag(kLittleRotationTag);
    node->runAction(action);
}

void VELDO_FactoryAnimation::runLittleRotationAnimation(engine::Node* node, float angle, float offset, bool repeat) {
    if (!node) return;
    // The remainder is 0 to 30, giving 460 to 490 hundredths: a remainder of 15 makes 4.75 s.
    // Nodes started together thus tend to fall out of step.
    const float durationSeconds = static_cast<float>(engine::Random::rand() % 31 + 460) / 100.f;
    runLittleRotationAnimation(node, angle, offset, durationSeconds, repeat);
}

void VELDO_FactoryAnimation::runLittleTranslationAnimation(engine::Node* node, float dx) {
    if (!node) return;
    // The remainder 0 to 230 gives a full period of 5.60 to 7.90 s, which is then halved: a
    // remainder of 100 makes 6.60 s, so 3.30 s each way.
    const float halfSeconds = static_cast<float>(engine::Random::rand() % 231 + 560) / 100.f / 2.f;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(sine(engine::MoveBy::create(halfSeconds, Vec2{dx, 0.f})),
                                 sine(engine::MoveBy::create(halfSeconds, Vec2{-dx, 0.f})))));
}

void VELDO_FactoryAnimation::runFlashAnimation(engine::Node* node, int tag) {
    if (!node) return;
    // The run takes 3 × 0.2 = 0.6 s and its last step is a hide, so the node stays invisible until
    // someone shows it again.
    engine::Action* flash = engine::Sequence::create(
        engine::Show::create(), engine::DelayTime::create(kFlashStepSeconds), engine::Hide::create(),
        engine::DelayTime::create(kFlashStepSeconds), engine::Show::create(),
        engine::DelayTime::create(kFlashStepSeconds), engine::Hide::create());
    // With 0 or a negative tag the action keeps its default tag and cannot be singled out by a tag
    // chosen here.
    if (tag > 0) flash->setTag(tag);
    node->runAction(flash);
}

void VELDO_FactoryAnimation::runBouncing(engine::Node* node, const Vec2& target, bool bounce) {
    if (!node) return;
    const engine::Size window = windowSize();
    // The jump above the window happens immediately, before the wait starts, so the node is out of
    // sight during the wait. In a window 768 high, a node drawn 200 high is placed at y = 968;
    // with a centred anchor its lower edge is then at 868.
    node->setPosition(window.width * 0.5f, window.height + drawnHeight(node));
    engine::ActionInterval* move = engine::MoveTo::create(kEntrySeconds, target);
    // The two easings are different classes, so both are cast to their common base for the
    // conditional to have one type. The entry ends 0.2 + 0.7 = 0.9 s after the call.
    move = bounce ? static_cast<engine::ActionInterval*>(engine::EaseBounceOut::create(move))
                  : static_cast<engine::ActionInterval*>(engine::EaseBackIn::create(move));
    node->runAction(engine::Sequence::create(engine::DelayTime::create(kEntryWaitSeconds), move));
}

void VELDO_FactoryAnimation::runBouncingIn(engine::Node* node, enAnimDirection, const Vec2& target) {
    runBouncing(node, target, true);
}

void VELDO_FactoryAnimation::runAnimIn(engine::Node* node, enAnimDirection, const Vec2& target) {
    runBouncing(node, target, false);
}

void VELDO_FactoryAnimation::runAnimOut(engine::Node* node, enAnimDirection direction, float durationSeconds,
                                        engine::SEL_CallFunc function, engine::Ref* target) {
    if (!node) return;
    const engine::Size window = windowSize();
    const float height = drawnHeight(node);
    // Stays in force when the direction matches none of the cases, since the switch has no default
    // branch.
    Vec2 destination{0.f, 0.f};
    switch (direction) {
    // Half the drawn height beyond the edge is just enough for a node with a centred anchor: its
    // lower edge ends exactly on the window's top. Another anchor would need another distance.
    case ANIM_DIRECTION_UP: destination = {window.width * 0.5f, window.height + height * 0.5f}; break;
    case ANIM_DIRECTION_DOWN: destination = {window.width * 0.5f, -height * 0.5f}; break;
    // Right and left both lie two window widths from the middle: with a width of 1000, 500 + 2000
    // = 2500 here and 500 - 2000 = -1500 in the next case.
    case ANIM_DIRECTION_RIGHT: destination = {window.width * 2.5f, window.height * 0.5f}; break;
    case ANIM_DIRECTION_LEFT: destination = {window.width * -1.5f, window.height * 0.5f}; break;
    }
    engine::FiniteTimeAction* then = (function && target) ? engine::CallFunc::create(target, function) : nullptr;
    node->runAction(
        engine::Sequence::create(engine::EaseBackIn::create(engine::MoveTo::create(durationSeconds, destination)), then));
}

void VELDO_FactoryAnimation::runFlipOrbit(engine::Node* node, engine::FiniteTimeAction* step1,
                                          engine::FiniteTimeAction* step2) {
    if (!node) return;
    // Scale and colour are read before anything runs, because the way back uses them as absolute
    // targets. A flip started during another flip would take the enlarged scale and darkened
    // colour for the normal ones.
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const engine::Color3B color = node->getColor();
    // The orbit turns the node from 0° to 90°, where it stands edge-on; the second half continues
    // from 270° by another 90° to face the front again. Skipping from 90° to 270° is not seen, as
    // both are edge-on.
    auto* away = engine::Spawn::create(
        easeInOut(engine::OrbitCamera::create(kFlipHalfSeconds, kOrbitRadius, 0.f, 0.f, 90.f, 0.f, 0.f), kFlipEaseRate),
        engine::ScaleTo::create(kFlipHalfSeconds, scaleX * kFlipGrow, scaleY * kFlipGrow),
        engine::TintBy::create(kFlipHalfSeconds, kFlipDarken, kFlipDarken, kFlipDarken));
    // NOTE: back to the colour it had, not by +200: a darkening clamped at black would not undo exactly.
    auto* back = engine::Spawn::create(
        easeInOut(engine::OrbitCamera::create(kFlipHalfSeconds, kOrbitRadius, 0.f, 270.f, 90.f, 0.f, 0.f),
                  kFlipEaseRate),
        engine::ScaleTo::create(kFlipHalfSeconds, scaleX, scaleY), engine::TintTo::create(kFlipHalfSeconds, color));
    // step1 sits where the node is edge-on, the moment to exchange its picture unnoticed; step2
    // follows once the card lies flat again. The sound starts with the flip, not with either step.
    node->runAction(engine::Sequence::create(away, step1, back, step2));
    funcPlayEffect(kFlipSound);
}

void VELDO_FactoryAnimation::runFlipSkew(engine::Node* node, engine::FiniteTimeAction* step1,
                                         engine::FiniteTimeAction* step2) {
    if (!node) return;
    // The signed x scale matters: a flip from 1 ends at -1, and the next one reads -1 and ends at
    // 1, so two finished flips restore the node.
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const float skewX = node->getSkewX();
    const engine::Color3B color = node->getColor();
    auto* away = engine::Spawn::create(
        easeInOut(engine::ScaleTo::create(kFlipHalfSeconds, 0.f, scaleY), kFlipEaseRate),
        easeInOut(engine::SkewTo::create(kFlipHalfSeconds, skewX, kFlipSkewDegrees), kFlipEaseRate),
        easeInOut(engine::TintBy::create(kFlipHalfSeconds, kFlipDarken, kFlipDarken, kFlipDarken), kFlipEaseRate));
    // Begins at x scale 0, where the node has no visible width, so whatever step1 changed is not
    // seen changing. The skew returns to 0, not to an earlier y skew.
    auto* back = engine::Spawn::create(
        easeInOut(engine::ScaleTo::create(kFlipHalfSeconds, -scaleX, scaleY), kFlipEaseRate),
        easeInOut(engine::SkewTo::create(kFlipHalfSeconds, skewX, 0.f), kFlipEaseRate),
        easeInOut(engine::TintTo::create(kFlipHalfSeconds, color), kFlipEaseRate));
    node->runAction(engine::Sequence::create(away, step1, back, step2));
    funcPlayEffect(kFlipSound);
}

void VELDO_FactoryAnimation::runZoomInOut(engine::Node* node, float delaySeconds, bool repeat) {
    if (!node) return;
    // The way back is an absolute scale, so rounding does not build up over many rounds. The wait
    // belongs to the repeated part: with a delay of 1 s, a round lasts 1 + 0.6 + 0.6 = 2.2 s.
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    node->runAction(once(
        engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                 easeInOut(engine::ScaleTo::create(kZoomSeconds, scaleX * kZoomGrow, scaleY * kZoomGrow)),
                                 easeInOut(engine::ScaleTo::create(kZoomSeconds, scaleX, scaleY))),
        repeat));
}

void VELDO_FactoryAnimation::runRotationLeftRight(engine::Node* node, float delaySeconds, bool repeat) {
    if (!node) return;
    // The angles are absolute, so a node that was turned beforehand loses its own angle and ends
    // upright at 0. A round takes the delay plus 0.4 + 0.8 + 0.4 = 1.6 s.
    node->runAction(
        once(engine::Sequence::create(
                 engine::DelayTime::create(delaySeconds),
                 engine::EaseIn::create(engine::RotateTo::create(kRockOutSeconds, kRockDegrees), kEaseRate),
                 engine::EaseOut::create(engine::RotateTo::create(kRockAcrossSeconds, -kRockDegrees), kEaseRate),
                 engine::EaseIn::create(engine::RotateTo::create(kRockOutSeconds, 0.f), kEaseRate)),
             repeat));
}

void VELDO_FactoryAnimation::runShuffle(const std::vector<engine::Node*>& nodes, bool throughCentre) {
    std::vector<engine::Node*> remaining;
    std::vector<Vec2> places;
    // Null entries are dropped from both lists at once, which keeps them equally long. A node
    // should be listed once; listed twice, it would be given two moves to run at the same time.
    for (engine::Node* node : nodes) {
        if (!node) continue;
        remaining.push_back(node);
        places.push_back(node->getPosition());
    }
    if (remaining.empty()) return;
    const engine::Size window = windowSize();
    const Vec2 centre{window.width * 0.5f, window.height * 0.5f};
    // Draws without replacement: each place gets one node, and a drawn node leaves the pool. With
    // three nodes, a random 5 picks index 5 % 3 = 2; with two left, the same 5 picks 1. The pool
    // holds at least one node at every draw, so the modulus is not zero. A node may draw its own
    // place.
    for (const Vec2& place : places) {
        const std::size_t pick = static_cast<std::size_t>(engine::Random::rand()) % remaining.size();
        engine::Node* node = remaining[pick];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
        // The way through the centre has two legs of 0.8 s and so lasts 1.6 s, twice as long as
        // the direct deal.
        if (throughCentre) {
            node->runAction(engine::Sequence::create(easeInOut(engine::MoveTo::create(kShuffleSeconds, centre)),
                                                     easeInOut(engine::MoveTo::create(kShuffleSeconds, place))));
        } else {
            node->runAction(engine::MoveTo::create(kShuffleSeconds, place));
        }
    }
    funcPlayEffect(kShuffleSound);
}

void VELDO_FactoryAnimation::runShuffleCards(const std::vector<engine::Node*>& nodes) { runShuffle(nodes, false); }

void VELDO_FactoryAnimation::runShuffleCardsWithOrigin(const std::vector<engine::Node*>& nodes) {
    runShuffle(nodes, true);
}

void VELDO_FactoryAnimation::runZoomFadeOut(engine::Node* node) {
    if (!node) return;
    // Fading takes 0.8 s and scaling 0.6 s, so the node has its final size while it is still
    // fading. The scale is relative to the one at the call: two finished runs leave a quarter.
    node->runAction(engine::Spawn::create(
        easeInOut(engine::FadeTo::create(kZoomFadeSeconds, kZoomFadeOutOpacity)),
        easeInOut(engine::ScaleTo::create(kZoomSeconds, node->getScaleX() * kZoomFadeOutScale,
                                          node->getScaleY() * kZoomFadeOutScale))));
}

void VELDO_FactoryAnimation::runZoomFadeIn(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::Spawn::create(
        easeInOut(engine::FadeTo::create(kZoomFadeSeconds, 255)),
        easeInOut(engine::ScaleTo::create(kZoomSeconds, node->getScaleX() * kZoomFadeInScale,
                                          node->getScaleY() * kZoomFadeInScale))));
}

void VELDO_FactoryAnimation::runRippple3d(engine::Node* node) {
    if (!node) return;
    const engine::Size window = windowSize();
    // The radius is half the window's height, so in a landscape window the ripple reaches the
    // upper and lower edges but not the sides.
    node->runAction(easeInOut(engine::Ripple3D::create(kRippleSeconds, kRippleGrid,
                                                       Vec2{window.width * 0.5f, window.height * 0.5f},
                                                       window.height * 0.5f, kRippleWaves, kRippleAmplitude)));
}

void VELDO_FactoryAnimation::runWinAnimation(engine::Node* node) {
    if (!node) return;
    const engine::Size window = windowSize();
    const Vec2 start = node->getPosition();
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    // Yields a point of the window, used below as a position in the node's parent. The points are
    // drawn now, not during the run, so the whole path is fixed when the sequence starts.
    auto randomPoint = [&window] {
        const float x = window.width * random01();
        return Vec2{x, window.height * random01()};
    };
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::ScaleTo::create(kWinScaleSeconds, scaleX * kWinGrow, scaleY * kWinGrow));
    const Vec2 first = randomPoint();
    const Vec2 second = randomPoint();
    const Vec2 centre{window.width * 0.5f, window.height * 0.5f};
    const Vec2 fourth = randomPoint();
    const Vec2 fifth = randomPoint();
    // The third stop is the fixed centre between two random points on either side. With growing,
    // five darts, the way home and shrinking, the run lasts 0.5 + 5 × 0.2 + 0.2 + 0.5 = 2.2 s.
    for (const Vec2& point : {first, second, centre, fourth, fifth}) {
        steps.push_back(easeInOut(engine::MoveTo::create(kWinMoveSeconds, point)));
    }
    steps.push_back(engine::MoveTo::create(kWinMoveSeconds, start));
    steps.push_back(engine::ScaleTo::create(kWinScaleSeconds, scaleX, scaleY));
    node->runAction(engine::Sequence::create(steps));
}

void VELDO_FactoryAnimation::runWaveAnimation(engine::Node* node, float durationSeconds, unsigned waves,
                                              float amplitude, float delaySeconds, bool repeat) {
    if (!node) return;
    auto* wave = engine::Waves::create(durationSeconds, kWaveGrid, waves, amplitude, true, false);
    // A repeated wave leaves the grid in place between rounds, while a single one ends with
    // StopGrid, which takes the node off the grid and back to normal drawing.
    if (repeat) {
        node->runAction(
            engine::RepeatForever::create(engine::Sequence::create(engine::DelayTime::create(delaySeconds), wave)));
    } else {
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delaySeconds), wave, engine::StopGrid::create()));
    }
}

void VELDO_FactoryAnimation::runLiquidAnimation(engine::Node* node, float durationSeconds, float delaySeconds,
                                                bool repeat) {
    if (!node) return;
    // The second wait equals the effect's own length, so a round lasts the delay plus twice the
    // duration: 1 s and 3 s give 7 s. StopGrid is inside the repeated part here, so the grid is
    // dropped at the end of every round.
    node->runAction(
        once(engine::Sequence::create(
                 engine::DelayTime::create(delaySeconds),
                 engine::Liquid::create(durationSeconds, kLiquidGrid, kLiquidWaves, kLiquidAmplitude),
                 engine::DelayTime::create(durationSeconds), engine::StopGrid::create()),
             repeat));
}

// ---- confetti ----

void VELDO_FactoryAnimation::runGlitter(engine::Node* node) { runConfetti(node, kGlitterPieces); }

void VELDO_FactoryAnimation::runLongGlitter(engine::Node* node) { runConfetti(node, kLongGlitterPieces); }

void VELDO_FactoryAnimation::runConfetti(engine::Node* node, int pieces) {
    if (!node) return;
    // The piece count is passed as the batch's capacity. All pieces share its one texture, as
    // children of a batch node must.
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(kGlitterImage, pieces);
    if (!batch) {
        engine::logWarning("FACTORY: no confetti, the picture " + std::string(kGlitterImage) + " cannot be loaded");
        return;
    }
    batch->setName(kGlitterBatchName);
    node->addChild(batch, kGlitterZOrder);

    const engine::Size window = windowSize();
    // Bands of pieces: the first 40 %, the next 40 %, the rest (80, 80, 40 of 200).
    const int bandSize = pieces * 2 / 5;
    for (int i = 0; i < pieces; ++i) {
        // For 800 pieces the band size is 320, giving bands of 320, 320 and 160. Later bands are
        // larger: the drawn scale is 0.42 to 0.525 in the first and 0.6 to 0.75 in the last.
        const int band = i < bandSize ? 0 : (i < 2 * bandSize ? 1 : 2);
        // Draw order: size, start x, start y, angle, drift, extra drop, fall time, flutter time.
        const float size = kBaseSize[band] - kBaseSizeSpread[band] * random01();
        const float startX = window.width * random01() - 20.f;
        // Starts lie between one and three and a half window heights up, so the pieces enter over
        // a stretch of time instead of as one row.
        const float startY = window.height * (1.f + 2.5f * random01());
        const float angle = 360.f * random01();
        const float drift = 160.f * random01() - 80.f;
        // Ties the drop to the start, so that a piece ends below the bottom edge: from 1000 it
        // falls 1100 to 1180 and stops between -100 and -180. A fixed drop would let the highest
        // pieces vanish in view.
        const float drop = -(1.1f * startY) - 80.f * random01();
        const float fallSeconds = 4.f + 2.f * random01();
        const float flutterSeconds = 1.2f - 0.3f * random01();

        engine::Sprite* piece = engine::Sprite::createWithTexture(
            batch->getTexture(), engine::Rect(kCellX[band], 0.f, kCellWidth, kCellHeight));
        if (!piece) continue;
        const float scale = kPieceScale * size;
        piece->setPosition(startX, startY);
        piece->setScale(scale);
        piece->setRotation(angle);
        batch->addChild(piece);
        // The callback's target is the shared instance, which is not destroyed, so it is still
        // valid when the fall ends 4 to 6 s later.
        piece->runAction(engine::Sequence::create(engine::MoveBy::create(fallSeconds, Vec2{drift, drop}),
                                                  engine::CallFuncN::create(this, &VELDO_FactoryAnimation::stopGlitter)));
        // Passing from positive to negative x scale and back looks like a piece of paper turning
        // over. It runs beside the fall and has no end, hence the tag by which stopGlitter stops
        // it.
        engine::Action* flutter = engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(flutterSeconds, -scale, scale),
                                     engine::ScaleTo::create(flutterSeconds, scale, scale)));
        flutter->setTag(kGlitterFlutterTag);
        piece->runAction(flutter);
    }
}

void VELDO_FactoryAnimation::stopGlitter(engine::Ref* piece) {
    auto* node = dynamic_cast<engine::Node*>(piece);
    if (!node) return;
    node->stopActionByTag(kGlitterFlutterTag);
    // Taken before the removal, since the piece may be gone afterwards. The counted reference also
    // keeps the batch alive while its children are counted and it is itself removed.
    engine::RefPtr<engine::Node> parent(node->getParent());
    node->removeFromParentAndCleanup(true);
    // An emptied confetti batch would otherwise stay on its node for good, one more per shower.
    if (parent && parent->getChildrenCount() == 0 && parent->getName() == kGlitterBatchName) {
        parent->removeFromParentAndCleanup(true);
    }
}
