/*
 * Turns elapsed time into progress from 0 to 1 and applies it to a node. Sequence, Spawn and
 * Repeat translate their own progress into that of their children and drive them by start, update
 * and stop; RepeatForever steps its child instead. The other actions take their starting values
 * from the node in startWithTarget and write blended values in update, so start must come first. A
 * child's update may stop the whole action, which clears m_target, so composites check it before
 * going on. Factories return autoreleased objects, and composites retain their children until
 * destroyed.
 */
#include "ActionInterval.h"

#include "Log.h"
#include "Node.h"
#include "ProgressTarget.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Sums of float frame steps land a hair off whole seconds; see the scheduler.
constexpr double kTimeEpsilon = 1e-5;


// Rounds to the nearest integer, then clamps, because tints by a delta can leave the byte range:
// 300 becomes 255 and -20 becomes 0.
uint8_t toByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// The second argument is the change, not the end value.
float lerp(float from, float delta, float t) { return from + delta * t; }
} // namespace

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float seconds) {
    // A negative duration becomes 0, which makes the action finish at its first step.
    m_duration = std::max(0.f, seconds);
    m_elapsed = 0.0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Lets the same object be started again for another round.
    m_elapsed = 0.0;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    // Progress snaps to exactly 1 within the tolerance, so the end value is reached and not just
    // approached: with a duration of 1, an elapsed 0.999995 gives 1. A duration of 0 never reaches
    // the division.
    const double t = (m_duration <= 0.f || m_elapsed + kTimeEpsilon >= m_duration) ? 1.0 : m_elapsed / m_duration;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

// Uses the same tolerance as step, so the action is done in the very step that applied progress 1.
bool ActionInterval::isDone() const { return m_elapsed + kTimeEpsilon >= m_duration; }

ActionInterval* ActionInterval::reverse() const {
    logWarning("ACTION: this action has no reverse");
    return nullptr;
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // Lays the actions end to end and notes when each begins: durations 1, 0 and 2 give starts 0,
    // 1 and 1 and a total of 3. Null entries are skipped, and an empty list gives a sequence of
    // duration 0.
    auto* sequence = new Sequence();
    double start = 0.0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        sequence->m_actions.push_back(action);
        sequence->m_starts.push_back(start);
        start += action->getDuration();
    }
    sequence->initWithDuration(static_cast<float>(start));
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : m_actions) action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here. Each one starts when its turn comes, so it reads the node as the
    // previous child left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the child in progress needs stopping; earlier ones were stopped as they finished, and
    // later ones never started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = m_target;
    if (!target) return;
    // Progress is turned back into seconds, to be compared with the children's start times.
    const double time = static_cast<double>(t) * m_duration;
    // Forward only: finish every step whose end has passed, then move the current one.
    while (m_current < m_actions.size()) {
        FiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(target);
            m_currentStarted = true;
        }
        const double end = m_starts[m_current] + action->getDuration();
        // One call can finish several children, so a long frame skips none: with durations 1, 0
        // and 2, time 1.5 completes the first two and takes the third to 0.25. At progress 1 all
        // the rest are completed, whatever rounding did to the times.
        if (t >= 1.f || time + kTimeEpsilon >= end) {
            action->update(1.f);
            if (!m_target) return; // stopped from inside that step
            // Stopping comes before moving on, since stop above works on the child at m_current.
            action->stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        const double local = action->getDuration() > 0.f ? (time - m_starts[m_current]) / action->getDuration() : 1.0;
        // Clamped because an ease can pass progress below 0, which would put the time before this
        // child's start.
        action->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        return;
    }
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One child without a reverse makes the whole sequence irreversible, rather than silently
        // dropping that step.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        spawn->m_actions.push_back(action);
        // The spawn lasts as long as its longest child; shorter ones finish earlier and are then
        // left alone.
        longest = std::max(longest, action->getDuration());
    }
    spawn->m_finished.assign(spawn->m_actions.size(), false);
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : m_actions) action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared at each start so a spawn that is run again updates all its children.
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* action : m_actions) action->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // Children that finished were already stopped in update.
        if (!m_finished[i]) m_actions[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double time = static_cast<double>(t) * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_target) return; // stopped from inside a step
        if (m_finished[i]) continue;
        FiniteTimeAction* action = m_actions[i];
        const double d = action->getDuration();
        // Each child has its own scale: with children of 1 and 4 seconds, progress 0.25 is time 1,
        // so the first is at 1 and the second at 0.25.
        const double local = (d <= 0.0 || t >= 1.f) ? 1.0 : time / d;
        // The tolerance is in seconds, so it is divided by the duration to compare with progress:
        // for 2 seconds it is 0.000005. The lower bound of 0.001 avoids dividing by 0 for instant
        // children.
        if (local + kTimeEpsilon / std::max(d, 1e-3) >= 1.0) {
            m_finished[i] = true;
            action->update(1.f);
            if (m_target) action->stop();
        } else {
            action->update(static_cast<float>(local));
        }
    }
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : m_actions) {
        FiniteTimeAction* r = action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, std::uint32_t times) {
    if (!action) {
        logWarning("ACTION: Repeat given no action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    action->retain();
    repeat->m_inner = action;
    repeat->m_times = times;
    // Multiplied in double and narrowed once. With 0 times the duration is 0 and update never
    // starts the child.
    repeat->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() { m_inner->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerStarted = false;
}

void Repeat::stop() {
    if (m_innerStarted) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = m_target;
    if (!target) return;
    // Progress counted in rounds: with 3 times, 0.5 becomes 1.5, meaning one round complete and
    // the second halfway. At the end the exact count is used, so no round is lost to rounding.
    const double rounds = t >= 1.f ? static_cast<double>(m_times) : static_cast<double>(t) * m_times;
    // Loops so that a long frame completes every round it covers, each with its own start, final
    // update and stop.
    while (m_completed < m_times && rounds + kTimeEpsilon >= m_completed + 1.0) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        m_inner->update(1.f);
        if (!m_target) return; // stopped from inside the round
        // The next round starts the child afresh, so relative actions build on each other: three
        // rounds of a MoveBy of 10 move the node by 30.
        m_inner->stop();
        m_innerStarted = false;
        ++m_completed;
    }
    // The round in progress gets the fractional part, and is started only if the previous call did
    // not already do so.
    if (m_completed < m_times) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        m_inner->update(static_cast<float>(std::clamp(rounds - m_completed, 0.0, 1.0)));
    }
}

// The count comes first because all rounds may be complete while the elapsed time is still just
// short of the duration.
bool Repeat::isDone() const { return m_completed >= m_times || ActionInterval::isDone(); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        logWarning("ACTION: RepeatForever given no action");
        return nullptr;
    }
    auto* forever = new RepeatForever();
    action->retain();
    forever->m_inner = action;
    // The duration held here is that of a single round.
    forever->initWithDuration(action->getDuration());
    forever->autorelease();
    return forever;
}

