#pragma once

#include "Types.h"
#include "VertexAttachment.h"

#include <string>

namespace spine {

/// A polygon that clips the slots from its own up to `endSlot` in draw order.
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Clipping) {}

    int endSlot = -1;                 ///< slot index, -1 when unset
    engine::Color4F color{0.81f, 0.22f, 0.22f, 1.f}; ///< editor colour
};

} // namespace spine
