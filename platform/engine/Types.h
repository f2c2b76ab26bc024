/*
 * Plain value types for points, boxes, affine maps and colours, with the arithmetic done on them.
 * Rect builds on Vec2 and Size and derives its edges from them; AffineTransform maps both points
 * and rects. Equality is memberwise and exact, so computed points are better compared with
 * fuzzyEquals. Named constants are declared inside a type and defined after it, because a type is
 * incomplete within its own body.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

/// A point or vector in a 2-D space, y up.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared: (3, 4) gives 25, to be set against a
    // squared limit.
    [[nodiscard]] constexpr float lengthSquared() const { return x * x + y * y; }
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
    [[nodiscard]] constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies counter-clockwise from this vector: (1, 0) with (0, 1) gives 1, and
    // swapped gives -1.
    [[nodiscard]] constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    [[nodiscard]] Vec2 getNormalized() const {
        float l = length();
        // A zero vector comes back unchanged instead of being divided by zero, so the result is
        // not sure to have length 1.
        return l > 0.f ? Vec2{x / l, y / l} : *this;
    }
    /// Angle of the vector in radians, counter-clockwise from +x.
    [[nodiscard]] float getAngle() const { return std::atan2(y, x); }
    /// Rotates by the angle (radians) around the pivot.
    [[nodiscard]] Vec2 rotateByAngle(Vec2 pivot, float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        // Turns the offset from the pivot, then adds the pivot back: (2, 1) a quarter turn around
        // (1, 1) has offset (1, 0), which becomes (0, 1), giving (1, 2).
        Vec2 d = *this - pivot;
        return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
    }
    [[nodiscard]] bool fuzzyEquals(Vec2 o, float tolerance) const {
        // The tolerance holds for each axis apart, not for the distance: (0, 0) and (3, 4) match
        // at tolerance 4 although they are 5 apart.
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
// Being inline lets every source file that includes this header share one definition.
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// The origin is the bottom-left corner as long as the size is not negative. With a negative width
// the maximum x falls below the minimum, and containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2.f; }
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2.f; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }

    /// Inclusive on every edge.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        // Neighbours share their common edge: x = 10 lies in both 0 to 10 and 10 to 20, so a point
        // there can hit two boxes.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    [[nodiscard]] constexpr bool intersectsRect(const Rect& r) const {
        // False only when a gap separates the two on some axis; rects that merely touch count as
        // intersecting.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    [[nodiscard]] Rect unionWithRect(const Rect& r) const {
        // An empty rect still counts by its position: ZERO joined with (10, 10, 5, 5) gives (0, 0,
        // 15, 15). When gathering bounds, start from the first real rect.
        float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
        float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

/// 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    // The defaults form the identity, which invert and IDENTITY rely on.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The bounding box of the transformed rectangle.
    [[nodiscard]] Rect apply(const Rect& r) const {
        // All four corners are needed because a rotation can make any of them the extreme: a
        // quarter turn (a = 0, b = 1, c = -1, d = 0) takes (0, 0, 2, 1) to the box (-1, 0, 1, 2).
        Vec2 p[4] = {apply(Vec2{r.getMinX(), r.getMinY()}), apply(Vec2{r.getMaxX(), r.getMinY()}),
                     apply(Vec2{r.getMinX(), r.getMaxY()}), apply(Vec2{r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x); maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y); maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
    /// this applied after `inner`: result(p) = this(inner(p)).
    [[nodiscard]] constexpr AffineTransform concat(const AffineTransform& inner) const {
        // Order matters: a scale of 2 applied after a move of 5 gives tx = 10, while the move
        // applied after the scale gives tx = 5.
        return {a * inner.a + c * inner.b,
                b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx,
                b * inner.tx + d * inner.ty + ty};
    }
    [[nodiscard]] constexpr AffineTransform invert() const {
        float det = a * d - b * c;
        // A map that flattens the plane, such as one with an x scale of 0, has no inverse. The
        // identity is returned instead, and the result alone does not tell the caller so.
        if (det == 0.f) return {};
        float inv = 1.f / det;
        // The last two terms undo the translation in the inverted axes: for scale 2 and tx = 10,
        // det is 4 and the inverse has a = 0.5 and tx = -5, so 3 maps to 16 and back to 3.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    constexpr bool operator==(const AffineTransform&) const = default;

    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Starts as white, not black, when no channels are given.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

// Starts as opaque white. The type does not record whether its channels are premultiplied, so each
// function that passes one has to say.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
    static const Color4B WHITE;
    static const Color4B BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

// Here 1 is the default where the byte colours have 255; nothing clamps the channels.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color4F&) const = default;
};

} // namespace engine
