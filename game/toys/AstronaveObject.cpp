/*
 * Runs a target-shooting game on separate tracks of one skeleton: ship, target path, target look,
 * laser and explosion. The first touch starts the take-off, and its completion brings the first
 * target; from then on a touch is a hit or a miss depending on the target's slot. A hit leads
 * through the explosion to a harder path, an escape to an easier one that loops. m_targetEntry
 * holds the path or explosion in progress and m_laserEntry the shot in progress. Both act as
 * locks, so a callback must clear them before it asks for the next target.
 */
#include "AstronaveObject.h"

#include "KidReaction.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_FactoryAnimation.h"

#include "ActionEase.h"
#include "ActionInterval.h"
#include "Director.h"
#include "Log.h"
#include "ProgressTimer.h"
#include "Random.h"
#include "Sprite.h"
#include "Touch.h"

#include "Bone.h"
#include "Event.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

#include <string>

namespace {

constexpr const char* kTag = "ASTRONAVE";
constexpr const char* kSkeletonFile = "astronave.skel";
constexpr const char* kAtlasFile = "astronave.atlas";
constexpr const char* kFlyLoopSound = "astronave_ship_fly_loop.mp3";
constexpr const char* kTargetInSound = "astronave_target_in.mp3";
constexpr const char* kLaserShootSound = "astronave_laser_shoot_%d.mp3";   // 0-4
constexpr int kLaserShootVariants = 5;
constexpr const char* kFlyAround = "ship_flyaround";
constexpr const char* kLaser = "laser";
constexpr float kNextTargetDelaySeconds = 1.0f;
constexpr float kBarFadeSeconds = 1.5f;
constexpr float kBarStepSeconds = 0.5f;
constexpr float kTimeScaleStep = 1.05f;
constexpr float kTimeScaleLimit = 1.25f;   // no further speed-up once reached
constexpr int kLevels = 3;
constexpr int kVersions = 3;

int playEffect(const std::string& file) { return VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

// ---- creation ----

AstronaveObject* AstronaveObject::create() {
    auto* ship = new AstronaveObject();
    // A failed load is deleted directly because the object is not yet in the autorelease pool;
    // after autorelease() the pool owns that reference and a delete would release it twice.
    if (!ship->initWithBinary(kSkeletonFile, kAtlasFile)) {
        delete ship;
        return nullptr;
    }
    ship->autorelease();
    spine::SkeletonAnimation* skeleton = ship->getSkeleton();
    ship->m_targetSlot = findToySlot(skeleton, "touch_bersaglio", kTag);
    ship->m_cannonBone = skeleton->findBone("cannone_bersaglio");
    ship->m_targetBone = skeleton->findBone("bersaglio");
    // Without them the laser keeps its art's aim; shots and hits still play.
    if (!ship->m_cannonBone) engine::logWarning("ASTRONAVE: no bone cannone_bersaglio: the laser does not aim");
    if (!ship->m_targetBone) engine::logWarning("ASTRONAVE: no bone bersaglio: a hit does not aim at the target");
    skeleton->setAnimation(kTargetTrack, "hide_target", false);   // the target starts hidden
    skeleton->setEventListener(
        [ship](spine::TrackEntry&, const spine::Event& event) { ship->onSkeletonEvent(event); });
    return ship;
}

AstronaveObject::~AstronaveObject() { VELDO_AudioEngine::sharedInstance()->stopEffect(m_flySoundId); }

void AstronaveObject::onSkeletonEvent(const spine::Event& event) {
    // Every sound of the art is the target's move, whatever its string names.
    if (event.getName() == "play_sound")
        playEffect(formatSoundVariant("astronave_target_move_%d.mp3", engine::Random::rand() % 2));
}

// ---- touches ----

bool AstronaveObject::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!getEnabled()) return false;
    // Holds a reference until the method returns, so the toy outlives anything below that might
    // remove it.
    engine::RefPtr<AstronaveObject> keep(this);
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // Runs on each touch but acts only on the first. The shot methods ignore touches until
    // m_shipFlying is set, so touches during take-off fire nothing.
    astronavePressed();
    if (slotContainsPoint(m_targetSlot, point)) {
        bersaglioPressed();
    } else {
        missedShot(point);
    }
    return VELDO_SkeletonNode::onTouchBegan(touch, event);
}

// ---- take-off ----

void AstronaveObject::astronavePressed() {
    // Two flags are needed: m_shipStarted blocks a second take-off from the first touch on, while
    // m_shipFlying opens the game only when the take-off animation has ended.
    if (m_shipFlying || m_shipStarted) return;
    m_shipStarted = true;
    playEffect("astronave_ship_fly_start.mp3");
    whenTrackCompletes(getSkeleton()->setAnimation(kShipTrack, "ship_fly", false), [this] {
        // Has to be set before increaseDifficulty(), which returns at once while the ship is not
        // flying.
        m_shipFlying = true;
        VELDO_AudioEngine::sharedInstance()->stopEffect(m_flySoundId);
        m_flySoundId = playEffect(kFlyLoopSound);
        increaseDifficulty();
    });
    queueFlyAround();
    buildHitBar();
}

