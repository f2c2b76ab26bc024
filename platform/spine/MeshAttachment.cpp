/*
 * Fills a mesh with geometry, its own or a parent's, and maps its region UVs onto an atlas page.
 * linkTo() copies regionUVs but computes no page UVs, so setRegion() must run after it.
 */
#include "MeshAttachment.h"

#include "AtlasRegion.h"

namespace spine {

MeshAttachment::MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

void MeshAttachment::linkTo(const MeshAttachment& parent, bool inheritDeform) {
    m_parentMesh = &parent;
    bones = parent.bones;
    vertices = parent.vertices;
    worldVerticesLength = parent.worldVerticesLength;
    regionUVs = parent.regionUVs;
    triangles = parent.triangles;
    hullLength = parent.hullLength;
    edges = parent.edges;
    // Passing on the parent's own deform source, not the parent, lets a link to a linked mesh
    // follow the same keys.
    setDeformAttachment(inheritDeform ? parent.getDeformAttachment() : this);
}

void MeshAttachment::setRegion(const AtlasRegion* region, const AtlasPage* page) {
    m_page = region ? page : nullptr;
    m_uvs.resize(regionUVs.size());
    if (!region) {
        m_uvs = regionUVs;
        return;
    }
    const float u = region->u, v = region->v, du = region->u2 - u, dv = region->v2 - v;
    // With u 0.2 and u2 0.6, a region UV of 0.25 lands at 0.2 + 0.25 * 0.4 = 0.3.
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region->degrees == 90) {
            // Stored turned a quarter clockwise: the image's x runs down the page, its y runs right.
            m_uvs[i] = u + regionUVs[i + 1] * du;
            m_uvs[i + 1] = v + (1.f - regionUVs[i]) * dv;
        } else {
            m_uvs[i] = u + regionUVs[i] * du;
            m_uvs[i + 1] = v + regionUVs[i + 1] * dv;
        }
    }
}

} // namespace spine
