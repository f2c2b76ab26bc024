/*
 * Lays items out in a row or column inside a scroll view and sorts finger input into taps, holds
 * and drags. loadObjects wires each item's selectors to the picker, scales and centres it, and
 * sums the length that gives the content size and first offset. During a touch the item callbacks
 * and the onTouch methods share m_currentItem and m_touchExit. An item's press must arrive before
 * the picker's onTouchBegan, which reads the current item, and its release before onTouchEnded,
 * which clears it. Offset changes drive the scroll sound.
 */
#include "VELDO_ScrollViewLayer.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_ScrollTouchObject.h"

#include "EventDispatcher.h"
#include "Log.h"
#include "Touch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kDefaultPercBordo = 0.3f;
constexpr float kSpacingShare = 0.04f;       // of the view length along the axis
constexpr float kSpacingShareBoth = 0.065f;  // of the larger side, for a picker that scrolls both ways
constexpr float kHoldRadiusBoth = 3.f;

// The box of a node and its whole subtree, in the node's own space.
engine::Rect subtreeBox(const engine::Node* node) {
    // The node's own scale is not included, only those of its descendants. A 100 x 100 item with
    // an unscaled 20 x 20 badge centred on its top right corner gives a box of 110 x 110.
    const engine::Size& size = node->getContentSize();
    engine::Rect box(0.f, 0.f, size.width, size.height);
    for (const engine::Node* child : node->getChildren()) {
        box = box.unionWithRect(child->getNodeToParentTransform().apply(subtreeBox(child)));
    }
    return box;
}

} // namespace

VELDO_ScrollViewLayer* VELDO_ScrollViewLayer::create(const engine::Rect& rect, Direction direction) {
    auto* picker = new VELDO_ScrollViewLayer();
    return engine::finishCreate(picker, picker->initWithRect(rect, direction));
}

VELDO_ScrollViewLayer::~VELDO_ScrollViewLayer() {
    // The listener is bound to this object, so it must leave the dispatcher before the object is
    // gone.
    if (m_prioListener) getEventDispatcher()->removeEventListener(m_prioListener.get());
    cleanScroll();
}

bool VELDO_ScrollViewLayer::initWithRect(const engine::Rect& rect, Direction direction) {
    if (!initWithViewSize(rect.size)) return false;
    // Only the size shapes the view; the origin is kept for getViewRect and does not position the
    // picker.
    m_viewRect = rect;
    setDirection(direction);
    setDelegate(this);
    setContentSize(rect.size);
    return true;
}

// ---- layout ----

void VELDO_ScrollViewLayer::resetScroll() {
    m_currentItem = nullptr;
    // centraImmagine adds to this length, so without the reset a new layout would start where the
    // old one ended.
    m_contentLength = 0.f;
}

void VELDO_ScrollViewLayer::cleanScroll() {
    for (const engine::RefPtr<VELDO_ScrollTouchObject>& item : m_images) {
        // loadObjects keeps null entries in the list, so that the indexes of selectObject match
        // the caller's vector.
        if (!item) continue;
        // Items may outlive the picker (their owner holds them): leave no selector pointing here.
        item->setSelectorPressed(nullptr, nullptr);
        item->setSelectorHold(nullptr, nullptr);
        item->setSelectorRelease(nullptr, nullptr);
        // An item loaded again gets a new overlay, so the old one must not stay on it.
        item->removeChildByTag(kGateOverlayTag);
        item->removeFromParentAndCleanup(true);
    }
    // This drops the picker's references and may free items, so the raw m_currentItem pointer must
    // not outlive it.
    m_images.clear();
    m_currentItem = nullptr;
}

void VELDO_ScrollViewLayer::impostaDistanza() {
    // -1 means not set yet. A spacing from setDistanza or an earlier load is kept; otherwise a
    // horizontal view 1000 wide gets 40.
    if (m_distanza != -1.f) return;
    const engine::Size& view = getViewSize();
    if (isHorizontal()) {
        m_distanza = kSpacingShare * view.width;
    } else if (isVertical()) {
        m_distanza = kSpacingShare * view.height;
    } else {
        m_distanza = kSpacingShareBoth * std::max(view.width, view.height);
    }
}

