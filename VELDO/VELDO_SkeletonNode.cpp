// NOTE: this file is compiled with -ffp-contract=off (root CMakeLists.txt). The winding test's cross
// products must be computed as separate single-precision multiplies and a subtraction: a fused
// multiply-add rounds differently and moves points near an edge in or out.
#include "VELDO_SkeletonNode.h"

#include "EventDispatcher.h"
#include "Log.h"
#include "Touch.h"

#include "Attachment.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "Slot.h"
#include "VertexAttachment.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr const char* kRemoveTimerKey = "VELDO_SkeletonNode.remove";

/// Non-zero winding number of (px, py) against a closed polygon of `points` (x, y) pairs.
/// Each cross product counts only by its truncation toward zero: c >= 1 is positive, c <= -1 negative,
/// anything between (and NaN) zero. Comparing the float keeps that result without converting a value
/// outside the int range, which a far touch on a scaled node could give.
[[nodiscard]] bool windingContains(const float* vertices, int points, float px, float py) {
    int winding = 0;
    for (int i = 0; i < points; ++i) {
        const int j = i + 1 == points ? 0 : i + 1;
        const float x1 = vertices[2 * i];
        const float y1 = vertices[2 * i + 1];
        const float x2 = vertices[2 * j];
        const float y2 = vertices[2 * j + 1];
        const float c = (py - y1) * (x2 - x1) - (y2 - y1) * (px - x1);
        if (y1 <= py) {
            if (py < y2 && c >= 1.0f) ++winding;
        } else {
            if (y2 <= py && c <= -1.0f) --winding;
        }
    }
    return winding != 0;
}
} // namespace

VELDO_SkeletonNode::VELDO_SkeletonNode()
    : m_scratchVertices(kScratchFloats), m_touchListener(engine::EventListenerTouchOneByOne::create()) {
    // The handlers are virtual, so subclasses' overrides receive the touches.
    m_touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    m_touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    m_touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    m_touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
}

VELDO_SkeletonNode::~VELDO_SkeletonNode() = default;   // the node's clean-up removes its listener

// ---- loading ----

VELDO_SkeletonNode* VELDO_SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile) {
    return create(jsonFile, atlasFile, false);
}

VELDO_SkeletonNode* VELDO_SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile,
                                               bool noTouch) {
    auto* node = new VELDO_SkeletonNode();
    return engine::finishCreate(node, node->initWithJson(jsonFile, atlasFile, noTouch));
}

VELDO_SkeletonNode* VELDO_SkeletonNode::createWithBinary(const std::string& skelFile, const std::string& atlasFile) {
    return createWithBinary(skelFile, atlasFile, false);
}

VELDO_SkeletonNode* VELDO_SkeletonNode::createWithBinary(const std::string& skelFile, const std::string& atlasFile,
                                                         bool noTouch) {
    auto* node = new VELDO_SkeletonNode();
    return engine::finishCreate(node, node->initWithBinary(skelFile, atlasFile, noTouch));
}

bool VELDO_SkeletonNode::initWithJson(const std::string& jsonFile, const std::string& atlasFile, bool noTouch) {
    return finishLoading(spine::SkeletonAnimation::createWithJsonFile(jsonFile, atlasFile, 1.0f), noTouch, jsonFile);
}

bool VELDO_SkeletonNode::initWithBinary(const std::string& skelFile, const std::string& atlasFile, bool noTouch) {
    return finishLoading(spine::SkeletonAnimation::createWithBinaryFile(skelFile, atlasFile, 1.0f), noTouch, skelFile);
}

bool VELDO_SkeletonNode::finishLoading(spine::SkeletonAnimation* skeleton, bool noTouch, const std::string& file) {
    m_noTouch = noTouch;
    if (!skeleton) {
        engine::logWarning("SKELETONNODE: no node for " + file + ": the skeleton or its atlas could not be loaded");
        return false;
    }
    m_skeleton = skeleton;
    return setup();
}

bool VELDO_SkeletonNode::setup() {
    if (!m_skeleton) return false;
    // Fading this node fades the skeleton.
    setCascadeOpacityEnabled(true);
    // This node's space is the skeleton's space.
    m_skeleton->setAnchorPoint(engine::Vec2::ZERO);
    m_skeleton->setPosition(0.f, 0.f);
    m_skeleton->setScale(1.0f);
    if (m_skeleton->getParent() != this) addChild(m_skeleton.get());
    return true;
}

// ---- life cycle ----

void VELDO_SkeletonNode::onEnter() {
    if (!m_noTouch) {
        // NOTE: the listener stays registered while the node is off the scene (the engine pauses it),
        // so a node that comes back keeps its one registration; the engine would refuse a second.
        if (!m_touchListener->isRegistered()) {
            getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
        }
        m_touchListener->setSwallowTouches(m_notPassThrough);
    }
    scheduleUpdate();   // subclasses with a per-frame step rely on it
    engine::Node::onEnter();
}

void VELDO_SkeletonNode::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
    // A paused listener hears nothing more of the touch it holds: let it go, or the node would
    // refuse every touch once it is back.
    releaseTouch();
}

void VELDO_SkeletonNode::releaseTouch() {
    m_isPressed = false;
    m_currTouchId = -1;
    m_lastTouch = nullptr;
}

