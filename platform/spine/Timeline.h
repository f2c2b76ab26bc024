#pragma once

#include <cstddef>
#include <vector>

namespace spine {

class Skeleton;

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

    /// A dense id of the property this timeline sets, for a skeleton of so many bones and slots; -1
    /// when it sets none (events). The state uses it to know what lower layers have already keyed.
    [[nodiscard]] virtual int getPropertyId(int boneCount, int slotCount) const = 0;

    [[nodiscard]] std::size_t getFrameCount() const { return m_times.size(); }
    [[nodiscard]] const std::vector<float>& getTimes() const { return m_times; }
    [[nodiscard]] float getDuration() const { return m_times.empty() ? 0.f : m_times.back(); }

protected:
    explicit Timeline(std::size_t frameCount) : m_times(frameCount, 0.f) {}
    /// Index of the last key at or before `time`; only meaningful when time >= the first key's time.
    [[nodiscard]] std::size_t findFrame(float time) const;

    std::vector<float> m_times;
};

} // namespace spine
