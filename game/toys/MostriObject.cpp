/*
 * Mixes a monster from poured tubes and then lets it dance or leave. Pours are counted per tube;
 * the lever turns the counts into a colour, draws a size and runs the machine, whose end calls
 * monsterMade to clear the counts and show the monster. A tap makes the monster dance, and a tap
 * on a tube sends it away while a new pour begins. Busy marks on the tubes, the machine and the
 * monster decide which taps are accepted, and a completion clears its mark by token, so an
 * outdated one changes nothing. Skeleton events apply the colour and report returning tubes.
 */
#include "MostriObject.h"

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

constexpr const char* kTag = "MOSTRI";
constexpr const char* kSkeletonFile = "mostri.skel";
constexpr const char* kAtlasFile = "mostri.atlas";
constexpr const char* kLever = "leva";
constexpr const char* kMachineStarts = "machine starts";
constexpr const char* kDanceTune = "mostri_dance_%d.mp3";
constexpr int kDanceTunes = 10;

// By size: short, medium, tall.
constexpr std::array<const char*, 3> kSizeNames = {"short", "medium", "tall"};
// By colour: yellow, red, blue, green, purple, orange.
constexpr std::array<const char*, 6> kColourAnimations = {"set_yellow", "set_red",    "set_blue",
                                                          "set_green",  "set_purple", "set_orange"};
// All three tubes poured: rand() mod 6 picks from this list.
constexpr std::array<std::int32_t, 6> kAnyColour = {MostriObject::kBlue,  MostriObject::kYellow, MostriObject::kRed,
                                                    MostriObject::kGreen, MostriObject::kPurple, MostriObject::kOrange};
// rand() mod 3 → size: 0 short, 1 tall, 2 medium.
constexpr std::array<std::int32_t, 3> kSizeDraw = {MostriObject::kShort, MostriObject::kTall, MostriObject::kMedium};
constexpr std::array<const char*, 3> kHorns = {"horn1", "horn2", "horn3"};
constexpr std::array<const char*, 3> kEyes = {"eye1", "eye2", "eye3"};
constexpr std::array<const char*, 3> kWings = {"wingwhite", "winggreen", "wingblack"};
// A dance's variant by rand() mod 3: the plain dance, "2" or "3" appended.
constexpr std::array<const char*, 3> kDanceSuffixes = {"", "2", "3"};

// The size is an unchecked index, so kNoSize has to be ruled out before the call. The prefix
// brings its own separator, an underscore or a space: "monster_rise_" with the medium size gives
// "monster_rise_medium".
std::string bySize(const char* prefix, std::int32_t size) {
    return std::string(prefix) + kSizeNames[static_cast<std::size_t>(size)];
}

// A non-negative draw gives 0 to count - 1; count must not be zero, as the remainder would be
// undefined.
int drawIndex(int count) { return engine::Random::rand() % count; }

} // namespace

MostriObject* MostriObject::create() {
    auto* toy = new MostriObject();
    if (!toy->initWithBinary(kSkeletonFile, kAtlasFile)) {
        engine::logError(std::string(kTag) + ": the monster maker cannot be built");
        delete toy;
        return nullptr;
    }
    toy->autorelease();
    spine::SkeletonAnimation* skeleton = toy->getSkeleton();
    toy->m_blueTubeSlot = findToySlot(skeleton, "porvetta2", kTag);
    toy->m_yellowTubeSlot = findToySlot(skeleton, "porvetta3", kTag);
    toy->m_redTubeSlot = findToySlot(skeleton, "porvetta", kTag);
    toy->m_leverSlot = findToySlot(skeleton, "leva", kTag);
    toy->m_monsterSlot = findToySlot(skeleton, "monster_body", kTag);
    toy->m_machineSlot = findToySlot(skeleton, "mostri", kTag);
    // The raw pointer works because the skeleton that holds the listener belongs to the toy.
    skeleton->setEventListener([toy](spine::TrackEntry&, const spine::Event& event) { toy->onSkeletonEvent(event); });
    return toy;
}

// The tune plays in the shared audio engine, so it would go on after the toy is gone unless it is
// stopped here.
MostriObject::~MostriObject() { VELDO_AudioEngine::sharedInstance()->stopEffect(m_danceMusicId); }

void MostriObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    const struct {
        spine::Slot* slot;
        void (MostriObject::*pour)();
    } tubes[] = {{m_yellowTubeSlot, &MostriObject::provettaYellowPressed},
                 {m_redTubeSlot, &MostriObject::provettaRedPressed},
                 {m_blueTubeSlot, &MostriObject::provettaBluePressed}};
    // Tubes are tested before the lever, the machine and the monster, so a tube wins where regions
    // overlap. The return stands even if the pour is refused, and the press does not reach the
    // lever.
    for (const auto& tube : tubes) {
        if (!slotContainsPoint(tube.slot, point)) continue;
        // A standing monster greets and leaves, which lets the pour start at the same moment.
        if (m_monsterShown) removeMonster();
        (this->*tube.pour)();
        return;
    }
    if (slotContainsPoint(m_leverSlot, point) || slotContainsPoint(m_machineSlot, point)) {
        levaPressed();
        return;
    }
    if (slotContainsPoint(m_monsterSlot, point)) mostroPressed();
}

void MostriObject::eventReleasedInternal(engine::Touch*) {}

void MostriObject::eventCancelledInternal(engine::Touch*) {}

void MostriObject::provettaYellowPressed() { pour(m_yellowTube); }

void MostriObject::provettaRedPressed() { pour(m_redTube); }

void MostriObject::provettaBluePressed() { pour(m_blueTube); }

void MostriObject::pour(Tube& tube) {
    // A monster on its way out does not block pouring. If it was still rising or dancing,
    // removeMonster refused, the removing flag is down, and the pour is refused here too.
    if (m_monsterShown && !m_removingMonster) return;
    if (m_machineEntry.isSet() || tube.entry.isSet()) return;
    for (const Tube* other : {&m_yellowTube, &m_redTube, &m_blueTube}) {
        // Another tube blocks this one until its coming-back event. With yellow tilted, red is
        // refused; once yellow is returning, red may start although yellow's mark is still set.
        if (other != &tube && other->entry.isSet() && !other->comingBack) return;
    }
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(kTubeSound);
    // Counted at the tap, not at the end of the animation. Pours made while the old monster leaves
    // go to the next one, since the counts are cleared in monsterMade.
    ++tube.poured;
    const std::uint64_t token = tube.entry.set();
    spine::TrackEntry* entry = getSkeleton()->setAnimation(tube.track, tube.animation, false);
    Tube* poured = &tube;   // a member of this toy, which owns the skeleton and so this callback
    whenTrackCompletes(entry, [poured, token] {
        if (!poured->entry.clearIf(token)) return;
        // Lowered for the next pour, which has to block the other tubes again until its own event
        // arrives.
        poured->comingBack = false;
        (void)VELDO_AudioEngine::sharedInstance()->playEffect(kTubeSound);
    });
}

void MostriObject::levaPressed() {
    if (m_monsterShown || m_machineEntry.isSet()) return;
    // Stricter than pour: all three tubes must be back in place, and a returning one still counts
    // as busy.
    if (m_yellowTube.entry.isSet() || m_redTube.entry.isSet() || m_blueTube.entry.isSet()) return;
    const bool yellow = m_yellowTube.poured > 0;
    const bool red = m_redTube.poured > 0;
    const bool blue = m_blueTube.poured > 0;
    if (!yellow && !red && !blue) return;

    // What matters is which tubes were poured, not how often: three yellows and one red still make
    // orange. With all three the colour is drawn, and it can be a plain one; draw 0 gives blue.
    if (yellow && red && blue) {
        m_colour = kAnyColour[static_cast<std::size_t>(drawIndex(6))];
    } else if (yellow && blue) {
        m_colour = kGreen;
    } else if (red && blue) {
        m_colour = kPurple;
    } else if (yellow && red) {
        m_colour = kOrange;
    } else {
        m_colour = yellow ? kYellow : red ? kRed : kBlue;
    }
    // The size is pure chance and does not depend on the pours; draw 1 gives tall.
    m_size = kSizeDraw[static_cast<std::size_t>(drawIndex(3))];

    spine::SkeletonAnimation* skeleton = getSkeleton();
    // The start-up flourish plays beside the lever on its own track: on the lever's track the lever
    // would replace it before it ever showed.
    (void)skeleton->setAnimation(kMachineStartTrack, kMachineStarts, false);
    (void)skeleton->setAnimation(kMachineTrack, kLever, false);
    // The mark covers both the lever and the queued animation after it, because it is cleared by
    // the end of the second.
    const std::uint64_t token = m_machineEntry.set();
    spine::TrackEntry* spit = skeleton->addAnimation(kMachineTrack, bySize("machine sputa ", m_size), false, 0.f);
    whenTrackCompletes(spit, [this, token] {
        if (m_machineEntry.clearIf(token)) monsterMade();
    });
    // The kid reacts to the pull itself, before there is a monster to see.
    KidReaction::postKidExpression();
}