float VELDO_ScrollViewLayer::leadingMargin() const {
    // The margin is a share of the view: the default 0.1 of a width of 1000 gives 100. A picker
    // that scrolls both ways has none.
    if (isHorizontal()) return m_margin * getViewSize().width;
    if (isVertical()) return m_margin * getViewSize().height;
    return 0.f;
}

float VELDO_ScrollViewLayer::viewLength() const {
    const engine::Size& view = getViewSize();
    if (isHorizontal()) return view.width;
    if (isVertical()) return view.height;
    return std::max(view.width, view.height);
}

void VELDO_ScrollViewLayer::scalaImmagine(VELDO_ScrollTouchObject* item) {
    if (!item) return;
    const engine::Size size = subtreeBox(item).size;
    m_lastItemSize = size;
    if (m_percBordo == -1.f) m_percBordo = kDefaultPercBordo;
    if (size.width <= 0.f || size.height <= 0.f) {
        engine::logWarning("VELDO_ScrollViewLayer: an item without size is left unscaled");
        return;
    }
    const engine::Size& view = getViewSize();
    float scale;
    if (isVertical()) {
        // The item first fits the width less the border share: in a view 200 wide, a share of 0.3
        // leaves 140, so an item 100 wide gets scale 1.4.
        scale = (view.width - view.width * m_percBordo) / size.width;
        if (m_numeroOggetti > 0 && view.height / m_numeroOggetti < size.height) {
            scale *= (view.height / m_numeroOggetti) / size.height;
        }
        // This cap, used for vertical pickers only, limits the height to a share of the view's
        // width. Its factor multiplies those before it, and a share of 0 turns it off.
        if (m_percObjMaxHeight > 0.f && view.width * m_percObjMaxHeight < size.height) {
            scale *= view.width * m_percObjMaxHeight / size.height;
        }
    } else {
        // Pickers that scroll both ways take this branch too and are fitted by height.
        scale = (view.height - view.height * m_percBordo) / size.height;
        // The test and the factor use the unscaled width. With 10 objects in a 1000 x 100 view, a
        // 200 x 100 item starts at 0.7, is halved because 100 < 200, and ends at 0.35, 70 wide.
        if (m_numeroOggetti > 0 && view.width / m_numeroOggetti < size.width) {
            scale *= (view.width / m_numeroOggetti) / size.width;
        }
    }
    item->setScale(scale);
}

void VELDO_ScrollViewLayer::centraImmagine(VELDO_ScrollTouchObject* item) {
    if (!item) return;
    // The box leaves out the item's own scale, which is multiplied in next, so scalaImmagine must
    // have run before.
    const engine::Rect box = subtreeBox(item);
    const engine::Size scaled{box.size.width * item->getScaleX(), box.size.height * item->getScaleY()};
    m_lastItemSize = scaled;
    // The anchor goes to the middle of the box with the children (badges may stick out of the item).
    const engine::Size& own = item->getContentSize();
    if (own.width > 0.f && own.height > 0.f) item->setAnchorPoint({box.getMidX() / own.width, box.getMidY() / own.height});
    const engine::Size& view = getViewSize();
    if (isVertical()) {
        item->setPosition(view.width * 0.5f, m_contentLength + scaled.height * 0.5f);
        m_contentLength += scaled.height + m_distanza;
    } else {
        // m_contentLength is the item's near edge. With 100 laid out, an item 70 wide and a
        // spacing of 40, the centre lands at 135 and the next item starts at 210.
        item->setPosition(m_contentLength + scaled.width * 0.5f, view.height * 0.5f);
        m_contentLength += scaled.width + m_distanza;
    }
}

void VELDO_ScrollViewLayer::aggiornaContentSize(float length) {
    const engine::Size& view = getViewSize();
    setContentSize(isVertical() ? engine::Size{view.width, length} : engine::Size{length, view.height});
}

void VELDO_ScrollViewLayer::impostaOffset() {
    const engine::Vec2 offset = getContentOffset();
    // A column 500 long in a view 200 high gets y = -300, which brings the two top edges together;
    // a row starts at x = 0.
    if (isVertical()) {
        // The top of the content (the last item) shows first.
        setContentOffset({offset.x, getViewSize().height - m_contentLength});
    } else {
        setContentOffset({0.f, offset.y});
    }
}

