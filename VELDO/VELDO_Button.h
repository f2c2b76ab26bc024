#pragma once

#include "VELDO_LabelTTF.h"
#include "VELDO_TouchObject.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
}

/// Press effect of a button: 0 tint, 1 scale, 2 elastic scale; any other value shows none.
enum enumPressEffect : int {
    PRESS_EFFECT_TINT = 0,
    PRESS_EFFECT_SCALE = 1,
    PRESS_EFFECT_ELASTIC = 2,
    PRESS_EFFECT_NONE = -1,
};

/// The framework's image button: a touch object whose action is its release selector. A press plays
/// "tap2_fase1.mp3" (or the button's own sound) and shows a pressed image or a press effect; the
/// release plays "tap2_fase2.mp3" (not for a button with its own sound) and undoes it. It may carry an
/// upper-cased, shadowed label (tag 967283) and act as an on/off switch. Main thread only.
/// Usage: `auto* b = VELDO_Button::create("btnok.png"); b->setText("ok", fontBold, 40);
///         b->setSelectorRelease(this, &Panel::onOk);`
class VELDO_Button : public VELDO_TouchObject {
public:
    static constexpr int kLabelTag = 967283;
    static constexpr int kEffectActionTag = 12;
    static constexpr const char* kPressSound = "tap2_fase1.mp3";
    static constexpr const char* kReleaseSound = "tap2_fase2.mp3";

    // Null when the normal image cannot be used; an empty pressed image or sound means none.
    static VELDO_Button* create(const std::string& file);
    static VELDO_Button* create(const std::string& normalFile, const std::string& pressedFile,
                                const std::string& soundFile);
    static VELDO_Button* createWithSpriteFrameName(const std::string& frame);
    static VELDO_Button* createWithSpriteFrameName(const std::string& normalFrame, const std::string& pressedFrame,
                                                   const std::string& soundFile);

    /// False when the normal image fails; a pressed image that fails is left out (effects instead).
    [[nodiscard]] virtual bool initWithFiles(const std::string& normalFile, const std::string& pressedFile,
                                             const std::string& soundFile);
    [[nodiscard]] virtual bool initWithSpritesFrameName(const std::string& normalFrame,
                                                        const std::string& pressedFrame,
                                                        const std::string& soundFile);
    virtual void animPressed();    ///< the press effect, tag 12
    virtual void animReleased();   ///< the release effect, tag 12

    /// Replaces the label: placed by the alignment, tagged, upper-cased, shadowed, at z 1. A null label
    /// changes nothing.
    void setText(VELDO_LabelTTF* label, engine::TextHAlignment alignment = engine::TextHAlignment::CENTER);
    /// A label of 0.94 × the button's width in `labelColor`; nothing changes when its font cannot be loaded.
    void setText(const std::string& text, const _csFont& font, float size,
                 engine::TextHAlignment alignment = engine::TextHAlignment::CENTER);
    void setLabelColor(const engine::Color3B& color);   ///< also tints the current label
    [[nodiscard]] virtual const engine::Color3B& getLabelColor() const { return m_labelColor; }
    [[nodiscard]] VELDO_LabelTTF* getLabel() const;

    /// In switch mode the look follows the state; otherwise only the field changes.
    void setSwitchState(bool state);
    [[nodiscard]] bool getSwitchState() const { return m_switchState; }

    void onEnter() override;
    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;   ///< subclasses that override call this
    void eventCancelledInternal(engine::Touch* touch) override;

    [[nodiscard]] virtual const std::string& getSoundTap() const { return m_soundTap; }
    virtual void setSoundTap(const std::string& sound) { m_soundTap = sound; }
    [[nodiscard]] virtual int getFontDimension() const { return m_fontDimension; }
    virtual void setFontDimension(int dimension) { m_fontDimension = dimension; }
    [[nodiscard]] virtual enumPressEffect getEffect() const { return m_effect; }
    virtual void setEffect(enumPressEffect effect) { m_effect = effect; }
    [[nodiscard]] virtual bool getNoSound() const { return m_noSound; }
    virtual void setNoSound(bool noSound) { m_noSound = noSound; }
    [[nodiscard]] virtual float getPercScale() const { return m_percScale; }
    virtual void setPercScale(float perc) { m_percScale = perc; }
    [[nodiscard]] virtual bool getSwitchModality() const { return m_switchModality; }
    virtual void setSwitchModality(bool switchModality) { m_switchModality = switchModality; }
    /// The other buttons of a radio group (not retained: the owner keeps them alive together).
    [[nodiscard]] virtual const std::vector<engine::Ref*>& getRadioButtons() const { return m_radioButtons; }
    virtual void setRadioButtons(const std::vector<engine::Ref*>& buttons) { m_radioButtons = buttons; }

    [[nodiscard]] engine::Sprite* getPressedImage() const { return m_pressedImage; }
    [[nodiscard]] float getInitialScaleX() const { return m_initialScaleX; }
    [[nodiscard]] float getInitialScaleY() const { return m_initialScaleY; }

protected:
    VELDO_Button() = default;

private:
    void showPressedLook();
    void showReleasedLook();
    [[nodiscard]] float shrinkFactor() const;
    void finishInit(engine::Sprite* pressedImage, const std::string& soundFile);

    float m_initialScaleX = 1.f;
    float m_initialScaleY = 1.f;
    engine::Sprite* m_pressedImage = nullptr;   // a child, so the button holds it
    bool m_switchState = false;
    std::string m_soundTap;
    int m_fontDimension = -1;
    engine::Color3B m_labelColor = engine::Color3B::BLACK;
    enumPressEffect m_effect = PRESS_EFFECT_SCALE;
    bool m_noSound = false;
    float m_percScale = 0.95f;
    bool m_switchModality = false;
    std::vector<engine::Ref*> m_radioButtons;
};
