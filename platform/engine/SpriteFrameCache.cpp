/*
 * Keeps a process-wide map from names to frames, with one reference held per entry, so a frame
 * stored under two names is retained twice. A reset hook, added when the instance is first asked
 * for, empties the map while the instance itself stays.
 */
#include "SpriteFrameCache.h"

#include "EngineReset.h"
#include "SpriteFrame.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = [] {
        auto* cache = new SpriteFrameCache; // never destroyed, like the other engine singletons
        addResetHook([cache] { cache->removeSpriteFrames(); });
        return cache;
    }();
    return *instance;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->retain();
    auto [it, inserted] = m_frames.try_emplace(name, frame);
    // The name was taken, so the old frame's reference is given up; adding the same frame again
    // nets to no change because of the earlier retain.
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    // The pointer is not retained for the caller, who must do so to keep the frame past its
    // removal.
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    SpriteFrame* frame = it->second;
    m_frames.erase(it);
    frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the cache's own reference; a frame under two names has at least 2 and
        // stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map is emptied before the releases, so code run by a frame's destruction finds no entry
    // for it.
    auto frames = std::move(m_frames);
    m_frames.clear();
    for (auto& [name, frame] : frames) frame->release();
}

} // namespace engine
