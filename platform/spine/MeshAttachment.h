#pragma once

#include "Types.h"
#include "VertexAttachment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace spine {

struct AtlasPage;
struct AtlasRegion;

/// A textured triangle mesh. The first `hullLength` floats of the vertices are the outline.
class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name);

    std::string path;
    engine::Color4F color;
    std::vector<float> regionUVs;     ///< 0..1 inside the region, two per vertex
    std::vector<uint16_t> triangles;
    int hullLength = 0;               ///< floats: two per outline vertex
    std::vector<uint16_t> edges;      ///< editor data, kept for round trips
    float width = 0.f, height = 0.f;  ///< editor data: the region's size

    /// Makes this a linked mesh of `parent`: its vertices, weights, UVs, triangles and outline are
    /// the parent's; with `inheritDeform` it also follows the parent's deform keys.
    void linkTo(const MeshAttachment& parent, bool inheritDeform);
    [[nodiscard]] const MeshAttachment* getParentMesh() const { return m_parentMesh; }

    /// Binds the atlas region (may be null: the region UVs are used as they are) and computes UVs.
    void setRegion(const AtlasRegion* region, const AtlasPage* page);
    [[nodiscard]] const AtlasPage* getPage() const { return m_page; }
    [[nodiscard]] const std::vector<float>& getUVs() const { return m_uvs; }
    [[nodiscard]] int getHullLength() const { return hullLength; }

private:
    const MeshAttachment* m_parentMesh = nullptr;
    const AtlasPage* m_page = nullptr;
    std::vector<float> m_uvs;
};

} // namespace spine
