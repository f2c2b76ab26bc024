#pragma once

#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Event;
class Touch;
} // namespace engine

namespace spine {
class Bone;
class Slot;
} // namespace spine

/// A skeleton turned into a drag-and-snap puzzle: `setupPuzzle` scatters the pieces with the
/// skeleton's "setup_puzzle" animation, the child drags a piece by its touch slot, and a piece that
/// comes within `m_snapDistance` of its place (in the bone's local units, on both axes) snaps there.
/// Once every piece is placed the skeleton returns to its setup pose and `getIsComplete` turns true.
/// A subclass's factory fills the pieces, places, fixed slots and snap distance before `setupPuzzle`
/// (`addPiece` and `addFixedSlot` look the names up). Main thread only.
/// Usage: `auto* twin = CarPuzzle::create("car_puzzle.skel", "car.atlas"); twin->setupPuzzle(); ...
///         if (twin->getIsComplete()) ...`
class SkeletonPuzzleNode : public VELDO_SkeletonNode {
public:
    static constexpr const char* kScatterAnimation = "setup_puzzle";
    static constexpr const char* kPickSound = "tap2_fase1.mp3";
    static constexpr const char* kDropSound = "tap2_fase2.mp3";
    static constexpr const char* kAttachSound = "skeleton_puzzle_attach.mp3";

    /// A puzzle node loaded from a binary skeleton, with no pieces; null (logged) when loading fails.
    static SkeletonPuzzleNode* create(const std::string& skeletonFile, const std::string& atlasFile);
    ~SkeletonPuzzleNode() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    /// True once solved, and on an instance that was never set up.
    [[nodiscard]] virtual bool getIsComplete() const { return m_isComplete; }

    /// Scatters the pieces and starts the puzzle. Called once.
    void setupPuzzle();
    /// Plays the scatter on track 0; when it ends the track is cleared and the pose stays.
    void moveBones();
    /// Fixed slots first, then the rest in their drawing order; fills the base order and piece slots.
    void orderSlots();
    /// Picks a piece: it is drawn above everything while dragged. Nothing while one is dragged.
    void setCurrentObject(spine::Bone* bone, spine::Slot* touchSlot);
    /// Puts the dragged piece at its place; the last one solves the puzzle.
    void putCurrentBoneInFinalPosition();
    /// Lets go of the dragged piece.
    void clearCurrentObject();

    // Read access for the toys built on the puzzle and for tests.
    [[nodiscard]] spine::Bone* getCurrentBone() const { return m_currentBone; }
    [[nodiscard]] bool isPlaced(const spine::Bone* bone) const;
    [[nodiscard]] const std::vector<spine::Slot*>& getBaseDrawOrder() const { return m_baseDrawOrder; }
    [[nodiscard]] const std::vector<spine::Slot*>& getPieceSlots() const { return m_pieceSlots; }

protected:
    SkeletonPuzzleNode();

    /// Records a piece: its touch slot, its bone and, as its place, the bone's current local x, y.
    /// False (logged, nothing recorded) when either name is missing from the skeleton.
    bool addPiece(const std::string& touchSlotName, const std::string& boneName);
    /// Appends a slot drawn under everything else; false (logged) when it is missing.
    bool addFixedSlot(const std::string& slotName);

    engine::Touch* m_puzzleTouch = nullptr;          // not owned: the dispatcher's for the gesture
    engine::Vec2 m_lastTouchLocation;                // screen space
    spine::Bone* m_currentBone = nullptr;
    engine::Vec2 m_targetPosition;                   // bone-local
    float m_snapDistance = 0.f;
    // Keyed by pointers into the skeleton's slot and bone arrays, so the maps walk in setup order.
    std::map<spine::Slot*, spine::Bone*> m_pieces;   // touch slot -> piece bone
    std::map<spine::Bone*, engine::Vec2> m_finalPositions;
    std::map<spine::Bone*, bool> m_placedBones;
    std::vector<spine::Slot*> m_fixedSlots;
    std::vector<spine::Slot*> m_baseDrawOrder;
    std::vector<spine::Slot*> m_pieceSlots;
    bool m_isComplete = true;

private:
    /// The slots attached to `bone`, in the current drawing order.
    [[nodiscard]] std::vector<spine::Slot*> slotsOfBone(const spine::Bone* bone) const;
    /// Base order without the piece slots, then the piece slots, then `dragged` on top.
    void redraw(const std::vector<spine::Slot*>& dragged);
    void onScatterComplete();
    void playSound(const char* file);
};
