#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace spine {

class Animation;
class SkeletonData;

/// Mix (cross-fade) durations between pairs of animations, and the default for other pairs.
class AnimationStateData {
public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> skeletonData);

    [[nodiscard]] const SkeletonData& getSkeletonData() const { return *m_skeletonData; }
    [[nodiscard]] float getDefaultMix() const { return m_defaultMix; }
    void setDefaultMix(float seconds) { m_defaultMix = seconds; }
    /// False, with a warning, when either animation is missing.
    bool setMix(const std::string& fromName, const std::string& toName, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    /// The duration set for the pair, else the default.
    [[nodiscard]] float getMix(const Animation* from, const Animation* to) const;

private:
    std::shared_ptr<const SkeletonData> m_skeletonData;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
    float m_defaultMix = 0.f;
};

} // namespace spine
