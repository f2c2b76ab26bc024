/*
 * Supplies named drawing scenes, and the pixels each must give, for comparing a renderer with the
 * plain reference one. `makeCases` pairs a name and target size with a function that sees just a
 * `Canvas` and the shared textures, so one scene can be replayed on different renderers.
 * `referencePixels` runs a scene through `ReferenceRenderer` into a fresh buffer, and
 * `firstDifference` tells where another buffer departs from it. Scenes use no outside state:
 * textures and meshes come from formulas and random shapes from fixed seeds, so a mismatch can be
 * reproduced.
 */
#include "RendererCases.h"

#include "Image.h"

#include <cmath>
#include <cstdio>

namespace engine::test {
namespace {

using Vertex = Renderer::Vertex;

// Keeps the axes exact, with none of the rounding that `place` gets from sine and cosine.
AffineTransform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

// Rotation (counter-clockwise degrees, y up) and scale about the origin, then a move.
AffineTransform place(float x, float y, float degrees, float sx = 1.f, float sy = 1.f) {
    // Scale comes first, then the turn: `place(10, 5, 90, 2, 1)` takes (1, 0) to about (10, 7). No
    // float equals π/2, so the cosine at 90 degrees is tiny but not zero, and even quarter turns
    // have very slightly slanted edges.
    const float r = degrees * 3.14159265f / 180.f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {c * sx, s * sx, -s * sy, c * sy, x, y};
}

// Gives neighbouring texels different colours, so sampling one texel off shows up as a difference;
// `alpha` decides the coverage of each texel.
RefPtr<Texture2D> texture(int w, int h, uint8_t (*alpha)(int x, int y, int w, int h)) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red rises with x and green with y: in a texture 37 wide, column 18 gets 18 · 255 /
            // 36 = 127. The `std::max` keeps a 1 × 1 texture from dividing by zero.
            px.insert(px.end(), {static_cast<uint8_t>(x * 255 / std::max(w - 1, 1)),
                                 static_cast<uint8_t>(y * 255 / std::max(h - 1, 1)),
                                 static_cast<uint8_t>((x * 7 + y * 13) % 256), alpha(x, y, w, h)});
        }
    }
    Image image;
    (void)image.initWithRawData(px.data(), px.size(), w, h);
    return RefPtr<Texture2D>(Texture2D::createWithImage(&image));
}

// A clear border two texels wide, a partly transparent band, and an opaque middle.
uint8_t patternAlpha(int x, int y, int w, int h) {
    // Distance to the nearest side, 0 on the outermost texels. In a 37 × 29 texture, texel (3, 10)
    // has edge 3 and alpha 40 + 50 + 3 = 93. The band's alphas run from 40 to 146.
    const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
    if (edge < 2) return 0;
    if (edge < 5) return static_cast<uint8_t>(40 + 50 * (edge - 2) + x % 7);
    return 255;
}
uint8_t opaqueAlpha(int, int, int, int) { return 255; }

// A grid mesh of n × n cells over the unit square with its inner corners pushed about, so triangles
// share edges at odd slopes. Texture coordinates follow the undisturbed grid.
struct Mesh {
    std::vector<Vertex> vertices;
    // Six per cell. With 16 bits a grid can have at most 255 cells a side, since its 256 × 256
    // corners use up indices 0 to 65535.
    std::vector<uint16_t> indices;
};
// Makes (n + 1)² vertices row by row from the bottom, then two triangles per cell. `reversed`
// turns the winding clockwise without changing the area covered.
Mesh gridMesh(int n, float side, bool reversed) {
    Mesh m;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // Border corners stay put, so the outline remains an exact square. Inner ones move by
            // less than a quarter of a cell, too little for cells to fold over.
            const bool inner = i > 0 && j > 0 && i < n && j < n;
            const float wobbleX = inner ? 0.23f * std::sin(static_cast<float>(i * 3 + j)) : 0.f;
            const float wobbleY = inner ? 0.19f * std::cos(static_cast<float>(i + j * 5)) : 0.f;
            const float fx = (static_cast<float>(i) + wobbleX) / static_cast<float>(n);
            const float fy = (static_cast<float>(j) + wobbleY) / static_cast<float>(n);
            m.vertices.push_back({{fx * side, fy * side},
                                  {static_cast<float>(i) / static_cast<float>(n), 1.f - static_cast<float>(j) / static_cast<float>(n)}});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Rows are n + 1 vertices long: with n = 3, corner (1, 2) is vertex 2 · 4 + 1 = 9.
            const auto at = [n](int x, int y) { return static_cast<uint16_t>(y * (n + 1) + x); };
            const uint16_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (reversed) {
                // Both windings cut the cell along the same diagonal a–c. For cell (0, 0) with n =
                // 3 this gives 0, 5, 1 and 0, 4, 5; the other branch gives 0, 1, 5 and 0, 5, 4.
                m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
            } else {
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
            }
        }
    }
    return m;
}

