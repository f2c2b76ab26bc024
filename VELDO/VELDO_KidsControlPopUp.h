#pragma once

#include "Selector.h"
#include "VELDO_PanelLayer.h"

#include "Ref.h"

#include <type_traits>

namespace engine {
class Sprite;
}
class VELDO_Button;
class VELDO_LabelTTF;

/// The parental gate: a panel asking the sum of two small numbers over a grid of numbered buttons
/// (1 to 9). Exactly one press followed by the release of the right number passes; anything else
/// shakes the panel and asks again, and the gate closes after three wrong answers. Callers that allow
/// it get a lenient 2 × 2 form when the remote configuration's code equals the build's gate code.
/// Added with tag 8238 at z 101. Main thread only.
/// Usage: `auto* gate = VELDO_KidsControlPopUp::create(false);
///         gate->setPlayButtonPressedSelector(this, &Page::onUnlocked); layer->addChild(gate, 101, 8238);`
class VELDO_KidsControlPopUp : public VELDO_PanelLayer {
public:
    static constexpr int kTag = 8238;
    static constexpr int kZOrder = 101;
    static constexpr int kShakeActionTag = 8239;
    static constexpr int kAttempts = 3;
    static constexpr int kSimplifiedAttempts = 5;
    /// The most wrong answers a configuration may allow in the simplified form.
    static constexpr int kMaxSimplifiedAttempts = 10;
    static constexpr const char* kPanelImage = "kidscontrol_panel.png";
    static constexpr const char* kSumBackgroundImage = "kidscontrol_sfondo_somma.png";
    static constexpr const char* kCloseImage = "kidscontrol_btn_close.png";

    /// Null (logged) when a picture or font of the gate cannot be used.
    static VELDO_KidsControlPopUp* create(bool allowSimplified);

    void onEnter() override;
    /// A gate that was not passed always gives the Back key back, then the panel's close.
    void runCloseAnimationAndRemove() override;

    /// Press selector of every number button.
    void btnPressed(engine::Ref* sender);
    /// Release selector of every number button: the answer.
    void btnRelease(engine::Ref* sender);
    /// The end of a shake: one attempt less, then a new question or the close.
    void endVibration(engine::Ref* sender);

    /// Called with the popup when the right answer is given; the target is not retained.
    void setPlayButtonPressedSelector(engine::Ref* target, SelectorFunction function) {
        m_playButtonPressedSelector.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setPlayButtonPressedSelector(T* target, void (U::*function)(engine::Ref*)) {
        setPlayButtonPressedSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    /// Keeps `owner` alive while the gate is, so that the gate's selectors never reach a freed target.
    void holdOwner(engine::Ref* owner) { m_owner.reset(owner); }

    [[nodiscard]] int getAnswer() const { return m_answer; }
    [[nodiscard]] int getAttemptsLeft() const { return m_attemptsLeft; }
    [[nodiscard]] int getPressCount() const { return m_pressCount; }
    [[nodiscard]] bool getPassed() const { return m_passed; }
    [[nodiscard]] bool getSimplified() const { return m_simplified; }
    [[nodiscard]] int getGridSize() const { return m_gridSize; }
    [[nodiscard]] VELDO_LabelTTF* getSumLabel() const { return m_sumLabel; }
    [[nodiscard]] VELDO_Button* getNumberButton(int number) const;   ///< null outside the grid
    [[nodiscard]] VELDO_Button* getCloseButton() const { return m_closeButton; }

protected:
    VELDO_KidsControlPopUp() = default;
    [[nodiscard]] bool initWithSimplified(bool allowSimplified);

private:
    void askQuestion(int a, int b);
    void shake(engine::Ref* sender, int times);

    Selector m_playButtonPressedSelector;
    int m_answer = 0;
    int m_attemptsLeft = kAttempts;
    int m_pressCount = 0;
    VELDO_LabelTTF* m_sumLabel = nullptr;   // children of the panel node: it holds them
    bool m_passed = false;
    bool m_simplified = false;
    int m_gridSize = 3;
    VELDO_Button* m_closeButton = nullptr;
    engine::RefPtr<engine::Ref> m_owner;
};
