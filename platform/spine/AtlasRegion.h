#pragma once

#include <string>

namespace spine {

/// A packed image inside an atlas page. Pixel values are in page pixels, y from the top of the page;
/// u, v are the matching texture coordinates.
struct AtlasRegion {
    std::string name;
    int page = 0;                     ///< index into the atlas's pages
    int x = 0, y = 0;
    int width = 0, height = 0;        ///< packed size, before rotation in the page
    int degrees = 0;                  ///< 0 or 90: the image is stored turned by this much in the page
    float offsetX = 0.f, offsetY = 0.f;        ///< whitespace stripped from the left and bottom
    int originalWidth = 0, originalHeight = 0; ///< size before whitespace stripping
    int index = -1;
    float u = 0.f, v = 0.f, u2 = 1.f, v2 = 1.f;
};

} // namespace spine
