/*
 * Runs a timing game on one skeleton, with the penguin and a power bar on separate tracks. A press
 * on the button slot reads how far the bar's animation has run, turns that into one of 16 sectors
 * and then into an outcome, and freezes the bar. The outcome picks the launch animation and moves
 * the level at once, but the new bar shows only after the queued walk-in ends. A busy mark spans
 * launch and walk-in, so further presses in between do nothing.
 */
#include "PinguiniObject.h"

#include "ToyRandom.h"
#include "ToySlot.h"

#include "ToySound.h"
#include "TrackCompletion.h"

#include "Log.h"
#include "Random.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSkeletonFile = "pinguini.skel";
constexpr const char* kAtlasFile = "pinguini.atlas";
constexpr const char* kLogTag = "PINGUINI";
constexpr const char* kWalkIn = "pingu_walkin";
constexpr const char* kBreath = "pingu_breath";
constexpr const char* kLaunchAnimation = "pingu_%d";
constexpr const char* kBarAnimation = "barra_lv%d";

// The art's "play_sound" strings that stand for a family of files.
constexpr std::array<SoundTemplate, 3> kEventSounds = {{
    {"pinguini_fail_high_%d.mp3", 5},
    {"pinguini_fail_low_%d.mp3", 2},
    {"pinguini_success_%d.mp3", 3},
}};

/// 1 + rand() mod n.
int variant(int count) { return 1 + engine::Random::rand() % count; }

void playEffect(const std::string& file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

PinguiniObject* PinguiniObject::create() {
    auto* toy = new PinguiniObject();
    return engine::finishCreate(toy, toy->initPinguini());
}

PinguiniObject::~PinguiniObject() = default;

bool PinguiniObject::initPinguini() {
    if (!initWithBinary(kSkeletonFile, kAtlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    // Kept for the hit test of each press; launches by touch depend on this slot alone.
    m_buttonSlot = findToySlot(skeleton, "touch_button", kLogTag);
    skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
    skeleton->setAnimation(kPenguinTrack, kWalkIn, false);
    // Queued behind the walk-in, so breathing starts when it ends. No busy mark is set for this
    // first entry, unlike the walk-in after a launch.
    skeleton->addAnimation(kPenguinTrack, kBreath, true, 0.f);
    skeleton->setAnimation(kBarTrack, formatSoundVariant(kBarAnimation, kStartLevel), true);
    return true;
}

void PinguiniObject::onSkeletonEvent(const spine::Event& event) {
    // The walk-in at creation plays while the page still holds the toy disabled: silent.
    if (!getEnabled() || event.getName() != "play_sound") return;
    (void)playToyEventSound(event.getStringValue(), kEventSounds);
}

void PinguiniObject::eventPressedInternal(engine::Touch* touch) {
    if (slotContainsPoint(m_buttonSlot, convertTouchToNodeSpace(touch))) lanciaPinguino();
}

void PinguiniObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void PinguiniObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

int PinguiniObject::barSector(float time, float end, float duration) {
    // Written as negations so that NaN is turned down as well as zero and negative lengths.
    if (!(duration > 0.f) || !(end > 0.f)) return -1;
    float t = std::max(time, 0.f);   // -1 before the bar's first frame
    if (t > end) t = std::fmod(t, end);
    const float sector = std::trunc(t / (duration * (1.f / kSectors)));
    return static_cast<int>(std::clamp(sector, 0.f, static_cast<float>(kSectors - 1)));
}

// The ranges mirror each other around the middle of the cycle (3 and 4 against 12 and 11), so each
// strength comes up twice per cycle. A sector of -1 would count as too weak, so callers must turn
// it away first.
PinguiniObject::Outcome PinguiniObject::outcomeOf(int sector) {
    if ((sector >= 3 && sector <= 4) || (sector >= 11 && sector <= 12)) return Outcome::Right;
    if (sector >= 5 && sector <= 10) return Outcome::TooStrong;
    return Outcome::TooWeak;
}

// From level 2, two right launches give level 3 with the count back at 0; a miss then returns to
// 2. The level stays within 0 and `kMaxLevel`, and the count restarts even when the level is
// already at the top.
void PinguiniObject::score(Outcome outcome) {
    if (outcome != Outcome::Right) {
        m_successes = 0;
        if (m_level > 0) --m_level;
        return;
    }
    if (m_successes == 0) {
        m_successes = 1;
        return;
    }
    m_successes = 0;
    if (m_level < kMaxLevel) ++m_level;
}

void PinguiniObject::lanciaPinguino() {
    if (m_penguinEntry.isSet()) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::TrackEntry* bar = skeleton->getCurrent(kBarTrack);
    const int sector =
        bar ? barSector(bar->getAnimationLast(), bar->getAnimationEnd(), bar->getAnimation().getDuration()) : -1;
    if (sector < 0) {
        if (!m_barWarned) engine::logWarning("PINGUINI: the power bar has no length to read: no launch");
        m_barWarned = true;
        return;
    }
    bar->setTimeScale(0.f);   // frozen where the child stopped it
    playEffect(toyUnitRandom() > 0.5f ? "pinguini_slide_long.mp3" : "pinnguini_slide.mp3");

    const Outcome outcome = outcomeOf(sector);
    // Animation 4 is the right launch; too weak draws 1 to 3, too strong 5 or 6.
    int animation = 4;
    if (outcome == Outcome::TooWeak) animation = variant(3);
    if (outcome == Outcome::TooStrong) animation = 4 + variant(2);
    score(outcome);

    // The token ties the walk-in's callback to this launch, so `nextPenguin` can ignore a
    // completion that no longer matches the mark.
    const std::uint64_t token = m_penguinEntry.set();
    spine::TrackEntry* launch = skeleton->setAnimation(kPenguinTrack, formatSoundVariant(kLaunchAnimation, animation), false);
    whenTrackCompletes(launch, [outcome] {
        if (outcome == Outcome::TooWeak) playEffect(formatSoundVariant("pinguini_fall_%d.mp3", variant(5)));
        if (outcome == Outcome::TooStrong) playEffect(formatSoundVariant("pinguini_crash_%d.mp3", variant(2)));
    });
    spine::TrackEntry* walkIn = skeleton->addAnimation(kPenguinTrack, kWalkIn, false, 0.f);
    // The mark is cleared at the end of the walk-in, not of the launch, which keeps the button
    // idle until the next penguin stands ready.
    whenTrackCompletes(walkIn, [this, token] { nextPenguin(token); });
}

void PinguiniObject::nextPenguin(std::uint64_t token) {
    if (!m_penguinEntry.clearIf(token)) return;
    playEffect(toyUnitRandom() > 0.5f ? "trenino_passenger_look.mp3" : "pinguini_entrata.mp3");
    spine::SkeletonAnimation* skeleton = getSkeleton();
    skeleton->setAnimation(kPenguinTrack, kBreath, true);
    // A new entry replaces the frozen one, so the bar moves again, now with the level that `score`
    // chose at launch.
    skeleton->setAnimation(kBarTrack, formatSoundVariant(kBarAnimation, m_level), true);
}
