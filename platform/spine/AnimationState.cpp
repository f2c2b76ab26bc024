/*
 * Plays, queues and crossfades animations on tracks. Each track slot holds its current entry;
 * m_next chains the entries waiting behind it, and m_mixingFrom chains the older ones still fading
 * out. A frame calls update, which advances times and promotes queued entries, then apply, which
 * poses the skeleton and records the time shown in m_trackLast. The next update reads that record
 * to decide on promotion and expiry. Callbacks are queued along the way and run by drain once the
 * tracks are consistent again.
 */
#include "AnimationState.h"

#include "Animation.h"
#include "Log.h"
#include "Skeleton.h"
#include "SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

/// Just below `time`, so that a key at exactly `time` counts as passed.
float justBefore(float time) { return std::nextafter(time, -std::numeric_limits<float>::infinity()); }

} // namespace

AnimationState::AnimationState(std::shared_ptr<AnimationStateData> data) : m_data(std::move(data)) {}

AnimationState::~AnimationState() {
    // Break the ownership cycles of queued and mixing entries explicitly; no callbacks run here.
    for (auto& entry : m_tracks) {
        // The next entry is moved out before the current one is released, so the queue comes apart
        // one entry at a time instead of through nested destructors.
        for (auto e = entry; e;) {
            auto next = std::move(e->m_next);
            e->m_mixingFrom.reset();
            e = std::move(next);
        }
    }
}

const Animation& AnimationState::getEmptyAnimation() {
    // One shared instance that lives until the program ends, so entries can hold a plain pointer
    // to it.
    static const Animation empty("<empty>", {}, 0.f);
    return empty;
}

// Must pass before the index is cast to size_t and used to resize m_tracks: a negative number
// would turn into a huge one, and the limit caps the vector at kMaxTracks slots.
bool AnimationState::validTrack(int track, const char* what) {
    if (track >= 0 && track < kMaxTracks) return true;
    engine::logWarning(std::string("SPINE: ") + what + ": track out of range: " + std::to_string(track));
    return false;
}

// The entry keeps a plain pointer to the animation, which must therefore outlive it. Without a
// previous animation there is nothing to fade from, so the mix duration is 0.
std::shared_ptr<TrackEntry> AnimationState::newEntry(int track, const Animation* animation, bool loop,
                                                     const Animation* previous) const {
    std::shared_ptr<TrackEntry> entry(new TrackEntry());
    entry->m_animation = animation;
    entry->m_trackIndex = track;
    entry->m_loop = loop;
    entry->m_animationEnd = animation->getDuration();
    entry->m_mixDuration = previous ? m_data->getMix(previous, animation) : 0.f;
    return entry;
}

// ---- Setting and queueing -------------------------------------------------------------------------

TrackEntry* AnimationState::setAnimation(int track, const std::string& animationName, bool loop) {
    const Animation* animation = m_data->getSkeletonData().findAnimation(animationName);
    if (!animation) {
        engine::logWarning("SPINE: animation not found: " + animationName);
        return nullptr;
    }
    return setAnimation(track, animation, loop);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || !validTrack(track, "setAnimation")) return nullptr;
    auto index = static_cast<std::size_t>(track);
    if (m_tracks.size() <= index) m_tracks.resize(index + 1);
    bool interrupt = true;
    std::shared_ptr<TrackEntry> current = m_tracks[index];
    if (current) {
        disposeNext(*current);
        if (current->m_trackLast < 0.f) {
            // Never shown: drop it outright and mix from whatever it was mixing from.
            m_tracks[index] = std::move(current->m_mixingFrom);
            current->m_replaced = true;
            queue(Kind::Interrupt, current);
            queueEnd(current);
            // Now the entry the dropped one was mixing from, or null. If walk was shown, run was
            // set and jump follows before any apply, jump mixes from walk, with the walk-to-jump
            // duration. Walk was already told of its interruption when run replaced it, hence no
            // second one.
            current = m_tracks[index];
            interrupt = false;
        }
    }
    auto entry = newEntry(track, animation, loop, current ? current->m_animation : nullptr);
    setCurrent(index, entry, interrupt);
    // Outside a callback, the Start callback runs here, before the caller receives the entry, so
    // it reaches the state's listener but not one set on the returned pointer.
    drain();
    return entry.get();
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& animationName, bool loop, float delaySeconds) {
    const Animation* animation = m_data->getSkeletonData().findAnimation(animationName);
    if (!animation) {
        engine::logWarning("SPINE: animation not found: " + animationName);
        return nullptr;
    }
    return addAnimation(track, animation, loop, delaySeconds);
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop, float delaySeconds) {
    return queueEntry(track, animation, loop, delaySeconds, std::nullopt);
}

