/*
 * Draws an image rectangle as a three by three grid whose corners keep their size while the rest
 * stretches to the node's content size. The create functions find a texture and pass it to
 * initWithTexture, which retains it and stores the rectangle and insets. Insets are stored as
 * given and resolved again at each draw, where split sizes the columns and rows and each cell
 * becomes one quad.
 */
#include "Scale9Sprite.h"

#include "Log.h"
#include "Renderer.h"
#include "SpriteFrame.h"
#include "SpriteFrameCache.h"
#include "Texture2D.h"
#include "TextureCache.h"

#include <algorithm>

namespace engine {
namespace {

// Splits `target` into three spans: fixed ends of the image's sizes, the middle stretched; when
// the target is shorter than both ends, the ends shrink in proportion and the middle vanishes.
struct Spans {
    float size[3];
};
Spans split(float target, float startEnd, float finishEnd) {
    const float ends = startEnd + finishEnd;
    // Target 100 with ends 20 and 30 gives 20, 50, 30.
    if (target >= ends) return {{startEnd, target - ends, finishEnd}};
    // Target 25 with the same ends gives k = 0.5 and spans 10, 0, 15. The test avoids dividing by
    // zero when both ends are 0.
    const float k = ends > 0.f ? target / ends : 0.f;
    return {{startEnd * k, 0.f, finishEnd * k}};
}
} // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* s = new Scale9Sprite();
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) logWarning("SCALE9: cannot create from " + file);
    // A null texture short-circuits before it is dereferenced, and finishCreate then deletes the
    // sprite. The zero insets select the default thirds.
    return finishCreate(s, texture && s->initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), Rect::ZERO));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) logWarning("SCALE9: cannot create from " + file);
    return finishCreate(s, texture && s->initWithTexture(texture, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Scale9Sprite();
    if (!frame) logWarning("SCALE9: no sprite frame");
    return finishCreate(s, frame && s->initWithTexture(frame->getTexture(), frame->getRect(), Rect::ZERO));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) logWarning("SCALE9: no sprite frame named " + name);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    if (m_texture) m_texture->release();
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!texture || !Node::init()) return false;
    // Retaining first keeps the texture alive when the same one is set again.
    texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_textureRect = rect;
    setCapInsets(capInsets);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(rect.size);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
}

Rect Scale9Sprite::getCapInsets() const {
    // If either side is not positive, the whole inset rectangle is replaced by the middle third: a
    // 30 x 60 image gives origin (10, 20) and size 10 x 20.
    if (m_capInsets.size.width > 0.f && m_capInsets.size.height > 0.f) return m_capInsets;
    const Size s = m_textureRect.size;
    return {s.width / 3.f, s.height / 3.f, s.width / 3.f, s.height / 3.f};
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture) return;
    const Size content = getContentSize();
    const Size image = m_textureRect.size;
    Rect caps = getCapInsets();
    // Insets outside the image are clamped to it, so a bad rectangle never samples beyond it.
    caps.origin.x = std::clamp(caps.origin.x, 0.f, image.width);
    caps.origin.y = std::clamp(caps.origin.y, 0.f, image.height);
    // The origin must be clamped first so that this upper bound cannot go negative. With image
    // width 30, an inset at x = 25 of width 10 is cut to 5, leaving a right column of 0.
    caps.size.width = std::clamp(caps.size.width, 0.f, image.width - caps.origin.x);
    caps.size.height = std::clamp(caps.size.height, 0.f, image.height - caps.origin.y);

    // Image columns left to right; rows top to bottom (texture order).
    const float texCols[3] = {caps.origin.x, caps.size.width, image.width - caps.getMaxX()};
    const float texRows[3] = {caps.origin.y, caps.size.height, image.height - caps.getMaxY()};
    // Node columns left to right; node rows bottom to top, so row k of the node is image row 2 - k.
    const Spans cols = split(content.width, texCols[0], texCols[2]);
    // Node y runs up, so the image's bottom row is the starting end here, the reverse of texRows
    // order.
    const Spans rows = split(content.height, texRows[2], texRows[0]);

    const Color3B& c = getDisplayedColor();
    const Color4B color{c.r, c.g, c.b, getDisplayedOpacity()};
    float nodeY = 0.f;
    for (int k = 0; k < 3; ++k) {
        const int imageRow = 2 - k;
        float texY = m_textureRect.origin.y;
        // Skips the image rows above this one: for k = 0 the image row is 2, so the heights of
        // rows 0 and 1 are added.
        for (int r = 0; r < imageRow; ++r) texY += texRows[r];
        float nodeX = 0.f;
        float texX = m_textureRect.origin.x;
        for (int col = 0; col < 3; ++col) {
            const Rect part(texX, texY, texCols[col], texRows[imageRow]);
            const Rect local(nodeX, nodeY, cols.size[col], rows.size[k]);
            // Cells with no width or height, such as a vanished middle, are dropped by drawQuad,
            // so they need no test here. Neighbours take their shared edge from the same running
            // sum, which leaves no gap or overlap between them.
            renderer.drawQuad(m_texture, part, local, nodeToWorld, color);
            nodeX += cols.size[col];
            texX += texCols[col];
        }
        nodeY += rows.size[k];
    }
}
} // namespace engine
