#pragma once

#include "BoneData.h"
#include "Trigonometry.h"
#include "Types.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace spine {

class Skeleton;
struct BoneBatches;

/// A bone of a skeleton instance: its local pose (setup values, animated or set by hand) and its
/// world transform in skeleton space, x' = a·x + b·y + worldX, y' = c·x + d·y + worldY.
/// World values change only in Skeleton::updateWorldTransform (the skeleton node calls it every
/// frame after applying its animations), so call that after editing local values by hand.
class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    [[nodiscard]] const BoneData& getData() const { return *m_data; }
    [[nodiscard]] Skeleton& getSkeleton() const { return *m_skeleton; }
    [[nodiscard]] Bone* getParent() const { return m_parent; }
    /// False for a skin-required bone the current skin does not bring (or under one): it is neither
    /// posed nor drawn.
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Local pose, relative to the parent.
    [[nodiscard]] float getX() const { return m_pose.x; }
    [[nodiscard]] float getY() const { return m_pose.y; }
    [[nodiscard]] float getRotation() const { return m_pose.rotation; } ///< degrees
    [[nodiscard]] float getScaleX() const { return m_pose.scaleX; }
    [[nodiscard]] float getScaleY() const { return m_pose.scaleY; }
    [[nodiscard]] float getShearX() const { return m_pose.shearX; }
    [[nodiscard]] float getShearY() const { return m_pose.shearY; }
    void setX(float x) { m_pose.x = x; }
    void setY(float y) { m_pose.y = y; }
    void setPosition(float x, float y) { m_pose.x = x; m_pose.y = y; }
    void setRotation(float degrees) { if (degrees != m_pose.rotation) { m_pose.rotation = degrees; m_localDirty = true; } }
    void setScaleX(float s) { if (s != m_pose.scaleX) { m_pose.scaleX = s; m_localDirty = true; } }
    void setScaleY(float s) { if (s != m_pose.scaleY) { m_pose.scaleY = s; m_localDirty = true; } }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    void setShearX(float degrees) { if (degrees != m_pose.shearX) { m_pose.shearX = degrees; m_localDirty = true; } }
    void setShearY(float degrees) { if (degrees != m_pose.shearY) { m_pose.shearY = degrees; m_localDirty = true; } }
    void setShear(float x, float y) { setShearX(x); setShearY(y); }
    void setToSetupPose();

    /// Recomputes the world transform from the parent's (which must be current) and the local pose.
    void updateWorldTransform();
    /// The same from the given local values instead of the pose (constraints pose bones this way);
    /// they become the applied values.
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY);
    /// The same with equal shears, for a constraint that has the direction of rotation + shear as a
    /// vector (towardX, towardY), and its cosine and sine, but not its angle: the applied rotation
    /// becomes `from` turned the short way to that direction, less the shear, and is worked out only
    /// when read (an arc tangent most frames never need).
    void updateWorldTransformToward(float x, float y, float from, float scaleX, float scaleY, float shear, float cosine,
                                    float sine, float towardX, float towardY) {
        setApplied(Applied::Toward, x, y, from, scaleX, scaleY, shear, towardY);
        m_towardX = towardX;
        composeWorld(x, y, cosine * scaleX, -sine * scaleY, sine * scaleX, cosine * scaleY);
    }

    // The local values the world transform stands for: the pose after constraints.
    [[nodiscard]] float getAppliedX() const { return m_applied == Applied::Pose ? m_pose.x : m_ax; }
    [[nodiscard]] float getAppliedY() const { return m_applied == Applied::Pose ? m_pose.y : m_ay; }
    [[nodiscard]] float getAppliedRotation() const {
        return m_applied == Applied::Pose ? m_pose.rotation : m_applied == Applied::Stored ? m_arotation : turnedRotation();
    }
    [[nodiscard]] float getAppliedScaleX() const { return m_applied == Applied::Pose ? m_pose.scaleX : m_ascaleX; }
    [[nodiscard]] float getAppliedScaleY() const { return m_applied == Applied::Pose ? m_pose.scaleY : m_ascaleY; }
    [[nodiscard]] float getAppliedShearX() const { return m_applied == Applied::Pose ? m_pose.shearX : m_ashearX; }
    [[nodiscard]] float getAppliedShearY() const {
        return m_applied == Applied::Pose ? m_pose.shearY : m_applied == Applied::Stored ? m_ashearY : m_ashearX;
    }
    /// False once a constraint has set the world matrix or position directly.
    [[nodiscard]] bool isAppliedValid() const { return m_appliedValid; }
    /// Recomputes the applied values from the world transform (taken as of a normally inheriting bone).
    void updateAppliedTransform();
    /// The applied values become the pose again (before constraints that read them run).
    void resetAppliedToPose() {
        m_applied = Applied::Pose;
        m_appliedValid = true;
    }
    /// Sets the world matrix or position directly (constraints); the applied values become stale.
    void setWorldMatrix(float a, float b, float c, float d);
    void setWorldPosition(float x, float y);

    // World transform, valid after the skeleton's last updateWorldTransform.
    [[nodiscard]] float getA() const { return m_world.a; }
    [[nodiscard]] float getB() const { return m_world.b; }
    [[nodiscard]] float getC() const { return m_world.c; }
    [[nodiscard]] float getD() const { return m_world.d; }
    [[nodiscard]] float getWorldX() const { return m_world.x; }
    [[nodiscard]] float getWorldY() const { return m_world.y; }
    [[nodiscard]] float getWorldRotationX() const;   ///< degrees
    [[nodiscard]] float getWorldScaleX() const;
    [[nodiscard]] float getWorldScaleY() const;
    [[nodiscard]] engine::Vec2 localToWorld(engine::Vec2 local) const;
    [[nodiscard]] engine::Vec2 worldToLocal(engine::Vec2 world) const;

    /// The widest vectors the world pass may use, in lanes: 8 (AVX2 encodings), 4 (SSE2 or NEON) or
    /// 1, as far as the build and the processor have them; 8 unless changed. Every width gives the
    /// same bits, which is what tests compare.
    static void limitVectorLanes(int lanes);

