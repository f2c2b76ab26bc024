/*
 * Bends the timing of an interval action without changing what it does. The wrapper keeps time for
 * the length of the inner action; on each update it passes its progress through a curve and hands
 * the result to the inner action's update. Each concrete class only picks a curve, a factory and
 * the class used for its reverse. Factories go through make, which initialises the wrapper before
 * anything can start it, because start, stop and update use the inner action without a null check.
 */
#pragma once

#include "ActionInterval.h"

namespace engine {

/// The easing curves: progress t in [0, 1] to eased progress, exactly 0 at 0 and 1 at 1.
namespace easing {
float rateIn(float t, float rate);                              ///< t^rate
// A rate of 0 is taken as 1, giving a straight line instead of a division by zero. With rate 2,
// progress 0.25 becomes 0.5, where rateIn gives 0.0625.
float rateOut(float t, float rate);                             ///< t^(1/rate)
// The halves meet at 0.5. With rate 2, progress 0.25 becomes 0.125 and 0.75 becomes 0.875.
float rateInOut(float t, float rate);                           ///< 0.5(2t)^r, then 1 − 0.5(2 − 2t)^r
// Quarter waves: halfway through, sineIn gives about 0.29 and sineOut about 0.71, while sineInOut
// gives 0.5.
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// Powers of two with exponent 10(t − 1), so halfway gives 2^-5 = 0.03125. The formula alone would
// start at 2^-10, not 0, so the ends are handled apart.
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
// Pulls back below 0 before moving on: halfway gives about -0.088, and backOut gives about 1.088.
// Inner actions must therefore cope with progress outside [0, 1].
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
// Four parabola pieces chosen by t, staying within [0, 1]: 0.5 falls in the second piece and gives
// 0.765625. The other two bounce curves are built from this one.
float bounceOut(float t);
float bounceInOut(float t);
} // namespace easing

/// Wraps an interval action (a delay too) and feeds it eased progress.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    // Takes over the action's duration as it is now and retains the action. Given null, it warns
    // and returns false, leaving m_inner null.
    bool initWithAction(ActionInterval* action);
    [[nodiscard]] ActionInterval* getInnerAction() const { return m_inner; }
    void startWithTarget(Node* target) override;
    // Stops the inner action first, then clears this wrapper's own target.
    void stop() override;
    // The inner action gets update and never step from here, so its own elapsed time does not
    // advance.
    void update(float t) override;

protected:
    ActionEase() = default;
    // The one thing a concrete ease must supply: the curve applied to the wrapper's progress.
    [[nodiscard]] virtual float ease(float t) const = 0;
    /// The inner action's reverse wrapped in `T` (with its parameter), or null.
    template <class T, class... Args>
    [[nodiscard]] T* reverseAs(Args... args) const {
        // A missing reverse is passed on as null, so no ease is wrapped around nothing.
        ActionInterval* r = m_inner ? m_inner->reverse() : nullptr;
        return r ? T::create(r, args...) : nullptr;
    }
    // Shared body of the factories; the extra arguments are the curve's parameter, if it has one.
    template <class T, class... Args>
    static T* make(ActionInterval* action, Args... args) {
        auto* ease = new T();
        if (!ease->initWithAction(action)) {
            // Deleted directly because it has not been given to the autorelease pool yet.
            delete ease;
            return nullptr;
        }
        // With no arguments this picks the empty version below; with a float, the one in
        // ActionEaseWithParameter, which hides it.
        ease->setParameter(args...);
        ease->autorelease();
        return ease;
    }
    void setParameter() {}

    ActionInterval* m_inner = nullptr;                         // retained
};

/// An ease with a rate (EaseIn, EaseOut, EaseInOut) or a period (the elastic ones).
class ActionEaseWithParameter : public ActionEase {
public:
    void setParameter(float value) { m_parameter = value; }
    [[nodiscard]] float getParameter() const { return m_parameter; }

protected:
    // Kept so that reverse can hand the same rate or period to the opposite ease.
    float m_parameter = 0.f;
};

class EaseIn : public ActionEaseWithParameter {
public:
    static EaseIn* create(ActionInterval* action, float rate) { return make<EaseIn>(action, rate); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::rateIn(t, m_parameter); }
};

class EaseOut : public ActionEaseWithParameter {
public:
    static EaseOut* create(ActionInterval* action, float rate) { return make<EaseOut>(action, rate); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::rateOut(t, m_parameter); }
};

class EaseInOut : public ActionEaseWithParameter {
public:
    static EaseInOut* create(ActionInterval* action, float rate) { return make<EaseInOut>(action, rate); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::rateInOut(t, m_parameter); }
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action) { return make<EaseSineIn>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::sineIn(t); }
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action) { return make<EaseSineOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::sineOut(t); }
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action) { return make<EaseSineInOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::sineInOut(t); }
};

class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action) { return make<EaseExponentialIn>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::exponentialIn(t); }
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action) { return make<EaseExponentialOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::exponentialOut(t); }
};

class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action) { return make<EaseExponentialInOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::exponentialInOut(t); }
};

class EaseElasticIn : public ActionEaseWithParameter {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f) {
        return make<EaseElasticIn>(action, period);
    }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::elasticIn(t, m_parameter); }
};

class EaseElasticOut : public ActionEaseWithParameter {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f) {
        return make<EaseElasticOut>(action, period);
    }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::elasticOut(t, m_parameter); }
};

class EaseElasticInOut : public ActionEaseWithParameter {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f) {
        return make<EaseElasticInOut>(action, period);
    }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::elasticInOut(t, m_parameter); }
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action) { return make<EaseBackIn>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::backIn(t); }
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action) { return make<EaseBackOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action) { return make<EaseBackInOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::backInOut(t); }
};

class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action) { return make<EaseBounceIn>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::bounceIn(t); }
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action) { return make<EaseBounceOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::bounceOut(t); }
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action) { return make<EaseBounceInOut>(action); }
    [[nodiscard]] ActionInterval* reverse() const override;
protected:
    float ease(float t) const override { return easing::bounceInOut(t); }
};

} // namespace engine