TrackEntry* AnimationState::queueEntry(int track, const Animation* animation, bool loop, float delay,
                                       std::optional<float> mixSeconds) {
    if (!animation || !validTrack(track, "addAnimation")) return nullptr;
    auto index = static_cast<std::size_t>(track);
    if (m_tracks.size() <= index) m_tracks.resize(index + 1);
    TrackEntry* last = m_tracks[index].get();
    while (last && last->m_next) last = last->m_next.get();

    auto entry = newEntry(track, animation, loop, last ? last->m_animation : nullptr);
    // Has to be set before the delay is worked out, because a relative delay subtracts this
    // duration.
    if (mixSeconds) entry->m_mixDuration = *mixSeconds;
    if (!last) {
        setCurrent(index, entry, true);
        drain();
    } else {
        last->m_next = entry;
        if (delay <= 0.f) {
            // Relative to the end of the last entry, in its track time: the end of the loop in
            // progress for a loop, its end (or now, if already past it) for a one-shot.
            float duration = last->m_animationEnd - last->m_animationStart;
            if (duration > 0.f) {
                // A loop of 2 s at track time 5 has finished floor(2.5) = 2 rounds, so the round
                // in progress ends at 2 × (1 + 2) = 6.
                if (last->m_loop) delay += duration * (1.f + std::floor(last->m_trackTime / duration));
                else delay += std::max(duration, last->m_trackTime);
            } else {
                delay += last->m_trackTime;
            }
            // Starting early by the mix duration lets the fade finish as the last entry ends: with
            // an end at 6 and a mix of 0.2, the new entry starts at 5.8.
            delay -= entry->m_mixDuration;
        }
    }
    // For an entry that became current at once, this is a countdown that update runs before the
    // entry moves or shows. For a queued one, it is the track time of its predecessor at which it
    // takes over.
    entry->m_delay = delay;
    return entry.get();
}

TrackEntry* AnimationState::setEmptyAnimation(int track, float mixSeconds) {
    TrackEntry* entry = setAnimation(track, &getEmptyAnimation(), false);
    if (entry) {
        // Replaces the duration looked up from the data. With the track end at the same value,
        // update frees the track once the fade has been applied and the outgoing entries are gone.
        entry->m_mixDuration = mixSeconds;
        entry->m_trackEnd = mixSeconds;
    }
    return entry;
}

TrackEntry* AnimationState::addEmptyAnimation(int track, float mixSeconds, float delaySeconds) {
    TrackEntry* entry = queueEntry(track, &getEmptyAnimation(), false, delaySeconds, mixSeconds);
    if (entry) entry->m_trackEnd = mixSeconds;
    return entry;
}

void AnimationState::setEmptyAnimations(float mixSeconds) {
    // With the flag raised, the drain inside each setEmptyAnimation returns at once, so no
    // callback can change the tracks during this loop. Restoring the old value, rather than false,
    // leaves the callbacks to the outer drain when this is called from one.
    bool wasDraining = std::exchange(m_draining, true);
    for (std::size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i]) setEmptyAnimation(static_cast<int>(i), mixSeconds);
    m_draining = wasDraining;
    drain();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= m_tracks.size() || !m_tracks[static_cast<std::size_t>(track)])
        return;
    // The slot is emptied before any callback runs, so a callback that sets this track again finds
    // it free.
    std::shared_ptr<TrackEntry> current = std::move(m_tracks[static_cast<std::size_t>(track)]);
    disposeNext(*current);
    // Ends the current entry and then each one still fading beneath it, newest first. The callback
    // queue shares ownership, so they live until their End and Dispose callbacks have run.
    for (auto entry = current; entry;) {
        entry->m_replaced = true;
        queueEnd(entry);
        entry = std::move(entry->m_mixingFrom);
    }
    drain();
}

