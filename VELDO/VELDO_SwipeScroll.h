#pragma once

#include "Selector.h"
#include "VELDO_TouchObject.h"

#include "EventListenerTouchOneByOne.h"
#include "Layer.h"
#include "Ref.h"
#include "Types.h"

#include <type_traits>
#include <vector>

namespace engine {
class Event;
class SwipeGestureRecognizer;
class Touch;
} // namespace engine

/// A horizontal pager of touch objects ("slots") side by side: a finger drags them all, a quick swipe
/// slides the next or previous slot to the middle, lifting re-centres the nearest one, and, when
/// asked, it advances by itself and recycles slots from one end to the other so the row never ends.
/// A tap on a slot is reported through the release selector. Each slot's tag is its place in the
/// list given at creation. Touch movement is taken in the pager's own space, so the slots follow the
/// finger at any scale. The pager holds its slots (as children). Main thread only.
/// Usage: `auto* row = VELDO_SwipeScroll::create({0, 0, 800, 200}, 10, tiles, true, true);
///         row->setSelectorRelease(this, &Panel::onAppClick); page->addChild(row);`
class VELDO_SwipeScroll : public engine::Layer {
public:
    static constexpr int kAutoMoveTag = 100;
    static constexpr int kSlideTag = 101;
    static constexpr int kSlideEndTag = 102;
    static constexpr float kFirstAutoMoveSeconds = 3.f;
    static constexpr float kAutoMoveSeconds = 4.f;
    static constexpr float kAutoSlideSeconds = 1.f;
    static constexpr float kSnapSeconds = 0.2f;
    static constexpr float kSlideEndMarginSeconds = 0.1f;
    static constexpr float kTapTravelShare = 0.1f;   // of the pager's width

    /// Null when initialisation fails. With fewer than three slots the row does not loop.
    static VELDO_SwipeScroll* create(const engine::Rect& rect, float spacing,
                                     const std::vector<VELDO_TouchObject*>& slots, bool loop, bool autoMove);
    ~VELDO_SwipeScroll() override;
    bool init() override;

    void setSelectorRelease(engine::Ref* target, SelectorFunction function) { m_selectorRelease.set(target, function); }
    void setSelectorSlotChanged(engine::Ref* target, SelectorFunction function) {
        m_selectorSlotChanged.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorRelease(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorRelease(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorSlotChanged(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorSlotChanged(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    void pressedSlot(engine::Ref* sender);   ///< the slots' press selector
    void releaseSlot(engine::Ref* sender);   ///< the slots' release selector: the tap, if it still counts
    /// Shows the slot with that tag in the middle, at once or over `seconds`.
    void setCurrentSlot(int tag);
    void setCurrentSlot(int tag, float seconds);
    [[nodiscard]] int getCurrentSlotId() const;   ///< the tag of the centred slot; -1 without slots
    [[nodiscard]] VELDO_TouchObject* getSlot(int tag) const;

    void waitForAutoMove();
    void startAutoMove();
    void stopAutoMove();
    void centerSlot();                          ///< slides the slot nearest the middle there
    void moveSlot(float dx, float seconds);     ///< every slot by dx (eased), then the end notice
    void animateSlot();                         ///< the next slot (or the first again) to the middle
    void moveSlotsEnded();
    void didSwipe(engine::SwipeGestureRecognizer* gesture);

    void update(float dt) override;   ///< tracks the centred slot and recycles slots

    [[nodiscard]] virtual std::vector<VELDO_TouchObject*> getSlots() const;
    virtual void setSlots(const std::vector<VELDO_TouchObject*>& slots);
    [[nodiscard]] virtual bool getHasMoved() const { return m_hasMoved; }
    [[nodiscard]] virtual bool getHandledSwipe() const { return m_handledSwipe; }
    [[nodiscard]] virtual bool getTouchActive() const { return m_touchActive; }
    [[nodiscard]] virtual bool getEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] virtual bool getStopScrollWhenDifferentDirection() const { return m_stopScrollWhenDifferentDirection; }
    virtual void setStopScrollWhenDifferentDirection(bool stop) { m_stopScrollWhenDifferentDirection = stop; }
    [[nodiscard]] int getCurrentSlot() const { return m_currentSlot; }
    [[nodiscard]] bool getLoopEnabled() const { return m_loopEnabled; }
    [[nodiscard]] const engine::Rect& getViewRect() const { return m_viewRect; }
    [[nodiscard]] engine::SwipeGestureRecognizer* getSwipeRecognizer() const { return m_swipe; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    VELDO_SwipeScroll() = default;

private:
    [[nodiscard]] float width() const { return m_viewRect.size.width; }
    [[nodiscard]] int positionOfTag(int tag) const;
    void endTouch(engine::Touch* touch);

    engine::Rect m_viewRect;
    engine::Vec2 m_touchBegin;   // pager space
    int m_touchId = -1;
    VELDO_TouchObject* m_pressedSlot = nullptr;   // one of m_slots
    int m_currentSlot = 0;
    int m_lastNotifiedTag = 0;
    float m_spacing = 0.f;
    bool m_loopEnabled = false;
    bool m_autoMoveEnabled = false;
    Selector m_selectorRelease;
    Selector m_selectorSlotChanged;
    std::vector<engine::RefPtr<VELDO_TouchObject>> m_slots;   // left to right
    bool m_hasMoved = false;
    bool m_handledSwipe = false;
    bool m_touchActive = false;
    bool m_enabled = true;
    bool m_stopScrollWhenDifferentDirection = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
    engine::SwipeGestureRecognizer* m_swipe = nullptr;   // a child
};
