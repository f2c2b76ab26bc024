#pragma once

#include "Types.h"
#include "VertexAttachment.h"

#include <string>
#include <vector>

namespace spine {

/// A Bézier path: three vertices (in handle, point, out handle) per control point.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Path) {}

    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths;       ///< length of each curve segment
    engine::Color4F color{1.f, 0.5f, 0.f, 1.f}; ///< editor colour
};

} // namespace spine
