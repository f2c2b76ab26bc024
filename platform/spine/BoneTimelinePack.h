#pragma once

#include "BezierSegment.h"
#include "BoneTimeline.h"
#include "Timeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace spine {

/// The bone timelines of one animation, packed for applying: each key with what its segment needs
/// (time, the reciprocal of its span, values, their change to the next key, its curve) in one array
/// in the order applied, the Bézier curves in another, and one short record per timeline; applied by
/// one loop per bone property with no virtual call, the Bézier solves of four timelines at a time in
/// vector lanes. Timelines keying the same property keep their order. Built once with the
/// animation, from timelines that do not change afterwards.
class BoneTimelinePack {
public:
    BoneTimelinePack() = default;
    /// Packs the BoneTimelines among `timelines`; the others are left to their own apply.
    explicit BoneTimelinePack(const std::vector<std::unique_ptr<Timeline>>& timelines);

    /// Poses the skeleton's bones at animation time `time`, as each BoneTimeline's apply does. With
    /// `keyed` (one flag per property id of `layout`), a property already flagged blends from its
    /// current value and one not yet flagged from the setup pose, and gets flagged; a property with
    /// no flag in it is skipped. Without it, every property blends from `base`. `keyHints`, kept by
    /// the caller from one apply to the next (sized here), remembers each timeline's key, so that
    /// finding it again as time moves on costs two comparisons; the pose does not depend on it.
    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, const PropertyLayout& layout,
               std::vector<uint8_t>* keyed, std::vector<uint32_t>* keyHints = nullptr) const;

    [[nodiscard]] std::size_t size() const { return m_channels.size(); }

private:
    static constexpr int32_t kLinear = -1, kStepped = -2;
    struct Key {
        float time;
        float reciprocal; ///< Timeline::reciprocalSpan to the next key; 0 for the last
        float v1, v2;     ///< values at this key
        float d1, d2;     ///< change to the next key (rotation the short way round); 0 for the last
        int32_t curve;    ///< kLinear, kStepped (and the last key), or an index into m_beziers
        float next = 0.f; ///< the next key's time (infinity for the last; -infinity for keys out of order)
    }; // 32 bytes: two keys to a cache line
    struct Channel {
        uint32_t bone;
        uint32_t first;   ///< its first key in m_keys
        uint32_t count;   ///< keys (none for a timeline without keys, which only marks its property)
    };

    /// `kTracked`: `keyed` and `hints` are both given.
    template <BoneTimeline::Property P, bool kTracked>
    void applyAll(std::size_t begin, std::size_t end, Skeleton& skeleton, float time, float alpha, MixBase base,
                  const PropertyLayout& layout, std::vector<uint8_t>* keyed, uint32_t* hints) const;
    /// The key at or before `time` (which is not before the first) among `count` keys: short
    /// timelines (most) are walked, long ones searched.
    [[nodiscard]] static const Key* findKey(const Key* keys, std::size_t count, float time) {
        if (count > 8) return searchKey(keys, count, time);
        const Key* const last = keys + count - 1;
        while (keys != last && !(time < keys[1].time)) ++keys;
        return keys;
    }
    [[nodiscard]] static const Key* searchKey(const Key* keys, std::size_t count, float time);

    std::vector<Channel> m_channels;  ///< rotations, then translations, scales, shears
    std::size_t m_begin[5] = {};      ///< per property, its first channel; then the end
    std::vector<Key> m_keys;
    std::vector<BezierSegment> m_beziers;
};

} // namespace spine
