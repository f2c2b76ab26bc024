#include "Bone.h"

#include "Skeleton.h"

#include <cmath>
#include <numbers>

namespace spine {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.f;

/// Cosine and sine of an angle in degrees. The angle is reduced to an eighth of a turn around the
/// nearest quarter, where short Taylor series are exact to float precision; this is several times
/// cheaper than std::cos and std::sin, and world transforms of animated bones are mostly that.
inline void cosSinDegrees(float degrees, float& c, float& s) {
    // Whole turns are dropped only for huge angles (rare and slow); the int below cannot overflow.
    if (!(std::fabs(degrees) < 1e7f)) degrees = std::isfinite(degrees) ? std::fmod(degrees, 360.f) : 0.f;
    float quarters = degrees * (1.f / 90.f);
    // Rounded by truncation (a single instruction), unlike std::floor on baseline x86-64.
    int quarter = static_cast<int>(quarters + (quarters >= 0.f ? 0.5f : -0.5f));
    float nearest = static_cast<float>(quarter);
    float x = (quarters - nearest) * (std::numbers::pi_v<float> / 2.f); // -pi/4 .. pi/4
    float x2 = x * x;
    float sx = x * (1.f + x2 * (-1.f / 6.f + x2 * (1.f / 120.f + x2 * (-1.f / 5040.f + x2 * (1.f / 362880.f)))));
    float cx = 1.f + x2 * (-0.5f + x2 * (1.f / 24.f + x2 * (-1.f / 720.f + x2 * (1.f / 40320.f))));
    // Which quarter turn: 0..3, also for negative angles.
    switch (quarter & 3) {
    case 0: c = cx; s = sx; break;
    case 1: c = -sx; s = cx; break;
    case 2: c = -cx; s = -sx; break;
    default: c = sx; s = -cx; break;
    }
}

} // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : m_data(&data), m_skeleton(&skeleton), m_parent(parent), m_x(data.x), m_y(data.y), m_rotation(data.rotation),
      m_scaleX(data.scaleX), m_scaleY(data.scaleY), m_shearX(data.shearX), m_shearY(data.shearY) {}

void Bone::setToSetupPose() {
    const BoneData& d = *m_data;
    m_x = d.x;
    m_y = d.y;
    m_rotation = d.rotation;
    m_scaleX = d.scaleX;
    m_scaleY = d.scaleY;
    m_shearX = d.shearX;
    m_shearY = d.shearY;
    m_localDirty = true;
}

void Bone::updateLocalMatrix() {
    float ax = m_rotation + m_shearX, ay = m_rotation + m_shearY;
    float cx, sx;
    cosSinDegrees(ax, cx, sx);
    float cy = cx, sy = sx;
    if (ay != ax) cosSinDegrees(ay, cy, sy);
    // The y axis is the x axis turned a quarter further: (cos(a + 90°), sin(a + 90°)) = (-sin a, cos a).
    m_la = cx * m_scaleX;
    m_lc = sx * m_scaleX;
    m_lb = -sy * m_scaleY;
    m_ld = cy * m_scaleY;
    m_localDirty = false;
}

void Bone::updateWorldTransform() {
    if (m_localDirty) updateLocalMatrix();
    const Skeleton& skeleton = *m_skeleton;
    const float sx = skeleton.getScaleX(), sy = skeleton.getScaleY();
    if (!m_parent) {
        m_a = m_la * sx;
        m_b = m_lb * sx;
        m_c = m_lc * sy;
        m_d = m_ld * sy;
        m_worldX = m_x * sx + skeleton.getX();
        m_worldY = m_y * sy + skeleton.getY();
        return;
    }
    const Bone& p = *m_parent;
    m_worldX = p.m_a * m_x + p.m_b * m_y + p.m_worldX;
    m_worldY = p.m_c * m_x + p.m_d * m_y + p.m_worldY;
    if (m_data->transformMode == TransformMode::Normal) {
        m_a = p.m_a * m_la + p.m_b * m_lc;
        m_b = p.m_a * m_lb + p.m_b * m_ld;
        m_c = p.m_c * m_la + p.m_d * m_lc;
        m_d = p.m_c * m_lb + p.m_d * m_ld;
        return;
    }
    if (m_data->transformMode == TransformMode::OnlyTranslation) {
        m_a = m_la * sx;
        m_b = m_lb * sx;
        m_c = m_lc * sy;
        m_d = m_ld * sy;
        return;
    }
    updateInheritedTransform(p, sx, sy);
}

