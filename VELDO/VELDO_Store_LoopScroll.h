#pragma once

#include "VELDO_KidsControlButton2.h"

#include "EventListenerTouchOneByOne.h"
#include "Layer.h"
#include "Ref.h"
#include "Types.h"

#include <array>
#include <vector>

namespace engine {
class Event;
class SwipeGestureRecognizer;
class Touch;
} // namespace engine

class VELDO_Store_Config;

/// The classic store's endless carousel of wide banners: five place holders side by side (the
/// middle one centred) recycled over the catalogue's banners repeated, advancing by itself every
/// 4 s after a first wait of 3 s, following the finger, jumping one banner on a sideways swipe and
/// re-centring the nearest banner on lift. A drag or a swipe is never also a tap. With one banner,
/// or fewer than five pictures, only the middle banner shows and nothing moves. The banners carry
/// their `Banner` as user data; their release actions are wired by the panel. The carousel holds
/// its pictures. Main thread only.
/// Usage: `if (auto* loop = VELDO_Store_LoopScroll::create(area, &config, packaged)) band->addChild(loop);`
class VELDO_Store_LoopScroll : public engine::Layer {
public:
    static constexpr int kAutoMoveTag = 100;
    static constexpr int kSlideTag = 101;
    static constexpr float kFirstWaitSeconds = 3.f;
    static constexpr float kAutoMoveSeconds = 4.f;
    static constexpr float kAutoSlideSeconds = 0.65f;
    static constexpr float kSnapSeconds = 0.2f;
    static constexpr float kTopShare = 0.98f;          ///< of the height: the banners' top edge
    static constexpr float kGapShare = 0.025f;         ///< of the width, between neighbours
    static constexpr float kPictureShare = 0.88f;      ///< of the height: a banner's height
    static constexpr float kTapTravelShare = 0.1f;     ///< of the width
    static constexpr std::size_t kTitleMaxBytes = 55;
    static constexpr std::size_t kTitleKeepBytes = 52;
    static constexpr int kPlaceHolders = 5;

    /// Null when no banner picture could be loaded. The catalogue must outlive the carousel.
    static VELDO_Store_LoopScroll* create(const engine::Rect& rect, const VELDO_Store_Config* config,
                                          bool packagedPictures);
    ~VELDO_Store_LoopScroll() override;
    bool init() override;

    [[nodiscard]] std::vector<VELDO_KidsControlButton2*> getObjects() const;
    void pressedButton(engine::Ref* sender);   ///< every banner's press (gate bypassed)

    void setupPlaceHolder();
    void waitForAutoMove();
    void startAutoMove();
    void stopAutoMove();
    void animatePlaceHolders();
    void movePlaceHolders(float dx, float duration);
    void incrementCurrentObjectIndex();
    void decrementCurrentObjectIndex();
    void centerPlaceHolders();
    void didSwipe(engine::SwipeGestureRecognizer* gesture);

    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    [[nodiscard]] int getCurrentObjectIndex() const { return m_currentObjectIndex; }
    [[nodiscard]] int getBannerCount() const { return m_bannerCount; }
    /// Still: one banner or too few pictures; only the middle banner shows.
    [[nodiscard]] bool isStill() const { return m_still; }
    /// The place holders from the second on the left to the second on the right.
    [[nodiscard]] std::array<VELDO_KidsControlButton2*, kPlaceHolders> getPlaceHolders() const;
    /// Their places in `getObjects()`.
    [[nodiscard]] const std::array<int, kPlaceHolders>& getPlaceHolderIndices() const { return m_holders; }
    [[nodiscard]] VELDO_KidsControlButton2* getPressedObject() const { return m_pressedObject; }
    [[nodiscard]] bool getSwiped() const { return m_swiped; }

protected:
    VELDO_Store_LoopScroll() = default;

private:
    enum Holder { Left2 = 0, Left1 = 1, Center = 2, Right1 = 3, Right2 = 4 };
    [[nodiscard]] float width() const { return m_viewArea.size.width; }
    [[nodiscard]] float height() const { return m_viewArea.size.height; }
    [[nodiscard]] int count() const { return static_cast<int>(m_objects.size()); }
    [[nodiscard]] int wrap(int index) const;
    [[nodiscard]] VELDO_KidsControlButton2* holder(int place) const { return m_objects[m_holders[place]].get(); }
    void showNextTo(int place, int neighbour, bool onTheRight);
    void endTouch(engine::Touch* touch);

    engine::Rect m_viewArea;
    const VELDO_Store_Config* m_storeConfig = nullptr;   // not owned
    int m_currentObjectIndex = 0;
    int m_bannerCount = 0;
    std::vector<engine::RefPtr<VELDO_KidsControlButton2>> m_objects;
    std::array<int, kPlaceHolders> m_holders{};
    bool m_isTouching = false;
    engine::Vec2 m_touchStart;   // the carousel's space
    int m_touchId = -1;
    VELDO_KidsControlButton2* m_pressedObject = nullptr;   // one of m_objects
    bool m_swiped = false;
    bool m_packagedPictures = false;
    bool m_still = true;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
