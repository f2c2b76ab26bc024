#pragma once

#include "Event.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace spine {

class Animation;

/// One animation played on one track of an AnimationState, with its timing and callbacks.
/// Owned by the state: a pointer to it stays valid until its end callback has run (an entry that
/// never started, dropped from a queue, ends without one); after that, never use it.
/// Times are in seconds. The track time runs from the start; the animation time is the track time
/// wrapped to the animation (looping) or held at its end (one-shot).
class TrackEntry {
public:
    using Callback = std::function<void(TrackEntry&)>;
    using EventCallback = std::function<void(TrackEntry&, const Event&)>;

    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    [[nodiscard]] const Animation& getAnimation() const { return *m_animation; }
    [[nodiscard]] bool isEmptyAnimation() const;
    [[nodiscard]] int getTrackIndex() const { return m_trackIndex; }

    [[nodiscard]] bool getLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    /// Seconds (of the state's time) to wait before starting, for an entry not yet playing.
    [[nodiscard]] float getDelay() const { return m_delay; }
    void setDelay(float seconds) { m_delay = seconds; }
    [[nodiscard]] float getTrackTime() const { return m_trackTime; }
    void setTrackTime(float seconds) { m_trackTime = seconds; }
    /// The track time at which the track is cleared; never for ordinary entries.
    [[nodiscard]] float getTrackEnd() const { return m_trackEnd; }
    void setTrackEnd(float seconds) { m_trackEnd = seconds; }
    [[nodiscard]] float getAnimationStart() const { return m_animationStart; }
    void setAnimationStart(float seconds) { m_animationStart = seconds; }
    [[nodiscard]] float getAnimationEnd() const { return m_animationEnd; }
    void setAnimationEnd(float seconds) { m_animationEnd = seconds; }
    /// The animation time applied last; -1 before the first apply.
    [[nodiscard]] float getAnimationLast() const { return m_animationLast; }
    /// The animation time for the current track time.
    [[nodiscard]] float getAnimationTime() const;
    /// True once a one-shot has reached its end, or a loop its first end.
    [[nodiscard]] bool isComplete() const { return m_trackTime >= m_animationEnd - m_animationStart; }

    /// Multiplies the state's time scale for this entry; 0 freezes it (still applied, never completing).
    [[nodiscard]] float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    [[nodiscard]] float getAlpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }
    [[nodiscard]] float getMixTime() const { return m_mixTime; }
    [[nodiscard]] float getMixDuration() const { return m_mixDuration; }
    void setMixDuration(float seconds) { m_mixDuration = seconds; }

    [[nodiscard]] TrackEntry* getNext() const { return m_next.get(); }
    [[nodiscard]] TrackEntry* getMixingFrom() const { return m_mixingFrom.get(); }

    // Callbacks of this entry, run before the state's own. Setting one replaces the previous; an
    // empty function removes it (the way to stop a looping entry's completions).
    void setStartListener(Callback callback) { m_onStart = std::move(callback); }
    void setInterruptListener(Callback callback) { m_onInterrupt = std::move(callback); }
    void setEndListener(Callback callback) { m_onEnd = std::move(callback); }
    void setCompleteListener(Callback callback) { m_onComplete = std::move(callback); }
    void setDisposeListener(Callback callback) { m_onDispose = std::move(callback); }
    void setEventListener(EventCallback callback) { m_onEvent = std::move(callback); }
    void clearListeners();

private:
    friend class AnimationState;
    TrackEntry() = default;

    const Animation* m_animation = nullptr;
    int m_trackIndex = 0;
    bool m_loop = false;
    float m_delay = 0.f;
    float m_trackTime = 0.f;
    float m_trackLast = -1.f;          ///< track time at the last apply; -1 before the first
    float m_trackEnd = std::numeric_limits<float>::max();
    float m_animationStart = 0.f, m_animationEnd = 0.f, m_animationLast = -1.f;
    float m_timeScale = 1.f;
    float m_alpha = 1.f;
    float m_mixTime = 0.f, m_mixDuration = 0.f;
    bool m_mixedOut = false;           ///< applied at the end of its mix-out: drop it at the next update
    bool m_replaced = false;           ///< replaced or cleared: no more completions or events
    bool m_ended = false;
    std::shared_ptr<TrackEntry> m_next;
    std::shared_ptr<TrackEntry> m_mixingFrom;
    std::vector<uint32_t> m_keyHints;  ///< the key of each packed bone timeline found at the last apply

    Callback m_onStart, m_onInterrupt, m_onEnd, m_onComplete, m_onDispose;
    EventCallback m_onEvent;
};

} // namespace spine
