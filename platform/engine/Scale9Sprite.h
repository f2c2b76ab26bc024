#pragma once

#include "Node.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

/// A nine-slice sprite: the image's corners keep their size, its edges stretch along one axis and
/// its centre along both as the content size changes. Cap insets give the centre rectangle in
/// texture pixels of the image rectangle (from its top-left); the default is the centre third.
/// Starts at the image's size; anchor (0.5, 0.5). Creation fails (null, logged) for a missing image.
/// Usage: `auto* p = Scale9Sprite::create("popupmessage.png"); p->setContentSize({400, 300});`
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    ~Scale9Sprite() override;

    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    /// A zero rectangle restores the default (the centre third).
    void setCapInsets(const Rect& capInsets);
    [[nodiscard]] Rect getCapInsets() const;
    [[nodiscard]] const Size& getOriginalSize() const { return m_textureRect.size; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    [[nodiscard]] const Size& getPreferredSize() const { return getContentSize(); }
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    [[nodiscard]] const Rect& getTextureRect() const { return m_textureRect; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite() = default;

private:
    Texture2D* m_texture = nullptr;   // retained
    Rect m_textureRect;
    Rect m_capInsets;                 // zero: the centre third
};

} // namespace engine
