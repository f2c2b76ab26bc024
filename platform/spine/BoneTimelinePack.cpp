#include "BoneTimelinePack.h"

#include "Skeleton.h"

#include <algorithm>
#include <limits>

namespace spine {

BoneTimelinePack::BoneTimelinePack(const std::vector<std::unique_ptr<Timeline>>& timelines) {
    using Property = BoneTimeline::Property;
    const Property order[] = {Property::Rotate, Property::Translate, Property::Scale, Property::Shear};
    for (const Property property : order) {
        m_begin[static_cast<int>(property)] = m_channels.size();
        // In bone order, so the bones (and their setup) are read front to back, as the processor
        // fetches ahead best; timelines of the same bone keep their order.
        std::vector<const BoneTimeline*> ofProperty;
        for (const auto& timeline : timelines) {
            const auto* bone = dynamic_cast<const BoneTimeline*>(timeline.get());
            if (bone && bone->getProperty() == property) ofProperty.push_back(bone);
        }
        std::stable_sort(ofProperty.begin(), ofProperty.end(), [](const BoneTimeline* a, const BoneTimeline* b) {
            return a->getBoneIndex() < b->getBoneIndex();
        });
        for (const BoneTimeline* bone : ofProperty) {
            const std::size_t count = bone->getFrameCount();
            m_channels.push_back({static_cast<uint32_t>(bone->getBoneIndex()), static_cast<uint32_t>(m_keys.size()),
                                  static_cast<uint32_t>(count)});
            const std::vector<float>& times = bone->getTimes();
            const Curves& curves = bone->getCurves();
            // A key found once is the answer again only while the keys are in order (as the readers
            // give them); keys out of order would make it depend on the times asked before.
            const bool sorted = std::is_sorted(times.begin(), times.end());
            for (std::size_t i = 0; i < count; ++i) {
                Key key{times[i], 0.f, bone->getValue(i, 0), bone->getValue(i, 1), 0.f, 0.f, kStepped};
                key.next = !sorted ? -std::numeric_limits<float>::infinity()
                           : i + 1 < count ? times[i + 1]
                                           : std::numeric_limits<float>::infinity();
                if (i + 1 < count) {
                    key.reciprocal = Timeline::reciprocalSpan(times[i], times[i + 1]);
                    const float n1 = bone->getValue(i + 1, 0), n2 = bone->getValue(i + 1, 1);
                    // The same differences BoneTimeline::apply takes, so both give the same pose.
                    if (property == Property::Rotate) {
                        key.d1 = trigonometry::wrapDegreesHalfOpen(n1 - key.v1);
                    } else {
                        key.d1 = n1 - key.v1;
                        key.d2 = n2 - key.v2;
                    }
                    switch (curves.getType(i)) {
                    case Curves::Type::Linear: key.curve = kLinear; break;
                    case Curves::Type::Stepped: key.curve = kStepped; break;
                    case Curves::Type::Bezier:
                        key.curve = static_cast<int32_t>(m_beziers.size());
                        m_beziers.push_back(curves.getSegment(i));
                        break;
                    }
                }
                m_keys.push_back(key);
            }
        }
    }
    m_begin[4] = m_channels.size();
}

const BoneTimelinePack::Key* BoneTimelinePack::searchKey(const Key* keys, std::size_t count, float time) {
    const Key* it = std::upper_bound(keys, keys + count, time, [](float t, const Key& key) { return t < key.time; });
    return it == keys ? keys : it - 1;
}

template <BoneTimeline::Property P, bool kTracked>
void BoneTimelinePack::applyAll(std::size_t begin, std::size_t end, Skeleton& skeleton, float time, float alpha,
                                MixBase base, const PropertyLayout& layout, std::vector<uint8_t>* keyed,
                                uint32_t* hints) const {
    // Locals, not members: the flags are bytes, which may alias anything, so the compiler would
    // read the members again after every flag written.
    Bone* const bones = skeleton.getBones().data();
    uint8_t* const flags = keyed ? keyed->data() : nullptr;
    const auto flagCount = keyed ? static_cast<unsigned>(keyed->size()) : 0u;
    const Channel* const channels = m_channels.data();
    const Key* const allKeys = m_keys.data();
    const BezierSegment* const beziers = m_beziers.data();
    const bool baseIsSetup = base == MixBase::Setup;
    for (std::size_t c = begin; c < end; ++c) {
        const Channel& channel = channels[c];
        bool fromSetup = baseIsSetup;
        if (kTracked || flags) {
            const auto id = static_cast<unsigned>(layout.bone(static_cast<int>(channel.bone), static_cast<int>(P)));
            if (id >= flagCount) continue;
            fromSetup = !flags[id];
            flags[id] = 1;
        }
        if (channel.count == 0) continue;
        Bone& bone = bones[channel.bone];
        if (!bone.isActive()) continue;
        const Key* key = allKeys + channel.first;
        float v1, v2;
        if (time < key->time) {
            // Before the first key the property rests at the setup pose.
            if (!fromSetup) continue;
            v1 = v2 = P == BoneTimeline::Property::Scale ? 1.f : 0.f;
        } else {
            if (!kTracked && !hints) {
                key = findKey(key, channel.count, time);
            } else {
                // The key found last time is most often still the one (time moves on by a frame).
                uint32_t& hint = hints[c];
                const Key* found = key + hint;
                if (!(found->time <= time && time < found->next)) {
                    found = findKey(key, channel.count, time);
                    hint = static_cast<uint32_t>(found - key);
                }
                key = found;
            }
            float percent = 0.f; // stepped, and the last key
            const int32_t curve = key->curve;
            if (curve >= 0) { // Bézier keys first: most keys of a real animation
                const float fraction = Timeline::segmentFraction(time, key->time, key->reciprocal);
                if (fraction > 0.f && fraction < 1.f) percent = beziers[curve].at(fraction);
                else percent = fraction >= 1.f ? 1.f : 0.f; // 0 for NaN too
            } else if (curve == kLinear) {
                percent = Timeline::segmentFraction(time, key->time, key->reciprocal);
            }
            v1 = key->v1 + key->d1 * percent;
            v2 = key->v2 + key->d2 * percent;
        }
        BoneTimeline::pose(bone, P, v1, v2, alpha, fromSetup);
    }
}

void BoneTimelinePack::apply(Skeleton& skeleton, float time, float alpha, MixBase base, const PropertyLayout& layout,
                             std::vector<uint8_t>* keyed, std::vector<uint32_t>* keyHints) const {
    using Property = BoneTimeline::Property;
    uint32_t* hints = nullptr;
    if (keyHints) {
        if (keyHints->size() != m_channels.size()) keyHints->assign(m_channels.size(), 0);
        hints = keyHints->data();
    }
    // The state's applies (flags and hints both given) run without asking for them per timeline.
    if (keyed && hints) {
        applyAll<Property::Rotate, true>(m_begin[0], m_begin[1], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Translate, true>(m_begin[1], m_begin[2], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Scale, true>(m_begin[2], m_begin[3], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Shear, true>(m_begin[3], m_begin[4], skeleton, time, alpha, base, layout, keyed, hints);
    } else {
        applyAll<Property::Rotate, false>(m_begin[0], m_begin[1], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Translate, false>(m_begin[1], m_begin[2], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Scale, false>(m_begin[2], m_begin[3], skeleton, time, alpha, base, layout, keyed, hints);
        applyAll<Property::Shear, false>(m_begin[3], m_begin[4], skeleton, time, alpha, base, layout, keyed, hints);
    }
}

} // namespace spine
