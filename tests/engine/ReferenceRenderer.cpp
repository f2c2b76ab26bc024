#include "ReferenceRenderer.h"

#include "Texture2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine::reference {
namespace {

// a × b / 255, rounded, for bytes: exact at 0 and 255, so opaque white tints change nothing.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}


// `v` (whole, or truncated towards zero) as an index in [lo, hi], clamped before the conversion; NaN gives `lo`.
int clampedIndex(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (!(v < static_cast<float>(hi))) return hi;
    return static_cast<int>(v);
}

// Pixels whose centres may fall in [minX, maxX] × [minY, maxY], cut to `clip` (the target, or less).
PixelRange pixelsOver(float minX, float maxX, float minY, float maxY, const PixelRange& clip) {
    auto lo = [](float v, int from, int to) { return clampedIndex(std::floor(v - 0.5f), from, to); };
    auto hi = [](float v, int from, int to) { return clampedIndex(std::ceil(v - 0.5f) + 1.f, from, to); };
    if (!(minX <= maxX) || !(minY <= maxY) || clip.empty()) return {0, 0, 0, 0}; // NaN-safe
    return {lo(minX, clip.x0, clip.x1), hi(maxX, clip.x0, clip.x1), lo(minY, clip.y0, clip.y1),
            hi(maxY, clip.y0, clip.y1)};
}

// The pixels whose centres lie in the half-open world rectangle [minX, maxX) × [minY, maxY), so that
// two clip rectangles sharing an edge split the pixels along it as quads do.
PixelRange pixelsInside(const Rect& world) {
    auto first = [](float v) {
        const float c = std::ceil(v - 0.5f);
        return c < -1e9f ? -1000000000 : c > 1e9f ? 1000000000 : static_cast<int>(c);
    };
    if (!(world.size.width > 0.f) || !(world.size.height > 0.f)) return {0, 0, 0, 0};
    return {first(world.getMinX()), first(world.getMaxX()), first(world.getMinY()), first(world.getMaxY())};
}

// Narrows [first, last] to the steps k where start + step·k may lie in [0, 1) (one step of slack each
// side, for rounding); false when none can.
bool narrowSpan(float start, float step, int& first, int& last) {
    if (step == 0.f) return start >= 0.f && start < 1.f;
    float a = (0.f - start) / step;
    float b = (1.f - start) / step;
    if (a > b) std::swap(a, b);
    if (!(a <= b)) return false; // NaN
    const float lo = std::max(a - 1.f, static_cast<float>(first));
    const float hi = std::min(b + 1.f, static_cast<float>(last));
    if (lo > hi) return false;
    first = static_cast<int>(std::floor(lo));
    last = static_cast<int>(std::ceil(hi));
    return first <= last;
}

// Pixels are handled as words: r in the low byte, a in the high one, as the bytes lie in memory.
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian machine");
constexpr uint32_t kLanes = 0x00FF00FF;

// Both 8-bit lanes of x (0x00AA00BB) times m / 255, rounded like mul255; no lane overflows.
inline uint32_t scaleLanes(uint32_t x, uint32_t m) {
    const uint32_t t = x * m + 0x00800080;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

inline uint32_t scalePixel(uint32_t p, uint32_t m) {
    return scaleLanes(p & kLanes, m) | (scaleLanes((p >> 8) & kLanes, m) << 8);
}

inline uint32_t loadPixel(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Source-over for premultiplied words. Premultiplied colour never exceeds its alpha, so the sum of
// source and faded destination never exceeds 255 in any lane.
inline void blendOver(uint8_t* dst, uint32_t src) {
    const uint32_t sa = src >> 24;
    if (sa == 255) {
        std::memcpy(dst, &src, 4);
        return;
    }
    if (src == 0) return;
    const uint32_t out = src + scalePixel(loadPixel(dst), 255 - sa);
    std::memcpy(dst, &out, 4);
}

} // namespace

struct ReferenceRenderer::Tint {
    uint32_t r, g, b, a;   // premultiplied: colour × opacity, and opacity
    uint32_t solid;        // the tint as a pixel word, for untextured shapes
    bool plain;            // opaque white: texels pass unchanged
    bool uniform;          // one factor for every channel (white at some opacity)
    bool twoColor = false; // light and dark tint
    uint32_t lr = 0, lg = 0, lb = 0, dr = 0, dg = 0, db = 0; // straight light and dark colours

    explicit Tint(const Color4B& color, const Color4B* dark = nullptr)
        : r(mul255(color.r, color.a)), g(mul255(color.g, color.a)), b(mul255(color.b, color.a)), a(color.a),
          solid(r | (g << 8) | (b << 16) | (a << 24)), plain(r == 255 && g == 255 && b == 255 && a == 255),
          uniform(r == a && g == a && b == a) {
        if (dark) {
            twoColor = true;
            plain = uniform = false;
            lr = color.r; lg = color.g; lb = color.b;
            dr = dark->r; dg = dark->g; db = dark->b;
        }
    }

    [[nodiscard]] uint32_t apply(uint32_t texel) const {
        if (twoColor) {
            // Premultiplied: each channel t of coverage ta becomes t·light + (ta − t)·dark, then faded.
            const uint32_t ta = texel >> 24;
            auto channel = [&](uint32_t t, uint32_t light, uint32_t darkValue) {
                return mul255(std::min<uint32_t>(mul255(t, light) + mul255(ta - std::min(t, ta), darkValue), ta), a);
            };
            return channel(texel & 0xFF, lr, dr) | (channel((texel >> 8) & 0xFF, lg, dg) << 8) |
                   (channel((texel >> 16) & 0xFF, lb, db) << 16) | (mul255(ta, a) << 24);
        }
        if (plain) return texel;
        if (uniform) return scalePixel(texel, a);
        return mul255(texel & 0xFF, r) | (mul255((texel >> 8) & 0xFF, g) << 8) | (mul255((texel >> 16) & 0xFF, b) << 16) |
               (mul255(texel >> 24, a) << 24);
    }
};

void ReferenceRenderer::setTarget(uint8_t* pixels, int width, int height) {
    m_pixels = pixels;
    m_width = pixels ? std::max(width, 0) : 0;
    m_height = pixels ? std::max(height, 0) : 0;
    m_drawCount = 0;
    m_clips.clear();
}

void ReferenceRenderer::pushClipRect(const Rect& worldRect) {
    const PixelRange outer = currentClip();
    const PixelRange inner = pixelsInside(worldRect);
    m_clips.push_back({std::max(outer.x0, inner.x0), std::min(outer.x1, inner.x1), std::max(outer.y0, inner.y0),
                       std::min(outer.y1, inner.y1)});
}

void ReferenceRenderer::popClipRect() {
    if (!m_clips.empty()) m_clips.pop_back();
}

PixelRange ReferenceRenderer::currentClip() const {
    if (m_clips.empty()) return {0, m_width, 0, m_height};
    return m_clips.back();
}

void ReferenceRenderer::clear(const Color4B& color) {
    if (!m_pixels) return;
    const uint8_t px[4] = {static_cast<uint8_t>(mul255(color.r, color.a)), static_cast<uint8_t>(mul255(color.g, color.a)),
                           static_cast<uint8_t>(mul255(color.b, color.a)), color.a};
    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0) {
        std::memset(m_pixels, 0, count * 4);
        return;
    }
    uint32_t word = 0;
    std::memcpy(&word, px, 4);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(m_pixels + i * 4, &word, 4);
}

void ReferenceRenderer::drawSolidRect(const Rect& local, const AffineTransform& nodeToWorld, const Color4B& color) {
    drawQuad(nullptr, Rect::ZERO, local, nodeToWorld, color);
}

void ReferenceRenderer::drawQuad(const Texture2D* texture, const Rect& textureRect, const Rect& local,
                        const AffineTransform& nodeToWorld, const Color4B& color, bool flipX, bool flipY) {
    if (!m_pixels || color.a == 0 || local.size.width <= 0.f || local.size.height <= 0.f) return;
    if (texture && (texture->getPixelsWide() <= 0 || textureRect.size.width <= 0.f || textureRect.size.height <= 0.f)) {
        return;
    }
    ++m_drawCount;
    const Rect box = nodeToWorld.apply(local);
    const PixelRange range = pixelsOver(box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY(), currentClip());
    if (range.empty()) return;
    if (nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c == 0.f) return; // flattened: no area
    const AffineTransform inv = nodeToWorld.invert();

    // Node-space position of a pixel centre, as fractions (u, v) of the rectangle, v from its bottom;
    // both change linearly along a row, so each pixel costs two additions.
    const float invW = 1.f / local.size.width;
    const float invH = 1.f / local.size.height;
    const float duX = inv.a * invW;
    const float dvX = inv.b * invH;
    const Tint tint(color);

    const int texW = texture ? texture->getPixelsWide() : 0;
    const int texH = texture ? texture->getPixelsHigh() : 0;
    const uint8_t* texels = texture ? texture->getPixels() : nullptr;
    const int rectX0 = texture ? clampedIndex(std::floor(textureRect.getMinX()), 0, texW - 1) : 0;
    const int rectY0 = texture ? clampedIndex(std::floor(textureRect.getMinY()), 0, texH - 1) : 0;
    const int rectX1 = texture ? clampedIndex(std::ceil(textureRect.getMaxX()) - 1.f, rectX0, texW - 1) : 0;
    const int rectY1 = texture ? clampedIndex(std::ceil(textureRect.getMaxY()) - 1.f, rectY0, texH - 1) : 0;


    // Texel coordinates are linear in (u, v) too; flips reverse them, texture rows run from the top.
    const float texAX = textureRect.origin.x + (flipX ? textureRect.size.width : 0.f);
    const float texBX = flipX ? -textureRect.size.width : textureRect.size.width;
    const float texAY = textureRect.origin.y + (flipY ? 0.f : textureRect.size.height);
    const float texBY = flipY ? textureRect.size.height : -textureRect.size.height;
    const int columns = range.x1 - range.x0;

    for (int j = range.y0; j < range.y1; ++j) {
        const Vec2 start = inv.apply(Vec2{range.x0 + 0.5f, j + 0.5f});
        const float u0 = (start.x - local.origin.x) * invW;
        const float v0 = (start.y - local.origin.y) * invH;
        // The columns where both fractions lie in [0, 1), widened by one each side; the per-pixel
        // test below keeps the edges exact.
        int first = 0;
        int last = columns - 1;
        if (!narrowSpan(u0, duX, first, last) || !narrowSpan(v0, dvX, first, last)) continue;
        uint8_t* row = m_pixels + (static_cast<std::size_t>(m_height - 1 - j) * m_width) * 4;
        for (int k = first; k <= last; ++k) {
            const float u = u0 + duX * static_cast<float>(k);
            const float v = v0 + dvX * static_cast<float>(k);
            if (!(u >= 0.f && u < 1.f && v >= 0.f && v < 1.f)) continue;
            uint8_t* dst = row + static_cast<std::size_t>(range.x0 + k) * 4;
            if (!texels) {
                blendOver(dst, tint.solid);
                continue;
            }
            const int tx = clampedIndex(texAX + texBX * u, rectX0, rectX1);
            const int ty = clampedIndex(texAY + texBY * v, rectY0, rectY1);
            const uint32_t texel = loadPixel(texels + (static_cast<std::size_t>(ty) * texW + tx) * 4);
            if (texel == 0) continue;
            blendOver(dst, tint.apply(texel));
        }
    }
}

void ReferenceRenderer::drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices, const AffineTransform& nodeToWorld,
                             const Color4B& color, const Color4B* darkColor) {
    if (!m_pixels || color.a == 0) return;
    if (texture && texture->getPixelsWide() <= 0) return;
    ++m_drawCount;
    const Tint tint(color, texture ? darkColor : nullptr);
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

void ReferenceRenderer::drawTriangle(const Texture2D* texture, const Vec2 pIn[3], const Vec2 uvIn[3], const Tint& tint) {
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
    const PixelRange range = pixelsOver(minX, maxX, minY, maxY, currentClip());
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
                blendOver(dst, tint.solid);
                continue;
            }
            const float u = (w[0] * uv[0].x + w[1] * uv[1].x + w[2] * uv[2].x) * invArea;
            const float v = (w[0] * uv[0].y + w[1] * uv[1].y + w[2] * uv[2].y) * invArea;
            const int tx = clampedIndex(std::floor(u * texW), 0, texW - 1);
            const int ty = clampedIndex(std::floor(v * texH), 0, texH - 1);
            const uint32_t texel = loadPixel(texels + (static_cast<std::size_t>(ty) * texW + tx) * 4);
            if (texel == 0) continue;
            blendOver(dst, tint.apply(texel));
        }
    }
}

} // namespace engine::reference
