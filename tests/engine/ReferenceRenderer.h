#pragma once

#include "Renderer.h"
#include "Types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine::reference {

/// A block of target pixels, inclusive-exclusive, in world rows counted from the bottom.
struct PixelRange {
    int x0, x1, y0, y1;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

/// The renderer's pixel rules in their plainest form: the engine's scalar rasteriser as it was before
/// its fast paths, kept as the truth the fast paths must match bit for bit. Tests only.
/// Usage: `reference::ReferenceRenderer r; r.setTarget(pixels, w, h); r.drawQuad(...);`
class ReferenceRenderer {
public:
    using Vertex = Renderer::Vertex;

    /// `pixels` holds width × height × 4 bytes and outlives the drawing.
    void setTarget(uint8_t* pixels, int width, int height);
    [[nodiscard]] int getTargetWidth() const { return m_width; }
    [[nodiscard]] int getTargetHeight() const { return m_height; }
    void clear(const Color4B& color);    ///< straight colour

    /// A rectangle `local` of node space; with a texture, `textureRect` (texture pixels from the
    /// top-left) is stretched over it. `color` tints (rgb) and fades (a) what is drawn, straight alpha.
    /// Edges are half-open (left and bottom in), so quads that share an edge cover each pixel once.
    void drawQuad(const Texture2D* texture, const Rect& textureRect, const Rect& local,
                  const AffineTransform& nodeToWorld, const Color4B& color, bool flipX = false, bool flipY = false);
    void drawSolidRect(const Rect& local, const AffineTransform& nodeToWorld, const Color4B& color);
    /// Indexed triangles (three indices each), textured or, with no texture, solid. Shared edges follow
    /// the top-left rule, so meshes cover each pixel once. With `darkColor` (rgb, straight) a texture is
    /// tinted with two colours: its light parts towards `color`, its dark parts towards `darkColor`.
    void drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                       const AffineTransform& nodeToWorld, const Color4B& color, const Color4B* darkColor = nullptr);

    [[nodiscard]] std::size_t getDrawCount() const { return m_drawCount; }   ///< draw calls since setTarget

    /// Limits drawing to the pixels whose centres lie in `worldRect` (half-open, like quads) and in every
    /// clip rectangle pushed before it, until the matching `popClipRect`. `setTarget` drops them all.
    void pushClipRect(const Rect& worldRect);
    void popClipRect();   ///< nothing when none is pushed
    [[nodiscard]] std::size_t getClipDepth() const { return m_clips.size(); }

private:
    [[nodiscard]] PixelRange currentClip() const;   // the target when nothing is pushed

    struct Tint;   // the colour as the pixel loops apply it
    void drawTriangle(const Texture2D* texture, const Vec2 p[3], const Vec2 uv[3], const Tint& tint);

    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_drawCount = 0;
    std::vector<PixelRange> m_clips;   // each already cut to the one below it
};

} // namespace engine::reference
