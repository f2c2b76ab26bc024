/*
 * Turns a decoded image into premultiplied RGBA8 pixels and reads single texels back as
 * straight-alpha colours.
 */
#include "Texture2D.h"

#include "Image.h"
#include "Log.h"

namespace engine {

Texture2D* Texture2D::createWithImage(const Image* image) {
    auto* texture = new Texture2D;
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || !image->isValid()) {
        logWarning("TEXTURE: no image to make a texture from");
        return false;
    }
    m_width = image->getWidth();
    m_height = image->getHeight();
    const uint8_t* src = image->getData();
    m_pixels.resize(image->getDataLen());
    // Premultiplied once here so that the rasteriser's blend is one multiply-add per channel.
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        unsigned a = src[i + 3];
        // Adding 127 rounds to nearest: 3 at alpha 128 gives (384 + 127) / 255 = 2, where
        // truncation would give 1.
        m_pixels[i] = static_cast<uint8_t>((src[i] * a + 127) / 255);
        m_pixels[i + 1] = static_cast<uint8_t>((src[i + 1] * a + 127) / 255);
        m_pixels[i + 2] = static_cast<uint8_t>((src[i + 2] * a + 127) / 255);
        m_pixels[i + 3] = static_cast<uint8_t>(a);
    }
    return true;
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    const uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    // Zero alpha leaves before the lambda below, which divides by alpha.
    if (p[3] == 0) return {0, 0, 0, 0};
    // The round trip is not exact: 200 at alpha 128 is stored as 100 and reads back as (25500 +
    // 64) / 128 = 199.
    auto unpremultiply = [a = p[3]](uint8_t c) { return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a)); };
    return {unpremultiply(p[0]), unpremultiply(p[1]), unpremultiply(p[2]), p[3]};
}

} // namespace engine
