#pragma once

#include "EggObject.h"
#include "MainpageObject.h"

#include "HostFixture.h"
#include "Node.h"
#include "NotificationCenter.h"
#include "Scene.h"
#include "Skeleton.h"
#include "Slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

/// Plays the main page's part for the kids and the egg: their parent, the target of every selector
/// (each call is logged by name; the kids' egg selector brings the egg in), and the food queue's
/// owner. It sits at the window's origin, so its space is window coordinates.
class GameOwner : public engine::Node {
public:
    static GameOwner* create() {
        auto* owner = new GameOwner();
        (void)owner->init();
        owner->autorelease();
        return owner;
    }

    /// Wires every selector of `kids` and `egg` (either may be null) and adds them as children.
    void adopt(MainpageObject* kids, EggObject* egg) {
        m_kids = kids;
        m_egg = egg;
        if (kids) {
            kids->setSelectorShowEgg(this, &GameOwner::showEgg);
            kids->setSelectorShowTitle(this, &GameOwner::showTitle);
            kids->setSelectorHideTitle(this, &GameOwner::hideTitle);
            kids->setSelectorShowUIMenu(this, &GameOwner::showUIMenu);
            kids->setSelectorShowUIGame(this, &GameOwner::showUIGame);
            kids->setSelectorHideUI(this, &GameOwner::hideUI);
            addChild(kids, 1);
        }
        if (egg) {
            egg->setSelectorCrackEgg(this, &GameOwner::loadZuffeto);
            egg->setSelectorShowPimbora(this, &GameOwner::showZuffeto);
            egg->setSelectorRemovePimbora(this, &GameOwner::removeZuffeto);
            addChild(egg, 4);
        }
    }

    void showEgg(engine::Ref* /*sender*/) {
        m_calls.emplace_back("showEgg");
        if (m_egg) m_egg->showEgg(this);
    }
    void showTitle(engine::Ref* /*sender*/) { m_calls.emplace_back("showTitle"); }
    void hideTitle(engine::Ref* /*sender*/) { m_calls.emplace_back("hideTitle"); }
    void showUIMenu(engine::Ref* /*sender*/) { m_calls.emplace_back("showUIMenu"); }
    void showUIGame(engine::Ref* /*sender*/) { m_calls.emplace_back("showUIGame"); }
    void hideUI(engine::Ref* /*sender*/) { m_calls.emplace_back("hideUI"); }
    void loadZuffeto(engine::Ref* /*sender*/) { m_calls.emplace_back("loadZuffeto"); }
    void showZuffeto(engine::Ref* /*sender*/) { m_calls.emplace_back("showZuffeto"); }
    void removeZuffeto(engine::Ref* /*sender*/) { m_calls.emplace_back("removeZuffeto"); }

    /// The page's side of the food queue: at most four foods wait.
    bool pushFoodToEat(engine::Node* food) {
        auto& queue = m_kids->getFoodToEat();
        if (queue.size() >= MainpageObject::kMaxFoodToEat) return false;
        queue.emplace_back(food);
        return true;
    }
    /// The end of a food's flight, as the page reports it (the object is a constant, not an object).
    static void callKidExpression() {
        engine::NotificationCenter::getInstance().postNotification("NOTIFY_KidEatFood",
                                                                   reinterpret_cast<engine::Ref*>(1));
    }

    [[nodiscard]] const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    GameOwner() = default;

    MainpageObject* m_kids = nullptr;
    EggObject* m_egg = nullptr;
    std::vector<std::string> m_calls;
};

/// The window point at the middle of a slot's current attachment (`node`'s parent at the origin).
inline engine::Vec2 slotCentre(VELDO_SkeletonNode* node, spine::SkeletonAnimation* skeleton, const std::string& slot) {
    const spine::Slot* found = skeleton->findSlot(slot);
    EXPECT_NE(found, nullptr) << slot;
    if (!found) return engine::Vec2::ZERO;
    const engine::Rect box = node->slotBoundingBox(found);
    EXPECT_GT(box.size.width, 0.f) << slot << " shows no attachment";
    return engine::Vec2{box.origin.x + box.size.width / 2.f, box.origin.y + box.size.height / 2.f};
}

/// The name of the animation playing on a track, or "" when the track is empty.
inline std::string playing(spine::SkeletonAnimation* skeleton, int track) {
    const spine::TrackEntry* entry = skeleton->getCurrent(track);
    return entry ? entry->getAnimation().getName() : std::string();
}

} // namespace test
