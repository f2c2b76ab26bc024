#include "Skeleton.h"

#include "Log.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"

#include <algorithm>
#include <limits>

namespace spine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    if (!m_data) return;
    // Reserved up front: bones and slots point at each other, so the arrays must never move.
    m_bones.reserve(m_data->bones.size());
    for (const BoneData& boneData : m_data->bones) {
        Bone* parent = boneData.parentIndex >= 0 ? &m_bones[static_cast<std::size_t>(boneData.parentIndex)] : nullptr;
        m_bones.emplace_back(boneData, *this, parent);
    }
    m_slots.reserve(m_data->slots.size());
    for (const SlotData& slotData : m_data->slots)
        m_slots.emplace_back(slotData, m_bones[static_cast<std::size_t>(slotData.boneIndex)], *this);
    updateCache();
    setToSetupPose();
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &m_bones[static_cast<std::size_t>(i)];
}

const Bone* Skeleton::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &m_bones[static_cast<std::size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &m_slots[static_cast<std::size_t>(i)];
}

const Slot* Skeleton::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &m_slots[static_cast<std::size_t>(i)];
}

bool Skeleton::setDrawOrder(const std::vector<Slot*>& drawOrder) {
    std::vector<bool> seen(m_slots.size(), false);
    bool valid = drawOrder.size() == m_slots.size();
    for (std::size_t i = 0; valid && i < drawOrder.size(); ++i) {
        const Slot* slot = drawOrder[i];
        bool mine = slot && slot >= m_slots.data() && slot < m_slots.data() + m_slots.size();
        std::size_t index = mine ? static_cast<std::size_t>(slot - m_slots.data()) : 0;
        valid = mine && !seen[index];
        if (valid) seen[index] = true;
    }
    if (!valid) {
        engine::logWarning("SPINE: draw order refused: not a permutation of the skeleton's slots");
        return false;
    }
    m_drawOrder = drawOrder;
    return true;
}

void Skeleton::setDrawOrderIndices(const std::vector<int>& slotIndices) {
    if (slotIndices.size() != m_slots.size()) return;
    for (std::size_t i = 0; i < slotIndices.size(); ++i)
        m_drawOrder[i] = &m_slots[static_cast<std::size_t>(slotIndices[i])];
}

void Skeleton::setDrawOrderToSetupPose() {
    m_drawOrder.resize(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) m_drawOrder[i] = &m_slots[i];
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : m_bones)
        if (bone.isActive()) bone.updateWorldTransform();
}

void Skeleton::updateCache() {
    for (Bone& bone : m_bones) {
        const BoneData& data = bone.getData();
        bool active = !data.skinRequired;
        if (!active && m_skin)
            active = std::find(m_skin->bones.begin(), m_skin->bones.end(), data.index) != m_skin->bones.end();
        bone.setActive(active && (!bone.getParent() || bone.getParent()->isActive()));
    }
}

void Skeleton::setSkin(const Skin* skin) {
    if (skin == m_skin) return;
    if (skin) {
        for (Slot& slot : m_slots) {
            const int index = slot.getData().index;
            if (m_skin) {
                // Only attachments that came from the old skin are swapped for the new skin's.
                const Attachment* shown = slot.getAttachment();
                if (!shown) continue;
                for (const auto& [key, attachment] : m_skin->getAttachments()) {
                    if (key.first != index || attachment.get() != shown) continue;
                    if (const Attachment* replacement = skin->getAttachment(index, key.second)) slot.setAttachment(replacement);
                    break;
                }
            } else if (!slot.getData().attachmentName.empty()) {
                if (const Attachment* attachment = skin->getAttachment(index, slot.getData().attachmentName))
                    slot.setAttachment(attachment);
            }
        }
    }
    m_skin = skin;
    updateCache();
    updateWorldTransform();
}

bool Skeleton::setSkin(const std::string& skinName) {
    if (skinName.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = m_data ? m_data->findSkin(skinName) : nullptr;
    if (!skin) {
        engine::logWarning("SPINE: no skin named " + skinName);
        return false;
    }
    setSkin(skin);
    return true;
}

void Skeleton::setToSetupPose() {
    setSlotsToSetupPose();
    setBonesToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : m_bones) bone.setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setSlotsToSetupPose() {
    setDrawOrderToSetupPose();
    for (Slot& slot : m_slots) slot.setToSetupPose();
}

const Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (m_skin)
        if (const Attachment* attachment = m_skin->getAttachment(slotIndex, attachmentName)) return attachment;
    const Skin* defaultSkin = m_data ? m_data->getDefaultSkin() : nullptr;
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

const Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    int slot = findSlotIndex(slotName);
    return slot < 0 ? nullptr : getAttachment(slot, attachmentName);
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(slot->getData().index, attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

engine::Rect Skeleton::getBounds() const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (const Slot* slot : m_drawOrder) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment || !slot->getBone().isActive()) continue;
        std::size_t count = 0;
        if (attachment->getType() == AttachmentType::Region) {
            m_scratch.resize(8);
            static_cast<const RegionAttachment*>(attachment)->computeWorldVertices(slot->getBone(), m_scratch.data(), 0, 2);
            count = 8;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            const auto* mesh = static_cast<const MeshAttachment*>(attachment);
            count = static_cast<std::size_t>(mesh->getWorldVerticesLength());
            m_scratch.resize(count);
            mesh->computeWorldVertices(*slot, 0, count, m_scratch.data(), 0, 2);
        }
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            minX = std::min(minX, m_scratch[i]);
            maxX = std::max(maxX, m_scratch[i]);
            minY = std::min(minY, m_scratch[i + 1]);
            maxY = std::max(maxY, m_scratch[i + 1]);
            any = true;
        }
    }
    return any ? engine::Rect{minX, minY, maxX - minX, maxY - minY} : engine::Rect::ZERO;
}

} // namespace spine
