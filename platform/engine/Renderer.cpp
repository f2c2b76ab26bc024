#include "Renderer.h"

#include "Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// a × b / 255, rounded, for bytes: exact at 0 and 255, so opaque white tints change nothing.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct PixelRange {
    int x0, x1, y0, y1;   // inclusive-exclusive, in world rows counted from the bottom
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Pixels whose centres may fall in [minX, maxX] × [minY, maxY], clipped to the target.
PixelRange pixelsOver(float minX, float maxX, float minY, float maxY, int width, int height) {
    auto lo = [](float v, int limit) { return std::clamp(static_cast<int>(std::floor(v - 0.5f)), 0, limit); };
    auto hi = [](float v, int limit) { return std::clamp(static_cast<int>(std::ceil(v - 0.5f)) + 1, 0, limit); };
    if (!(minX <= maxX) || !(minY <= maxY)) return {0, 0, 0, 0}; // NaN-safe
    return {lo(minX, width), hi(maxX, width), lo(minY, height), hi(maxY, height)};
}

} // namespace

void Renderer::setTarget(uint8_t* pixels, int width, int height) {
    m_pixels = pixels;
    m_width = pixels ? std::max(width, 0) : 0;
    m_height = pixels ? std::max(height, 0) : 0;
    m_drawCount = 0;
}

void Renderer::clear(const Color4B& color) {
    if (!m_pixels) return;
    const uint8_t px[4] = {static_cast<uint8_t>(mul255(color.r, color.a)), static_cast<uint8_t>(mul255(color.g, color.a)),
                           static_cast<uint8_t>(mul255(color.b, color.a)), color.a};
    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    for (std::size_t i = 0; i < count; ++i) std::copy(px, px + 4, m_pixels + i * 4);
}

Renderer::Tint Renderer::tintOf(const Color4B& color) {
    // The colour's own multiplier already folds in the opacity, so a texel costs one product per channel.
    return {mul255(color.r, color.a), mul255(color.g, color.a), mul255(color.b, color.a), color.a};
}

// Source-over with premultiplied source and destination.
inline void Renderer::blend(uint8_t* dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) const {
    if (a == 0 && r == 0 && g == 0 && b == 0) return;
    if (a == 255) {
        dst[0] = static_cast<uint8_t>(r);
        dst[1] = static_cast<uint8_t>(g);
        dst[2] = static_cast<uint8_t>(b);
        dst[3] = 255;
        return;
    }
    const uint32_t keep = 255 - a;
    dst[0] = static_cast<uint8_t>(std::min<uint32_t>(255, r + mul255(dst[0], keep)));
    dst[1] = static_cast<uint8_t>(std::min<uint32_t>(255, g + mul255(dst[1], keep)));
    dst[2] = static_cast<uint8_t>(std::min<uint32_t>(255, b + mul255(dst[2], keep)));
    dst[3] = static_cast<uint8_t>(std::min<uint32_t>(255, a + mul255(dst[3], keep)));
}

void Renderer::drawSolidRect(const Rect& local, const AffineTransform& nodeToWorld, const Color4B& color) {
    drawQuad(nullptr, Rect::ZERO, local, nodeToWorld, color);
}

void Renderer::drawQuad(const Texture2D* texture, const Rect& textureRect, const Rect& local,
                        const AffineTransform& nodeToWorld, const Color4B& color, bool flipX, bool flipY) {
    if (!m_pixels || color.a == 0 || local.size.width <= 0.f || local.size.height <= 0.f) return;
    if (texture && (texture->getPixelsWide() <= 0 || textureRect.size.width <= 0.f || textureRect.size.height <= 0.f)) {
        return;
    }
    ++m_drawCount;
    const Rect box = nodeToWorld.apply(local);
    const PixelRange range = pixelsOver(box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY(), m_width, m_height);
    if (range.empty()) return;
    if (nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c == 0.f) return; // flattened: no area
    const AffineTransform inv = nodeToWorld.invert();

    // Node-space position of a pixel centre, as fractions (u, v) of the rectangle, v from its bottom;
    // both change linearly along a row, so each pixel costs two additions.
    const float invW = 1.f / local.size.width;
    const float invH = 1.f / local.size.height;
    const float duX = inv.a * invW;
    const float dvX = inv.b * invH;
    const Tint tint = tintOf(color);

    const int texW = texture ? texture->getPixelsWide() : 0;
    const int texH = texture ? texture->getPixelsHigh() : 0;
    const uint8_t* texels = texture ? texture->getPixels() : nullptr;
    const int rectX0 = texture ? std::clamp(static_cast<int>(std::floor(textureRect.getMinX())), 0, texW - 1) : 0;
    const int rectY0 = texture ? std::clamp(static_cast<int>(std::floor(textureRect.getMinY())), 0, texH - 1) : 0;
    const int rectX1 = texture ? std::clamp(static_cast<int>(std::ceil(textureRect.getMaxX())) - 1, rectX0, texW - 1) : 0;
    const int rectY1 = texture ? std::clamp(static_cast<int>(std::ceil(textureRect.getMaxY())) - 1, rectY0, texH - 1) : 0;


    for (int j = range.y0; j < range.y1; ++j) {
        const Vec2 start = inv.apply(Vec2{range.x0 + 0.5f, j + 0.5f});
        float u = (start.x - local.origin.x) * invW;
        float v = (start.y - local.origin.y) * invH;
        uint8_t* row = m_pixels + (static_cast<std::size_t>(m_height - 1 - j) * m_width) * 4;
        for (int i = range.x0; i < range.x1; ++i, u += duX, v += dvX) {
            if (!(u >= 0.f && u < 1.f && v >= 0.f && v < 1.f)) continue;
            uint8_t* dst = row + static_cast<std::size_t>(i) * 4;
            if (!texels) {
                blend(dst, tint.r, tint.g, tint.b, tint.a);
                continue;
            }
            const float su = flipX ? 1.f - u : u;
            const float sv = flipY ? v : 1.f - v;   // texture rows run from the top
            const int tx = std::clamp(static_cast<int>(textureRect.origin.x + su * textureRect.size.width), rectX0, rectX1);
            const int ty = std::clamp(static_cast<int>(textureRect.origin.y + sv * textureRect.size.height), rectY0, rectY1);
            const uint8_t* t = texels + (static_cast<std::size_t>(ty) * texW + tx) * 4;
            if (t[3] == 0) continue;
            blend(dst, mul255(t[0], tint.r), mul255(t[1], tint.g), mul255(t[2], tint.b), mul255(t[3], tint.a));
        }
    }
}

