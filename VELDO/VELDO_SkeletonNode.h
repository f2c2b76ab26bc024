#pragma once

#include "Selector.h"

#include "EventListenerTouchOneByOne.h"
#include "Node.h"
#include "SkeletonAnimation.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class Event;
class Touch;
} // namespace engine

namespace spine {
class Slot;
} // namespace spine

/// A scene node owning one Spine skeleton as its only child, placed so that this node's space is the
/// skeleton's. It claims at most one touch at a time that falls inside the skeleton (its bounding box,
/// or its slots one by one) and reports press, release and cancel through selectors and virtual hooks;
/// `slotContainsPoint` tells the toys which named region was touched. Base of every kid, egg, title and
/// toy. Main thread only.
/// Usage: `auto* n = VELDO_SkeletonNode::createWithBinary("egg.skel", "egg.atlas"); if (n) layer->addChild(n);`
class VELDO_SkeletonNode : public engine::Node {
public:
    /// Floats of world vertices the node holds from the start: attachments up to 500 points test
    /// without allocating; a larger one grows the buffer once.
    static constexpr std::size_t kScratchFloats = 1000;
    static constexpr float kRemoveDelaySeconds = 1.0f;

    static VELDO_SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile);
    static VELDO_SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, bool noTouch);
    static VELDO_SkeletonNode* createWithBinary(const std::string& skelFile, const std::string& atlasFile);
    static VELDO_SkeletonNode* createWithBinary(const std::string& skelFile, const std::string& atlasFile,
                                                bool noTouch);
    ~VELDO_SkeletonNode() override;

    /// Load the skeleton into this node; false (logged) when the skeleton or its atlas cannot be read.
    /// No animation is started.
    [[nodiscard]] bool initWithJson(const std::string& jsonFile, const std::string& atlasFile, bool noTouch = false);
    [[nodiscard]] bool initWithBinary(const std::string& skelFile, const std::string& atlasFile, bool noTouch = false);
    /// The loaders' placing steps for a skeleton a subclass stored itself; false when there is none.
    [[nodiscard]] bool setup();

    [[nodiscard]] spine::SkeletonAnimation* getSkeleton() const { return m_skeleton.get(); }

    // Selector setters: (target, member function); a null target unsets. Targets are not retained.
    void setSelectorPressed(engine::Ref* target, SelectorFunction function) { m_selectorPressed.set(target, function); }
    void setSelectorReleased(engine::Ref* target, SelectorFunction function) { m_selectorReleased.set(target, function); }
    void setSelectorCancelled(engine::Ref* target, SelectorFunction function) {
        m_selectorCancelled.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorPressed(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorPressed(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorReleased(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorReleased(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorCancelled(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorCancelled(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// Whether a touch falls inside the visible node: in the skeleton's bounding box, or with
    /// `checkSingleSlots` in one of its slots.
    [[nodiscard]] bool skeletonContainsTouch(const engine::Touch* touch);
    /// Non-zero winding test of a point (this node's space) against the slot's attachment: regions,
    /// bounding boxes and mesh hulls; no attachment or any other kind never contains a point.
    /// Cross products under 1 in size count as 0, so a point closer than 1 / L to an edge of length L
    /// that its rightward ray crosses is not counted for that edge. Allocates nothing for attachments
    /// up to 500 points.
    [[nodiscard]] bool slotContainsPoint(const spine::Slot* slot, const engine::Vec2& point);
    /// The box around the slot attachment's world vertices scaled by this node's scale and moved by its
    /// position; (0, 0, 0, 0) without a region, bounding box or mesh.
    [[nodiscard]] engine::Rect slotBoundingBox(const spine::Slot* slot);
    /// Removes this node from its parent one second from now.
    void removeSkeletonFromParentWithDelay();

    void onEnter() override;
    void onExit() override;

    // Hooks for subclasses, empty here: run after the matching selector.
    virtual void eventPressedInternal(engine::Touch* touch);
    virtual void eventReleasedInternal(engine::Touch* touch);
    virtual void eventCancelledInternal(engine::Touch* touch);

    // The listener's handlers; subclasses may override them and call these.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Plain properties: each accessor reads or writes its field only.
    [[nodiscard]] virtual bool getIsPressed() const { return m_isPressed; }
    virtual void setIsPressed(bool pressed) { m_isPressed = pressed; }
    [[nodiscard]] virtual bool getEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Read when the listener registers (on entering the scene).
    [[nodiscard]] virtual bool getNotPassThrough() const { return m_notPassThrough; }
    virtual void setNotPassThrough(bool notPassThrough) { m_notPassThrough = notPassThrough; }
    [[nodiscard]] virtual bool getCheckSingleSlots() const { return m_checkSingleSlots; }
    virtual void setCheckSingleSlots(bool check) { m_checkSingleSlots = check; }
    [[nodiscard]] virtual bool getDisableCheckTouchInside() const { return m_disableCheckTouchInside; }
    virtual void setDisableCheckTouchInside(bool disable) { m_disableCheckTouchInside = disable; }
    [[nodiscard]] virtual int getCurrTouchId() const { return m_currTouchId; }
    /// The claimed touch as last seen; null when none is claimed.
    [[nodiscard]] virtual engine::Touch* getLastTouch() const { return m_lastTouch; }

    [[nodiscard]] engine::EventListenerTouchOneByOne* getTouchListener() const { return m_touchListener.get(); }

protected:
    VELDO_SkeletonNode();

    /// Stores a skeleton a subclass made itself; `setup()` then places it.
    void storeSkeleton(spine::SkeletonAnimation* skeleton) { m_skeleton = skeleton; }

private:
    [[nodiscard]] bool finishLoading(spine::SkeletonAnimation* skeleton, bool noTouch, const std::string& file);
    void releaseTouch();
    /// World vertices of the slot's attachment into the scratch buffer; the number of points of the
    /// polygon to test (the hull for a mesh), and in `allPoints` every vertex; -1 for unsupported kinds.
    [[nodiscard]] int computeWorldPolygon(const spine::Slot& slot, int* allPoints);

    std::vector<float> m_scratchVertices;   // x, y pairs; shared by every slot test of this node
    bool m_noTouch = false;
    engine::RefPtr<spine::SkeletonAnimation> m_skeleton;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_touchListener;
    Selector m_selectorPressed;
    Selector m_selectorReleased;
    Selector m_selectorCancelled;
    bool m_isPressed = false;
    bool m_enabled = true;
    bool m_notPassThrough = false;
    bool m_checkSingleSlots = false;
    bool m_disableCheckTouchInside = false;
    int m_currTouchId = -1;
    engine::Touch* m_lastTouch = nullptr;   // not owned: the dispatcher keeps it for the gesture
};
