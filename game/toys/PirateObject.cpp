/*
 * Plays a duel between two linked pirates, each with its own state machine, hit count and progress
 * bar. A press makes the pressed pirate strike, or makes its buddy strike back once enough strikes
 * have gone unanswered. On entering an attack state, a coin toss sends the buddy a parry or a hit,
 * and a hit raises the striker's count. When the attack animation ends, that count either moves
 * the bar or sends Win to the striker and Lose to the buddy. Animation ends send Done, which leads
 * back to idle, where the pirate stops counting as moving.
 */
#include "PirateObject.h"

#include "KidReaction.h"
#include "ToyRandom.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "ActionEase.h"
#include "ActionInterval.h"
#include "ProgressTimer.h"
#include "Random.h"
#include "Sprite.h"

#include "Event.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

#include <string_view>

namespace {

constexpr float kBarFadeSeconds = 1.5f;
constexpr float kProgressSeconds = 0.5f;

/// The art's sound events by name: the file and its variants (first + rand() mod count).
struct PirateSound {
    std::string_view event;
    const char* file;
    // Used as the divisor of the draw, so it must be at least 1. Files are numbered from 1: 13
    // variants give 1 to 13.
    int variants;
};
constexpr PirateSound kSounds[] = {
    {"attack", "pirates_attack_%d.mp3", 8}, {"defend", "pirates_defend_%d.mp3", 4},
    {"hit", "pirates_hit_%d.mp3", 7},       {"jump", "pirates_jump_%d.mp3", 5},
    {"land", "pirates_land_%d.mp3", 3},     {"missed", "pirates_missed_%d.mp3", 2},
    {"swing", "pirates_swing_%d.mp3", 13},  {"taunt", "pirates_taunt_%d.mp3", 2},
};

} // namespace

// ---- creation ----

PirateObject* PirateObject::create(const std::string& skeletonFile, const std::string& atlasFile) {
    // A failed load deletes the pirate before it reaches the autorelease pool, so it is freed just
    // once. On success the pool holds it, and the caller must add it to a parent or retain it.
    auto* pirate = new PirateObject();
    if (!pirate->initWithBinary(skeletonFile, atlasFile)) {
        delete pirate;
        return nullptr;
    }
    pirate->autorelease();
    pirate->getSkeleton()->setEventListener(
        [pirate](spine::TrackEntry&, const spine::Event& event) { pirate->onSkeletonEvent(event); });
    return pirate;
}

// The back link is cleared only if it still points here, so a buddy since paired with another
// pirate keeps that pairing.
PirateObject::~PirateObject() {
    // The buddy may outlive this pirate (removed first, or freed by a test): no dangling link.
    if (m_buddy && m_buddy->m_buddy == this) m_buddy->m_buddy = nullptr;
}

// "play_sound" carries its sound in the event's string, while the other events are known by name
// alone. A name found nowhere in the table is silent.
void PirateObject::onSkeletonEvent(const spine::Event& event) {
    const std::string& name = event.getName();
    if (name == "play_sound") {
        (void)playToyEventSound(event.getStringValue());
        return;
    }
    if (name == "stunned") {
        VELDO_AudioEngine::sharedInstance()->playEffect(formatSoundVariant("pirates_stunned_%d.mp3", 1));
        return;
    }
    for (const PirateSound& sound : kSounds) {
        if (name == sound.event) {
            VELDO_AudioEngine::sharedInstance()->playEffect(
                formatSoundVariant(sound.file, engine::Random::rand() % sound.variants + 1));
            return;
        }
    }
}

// ---- state machine ----

void PirateObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

// The bar fades in only if the machine really starts, and only if `setProgressBar` was called
// before.
void PirateObject::startFSM() {
    if (!m_fsm.start(*this, new PirataIdleState())) return;
    for (engine::Node* node : {static_cast<engine::Node*>(m_barBase.get()), static_cast<engine::Node*>(m_progressBar.get())}) {
        if (node) node->runAction(engine::EaseSineInOut::create(engine::FadeIn::create(kBarFadeSeconds)));
    }
}

void PirateObject::update(float dt) { m_fsm.updateState(dt, *this); }

