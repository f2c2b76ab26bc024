#include "Slot.h"

#include "Skeleton.h"

namespace spine {

Slot::Slot(const SlotData& data, Bone& bone, Skeleton& skeleton)
    : m_data(&data), m_bone(&bone), m_skeleton(&skeleton), m_color(data.color) {}

void Slot::setToSetupPose() {
    m_color = m_data->color;
    setToSetupAttachment();
}

void Slot::setToSetupAttachment() {
    m_attachment = m_data->attachmentName.empty() ? nullptr
                                                  : m_skeleton->getAttachment(m_data->index, m_data->attachmentName);
}

} // namespace spine