// A small seeded generator, so the scene is the same on every run.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : m_state(seed) {}
    uint32_t next() {
        // Unsigned arithmetic wraps modulo 2³², which the generator relies on. The low bits of
        // such a sequence are poor (the lowest just alternates), so the bottom eight are dropped
        // and 24 remain.
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // Moves in steps of 1/100000 of the range: a remainder of 50000 between -20 and 84 gives 32.
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 100000) / 100000.f; }
    uint8_t byte() { return static_cast<uint8_t>(next() & 0xFF); }

private:
    uint32_t m_state;
};

// `count` random shapes over a target of w × h, some of them partly off it.
void seededScene(Canvas& c, const CaseTextures& t, uint32_t seed, int count, float w, float h) {
    // Each shape continues from the state the previous one left, so adding, removing or moving a
    // draw from `rng` changes the rest of the scene.
    Lcg rng(seed);
    const Mesh mesh = gridMesh(3, 1.f, false);
    for (int k = 0; k < count; ++k) {
        const AffineTransform at = place(rng.uniform(-20, w + 20), rng.uniform(-20, h + 20), rng.uniform(0, 360),
                                         rng.uniform(0.2f, 3.f), rng.uniform(0.2f, 3.f));
        // Forces full opacity for about a third of the shapes; a random byte alone would give 255
        // only once in 256 and hardly reach the opaque path.
        const uint8_t alpha = (rng.next() % 3 == 0) ? 255 : rng.byte();
        const Color4B color{rng.byte(), rng.byte(), rng.byte(), alpha};
        const Color4B white{255, 255, 255, alpha};
        switch (rng.next() % 6) {
        case 0: c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(-10, -8, 20, 16), at, white, rng.next() % 2, rng.next() % 2); break;
        case 1: c.quad(t.pattern.get(), Rect(3.5f, 2.25f, 20.5f, 17.f), Rect(0, 0, 21, 17), at, color); break;
        case 2: c.solid(Rect(0, 0, rng.uniform(0.5f, 30), rng.uniform(0.5f, 30)), at, color); break;
        case 3: {
            // The mesh is one unit wide, so it needs this extra factor of 20 to cover a useful
            // number of pixels.
            const AffineTransform big = at.concat(AffineTransform{20, 0, 0, 20, 0, 0});
            c.triangles(t.pattern.get(), mesh.vertices, mesh.indices, big, color);
            break;
        }
        case 4: {
            const Color4B dark{rng.byte(), rng.byte(), rng.byte(), 255};
            const AffineTransform big = at.concat(AffineTransform{15, 0, 0, 15, 0, 0});
            c.triangles(t.opaque.get(), mesh.vertices, mesh.indices, big, color, &dark);
            break;
        }
        default: {
            // Corners are picked directly in target space, up to 30 units outside it, so the
            // winding falls either way and long thin triangles occur.
            const Vertex tri[] = {{{rng.uniform(-30, w + 30), rng.uniform(-30, h + 30)}, {0, 0}},
                                  {{rng.uniform(-30, w + 30), rng.uniform(-30, h + 30)}, {1, 0}},
                                  {{rng.uniform(-30, w + 30), rng.uniform(-30, h + 30)}, {0.5f, 1}}};
            const uint16_t idx[] = {0, 1, 2};
            c.triangles(rng.next() % 2 ? t.pattern.get() : nullptr, tri, idx, AffineTransform::IDENTITY, color);
            break;
        }
        }
    }
}

const Color4B kWhite{255, 255, 255, 255};