void VELDO_ScrollViewLayer::impostaDeltaSound() {
    // The distance is worked out once and then kept for later loads. It needs a scaled first item
    // and a set spacing: a width of 70 and a spacing of 40 give 110.
    if (m_deltaSound != -1.f || m_images.empty() || !m_images.front()) return;
    const engine::Rect box = m_images.front()->getBoundingBox();
    m_deltaSound = (isVertical() ? box.size.height : box.size.width) + m_distanza;
}

void VELDO_ScrollViewLayer::loadObjects(const std::vector<VELDO_ScrollTouchObject*>& items) {
    // Held before the old items go: the same items may come again.
    Items incoming(items.begin(), items.end());
    resetScroll();
    // Cleaning must come before the wiring below, or an item in both the old and new lists would
    // lose its new selectors.
    cleanScroll();
    impostaDistanza();
    const float margin = leadingMargin();
    m_contentLength += margin;
    m_images = std::move(incoming);
    bool laidOut = false;
    for (const engine::RefPtr<VELDO_ScrollTouchObject>& holder : m_images) {
        VELDO_ScrollTouchObject* item = holder.get();
        if (!item) continue;
        item->setSelectorPressed(this, &VELDO_ScrollViewLayer::pressedButton);
        item->setSelectorHold(this, &VELDO_ScrollViewLayer::holdButton, kHoldSeconds);
        item->setSelectorRelease(this, &VELDO_ScrollViewLayer::releaseButton);
        // Scaling comes first because centring reads the item's scale to work out the space it
        // takes.
        scalaImmagine(item);
        centraImmagine(item);
        // Items of the previous load lost their parent in cleanScroll; this detaches one that
        // comes from another parent or stands twice in the list.
        if (item->getParent()) item->removeFromParentAndCleanup(false);
        addChild(item, kItemZOrder);
        if (item->getKidsControlEnabled()) {
            VELDO_KidsControlButton2* overlay = VELDO_KidsControlButton2::create(kGateOverlayImage);
            if (overlay) {
                overlay->setAnchorPoint(engine::Vec2::ZERO);
                // The overlay takes the item's own unscaled size, because as a child it is scaled
                // along with the item.
                overlay->setContentSize(item->getContentSize());
                overlay->setTag(kGateOverlayTag);
                overlay->setNotPassThrough(false);
                overlay->setSelectorRelease(this, &VELDO_ScrollViewLayer::releaseKidsControlButton);
                item->addChild(overlay);
                // The action now comes only through the overlay's release; press and hold stay
                // wired to the item.
                item->setSelectorRelease(nullptr, nullptr);
            } else {
                // Without its gate the item must not act at all.
                engine::logWarning(std::string("VELDO_ScrollViewLayer: no gate picture ") + kGateOverlayImage +
                                   "; the gated item stays inactive");
                item->setSelectorRelease(nullptr, nullptr);
            }
        }
        laidOut = true;
        aggiornaContentSize(m_contentLength);
    }
    // The last spacing gives way to the trailing margin.
    m_contentLength = laidOut ? m_contentLength - m_distanza + margin : 2.f * margin;
    // The length must be final before impostaOffset reads it. Margins of 100, two items 70 wide
    // and a spacing of 40 give 320 after the loop, then 320 - 40 + 100 = 380. With no item laid
    // out, the two margins remain.
    aggiornaContentSize(m_contentLength);
    impostaOffset();
    impostaDeltaSound();
}

// ---- direction tests ----

float VELDO_ScrollViewLayer::moveAngleDegrees(const engine::Vec2& move, bool& measurable) const {
    const float length = move.length();
    measurable = length >= kMinDirectionMove && move != engine::Vec2::ZERO;
    if (!measurable) return 0.f;
    // The clamp keeps a rounding error from pushing the ratio past 1, where acos has no result. Up
    // and down give the same angle: (3, 4) and (3, -4) both give about 53 degrees, which neither
    // direction test accepts.
    return std::acos(std::clamp(move.x / length, -1.f, 1.f)) * kDegreesPerRadian;
}

bool VELDO_ScrollViewLayer::checkAngleH(const engine::Vec2& move) const {
    bool measurable = false;
    const float a = moveAngleDegrees(move, measurable);
    return measurable && a > 60.f && a < 120.f;
}

bool VELDO_ScrollViewLayer::checkAngleV(const engine::Vec2& move) const {
    bool measurable = false;
    const float a = moveAngleDegrees(move, measurable);
    // The measurable flag must cover both comparisons, since a move too short to measure comes
    // back as angle 0 and would pass as sideways.
    return measurable && (a < 30.f || a > 150.f);
}

