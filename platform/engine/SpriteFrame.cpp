/*
 * Pairs a retained texture with a rectangle of it, and yields no frame when the texture is null,
 * which is also how a failed image load reaches the caller of create.
 */
#include "SpriteFrame.h"

#include "Log.h"
#include "Texture2D.h"
#include "TextureCache.h"

namespace engine {

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* frame = new SpriteFrame;
    if (!frame->initWithTexture(texture, rect)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance().addImage(file), rect);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        logWarning("SPRITEFRAME: no texture");
        return false;
    }
    texture->retain();
    // Safe for a repeated init with the same texture only because the retain comes first.
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_rect = rect;
    return true;
}

} // namespace engine
