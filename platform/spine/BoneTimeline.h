#pragma once

#include "Bone.h"
#include "Curves.h"
#include "Timeline.h"

#include <cmath>

#include <cstddef>
#include <vector>

namespace spine {

/// Keys of one bone property, relative to the setup pose: rotation (degrees added), translation
/// (added), scale (multiplied) or shear (degrees added). Rotation has one value per key, the others two.
class BoneTimeline : public Timeline {
public:
    enum class Property { Rotate, Translate, Scale, Shear };

    BoneTimeline(Property property, int boneIndex, std::size_t frameCount);

    void setFrame(std::size_t frame, float time, float value1, float value2 = 0.f);
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] Property getProperty() const { return m_property; }
    [[nodiscard]] int getBoneIndex() const { return m_boneIndex; }
    [[nodiscard]] float getValue(std::size_t frame, int which) const { return m_values[frame * 2 + static_cast<std::size_t>(which)]; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;

    /// Sets `property` of `bone` from the keyed values v1, v2 (relative to the setup pose), weighed by
    /// `alpha` against the setup pose (`fromSetup`) or the bone's current value.
    static void pose(Bone& bone, Property property, float v1, float v2, float alpha, bool fromSetup) {
        const BoneData& setup = bone.getData();
        switch (property) {
        case Property::Rotate: {
            const float target = setup.rotation + v1;
            const float from = fromSetup ? setup.rotation : bone.getRotation();
            bone.setRotation(from + trigonometry::wrapDegreesHalfOpen(target - from) * alpha);
            break;
        }
        case Property::Translate: {
            const float fromX = fromSetup ? setup.x : bone.getX(), fromY = fromSetup ? setup.y : bone.getY();
            bone.setPosition(fromX + (setup.x + v1 - fromX) * alpha, fromY + (setup.y + v2 - fromY) * alpha);
            break;
        }
        case Property::Scale: {
            const float fromX = fromSetup ? setup.scaleX : bone.getScaleX(), fromY = fromSetup ? setup.scaleY : bone.getScaleY();
            bone.setScale(fromX + (setup.scaleX * v1 - fromX) * alpha, fromY + (setup.scaleY * v2 - fromY) * alpha);
            break;
        }
        case Property::Shear: {
            const float fromX = fromSetup ? setup.shearX : bone.getShearX(), fromY = fromSetup ? setup.shearY : bone.getShearY();
            bone.setShear(fromX + (setup.shearX + v1 - fromX) * alpha, fromY + (setup.shearY + v2 - fromY) * alpha);
            break;
        }
        }
    }

    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override {
        return layout.bone(m_boneIndex, static_cast<int>(m_property));
    }

private:
    Property m_property;
    int m_boneIndex;
    std::vector<float> m_values;      ///< two per key
    Curves m_curves;
};

} // namespace spine
