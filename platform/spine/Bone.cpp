#include "Bone.h"

#include "Skeleton.h"
#include "Trigonometry.h"

#include <cmath>
#include <numbers>

namespace spine {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.f;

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

void Bone::updateLocalMatrices(std::vector<Bone>& bones) {
#ifdef SPINE_HAS_FLOAT4
    // Bones gathered four at a time into vectors, each bone's matrix put back.
    constexpr int kBatch = 4;
    Bone* batch[kBatch];
    int count = 0;
    auto update = [&batch]() {
        Float4 la[kBatch / 4], lb[kBatch / 4], lc[kBatch / 4], ld[kBatch / 4];
        for (int h = 0; h < kBatch / 4; ++h) {
            const Bone &b0 = *batch[4 * h], &b1 = *batch[4 * h + 1], &b2 = *batch[4 * h + 2], &b3 = *batch[4 * h + 3];
            using trigonometry::withinRange;
            const Float4 ax = {withinRange(b0.m_rotation + b0.m_shearX), withinRange(b1.m_rotation + b1.m_shearX),
                               withinRange(b2.m_rotation + b2.m_shearX), withinRange(b3.m_rotation + b3.m_shearX)};
            const Float4 scaleX = {b0.m_scaleX, b1.m_scaleX, b2.m_scaleX, b3.m_scaleX};
            const Float4 scaleY = {b0.m_scaleY, b1.m_scaleY, b2.m_scaleY, b3.m_scaleY};
            Float4 cx, sx, cy, sy;
            trigonometry::cosSinWithinRange<Float4, Int4, Bits4>(ax, cx, sx);
            if (b0.m_shearX == b0.m_shearY && b1.m_shearX == b1.m_shearY && b2.m_shearX == b2.m_shearY &&
                b3.m_shearX == b3.m_shearY) {
                cy = cx;
                sy = sx;
            } else {
                const Float4 ay = {withinRange(b0.m_rotation + b0.m_shearY), withinRange(b1.m_rotation + b1.m_shearY),
                                   withinRange(b2.m_rotation + b2.m_shearY), withinRange(b3.m_rotation + b3.m_shearY)};
                trigonometry::cosSinWithinRange<Float4, Int4, Bits4>(ay, cy, sy);
            }
            la[h] = cx * scaleX;
            lc[h] = sx * scaleX;
            lb[h] = -sy * scaleY;
            ld[h] = cy * scaleY;
        }
        for (int i = 0; i < kBatch; ++i) {
            Bone& bone = *batch[i];
            bone.m_la = la[i / 4][i % 4];
            bone.m_lb = lb[i / 4][i % 4];
            bone.m_lc = lc[i / 4][i % 4];
            bone.m_ld = ld[i / 4][i % 4];
            bone.m_localDirty = false;
        }
    };
    for (Bone& bone : bones) {
        if (!bone.m_localDirty) continue;
        batch[count++] = &bone;
        if (count == kBatch) {
            update();
            count = 0;
        }
    }
    if (count == 0) return;
    // The last few: a bone repeated computes the same matrix again.
    for (int i = count; i < kBatch; ++i) batch[i] = batch[count - 1];
    update();
#else
    for (Bone& bone : bones)
        if (bone.m_localDirty) bone.updateLocalMatrix();
#endif
}

void Bone::updateWorldTransform() {
    if (m_localDirty) updateLocalMatrix();
    m_appliedIsPose = true;
    m_appliedValid = true;
    composeWorld(m_x, m_y, m_la, m_lb, m_lc, m_ld);
}

void Bone::updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                    float shearY) {
    m_ax = x;
    m_ay = y;
    m_arotation = rotation;
    m_ascaleX = scaleX;
    m_ascaleY = scaleY;
    m_ashearX = shearX;
    m_ashearY = shearY;
    m_appliedIsPose = false;
    m_appliedValid = true;
    float cx, sx;
    cosSinDegrees(rotation + shearX, cx, sx);
    float cy = cx, sy = sx;
    if (shearY != shearX) cosSinDegrees(rotation + shearY, cy, sy);
    composeWorld(x, y, cx * scaleX, -sy * scaleY, sx * scaleX, cy * scaleY);
}

void Bone::composeWorld(float x, float y, float la, float lb, float lc, float ld) {
    if (m_parent && m_data->transformMode == TransformMode::Normal) {
        const Bone& p = *m_parent;
        m_worldX = p.m_a * x + p.m_b * y + p.m_worldX;
        m_worldY = p.m_c * x + p.m_d * y + p.m_worldY;
        m_a = p.m_a * la + p.m_b * lc;
        m_b = p.m_a * lb + p.m_b * ld;
        m_c = p.m_c * la + p.m_d * lc;
        m_d = p.m_c * lb + p.m_d * ld;
        return;
    }
    composeWorldInherited(x, y, la, lb, lc, ld);
}

