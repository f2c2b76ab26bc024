#pragma once

#include "BusyMark.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <vector>

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The modelling clay: the lever squeezes a lump of a new colour into one of six moulds (no mould
/// again until all six have come; two lumps in a row never share a colour), and the kid reacts when
/// the squeeze ends. The child spreads the clay over the mould's zones, twice each; one more tap on a
/// zone then lifts the finished shape out and the lever works again. No start operation. Main thread only.
/// Usage: `PongoObject* toy = PongoObject::create(); if (toy) container->addChild(toy);`
class PongoObject : public VELDO_SkeletonNode {
public:
    static constexpr int kSqueezeTrack = 0;
    /// Zone k (1 to 5) spreads on track k.
    static constexpr int kFinishTrack = 6;
    static constexpr int kColourTrack = 7;
    static constexpr int kShapes = 6;
    static constexpr int kColours = 6;
    static constexpr int kStar = 3;
    static constexpr int kMaxZones = 5;
    /// Spreads each zone takes.
    static constexpr int kSpreadsPerZone = 2;

    /// Null (logged) when "pongo.skel" or "pongo.atlas" cannot be loaded.
    static PongoObject* create();
    ~PongoObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// A new lump into a new mould; only with the table empty and no squeeze running.
    void levaPressed();
    /// A tap on zone 1 to 4 of the mould: spreads the first unfinished zone from there on (wrapping),
    /// or lifts the shape out when every zone is done; only while nothing else plays.
    void zonaPressed(int zone);
    /// Lifts the finished shape out; only with a mould on the table and nothing else playing.
    void removeFormina();

    /// The mould on the table (0 to 5), -1 when none.
    [[nodiscard]] int getShape() const { return m_shape; }
    [[nodiscard]] int getColour() const { return m_colour; }
    /// Spreads done on zone 1 to 5 of the current mould.
    [[nodiscard]] int getSpreads(int zone) const;
    [[nodiscard]] static const char* shapeName(int shape);

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    PongoObject() = default;
    /// Loads the art and sets the toy up; false when the skeleton or its atlas cannot be read.
    [[nodiscard]] bool initPongo();
    void onSkeletonEvent(const spine::Event& event);
    /// rand() mod 6, drawn again while it is in `history` or equals `previous`; appended to `history`,
    /// which is emptied first once it holds all six.
    [[nodiscard]] static int pickWithoutRepeat(std::vector<int>& history, int previous);
    /// True while a squeeze, a spread or the finish plays, or no mould is on the table.
    [[nodiscard]] bool zonesLocked() const;

    engine::Size m_designSize{1045.14f, 912.17f};
    spine::Slot* m_leverSlot = nullptr;            // "touch_leva"
    std::array<spine::Slot*, 4> m_zoneSlots{};     // "touch_zona_1" to "touch_zona_4"; null when missing
    BusyMark m_squeezeEntry;                       // the squeeze plays: the lever is refused
    BusyMark m_spreadEntry;                        // a spread or the finish plays: zone taps are refused
    int m_shape = -1;
    int m_colour = -1;
    std::vector<int> m_shapeHistory;
    std::vector<int> m_colourHistory;
    std::array<int, kMaxZones> m_spreads{};
};
