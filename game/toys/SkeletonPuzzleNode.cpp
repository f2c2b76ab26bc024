#include "SkeletonPuzzleNode.h"

#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Touch.h"

#include "Bone.h"
#include "Skeleton.h"
#include "SkeletonAnimation.h"
#include "Slot.h"
#include "TrackEntry.h"

#include <algorithm>
#include <cmath>

namespace {

[[nodiscard]] bool holds(const std::vector<spine::Slot*>& slots, const spine::Slot* slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

} // namespace

SkeletonPuzzleNode::SkeletonPuzzleNode() = default;
SkeletonPuzzleNode::~SkeletonPuzzleNode() = default;

SkeletonPuzzleNode* SkeletonPuzzleNode::create(const std::string& skeletonFile, const std::string& atlasFile) {
    auto* node = new SkeletonPuzzleNode();
    if (!node->initWithBinary(skeletonFile, atlasFile)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// ---- life cycle ----

void SkeletonPuzzleNode::onEnter() { VELDO_SkeletonNode::onEnter(); }

void SkeletonPuzzleNode::onExit() {
    VELDO_SkeletonNode::onExit();
    // The base lets go of its touch here and hears nothing more of it; so does the puzzle, or a
    // dragged piece would refuse every later touch and the stored touch would outlive its gesture.
    m_puzzleTouch = nullptr;
    clearCurrentObject();
}

void SkeletonPuzzleNode::update(float) {}

void SkeletonPuzzleNode::eventPressedInternal(engine::Touch*) {}
void SkeletonPuzzleNode::eventReleasedInternal(engine::Touch*) {}
void SkeletonPuzzleNode::eventCancelledInternal(engine::Touch*) {}

// ---- the subclass's data ----

bool SkeletonPuzzleNode::addPiece(const std::string& touchSlotName, const std::string& boneName) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::Slot* slot = skeleton ? skeleton->findSlot(touchSlotName) : nullptr;
    spine::Bone* bone = skeleton ? skeleton->findBone(boneName) : nullptr;
    if (!slot || !bone) {
        engine::logWarning("PUZZLE: piece " + touchSlotName + " / " + boneName + " left out: no such " +
                           (slot ? "bone" : "slot"));
        return false;
    }
    m_pieces[slot] = bone;
    m_finalPositions[bone] = {bone->getX(), bone->getY()};
    return true;
}

bool SkeletonPuzzleNode::addFixedSlot(const std::string& slotName) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::Slot* slot = skeleton ? skeleton->findSlot(slotName) : nullptr;
    if (!slot) {
        engine::logWarning("PUZZLE: fixed slot " + slotName + " left out: no such slot");
        return false;
    }
    m_fixedSlots.push_back(slot);
    return true;
}

bool SkeletonPuzzleNode::isPlaced(const spine::Bone* bone) const {
    const auto it = m_placedBones.find(const_cast<spine::Bone*>(bone));
    return it != m_placedBones.end() && it->second;
}

// ---- setting up ----

void SkeletonPuzzleNode::setupPuzzle() {
    m_isComplete = false;
    moveBones();
    orderSlots();
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (!skeleton) return;
    for (spine::Slot& slot : skeleton->getSkeleton()->getSlots()) {
        if (!holds(m_fixedSlots, &slot)) slot.setAlpha(1.0f);
    }
}

void SkeletonPuzzleNode::moveBones() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (!skeleton) return;
    spine::TrackEntry* entry = skeleton->setAnimation(0, kScatterAnimation, false);
    if (!entry) return;   // the animation state has logged the missing animation; pieces stay assembled
    // The skeleton, and with it this callback, belongs to this node.
    skeleton->setTrackCompleteListener(entry, [this](spine::TrackEntry&) { onScatterComplete(); });
}

void SkeletonPuzzleNode::onScatterComplete() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    skeleton->clearTrack(0);
    // The scatter rewrote every piece bone while it played, placed ones included: put those back.
    for (const auto& [bone, placed] : m_placedBones) {
        if (!placed) continue;
        const auto it = m_finalPositions.find(bone);
        if (it != m_finalPositions.end()) bone->setPosition(it->second.x, it->second.y);
    }
    skeleton->updateWorldTransform();
}

void SkeletonPuzzleNode::orderSlots() {
    spine::SkeletonAnimation* animation = getSkeleton();
    if (!animation) return;
    spine::Skeleton& skeleton = *animation->getSkeleton();
    std::vector<spine::Slot*> order;
    order.reserve(skeleton.getDrawOrder().size());
    for (spine::Slot* slot : m_fixedSlots) {
        if (!holds(order, slot)) order.push_back(slot);
    }
    for (spine::Slot* slot : skeleton.getDrawOrder()) {
        if (!holds(m_fixedSlots, slot)) order.push_back(slot);
    }
    if (!skeleton.setDrawOrder(order)) return;   // only with fixed slots of another skeleton (logged)
    m_baseDrawOrder = order;
    m_pieceSlots.clear();
    for (spine::Slot* slot : order) {
        for (const auto& [touchSlot, bone] : m_pieces) {
            if (bone == &slot->getBone()) m_pieceSlots.push_back(slot);
        }
    }
}

// ---- touches ----

