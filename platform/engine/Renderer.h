#pragma once

#include "Rasterizer.h"
#include "Ref.h"
#include "Types.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace engine {

class Texture2D;

/// The software rasteriser: fills pixels of an RGBA8 target (premultiplied alpha, rows from the top)
/// with textured or solid quads and triangles under an affine transform, blending source-over.
/// World space is the target's pixel space, y up, origin at its bottom-left corner; a pixel is
/// covered when its centre is. Textures are sampled nearest-texel. Draws at once, or, recording, keeps
/// the draws (and the textures they sample) until `flush` and rasterises them in horizontal bands on
/// several threads: the same pixels either way, with any number of threads. Main thread only.
/// Usage: `Renderer r; r.setTarget(pixels, w, h); r.clear({}); node->visit(r, AffineTransform::IDENTITY);`
class Renderer {
public:
    Renderer() = default;
    ~Renderer();   ///< flushes what is recorded
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// A triangle corner: position in node space, texture coordinates in [0, 1] from the texture's
    /// top-left corner (u right, v down), as atlases give them.
    struct Vertex {
        Vec2 position;
        Vec2 texCoord;
    };

    /// `pixels` holds width × height × 4 bytes and outlives the drawing. Flushes into the old target first.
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

    /// While recording, draws and clears wait for `flush`; the target must not be read or written
    /// meanwhile. Stopping flushes. Render textures record and flush before every read.
    void setRecording(bool recording);
    [[nodiscard]] bool isRecording() const { return m_recording; }
    void flush();   ///< rasterises what is recorded, in bands across the band threads when it pays

    /// Threads that rasterise a flush's bands, the caller included; 0 (the default) means one per core,
    /// at most 8. The pixels do not depend on it.
    static void setBandThreads(int count);
    [[nodiscard]] static int getBandThreads();

private:
    using Rasterizer = detail::Rasterizer;
    struct TriangleDraw {
        Rasterizer::Triangle triangle;
        std::size_t tint;   // into m_tints
    };
    using Command = std::variant<uint32_t, Rasterizer::Quad, TriangleDraw>;   // a clear's pixel word, or a shape

    [[nodiscard]] detail::PixelRange currentClip() const;   // the target when nothing is pushed
    [[nodiscard]] Rasterizer::Target target() const { return {m_pixels, m_width, m_height}; }
    void hold(const Texture2D* texture);   // keeps a recorded draw's texture alive until the flush
    void addTriangle(const Texture2D* texture, const Vec2 p[3], const Vec2 uv[3], std::size_t tint);
    void flushRows(bool inBands);   // the flush, split into bands or on this thread alone

    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_drawCount = 0;
    std::vector<detail::PixelRange> m_clips;   // each already cut to the one below it
    bool m_recording = false;
    std::vector<Command> m_commands;                 // in drawing order
    std::vector<Rasterizer::Tint> m_tints;           // of the triangle draws, one per call
    std::vector<RefPtr<Ref>> m_heldTextures;        // the textures the recorded draws sample
};

} // namespace engine
