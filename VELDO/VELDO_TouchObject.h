#pragma once

#include "Selector.h"

#include "ActionInterval.h"
#include "EventListenerTouchOneByOne.h"
#include "Sprite.h"

#include <string>
#include <type_traits>

namespace engine {
class Event;
class SpriteFrame;
class Texture2D;
class Touch;
} // namespace engine

/// A touchable sprite: claims at most one touch at a time and reports press, hold, release and cancel
/// through selectors and virtual hooks. It can ignore touches on fully transparent pixels of its image,
/// and a "NOTIFY_DisablePropagateEvent" (posted by an opening panel) ends a press in progress without
/// its action. Base of buttons, check boxes and picker items. Main thread only.
/// Usage: `auto* t = VELDO_TouchObject::create("btnok.png"); t->setSelectorRelease(this, &Page::onOk);`
class VELDO_TouchObject : public engine::Sprite {
public:
    static constexpr float kDefaultHoldDelaySeconds = 1.3f;
    static constexpr int kHoldActionTag = 1034;
    static constexpr const char* kDisablePropagateNotification = "NOTIFY_DisablePropagateEvent";

    static VELDO_TouchObject* create(const std::string& file);              ///< null when the image fails
    static VELDO_TouchObject* createWithSpriteFrame(engine::SpriteFrame* frame);
    static VELDO_TouchObject* createWithTexture(engine::Texture2D* texture);
    ~VELDO_TouchObject() override;

    bool initWithFile(const std::string& file) override;   ///< also stores the file name

    void onEnter() override;
    void onExit() override;

    // Hooks for subclasses, empty here: run after the matching selector.
    virtual void eventPressedInternal(engine::Touch* touch);
    virtual void eventReleasedInternal(engine::Touch* touch);
    virtual void eventCancelledInternal(engine::Touch* touch);

