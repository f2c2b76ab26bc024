#pragma once

#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <cstdint>

namespace engine {
class Event;
class Touch;
} // namespace engine

namespace spine {
class Bone;
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

/// The snowboarder, toy 15: Jim rides down a slope of three lanes while rocks and trees come up them
/// every 2.5 s; taps beside him change lane, the jump button jumps rocks (trees cannot be jumped), an
/// obstacle hit is a crash. The speed of the whole scene follows a difficulty that rises as obstacles
/// pass and falls at each crash. Owned by its container; main thread only. No kid reaction.
/// Usage: `auto* board = SnowboardObject::create(); container->addChild(board); ... board->startObstacles();`
class SnowboardObject : public VELDO_SkeletonNode {
public:
    using Difficulty = std::int32_t;
    enum Lane : std::int32_t { Left = 0, Centre = 1, Right = 2 };
    enum Kind : std::int32_t { None = -1, Tree = 1, Rock = 2 };

    static constexpr int kLaneTrack = 0;
    static constexpr int kJimTrack = 1;
    static constexpr int kSnowTrack = 3;
    static constexpr int kObstacleTrackLeft = 4;   // 4, 5, 6 by lane
    static constexpr int kCrushTrackLeft = 7;      // 7, 8, 9 by lane
    static constexpr float kObstacleSeconds = 2.5f;
    static constexpr Difficulty kMaxDifficulty = 6;

    /// Loads "snowboard.skel" with "snowboard.atlas"; null (logged) when they cannot be read. Jim
    /// breathes in the centre lane at difficulty 2 while the snow loops.
    static SnowboardObject* create();
    ~SnowboardObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// Obstacles every 2.5 s, the first 2.5 s from now, for the toy's life.
    void startObstacles();
    /// The difficulty and the time scale of the whole skeleton by it (6 and above alike).
    void setDifficulty(Difficulty difficulty);
    void increaseDifficulty();
    void decreaseDifficulty();
    /// Empties the three obstacle tracks (0.1 s mix) and forgets their obstacles.
    void resetObstacles();

    void jimJump();
    void jimGoRight();
    void jimGoLeft();
    /// A crash into the obstacle `slot` identifies (one of the six rock and tree slots).
    void jimCrash(spine::Slot* slot);
    /// The 2.5 s step: a new pattern of obstacles when every lane is clear.
    void createObstacles(float dt);

    [[nodiscard]] Difficulty getDifficulty() const { return m_difficulty; }
    [[nodiscard]] std::int32_t getLane() const { return m_lane; }
    [[nodiscard]] std::int32_t getObstacleKind(int lane) const;
    [[nodiscard]] std::int32_t getPassedCount() const { return m_passedCount; }
    [[nodiscard]] bool isJumping() const { return m_jumpEntry != nullptr; }
    [[nodiscard]] bool isCrashing() const { return m_crashEntry != nullptr; }
    [[nodiscard]] bool isChangingLane() const { return m_laneChangeEntry != nullptr; }

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    SnowboardObject() = default;
    void findParts();
    void onSkeletonEvent(const spine::Event& event);
    void chooseBreath();
    void changeLane(int to, const char* animation);
    void startObstacle(int lane, Kind kind);
    /// The crash into the obstacle of `kind` in `lane`.
    void crash(int lane, Kind kind);

    engine::Size m_designSize{935.69f, 848.47f};
    spine::Slot* m_jimSlot = nullptr;          // slots and bones belong to the skeleton
    spine::Slot* m_jumpButtonSlot = nullptr;
    std::array<spine::Slot*, 3> m_rockSlots{};
    std::array<spine::Slot*, 3> m_treeSlots{};
    spine::Bone* m_bodyBone = nullptr;
    std::array<spine::Bone*, 3> m_laneBones{};
    spine::TrackEntry* m_jumpEntry = nullptr;
    spine::TrackEntry* m_laneChangeEntry = nullptr;
    spine::TrackEntry* m_crashEntry = nullptr;
    std::array<spine::TrackEntry*, 3> m_obstacles{};   // by lane: the obstacle, or the tree crush after it
    std::array<std::int32_t, 3> m_kinds{None, None, None};
    std::int32_t m_lane = Centre;
    std::int32_t m_passedCount = 0;
    Difficulty m_difficulty = 2;
};
