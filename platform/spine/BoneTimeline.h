#pragma once

#include "Curves.h"
#include "Timeline.h"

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
