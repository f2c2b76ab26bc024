#include "Renderer.h"

#include "BandWorkers.h"
#include "Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace engine {
namespace {

using detail::PixelRange;
using detail::Rasterizer;

// A flush below this many pixels of shapes (boxes cut to the clip) runs on the calling thread: waking
// the band threads costs more than it saves.
constexpr long long kParallelPixels = 96 * 1024;
// Bands per thread: more, smaller bands even out shapes piled into a few rows.
constexpr int kBandsPerThread = 4;
constexpr int kMinBandRows = 8;
constexpr int kMaxDefaultThreads = 8;

std::atomic<int> g_bandThreads{0};

// Pixels whose centres may fall in [minX, maxX] × [minY, maxY], cut to `clip` (the target, or less).
PixelRange pixelsOver(float minX, float maxX, float minY, float maxY, const PixelRange& clip) {
    using Rasterizer = detail::Rasterizer;
    auto lo = [](float v, int from, int to) { return Rasterizer::clampedIndex(std::floor(v - 0.5f), from, to); };
    auto hi = [](float v, int from, int to) { return Rasterizer::clampedIndex(std::ceil(v - 0.5f) + 1.f, from, to); };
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

long long area(const PixelRange& r) {
    return static_cast<long long>(r.x1 - r.x0) * static_cast<long long>(r.y1 - r.y0);
}

// NOTE: asked once: the count of cores is read from the system's files, which costs microseconds.
int defaultBandThreads() {
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxDefaultThreads);
    return threads;
}

} // namespace

// NOTE: on the calling thread only: a renderer may go at exit, after the band threads have.
Renderer::~Renderer() { flushRows(false); }

void Renderer::setTarget(uint8_t* pixels, int width, int height) {
    flush();
    m_pixels = pixels;
    m_width = pixels ? std::max(width, 0) : 0;
    m_height = pixels ? std::max(height, 0) : 0;
    m_drawCount = 0;
    m_clips.clear();
}

void Renderer::pushClipRect(const Rect& worldRect) {
    const PixelRange outer = currentClip();
    const PixelRange inner = pixelsInside(worldRect);
    m_clips.push_back({std::max(outer.x0, inner.x0), std::min(outer.x1, inner.x1), std::max(outer.y0, inner.y0),
                       std::min(outer.y1, inner.y1)});
}

void Renderer::popClipRect() {
    if (!m_clips.empty()) m_clips.pop_back();
}

detail::PixelRange Renderer::currentClip() const {
    if (m_clips.empty()) return {0, m_width, 0, m_height};
    return m_clips.back();
}

void Renderer::clear(const Color4B& color) {
    if (!m_pixels) return;
    const uint32_t word = Rasterizer::Tint(color).solid;   // premultiplied
    if (m_recording) {
        // Everything recorded so far would be painted over: drop it.
        m_commands.clear();
        m_tints.clear();
        m_heldTextures.clear();
        m_commands.emplace_back(word);
        return;
    }
    Rasterizer::fillRows(target(), word, 0, m_height);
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
    const PixelRange range = pixelsOver(box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY(), currentClip());
    if (range.empty()) return;
    if (nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c == 0.f) return; // flattened: no area
    const AffineTransform inv = nodeToWorld.invert();

    // Node-space position of a pixel centre, as fractions (u, v) of the rectangle, v from its bottom;
    // both change linearly along a row, so each pixel costs two additions.
    const float invW = 1.f / local.size.width;
    const float invH = 1.f / local.size.height;
    const int texW = texture ? texture->getPixelsWide() : 0;
    const int texH = texture ? texture->getPixelsHigh() : 0;
    const int rectX0 = texture ? Rasterizer::clampedIndex(std::floor(textureRect.getMinX()), 0, texW - 1) : 0;
    const int rectY0 = texture ? Rasterizer::clampedIndex(std::floor(textureRect.getMinY()), 0, texH - 1) : 0;
    const int rectX1 = texture ? Rasterizer::clampedIndex(std::ceil(textureRect.getMaxX()) - 1.f, rectX0, texW - 1) : 0;
    const int rectY1 = texture ? Rasterizer::clampedIndex(std::ceil(textureRect.getMaxY()) - 1.f, rectY0, texH - 1) : 0;
    // Texel coordinates are linear in (u, v) too; flips reverse them, texture rows run from the top.
    const Rasterizer::Quad quad{range,
                                inv,
                                local.origin,
                                invW,
                                invH,
                                inv.a * invW,
                                inv.b * invH,
                                texture ? texture->getPixels() : nullptr,
                                texW,
                                rectX0,
                                rectY0,
                                rectX1,
                                rectY1,
                                textureRect.origin.x + (flipX ? textureRect.size.width : 0.f),
                                flipX ? -textureRect.size.width : textureRect.size.width,
                                textureRect.origin.y + (flipY ? 0.f : textureRect.size.height),
                                flipY ? textureRect.size.height : -textureRect.size.height,
                                Rasterizer::Tint(color)};
    if (m_recording) {
        hold(texture);
        m_commands.emplace_back(quad);
        return;
    }
    Rasterizer::fillQuad(target(), quad, range.y0, range.y1);
}