std::vector<RendererCase> makeCases() {
    std::vector<RendererCase> cases;
    // `draw` is a plain function pointer, so a scene's lambda cannot capture anything and has to
    // build its meshes and odd values itself.
    auto add = [&](std::string name, void (*draw)(Canvas&, const CaseTextures&), int w = 64, int h = 48) {
        cases.push_back({std::move(name), w, h, draw});
    };
    add("opaque at whole pixels", [](Canvas& c, const CaseTextures& t) {
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 16, 12), translate(5, 7), kWhite);
        // An exact threefold enlargement: each texel fills a block of 3 × 3 pixels.
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 48, 36), translate(10, 3), kWhite);
    });
    add("opaque at fractional pixels", [](Canvas& c, const CaseTextures& t) {
        // The left edge at 5.37 lies before the centre 5.5 and the right one at 21.37 after 20.5,
        // so columns 5 to 20 are filled: still 16.
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 16, 12), translate(5.37f, 7.61f), kWhite);
        // At 20.5 the left and bottom edges run through pixel centres, which count as inside.
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 33.3f, 17.9f), translate(20.5f, 20.5f), kWhite);
    });
    add("partly transparent texels", [](Canvas& c, const CaseTextures& t) {
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 37, 29), translate(3, 4), kWhite);
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 37, 29), translate(20.25f, 15.75f), kWhite);
    });
    add("tinted, faded, and both", [](Canvas& c, const CaseTextures& t) {
        // The four quads take different tint routes: separate factors per channel, one factor for
        // all (white at alpha 100), colour and fade together, and black, which removes colour but
        // keeps coverage.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 30, 20), translate(1, 1), {128, 200, 50, 255});
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 30, 20), translate(20, 10), {255, 255, 255, 100});
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 30, 20), translate(30, 25), {10, 250, 128, 177});
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 30, 20), translate(5, 25), {0, 0, 0, 255});
    });
    add("rotated at many angles", [](Canvas& c, const CaseTextures& t) {
        const float angles[] = {30.f, 45.f, 90.f, 180.f, 270.f, -13.f, 1.f, 359.5f};
        for (int k = 0; k < 8; ++k) {
            // Laid out four to a row: k = 5 lands at (23, 36), turned by -13 degrees, with alpha
            // 195.
            c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(-9, -7, 18, 14),
                   place(8.f + 15.f * static_cast<float>(k % 4), 12.f + 24.f * static_cast<float>(k / 4), angles[k]),
                   {255, 255, 255, static_cast<uint8_t>(120 + k * 15)});
        }
    });
    add("scaled down, up, unevenly and skewed", [](Canvas& c, const CaseTextures& t) {
        // At 0.3 the 37 texels share about 11 pixels, so most are skipped; the next quad stretches
        // one axis while shrinking the other.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 37, 29), place(2, 2, 0, 0.3f, 0.3f), kWhite);
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 37, 29), place(15, 2, 0, 1.9f, 0.6f), kWhite);
        c.quad(t.single.get(), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), place(3, 25, 10, 9.f, 7.f), {255, 255, 255, 200});
        // The axes (2, 0.5) and (1.2, 1.7) are not perpendicular, so the quad becomes a
        // parallelogram, which `place` cannot make.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 10, 10), {2.f, 0.5f, 1.2f, 1.7f, 30, 20}, kWhite);
    });
    add("flipped", [](Canvas& c, const CaseTextures& t) {
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 30, 20), translate(1, 1), kWhite, true, false);
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 30, 20), translate(33, 1), kWhite, false, true);
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 30, 20), place(20, 26, 33), kWhite, true, true);
    });
    add("texture sub-rectangles", [](Canvas& c, const CaseTextures& t) {
        // Starts and ends inside texels: x runs from 3.5 to 24, so sampling is held to columns 3
        // to 23.
        c.quad(t.pattern.get(), Rect(3.5f, 2.25f, 20.5f, 17.f), Rect(0, 0, 21, 17), translate(2, 2), kWhite);
        c.quad(t.pattern.get(), Rect(10, 10, 5, 5), Rect(0, 0, 25, 25), place(40, 10, 20), kWhite);
        c.quad(t.pattern.get(), Rect(30, 20, 40, 40), Rect(0, 0, 20, 20), translate(25, 25), kWhite);   // past the texture
    });
    add("cut by every edge of the target", [](Canvas& c, const CaseTextures& t) {
        const Rect local(-12, -10, 24, 20);
        // The sides, two opposite corners, then two centres off the target. The seventh quad, at
        // 102 degrees, reaches only to about x = 0.38, short of the first pixel centre at 0.5, so
        // it must colour nothing.
        const Vec2 spots[] = {{0, 24}, {64, 24}, {32, 0}, {32, 48}, {0, 0}, {64, 48}, {-11.9f, 24}, {75.9f, 30}};
        for (int k = 0; k < 8; ++k) {
            c.quad(t.pattern.get(), Rect(0, 0, 37, 29), local, place(spots[k].x, spots[k].y, static_cast<float>(k) * 17.f),
                   {255, 200, 255, 220});
        }
        // Spans y from -5 to -2, wholly below the target, so no pixel may change.
        c.solid(Rect(-5, -5, 200, 3), AffineTransform::IDENTITY, {0, 255, 0, 255});
    });
    add("clip rectangles", [](Canvas& c, const CaseTextures& t) {
        // Keeps the pixels whose centres lie inside: columns 5 to 44 and rows 4 to 34, counted
        // from the bottom.
        c.pushClip(Rect(5.5f, 4.25f, 40.f, 30.6f));
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 60, 44), place(2, 2, 10), kWhite);
        // Cut to the clip beneath it, this leaves columns 20 to 44 and rows 4 to 19.
        c.pushClip(Rect(20.f, 0.f, 100.f, 20.f));
        c.solid(Rect(0, 0, 64, 48), AffineTransform::IDENTITY, {200, 0, 0, 128});
        const Mesh m = gridMesh(4, 30.f, false);
        c.triangles(t.pattern.get(), m.vertices, m.indices, translate(15, 5), kWhite);
        c.popClip();
        c.popClip();
        c.pushClip(Rect(50.f, 40.f, 0.f, 5.f));   // empty: nothing
        c.solid(Rect(0, 0, 64, 48), AffineTransform::IDENTITY, kWhite);
        c.popClip();
    });
    add("solid rectangles", [](Canvas& c, const CaseTextures&) {
        c.solid(Rect(1, 1, 20, 10), AffineTransform::IDENTITY, {10, 20, 30, 255});
        c.solid(Rect(10.5f, 5.5f, 20, 10), AffineTransform::IDENTITY, {250, 20, 30, 90});
        c.solid(Rect(-8, -3, 16, 6), place(45, 30, 37), {0, 128, 255, 200});
        // White at alpha 1 tests rounding over the whole target: background red, stored as 19,
        // fades to 19 and gains 1, giving 20.
        c.solid(Rect(0, 0, 64, 48), AffineTransform::IDENTITY, {255, 255, 255, 1});
    });
    add("textured mesh, both windings", [](Canvas& c, const CaseTextures& t) {
        const Mesh m = gridMesh(5, 1.f, false);
        const Mesh r = gridMesh(4, 1.f, true);
        c.triangles(t.pattern.get(), m.vertices, m.indices, place(3, 3, 0, 40, 40), kWhite);
        // The clockwise mesh has to be filled just like a counter-clockwise one.
        c.triangles(t.pattern.get(), r.vertices, r.indices, place(45, 5, 25, 30, 35), {200, 100, 255, 180});
    });
    add("two-colour mesh", [](Canvas& c, const CaseTextures& t) {
        const Mesh m = gridMesh(3, 1.f, false);
        const Color4B dark{40, 0, 90, 255};
        // With this pair an opaque texel of red 0 comes out at the dark colour's 40, and one of
        // red 255 at the light colour's 255.
        c.triangles(t.pattern.get(), m.vertices, m.indices, place(2, 2, 0, 40, 40), {255, 220, 200, 255}, &dark);
        c.triangles(t.opaque.get(), m.vertices, m.indices, place(60, 4, 70, 30, 30), {100, 255, 0, 150}, &dark);
    });
    add("solid triangles", [](Canvas& c, const CaseTextures&) {
        const Mesh m = gridMesh(6, 1.f, false);
        c.triangles(nullptr, m.vertices, m.indices, place(1, 1, 0, 45, 45), {0, 0, 255, 100});
        const Vertex tri[] = {{{10, 40}, {}}, {{60, 47.5f}, {}}, {{40, 2.5f}, {}}};
        // The same triangle in both windings.
        const uint16_t idx[] = {0, 1, 2, 2, 1, 0};
        c.triangles(nullptr, tri, idx, AffineTransform::IDENTITY, {255, 0, 0, 255});
        // Edges through pixel centres (straight and diagonal): the top-left rule decides those pixels.
        const Vertex sq[] = {{{4.5f, 4.5f}, {}}, {{20.5f, 4.5f}, {}}, {{20.5f, 20.5f}, {}}, {{4.5f, 20.5f}, {}},
                             {{12.5f, 30.5f}, {}}};
        // The triangles share the diagonal 0–2 and the side 2–3. Drawn at alpha 100, a pixel
        // covered twice or missed along them would stand out.
        const uint16_t fan[] = {0, 1, 2, 0, 2, 3, 3, 2, 4};
        c.triangles(nullptr, sq, fan, AffineTransform::IDENTITY, {0, 200, 0, 100});
        c.triangles(nullptr, sq, fan, translate(30, 10), {0, 200, 0, 255});
    });
    add("tiny, thin and degenerate shapes", [](Canvas& c, const CaseTextures& t) {
        // Covers 10.4 to 10.7 and so the single centre at 10.5; the next quad, from 20.1 to 20.4,
        // holds no centre and draws nothing.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 0.3f, 0.3f), translate(10.4f, 10.4f), kWhite);
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 0.3f, 0.3f), translate(20.1f, 20.1f), kWhite);
        c.solid(Rect(0, 0, 60, 1), place(2, 30, 3), {255, 255, 0, 255});
        c.solid(Rect(0, 0, 0.5f, 40), translate(40.25f, 2), {0, 255, 255, 255});
        // The left edge runs exactly through the centres of column 45, which belong to a half-open
        // quad however narrow it is.
        c.solid(Rect(0, 0, 1e-6f, 40), translate(45.5f, 2), {0, 255, 255, 255});
        const Vertex tri[] = {{{5, 5}, {}}, {{5.4f, 5.2f}, {}}, {{5.1f, 5.6f}, {}},      // under a pixel
                              {{1, 1}, {}}, {{30, 30}, {}}, {{60, 60}, {}},               // a line
                              {{0, 44.5f}, {}}, {{64, 44.5f}, {}}, {{0, 45.5f}, {}}};     // a sliver
        // The last three indices repeat one vertex, a triangle without area.
        const uint16_t idx[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0};
        c.triangles(t.pattern.get(), tri, idx, AffineTransform::IDENTITY, kWhite);
        // An all-zero matrix has no inverse, so a renderer must give up before inverting it.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 10, 10), {0, 0, 0, 0, 5, 5}, kWhite);
        const float nan = std::nanf("");
        // Comparisons with NaN are false, so tests must be written to skip the pixel when they
        // fail.
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 10, 10), {nan, 0, 0, 1, 0, 0}, kWhite);
        const Vertex bad[] = {{{nan, 1}, {}}, {{30, 3}, {}}, {{4, 40}, {}}};
        c.triangles(nullptr, bad, std::span<const uint16_t>(idx, 3), AffineTransform::IDENTITY, kWhite);
    });
    add("far off and huge shapes", [](Canvas& c, const CaseTextures& t) {
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 37, 29), translate(1e7f, 1e7f), kWhite);
        // Bounds this large do not fit an `int`, so they must be clamped to the target before
        // conversion.
        c.solid(Rect(-1e9f, -1e9f, 2e9f, 2e9f), AffineTransform::IDENTITY, {30, 40, 50, 60});
        // Each texel is over 5000 pixels wide here, so the whole target shows texel (18, 14).
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(-1e5f, -1e5f, 2e5f, 2e5f), place(30, 20, 7), kWhite);
        const Vertex tri[] = {{{-1e6f, -1e6f}, {0, 0}}, {{1e6f, -1e5f}, {1, 0}}, {{10, 1e6f}, {0.5f, 1}}};
        const uint16_t idx[] = {0, 1, 2};
        c.triangles(t.pattern.get(), tri, idx, AffineTransform::IDENTITY, {255, 255, 255, 128});
        // Texture coordinates far beyond the integers land on the texture's edges, in every loop alike.
        const Vertex wild[] = {{{2, 2}, {-1e12f, 3e11f}}, {{60, 5}, {1e12f, -1e12f}}, {{30, 45}, {0.5f, 1e12f}}};
        c.triangles(t.pattern.get(), wild, idx, AffineTransform::IDENTITY, kWhite);
        const float nan = std::nanf("");
        // A NaN at one corner spreads to every pixel through the weighted sum. The reference turns
        // both coordinates into 0, so the triangle shows texel (0, 0) throughout.
        const Vertex unknown[] = {{{0, 0}, {nan, 0.5f}}, {{64, 0}, {nan, 0.5f}}, {{64, 48}, {0.5f, nan}}};
        c.triangles(t.opaque.get(), unknown, idx, AffineTransform::IDENTITY, {255, 255, 255, 120});
        // Sampling is clamped to column 0 or 36 of row 28, all in the clear border.
        c.quad(t.pattern.get(), Rect(-3e20f, 1e20f, 6e20f, 1e20f), Rect(0, 0, 30, 20), place(20, 10, 15), kWhite);
    });
    add("wide rows", [](Canvas& c, const CaseTextures& t) {
        c.quad(t.pattern.get(), Rect(0, 0, 37, 29), Rect(0, 0, 300, 20), place(-3, 2, 2), {255, 255, 255, 200});
        // Fills columns 0 to 250. As 251 = 31 · 8 + 3, a loop taking eight pixels at a time has a
        // remainder to handle.
        c.quad(t.opaque.get(), Rect(0, 0, 16, 12), Rect(0, 0, 251, 9), translate(0.5f, 1), kWhite);
        const Mesh m = gridMesh(2, 1.f, false);
        c.triangles(t.pattern.get(), m.vertices, m.indices, place(1, 1, 0, 290, 10), {255, 128, 128, 255});
    }, 261, 24);
    add("a seeded scene of everything", [](Canvas& c, const CaseTextures& t) { seededScene(c, t, 7u, 300, 64, 48); });
    add("a second seeded scene, tall", [](Canvas& c, const CaseTextures& t) { seededScene(c, t, 1234u, 300, 40, 130); },
        40, 130);
    // Big enough for a flush to split it into bands on several threads.
    add("a crowd over a large target", [](Canvas& c, const CaseTextures& t) {
        seededScene(c, t, 99u, 500, 640, 400);
        // The second crowd is drawn over the first but confined to columns 100 to 499 and rows 50
        // to 349.
        c.pushClip(Rect(100.5f, 50.25f, 400.f, 300.f));
        seededScene(c, t, 5u, 200, 640, 400);
        c.popClip();
    }, 640, 400);
    return cases;
}

} // namespace

