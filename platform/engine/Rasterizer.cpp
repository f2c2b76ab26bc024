#include "Rasterizer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ENGINE_RASTER_AVX2 1
#endif

// NOTE: every coordinate below is computed with the same single-precision operations, in the same
// order, by the scalar and the vector loops, and this file is built without contraction into fused
// multiply-adds (see the engine's CMake), so both give identical texels and coverage.

namespace engine::detail {
namespace {

// a × b / 255, rounded, for bytes: exact at 0 and 255, so opaque white tints change nothing.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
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

// A float position estimate as a column in [lo, hi] (NaN gives lo).
int columnNear(float v, int lo, int hi) {
    if (!(v >= static_cast<float>(lo))) return lo;
    if (!(v <= static_cast<float>(hi))) return hi;
    return static_cast<int>(v);
}

uint8_t* rowAt(const Rasterizer::Target& t, int j) {
    return t.pixels + (static_cast<std::size_t>(t.height - 1 - j) * static_cast<std::size_t>(t.width)) * 4;
}

std::atomic<bool> g_vectorLoops{true};

bool processorHasAvx2() {
#ifdef ENGINE_RASTER_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// ---- Scalar loops: the plain statement of every pixel rule; the vector loops finish their tails here.

void solidSpanScalar(uint8_t* dst, int count, uint32_t word) {
    if ((word >> 24) == 255) {
        for (int k = 0; k < count; ++k) std::memcpy(dst + static_cast<std::size_t>(k) * 4, &word, 4);
        return;
    }
    for (int k = 0; k < count; ++k) blendOver(dst + static_cast<std::size_t>(k) * 4, word);
}

// Columns x0 + k, k in [first, last], of one row of a textured quad whose fractions at k = 0 are (u0, v0).
void quadSpanScalar(uint8_t* row, const Rasterizer::Quad& q, float u0, float v0, int first, int last) {
    for (int k = first; k <= last; ++k) {
        const float u = u0 + q.duX * static_cast<float>(k);
        const float v = v0 + q.dvX * static_cast<float>(k);
        const int tx = Rasterizer::clampedIndex(q.texAX + q.texBX * u, q.rectX0, q.rectX1);
        const int ty = Rasterizer::clampedIndex(q.texAY + q.texBY * v, q.rectY0, q.rectY1);
        const uint32_t texel = loadPixel(q.texels + (static_cast<std::size_t>(ty) * q.texW + tx) * 4);
        if (texel == 0) continue;
        blendOver(row + static_cast<std::size_t>(q.range.x0 + k) * 4, q.tint.apply(texel));
    }
}

// Columns [lo, hi] of row j of a textured triangle; `a[e]` is edge e's row term.
void triangleSpanScalar(uint8_t* row, const Rasterizer::Triangle& t, const Rasterizer::Tint& tint, const float a[3],
                        int lo, int hi) {
    for (int i = lo; i <= hi; ++i) {
        const float qx = static_cast<float>(i) + 0.5f;
        float w[3];
        for (int e = 0; e < 3; ++e) w[(e + 2) % 3] = a[e] - t.dy[e] * (qx - t.p[e].x);
        const float u = (w[0] * t.uv[0].x + w[1] * t.uv[1].x + w[2] * t.uv[2].x) * t.invArea;
        const float v = (w[0] * t.uv[0].y + w[1] * t.uv[1].y + w[2] * t.uv[2].y) * t.invArea;
        const int tx = Rasterizer::clampedIndex(std::floor(u * static_cast<float>(t.texW)), 0, t.texW - 1);
        const int ty = Rasterizer::clampedIndex(std::floor(v * static_cast<float>(t.texH)), 0, t.texH - 1);
        const uint32_t texel = loadPixel(t.texels + (static_cast<std::size_t>(ty) * t.texW + tx) * 4);
        if (texel == 0) continue;
        blendOver(row + static_cast<std::size_t>(i) * 4, tint.apply(texel));
    }
}

#ifdef ENGINE_RASTER_AVX2
// ---- AVX2 loops: eight pixels at a time, the same arithmetic lane by lane.
#define ENGINE_AVX2 __attribute__((target("avx2")))

// x / 255 rounded for 16-bit lanes holding a product of two bytes, as mul255 does.
ENGINE_AVX2 inline __m256i div255(__m256i x) {
    const __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Each channel of eight premultiplied pixels times the tint's factor for it (r, g, b, a in 16-bit lanes).
ENGINE_AVX2 inline __m256i tint8(__m256i px, __m256i factors) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), factors));
    const __m256i hi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), factors));
    return _mm256_packus_epi16(lo, hi);
}

