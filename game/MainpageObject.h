#pragma once

#include "BusyMark.h"
#include "Selector.h"
#include "VELDO_SkeletonNode.h"

#include "Ref.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {
class Sprite;
} // namespace engine

namespace spine {
struct Event;
class Slot;
} // namespace spine

/// The two kids in the middle of the main page: the boy is this node's own skeleton, the girl a
/// second skeleton child in the same space. They play the intro, wait for the child to choose one
/// of them, play the choice, then keep the chosen kid alive with breathing, random faces and eating
/// the food the toys send; `goBackToChoice` takes both back to the choice. The owner learns when to
/// show the title, the egg and the corner buttons through six selectors. Faces and eating answer
/// "NOTIFY_KidExpression" (its object must be a `StringObject`) and "NOTIFY_KidEatFood"; a busy kid
/// drops them. Main thread only.
/// Usage: `MainpageObject* kids = MainpageObject::create(); if (kids) { kids->setSelectorShowEgg(egg, &EggObject::showEgg); page->addChild(kids, 1); kids->startIntro(); }`
class MainpageObject : public VELDO_SkeletonNode {
public:
    /// Width of the kids' art; the page scales them by window width / this × 1.16.
    static constexpr float kDesignWidth = 1090.08f;
    static constexpr int kBodyTrack = 0;
    static constexpr int kFaceTrack = 1;
    static constexpr float kFirstExpressionSeconds = 7.5f;
    static constexpr float kLaterExpressionSeconds = 15.f;
    static constexpr float kHideTitleDelaySeconds = 1.5f;
    /// Most foods the queue holds; the owner refuses more.
    static constexpr std::size_t kMaxFoodToEat = 4;
    static constexpr float kFoodFlightSeconds = 1.f;
    static constexpr int kFoodZOrder = 100;

    /// Null (logged) when either kid's skeleton or atlas cannot be loaded.
    static MainpageObject* create();
    ~MainpageObject() override;

    void startIntro();
    /// Both kids go back to the choice; nothing while an intro or choice animation runs or before a
    /// kid has been chosen.
    void goBackToChoice();
    [[nodiscard]] bool getCanGoBack() const { return m_canGoBack; }
    /// True while an intro, choice or return chain runs.
    [[nodiscard]] bool animationsRunning() const { return m_introEntry.isSet(); }

    // Selector setters: (target, member function); a null target unsets. Targets are not retained.
    void setSelectorShowEgg(engine::Ref* target, SelectorFunction function) { m_selectorShowEgg.set(target, function); }
    void setSelectorShowTitle(engine::Ref* target, SelectorFunction function) { m_selectorShowTitle.set(target, function); }
    void setSelectorHideTitle(engine::Ref* target, SelectorFunction function) { m_selectorHideTitle.set(target, function); }
    void setSelectorShowUIMenu(engine::Ref* target, SelectorFunction function) {
        m_selectorShowUIMenu.set(target, function);
    }
    void setSelectorShowUIGame(engine::Ref* target, SelectorFunction function) {
        m_selectorShowUIGame.set(target, function);
    }
    void setSelectorHideUI(engine::Ref* target, SelectorFunction function) { m_selectorHideUI.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorShowEgg(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorShowEgg(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorShowTitle(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorShowTitle(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorHideTitle(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorHideTitle(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorShowUIMenu(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorShowUIMenu(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorShowUIGame(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorShowUIGame(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorHideUI(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorHideUI(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// Timer callback (and head taps): posts "NOTIFY_KidExpression" with the text "TODO".
    void kidExpression(float dt);
    void onKidExpressionReceived(engine::Ref* object);
    void onKidEatFoodReceived(engine::Ref* object);
    /// The second half of eating: chewing, then the next food or a breath.
    void eatFood();
    void bambinoPressed();
    void bambinaPressed();
    void callHideTitle();

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

    [[nodiscard]] float getDesignWidth() const { return kDesignWidth; }
    /// The food queue; each entry keeps its food alive. The owner appends (at most `kMaxFoodToEat`)
    /// and trims it; the kid takes entry 0 by swapping it with the last.
    [[nodiscard]] std::vector<engine::RefPtr<engine::Node>>& getFoodToEat() { return m_foodToEat; }
    [[nodiscard]] bool getChoiceMode() const { return m_choiceMode; }
    [[nodiscard]] bool getGirlChosen() const { return m_girlChosen; }
    /// True while a face, eating or return animation runs on the face track.
    [[nodiscard]] bool expressionRunning() const { return m_expressionEntry.isSet(); }
    [[nodiscard]] spine::SkeletonAnimation* getGirlSkeleton() const { return m_girlSkeleton.get(); }
    /// The girl's skeleton when she was chosen, else the boy's.
    [[nodiscard]] spine::SkeletonAnimation* getChosenSkeleton() const;
    [[nodiscard]] spine::SkeletonAnimation* getOtherSkeleton() const;

private:
    MainpageObject() = default;
    [[nodiscard]] bool build();
    void onSkeletonEvent(const spine::Event& event);
    void choose(bool girl);
    void chosenReady(std::uint64_t token);
    void returnToChoice(std::uint64_t token);
    /// Takes the next sprite out of the queue and starts eating it; false when the queue held none.
    bool eatNextFood();
    void flyFoodToMouth();
    void foodSwallowed();
    /// Stops a food on its way to the mouth and lets it go (a return to the choice cuts eating short).
    void dropFoodInFlight();
    void startBreathing(bool busyUntilFirstBreath);

    std::vector<engine::RefPtr<engine::Node>> m_foodToEat;
    spine::Slot* m_choiceSlotBoy = nullptr;    // "touch_bimbo", boy's skeleton
    spine::Slot* m_choiceSlotGirl = nullptr;   // "touch_bimba", boy's skeleton
    spine::Slot* m_headSlotBoy = nullptr;      // "touch_head_bimbo", boy's skeleton
    spine::Slot* m_headSlotGirl = nullptr;     // "touch_head_bimba", girl's skeleton
    BusyMark m_introEntry;                     // an intro, choice or return chain runs
    BusyMark m_expressionEntry;                // a face, eating or return animation runs
    bool m_canGoBack = false;
    bool m_choiceMode = false;
    bool m_girlChosen = false;
    Selector m_selectorShowEgg;
    Selector m_selectorShowTitle;
    Selector m_selectorHideTitle;
    Selector m_selectorShowUIMenu;
    Selector m_selectorShowUIGame;
    Selector m_selectorHideUI;
    engine::RefPtr<spine::SkeletonAnimation> m_girlSkeleton;   // also a child of this node
    engine::RefPtr<engine::Sprite> m_eatingFood;               // taken from the queue, until swallowed
};