private:
    friend class Skeleton;
    /// Where the applied values are: the pose's, the m_a* copies, or those copies with the rotation
    /// still to be worked out from `from` (m_arotation) and a direction (m_towardX, and in the place
    /// of the y shear, which then equals the x shear, m_towardY).
    enum class Applied : uint8_t { Pose, Stored, Toward };
    [[nodiscard]] float turnedRotation() const;
    void setApplied(Applied state, float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY) {
        m_ax = x;
        m_ay = y;
        m_arotation = rotation;
        m_ascaleX = scaleX;
        m_ascaleY = scaleY;
        m_ashearX = shearX;
        m_ashearY = shearY;
        m_applied = state;
        m_appliedValid = true;
    }
    void updateLocalMatrix();
    /// Rebuilds the local matrix of every bone whose pose turned, scaled or sheared since its last,
    /// four bones at a time where the compiler has vector types, eight where the processor has AVX2.
    static void updateLocalMatrices(std::vector<Bone>& bones);
    /// updateWorldTransformNormal for `count` bones from `first` on in the bone array, each the
    /// child of the one before, the first's parent current: the skeleton's world pass refreshes the
    /// local matrices first, then runs most bones this way.
    static void updateChain(Bone* first, int count);
    /// updateChain for two chains that do not touch each other, interleaved bone by bone.
    static void updateChains(Bone* first, int count, Bone* otherFirst, int otherCount);
    /// updateWorldTransform for a bone that has a parent and inherits from it normally, with its
    /// local matrix current, given the parent's world matrix and position (a, b, c, d, x, y), which
    /// become this bone's, handed to its child in registers rather than through memory just written.
    void updateWorldTransformNormal(float& a, float& b, float& c, float& d, float& x, float& y) {
        m_applied = Applied::Pose;
        m_appliedValid = true;
        const float wx = a * m_pose.x + b * m_pose.y + x, wy = c * m_pose.x + d * m_pose.y + y;
        const float na = a * m_local.a + b * m_local.c, nb = a * m_local.b + b * m_local.d;
        const float nc = c * m_local.a + d * m_local.c, nd = c * m_local.b + d * m_local.d;
        m_world.a = a = na;
        m_world.b = b = nb;
        m_world.c = c = nc;
        m_world.d = d = nd;
        m_world.x = x = wx;
        m_world.y = y = wy;
    }
