#pragma once

#include "Types.h"

#include <cstdint>

namespace engine::detail {

/// A block of target pixels, inclusive-exclusive, in world rows counted from the bottom.
struct PixelRange {
    int x0, x1, y0, y1;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

/// The renderer's pixel loops: shapes already placed in target pixels (`Quad`, `Triangle`) filled one
/// band of rows at a time, so bands may run on different threads; a pixel's value depends only on the
/// shapes over it, never on the band it falls in. Each row's covered span is found exactly first (the
/// coverage rules are monotone along a row), then filled without per-pixel tests, eight pixels at a
/// time with AVX2 where the processor has it, else by the scalar loop; both give the same bytes.
/// Holds no state but the kernel choice; any thread, one band per thread at a time.
class Rasterizer {
public:
    /// The target's pixels: premultiplied RGBA8, rows from the top.
    struct Target {
        uint8_t* pixels;
        int width;
        int height;
    };

    /// A shape's colour as the pixel loops apply it to premultiplied texels.
    struct Tint {
        uint32_t r, g, b, a;    // premultiplied: colour × opacity, and opacity
        uint32_t solid;         // the tint as a pixel word, for untextured shapes
        bool plain;             // opaque white: texels pass unchanged
        bool uniform;           // one factor for every channel (white at some opacity)
        bool twoColor = false;  // light and dark tint
        uint32_t lr = 0, lg = 0, lb = 0, dr = 0, dg = 0, db = 0;   // straight light and dark colours

        explicit Tint(const Color4B& color, const Color4B* dark = nullptr);
        [[nodiscard]] uint32_t apply(uint32_t texel) const;
    };

    /// A node-space rectangle mapped onto the target; with texels, a texture rectangle stretched over it.
    struct Quad {
        PixelRange range;            // pixels the box may cover, cut to the clip
        AffineTransform inverse;     // world → node
        Vec2 origin;                 // the rectangle's bottom-left corner, node space
        float invW, invH;            // 1 / the rectangle's size
        float duX, dvX;              // change of the fractions (u, v) per pixel along a row
        const uint8_t* texels;       // null: a solid rectangle of the tint
        int texW;
        int rectX0, rectY0, rectX1, rectY1;    // texels sampled, inclusive
        float texAX, texBX, texAY, texBY;      // texel coordinates as A + B·fraction
        Tint tint;
    };

    /// A world-space triangle, counter-clockwise (y up), with texture coordinates at its corners.
    struct Triangle {
        PixelRange range;
        Vec2 p[3];
        Vec2 uv[3];
        float dx[3], dy[3];          // edge e runs from p[e] to p[(e + 1) % 3]
        bool topLeft[3];             // the edge owns the pixel centres exactly on it
        float invArea;
        const uint8_t* texels;       // null: solid
        int texW, texH;
    };

    static void fillQuad(const Target& target, const Quad& quad, int rowBegin, int rowEnd);
    static void fillTriangle(const Target& target, const Triangle& triangle, const Tint& tint, int rowBegin,
                             int rowEnd);
    /// Every pixel of rows [rowBegin, rowEnd) becomes `word`.
    static void fillRows(const Target& target, uint32_t word, int rowBegin, int rowEnd);

    /// `v` (whole, or truncated towards zero) as an index in [lo, hi]. The clamping happens before the
    /// conversion, so positions and texture coordinates far beyond the integers (absurd art, a runaway
    /// transform) land on the nearest end instead of overflowing; NaN gives `lo`.
    [[nodiscard]] static int clampedIndex(float v, int lo, int hi) {
        if (!(v > static_cast<float>(lo))) return lo;
        if (!(v < static_cast<float>(hi))) return hi;
        return static_cast<int>(v);
    }

    /// Whether the AVX2 loops run (when the processor has AVX2; true by default). Tests switch them
    /// off to compare the scalar loop; set it only while nothing draws.
    static void setVectorLoops(bool enabled);
    [[nodiscard]] static bool hasVectorLoops();
};

} // namespace engine::detail
