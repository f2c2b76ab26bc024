/*
 * Builds the train as a three-piece puzzle and, once started, runs it as a loop of states:
 * steaming out, coming in and waiting at the station, with loadings that lead back to the wait.
 * Touches and animation ends both become inputs to the same state machine, and the moving and
 * loading states are left by the end of the one-shot their entry plays. The loaded and station
 * flags live on the toy because each transition makes a new state object. Until startFSM runs
 * there is no state, so inputs and frame updates do nothing.
 */
#include "TreninoObject.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "TrackCompletion.h"

#include "ToyRandom.h"
#include "ToySlot.h"
#include "VELDO_AudioEngine.h"

#include "Log.h"

#include "Bone.h"
#include "Event.h"
#include "SkeletonAnimation.h"
#include "Slot.h"

#include <utility>

namespace {

constexpr const char* kLogTag = "TRENINO";
constexpr const char* kPlaySoundEvent = "play_sound";
constexpr const char* kPackEnter = "pack_enter";
constexpr const char* kPack = "pack1";
constexpr const char* kManExit = "man_exit";
constexpr float kSnapDistance = 258.4515f;   // 0.15 × the design width

} // namespace

// ---- creation ----

TreninoObject* TreninoObject::create(const std::string& skeletonFile, const std::string& atlasFile) {
    auto* train = new TreninoObject();
    if (!train->initTrain(skeletonFile, atlasFile)) {
        engine::logError(std::string(kLogTag) + ": the little train could not be made from " + skeletonFile);
        delete train;
        return nullptr;
    }
    // From here the caller must add the train to a parent or retain it to keep it.
    train->autorelease();
    return train;
}

