/*
 * Pages a row of touchable slots sideways by finger, swipe or timer. The slot list is kept in
 * left-to-right order, and the current slot is an index into it, while a slot's tag stays with it
 * when the list is rotated. Slides go through moveSlot, which shifts all slots together; dragging
 * sets their positions directly. Each frame, update works out from those positions which slot is
 * current and, when looping, carries an end slot round to the other side. A press is remembered
 * until a drag, a swipe or the lift clears it, and that decides whether a release counts as a tap.
 */
#include "VELDO_SwipeScroll.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "EventDispatcher.h"
#include "Log.h"
#include "SwipeGestureRecognizer.h"
#include "Touch.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// With a width of 1000, the current slot gives way to the one before it once its left edge passes
// 550, and to the one after it once its right edge falls below 450.
constexpr float kLeftEdgeShare = 0.55f;    // the centred slot's left edge past this: the one before it
constexpr float kRightEdgeShare = 0.45f;

// Cut towards zero in double precision, used again as a float.
float truncated(double x) { return static_cast<float>(std::trunc(x)); }

} // namespace

// Null slots are dropped here, so the rest of the code can use list entries without checking them.
VELDO_SwipeScroll* VELDO_SwipeScroll::create(const engine::Rect& rect, float spacing,
                                             const std::vector<VELDO_TouchObject*>& slots, bool loop, bool autoMove) {
    auto* pager = new VELDO_SwipeScroll();
    pager->m_viewRect = rect;
    pager->m_spacing = spacing;
    for (VELDO_TouchObject* slot : slots) {
        if (slot) pager->m_slots.emplace_back(slot);
    }
    pager->m_loopEnabled = loop;
    pager->m_autoMoveEnabled = autoMove;
    return engine::finishCreate(pager, pager->init());
}

VELDO_SwipeScroll::~VELDO_SwipeScroll() {
    if (m_listener) getEventDispatcher()->removeEventListener(m_listener.get());
}

// Lays the slots out in a row with the first one centred, then sets up touches, swipes and the
// timer. Slots must be in the list before this runs, which create sees to.
bool VELDO_SwipeScroll::init() {
    if (!engine::Layer::init()) return false;
    const float w = m_viewRect.size.width;
    const float h = m_viewRect.size.height;
    setContentSize({w, h});

    // The middle of the next slot. For slots 400 wide, a spacing of 20 and a width of 1000, the
    // middles fall at 500, 920 and 1340. The step uses the width of the slot just placed, so the
    // gaps equal the spacing when the slots are equally wide.
    float x = w * 0.5f;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        VELDO_TouchObject* slot = m_slots[i].get();
        slot->setNotPassThrough(false);
        slot->setSelectorPressed(this, &VELDO_SwipeScroll::pressedSlot);
        slot->setSelectorRelease(this, &VELDO_SwipeScroll::releaseSlot);
        // Replaces any tag the slot had. Tags start as list places but do not change when looping
        // reorders the list, so they are the lasting identity of a slot.
        slot->setTag(static_cast<int>(i));
        // A node can have just one parent, so the slot leaves its old one before addChild.
        if (slot->getParent()) slot->removeFromParentAndCleanup(false);
        addChild(slot);
        const engine::Rect box = slot->getBoundingBox();
        // Shifts by the distance from the box's middle to x, so slots with any horizontal anchor
        // are centred: a slot at 10 whose box middle is 30 goes to x - 20.
        slot->setPosition(x - box.getMidX() + slot->getPositionX(), h * 0.5f);
        x += box.size.width + m_spacing;
    }
    // Recycling needs a neighbour on both sides of the middle slot, and update reads the first two
    // slots to find the step.
    if (m_slots.size() < 3) m_loopEnabled = false;

    m_listener.reset(engine::EventListenerTouchOneByOne::create());
    // The touch is left unswallowed so that other listeners, the slots among them, can still get
    // it.
    m_listener->setSwallowTouches(false);
    m_listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);

    // Added after the slots, so it hears each touch before them (and they before the pager).
    engine::SwipeGestureRecognizer* swipe = engine::SwipeGestureRecognizer::create();
    if (!swipe) return false;
    swipe->setContentSize({w, h});
    swipe->setDirectionMask(engine::SwipeGestureRecognizer::RIGHT | engine::SwipeGestureRecognizer::LEFT);
    swipe->setCancelsTouchesInView(false);
    swipe->setOnSwipe([this](engine::SwipeGestureRecognizer* gesture) { didSwipe(gesture); });
    addChild(swipe);
    m_swipe = swipe;

    // NOTE: a pager without slots stays still: nothing to centre, nothing to move.
    if (m_autoMoveEnabled && !m_slots.empty()) waitForAutoMove();
    scheduleUpdate();
    return true;
}

