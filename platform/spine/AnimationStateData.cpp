/*
 * Keeps mix durations in a map keyed by the ordered pair of animation pointers. The overload
 * taking names resolves them through the skeleton data, then hands over to the pointer overload;
 * lookups fall back to the default duration.
 */
#include "AnimationStateData.h"

#include "Log.h"
#include "SkeletonData.h"

namespace spine {

AnimationStateData::AnimationStateData(std::shared_ptr<const SkeletonData> skeletonData)
    : m_skeletonData(std::move(skeletonData)) {}

bool AnimationStateData::setMix(const std::string& fromName, const std::string& toName, float seconds) {
    const Animation* from = m_skeletonData ? m_skeletonData->findAnimation(fromName) : nullptr;
    const Animation* to = m_skeletonData ? m_skeletonData->findAnimation(toName) : nullptr;
    if (!from || !to) {
        // If both are missing, only the first name is logged.
        engine::logWarning("SPINE: mix not set, animation not found: " + (from ? toName : fromName));
        return false;
    }
    setMix(from, to, seconds);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    // Order matters: A to B and B to A are separate entries.
    m_mixes[{from, to}] = seconds;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? m_defaultMix : it->second;
}

} // namespace spine