bool TreninoObject::initTrain(const std::string& skeletonFile, const std::string& atlasFile) {
    if (!initWithBinary(skeletonFile, atlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_locomotiveSlot = findToySlot(skeleton, "touch_locomotive", kLogTag);
    m_smokeSlot = findToySlot(skeleton, "touch_smoke", kLogTag);
    m_goodsWagonSlot = findToySlot(skeleton, "touch_goods_wagon", kLogTag);
    m_passengerWagonSlot = findToySlot(skeleton, "touch_passenger_wagon", kLogTag);
    m_goodsSlot = findToySlot(skeleton, "touch_goods", kLogTag);
    m_passengerSlot = findToySlot(skeleton, "touch_passenger", kLogTag);
    skeleton->setEventListener([](spine::TrackEntry&, const spine::Event& event) {
        // The event's string goes to the sound call, so the animation data decides what is heard.
        if (event.getName() == kPlaySoundEvent) (void)playToyEventSound(event.getStringValue());
    });
    (void)addPiece("touch_locomotive", "t1");
    (void)addPiece("touch_goods_wagon", "t2");
    (void)addPiece("touch_passenger_wagon", "t3");
    for (const char* fixed : {"s_ombra", "t1_base", "t2_base", "t3_base"}) (void)addFixedSlot(fixed);
    m_snapDistance = kSnapDistance;
    for (const auto& [bone, outline] : {std::pair{"t1", "t1_base"}, {"t2", "t2_base"}, {"t3", "t3_base"}}) {
        spine::Bone* pieceBone = skeleton->findBone(bone);
        spine::Slot* outlineSlot = skeleton->findSlot(outline);
        // A piece missing its bone or its outline slot is left out, so onTouchEnded can use each
        // entry without null checks.
        if (pieceBone && outlineSlot) m_pieceOutlines[pieceBone] = outlineSlot;
    }
    sendStationAway();
    return true;
}

void TreninoObject::sendStationAway() {
    if (spine::Bone* station = getSkeleton()->findBone("station")) {
        station->setPosition(kStationAway.x, kStationAway.y);
        // Without this, the world transforms would keep the station's old place until the next
        // update.
        getSkeleton()->updateWorldTransform();
    }
}

// ---- touches ----

void TreninoObject::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    SkeletonPuzzleNode::onTouchEnded(touch, event);
    if (getIsComplete()) return;
    // At the lift, not at the snap: the snap ends the drag without reaching this override.
    for (const auto& [bone, outline] : m_pieceOutlines) {
        // Each lift goes through the whole map; hiding an outline that is already hidden changes
        // nothing.
        if (isPlaced(bone)) outline->setAlpha(0.f);
    }
}

void TreninoObject::eventPressedInternal(engine::Touch* touch) {
    if (!getIsComplete()) return;   // the puzzle twin: its pieces are dragged, nothing plays
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    if (slotContainsPoint(m_smokeSlot, point)) {
        handleInput(Smoke);   // no state answers it; the smoke only takes the touch
        return;
    }
    // Before the start there is no state, and so no station to be at.
    const TreninoState* state = getState();
    // Station touches count only while the train waits: during a move or a loading they are
    // dropped, so a one-shot whose end must send the next input is not cut off by a tap.
    if (!state || state->getKeyword() != kStationIdleKeyword) return;
    if (slotContainsPoint(m_locomotiveSlot, point)) {
        handleInput(Depart);
        return;
    }
    // The passenger boards only once the station stands: the station's arrival sends the passenger
    // onto the platform on the same track, which would cut a boarding short and leave the train
    // waiting for it for ever.
    const bool passengerTouched =
        slotContainsPoint(m_passengerWagonSlot, point) || slotContainsPoint(m_passengerSlot, point);
    if (!m_passengerLoaded && m_stationVisible && passengerTouched) {
        handleInput(LoadPassengers);
    } else if (!m_goodsLoaded && (slotContainsPoint(m_goodsWagonSlot, point) || slotContainsPoint(m_goodsSlot, point))) {
        // The parcel need not wait for the station to stand: its loading is queued behind its
        // entrance on the cargo track and cannot cut it short.
        handleInput(LoadGoods);
    }
}

// ---- the state machine ----

void TreninoObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void TreninoObject::update(float dt) { m_fsm.updateState(dt, *this); }

// The first state is entered inside this call, so the train is already leaving when it returns.
// The machine refuses a second start and frees the new state.
void TreninoObject::startFSM() {
    // The page resets the solved train to its setup pose before starting it, which brings the
    // station back into view: send it away again until it arrives.
    if (!m_stationVisible) sendStationAway();
    (void)getSkeleton()->setMix(kPackEnter, kPack, kPackMixSeconds);
    (void)m_fsm.start(*this, new TreninoMoveOutState());
}

void TreninoObject::showStation() {
    if (m_stationVisible) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    // The flag turns true at the end of the entrance, not at the call; until then
    // eventPressedInternal lets no passenger board.
    playOnce(m_stationTrack, "station_enter", false, [this] {
        m_stationVisible = true;
        playOnce(m_manTrack, kManExit, false, [] {});
    });
    (void)skeleton->setAnimation(m_cargoTrack, kPackEnter, false);
}

// Set, the animation replaces what runs on the track, and a one-shot cut that way never runs its
// own `done`; pass `queued` when the running one must finish first.
void TreninoObject::playOnce(int track, const std::string& animation, bool queued, std::function<void()> done) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    spine::TrackEntry* entry =
        queued ? skeleton->addAnimation(track, animation, false) : skeleton->setAnimation(track, animation, false);
    // The callback belongs to this node's skeleton, so the node outlives it.
    whenTrackCompletes(entry, std::move(done));
}

// ---- states ----

TreninoState* TreninoMoveOutState::handleInput(TreninoObject&, int input) {
    return input == TreninoObject::Arrive ? new TreninoMoveInState() : nullptr;
}

void TreninoMoveOutState::enter(TreninoObject& toy) {
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(TreninoObject::kStationSound);
    TreninoObject* owner = &toy;
    // Captures the toy and not this state, which may be freed while the track entry still holds
    // the callback.
    toy.playOnce(toy.getTrainTrack(), "train_exit", false, [owner] { owner->handleInput(TreninoObject::Arrive); });
    KidReaction::postKidExpression();
}