// ---- slots ----

std::vector<VELDO_TouchObject*> VELDO_SwipeScroll::getSlots() const {
    std::vector<VELDO_TouchObject*> slots;
    for (const auto& slot : m_slots) slots.push_back(slot.get());
    return slots;
}

// Swaps the list and nothing more: the parenting, placing, tagging and selectors done in init are
// not repeated. Entries must not be null, as they are used unchecked. A current index beyond the
// new end falls back to 0.
void VELDO_SwipeScroll::setSlots(const std::vector<VELDO_TouchObject*>& slots) {
    m_slots.assign(slots.begin(), slots.end());
    if (m_currentSlot >= static_cast<int>(m_slots.size())) m_currentSlot = 0;
}

// Searches the list, because after recycling a tag no longer equals its place. Gives -1 when no
// slot has the tag.
int VELDO_SwipeScroll::positionOfTag(int tag) const {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i]->getTag() == tag) return static_cast<int>(i);
    }
    return -1;
}

VELDO_TouchObject* VELDO_SwipeScroll::getSlot(int tag) const {
    const int position = positionOfTag(tag);
    return position < 0 ? nullptr : m_slots[position].get();
}

int VELDO_SwipeScroll::getCurrentSlotId() const {
    if (m_currentSlot < 0 || m_currentSlot >= static_cast<int>(m_slots.size())) return -1;
    return m_slots[m_currentSlot]->getTag();
}

void VELDO_SwipeScroll::setCurrentSlot(int tag) { setCurrentSlot(tag, 0.f); }

void VELDO_SwipeScroll::setCurrentSlot(int tag, float seconds) {
    // NOTE: the centred slot is a place in the list, which after recycling is not its tag.
    const int position = positionOfTag(tag);
    if (position < 0) {
        engine::logWarning("VELDO_SwipeScroll: no slot tagged " + std::to_string(tag));
        return;
    }
    m_currentSlot = position;
    // With a width of 1000 and the slot at 920, all slots move by -420. The distance is cut to
    // whole units.
    moveSlot(truncated(width() * 0.5 - m_slots[position]->getPositionX()), seconds);
}

void VELDO_SwipeScroll::pressedSlot(engine::Ref* sender) { m_pressedSlot = dynamic_cast<VELDO_TouchObject*>(sender); }

// A drag or swipe has already cleared the pressed slot, so its release is not passed on. This
// relies on slots hearing the lift before the pager, whose endTouch clears the pressed slot too.
void VELDO_SwipeScroll::releaseSlot(engine::Ref* sender) {
    if (!m_pressedSlot || !m_selectorRelease.isSet()) return;
    engine::RefPtr<VELDO_SwipeScroll> keep(this);   // the action may remove the pager
    m_selectorRelease.call(sender);
}

// ---- movement ----

void VELDO_SwipeScroll::moveSlot(float dx, float seconds) {
    for (const auto& slot : m_slots) {
        slot->stopActionByTag(kSlideTag);
        engine::Action* slide = engine::EaseSineInOut::create(engine::MoveBy::create(seconds, {dx, 0.f}));
        slide->setTag(kSlideTag);
        slot->runAction(slide);
    }
    // One notice at most is pending: a new move replaces it, so a slide that was overtaken reports
    // nothing. The margin lets the slots arrive before the current slot is read.
    stopActionByTag(kSlideEndTag);
    engine::Action* notice = engine::Sequence::create(engine::DelayTime::create(seconds + kSlideEndMarginSeconds),
                                                      engine::CallFunc::create([this] { moveSlotsEnded(); }));
    notice->setTag(kSlideEndTag);
    runAction(notice);
}

// Reports a slot just once in a row: snapping back to the slot last reported stays silent.
void VELDO_SwipeScroll::moveSlotsEnded() {
    const int tag = getCurrentSlotId();
    if (tag < 0 || tag == m_lastNotifiedTag) return;
    m_lastNotifiedTag = tag;
    m_selectorSlotChanged.call(m_slots[m_currentSlot].get());
}

