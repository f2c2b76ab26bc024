#pragma once

#include "Curves.h"
#include "Timeline.h"

#include <cstddef>
#include <vector>

namespace spine {

/// Keys of an IK constraint: mix and softness blend; bend direction, compress and stretch switch at
/// each key (an entry mixing out leaves them at the setup pose).
class IkConstraintTimeline : public Timeline {
public:
    IkConstraintTimeline(int constraintIndex, std::size_t frameCount);

    struct Key {
        float mix = 1.f, softness = 0.f;
        int bendDirection = 1;
        bool compress = false, stretch = false;
    };
    void setFrame(std::size_t frame, float time, const Key& key);
    [[nodiscard]] const Key& getKey(std::size_t frame) const { return m_keys[frame]; }
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getConstraintIndex() const { return m_index; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.ik(m_index); }

private:
    int m_index;
    std::vector<Key> m_keys;
    Curves m_curves;
};

/// Keys of the four mixes of a transform constraint.
class TransformConstraintTimeline : public Timeline {
public:
    TransformConstraintTimeline(int constraintIndex, std::size_t frameCount);

    void setFrame(std::size_t frame, float time, float rotateMix, float translateMix, float scaleMix, float shearMix);
    [[nodiscard]] float getValue(std::size_t frame, int which) const { return m_values[frame * 4 + static_cast<std::size_t>(which)]; }
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getConstraintIndex() const { return m_index; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.transform(m_index); }

private:
    int m_index;
    std::vector<float> m_values;      ///< four per key
    Curves m_curves;
};

/// Keys of a path constraint: its position, its spacing, or its two mixes (rotate, translate).
class PathConstraintTimeline : public Timeline {
public:
    enum class Property { Position, Spacing, Mix };

    PathConstraintTimeline(Property property, int constraintIndex, std::size_t frameCount);

    void setFrame(std::size_t frame, float time, float value1, float value2 = 0.f);
    [[nodiscard]] float getValue(std::size_t frame, int which) const { return m_values[frame * 2 + static_cast<std::size_t>(which)]; }
    [[nodiscard]] Property getProperty() const { return m_property; }
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getConstraintIndex() const { return m_index; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override {
        return layout.path(m_index, static_cast<int>(m_property));
    }

private:
    Property m_property;
    int m_index;
    std::vector<float> m_values;      ///< two per key
    Curves m_curves;
};

} // namespace spine
