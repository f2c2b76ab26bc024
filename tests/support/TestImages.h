#pragma once

#include "Image.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

/// Writes a PNG of width × height whose pixel (x, y), y from the top, is `colorAt(x, y)`.
inline bool writePng(const std::string& fullPath, int width, int height,
                     const std::function<engine::Color4B(int x, int y)>& colorAt) {
    std::vector<uint8_t> px;
    px.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = colorAt(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    engine::Image image;
    return image.initWithRawData(px.data(), px.size(), width, height) && image.saveToFile(fullPath);
}

/// A PNG of one colour.
inline bool writeSolidPng(const std::string& fullPath, int width, int height, engine::Color4B color) {
    return writePng(fullPath, width, height, [color](int, int) { return color; });
}

/// A copy of PNG bytes whose header claims width × height (its checksum mended), the pixel data left
/// as it was: a small file that would decode to a huge picture.
inline std::vector<uint8_t> pngClaimingSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Signature (8), chunk length (4), "IHDR" (4), width and height at 16 and 20, checksum at 29.
    if (png.size() < 33) return {};
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

} // namespace test
