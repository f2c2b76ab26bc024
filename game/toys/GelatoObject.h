#pragma once

#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <cstdint>

namespace engine {
class Sprite;
class Touch;
} // namespace engine

namespace spine {
class Bone;
class Slot;
} // namespace spine

/// Toy 3, the ice-cream machine: three levers, each over its own place for a cone. A pull brings an
/// empty cone, the next fills it, the next makes it overflow (the kid reacts) and leaves the empty
/// cone; a tap on a full cone sends its ice cream flying to the kid, who eats it. The places work
/// on their own. No state machine and no start operation. Owned by its container; main thread only.
/// Usage: `auto* gelato = GelatoObject::create(); container->addChild(gelato); gelato->setEnabled(true);`
class GelatoObject : public VELDO_SkeletonNode {
public:
    static constexpr int kPlaces = 3;
    /// Place k's lever plays on track k, its cone on track kFirstConeTrack + k.
    static constexpr int kFirstLeverTrack = 0;
    static constexpr int kFirstConeTrack = 3;
    /// What stands in a place.
    enum ConeState { NoCone = 0, EmptyCone = 1, FullCone = 2 };
    static constexpr float kFlightMinSeconds = 0.5f;
    /// The ice cream sent off is this share of the window height.
    static constexpr float kPictureHeightShare = 0.35f;

    /// Loads "gelato.skel" with "gelato.atlas"; null (logged) when they cannot be read.
    static GelatoObject* create();
    ~GelatoObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    void leva1Pressed() { pullLever(0); }
    void leva2Pressed() { pullLever(1); }
    void leva3Pressed() { pullLever(2); }
    void cono1Pressed() { takeCone(0); }
    void cono2Pressed() { takeCone(1); }
    void cono3Pressed() { takeCone(2); }
    /// Pulls the lever of place 0, 1 or 2, unless its lever or its cone is still moving.
    void pullLever(int place);
    /// Takes the full cone of a place away and sends its ice cream to the kid.
    void takeCone(int place);
    /// Sends the ice-cream picture (in the toy's container) flying to the kid.
    void dropCono(engine::Sprite* sprite);

    [[nodiscard]] std::int32_t getConeState(int place) const;
    [[nodiscard]] bool isLeverMoving(int place) const;
    [[nodiscard]] bool isConeMoving(int place) const;

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    GelatoObject() = default;
    void findParts();
    [[nodiscard]] static bool isPlace(int place) { return place >= 0 && place < kPlaces; }

    /// One place: its regions and bone (owned by the skeleton), and what moves there.
    struct Place {
        spine::Slot* leverSlot = nullptr;
        spine::Slot* coneSlot = nullptr;
        spine::Bone* bone = nullptr;   // where its ice cream leaves from
        bool leverMoving = false;      // from the pull until the lever is back
        bool coneMoving = false;       // while a cone animation plays
        std::int32_t coneState = NoCone;
    };

    engine::Size m_designSize{800.16f, 971.38f};
    std::array<Place, kPlaces> m_places{};
};
