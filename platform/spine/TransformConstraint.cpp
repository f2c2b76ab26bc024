/*
 * Pulls a list of bones towards one target bone, with separate mixes for rotation, translation,
 * scale and shear. Two flags in the data choose one of four routines: world or local space,
 * absolute or relative. The world routines edit a bone's matrix in place, channel by channel, so a
 * later step reads what an earlier one wrote. The local routines first work out a full set of
 * applied values, then rebuild the world transform from them in one call. Target and bones must
 * already be posed when apply() runs.
 */
#include "TransformConstraint.h"

#include "Bone.h"
#include "Skeleton.h"
#include "Trigonometry.h"

#include <cmath>
#include <numbers>

namespace spine {

namespace {

using trigonometry::wrapRadians;
using trigonometry::wrapDegreesHalfOpen;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRadians = kPi / 180.f;

/// Turns the bone's world matrix by `r` radians.
void rotateWorld(Bone& bone, float r) {
    float cosine, sine;
    cosSinRadians(r, cosine, sine);
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    // Both axes, (a, c) and (b, d), turn together, so their lengths and the angle between them
    // stay. A quarter turn takes (a, c) = (1, 0) to (0, 1).
    bone.setWorldMatrix(cosine * a - sine * c, cosine * b - sine * d, sine * a + cosine * c, sine * b + cosine * d);
}

} // namespace

// Keeps pointers to the data and into the skeleton's bone array, so both must outlive the
// constraint and the array must not be reallocated. The indices have to be valid already.
TransformConstraint::TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton)
    : rotateMix(data.rotateMix), translateMix(data.translateMix), scaleMix(data.scaleMix), shearMix(data.shearMix),
      m_data(&data), m_target(&skeleton.getBones()[static_cast<std::size_t>(data.target)]) {
    for (int index : data.bones) m_bones.push_back(&skeleton.getBones()[static_cast<std::size_t>(index)]);
}

// Discards whatever was written to the mixes since construction; the active flag is left alone.
void TransformConstraint::setToSetupPose() {
    rotateMix = m_data->rotateMix;
    translateMix = m_data->translateMix;
    scaleMix = m_data->scaleMix;
    shearMix = m_data->shearMix;
}

// Runs whether or not isActive() holds, so that choice rests with the caller.
void TransformConstraint::apply() {
    if (m_data->local) {
        if (m_data->relative) applyRelativeLocal();
        else applyAbsoluteLocal();
    } else {
        if (m_data->relative) applyRelativeWorld();
        else applyAbsoluteWorld();
    }
}

void TransformConstraint::applyAbsoluteWorld() {
    const Bone& target = *m_target;
    const float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    // Offsets turn the other way under a reflected target.
    const float reflect = ta * td - tb * tc > 0.f ? kRadians : -kRadians;
    // The factor also converts degrees to radians: 90 becomes about 1.571, or -1.571 under a
    // reflected target.
    const float offsetRotation = m_data->offsetRotation * reflect, offsetShearY = m_data->offsetShearY * reflect;
    for (Bone* bone : m_bones) {
        if (rotateMix != 0.f) {
            // The wrap makes the bone turn the short way. With the target at 170° and the bone at
            // -170°, the difference of 340° becomes -20°, and a mix of 0.5 turns the bone by -10°.
            const float r = wrapRadians(atan2Radians(tc, ta) - atan2Radians(bone->getC(), bone->getA()) + offsetRotation);
            rotateWorld(*bone, r * rotateMix);
        }
        if (translateMix != 0.f) {
            const engine::Vec2 to = target.localToWorld({m_data->offsetX, m_data->offsetY});
            bone->setWorldPosition(bone->getWorldX() + (to.x - bone->getWorldX()) * translateMix,
                                   bone->getWorldY() + (to.y - bone->getWorldY()) * translateMix);
        }
        // Scale and shear act only on a positive mix, while rotation and translation also accept a
        // negative one.
        if (scaleMix > 0.f) {
            float a = bone->getA(), b = bone->getB(), c = bone->getC(), d = bone->getD();
            float s = std::sqrt(a * a + c * c);
            // A nearly collapsed axis has no usable direction and would divide by almost zero, so
            // it stays as it is.
            if (s > 0.00001f) {
                // The new length over the old: a bone axis of 2 and a target axis of 4, with no
                // offset and a mix of 0.5, give 3 / 2 = 1.5.
                s = (s + (std::sqrt(ta * ta + tc * tc) - s + m_data->offsetScaleX) * scaleMix) / s;
                a *= s;
                c *= s;
            }
            s = std::sqrt(b * b + d * d);
            if (s > 0.00001f) {
                s = (s + (std::sqrt(tb * tb + td * td) - s + m_data->offsetScaleY) * scaleMix) / s;
                b *= s;
                d *= s;
            }
            bone->setWorldMatrix(a, b, c, d);
        }
        if (shearMix > 0.f) {
            const float b = bone->getB(), d = bone->getD();
            const float by = atan2Radians(d, b);
            // The target's angle between its axes less the bone's own. Only the y axis moves: axes
            // 60° apart against the target's 90° give 30°, and half of that at a mix of 0.5.
            float r = wrapRadians(atan2Radians(td, tb) - atan2Radians(tc, ta) - (by - atan2Radians(bone->getC(), bone->getA())));
            r = by + (r + offsetShearY) * shearMix;
            // The y axis is rebuilt from its new angle and old length, which keeps the scale set
            // above.
            const float s = std::sqrt(b * b + d * d);
            float cosine, sine;
            cosSinRadians(r, cosine, sine);
            bone->setWorldMatrix(bone->getA(), cosine * s, bone->getC(), sine * s);
        }
    }
}

