#include "ActionEase.h"

#include "Log.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace easing {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

bool atEnd(float t) { return t <= 0.f || t >= 1.f; }
float end(float t) { return t <= 0.f ? 0.f : 1.f; }

// The sine eases' trigonometry, for angles within [0, pi] only (what eased progress in (0, 1) gives).
// Evaluated in double from an odd Taylor series exact to 1e-13 on [-pi/2, pi/2], then rounded to float:
// the correctly rounded float, which is std::cos's and std::sin's but for the last bit of about one
// value in a hundred (the library is within one unit, not always correctly rounded), at a fraction of
// their cost (no range reduction, no call).
constexpr double kHalfPiHigh = 1.57079632679489655800e+00; // pi/2 = high + low, to twice double precision
constexpr double kHalfPiLow = 6.12323399573676603587e-17;

inline double sinSeries(double y) {
    // The coefficients 1/1!, -1/3!, ... 1/17! of y^(2k+1), summed by Estrin's scheme: pairs first,
    // then pairs of pairs, so the chain of dependent operations is four deep instead of nine.
    const double z = y * y, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double a0 = 1.0 - z * (1.0 / 6.0);
    const double a1 = 1.0 / 120.0 - z * (1.0 / 5040.0);
    const double a2 = 1.0 / 362880.0 - z * (1.0 / 39916800.0);
    const double a3 = 1.0 / 6227020800.0 - z * (1.0 / 1307674368000.0);
    const double p = (a0 + a1 * z2) + (a2 + a3 * z2) * z4 + (1.0 / 355687428096000.0) * z8;
    return y * p;
}

/// cos x for x in [0, pi]: cos x = -sin(x - pi/2).
inline float cosUpToPi(float x) {
    return static_cast<float>(-sinSeries((static_cast<double>(x) - kHalfPiHigh) - kHalfPiLow));
}

/// sin x for x in [0, pi/2].
inline float sinUpToHalfPi(float x) { return static_cast<float>(sinSeries(static_cast<double>(x))); }
} // namespace

float rateIn(float t, float rate) { return atEnd(t) ? end(t) : std::pow(t, rate); }

float rateOut(float t, float rate) { return atEnd(t) ? end(t) : std::pow(t, rate != 0.f ? 1.f / rate : 1.f); }

float rateInOut(float t, float rate) {
    if (atEnd(t)) return end(t);
    return t < 0.5f ? 0.5f * std::pow(2.f * t, rate) : 1.f - 0.5f * std::pow(2.f - 2.f * t, rate);
}

float sineIn(float t) { return atEnd(t) ? end(t) : 1.f - cosUpToPi(t * kPi / 2.f); }

float sineOut(float t) { return atEnd(t) ? end(t) : sinUpToHalfPi(t * kPi / 2.f); }

float sineInOut(float t) { return atEnd(t) ? end(t) : -0.5f * (cosUpToPi(kPi * t) - 1.f); }

float exponentialIn(float t) { return atEnd(t) ? end(t) : std::pow(2.f, 10.f * (t - 1.f)); }

float exponentialOut(float t) { return atEnd(t) ? end(t) : 1.f - std::pow(2.f, -10.f * t); }

float exponentialInOut(float t) {
    if (atEnd(t)) return end(t);
    return t < 0.5f ? 0.5f * std::pow(2.f, 10.f * (2.f * t - 1.f)) : 0.5f * (2.f - std::pow(2.f, -10.f * (2.f * t - 1.f)));
}

float elasticIn(float t, float period) {
    if (atEnd(t) || period <= 0.f) return end(t);
    const float s = period / 4.f;
    const float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - s) * 2.f * kPi / period);
}

float elasticOut(float t, float period) {
    if (atEnd(t) || period <= 0.f) return end(t);
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticInOut(float t, float period) {
    if (atEnd(t) || period <= 0.f) return end(t);
    const float s = period / 4.f;
    const float u = 2.f * t - 1.f;
    if (u < 0.f) return -0.5f * std::pow(2.f, 10.f * u) * std::sin((u - s) * 2.f * kPi / period);
    return std::pow(2.f, -10.f * u) * std::sin((u - s) * 2.f * kPi / period) * 0.5f + 1.f;
}

float backIn(float t) {
    if (atEnd(t)) return end(t);
    return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
}

float backOut(float t) {
    if (atEnd(t)) return end(t);
    const float u = t - 1.f;
    return u * u * ((kBackOvershoot + 1.f) * u + kBackOvershoot) + 1.f;
}

float backInOut(float t) {
    if (atEnd(t)) return end(t);
    float u = t * 2.f;
    if (u < 1.f) return 0.5f * u * u * ((kBackInOutOvershoot + 1.f) * u - kBackInOutOvershoot);
    u -= 2.f;
    return 0.5f * (u * u * ((kBackInOutOvershoot + 1.f) * u + kBackInOutOvershoot) + 2.f);
}

float bounceOut(float t) {
    if (atEnd(t)) return end(t);
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return atEnd(t) ? end(t) : 1.f - bounceOut(1.f - t); }

float bounceInOut(float t) {
    if (atEnd(t)) return end(t);
    return t < 0.5f ? 0.5f * (1.f - bounceOut(1.f - 2.f * t)) : 0.5f * bounceOut(2.f * t - 1.f) + 0.5f;
}

} // namespace easing

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        logWarning("ACTION: an ease was given no action");
        return false;
    }
    initWithDuration(action->getDuration());
    action->retain();
    m_inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { m_inner->update(ease(t)); }

// Reversing an eased action plays the reversed action with the mirrored curve.
ActionInterval* EaseIn::reverse() const { return reverseAs<EaseOut>(m_parameter); }
ActionInterval* EaseOut::reverse() const { return reverseAs<EaseIn>(m_parameter); }
ActionInterval* EaseInOut::reverse() const { return reverseAs<EaseInOut>(m_parameter); }
ActionInterval* EaseSineIn::reverse() const { return reverseAs<EaseSineOut>(); }
ActionInterval* EaseSineOut::reverse() const { return reverseAs<EaseSineIn>(); }
ActionInterval* EaseSineInOut::reverse() const { return reverseAs<EaseSineInOut>(); }
ActionInterval* EaseExponentialIn::reverse() const { return reverseAs<EaseExponentialOut>(); }
ActionInterval* EaseExponentialOut::reverse() const { return reverseAs<EaseExponentialIn>(); }
ActionInterval* EaseExponentialInOut::reverse() const { return reverseAs<EaseExponentialInOut>(); }
ActionInterval* EaseElasticIn::reverse() const { return reverseAs<EaseElasticOut>(m_parameter); }
ActionInterval* EaseElasticOut::reverse() const { return reverseAs<EaseElasticIn>(m_parameter); }
ActionInterval* EaseElasticInOut::reverse() const { return reverseAs<EaseElasticInOut>(m_parameter); }
ActionInterval* EaseBackIn::reverse() const { return reverseAs<EaseBackOut>(); }
ActionInterval* EaseBackOut::reverse() const { return reverseAs<EaseBackIn>(); }
ActionInterval* EaseBackInOut::reverse() const { return reverseAs<EaseBackInOut>(); }
ActionInterval* EaseBounceIn::reverse() const { return reverseAs<EaseBounceOut>(); }
ActionInterval* EaseBounceOut::reverse() const { return reverseAs<EaseBounceIn>(); }
ActionInterval* EaseBounceInOut::reverse() const { return reverseAs<EaseBounceInOut>(); }

} // namespace engine
