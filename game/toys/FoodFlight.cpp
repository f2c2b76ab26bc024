/*
 * Puts a food picture at a toy's bone and throws it over the top of the window in a burst of
 * sparkles. `createFood` adds the picture to the toy's container, and `send` needs that parent,
 * because the sparkles and the delayed eating call are attached to it. The food is offered to the
 * page's queue before its flight is built, since the answer decides whether the flight ends by
 * removing it. Positions are in the container's space, while sizes, drifts and the target start as
 * shares of the window.
 */
#include "FoodFlight.h"

#include "KidReaction.h"
#include "ToyRandom.h"
#include "ToySound.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_FactoryAnimation.h"
#include "VELDO_SkeletonNode.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Bone.h"
#include "Director.h"
#include "Log.h"
#include "Random.h"
#include "Sprite.h"

#include <array>
#include <string>
#include <vector>

namespace {

/// One sparkle of the burst: where it hangs from, whether it is mirrored, its width as a share of
/// the window width, and how far it drifts (shares of the window).
struct Sparkle {
    engine::Vec2 anchor;
    bool mirrored;
    float widthShare;
    float dxShare;
    float dyShare;
};
// The first three hang from their bottom right corner and drift left; the last three mirror them
// to the right. In a window of 1000 by 800 the third is 80 wide and drifts 50 left and 80 up.
constexpr std::array<Sparkle, FoodFlight::kSparkles> kSparkleBurst = {{
    {{1.f, 0.f}, true, 0.04f, -0.05f, 0.f},
    {{1.f, 0.f}, true, 0.06f, -0.05f, 0.05f},
    {{1.f, 0.f}, true, 0.08f, -0.05f, 0.10f},
    {{0.f, 0.f}, false, 0.04f, 0.05f, 0.f},
    {{0.f, 0.f}, false, 0.06f, 0.05f, 0.05f},
    {{0.f, 0.f}, false, 0.08f, 0.05f, 0.10f},
}};

void burstSparkles(engine::Node* container, const engine::Vec2& from, const engine::Size& window) {
    for (const Sparkle& sparkle : kSparkleBurst) {
        engine::Sprite* star = engine::Sprite::create(FoodFlight::kSparkleImage);
        if (!star) return;   // the picture is missing: the sprite factory has logged it
        star->setAnchorPoint(sparkle.anchor);
        star->setFlippedX(sparkle.mirrored);
        // A picture of zero width keeps its own scale, which avoids a division by zero.
        if (star->getContentSize().width > 0.f) {
            star->setScale(sparkle.widthShare * window.width / star->getContentSize().width);
        }
        star->setPosition(from);
        container->addChild(star, FoodFlight::kSparkleZOrder);
        const engine::Vec2 drift{sparkle.dxShare * window.width, sparkle.dyShare * window.height};
        // Drift and fade run together and removal follows both, so no faded star stays in the
        // container.
        star->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::EaseSineInOut::create(engine::MoveBy::create(FoodFlight::kSparkleSeconds, drift)),
                                  engine::FadeOut::create(FoodFlight::kSparkleSeconds)),
            engine::RemoveSelf::create()));
    }
}

} // namespace

void FoodFlight::playWhoosh() {
    VELDO_AudioEngine::sharedInstance()->playEffect(
        formatSoundVariant(kWhooshTemplate, toyWhooshVariant(engine::Random::uniform32())));
}

engine::Sprite* FoodFlight::createFood(VELDO_SkeletonNode* toy, const std::string& file, const spine::Bone* bone,
                                       float heightShare) {
    engine::Node* container = toy ? toy->getParent() : nullptr;
    if (!container) {
        engine::logWarning("TOY: no container for the food " + file + ": it is left out");
        return nullptr;
    }
    engine::Sprite* food = engine::Sprite::create(file);
    if (!food) {
        engine::logWarning("TOY: the food picture " + file + " cannot be loaded: it is left out");
        return nullptr;
    }
    engine::Vec2 at = engine::Vec2::ZERO;
    if (bone) at = engine::Vec2{bone->getWorldX(), bone->getWorldY()};
    // Bone world coordinates are the skeleton's space; the container need not be the window's.
    food->setPosition(container->convertToNodeSpace(toy->getSkeleton()->convertToWorldSpace(at)));
    const float height = food->getContentSize().height;
    // One factor for both axes keeps the proportions: a share of 0.35 in a window 800 high wants
    // 280, so a picture 560 high is scaled by 0.5.
    if (height > 0.f) food->setScale(heightShare * engine::Director::getInstance()->getWinSize().height / height);
    container->addChild(food);
    return food;
}

bool FoodFlight::send(VELDO_SkeletonNode* toy, engine::Sprite* food, float minSeconds) {
    engine::Node* container = food ? food->getParent() : nullptr;
    // Left before any random draw: the food stays where it is, unqueued and unmoved.
    if (!toy || !container) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    const float seconds = minSeconds + kSpanSeconds * toyUnitRandom();
    float spin = kSpinDegrees * toyUnitRandom();
    if (toySpinIsNegative(engine::Random::uniform32())) spin = -spin;
    // The draw is stretched from 0..1 to -1..1, so the target lies between 0.20 and 0.30 of the
    // window width.
    const float targetX = kTargetX * window.width + (2.f * toyUnitRandom() - 1.f) * kTargetSpread * window.width;
    const std::string whoosh = formatSoundVariant(kWhooshTemplate, toyWhooshVariant(engine::Random::uniform32()));

    KidReaction* page = KidReaction::forToy(toy);
    if (page) {
        // Asked from the container when the flight ends: the toy may be gone by then.
        container->runAction(engine::Sequence::create(
            engine::DelayTime::create(seconds), engine::CallFunc::create([container] {
                // The parent is looked up when the delay ends, and the cast gives null when it is
                // no page, so nothing is called then.
                if (auto* owner = dynamic_cast<KidReaction*>(container->getParent())) owner->callKidExpression();
            })));
    }
    const bool queued = page && page->pushFoodToEat(food);

    const engine::Vec2 start = food->getPosition();
    // The target is a window point, a quarter of the window height above its top edge, but the
    // jump moves the food in its parent's space, hence the conversion.
    const engine::Vec2 target =
        container->convertToNodeSpace(engine::Vec2{targetX, kTargetY * window.height});
    std::vector<engine::FiniteTimeAction*> steps{
        engine::CallFunc::create([whoosh] { VELDO_FactoryAnimation::sharedInstance()->funcPlayEffect(whoosh); }),
        engine::Spawn::create(
            engine::EaseSineInOut::create(engine::JumpTo::create(seconds, target, kJumpHeight * window.height, 1)),
            engine::EaseSineInOut::create(engine::RotateBy::create(seconds, spin)))};
    // A food nobody will eat is not left for ever above the window.
    if (!queued) steps.push_back(engine::RemoveSelf::create());
    food->runAction(engine::Sequence::create(steps));

    burstSparkles(container, start, window);
    return queued;
}
