/*
 * Carries a point and its direction out of bone space through the bone's 2×2 matrix, adding the
 * bone's world position for the point alone.
 */
#include "PointAttachment.h"

#include "Bone.h"

#include <cmath>
#include <numbers>

namespace spine {

namespace {
constexpr float kDegrees = 180.f / std::numbers::pi_v<float>;
}

PointAttachment::PointAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Point) {}

engine::Vec2 PointAttachment::computeWorldPosition(const Bone& bone) const {
    return {bone.getA() * x + bone.getB() * y + bone.getWorldX(), bone.getC() * x + bone.getD() * y + bone.getWorldY()};
}

float PointAttachment::computeWorldRotation(const Bone& bone) const {
    float c = std::cos(rotation / kDegrees), s = std::sin(rotation / kDegrees);
    // A unit vector is turned, not an angle added, so shear and mirroring count too.
    float wx = c * bone.getA() + s * bone.getB();
    float wy = c * bone.getC() + s * bone.getD();
    return std::atan2(wy, wx) * kDegrees;
}

} // namespace spine
