#pragma once

#include "ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class Skeleton;

/// A transform constraint of a skeleton instance: its bones take the target's rotation, position,
/// scale and shear (plus the offsets), each by its own mix, in world or local space, absolutely or
/// added to their own. Timelines key the four mixes.
class TransformConstraint {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);

    [[nodiscard]] const TransformConstraintData& getData() const { return *m_data; }
    [[nodiscard]] const std::vector<Bone*>& getBones() const { return m_bones; }
    [[nodiscard]] Bone& getTarget() const { return *m_target; }

    void apply();
    void setToSetupPose();

    float rotateMix, translateMix, scaleMix, shearMix;
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

private:
    void applyAbsoluteWorld();
    void applyRelativeWorld();
    void applyAbsoluteLocal();
    void applyRelativeLocal();

    const TransformConstraintData* m_data;
    std::vector<Bone*> m_bones;
    Bone* m_target;
    bool m_active = true;
};

} // namespace spine
