#pragma once

#include "VELDO_SkeletonNode.h"

#include "Ref.h"
#include "Types.h"

namespace engine {
class Action;
class Event;
class ProgressTimer;
class Sprite;
class Touch;
} // namespace engine

namespace spine {
class Bone;
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

/// The spaceship, toy 13: a shooting game. The first touch makes the ship take off; then a target
/// flies one of nine paths of growing difficulty and every touch fires the laser: on the target it
/// destroys it (the next one is harder), elsewhere it misses; a target that gets away makes the next
/// one easier. A bar beside the ship counts hits in fifths. Owned by its container (the bar's two
/// nodes go into the container too); main thread only. No start operation: live once enabled.
class AstronaveObject : public VELDO_SkeletonNode {
public:
    static constexpr int kShipTrack = 0;
    static constexpr int kLaserTrack = 1;
    static constexpr int kTargetTrack = 2;
    static constexpr int kTargetSetTrack = 3;
    static constexpr int kExplosionTrack = 4;
    static constexpr int kHitBarActionTag = 1301;   // the bar's one progress action at a time
    static constexpr int kHitsPerBar = 5;

    /// Loads "astronave.skel" with "astronave.atlas"; null (logged) when they cannot be read.
    static AstronaveObject* create();
    ~AstronaveObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// Take-off, on the first touch only; builds the hit bar in the toy's parent.
    void astronavePressed();
    /// A hit on the target: explosion, bar, the next (harder) target a second after.
    void bersaglioPressed();
    /// A shot at `point` (skeleton space) that misses.
    void missedShot(const engine::Vec2& point);
    /// The next target one step harder; runs only while flying with no target.
    void increaseDifficulty();
    /// The next target one step easier, looping; runs only while flying with no target.
    void decreaseDifficulty();

    [[nodiscard]] bool isShipFlying() const { return m_shipFlying; }
    [[nodiscard]] int getLevel() const { return m_level; }
    [[nodiscard]] int getVersion() const { return m_version; }
    [[nodiscard]] float getTargetTimeScale() const { return m_targetTimeScale; }
    [[nodiscard]] int getHits() const { return m_hits; }
    [[nodiscard]] engine::Sprite* getBarBase() const { return m_barBase.get(); }
    [[nodiscard]] engine::ProgressTimer* getHitBar() const { return m_hitBar.get(); }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    AstronaveObject() = default;
    void onSkeletonEvent(const spine::Event& event);
    void buildHitBar();
    void runOnHitBar(engine::Action* action);
    /// The path of the current (level, version) on the target track; null when the art lacks it.
    spine::TrackEntry* setTargetPath(bool loop);
    void showTargetLook(int targetSounds);
    /// "ship_flyaround" looping behind what the ship track plays, with its sound at each loop's end.
    void queueFlyAround();

    engine::Size m_designSize{651.f, 1794.58f};
    spine::Slot* m_targetSlot = nullptr;       // slots and bones belong to the skeleton
    spine::Bone* m_cannonBone = nullptr;
    spine::Bone* m_targetBone = nullptr;
    bool m_shipStarted = false;                // take-off asked: the ship's first touch is spent
    spine::TrackEntry* m_flyAroundEntry = nullptr;   // compared, never read
    spine::TrackEntry* m_laserEntry = nullptr;       // a shot is refused while set
    spine::TrackEntry* m_targetEntry = nullptr;      // the running path, or a hit target's explosion
    bool m_shipFlying = false;
    int m_flySoundId = -1;
    int m_level = -1;
    int m_version = -1;
    float m_targetTimeScale = 1.0f;
    int m_hits = 0;
    engine::RefPtr<engine::Sprite> m_barBase;          // children of the toy's parent
    engine::RefPtr<engine::ProgressTimer> m_hitBar;
};
