/*
 * Lays a chain of bones along the Bézier path held by the target slot. apply() first works out how
 * much path each bone takes, computePlaces() turns those spaces into points and angles, and
 * apply() then moves, scales and turns the bones' world matrices by the two mixes. The steps hand
 * their results on through member buffers that are refilled on each run, so their order matters.
 * Bones are handled in list order, since where one ends decides where the next begins.
 */
#include "PathConstraint.h"

#include "Bone.h"
#include "PathAttachment.h"
#include "Skeleton.h"
#include "Slot.h"
#include "Trigonometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace spine {

namespace {

using trigonometry::wrapRadians;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRadians = kPi / 180.f;
/// Chords per curve for measuring arc length: the length of a placeholder or an artist's curve is
/// within a few parts in ten thousand of the true one.
constexpr int kSamples = 64;

} // namespace

// Keeps pointers to the data and into the skeleton's slots and bones, so those must already exist
// and must not move while the constraint lives.
PathConstraint::PathConstraint(const PathConstraintData& data, Skeleton& skeleton)
    : position(data.position), spacing(data.spacing), rotateMix(data.rotateMix), translateMix(data.translateMix),
      m_data(&data), m_target(&skeleton.getSlots()[static_cast<std::size_t>(data.target)]) {
    for (int index : data.bones) m_bones.push_back(&skeleton.getBones()[static_cast<std::size_t>(index)]);
}

void PathConstraint::setToSetupPose() {
    position = m_data->position;
    spacing = m_data->spacing;
    rotateMix = m_data->rotateMix;
    translateMix = m_data->translateMix;
}

PathConstraint::Place PathConstraint::curvePlace(std::size_t curve, float t) const {
    // Eight floats per curve: start point, its out handle, the end's in handle, end point.
    // computePlaces() must have filled them. At t = 0.5 the four weights are 1/8, 3/8, 3/8 and
    // 1/8.
    const float* w = &m_world[curve * 8];
    const float u = 1.f - t;
    const float b0 = u * u * u, b1 = 3.f * u * u * t, b2 = 3.f * u * t * t, b3 = t * t * t;
    const float x = b0 * w[0] + b1 * w[2] + b2 * w[4] + b3 * w[6];
    const float y = b0 * w[1] + b1 * w[3] + b2 * w[5] + b3 * w[7];
    // The derivative; where it vanishes (a handle on its point) the chord gives the direction.
    float dx = 3.f * (u * u * (w[2] - w[0]) + 2.f * u * t * (w[4] - w[2]) + t * t * (w[6] - w[4]));
    float dy = 3.f * (u * u * (w[3] - w[1]) + 2.f * u * t * (w[5] - w[3]) + t * t * (w[7] - w[5]));
    if (dx * dx + dy * dy < 1e-12f) {
        dx = w[6] - w[0];
        dy = w[7] - w[1];
    }
    return {x, y, atan2Radians(dy, dx)};
}

float PathConstraint::curveTimeAtLength(std::size_t curve, float length) const {
    const float* s = &m_samples[curve * (kSamples + 1)];
    const float* end = s + kSamples + 1;
    // Samples are running lengths from 0, so this finds the first chord whose end reaches
    // `length`. Starting at s + 1 keeps `at - 1` valid. With samples 0, 2, 5 and length 3.5, k is
    // 1 and the result is (1 + 1.5 / 3) / 64.
    const float* at = std::lower_bound(s + 1, end, length);
    if (at == end) return 1.f;
    const auto k = static_cast<float>(at - s - 1);
    const float span = *at - *(at - 1);
    return (k + (span > 0.f ? (length - *(at - 1)) / span : 0.f)) / static_cast<float>(kSamples);
}