// Finds the smallest signed distance from a slot's middle to the pager's. With a width of 1000 and
// middles at 380 and 800, the distances are 120 and -300, so all slots move by 120. On a tie the
// slot further left wins. The current index is left to update.
void VELDO_SwipeScroll::centerSlot() {
    if (m_slots.empty()) return;
    float best = truncated(width());
    for (const auto& slot : m_slots) {
        const float d = truncated(width() * 0.5 - slot->getBoundingBox().getMidX());
        if (std::fabs(d) < std::fabs(best)) best = d;
    }
    moveSlot(best, kSnapSeconds);
}

void VELDO_SwipeScroll::animateSlot() {
    if (m_slots.empty()) return;
    // Past the last slot it goes back to the first. When looping, update keeps the current slot in
    // the middle of the list, so there is normally a next one.
    const int next = m_currentSlot + 1 < static_cast<int>(m_slots.size()) ? m_currentSlot + 1 : 0;
    moveSlot(truncated(width() * 0.5 - m_slots[next]->getPositionX()), kAutoSlideSeconds);
}

// The wait and the repeating timer share one tag, so starting either replaces the other and they
// never run side by side.
void VELDO_SwipeScroll::waitForAutoMove() {
    stopActionByTag(kAutoMoveTag);
    engine::Action* wait = engine::Sequence::create(engine::DelayTime::create(kFirstAutoMoveSeconds),
                                                    engine::CallFunc::create([this] { startAutoMove(); }));
    wait->setTag(kAutoMoveTag);
    runAction(wait);
}

void VELDO_SwipeScroll::startAutoMove() {
    if (m_slots.empty()) return;
    // NOTE: may run from inside the waiting sequence's last step, which stopping ends cleanly.
    stopActionByTag(kAutoMoveTag);
    // The delay stands first in the sequence, so a full interval passes after each start, also
    // after a finger lifts. The largest 32-bit count makes the repetition practically endless.
    engine::Action* repeat = engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(kAutoMoveSeconds),
                                 engine::CallFunc::create([this] { animateSlot(); })),
        std::numeric_limits<std::uint32_t>::max());
    repeat->setTag(kAutoMoveTag);
    runAction(repeat);
}

void VELDO_SwipeScroll::stopAutoMove() {
    stopActionByTag(kAutoMoveTag);
    for (const auto& slot : m_slots) slot->stopActionByTag(kSlideTag);
}

// A swipe to the left brings in the next slot, one to the right the slot before. Clearing the
// pressed slot keeps the swipe from also counting as a tap.
void VELDO_SwipeScroll::didSwipe(engine::SwipeGestureRecognizer* gesture) {
    if (!m_enabled || !gesture) return;
    m_pressedSlot = nullptr;
    m_hasMoved = true;
    const int count = static_cast<int>(m_slots.size());
    int target = -1;
    if (gesture->getDirection() == engine::SwipeGestureRecognizer::LEFT && m_currentSlot + 1 < count) {
        target = m_currentSlot + 1;
    } else if (gesture->getDirection() == engine::SwipeGestureRecognizer::RIGHT && m_currentSlot >= 1 &&
               m_currentSlot - 1 < count) {
        target = m_currentSlot - 1;
    }
    // At the end of the row there is no target, and the swipe stays unhandled so that lifting the
    // finger re-centres the slots.
    if (target < 0) return;
    // Makes later moves of this touch leave the slots alone and keeps endTouch from replacing this
    // slide with a snap.
    m_handledSwipe = true;
    moveSlot(width() * 0.5f - m_slots[target]->getBoundingBox().getMidX(), kSnapSeconds);
}

// ---- per frame ----

