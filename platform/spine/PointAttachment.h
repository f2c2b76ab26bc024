#pragma once

#include "Attachment.h"
#include "Types.h"

#include <string>

namespace spine {

class Bone;

/// A single point with a direction, in its bone's space.
class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name);

    float x = 0.f, y = 0.f, rotation = 0.f;
    engine::Color4F color{0.94f, 0.94f, 0.f, 1.f}; ///< editor colour

    [[nodiscard]] engine::Vec2 computeWorldPosition(const Bone& bone) const;
    [[nodiscard]] float computeWorldRotation(const Bone& bone) const; ///< degrees
};

} // namespace spine
