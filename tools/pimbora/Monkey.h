#pragma once

#include <cstdint>
#include <random>

class Host;

/// Random device input drawn from a seed, for soak runs: taps, drags, two-finger touches, Back
/// presses, and trips to the background and back through the host's life-cycle calls. Events come
/// one after another with random pauses; a gesture spans several frames (down, moves, up), and no
/// touch is sent while the application is in the background. The same seed and window give the
/// same events, frame for frame.
/// Usage: `Monkey monkey(seed, 1000, 1280, 720); while (!monkey.done()) { monkey.beforeFrame(host); host.step(); }`
class Monkey {
public:
    enum class Kind { Tap, Drag, TwoFingers, Back, Background };

    Monkey(unsigned seed, int events, float width, float height);

    /// Queues this frame's part of the current event through the host; call once before each frame.
    void beforeFrame(Host& host);
    /// Drops what is left of the event under way (the game it played on is gone); the pause after it stays.
    void abandonEvent() { m_framesLeft = 0; }
    /// True once every event was sent and finished (touches up, back in the foreground).
    [[nodiscard]] bool done() const { return m_started >= m_events && m_framesLeft == 0 && m_pause == 0; }
    [[nodiscard]] int eventsStarted() const { return m_started; }
    [[nodiscard]] int count(Kind kind) const { return m_counts[static_cast<int>(kind)]; }

private:
    struct Point {
        float x = 0.f;
        float y = 0.f;
    };

    std::uint32_t below(std::uint32_t n);       ///< 0 .. n-1
    Point anywhere();
    void start(Host& host);
    void continueEvent(Host& host);
    [[nodiscard]] Point along(const Point& from, const Point& to) const;

    std::mt19937 m_random;
    int m_events;
    float m_width;
    float m_height;
    int m_started = 0;
    int m_counts[5] = {};

    Kind m_kind = Kind::Tap;
    int m_framesLeft = 0;    // frames until the current event ends (0: none under way)
    int m_length = 0;        // frames the current event spans
    int m_pause = 0;         // frames to wait before the next event
    Point m_from[2], m_to[2];
};