void PathConstraint::computePlaces(const PathAttachment& path, bool percentPosition, bool percentSpacing) {
    const std::size_t spaces = m_spaces.size();
    m_places.assign(spaces, Place{0.f, 0.f, 0.f});
    // The world vertices: per control point its in handle, the point and its out handle.
    const auto length = static_cast<std::size_t>(path.getWorldVerticesLength());
    std::vector<float> vertices(length);
    path.computeWorldVertices(*m_target, 0, length, vertices.data(), 0, 2);
    const std::size_t points = length / 6;
    // A closed path has one more curve, from the last point back to the first: 24 floats make 4
    // points, so 3 curves open or 4 closed.
    const std::size_t curves = path.closed ? points : (points > 0 ? points - 1 : 0);
    if (curves == 0) return;
    m_world.resize(curves * 8);
    for (std::size_t c = 0; c < curves; ++c) {
        const std::size_t from = c * 6, to = ((c + 1) % points) * 6;
        const float values[8] = {vertices[from + 2], vertices[from + 3], vertices[from + 4], vertices[from + 5],
                                 vertices[to], vertices[to + 1], vertices[to + 2], vertices[to + 3]};
        std::copy(values, values + 8, &m_world[c * 8]);
    }

    // Lengths: measured along the curves for constant speed, else the editor's lengths per curve.
    m_curveLengths.assign(curves, 0.f);
    // Too few stored lengths would leave curves without one, so the path is measured instead. The
    // sample table is filled only in this case, and curveTimeAtLength() is called only then.
    const bool constantSpeed = path.constantSpeed || path.lengths.size() < curves;
    if (constantSpeed) {
        m_samples.resize(curves * (kSamples + 1));
        float total = 0.f;
        for (std::size_t c = 0; c < curves; ++c) {
            float* s = &m_samples[c * (kSamples + 1)];
            Place previous = curvePlace(c, 0.f);
            s[0] = 0.f;
            for (int k = 1; k <= kSamples; ++k) {
                const Place p = curvePlace(c, static_cast<float>(k) / kSamples);
                s[k] = s[k - 1] + std::hypot(p.x - previous.x, p.y - previous.y);
                previous = p;
            }
            // Each entry is the distance from the path's start to that curve's end: curves of 100,
            // 50 and 80 give 100, 150 and 230.
            total += s[kSamples];
            m_curveLengths[c] = total;
        }
    } else {
        std::copy(path.lengths.begin(), path.lengths.begin() + static_cast<std::ptrdiff_t>(curves), m_curveLengths.begin());
    }
    const float pathLength = m_curveLengths.back();
    float at = position;
    if (percentPosition) at *= pathLength;
    // Shares become distances in place: 0.25 of a path 200 long is 50. Entry 0 is skipped because
    // it is zero, which puts the first place exactly at `position`.
    if (percentSpacing)
        for (std::size_t i = 1; i < spaces; ++i) m_spaces[i] *= pathLength;

    for (std::size_t i = 0; i < spaces; ++i) {
        at += m_spaces[i];
        float p = at;
        if (path.closed) {
            // fmod keeps the sign, hence the correction below: on a length of 200, 450 becomes 50
            // and -30 becomes 170. A zero length would make fmod return NaN.
            p = pathLength > 0.f ? std::fmod(p, pathLength) : 0.f;
            if (p < 0.f) p += pathLength;
        } else if (p < 0.f || p > pathLength) {
            // Off an open path's ends it goes on straight, along the end's handle.
            const bool before = p < 0.f;
            const float* w = before ? &m_world[0] : &m_world[(curves - 1) * 8];
            float ox, oy, dx, dy;
            if (before) {
                ox = w[0]; oy = w[1]; dx = w[2] - w[0]; dy = w[3] - w[1];
            } else {
                ox = w[6]; oy = w[7]; dx = w[6] - w[4]; dy = w[7] - w[5];
            }
            if (dx * dx + dy * dy < 1e-12f) {
                dx = w[6] - w[0];
                dy = w[7] - w[1];
            }
            // `along` is negative before the start, so the place moves backwards while its angle
            // still points along the path.
            const float angle = atan2Radians(dy, dx), along = before ? p : p - pathLength;
            float cosine, sine;
            cosSinRadians(angle, cosine, sine);
            m_places[i] = {ox + along * cosine, oy + along * sine, angle};
            continue;
        }
        // Finds the first curve ending at or after p; a p on a joint belongs to the earlier curve.
        // With ends 100, 150 and 230, p = 120 falls 20 into curve 1.
        const std::size_t curve = static_cast<std::size_t>(
            std::min<std::ptrdiff_t>(std::lower_bound(m_curveLengths.begin(), m_curveLengths.end(), p) - m_curveLengths.begin(),
                                     static_cast<std::ptrdiff_t>(curves - 1)));
        const float start = curve == 0 ? 0.f : m_curveLengths[curve - 1];
        const float span = m_curveLengths[curve] - start;
        float t;
        if (constantSpeed) t = curveTimeAtLength(curve, p - start);
        else t = span > 0.f ? (p - start) / span : 0.f;
        m_places[i] = curvePlace(curve, std::clamp(t, 0.f, 1.f));
    }
}

