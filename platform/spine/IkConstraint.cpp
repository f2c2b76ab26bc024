#include "IkConstraint.h"

#include "Bone.h"
#include "Skeleton.h"
#include "Trigonometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace spine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = 180.f / kPi;

/// The world matrix and position a bone's local values are taken in: its parent's, or the
/// skeleton's own placement for the root.
struct ParentSpace {
    float a, b, c, d, x, y;
};

ParentSpace parentSpace(const Bone& bone) {
    if (const Bone* p = bone.getParent()) return {p->getA(), p->getB(), p->getC(), p->getD(), p->getWorldX(), p->getWorldY()};
    const Skeleton& s = bone.getSkeleton();
    return {s.getScaleX(), 0.f, 0.f, s.getScaleY(), s.getX(), s.getY()};
}

} // namespace

IkConstraint::IkConstraint(const IkConstraintData& data, Skeleton& skeleton)
    : m_data(&data), m_target(&skeleton.getBones()[static_cast<std::size_t>(data.target)]), m_mix(data.mix),
      m_softness(data.softness), m_bendDirection(data.bendDirection), m_compress(data.compress), m_stretch(data.stretch) {
    for (int index : data.bones) m_bones.push_back(&skeleton.getBones()[static_cast<std::size_t>(index)]);
}

void IkConstraint::setToSetupPose() {
    m_mix = m_data->mix;
    m_softness = m_data->softness;
    m_bendDirection = m_data->bendDirection;
    m_compress = m_data->compress;
    m_stretch = m_data->stretch;
}

void IkConstraint::apply() {
    if (m_mix == 0.f || m_bones.empty()) return;
    const float tx = m_target->getWorldX(), ty = m_target->getWorldY();
    if (m_bones.size() == 1)
        apply(*m_bones[0], tx, ty, m_compress, m_stretch, m_data->uniform, m_mix);
    else
        apply(*m_bones[0], *m_bones[1], tx, ty, m_bendDirection, m_stretch, m_softness, m_mix);
}

