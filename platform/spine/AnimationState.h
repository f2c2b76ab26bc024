#pragma once

#include "AnimationStateData.h"
#include "Event.h"
#include "Timeline.h"
#include "TrackEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spine {

class Animation;
class Skeleton;

/// Plays animations on numbered tracks (sparse; higher tracks are applied over lower ones).
/// - setAnimation replaces a track's entry (mixing from it when a mix duration applies) and drops
///   its queue; addAnimation queues behind the last entry: behind a one-shot it starts at its end
///   (at once behind one already complete), behind a loop at the end of the loop in progress.
/// - A one-shot holds its last frame; completion fires once for it and at every loop end of a loop;
///   a replaced or cleared entry fires no more completions or events.
/// - An empty animation with a mix returns the track to the setup pose; clearing a track freezes it.
/// - Callbacks run after the pose is applied (entry's first, then the state's); inside them, any
///   track may be set, queued or cleared.
/// Usage: `state.setAnimation(0, "walk", true); state.update(dt); state.apply(skeleton);`
class AnimationState {
public:
    using Callback = TrackEntry::Callback;
    using EventCallback = TrackEntry::EventCallback;
    static constexpr int kMaxTracks = 1000;

    explicit AnimationState(std::shared_ptr<AnimationStateData> data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    ~AnimationState();

    /// Advances every track by `deltaSeconds` × the state's time scale × each entry's.
    void update(float deltaSeconds);
    /// Poses the skeleton, updates its world transforms, then runs the callbacks due. False when no
    /// track was applied.
    bool apply(Skeleton& skeleton);

    /// Null, with a warning, when the animation is missing or the track out of range.
    TrackEntry* setAnimation(int track, const std::string& animationName, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    /// `delaySeconds` ≤ 0: start when the last queued entry ends (at the end of its current loop for
    /// a loop), minus the mix duration, plus the delay. > 0: that long after the last entry starts.
    TrackEntry* addAnimation(int track, const std::string& animationName, bool loop, float delaySeconds);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delaySeconds);
    TrackEntry* setEmptyAnimation(int track, float mixSeconds);
    TrackEntry* addEmptyAnimation(int track, float mixSeconds, float delaySeconds);
    void setEmptyAnimations(float mixSeconds);
    /// Ends the track's entries; the pose stays as it was last applied.
    void clearTrack(int track);
    void clearTracks();

    [[nodiscard]] TrackEntry* getCurrent(int track) const;
    [[nodiscard]] float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    [[nodiscard]] AnimationStateData& getData() const { return *m_data; }

    // Callbacks for every entry of every track, run after the entry's own.
    void setStartListener(Callback callback) { m_onStart = std::move(callback); }
    void setInterruptListener(Callback callback) { m_onInterrupt = std::move(callback); }
    void setEndListener(Callback callback) { m_onEnd = std::move(callback); }
    void setCompleteListener(Callback callback) { m_onComplete = std::move(callback); }
    void setDisposeListener(Callback callback) { m_onDispose = std::move(callback); }
    void setEventListener(EventCallback callback) { m_onEvent = std::move(callback); }

    /// The animation of empty entries: no timelines, no duration.
    [[nodiscard]] static const Animation& getEmptyAnimation();

private:
    enum class Kind { Start, Interrupt, End, Complete, Dispose, Event };
    struct Queued {
        Kind kind;
        std::shared_ptr<TrackEntry> entry; ///< keeps the entry alive while its callbacks run
        Event event;
    };

    [[nodiscard]] bool validTrack(int track, const char* what);
    [[nodiscard]] std::shared_ptr<TrackEntry> newEntry(int track, const Animation* animation, bool loop,
                                                       const Animation* previous) const;
    TrackEntry* queueEntry(int track, const Animation* animation, bool loop, float delaySeconds,
                           std::optional<float> mixSeconds);
    void setCurrent(std::size_t track, std::shared_ptr<TrackEntry> entry, bool interrupt);
    bool updateMixingFrom(TrackEntry& to, float delta);
    float applyMixingFrom(TrackEntry& to, Skeleton& skeleton);
    void applyTimelines(TrackEntry& entry, Skeleton& skeleton, float time, float alpha, bool mixingOut);
    void queueEvents(const std::shared_ptr<TrackEntry>& entry, float animationTime);
    void queue(Kind kind, const std::shared_ptr<TrackEntry>& entry, const Event* event = nullptr);
    void queueEnd(const std::shared_ptr<TrackEntry>& entry);
    void disposeNext(TrackEntry& entry);
    void drain();

    std::shared_ptr<AnimationStateData> m_data;
    std::vector<std::shared_ptr<TrackEntry>> m_tracks;
    std::vector<Queued> m_queue;
    std::vector<Event> m_events;      ///< scratch for one entry's events, reused
    std::vector<uint8_t> m_keyed;     ///< per property id: already set during this apply (1) or not (0)
    PropertyLayout m_layout;
    bool m_draining = false;
    float m_timeScale = 1.f;
    Callback m_onStart, m_onInterrupt, m_onEnd, m_onComplete, m_onDispose;
    EventCallback m_onEvent;
};

} // namespace spine
