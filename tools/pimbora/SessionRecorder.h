#pragma once

#include "RunChecksum.h"

#include <cstddef>

namespace engine {
class Image;
}

/// Feeds a run's checksum while it lives: every notification posted (through the notification
/// centre's post tap) and, after each frame, the sounds the audio engine started during it and the
/// frame's picture when the frame is sampled. Main thread; one at a time, made after the host (whose
/// engine reset removes the tap), so a run of several launches has one per launch, feeding one checksum.
class SessionRecorder {
public:
    explicit SessionRecorder(RunChecksum& checksum);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// True when frame `frame` (0-based) is to be drawn into the checksum; the last frame always is.
    [[nodiscard]] static bool wantsPicture(long frame, bool last) { return last || RunChecksum::isSampledFrame(frame); }
    /// After frame `frame` ran: the sounds it started, then `picture` when given.
    void afterFrame(long frame, const engine::Image* picture);

    [[nodiscard]] const RunChecksum& checksum() const { return m_checksum; }

private:
    RunChecksum& m_checksum;
    std::size_t m_soundsSeen = 0;
};
