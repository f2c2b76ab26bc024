/*
 * Turns a file, a texture, a sprite frame or a cached frame name into a node that draws one
 * textured quad. The named inits resolve their source and pass it down to initWithTexture with a
 * rectangle, which runs the base init and then stores both. Drawing takes the texture rectangle as
 * its source and the content size as its target.
 */
#include "Sprite.h"

#include "Log.h"
#include "Renderer.h"
#include "SpriteFrame.h"
#include "SpriteFrameCache.h"
#include "Texture2D.h"
#include "TextureCache.h"

namespace engine {
namespace {

// Null gives an empty rectangle, so the one-argument initWithTexture can call this before the
// overload it forwards to checks for null.
Rect wholeTexture(const Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}
} // namespace

// NOTE: each factory calls the named init through the object, so subclasses' overrides run.
Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finishCreate(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(file, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrameName(name));
}

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logWarning("SPRITE: cannot create from " + (file.empty() ? std::string("an empty name") : file));
        return false;
    }
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logWarning("SPRITE: cannot create from " + (file.empty() ? std::string("an empty name") : file));
        return false;
    }
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        logWarning("SPRITE: no texture");
        return false;
    }
    // The qualified call skips a subclass's override of init, so an override that itself calls one
    // of the named inits is not entered again.
    if (!Sprite::init()) return false;
    setTexture(texture);
    // Must follow setTexture, which gives a sprite without a rectangle the whole texture: for a 64
    // x 64 image and a 32 x 27 rectangle, the content size goes to 64 x 64, then to 32 x 27.
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logWarning("SPRITE: no sprite frame");
        return false;
    }
    return initWithTexture(frame->getTexture(), frame->getRect());
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logWarning("SPRITE: no sprite frame named " + name);
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    // The new texture is retained first, so it survives even if freeing the old one drops the last
    // other reference to it.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    // Setting null keeps a non-empty rectangle, so a texture set later shows that same cut and not
    // its whole image.
    if (m_texture && m_textureRect.size == Size::ZERO) setTextureRect(wholeTexture(m_texture));
}

void Sprite::setTextureRect(const Rect& rect) {
    m_textureRect = rect;
    // Discards a stretch set earlier through the content size, even when the rectangle is
    // unchanged.
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        logWarning("SPRITE: no sprite frame named " + frameName);
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Built from the current texture and rectangle at each call, so it is not the frame object
    // passed to setSpriteFrame, and a caller that keeps it must retain it.
    return m_texture ? SpriteFrame::createWithTexture(m_texture, m_textureRect) : nullptr;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture) return;
    const Color3B& c = getDisplayedColor();
    // A 32 x 27 rectangle with a content size of 64 x 54 is drawn at twice its size.
    renderer.drawQuad(m_texture, m_textureRect, Rect(Vec2::ZERO, getContentSize()), nodeToWorld,
                      Color4B{c.r, c.g, c.b, getDisplayedOpacity()}, m_flippedX, m_flippedY);
}
} // namespace engine
