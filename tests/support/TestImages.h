#pragma once

#include "Image.h"
#include "Types.h"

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

} // namespace test
