/*
 * Plays a make-up doll that answers taps on her head and on the tools around it. A press becomes a
 * point in the toy's own space and goes to the first region that contains it; the handler there
 * starts an animation, as a rule under a busy mark for the head or for the tools, and while either
 * mark is set every handler returns at once. When a tool's step completes, its callback hands over
 * to a shared face reaction, whose own end makes the kid react. A mark is cleared with the token
 * that setting it returned, so each callback must carry the token of its own spell.
 */
#include "BambolaObject.h"

#include "KidReaction.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Event.h"
#include "EventData.h"
#include "Log.h"
#include "Random.h"
#include "SkeletonAnimation.h"
#include "Touch.h"

#include <array>
#include <string>

namespace {

constexpr const char* kTag = "BAMBOLA";
constexpr const char* kSkeletonFile = "bambola.skel";
constexpr const char* kAtlasFile = "bambola.atlas";
constexpr const char* kBreath = "bambo_breath";
constexpr const char* kLaugh = "bambola_laugh.mp3";
constexpr const char* kMusic = "bambola_music_%d.mp3";
// File numbers run from 0 here, so three variants mean bambola_music_0 to bambola_music_2.
constexpr int kMusicVariants = 3;
constexpr const char* kToolSound = "bambola_orecchino_clip_%d.mp3";
constexpr int kToolSoundVariants = 6;
// By rand() mod 5.
constexpr std::array<const char*, 5> kHeadAnimations = {"bambo_bacio", "bambo_dance1", "bambo_dance2", "bambo_guance",
                                                        "bambo_occhiolino"};
constexpr std::array<const char*, 3> kEarrings = {"orecchino1", "orecchino2", "orecchino3"};
// Paired by index with kEarrings: entry 1 takes off what entry 1 there puts on. Both arrays must
// keep the same order.
constexpr std::array<const char*, 3> kEarringRemovals = {"orecchino1_via", "orecchino2_via", "orecchino3_via"};
constexpr const char* kEarringReaction = "bambo_dance1";
constexpr const char* kPerfumeReaction = "bambo_tosse";

/// A "play_sound" string of the art that stands for a family of files; this toy's numbers start at 0.
struct NamedSound {
    const char* eventString;
    const char* pattern;
    int variants;
};
// Strings are compared whole: "bambola_kiss" draws one of bambola_kiss_0 to bambola_kiss_6, while
// a string not listed goes on to playToyEventSound as it is.
constexpr std::array<NamedSound, 4> kNamedSounds = {{
    {"bambola_kiss", "bambola_kiss_%d.mp3", 7},
    {"bambola_scissor", "bambola_scissors_trim_%d.mp3", 6},
    {"bambola_spruzzo", "bambola_spruzzo_%d.mp3", 3},
    {"bambola_cough", "bambola_cough_%d.mp3", 4},
}};

// The remainder gives 0 to variants - 1, so `variants` must not be zero.
int playFromZero(const char* pattern, int variants) {
    return VELDO_AudioEngine::sharedInstance()->playEffect(formatSoundVariant(pattern, engine::Random::rand() % variants));
}

} // namespace

// Loading comes first because the slots are looked up in the loaded skeleton. A failed toy is
// deleted by hand, as it is not yet autoreleased; a good one is, so the caller must add it to a
// parent or retain it to keep it.
BambolaObject* BambolaObject::create() {
    auto* toy = new BambolaObject();
    if (!toy->initWithBinary(kSkeletonFile, kAtlasFile)) {
        engine::logError(std::string(kTag) + ": the make-up doll cannot be built");
        delete toy;
        return nullptr;
    }
    toy->autorelease();
    spine::SkeletonAnimation* skeleton = toy->getSkeleton();
    toy->m_headSlot = findToySlot(skeleton, "head", kTag);
    toy->m_cipriaSlot = findToySlot(skeleton, "touch_cipria", kTag);
    toy->m_mascaraSlot = findToySlot(skeleton, "touch_mascara", kTag);
    toy->m_rossettoSlot = findToySlot(skeleton, "touch_rossetto", kTag);
    toy->m_forbiciSlot = findToySlot(skeleton, "touch_forbici", kTag);
    toy->m_profumoSlot = findToySlot(skeleton, "touch_profumo", kTag);
    toy->m_orecchiniSlot = findToySlot(skeleton, "touch_orecchini", kTag);
    skeleton->setEventListener([toy](spine::TrackEntry&, const spine::Event& event) { toy->onSkeletonEvent(event); });
    return toy;
}