void VELDO_SkeletonNode::removeSkeletonFromParentWithDelay() {
    scheduleOnce([this](float) { removeFromParent(); }, kRemoveDelaySeconds, kRemoveTimerKey);
}

// ---- touches ----

void VELDO_SkeletonNode::eventPressedInternal(engine::Touch*) {}
void VELDO_SkeletonNode::eventReleasedInternal(engine::Touch*) {}
void VELDO_SkeletonNode::eventCancelledInternal(engine::Touch*) {}

bool VELDO_SkeletonNode::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (m_currTouchId != -1 || !m_enabled || !skeletonContainsTouch(touch)) return false;
    // Selectors may remove this node from its parent; keep it alive until the handler is done.
    engine::RefPtr<VELDO_SkeletonNode> keep(this);
    m_lastTouch = touch;
    m_currTouchId = touch->getId();
    m_selectorPressed.call(this);
    eventPressedInternal(touch);
    m_isPressed = true;
    return true;
}

void VELDO_SkeletonNode::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touch->getId() != m_currTouchId) return;
    m_lastTouch = touch;
    if (!skeletonContainsTouch(touch)) m_isPressed = false;
}

void VELDO_SkeletonNode::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (touch->getId() != m_currTouchId) return;
    engine::RefPtr<VELDO_SkeletonNode> keep(this);
    if (skeletonContainsTouch(touch) || m_disableCheckTouchInside) m_selectorReleased.call(this);
    eventReleasedInternal(touch);
    releaseTouch();
}

void VELDO_SkeletonNode::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    if (touch->getId() != m_currTouchId) return;
    engine::RefPtr<VELDO_SkeletonNode> keep(this);
    m_selectorCancelled.call(this);
    eventCancelledInternal(touch);
    releaseTouch();
}

// ---- hit tests ----

bool VELDO_SkeletonNode::skeletonContainsTouch(const engine::Touch* touch) {
    // Only this node's own flag: a hidden ancestor does not hide the node from touches.
    if (!isVisible() || !m_skeleton || !touch) return false;
    const engine::Vec2 p = convertTouchToNodeSpace(touch);
    if (!m_checkSingleSlots) return m_skeleton->getBoundingBox().containsPoint(p);
    spine::Skeleton* skeleton = m_skeleton->getSkeleton();
    if (!skeleton) return false;
    for (const spine::Slot* slot : skeleton->getDrawOrder()) {
        if (slotContainsPoint(slot, p)) return true;
    }
    return false;
}

int VELDO_SkeletonNode::computeWorldPolygon(const spine::Slot& slot, int* allPoints) {
    const spine::Attachment* attachment = slot.getAttachment();
    if (!attachment) return -1;
    switch (attachment->getType()) {
    case spine::AttachmentType::Region: {
        const auto* region = static_cast<const spine::RegionAttachment*>(attachment);
        region->computeWorldVertices(slot.getBone(), m_scratchVertices.data(), 0, 2);
        *allPoints = spine::RegionAttachment::kCorners;
        return spine::RegionAttachment::kCorners;
    }
    case spine::AttachmentType::BoundingBox:
    case spine::AttachmentType::Mesh: {
        const auto* vertices = static_cast<const spine::VertexAttachment*>(attachment);
        const int length = vertices->getWorldVerticesLength();
        if (length < 0) return -1;
        // Size the buffer to the attachment: grows once for a large one, then is reused.
        if (m_scratchVertices.size() < static_cast<std::size_t>(length)) {
            m_scratchVertices.resize(static_cast<std::size_t>(length));
        }
        vertices->computeWorldVertices(slot, 0, static_cast<std::size_t>(length), m_scratchVertices.data(), 0, 2);
        *allPoints = length / 2;
        if (attachment->getType() == spine::AttachmentType::BoundingBox) return length / 2;
        // A mesh is tested by its outline, the first hull-length floats of its vertices.
        const int hull = std::min(static_cast<const spine::MeshAttachment*>(vertices)->getHullLength(), length);
        return hull / 2;
    }
    default:
        return -1;   // paths, points, clipping: nothing to touch
    }
}

bool VELDO_SkeletonNode::slotContainsPoint(const spine::Slot* slot, const engine::Vec2& point) {
    if (!slot) return false;
    int allPoints = 0;
    const int points = computeWorldPolygon(*slot, &allPoints);
    // Fewer than one point (a length below 2 floats) contains nothing.
    if (points < 1) return false;
    return windingContains(m_scratchVertices.data(), points, point.x, point.y);
}

engine::Rect VELDO_SkeletonNode::slotBoundingBox(const spine::Slot* slot) {
    if (!slot) return engine::Rect::ZERO;
    int allPoints = 0;
    if (computeWorldPolygon(*slot, &allPoints) < 0) return engine::Rect::ZERO;
    const engine::Vec2& position = getPosition();
    if (allPoints == 0) return {position.x, position.y, 0.f, 0.f};
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    float minX = FLT_MAX;
    float minY = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxY = -FLT_MAX;
    for (int i = 0; i < allPoints; ++i) {
        const float x = m_scratchVertices[2 * i] * scaleX;
        const float y = m_scratchVertices[2 * i + 1] * scaleY;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return {position.x + minX, position.y + minY, maxX - minX, maxY - minY};
}
