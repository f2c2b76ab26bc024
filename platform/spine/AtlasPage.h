#pragma once

#include <string>

namespace spine {

/// One page image of an atlas. The image is not decoded here: the renderer loads `filePath`.
struct AtlasPage {
    std::string name;                 ///< as written in the atlas
    std::string filePath;             ///< resolved beside the atlas file
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    bool linearFilter = true;
    bool repeat = false;
};

} // namespace spine
