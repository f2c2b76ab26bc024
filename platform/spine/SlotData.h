#pragma once

#include "Types.h"

#include <string>

namespace spine {

enum class BlendMode { Normal, Additive, Multiply, Screen };

/// Setup pose of one slot, as loaded. Immutable once the skeleton data is built.
struct SlotData {
    std::string name;
    int index = 0;
    int boneIndex = 0;
    engine::Color4F color;
    bool hasDarkColor = false;
    engine::Color4F darkColor{0.f, 0.f, 0.f, 1.f};
    std::string attachmentName;       ///< empty: no attachment in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace spine
