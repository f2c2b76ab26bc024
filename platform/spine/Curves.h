#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace spine {

/// The easing of each key-to-next-key segment of a timeline: linear, stepped or a cubic Bézier
/// from (0,0) to (1,1) with two control points. A Bézier is evaluated on the curve itself: the
/// curve's time parameter is solved for the segment's fraction of time, then its value read there.
/// Each Bézier keeps a table of the parameter at evenly spaced fractions, made when it is set, so a
/// solve starts next to its answer and brackets it: one or two Newton steps finish it.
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
    /// Eased fraction for a fraction `percent` (0..1) of the segment that starts at `frame`.
    [[nodiscard]] float getPercent(std::size_t frame, float percent) const;
    /// The curve parameter t at which x(t) = `percent` for x control values cx1, cx2 in 0..1.
    [[nodiscard]] static float solveTime(float cx1, float cx2, float percent);

    /// Fractions of a segment's time between the entries of a Bézier's table.
    static constexpr int kTableSteps = 16;

private:
    /// One Bézier segment ready to evaluate: both coordinates as cubics ((a t + b) t + c) t, and the
    /// parameter at the fractions 0, 1/16, ..., 1 of the segment's time.
    struct Segment {
        float xa, xb, xc, ya, yb, yc;
        std::array<float, kTableSteps + 1> times;
    };
    [[nodiscard]] static float solve(const Segment& segment, float percent);

    std::vector<Type> m_types;
    std::vector<float> m_controls;    ///< 4 per frame, for Béziers
    std::vector<uint32_t> m_segment;  ///< per frame, its entry in m_segments when a Bézier
    std::vector<Segment> m_segments;
};

} // namespace spine