// Source-over of eight premultiplied pixels: src + dst × (255 − src alpha) / 255, channel by channel.
ENGINE_AVX2 inline __m256i over8(__m256i src, __m256i dst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                            7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i inverse = _mm256_xor_si256(_mm256_shuffle_epi8(src, alphas), _mm256_set1_epi8(-1));
    const __m256i lo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_unpacklo_epi8(inverse, zero)));
    const __m256i hi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_unpackhi_epi8(inverse, zero)));
    return _mm256_add_epi8(src, _mm256_packus_epi16(lo, hi));
}

// clampedIndex for eight lanes: clamped as floats first (NaN takes `lo`: max returns its second operand
// when either is NaN), then truncated, so far-off coordinates give the ends as the scalar loop does.
ENGINE_AVX2 inline __m256i clampedIndex8(__m256 v, __m256 lo, __m256 hi) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, lo), hi));
}

// Tints eight texels and lays them over the pixels at dst; all-opaque results are stored as they are,
// all-clear ones leave the pixels alone.
ENGINE_AVX2 inline void put8(uint8_t* dst, __m256i texels, bool plain, __m256i factors) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_testz_si256(texels, texels)) return;
    const __m256i src = plain ? texels : tint8(texels, factors);
    auto* out = reinterpret_cast<__m256i*>(dst);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), alphaMask)) == -1) {
        _mm256_storeu_si256(out, src);
        return;
    }
    _mm256_storeu_si256(out, over8(src, _mm256_loadu_si256(out)));
}

ENGINE_AVX2 __m256i tintFactors(const Rasterizer::Tint& tint) {
    return _mm256_set1_epi64x(static_cast<long long>(tint.r | (tint.g << 16) | (static_cast<uint64_t>(tint.b) << 32) |
                                                     (static_cast<uint64_t>(tint.a) << 48)));
}

ENGINE_AVX2 void solidSpanAvx2(uint8_t* dst, int count, uint32_t word) {
    const __m256i src = _mm256_set1_epi32(static_cast<int>(word));
    int k = 0;
    if ((word >> 24) == 255) {
        for (; k + 8 <= count; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 4), src);
    } else {
        for (; k + 8 <= count; k += 8) {
            auto* out = reinterpret_cast<__m256i*>(dst + k * 4);
            _mm256_storeu_si256(out, over8(src, _mm256_loadu_si256(out)));
        }
    }
    solidSpanScalar(dst + k * 4, count - k, word);
}

ENGINE_AVX2 void quadSpanAvx2(uint8_t* row, const Rasterizer::Quad& q, float u0, float v0, int first, int last) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 u0v = _mm256_set1_ps(u0), v0v = _mm256_set1_ps(v0);
    const __m256 duX = _mm256_set1_ps(q.duX), dvX = _mm256_set1_ps(q.dvX);
    const __m256 texAX = _mm256_set1_ps(q.texAX), texBX = _mm256_set1_ps(q.texBX);
    const __m256 texAY = _mm256_set1_ps(q.texAY), texBY = _mm256_set1_ps(q.texBY);
    const __m256 rectX0 = _mm256_set1_ps(static_cast<float>(q.rectX0)), rectX1 = _mm256_set1_ps(static_cast<float>(q.rectX1));
    const __m256 rectY0 = _mm256_set1_ps(static_cast<float>(q.rectY0)), rectY1 = _mm256_set1_ps(static_cast<float>(q.rectY1));
    const __m256i texW = _mm256_set1_epi32(q.texW);
    const __m256i factors = tintFactors(q.tint);
    const auto* texels = reinterpret_cast<const int*>(q.texels);
    int k = first;
    for (; k + 7 <= last; k += 8) {
        const __m256 kf = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k), lane));
        const __m256 u = _mm256_add_ps(u0v, _mm256_mul_ps(duX, kf));
        const __m256 v = _mm256_add_ps(v0v, _mm256_mul_ps(dvX, kf));
        const __m256i tx = clampedIndex8(_mm256_add_ps(texAX, _mm256_mul_ps(texBX, u)), rectX0, rectX1);
        const __m256i ty = clampedIndex8(_mm256_add_ps(texAY, _mm256_mul_ps(texBY, v)), rectY0, rectY1);
        const __m256i texel = _mm256_i32gather_epi32(texels, _mm256_add_epi32(_mm256_mullo_epi32(ty, texW), tx), 4);
        put8(row + static_cast<std::size_t>(q.range.x0 + k) * 4, texel, q.tint.plain, factors);
    }
    quadSpanScalar(row, q, u0, v0, k, last);
}

