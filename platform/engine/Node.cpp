#include "Node.h"

#include "Action.h"
#include "ActionManager.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "Log.h"
#include "Prefetch.h"
#include "Touch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {
std::uint64_t g_nextOrderOfArrival = 0;

// Removing all children iterates over a retained copy: each removal changes the list.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

// How far ahead of the child it is at a life-cycle pass asks for memory, in children: the node
// itself first, then (once it has arrived) the records it points to. Far enough for the memory to
// arrive, near enough for it to stay.
constexpr std::size_t kNodeAhead = 8;
constexpr std::size_t kRecordsAhead = 4;
// The first children of the next sibling: its pass starts with them, before this loop's prefetches
// would reach them.
constexpr std::size_t kNextSiblingsChildren = kNodeAhead;

// The pool puts a node on a line boundary; what the passes read is in its first two lines, the tree
// (links and children) in the first.
template <bool bothLines>
void prefetchNode(const Node* node) {
    const auto* bytes = reinterpret_cast<const char*>(node);
    detail::prefetch(bytes);
    if constexpr (bothLines) detail::prefetch(bytes + 64);
}

uint8_t scaleByte(uint8_t value, uint8_t factor) {
    return static_cast<uint8_t>((static_cast<unsigned>(value) * factor + 127u) / 255u);
}
} // namespace

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() = default;

bool Node::init() { return true; }

template <Node::Reach reach>
void Node::prefetchAhead(const std::vector<Node*>& list, std::size_t i) {
    constexpr bool bothLines = reach != Reach::Tree;
    const std::size_t n = list.size();
    if (i + kNodeAhead < n) prefetchNode<bothLines>(list[i + kNodeAhead]);
    if constexpr (reach == Reach::Records) {
        if (i + kRecordsAhead < n) list[i + kRecordsAhead]->prefetchForPass();
    }
    if (i + 2 < n) {
        // The sibling after next: its children's list, read when the next one is reached.
        const std::vector<Node*>& later = list[i + 2]->m_children;
        if (!later.empty()) detail::prefetch(later.data());
    }
    if (i + 1 < n) {
        const std::vector<Node*>& next = list[i + 1]->m_children;
        const std::size_t count = std::min(next.size(), kNextSiblingsChildren);
        for (std::size_t k = 0; k < count; ++k) prefetchNode<bothLines>(next[k]);
    }
}

// A pass over one node's children in progress. The children are read in place; the first change to
// them (a callback adding, removing or re-ordering a child) copies them here first, retained, and
// the pass goes on over the copy, as it was when the pass began.
struct Node::ChildPass {
    explicit ChildPass(Node& parent) : parent(parent), outer(s_innermostPass) {
        // The node may lose its last owner in a callback; it stays until its pass is done.
        parent.retain();
        ++parent.m_passes;
        s_innermostPass = this;
    }
    ~ChildPass() {
        s_innermostPass = outer;
        --parent.m_passes;
        for (Node* child : held) child->release();
        parent.release();
    }
    ChildPass(const ChildPass&) = delete;
    ChildPass& operator=(const ChildPass&) = delete;

    Node& parent;
    ChildPass* outer;
    std::vector<Node*> held;
    bool holding = false;
};

void Node::holdChildrenForPasses() const {
    for (ChildPass* pass = s_innermostPass; pass; pass = pass->outer) {
        if (&pass->parent != this || pass->holding) continue;
        pass->held.assign(m_children.begin() + static_cast<std::ptrdiff_t>(m_removedHead), m_children.end());
        for (Node* child : pass->held) child->retain();
        pass->holding = true;
    }
}

template <Node::Reach reach, class Fn>
void Node::forEachChildInPass(Fn&& fn) {
    if (m_children.empty()) return; // a leaf: no more of it is read
    const std::vector<Node*>& live = children();
    if (live.empty()) return;
    ChildPass pass(*this);
    for (std::size_t i = 0;; ++i) {
        const std::vector<Node*>& list = pass.holding ? pass.held : live;
        if (i >= list.size()) break;
        prefetchAhead<reach>(list, i);
        Node* child = list[i];
        if (child->m_parent == this) fn(*child);
    }
}

Node::~Node() {
    Director* director = Director::getInstance();
    if (m_actionElement) director->getActionManager()->forgetTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    if (m_firstListener) EventDispatcher::forgetNode(this);
    assert(m_passes == 0);
    const std::vector<Node*>& list = children();
    for (std::size_t i = 0; i < list.size(); ++i) {
        prefetchAhead<Reach::Node>(list, i);
        list[i]->m_parent = nullptr;
        list[i]->release();
    }
    ++s_sceneGraphRevision; // a new node may take this address
}