void PirateObject::killBuddy() {
    if (m_buddy) m_buddy->handleInput(Lose);
}

void PirateObject::playOnce(const std::string& animation, std::function<void()> done) {
    whenTrackCompletes(getSkeleton()->setAnimation(kBodyTrack, animation, false), std::move(done));
}

void PirateObject::eventPressedInternal(engine::Touch* /*touch*/) {
    // Both pirates must be at rest, because only the idle state accepts Defend and Hit. A strike
    // at a buddy still in motion could raise the hit count while the buddy ignored the input.
    if (m_moving || (m_buddy && m_buddy->isMoving())) return;
    if (m_movesCounter < kMovesBeforeAnswer) {
        // Relies on Attack1 to Attack3 being consecutive: a draw of 2 gives Attack3.
        handleInput(Attack1 + engine::Random::rand() % 3);
        return;
    }
    // Three strikes in a row: the buddy answers this time.
    m_movesCounter = 0;
    const int move = engine::Random::rand() % 3;
    // The buddy's attack state then picks a parry or a hit for this pirate, with the roles
    // swapped.
    if (m_buddy) m_buddy->handleInput(Attack1 + move);
    KidReaction::postKidExpression();
}

// ---- the bar ----

void PirateObject::setProgressBar(engine::Sprite* barBase, engine::ProgressTimer* progressBar) {
    m_barBase = barBase;
    m_progressBar = progressBar;
}

// Without a bar the call does nothing, and the duel goes on by its counters alone.
void PirateObject::runOnProgressBar(engine::Action* action) {
    if (!m_progressBar || !action) return;
    // A new run replaces the one still going, so the bar ends at the current count.
    m_progressBar->stopActionByTag(kProgressActionTag);
    // The tag is what lets the next call find this run and stop it; an untagged action would go on
    // and compete for the same percentage.
    action->setTag(kProgressActionTag);
    m_progressBar->runAction(action);
}

void PirateObject::updateProgress() {
    // With 5 hits to win, 4 hits fill the bar to 80 percent.
    const float percent = static_cast<float>(m_hitCounter) * 100.f / m_hitsToWin;
    runOnProgressBar(engine::EaseSineInOut::create(engine::ProgressTo::create(kProgressSeconds, percent)));
}

void PirateObject::resetProgress(bool won) {
    if (won) {
        // A win fills the bar in half a second, holds it for one second and empties it in another,
        // 2.5 seconds in all.
        runOnProgressBar(engine::Sequence::create(engine::ProgressTo::create(kProgressSeconds, 100.f),
                                                  engine::DelayTime::create(1.0f),
                                                  engine::ProgressFromTo::create(1.0f, 100.f, 0.f)));
    } else {
        runOnProgressBar(engine::EaseSineInOut::create(engine::ProgressTo::create(1.5f, 0.f)));
    }
    // Both outcomes clear the count, so winner and loser each begin the next round from zero.
    m_hitCounter = 0;
}

// ---- states ----

void PirataIdleState::enter(PirateObject& toy) {
    toy.stopMoving();
    // Queued rather than set, so "stand" follows whatever the body track is still playing instead
    // of cutting it off.
    toy.getSkeleton()->addAnimation(PirateObject::kBodyTrack, "stand", true, 0.f);
}

// Done is not handled, as there is no move to finish here. Null means that the input changes
// nothing.
PirateState* PirataIdleState::handleInput(PirateObject&, int input) {
    switch (input) {
    case PirateObject::Attack1: return new PirataAttack1State();
    case PirateObject::Attack2: return new PirataAttack2State();
    case PirateObject::Attack3: return new PirataAttack3State();
    case PirateObject::Defend1: return new PirataDefend1State();
    case PirateObject::Defend2: return new PirataDefend2State();
    case PirateObject::Defend3: return new PirataDefend3State();
    case PirateObject::Hit1: return new PirataHit1State();
    case PirateObject::Hit2: return new PirataHit2State();
    case PirateObject::Hit3: return new PirataHit3State();
    case PirateObject::Win: return new PirataWinState();
    case PirateObject::Lose: return new PirataLoseState();
    default: return nullptr;
    }
}

