#pragma once

#include "Types.h"
#include "VertexAttachment.h"

#include <string>

namespace spine {

/// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}

    engine::Color4F color{0.38f, 0.94f, 0.f, 1.f}; ///< editor colour
};

} // namespace spine
