#pragma once

#include "Ref.h"
#include "Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;

/// Pixels the renderer samples: RGBA8 with premultiplied alpha, rows from the top. Made from an
/// image (copied, so the image may go). Main thread only.
/// Usage: `auto* t = Texture2D::createWithImage(&image); sprite->setTexture(t);`
class Texture2D : public Ref {
public:
    Texture2D() = default;
    [[nodiscard]] static Texture2D* createWithImage(const Image* image);   ///< autoreleased; null for an empty image

    [[nodiscard]] bool initWithImage(const Image* image);

    [[nodiscard]] int getPixelsWide() const { return m_width; }
    [[nodiscard]] int getPixelsHigh() const { return m_height; }
    [[nodiscard]] Size getContentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    /// Premultiplied RGBA8, rows from the top (row 0 is the image's first row).
    [[nodiscard]] const uint8_t* getPixels() const { return m_pixels.data(); }
    /// Straight-alpha colour of one texel, y from the top; transparent outside.
    [[nodiscard]] Color4B getPixel(int x, int y) const;
    /// The file the cache loaded it from; empty for textures made directly.
    [[nodiscard]] const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::string m_path;
};

} // namespace engine
