#pragma once

#include "Renderer.h"
#include "Texture2D.h"
#include "Types.h"

#include <array>
#include <span>
#include <vector>

namespace spine {

class Attachment;
class ClippingAttachment;
class Skeleton;
class Slot;
struct AtlasPage;

/// Draws a posed skeleton's region and mesh attachments, in draw order, through the engine's
/// renderer; skeleton space is the node space. A clipping attachment cuts what the slots from its own
/// to its end slot draw to its polygon; slots with a dark colour are tinted with both colours. Page images come from the engine's texture cache
/// and are held while the drawer lives, so a skeleton node keeps its pages and lets them go with it.
/// Other attachment kinds draw nothing. One per skeleton node; main thread only.
/// Usage: `m_drawer.draw(m_skeleton, renderer, nodeToWorld, {r, g, b, opacity});`
class SkeletonDrawer {
public:
    /// `nodeColor` multiplies the skeleton's, each slot's and each attachment's colours.
    void draw(const Skeleton& skeleton, engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld,
              const engine::Color4B& nodeColor);
    void releaseTextures() { m_pages.clear(); }   ///< pages load again at the next draw

private:
    struct PageTexture {
        const AtlasPage* page;
        engine::RefPtr<engine::Texture2D> texture;   // null: the page image failed (warned once)
    };
    [[nodiscard]] engine::Texture2D* textureFor(const AtlasPage* page);
    void drawAttachment(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment, engine::Renderer& renderer,
                        const engine::AffineTransform& nodeToWorld, const engine::Color4B& nodeColor, bool clipping);
    /// Takes the clipping polygon in skeleton space, cut into triangles; false when it has none.
    bool startClipping(const ClippingAttachment& clip, const Slot& slot);
    /// `triangles` of m_vertices cut to the clipping triangles, into m_clipped*.
    void clipTriangles(std::span<const uint16_t> triangles);
    [[nodiscard]] static std::vector<std::array<engine::Vec2, 3>> triangulate(std::vector<engine::Vec2> polygon);

    std::vector<PageTexture> m_pages;
    std::vector<float> m_world;                       // reused: world vertices of one attachment
    std::vector<engine::Renderer::Vertex> m_vertices; // reused
    std::vector<std::array<engine::Vec2, 3>> m_clipTriangles;
    std::vector<engine::Renderer::Vertex> m_clippedVertices;
    std::vector<uint16_t> m_clippedIndices;
};

} // namespace spine
