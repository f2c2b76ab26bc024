#include "Bone.h"

#include "Skeleton.h"
#include "Trigonometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h> // _mm_movemask_ps
#endif
#if defined(SPINE_HAS_FLOAT4) && defined(__x86_64__)
// Eight lanes with AVX2, chosen when the processor has it (the build itself targets baseline
// x86-64). The same operations lane for lane and no fused multiply-adds (AVX2 does not bring them),
// so the same bits as four lanes or one.
#define SPINE_HAS_AVX2 1
#include <immintrin.h> // _mm256_movemask_ps
#endif

namespace spine {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.f;

// Two cache lines: what the world pass reads, then what it writes.
static_assert(sizeof(void*) != 8 || sizeof(Bone) == 128);

} // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : m_parent(parent), m_pose{data.x, data.y, data.rotation, data.scaleX, data.scaleY, data.shearX, data.shearY},
      m_data(&data), m_skeleton(&skeleton) {}

void Bone::setToSetupPose() {
    const BoneData& d = *m_data;
    m_pose.x = d.x;
    m_pose.y = d.y;
    m_pose.rotation = d.rotation;
    m_pose.scaleX = d.scaleX;
    m_pose.scaleY = d.scaleY;
    m_pose.shearX = d.shearX;
    m_pose.shearY = d.shearY;
    m_localDirty = true;
}

void Bone::updateLocalMatrix() {
    float ax = m_pose.rotation + m_pose.shearX, ay = m_pose.rotation + m_pose.shearY;
    float cx, sx;
    cosSinDegrees(ax, cx, sx);
    float cy = cx, sy = sx;
    if (ay != ax) cosSinDegrees(ay, cy, sy);
    // The y axis is the x axis turned a quarter further: (cos(a + 90°), sin(a + 90°)) = (-sin a, cos a).
    m_local.a = cx * m_pose.scaleX;
    m_local.c = sx * m_pose.scaleX;
    m_local.b = -sy * m_pose.scaleY;
    m_local.d = cy * m_pose.scaleY;
    m_localDirty = false;
}