void AstronaveObject::queueFlyAround() {
    // Queued behind the animation now on the ship track. Any setAnimation on that track discards
    // the queue, so this must be called again afterwards. The listener fires once per lap and
    // replays the fly sound.
    m_flyAroundEntry = getSkeleton()->addAnimation(kShipTrack, kFlyAround, true, 0.f);
    if (m_flyAroundEntry) m_flyAroundEntry->setCompleteListener([](spine::TrackEntry&) { playEffect(kFlyLoopSound); });
}

// The bar is added to the toy's parent, so its place and scale are in the parent's space and the
// toy must have been added before the first touch. On failure m_hitBar is not set here and the
// game goes on without a bar.
void AstronaveObject::buildHitBar() {
    engine::Node* parent = getParent();
    if (!parent) {
        engine::logWarning("ASTRONAVE: the toy has no parent: no hit bar");
        return;
    }
    engine::Sprite* base = engine::Sprite::create("astronave_barra_base.png");
    engine::Sprite* fill = engine::Sprite::create("astronave_barra_progress2.png");
    engine::ProgressTimer* bar = fill ? engine::ProgressTimer::create(fill) : nullptr;
    if (!base || !bar || base->getContentSize().height <= 0.f) {
        engine::logWarning("ASTRONAVE: the hit bar's pictures cannot be loaded: no hit bar");
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    // Makes the base half the window's height: a 600 high picture in a 1080 high window gets 540 /
    // 600 = 0.9. The fill takes the same scale, corner and position, so the two line up.
    const float scale = 0.5f * window.height / base->getContentSize().height;
    const engine::Vec2 position{0.05f * window.width, 0.05f * window.height};
    bar->setType(engine::ProgressTimer::Type::BAR);
    bar->setMidpoint(engine::Vec2{0.f, 0.f});
    bar->setBarChangeRate(engine::Vec2{0.f, 1.f});   // fills from the bottom up
    bar->setPercentage(0.f);
    // The order matters: the base is added first, so the fill is drawn over it.
    for (engine::Node* node : {static_cast<engine::Node*>(base), static_cast<engine::Node*>(bar)}) {
        node->setScale(scale);
        node->setAnchorPoint(engine::Vec2{0.f, 0.f});
        node->setPosition(position);
        node->setOpacity(0);
        parent->addChild(node);
        node->runAction(engine::EaseSineInOut::create(engine::FadeIn::create(kBarFadeSeconds)));
    }
    m_barBase = base;
    m_hitBar = bar;
}

// ---- targets ----

spine::TrackEntry* AstronaveObject::setTargetPath(bool loop) {
    // Version 2 of level 3 gives "bersaglio_ver2_lv3". Both callers bring the two numbers into 1
    // to 3 first.
    const std::string path = "bersaglio_ver" + std::to_string(m_version) + "_lv" + std::to_string(m_level);
    return getSkeleton()->setAnimation(kTargetTrack, path, loop);
}

void AstronaveObject::showTargetLook(int targetSounds) {
    getSkeleton()->setAnimation(kTargetSetTrack,
                                formatSoundVariant("set_bersaglio_%d", 1 + engine::Random::rand() % 3), false);
    for (int i = 0; i < targetSounds; ++i) playEffect(kTargetInSound);
}

// Climbs one step, written (level, version): (1, 1), (1, 2), (1, 3), (2, 1) and so on to (3, 3).
// The guard drops a call that comes while a target or an explosion is still in progress.
void AstronaveObject::increaseDifficulty() {
    if (!m_shipFlying || m_targetEntry) return;
    if (m_level < 1) {
        m_level = 1;
        m_version = 1;
    } else if (m_version < kVersions) {
        ++m_version;
    } else if (m_level < kLevels) {
        ++m_level;
        m_version = 1;
    } else {
        m_version = 1;   // (3, 3) comes round to (3, 1), a little faster each time
        // The limit is tested before multiplying, so the last step may pass it: from 1.0 the scale
        // goes 1.05, 1.10, 1.16, 1.22, 1.28 and then stays.
        if (m_targetTimeScale < kTimeScaleLimit) m_targetTimeScale *= kTimeScaleStep;
    }
    showTargetLook(1);
    m_targetEntry = setTargetPath(false);
    if (m_targetEntry) {
        m_targetEntry->setTimeScale(m_targetTimeScale);
        m_targetEntry->setCompleteListener([this](spine::TrackEntry& path) {
            if (&path != m_targetEntry) return;   // a hit made the explosion the target's entry
            m_targetEntry = nullptr;              // the target got away
            decreaseDifficulty();
        });
    }
    getSkeleton()->clearTrack(kExplosionTrack);
    KidReaction::postKidExpression();
}

// Goes one step back, for example from (2, 1) to (1, 3), and stays at (1, 1). The speed gained by
// going round the top level is lost at the first escape.
void AstronaveObject::decreaseDifficulty() {
    if (!m_shipFlying || m_targetEntry) return;
    getSkeleton()->setTimeScale(1.0f);
    m_targetTimeScale = 1.0f;
    if (m_level < 1) {
        m_level = 1;
        m_version = 1;
    } else if (m_version > 1) {
        --m_version;
    } else if (m_level > 1) {
        --m_level;
        m_version = kVersions;
    }
    m_targetEntry = setTargetPath(true);
    if (m_targetEntry) {
        // Every loop the target gets past makes it easier again, down to (1, 1).
        m_targetEntry->setCompleteListener([this](spine::TrackEntry& path) {
            if (&path != m_targetEntry) return;
            m_targetEntry = nullptr;
            decreaseDifficulty();
        });
    }
    showTargetLook(2);
}

// ---- shots ----

void AstronaveObject::bersaglioPressed() {
    // A hit needs a target and no shot in progress, so a missed shot also blocks hits until its
    // laser animation ends.
    if (!m_shipFlying || !m_targetEntry || m_laserEntry) return;
    // The path's end no longer counts as a getaway: the target is hit.
    m_targetEntry->setCompleteListener({});
    if (m_cannonBone && m_targetBone) {
        // These are local values copied as they are, so the aim relies on both bones using the
        // same parent space. missedShot starts from a touch point and has to convert it.
        m_cannonBone->setPosition(m_targetBone->getX(), m_targetBone->getY());
        m_cannonBone->setRotation(m_targetBone->getRotation());
        m_cannonBone->setScale(m_targetBone->getScaleX(), m_targetBone->getScaleY());
    }
    playEffect(formatSoundVariant(kLaserShootSound, engine::Random::rand() % kLaserShootVariants));
    m_laserEntry = getSkeleton()->setAnimation(kLaserTrack, kLaser, false);
    if (m_laserEntry) {
        m_laserEntry->setCompleteListener([](spine::TrackEntry&) {
            playEffect(formatSoundVariant("astronave_target_death_%d.mp3", engine::Random::rand() % 7));
        });
    }
    // Until the explosion ends the laser counts as running: every touch is ignored.
    m_targetEntry = getSkeleton()->setAnimation(kExplosionTrack, "explosion", false);
    whenTrackCompletes(m_targetEntry, [this] {
        // Both locks are released together, but the next target comes a second later. In between,
        // a touch beside the target's slot still fires a miss, and one on the slot does nothing.
        m_laserEntry = nullptr;
        m_targetEntry = nullptr;
        VELDO_FactoryAnimation::sharedInstance()->runFunctionAfter(kNextTargetDelaySeconds,
                                                                   &AstronaveObject::increaseDifficulty, this);
    });

    // Hits before the last one each raise the bar by an equal share: if kHitsPerBar were 10, the
    // third hit would move it to 30 percent. The last hit resets the count and plays the full-bar
    // sequence instead.
    if (m_hits < kHitsPerBar - 1) {
        ++m_hits;
        runOnHitBar(engine::EaseSineInOut::create(
            engine::ProgressTo::create(kBarStepSeconds, static_cast<float>(m_hits) * 100.f / kHitsPerBar)));
    } else {
        m_hits = 0;
        // Full, a moment to see it, then empty again; the ship loops for joy.
        runOnHitBar(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::ProgressTo::create(kBarStepSeconds, 100.f)),
            engine::DelayTime::create(1.0f),
            engine::EaseSineInOut::create(engine::ProgressTo::create(1.5f, 0.f))));
        playEffect(kFlyLoopSound);
        getSkeleton()->setAnimation(kShipTrack, "ship_flyaround2", false);
        queueFlyAround();
    }
}