#ifdef SPINE_HAS_FLOAT4
    /// The same with the parent's matrix by columns (a, c, b, d) in one vector and its position in
    /// the first two lanes of another: the same products and sums, lane for lane.
    void updateWorldTransformNormal(Float4& matrix, Float4& position) {
        m_applied = Applied::Pose;
        m_appliedValid = true;
        Float4 local;
        std::memcpy(&local, &m_local, sizeof local);
        const Float4 x = __builtin_shufflevector(matrix, matrix, 0, 1, 0, 1); // the parent's x axis, twice
        const Float4 y = __builtin_shufflevector(matrix, matrix, 2, 3, 2, 3); // and its y axis
        position = x * m_pose.x + y * m_pose.y + position;
        matrix = x * __builtin_shufflevector(local, local, 0, 0, 2, 2) + y * __builtin_shufflevector(local, local, 1, 1, 3, 3);
        std::memcpy(&m_world, &matrix, sizeof matrix);
        std::memcpy(&m_world.x, &position, 2 * sizeof(float));
    }
    /// The world matrix by columns and the position, as updateWorldTransformNormal takes them.
    void getWorld(Float4& matrix, Float4& position) const {
        std::memcpy(&matrix, &m_world, sizeof matrix);
        position = Float4{m_world.x, m_world.y, 0.f, 0.f};
    }
#endif
    friend struct BoneBatches;
    /// World matrix and position from the applied position and a local matrix.
    void composeWorld(float x, float y, float la, float lb, float lc, float ld) {
        if (m_parent && m_data->transformMode == TransformMode::Normal) {
            const World& p = m_parent->m_world;
            m_world.x = p.a * x + p.b * y + p.x;
            m_world.y = p.c * x + p.d * y + p.y;
            m_world.a = p.a * la + p.b * lc;
            m_world.b = p.a * lb + p.b * ld;
            m_world.c = p.c * la + p.d * lc;
            m_world.d = p.c * lb + p.d * ld;
            return;
        }
        composeWorldInherited(x, y, la, lb, lc, ld);
    }
    /// The same for the root and the bones that do not inherit their parent's transform normally.
    void composeWorldInherited(float x, float y, float la, float lb, float lc, float ld);
    /// World matrix for the inheritance modes that drop the parent's rotation, scale or reflection.
    void updateInheritedTransform(const Bone& parent, float skeletonScaleX, float skeletonScaleY);

    /// The local values set by hand or by animations (the pose).
    struct Pose {
        float x, y, rotation, scaleX, scaleY, shearX, shearY;
    };
    /// A 2×2 matrix stored by columns, so that vectors read and write it whole.
    struct alignas(16) Matrix {
        float a, c, b, d;
    };
    /// The world matrix by columns, then the world position (16-byte aligned: it follows m_local).
    struct World {
        float a, c, b, d, x, y;
    };

    // What the world pass reads comes first, in one cache line: the parent, the pose, the flags and
    // the local matrix; the world transform it writes fills the next.
    Bone* m_parent;
    Pose m_pose;
    bool m_localDirty = true;
    bool m_active = true;
    bool m_appliedValid = true;
    Applied m_applied = Applied::Pose;
    const BoneData* m_data;
    // The local 2×2 matrix, rebuilt only when rotation, scale or shear change: trigonometry is the
    // dearest part of a world transform and most bones keep their angles from frame to frame.
    Matrix m_local{1.f, 0.f, 0.f, 1.f};
    World m_world{1.f, 0.f, 0.f, 1.f, 0.f, 0.f};
    Skeleton* m_skeleton;
    float m_ax = 0.f, m_ay = 0.f, m_arotation = 0.f, m_ascaleX = 1.f, m_ascaleY = 1.f, m_ashearX = 0.f, m_ashearY = 0.f;
    float m_towardX = 0.f;
};

} // namespace spine
