#include "SkeletonDrawer.h"

#include "AtlasPage.h"
#include "Attachment.h"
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

constexpr std::array<uint16_t, 6> kQuadTriangles = {0, 1, 2, 2, 3, 0};

uint8_t toByte(float unit) {
    if (!(unit > 0.f)) return 0;
    return unit >= 1.f ? 255 : static_cast<uint8_t>(std::lround(unit * 255.f));
}

// node × skeleton × slot × attachment, as bytes for the renderer.
engine::Color4B combine(const engine::Color4B& node, const engine::Color4F& skeleton, const engine::Color4F& slot,
                        const engine::Color4F& attachment) {
    return {toByte(node.r / 255.f * skeleton.r * slot.r * attachment.r),
            toByte(node.g / 255.f * skeleton.g * slot.g * attachment.g),
            toByte(node.b / 255.f * skeleton.b * slot.b * attachment.b),
            toByte(node.a / 255.f * skeleton.a * slot.a * attachment.a)};
}

} // namespace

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
    for (const Slot* slot : skeleton.getDrawOrder()) {
        if (!slot) continue;
        const Attachment* attachment = slot->getAttachment();
        if (!attachment || !slot->getBone().isActive()) continue;
        // NOTE: blend modes other than normal draw as normal; the game's art uses normal blending.
        if (attachment->getType() == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            engine::Texture2D* texture = textureFor(region.getPage());
            const engine::Color4B color = combine(nodeColor, skeleton.getColor(), slot->getColor(), region.color);
            if (!texture || color.a == 0) continue;
            m_world.resize(8);
            region.computeWorldVertices(slot->getBone(), m_world.data(), 0, 2);
            const auto& uvs = region.getUVs();
            m_vertices.resize(4);
            for (std::size_t i = 0; i < 4; ++i) {
                m_vertices[i] = {{m_world[2 * i], m_world[2 * i + 1]}, {uvs[2 * i], uvs[2 * i + 1]}};
            }
            renderer.drawTriangles(texture, m_vertices, kQuadTriangles, nodeToWorld, color);
        } else if (attachment->getType() == AttachmentType::Mesh || attachment->getType() == AttachmentType::LinkedMesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            engine::Texture2D* texture = textureFor(mesh.getPage());
            const engine::Color4B color = combine(nodeColor, skeleton.getColor(), slot->getColor(), mesh.color);
            const std::size_t length = static_cast<std::size_t>(std::max(mesh.getWorldVerticesLength(), 0));
            const std::vector<float>& uvs = mesh.getUVs();
            if (!texture || color.a == 0 || length < 6 || uvs.size() < length) continue;
            m_world.resize(length);
            mesh.computeWorldVertices(*slot, 0, length, m_world.data(), 0, 2);
            m_vertices.resize(length / 2);
            for (std::size_t i = 0; i < length / 2; ++i) {
                m_vertices[i] = {{m_world[2 * i], m_world[2 * i + 1]}, {uvs[2 * i], uvs[2 * i + 1]}};
            }
            // The renderer skips triangles whose indices fall outside the vertices.
            renderer.drawTriangles(texture, m_vertices, mesh.triangles, nodeToWorld, color);
        }
    }
}

} // namespace spine