bool SkeletonPuzzleNode::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // Refused before the base claims: a claim followed by a refusal would leave the base holding a
    // touch whose end never comes, and the node would never claim again.
    if (m_currentBone) return false;
    if (!VELDO_SkeletonNode::onTouchBegan(touch, event)) return false;
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    m_puzzleTouch = touch;
    m_lastTouchLocation = touch->getLocation();
    if (m_isComplete) return true;
    for (const auto& [slot, bone] : m_pieces) {
        if (!isPlaced(bone) && slotContainsPoint(slot, point)) {
            setCurrentObject(bone, slot);
            break;
        }
    }
    return true;
}

void SkeletonPuzzleNode::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    VELDO_SkeletonNode::onTouchMoved(touch, event);
    engine::Vec2 delta;
    if (m_puzzleTouch) {
        if (touch != m_puzzleTouch) return;
        const engine::Vec2 previous = convertToNodeSpace(m_lastTouchLocation);
        const engine::Vec2 current = convertTouchToNodeSpace(touch);
        delta = current - previous;
        m_lastTouchLocation = touch->getLocation();
    }
    // After a snap the same finger goes on moving with no piece: nothing to move or test.
    if (!m_currentBone) return;
    m_currentBone->setPosition(m_currentBone->getX() + delta.x, m_currentBone->getY() + delta.y);
    getSkeleton()->updateWorldTransform();
    // Whole units, truncated toward zero; a NaN fails both comparisons and never snaps.
    const float dx = std::trunc(m_currentBone->getX() - m_targetPosition.x);
    const float dy = std::trunc(m_currentBone->getY() - m_targetPosition.y);
    if (m_snapDistance > std::fabs(dx) && m_snapDistance > std::fabs(dy)) {
        putCurrentBoneInFinalPosition();
        // This class's own ending, not a subclass's: the finger is still down, and what a subclass
        // does when the finger lifts waits for the real end.
        SkeletonPuzzleNode::onTouchEnded(touch, event);
    }
}

void SkeletonPuzzleNode::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    VELDO_SkeletonNode::onTouchEnded(touch, event);
    if (m_puzzleTouch && touch != m_puzzleTouch) return;
    m_puzzleTouch = nullptr;
    if (m_currentBone) clearCurrentObject();
}

void SkeletonPuzzleNode::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    VELDO_SkeletonNode::onTouchCancelled(touch, event);
    if (m_puzzleTouch && touch != m_puzzleTouch) return;
    m_puzzleTouch = nullptr;
    clearCurrentObject();
}

// ---- pieces ----

void SkeletonPuzzleNode::setCurrentObject(spine::Bone* bone, spine::Slot* touchSlot) {
    if (m_currentBone || !bone || !touchSlot) return;
    playSound(kPickSound);
    m_currentBone = bone;
    const auto it = m_finalPositions.find(bone);
    if (it != m_finalPositions.end()) m_targetPosition = it->second;
    redraw(slotsOfBone(&touchSlot->getBone()));
}

void SkeletonPuzzleNode::putCurrentBoneInFinalPosition() {
    if (!m_currentBone) return;
    m_currentBone->setPosition(m_targetPosition.x, m_targetPosition.y);
    for (const auto& [touchSlot, bone] : m_pieces) {
        if (bone != m_currentBone) continue;
        // Removed in place: the remaining piece slots keep their drawing order, so a piece's second
        // slot (a sticker's shine) is not moved under the slot it sits on.
        const auto it = std::find(m_pieceSlots.begin(), m_pieceSlots.end(), touchSlot);
        if (it != m_pieceSlots.end()) m_pieceSlots.erase(it);
    }
    m_placedBones[m_currentBone] = true;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (m_placedBones.size() == m_finalPositions.size()) {
        // A scatter still playing would pull the assembled pieces apart again on the next frame.
        skeleton->clearTrack(0);
        skeleton->setToSetupPose();
        m_isComplete = true;
    }
    skeleton->updateWorldTransform();
    clearCurrentObject();
    playSound(kAttachSound);
}

void SkeletonPuzzleNode::clearCurrentObject() {
    if (!m_currentBone) return;
    playSound(kDropSound);
    redraw(isPlaced(m_currentBone) ? std::vector<spine::Slot*>{} : slotsOfBone(m_currentBone));
    m_currentBone = nullptr;
    m_targetPosition = engine::Vec2::ZERO;
}

std::vector<spine::Slot*> SkeletonPuzzleNode::slotsOfBone(const spine::Bone* bone) const {
    std::vector<spine::Slot*> slots;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (!skeleton) return slots;
    for (spine::Slot* slot : skeleton->getSkeleton()->getDrawOrder()) {
        if (&slot->getBone() == bone) slots.push_back(slot);
    }
    return slots;
}

void SkeletonPuzzleNode::redraw(const std::vector<spine::Slot*>& dragged) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (!skeleton || m_baseDrawOrder.empty()) return;   // not set up: the drawing order is the skeleton's
    std::vector<spine::Slot*> order;
    order.reserve(m_baseDrawOrder.size());
    for (spine::Slot* slot : m_baseDrawOrder) {
        if (!holds(m_pieceSlots, slot) && !holds(dragged, slot)) order.push_back(slot);
    }
    for (spine::Slot* slot : m_pieceSlots) {
        if (!holds(dragged, slot)) order.push_back(slot);
    }
    order.insert(order.end(), dragged.begin(), dragged.end());
    (void)skeleton->getSkeleton()->setDrawOrder(order);   // a permutation by construction
}

void SkeletonPuzzleNode::playSound(const char* file) {
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(file);
}
