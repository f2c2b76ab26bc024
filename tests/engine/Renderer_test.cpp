#include "Renderer.h"

#include "Image.h"
#include "Rasterizer.h"
#include "RendererCases.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;

// A target whose pixels are read back in world terms: (x, y) with y counted from the bottom.
class Target {
public:
    Target(int w, int h) : m_w(w), m_h(h), m_pixels(static_cast<std::size_t>(w) * h * 4, 0) {
        m_renderer.setTarget(m_pixels.data(), w, h);
    }
    Renderer& renderer() { return m_renderer; }
    [[nodiscard]] Color4B at(int x, int y) const {
        const uint8_t* p = &m_pixels[(static_cast<std::size_t>(m_h - 1 - y) * m_w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    [[nodiscard]] int countAlpha(uint8_t a) const {
        int n = 0;
        for (std::size_t i = 3; i < m_pixels.size(); i += 4) n += m_pixels[i] == a;
        return n;
    }

private:
    int m_w;
    int m_h;
    std::vector<uint8_t> m_pixels;
    Renderer m_renderer;
};

AffineTransform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
AffineTransform rotateDegrees(float deg) {
    const float r = deg * 3.14159265f / 180.f;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// 2 × 2 texture: red top-left, green top-right, blue bottom-left, clear bottom-right.
RefPtr<Texture2D> quadrantTexture() {
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    Image img;
    EXPECT_TRUE(img.initWithRawData(px, sizeof px, 2, 2));
    RefPtr<Texture2D> t = Texture2D::createWithImage(&img);
    return t;
}

TEST(RendererTest, QuadsCoverPixelCentresWithSharedEdgesDrawnOnce) {
    Target t(10, 10);
    t.renderer().clear({0, 0, 0, 0});
    const Color4B half{255, 255, 255, 128};
    // Two rectangles meeting at x = 5, and a third above them meeting at y = 4.
    t.renderer().drawSolidRect(Rect(2, 2, 3, 2), AffineTransform::IDENTITY, half);
    t.renderer().drawSolidRect(Rect(5, 2, 3, 2), AffineTransform::IDENTITY, half);
    t.renderer().drawSolidRect(Rect(2, 4, 6, 1), AffineTransform::IDENTITY, half);
    EXPECT_EQ(t.countAlpha(128), 18);   // 6 × 3 pixels, none blended twice
    EXPECT_EQ(t.at(4, 2).a, 128);
    EXPECT_EQ(t.at(5, 4).a, 128);
    EXPECT_EQ(t.at(8, 2).a, 0);
    EXPECT_EQ(t.at(1, 2).a, 0);
    EXPECT_EQ(t.countAlpha(0), 82);
}

TEST(RendererTest, TrianglesOfAMeshCoverEachPixelOnce) {
    Target t(16, 16);
    t.renderer().clear({0, 0, 0, 0});
    // A fan of four triangles around (8.3, 7.7) over the square (2,2)-(14,14): interior edges are shared.
    const std::vector<Renderer::Vertex> v = {{{2, 2}, {}}, {{14, 2}, {}}, {{14, 14}, {}}, {{2, 14}, {}}, {{8.3f, 7.7f}, {}}};
    const std::vector<uint16_t> idx = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 1, 99};   // the last one is bad: skipped
    t.renderer().drawTriangles(nullptr, v, idx, AffineTransform::IDENTITY, {0, 0, 255, 100});
    EXPECT_EQ(t.countAlpha(100), 144);
    EXPECT_EQ(t.countAlpha(0), 256 - 144);
}

TEST(RendererTest, TexturesMapTopLeftToTopLeftUnderTransformsTintAndOpacity) {
    const auto tex = quadrantTexture();
    struct Case {
        const char* name;
        AffineTransform transform;
        bool flipX;
        Vec2 redAt, greenAt, blueAt, clearAt;   // world pixels
    };
    // The 2 × 2 texture stretched over (0,0)-(4,4) in node space, placed at (2,2).
    const Case cases[] = {
        {"plain", translate(2, 2), false, {2, 5}, {5, 5}, {2, 2}, {5, 2}},
        {"flipped", translate(2, 2), true, {5, 5}, {2, 5}, {5, 2}, {2, 2}},
        // 90° counter-clockwise about the origin, then moved: node (x, y) → (6 - y, 2 + x).
        {"rotated", translate(6, 2).concat(rotateDegrees(90)), false, {2, 2}, {2, 5}, {5, 2}, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target t(8, 8);
        t.renderer().clear({0, 0, 0, 0});
        t.renderer().drawQuad(tex.get(), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), c.transform, Color4B::WHITE, c.flipX);
        auto at = [&](Vec2 p) { return t.at(static_cast<int>(p.x), static_cast<int>(p.y)); };
        EXPECT_EQ(at(c.redAt), (Color4B{255, 0, 0, 255}));
        EXPECT_EQ(at(c.greenAt), (Color4B{0, 255, 0, 255}));
        EXPECT_EQ(at(c.blueAt), (Color4B{0, 0, 255, 255}));
        EXPECT_EQ(at(c.clearAt), (Color4B{0, 0, 0, 0}));
        EXPECT_EQ(t.countAlpha(255), 12);
    }
    // Tint multiplies the colour, opacity fades it over what is there (premultiplied in the target).
    Target t(4, 4);
    t.renderer().clear({0, 0, 0, 255});
    t.renderer().drawQuad(tex.get(), Rect(0, 0, 1, 1), Rect(0, 0, 4, 4), AffineTransform::IDENTITY, {128, 255, 255, 255});
    EXPECT_EQ(t.at(1, 1), (Color4B{128, 0, 0, 255}));
    t.renderer().drawQuad(tex.get(), Rect(1, 0, 1, 1), Rect(0, 0, 4, 4), AffineTransform::IDENTITY, {255, 255, 255, 128});
    EXPECT_EQ(t.at(1, 1), (Color4B{64, 128, 0, 255}));
    EXPECT_EQ(t.renderer().getDrawCount(), 2u);
}

TEST(RendererTest, DegenerateInputDrawsNothingAndNeverWritesOutside) {
    const auto tex = quadrantTexture();
    Target t(4, 4);
    t.renderer().clear({0, 0, 0, 0});
    const float nan = std::nanf("");
    t.renderer().drawQuad(tex.get(), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), {0, 0, 0, 0, 1, 1}, Color4B::WHITE);
    t.renderer().drawQuad(tex.get(), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), {nan, 0, 0, 1, 0, 0}, Color4B::WHITE);
    t.renderer().drawQuad(tex.get(), Rect(0, 0, 0, 0), Rect(0, 0, 4, 4), AffineTransform::IDENTITY, Color4B::WHITE);
    t.renderer().drawSolidRect(Rect(0, 0, 4, 4), AffineTransform::IDENTITY, {255, 255, 255, 0});
    const std::vector<Renderer::Vertex> v = {{{0, 0}, {}}, {{1, 1}, {}}, {{2, 2}, {}}};
    const std::vector<uint16_t> idx = {0, 1, 2};
    t.renderer().drawTriangles(tex.get(), v, idx, AffineTransform::IDENTITY, Color4B::WHITE);
    EXPECT_EQ(t.countAlpha(0), 16);
    // Far outside, huge, and partly outside: clipped to the target.
    t.renderer().drawSolidRect(Rect(-1e9f, -1e9f, 2e9f, 2e9f), AffineTransform::IDENTITY, Color4B::WHITE);
    EXPECT_EQ(t.countAlpha(255), 16);
    Renderer none;
    none.drawSolidRect(Rect(0, 0, 4, 4), AffineTransform::IDENTITY, Color4B::WHITE);   // no target: nothing
}

TEST(RendererTest, PositionsAndTextureCoordinatesBeyondTheIntegersLandOnTheNearestEdge) {
    // Absurd skeleton art can put corners and texture coordinates far outside what an int holds.
    const auto tex = quadrantTexture();
    struct Case {
        const char* name;
        float far;        // the triangle's corners reach ±far
        Vec2 uv;          // the same texture coordinate at every corner; (-1, -1): untextured
        int painted;      // pixels of the 4 × 4 target drawn
        Color4B colour;   // what they show
    };
    const Case cases[] = {
        {"solid over the target", 1e10f, {-1, -1}, 16, Color4B::WHITE},
        {"texture far right", 1e3f, {1e10f, 0.f}, 16, {0, 255, 0, 255}},
        {"texture far down", 1e3f, {0.f, 1e10f}, 16, {0, 0, 255, 255}},
        {"texture far left and up", 1e3f, {-1e10f, -1e10f}, 16, {255, 0, 0, 255}},
        {"texture not a number", 1e3f, {std::nanf(""), 0.f}, 16, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target t(4, 4);
        t.renderer().clear({0, 0, 0, 0});
        const std::vector<Renderer::Vertex> v = {
            {{-c.far, -c.far}, c.uv}, {{c.far, -c.far}, c.uv}, {{0.f, c.far}, c.uv}};
        const std::vector<uint16_t> idx = {0, 1, 2};
        t.renderer().drawTriangles(c.uv.x == -1.f ? nullptr : tex.get(), v, idx, AffineTransform::IDENTITY,
                                   Color4B::WHITE);
        EXPECT_EQ(t.countAlpha(255), c.painted);
        EXPECT_EQ(t.at(1, 2), c.colour);
    }
    // A texture rectangle beyond the integers keeps to the texture's last texels.
    Target t(4, 4);
    t.renderer().clear({0, 0, 0, 0});
    t.renderer().drawQuad(tex.get(), Rect(-1e10f, 1e10f, 1e10f, 1e10f), Rect(0, 0, 4, 4), AffineTransform::IDENTITY,
                          Color4B::WHITE);
    EXPECT_EQ(t.countAlpha(255), 16);
    EXPECT_EQ(t.at(0, 0), (Color4B{0, 0, 255, 255}));
}

} // namespace

TEST(RendererTest, ClipRectanglesNestLimitDrawingAndSplitSharedEdgesOnce) {
    Target t(20, 10);
    Renderer& r = t.renderer();
    // Two clips sharing the edge x = 7.5 under one quad over the whole target: each pixel once.
    r.pushClipRect(Rect(0.f, 0.f, 7.5f, 10.f));
    r.drawSolidRect(Rect(0, 0, 20, 10), AffineTransform::IDENTITY, {255, 0, 0, 128});
    r.popClipRect();
    r.pushClipRect(Rect(7.5f, 0.f, 12.5f, 10.f));
    r.drawSolidRect(Rect(0, 0, 20, 10), AffineTransform::IDENTITY, {255, 0, 0, 128});
    r.popClipRect();
    EXPECT_EQ(t.countAlpha(128), 200);

    // A nested clip is cut to the one around it; popping it restores the outer one.
    r.clear({0, 0, 0, 0});
    r.pushClipRect(Rect(2.f, 2.f, 10.f, 6.f));          // pixels x 2..11, y 2..7
    r.pushClipRect(Rect(8.f, 0.f, 10.f, 4.f));          // with the outer: x 8..11, y 2..3
    EXPECT_EQ(r.getClipDepth(), 2u);
    r.drawSolidRect(Rect(0, 0, 20, 10), AffineTransform::IDENTITY, {0, 0, 255, 255});
    EXPECT_EQ(t.countAlpha(255), 8);
    EXPECT_EQ(t.at(8, 2).a, 255);
    EXPECT_EQ(t.at(11, 3).a, 255);
    EXPECT_EQ(t.at(12, 3).a, 0);
    EXPECT_EQ(t.at(8, 4).a, 0);
    r.popClipRect();
    // Triangles obey the clip too.
    const Renderer::Vertex corners[] = {{{0, 0}, {}}, {{20, 0}, {}}, {{20, 10}, {}}, {{0, 10}, {}}};
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(nullptr, corners, quad, AffineTransform::IDENTITY, {0, 255, 0, 200});
    EXPECT_EQ(t.countAlpha(200) + t.countAlpha(255), 60);   // the outer clip only
    EXPECT_EQ(t.at(1, 1).a, 0);     // outside the outer clip
    EXPECT_EQ(t.at(2, 2).a, 200);
    r.popClipRect();
    r.popClipRect();                // one pop too many does nothing
    EXPECT_EQ(r.getClipDepth(), 0u);
    r.drawSolidRect(Rect(0, 0, 1, 1), AffineTransform::IDENTITY, {0, 255, 0, 255});
    EXPECT_EQ(t.at(0, 0).a, 255);
}

// Recorded draws reach the pixels at a flush, when recording stops, and when the renderer goes; a
// clear while recording paints over what came before it.
TEST(RendererTest, RecordedDrawsReachThePixelsAtFlushStopOrDestruction) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    auto alphaAt = [&](int x, int y) { return pixels[(static_cast<std::size_t>(3 - y) * 4 + x) * 4 + 3]; };
    {
        Renderer r;
        r.setTarget(pixels.data(), 4, 4);
        r.setRecording(true);
        r.drawSolidRect(Rect(0, 0, 1, 1), AffineTransform::IDENTITY, Color4B::WHITE);
        r.flush();
        EXPECT_EQ(alphaAt(0, 0), 255);
        r.drawSolidRect(Rect(0, 0, 4, 4), AffineTransform::IDENTITY, Color4B::WHITE);
        r.clear({0, 0, 0, 10});
        r.drawSolidRect(Rect(1, 0, 1, 1), AffineTransform::IDENTITY, Color4B::WHITE);
        r.setRecording(false);
        EXPECT_EQ(alphaAt(0, 0), 10);
        EXPECT_EQ(alphaAt(1, 0), 255);
        r.setRecording(true);
        r.drawSolidRect(Rect(2, 0, 1, 1), AffineTransform::IDENTITY, Color4B::WHITE);
        EXPECT_EQ(r.getDrawCount(), 4u);
    }
    EXPECT_EQ(alphaAt(2, 0), 255);
    EXPECT_EQ(alphaAt(3, 0), 10);
}

// Every drawing case gives the reference renderer's pixels exactly: drawn at once or recorded and
// flushed, by the vector loops and by the scalar ones.
TEST(RendererTest, EveryCaseGivesTheReferencePixels) {
    const test::CaseTextures textures = test::CaseTextures::make();
    Renderer::setBandThreads(1);
    for (const bool vector : {true, false}) {
        detail::Rasterizer::setVectorLoops(vector);
        for (const bool recording : {false, true}) {
            for (const test::RendererCase& c : test::rendererCases()) {
                SCOPED_TRACE(c.name + (vector ? ", vector loops" : ", scalar loops") + (recording ? ", recorded" : ""));
                const std::vector<uint8_t> expected = test::referencePixels(c, textures);
                std::vector<uint8_t> pixels(expected.size());
                Renderer r;
                r.setTarget(pixels.data(), c.width, c.height);
                r.setRecording(recording);
                r.clear({30, 60, 90, 160});
                test::CanvasOf<Renderer> canvas(r);
                c.draw(canvas, textures);
                r.flush();
                EXPECT_EQ(test::firstDifference(expected, pixels, c.width), "");
            }
        }
    }
    detail::Rasterizer::setVectorLoops(true);
    Renderer::setBandThreads(0);
}