void Bone::composeWorldInherited(float x, float y, float la, float lb, float lc, float ld) {
    const Skeleton& skeleton = *m_skeleton;
    const float sx = skeleton.getScaleX(), sy = skeleton.getScaleY();
    if (!m_parent) {
        m_a = la * sx;
        m_b = lb * sx;
        m_c = lc * sy;
        m_d = ld * sy;
        m_worldX = x * sx + skeleton.getX();
        m_worldY = y * sy + skeleton.getY();
        return;
    }
    const Bone& p = *m_parent;
    m_worldX = p.m_a * x + p.m_b * y + p.m_worldX;
    m_worldY = p.m_c * x + p.m_d * y + p.m_worldY;
    if (m_data->transformMode == TransformMode::OnlyTranslation) {
        m_a = la * sx;
        m_b = lb * sx;
        m_c = lc * sy;
        m_d = ld * sy;
        return;
    }
    updateInheritedTransform(p, sx, sy);
}

void Bone::updateAppliedTransform() {
    m_appliedValid = true;
    const Skeleton& skeleton = *m_skeleton;
    float pa, pb, pc, pd, px, py;
    if (m_parent) {
        pa = m_parent->m_a;
        pb = m_parent->m_b;
        pc = m_parent->m_c;
        pd = m_parent->m_d;
        px = m_parent->m_worldX;
        py = m_parent->m_worldY;
    } else {
        // The root's "parent" is the skeleton's own placement.
        pa = skeleton.getScaleX();
        pb = 0.f;
        pc = 0.f;
        pd = skeleton.getScaleY();
        px = skeleton.getX();
        py = skeleton.getY();
    }
    const float det = pa * pd - pb * pc;
    if (det == 0.f) return;
    m_appliedIsPose = false;
    const float inv = 1.f / det;
    const float dx = m_worldX - px, dy = m_worldY - py;
    m_ax = (dx * pd - dy * pb) * inv;
    m_ay = (dy * pa - dx * pc) * inv;
    // The local matrix: the parent's inverse times this bone's world matrix.
    const float ia = pd * inv, ib = pb * inv, ic = pc * inv, id = pa * inv;
    const float ra = ia * m_a - ib * m_c, rb = ia * m_b - ib * m_d;
    const float rc = id * m_c - ic * m_a, rd = id * m_d - ic * m_b;
    m_ashearX = 0.f;
    m_ascaleX = std::sqrt(ra * ra + rc * rc);
    if (m_ascaleX > 0.0001f) {
        const float localDet = ra * rd - rb * rc;
        m_ascaleY = localDet / m_ascaleX;
        m_ashearY = std::atan2(ra * rb + rc * rd, localDet) / kRadians;
        m_arotation = std::atan2(rc, ra) / kRadians;
    } else {
        m_ascaleX = 0.f;
        m_ascaleY = std::sqrt(rb * rb + rd * rd);
        m_ashearY = 0.f;
        m_arotation = 90.f - std::atan2(rd, rb) / kRadians;
    }
}

void Bone::setWorldMatrix(float a, float b, float c, float d) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_appliedValid = false;
}

void Bone::setWorldPosition(float x, float y) {
    m_worldX = x;
    m_worldY = y;
    m_appliedValid = false;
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
        cosSinDegrees(getAppliedRotation() + getAppliedShearX() - parentRotation, cx, sx1);
        cosSinDegrees(getAppliedRotation() + getAppliedShearY() - parentRotation + 90.f, cy, sy1);
        const float la = cx * getAppliedScaleX(), lb = cy * getAppliedScaleY(), lc = sx1 * getAppliedScaleX(), ld = sy1 * getAppliedScaleY();
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
    } else {
        // NoScale and NoScaleOrReflection: the bone's direction turns with the parent, its axes keep
        // unit length; the y axis stays a quarter turn from the x axis, on the reflected side when the
        // parent is reflected and the mode keeps reflection.
        float cr, sr;
        cosSinDegrees(getAppliedRotation(), cr, sr);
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
        cosSinDegrees(getAppliedShearX(), c1, s1);
        cosSinDegrees(90.f + getAppliedShearY(), c2, s2);
        const float la = c1 * getAppliedScaleX(), lb = c2 * getAppliedScaleY(), lc = s1 * getAppliedScaleX(), ld = s2 * getAppliedScaleY();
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