void MostriObject::monsterMade() {
    m_yellowTube.poured = 0;
    m_redTube.poured = 0;
    m_blueTube.poured = 0;
    randomizeBodyParts();
    // From here the shown monster blocks the lever, taking over from the machine's mark, which was
    // cleared just before this call.
    m_monsterShown = true;
    // Held through the rise, so that a tap can neither start a dance nor send the monster away
    // halfway up.
    const std::uint64_t token = m_monsterEntry.set();
    spine::TrackEntry* rise = getSkeleton()->setAnimation(kMonsterTrack, bySize("monster_rise_", m_size), false);
    whenTrackCompletes(rise, [this, token] { m_monsterEntry.clearIf(token); });
}

// Three separate draws, played on three tracks so that the parts combine: 3 × 3 × 3 = 27 looks for
// a body.
void MostriObject::randomizeBodyParts() {
    const char* horns = kHorns[static_cast<std::size_t>(drawIndex(3))];
    const char* eyes = kEyes[static_cast<std::size_t>(drawIndex(3))];
    const char* wings = kWings[static_cast<std::size_t>(drawIndex(3))];
    spine::SkeletonAnimation* skeleton = getSkeleton();
    (void)skeleton->setAnimation(kWingsTrack, wings, false);
    (void)skeleton->setAnimation(kEyesTrack, eyes, false);
    (void)skeleton->setAnimation(kHornsTrack, horns, false);
}

void MostriObject::mostroPressed() {
    if (!m_monsterShown || m_monsterEntry.isSet() || m_size == kNoSize) return;
    // A tall monster with draw 1 dances "monster_dance_tall2"; draw 0 adds nothing to the name.
    const std::string dance = bySize("monster_dance_", m_size) + kDanceSuffixes[static_cast<std::size_t>(drawIndex(3))];
    auto* audio = VELDO_AudioEngine::sharedInstance();
    // One tune at a time: the last one is the one the toy stops when it goes.
    audio->stopEffect(m_danceMusicId);
    // The draw of 0 to 9 is shifted by one, giving tunes 1 to 10.
    m_danceMusicId = audio->playEffect(formatSoundVariant(kDanceTune, 1 + drawIndex(kDanceTunes)));
    const std::uint64_t token = m_monsterEntry.set();
    spine::TrackEntry* entry = getSkeleton()->setAnimation(kMonsterTrack, dance, false);
    whenTrackCompletes(entry, [this, token] { m_monsterEntry.clearIf(token); });
}

void MostriObject::removeMonster() {
    if (!m_monsterShown || m_monsterEntry.isSet() || m_size == kNoSize) return;
    // Raised at once so that the pour following in the same press gets through. The monster still
    // counts as shown, which keeps the lever locked until it has gone.
    m_removingMonster = true;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    (void)skeleton->setAnimation(kMonsterTrack, bySize("monster_hello_", m_size), false);
    const std::uint64_t token = m_monsterEntry.set();
    // The mark is tied to this second animation, so the greeting can end without resetting
    // anything.
    spine::TrackEntry* goAway = skeleton->addAnimation(kMonsterTrack, bySize("monster_goaway_", m_size), false, 0.f);
    whenTrackCompletes(goAway, [this, token] {
        if (!m_monsterEntry.clearIf(token)) return;
        // Colour, size and both flags are reset together once the monster has left; from then on
        // the lever works again.
        m_colour = kNoColour;
        m_size = kNoSize;
        m_removingMonster = false;
        m_monsterShown = false;
    });
}

// The animations decide the timing: the colour chosen in levaPressed appears when the skeleton
// raises its event, not at the pull.
void MostriObject::onSkeletonEvent(const spine::Event& event) {
    const std::string& name = event.getName();
    if (name == "color_monster") {
        // No colour chosen: no colour shown.
        if (m_colour >= kYellow && m_colour <= kOrange) {
            (void)getSkeleton()->setAnimation(kColourTrack, kColourAnimations[static_cast<std::size_t>(m_colour)], false);
        }
    } else if (name == "play_sound") {
        (void)playToyEventSound(event.getStringValue());
    } else if (name == "ampolla_red_coming_back") {
        // Lets the other tubes start before this one is fully back; without the event they would
        // wait for the end of its animation.
        m_redTube.comingBack = true;
    } else if (name == "ampolla_yellow_coming_back") {
        m_yellowTube.comingBack = true;
    } else if (name == "ampolla_blue_coming_back") {
        m_blueTube.comingBack = true;
    }
}
