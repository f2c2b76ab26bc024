#pragma once

#include "ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class PathAttachment;
class Skeleton;
class Slot;

/// A path constraint of a skeleton instance: places its bones one after another along the path
/// attachment shown in the target slot, starting at `position`, `spacing` apart, and turns them along
/// the path (its tangent, or towards the next bone, stretching to reach it in the chain-scale mode).
/// Timelines key the position, the spacing and the two mixes.
class PathConstraint {
public:
    PathConstraint(const PathConstraintData& data, Skeleton& skeleton);

    [[nodiscard]] const PathConstraintData& getData() const { return *m_data; }
    [[nodiscard]] const std::vector<Bone*>& getBones() const { return m_bones; }
    [[nodiscard]] Slot& getTarget() const { return *m_target; }

    void apply();
    void setToSetupPose();

    float position, spacing, rotateMix, translateMix;
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

private:
    /// One place on the path: where, and the direction of the path there (radians).
    struct Place {
        float x, y, angle;
    };
    /// The places at the running sums of `m_spaces` from `position`, in world space.
    void computePlaces(const PathAttachment& path, bool percentPosition, bool percentSpacing);
    /// Point and direction of curve `curve` (of the world path) at parameter t.
    [[nodiscard]] Place curvePlace(std::size_t curve, float t) const;
    /// Parameter t of curve `curve` at arc length `length` from its start.
    [[nodiscard]] float curveTimeAtLength(std::size_t curve, float length) const;

    const PathConstraintData* m_data;
    std::vector<Bone*> m_bones;
    Slot* m_target;
    bool m_active = true;
    // Scratch, reused every frame.
    std::vector<float> m_world;       ///< control points of the world path: start, then three per curve
    std::vector<float> m_curveLengths;///< cumulative
    std::vector<float> m_samples;     ///< cumulative arc length at kSamples steps, per curve
    std::vector<float> m_spaces, m_lengths;
    std::vector<Place> m_places;
};

} // namespace spine
