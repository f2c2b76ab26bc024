#pragma once

#include "Ref.h"
#include "Renderer.h"
#include "Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;
class Node;

/// An off-screen RGBA8 picture the software renderer draws into, read back as pixels or an image.
/// Its space is its pixels: origin at the bottom-left, y up. A node visited into it is drawn with its
/// own transform only (as if it had no parent). Its renderer records what is drawn and rasterises it
/// (in bands, on several threads for a big picture) at `end` and before any read. Main thread only.
/// Usage: `auto* rt = RenderTexture::create(1, 1); rt->beginWithClear(0, 0, 0, 0); rt->visit(node); rt->end();
///         Color4B c = rt->readPixel(0, 0);`
class RenderTexture : public Ref {
public:
    /// Null (logged) for a size below 1 pixel or too large to allocate.
    static RenderTexture* create(int width, int height);
    [[nodiscard]] bool initWithSize(int width, int height);

    void begin();                                          ///< draws over what is there
    void beginWithClear(float r, float g, float b, float a);   ///< components 0..1
    void clear(const Color4B& color);
    /// Draws the node's subtree (when it is visible) with its node-to-parent transform as its world.
    void visit(Node* node);
    /// Draws the subtree as if its parent mapped into this picture by `parentToWorld` (a screen's scale).
    void visit(Node* node, const AffineTransform& parentToWorld);
    void end();   ///< finishes the drawing: the pixels are final
    [[nodiscard]] bool isDrawing() const { return m_drawing; }

    [[nodiscard]] int getWidth() const { return m_width; }
    [[nodiscard]] int getHeight() const { return m_height; }
    /// Straight-alpha colour of a pixel, (x, y) from the bottom-left; transparent outside.
    [[nodiscard]] Color4B readPixel(int x, int y) const;
    /// A new image of the picture, upright (first row = top), straight alpha; the caller releases it.
    [[nodiscard]] Image* newImage() const;
    /// Writes the picture as PNG or JPEG (by extension); false, logged, on failure.
    [[nodiscard]] bool saveToFile(const std::string& fullPath) const;
    [[nodiscard]] Renderer& getRenderer() { return m_renderer; }

protected:
    RenderTexture() = default;

private:
    int m_width = 0;
    int m_height = 0;
    bool m_drawing = false;
    std::vector<uint8_t> m_pixels;   // premultiplied, rows from the top
    // NOTE: mutable so that the const reads can flush what is recorded first.
    mutable Renderer m_renderer;
};

} // namespace engine