// ---- the items' selectors ----

bool VELDO_ScrollViewLayer::ignoresFinger(const engine::Touch* touch) const {
    // The first finger has id 0, so a larger id means a further one.
    return !m_enableMultitouch && touch->getId() > 0;
}

void VELDO_ScrollViewLayer::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<VELDO_ScrollTouchObject*>(sender);
    if (!item) return;
    // A further finger is ignored unless multitouch is on, on the items as on the list.
    if (!m_enableMultitouch && item->getCurrTouchId() > 0) return;
    // m_touchExit cannot be tested here, as it is still true from the end of the previous touch.
    // onTouchBegan clears it next, or drops this item again if the touch is not accepted.
    m_currentItem = item;
    m_selectorPress.call(item);
}

void VELDO_ScrollViewLayer::holdButton(engine::Ref* sender) {
    if (m_touchExit || !m_currentItem) return;
    auto* item = dynamic_cast<VELDO_ScrollTouchObject*>(sender);
    if (!item) return;
    const float distance = m_touchBegin.distance(m_touchCurrent);
    const engine::Rect box = item->getBoundingBox();
    // The finger may stray by half the item's length along the axis, 35 for an item 70 wide, but
    // the distance compared with it is measured in both axes.
    const float limit = isHorizontal() ? box.size.width * 0.5f
                        : isVertical() ? box.size.height * 0.5f
                                       : kHoldRadiusBoth;
    if (distance <= limit) {
        // The flag freezes the list for the rest of this touch. m_currentItem stays set, so
        // releaseButton is not blocked by the hold.
        m_holdFired = true;
        m_selectorHold.call(item);
        return;
    }
    m_currentItem = nullptr;
    m_currentObject = -1;
}

void VELDO_ScrollViewLayer::releaseButton(engine::Ref* sender) {
    // A long drag clears m_currentItem and a move across the axis sets m_touchExit; either one
    // silences the release.
    if (m_touchExit || !m_currentItem) return;
    engine::RefPtr<VELDO_ScrollViewLayer> keep(this);   // the action may remove the picker
    m_selectorRelease.call(sender);
}

void VELDO_ScrollViewLayer::releaseKidsControlButton(engine::Ref* sender) {
    auto* overlay = dynamic_cast<engine::Node*>(sender);
    // The parent is the gated item, so the receiver gets the same kind of sender as from an
    // ungated one. m_currentItem and m_touchExit are not tested, because a gate answered after the
    // finger has lifted would find both reset by endTouch.
    if (!overlay || !overlay->getParent()) return;
    engine::RefPtr<VELDO_ScrollViewLayer> keep(this);
    m_selectorRelease.call(overlay->getParent());
}

void VELDO_ScrollViewLayer::selectObject(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_images.size() || !m_images[index]) return;
    engine::RefPtr<VELDO_ScrollViewLayer> keep(this);
    // pressedButton and the selectors should see the state of a touch in progress; the idle state
    // is put back at the end.
    m_touchExit = false;
    pressedButton(m_images[index].get());
    // The press action may have reloaded the list, which clears m_currentItem, so it is tested
    // again before the release.
    if (m_currentItem) m_selectorRelease.call(m_currentItem);
    m_touchExit = true;
    m_currentItem = nullptr;
}

void VELDO_ScrollViewLayer::endTapOf(VELDO_ScrollTouchObject* item) {
    if (item->getKidsControlEnabled()) {
        // The overlay's press is cut off, so lifting the finger does not open the gate.
        if (auto* overlay = dynamic_cast<VELDO_TouchObject*>(item->getChildByTag(kGateOverlayTag))) {
            overlay->disablePropagateEvent(this);
        }
    }
    m_currentItem = nullptr;
    m_currentObject = -1;
}

// ---- touches ----

