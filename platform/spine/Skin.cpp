/*
 * Stores and looks up a skin's attachments by slot index and name; storing null leaves the entry
 * already there untouched.
 */
#include "Skin.h"

namespace spine {

void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    if (!attachment) return;
    m_attachments[Key{slotIndex, name}] = std::move(attachment);
}

const Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = m_attachments.find(Key{slotIndex, name});
    return it == m_attachments.end() ? nullptr : it->second.get();
}

} // namespace spine
