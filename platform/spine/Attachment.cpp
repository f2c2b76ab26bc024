/*
 * Stores the name and type that every attachment carries for life.
 */
#include "Attachment.h"

#include <utility>

namespace spine {

Attachment::Attachment(std::string name, AttachmentType type) : m_name(std::move(name)), m_type(type) {}

Attachment::~Attachment() = default;

} // namespace spine
