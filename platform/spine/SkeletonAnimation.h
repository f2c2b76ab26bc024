#pragma once

#include "AnimationState.h"
#include "Node.h"
#include "Renderer.h"
#include "Skeleton.h"
#include "SkeletonDrawer.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class Atlas;

/// The engine node of a skeleton: owns one Skeleton and its AnimationState, advances them in its
/// per-frame update (state update, apply, callbacks, then world transforms again so edits made in a
/// callback count), and draws its region and mesh attachments. Node space is skeleton space: the
/// skeleton's origin sits at the node's origin. Main thread only.
/// Usage: `auto* kid = SkeletonAnimation::createWithBinaryFile("kid.skel", "kid.atlas", 1.f);
///         kid->setAnimation(0, "walk", true); parent->addChild(kid);`
class SkeletonAnimation : public engine::Node {
public:
    /// Null, with the reason logged, when either file is missing or cannot be read.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                 float scale = 1.f);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                   float scale = 1.f);
    /// Shares already loaded data (null data gives null).
    static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data);

    [[nodiscard]] bool initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    [[nodiscard]] bool initWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    [[nodiscard]] bool initWithData(std::shared_ptr<const SkeletonData> data);

    void update(float dt) override;
    /// The box of the world vertices of the region and mesh attachments shown, in node space; zero
    /// when none is shown.
    [[nodiscard]] engine::Rect getBoundingBox() const override;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

    [[nodiscard]] Skeleton* getSkeleton() const { return m_skeleton.get(); }
    [[nodiscard]] AnimationState* getState() const { return m_state.get(); }

    // Tracks (see AnimationState).
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delaySeconds = 0.f);
    TrackEntry* setEmptyAnimation(int track, float mixSeconds);
    TrackEntry* addEmptyAnimation(int track, float mixSeconds, float delaySeconds = 0.f);
    void setEmptyAnimations(float mixSeconds);
    void clearTrack(int track = 0);
    void clearTracks();
    [[nodiscard]] TrackEntry* getCurrent(int track = 0) const;
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float seconds);
    void setDefaultMix(float seconds);
    [[nodiscard]] float getTimeScale() const;  ///< the state's, multiplying every entry's
    void setTimeScale(float scale);

    // Callbacks for every entry (see AnimationState), and for one entry.
    void setStartListener(AnimationState::Callback callback);
    void setInterruptListener(AnimationState::Callback callback);
    void setEndListener(AnimationState::Callback callback);
    void setCompleteListener(AnimationState::Callback callback);
    void setDisposeListener(AnimationState::Callback callback);
    void setEventListener(AnimationState::EventCallback callback);
    void setTrackStartListener(TrackEntry* entry, AnimationState::Callback callback);
    void setTrackEndListener(TrackEntry* entry, AnimationState::Callback callback);
    void setTrackCompleteListener(TrackEntry* entry, AnimationState::Callback callback);
    void setTrackEventListener(TrackEntry* entry, AnimationState::EventCallback callback);

    // Bones, slots, setup pose.
    [[nodiscard]] Bone* findBone(const std::string& name) const;
    [[nodiscard]] Slot* findSlot(const std::string& name) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    [[nodiscard]] const Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

private:
    [[nodiscard]] bool initWithAtlas(const std::string& skeletonFile, const std::string& atlasFile, float scale,
                                     bool binary);

    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    SkeletonDrawer m_drawer;                                        ///< holds the atlas pages once drawn
};

} // namespace spine