    // The listener's handlers; subclasses may override and call these.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Selector setters: (target, member function); a null target unsets. Targets are not retained.
    virtual void setSelectorPressed(engine::Ref* target, SelectorFunction function);
    virtual void setSelectorHold(engine::Ref* target, SelectorFunction function, float delaySeconds);
    virtual void setSelectorHold(engine::Ref* target, SelectorFunction function);   ///< 1.3 s
    virtual void setSelectorRelease(engine::Ref* target, SelectorFunction function);
    virtual void setSelectorCancelled(engine::Ref* target, SelectorFunction function);
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorPressed(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorPressed(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorHold(T* target, void (U::*function)(engine::Ref*), float delaySeconds) {
        setSelectorHold(static_cast<engine::Ref*>(target), selectorOf(function), delaySeconds);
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
    void setSelectorCancelled(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorCancelled(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// Registers the listener at scene-graph priority (whatever the touch priority), swallowing per
    /// `notPassThrough`, and lets later entries register again.
    void addToDispatcher();
    /// Stops touches reaching this object and its descendants until `addToDispatcher`.
    void removeFromDispatcher();
    /// Stores the priority and moves a registered fixed-priority listener to it.
    void updatePriorityTouch(int priority);

    /// Whether a location (scene space) falls in the content rectangle, edges included; also records
    /// whether it fell on a fully transparent pixel (only with `discardTouchOnAlphaChannel`).
    [[nodiscard]] bool containsTouchLocation(const engine::Vec2& location);
    /// The pixel of this object's own rendering (with its children) at a point of its space.
    [[nodiscard]] engine::Color4B getColorForPoint(const engine::Vec2& point);

    void disablePropagateEvent(engine::Ref* sender);   ///< observer of "NOTIFY_DisablePropagateEvent"
    void holdEventManagment();                         ///< starts the hold timer unless it runs
    void holdEventOccur();                             ///< the hold selector, if still pressed

    // Plain properties: each accessor reads or writes its field only.
    [[nodiscard]] virtual int getIdObject() const { return m_idObject; }
    virtual void setIdObject(int id) { m_idObject = id; }
    [[nodiscard]] virtual int getPriorityTouch() const { return m_priorityTouch; }
    virtual void setPriorityTouch(int priority) { m_priorityTouch = priority; }   ///< see updatePriorityTouch
    [[nodiscard]] virtual bool getEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] virtual bool getDiscardTouchOnAlphaChannel() const { return m_discardTouchOnAlphaChannel; }
    virtual void setDiscardTouchOnAlphaChannel(bool discard) { m_discardTouchOnAlphaChannel = discard; }
    [[nodiscard]] virtual bool getNotPassThrough() const { return m_notPassThrough; }
    virtual void setNotPassThrough(bool notPassThrough) { m_notPassThrough = notPassThrough; }
    [[nodiscard]] virtual bool getDisableDispatcher() const { return m_disableDispatcher; }
    virtual void setDisableDispatcher(bool disable) { m_disableDispatcher = disable; }
    [[nodiscard]] virtual bool getDisableCheckTouchInside() const { return m_disableCheckTouchInside; }
    virtual void setDisableCheckTouchInside(bool disable) { m_disableCheckTouchInside = disable; }
    [[nodiscard]] virtual bool getNoStopAction() const { return m_noStopAction; }
    virtual void setNoStopAction(bool noStop) { m_noStopAction = noStop; }
    [[nodiscard]] virtual const std::string& getfilename() const { return m_filename; }
    virtual void setfilename(const std::string& file) { m_filename = file; }
    [[nodiscard]] virtual bool getFromSpriteFrame() const { return m_fromSpriteFrame; }
    virtual void setFromSpriteFrame(bool fromFrame) { m_fromSpriteFrame = fromFrame; }
    [[nodiscard]] virtual engine::ActionInterval* getTouchObjAction() const { return m_touchObjAction.get(); }
    virtual void setTouchObjAction(engine::ActionInterval* action) { m_touchObjAction.reset(action); }
    [[nodiscard]] virtual bool getIsPressed() const { return m_isPressed; }
    virtual void setIsPressed(bool pressed) { m_isPressed = pressed; }
    [[nodiscard]] virtual bool getIsLastTouchOnAlphaChannel() const { return m_isLastTouchOnAlphaChannel; }
    [[nodiscard]] virtual const engine::Vec2& getInitialPosition() const { return m_initialPosition; }
    virtual void setInitialPosition(const engine::Vec2& position) { m_initialPosition = position; }
    [[nodiscard]] virtual const engine::Vec2& getFinalPosition() const { return m_finalPosition; }
    virtual void setFinalPosition(const engine::Vec2& position) { m_finalPosition = position; }
    [[nodiscard]] virtual int getCurrTouchId() const { return m_currTouchId; }
    virtual void setCurrTouchId(int id) { m_currTouchId = id; }

    [[nodiscard]] bool getPropagate() const { return m_propagate; }   ///< false once a panel cut the press off
    [[nodiscard]] engine::EventListenerTouchOneByOne* getTouchListener() const { return m_touchListener.get(); }

protected:
    VELDO_TouchObject();

private:
    void registerListener();
    void resetTouchState();

    float m_holdDelay = kDefaultHoldDelaySeconds;
    bool m_propagate = true;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_touchListener;
    Selector m_selectorPressed;
    Selector m_selectorHold;
    Selector m_selectorRelease;
    Selector m_selectorCancelled;
    int m_idObject = -1;
    int m_priorityTouch = 0;   // 0: scene-graph priority; otherwise a fixed priority
    bool m_enabled = true;
    bool m_discardTouchOnAlphaChannel = false;
    bool m_notPassThrough = true;
    bool m_disableDispatcher = false;
    bool m_disableCheckTouchInside = false;
    bool m_noStopAction = false;
    std::string m_filename;
    bool m_fromSpriteFrame = false;
    engine::RefPtr<engine::ActionInterval> m_touchObjAction;
    bool m_isPressed = false;
    bool m_isLastTouchOnAlphaChannel = false;
    engine::Vec2 m_initialPosition;
    engine::Vec2 m_finalPosition;
    int m_currTouchId = -1;
};
