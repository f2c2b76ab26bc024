#include "VertexAttachment.h"

#include "Bone.h"
#include "Skeleton.h"
#include "Slot.h"

namespace spine {

VertexAttachment::VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

void VertexAttachment::computeWorldVertices(const Slot& slot, std::size_t start, std::size_t count, float* out,
                                            std::size_t offset, std::size_t stride) const {
    const std::size_t length = static_cast<std::size_t>(worldVerticesLength);
    if (start >= length) return;
    if (count > length - start) count = length - start;
    const std::size_t end = start + count;

    const std::vector<float>& deform = slot.getDeform();
    const bool deformed = !deform.empty() && deform.size() == getDeformLength();
    if (bones.empty()) {
        const float* source = deformed ? deform.data() : vertices.data();
        const Bone& bone = slot.getBone();
        const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        const float wx = bone.getWorldX(), wy = bone.getWorldY();
        for (std::size_t v = start; v < end; v += 2, offset += stride) {
            float vx = source[v], vy = source[v + 1];
            out[offset] = a * vx + b * vy + wx;
            out[offset + 1] = c * vx + d * vy + wy;
        }
        return;
    }

    // Skip the influences of the vertices before `start`.
    const std::vector<Bone>& skeletonBones = slot.getSkeleton().getBones();
    // b walks the bone list, f the (x, y, weight) influences, g their deform offsets.
    std::size_t b = 0, f = 0, g = 0;
    for (std::size_t v = 0; v < start; v += 2) {
        int n = bones[b];
        b += static_cast<std::size_t>(n) + 1;
        f += static_cast<std::size_t>(n) * 3;
        g += static_cast<std::size_t>(n) * 2;
    }
    for (std::size_t v = start; v < end; v += 2, offset += stride) {
        float wx = 0.f, wy = 0.f;
        int n = bones[b++];
        for (int i = 0; i < n; ++i, ++b, f += 3, g += 2) {
            const Bone& bone = skeletonBones[static_cast<std::size_t>(bones[b])];
            float vx = vertices[f], vy = vertices[f + 1], weight = vertices[f + 2];
            if (deformed) {
                vx += deform[g];
                vy += deform[g + 1];
            }
            wx += (bone.getA() * vx + bone.getB() * vy + bone.getWorldX()) * weight;
            wy += (bone.getC() * vx + bone.getD() * vy + bone.getWorldY()) * weight;
        }
        out[offset] = wx;
        out[offset + 1] = wy;
    }
}

} // namespace spine
