/*
 * Turns an entry's running track time into a position within its animation's range, and drops its
 * six callbacks together.
 */
#include "TrackEntry.h"

#include "Animation.h"
#include "AnimationState.h"

#include <algorithm>
#include <cmath>

namespace spine {

bool TrackEntry::isEmptyAnimation() const {
    return m_animation == &AnimationState::getEmptyAnimation();
}

float TrackEntry::getAnimationTime() const {
    float duration = m_animationEnd - m_animationStart;
    if (m_loop && duration > 0.f) return m_animationStart + std::fmod(m_trackTime, duration);
    // std::clamp needs its upper bound no lower than zero, so an inverted range counts as empty
    // and gives the start.
    return m_animationStart + std::clamp(m_trackTime, 0.f, std::max(duration, 0.f));
}

void TrackEntry::clearListeners() {
    m_onStart = nullptr;
    m_onInterrupt = nullptr;
    m_onEnd = nullptr;
    m_onComplete = nullptr;
    m_onDispose = nullptr;
    m_onEvent = nullptr;
}

} // namespace spine
