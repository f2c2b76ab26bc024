#include "SnowboardObject.h"

#include "ToyRandom.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Random.h"
#include "Touch.h"

#include "Bone.h"
#include "Event.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

#include <string>

namespace {

constexpr const char* kTag = "SNOWBOARD";
constexpr const char* kSkeletonFile = "snowboard.skel";
constexpr const char* kAtlasFile = "snowboard.atlas";
constexpr float kLaneChangeTimeScale = 1.5f;   // on top of the difficulty's
constexpr float kResetMixSeconds = 0.1f;
constexpr float kCrushMixSeconds = 0.2f;
constexpr const char* kBreaths[] = {"jim_breath", "jim_breath fix", "jim_breath fix2"};
constexpr const char* kLaneNames[] = {"sx", "centro", "dx"};
// The speed of the whole scene by difficulty; 6 stands for 6 and above.
constexpr float kTimeScales[] = {0.85f, 0.9f, 1.0f, 1.0f, 1.05f, 1.1f, 1.15f};

std::string obstacleAnimation(int lane, SnowboardObject::Kind kind) {
    return std::string("object_") + kLaneNames[lane] + (kind == SnowboardObject::Tree ? "_tree" : "_rock");
}

} // namespace

// ---- creation ----

SnowboardObject* SnowboardObject::create() {
    auto* board = new SnowboardObject();
    if (!board->initWithBinary(kSkeletonFile, kAtlasFile)) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    board->findParts();
    spine::SkeletonAnimation* skeleton = board->getSkeleton();
    skeleton->setEventListener(
        [board](spine::TrackEntry&, const spine::Event& event) { board->onSkeletonEvent(event); });
    skeleton->setAnimation(kSnowTrack, "loop_neve", true);
    skeleton->setAnimation(kJimTrack, "jim_breath", true);
    board->setDifficulty(2);
    return board;
}

SnowboardObject::~SnowboardObject() { unscheduleAllCallbacks(); }

void SnowboardObject::findParts() {
    const spine::SkeletonAnimation* skeleton = getSkeleton();
    m_jimSlot = findToySlot(skeleton, "touch_jim", kTag);
    m_jumpButtonSlot = findToySlot(skeleton, "touch_jump", kTag);
    const char* rocks[] = {"touch_rock", "touch_rock2", "touch_rock3"};
    const char* trees[] = {"touch_tree", "touch_tree2", "touch_tree3"};
    const char* lanes[] = {"pista_sx", "pista_centro", "pista_dx"};
    for (int lane = Left; lane <= Right; ++lane) {
        m_rockSlots[lane] = findToySlot(skeleton, rocks[lane], kTag);
        m_treeSlots[lane] = findToySlot(skeleton, trees[lane], kTag);
        m_laneBones[lane] = skeleton->findBone(lanes[lane]);
        // Without its bone a lane's obstacles still come and go, but never hit Jim.
        if (!m_laneBones[lane]) engine::logWarning(std::string("SNOWBOARD: no bone ") + lanes[lane] + ": no collisions there");
    }
    m_bodyBone = skeleton->findBone("body");
    if (!m_bodyBone) engine::logWarning("SNOWBOARD: no bone body: no collisions, taps go left");
}

void SnowboardObject::onSkeletonEvent(const spine::Event& event) {
    if (!getEnabled() || event.getName() != "play_sound" || event.getStringValue().empty()) return;
    if (event.getStringValue() == "jim_crash") {
        VELDO_AudioEngine::sharedInstance()->playEffect(
            formatSoundVariant("snowboard_hit_moan_%d.mp3", engine::Random::rand() % 3 + 1));
        return;
    }
    (void)playToyEventSound(event.getStringValue());
}

// ---- difficulty ----

void SnowboardObject::setDifficulty(Difficulty difficulty) {
    m_difficulty = difficulty;
    const Difficulty row = difficulty < 0 ? 0 : (difficulty > kMaxDifficulty ? kMaxDifficulty : difficulty);
    getSkeleton()->setTimeScale(kTimeScales[row]);
}