void IkConstraint::apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha) {
    if (!bone.isAppliedValid()) bone.updateAppliedTransform();
    const Skeleton& skeleton = bone.getSkeleton();
    ParentSpace p = parentSpace(bone);
    float rotationIK = -bone.getAppliedShearX() - bone.getAppliedRotation();
    float tx, ty;
    const TransformMode mode = bone.getData().transformMode;
    if (mode == TransformMode::OnlyTranslation) {
        tx = targetX - bone.getWorldX();
        ty = targetY - bone.getWorldY();
    } else {
        if (mode == TransformMode::NoRotationOrReflection) {
            // The parent as this bone sees it: its scale without its turn.
            const float lengthSquared = p.a * p.a + p.c * p.c;
            const float s = lengthSquared > 0.f ? std::fabs(p.a * p.d - p.b * p.c) / lengthSquared : 0.f;
            const float sa = p.a / skeleton.getScaleX(), sc = p.c / skeleton.getScaleY();
            p.b = -sc * s * skeleton.getScaleX();
            p.d = sa * s * skeleton.getScaleY();
            rotationIK += atan2Radians(sc, sa) * kDegrees;
        }
        const float x = targetX - p.x, y = targetY - p.y;
        const float det = p.a * p.d - p.b * p.c;
        if (det == 0.f) return;
        tx = (x * p.d - y * p.b) / det - bone.getAppliedX();
        ty = (y * p.a - x * p.c) / det - bone.getAppliedY();
    }
    rotationIK += atan2Radians(ty, tx) * kDegrees;
    if (bone.getAppliedScaleX() < 0.f) rotationIK += 180.f;
    rotationIK = trigonometry::wrapDegrees(rotationIK);
    float sx = bone.getAppliedScaleX(), sy = bone.getAppliedScaleY();
    if (compress || stretch) {
        if (mode == TransformMode::NoScale || mode == TransformMode::NoScaleOrReflection) {
            tx = targetX - bone.getWorldX();
            ty = targetY - bone.getWorldY();
        }
        const float length = bone.getData().length * sx, distance = std::sqrt(tx * tx + ty * ty);
        if (((compress && distance < length) || (stretch && distance > length)) && length > 0.0001f) {
            const float s = (distance / length - 1.f) * alpha + 1.f;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone.updateWorldTransformWith(bone.getAppliedX(), bone.getAppliedY(), bone.getAppliedRotation() + rotationIK * alpha, sx,
                                  sy, bone.getAppliedShearX(), bone.getAppliedShearY());
}

namespace {

/// The two-bone solve in the case most rigs are in: fully mixed, no softness, both bones
/// inheriting normally, the parent under another bone and uniformly scaled, the child on the
/// parent's x axis, unsheared, nothing reflected and nothing of no length. The parent's reach is
/// then its child's distance times its scale, so neither bone's world before the solve is read, and
/// the bones are posed from the directions the solve gives, their angles kept for when they are
/// read. False, with nothing changed, when the bones are not so.
[[gnu::noinline]] bool applyPlain(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch) {
    const Bone* grandparent = parent.getParent();
    if (!grandparent || !parent.isAppliedValid() || !child.isAppliedValid() ||
        parent.getData().transformMode != TransformMode::Normal || child.getData().transformMode != TransformMode::Normal)
        return false;
    const float psx = parent.getAppliedScaleX(), psy = parent.getAppliedScaleY();
    const float cx = child.getAppliedX(), csx = child.getAppliedScaleX(), shear = child.getAppliedShearX();
    if (!(psx > 0.f && psy > 0.f && std::fabs(psx - psy) <= 0.0001f && csx > 0.f && cx > 0.f) || child.getAppliedY() != 0.f ||
        shear != child.getAppliedShearY())
        return false;
    const float l1 = cx * psx, l2 = child.getData().length * csx * psx;
    if (l1 < 0.0001f) return false;
    const float ga = grandparent->getA(), gb = grandparent->getB(), gc = grandparent->getC(), gd = grandparent->getD();
    const float det = ga * gd - gb * gc;
    if (det == 0.f) return false;
    // The target in the parent's frame, from its origin.
    const float id = 1.f / det, x = targetX - grandparent->getWorldX(), y = targetY - grandparent->getWorldY();
    const float px = parent.getAppliedX(), py = parent.getAppliedY();
    const float tx = (x * gd - y * gb) * id - px, ty = (y * ga - x * gc) * id - py, dd = tx * tx + ty * ty;
    // As in the general solve: the child's angle has a cosine of n / m, m = 2·l1·l2.
    const float l1Squared = l1 * l1;
    float n = dd - l1Squared - l2 * l2;
    const float mm = 4.f * l1Squared * l2 * l2;
    if (!(mm > 0.f)) return false;
    const float m = std::sqrt(mm);
    float sineSquared = mm - n * n, sx = psx;
    if (!(sineSquared > 0.f)) {
        if (n > m) {
            n = m;
            if (stretch) sx *= (std::sqrt(dd) / (l1 + l2) - 1.f) + 1.f;
        } else if (n < -m) {
            n = -m;
        }
        sineSquared = 0.f;
    }
    const float sine = std::sqrt(sineSquared) * static_cast<float>(bendDirection), a = 2.f * l1Squared + n;
    const float toX = tx * a + ty * sine, toY = ty * a - tx * sine, reach = std::sqrt(toX * toX + toY * toY);
    if (!(reach > 0.f)) return false;
    const float inverseReach = 1.f / reach, inverseM = 1.f / m;
    parent.updateWorldTransformToward(px, py, parent.getAppliedRotation(), sx, psy, 0.f, toX * inverseReach,
                                      toY * inverseReach, toX, toY);
    child.updateWorldTransformToward(cx, 0.f, child.getAppliedRotation(), csx, child.getAppliedScaleY(), shear, n * inverseM,
                                     sine * inverseM, n, sine);
    return true;
}

} // namespace

void IkConstraint::apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                         float softness, float alpha) {
    if (alpha == 0.f) {
        child.updateWorldTransform();
        return;
    }
    if (alpha == 1.f && softness == 0.f && applyPlain(parent, child, targetX, targetY, bendDirection, stretch)) return;
    if (!parent.isAppliedValid()) parent.updateAppliedTransform();
    if (!child.isAppliedValid()) child.updateAppliedTransform();
    const float px = parent.getAppliedX(), py = parent.getAppliedY();
    float psx = parent.getAppliedScaleX(), psy = parent.getAppliedScaleY(), csx = child.getAppliedScaleX();
    float sx = psx;
    // Reflections are taken out of the scales and put back as half turns.
    float parentFlip = 0.f, childFlip = 0.f, sign = 1.f;
    if (psx < 0.f) {
        psx = -psx;
        parentFlip = 180.f;
        sign = -1.f;
    }
    if (psy < 0.f) {
        psy = -psy;
        sign = -sign;
    }
    if (csx < 0.f) {
        csx = -csx;
        childFlip = 180.f;
    }
    const float cx = child.getAppliedX();
    float cy, cwx, cwy;
    const float a0 = parent.getA(), b0 = parent.getB(), c0 = parent.getC(), d0 = parent.getD();
    const bool uniformScale = std::fabs(psx - psy) <= 0.0001f;
    if (!uniformScale) {
        cy = 0.f;
        cwx = a0 * cx + parent.getWorldX();
        cwy = c0 * cx + parent.getWorldY();
    } else {
        cy = child.getAppliedY();
        cwx = a0 * cx + b0 * cy + parent.getWorldX();
        cwy = c0 * cx + d0 * cy + parent.getWorldY();
    }
    const ParentSpace pp = parentSpace(parent);
    const float det = pp.a * pp.d - pp.b * pp.c;
    if (det == 0.f) return;
    const float id = 1.f / det;
    float x = cwx - pp.x, y = cwy - pp.y;
    const float dx = (x * pp.d - y * pp.b) * id - px, dy = (y * pp.a - x * pp.c) * id - py;
    const float l1Squared = dx * dx + dy * dy, l1 = std::sqrt(l1Squared);
    float l2 = child.getData().length * csx;
    if (l1 < 0.0001f) {
        // The child sits on the parent's origin: only the parent can turn.
        apply(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransformWith(cx, cy, 0.f, child.getAppliedScaleX(), child.getAppliedScaleY(),
                                       child.getAppliedShearX(), child.getAppliedShearY());
        return;
    }
    x = targetX - pp.x;
    y = targetY - pp.y;
    float tx = (x * pp.d - y * pp.b) * id - px, ty = (y * pp.a - x * pp.c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0.f) {
        // Near full reach the target is pulled in along a curve instead of snapping straight.
        softness *= psx * (csx + 1.f) / 2.f;
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
        if (sd > 0.f && td > 0.f) {
            float q = std::min(1.f, sd / (softness * 2.f)) - 1.f;
            q = (sd - softness * (1.f - q * q)) / td;
            tx -= q * tx;
            ty -= q * ty;
            dd = tx * tx + ty * ty;
        }
    }
    float a1, a2;
    const float bend = static_cast<float>(bendDirection);
    if (uniformScale) {
        l2 *= psx;
        // The law of cosines gives the child's angle a cosine of n / m, m = 2·l1·l2. Both angles come
        // from n and the sine times m, √(m² − n²), as they are (an arc tangent takes its coordinates
        // at any positive scale), and m² needs no root: no division or square root of the reach
        // stands in the longest chain of a solve, the one to the parent's new angle.
        float n = dd - l1Squared - l2 * l2, mm = 4.f * l1Squared * l2 * l2, m;
        const bool noLength = !(mm > 0.f);
        if (noLength) {
            // A child of no length: only the sign of n counts, as of an infinite cosine.
            m = mm = 1.f;
            n = n > 0.f ? 2.f : n < 0.f ? -2.f : 0.f;
        } else {
            m = std::sqrt(mm);
        }
        float sineSquared = mm - n * n;
        if (!(sineSquared > 0.f)) {
            // Out of reach (or just at its edge): straight, or folded back.
            if (n > m) {
                n = m;
                if (stretch) sx *= (std::sqrt(dd) / (l1 + l2) - 1.f) * alpha + 1.f;
            } else if (n < -m) {
                n = -m;
            }
            sineSquared = 0.f;
        }
        // m times the sine of the child's angle (not negative), bent to the chosen side.
        const float sine = std::sqrt(sineSquared) * bend;
        // The child's tip in the frame of the parent's x axis, times m / l2 (with no length, as it is).
        const float a = noLength ? l1 + l2 * n : 2.f * l1Squared + n, b = noLength ? l2 * sine : sine;
        const float toX = tx * a + ty * b, toY = ty * a - tx * b, reach = std::sqrt(toX * toX + toY * toY);
        // Fully mixed, unreflected, the child on the parent's axis and unsheared: the new angles are
        // those of the directions (toX, toY) and (n, sine), whose cosines and sines are at hand, so
        // the bones are posed from those; the angles themselves are kept for when they are read.
        if (alpha == 1.f && sign > 0.f && parentFlip == 0.f && childFlip == 0.f && cy == 0.f && cx > 0.f &&
            child.getAppliedShearX() == child.getAppliedShearY() && reach > 0.f) {
            const float inverseReach = 1.f / reach, inverseM = 1.f / m;
            parent.updateWorldTransformToward(px, py, parent.getAppliedRotation(), sx, parent.getAppliedScaleY(), 0.f,
                                              toX * inverseReach, toY * inverseReach, toX, toY);
            child.updateWorldTransformToward(cx, cy, child.getAppliedRotation(), child.getAppliedScaleX(),
                                             child.getAppliedScaleY(), child.getAppliedShearX(), n * inverseM,
                                             sine * inverseM, n, sine);
            return;
        }
        a2 = atan2Radians(sine, n);
        a1 = atan2Radians(toY, toX);
    } else {
        // The child's length seen through the parent's unequal scales traces an ellipse.
        const float a = psx * l2, b = psy * l2, aa = a * a, bb = b * b, ta = atan2Radians(ty, tx);
        bool solved = false;
        float c = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2.f * bb * l1, c2 = bb - aa, disc = c1 * c1 - 4.f * c2 * c;
        if (disc >= 0.f && c2 != 0.f) {
            float q = std::sqrt(disc);
            if (c1 < 0.f) q = -q;
            q = -(c1 + q) / 2.f;
            const float r0 = q / c2, r1 = q != 0.f ? c / q : r0;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            if (r * r <= dd) {
                const float yy = std::sqrt(dd - r * r) * bend;
                a1 = ta - atan2Radians(yy, r);
                a2 = atan2Radians(yy / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved) {
            // Out of reach: the nearest or farthest point of the ellipse, whichever the target is closer to.
            float minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0.f;
            float maxAngle = 0.f, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0.f;
            c = -a * l1 / (aa - bb);
            if (c >= -1.f && c <= 1.f) {
                c = acosRadians(c);
                const float ex = a * std::cos(c) + l1, ey = b * std::sin(c), d = ex * ex + ey * ey;
                if (d < minDist) {
                    minAngle = c;
                    minDist = d;
                    minX = ex;
                    minY = ey;
                }
                if (d > maxDist) {
                    maxAngle = c;
                    maxDist = d;
                    maxX = ex;
                    maxY = ey;
                }
            }
            if (dd <= (minDist + maxDist) / 2.f) {
                a1 = ta - atan2Radians(minY * bend, minX);
                a2 = minAngle * bend;
            } else {
                a1 = ta - atan2Radians(maxY * bend, maxX);
                a2 = maxAngle * bend;
            }
        }
    }
    // The child's offset along the parent's x axis: usually on it, and then no angle.
    const float offset = cy == 0.f && cx > 0.f ? 0.f : atan2Radians(cy, cx) * sign;
    float rotation = parent.getAppliedRotation();
    a1 = trigonometry::wrapDegrees((a1 - offset) * kDegrees + parentFlip - rotation);
    const float parentRotation = rotation + a1 * alpha;
    rotation = child.getAppliedRotation();
    a2 = trigonometry::wrapDegrees(((a2 + offset) * kDegrees - child.getAppliedShearX()) * sign + childFlip - rotation);
    const float childRotation = rotation + a2 * alpha;
    parent.updateWorldTransformWith(px, py, parentRotation, sx, parent.getAppliedScaleY(), 0.f, 0.f);
    child.updateWorldTransformWith(cx, cy, childRotation, child.getAppliedScaleX(), child.getAppliedScaleY(),
                                   child.getAppliedShearX(), child.getAppliedShearY());
}

} // namespace spine