void PathConstraint::apply() {
    const auto* path = dynamic_cast<const PathAttachment*>(m_target->getAttachment());
    // A slot showing no attachment, or one that is not a path, leaves the bones as they are.
    if (!path || m_bones.empty()) return;
    const bool translate = translateMix > 0.f, rotate = rotateMix > 0.f;
    if (!translate && !rotate) return;
    const PathConstraintData& data = *m_data;
    const bool percentSpacing = data.spacingMode == SpacingMode::Percent;
    const bool tangents = data.rotateMode == RotateMode::Tangent, scale = data.rotateMode == RotateMode::ChainScale;
    // Tangent mode reads each bone's angle from its own place; the other modes aim at the next
    // place, so the last bone needs one extra.
    const std::size_t boneCount = m_bones.size(), spaces = tangents ? boneCount : boneCount + 1;
    m_spaces.assign(spaces, 0.f);
    m_lengths.assign(boneCount, 0.f);
    // The space each bone takes on the path: its length (plus the spacing) as the bone is now scaled,
    // a fixed spacing scaled alike, or a share of the path.
    for (std::size_t i = 0; i + 1 < spaces; ++i) {
        const Bone& bone = *m_bones[i];
        const float setupLength = bone.getData().length;
        if (setupLength < 0.00001f) continue; // a bone of no length takes no space
        const float x = setupLength * bone.getA(), y = setupLength * bone.getC();
        const float worldLength = std::sqrt(x * x + y * y);
        m_lengths[i] = worldLength;
        if (percentSpacing)
            m_spaces[i + 1] = spacing;
        else
            m_spaces[i + 1] = (data.spacingMode == SpacingMode::Length ? setupLength + spacing : spacing) * worldLength / setupLength;
    }
    // Gives bones of no length their share too. Chain scale keeps their zero from the loop above.
    if (percentSpacing && !scale)
        for (std::size_t i = 1; i < spaces; ++i) m_spaces[i] = spacing;
    computePlaces(*path, data.positionMode == PositionMode::Percent, percentSpacing);
    if (m_places.empty()) return;

    float offsetRotation = data.offsetRotation;
    bool tip = false;
    if (offsetRotation == 0.f) {
        tip = data.rotateMode == RotateMode::Chain;
    } else {
        const Bone& p = m_target->getBone();
        // The offset is in degrees. A mirrored target bone has a negative determinant, so the sign
        // flips to keep the offset turning the same way relative to it.
        offsetRotation *= p.getA() * p.getD() - p.getB() * p.getC() > 0.f ? kRadians : -kRadians;
    }
    float boneX = m_places[0].x, boneY = m_places[0].y;
    for (std::size_t i = 0; i < boneCount; ++i) {
        Bone& bone = *m_bones[i];
        bone.setWorldPosition(bone.getWorldX() + (boneX - bone.getWorldX()) * translateMix,
                              bone.getWorldY() + (boneY - bone.getWorldY()) * translateMix);
        const Place next = i + 1 < m_places.size() ? m_places[i + 1] : m_places[i];
        const float dx = next.x - boneX, dy = next.y - boneY;
        float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        if (scale && m_lengths[i] != 0.f) {
            // Stretches only the x axis, along the bone. To span 90 with a length of 60 at mix
            // 0.5, s is (1.5 - 1) * 0.5 + 1 = 1.25.
            const float s = (std::sqrt(dx * dx + dy * dy) / m_lengths[i] - 1.f) * rotateMix + 1.f;
            a *= s;
            c *= s;
        }
        boneX = next.x;
        boneY = next.y;
        if (rotate) {
            float r;
            if (tangents) r = m_places[i].angle;
            else if (m_spaces[i + 1] == 0.f) r = next.angle;
            else r = atan2Radians(dy, dx);
            // From here r is the turn still needed from the bone's present direction, not an
            // absolute angle.
            r -= atan2Radians(c, a);
            if (tip) {
                // In a chain the next bone starts at this bone's tip as turned, not on the path.
                float cosine, sine;
                cosSinRadians(r, cosine, sine);
                const float boneLength = bone.getData().length;
                // boneX already holds the next place. At mix 1 this replaces it with the bone's
                // start plus its turned length; at mix 0 the path place stays.
                boneX += (boneLength * (cosine * a - sine * c) - dx) * rotateMix;
                boneY += (boneLength * (sine * a + cosine * c) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            // Wrapped before mixing, because a surplus whole turn is harmless at mix 1 but would
            // become half a turn at mix 0.5.
            r = wrapRadians(r) * rotateMix;
            float cosine, sine;
            cosSinRadians(r, cosine, sine);
            // Turning both axes by the same angle keeps the bone's scale and shear.
            const float na = cosine * a - sine * c, nb = cosine * b - sine * d, nc = sine * a + cosine * c, nd = sine * b + cosine * d;
            a = na; b = nb; c = nc; d = nd;
        }
        bone.setWorldMatrix(a, b, c, d);
    }
}

} // namespace spine
