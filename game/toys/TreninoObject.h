#pragma once

#include "SkeletonPuzzleNode.h"
#include "ToyState.h"
#include "ToyStateMachine.h"

#include "Types.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class Event;
class Touch;
} // namespace engine

namespace spine {
class Bone;
class Slot;
} // namespace spine

class TreninoObject;

/// The little train's state base; most states have no per-frame work and nothing to do on leaving.
class TreninoState : public ToyState<TreninoObject> {
public:
    TreninoState* handleInput(TreninoObject& toy, int input) override = 0;
    void updateState(float /*dt*/, TreninoObject& /*toy*/) override {}
    void exit(TreninoObject& /*toy*/) override {}
};

/// The little train, a puzzle toy: the main page builds a playable instance ("trenino.skel") and a
/// puzzle twin ("trenino_puzzle.skel"), both with "trenino.atlas". Once the locomotive and the two
/// wagons are in place, the train steams off (each departure is a climax), comes back into a station
/// where the child loads a passenger and a parcel, and leaves again when both are aboard or the
/// locomotive is tapped. Main thread only.
/// Usage: `auto* train = TreninoObject::create("trenino.skel", "trenino.atlas"); ... train->startFSM();`
class TreninoObject : public SkeletonPuzzleNode {
public:
    enum TreninoInput { Depart = 0, Arrive = 1, Ready = 2, LoadPassengers = 3, LoadGoods = 4, Smoke = 5 };

    static constexpr const char* kStationSound = "trenino_station_idle.mp3";
    static constexpr const char* kStationIdleKeyword = "StationIdleState";
    static constexpr float kStationFrames = 400.f;       ///< station countdowns: 400 + 100 × u frames
    static constexpr float kStationFramesSpan = 100.f;
    static constexpr float kPackMixSeconds = 0.65f;      ///< "pack_enter" → "pack1"
    /// Where the station waits, out of sight, until its arrival brings it in.
    static constexpr engine::Vec2 kStationAway{5000.f, 5000.f};

    /// The train from `skeletonFile` and `atlasFile` with its pieces registered for the puzzle; null
    /// (logged) when they cannot be loaded.
    static TreninoObject* create(const std::string& skeletonFile, const std::string& atlasFile);

    void update(float dt) override;
    /// Once the puzzle is complete: the smoke, or at the station the locomotive and the loadings.
    void eventPressedInternal(engine::Touch* touch) override;
    /// The puzzle's end of a touch; then, while the puzzle is unsolved, placed pieces lose their outline.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    /// The one entry point of the train's inputs (`TreninoInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual TreninoState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual TreninoState* getOldState() const { return m_fsm.getOldState(); }
    [[nodiscard]] virtual bool getStationVisible() const { return m_stationVisible; }
    [[nodiscard]] virtual bool getPassengerLoaded() const { return m_passengerLoaded; }
    virtual void setPassengerLoaded(bool loaded) { m_passengerLoaded = loaded; }
    [[nodiscard]] virtual bool getGoodsLoaded() const { return m_goodsLoaded; }
    virtual void setGoodsLoaded(bool loaded) { m_goodsLoaded = loaded; }

    /// Cross-fades the parcel's animations and steams off. Once, after the puzzle is solved.
    void startFSM();
    /// Brings the station in, with the parcel; the passenger steps onto the platform once it stands.
    void showStation();
    /// Plays `animation` once on `track` (set, or `queued` behind what runs there); its end runs
    /// `done` (at once when the art lacks the animation).
    void playOnce(int track, const std::string& animation, bool queued, std::function<void()> done);

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }
    [[nodiscard]] int getStationTrack() const { return m_stationTrack; }
    [[nodiscard]] int getManTrack() const { return m_manTrack; }
    [[nodiscard]] int getCargoTrack() const { return m_cargoTrack; }
    [[nodiscard]] int getTrainTrack() const { return m_trainTrack; }

private:
    TreninoObject() = default;
    [[nodiscard]] bool initTrain(const std::string& skeletonFile, const std::string& atlasFile);
    /// The station bone, when the art has one, out of sight.
    void sendStationAway();

    engine::Size m_designSize{1723.01f, 603.05f};
    ToyStateMachine<TreninoObject, TreninoState> m_fsm;
    int m_stationTrack = 1;
    int m_manTrack = 2;
    int m_cargoTrack = 3;
    int m_trainTrack = 4;
    bool m_stationVisible = false;
    bool m_passengerLoaded = false;
    bool m_goodsLoaded = false;
    spine::Slot* m_locomotiveSlot = nullptr;   // slots and bones of the skeleton this node owns
    spine::Slot* m_smokeSlot = nullptr;
    spine::Slot* m_goodsWagonSlot = nullptr;
    spine::Slot* m_passengerWagonSlot = nullptr;
    spine::Slot* m_goodsSlot = nullptr;
    spine::Slot* m_passengerSlot = nullptr;
    std::map<spine::Bone*, spine::Slot*> m_pieceOutlines;   // piece bone -> its outline slot
};

/// The train steams off (a climax); at the next arrival what was aboard comes back out.
class TreninoMoveOutState : public TreninoState {
public:
    TreninoState* handleInput(TreninoObject& toy, int input) override;
    void enter(TreninoObject& toy) override;
    void exit(TreninoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "MoveOutState"; }
};

/// The train comes into the station, which arrives with it the first time.
class TreninoMoveInState : public TreninoState {
public:
    TreninoState* handleInput(TreninoObject& toy, int input) override;
    void enter(TreninoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "MoveInState"; }
};

/// Waits at the station: leaves once both are aboard, whistles every 400 to 500 frames meanwhile.
class TreninoStationIdleState : public TreninoState {
public:
    explicit TreninoStationIdleState(float framesLeft) : m_framesLeft(framesLeft) {}
    /// A fresh station-idle state with a newly drawn countdown.
    static TreninoStationIdleState* createFresh();
    TreninoState* handleInput(TreninoObject& toy, int input) override;
    void updateState(float dt, TreninoObject& toy) override;
    void enter(TreninoObject& /*toy*/) override {}
    [[nodiscard]] std::string getKeyword() const override { return TreninoObject::kStationIdleKeyword; }

    float m_framesLeft;
};

class TreninoPassengersLoadState : public TreninoState {
public:
    TreninoState* handleInput(TreninoObject& toy, int input) override;
    void enter(TreninoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PassengersLoadState"; }
};

class TreninoGoodsLoadState : public TreninoState {
public:
    TreninoState* handleInput(TreninoObject& toy, int input) override;
    void enter(TreninoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "GoodsLoadState"; }
};
