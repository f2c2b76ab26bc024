#pragma once

#include "BusyMark.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Sprite;
class Touch;
} // namespace engine

namespace spine {
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

/// Toy 11, the oven: the child taps eggs, chocolate, sugar and flour into a container that fills
/// level by level, starts the bake (the kid reacts), and the oven opens on a cake whose kind follows
/// the ingredient used most and whose size follows how many went in; a tap on the cake sends it
/// flying to the kid, who eats it. No state machine and no start operation. Owned by its container;
/// main thread only.
/// Usage: `auto* forno = FornoObject::create(); container->addChild(forno); forno->setEnabled(true);`
class FornoObject : public VELDO_SkeletonNode {
public:
    enum Ingredient { Eggs = 0, Chocolate, Sugar, Flour, IngredientCount };

    /// Ingredient k goes in on track k.
    static constexpr int kFirstIngredientTrack = 0;
    static constexpr int kDoorTrack = 4;
    static constexpr int kButtonTrack = 5;
    static constexpr int kLevelTrack = 6;
    static constexpr int kFoodTrack = 7;
    static constexpr int kMaxSize = 4;
    static constexpr float kFlightMinSeconds = 0.5f;

    /// Loads "forno.skel" with "forno.atlas"; null (logged) when they cannot be read.
    static FornoObject* create();
    ~FornoObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    void ingredient1Pressed() { putIn(Eggs); }
    void ingredient2Pressed() { putIn(Chocolate); }
    void ingredient3Pressed() { putIn(Sugar); }
    void ingredient4Pressed() { putIn(Flour); }
    /// Puts one ingredient in, unless it is still going in, the door moves or a bake starts.
    void putIn(Ingredient ingredient);
    /// Opens or closes the empty oven.
    void hovenPressed();
    /// Starts a bake (closing the door first when it is open); the kid reacts at once.
    void containerPressed();
    /// Takes the waiting cake out and sends it to the kid.
    void foodPressed();
    /// Shows the container level that matches the total, unless something else is animating.
    void updateContainer();
    /// The cake leaves the oven picture; its picture (in the toy's container, or none) flies to the kid.
    void dropFood(engine::Sprite* sprite);

    /// The container level and the bake size for a total of ingredients: 0, then 1 to 4 by fives.
    [[nodiscard]] static std::int32_t sizeFor(std::int32_t total);
    /// The winning ingredient of the counts: the largest, the first of them on a tie.
    [[nodiscard]] Ingredient cakeKind() const;
    /// The picture of a cake of `kind` and `size` (1 to 4), and its height as a share of the window's.
    [[nodiscard]] static std::string pictureFor(Ingredient kind, std::int32_t size);
    [[nodiscard]] static float pictureHeightShare(std::int32_t size);

    [[nodiscard]] std::int32_t getCount(Ingredient ingredient) const { return m_counts[ingredient]; }
    [[nodiscard]] std::int32_t getTotal() const;
    [[nodiscard]] std::int32_t getContainerLevel() const { return m_containerLevel; }
    [[nodiscard]] bool getFoodReady() const { return m_foodReady; }
    [[nodiscard]] std::int32_t getFoodSize() const { return m_foodSize; }
    [[nodiscard]] bool getDoorClosed() const { return m_doorClosed; }
    [[nodiscard]] bool isDoorMoving() const { return m_doorEntry.isSet(); }
    [[nodiscard]] bool isBakeStarting() const { return m_buttonEntry.isSet(); }

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    FornoObject() = default;
    void findParts();
    void onSkeletonEvent(const spine::Event& event);
    /// The end of the bake control's run: the oven bakes and opens.
    void bake();
    /// Marks `entry` as the door's last animation; its end clears the mark and runs `done`.
    void doorUntil(spine::TrackEntry* entry, std::function<void()> done);

    engine::Size m_designSize{1527.14f, 943.94f};
    std::array<spine::Slot*, IngredientCount> m_ingredientSlots{};   // slots belong to the skeleton
    spine::Slot* m_ovenSlot = nullptr;
    spine::Slot* m_containerSlot = nullptr;
    // Busy marks in place of the track entries: a stale completion cannot end a later spell.
    std::array<BusyMark, IngredientCount> m_ingredientEntries{};
    BusyMark m_doorEntry;     // the door's last animation plays
    BusyMark m_buttonEntry;   // a bake is starting
    BusyMark m_levelEntry;    // the container animates
    std::array<std::int32_t, IngredientCount> m_counts{};
    std::int32_t m_containerLevel = 0;
    bool m_foodReady = false;
    std::int32_t m_foodSize = 0;
    bool m_doorClosed = true;
};
