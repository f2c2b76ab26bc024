#include "Curves.h"

#include <algorithm>

namespace spine {

Curves::Curves(std::size_t frameCount)
    : m_types(frameCount, Type::Linear), m_controls(frameCount * 4, 0.f),
      m_samples(frameCount * (kSamples - 1) * 2, 0.f) {}

void Curves::setLinear(std::size_t frame) {
    if (frame < m_types.size()) m_types[frame] = Type::Linear;
}

void Curves::setStepped(std::size_t frame) {
    if (frame < m_types.size()) m_types[frame] = Type::Stepped;
}

void Curves::setBezier(std::size_t frame, float cx1, float cy1, float cx2, float cy2) {
    if (frame >= m_types.size()) return;
    // Keeping x inside 0..1 keeps x(t) monotonic, so each percent has one answer.
    cx1 = std::clamp(cx1, 0.f, 1.f);
    cx2 = std::clamp(cx2, 0.f, 1.f);
    m_types[frame] = Type::Bezier;
    float* c = &m_controls[frame * 4];
    c[0] = cx1; c[1] = cy1; c[2] = cx2; c[3] = cy2;
    float* s = &m_samples[frame * (kSamples - 1) * 2];
    for (int k = 1; k < kSamples; ++k) {
        float t = static_cast<float>(k) / kSamples, u = 1.f - t;
        float b1 = 3.f * u * u * t, b2 = 3.f * u * t * t, b3 = t * t * t;
        *s++ = b1 * cx1 + b2 * cx2 + b3;
        *s++ = b1 * cy1 + b2 * cy2 + b3;
    }
}

std::array<float, 4> Curves::getBezier(std::size_t frame) const {
    if (getType(frame) != Type::Bezier) return {};
    const float* c = &m_controls[frame * 4];
    return {c[0], c[1], c[2], c[3]};
}

float Curves::getPercent(std::size_t frame, float percent) const {
    switch (getType(frame)) {
    case Type::Linear: return percent;
    case Type::Stepped: return 0.f;
    case Type::Bezier: break;
    }
    const float* s = &m_samples[frame * (kSamples - 1) * 2];
    float prevX = 0.f, prevY = 0.f;
    for (int k = 0; k < kSamples - 1; ++k, s += 2) {
        if (s[0] >= percent) {
            float span = s[0] - prevX;
            return span > 0.f ? prevY + (s[1] - prevY) * (percent - prevX) / span : s[1];
        }
        prevX = s[0];
        prevY = s[1];
    }
    float span = 1.f - prevX;
    return span > 0.f ? prevY + (1.f - prevY) * (percent - prevX) / span : 1.f;
}

} // namespace spine
