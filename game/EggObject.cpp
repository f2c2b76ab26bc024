/*
 * Runs the egg on four skeleton tracks, from arrival through tapping to opening. showEgg() plays
 * an arrival whose listener ends in arrived(), which makes the egg tappable; a touch on an egg
 * slot goes to eggPressed(), which picks a crack or a plain shake from the tap counter. These
 * steps share m_crackEntry, which refuses taps while one of them plays. Events inside the
 * animations go the other way, through onSkeletonEvent() to the owner's selectors.
 */
#include "EggObject.h"

#include "TrackCompletion.h"

#include "Log.h"
#include "Random.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Bridge.h"

#include <string>

namespace {

constexpr const char* kSkeletonFile = "eggs.skel";
constexpr const char* kAtlasFile = "eggs.atlas";
constexpr std::array<const char*, 4> kEggSlotNames = {"egg1", "egg2", "egg3", "egg4"};
constexpr const char* kLaterArrivalPrefix = "egg_in_dopo il primo";   // the art's name, space included

/// The taps that crack the egg, by the value of the tap counter after the tap.
struct CrackStage {
    int count;
    const char* animation;
    const char* sound;
};
// The counter rests at -1, so taps 1, 2, 4 and 6 leave it at 0, 1, 3 and 5. Values 2, 4 and 6 have
// no row and give a plain shake.
constexpr std::array<CrackStage, 4> kCrackStages = {{
    {0, "egg_rottura_0", "egg_crack_1.mp3"},
    {1, "egg_rottura_1", "egg_crack_2.mp3"},
    {3, "egg_rottura_2", "egg_crack_3.mp3"},
    {5, "egg_rottura_3", "egg_crack_4.mp3"},
}};

const CrackStage* crackStageFor(int count) {
    for (const CrackStage& stage : kCrackStages) {
        if (stage.count == count) return &stage;
    }
    return nullptr;
}

void playEffect(const std::string& file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

EggObject* EggObject::create() {
    auto* egg = new EggObject();
    if (!egg->initWithBinary(kSkeletonFile, kAtlasFile)) {
        // Not autoreleased yet, so a failed load must delete the egg here.
        delete egg;
        return nullptr;
    }
    egg->autorelease();
    spine::SkeletonAnimation* skeleton = egg->getSkeleton();
    for (std::size_t i = 0; i < kEggSlotNames.size(); ++i) {
        egg->m_eggSlots[i] = skeleton->findSlot(kEggSlotNames[i]);
        if (!egg->m_eggSlots[i]) engine::logWarning(std::string("EGG: no slot ") + kEggSlotNames[i] + ": it is never hit");
    }
    skeleton->setEventListener([egg](spine::TrackEntry&, const spine::Event& event) { egg->onSkeletonEvent(event); });
    return egg;
}

EggObject::~EggObject() = default;

void EggObject::onSkeletonEvent(const spine::Event& event) {
    const std::string& name = event.getName();
    if (name == "play_sound") {
        if (!event.getStringValue().empty()) playEffect(event.getStringValue());
    } else if (name == "load_zuffeto") {
        m_selectorCrackEgg.call(this);
    } else if (name == "show_zuffeto") {
        m_selectorShowPimbora.call(this);
    } else if (name == "remove_zuffeto") {
        m_selectorRemovePimbora.call(this);
    }
}

void EggObject::showEgg(engine::Ref* /*sender*/) {
    if (m_crackEntry.isSet() || m_tappable) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    const std::uint64_t token = m_crackEntry.set();
    if (m_firstAtTable) {
        spine::TrackEntry* basket = skeleton->setAnimation(kBasketTrack, "cesto_show", false);
        whenTrackCompletes(basket, [this, token] {
            if (!m_crackEntry.clearIf(token)) return;
            // The basket's spell ends and the egg's begins within one call, so no tap or second
            // showEgg() fits between them. The first-time flag falls only once the egg is in.
            const std::uint64_t eggToken = m_crackEntry.set();
            spine::TrackEntry* eggIn = getSkeleton()->addAnimation(kEggInTrack, "egg_in0", false, 0.f);
            whenTrackCompletes(eggIn, [this, eggToken] {
                m_firstAtTable = false;
                arrived(eggToken);
            });
        });
        return;
    }
    // The remainder is 0 to 3: a draw of 10 plays "egg_in_dopo il primo2".
    const std::string name = kLaterArrivalPrefix + std::to_string(engine::Random::rand() % kLaterArrivals);
    spine::TrackEntry* eggIn = skeleton->addAnimation(kEggInTrack, name, false, 0.f);
    whenTrackCompletes(eggIn, [this, token] { arrived(token); });
}

void EggObject::arrived(std::uint64_t token) {
    m_crackEntry.clearIf(token);
    m_tappable = true;
    // From -1 the first tap counts to 0, the first row of kCrackStages.
    m_tapCount = -1;
}

void EggObject::hideEgg() {
    if (m_crackEntry.isSet() || !m_tappable) return;
    m_tappable = false;
    getSkeleton()->setEmptyAnimations(0.f);
}

void EggObject::eventPressedInternal(engine::Touch* touch) {
    if (m_crackEntry.isSet()) return;
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    for (spine::Slot* slot : m_eggSlots) {
        if (slotContainsPoint(slot, point)) {   // a missing slot is never hit
            // The search stops at the first slot hit, so a touch where two slots overlap counts as
            // one tap.
            eggPressed();
            return;
        }
    }
}

void EggObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void EggObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

void EggObject::eggPressed() {
    // Callers may come here without a touch, so the busy test is repeated. After the seventh tap
    // the counter is 6, above 5, and further taps are refused.
    if (m_crackEntry.isSet() || !m_tappable || m_tapCount > kOpeningCount - 1) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    playEffect("egg_tap.mp3");
    ++m_tapCount;
    const CrackStage* stage = crackStageFor(m_tapCount);
    if (stage) {
        playEffect(stage->sound);
        VELDO_Bridge::sharedBridge()->impactFeedBack(HAPTIC_FEEDBACK_HEAVY);
    }
    playEffect("eggs_crack_long.mp3");

    const std::uint64_t token = m_crackEntry.set();
    if (stage) {
        // On a crack tap the busy spell follows the crack, not the shake started beside it on
        // another track.
        spine::TrackEntry* crack = skeleton->setAnimation(kCrackTrack, stage->animation, false);
        skeleton->setAnimation(kShakeTrack, "scuotimento", false);
        whenTrackCompletes(crack, [this, token] { m_crackEntry.clearIf(token); });
    } else {
        spine::TrackEntry* shake = skeleton->setAnimation(kShakeTrack, "scuotimento", false);
        whenTrackCompletes(shake, [this, token] { m_crackEntry.clearIf(token); });
    }
    if (m_tapCount < kOpeningCount) return;

    // The seventh tap shakes the egg and opens it. The egg stays busy until the opening ends: the
    // shake's listener only ends its own spell, which the opening has taken over.
    m_tappable = false;
    // If the shake took token 9, this takes 10, and the shake's clearIf(9) changes nothing.
    const std::uint64_t openToken = m_crackEntry.set();
    // Queued on the crack track, so the opening leaves the shake on its own track untouched.
    spine::TrackEntry* opening = skeleton->addAnimation(kCrackTrack, "egg_aperura", false, 0.f);
    whenTrackCompletes(opening, [this, openToken] {
        m_crackEntry.clearIf(openToken);
        getSkeleton()->setEmptyAnimations(0.f);
    });
}