void SnowboardObject::increaseDifficulty() {
    setDifficulty(m_difficulty < kMaxDifficulty ? m_difficulty + 1 : kMaxDifficulty);
}

void SnowboardObject::decreaseDifficulty() {
    setDifficulty(m_difficulty >= 1 && m_difficulty <= kMaxDifficulty ? m_difficulty - 1 : 0);
}

std::int32_t SnowboardObject::getObstacleKind(int lane) const {
    return lane >= Left && lane <= Right ? m_kinds[lane] : None;
}

// ---- touches ----

bool SnowboardObject::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!getEnabled()) return false;
    engine::RefPtr<SnowboardObject> keep(this);
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    if (slotContainsPoint(m_jumpButtonSlot, point)) {
        jimJump();
        return false;
    }
    // Both sides in the skeleton's space: Jim's body bone against the converted touch.
    if (m_bodyBone && point.x > m_bodyBone->getWorldX()) {
        jimGoRight();
    } else {
        jimGoLeft();
    }
    return VELDO_SkeletonNode::onTouchBegan(touch, event);
}

// ---- Jim ----

void SnowboardObject::chooseBreath() {
    getSkeleton()->setAnimation(kJimTrack, kBreaths[engine::Random::rand() % 3], true);
}

void SnowboardObject::jimJump() {
    if (m_jumpEntry || m_crashEntry) return;
    m_jumpEntry = getSkeleton()->setAnimation(kJimTrack, "jim_jump", false);
    whenTrackCompletes(m_jumpEntry, [this] {
        m_jumpEntry = nullptr;
        chooseBreath();
    });
}

void SnowboardObject::jimGoRight() {
    if (m_lane == Left) changeLane(Centre, "jim_virata sinistra->centro");
    else if (m_lane == Centre) changeLane(Right, "jim_virata centro->destra");
}

void SnowboardObject::jimGoLeft() {
    if (m_lane == Right) changeLane(Centre, "jim_virata destra->centro");
    else if (m_lane == Centre) changeLane(Left, "jim_virata centro->sinistra");
}

void SnowboardObject::changeLane(int to, const char* animation) {
    if (m_laneChangeEntry || m_crashEntry || m_jumpEntry) return;
    VELDO_AudioEngine::sharedInstance()->playEffect(formatSoundVariant("snowboard_jim_move_%d.mp3", 1));
    m_lane = to;   // collisions follow the new lane at once
    m_laneChangeEntry = getSkeleton()->setAnimation(kLaneTrack, animation, false);
    if (m_laneChangeEntry) m_laneChangeEntry->setTimeScale(kLaneChangeTimeScale);
    whenTrackCompletes(m_laneChangeEntry, [this] { m_laneChangeEntry = nullptr; });
}

void SnowboardObject::jimCrash(spine::Slot* slot) {
    if (!slot) return;
    for (int lane = Left; lane <= Right; ++lane) {
        if (slot == m_treeSlots[lane]) return crash(lane, Tree);
        if (slot == m_rockSlots[lane]) return crash(lane, Rock);
    }
}

void SnowboardObject::crash(int lane, Kind kind) {
    if (m_crashEntry) return;
    m_jumpEntry = nullptr;   // the crash takes over Jim's track: that jump never ends
    decreaseDifficulty();
    if (toyUnitRandom() <= 0.2f) {
        VELDO_AudioEngine::sharedInstance()->playEffect(
            formatSoundVariant("pirates_hit_%d.mp3", engine::Random::rand() % 7 + 1));
    }
    VELDO_AudioEngine::sharedInstance()->playEffect(
        formatSoundVariant("snowboard_crash_%d.mp3", engine::Random::rand() % 7 + 1));
    m_crashEntry = getSkeleton()->setAnimation(kJimTrack, "jim_crush", false);
    // The 2.5 s obstacle step keeps running meanwhile; only the count starts again.
    whenTrackCompletes(m_crashEntry, [this] {
        m_crashEntry = nullptr;
        chooseBreath();
        m_passedCount = 0;
    });
    if (kind == Rock) {
        resetObstacles();   // every obstacle goes at once; their animations never complete
        return;
    }
    const int crushTrack = kCrushTrackLeft + lane;
    spine::TrackEntry* crush =
        getSkeleton()->setAnimation(crushTrack, std::string("object_") + kLaneNames[lane] + "_tree_crush", false);
    if (!crush) {
        resetObstacles();
        return;
    }
    m_obstacles[lane] = crush;
    // NOTE: queued to start at the crush's end, not its mix earlier: an entry mixed out before its
    // end never completes, and the lanes would wait for good for a crush that never ends.
    getSkeleton()->addEmptyAnimation(crushTrack, kCrushMixSeconds, crush->getAnimationEnd() - crush->getAnimationStart());
    crush->setCompleteListener([this](spine::TrackEntry&) { resetObstacles(); });
}

