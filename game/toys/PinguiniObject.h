#pragma once

#include "BusyMark.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The penguins: a timing game. A power bar swings on its own; the launch button freezes it and a
/// penguin slides off too weakly, rightly or too strongly, as the bar showed. Two right launches in a
/// row make the bar faster (one level up), any miss makes it slower; the next penguin walks in and
/// the bar swings again. No start operation and no kid reaction. Main thread only.
/// Usage: `PinguiniObject* toy = PinguiniObject::create(); if (toy) container->addChild(toy);`
class PinguiniObject : public VELDO_SkeletonNode {
public:
    static constexpr int kPenguinTrack = 0;
    static constexpr int kBarTrack = 1;
    static constexpr int kStartLevel = 2;
    static constexpr int kMaxLevel = 4;
    /// The bar's cycle is read in this many equal sectors.
    static constexpr int kSectors = 16;

    enum class Outcome { TooWeak, Right, TooStrong };

    /// Null (logged) when "pinguini.skel" or "pinguini.atlas" cannot be loaded.
    static PinguiniObject* create();
    ~PinguiniObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// The launch: freezes the bar and sends a penguin off with the strength it showed; nothing while
    /// a penguin is still on its way, or when the bar cannot be read (no bar animation, or one of no
    /// length: logged).
    void lanciaPinguino();

    /// The sector, 0 to 15, of a bar that last showed animation time `time` of an animation lasting
    /// `duration` on an entry ending at `end`; -1 when the bar has no length to read. A time before
    /// the first frame counts as 0, one at the very end as the last sector.
    [[nodiscard]] static int barSector(float time, float end, float duration);
    [[nodiscard]] static Outcome outcomeOf(int sector);

    [[nodiscard]] int getLevel() const { return m_level; }
    [[nodiscard]] int getSuccesses() const { return m_successes; }
    /// True from a launch until the next penguin has walked in.
    [[nodiscard]] bool isPenguinOnItsWay() const { return m_penguinEntry.isSet(); }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    PinguiniObject() = default;
    /// Loads the art and sets the toy up; false when the skeleton or its atlas cannot be read.
    [[nodiscard]] bool initPinguini();
    void onSkeletonEvent(const spine::Event& event);
    /// Counts the launch's outcome into `m_successes` and `m_level`.
    void score(Outcome outcome);
    /// The next penguin has walked in: the bar swings again at the level's speed.
    void nextPenguin(std::uint64_t token);

    engine::Size m_designSize{2131.f, 1199.88f};
    spine::Slot* m_buttonSlot = nullptr;   // "touch_button"; null when the art lacks it
    BusyMark m_penguinEntry;               // a penguin slides off or the next walks in
    int m_successes = 0;                   // right launches since the last level change or miss: 0 or 1
    int m_level = kStartLevel;             // picks "barra_lv0" to "barra_lv4"
    bool m_barWarned = false;              // an unreadable bar is logged once
};
