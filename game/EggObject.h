#pragma once

#include "BusyMark.h"
#include "Selector.h"
#include "VELDO_SkeletonNode.h"

#include <array>
#include <type_traits>

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The egg the chosen kid brings in: arrives (in its basket the first time at the table, alone after
/// that), counts the child's taps, cracks on taps 1, 2, 4 and 6, shakes on the others and opens on
/// the seventh. Three skeleton events of its art tell the owner when to build, show and clear the toy.
/// While an arrival, crack, shake or opening plays the egg is busy and taps are ignored, not counted.
/// Main thread only.
/// Usage: `EggObject* egg = EggObject::create(); if (egg) { egg->setSelectorCrackEgg(page, &Page::build); page->addChild(egg, 4); }`
class EggObject : public VELDO_SkeletonNode {
public:
    static constexpr int kBasketTrack = 0;
    static constexpr int kEggInTrack = 1;
    static constexpr int kCrackTrack = 2;
    static constexpr int kShakeTrack = 3;
    /// Arrival animations after the first: this name followed by one decimal digit.
    static constexpr int kLaterArrivals = 4;
    /// The tap counter reaches this value on the seventh tap, which opens the egg.
    static constexpr int kOpeningCount = 6;

    /// Null (logged) when "eggs.skel" or "eggs.atlas" cannot be loaded.
    static EggObject* create();
    ~EggObject() override;

    /// Brings a new egg in; nothing while the egg is busy or already waiting on the table.
    void showEgg(engine::Ref* sender);
    /// Takes a waiting egg away at once; a busy or opened egg stays as it is.
    void hideEgg();
    /// The next arrival brings the basket again.
    void gotBackToTable() { m_firstAtTable = true; }
    /// True while the egg is busy (despite the name, kept for its callers).
    [[nodiscard]] bool getEggEnabled() const { return m_crackEntry.isSet(); }
    [[nodiscard]] bool animationsRunning() const { return m_crackEntry.isSet(); }
    /// One tap on the egg.
    void eggPressed();

    [[nodiscard]] bool getTappable() const { return m_tappable; }
    [[nodiscard]] bool getFirstAtTable() const { return m_firstAtTable; }
    /// Taps counted since the egg arrived, minus one.
    [[nodiscard]] int getTapCount() const { return m_tapCount; }

    // Selector setters: (target, member function); a null target unsets. Targets are not retained.
    void setSelectorCrackEgg(engine::Ref* target, SelectorFunction function) { m_selectorCrackEgg.set(target, function); }
    void setSelectorShowPimbora(engine::Ref* target, SelectorFunction function) {
        m_selectorShowPimbora.set(target, function);
    }
    void setSelectorRemovePimbora(engine::Ref* target, SelectorFunction function) {
        m_selectorRemovePimbora.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorCrackEgg(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorCrackEgg(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorShowPimbora(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorShowPimbora(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorRemovePimbora(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorRemovePimbora(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    EggObject() = default;
    void onSkeletonEvent(const spine::Event& event);
    /// The egg has arrived: it waits for taps.
    void arrived(std::uint64_t token);

    std::array<spine::Slot*, 4> m_eggSlots{};   // "egg1" to "egg4", tested in this order; null when missing
    BusyMark m_crackEntry;                      // an arrival, crack, shake or opening plays
    bool m_tappable = false;
    bool m_firstAtTable = true;
    int m_tapCount = -1;
    Selector m_selectorCrackEgg;                // "load_zuffeto": build the toy
    Selector m_selectorShowPimbora;             // "show_zuffeto": show the toy
    Selector m_selectorRemovePimbora;           // "remove_zuffeto": clear the toy
};
