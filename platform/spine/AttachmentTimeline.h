#pragma once

#include "Timeline.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spine {

class Attachment;
class Skin;

/// Keys that switch a slot's attachment; an empty name hides it.
class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int slotIndex, std::size_t frameCount);

    void setFrame(std::size_t frame, float time, std::string attachmentName);
    /// Looks the names up once, so applying costs no string search.
    void resolve(const Skin* skin);

    [[nodiscard]] int getSlotIndex() const { return m_slotIndex; }
    [[nodiscard]] const std::string& getAttachmentName(std::size_t frame) const { return m_names[frame]; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.slotAttachment(m_slotIndex); }

private:
    int m_slotIndex;
    std::vector<std::string> m_names;
    std::vector<const Attachment*> m_attachments;
};

} // namespace spine