void Renderer::drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices, const AffineTransform& nodeToWorld,
                             const Color4B& color, const Color4B* darkColor) {
    if (!m_pixels || color.a == 0) return;
    if (texture && texture->getPixelsWide() <= 0) return;
    ++m_drawCount;
    m_tints.emplace_back(color, texture ? darkColor : nullptr);
    const std::size_t tint = m_tints.size() - 1;
    bool any = false;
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
        const std::size_t before = m_commands.size();
        addTriangle(texture, p, uv, tint);
        any = any || m_commands.size() != before;
    }
    if (m_recording) {
        if (any) hold(texture);
        return;
    }
    for (const Command& command : m_commands) {
        const auto& draw = std::get<TriangleDraw>(command);
        Rasterizer::fillTriangle(target(), draw.triangle, m_tints[tint], draw.triangle.range.y0, draw.triangle.range.y1);
    }
    m_commands.clear();
    m_tints.clear();
}

// Sets the triangle up for the pixel loops and queues it (drawn at once, the queue is emptied by the caller).
void Renderer::addTriangle(const Texture2D* texture, const Vec2 pIn[3], const Vec2 uvIn[3], std::size_t tint) {
    Rasterizer::Triangle t{};
    for (int c = 0; c < 3; ++c) {
        t.p[c] = pIn[c];
        t.uv[c] = uvIn[c];
    }
    float triangleArea = (t.p[1] - t.p[0]).cross(t.p[2] - t.p[0]);
    if (!(std::fabs(triangleArea) > 0.f)) return; // degenerate or NaN
    if (triangleArea < 0.f) { // make it counter-clockwise (y up), so "inside" is left of every edge
        std::swap(t.p[1], t.p[2]);
        std::swap(t.uv[1], t.uv[2]);
        triangleArea = -triangleArea;
    }
    const float minX = std::min({t.p[0].x, t.p[1].x, t.p[2].x});
    const float maxX = std::max({t.p[0].x, t.p[1].x, t.p[2].x});
    const float minY = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
    const float maxY = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
    t.range = pixelsOver(minX, maxX, minY, maxY, currentClip());
    if (t.range.empty()) return;
    for (int e = 0; e < 3; ++e) {
        const Vec2 d = t.p[(e + 1) % 3] - t.p[e];
        t.dx[e] = d.x;
        t.dy[e] = d.y;
        // Top-left rule (y up, counter-clockwise): left edges run down, top edges run right to left.
        t.topLeft[e] = d.y < 0.f || (d.y == 0.f && d.x < 0.f);
    }
    t.invArea = 1.f / triangleArea;
    t.texels = texture ? texture->getPixels() : nullptr;
    t.texW = texture ? texture->getPixelsWide() : 0;
    t.texH = texture ? texture->getPixelsHigh() : 0;
    m_commands.emplace_back(TriangleDraw{t, tint});
}

void Renderer::hold(const Texture2D* texture) {
    if (!texture) return;
    Ref* object = const_cast<Texture2D*>(texture);
    if (!m_heldTextures.empty() && m_heldTextures.back().get() == object) return;
    // NOTE: retaining only keeps the texture alive; its pixels are never changed in place.
    m_heldTextures.emplace_back(object);
}

void Renderer::setRecording(bool recording) {
    if (!recording) flush();
    m_recording = recording;
}

void Renderer::flush() { flushRows(true); }

void Renderer::flushRows(bool inBands) {
    if (m_commands.empty()) return;
    const Rasterizer::Target into = target();
    long long pixels = 0;
    for (const Command& command : m_commands) {
        if (const auto* q = std::get_if<Rasterizer::Quad>(&command)) {
            pixels += area(q->range);
        } else if (const auto* t = std::get_if<TriangleDraw>(&command)) {
            pixels += area(t->triangle.range);
        } else {
            pixels += static_cast<long long>(m_width) * m_height;
        }
    }
    // Every band draws every shape over it in recorded order, so a pixel sees the same sequence of
    // blends however the rows are split.
    auto drawRows = [&](int rowBegin, int rowEnd) {
        for (const Command& command : m_commands) {
            if (const auto* q = std::get_if<Rasterizer::Quad>(&command)) {
                if (q->range.y1 > rowBegin && q->range.y0 < rowEnd) Rasterizer::fillQuad(into, *q, rowBegin, rowEnd);
            } else if (const auto* t = std::get_if<TriangleDraw>(&command)) {
                const PixelRange& r = t->triangle.range;
                if (r.y1 > rowBegin && r.y0 < rowEnd) {
                    Rasterizer::fillTriangle(into, t->triangle, m_tints[t->tint], rowBegin, rowEnd);
                }
            } else {
                Rasterizer::fillRows(into, std::get<uint32_t>(command), rowBegin, rowEnd);
            }
        }
    };
    const int threads = !inBands || pixels < kParallelPixels ? 1 : getBandThreads();
    if (threads <= 1 || m_height < 2 * kMinBandRows) {
        drawRows(0, m_height);
    } else {
        const int bandRows = std::max(kMinBandRows, (m_height + threads * kBandsPerThread - 1) / (threads * kBandsPerThread));
        const int bands = (m_height + bandRows - 1) / bandRows;
        detail::BandWorkers::shared().run(bands, threads, [&](int band) {
            drawRows(band * bandRows, std::min(m_height, (band + 1) * bandRows));
        });
    }
    m_commands.clear();
    m_tints.clear();
    m_heldTextures.clear();
}

void Renderer::setBandThreads(int count) { g_bandThreads.store(std::max(count, 0), std::memory_order_relaxed); }

int Renderer::getBandThreads() {
    const int count = g_bandThreads.load(std::memory_order_relaxed);
    return count > 0 ? count : defaultBandThreads();
}

} // namespace engine