// ---- transform ----

void Node::setPosition(const Vec2& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    m_scaleY = scaleY;
    markTransformDirty();
}

float Node::getScale() const { return m_scaleX; }

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    m_skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    m_skewY = degrees;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
    // Clockwise-positive degrees in a y-up space: the mathematical angle is the negative.
    const float radians = -m_rotation * kDegToRad;
    const float cosR = std::cos(radians), sinR = std::sin(radians);
    AffineTransform rotateScale{cosR * m_scaleX, sinR * m_scaleX, -sinR * m_scaleY, cosR * m_scaleY, 0.f, 0.f};
    AffineTransform t = rotateScale;
    if (m_skewX != 0.f || m_skewY != 0.f) {
        AffineTransform skew{1.f, std::tan(m_skewY * kDegToRad), std::tan(m_skewX * kDegToRad), 1.f, 0.f, 0.f};
        t = skew.concat(rotateScale);
    }
    // Scale, rotation and skew act around the anchor; the anchor sits at the position, unless the
    // node is placed by its bottom-left corner.
    const Vec2 anchor = getAnchorPointInPoints();
    const Vec2 movedAnchor = t.apply(anchor) - Vec2{t.tx, t.ty};
    const Vec2 placedAnchor = m_ignoreAnchorPointForPosition ? m_position + anchor : m_position;
    t.tx = placedAnchor.x - movedAnchor.x;
    t.ty = placedAnchor.y - movedAnchor.y;
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    const AffineTransform world = getNodeToWorldTransform();
    const float det = world.a * world.d - world.b * world.c;
    const AffineTransform inverse = world.invert();
    const bool finite = std::isfinite(inverse.a) && std::isfinite(inverse.b) && std::isfinite(inverse.c) &&
                        std::isfinite(inverse.d) && std::isfinite(inverse.tx) && std::isfinite(inverse.ty);
    if (det == 0.f || !finite) {
        // NOTE: a node at scale 0 has no inverse; sending every point far away keeps hit tests "outside".
        constexpr float kFar = -std::numeric_limits<float>::max();
        return {0.f, 0.f, 0.f, 0.f, kFar, kFar};
    }
    return inverse;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect{0.f, 0.f, m_contentSize.width, m_contentSize.height});
}

// ---- opacity and colour ----

uint8_t Node::parentDisplayedOpacity() const {
    return m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : uint8_t{255};
}

Color3B Node::parentDisplayedColor() const {
    return m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::WHITE;
}

void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::setColor(const Color3B& color) {
    m_color = color;
    updateDisplayedColor(parentDisplayedColor());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = scaleByte(m_opacity, parentOpacity);
    if (!m_cascadeOpacity) return;
    for (Node* child : children()) child->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = {scaleByte(m_color.r, parentColor.r), scaleByte(m_color.g, parentColor.g),
                        scaleByte(m_color.b, parentColor.b)};
    if (!m_cascadeColor) return;
    for (Node* child : children()) child->updateDisplayedColor(m_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    m_cascadeOpacity = enabled;
    for (Node* child : children()) child->updateDisplayedOpacity(enabled ? m_displayedOpacity : uint8_t{255});
}

void Node::setCascadeColorEnabled(bool enabled) {
    m_cascadeColor = enabled;
    for (Node* child : children()) child->updateDisplayedColor(enabled ? m_displayedColor : Color3B::WHITE);
}

// ---- children ----

void Node::setLocalZOrder(int z) {
    if (!m_parent) {
        m_localZOrder = z;
        return;
    }
    // A re-ordered node arrives anew: it goes on top of the siblings that share its new z.
    auto& siblings = m_parent->children();
    m_parent->beforeChildrenChange();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    m_parent->insertChild(this, z);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++g_nextOrderOfArrival;
    // The newest arrival goes after every sibling of the same or lower z.
    auto& list = children();
    beforeChildrenChange();
    auto at = std::upper_bound(list.begin(), list.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->m_localZOrder; });
    list.insert(at, child);
    ++s_sceneGraphRevision;
}

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this) {
        logWarning("NODE: addChild given no child, or the node itself");
        return;
    }
    if (child->m_parent) {
        logWarning("NODE: addChild given a child that already has a parent");
        assert(false && "child already has a parent");
        return;
    }
    child->retain();
    insertChild(child, localZOrder);
    child->m_parent = this;
    child->markTransformDirty();
    child->updateDisplayedOpacity(parentOpacityForChildren());
    child->updateDisplayedColor(parentColorForChildren());
    if (m_running) {
        child->onEnter();
        if (m_enterTransitionFinished && child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

uint8_t Node::parentOpacityForChildren() const { return m_cascadeOpacity ? m_displayedOpacity : uint8_t{255}; }

Color3B Node::parentColorForChildren() const { return m_cascadeColor ? m_displayedColor : Color3B::WHITE; }

void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child);
    // NOTE: the exit callbacks run while the parent is still set; overrides hand things back to it.
    if (m_running && child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    if (child->m_parent != this) return; // a callback removed it already
    beforeChildrenChange();
    if (m_removedHead < m_children.size() && m_children[m_removedHead] == child) {
        // The first child, as when all are removed: it leaves by moving the head, in O(1).
        ++m_removedHead;
    } else {
        auto& list = children();
        list.erase(std::find(list.begin(), list.end(), child));
    }
    ++s_sceneGraphRevision;
    child->m_parent = nullptr;
    child->markTransformDirty();
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        logWarning("NODE: removeChildByTag found no child with tag " + std::to_string(tag));
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<Node>& child : snapshot(children())) {
        if (child->m_parent == this) detachChild(child.get(), cleanup);
    }
    dropRemovedHead();
}

