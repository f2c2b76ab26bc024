/*
 * Poses the live settings of IK, transform and path constraints from keys. Each apply looks its
 * constraint up by index, leaves it alone when inactive, finds the segment for the time and blends
 * the keyed numbers by alpha, starting from the setup data or from the constraint's present
 * values. Transform and path timelines hand pointers to the constraint's fields to one shared
 * blend; the IK timeline does its own, because part of its key cannot be interpolated. Only the
 * constraint's inputs change here; no bone is touched.
 */
#include "ConstraintTimelines.h"

#include "Skeleton.h"

namespace spine {

namespace {

/// Blends `count` keyed values (`stride` floats per key in `values`) into `current`: before the first
/// key the setup values (when blending from the setup pose), else the keys at `time` eased by the
/// segment's curve, weighed by `alpha` against the setup values or the current ones.
void blendKeyedValues(const std::vector<float>& times, const std::vector<float>& values, std::size_t stride,
                      std::size_t frame, float percent, float time, float alpha, bool fromSetup, int count,
                      const float* setupValues, float* const* current) {
    // Alpha plays no part before the first key: the setup values are written outright, or nothing
    // is. The caller must pass at least one key, as front() needs one.
    if (time < times.front()) {
        if (!fromSetup) return;
        for (int i = 0; i < count; ++i) *current[i] = setupValues[i];
        return;
    }
    for (int i = 0; i < count; ++i) {
        float value = values[frame * stride + static_cast<std::size_t>(i)];
        // The last key has no next row to read, so its values hold from there on.
        if (frame + 1 < times.size()) value += (values[(frame + 1) * stride + static_cast<std::size_t>(i)] - value) * percent;
        // Keys of 0.2 and 0.8 at percent 0.5 give 0.5; from a value of 1 with alpha 0.5 the field
        // becomes 0.75.
        const float from = fromSetup ? setupValues[i] : *current[i];
        *current[i] = from + (value - from) * alpha;
    }
}

} // namespace

IkConstraintTimeline::IkConstraintTimeline(int constraintIndex, std::size_t frameCount)
    : Timeline(frameCount), m_index(constraintIndex), m_keys(frameCount), m_curves(frameCount) {}

// A frame past the end is dropped, so the key count stays what the constructor was given.
void IkConstraintTimeline::setFrame(std::size_t frame, float time, const Key& key) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    m_keys[frame] = key;
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const {
    if (m_times.empty()) return;
    IkConstraint& constraint = skeleton.getIkConstraints()[static_cast<std::size_t>(m_index)];
    if (!constraint.isActive()) return;
    const IkConstraintData& setup = constraint.getData();
    const bool fromSetup = base == MixBase::Setup;
    // The values that switch are reset along with the blended ones, so time before the first key
    // shows the full setup state even at a partial alpha.
    if (time < m_times.front()) {
        if (!fromSetup) return;
        constraint.setMix(setup.mix);
        constraint.setSoftness(setup.softness);
        constraint.setBendDirection(setup.bendDirection);
        constraint.setCompress(setup.compress);
        constraint.setStretch(setup.stretch);
        return;
    }
    const std::size_t frame = findFrame(time);
    const Key& key = m_keys[frame];
    float mix = key.mix, softness = key.softness;
    // Only mix and softness ease toward the next key; the other fields of `key` hold until that
    // key is reached.
    if (frame + 1 < m_times.size()) {
        const float percent = segmentPercent(frame, time, m_curves);
        mix += (m_keys[frame + 1].mix - mix) * percent;
        softness += (m_keys[frame + 1].softness - softness) * percent;
    }
    const float fromMix = fromSetup ? setup.mix : constraint.getMix();
    const float fromSoftness = fromSetup ? setup.softness : constraint.getSoftness();
    constraint.setMix(fromMix + (mix - fromMix) * alpha);
    constraint.setSoftness(fromSoftness + (softness - fromSoftness) * alpha);
    // These cannot be weighed, so alpha is ignored and even a small weight switches them fully.
    // Mixing out restores setup whatever the base is, even when mix and softness blend from their
    // current values.
    if (mixingOut) {
        constraint.setBendDirection(setup.bendDirection);
        constraint.setCompress(setup.compress);
        constraint.setStretch(setup.stretch);
    } else {
        constraint.setBendDirection(key.bendDirection);
        constraint.setCompress(key.compress);
        constraint.setStretch(key.stretch);
    }
}

TransformConstraintTimeline::TransformConstraintTimeline(int constraintIndex, std::size_t frameCount)
    : Timeline(frameCount), m_index(constraintIndex), m_values(frameCount * 4, 1.f), m_curves(frameCount) {}

void TransformConstraintTimeline::setFrame(std::size_t frame, float time, float rotateMix, float translateMix,
                                           float scaleMix, float shearMix) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    float* v = &m_values[frame * 4];
    v[0] = rotateMix; v[1] = translateMix; v[2] = scaleMix; v[3] = shearMix;
}

void TransformConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool) const {
    if (m_times.empty()) return;
    TransformConstraint& constraint = skeleton.getTransformConstraints()[static_cast<std::size_t>(m_index)];
    if (!constraint.isActive()) return;
    const TransformConstraintData& setup = constraint.getData();
    // The order here must match the row setFrame writes and the pointers in `current`: rotate,
    // translate, scale, shear. Swapping one alone would blend a mix into the wrong field.
    const float setupValues[4] = {setup.rotateMix, setup.translateMix, setup.scaleMix, setup.shearMix};
    float* current[4] = {&constraint.rotateMix, &constraint.translateMix, &constraint.scaleMix, &constraint.shearMix};
    // Frame 0 only stands in before the first key: blendKeyedValues returns there without reading
    // the frame or the percent.
    const std::size_t frame = time < m_times.front() ? 0 : findFrame(time);
    blendKeyedValues(m_times, m_values, 4, frame, segmentPercent(frame, time, m_curves), time, alpha,
                     base == MixBase::Setup, 4, setupValues, current);
}

// Rows are two floats wide for each property, so the stride is the same whether one value is used
// or both.
PathConstraintTimeline::PathConstraintTimeline(Property property, int constraintIndex, std::size_t frameCount)
    : Timeline(frameCount), m_property(property), m_index(constraintIndex), m_values(frameCount * 2, 0.f),
      m_curves(frameCount) {}

void PathConstraintTimeline::setFrame(std::size_t frame, float time, float value1, float value2) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    m_values[frame * 2] = value1;
    m_values[frame * 2 + 1] = value2;
}

void PathConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool) const {
    if (m_times.empty()) return;
    PathConstraint& constraint = skeleton.getPathConstraints()[static_cast<std::size_t>(m_index)];
    if (!constraint.isActive()) return;
    const PathConstraintData& setup = constraint.getData();
    // Only the first `count` entries are dereferenced, so the second pointer may stay null for
    // position and spacing.
    float* current[2] = {nullptr, nullptr};
    float setupValues[2] = {0.f, 0.f};
    int count = 1;
    // Maps the property to the live fields and their setup values; the Mix order, rotate then
    // translate, is that of value1 and value2 in setFrame.
    switch (m_property) {
    case Property::Position: current[0] = &constraint.position; setupValues[0] = setup.position; break;
    case Property::Spacing: current[0] = &constraint.spacing; setupValues[0] = setup.spacing; break;
    case Property::Mix:
        current[0] = &constraint.rotateMix;
        current[1] = &constraint.translateMix;
        setupValues[0] = setup.rotateMix;
        setupValues[1] = setup.translateMix;
        count = 2;
        break;
    }
    const std::size_t frame = time < m_times.front() ? 0 : findFrame(time);
    blendKeyedValues(m_times, m_values, 2, frame, segmentPercent(frame, time, m_curves), time, alpha,
                     base == MixBase::Setup, count, setupValues, current);
}

} // namespace spine
