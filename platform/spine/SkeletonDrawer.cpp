/*
 * Draws a skeleton by walking its slots in draw order and turning region and mesh attachments into
 * textured, tinted triangles for the renderer. A clipping attachment draws nothing itself: its
 * polygon is cut into triangles, and the slots after it are cut against those until its end slot
 * has been drawn. The member buffers are scratch space shared by these steps, so one attachment
 * must be finished before the next is started. Positions stay in the skeleton's own space
 * throughout, and nodeToWorld is handed to the renderer with each draw call.
 */
#include "SkeletonDrawer.h"

#include "AtlasPage.h"
#include "Attachment.h"
#include "ClippingAttachment.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "Slot.h"

#include "Log.h"
#include "TextureCache.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spine {
namespace {

// Two triangles over the four corners of a region, sharing the diagonal from corner 0 to corner 2.
constexpr std::array<uint16_t, 6> kQuadTriangles = {0, 1, 2, 2, 3, 0};

// Clamps to 0..255 and rounds to nearest, so 0.5 gives 128. The negated test also sends NaN to 0,
// which must not reach the integer conversion.
uint8_t toByte(float unit) {
    if (!(unit > 0.f)) return 0;
    return unit >= 1.f ? 255 : static_cast<uint8_t>(std::lround(unit * 255.f));
}

// node × skeleton × slot × attachment, as bytes for the renderer.
engine::Color4B combine(const engine::Color4B& node, const engine::Color4F& skeleton, const engine::Color4F& slot,
                        const engine::Color4F& attachment) {
    // With node 255, skeleton 1, slot 0.5 and attachment 0.5, a channel becomes 0.25 and then 64.
    return {toByte(node.r / 255.f * skeleton.r * slot.r * attachment.r),
            toByte(node.g / 255.f * skeleton.g * slot.g * attachment.g),
            toByte(node.b / 255.f * skeleton.b * slot.b * attachment.b),
            toByte(node.a / 255.f * skeleton.a * slot.a * attachment.a)};
}

} // namespace

// Looks the texture up by page address and asks the texture cache just the first time. A failed
// load is remembered as null too, so a missing image is logged once per drawer and page instead of
// every frame.
engine::Texture2D* SkeletonDrawer::textureFor(const AtlasPage* page) {
    if (!page) return nullptr;
    for (const PageTexture& entry : m_pages) {
        if (entry.page == page) return entry.texture.get();
    }
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(page->filePath);
    if (!texture) engine::logWarning("SKELETON: atlas page image missing: " + page->filePath);
    m_pages.push_back({page, texture});
    return texture;
}

void SkeletonDrawer::draw(const Skeleton& skeleton, engine::Renderer& renderer,
                          const engine::AffineTransform& nodeToWorld, const engine::Color4B& nodeColor) {
    if (nodeColor.a == 0) return;
    const std::vector<Slot*>& order = skeleton.getDrawOrder();
    int clipEnd = -1;   // slot index that ends the clipping, while a clipping attachment is on
    bool clipping = false;
    for (const Slot* slot : order) {
        if (!slot) continue;
        const Attachment* attachment = slot->getAttachment();
        const bool active = slot->getBone().isActive();
        // While one clip is on, a further clipping attachment falls through to drawAttachment,
        // which ignores its type; clips don't nest.
        if (attachment && active && attachment->getType() == AttachmentType::Clipping && !clipping) {
            const auto& clip = static_cast<const ClippingAttachment&>(*attachment);
            clipping = startClipping(clip, *slot);
            clipEnd = clip.endSlot;
        } else if (attachment && active) {
            drawAttachment(skeleton, *slot, *attachment, renderer, nodeToWorld, nodeColor, clipping);
        }
        // Tested after drawing, so the end slot itself is still clipped, and also for slots that
        // are empty or inactive, so the clip ends there regardless. If the end slot doesn't come
        // up later in the order, clipping lasts until this draw is over.
        if (clipping && slot->getData().index == clipEnd) clipping = false;
    }
}