void Node::prefetchForPass() const {
    if (m_actionElement) detail::prefetch(m_actionElement);
    if (m_schedulerState) detail::prefetch(m_schedulerState);
    if (m_firstListener) detail::prefetch(m_firstListener);
}

void Node::dropRemovedHead() const {
    beforeChildrenChange();
    m_children.erase(m_children.begin(), m_children.begin() + static_cast<std::ptrdiff_t>(m_removedHead));
    m_removedHead = 0;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren()) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

// ---- life cycle ----

void Node::onEnter() {
    m_running = true;
    ++s_sceneGraphRevision;
    m_enterTransitionFinished = false;
    resume();
    forEachChildInPass<Reach::Records>([](Node& child) {
        if (!child.m_running) child.onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    m_enterTransitionFinished = true;
    forEachChildInPass<Reach::Tree>([](Node& child) { child.onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildInPass<Reach::Tree>([](Node& child) { child.onExitTransitionDidStart(); });
}

void Node::onExit() {
    // As pause(), except that a node without timers leaves no paused entry behind: it is about to
    // stop running, and what it schedules while not running starts paused anyway. A facility that
    // keeps nothing of this node is not asked (most nodes of a big scene have few of the three).
    if (m_schedulerState || m_actionElement || m_firstListener) {
        Director* director = Director::getInstance();
        if (m_schedulerState) director->getScheduler()->pauseTargetIfScheduled(this);
        if (m_actionElement) director->getActionManager()->pauseTarget(this);
        if (m_firstListener) director->getEventDispatcher()->pauseEventListenersForTarget(this);
    }
    m_running = false;
    ++s_sceneGraphRevision;
    m_enterTransitionFinished = false;
    forEachChildInPass<Reach::Records>([](Node& child) {
        if (child.m_running) child.onExit();
    });
}

void Node::cleanup() {
    if (m_actionElement) stopAllActions();
    unscheduleAllCallbacks();
    if (m_firstListener) getEventDispatcher()->removeEventListenersForTarget(this);
    forEachChildInPass<Reach::Records>([](Node& child) { child.cleanup(); });
}

// ---- drawing ----

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!m_visible) return;
    const AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    const std::vector<Node*>& list = children();
    std::size_t i = 0;
    for (; i < list.size() && list[i]->m_localZOrder < 0; ++i) list[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < list.size(); ++i) list[i]->visit(renderer, world);
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("NODE: runAction given no action");
        return nullptr;
    }
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- scheduling ----

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The scheduler holds the node for the length of each call: an update may remove and release it.
    getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !m_running);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    getScheduler()->schedule(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { getScheduler()->unschedule(selector, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return getScheduler()->isScheduled(selector, this); }

void Node::schedule(const Scheduler::Callback& callback, const std::string& key) {
    schedule(callback, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) return;
    getScheduler()->schedule(callback, this, interval, repeat, delay, !m_running, key);
}

void Node::scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key) {
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

} // namespace engine