CaseTextures CaseTextures::make() {
    CaseTextures t;
    // The scenes write these sizes into their source rectangles, so changing one here means
    // changing them there.
    t.pattern = texture(37, 29, patternAlpha);
    t.opaque = texture(16, 12, opaqueAlpha);
    t.single = texture(1, 1, opaqueAlpha);
    return t;
}

const std::vector<RendererCase>& rendererCases() {
    // Built on the first call and kept until the program ends, so references to the cases stay
    // valid.
    static const std::vector<RendererCase> cases = makeCases();
    return cases;
}

std::vector<uint8_t> referencePixels(const RendererCase& c, const CaseTextures& textures) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height * 4);
    reference::ReferenceRenderer r;
    r.setTarget(pixels.data(), c.width, c.height);
    // The translucent backdrop, stored premultiplied as 19, 38, 56, 160, makes errors in blending
    // colour or alpha visible. Pixels compared with these must start from the same clear.
    r.clear({30, 60, 90, 160});
    CanvasOf<reference::ReferenceRenderer> canvas(r);
    c.draw(canvas, textures);
    return pixels;
}

// Returns an empty string when the buffers match. Both hold four bytes per pixel, top row first,
// and `width` must be the target's, not zero.
std::string firstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int width) {
    if (expected.size() != actual.size()) return "sizes differ";
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        if (std::equal(expected.begin() + static_cast<std::ptrdiff_t>(i), expected.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                       actual.begin() + static_cast<std::ptrdiff_t>(i))) {
            continue;
        }
        // With a width of 64, byte 520 belongs to pixel 130: column 2, row 2.
        const std::size_t p = i / 4;
        char text[160];
        std::snprintf(text, sizeof text, "pixel (%zu, row %zu from the top): expected %d,%d,%d,%d got %d,%d,%d,%d",
                      p % static_cast<std::size_t>(width), p / static_cast<std::size_t>(width), expected[i],
                      expected[i + 1], expected[i + 2], expected[i + 3], actual[i], actual[i + 1], actual[i + 2],
                      actual[i + 3]);
        return text;
    }
    return "";
}

} // namespace engine::test