RepeatForever::~RepeatForever() { m_inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = m_target;
    if (!target) return;
    // The child is stepped, not updated, because it keeps the time of each round itself.
    m_inner->step(dt);
    // A round that ends mid-frame starts the next with the time left over; a 0-second round runs
    // once a frame.
    if (m_target && m_inner->isDone()) {
        // With a 1-second round and 1.02 seconds elapsed, 0.02 carries over, so rounds do not
        // drift with the frame rate. Bounded at 0 because the child may count as done slightly
        // before its duration.
        const double over = std::max(0.0, m_inner->getElapsed() - m_inner->getDuration());
        // Restarting clears the child's elapsed time, so the excess must be read before this.
        m_inner->stop();
        m_inner->startWithTarget(target);
        if (m_inner->getDuration() > 0.f) m_inner->step(static_cast<float>(over));
    }
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float seconds) {
    auto* delay = new DelayTime();
    delay->initWithDuration(seconds);
    delay->autorelease();
    return delay;
}

// ---- moves ----

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* move = new MoveBy();
    move->initWithDuration(seconds);
    move->m_delta = delta;
    move->autorelease();
    return move;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    // Equal to the start, so the first update sees no outside movement.
    m_lastSet = m_start;
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Whatever moved the node since the last step is kept; untouched, the path stays exact.
    if (m_stacking) m_start += m_target->getPosition() - m_lastSet;
    m_lastSet = m_start + m_delta * t;
    m_target->setPosition(m_lastSet);
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* move = new MoveTo();
    move->initWithDuration(seconds);
    move->m_end = position;
    // With stacking on, outside movement would shift the path and the node would miss the
    // requested position.
    move->m_stacking = false;
    move->autorelease();
    return move;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base's start, which reads m_start. From here on the shared update needs only
    // the delta.
    m_delta = m_end - m_start;
}

