#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packbuilder {

/// An RGBA8 picture, transparent to begin with, saved as PNG through libpng.
class PageImage {
public:
    PageImage(int width, int height);

    void fillRect(int x, int y, int width, int height, uint32_t rgba);
    [[nodiscard]] uint32_t pixel(int x, int y) const;
    [[nodiscard]] bool savePng(const std::string& path, std::string& error) const;
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_rgba;
};

} // namespace packbuilder