void Bone::updateInheritedTransform(const Bone& p, float sx, float sy) {
    // The parent's matrix without the skeleton's own scale, which is applied once at the end.
    float pa = p.m_a, pb = p.m_b, pc = p.m_c, pd = p.m_d;
    float a, b, c, d;
    if (m_data->transformMode == TransformMode::NoRotationOrReflection) {
        // Keep the parent's scale along its own axes, drop its turn: world = R(p)·S·R(−p)·local,
        // where p is the parent's x-axis angle and S its axis lengths (reflection dropped).
        float parentRotation;
        float lengthSquared = pa * pa + pc * pc;
        if (lengthSquared > 0.0001f) {
            const float ratio = std::fabs(pa * pd - pb * pc) / lengthSquared;
            pa /= sx;
            pc /= sy;
            pb = pc * ratio;
            pd = pa * ratio;
            parentRotation = std::atan2(pc, pa) / kRadians;
        } else {
            // The parent's x axis has collapsed: only its y axis is left to follow.
            pa = 0.f;
            pc = 0.f;
            parentRotation = 90.f - std::atan2(pd, pb) / kRadians;
        }
        float cx, sx1, cy, sy1;
        cosSinDegrees(m_rotation + m_shearX - parentRotation, cx, sx1);
        cosSinDegrees(m_rotation + m_shearY - parentRotation + 90.f, cy, sy1);
        const float la = cx * m_scaleX, lb = cy * m_scaleY, lc = sx1 * m_scaleX, ld = sy1 * m_scaleY;
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
    } else {
        // NoScale and NoScaleOrReflection: the bone's direction turns with the parent, its axes keep
        // unit length; the y axis stays a quarter turn from the x axis, on the reflected side when the
        // parent is reflected and the mode keeps reflection.
        float cr, sr;
        cosSinDegrees(m_rotation, cr, sr);
        float za = (pa * cr + pb * sr) / sx, zc = (pc * cr + pd * sr) / sy;
        float length = std::sqrt(za * za + zc * zc);
        if (length > 0.00001f) {
            za /= length;
            zc /= length;
        }
        float side = std::sqrt(za * za + zc * zc);
        if (m_data->transformMode == TransformMode::NoScale &&
            ((pa * pd - pb * pc < 0.f) != ((sx < 0.f) != (sy < 0.f))))
            side = -side;
        const float yAngle = 90.f + std::atan2(zc, za) / kRadians;
        float cy, sy1;
        cosSinDegrees(yAngle, cy, sy1);
        const float zb = cy * side, zd = sy1 * side;
        float c1, s1, c2, s2;
        cosSinDegrees(m_shearX, c1, s1);
        cosSinDegrees(90.f + m_shearY, c2, s2);
        const float la = c1 * m_scaleX, lb = c2 * m_scaleY, lc = s1 * m_scaleX, ld = s2 * m_scaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
    }
    m_a = a * sx;
    m_b = b * sx;
    m_c = c * sy;
    m_d = d * sy;
}

float Bone::getWorldRotationX() const { return std::atan2(m_c, m_a) / kRadians; }

float Bone::getWorldScaleX() const { return std::sqrt(m_a * m_a + m_c * m_c); }

float Bone::getWorldScaleY() const { return std::sqrt(m_b * m_b + m_d * m_d); }

engine::Vec2 Bone::localToWorld(engine::Vec2 p) const {
    return {m_a * p.x + m_b * p.y + m_worldX, m_c * p.x + m_d * p.y + m_worldY};
}

engine::Vec2 Bone::worldToLocal(engine::Vec2 p) const {
    float det = m_a * m_d - m_b * m_c;
    if (det == 0.f) return {};
    float x = p.x - m_worldX, y = p.y - m_worldY;
    return {(x * m_d - y * m_b) / det, (y * m_a - x * m_c) / det};
}

} // namespace spine
