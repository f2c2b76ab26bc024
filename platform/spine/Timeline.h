#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace spine {

class Curves;
class Skeleton;
class SkeletonData;

/// Dense ids of everything a timeline can key in a skeleton of so many bones, slots and constraints:
/// four bone properties, then per slot its colour, attachment and deform, the draw order, one id per
/// IK and transform constraint, and three per path constraint (position, spacing, mixes).
struct PropertyLayout {
    int bones = 0, slots = 0, ikConstraints = 0, transformConstraints = 0, pathConstraints = 0;

    [[nodiscard]] static PropertyLayout of(const SkeletonData& data);

    [[nodiscard]] int bone(int index, int property) const { return index * 4 + property; }
    [[nodiscard]] int slotColor(int slot) const { return bones * 4 + slot * 3; }
    [[nodiscard]] int slotAttachment(int slot) const { return bones * 4 + slot * 3 + 1; }
    [[nodiscard]] int deform(int slot) const { return bones * 4 + slot * 3 + 2; }
    [[nodiscard]] int drawOrder() const { return bones * 4 + slots * 3; }
    [[nodiscard]] int ik(int index) const { return drawOrder() + 1 + index; }
    [[nodiscard]] int transform(int index) const { return ik(ikConstraints) + index; }
    [[nodiscard]] int path(int index, int which) const { return transform(transformConstraints) + index * 3 + which; }
    [[nodiscard]] int size() const { return path(pathConstraints, 0); }
};

/// What a blended timeline mixes from: the setup pose, when nothing applied before it this frame
/// keys the same property, or the value the earlier layers (lower tracks, an entry mixing out) left.
enum class MixBase { Setup, Current };

/// One animated property over time. Keys are sorted by time; apply() poses the skeleton at `time`.
class Timeline {
public:
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual ~Timeline();

    /// `alpha` weighs the keyed value against the base (1: the keyed value alone). `mixingOut` is set
    /// for an entry that is being replaced: discrete timelines then fall back to the setup pose.
    virtual void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const = 0;

    /// The dense id of the property this timeline sets in `layout`; -1 when it sets none (events).
    /// The state uses it to know what lower layers have already keyed.
    [[nodiscard]] virtual int getPropertyId(const PropertyLayout& layout) const = 0;

    [[nodiscard]] std::size_t getFrameCount() const { return m_times.size(); }
    [[nodiscard]] const std::vector<float>& getTimes() const { return m_times; }
    [[nodiscard]] float getDuration() const { return m_times.empty() ? 0.f : m_times.back(); }

    /// One over the time from a key at `t0` to the next at `t1`, 0 when they share a time: segments
    /// take their fraction by a multiplication (no division on the way to a pose), the reciprocal
    /// kept finite so that a vanishing span still gives a fraction of 0 at its start.
    [[nodiscard]] static float reciprocalSpan(float t0, float t1) {
        return t1 > t0 ? std::min(1.f / (t1 - t0), std::numeric_limits<float>::max()) : 0.f;
    }
    /// The fraction of a segment from `t0` passed at `time`, given its reciprocalSpan; at most 1.
    [[nodiscard]] static float segmentFraction(float time, float t0, float reciprocal) {
        return std::min((time - t0) * reciprocal, 1.f);
    }

protected:
    explicit Timeline(std::size_t frameCount) : m_times(frameCount, 0.f) {}
    /// Index of the last key at or before `time`; only meaningful when time >= the first key's time.
    /// Short timelines (most) are walked, long ones searched.
    [[nodiscard]] std::size_t findFrame(float time) const {
        const std::size_t count = m_times.size();
        if (count > 8) return searchFrame(time);
        std::size_t next = 1;
        while (next < count && !(time < m_times[next])) ++next;
        return next - 1;
    }
    [[nodiscard]] std::size_t searchFrame(float time) const;
    /// The eased fraction of the way from key `frame` to the next at `time`.
    [[nodiscard]] float segmentPercent(std::size_t frame, float time, const Curves& curves) const;

    std::vector<float> m_times;
};

} // namespace spine
