#include "VertexAttachment.h"

#include "Bone.h"
#include "Skeleton.h"
#include "Slot.h"

namespace spine {

namespace {

/// World positions of `count` weighted vertices: per vertex a count n of influences in `boneList`, then
/// n bone indices; n (x, y, weight) triples in `influences`; with `Deformed`, n (x, y) offsets.
template <bool Deformed>
void weightedVertices(const Bone* skeletonBones, const int* boneList, const float* influences, const float* offsets,
                      std::size_t count, float* out, std::size_t stride) {
    for (std::size_t v = 0; v < count; ++v, out += stride) {
        float wx = 0.f, wy = 0.f;
        const int n = *boneList++;
        for (int i = 0; i < n; ++i, influences += 3) {
            const Bone& bone = skeletonBones[*boneList++];
            float vx = influences[0], vy = influences[1];
            const float weight = influences[2];
            if constexpr (Deformed) {
                vx += offsets[0];
                vy += offsets[1];
                offsets += 2;
            }
            wx += (bone.getA() * vx + bone.getB() * vy + bone.getWorldX()) * weight;
            wy += (bone.getC() * vx + bone.getD() * vy + bone.getWorldY()) * weight;
        }
        out[0] = wx;
        out[1] = wy;
    }
}

} // namespace

VertexAttachment::VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

void VertexAttachment::computeWorldVertices(const Slot& slot, std::size_t start, std::size_t count, float* out,
                                            std::size_t offset, std::size_t stride) const {
    const std::size_t length = static_cast<std::size_t>(worldVerticesLength);
    if (start >= length) return;
    if (count > length - start) count = length - start;
    count -= count % 2; // whole vertices only: an odd count must not write past itself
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

    // Skip the influences of the vertices before `start`: b walks the bone list, f the (x, y, weight)
    // influences (their deform offsets are two floats for every three).
    std::size_t b = 0, f = 0;
    for (std::size_t v = 0; v < start; v += 2) {
        const auto n = static_cast<std::size_t>(bones[b]);
        b += n + 1;
        f += n * 3;
    }
    const Bone* skeletonBones = slot.getSkeleton().getBones().data();
    const int* boneList = bones.data();
    const float* influences = vertices.data();
    const std::size_t vertexCount = count / 2;
    if (deformed)
        weightedVertices<true>(skeletonBones, boneList + b, influences + f, deform.data() + f / 3 * 2, vertexCount,
                               out + offset, stride);
    else
        weightedVertices<false>(skeletonBones, boneList + b, influences + f, nullptr, vertexCount, out + offset, stride);
}

} // namespace spine
