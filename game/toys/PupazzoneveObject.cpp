#include "PupazzoneveObject.h"

#include "ToyRandom.h"
#include "ToySlot.h"

#include "ToySound.h"
#include "TrackCompletion.h"

#include "Director.h"
#include "Random.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"

#include <array>

namespace {

constexpr const char* kSkeletonFile = "pupazzoneve.skel";
constexpr const char* kAtlasFile = "pupazzoneve.atlas";
constexpr const char* kLogTag = "PUPAZZONEVE";
constexpr const char* kBreath = "snowy_breath";
constexpr const char* kBreath2 = "snowy_breath2";
constexpr std::array<const char*, 3> kPlaceNames = {"left", "centro", "right"};
// The art's hit shout: one word standing for three files.
constexpr const char* kOuchEvent = "pupazzoneve_ouch";
constexpr const char* kOuchSound = "pupazzoneve_ouch_%d.mp3";

struct Hop {
    int lowPlace;    // u ≤ 0.5
    int highPlace;   // u > 0.5
};
// By the place the snowman leaves.
constexpr std::array<Hop, 3> kHops = {{
    {PupazzoneveObject::Right, PupazzoneveObject::Centre},   // from the left
    {PupazzoneveObject::Right, PupazzoneveObject::Left},     // from the centre
    {PupazzoneveObject::Left, PupazzoneveObject::Centre},    // from the right
}};

} // namespace

PupazzoneveObject* PupazzoneveObject::create() {
    auto* toy = new PupazzoneveObject();
    return engine::finishCreate(toy, toy->initPupazzoneve());
}

PupazzoneveObject::~PupazzoneveObject() { unscheduleAllCallbacks(); }

bool PupazzoneveObject::initPupazzoneve() {
    if (!initWithBinary(kSkeletonFile, kAtlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_snowmanSlot = findToySlot(skeleton, "touch_pupazzo", kLogTag);
    skeleton->setMix(kBreath, kBreath2, kBreathMixSeconds);
    skeleton->setMix(kBreath2, kBreath, kBreathMixSeconds);
    skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
    skeleton->setAnimation(kBodyTrack, kBreath, true);
    return true;
}

const char* PupazzoneveObject::placeName(int place) {
    return place >= Left && place <= Right ? kPlaceNames[static_cast<std::size_t>(place)] : "";
}

void PupazzoneveObject::onSkeletonEvent(const spine::Event& event) {
    if (!getEnabled() || event.getName() != "play_sound") return;
    const std::string& value = event.getStringValue();
    if (value == kOuchEvent) {
        VELDO_AudioEngine::sharedInstance()->playEffect(formatSoundVariant(kOuchSound, engine::Random::rand() % 3 + 1));
        return;
    }
    (void)playToyEventSound(value);
}

void PupazzoneveObject::startJumping() { restartJumping(); }

void PupazzoneveObject::restartJumping() {
    // Scheduled afresh, so the next hop comes a whole interval from now, not on the old rhythm.
    unschedule(&PupazzoneveObject::jumpAround);
    schedule(&PupazzoneveObject::jumpAround, kJumpIntervalSeconds);
}

void PupazzoneveObject::queueBreath() {
    const char* breath = engine::Random::rand() % 2 == 1 ? kBreath2 : kBreath;
    // One breath waiting is enough: behind a breath loop longer than the hop rhythm, a breath per hop
    // would pile up for the toy's whole life and the body would lag ever further behind.
    const spine::TrackEntry* body = getSkeleton()->getCurrent(kBodyTrack);
    if (body && body->getNext()) return;
    getSkeleton()->addAnimation(kBodyTrack, breath, true, 0.f);
}

void PupazzoneveObject::jumpAround(float /*dt*/) {
    if (m_jumpEntry.isSet()) return;
    const Hop& hop = kHops[static_cast<std::size_t>(m_place)];
    const int from = m_place;
    m_place = toyUnitRandom() <= 0.5f ? hop.lowPlace : hop.highPlace;
    const std::string animation = std::string("snowy_jump_") + placeName(from) + "->" + placeName(m_place);
    const std::uint64_t token = m_jumpEntry.set();
    spine::TrackEntry* entry = getSkeleton()->setAnimation(kJumpTrack, animation, false);
    whenTrackCompletes(entry, [this, token] {
        if (!m_jumpEntry.clearIf(token)) return;
        queueBreath();
    });
}

bool PupazzoneveObject::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!getEnabled()) return false;
    // The base may let go of this node (a selector); keep it for the whole handler.
    engine::RefPtr<PupazzoneveObject> keep(this);
    if (!m_jumpEntry.isSet() && slotContainsPoint(m_snowmanSlot, convertTouchToNodeSpace(touch))) {
        lanciaPallina(true, placeName(m_place));
    } else {
        const float x = touch->getLocation().x;
        const float width = engine::Director::getInstance()->getVisibleSize().width;
        int target = Right;
        if (x <= 0.33f * width) {
            target = m_place == Left ? Centre : Left;
        } else if (x <= 0.66f * width) {
            target = m_place == Centre ? Left : Centre;
        } else if (m_place == Right) {
            target = Centre;
        }
        lanciaPallina(false, placeName(target));
    }
    return VELDO_SkeletonNode::onTouchBegan(touch, event);
}

void PupazzoneveObject::eventPressedInternal(engine::Touch* /*touch*/) {}

void PupazzoneveObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void PupazzoneveObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

void PupazzoneveObject::lanciaPallina(bool atSnowman, const std::string& target) {
    if (m_throwEntry.isSet()) return;
    unschedule(&PupazzoneveObject::jumpAround);
    VELDO_AudioEngine::sharedInstance()->playEffect(formatSoundVariant("woosh%d.mp3", 1));
    spine::SkeletonAnimation* skeleton = getSkeleton();
    const std::uint64_t token = m_throwEntry.set();
    spine::TrackEntry* ballIn = skeleton->setAnimation(kBallTrack, "palla_in", false);

    enum class Kind { Elsewhere, Duck, HopAway, Hit };
    Kind kind = Kind::Elsewhere;
    if (atSnowman) {
        if (toyUnitRandom() <= 0.5f) {
            kind = Kind::Duck;
        } else {
            kind = toyUnitRandom() <= 0.5f && !m_jumpEntry.isSet() ? Kind::HopAway : Kind::Hit;
        }
    }
    const std::string flight = (kind == Kind::Hit ? "snowy_hit_" : "palla_tiro_") + target;
    // Queued before the first part's step is registered: a missing "palla_in" runs that step at once,
    // and it must find the throw's second part already waiting.
    spine::TrackEntry* second = skeleton->addAnimation(kBallTrack, flight, false, 0.f);

    if (kind == Kind::Duck) {
        whenTrackCompletes(ballIn, [this] {
            const std::uint64_t duck = m_jumpEntry.set();
            spine::TrackEntry* whops = getSkeleton()->setAnimation(kBodyTrack, "snowy_whops", false);
            restartJumping();
            whenTrackCompletes(whops, [this, duck] {
                if (m_jumpEntry.clearIf(duck)) queueBreath();
            });
        });
    } else if (kind == Kind::HopAway) {
        whenTrackCompletes(ballIn, [this] { jumpAround(0.f); });
    }
    whenTrackCompletes(second, [this, token, kind] {
        if (!m_throwEntry.clearIf(token)) return;
        if (kind == Kind::Hit) queueBreath();
        if (kind != Kind::Duck) restartJumping();
    });
}
