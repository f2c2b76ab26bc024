#pragma once

#include "VELDO_Layer.h"

#include "Ref.h"
#include "Sprite.h"
#include "Types.h"

#include <string>

namespace engine {
class Node;
}

/// The root layer of a scene (a "page"). It observes the application's background and foreground
/// notifications, counts one game action when built (unless the page turns that off), keeps input
/// off while it enters and while it leaves, plays an optional curtain (a full-screen picture that
/// slides away on entry and over the screen before the next page replaces this one), and shows the
/// rate-the-app popup, the promotion banner and the parents' info layer. Main thread only.
/// Usage: `class MainPage : public VELDO_PageLayer { MainPage() { m_actionEventOnInit = false; } };`
class VELDO_PageLayer : public VELDO_Layer {
public:
    /// How `runScene` changes scene; any other value behaves like `TRANSITION_FLIP_ANGULAR`.
    enum TransitionTypes : int {
        TRANSITION_CURTAIN = 0,            ///< this page's curtain, then the next page's own
        TRANSITION_FLIP_ANGULAR = 1,       ///< angular flip, 0.1 s
        TRANSITION_FLIP_ANGULAR_SLOW = 2,  ///< angular flip, 0.5 s, first orientation
        TRANSITION_ROTO_ZOOM = 3,          ///< rotate and zoom, 0.5 s
        TRANSITION_FLIP_ANGULAR_2 = 4,
        TRANSITION_FLIP_ANGULAR_3 = 5,
        TRANSITION_SLIDE_IN_LEFT = 6,      ///< the new scene slides in, 1.5 s
        TRANSITION_SLIDE_IN_RIGHT = 7,
        TRANSITION_SLIDE_IN_BOTTOM = 8,
        TRANSITION_SLIDE_IN_TOP = 9,
    };

    static constexpr int kInfoLayerTag = 8314;
    static constexpr int kInfoLayerZOrder = 93;
    static constexpr int kVotePopupTag = 8187;
    static constexpr int kVotePopupZOrder = 93;
    static constexpr int kPromoBoxZOrder = 93;
    static constexpr int kCurtainZOrder = 200;
    static constexpr float kCurtainSeconds = 1.0f;
    static constexpr float kCurtainEaseRate = 2.0f;

    ~VELDO_PageLayer() override;

    /// The layer's set-up, the curtain on entry, the Back key off until the page is ready, the
    /// notification observers, the banner and catalogue image refreshes and one counted action.
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    /// The Back key calls `onBtnBackClick(nullptr)`; other keys are ignored.
    void onKeyReleased(KeyCode code, engine::Event* event) override;

    /// Adds the parents' info layer at tag 8314, z 93; nothing when it cannot be made.
    virtual void showInfoLayer();
    /// The rate popup's vote selector: with a connection, remembers the vote and opens the reviews page;
    /// without one, says so in a 4-second message box.
    virtual void voteAppOnStore(engine::Ref* sender);
    /// The rate popup's close selector (voted or not): restarts the counters and moves the next prompt
    /// 7 days ahead, 28 days after a vote.
    virtual void closePopupVote(engine::Ref* sender);
    /// Opens the maker's web site (`setMakerSiteUrl`) with this app's identifier; nothing when unset.
    virtual void openOrvendiAppSite();
    /// Returns to the main scene with the curtain.
    virtual void onBtnBackClick(engine::Ref* sender);
    [[nodiscard]] virtual bool getEnablePageLayerAnimationOnEnter() const { return m_enablePageLayerAnimationOnEnter; }
    virtual void setEnablePageLayerAnimationOnEnter(bool enable) { m_enablePageLayerAnimationOnEnter = enable; }
    [[nodiscard]] virtual bool getManuallyManageKeyBackAndDispatcher() const { return m_manuallyManageKeyBackAndDispatcher; }
    virtual void setManuallyManageKeyBackAndDispatcher(bool manual) { m_manuallyManageKeyBackAndDispatcher = manual; }

    /// Builds the curtain sprite for the window's aspect band and its three positions.
    void configTransitionScaleAndPosition();
    /// End of the entry curtain: input and Back key on (unless managed by the page), curtain removed.
    void endAnimationOnEnter();
    /// Leaves for the scene `type`: input and Back key off, then the curtain or an engine transition.
    void runScene(int type, bool animate, TransitionTypes transition);
    /// End of the leaving curtain: the next page replaces this scene (from the next frame).
    void endAnimationOnExit();
    /// Shows one of the two rate popups, chosen by a coin flip.
    void showPopupVote();
    /// Shows the promotion box when the current banner is due and its picture is cached; says whether.
    [[nodiscard]] bool showPopupPromoBanner();

    [[nodiscard]] engine::Sprite* getTransitionNode() const { return m_transitionNode.get(); }
    [[nodiscard]] const engine::Vec2& getTransitionOutPosition() const { return m_transitionOutPosition; }
    [[nodiscard]] const engine::Vec2& getTransitionInPosition() const { return m_transitionInPosition; }
    [[nodiscard]] int getNextSceneType() const { return m_nextSceneType; }

    /// The curtain picture's suffix for a window: "_4_3", "_16_10", "_16_9" or "_18_9".
    [[nodiscard]] static const char* curtainSuffixFor(const engine::Size& window);

    /// The maker's web-site address used by `openOrvendiAppSite` (empty until the game sets it).
    static void setMakerSiteUrl(const std::string& url);
    [[nodiscard]] static std::string getMakerSiteUrl();

protected:
    VELDO_PageLayer() = default;

    /// The rate-the-app popup showing `text` and the picture `image`, its vote selector calling
    /// `voteAppOnStore` and its close selector `closePopupVote` of this page; null when it cannot be
    /// made.
    [[nodiscard]] virtual engine::Node* createVotePopup(const std::string& text, const std::string& image, int sizeValue);
    /// The promotion box showing the picture at `path`; null when it cannot be made.
    [[nodiscard]] virtual engine::Node* createPromoBox(const std::string& path, int sizeValue);
    /// The parents' info layer (`VELDO_InfoLayer`); null when it cannot be made.
    [[nodiscard]] virtual engine::Node* createInfoLayer();

    bool m_actionEventOnInit = true;

private:
    void switchInputOn();
    void switchInputOff();
    void removeTransitionNode();

    engine::Vec2 m_transitionOutPosition;
    engine::Vec2 m_transitionInPosition;
    engine::Vec2 m_transitionEndPosition;
    engine::RefPtr<engine::Sprite> m_transitionNode;
    int m_nextSceneType = 0;
    bool m_enablePageLayerAnimationOnEnter = false;
    bool m_manuallyManageKeyBackAndDispatcher = false;
    bool m_observing = false;
};
