#pragma once

#include "Selector.h"

#include "EventKeyboard.h"
#include "EventListener.h"
#include "EventListenerKeyboard.h"
#include "Layer.h"
#include "Types.h"

#include <vector>

namespace engine {
class Event;
class Touch;
} // namespace engine

class VELDO_MessageBox;

/// Where a layer's touch listener registers: 0 at the layer's scene-graph priority, any other value at
/// fixed priority -1 (ahead of every scene-graph listener).
enum DispatchPriorityMode : int {
    DISPATCH_PRIORITY_SCENE_GRAPH = 0,
    DISPATCH_PRIORITY_FIXED = 1,
};

/// Base of every full-screen layer (pages, panels, message boxes). Exactly one layer at a time should
/// hold the Back key: `setKeyBackButtonEnabled` installs or removes the layer's keyboard listener, so a
/// panel takes the key from the layer below and gives it back. It also binds a touch listener to the
/// virtual touch handlers and shows one message box at a time. Main thread only.
/// Usage: `class Page : public VELDO_Layer { void onKeyReleased(KeyCode code, Event*) override; };`
class VELDO_Layer : public engine::Layer {
public:
    using KeyCode = engine::EventKeyboard::KeyCode;

    static constexpr int kMessageBoxZOrder = 103;
    static constexpr int kMessageBoxTag = 8416;
    static constexpr const char* kMessageBoxPanelImage = "popupmessage.png";
    static constexpr const char* kMessageBoxOkImage = "btnok.png";

    /// Layers constructed and destroyed since the process started.
    static inline int addedLayer = 0;
    static inline int removedLayer = 0;

    static VELDO_Layer* create();   ///< null when initialisation fails
    ~VELDO_Layer() override;

    /// Back key listener on, swallowing touches, no message box.
    bool init() override;
    /// Registers again the listeners a clean-up took away (a layer removed with clean-up, added again).
    void onEnter() override;
    void onExit() override;

    /// Installs (true) or removes (false) the layer's keyboard listener; nothing when already so.
    void setKeyBackButtonEnabled(bool enabled);
    [[nodiscard]] bool isKeyBackButtonEnabled() const { return m_keyboardEnabled; }

    /// A panel or box entering on `owner` takes the Back key: from now on only it (or what it holds the
    /// key for in turn) answers it; the owner and the holder on top of it so far go deaf. Null `owner`:
    /// only this layer's key goes on.
    void holdBackKeyOver(VELDO_Layer* owner);
    /// It leaves `owner`: its key goes off, and when it was the top holder the key goes to the holder
    /// below it on `owner`, or to `owner` itself when none is left. `handBack` false (a panel that does
    /// not manage the key on exit) only takes it off the owner's holders.
    void releaseBackKeyOver(VELDO_Layer* owner, bool handBack = true);
    /// The layer that answers the Back key for this one: its top holder's, or itself without holders.
    [[nodiscard]] VELDO_Layer* backKeyAnswerer();

    /// One one-by-one listener bound to the touch handlers, swallowing per `notPassThrough` now.
    /// Nothing when the layer already has a touch listener.
    void enableSingleTouch(DispatchPriorityMode mode);
    /// The same with an all-at-once listener bound to the multi-touch handlers (no swallowing).
    void enableMultiTouches(DispatchPriorityMode mode);
    [[nodiscard]] engine::EventListener* getTouchListener() const { return m_touchListener.get(); }

    /// Shows `text` in a new box at z 103 and forgets (removes at once) the previous one. `seconds` < 1:
    /// an OK box. Otherwise a box without buttons that closes after `seconds`, or then shows
    /// `followText` (null: none) and waits for OK (`okAfterFollowText`) or closes 4 s later.
    /// `closeLayer`: this layer leaves its parent when the box starts closing.
    void showMessageBox(const char* text, int seconds = 0, const char* followText = nullptr, bool closeLayer = false,
                        bool okAfterFollowText = false, int tag = kMessageBoxTag);
    /// Removes the box shown by `showMessageBox` at once (with clean-up).
    void removeMessageBox();

    // Handlers the listeners call; empty here (a touch is not claimed).
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);
    /// The Back key arrives here as `KeyCode::Back` (6).
    virtual void onKeyPressed(KeyCode code, engine::Event* event);
    virtual void onKeyReleased(KeyCode code, engine::Event* event);

    // Application life cycle; pages observe the background/foreground notifications with these.
    virtual void onEnterBackground(engine::Ref* sender);
    virtual void onEnterForeground(engine::Ref* sender);
    /// Close selector of the layer's box: leaves the parent when the box asks for it; forgets the box.
    virtual void eventCloseMessageBox(engine::Ref* sender);
    /// Timeout selector of a timed box with a follow-up text; empty here.
    virtual void eventTimeoutMessageBox(engine::Ref* sender);

    // Plain properties. The clipping ones are stored only: nothing clips.
    [[nodiscard]] virtual bool getClippingEnable() const { return m_clippingEnable; }
    virtual void setClippingEnable(bool enable) { m_clippingEnable = enable; }
    [[nodiscard]] virtual const engine::Rect& getClippingArea() const { return m_clippingArea; }
    virtual void setClippingArea(const engine::Rect& area) { m_clippingArea = area; }
    [[nodiscard]] virtual const engine::Size& getScreenSize() const { return m_screenSize; }
    virtual void setScreenSize(const engine::Size& size) { m_screenSize = size; }
    [[nodiscard]] virtual const engine::Vec2& getscreenMiddle() const { return m_screenMiddle; }
    virtual void setscreenMiddle(const engine::Vec2& middle) { m_screenMiddle = middle; }
    [[nodiscard]] virtual bool getnotPassThrough() const { return m_notPassThrough; }
    virtual void setnotPassThrough(bool notPassThrough) { m_notPassThrough = notPassThrough; }
    [[nodiscard]] virtual VELDO_MessageBox* getmbox() const;
    virtual void setmbox(VELDO_MessageBox* box);   ///< held until cleared (see the field)

    [[nodiscard]] int getLayerId() const { return m_layerId; }

protected:
    VELDO_Layer();

private:
    void registerTouchListener(engine::EventListener* listener, DispatchPriorityMode mode);

    int m_layerId = 0;
    engine::RefPtr<engine::EventListener> m_touchListener;   // registered with the dispatcher
    DispatchPriorityMode m_touchMode = DISPATCH_PRIORITY_SCENE_GRAPH;
    bool m_clippingEnable = false;
    engine::Rect m_clippingArea;
    engine::Size m_screenSize;
    engine::Vec2 m_screenMiddle;
    bool m_notPassThrough = false;
    // NOTE: held, not just pointed at: a box removed by other means (a parent's removeAllChildren)
    // must not leave a dangling pointer that the next showMessageBox would remove again.
    engine::RefPtr<VELDO_MessageBox> m_mbox;
    bool m_keyboardEnabled = false;
    engine::RefPtr<engine::EventListenerKeyboard> m_keyboardListener;
    // Layers holding the Back key over this one, oldest first (not retained: each leaves the list on
    // release or destruction), and the layer this one holds it over.
    std::vector<VELDO_Layer*> m_backKeyHolders;
    VELDO_Layer* m_backKeyOwner = nullptr;
};
