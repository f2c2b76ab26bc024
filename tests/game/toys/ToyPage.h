#pragma once

// The main page as a toy sees it, for toy tests: a node at the window's origin implementing
// KidReaction, with the toy container as its only child (screen-sized, anchored at its centre, so
// container space is window space). It records what toys ask of it and counts the kid-reaction
// notifications posted while it lives. Created with kids (`create(true)`), it holds the real kids
// as the main page does (z 1, below the container at z 3): the foods join the kids' own queue, the
// end-of-flight call posts "NOTIFY_KidEatFood" and the chosen kid eats them.

#include "KidReaction.h"
#include "MainpageObject.h"
#include "VELDO_SkeletonNode.h"

#include "Director.h"
#include "Node.h"
#include "NotificationCenter.h"
#include "Ref.h"
#include "Skeleton.h"
#include "Slot.h"
#include "StringObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test {

class ToyPage : public engine::Node, public KidReaction {
public:
    /// The page's food queue holds at most this many foods.
    static constexpr std::size_t kMaxFoods = 4;
    static constexpr int kKidsZOrder = 1;
    static constexpr int kContainerZOrder = 3;

    /// With `withKids`, the kids are built too (placed and scaled as the main page does); null when
    /// their skeletons cannot be loaded.
    static ToyPage* create(bool withKids = false) {
        auto* page = new ToyPage();
        (void)page->init();
        page->autorelease();
        const engine::Size window = engine::Director::getInstance()->getVisibleSize();
        if (withKids) {
            page->m_kids = MainpageObject::create();
            if (!page->m_kids) return nullptr;
            page->m_kids->setScale(window.width / MainpageObject::kDesignWidth * 1.16f);
            page->m_kids->setPosition(0.55f * window.width, 0.85f * window.height);
            page->addChild(page->m_kids, kKidsZOrder);
        }
        page->m_container = engine::Node::create();
        page->m_container->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
        page->m_container->setContentSize(window);
        page->m_container->setPosition(window.width / 2.f, window.height / 2.f);
        page->addChild(page->m_container, kContainerZOrder);
        engine::NotificationCenter::getInstance().addObserver(page, &ToyPage::onKidExpression,
                                                              NOTIFY_KID_EXPRESSION);
        return page;
    }
    ~ToyPage() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }

    [[nodiscard]] engine::Node* getContainer() const { return m_container; }

    /// Puts `toy` in the container the way the main page's toy table does: at (x W, y H), scaled by
    /// min(a W / width, b H / height) of its design size, disabled.
    template <class Toy>
    void placeToy(Toy* toy, float x, float y, float a, float b) {
        const engine::Size window = engine::Director::getInstance()->getVisibleSize();
        const engine::Size design = toy->getDesignSize();
        toy->setPosition(x * window.width, y * window.height);
        toy->setScale(std::min(a * window.width / design.width, b * window.height / design.height));
        m_container->addChild(toy);
        toy->setEnabled(false);
    }

    bool pushFoodToEat(engine::Node* food) override {
        m_pushes.emplace_back(food);
        auto& foods = queue();
        if (foods.size() >= kMaxFoods) return false;
        foods.emplace_back(food);
        return true;
    }
    void callKidExpression() override {
        ++m_eatCalls;
        // The page's constant non-null object, which the kids ignore.
        engine::NotificationCenter::getInstance().postNotification(NOTIFY_KID_EAT_FOOD, reinterpret_cast<engine::Ref*>(1));
    }

    /// "NOTIFY_KidExpression" posts seen, and the text of each.
    [[nodiscard]] const std::vector<std::string>& getKidExpressions() const { return m_expressions; }
    void clearKidExpressions() { m_expressions.clear(); }
    /// The foods waiting: the kids' queue when the page has kids.
    [[nodiscard]] const std::vector<engine::RefPtr<engine::Node>>& getFoods() { return queue(); }
    void clearFoods() { queue().clear(); }
    /// Null unless created with kids.
    [[nodiscard]] MainpageObject* getKids() const { return m_kids; }
    [[nodiscard]] std::size_t getPushCount() const { return m_pushes.size(); }
    [[nodiscard]] int getEatCalls() const { return m_eatCalls; }

private:
    ToyPage() = default;
    std::vector<engine::RefPtr<engine::Node>>& queue() { return m_kids ? m_kids->getFoodToEat() : m_foods; }
    void onKidExpression(engine::Ref* object) {
        const auto* text = dynamic_cast<engine::StringObject*>(object);
        m_expressions.push_back(text ? text->getString() : std::string("<not a string>"));
    }

    engine::Node* m_container = nullptr;                   // child: lives as long as the page
    MainpageObject* m_kids = nullptr;                      // child, when asked for
    std::vector<engine::RefPtr<engine::Node>> m_foods;     // accepted foods, held like the kid's queue
    std::vector<engine::Node*> m_pushes;                   // every push, accepted or not; not owned
    std::vector<std::string> m_expressions;
    int m_eatCalls = 0;
};

/// The window point at the middle of a toy's slot as it shows now (the toy in a page's container).
inline engine::Vec2 slotCentre(VELDO_SkeletonNode* toy, const std::string& slot) {
    const spine::Slot* found = toy->getSkeleton()->findSlot(slot);
    EXPECT_NE(found, nullptr) << slot;
    if (!found) return engine::Vec2::ZERO;
    const engine::Rect box = toy->slotBoundingBox(found);
    EXPECT_GT(box.size.width, 0.f) << slot << " shows no attachment";
    return engine::Vec2{box.origin.x + box.size.width / 2.f, box.origin.y + box.size.height / 2.f};
}

/// The name of the animation playing on a track, or "" when the track is empty.
inline std::string playing(const spine::SkeletonAnimation* skeleton, int track) {
    const spine::TrackEntry* entry = skeleton->getCurrent(track);
    return entry ? entry->getAnimation().getName() : std::string();
}

} // namespace test
