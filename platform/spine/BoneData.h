#pragma once

#include <string>

namespace spine {

/// How a bone takes its parent's world transform.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

/// Setup pose of one bone, as loaded. Immutable once the skeleton data is built.
struct BoneData {
    std::string name;
    int index = 0;
    int parentIndex = -1;             ///< always lower than index: bones are stored parent first
    float length = 0.f;
    float x = 0.f, y = 0.f;
    float rotation = 0.f;             ///< degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    float shearX = 0.f, shearY = 0.f; ///< degrees
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;
};

} // namespace spine