void VELDO_SwipeScroll::update(float) {
    const int count = static_cast<int>(m_slots.size());
    if (count == 0) return;
    // The index is brought into range before it is used, and then changes by at most one place per
    // frame.
    m_currentSlot = std::min(std::max(m_currentSlot, 0), count - 1);
    const engine::Rect box = m_slots[m_currentSlot]->getBoundingBox();
    if (box.getMinX() > kLeftEdgeShare * width()) {
        m_currentSlot = std::max(0, m_currentSlot - 1);
    } else if (box.getMaxX() < kRightEdgeShare * width()) {
        m_currentSlot = std::min(count - 1, m_currentSlot + 1);
    }
    if (!m_loopEnabled) return;
    const int half = count / 2;
    // One step serves the whole row, so looping expects equally spaced slots.
    const float step = m_slots[1]->getPositionX() - m_slots[0]->getPositionX();
    // With five slots the middle place is 2. When the current index reaches 3, the first slot goes
    // one step beyond the last and the index drops to 2, so it still names the same slot. Moving
    // the slot without the index would make a neighbour current.
    if (m_currentSlot > half) {
        engine::RefPtr<VELDO_TouchObject> first = m_slots.front();
        const float x = m_slots.back()->getPositionX() + step;
        m_slots.erase(m_slots.begin());
        m_slots.push_back(first);
        first->setPositionX(x);
        --m_currentSlot;
    } else if (m_currentSlot < half) {
        // The mirror case: the last slot goes before the first, and the index rises because all
        // places shift by one. The local reference holds the slot while it is out of the list.
        engine::RefPtr<VELDO_TouchObject> last = m_slots.back();
        const float x = m_slots.front()->getPositionX() - step;
        m_slots.pop_back();
        m_slots.insert(m_slots.begin(), last);
        last->setPositionX(x);
        ++m_currentSlot;
    }
}

// ---- touches ----

bool VELDO_SwipeScroll::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    const bool inside = engine::Rect(0.f, 0.f, width(), m_viewRect.size.height).containsPoint(point);
    if (!m_enabled || m_touchActive || !inside) {
        // A slot this touch pressed outside the pager's box is no tap of the pager.
        if (!m_touchActive) m_pressedSlot = nullptr;
        return false;
    }
    m_touchActive = true;
    m_touchBegin = point;
    m_touchId = touch->getId();
    m_handledSwipe = false;
    // Needed apart from stopAutoMove, which runs only with auto-move on: a snap still under way
    // would otherwise pull the slots from under the finger.
    for (const auto& slot : m_slots) slot->stopActionByTag(kSlideTag);
    if (m_autoMoveEnabled) stopAutoMove();
    return true;
}

void VELDO_SwipeScroll::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!m_enabled || !m_touchActive || m_handledSwipe || touch->getId() != m_touchId) return;
    // NOTE: in the pager's own space, so the slots keep under the finger at any scale above.
    const engine::Vec2 current = convertToNodeSpace(touch->getLocation());
    const engine::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    const engine::Vec2 move = current - previous;
    if (m_stopScrollWhenDifferentDirection) {
        const float a = std::atan2(move.y, move.x) * kDegreesPerRadian;
        // Steep moves are skipped, leaving them to vertical scrolling: a move of (10, 10) is at 45
        // degrees and ignored, one of (10, 3) is at about 17 and scrolls.
        if ((a > 30.f && a < 150.f) || (a > -150.f && a < -30.f)) return;
    }
    // Measures the travel since the touch began, not the last move, so a slow drag also stops
    // being a tap.
    if (m_pressedSlot && std::fabs(truncated(static_cast<double>(m_touchBegin.x) - current.x)) > kTapTravelShare * width()) {
        m_pressedSlot->setIsPressed(false);
        m_pressedSlot = nullptr;
        m_hasMoved = true;
    }
    for (const auto& slot : m_slots) slot->setPositionX(slot->getPositionX() + move.x);
}

// Only the finger that began the touch ends it. After a handled swipe the slots are already
// sliding to their target, so no snap is started; the timer begins again with a full interval.
void VELDO_SwipeScroll::endTouch(engine::Touch* touch) {
    if (!m_enabled || !m_touchActive || touch->getId() != m_touchId) return;
    m_touchActive = false;
    m_touchId = -1;
    m_pressedSlot = nullptr;
    m_hasMoved = false;
    if (!m_handledSwipe) centerSlot();
    if (m_autoMoveEnabled) startAutoMove();
}

void VELDO_SwipeScroll::onTouchEnded(engine::Touch* touch, engine::Event*) { endTouch(touch); }
// A cancelled touch must end like a lift: otherwise the slots would stay off centre and the pager
// would refuse later touches.
void VELDO_SwipeScroll::onTouchCancelled(engine::Touch* touch, engine::Event*) { endTouch(touch); }
