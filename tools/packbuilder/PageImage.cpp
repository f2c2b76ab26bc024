/*
 * Keeps a page picture in one flat byte array, row after row, and hands it to engine::Image for
 * saving. Painting and reading back share the same packing: red in the top byte of the colour,
 * alpha in the lowest.
 */
#include "PageImage.h"

#include "Image.h"

#include <algorithm>

namespace packbuilder {

PageImage::PageImage(int width, int height)
    : m_width(width), m_height(height), m_rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

// Clips the rectangle to the picture, so one that is partly or wholly outside paints only what
// overlaps. Pixels are overwritten, not blended: 0xFF0000FF stores the bytes FF 00 00 FF.
void PageImage::fillRect(int x, int y, int width, int height, uint32_t rgba) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, m_width), y1 = std::min(y + height, m_height);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) {
            uint8_t* p = &m_rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col)) * 4];
            p[0] = static_cast<uint8_t>(rgba >> 24);
            p[1] = static_cast<uint8_t>(rgba >> 16);
            p[2] = static_cast<uint8_t>(rgba >> 8);
            p[3] = static_cast<uint8_t>(rgba);
        }
    }
}

// Outside the picture the result is 0, the same as for an untouched pixel.
uint32_t PageImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = &m_rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool PageImage::savePng(const std::string& path, std::string& error) const {
    engine::Image image;
    if (!image.initWithRawData(m_rgba.data(), m_rgba.size(), m_width, m_height) || !image.saveToFile(path)) {
        error = "cannot write the page image " + path;
        return false;
    }
    return true;
}

} // namespace packbuilder
