#pragma once

#include "Node.h"
#include "ProgressTarget.h"

namespace engine {

class Sprite;

/// Shows part of a sprite by a percentage: a bar that grows from its midpoint along the bar change
/// rate's axes, or a radial sweep clockwise from twelve o'clock around the midpoint. The sprite is
/// retained, not added as a child; the timer's content size is the sprite's. Anchor (0.5, 0.5).
/// Progress actions (`ProgressTo`, `ProgressFromTo`) drive the percentage. Main thread only.
/// Usage: `auto* p = ProgressTimer::create(Sprite::create("bar.png")); p->setType(ProgressTimer::Type::BAR);`
class ProgressTimer : public Node, public ProgressTarget {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);   ///< null (logged) without a sprite
    ~ProgressTimer() override;
    virtual bool initWithSprite(Sprite* sprite);

    void setType(Type type) { m_type = type; }
    [[nodiscard]] Type getType() const { return m_type; }
    /// 0 to 100; clamped.
    void setPercentage(float percentage) override;
    [[nodiscard]] float getPercentage() const override { return m_percentage; }
    /// The fixed point, as fractions of the content size: where a bar grows from, a sweep's centre.
    void setMidpoint(const Vec2& midpoint);
    [[nodiscard]] const Vec2& getMidpoint() const { return m_midpoint; }
    /// For bars: how much each axis follows the percentage, (1, 0) horizontal, (0, 1) vertical.
    void setBarChangeRate(const Vec2& rate);
    [[nodiscard]] const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    /// Radial sweeps run counter-clockwise instead.
    void setReverseDirection(bool reverse) { m_reverseDirection = reverse; }
    [[nodiscard]] bool isReverseDirection() const { return m_reverseDirection; }
    void setSprite(Sprite* sprite);
    [[nodiscard]] Sprite* getSprite() const { return m_sprite; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer() = default;

private:
    void drawBar(Renderer& renderer, const AffineTransform& nodeToWorld, const Color4B& color);
    void drawRadial(Renderer& renderer, const AffineTransform& nodeToWorld, const Color4B& color);

    Sprite* m_sprite = nullptr;   // retained
    Type m_type = Type::RADIAL;
    float m_percentage = 0.f;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.f, 1.f};
    bool m_reverseDirection = false;
};

} // namespace engine