#ifdef SPINE_HAS_FLOAT4
namespace {

/// Lanes of four rows as four columns (a 4×4 transpose).
void transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

/// True when some lane of the comparison is true.
inline bool anyLane(const Int4& mask) {
#ifdef __SSE2__
    return _mm_movemask_ps(std::bit_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

/// Angles brought within range as trigonometry::withinRange does, lane for lane; almost always
/// already there, which one comparison of the magnitudes' bits tells (not a number compares above).
[[gnu::noinline]] Float4 withinRangeEach(Float4 degrees) {
    for (int i = 0; i < 4; ++i) degrees[i] = trigonometry::withinRange(degrees[i]);
    return degrees;
}
inline void withinRange(const Float4& degrees, Float4& result) {
    const Int4 magnitude = std::bit_cast<Int4>(std::bit_cast<Bits4>(degrees) & 0x7fffffffu);
    result = anyLane(magnitude >= std::bit_cast<int32_t>(1e7f)) ? withinRangeEach(degrees) : degrees;
}

#ifdef SPINE_HAS_AVX2
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));
using Bits8 = uint32_t __attribute__((vector_size(32)));


/// transpose for each half of four registers of eight.
[[gnu::target("avx2")]] inline void transposeHalves(Float8& r0, Float8& r1, Float8& r2, Float8& r3) {
    const Float8 t0 = __builtin_shufflevector(r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t1 = __builtin_shufflevector(r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t2 = __builtin_shufflevector(r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 t3 = __builtin_shufflevector(r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
    r0 = __builtin_shufflevector(t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
    r1 = __builtin_shufflevector(t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
    r2 = __builtin_shufflevector(t2, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    r3 = __builtin_shufflevector(t2, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

/// Four floats from each address, the first's in the lower half.
[[gnu::target("avx2")]] inline Float8 loadHalves(const void* low, const void* high) {
    Float4 l, h;
    std::memcpy(&l, low, sizeof l);
    std::memcpy(&h, high, sizeof h);
    return __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7);
}

/// The lower half of the vector to one address, the upper to the other.
[[gnu::target("avx2")]] inline void storeHalves(Float8 value, void* low, void* high) {
    const Float4 l = __builtin_shufflevector(value, value, 0, 1, 2, 3), h = __builtin_shufflevector(value, value, 4, 5, 6, 7);
    std::memcpy(low, &l, sizeof l);
    std::memcpy(high, &h, sizeof h);
}

// (The vectors of eight are taken and given by reference: these are called from inline code
// that only ever runs inside functions compiled for AVX2.)
[[gnu::target("avx2")]] inline bool anyLane(const Int8& mask) {
    return _mm256_movemask_ps(__builtin_bit_cast(__m256, mask)) != 0;
}

[[gnu::target("avx2")]] inline void withinRange(const Float8& degrees, Float8& result) {
    const Int8 magnitude = __builtin_bit_cast(Int8, __builtin_bit_cast(Bits8, degrees) & 0x7fffffffu);
    result = degrees;
    if (!anyLane(magnitude >= std::bit_cast<int32_t>(1e7f))) return;
    const Float4 low = withinRangeEach(__builtin_shufflevector(degrees, degrees, 0, 1, 2, 3));
    const Float4 high = withinRangeEach(__builtin_shufflevector(degrees, degrees, 4, 5, 6, 7));
    result = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

} // namespace

/// The columns of local matrices (a, c, b, d as m0 … m3) from rotations, scales and shears, lane
/// for lane, in vectors of one width (F, I, B: floats, integers and bits).
template <class F, class I, class B>
[[gnu::always_inline]] inline void localColumns(const F& rotation, const F& scaleX, const F& scaleY, const F& shearX,
                                                const F& shearY, F& m0, F& m1, F& m2, F& m3) {
    F angle, cx, sx, cy, sy;
    withinRange(rotation + shearX, angle);
    trigonometry::cosSinWithinRange<F, I, B>(angle, cx, sx);
    if (anyLane(shearX != shearY)) {
        withinRange(rotation + shearY, angle);
        trigonometry::cosSinWithinRange<F, I, B>(angle, cy, sy);
    } else {
        cy = cx;
        sy = sx;
    }
    // The y axis is the x axis turned a quarter further: (cos(a + 90°), sin(a + 90°)) = (-sin a, cos a).
    m0 = cx * scaleX;
    m1 = sx * scaleX;
    m2 = -sy * scaleY;
    m3 = cy * scaleY;
}

/// f(0), f(1) … f(N − 1), written out.
template <int N, class F>
[[gnu::always_inline]] inline void unrolled(F f) {
    [&]<int... I>(std::integer_sequence<int, I...>) { (f(I), ...); }(std::make_integer_sequence<int, N>{});
}

/// Work on many bones at once. Local matrices: a kernel computes them for as many bones as its
/// vectors have lanes, the i-th given by at(i); `all` feeds the kernels every bone whose local
/// matrix is stale, runs of neighbours as they lie and the others gathered. Chains: the worlds of
/// bones that follow their parents in the array, one vector of the matrix and one of the position
/// handed on (the same code compiled for AVX2 as well: its three-operand forms need fewer copies).
struct BoneBatches {
    static void chain(Bone* bone, Bone* end) {
        Float4 matrix, position;
        bone->m_parent->getWorld(matrix, position);
        for (; bone != end; ++bone) bone->updateWorldTransformNormal(matrix, position);
    }
    static void chains(Bone* bone, Bone* end, Bone* other, Bone* otherEnd) {
        Float4 matrix, position, otherMatrix, otherPosition;
        bone->m_parent->getWorld(matrix, position);
        other->m_parent->getWorld(otherMatrix, otherPosition);
        for (; bone != end && other != otherEnd; ++bone, ++other) {
            bone->updateWorldTransformNormal(matrix, position);
            other->updateWorldTransformNormal(otherMatrix, otherPosition);
        }
        for (; bone != end; ++bone) bone->updateWorldTransformNormal(matrix, position);
        for (; other != otherEnd; ++other) other->updateWorldTransformNormal(otherMatrix, otherPosition);
    }
#ifdef SPINE_HAS_AVX2
    [[gnu::target("avx2"), gnu::flatten]] static void chainAvx2(Bone* bone, Bone* end) { chain(bone, end); }
    [[gnu::target("avx2"), gnu::flatten]] static void chainsAvx2(Bone* bone, Bone* end, Bone* other, Bone* otherEnd) {
        chains(bone, end, other, otherEnd);
    }
#endif
    template <class At>
    [[gnu::always_inline]] static inline void four(At at);
    static void fourInARow(Bone* first) { four([first](int i) __attribute__((always_inline)) -> Bone& { return first[i]; }); }
    static void fourGathered(Bone* const* list) { four([list](int i) __attribute__((always_inline)) -> Bone& { return *list[i]; }); }
#ifdef SPINE_HAS_AVX2
    template <class At>
    [[gnu::target("avx2"), gnu::always_inline]] static inline void eight(At at);
    [[gnu::target("avx2"), gnu::flatten]] static void eightInARow(Bone* first) { eight([first](int i) __attribute__((always_inline)) -> Bone& { return first[i]; }); }
    [[gnu::target("avx2"), gnu::flatten]] static void eightGathered(Bone* const* list) { eight([list](int i) __attribute__((always_inline)) -> Bone& { return *list[i]; }); }
#endif
    template <int N, void (*inARow)(Bone*), void (*gathered)(Bone* const*)>
    static void all(std::vector<Bone>& bones);
    static void allFour(std::vector<Bone>& bones) { all<4, fourInARow, fourGathered>(bones); }
#ifdef SPINE_HAS_AVX2
    [[gnu::target("avx2"), gnu::flatten]] static void allEight(std::vector<Bone>& bones) {
        all<8, eightInARow, eightGathered>(bones);
    }
#endif
};

template <class At>
inline void BoneBatches::four(At at) {
    Bone &b0 = at(0), &b1 = at(1), &b2 = at(2), &b3 = at(3);
    // Rotation, scales and shear x of each bone in a row (named after the columns they become), then
    // one vector per value.
    Float4 rotation, scaleX, scaleY, shearX;
    constexpr std::size_t kRotation = offsetof(Bone::Pose, rotation);
    static_assert(offsetof(Bone::Pose, shearX) == kRotation + 3 * sizeof(float));
    std::memcpy(&rotation, reinterpret_cast<const char*>(&b0.m_pose) + kRotation, sizeof rotation);
    std::memcpy(&scaleX, reinterpret_cast<const char*>(&b1.m_pose) + kRotation, sizeof scaleX);
    std::memcpy(&scaleY, reinterpret_cast<const char*>(&b2.m_pose) + kRotation, sizeof scaleY);
    std::memcpy(&shearX, reinterpret_cast<const char*>(&b3.m_pose) + kRotation, sizeof shearX);
    transpose(rotation, scaleX, scaleY, shearX);
    const Float4 shearY = {b0.m_pose.shearY, b1.m_pose.shearY, b2.m_pose.shearY, b3.m_pose.shearY};
    Float4 m0, m1, m2, m3;
    localColumns<Float4, Int4, Bits4>(rotation, scaleX, scaleY, shearX, shearY, m0, m1, m2, m3);
    transpose(m0, m1, m2, m3);
    std::memcpy(&b0.m_local, &m0, sizeof m0);
    std::memcpy(&b1.m_local, &m1, sizeof m1);
    std::memcpy(&b2.m_local, &m2, sizeof m2);
    std::memcpy(&b3.m_local, &m3, sizeof m3);
}

#ifdef SPINE_HAS_AVX2
template <class At>
inline void BoneBatches::eight(At at) {
    // Two rows of four floats per bone, (x, y, rotation, scale x) and (scale x, scale y, shear x,
    // shear y), bone i + 4's in the upper half of bone i's register; transposed within the halves
    // they give one vector of eight per value, in bone order.
    constexpr std::size_t kFirst = offsetof(Bone::Pose, x), kSecond = offsetof(Bone::Pose, scaleX);
    static_assert(offsetof(Bone::Pose, shearY) == kSecond + 3 * sizeof(float));
    Bone &b0 = at(0), &b1 = at(1), &b2 = at(2), &b3 = at(3), &b4 = at(4), &b5 = at(5), &b6 = at(6), &b7 = at(7);
    const char *p0 = reinterpret_cast<const char*>(&b0.m_pose), *p1 = reinterpret_cast<const char*>(&b1.m_pose),
               *p2 = reinterpret_cast<const char*>(&b2.m_pose), *p3 = reinterpret_cast<const char*>(&b3.m_pose),
               *p4 = reinterpret_cast<const char*>(&b4.m_pose), *p5 = reinterpret_cast<const char*>(&b5.m_pose),
               *p6 = reinterpret_cast<const char*>(&b6.m_pose), *p7 = reinterpret_cast<const char*>(&b7.m_pose);
    const Float8 first0 = loadHalves(p0 + kFirst, p4 + kFirst), first1 = loadHalves(p1 + kFirst, p5 + kFirst);
    const Float8 first2 = loadHalves(p2 + kFirst, p6 + kFirst), first3 = loadHalves(p3 + kFirst, p7 + kFirst);
    Float8 scaleX = loadHalves(p0 + kSecond, p4 + kSecond), scaleY = loadHalves(p1 + kSecond, p5 + kSecond);
    Float8 shearX = loadHalves(p2 + kSecond, p6 + kSecond), shearY = loadHalves(p3 + kSecond, p7 + kSecond);
    // Lane 2 of each first row: the rotations.
    const Float8 r01 = __builtin_shufflevector(first0, first1, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 r23 = __builtin_shufflevector(first2, first3, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 rotation = __builtin_shufflevector(r01, r23, 0, 1, 8, 9, 4, 5, 12, 13);
    transposeHalves(scaleX, scaleY, shearX, shearY);
    Float8 m0, m1, m2, m3;
    localColumns<Float8, Int8, Bits8>(rotation, scaleX, scaleY, shearX, shearY, m0, m1, m2, m3);
    transposeHalves(m0, m1, m2, m3);
    storeHalves(m0, &b0.m_local, &b4.m_local);
    storeHalves(m1, &b1.m_local, &b5.m_local);
    storeHalves(m2, &b2.m_local, &b6.m_local);
    storeHalves(m3, &b3.m_local, &b7.m_local);
}
#endif

template <int N, void (*inARow)(Bone*), void (*gathered)(Bone* const*)>
void BoneBatches::all(std::vector<Bone>& bones) {
    // The last few are padded with the last one, which computes the same matrix again.
    Bone* batch[N];
    int count = 0;
    Bone* bone = bones.data();
    Bone* const end = bone + bones.size();
    for (; bone + N <= end; bone += N) {
        if (count == 0) {
            bool allStale = true;
            unrolled<N>([&](int i) { allStale &= bone[i].m_localDirty; });
            if (allStale) {
                unrolled<N>([&](int i) { bone[i].m_localDirty = false; });
                inARow(bone);
                continue;
            }
        }
        for (int i = 0; i < N; ++i) {
            if (!bone[i].m_localDirty) continue;
            bone[i].m_localDirty = false;
            batch[count++] = &bone[i];
            if (count == N) {
                gathered(batch);
                count = 0;
            }
        }
    }
    for (; bone < end; ++bone) {
        if (!bone->m_localDirty) continue;
        bone->m_localDirty = false;
        batch[count++] = bone;
        if (count == N) {
            gathered(batch);
            count = 0;
        }
    }
    if (count == 0) return;
    for (int i = count; i < N; ++i) batch[i] = batch[count - 1];
    gathered(batch);
}
#endif

namespace {

/// The widest vectors this build and processor have, in lanes.
int availableLanes() {
#ifdef SPINE_HAS_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return 8;
#endif
#ifdef SPINE_HAS_FLOAT4
    return 4;
#else
    return 1;
#endif
}

// Asked once, before main (a skeleton updated before that would take the scalar paths, which give
// the same bits).
std::atomic<int> g_vectorLanes{availableLanes()};

} // namespace

void Bone::limitVectorLanes(int lanes) { g_vectorLanes.store(std::min(lanes, availableLanes()), std::memory_order_relaxed); }

void Bone::updateChain(Bone* first, int count) {
    [[maybe_unused]] const int lanes = g_vectorLanes.load(std::memory_order_relaxed);
#ifdef SPINE_HAS_AVX2
    if (lanes >= 8) {
        BoneBatches::chainAvx2(first, first + count);
        return;
    }
#endif
#ifdef SPINE_HAS_FLOAT4
    if (lanes >= 4) {
        BoneBatches::chain(first, first + count);
        return;
    }
#endif
    const World& parent = first->m_parent->m_world;
    float a = parent.a, b = parent.b, c = parent.c, d = parent.d, x = parent.x, y = parent.y;
    for (Bone* const end = first + count; first != end; ++first) first->updateWorldTransformNormal(a, b, c, d, x, y);
}

void Bone::updateChains(Bone* first, int count, Bone* otherFirst, int otherCount) {
    [[maybe_unused]] const int lanes = g_vectorLanes.load(std::memory_order_relaxed);
#ifdef SPINE_HAS_AVX2
    if (lanes >= 8) {
        BoneBatches::chainsAvx2(first, first + count, otherFirst, otherFirst + otherCount);
        return;
    }
#endif
#ifdef SPINE_HAS_FLOAT4
    if (lanes >= 4) {
        BoneBatches::chains(first, first + count, otherFirst, otherFirst + otherCount);
        return;
    }
#endif
    updateChain(first, count);
    updateChain(otherFirst, otherCount);
}

void Bone::updateLocalMatrices(std::vector<Bone>& bones) {
    [[maybe_unused]] const int lanes = g_vectorLanes.load(std::memory_order_relaxed);
#ifdef SPINE_HAS_AVX2
    if (lanes >= 8) {
        BoneBatches::allEight(bones);
        return;
    }
#endif
#ifdef SPINE_HAS_FLOAT4
    if (lanes >= 4) {
        BoneBatches::allFour(bones);
        return;
    }
#endif
    for (Bone& bone : bones)
        if (bone.m_localDirty) bone.updateLocalMatrix();
}

void Bone::updateWorldTransform() {
    if (m_localDirty) updateLocalMatrix();
    m_applied = Applied::Pose;
    m_appliedValid = true;
    composeWorld(m_pose.x, m_pose.y, m_local.a, m_local.b, m_local.c, m_local.d);
}

void Bone::updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                    float shearY) {
    setApplied(Applied::Stored, x, y, rotation, scaleX, scaleY, shearX, shearY);
    float cx, sx;
    cosSinDegrees(rotation + shearX, cx, sx);
    float cy = cx, sy = sx;
    if (shearY != shearX) cosSinDegrees(rotation + shearY, cy, sy);
    composeWorld(x, y, cx * scaleX, -sy * scaleY, sx * scaleX, cy * scaleY);
}

float Bone::turnedRotation() const {
    constexpr float kDegrees = 180.f / std::numbers::pi_v<float>;
    return m_arotation + trigonometry::wrapDegrees(atan2Radians(m_ashearY, m_towardX) * kDegrees - m_ashearX - m_arotation);
}

void Bone::composeWorldInherited(float x, float y, float la, float lb, float lc, float ld) {
    const Skeleton& skeleton = *m_skeleton;
    const float sx = skeleton.getScaleX(), sy = skeleton.getScaleY();
    if (!m_parent) {
        m_world.a = la * sx;
        m_world.b = lb * sx;
        m_world.c = lc * sy;
        m_world.d = ld * sy;
        m_world.x = x * sx + skeleton.getX();
        m_world.y = y * sy + skeleton.getY();
        return;
    }
    const Bone& p = *m_parent;
    m_world.x = p.m_world.a * x + p.m_world.b * y + p.m_world.x;
    m_world.y = p.m_world.c * x + p.m_world.d * y + p.m_world.y;
    if (m_data->transformMode == TransformMode::OnlyTranslation) {
        m_world.a = la * sx;
        m_world.b = lb * sx;
        m_world.c = lc * sy;
        m_world.d = ld * sy;
        return;
    }
    updateInheritedTransform(p, sx, sy);
}

void Bone::updateAppliedTransform() {
    m_appliedValid = true;
    const Skeleton& skeleton = *m_skeleton;
    float pa, pb, pc, pd, px, py;
    if (m_parent) {
        pa = m_parent->m_world.a;
        pb = m_parent->m_world.b;
        pc = m_parent->m_world.c;
        pd = m_parent->m_world.d;
        px = m_parent->m_world.x;
        py = m_parent->m_world.y;
    } else {
        // The root's "parent" is the skeleton's own placement.
        pa = skeleton.getScaleX();
        pb = 0.f;
        pc = 0.f;
        pd = skeleton.getScaleY();
        px = skeleton.getX();
        py = skeleton.getY();
    }
    const float det = pa * pd - pb * pc;
    if (det == 0.f) return;
    m_applied = Applied::Stored;
    const float inv = 1.f / det;
    const float dx = m_world.x - px, dy = m_world.y - py;
    m_ax = (dx * pd - dy * pb) * inv;
    m_ay = (dy * pa - dx * pc) * inv;
    // The local matrix: the parent's inverse times this bone's world matrix.
    const float ia = pd * inv, ib = pb * inv, ic = pc * inv, id = pa * inv;
    const float ra = ia * m_world.a - ib * m_world.c, rb = ia * m_world.b - ib * m_world.d;
    const float rc = id * m_world.c - ic * m_world.a, rd = id * m_world.d - ic * m_world.b;
    m_ashearX = 0.f;
    m_ascaleX = std::sqrt(ra * ra + rc * rc);
    if (m_ascaleX > 0.0001f) {
        const float localDet = ra * rd - rb * rc;
        m_ascaleY = localDet / m_ascaleX;
        m_ashearY = std::atan2(ra * rb + rc * rd, localDet) / kRadians;
        m_arotation = std::atan2(rc, ra) / kRadians;
    } else {
        m_ascaleX = 0.f;
        m_ascaleY = std::sqrt(rb * rb + rd * rd);
        m_ashearY = 0.f;
        m_arotation = 90.f - std::atan2(rd, rb) / kRadians;
    }
}

void Bone::setWorldMatrix(float a, float b, float c, float d) {
    m_world.a = a;
    m_world.b = b;
    m_world.c = c;
    m_world.d = d;
    m_appliedValid = false;
}

void Bone::setWorldPosition(float x, float y) {
    m_world.x = x;
    m_world.y = y;
    m_appliedValid = false;
}

void Bone::updateInheritedTransform(const Bone& p, float sx, float sy) {
    // The parent's matrix without the skeleton's own scale, which is applied once at the end.
    float pa = p.m_world.a, pb = p.m_world.b, pc = p.m_world.c, pd = p.m_world.d;
    float a, b, c, d;
    if (m_data->transformMode == TransformMode::NoRotationOrReflection) {
        // Keep the parent's scale along its own axes, drop its turn: world = R(p)·S·R(−p)·local,
        // where p is the parent's x-axis angle and S its axis lengths (reflection dropped).
        float parentRotation;
        float lengthSquared = pa * pa + pc * pc;
        if (lengthSquared > 0.0001f) {
            const float ratio = std::fabs(pa * pd - pb * pc) / lengthSquared;
            pa /= sx;
            pc /= sy;
            pb = pc * ratio;
            pd = pa * ratio;
            parentRotation = std::atan2(pc, pa) / kRadians;
        } else {
            // The parent's x axis has collapsed: only its y axis is left to follow.
            pa = 0.f;
            pc = 0.f;
            parentRotation = 90.f - std::atan2(pd, pb) / kRadians;
        }
        float cx, sx1, cy, sy1;
        cosSinDegrees(getAppliedRotation() + getAppliedShearX() - parentRotation, cx, sx1);
        cosSinDegrees(getAppliedRotation() + getAppliedShearY() - parentRotation + 90.f, cy, sy1);
        const float la = cx * getAppliedScaleX(), lb = cy * getAppliedScaleY(), lc = sx1 * getAppliedScaleX(), ld = sy1 * getAppliedScaleY();
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
    } else {
        // NoScale and NoScaleOrReflection: the bone's direction turns with the parent, its axes keep
        // unit length; the y axis stays a quarter turn from the x axis, on the reflected side when the
        // parent is reflected and the mode keeps reflection.
        float cr, sr;
        cosSinDegrees(getAppliedRotation(), cr, sr);
        float za = (pa * cr + pb * sr) / sx, zc = (pc * cr + pd * sr) / sy;
        float length = std::sqrt(za * za + zc * zc);
        if (length > 0.00001f) {
            za /= length;
            zc /= length;
        }
        float side = std::sqrt(za * za + zc * zc);
        if (m_data->transformMode == TransformMode::NoScale &&
            ((pa * pd - pb * pc < 0.f) != ((sx < 0.f) != (sy < 0.f))))
            side = -side;
        const float yAngle = 90.f + std::atan2(zc, za) / kRadians;
        float cy, sy1;
        cosSinDegrees(yAngle, cy, sy1);
        const float zb = cy * side, zd = sy1 * side;
        float c1, s1, c2, s2;
        cosSinDegrees(getAppliedShearX(), c1, s1);
        cosSinDegrees(90.f + getAppliedShearY(), c2, s2);
        const float la = c1 * getAppliedScaleX(), lb = c2 * getAppliedScaleY(), lc = s1 * getAppliedScaleX(), ld = s2 * getAppliedScaleY();
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
    }
    m_world.a = a * sx;
    m_world.b = b * sx;
    m_world.c = c * sy;
    m_world.d = d * sy;
}

float Bone::getWorldRotationX() const { return std::atan2(m_world.c, m_world.a) / kRadians; }

float Bone::getWorldScaleX() const { return std::sqrt(m_world.a * m_world.a + m_world.c * m_world.c); }

float Bone::getWorldScaleY() const { return std::sqrt(m_world.b * m_world.b + m_world.d * m_world.d); }

engine::Vec2 Bone::localToWorld(engine::Vec2 p) const {
    return {m_world.a * p.x + m_world.b * p.y + m_world.x, m_world.c * p.x + m_world.d * p.y + m_world.y};
}

engine::Vec2 Bone::worldToLocal(engine::Vec2 p) const {
    float det = m_world.a * m_world.d - m_world.b * m_world.c;
    if (det == 0.f) return {};
    float x = p.x - m_world.x, y = p.y - m_world.y;
    return {(x * m_world.d - y * m_world.b) / det, (y * m_world.a - x * m_world.c) / det};
}

} // namespace spine