void AnimationState::clearTracks() {
    bool wasDraining = std::exchange(m_draining, true);
    for (std::size_t i = 0; i < m_tracks.size(); ++i) clearTrack(static_cast<int>(i));
    // Emptied while callbacks are still held back, so a track set from one of them survives this
    // call.
    m_tracks.clear();
    m_draining = wasDraining;
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<std::size_t>(track)].get();
}

// Makes the entry current and turns the former one into its mixing source. The former entry still
// poses the skeleton until its fade is over, but m_replaced silences its Complete and Event
// callbacks, even those already queued.
void AnimationState::setCurrent(std::size_t track, std::shared_ptr<TrackEntry> entry, bool interrupt) {
    std::shared_ptr<TrackEntry> from = std::move(m_tracks[track]);
    if (from) {
        if (interrupt) queue(Kind::Interrupt, from);
        from->m_replaced = true;
        from->m_next.reset(); // it may be `entry` itself: no ownership cycle
        entry->m_mixingFrom = std::move(from);
        entry->m_mixTime = 0.f;
    }
    m_tracks[track] = entry;
    queue(Kind::Start, entry);
}

// Queued entries never started, so they get Dispose alone, without Interrupt or End.
void AnimationState::disposeNext(TrackEntry& entry) {
    for (auto next = std::move(entry.m_next); next;) {
        next->m_replaced = true;
        next->m_ended = true;
        queue(Kind::Dispose, next);
        next = std::move(next->m_next);
    }
}

// ---- Time -------------------------------------------------------------------------------------------

void AnimationState::update(float deltaSeconds) {
    const float delta = deltaSeconds * m_timeScale;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        // A copy, not a reference: the slot may be reassigned or emptied below while the entry is
        // still needed.
        std::shared_ptr<TrackEntry> current = m_tracks[i];
        if (!current) continue;
        float currentDelta = delta * current->m_timeScale;
        if (current->m_delay > 0.f) {
            current->m_delay -= currentDelta;
            if (current->m_delay > 0.f) continue;
            // Only the time left after the delay counts: a delay of 0.1 and a step of 0.25 move
            // the entry by 0.15.
            currentDelta = -current->m_delay;
            current->m_delay = 0.f;
        }

        if (std::shared_ptr<TrackEntry> next = current->m_next) {
            // The queued entry starts once the time last applied to the current one reaches its delay;
            // it takes over the overshoot, so chained entries keep exact time.
            float overshoot = current->m_trackLast - next->m_delay;
            if (overshoot >= 0.f) {
                next->m_delay = 0.f;
                // Dividing by the current entry's time scale turns the overshoot from track time
                // into state time. With last applied time 1.1, delay 1.0, scale 2 and a step of
                // 0.05, the next entry, at scale 1, gets 0.1 / 2 + 0.05 = 0.1. The zero check
                // avoids dividing by a frozen entry's scale.
                next->m_trackTime +=
                    current->m_timeScale == 0.f ? 0.f : (overshoot / current->m_timeScale + delta) * next->m_timeScale;
                current->m_trackTime += currentDelta;
                setCurrent(i, next, true);
                // The continue below skips updateMixingFrom, so the fade clocks down the chain are
                // advanced here.
                for (TrackEntry* e = next.get(); e->m_mixingFrom; e = e->m_mixingFrom.get()) e->m_mixTime += delta;
                continue;
            }
        } else if (current->m_trackLast >= current->m_trackEnd && !current->m_mixingFrom) {
            // An empty entry that has finished its mix: the track is done.
            m_tracks[i].reset();
            current->m_replaced = true;
            queueEnd(current);
            continue;
        }
        if (current->m_mixingFrom) updateMixingFrom(*current, delta);
        current->m_trackTime += currentDelta;
    }
    drain();
}

// Handles the oldest entries first, unlinking those that are finished, and returns true when
// nothing is left mixing into `to`.
bool AnimationState::updateMixingFrom(TrackEntry& to, float delta) {
    std::shared_ptr<TrackEntry> from = to.m_mixingFrom;
    if (!from) return true;
    bool innerFinished = updateMixingFrom(*from, delta);
    if (from->m_mixedOut) {
        // Applied once at zero weight: nothing of it remains in the pose, so let it go.
        to.m_mixingFrom = std::move(from->m_mixingFrom);
        queueEnd(from);
        return innerFinished;
    }
    from->m_trackTime += delta * from->m_timeScale;
    // The fade runs on the state's time. An entry's own time scale changes how fast it plays, not
    // how long it fades.
    to.m_mixTime += delta;
    return false;
}

