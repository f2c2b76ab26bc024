#pragma once

#include "ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class Skeleton;

/// An IK constraint of a skeleton instance: turns one bone, or a parent and child, so the chain's end
/// reaches the target bone, blended with the bones' own pose by `mix`. Values start at the setup
/// pose; timelines key mix, softness, bend direction, compress and stretch.
class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);

    [[nodiscard]] const IkConstraintData& getData() const { return *m_data; }
    [[nodiscard]] const std::vector<Bone*>& getBones() const { return m_bones; }
    [[nodiscard]] Bone& getTarget() const { return *m_target; }

    /// Poses the constrained bones' world transforms (their parents' must be current).
    void apply();
    void setToSetupPose();

    [[nodiscard]] float getMix() const { return m_mix; }
    void setMix(float mix) { m_mix = mix; }
    [[nodiscard]] float getSoftness() const { return m_softness; }
    void setSoftness(float softness) { m_softness = softness; }
    [[nodiscard]] int getBendDirection() const { return m_bendDirection; }
    void setBendDirection(int direction) { m_bendDirection = direction < 0 ? -1 : 1; }
    [[nodiscard]] bool getCompress() const { return m_compress; }
    void setCompress(bool compress) { m_compress = compress; }
    [[nodiscard]] bool getStretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    /// Turns `bone` towards the world point (targetX, targetY), `alpha` of the way.
    static void apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha);
    /// Bends `parent` and `child` so the child's tip reaches the world point, `alpha` of the way.
    static void apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      float softness, float alpha);

private:
    const IkConstraintData* m_data;
    std::vector<Bone*> m_bones;
    Bone* m_target;
    float m_mix, m_softness;
    int m_bendDirection;
    bool m_compress, m_stretch;
    bool m_active = true;
};

} // namespace spine
