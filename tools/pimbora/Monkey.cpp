#include "Monkey.h"

#include "Host.h"

// NOTE: the draws use the generator's raw output (fully specified by the standard), not the
// library's distributions, so a seed gives the same events with any standard library.

Monkey::Monkey(unsigned seed, int events, float width, float height)
    : m_random(seed ^ 0x6d6f6e6bU), m_events(events < 0 ? 0 : events), m_width(width), m_height(height) {}

std::uint32_t Monkey::below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(m_random() % n); }

Monkey::Point Monkey::anywhere() {
    // Whole pixels inside the window.
    return {static_cast<float>(below(static_cast<std::uint32_t>(m_width))),
            static_cast<float>(below(static_cast<std::uint32_t>(m_height)))};
}

Monkey::Point Monkey::along(const Point& from, const Point& to) const {
    // Called after the frame count went down: the first move is 1/length of the way, the release at the end.
    const float t = m_length > 0 ? static_cast<float>(m_length - m_framesLeft) / static_cast<float>(m_length) : 1.f;
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

void Monkey::beforeFrame(Host& host) {
    if (m_framesLeft > 0) {
        continueEvent(host);
        return;
    }
    if (m_pause > 0) {
        --m_pause;
        return;
    }
    if (m_started < m_events) start(host);
}

void Monkey::start(Host& host) {
    // Weights out of 100: taps 40, drags 25, two fingers 15, Back 12, background 8.
    const std::uint32_t roll = below(100);
    m_kind = roll < 40 ? Kind::Tap : roll < 65 ? Kind::Drag : roll < 80 ? Kind::TwoFingers : roll < 92 ? Kind::Back : Kind::Background;
    ++m_started;
    ++m_counts[static_cast<int>(m_kind)];
    m_pause = static_cast<int>(below(8));
    switch (m_kind) {
    case Kind::Tap:
        m_from[0] = m_to[0] = anywhere();
        m_length = 1 + static_cast<int>(below(6));
        host.touchDown(0, m_from[0].x, m_from[0].y);
        break;
    case Kind::Drag:
        m_from[0] = anywhere();
        m_to[0] = anywhere();
        m_length = 2 + static_cast<int>(below(15));
        host.touchDown(0, m_from[0].x, m_from[0].y);
        break;
    case Kind::TwoFingers:
        for (int finger = 0; finger < 2; ++finger) {
            m_from[finger] = anywhere();
            m_to[finger] = anywhere();
            host.touchDown(finger, m_from[finger].x, m_from[finger].y);
        }
        m_length = 2 + static_cast<int>(below(15));
        break;
    case Kind::Back:
        host.pressBack();
        m_length = 0;
        break;
    case Kind::Background:
        host.enterBackground();
        m_length = 1 + static_cast<int>(below(30));
        break;
    }
    m_framesLeft = m_length;
}

void Monkey::continueEvent(Host& host) {
    --m_framesLeft;
    const bool last = m_framesLeft == 0;
    switch (m_kind) {
    case Kind::Tap:
        if (last) host.touchUp(0, m_to[0].x, m_to[0].y);
        break;
    case Kind::Drag:
    case Kind::TwoFingers: {
        const int fingers = m_kind == Kind::Drag ? 1 : 2;
        for (int finger = 0; finger < fingers; ++finger) {
            const Point p = along(m_from[finger], m_to[finger]);
            if (last) {
                host.touchUp(finger, p.x, p.y);
            } else {
                host.touchMove(finger, p.x, p.y);
            }
        }
        break;
    }
    case Kind::Back:
        break;
    case Kind::Background:
        if (last) host.enterForeground();
        break;
    }
}
