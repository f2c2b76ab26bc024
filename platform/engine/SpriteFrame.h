#pragma once

#include "Ref.h"
#include "Types.h"

#include <string>

namespace engine {

class Texture2D;

/// A rectangle of a texture, in texture pixels measured from the image's top-left corner (y down,
/// as image files and atlases count). Retains its texture. Main thread only.
/// Usage: `auto* f = SpriteFrame::createWithTexture(t, Rect(0, 0, 32, 27));`
class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    [[nodiscard]] static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);   ///< autoreleased
    /// From an image file through the texture cache; null when the image cannot be loaded.
    [[nodiscard]] static SpriteFrame* create(const std::string& file, const Rect& rect);

    [[nodiscard]] bool initWithTexture(Texture2D* texture, const Rect& rect);

    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    [[nodiscard]] const Rect& getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = rect; }
    [[nodiscard]] Size getOriginalSize() const { return m_rect.size; }

private:
    Texture2D* m_texture = nullptr;   // retained
    Rect m_rect;
};

} // namespace engine