ENGINE_AVX2 void triangleSpanAvx2(uint8_t* row, const Rasterizer::Triangle& t, const Rasterizer::Tint& tint,
                                  const float a[3], int lo, int hi) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 half = _mm256_set1_ps(0.5f);
    __m256 edgeA[3], edgeDy[3], edgePx[3];
    for (int e = 0; e < 3; ++e) {
        edgeA[e] = _mm256_set1_ps(a[e]);
        edgeDy[e] = _mm256_set1_ps(t.dy[e]);
        edgePx[e] = _mm256_set1_ps(t.p[e].x);
    }
    const __m256 u0 = _mm256_set1_ps(t.uv[0].x), u1 = _mm256_set1_ps(t.uv[1].x), u2 = _mm256_set1_ps(t.uv[2].x);
    const __m256 v0 = _mm256_set1_ps(t.uv[0].y), v1 = _mm256_set1_ps(t.uv[1].y), v2 = _mm256_set1_ps(t.uv[2].y);
    const __m256 invArea = _mm256_set1_ps(t.invArea);
    const __m256 texWf = _mm256_set1_ps(static_cast<float>(t.texW)), texHf = _mm256_set1_ps(static_cast<float>(t.texH));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 maxX = _mm256_set1_ps(static_cast<float>(t.texW - 1)), maxY = _mm256_set1_ps(static_cast<float>(t.texH - 1));
    const __m256i texW = _mm256_set1_epi32(t.texW);
    const __m256i factors = tintFactors(tint);
    const auto* texels = reinterpret_cast<const int*>(t.texels);
    int i = lo;
    for (; i + 7 <= hi; i += 8) {
        const __m256 qx = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), lane)), half);
        __m256 w[3];
        for (int e = 0; e < 3; ++e) {
            w[(e + 2) % 3] = _mm256_sub_ps(edgeA[e], _mm256_mul_ps(edgeDy[e], _mm256_sub_ps(qx, edgePx[e])));
        }
        const __m256 u = _mm256_mul_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w[0], u0), _mm256_mul_ps(w[1], u1)), _mm256_mul_ps(w[2], u2)), invArea);
        const __m256 v = _mm256_mul_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w[0], v0), _mm256_mul_ps(w[1], v1)), _mm256_mul_ps(w[2], v2)), invArea);
        const __m256i tx = clampedIndex8(_mm256_floor_ps(_mm256_mul_ps(u, texWf)), zero, maxX);
        const __m256i ty = clampedIndex8(_mm256_floor_ps(_mm256_mul_ps(v, texHf)), zero, maxY);
        const __m256i texel = _mm256_i32gather_epi32(texels, _mm256_add_epi32(_mm256_mullo_epi32(ty, texW), tx), 4);
        put8(row + static_cast<std::size_t>(i) * 4, texel, tint.plain, factors);
    }
    triangleSpanScalar(row, t, tint, a, i, hi);
}
#endif

bool vectorLoops() { return processorHasAvx2() && g_vectorLoops.load(std::memory_order_relaxed); }

void solidSpan(uint8_t* dst, int count, uint32_t word, bool vector) {
#ifdef ENGINE_RASTER_AVX2
    if (vector) return solidSpanAvx2(dst, count, word);
#endif
    (void)vector;
    solidSpanScalar(dst, count, word);
}

} // namespace

Rasterizer::Tint::Tint(const Color4B& color, const Color4B* dark)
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

uint32_t Rasterizer::Tint::apply(uint32_t texel) const {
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

void Rasterizer::setVectorLoops(bool enabled) { g_vectorLoops.store(enabled, std::memory_order_relaxed); }

bool Rasterizer::hasVectorLoops() { return vectorLoops(); }

void Rasterizer::fillRows(const Target& target, uint32_t word, int rowBegin, int rowEnd) {
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, target.height);
    if (rowBegin >= rowEnd) return;
    // Rows from the top: world rows [rowBegin, rowEnd) are one block of memory.
    uint8_t* first = rowAt(target, rowEnd - 1);
    const std::size_t count = static_cast<std::size_t>(rowEnd - rowBegin) * static_cast<std::size_t>(target.width);
    if (word == 0) {
        std::memset(first, 0, count * 4);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) std::memcpy(first + i * 4, &word, 4);
}

