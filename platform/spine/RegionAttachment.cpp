/*
 * Keeps a textured rectangle as four corners in bone space and brings them to skeleton space on
 * demand. setRegion() picks the texture coordinates and then the corner offsets, both in the same
 * corner order, so index i means one corner in either array. The offsets are computed ahead, so a
 * later change of position, size, scale or rotation shows only after setRegion() runs again.
 */
#include "RegionAttachment.h"

#include "AtlasRegion.h"
#include "Bone.h"

#include <cmath>
#include <numbers>

namespace spine {

RegionAttachment::RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

void RegionAttachment::setRegion(const AtlasRegion* region, const AtlasPage* page) {
    m_region = region;
    m_page = region ? page : nullptr;
    float u = 0.f, v = 0.f, u2 = 1.f, v2 = 1.f;
    bool turned = false;
    if (region) {
        u = region->u; v = region->v; u2 = region->u2; v2 = region->v2;
        turned = region->degrees == 90;
    }
    // v grows downwards in the page, so the bottom corners take v2.
    if (turned) {
        // The page holds the image turned a quarter clockwise: its bottom-left sits at the page's top-left.
        m_uvs = {u, v, u2, v, u2, v2, u, v2};
    } else {
        m_uvs = {u, v2, u, v, u2, v, u2, v2};
    }
    updateOffsets();
}

void RegionAttachment::updateOffsets() {
    // Without a region, or with an unstripped one, the rectangle is simply width × height.
    float originalWidth = width, originalHeight = height, offsetX = 0.f, offsetY = 0.f;
    float packedWidth = width, packedHeight = height;
    // A stripped image fills just its packed part of the original rectangle. With width and
    // original width 100, packed width 60, offsetX 10 and scale 1, left is -50 + 10 = -40 and
    // right is 20.
    if (m_region && m_region->originalWidth > 0 && m_region->originalHeight > 0) {
        originalWidth = static_cast<float>(m_region->originalWidth);
        originalHeight = static_cast<float>(m_region->originalHeight);
        offsetX = m_region->offsetX;
        offsetY = m_region->offsetY;
        packedWidth = static_cast<float>(m_region->width);
        packedHeight = static_cast<float>(m_region->height);
    }
    // A zero original size takes the plain scale, which avoids dividing by zero.
    float regionScaleX = originalWidth != 0.f ? width / originalWidth * scaleX : scaleX;
    float regionScaleY = originalHeight != 0.f ? height / originalHeight * scaleY : scaleY;
    float left = -width / 2.f * scaleX + offsetX * regionScaleX;
    float bottom = -height / 2.f * scaleY + offsetY * regionScaleY;
    float right = left + packedWidth * regionScaleX;
    float top = bottom + packedHeight * regionScaleY;

    float radians = rotation * std::numbers::pi_v<float> / 180.f;
    float c = std::cos(radians), s = std::sin(radians);
    auto put = [&](int corner, float lx, float ly) {
        m_offsets[corner * 2] = lx * c - ly * s + x;
        m_offsets[corner * 2 + 1] = lx * s + ly * c + y;
    };
    put(0, left, bottom);
    put(1, left, top);
    put(2, right, top);
    put(3, right, bottom);
}

// The caller's buffer must hold offset + 3 × stride + 2 floats; the gaps between corners are left
// untouched.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, std::size_t offset,
                                            std::size_t stride) const {
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float wx = bone.getWorldX(), wy = bone.getWorldY();
    for (int i = 0; i < kCorners; ++i) {
        float lx = m_offsets[i * 2], ly = m_offsets[i * 2 + 1];
        out[offset] = a * lx + b * ly + wx;
        out[offset + 1] = c * lx + d * ly + wy;
        offset += stride;
    }
}

} // namespace spine