// The tag covers a whole sequence, so a hit during the full bar's pause or emptying cancels the
// rest and moves the bar to the new count. Without a bar the hits are still counted.
void AstronaveObject::runOnHitBar(engine::Action* action) {
    if (!m_hitBar || !action) return;
    // A new step replaces the one still running, so the bar always ends at the current count.
    m_hitBar->stopActionByTag(kHitBarActionTag);
    action->setTag(kHitBarActionTag);
    m_hitBar->runAction(action);
}

void AstronaveObject::missedShot(const engine::Vec2& point) {
    if (!m_shipFlying || m_laserEntry) return;
    // Aimed only once the shot is sure: touches during take-off or a running laser leave it alone.
    if (m_cannonBone) {
        const spine::Bone* parent = m_cannonBone->getParent();
        // A bone's position is relative to its parent, so the touch point must be converted; a
        // bone without a parent takes the point unchanged.
        const engine::Vec2 local = parent ? parent->worldToLocal(point) : point;
        m_cannonBone->setPosition(local.x, local.y);
    }
    playEffect(formatSoundVariant(kLaserShootSound, engine::Random::rand() % kLaserShootVariants));
    m_laserEntry = getSkeleton()->setAnimation(kLaserTrack, kLaser, false);
    // With no explosion to wait for, the lock opens as soon as the laser ends. The target's path
    // and its listener are untouched, so a miss does not stop an escape.
    whenTrackCompletes(m_laserEntry, [this] { m_laserEntry = nullptr; });
}
