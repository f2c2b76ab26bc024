#pragma once

#include "ReferenceRenderer.h"
#include "Renderer.h"
#include "Texture2D.h"
#include "Types.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::test {

/// What a drawing case calls: the engine's renderer and the reference one both stand behind it.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void clear(const Color4B& color) = 0;
    virtual void quad(const Texture2D* texture, const Rect& textureRect, const Rect& local, const AffineTransform& t,
                      const Color4B& color, bool flipX = false, bool flipY = false) = 0;
    virtual void solid(const Rect& local, const AffineTransform& t, const Color4B& color) = 0;
    virtual void triangles(const Texture2D* texture, std::span<const Renderer::Vertex> vertices,
                           std::span<const uint16_t> indices, const AffineTransform& t, const Color4B& color,
                           const Color4B* dark = nullptr) = 0;
    virtual void pushClip(const Rect& world) = 0;
    virtual void popClip() = 0;
};

template <class R>
class CanvasOf : public Canvas {
public:
    explicit CanvasOf(R& r) : m_r(r) {}
    void clear(const Color4B& color) override { m_r.clear(color); }
    void quad(const Texture2D* texture, const Rect& textureRect, const Rect& local, const AffineTransform& t,
              const Color4B& color, bool flipX, bool flipY) override {
        m_r.drawQuad(texture, textureRect, local, t, color, flipX, flipY);
    }
    void solid(const Rect& local, const AffineTransform& t, const Color4B& color) override {
        m_r.drawSolidRect(local, t, color);
    }
    void triangles(const Texture2D* texture, std::span<const Renderer::Vertex> vertices,
                   std::span<const uint16_t> indices, const AffineTransform& t, const Color4B& color,
                   const Color4B* dark) override {
        m_r.drawTriangles(texture, vertices, indices, t, color, dark);
    }
    void pushClip(const Rect& world) override { m_r.pushClipRect(world); }
    void popClip() override { m_r.popClipRect(); }

private:
    R& m_r;
};

/// The textures the cases sample: a pattern with every kind of alpha (clear border, partial, opaque),
/// an opaque one, and a one-texel one.
struct CaseTextures {
    RefPtr<Texture2D> pattern;   // 37 × 29
    RefPtr<Texture2D> opaque;    // 16 × 12
    RefPtr<Texture2D> single;    // 1 × 1
    static CaseTextures make();
};

/// One drawing: a target size and what is drawn on it, over a cleared background.
struct RendererCase {
    std::string name;
    int width = 64;
    int height = 48;
    void (*draw)(Canvas& canvas, const CaseTextures& textures) = nullptr;
};

/// Opaque, tinted, faded, rotated, scaled, skewed, flipped and sub-rectangle sprites; sprites cut by
/// every edge of the target and by clip rectangles; solid rectangles; textured, two-colour and solid
/// meshes of either winding; tiny, degenerate and far-off shapes; and a seeded scene of everything.
const std::vector<RendererCase>& rendererCases();

/// The case drawn by the reference renderer: the pixels the engine's renderer must give.
std::vector<uint8_t> referencePixels(const RendererCase& c, const CaseTextures& textures);

/// "" when equal, or where the first differing pixel lies and both colours there.
std::string firstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int width);

} // namespace engine::test