void TransformConstraint::applyRelativeWorld() {
    const Bone& target = *m_target;
    const float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    const float reflect = ta * td - tb * tc > 0.f ? kRadians : -kRadians;
    const float offsetRotation = m_data->offsetRotation * reflect, offsetShearY = m_data->offsetShearY * reflect;
    for (Bone* bone : m_bones) {
        // The bone's own angle is not subtracted here: a target at 30° with a mix of 0.5 turns
        // every bone by a further 15°.
        if (rotateMix != 0.f) rotateWorld(*bone, wrapRadians(atan2Radians(tc, ta) + offsetRotation) * rotateMix);
        if (translateMix != 0.f) {
            // This is a full world position used as a displacement: a point at x = 100 with a mix
            // of 0.1 moves each bone 10 along x.
            const engine::Vec2 by = target.localToWorld({m_data->offsetX, m_data->offsetY});
            bone->setWorldPosition(bone->getWorldX() + by.x * translateMix, bone->getWorldY() + by.y * translateMix);
        }
        if (scaleMix > 0.f) {
            // Scale is measured from 1, so an unscaled target without an offset changes nothing; a
            // target length of 1.5 at a mix of 0.5 multiplies by 1.25.
            const float sx = (std::sqrt(ta * ta + tc * tc) - 1.f + m_data->offsetScaleX) * scaleMix + 1.f;
            const float sy = (std::sqrt(tb * tb + td * td) - 1.f + m_data->offsetScaleY) * scaleMix + 1.f;
            bone->setWorldMatrix(bone->getA() * sx, bone->getB() * sy, bone->getC() * sx, bone->getD() * sy);
        }
        if (shearMix > 0.f) {
            const float shear = wrapRadians(atan2Radians(td, tb) - atan2Radians(tc, ta));
            const float b = bone->getB(), d = bone->getD();
            // Unsheared axes are a quarter turn apart, so that much is taken off first: target
            // axes 100° apart contribute 10° of shear.
            const float r = atan2Radians(d, b) + (shear - kPi / 2.f + offsetShearY) * shearMix;
            const float s = std::sqrt(b * b + d * d);
            float cosine, sine;
            cosSinRadians(r, cosine, sine);
            bone->setWorldMatrix(bone->getA(), cosine * s, bone->getC(), sine * s);
        }
    }
}

void TransformConstraint::applyAbsoluteLocal() {
    Bone& target = *m_target;
    // The applied values are read below, so they must be made valid first, once for the target and
    // then for each bone.
    if (!target.isAppliedValid()) target.updateAppliedTransform();
    for (Bone* bone : m_bones) {
        if (!bone->isAppliedValid()) bone->updateAppliedTransform();
        float rotation = bone->getAppliedRotation();
        // In degrees here, and a difference of exactly 180 counts as -180, so a bone half a turn
        // away turns in the negative direction.
        if (rotateMix != 0.f)
            rotation += wrapDegreesHalfOpen(target.getAppliedRotation() - rotation + m_data->offsetRotation) * rotateMix;
        float x = bone->getAppliedX(), y = bone->getAppliedY();
        if (translateMix != 0.f) {
            // The offset lies inside the mixed part: from 10 towards 30 with an offset of 4 and a
            // mix of 0.5 gives 10 + 24 * 0.5 = 22.
            x += (target.getAppliedX() - x + m_data->offsetX) * translateMix;
            y += (target.getAppliedY() - y + m_data->offsetY) * translateMix;
        }
        float scaleX = bone->getAppliedScaleX(), scaleY = bone->getAppliedScaleY();
        if (scaleMix != 0.f) {
            scaleX += (target.getAppliedScaleX() - scaleX + m_data->offsetScaleX) * scaleMix;
            scaleY += (target.getAppliedScaleY() - scaleY + m_data->offsetScaleY) * scaleMix;
        }
        float shearY = bone->getAppliedShearY();
        if (shearMix != 0.f) shearY += wrapDegreesHalfOpen(target.getAppliedShearY() - shearY + m_data->offsetShearY) * shearMix;
        // Shear X has no mix and passes through unchanged.
        bone->updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->getAppliedShearX(), shearY);
    }
}

void TransformConstraint::applyRelativeLocal() {
    Bone& target = *m_target;
    if (!target.isAppliedValid()) target.updateAppliedTransform();
    for (Bone* bone : m_bones) {
        if (!bone->isAppliedValid()) bone->updateAppliedTransform();
        // No test for a zero mix is needed, as each term then adds 0 or multiplies by 1. The
        // rotation is not wrapped: 350° at a mix of 0.5 adds 175°, not -5°.
        const float rotation = bone->getAppliedRotation() + (target.getAppliedRotation() + m_data->offsetRotation) * rotateMix;
        const float x = bone->getAppliedX() + (target.getAppliedX() + m_data->offsetX) * translateMix;
        const float y = bone->getAppliedY() + (target.getAppliedY() + m_data->offsetY) * translateMix;
        // Multiplies where the absolute version adds, so a bone scale of 0 stays 0; 2 with a
        // target of 1.5 and a mix of 0.5 becomes 2.5.
        const float scaleX = bone->getAppliedScaleX() * (((target.getAppliedScaleX() - 1.f + m_data->offsetScaleX) * scaleMix) + 1.f);
        const float scaleY = bone->getAppliedScaleY() * (((target.getAppliedScaleY() - 1.f + m_data->offsetScaleY) * scaleMix) + 1.f);
        const float shearY = bone->getAppliedShearY() + (target.getAppliedShearY() + m_data->offsetShearY) * shearMix;
        bone->updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->getAppliedShearX(), shearY);
    }
}

} // namespace spine