bool VELDO_ScrollViewLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (ignoresFinger(touch)) return false;
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    const engine::Size& view = getViewSize();
    const bool inside = engine::Rect(0.f, 0.f, view.width, view.height).containsPoint(point);
    if (!inside) m_touchExit = true;
    if (!inside || !engine::ScrollView::onTouchBegan(touch, event)) {
        // An item under this finger (outside the view, or on a list that takes no touch) is no tap.
        m_currentItem = nullptr;
        m_currentObject = -1;
        return false;
    }
    m_touchExit = false;
    m_holdFired = false;
    // All three points start equal, so the first move is measured from where the finger landed.
    m_touchBegin = m_touchPrevious = m_touchCurrent = point;
    // An item under the finger has already set m_currentItem through its press callback; on empty
    // space m_currentObject keeps its value, which is -1 after an ended touch.
    if (m_currentItem) m_currentObject = m_currentItem->getIdObject();
    return true;
}

void VELDO_ScrollViewLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (ignoresFinger(touch) || m_touchExit || m_holdFired) return;
    m_touchCurrent = convertToNodeSpace(touch->getLocation());
    if (m_selectorDragout.isSet() || m_stopScrollWhenDifferentDirection) {
        // Only the step since the last handled move is tested, not the whole path. A step across
        // the axis sets m_touchExit, which stops the list and silences the release until a new
        // touch begins.
        const engine::Vec2 move = m_touchCurrent - m_touchPrevious;
        if ((isVertical() && checkAngleV(move)) || (isHorizontal() && checkAngleH(move))) {
            m_touchExit = true;
            return;
        }
    }
    if (m_currentItem) {
        const engine::Vec2 travel = m_touchCurrent - m_touchBegin;
        const float along = isHorizontal() ? std::fabs(travel.x) : isVertical() ? std::fabs(travel.y) : travel.length();
        // In a view 1000 long the limit is 20 units along the axis; movement across it does not
        // count for a row or column.
        if (along > kTapTravelShare * viewLength()) {
            // This move is not passed on, but with m_currentItem cleared the following ones reach
            // the base class and keep scrolling the list.
            endTapOf(m_currentItem);
            return;
        }
    }
    engine::ScrollView::onTouchMoved(touch, event);
    m_touchPrevious = m_touchCurrent;
}

void VELDO_ScrollViewLayer::endTouch(engine::Touch* touch, engine::Event* event, bool cancelled) {
    if (ignoresFinger(touch)) return;
    if (cancelled) {
        engine::ScrollView::onTouchCancelled(touch, event);
    } else {
        engine::ScrollView::onTouchEnded(touch, event);
    }
    // From here on, a late hold or release callback from an item finds no current item and does
    // nothing.
    m_currentItem = nullptr;
    m_touchExit = true;
    m_currentObject = -1;
    // A column's content is as wide as the view, so its resting x is 0; a cancelled touch may have
    // left it shifted sideways.
    if (cancelled && isVertical() && getContentOffset().x != 0.f) setContentOffset({0.f, getContentOffset().y});
}

void VELDO_ScrollViewLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) { endTouch(touch, event, false); }

void VELDO_ScrollViewLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    endTouch(touch, event, true);
}

void VELDO_ScrollViewLayer::setPrioScroll(int priority) {
    // 0 leaves the present listener in place, so it does not undo an earlier priority.
    if (priority == 0) return;
    m_prioScroll = priority;
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    // Both the scroll view's own listener and an earlier priority one must go, or a single touch
    // would reach the picker more than once.
    dispatcher->removeEventListener(getTouchListener());
    if (m_prioListener) dispatcher->removeEventListener(m_prioListener.get());
    m_prioListener.reset(createBoundTouchListener());
    m_prioListener->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(m_prioListener.get(), priority);
}

// ---- scroll sound ----

void VELDO_ScrollViewLayer::scrollViewDidScroll(engine::ScrollView* view) {
    const engine::Vec2 offset = view->getContentOffset();
    const int now = static_cast<int>(isVertical() ? offset.y : offset.x);
    // Movement adds up in both directions, so scrolling back and forth also reaches the distance.
    // It is counted while the sound is off as well.
    m_scrolledSinceSound += std::abs(now - m_lastOffset);
    m_lastOffset = now;
    if (m_enableSound && static_cast<float>(m_scrolledSinceSound) > m_deltaSound) {
        VELDO_AudioEngine::sharedInstance()->playEffect(kScrollSound);
        // The excess is dropped rather than carried over: with a distance of 110, a single jump of
        // 350 plays one sound.
        m_scrolledSinceSound = 0;
    }
}

// The scroll sound follows the offset alone, so a zoom needs no work here.
void VELDO_ScrollViewLayer::scrollViewDidZoom(engine::ScrollView*) {}
