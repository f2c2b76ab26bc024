/*
 * Resets a slot to its setup pose and swaps its attachment, keeping the deform only while old and
 * new attachment share one.
 */
#include "Slot.h"

#include "Skeleton.h"
#include "VertexAttachment.h"

namespace spine {

Slot::Slot(const SlotData& data, Bone& bone, Skeleton& skeleton)
    : m_data(&data), m_bone(&bone), m_skeleton(&skeleton), m_color(data.color), m_darkColor(data.darkColor) {}

void Slot::setToSetupPose() {
    m_color = m_data->color;
    m_darkColor = m_data->darkColor;
    // Cleared here because setAttachment() returns early when the setup attachment is already
    // shown, which would leave the old deform in place.
    m_deform.clear();
    setToSetupAttachment();
}

void Slot::setAttachment(const Attachment* attachment) {
    if (attachment == m_attachment) return;
    const auto* from = dynamic_cast<const VertexAttachment*>(m_attachment);
    const auto* to = dynamic_cast<const VertexAttachment*>(attachment);
    // A null or non-vertex attachment on either side fails its cast, so the deform goes too.
    if (!from || !to || from->getDeformAttachment() != to->getDeformAttachment()) m_deform.clear();
    m_attachment = attachment;
}

void Slot::setToSetupAttachment() {
    setAttachment(m_data->attachmentName.empty() ? nullptr
                                                 : m_skeleton->getAttachment(m_data->index, m_data->attachmentName));
}

} // namespace spine