BambolaObject::~BambolaObject() = default;

// The table's order settles overlaps: the head is tried first and the earrings last. Only the
// first region hit gets the press, even if its handler then ignores it because the doll is busy.
void BambolaObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    const struct {
        spine::Slot* slot;
        void (BambolaObject::*pressed)();
    } regions[] = {{m_headSlot, &BambolaObject::bambolaPressed},     {m_cipriaSlot, &BambolaObject::cipriaPressed},
                   {m_mascaraSlot, &BambolaObject::MascaraPressed},  {m_rossettoSlot, &BambolaObject::rossettoPressed},
                   {m_forbiciSlot, &BambolaObject::forbiciPressed},  {m_profumoSlot, &BambolaObject::profumoPressed},
                   {m_orecchiniSlot, &BambolaObject::orecchinoPressed}};
    for (const auto& region : regions) {
        if (!slotContainsPoint(region.slot, point)) continue;
        (this->*region.pressed)();
        return;
    }
}

// Taps act on the press alone, so releasing or cancelling leaves the running animation and its
// mark untouched.
void BambolaObject::eventReleasedInternal(engine::Touch*) {}

void BambolaObject::eventCancelledInternal(engine::Touch*) {}

void BambolaObject::bambolaPressed() {
    if (isBusy()) return;
    // The 5 must follow the size of kHeadAnimations, or the index could leave the array.
    const char* animation = kHeadAnimations[static_cast<std::size_t>(engine::Random::rand() % 5)];
    (void)playFromZero(kMusic, kMusicVariants);
    const std::uint64_t token = m_headEntry.set();
    spine::TrackEntry* entry = getSkeleton()->setAnimation(kHeadTrack, animation, false);
    whenTrackCompletes(entry, [this, token] {
        if (!m_headEntry.clearIf(token)) return;
        (void)VELDO_AudioEngine::sharedInstance()->playEffect(kLaugh);
        KidReaction::postKidExpression();
    });
}

// Three steps: ciprialv1, ciprialv2, ciprialv3, and the fourth tap shows ciprialv1 again.
void BambolaObject::cipriaPressed() { stepTool(m_cipriaLevel, 3, "ciprialv%d", kCipriaTrack, "bambo_guance"); }

void BambolaObject::MascaraPressed() {
    stepTool(m_mascaraLevel, 3, "mascaralv%d", kMascaraTrack, "bambo_occhiolino");
}

void BambolaObject::rossettoPressed() { stepTool(m_rossettoLevel, 4, "rossetto%d", kRossettoTrack, "bambo_bacio"); }

void BambolaObject::forbiciPressed() { stepTool(m_forbiciLevel, 3, "forbicilv%d", kForbiciTrack, "bambo_dance2"); }

// `level` is the caller's member and holds the steps already shown, 0 to steps - 1. With 3 steps,
// level 0 plays animation 1 and becomes 1; level 2 plays animation 3 and wraps to 0. It advances
// at the tap, not when the animation ends, which is harmless to the order because the tool mark
// refuses further taps meanwhile.
void BambolaObject::stepTool(std::int32_t& level, int steps, const char* pattern, int track, const char* reaction) {
    if (isBusy() || level < 0 || level >= steps) return;
    const int step = level + 1;   // the animations count from 1
    level = step % steps;
    playToolSound();
    const std::uint64_t token = m_toolEntry.set();
    spine::TrackEntry* entry = getSkeleton()->setAnimation(track, formatSoundVariant(pattern, step), false);
    whenTrackCompletes(entry, [this, reaction, token] { react(reaction, token); });
}

