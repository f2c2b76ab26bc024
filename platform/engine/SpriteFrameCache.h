#pragma once

#include "Ref.h"

#include <string>
#include <unordered_map>

namespace engine {

class SpriteFrame;

/// Sprite frames by name, for `Sprite::createWithSpriteFrameName`. Holds one reference to each frame.
/// Singleton, main thread only.
/// Usage: `SpriteFrameCache::getInstance().addSpriteFrame(frame, "cell0");`
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);   ///< replaces a frame of the same name
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;   ///< null when unknown
    void removeSpriteFrameByName(const std::string& name);
    void removeUnusedSpriteFrames();     ///< frees frames referenced only by the cache
    void removeSpriteFrames();           ///< drops every frame
    [[nodiscard]] std::size_t getSpriteFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, SpriteFrame*> m_frames;   // each retained once
};

} // namespace engine