void PirataAttackState::enter(PirateObject& toy) {
    toy.startMoving();
    if (PirateObject* buddy = toy.getBuddy()) {
        // Counts strikes made without being struck at: the defend and hit states set their own
        // pirate's counter back to zero.
        toy.incrementMovesCounter();
        // The buddy answers before this strike plays: a parry, or the hit that counts for this pirate.
        if (2.f * toyUnitRandom() - 1.f > 0.f) {
            // The buddy's move matches the strike's number: for move 2, Defend1 - 1 + 2 is
            // Defend2. The hit below is chosen the same way, so these inputs must stay
            // consecutive.
            buddy->handleInput(PirateObject::Defend1 - 1 + m_move);
        } else {
            buddy->handleInput(PirateObject::Hit1 - 1 + m_move);
            // The count rises as the strike starts, but the bar and the win check wait for the end
            // of the animation.
            toy.setHitCounter(toy.getHitCounter() + 1);
        }
    }
    PirateObject* owner = &toy;   // the skeleton, and with it this callback, belong to the toy
    toy.playOnce("attack" + std::to_string(m_move), [owner] {
        // With 5 hits to win the test is count > 4, so the fifth hit wins and the fourth does not.
        if (static_cast<float>(owner->getHitCounter()) > owner->getHitsToWin() - 1.f) {
            // Entering the win state clears the count and starts the bar's own run, so this branch
            // returns without `updateProgress`, which would replace that run.
            owner->handleInput(PirateObject::Win);
            owner->killBuddy();
            return;
        }
        owner->updateProgress();
        owner->handleInput(PirateObject::Done);
    });
}

PirateState* PirataAttackState::handleInput(PirateObject&, int input) {
    if (input == PirateObject::Done) return new PirataIdleState();
    if (input == PirateObject::Win) return new PirataWinState();
    return nullptr;
}

void PirataDefendState::enter(PirateObject& toy) {
    toy.startMoving();
    toy.resetMovesConter();
    PirateObject* owner = &toy;
    toy.playOnce("defend" + std::to_string(m_move), [owner] { owner->handleInput(PirateObject::Done); });
}

// Lose is ignored during a parry; a parried strike adds no hit, so it does not itself complete the
// striker's count.
PirateState* PirataDefendState::handleInput(PirateObject&, int input) {
    return input == PirateObject::Done ? new PirataIdleState() : nullptr;
}

void PirataHitState::enter(PirateObject& toy) {
    toy.startMoving();
    toy.resetMovesConter();
    PirateObject* owner = &toy;
    toy.playOnce("hitted" + std::to_string(m_move), [owner] { owner->handleInput(PirateObject::Done); });
}

PirateState* PirataHitState::handleInput(PirateObject&, int input) {
    if (input == PirateObject::Done) return new PirataIdleState();
    // The winning strike may end while this animation is still playing, so Lose must be accepted
    // here as well as in idle.
    if (input == PirateObject::Lose) return new PirataLoseState();
    return nullptr;
}

void PirataWinState::enter(PirateObject& toy) {
    // The pirate counts as moving until "win" ends, which blocks presses on both pirates during
    // the celebration.
    toy.startMoving();
    toy.resetMovesConter();
    toy.resetProgress(true);
    VELDO_AudioEngine::sharedInstance()->playEffect("pirata_wow.mp3");
    PirateObject* owner = &toy;
    toy.playOnce("win", [owner] { owner->handleInput(PirateObject::Done); });
}

PirateState* PirataWinState::handleInput(PirateObject&, int input) {
    return input == PirateObject::Done ? new PirataIdleState() : nullptr;
}

void PirataLoseState::enter(PirateObject& toy) {
    toy.startMoving();
    toy.resetMovesConter();
    // Empties the loser's own bar and drops the hits it had scored.
    toy.resetProgress(false);
    PirateObject* owner = &toy;
    toy.playOnce("lose", [owner] { owner->handleInput(PirateObject::Done); });
}

PirateState* PirataLoseState::handleInput(PirateObject&, int input) {
    return input == PirateObject::Done ? new PirataIdleState() : nullptr;
}