MoveBy* MoveTo::reverse() const {
    logWarning("ACTION: MoveTo has no reverse");
    return nullptr;
}

JumpBy* JumpBy::create(float seconds, const Vec2& delta, float height, int jumps) {
    auto* jump = new JumpBy();
    jump->initWithDuration(seconds);
    jump->m_delta = delta;
    jump->m_height = height;
    // At least one jump, so the arc is never lost to a count of 0 or below.
    jump->m_jumps = std::max(1, jumps);
    jump->autorelease();
    return jump;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void JumpBy::update(float t) {
    if (!m_target) return;
    // Position within the current jump, from 0 up to 1. With 2 jumps, progress 0.25 gives phase
    // 0.5, the top of the first; progress 1 gives phase 0, so the node lands exactly on its end.
    const float phase = std::fmod(t * static_cast<float>(m_jumps), 1.f);
    // A parabola that is 0 at both ends of a jump; at phase 0.5 the factor 4 makes it exactly
    // m_height.
    const float arc = m_height * 4.f * phase * (1.f - phase);
    // Computed from the fixed start, so unlike MoveBy it overwrites any other movement made
    // meanwhile.
    m_target->setPosition(m_start + m_delta * t + Vec2{0.f, arc});
}

JumpTo* JumpTo::create(float seconds, const Vec2& position, float height, int jumps) {
    auto* jump = new JumpTo();
    jump->initWithDuration(seconds);
    jump->m_end = position;
    jump->m_height = height;
    jump->m_jumps = std::max(1, jumps);
    jump->autorelease();
    return jump;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

JumpBy* JumpTo::reverse() const {
    logWarning("ACTION: JumpTo has no reverse");
    return nullptr;
}

// ---- scale, rotation, skew ----

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* scale = new ScaleTo();
    scale->initWithDuration(seconds);
    scale->m_endX = scaleX;
    scale->m_endY = scaleY;
    scale->autorelease();
    return scale;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // Found at start, not at creation, because the node's scale may change before the action runs.
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(lerp(m_startX, m_deltaX, t));
    m_target->setScaleY(lerp(m_startY, m_deltaY, t));
}

ScaleBy* ScaleBy::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    auto* scale = new ScaleBy();
    scale->initWithDuration(seconds);
    scale->m_endX = scaleX; // the factors until the start turns them into end values
    scale->m_endY = scaleY;
    scale->autorelease();
    return scale;
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // A scale of 2 with factor 1.5 gives a delta of 1 and so ends at 3. The factor itself stays in
    // m_endX, where reverse reads it.
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

ScaleBy* ScaleBy::reverse() const {
    if (m_endX == 0.f || m_endY == 0.f) {
        logWarning("ACTION: ScaleBy by 0 has no reverse");
        return nullptr;
    }
    // The reciprocal undoes the factor: doubling is reversed by 0.5.
    return create(m_duration, 1.f / m_endX, 1.f / m_endY);
}

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* rotate = new RotateTo();
    rotate->initWithDuration(seconds);
    rotate->m_end = degrees;
    rotate->autorelease();
    return rotate;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes +20, and
    // from 10 to 350 it becomes -20. The stored rotation may thus end at 370 rather than 10, which
    // is the same direction.
    float delta = std::fmod(m_end - m_start, 360.f);
    if (delta > 180.f) delta -= 360.f;
    if (delta < -180.f) delta += 360.f;
    m_delta = delta;
}

void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(lerp(m_start, m_delta, t));
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* rotate = new RotateBy();
    rotate->initWithDuration(seconds);
    rotate->m_delta = degrees;
    rotate->autorelease();
    return rotate;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The delta is used as given, so 720 degrees makes two full turns, which RotateTo would reduce
    // to none.
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(lerp(m_start, m_delta, t));
}

