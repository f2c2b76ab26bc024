#pragma once

#include "VELDO_TouchObject.h"

#include <string>

namespace engine {
class SpriteFrame;
class Texture2D;
class Touch;
} // namespace engine

/// An item of a scroll picker: a touch object that can darken while pressed and can ask for the
/// parental gate (the picker then lays an invisible gated button over it). Main thread only.
/// Usage: `auto* tile = VELDO_ScrollTouchObject::create("tile.png"); tile->setPressEffectEnabled(true);
///         picker->loadObjects({tile});`
class VELDO_ScrollTouchObject : public VELDO_TouchObject {
public:
    static constexpr int kPressTintTag = 12;
    static constexpr float kPressTintSeconds = 0.1f;
    static constexpr uint8_t kPressedShade = 155;

    // Like the touch object's factories; null when the picture cannot be used.
    static VELDO_ScrollTouchObject* create(const std::string& file);
    static VELDO_ScrollTouchObject* createWithSpriteFrame(engine::SpriteFrame* frame);
    static VELDO_ScrollTouchObject* createWithTexture(engine::Texture2D* texture);
    /// `registerListener` false: the object takes no touches when it enters (see `addToDispatcher`).
    static VELDO_ScrollTouchObject* create(const std::string& file, bool registerListener);
    static VELDO_ScrollTouchObject* createWithSpriteFrameName(const std::string& name, bool registerListener);

    /// Darkens (with the press effect on), unless a press or release tint is still running.
    virtual void animPressed();
    /// Back to full brightness (with the press effect on).
    virtual void animReleased();
    [[nodiscard]] virtual bool getPressEffectEnabled() const { return m_pressEffectEnabled; }
    virtual void setPressEffectEnabled(bool enabled) { m_pressEffectEnabled = enabled; }
    /// Read by the picker when it lays the item out: a tap must then pass the parental gate.
    [[nodiscard]] virtual bool getKidsControlEnabled() const { return m_kidsControlEnabled; }
    virtual void setKidsControlEnabled(bool enabled) { m_kidsControlEnabled = enabled; }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

protected:
    VELDO_ScrollTouchObject() = default;

private:
    bool m_pressEffectEnabled = false;
    bool m_kidsControlEnabled = false;
};
