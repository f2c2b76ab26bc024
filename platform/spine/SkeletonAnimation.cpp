/*
 * Wraps a skeleton and its animation state in a scene node. The create functions run through make,
 * which builds a node and calls one of the init methods; the file-based ones load an atlas first,
 * then skeleton data bound to it, and end in initWithData. From there m_skeleton and m_state exist
 * and share the same data, so the forwarding calls further down need a successful init first. In a
 * frame, update advances the tracks, writes their pose into the skeleton and refreshes world
 * transforms, which draw then hands to m_drawer.
 */
#include "SkeletonAnimation.h"

#include "Atlas.h"
#include "Log.h"
#include "SkeletonBinary.h"
#include "SkeletonJson.h"

#include <algorithm>

namespace spine {

namespace {

// The init callable runs once, inside this call, so the lambdas below may capture the caller's
// arguments by reference. The node goes to autorelease after init has succeeded; until then
// nothing else owns it, which is why the failure path deletes it directly.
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
    // The capture refers to the by-value parameter, so moving from it hands this function's share
    // on without another reference count change.
    return make([&](SkeletonAnimation& n) { return n.initWithData(std::move(data)); });
}

bool SkeletonAnimation::initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return initWithAtlas(skeletonFile, atlasFile, scale, false);
}

bool SkeletonAnimation::initWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return initWithAtlas(skeletonFile, atlasFile, scale, true);
}

// The atlas comes first because both readers take it in their constructor. The scale has to be set
// before reading, as it is multiplied into the values while they are parsed. A failed read leaves
// data null, which initWithData turns into false.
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

// Null data is refused before the base class is initialised. Skeleton and state are built from the
// same SkeletonData, while the AnimationStateData is made anew here, so mix times set on one node
// do not reach another node that shares the skeleton data.
bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data || !Node::init()) return false;
    m_skeleton = std::make_unique<Skeleton>(data);
    m_state = std::make_unique<AnimationState>(std::make_shared<AnimationStateData>(data));
    // Waits until the node enters the scene; removal with clean-up stops it.
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::update(float dt) {
    // A callback may remove this node from its parent: keep it alive until the frame's work is done.
    engine::RefPtr<SkeletonAnimation> self(this);
    // The order matters: apply poses the skeleton from the track times that update has just
    // advanced, and the world pass comes last so that it covers this pose and the edits callbacks
    // made along the way.
    m_state->update(dt);
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
}

// Unlike the forwarders below, this and draw accept a node without a skeleton: the box is then
// zero and nothing is drawn.
engine::Rect SkeletonAnimation::getBoundingBox() const { return m_skeleton ? m_skeleton->getBounds() : engine::Rect::ZERO; }

void SkeletonAnimation::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    if (!m_skeleton) return;
    const engine::Color3B& c = getDisplayedColor();
    // The node's displayed colour and opacity are joined into one tint and passed beside the
    // skeleton, whose own colour stays untouched.
    m_drawer.draw(*m_skeleton, renderer, nodeToWorld, engine::Color4B{c.r, c.g, c.b, getDisplayedOpacity()});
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
    // Mix times live in the state's data rather than in a track, so this one and the default mix
    // go through getData.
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
// The four per-entry setters ignore a null entry, so the result of a track lookup can be passed on
// without a check.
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
// The next update applies the tracks again, so whatever they key replaces the setup pose reset
// here.
void SkeletonAnimation::setToSetupPose() { m_skeleton->setToSetupPose(); }
void SkeletonAnimation::setBonesToSetupPose() { m_skeleton->setBonesToSetupPose(); }
void SkeletonAnimation::setSlotsToSetupPose() { m_skeleton->setSlotsToSetupPose(); }
// Needed after moving bones by hand when their world values are read before the next frame's
// update.
void SkeletonAnimation::updateWorldTransform() { m_skeleton->updateWorldTransform(); }

} // namespace spine
