#pragma once

#include "BusyMark.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <string>

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The snowman: hops among three places (left, centre, right) every 2 s once started, while the child
/// throws snowballs. A tap on it throws at it (it ducks, hops away or is hit); a tap elsewhere throws
/// into that third of the window, never where the snowman stands. A throw stops the hops; they start
/// again, 2 s on, when it ends (when it ducks, as the duck starts). No kid reaction. Main thread only.
/// Usage: `PupazzoneveObject* toy = PupazzoneveObject::create(); if (toy) { container->addChild(toy); toy->startJumping(); }`
class PupazzoneveObject : public VELDO_SkeletonNode {
public:
    static constexpr int kJumpTrack = 0;
    static constexpr int kBodyTrack = 1;
    static constexpr int kBallTrack = 2;
    static constexpr float kJumpIntervalSeconds = 2.f;
    static constexpr float kBreathMixSeconds = 0.5f;
    enum Place { Left = 0, Centre = 1, Right = 2 };

    /// Null (logged) when "pupazzoneve.skel" or "pupazzoneve.atlas" cannot be loaded.
    static PupazzoneveObject* create();
    ~PupazzoneveObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// Starts the hops: one every 2 s.
    void startJumping();
    /// One hop to another place; nothing while a hop or duck runs.
    void jumpAround(float dt);
    /// One throw at `target` ("left", "centro" or "right"), at the snowman or not; nothing while a
    /// throw is in the air.
    void lanciaPallina(bool atSnowman, const std::string& target);

    [[nodiscard]] int getPlace() const { return m_place; }
    /// The art's name of a place: "left", "centro", "right".
    [[nodiscard]] static const char* placeName(int place);
    [[nodiscard]] bool isThrowing() const { return m_throwEntry.isSet(); }
    /// True while a hop or a duck runs.
    [[nodiscard]] bool isJumping() const { return m_jumpEntry.isSet(); }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    PupazzoneveObject() = default;
    /// Loads the art and sets the toy up; false when the skeleton or its atlas cannot be read.
    [[nodiscard]] bool initPupazzoneve();
    void onSkeletonEvent(const spine::Event& event);
    /// The hop schedule from now on: the next hop 2 s from this call.
    void restartJumping();
    /// After a hop, a duck or a hit: one of the two breaths, looping, behind what the body shows.
    void queueBreath();

    engine::Size m_designSize{644.14f, 802.88f};
    spine::Slot* m_snowmanSlot = nullptr;   // "touch_pupazzo"
    BusyMark m_throwEntry;                  // a ball is in the air
    BusyMark m_jumpEntry;                   // a hop or a duck runs
    int m_place = Centre;
};
