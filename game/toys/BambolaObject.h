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

/// The make-up doll: six beauty tools around her head (powder, mascara, lipstick, scissors,
/// perfume, earrings). A tap on a tool plays its next step on the doll, then she reacts with a face
/// and the kid reacts too; a tap on her head makes her dance, wink or blow a kiss to a tune. One
/// thing at a time: while her head or a tool moves, every tap is ignored. No state machine.
/// Main thread only.
/// Usage: `BambolaObject* toy = BambolaObject::create(); if (toy) container->addChild(toy);`
class BambolaObject : public VELDO_SkeletonNode {
public:
    static constexpr int kHeadTrack = 0;
    static constexpr int kMascaraTrack = 1;
    static constexpr int kCipriaTrack = 2;
    static constexpr int kForbiciTrack = 3;
    static constexpr int kOrecchiniTrack = 4;
    static constexpr int kRossettoTrack = 5;
    static constexpr int kProfumoTrack = 6;

    /// Null (logged) when "bambola.skel" or "bambola.atlas" cannot be loaded.
    static BambolaObject* create();
    ~BambolaObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    // The seven touch regions' reactions; each does nothing while the head or a tool is busy.
    void bambolaPressed();
    void cipriaPressed();
    void MascaraPressed();
    void rossettoPressed();
    void forbiciPressed();
    void profumoPressed();
    void orecchinoPressed();

    [[nodiscard]] bool isHeadBusy() const { return m_headEntry.isSet(); }
    [[nodiscard]] bool isToolBusy() const { return m_toolEntry.isSet(); }
    /// -1 no earring, 0 to 2 the earring worn.
    [[nodiscard]] std::int32_t getEarringStep() const { return m_earringStep; }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    BambolaObject() = default;

    [[nodiscard]] bool isBusy() const { return m_headEntry.isSet() || m_toolEntry.isSet(); }
    /// A stepping tool's tap: the step of `level` (of `steps` animations named `pattern`), then the
    /// doll's `reaction`.
    void stepTool(std::int32_t& level, int steps, const char* pattern, int track, const char* reaction);
    /// Puts an earring on: `animation` on the earrings' track, which the tool's busy spell `token`
    /// waits for; queued behind `after` when that is given (the removal of the last one).
    void putEarringOn(const char* animation, const char* after);
    /// The doll's face after a tool: `toolToken`'s spell ends (0: none to end here), the reaction
    /// plays on her head with her breath behind it, and its end makes the kid react.
    void react(const char* reaction, std::uint64_t toolToken);
    void playToolSound();
    void onSkeletonEvent(const spine::Event& event);

    engine::Size m_designSize{1101.77f, 781.91f};
    spine::Slot* m_headSlot = nullptr;
    spine::Slot* m_cipriaSlot = nullptr;
    spine::Slot* m_mascaraSlot = nullptr;
    spine::Slot* m_rossettoSlot = nullptr;
    spine::Slot* m_forbiciSlot = nullptr;
    spine::Slot* m_profumoSlot = nullptr;
    spine::Slot* m_orecchiniSlot = nullptr;
    // Busy marks stand for the running head and tool entries (entries are the runtime's to free).
    BusyMark m_headEntry;
    BusyMark m_toolEntry;
    std::int32_t m_earringStep = -1;
    std::int32_t m_forbiciLevel = 0;
    std::int32_t m_cipriaLevel = 0;
    std::int32_t m_mascaraLevel = 0;
    std::int32_t m_rossettoLevel = 0;
};