void SkeletonDrawer::drawAttachment(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment,
                                    engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld,
                                    const engine::Color4B& nodeColor, bool clipping) {
    // NOTE: blend modes other than normal draw as normal; the game's art uses normal blending.
    engine::Texture2D* texture = nullptr;
    engine::Color4F attachmentColor;
    std::span<const uint16_t> triangles;
    if (attachment.getType() == AttachmentType::Region) {
        const auto& region = static_cast<const RegionAttachment&>(attachment);
        texture = textureFor(region.getPage());
        attachmentColor = region.color;
        m_world.resize(8);
        region.computeWorldVertices(slot.getBone(), m_world.data(), 0, 2);
        const auto& uvs = region.getUVs();
        m_vertices.resize(4);
        for (std::size_t i = 0; i < 4; ++i) m_vertices[i] = {{m_world[2 * i], m_world[2 * i + 1]}, {uvs[2 * i], uvs[2 * i + 1]}};
        triangles = kQuadTriangles;
    } else if (attachment.getType() == AttachmentType::Mesh || attachment.getType() == AttachmentType::LinkedMesh) {
        const auto& mesh = static_cast<const MeshAttachment&>(attachment);
        texture = textureFor(mesh.getPage());
        attachmentColor = mesh.color;
        const std::size_t length = static_cast<std::size_t>(std::max(mesh.getWorldVerticesLength(), 0));
        const std::vector<float>& uvs = mesh.getUVs();
        // Six floats are three x,y points, the least that makes a triangle. The texture
        // coordinates are read with the same indices as the positions, so there must be at least
        // as many.
        if (length < 6 || uvs.size() < length) return;
        m_world.resize(length);
        mesh.computeWorldVertices(slot, 0, length, m_world.data(), 0, 2);
        m_vertices.resize(length / 2);
        for (std::size_t i = 0; i < length / 2; ++i)
            m_vertices[i] = {{m_world[2 * i], m_world[2 * i + 1]}, {uvs[2 * i], uvs[2 * i + 1]}};
        // The renderer skips triangles whose indices fall outside the vertices.
        triangles = mesh.triangles;
    } else {
        return;
    }
    const engine::Color4B color = combine(nodeColor, skeleton.getColor(), slot.getColor(), attachmentColor);
    if (!texture || color.a == 0) return;
    engine::Color4B dark;
    if (slot.hasDarkColor()) {
        const engine::Color4F& d = slot.getDarkColor();
        dark = {toByte(d.r), toByte(d.g), toByte(d.b), 255};
    }
    // Null tells the renderer there is no dark tint; otherwise it points at the local above, which
    // outlives the draw calls below.
    const engine::Color4B* darkColor = slot.hasDarkColor() ? &dark : nullptr;
    if (!clipping) {
        renderer.drawTriangles(texture, m_vertices, triangles, nodeToWorld, color, darkColor);
        return;
    }
    clipTriangles(triangles);
    if (!m_clippedIndices.empty())
        renderer.drawTriangles(texture, m_clippedVertices, m_clippedIndices, nodeToWorld, color, darkColor);
}

// Returns false for fewer than three points, and the slots that follow then draw unclipped. The
// polygon is copied out of m_world because drawAttachment overwrites that buffer for the next
// slot.
bool SkeletonDrawer::startClipping(const ClippingAttachment& clip, const Slot& slot) {
    const std::size_t length = static_cast<std::size_t>(std::max(clip.getWorldVerticesLength(), 0));
    if (length < 6) return false;
    std::vector<engine::Vec2> polygon(length / 2);
    m_world.resize(length);
    clip.computeWorldVertices(slot, 0, length, m_world.data(), 0, 2);
    for (std::size_t i = 0; i < polygon.size(); ++i) polygon[i] = {m_world[2 * i], m_world[2 * i + 1]};
    m_clipTriangles = triangulate(polygon);
    return true;
}

