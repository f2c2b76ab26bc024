/*
 * Finds parts of a skeleton by exact name, scanning a list from the front so that the first of two
 * equal names wins. The pointer finders for bones, slots and events go through their index
 * finders. A missing name gives null or -1, and the cost grows with the list, so code that runs
 * every frame should keep the result.
 */
#include "SkeletonData.h"

namespace spine {

namespace {

// Needs items stored by value with a name field; the lists of owning pointers are scanned by hand
// below.
template <class T>
int indexByName(const std::vector<T>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace

const BoneData* SkeletonData::findBone(const std::string& boneName) const {
    int i = findBoneIndex(boneName);
    // Points into the vector itself, so growing bones can invalidate it; the index stays good.
    return i < 0 ? nullptr : &bones[static_cast<std::size_t>(i)];
}

int SkeletonData::findBoneIndex(const std::string& boneName) const { return indexByName(bones, boneName); }

const SlotData* SkeletonData::findSlot(const std::string& slotName) const {
    int i = findSlotIndex(slotName);
    return i < 0 ? nullptr : &slots[static_cast<std::size_t>(i)];
}

int SkeletonData::findSlotIndex(const std::string& slotName) const { return indexByName(slots, slotName); }

const Skin* SkeletonData::findSkin(const std::string& skinName) const {
    for (const auto& skin : skins)
        if (skin->getName() == skinName) return skin.get();
    return nullptr;
}

const Skin* SkeletonData::getDefaultSkin() const { return findSkin("default"); }

const EventData* SkeletonData::findEvent(const std::string& eventName) const {
    int i = findEventIndex(eventName);
    // The event sits behind its own pointer, so this address survives growth of the list.
    return i < 0 ? nullptr : events[static_cast<std::size_t>(i)].get();
}

int SkeletonData::findEventIndex(const std::string& eventName) const {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i]->name == eventName) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::findAnimation(const std::string& animationName) const {
    for (const auto& animation : animations)
        if (animation->getName() == animationName) return animation.get();
    return nullptr;
}

} // namespace spine

namespace spine {

int SkeletonData::findIkConstraintIndex(const std::string& constraintName) const {
    return indexByName(ikConstraints, constraintName);
}

int SkeletonData::findTransformConstraintIndex(const std::string& constraintName) const {
    return indexByName(transformConstraints, constraintName);
}

int SkeletonData::findPathConstraintIndex(const std::string& constraintName) const {
    return indexByName(pathConstraints, constraintName);
}

} // namespace spine
