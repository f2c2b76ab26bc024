#pragma once

#include "BezierSegment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace spine {

/// The easing of each key-to-next-key segment of a timeline: linear, stepped or a cubic Bézier
/// from (0,0) to (1,1) with two control points, evaluated on the curve itself (see BezierSegment).
class Curves {
public:
    enum class Type : uint8_t { Linear, Stepped, Bezier };

    explicit Curves(std::size_t frameCount = 0);

    void setLinear(std::size_t frame);
    void setStepped(std::size_t frame);
    /// cx1, cx2 are fractions of the segment's time (clamped to 0..1); cy1, cy2 of its value change.
    void setBezier(std::size_t frame, float cx1, float cy1, float cx2, float cy2);

    [[nodiscard]] Type getType(std::size_t frame) const { return frame < m_types.size() ? m_types[frame] : Type::Linear; }
    [[nodiscard]] std::array<float, 4> getBezier(std::size_t frame) const; ///< zeros unless a Bézier
    /// The prepared curve of a Bézier segment; only for frames whose type is Bezier.
    [[nodiscard]] const BezierSegment& getSegment(std::size_t frame) const { return m_segments[m_segment[frame]]; }
    /// Eased fraction for a fraction `percent` (0..1) of the segment that starts at `frame`.
    [[nodiscard]] float getPercent(std::size_t frame, float percent) const;

private:
    std::vector<Type> m_types;
    std::vector<float> m_controls;    ///< 4 per frame, for Béziers
    std::vector<uint32_t> m_segment;  ///< per frame, its entry in m_segments when a Bézier
    std::vector<BezierSegment> m_segments;
};

} // namespace spine
