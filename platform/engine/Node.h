#pragma once

#include "ActionManager.h"
#include "PoolAllocated.h"
#include "Ref.h"
#include "Scheduler.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Action;
class EventDispatcher;
class EventListener;
class Renderer;
class Touch;

/// A scene-graph node: transform, colour, children in draw order, life cycle, actions and timers.
/// Main thread only. Created with `create()` (autoreleased); a parent retains its children.
/// Node space has its origin at the bottom-left of the content box, whatever the anchor.
/// Usage: `auto* n = Node::create(); n->setPosition(10, 20); parent->addChild(n, 1);`
class Node : public Ref, public detail::PoolAllocated {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // Transform.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    [[nodiscard]] const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2{x, m_position.y}); }
    void setPositionY(float y) { setPosition(Vec2{m_position.x, y}); }
    [[nodiscard]] float getPositionX() const { return m_position.x; }
    [[nodiscard]] float getPositionY() const { return m_position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);           ///< a fraction of the content size
    [[nodiscard]] const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    [[nodiscard]] const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);                        ///< both axes
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    [[nodiscard]] float getScale() const;                      ///< the x scale (meaningful when both are equal)
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);                   ///< clockwise positive
    [[nodiscard]] float getRotation() const { return m_rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    [[nodiscard]] float getSkewX() const { return m_skewX; }
    [[nodiscard]] float getSkewY() const { return m_skewY; }
    /// Layers and scenes are placed by their bottom-left corner: the anchor then only centres scale and rotation.
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    // Visibility, opacity, colour. Cascading is off by default: a child then ignores its parent's values.
    virtual void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool isVisible() const { return m_visible; }   ///< this node's own flag only
    virtual void setOpacity(uint8_t opacity);
    [[nodiscard]] uint8_t getOpacity() const { return m_opacity; }
    [[nodiscard]] uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setColor(const Color3B& color);
    [[nodiscard]] const Color3B& getColor() const { return m_color; }
    [[nodiscard]] const Color3B& getDisplayedColor() const { return m_displayedColor; }
    void setCascadeOpacityEnabled(bool enabled);
    [[nodiscard]] bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    [[nodiscard]] bool isCascadeColorEnabled() const { return m_cascadeColor; }
    /// Recomputes the displayed values from the parent's; overrides (sprites) refresh what they draw.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Identity.
    virtual void setLocalZOrder(int z);                        ///< re-sorts this node among its siblings
    [[nodiscard]] int getLocalZOrder() const { return m_localZOrder; }
    [[nodiscard]] std::uint64_t getOrderOfArrival() const { return m_orderOfArrival; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }        ///< not owned
    [[nodiscard]] void* getUserData() const { return m_userData; }

    // Children. Adding to a running node enters the child at once, inside the call.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    /// Exit callbacks run while the child's parent is still set; clean-up stops the subtree's
    /// actions, timers and listeners. Without clean-up they stay, paused, until the node enters again.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    [[nodiscard]] Node* getChildByTag(int tag) const;          ///< the first in draw order
    [[nodiscard]] Node* getChildByName(const std::string& name) const;
    /// Draw order: local z, then order of arrival. Do not keep the reference across changes.
    [[nodiscard]] const std::vector<Node*>& getChildren() const {
        if (m_removedHead) dropRemovedHead();
        return m_children;
    }
    [[nodiscard]] std::size_t getChildrenCount() const { return m_children.size() - m_removedHead; }
    /// Moves on every change to any node's children or their order (added, removed, re-ordered,
    /// destroyed) and whenever a node starts or stops running: what the touch dispatch checks
    /// before it trusts the ranking and the running state it saw last.
    [[nodiscard]] static std::uint64_t getSceneGraphRevision() { return s_sceneGraphRevision; }
    [[nodiscard]] Node* getParent() const { return m_parent; }
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Life cycle; overrides call the base. Each recurses over the subtree.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();                                     ///< stops actions, timers, listeners of the subtree

    // Space.
    [[nodiscard]] const AffineTransform& getNodeToParentTransform() const;
    [[nodiscard]] AffineTransform getParentToNodeTransform() const;
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    /// A node that cannot be inverted (scale 0) maps every point far outside any content box.
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;   ///< relative to the anchor
    [[nodiscard]] Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;     ///< the touch's location
    [[nodiscard]] Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    /// The content box (0, 0, width, height) under the node-to-parent transform; children not included.
    [[nodiscard]] virtual Rect getBoundingBox() const;

    // Drawing, filled in by the renderer. `visit` skips invisible nodes; children with z < 0
    // draw first, then this node, then the rest, in draw order.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);

    // Actions. On a node that is not running they wait until it enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // Per-frame update and timers. On a node that is not running they wait until it enters.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);             ///< lower runs first
    void unscheduleUpdate();
    virtual void update(float dt);

    /// A repeating timer on a member function; first call after `delay` (or one interval), then every
    /// interval. `repeat` counts the calls after the first. Scheduling it again updates it in place.
    void schedule(SEL_SCHEDULE selector, float interval = 0.f, unsigned repeat = Scheduler::REPEAT_FOREVER,
                  float delay = 0.f);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    [[nodiscard]] bool isScheduled(SEL_SCHEDULE selector) const;
    template <class T>
        requires std::is_base_of_v<Ref, T>
    void schedule(void (T::*selector)(float), float interval = 0.f, unsigned repeat = Scheduler::REPEAT_FOREVER,
                  float delay = 0.f) {
        schedule(static_cast<SEL_SCHEDULE>(selector), interval, repeat, delay);
    }
    template <class T>
        requires std::is_base_of_v<Ref, T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleOnce(static_cast<SEL_SCHEDULE>(selector), delay);
    }
    template <class T>
        requires std::is_base_of_v<Ref, T>
    void unschedule(void (T::*selector)(float)) {
        unschedule(static_cast<SEL_SCHEDULE>(selector));
    }
    template <class T>
        requires std::is_base_of_v<Ref, T>
    [[nodiscard]] bool isScheduled(void (T::*selector)(float)) const {
        return isScheduled(static_cast<SEL_SCHEDULE>(selector));
    }

    /// The same timers keyed by a name.
    void schedule(const Scheduler::Callback& callback, const std::string& key);
    void schedule(const Scheduler::Callback& callback, float interval, const std::string& key);
    void schedule(const Scheduler::Callback& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();                             ///< timers and the per-frame update

    /// Pauses or resumes this node's actions, timers and listeners (not its children's).
    void pause();
    void resume();

    [[nodiscard]] Scheduler* getScheduler() const;
    [[nodiscard]] EventDispatcher* getEventDispatcher() const;

protected:
    Node();

private:
    // They keep their records of this node on it, so nothing about a node is looked up.
    friend class ActionManager;
    friend class EventDispatcher;
    friend class Scheduler;

    void insertChild(Node* child, int localZOrder);
    std::vector<Node*>& children() {
        if (m_removedHead) dropRemovedHead();
        return m_children;
    }
    void dropRemovedHead() const;
    /// Asks the caches for the records this node keeps elsewhere (actions, timers, listeners); a
    /// pass calls it a few children ahead of the one it is at, once the node itself has arrived.
    void prefetchForPass() const;
    /// What a pass reads of each node: the tree (the first cache line: the links and the children),
    /// the whole of what a node's own passes read (its first two lines), or that and the records it
    /// keeps elsewhere.
    enum class Reach : std::uint8_t { Tree, Node, Records };
    /// What a pass at `list[i]` asks the caches for: the nodes further on, their records, and the
    /// first children of the next sibling, whose own pass starts next.
    template <Reach reach>
    static void prefetchAhead(const std::vector<Node*>& list, std::size_t i);
    /// A life-cycle pass: `fn` on each child in draw order that is still a child when its turn
    /// comes. Children a callback adds are not visited; children it removes are not visited again.
    /// The children are copied (and retained) only if a callback changes them.
    template <Reach reach, class Fn>
    void forEachChildInPass(Fn&& fn);
    /// Called before every change to m_children: the passes in progress over them copy them first.
    void beforeChildrenChange() const {
        if (m_passes) holdChildrenForPasses();
    }
    void holdChildrenForPasses() const;
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty() { m_transformDirty = true; }
    [[nodiscard]] uint8_t parentDisplayedOpacity() const;      // what this node inherits
    [[nodiscard]] Color3B parentDisplayedColor() const;
    [[nodiscard]] uint8_t parentOpacityForChildren() const;    // what this node hands down
    [[nodiscard]] Color3B parentColorForChildren() const;

    struct ChildPass;

    // NOTE: what exit, clean-up and destruction read comes first, next to the reference count, in
    // the node's first two cache lines (the pool lines a node up), so tearing down a big scene reads
    // two lines of each node, which the passes ask for ahead.
    mutable std::uint16_t m_passes = 0;                        // passes over the children in progress
    bool m_running = false;
    bool m_enterTransitionFinished = false;                    // a child added now gets the callback too
    Node* m_parent = nullptr;                                  // not retained: the parent outlives its children
    // Retained, kept in draw order. The first m_removedHead entries are children already removed
    // (removing all children takes them from the front one by one); every read drops them first.
    mutable std::vector<Node*> m_children;
    mutable std::size_t m_removedHead = 0;
    ActionManager::Element* m_actionElement = nullptr;         // this node's actions, kept by the manager
    Scheduler::TargetState* m_schedulerState = nullptr;        // its timers, update and pause flag
    EventListener* m_firstListener = nullptr;                  // its scene-graph listeners, any dispatcher,
    EventListener* m_lastListener = nullptr;                   // listed through them in order of registration
    bool m_visible = true;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    Color3B m_color;
    Color3B m_displayedColor;
    int m_localZOrder = 0;
    std::string m_name;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    float m_skewX = 0.f;
    float m_skewY = 0.f;
    bool m_ignoreAnchorPointForPosition = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;

    std::uint64_t m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    void* m_userData = nullptr;

    static inline std::uint64_t s_sceneGraphRevision = 0;
    static inline ChildPass* s_innermostPass = nullptr;        // main thread only, as the whole tree
};

} // namespace engine