// Runs before the move-in state clears the loaded flags, so they still tell what travelled. With
// only the passenger aboard, "man_exit" plays and the cargo track is left alone. Before the
// station has stood, showStation brings both in instead.
void TreninoMoveOutState::exit(TreninoObject& toy) {
    if (!toy.getStationVisible()) return;
    // What left aboard comes back out onto the platform.
    if (toy.getPassengerLoaded()) (void)toy.getSkeleton()->setAnimation(toy.getManTrack(), kManExit, false);
    if (toy.getGoodsLoaded()) (void)toy.getSkeleton()->setAnimation(toy.getCargoTrack(), kPackEnter, false);
}

TreninoState* TreninoMoveInState::handleInput(TreninoObject&, int input) {
    return input == TreninoObject::Ready ? TreninoStationIdleState::createFresh() : nullptr;
}

// On the first arrival the station and the train enter together on separate tracks. Only the
// train's end sends Ready, so the wait can begin while the station is still moving.
void TreninoMoveInState::enter(TreninoObject& toy) {
    if (!toy.getStationVisible()) toy.showStation();
    toy.setGoodsLoaded(false);
    toy.setPassengerLoaded(false);
    TreninoObject* owner = &toy;
    toy.playOnce(toy.getTrainTrack(), "train_enter", false, [owner] { owner->handleInput(TreninoObject::Ready); });
}

TreninoStationIdleState* TreninoStationIdleState::createFresh() {
    // A draw of u = 0.25 gives 425 frames. Each return from a loading draws again, so the whistle
    // countdown restarts.
    return new TreninoStationIdleState(TreninoObject::kStationFrames + TreninoObject::kStationFramesSpan * toyUnitRandom());
}

// The loaded flags are not checked here; eventPressedInternal keeps a second loading of the same
// kind out.
TreninoState* TreninoStationIdleState::handleInput(TreninoObject&, int input) {
    switch (input) {
    case TreninoObject::Depart: return new TreninoMoveOutState();
    case TreninoObject::LoadPassengers: return new TreninoPassengersLoadState();
    case TreninoObject::LoadGoods: return new TreninoGoodsLoadState();
    default: return nullptr;
    }
}

void TreninoStationIdleState::updateState(float, TreninoObject& toy) {
    // Checked each frame: the second loading sets its flag and returns to the wait, and the next
    // update departs without a tap.
    if (toy.getGoodsLoaded() && toy.getPassengerLoaded()) {
        toy.handleInput(TreninoObject::Depart);
        return;   // gone: a state no longer current does not whistle
    }
    // A countdown of 450.5 is still 0.5 after 450 calls and whistles on the 451st; the remainder
    // is dropped by the new draw.
    m_framesLeft -= 1.f;
    if (m_framesLeft > 0.f) return;
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(TreninoObject::kStationSound);
    m_framesLeft = TreninoObject::kStationFrames + TreninoObject::kStationFramesSpan * toyUnitRandom();
}

TreninoState* TreninoPassengersLoadState::handleInput(TreninoObject&, int input) {
    return input == TreninoObject::Ready ? TreninoStationIdleState::createFresh() : nullptr;
}

void TreninoPassengersLoadState::enter(TreninoObject& toy) {
    TreninoObject* owner = &toy;
    // May cut off a "man_exit" still playing; nothing waits for its end.
    toy.playOnce(toy.getManTrack(), "man_enter_train", false, [owner] {
        // Set before Ready, so the new waiting state finds the flag on its first update.
        owner->setPassengerLoaded(true);
        owner->handleInput(TreninoObject::Ready);
    });
}

TreninoState* TreninoGoodsLoadState::handleInput(TreninoObject&, int input) {
    return input == TreninoObject::Ready ? TreninoStationIdleState::createFresh() : nullptr;
}

void TreninoGoodsLoadState::enter(TreninoObject& toy) {
    TreninoObject* owner = &toy;
    // Queued, so a parcel still entering finishes first and then cross-fades into "pack1"; the
    // state lasts until that ends too.
    toy.playOnce(toy.getCargoTrack(), kPack, true, [owner] {
        owner->setGoodsLoaded(true);
        owner->handleInput(TreninoObject::Ready);
    });
}
