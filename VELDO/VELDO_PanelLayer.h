#pragma once

#include "Selector.h"
#include "VELDO_Layer.h"

#include "Types.h"

#include <string>
#include <type_traits>

namespace engine {
class Node;
class Sprite;
} // namespace engine

/// Base of every modal panel and popup: a full-screen layer that swallows every touch reaching it,
/// darkens the screen with a grey backdrop and slides its content node (`panelNode`, set by the
/// subclass before the panel enters the scene) in from below with an elastic ease and a "boing". While
/// open it takes the Back key from the layer it was added to (Back closes the topmost panel), may turn
/// music and effects down, and tells its owner through the close selector when it has left. Main
/// thread only.
/// Usage: `class Gate : public VELDO_PanelLayer { bool init() override { if (!VELDO_PanelLayer::init())
///         return false; m_panelNode = Sprite::create(...); addChild(m_panelNode); return true; } };`
class VELDO_PanelLayer : public VELDO_Layer {
public:
    static constexpr const char* kBackdropImage = "ui_bckgrayalpha.png";
    static constexpr const char* kBoingSound = "boing.mp3";
    static constexpr float kEntrySeconds = 1.0f;
    static constexpr float kDefaultElasticForceIn = 0.4f;
    static constexpr float kExitSeconds = 0.3f;
    static constexpr float kExitElasticPeriod = 10.0f;
    static constexpr float kBackdropFadeSeconds = 0.25f;
    static constexpr float kDuckedVolume = 0.1f;

    ~VELDO_PanelLayer() override;

    /// The layer's initialisation, a swallowing touch listener, the backdrop (opacity 0) and the rest
    /// and waiting positions. Subclasses call it first, then build their content and set `m_panelNode`.
    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;   ///< claims every touch
    void onKeyReleased(KeyCode code, engine::Event* event) override;         ///< Back closes the panel

    /// "boing", the backdrop fading in, `panelNode` sliding to `positionPanelIn`.
    virtual void runAnimationOnEnter();
    /// Input off for the panel and everything in it, "boing", the backdrop fading out, `panelNode`
    /// sliding out and then the panel leaving its parent. Runs once; later calls do nothing.
    virtual void runCloseAnimationAndRemove();
    /// What close buttons and the Back key call.
    virtual void onBtnCloseClick(engine::Ref* sender);

    [[nodiscard]] virtual const engine::Vec2& getPositionPanelIn() const { return m_positionPanelIn; }
    virtual void setPositionPanelIn(const engine::Vec2& position) { m_positionPanelIn = position; }
    [[nodiscard]] virtual const engine::Vec2& getPositionPanelOut() const { return m_positionPanelOut; }
    virtual void setPositionPanelOut(const engine::Vec2& position) { m_positionPanelOut = position; }
    [[nodiscard]] virtual float getElasticForceIn() const { return m_elasticForceIn; }
    virtual void setElasticForceIn(float period) { m_elasticForceIn = period; }
    [[nodiscard]] virtual bool getEnablePanelAnimationOnEnter() const { return m_enablePanelAnimationOnEnter; }
    virtual void setEnablePanelAnimationOnEnter(bool enable) { m_enablePanelAnimationOnEnter = enable; }
    [[nodiscard]] virtual bool getTurnDownVolume() const { return m_turnDownVolume; }
    virtual void setTurnDownVolume(bool turnDown) { m_turnDownVolume = turnDown; }
    [[nodiscard]] virtual bool getEnableBckGray() const { return m_enableBckGray; }
    virtual void setEnableBckGray(bool enable) { m_enableBckGray = enable; }
    [[nodiscard]] virtual bool getEnabledManageKeyBackOnExit() const { return m_enabledManageKeyBackOnExit; }
    virtual void setEnabledManageKeyBackOnExit(bool manage) { m_enabledManageKeyBackOnExit = manage; }

    /// Called with the panel when it leaves the scene; the target is not retained.
    void setClosePanelSelector(engine::Ref* target, SelectorFunction function) { m_closePanelSelector.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setClosePanelSelector(T* target, void (U::*function)(engine::Ref*)) {
        setClosePanelSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    [[nodiscard]] engine::Node* getPanelNode() const { return m_panelNode; }
    [[nodiscard]] engine::Sprite* getBckGray() const { return m_bckGray; }
    [[nodiscard]] bool isClosing() const { return m_closing; }

    /// Panels open now that turned the volume down (the volume comes back when the last one leaves).
    [[nodiscard]] static int duckingPanels() { return s_duckingPanels; }

protected:
    VELDO_PanelLayer() = default;
    /// A picture for the panel's content; null, with a warning naming `owner`, when it is missing or empty.
    [[nodiscard]] static engine::Sprite* loadPicture(const std::string& file, const char* owner);

    engine::Node* m_panelNode = nullptr;   // a child of the panel (it holds it), set by the subclass

private:
    void duckVolume();
    void restoreVolume();

    Selector m_closePanelSelector;
    engine::Sprite* m_bckGray = nullptr;   // a child of the panel; null when its picture is missing
    engine::Vec2 m_positionPanelIn;
    engine::Vec2 m_positionPanelOut;
    float m_elasticForceIn = kDefaultElasticForceIn;
    bool m_enablePanelAnimationOnEnter = true;
    bool m_turnDownVolume = false;
    bool m_enableBckGray = true;
    bool m_enabledManageKeyBackOnExit = true;
    bool m_closing = false;
    bool m_ducked = false;   // this panel counts in s_duckingPanels

    static inline int s_duckingPanels = 0;
};
