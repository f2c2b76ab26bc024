/*
 * Runs three independent places, a lever and a cone in each, from touches. A press is matched
 * against the levers, then the cones, and ends in pullLever or takeCone, which start skeleton
 * animations and raise that place's moving flags. Completion callbacks lower the flags and store
 * the new cone state, so the state follows what has finished playing. It goes from no cone to
 * empty to full, then back to empty by another pull or to none by a tap.
 */
#include "GelatoObject.h"

#include "FoodFlight.h"
#include "KidReaction.h"
#include "ToySlot.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Skeleton.h"
#include "Sprite.h"
#include "Touch.h"

#include <string>

namespace {

constexpr const char* kTag = "GELATO";

/// The art's names of one place.
struct PlaceArt {
    const char* leverSlot;
    const char* coneSlot;
    const char* bone;
    const char* leverOn;
    const char* leverOff;
    const char* coneEnter;
    const char* conePerfect;
    const char* coneTooMuch;
    const char* coneRemove;
    const char* picture;
};
// The index is the place number and the strings fill PlaceArt by position, so a new field has to
// go into the struct and all three rows at the same spot.
constexpr std::array<PlaceArt, GelatoObject::kPlaces> kPlaceArt = {{
    {"touch_leva1", "touch_cono1", "leva1", "leva1_on", "leva1_off", "cono1_enter", "cono1_gelato_perfetto",
     "cono1_gelato_troppo", "cono1_remove", "gelato1.png"},
    {"touch_leva2", "touch_cono2", "leva2", "leva2_on", "leva2_off", "cono2_enter", "cono2_gelato_perfetto",
     "cono2_gelato_troppo", "cono2_remove", "gelato2.png"},
    {"touch_leva3", "touch_cono3", "leva3", "leva3_on", "leva3_off", "cono3_enter", "cono3_gelato_perfetto",
     "cono3_gelato_troppo", "cono3_remove", "gelato3.png"},
}};

void playEffect(const char* file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

GelatoObject* GelatoObject::create() {
    auto* gelato = new GelatoObject();
    if (!gelato->initWithBinary("gelato.skel", "gelato.atlas")) {
        delete gelato;
        return nullptr;
    }
    gelato->autorelease();
    gelato->findParts();
    return gelato;
}

GelatoObject::~GelatoObject() = default;

void GelatoObject::findParts() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    for (int i = 0; i < kPlaces; ++i) m_places[i].coneSlot = findToySlot(skeleton, kPlaceArt[i].coneSlot, kTag);
    for (int i = 0; i < kPlaces; ++i) m_places[i].leverSlot = findToySlot(skeleton, kPlaceArt[i].leverSlot, kTag);
    for (int i = 0; i < kPlaces; ++i) {
        m_places[i].bone = skeleton->findBone(kPlaceArt[i].bone);
        if (!m_places[i].bone) {
            engine::logWarning(std::string("GELATO: no bone ") + kPlaceArt[i].bone +
                               ": that ice cream leaves from the toy's origin");
        }
    }
}

void GelatoObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The levers go first, so a point inside both a lever and a cone region pulls the lever. The
    // return stands even when pullLever refuses, which keeps one press from doing two things.
    for (int i = 0; i < kPlaces; ++i) {
        if (slotContainsPoint(m_places[i].leverSlot, point)) {   // a missing slot is never hit
            pullLever(i);
            return;
        }
    }
    for (int i = 0; i < kPlaces; ++i) {
        if (slotContainsPoint(m_places[i].coneSlot, point)) {
            takeCone(i);
            return;
        }
    }
}

void GelatoObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void GelatoObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

void GelatoObject::pullLever(int place) {
    if (!isPlace(place)) return;
    Place& here = m_places[place];
    const PlaceArt& art = kPlaceArt[place];
    // Lever and cone finish at their own times, and a pull during either would replace an
    // animation still playing on its track.
    if (here.leverMoving || here.coneMoving) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    const int leverTrack = kFirstLeverTrack + place;
    const int coneTrack = kFirstConeTrack + place;

    playEffect("gelato_leva_on.mp3");
    here.leverMoving = true;
    whenTrackCompletes(skeleton->setAnimation(leverTrack, art.leverOn, false),
                       [] { playEffect("gelato_leva_off.mp3"); });
    // Queued behind the first animation on the same track, so the flag stays up until the lever is
    // back.
    whenTrackCompletes(skeleton->addAnimation(leverTrack, art.leverOff, false, 0.f),
                       [this, place] { m_places[place].leverMoving = false; });

    // The cone's state changes only once its animation has played.
    const char* animation = art.coneEnter;
    // EmptyCone serves two cases: a first pull on a bare place, and an overflow, which turns state
    // 2 back into 1.
    std::int32_t next = EmptyCone;
    bool overflow = false;
    switch (here.coneState) {
    case NoCone: playEffect("cono_enter.mp3"); break;
    case EmptyCone:
        playEffect("cono_fill.mp3");
        animation = art.conePerfect;
        next = FullCone;
        break;
    default:
        playEffect("cono_fill_too_much.mp3");
        animation = art.coneTooMuch;
        overflow = true;
        break;
    }
    here.coneMoving = true;
    spine::TrackEntry* cone = skeleton->setAnimation(coneTrack, animation, false);
    if (overflow) KidReaction::postKidExpression();
    whenTrackCompletes(cone, [this, place, next] {
        m_places[place].coneMoving = false;
        m_places[place].coneState = next;
    });
}

void GelatoObject::takeCone(int place) {
    if (!isPlace(place)) return;
    Place& here = m_places[place];
    // The flag is needed besides the state: during an overflow the stored state is still FullCone,
    // and the cone could otherwise be taken while it spills.
    if (here.coneMoving || here.coneState != FullCone) return;
    here.coneMoving = true;
    whenTrackCompletes(getSkeleton()->setAnimation(kFirstConeTrack + place, kPlaceArt[place].coneRemove, false),
                       [this, place] {
                           m_places[place].coneMoving = false;
                           m_places[place].coneState = NoCone;
                       });
    // The picture leaves while the cone's removal still plays. Without a picture the flight is
    // skipped, but the place empties all the same.
    if (engine::Sprite* sprite = FoodFlight::createFood(this, kPlaceArt[place].picture, here.bone, kPictureHeightShare)) {
        dropCono(sprite);
    }
}

void GelatoObject::dropCono(engine::Sprite* sprite) { FoodFlight::send(this, sprite, kFlightMinSeconds); }

// A place outside 0 to 2, such as 3, reads as NoCone instead of indexing past the array.
std::int32_t GelatoObject::getConeState(int place) const { return isPlace(place) ? m_places[place].coneState : NoCone; }

bool GelatoObject::isLeverMoving(int place) const { return isPlace(place) && m_places[place].leverMoving; }

bool GelatoObject::isConeMoving(int place) const { return isPlace(place) && m_places[place].coneMoving; }
