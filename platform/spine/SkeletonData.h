#pragma once

#include "Animation.h"
#include "BoneData.h"
#include "ConstraintData.h"
#include "EventData.h"
#include "Skin.h"
#include "SlotData.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class Atlas;

/// Everything a skeleton file holds: bones (parent first), slots (setup draw order), skins, events
/// and animations. Built by the readers, then never changed, so skeletons share it.
class SkeletonData {
public:
    std::string name;                 ///< the file name it was read from
    std::string hash;
    std::string version;
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    float fps = 30.f;
    std::string imagesPath, audioPath;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    std::vector<std::unique_ptr<Skin>> skins; ///< the default skin, when there is one, comes first
    std::vector<std::unique_ptr<EventData>> events; ///< stable addresses: events point at their data
    std::vector<std::unique_ptr<Animation>> animations;
    std::shared_ptr<const Atlas> atlas;       ///< kept alive for the attachments' pages

    [[nodiscard]] const BoneData* findBone(const std::string& boneName) const;
    [[nodiscard]] int findBoneIndex(const std::string& boneName) const;   ///< -1 when missing
    [[nodiscard]] const SlotData* findSlot(const std::string& slotName) const;
    [[nodiscard]] int findSlotIndex(const std::string& slotName) const;   ///< -1 when missing
    [[nodiscard]] const Skin* findSkin(const std::string& skinName) const;
    [[nodiscard]] const Skin* getDefaultSkin() const;
    [[nodiscard]] const EventData* findEvent(const std::string& eventName) const;
    [[nodiscard]] int findEventIndex(const std::string& eventName) const;
    [[nodiscard]] const Animation* findAnimation(const std::string& animationName) const;
    // Constraints by name; -1 when missing.
    [[nodiscard]] int findIkConstraintIndex(const std::string& constraintName) const;
    [[nodiscard]] int findTransformConstraintIndex(const std::string& constraintName) const;
    [[nodiscard]] int findPathConstraintIndex(const std::string& constraintName) const;

    /// True for the export versions the readers play: "3.8" and "3.8.<anything>".
    [[nodiscard]] static bool isReadableVersion(const std::string& version) {
        return version == "3.8" || version.rfind("3.8.", 0) == 0;
    }
};

} // namespace spine