SkewTo* SkewTo::create(float seconds, float skewX, float skewY) {
    auto* skew = new SkewTo();
    skew->initWithDuration(seconds);
    skew->m_endX = skewX;
    skew->m_endY = skewY;
    skew->autorelease();
    return skew;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void SkewTo::update(float t) {
    if (!m_target) return;
    m_target->setSkewX(lerp(m_startX, m_deltaX, t));
    m_target->setSkewY(lerp(m_startY, m_deltaY, t));
}

SkewBy* SkewBy::create(float seconds, float deltaX, float deltaY) {
    auto* skew = new SkewBy();
    skew->initWithDuration(seconds);
    skew->m_byX = deltaX;
    skew->m_byY = deltaY;
    skew->autorelease();
    return skew;
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
    // The requested amounts are kept apart in m_byX and m_byY, which reverse negates, so reversing
    // does not depend on the action having started.
    m_deltaX = m_byX;
    m_deltaY = m_byY;
}

SkewBy* SkewBy::reverse() const { return create(m_duration, -m_byX, -m_byY); }

// ---- opacity and colour ----

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* fade = new FadeTo();
    fade->initWithDuration(seconds);
    fade->m_to = opacity;
    fade->autorelease();
    return fade;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    // Blended in double and rounded at each update from the stored start, so rounding errors do
    // not build up.
    if (m_target) m_target->setOpacity(toByte(m_from + (static_cast<double>(m_to) - m_from) * t));
}

FadeIn* FadeIn::create(float seconds) {
    auto* fade = new FadeIn();
    fade->initWithDuration(seconds);
    fade->m_to = 255;
    fade->autorelease();
    return fade;
}

// Fades to 0, not to the opacity the node had before the fade in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float seconds) {
    auto* fade = new FadeOut();
    fade->initWithDuration(seconds);
    fade->m_to = 0;
    fade->autorelease();
    return fade;
}

FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

TintTo* TintTo::create(float seconds, uint8_t red, uint8_t green, uint8_t blue) {
    auto* tint = new TintTo();
    tint->initWithDuration(seconds);
    tint->m_to = {red, green, blue};
    tint->autorelease();
    return tint;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    // Converted to double before subtracting, so a falling channel gets a negative difference:
    // from 200 to 100, halfway gives 150.
    auto channel = [t](uint8_t from, uint8_t to) { return toByte(from + (static_cast<double>(to) - from) * t); };
    m_target->setColor({channel(m_from.r, m_to.r), channel(m_from.g, m_to.g), channel(m_from.b, m_to.b)});
}

TintBy* TintBy::create(float seconds, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* tint = new TintBy();
    tint->initWithDuration(seconds);
    tint->m_deltaR = deltaRed;
    tint->m_deltaG = deltaGreen;
    tint->m_deltaB = deltaBlue;
    tint->autorelease();
    return tint;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintBy::update(float t) {
    if (!m_target) return;
    // Works from the starting colour each time, so a channel that hits the limit is clamped only
    // for that update: 200 with a delta of 100 is 250 halfway and 255 at the end.
    auto channel = [t](uint8_t from, int16_t delta) { return toByte(from + static_cast<double>(delta) * t); };
    m_target->setColor({channel(m_from.r, m_deltaR), channel(m_from.g, m_deltaG), channel(m_from.b, m_deltaB)});
}

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(m_duration, static_cast<int16_t>(-m_deltaR), static_cast<int16_t>(-m_deltaG),
                  static_cast<int16_t>(-m_deltaB));
}

// ---- progress ----

ProgressTo* ProgressTo::create(float seconds, float percentage) {
    auto* progress = new ProgressTo();
    progress->initWithDuration(seconds);
    progress->m_to = percentage;
    progress->autorelease();
    return progress;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Only nodes that also implement ProgressTarget can be driven. For others the pointer is null
    // and update does nothing, though the action still lasts its full duration.
    m_progress = dynamic_cast<ProgressTarget*>(target);
    if (!m_progress) {
        logWarning("ACTION: a progress action runs on a node without a percentage; it does nothing");
        return;
    }
    m_from = m_progress->getPercentage();
}

void ProgressTo::update(float t) {
    // The difference is taken here instead of at start, so ProgressFromTo only has to replace the
    // two end values.
    if (m_target && m_progress) m_progress->setPercentage(lerp(m_from, m_to - m_from, t));
}

ProgressFromTo* ProgressFromTo::create(float seconds, float fromPercentage, float toPercentage) {
    auto* progress = new ProgressFromTo();
    progress->initWithDuration(seconds);
    progress->m_fixedFrom = fromPercentage;
    progress->m_fixedTo = toPercentage;
    progress->autorelease();
    return progress;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Set after the base's start, which would otherwise overwrite the fixed value with the node's
    // current percentage.
    m_from = m_fixedFrom;
    m_to = m_fixedTo;
}

} // namespace engine