// Cuts the triangles over m_vertices against each clip triangle and gathers the pieces in
// m_clippedVertices and m_clippedIndices. The clip triangles don't overlap for a simple polygon,
// so no part is drawn twice.
void SkeletonDrawer::clipTriangles(std::span<const uint16_t> triangles) {
    m_clippedVertices.clear();
    m_clippedIndices.clear();
    std::vector<engine::Renderer::Vertex> piece, next;
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
        // These indices are used here directly, before the renderer could skip bad ones.
        if (triangles[k] >= m_vertices.size() || triangles[k + 1] >= m_vertices.size() || triangles[k + 2] >= m_vertices.size())
            continue;
        for (const std::array<engine::Vec2, 3>& area : m_clipTriangles) {
            piece = {m_vertices[triangles[k]], m_vertices[triangles[k + 1]], m_vertices[triangles[k + 2]]};
            // Sutherland–Hodgman: keep what lies left of each edge of the counter-clockwise clip triangle.
            for (int e = 0; e < 3 && !piece.empty(); ++e) {
                const engine::Vec2 a = area[static_cast<std::size_t>(e)], b = area[static_cast<std::size_t>((e + 1) % 3)];
                // Positive when p lies left of the line from a to b, zero on it.
                auto side = [&](const engine::Vec2& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
                next.clear();
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    const engine::Renderer::Vertex& p = piece[i];
                    const engine::Renderer::Vertex& q = piece[(i + 1) % piece.size()];
                    const float sp = side(p.position), sq = side(q.position);
                    if (sp >= 0.f) next.push_back(p);
                    if ((sp >= 0.f) != (sq >= 0.f)) {
                        // The two sides differ in sign here, so the divisor can't be zero. With sp
                        // = 3 and sq = -1, t is 0.75: the crossing lies three quarters of the way
                        // to q, and the texture coordinate moves by the same share.
                        const float t = sp / (sp - sq);
                        next.push_back({{p.position.x + (q.position.x - p.position.x) * t, p.position.y + (q.position.y - p.position.y) * t},
                                        {p.texCoord.x + (q.texCoord.x - p.texCoord.x) * t, p.texCoord.y + (q.texCoord.y - p.texCoord.y) * t}});
                    }
                }
                piece.swap(next);
            }
            // Indices are 16 bits wide, so a piece that would take the total past 65535 vertices
            // is dropped whole.
            if (piece.size() < 3 || m_clippedVertices.size() + piece.size() > 65535) continue;
            const auto first = static_cast<uint16_t>(m_clippedVertices.size());
            m_clippedVertices.insert(m_clippedVertices.end(), piece.begin(), piece.end());
            // A triangle cut by a triangle stays convex, so a fan from its first corner covers it:
            // five corners give three triangles.
            for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
                m_clippedIndices.push_back(first);
                m_clippedIndices.push_back(static_cast<uint16_t>(first + i));
                m_clippedIndices.push_back(static_cast<uint16_t>(first + i + 1));
            }
        }
    }
}

std::vector<std::array<engine::Vec2, 3>> SkeletonDrawer::triangulate(std::vector<engine::Vec2> polygon) {
    // Ear clipping of a simple polygon, turned counter-clockwise first.
    std::vector<std::array<engine::Vec2, 3>> out;
    // Sums to twice the signed area, negative for clockwise order. The ear test and the clipping
    // both rely on counter-clockwise corners.
    float area = 0.f;
    for (std::size_t i = 0; i < polygon.size(); ++i) area += polygon[i].cross(polygon[(i + 1) % polygon.size()]);
    if (area < 0.f) std::reverse(polygon.begin(), polygon.end());
    auto cross = [](engine::Vec2 a, engine::Vec2 b, engine::Vec2 c) { return (b - a).cross(c - a); };
    // Each pass removes a corner or breaks out, so n corners need at most n - 3 passes; this limit
    // is a backstop well above that.
    std::size_t guard = polygon.size() * polygon.size() + 8;
    while (polygon.size() > 3 && guard-- > 0) {
        bool clipped = false;
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n && !clipped; ++i) {
            const engine::Vec2 a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
            if (cross(a, b, c) <= 0.f) continue;   // a reflex or flat corner is no ear
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                const engine::Vec2 p = polygon[j];
                // A point on the border counts as inside and also rules the ear out.
                empty = !(cross(a, b, p) >= 0.f && cross(b, c, p) >= 0.f && cross(c, a, p) >= 0.f);
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;   // not a simple polygon: keep what was found
    }
    // A last triangle with no area is left out, as it has no inside to clip against.
    if (polygon.size() == 3 && cross(polygon[0], polygon[1], polygon[2]) > 0.f) out.push_back({polygon[0], polygon[1], polygon[2]});
    return out;
}

} // namespace spine
