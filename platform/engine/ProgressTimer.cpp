#include "ProgressTimer.h"

#include "Log.h"
#include "Renderer.h"
#include "Sprite.h"
#include "Texture2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Clockwise angle from "up" of a direction, in [0, 2π).
float clockwiseFromUp(Vec2 d) {
    float a = std::atan2(d.x, d.y);
    return a < 0.f ? a + kTwoPi : a;
}

// Where the ray from `centre` (inside the unit square) at a clockwise-from-up angle leaves the square.
Vec2 exitPoint(Vec2 centre, float angle) {
    const Vec2 dir{std::sin(angle), std::cos(angle)};
    float t = 1e9f;
    if (dir.x > 1e-6f) t = std::min(t, (1.f - centre.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -centre.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1.f - centre.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -centre.y / dir.y);
    return {std::clamp(centre.x + dir.x * t, 0.f, 1.f), std::clamp(centre.y + dir.y * t, 0.f, 1.f)};
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (m_sprite) m_sprite->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        logWarning("PROGRESS: no sprite");
        return false;
    }
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setPercentage(float percentage) {
    m_percentage = std::isnan(percentage) ? 0.f : std::clamp(percentage, 0.f, 100.f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = {std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = {std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f)};
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
    if (m_sprite) setContentSize(m_sprite->getContentSize());
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0.f) return;
    // The timer's colour and opacity over the sprite's own.
    const Color3B& own = getDisplayedColor();
    const Color3B& sprite = m_sprite->getColor();
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const Color4B color{mul(own.r, sprite.r), mul(own.g, sprite.g), mul(own.b, sprite.b),
                        mul(getDisplayedOpacity(), m_sprite->getOpacity())};
    if (m_type == Type::BAR) {
        drawBar(renderer, nodeToWorld, color);
    } else {
        drawRadial(renderer, nodeToWorld, color);
    }
}

void ProgressTimer::drawBar(Renderer& renderer, const AffineTransform& nodeToWorld, const Color4B& color) {
    const float alpha = m_percentage / 100.f;
    // Along an axis that follows the percentage the shown share is alpha, else all of it; it grows
    // from the midpoint, so a midpoint of 0 fills from the left (bottom), 1 from the right (top).
    const Vec2 share{1.f - m_barChangeRate.x * (1.f - alpha), 1.f - m_barChangeRate.y * (1.f - alpha)};
    const Vec2 lo{m_midpoint.x * (1.f - share.x), m_midpoint.y * (1.f - share.y)};
    const Size size = getContentSize();
    const Rect tex = m_sprite->getTextureRect();
    const Rect local(lo.x * size.width, lo.y * size.height, share.x * size.width, share.y * size.height);
    // Texture rows run from the top, node space from the bottom.
    const Rect part(tex.origin.x + lo.x * tex.size.width, tex.origin.y + (1.f - lo.y - share.y) * tex.size.height,
                    share.x * tex.size.width, share.y * tex.size.height);
    renderer.drawQuad(m_sprite->getTexture(), part, local, nodeToWorld, color, m_sprite->isFlippedX(),
                      m_sprite->isFlippedY());
}

void ProgressTimer::drawRadial(Renderer& renderer, const AffineTransform& nodeToWorld, const Color4B& color) {
    const Texture2D* texture = m_sprite->getTexture();
    const Size size = getContentSize();
    const Rect tex = m_sprite->getTextureRect();
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    auto vertex = [&](Vec2 unit) {
        // Unit-square point → node space and normalised texture coordinates (v from the top).
        const float u = (tex.origin.x + unit.x * tex.size.width) / texW;
        const float v = (tex.origin.y + (1.f - unit.y) * tex.size.height) / texH;
        return Renderer::Vertex{{unit.x * size.width, unit.y * size.height}, {u, v}};
    };
    // The swept part of the unit square: centre, the start ray's exit, the corners passed, the end ray's exit.
    const float sweep = kTwoPi * m_percentage / 100.f;
    const Vec2 c = m_midpoint;
    std::array<Renderer::Vertex, 8> vertices{};
    std::size_t count = 0;
    vertices[count++] = vertex(c);
    vertices[count++] = vertex(exitPoint(c, 0.f));
    std::array<std::pair<float, Vec2>, 4> corners{};
    const Vec2 unitCorners[4] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
    for (int i = 0; i < 4; ++i) {
        Vec2 d = unitCorners[i] - c;
        if (m_reverseDirection) d.x = -d.x; // mirror, so one clockwise walk serves both directions
        corners[i] = {clockwiseFromUp(d), unitCorners[i]};
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [angle, corner] : corners) {
        if (angle > 0.f && angle < sweep && corner != c) vertices[count++] = vertex(corner);
    }
    // A counter-clockwise sweep of θ ends where a clockwise one of 2π − θ does.
    vertices[count++] = vertex(exitPoint(c, m_reverseDirection ? kTwoPi - sweep : sweep));
    std::array<uint16_t, 3 * 6> indices{};
    std::size_t n = 0;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        indices[n++] = 0;
        indices[n++] = static_cast<uint16_t>(i);
        indices[n++] = static_cast<uint16_t>(i + 1);
    }
    renderer.drawTriangles(texture, std::span(vertices.data(), count), std::span(indices.data(), n), nodeToWorld,
                           color);
}

} // namespace engine