void Renderer::drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices, const AffineTransform& nodeToWorld,
                             const Color4B& color) {
    if (!m_pixels || color.a == 0) return;
    if (texture && texture->getPixelsWide() <= 0) return;
    ++m_drawCount;
    const Tint tint = tintOf(color);
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        if (indices[k] >= vertices.size() || indices[k + 1] >= vertices.size() || indices[k + 2] >= vertices.size()) {
            continue; // a bad index skips its triangle rather than reading past the vertices
        }
        Vec2 p[3];
        Vec2 uv[3];
        for (int c = 0; c < 3; ++c) {
            const Vertex& vtx = vertices[indices[k + c]];
            p[c] = nodeToWorld.apply(vtx.position);
            uv[c] = vtx.texCoord;
        }
        drawTriangle(texture, p, uv, tint);
    }
}

void Renderer::drawTriangle(const Texture2D* texture, const Vec2 pIn[3], const Vec2 uvIn[3], const Tint& tint) {
    Vec2 p[3] = {pIn[0], pIn[1], pIn[2]};
    Vec2 uv[3] = {uvIn[0], uvIn[1], uvIn[2]};
    float area = (p[1] - p[0]).cross(p[2] - p[0]);
    if (!(std::fabs(area) > 0.f)) return; // degenerate or NaN
    if (area < 0.f) { // make it counter-clockwise (y up), so "inside" is left of every edge
        std::swap(p[1], p[2]);
        std::swap(uv[1], uv[2]);
        area = -area;
    }
    const float minX = std::min({p[0].x, p[1].x, p[2].x});
    const float maxX = std::max({p[0].x, p[1].x, p[2].x});
    const float minY = std::min({p[0].y, p[1].y, p[2].y});
    const float maxY = std::max({p[0].y, p[1].y, p[2].y});
    const PixelRange range = pixelsOver(minX, maxX, minY, maxY, m_width, m_height);
    if (range.empty()) return;

    // Edge e runs from p[e] to p[(e+1)%3]; its weight belongs to the opposite corner.
    struct Edge {
        float dx, dy;
        bool topLeft;
    };
    Edge edges[3];
    for (int e = 0; e < 3; ++e) {
        const Vec2 d = p[(e + 1) % 3] - p[e];
        // Top-left rule (y up, counter-clockwise): left edges run down, top edges run right to left.
        edges[e] = {d.x, d.y, d.y < 0.f || (d.y == 0.f && d.x < 0.f)};
    }
    auto edgeValue = [&](int e, Vec2 q) { return edges[e].dx * (q.y - p[e].y) - edges[e].dy * (q.x - p[e].x); };

    const int texW = texture ? texture->getPixelsWide() : 0;
    const int texH = texture ? texture->getPixelsHigh() : 0;
    const uint8_t* texels = texture ? texture->getPixels() : nullptr;
    const float invArea = 1.f / area;

    for (int j = range.y0; j < range.y1; ++j) {
        uint8_t* row = m_pixels + (static_cast<std::size_t>(m_height - 1 - j) * m_width) * 4;
        for (int i = range.x0; i < range.x1; ++i) {
            const Vec2 q{i + 0.5f, j + 0.5f};
            float w[3];
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                const float value = edgeValue(e, q);
                inside = value > 0.f || (value == 0.f && edges[e].topLeft);
                w[(e + 2) % 3] = value; // edge p[e]→p[e+1] weighs the corner opposite it
            }
            if (!inside) continue;
            uint8_t* dst = row + static_cast<std::size_t>(i) * 4;
            if (!texels) {
                blend(dst, tint.r, tint.g, tint.b, tint.a);
                continue;
            }
            const float u = (w[0] * uv[0].x + w[1] * uv[1].x + w[2] * uv[2].x) * invArea;
            const float v = (w[0] * uv[0].y + w[1] * uv[1].y + w[2] * uv[2].y) * invArea;
            const int tx = std::clamp(static_cast<int>(std::floor(u * texW)), 0, texW - 1);
            const int ty = std::clamp(static_cast<int>(std::floor(v * texH)), 0, texH - 1);
            const uint8_t* t = texels + (static_cast<std::size_t>(ty) * texW + tx) * 4;
            if (t[3] == 0) continue;
            blend(dst, mul255(t[0], tint.r), mul255(t[1], tint.g), mul255(t[2], tint.b), mul255(t[3], tint.a));
        }
    }
}

} // namespace engine
