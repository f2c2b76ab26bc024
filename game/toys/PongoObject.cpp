/*
 * Runs a modelling-dough toy without state classes: the phase follows from the current shape,
 * where -1 means no mould, and from two markers for a running squeeze or spread. The lever picks a
 * shape and a colour and plays the squeeze; zone taps then spread the dough step by step. Once all
 * zones are full, the next zone tap lifts the mould off, which frees the lever again. Track
 * completions clear the markers, and taps that come too early are dropped, not queued.
 */
#include "PongoObject.h"

#include "ToySlot.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "TrackCompletion.h"

#include "Random.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kSkeletonFile = "pongo.skel";
constexpr const char* kAtlasFile = "pongo.atlas";
constexpr const char* kLogTag = "PONGO";
// The index is the shape number, and the name becomes part of animation names such as
// "spremere_gatto" and "stendere_gatto_2_1".
constexpr std::array<const char*, PongoObject::kShapes> kShapeNames = {"farfalla", "gatto", "macchina",
                                                                       "stella",   "regalo", "renna"};
// The art's colour animations by colour index ("set_Red" with its capital R).
constexpr std::array<const char*, PongoObject::kColours> kColourAnimations = {
    "set_blue", "set_green", "set_orange", "set_purple", "set_yellow", "set_Red"};

int zoneCount(int shape) { return shape == PongoObject::kStar ? 5 : 4; }

} // namespace

PongoObject* PongoObject::create() {
    auto* toy = new PongoObject();
    return engine::finishCreate(toy, toy->initPongo());
}

PongoObject::~PongoObject() = default;

bool PongoObject::initPongo() {
    if (!initWithBinary(kSkeletonFile, kAtlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_leverSlot = findToySlot(skeleton, "touch_leva", kLogTag);
    for (std::size_t i = 0; i < m_zoneSlots.size(); ++i) {
        // Zones are numbered from 1 in the art and in the methods, but stored from 0: zone 3 is at
        // index 2.
        m_zoneSlots[i] = findToySlot(skeleton, "touch_zona_" + std::to_string(i + 1), kLogTag);
    }
    skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
    return true;
}

const char* PongoObject::shapeName(int shape) {
    return shape >= 0 && shape < kShapes ? kShapeNames[static_cast<std::size_t>(shape)] : "";
}

int PongoObject::getSpreads(int zone) const {
    return zone >= 1 && zone <= kMaxZones ? m_spreads[static_cast<std::size_t>(zone - 1)] : 0;
}

void PongoObject::onSkeletonEvent(const spine::Event& event) {
    // Whatever the event's name, its string is a sound of the art.
    (void)playToyEventSound(event.getStringValue());
}

void PongoObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    if (slotContainsPoint(m_leverSlot, point)) {
        levaPressed();
        return;
    }
    for (std::size_t i = 0; i < m_zoneSlots.size(); ++i) {
        if (slotContainsPoint(m_zoneSlots[i], point)) {
            zonaPressed(static_cast<int>(i) + 1);
            return;
        }
    }
}

void PongoObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void PongoObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

// Draws until the pick is neither in the history nor equal to `previous`, so all values come up
// once before any returns. A full history is emptied first; `previous` then keeps the last value
// from coming twice in a row. The range is kShapes for colours too, so the colour table needs at
// least that many entries.
int PongoObject::pickWithoutRepeat(std::vector<int>& history, int previous) {
    int pick = 0;
    do {
        if (history.size() >= static_cast<std::size_t>(kShapes)) history.clear();
        pick = engine::Random::rand() % kShapes;
    } while (pick == previous || std::find(history.begin(), history.end(), pick) != history.end());
    history.push_back(pick);
    return pick;
}

void PongoObject::levaPressed() {
    if (m_shape != -1 || m_squeezeEntry.isSet()) return;
    VELDO_AudioEngine::sharedInstance()->playEffect("pongo_leva_pressed.mp3");
    // The lever works only with no mould on the table, so a mould never competes with a previous one.
    m_shape = pickWithoutRepeat(m_shapeHistory, -1);
    m_colour = pickWithoutRepeat(m_colourHistory, m_colour);

    spine::SkeletonAnimation* skeleton = getSkeleton();
    skeleton->clearTracks();
    skeleton->setAnimation(kColourTrack, kColourAnimations[static_cast<std::size_t>(m_colour)], false);
    // The token ties the callback to this squeeze: clearIf succeeds only while the marker still
    // holds it, so a stale completion changes nothing and the kid does not react to it.
    const std::uint64_t token = m_squeezeEntry.set();
    spine::TrackEntry* squeeze =
        skeleton->addAnimation(kSqueezeTrack, std::string("spremere_") + shapeName(m_shape), false, 0.f);
    whenTrackCompletes(squeeze, [this, token] {
        if (!m_squeezeEntry.clearIf(token)) return;
        KidReaction::postKidExpression();
    });
}

// Lifting the mould uses the spread marker as well, so zones are also locked while it is taken
// away.
bool PongoObject::zonesLocked() const { return m_squeezeEntry.isSet() || m_shape == -1 || m_spreadEntry.isSet(); }

void PongoObject::zonaPressed(int zone) {
    const int zones = zoneCount(m_shape);
    if (zonesLocked() || zone < 1 || zone > zones) return;
    int target = 0;
    // Starts at the tapped zone and wraps round to the first one with room. With 4 zones and a tap
    // on 3, the order is 3, 4, 1, 2, so a tap on a full zone still spreads another.
    for (int step = 0, k = zone; step < zones; ++step, k = k % zones + 1) {
        if (m_spreads[static_cast<std::size_t>(k - 1)] < kSpreadsPerZone) {
            target = k;
            break;
        }
    }
    if (target == 0) {
        removeFormina();
        return;
    }
    int& spreads = m_spreads[static_cast<std::size_t>(target - 1)];
    const std::string animation =
        std::string("stendere_") + shapeName(m_shape) + "_" + std::to_string(target) + "_" + std::to_string(spreads + 1);
    const std::uint64_t token = m_spreadEntry.set();
    spine::TrackEntry* spread = getSkeleton()->setAnimation(target, animation, false);
    VELDO_AudioEngine::sharedInstance()->playEffect(
        formatSoundVariant("pongo_stesura_%d.mp3", 1 + engine::Random::rand() % 4));
    // Raised only after the animation name is built, since the name uses the number of the new
    // spread, counted from 1.
    ++spreads;
    whenTrackCompletes(spread, [this, token] { m_spreadEntry.clearIf(token); });
}

void PongoObject::removeFormina() {
    if (zonesLocked()) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    const std::string name = shapeName(m_shape);
    skeleton->setAnimation(kFinishTrack, name + "_animation1", false);
    const std::uint64_t token = m_spreadEntry.set();
    spine::TrackEntry* lift = skeleton->addAnimation(kFinishTrack, name + "_animation2", false, 0.f);
    whenTrackCompletes(lift, [this, token] {
        if (!m_spreadEntry.clearIf(token)) return;
        // The shape is kept until the lift has ended, which holds the lever off meanwhile. The
        // spreads are emptied along with it, so the next mould starts with bare zones.
        m_shape = -1;
        m_spreads.fill(0);
    });
}