// ---- Applying ---------------------------------------------------------------------------------------

bool AnimationState::apply(Skeleton& skeleton) {
    bool applied = false;
    m_layout = PropertyLayout::of(skeleton.getData());
    // Starts from zero on each apply: the marks only order the layers within one pass.
    m_keyed.assign(static_cast<std::size_t>(m_layout.size()), 0);
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        // A reference is enough here, since callbacks wait for the drain after the loop and
        // nothing can resize m_tracks before it.
        const std::shared_ptr<TrackEntry>& current = m_tracks[i];
        if (!current || current->m_delay > 0.f) continue;
        // The outgoing chain is posed first, so the current entry blends over what it leaves.
        float mix = current->m_mixingFrom ? applyMixingFrom(*current, skeleton) : 1.f;
        float animationTime = current->getAnimationTime();
        applyTimelines(*current, skeleton, animationTime, current->m_alpha * mix, false);
        // Must come before the two assignments below: it finds the keys passed by comparing the
        // old m_trackLast with the new track time.
        queueEvents(current, animationTime);
        current->m_animationLast = animationTime;
        current->m_trackLast = current->m_trackTime;
        applied = true;
    }
    // Done before drain, so callbacks that read bone positions get this frame's pose.
    skeleton.updateWorldTransform();
    drain();
    return applied;
}

void AnimationState::applyTimelines(TrackEntry& entry, Skeleton& skeleton, float time, float alpha, bool mixingOut) {
    const Animation& animation = *entry.m_animation;
    // A property nobody set earlier in this apply blends from the setup pose, so the first layer to
    // key it sets it outright and an entry mixing out returns it to the setup pose; later layers
    // blend over what the earlier ones left.
    animation.getBoneTimelines().apply(skeleton, time, alpha, MixBase::Setup, m_layout, &m_keyed, &entry.m_keyHints);
    for (const Timeline* timeline : animation.getOtherTimelines()) {
        int id = timeline->getPropertyId(m_layout);
        if (id < 0 || id >= static_cast<int>(m_keyed.size())) continue;
        uint8_t& keyed = m_keyed[static_cast<std::size_t>(id)];
        const MixBase base = keyed ? MixBase::Current : MixBase::Setup;
        // Marked whatever the alpha, so an outgoing entry at zero weight still claims the property
        // and the entry above blends over its result.
        keyed = 1;
        timeline->apply(skeleton, time, alpha, base, mixingOut);
    }
}

float AnimationState::applyMixingFrom(TrackEntry& to, Skeleton& skeleton) {
    TrackEntry& from = *to.m_mixingFrom;
    if (from.m_mixingFrom) applyMixingFrom(from, skeleton);
    // With 0.05 s of a 0.2 s mix gone, mix is 0.25: the outgoing entry is applied at 0.75 of its
    // alpha and the incoming one at 0.25. A zero duration gives 1 at once, yet the outgoing entry
    // is still applied one time, at zero weight.
    float mix = to.m_mixDuration <= 0.f ? 1.f : std::min(1.f, to.m_mixTime / to.m_mixDuration);
    float animationTime = from.getAnimationTime();
    applyTimelines(from, skeleton, animationTime, from.m_alpha * (1.f - mix), true);
    // No queueEvents call here: an entry fires no events or completions while it fades out.
    from.m_animationLast = animationTime;
    from.m_trackLast = from.m_trackTime;
    // Set only after the zero-weight pass above, which lets the next update unlink the entry.
    if (mix >= 1.f) from.m_mixedOut = true;
    return mix;
}

