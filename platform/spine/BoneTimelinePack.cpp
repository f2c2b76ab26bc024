#include "BoneTimelinePack.h"

#include "Skeleton.h"

#include <algorithm>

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
            for (std::size_t i = 0; i < count; ++i) {
                Key key{times[i], 0.f, bone->getValue(i, 0), bone->getValue(i, 1), 0.f, 0.f, kStepped};
                if (i + 1 < count) {
                    key.span = times[i + 1] - times[i];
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

std::size_t BoneTimelinePack::searchKey(const Key* keys, std::size_t count, float time) {
    const Key* it = std::upper_bound(keys, keys + count, time, [](float t, const Key& key) { return t < key.time; });
    return it == keys ? 0 : static_cast<std::size_t>(it - keys) - 1;
}

template <BoneTimeline::Property P>
void BoneTimelinePack::applyAll(std::size_t begin, std::size_t end, Skeleton& skeleton, float time, float alpha,
                                MixBase base, const PropertyLayout& layout, std::vector<uint8_t>* keyed) const {
    std::vector<Bone>& bones = skeleton.getBones();
    uint8_t* flags = keyed ? keyed->data() : nullptr;
    const int flagCount = keyed ? static_cast<int>(keyed->size()) : 0;
    const Key* allKeys = m_keys.data();
    for (std::size_t c = begin; c < end; ++c) {
        const Channel& channel = m_channels[c];
        bool fromSetup = base == MixBase::Setup;
        if (flags) {
            const int id = layout.bone(static_cast<int>(channel.bone), static_cast<int>(P));
            if (id < 0 || id >= flagCount) continue;
            fromSetup = !flags[id];
            flags[id] = 1;
        }
        if (channel.count == 0) continue;
        Bone& bone = bones[channel.bone];
        if (!bone.isActive()) continue;
        const Key* keys = allKeys + channel.first;
        float v1, v2;
        if (time < keys[0].time) {
            // Before the first key the property rests at the setup pose.
            if (!fromSetup) continue;
            v1 = v2 = P == BoneTimeline::Property::Scale ? 1.f : 0.f;
        } else {
            const Key& key = keys[findKey(keys, channel.count, time)];
            float percent = 0.f;
            if (key.span > 0.f && key.curve != kStepped) {
                const float linear = (time - key.time) / key.span;
                if (key.curve == kLinear) percent = linear;
                else if (!(linear > 0.f)) percent = 0.f; // NaN too
                else if (linear >= 1.f) percent = 1.f;
                else percent = m_beziers[static_cast<std::size_t>(key.curve)].at(linear);
            }
            v1 = key.v1 + key.d1 * percent;
            v2 = key.v2 + key.d2 * percent;
        }
        BoneTimeline::pose(bone, P, v1, v2, alpha, fromSetup);
    }
}

void BoneTimelinePack::apply(Skeleton& skeleton, float time, float alpha, MixBase base, const PropertyLayout& layout,
                             std::vector<uint8_t>* keyed) const {
    using Property = BoneTimeline::Property;
    applyAll<Property::Rotate>(m_begin[0], m_begin[1], skeleton, time, alpha, base, layout, keyed);
    applyAll<Property::Translate>(m_begin[1], m_begin[2], skeleton, time, alpha, base, layout, keyed);
    applyAll<Property::Scale>(m_begin[2], m_begin[3], skeleton, time, alpha, base, layout, keyed);
    applyAll<Property::Shear>(m_begin[3], m_begin[4], skeleton, time, alpha, base, layout, keyed);
}

} // namespace spine
