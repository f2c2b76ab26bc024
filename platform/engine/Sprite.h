#pragma once

#include "Node.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

/// A textured rectangle: a texture (from a file, a frame or directly) and a rectangle of it, drawn
/// stretched over the content box. The content size follows the texture rectangle, and may be set
/// afterwards to stretch it. Anchor (0.5, 0.5). Creation fails (null, logged) when the image cannot be
/// loaded. Main thread only.
/// Usage: `auto* s = Sprite::create("btnok.png"); if (s) parent->addChild(s);`
class Sprite : public Node {
public:
    static Sprite* create();                                          ///< no texture: draws nothing
    static Sprite* create(const std::string& file);                   ///< packaged name or absolute path
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);   ///< from the sprite-frame cache
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    /// Keeps the rectangle when there is one; a sprite that had none takes the whole texture.
    virtual void setTexture(Texture2D* texture);
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    /// Texture pixels from the image's top-left corner; the content size becomes the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    [[nodiscard]] const Rect& getTextureRect() const { return m_textureRect; }
    /// Shows another frame: its texture and rectangle (and the content size with them).
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);                ///< from the sprite-frame cache
    [[nodiscard]] SpriteFrame* getSpriteFrame() const;                 ///< a new autoreleased frame of what is shown

    void setFlippedX(bool flipped) { m_flippedX = flipped; }
    [[nodiscard]] bool isFlippedX() const { return m_flippedX; }
    void setFlippedY(bool flipped) { m_flippedY = flipped; }
    [[nodiscard]] bool isFlippedY() const { return m_flippedY; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite() = default;

private:
    Texture2D* m_texture = nullptr;   // retained
    Rect m_textureRect;
    bool m_flippedX = false;
    bool m_flippedY = false;
};

} // namespace engine
