#pragma once

#include "BusyMark.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <cstdint>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The monster maker: the child pours test tubes of red, blue and yellow into the machine and
/// pulls the lever; the machine spits out a monster of the mixed colour with a random size, horns,
/// eyes and wings (the pull makes the kid react). A tap on the monster makes it dance to a tune;
/// pouring again sends it away and starts the next mix. No state machine: the entries and flags
/// below are its state. Main thread only.
/// Usage: `MostriObject* toy = MostriObject::create(); if (toy) container->addChild(toy);`
class MostriObject : public VELDO_SkeletonNode {
public:
    enum Colour : std::int32_t { kNoColour = -1, kYellow = 0, kRed = 1, kBlue = 2, kGreen = 3, kPurple = 4, kOrange = 5 };
    enum Size : std::int32_t { kNoSize = -1, kShort = 0, kMedium = 1, kTall = 2 };

    static constexpr int kMachineTrack = 0;
    static constexpr int kYellowTubeTrack = 1;
    static constexpr int kBlueTubeTrack = 2;
    static constexpr int kRedTubeTrack = 3;
    /// The machine's start-up flourish at a lever pull, beside the lever on a track of its own.
    static constexpr int kMachineStartTrack = 4;
    static constexpr int kMonsterTrack = 7;
    static constexpr int kEyesTrack = 8;
    static constexpr int kHornsTrack = 9;
    static constexpr int kWingsTrack = 10;
    static constexpr int kColourTrack = 11;
    static constexpr const char* kTubeSound = "neonato_biberon_pick_drop.mp3";

    /// Null (logged) when "mostri.skel" or "mostri.atlas" cannot be loaded.
    static MostriObject* create();
    /// Stops the last dance tune.
    ~MostriObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// Pour a tube: refused while a monster stands (and is not leaving), while the machine spits,
    /// while this tube pours, or while another pours and has not started back yet.
    void provettaYellowPressed();
    void provettaRedPressed();
    void provettaBluePressed();
    /// Pull the lever: the colour of what was poured, a random size, the machine spits the monster.
    /// Refused with nothing poured, with a monster shown, or while the machine or any tube moves.
    void levaPressed();
    /// The monster dances to a random tune, when it stands idle.
    void mostroPressed();
    /// The monster greets and goes away, when it stands idle.
    void removeMonster();
    /// Draws the horns, eyes and wings and shows them.
    void randomizeBodyParts();

    [[nodiscard]] std::int32_t getColour() const { return m_colour; }
    [[nodiscard]] std::int32_t getSize() const { return m_size; }
    [[nodiscard]] bool getMonsterShown() const { return m_monsterShown; }
    [[nodiscard]] bool getRemovingMonster() const { return m_removingMonster; }
    [[nodiscard]] bool isSpitting() const { return m_machineEntry.isSet(); }
    [[nodiscard]] bool isMonsterAnimating() const { return m_monsterEntry.isSet(); }
    [[nodiscard]] int getDanceMusicId() const { return m_danceMusicId; }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    /// One tube's fixed names and live state.
    struct Tube {
        Tube(const char* animationName, int trackIndex) : animation(animationName), track(trackIndex) {}
        const char* animation;
        int track;
        BusyMark entry;           // the pour animation plays
        std::int32_t poured = 0;  // since the last monster
        bool comingBack = false;  // has poured and is on its way back
    };

    MostriObject() = default;

    void pour(Tube& tube);
    void onSkeletonEvent(const spine::Event& event);
    /// The machine's spit has ended: the monster rises.
    void monsterMade();

    engine::Size m_designSize{1045.14f, 912.17f};
    spine::Slot* m_blueTubeSlot = nullptr;
    spine::Slot* m_yellowTubeSlot = nullptr;
    spine::Slot* m_redTubeSlot = nullptr;
    spine::Slot* m_leverSlot = nullptr;
    spine::Slot* m_monsterSlot = nullptr;
    spine::Slot* m_machineSlot = nullptr;
    // Busy marks stand for the entries (the runtime frees entries, so none is kept).
    BusyMark m_machineEntry;
    BusyMark m_monsterEntry;
    Tube m_yellowTube{"provetta3", kYellowTubeTrack};
    Tube m_redTube{"provetta1", kRedTubeTrack};
    Tube m_blueTube{"provetta2", kBlueTubeTrack};
    bool m_removingMonster = false;
    bool m_monsterShown = false;
    std::int32_t m_colour = kNoColour;
    std::int32_t m_size = kNoSize;
    int m_danceMusicId = -1;
};
