#pragma once

#include <string>
#include <vector>

namespace spine {

/// What every constraint's setup data holds: its name, its place in the update order (lower first,
/// across all kinds), whether only a skin that lists it turns it on, and the bones it poses.
struct ConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;           ///< bone indices
};

/// Setup of an IK constraint: one or two bones turned so the last one's tip points at the target.
struct IkConstraintData : ConstraintData {
    int target = 0;                   ///< bone index
    int bendDirection = 1;            ///< 1 or -1: which way a two-bone chain bends
    bool compress = false, stretch = false, uniform = false;
    float mix = 1.f;
    float softness = 0.f;
};

/// Setup of a transform constraint: bones take part of the target's rotation, position, scale and
/// shear, in world or local space, absolutely or added to their own.
struct TransformConstraintData : ConstraintData {
    int target = 0;                   ///< bone index
    bool local = false, relative = false;
    float offsetRotation = 0.f, offsetX = 0.f, offsetY = 0.f, offsetScaleX = 0.f, offsetScaleY = 0.f, offsetShearY = 0.f;
    float rotateMix = 1.f, translateMix = 1.f, scaleMix = 1.f, shearMix = 1.f;
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent };
enum class RotateMode { Tangent, Chain, ChainScale };

/// Setup of a path constraint: bones placed along the path attachment shown in the target slot.
struct PathConstraintData : ConstraintData {
    int target = 0;                   ///< slot index
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0.f;
    float position = 0.f, spacing = 0.f;
    float rotateMix = 1.f, translateMix = 1.f;
};

} // namespace spine