// ---- obstacles ----

void SnowboardObject::startObstacles() { schedule(&SnowboardObject::createObstacles, kObstacleSeconds); }

void SnowboardObject::resetObstacles() {
    for (int lane = Left; lane <= Right; ++lane) {
        getSkeleton()->setEmptyAnimation(kObstacleTrackLeft + lane, kResetMixSeconds);
        m_obstacles[lane] = nullptr;
        m_kinds[lane] = None;
    }
}

void SnowboardObject::startObstacle(int lane, Kind kind) {
    spine::TrackEntry* entry = getSkeleton()->setAnimation(kObstacleTrackLeft + lane, obstacleAnimation(lane, kind), false);
    if (!entry) return;   // logged by the runtime: the lane stays clear
    m_obstacles[lane] = entry;
    m_kinds[lane] = kind;
    // Gone past Jim (also when a tree crush has taken the lane's entry meanwhile).
    entry->setCompleteListener([this, lane](spine::TrackEntry&) {
        m_obstacles[lane] = nullptr;
        m_kinds[lane] = None;
        ++m_passedCount;
    });
}

void SnowboardObject::createObstacles(float /*dt*/) {
    for (const spine::TrackEntry* entry : m_obstacles) {
        if (entry) return;   // a lane is still busy: skip this step
    }
    // Pairs (patterns 3 to 5) only from difficulty 3 on.
    const int pattern = engine::Random::rand() % (m_difficulty >= 3 && m_difficulty <= kMaxDifficulty ? 6 : 3);
    if (pattern < 3) {
        startObstacle(pattern, 2.f * toyUnitRandom() - 1.f > 0.f ? Rock : Tree);
        return;
    }
    struct Pair {
        int first, second;
        float treeFirstLimit;   // NOTE: the left-and-centre pair uses 0.566, the others 0.66
    };
    constexpr Pair pairs[] = {{Left, Centre, 0.566f}, {Left, Right, 0.66f}, {Centre, Right, 0.66f}};
    const Pair& pair = pairs[pattern - 3];
    Kind first = Rock;
    Kind second = Rock;
    if (toyUnitRandom() > 0.33f) {
        // Never two trees: one of the two is always a rock to jump.
        const bool treeFirst = toyUnitRandom() <= pair.treeFirstLimit;
        first = treeFirst ? Tree : Rock;
        second = treeFirst ? Rock : Tree;
    }
    startObstacle(pair.first, first);
    startObstacle(pair.second, second);
}

// ---- per frame ----

void SnowboardObject::update(float /*dt*/) {
    if (!getEnabled()) return;
    if (m_passedCount >= 2) {
        m_passedCount = 0;
        increaseDifficulty();
    }
    // Only Jim's own lane can hit him, once its obstacle has come down to him.
    const int lane = m_lane;
    const spine::Bone* laneBone = m_laneBones[lane];
    if (!m_obstacles[lane] || !laneBone || !m_bodyBone || laneBone->getY() > m_bodyBone->getY()) return;
    const engine::Vec2 obstacle{laneBone->getWorldX(), laneBone->getWorldY()};
    if (!slotContainsPoint(m_jimSlot, obstacle)) return;
    if (m_kinds[lane] == Tree) crash(lane, Tree);
    else if (m_kinds[lane] == Rock && !m_jumpEntry) crash(lane, Rock);
}
