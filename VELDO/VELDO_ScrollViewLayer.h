#pragma once

#include "Selector.h"
#include "VELDO_ScrollTouchObject.h"

#include "Ref.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "Types.h"

#include <type_traits>
#include <vector>


/// The framework's scrolling picker: a scroll view (its own delegate) that lays a row or column of
/// items out, scaled to the view and centred across it, tells a tap on an item from a drag of the
/// list, and reports press, hold and release of items through selectors (the items are the senders).
/// Touch positions, deltas and thresholds are taken in the picker's own space, so the list follows
/// the finger whatever the scale above it. The picker holds its items. Main thread only.
/// Usage: `auto* row = VELDO_ScrollViewLayer::create({0, 0, 1000, 100}, Direction::HORIZONTAL);
///         row->loadObjects(tiles); row->setSelectorRelease(this, &Panel::onTile);`
class VELDO_ScrollViewLayer : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    using Items = std::vector<engine::RefPtr<VELDO_ScrollTouchObject>>;

    static constexpr int kGateOverlayTag = 9475;
    static constexpr int kItemZOrder = 10;
    static constexpr const char* kGateOverlayImage = "empty.png";
    static constexpr const char* kScrollSound = "pong.mp3";
    static constexpr float kHoldSeconds = 1.3f;
    /// Share of the view length a finger on an item may travel along the axis before the tap is over.
    static constexpr float kTapTravelShare = 0.02f;
    /// Moves shorter than this (picker units) are not tested for their direction.
    static constexpr float kMinDirectionMove = 3.f;

    /// The view size is the rectangle's; null when initialisation fails.
    static VELDO_ScrollViewLayer* create(const engine::Rect& rect, Direction direction);
    ~VELDO_ScrollViewLayer() override;

    virtual bool initWithRect(const engine::Rect& rect, Direction direction);

    // Selectors, called with the item: press, hold (still near where the finger landed after 1.3 s),
    // release (the picker's action; not for a touch that turned into a drag). A drag-out selector only
    // switches the direction test on. Targets are not retained.
    void setSelectorPress(engine::Ref* target, SelectorFunction function) { m_selectorPress.set(target, function); }
    void setSelectorHold(engine::Ref* target, SelectorFunction function) { m_selectorHold.set(target, function); }
    void setSelectorRelease(engine::Ref* target, SelectorFunction function) { m_selectorRelease.set(target, function); }
    void setSelectorDragout(engine::Ref* target, SelectorFunction function) { m_selectorDragout.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorPress(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorPress(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorHold(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorHold(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorRelease(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorRelease(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorDragout(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorDragout(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// Replaces the items: each is wired to the picker, scaled, centred and added in order (left to
    /// right, or bottom to top), a gated one gets its overlay; then the content size, the first offset
    /// (the left end, or the top: the last item) and the scroll-sound distance. Null items are skipped.
    void loadObjects(const std::vector<VELDO_ScrollTouchObject*>& items);
    /// Not 0: the picker's touches come through a swallowing listener at that fixed priority instead.
    void setPrioScroll(int priority);
    /// A tap on the item at that position of the list, as if a finger had pressed and lifted it.
    void selectObject(int index);
    void resetScroll();   ///< no current item, no laid-out length
    void cleanScroll();   ///< every item leaves the picker; the list is emptied

    // The layout steps of `loadObjects`, callable one by one.
    void impostaDistanza();                                   ///< the spacing, while it is -1
    void scalaImmagine(VELDO_ScrollTouchObject* item);
    void centraImmagine(VELDO_ScrollTouchObject* item);      ///< and advances the laid-out length
    void aggiornaContentSize(float length);
    void impostaOffset();
    void impostaDeltaSound();

    /// A move of at least 3 units that runs mostly up or down (60° to 120° from the x axis).
    [[nodiscard]] bool checkAngleH(const engine::Vec2& move) const;
    /// A move of at least 3 units that runs mostly sideways (within 30° of the x axis).
    [[nodiscard]] bool checkAngleV(const engine::Vec2& move) const;

    // The items' selectors.
    void pressedButton(engine::Ref* item);
    void holdButton(engine::Ref* item);
    void releaseButton(engine::Ref* item);
    void releaseKidsControlButton(engine::Ref* overlay);   ///< after the gate: the release with its item

    // Properties.
    [[nodiscard]] virtual int getNumeroOggetti() const { return m_numeroOggetti; }
    virtual void setNumeroOggetti(int count) { m_numeroOggetti = count; }
    [[nodiscard]] virtual int getCurrentObject() const { return m_currentObject; }
    virtual void setCurrentObject(int id) { m_currentObject = id; }
    [[nodiscard]] virtual bool getTouchExit() const { return m_touchExit; }
    virtual void setTouchExit(bool exit) { m_touchExit = exit; }
    [[nodiscard]] virtual const Items& getImages() const { return m_images; }
    virtual void setImages(const Items& items) { m_images = items; }
    [[nodiscard]] virtual float getDeltaSound() const { return m_deltaSound; }
    virtual void setDeltaSound(float delta) { m_deltaSound = delta; }
    [[nodiscard]] virtual float getPercBordo() const { return m_percBordo; }
    virtual void setPercBordo(float share) { m_percBordo = share; }
    [[nodiscard]] virtual float getPercObjMaxHeight() const { return m_percObjMaxHeight; }
    virtual void setPercObjMaxHeight(float share) { m_percObjMaxHeight = share; }
    [[nodiscard]] virtual float getDistanza() const { return m_distanza; }
    virtual void setDistanza(float spacing) { m_distanza = spacing; }
    [[nodiscard]] virtual float getMargin() const { return m_margin; }
    virtual void setMargin(float share) { m_margin = share; }
    [[nodiscard]] virtual bool getEnableSound() const { return m_enableSound; }
    virtual void setEnableSound(bool enable) { m_enableSound = enable; }
    [[nodiscard]] virtual bool getStopScrollWhenDifferentDirection() const { return m_stopScrollWhenDifferentDirection; }
    virtual void setStopScrollWhenDifferentDirection(bool stop) { m_stopScrollWhenDifferentDirection = stop; }
    [[nodiscard]] virtual bool getEnableMultitouch() const { return m_enableMultitouch; }
    virtual void setEnableMultitouch(bool enable) { m_enableMultitouch = enable; }

    void scrollViewDidScroll(engine::ScrollView* view) override;   ///< the scroll sound
    void scrollViewDidZoom(engine::ScrollView* view) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    [[nodiscard]] VELDO_ScrollTouchObject* getCurrentItem() const { return m_currentItem; }
    [[nodiscard]] float getContentLength() const { return m_contentLength; }
    [[nodiscard]] const engine::Rect& getViewRect() const { return m_viewRect; }
    [[nodiscard]] bool getHoldFired() const { return m_holdFired; }

protected:
    VELDO_ScrollViewLayer() = default;

private:
    [[nodiscard]] bool isHorizontal() const { return getDirection() == Direction::HORIZONTAL; }
    [[nodiscard]] bool isVertical() const { return getDirection() == Direction::VERTICAL; }
    [[nodiscard]] bool ignoresFinger(const engine::Touch* touch) const;
    [[nodiscard]] float leadingMargin() const;
    [[nodiscard]] float viewLength() const;
    [[nodiscard]] float moveAngleDegrees(const engine::Vec2& move, bool& measurable) const;
    void endTapOf(VELDO_ScrollTouchObject* item);   // the current item's tap is over: no release, no gate
    void endTouch(engine::Touch* touch, engine::Event* event, bool cancelled);

    engine::Vec2 m_touchCurrent;    // picker space
    engine::Vec2 m_touchPrevious;
    engine::Vec2 m_touchBegin;
    int m_lastOffset = 0;
    int m_scrolledSinceSound = 0;
    VELDO_ScrollTouchObject* m_currentItem = nullptr;   // one of m_images
    Selector m_selectorPress;
    Selector m_selectorHold;
    bool m_holdFired = false;
    Selector m_selectorRelease;
    Selector m_selectorDragout;
    float m_contentLength = 0.f;
    engine::Size m_lastItemSize;
    engine::Rect m_viewRect;
    int m_prioScroll = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_prioListener;
    int m_numeroOggetti = 0;
    int m_currentObject = -1;
    bool m_touchExit = true;
    // NOTE: held, so that items passed again to `loadObjects` survive leaving the picker first.
    Items m_images;
    float m_deltaSound = -1.f;
    float m_percBordo = -1.f;
    float m_percObjMaxHeight = 0.f;
    float m_distanza = -1.f;
    float m_margin = 0.1f;
    bool m_enableSound = false;
    bool m_stopScrollWhenDifferentDirection = false;
    bool m_enableMultitouch = false;
};