// Two sprays run back to back on one track. The first one's end starts the cough, the second one's
// end clears the tool mark, so for a while both marks may be set and the doll is free only when
// both are clear.
void BambolaObject::profumoPressed() {
    if (isBusy()) return;
    playToolSound();
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::TrackEntry* spray = skeleton->setAnimation(kProfumoTrack, "profumo1", false);
    // The tools stay locked through both sprays; the doll coughs between them.
    const std::uint64_t token = m_toolEntry.set();
    spine::TrackEntry* after = skeleton->addAnimation(kProfumoTrack, "profumo2", false, 0.f);
    // Token 0 tells react to leave the tool mark alone, since the second spray still needs it.
    whenTrackCompletes(spray, [this] { react(kPerfumeReaction, 0); });
    whenTrackCompletes(after, [this, token] { m_toolEntry.clearIf(token); });
}

// Four taps make a full round: step -1 puts on orecchino1, 0 and 1 swap to the next earring, 2
// takes off the last and returns to -1. At step 0, for example, orecchino1_via plays and
// orecchino2 follows it. The swap reads index worn + 1, at most 2, so it stays inside the array.
void BambolaObject::orecchinoPressed() {
    if (isBusy()) return;
    switch (m_earringStep) {
    case -1:
        playToolSound();
        putEarringOn(kEarrings[0], nullptr);
        m_earringStep = 0;
        break;
    case 0:
    case 1: {
        const auto worn = static_cast<std::size_t>(m_earringStep);
        playToolSound();
        putEarringOn(kEarrings[worn + 1], kEarringRemovals[worn]);
        m_earringStep += 1;
        break;
    }
    default:
        // The last earring comes off: no sound, no reaction, the doll is free at once.
        (void)getSkeleton()->setAnimation(kOrecchiniTrack, kEarringRemovals[2], false);
        m_earringStep = -1;
        break;
    }
}

// The entry waited for is the new earring's, not the removal's, so in a swap the tools stay locked
// through both animations.
void BambolaObject::putEarringOn(const char* animation, const char* after) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::TrackEntry* entry = nullptr;
    if (after) {
        // The removal shows first: the next earring waits behind it on the same track, where setting
        // it would replace the removal before it was ever shown.
        (void)skeleton->setAnimation(kOrecchiniTrack, after, false);
        entry = skeleton->addAnimation(kOrecchiniTrack, animation, false, 0.f);
    } else {
        entry = skeleton->setAnimation(kOrecchiniTrack, animation, false);
    }
    const std::uint64_t token = m_toolEntry.set();
    whenTrackCompletes(entry, [this, token] {
        if (!m_toolEntry.clearIf(token)) return;
        playToolSound();
        // The tool mark is already cleared above, hence token 0; react sets the head mark within
        // this same callback, which leaves no gap for a tap.
        react(kEarringReaction, 0);
    });
}

// A stale token stops the reaction before it touches the head track. The tool mark is cleared and
// the head mark set in one call, so the doll passes from tool to face without becoming free. The
// breath is queued behind the face but not waited for: the doll takes taps again once the face
// completes.
void BambolaObject::react(const char* reaction, std::uint64_t toolToken) {
    if (toolToken != 0 && !m_toolEntry.clearIf(toolToken)) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    const std::uint64_t token = m_headEntry.set();
    spine::TrackEntry* entry = skeleton->setAnimation(kHeadTrack, reaction, false);
    (void)skeleton->addAnimation(kHeadTrack, kBreath, false, 0.f);
    whenTrackCompletes(entry, [this, token] {
        if (m_headEntry.clearIf(token)) KidReaction::postKidExpression();
    });
}

void BambolaObject::playToolSound() { (void)playFromZero(kToolSound, kToolSoundVariants); }

void BambolaObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() != "play_sound") return;
    const std::string& value = event.getStringValue();
    // An event without a string names no sound.
    if (value.empty()) return;
    for (const NamedSound& sound : kNamedSounds) {
        if (value == sound.eventString) {
            (void)playFromZero(sound.pattern, sound.variants);
            return;
        }
    }
    (void)playToyEventSound(value);
}
