#include "SkeletonAnimation.h"

#include "Atlas.h"
#include "Log.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"
#include "SkeletonBinary.h"
#include "SkeletonJson.h"
#include "Texture2D.h"
#include "TextureCache.h"

#include <algorithm>

namespace spine {

namespace {

template <class Init>
SkeletonAnimation* make(Init init) {
    auto* node = new SkeletonAnimation();
    if (!init(*node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

constexpr uint16_t kQuadIndices[] = {0, 1, 2, 2, 3, 0};

} // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                         float scale) {
    return make([&](SkeletonAnimation& n) { return n.initWithJsonFile(skeletonFile, atlasFile, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                           float scale) {
    return make([&](SkeletonAnimation& n) { return n.initWithBinaryFile(skeletonFile, atlasFile, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
    return make([&](SkeletonAnimation& n) { return n.initWithData(std::move(data)); });
}

bool SkeletonAnimation::initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return initWithAtlas(skeletonFile, atlasFile, scale, false);
}

bool SkeletonAnimation::initWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return initWithAtlas(skeletonFile, atlasFile, scale, true);
}

bool SkeletonAnimation::initWithAtlas(const std::string& skeletonFile, const std::string& atlasFile, float scale,
                                      bool binary) {
    std::shared_ptr<const Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) return false;
    std::shared_ptr<SkeletonData> data;
    if (binary) {
        SkeletonBinary reader(atlas);
        reader.setScale(scale);
        data = reader.readSkeletonDataFile(skeletonFile);
    } else {
        SkeletonJson reader(atlas);
        reader.setScale(scale);
        data = reader.readSkeletonDataFile(skeletonFile);
    }
    return initWithData(std::move(data));
}

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data || !Node::init()) return false;
    m_skeleton = std::make_unique<Skeleton>(data);
    m_state = std::make_unique<AnimationState>(std::make_shared<AnimationStateData>(data));
    if (data->atlas) m_pageTextures.resize(data->atlas->getPages().size());
    // Waits until the node enters the scene; removal with clean-up stops it.
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::update(float dt) {
    // A callback may remove this node from its parent: keep it alive until the frame's work is done.
    engine::RefPtr<SkeletonAnimation> self(this);
    m_state->update(dt);
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
}

engine::Rect SkeletonAnimation::getBoundingBox() const { return m_skeleton ? m_skeleton->getBounds() : engine::Rect::ZERO; }

engine::Texture2D* SkeletonAnimation::pageTexture(const AtlasPage* page) {
    const auto& atlas = m_skeleton->getData().atlas;
    if (!page || !atlas || atlas->getPages().empty()) return nullptr;
    auto index = static_cast<std::size_t>(page - atlas->getPages().data());
    if (index >= m_pageTextures.size()) return nullptr;
    if (!m_pageTextures[index]) m_pageTextures[index] = engine::TextureCache::getInstance().addImage(page->filePath);
    return m_pageTextures[index].get();
}

void SkeletonAnimation::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    if (!m_skeleton) return;
    const engine::Color4F& tint = m_skeleton->getColor();
    const engine::Color3B& nodeColor = getDisplayedColor();
    const float nodeAlpha = static_cast<float>(getDisplayedOpacity()) / 255.f;
    for (const Slot* slot : m_skeleton->getDrawOrder()) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        const AtlasPage* page = nullptr;
        const float* uvs = nullptr;
        std::span<const uint16_t> indices;
        engine::Color4F color;
        std::size_t floats = 0;
        if (attachment->getType() == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            page = region.getPage();
            floats = 8;
            m_worldVertices.resize(floats);
            region.computeWorldVertices(slot->getBone(), m_worldVertices.data(), 0, 2);
            uvs = region.getUVs().data();
            indices = kQuadIndices;
            color = region.color;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            page = mesh.getPage();
            floats = static_cast<std::size_t>(mesh.getWorldVerticesLength());
            if (mesh.getUVs().size() < floats) continue;
            m_worldVertices.resize(floats);
            mesh.computeWorldVertices(*slot, 0, floats, m_worldVertices.data(), 0, 2);
            uvs = mesh.getUVs().data();
            indices = mesh.triangles;
            color = mesh.color;
        } else {
            continue; // bounding boxes, paths, points and clipping draw nothing
        }
        engine::Texture2D* texture = pageTexture(page);
        if (!texture) continue;
        m_drawVertices.resize(floats / 2);
        for (std::size_t i = 0; i < m_drawVertices.size(); ++i)
            m_drawVertices[i] = {{m_worldVertices[i * 2], m_worldVertices[i * 2 + 1]}, {uvs[i * 2], uvs[i * 2 + 1]}};
        const engine::Color4F& s = slot->getColor();
        auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
        engine::Color4B c{channel(tint.r * s.r * color.r * static_cast<float>(nodeColor.r) / 255.f),
                          channel(tint.g * s.g * color.g * static_cast<float>(nodeColor.g) / 255.f),
                          channel(tint.b * s.b * color.b * static_cast<float>(nodeColor.b) / 255.f),
                          channel(tint.a * s.a * color.a * nodeAlpha)};
        if (c.a == 0) continue;
        renderer.drawTriangles(texture, m_drawVertices, indices, nodeToWorld, c);
    }
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    return m_state->setAnimation(track, name, loop);
}
TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delaySeconds) {
    return m_state->addAnimation(track, name, loop, delaySeconds);
}
TrackEntry* SkeletonAnimation::setEmptyAnimation(int track, float mixSeconds) {
    return m_state->setEmptyAnimation(track, mixSeconds);
}
TrackEntry* SkeletonAnimation::addEmptyAnimation(int track, float mixSeconds, float delaySeconds) {
    return m_state->addEmptyAnimation(track, mixSeconds, delaySeconds);
}
void SkeletonAnimation::setEmptyAnimations(float mixSeconds) { m_state->setEmptyAnimations(mixSeconds); }
void SkeletonAnimation::clearTrack(int track) { m_state->clearTrack(track); }
void SkeletonAnimation::clearTracks() { m_state->clearTracks(); }
TrackEntry* SkeletonAnimation::getCurrent(int track) const { return m_state->getCurrent(track); }
bool SkeletonAnimation::setMix(const std::string& from, const std::string& to, float seconds) {
    return m_state->getData().setMix(from, to, seconds);
}
void SkeletonAnimation::setDefaultMix(float seconds) { m_state->getData().setDefaultMix(seconds); }
float SkeletonAnimation::getTimeScale() const { return m_state->getTimeScale(); }
void SkeletonAnimation::setTimeScale(float scale) { m_state->setTimeScale(scale); }

void SkeletonAnimation::setStartListener(AnimationState::Callback f) { m_state->setStartListener(std::move(f)); }
void SkeletonAnimation::setInterruptListener(AnimationState::Callback f) { m_state->setInterruptListener(std::move(f)); }
void SkeletonAnimation::setEndListener(AnimationState::Callback f) { m_state->setEndListener(std::move(f)); }
void SkeletonAnimation::setCompleteListener(AnimationState::Callback f) { m_state->setCompleteListener(std::move(f)); }
void SkeletonAnimation::setDisposeListener(AnimationState::Callback f) { m_state->setDisposeListener(std::move(f)); }
void SkeletonAnimation::setEventListener(AnimationState::EventCallback f) { m_state->setEventListener(std::move(f)); }
void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, AnimationState::Callback f) {
    if (entry) entry->setStartListener(std::move(f));
}
void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, AnimationState::Callback f) {
    if (entry) entry->setEndListener(std::move(f));
}
void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, AnimationState::Callback f) {
    if (entry) entry->setCompleteListener(std::move(f));
}
void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, AnimationState::EventCallback f) {
    if (entry) entry->setEventListener(std::move(f));
}

Bone* SkeletonAnimation::findBone(const std::string& name) const { return m_skeleton->findBone(name); }
Slot* SkeletonAnimation::findSlot(const std::string& name) const { return m_skeleton->findSlot(name); }
bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return m_skeleton->setAttachment(slotName, attachmentName);
}
const Attachment* SkeletonAnimation::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    return m_skeleton->getAttachment(slotName, attachmentName);
}
void SkeletonAnimation::setToSetupPose() { m_skeleton->setToSetupPose(); }
void SkeletonAnimation::setBonesToSetupPose() { m_skeleton->setBonesToSetupPose(); }
void SkeletonAnimation::setSlotsToSetupPose() { m_skeleton->setSlotsToSetupPose(); }
void SkeletonAnimation::updateWorldTransform() { m_skeleton->updateWorldTransform(); }

} // namespace spine