void AnimationState::queueEvents(const std::shared_ptr<TrackEntry>& entry, float animationTime) {
    TrackEntry& e = *entry;
    const Animation& animation = *e.m_animation;
    const float start = e.m_animationStart, end = e.m_animationEnd, duration = end - start;
    const float trackLast = e.m_trackLast, trackTime = e.m_trackTime;
    if (trackTime <= trackLast) return; // frozen (time scale 0) or not advanced: nothing passes

    m_events.clear();
    bool complete;
    if (e.m_loop && duration > 0.f) {
        // Example with a start of 0 and a duration of 2: going from track time 1.9 to 2.1 raises
        // the loop count from 0 to 1, so keys in (1.9, 2] are queued, then Complete, then the keys
        // from the start up to animationTime.
        float lastLoops = trackLast < 0.f ? 0.f : std::floor(trackLast / duration);
        complete = std::floor(trackTime / duration) > lastLoops;
        float lastTime = trackLast < 0.f ? justBefore(start) : start + std::fmod(trackLast, duration);
        if (complete) {
            // Keys up to the loop's end, the completion, then keys of the new loop.
            animation.collectEvents(lastTime, end, m_events);
            for (const Event& event : m_events) queue(Kind::Event, entry, &event);
            queue(Kind::Complete, entry);
            // The queue holds copies, so the scratch list can be reused; left uncleared, the first
            // batch would be queued twice.
            m_events.clear();
            animation.collectEvents(justBefore(start), animationTime, m_events);
        } else {
            animation.collectEvents(lastTime, animationTime, m_events);
        }
        for (const Event& event : m_events) queue(Kind::Event, entry, &event);
        return;
    }
    // Clamped to the duration, so that a one-shot holding its last frame does not collect the keys
    // at its end again: with a duration of 1 and m_trackLast at 1.3, lastTime stays at the end.
    float lastTime = trackLast < 0.f ? justBefore(start) : start + std::min(trackLast, std::max(duration, 0.f));
    animation.collectEvents(lastTime, animationTime, m_events);
    for (const Event& event : m_events) queue(Kind::Event, entry, &event);
    // A zero-length loop completes at every step; a one-shot once, when it reaches its end.
    complete = e.m_loop || (trackTime >= duration && trackLast < duration);
    // A zero-length one-shot also completes, on its first apply, because m_trackLast is still
    // negative then.
    if (complete) queue(Kind::Complete, entry);
}

// ---- Callbacks --------------------------------------------------------------------------------------

void AnimationState::queue(Kind kind, const std::shared_ptr<TrackEntry>& entry, const Event* event) {
    m_queue.push_back({kind, entry, event ? *event : Event{}});
}

void AnimationState::queueEnd(const std::shared_ptr<TrackEntry>& entry) {
    // Set at once, while the callbacks may run later. End has to be queued before Dispose, which
    // clears the entry's listeners.
    entry->m_ended = true;
    queue(Kind::End, entry);
    queue(Kind::Dispose, entry);
}

void AnimationState::drain() {
    // Callbacks may set, queue or clear tracks, which queues more callbacks: those join this loop
    // instead of starting a nested one, so every callback runs once and in order.
    if (m_draining) return;
    m_draining = true;
    // Indexed, with each item moved out, because a callback may append to m_queue and reallocate
    // it. The moved item also keeps its entry alive until its callbacks return.
    for (std::size_t i = 0; i < m_queue.size(); ++i) {
        Queued item = std::move(m_queue[i]);
        TrackEntry& entry = *item.entry;
        // Copies: a callback may replace itself, which must not destroy the function running.
        auto run = [&entry](const Callback& own, const Callback& state) {
            if (Callback f = own) f(entry);
            if (Callback f = state) f(entry);
        };
        switch (item.kind) {
        case Kind::Start: run(entry.m_onStart, m_onStart); break;
        case Kind::Interrupt: run(entry.m_onInterrupt, m_onInterrupt); break;
        case Kind::End: run(entry.m_onEnd, m_onEnd); break;
        case Kind::Complete:
            // Tested when the callback is due, not when it was queued: if an earlier callback in
            // this same drain replaces the entry, its remaining completions and events are
            // dropped.
            if (!entry.m_replaced) run(entry.m_onComplete, m_onComplete);
            break;
        case Kind::Event:
            if (!entry.m_replaced) {
                if (EventCallback f = entry.m_onEvent) f(entry, item.event);
                if (EventCallback f = m_onEvent) f(entry, item.event);
            }
            break;
        case Kind::Dispose:
            run(entry.m_onDispose, m_onDispose);
            // Releases whatever the listeners captured, even if something else still holds the
            // entry.
            entry.clearListeners();
            break;
        }
    }
    m_queue.clear();
    m_draining = false;
}

} // namespace spine
