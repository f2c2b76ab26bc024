#pragma once

#include "BoneData.h"
#include "Types.h"

#include <vector>

namespace spine {

class Skeleton;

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
    [[nodiscard]] float getX() const { return m_x; }
    [[nodiscard]] float getY() const { return m_y; }
    [[nodiscard]] float getRotation() const { return m_rotation; } ///< degrees
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    [[nodiscard]] float getShearX() const { return m_shearX; }
    [[nodiscard]] float getShearY() const { return m_shearY; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    void setPosition(float x, float y) { m_x = x; m_y = y; }
    void setRotation(float degrees) { if (degrees != m_rotation) { m_rotation = degrees; m_localDirty = true; } }
    void setScaleX(float s) { if (s != m_scaleX) { m_scaleX = s; m_localDirty = true; } }
    void setScaleY(float s) { if (s != m_scaleY) { m_scaleY = s; m_localDirty = true; } }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    void setShearX(float degrees) { if (degrees != m_shearX) { m_shearX = degrees; m_localDirty = true; } }
    void setShearY(float degrees) { if (degrees != m_shearY) { m_shearY = degrees; m_localDirty = true; } }
    void setShear(float x, float y) { setShearX(x); setShearY(y); }
    void setToSetupPose();

    /// Recomputes the world transform from the parent's (which must be current) and the local pose.
    void updateWorldTransform();
    /// The same from the given local values instead of the pose (constraints pose bones this way);
    /// they become the applied values.
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY);

    // The local values the world transform stands for: the pose after constraints.
    [[nodiscard]] float getAppliedX() const { return m_appliedIsPose ? m_x : m_ax; }
    [[nodiscard]] float getAppliedY() const { return m_appliedIsPose ? m_y : m_ay; }
    [[nodiscard]] float getAppliedRotation() const { return m_appliedIsPose ? m_rotation : m_arotation; }
    [[nodiscard]] float getAppliedScaleX() const { return m_appliedIsPose ? m_scaleX : m_ascaleX; }
    [[nodiscard]] float getAppliedScaleY() const { return m_appliedIsPose ? m_scaleY : m_ascaleY; }
    [[nodiscard]] float getAppliedShearX() const { return m_appliedIsPose ? m_shearX : m_ashearX; }
    [[nodiscard]] float getAppliedShearY() const { return m_appliedIsPose ? m_shearY : m_ashearY; }
    /// False once a constraint has set the world matrix or position directly.
    [[nodiscard]] bool isAppliedValid() const { return m_appliedValid; }
    /// Recomputes the applied values from the world transform (taken as of a normally inheriting bone).
    void updateAppliedTransform();
    /// The applied values become the pose again (before constraints that read them run).
    void resetAppliedToPose() {
        m_appliedIsPose = true;
        m_appliedValid = true;
    }
    /// Sets the world matrix or position directly (constraints); the applied values become stale.
    void setWorldMatrix(float a, float b, float c, float d);
    void setWorldPosition(float x, float y);

    // World transform, valid after the skeleton's last updateWorldTransform.
    [[nodiscard]] float getA() const { return m_a; }
    [[nodiscard]] float getB() const { return m_b; }
    [[nodiscard]] float getC() const { return m_c; }
    [[nodiscard]] float getD() const { return m_d; }
    [[nodiscard]] float getWorldX() const { return m_worldX; }
    [[nodiscard]] float getWorldY() const { return m_worldY; }
    [[nodiscard]] float getWorldRotationX() const;   ///< degrees
    [[nodiscard]] float getWorldScaleX() const;
    [[nodiscard]] float getWorldScaleY() const;
    [[nodiscard]] engine::Vec2 localToWorld(engine::Vec2 local) const;
    [[nodiscard]] engine::Vec2 worldToLocal(engine::Vec2 world) const;

private:
    friend class Skeleton;
    void updateLocalMatrix();
    /// Rebuilds the local matrix of every bone whose pose turned, scaled or sheared since its last,
    /// four bones at a time where the compiler has vector types.
    static void updateLocalMatrices(std::vector<Bone>& bones);
    /// updateWorldTransform for a bone that has a parent and inherits from it normally, with its
    /// local matrix current, given the parent's world matrix and position (a, b, c, d, x, y), which
    /// become this bone's. The skeleton's world pass refreshes the local matrices first, then runs
    /// this inline for most bones, handing a parent's world to the child that follows it in
    /// registers rather than through memory just written.
    void updateWorldTransformNormal(float& a, float& b, float& c, float& d, float& x, float& y) {
        m_appliedIsPose = true;
        m_appliedValid = true;
        const float wx = a * m_x + b * m_y + x, wy = c * m_x + d * m_y + y;
        const float na = a * m_la + b * m_lc, nb = a * m_lb + b * m_ld;
        const float nc = c * m_la + d * m_lc, nd = c * m_lb + d * m_ld;
        m_a = a = na;
        m_b = b = nb;
        m_c = c = nc;
        m_d = d = nd;
        m_worldX = x = wx;
        m_worldY = y = wy;
    }
    /// World matrix and position from the applied position and a local matrix.
    void composeWorld(float x, float y, float la, float lb, float lc, float ld);
    /// The same for the root and the bones that do not inherit their parent's transform normally.
    void composeWorldInherited(float x, float y, float la, float lb, float lc, float ld);
    /// World matrix for the inheritance modes that drop the parent's rotation, scale or reflection.
    void updateInheritedTransform(const Bone& parent, float skeletonScaleX, float skeletonScaleY);

    const BoneData* m_data;
    Skeleton* m_skeleton;
    Bone* m_parent;
    float m_x, m_y, m_rotation, m_scaleX, m_scaleY, m_shearX, m_shearY;
    // The local 2×2 matrix, rebuilt only when rotation, scale or shear change: trigonometry is the
    // dearest part of a world transform and most bones keep their angles from frame to frame.
    float m_la = 1.f, m_lb = 0.f, m_lc = 0.f, m_ld = 1.f;
    bool m_localDirty = true;
    bool m_active = true;
    float m_ax = 0.f, m_ay = 0.f, m_arotation = 0.f, m_ascaleX = 1.f, m_ascaleY = 1.f, m_ashearX = 0.f, m_ashearY = 0.f;
    bool m_appliedValid = true;
    bool m_appliedIsPose = true;      ///< the applied values are the pose's (the m_a* copies are stale)
    float m_a = 1.f, m_b = 0.f, m_c = 0.f, m_d = 1.f, m_worldX = 0.f, m_worldY = 0.f;
};

} // namespace spine
