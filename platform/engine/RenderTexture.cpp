/*
 * Keeps a premultiplied pixel buffer and a recording renderer aimed at it, so drawing calls only
 * queue work. The queue reaches the buffer at end or when a read flushes it, which is why the
 * const reads flush before they look at a pixel. Reads convert back to straight alpha; saving goes
 * through a temporary image.
 */
#include "RenderTexture.h"

#include "Image.h"
#include "Log.h"
#include "Node.h"

#include <cmath>

namespace engine {
namespace {

// Same bound as decoded images: a screenshot of any real screen fits well within it.
constexpr int kMaxSide = 16384;

uint8_t unitToByte(float v) {
    // The negated test also sends NaN to 0. In between, 0.5 gives 127.5, which rounds to 128.
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.f));
}

Color4B unpremultiply(const uint8_t* p) {
    const unsigned a = p[3];
    if (a == 0) return {0, 0, 0, 0};
    if (a == 255) return {p[0], p[1], p[2], 255};
    // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives 16384 / 128 = 128. The cap covers
    // a channel larger than its alpha.
    auto channel = [a](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a)); };
    return {channel(p[0]), channel(p[1]), channel(p[2]), p[3]};
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        logWarning("RENDERTEXTURE: unusable size " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    m_width = width;
    m_height = height;
    // The assign below may reallocate the buffer, and setTarget's own flush would then write
    // through the old pointer.
    m_renderer.flush();   // into the old pixels, before they go
    m_pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    m_renderer.setTarget(m_pixels.data(), width, height);
    m_renderer.setRecording(true);
    return true;
}

void RenderTexture::begin() {
    m_drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear({unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)});
}

void RenderTexture::clear(const Color4B& color) {
    m_renderer.clear(color);
}

void RenderTexture::visit(Node* node) {
    visit(node, AffineTransform::IDENTITY);
}

void RenderTexture::visit(Node* node, const AffineTransform& parentToWorld) {
    if (!node) return;
    // Only a warning: the node is still drawn.
    if (!m_drawing) logWarning("RENDERTEXTURE: visit outside begin/end");
    node->visit(m_renderer, parentToWorld);
}

void RenderTexture::end() {
    m_drawing = false;
    m_renderer.flush();
}

Color4B RenderTexture::readPixel(int x, int y) const {
    m_renderer.flush();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // Rows are stored from the top, so with height 4, y = 0 reads row 3.
    return unpremultiply(&m_pixels[(static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4]);
}

Image* RenderTexture::newImage() const {
    m_renderer.flush();
    std::vector<uint8_t> straight(m_pixels.size());
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        const Color4B c = unpremultiply(&m_pixels[i]);
        straight[i] = c.r;
        straight[i + 1] = c.g;
        straight[i + 2] = c.b;
        straight[i + 3] = c.a;
    }
    auto* image = new Image();
    if (!image->initWithRawData(straight.data(), straight.size(), m_width, m_height)) {
        logWarning("RENDERTEXTURE: no picture to read back");
    }
    return image;
}

bool RenderTexture::saveToFile(const std::string& fullPath) const {
    Image* image = newImage();
    const bool ok = image->saveToFile(fullPath);
    // newImage hands over the initial reference, so this release frees the temporary.
    image->release();
    return ok;
}

} // namespace engine