void Rasterizer::fillQuad(const Target& target, const Quad& q, int rowBegin, int rowEnd) {
    const bool vector = vectorLoops();
    const int columns = q.range.x1 - q.range.x0;
    const int j0 = std::max(q.range.y0, rowBegin);
    const int j1 = std::min(q.range.y1, rowEnd);
    for (int j = j0; j < j1; ++j) {
        // Node-space position of the row's first pixel centre as fractions (u, v) of the rectangle, v
        // from its bottom; both change linearly along the row.
        const Vec2 start = q.inverse.apply(Vec2{q.range.x0 + 0.5f, j + 0.5f});
        const float u0 = (start.x - q.origin.x) * q.invW;
        const float v0 = (start.y - q.origin.y) * q.invH;
        int first = 0;
        int last = columns - 1;
        if (!narrowSpan(u0, q.duX, first, last) || !narrowSpan(v0, q.dvX, first, last)) continue;
        // Each fraction is monotone in k, so the columns where both lie in [0, 1) are one run:
        // trim the slack of the estimate from both ends, testing exactly as every pixel would be.
        auto inside = [&](int k) {
            const float u = u0 + q.duX * static_cast<float>(k);
            const float v = v0 + q.dvX * static_cast<float>(k);
            return u >= 0.f && u < 1.f && v >= 0.f && v < 1.f;
        };
        while (first <= last && !inside(first)) ++first;
        while (last >= first && !inside(last)) --last;
        if (first > last) continue;
        uint8_t* row = rowAt(target, j);
        if (!q.texels) {
            solidSpan(row + static_cast<std::size_t>(q.range.x0 + first) * 4, last - first + 1, q.tint.solid, vector);
            continue;
        }
#ifdef ENGINE_RASTER_AVX2
        if (vector && !q.tint.twoColor) {
            quadSpanAvx2(row, q, u0, v0, first, last);
            continue;
        }
#endif
        quadSpanScalar(row, q, u0, v0, first, last);
    }
}

void Rasterizer::fillTriangle(const Target& target, const Triangle& t, const Tint& tint, int rowBegin, int rowEnd) {
    const bool vector = vectorLoops();
    float invDy[3];
    for (int e = 0; e < 3; ++e) invDy[e] = t.dy[e] != 0.f ? 1.f / t.dy[e] : 0.f;
    const int j0 = std::max(t.range.y0, rowBegin);
    const int j1 = std::min(t.range.y1, rowEnd);
    for (int j = j0; j < j1; ++j) {
        const float qy = static_cast<float>(j) + 0.5f;
        float a[3];
        for (int e = 0; e < 3; ++e) a[e] = t.dx[e] * (qy - t.p[e].y);
        // A pixel centre is inside when every edge value is positive, or zero on an edge that owns it.
        // Along a row each edge value is monotone in the column, so each edge keeps one run of columns
        // (left or right of where it crosses the row): estimate the crossing, then settle it exactly.
        int lo = t.range.x0;
        int hi = t.range.x1 - 1;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            auto in = [&](int i) {
                const float value = a[e] - t.dy[e] * ((static_cast<float>(i) + 0.5f) - t.p[e].x);
                return value > 0.f || (value == 0.f && t.topLeft[e]);
            };
            if (t.dy[e] == 0.f) { // the same value all along the row
                if (!in(lo)) hi = lo - 1;
                continue;
            }
            const float crossing = t.p[e].x + a[e] * invDy[e] - 0.5f;
            if (t.dy[e] > 0.f) { // inside up to the crossing
                int last = columnNear(std::floor(crossing), lo - 1, hi);
                while (last < hi && in(last + 1)) ++last;
                while (last >= lo && !in(last)) --last;
                hi = last;
            } else { // inside from the crossing on
                int first = columnNear(std::ceil(crossing), lo, hi + 1);
                while (first > lo && in(first - 1)) --first;
                while (first <= hi && !in(first)) ++first;
                lo = first;
            }
        }
        if (lo > hi) continue;
        uint8_t* row = rowAt(target, j);
        if (!t.texels) {
            solidSpan(row + static_cast<std::size_t>(lo) * 4, hi - lo + 1, tint.solid, vector);
            continue;
        }
#ifdef ENGINE_RASTER_AVX2
        if (vector && !tint.twoColor) {
            triangleSpanAvx2(row, t, tint, a, lo, hi);
            continue;
        }
#endif
        triangleSpanScalar(row, t, tint, a, lo, hi);
    }
}

} // namespace engine::detail
