#include "AttachmentTimeline.h"

#include "Skeleton.h"
#include "SkeletonData.h"
#include "Skin.h"
#include "Slot.h"

namespace spine {

AttachmentTimeline::AttachmentTimeline(int slotIndex, std::size_t frameCount)
    : Timeline(frameCount), m_slotIndex(slotIndex), m_names(frameCount), m_attachments(frameCount, nullptr) {}

void AttachmentTimeline::setFrame(std::size_t frame, float time, std::string attachmentName) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    m_names[frame] = std::move(attachmentName);
}

void AttachmentTimeline::resolve(const Skin* skin) {
    for (std::size_t i = 0; i < m_names.size(); ++i)
        m_attachments[i] = skin && !m_names[i].empty() ? skin->getAttachment(m_slotIndex, m_names[i]) : nullptr;
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const {
    if (m_times.empty() || (alpha <= 0.f && !mixingOut)) return;
    Slot& slot = skeleton.getSlots()[static_cast<std::size_t>(m_slotIndex)];
    if (mixingOut || time < m_times.front()) {
        // An entry mixing out, or not yet at its first key, leaves the setup attachment on the lowest track.
        if (base == MixBase::Setup) slot.setToSetupAttachment();
        return;
    }
    const std::size_t frame = findFrame(time);
    // Names were looked up in the default skin; another skin may hold its own attachment of the name.
    const Skin* skin = skeleton.getSkin();
    if (skin && skin != skeleton.getData().getDefaultSkin())
        slot.setAttachment(m_names[frame].empty() ? nullptr : skeleton.getAttachment(m_slotIndex, m_names[frame]));
    else
        slot.setAttachment(m_attachments[frame]);
}

} // namespace spine
