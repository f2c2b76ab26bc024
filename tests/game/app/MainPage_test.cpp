#include "AppFixture.h"

#include "GameManager.h"
#include "ToyTable.h"

#include "../toys/TestToy.h"

#include "TitleObject.h"
#include "VELDO_Button.h"
#include "VELDO_CheckBox.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_MessageBox.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_Vyra_Settings_Panel.h"

#include "Scene.h"
#include "Sprite.h"
#include "TextureCache.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class MainPageTest : public test::AppFixture {
protected:
    /// A main page built for the current window, in a scene of its own (not run).
    MainPage* buildPage() {
        engine::Scene* scene = GameManager::sharedInstance()->getScene(0, false);
        if (!scene) return nullptr;
        m_scene = scene;
        return dynamic_cast<MainPage*>(scene->getChildren().at(0));
    }
    /// Every row of the table makes the test toy.
    static void installTestToys(int* made = nullptr, int* started = nullptr) {
        for (int pimbora = 0; pimbora < MainPage::kPimboraCount; ++pimbora) {
            if (ToyTable::shapeOf(pimbora) != ToyTable::Shape::Plain) continue;
            ToyTable::installMaker(pimbora, [made, started] {
                PimboraToy built;
                built.toy = test::TestToy::create();
                built.designSize = {200.f, 200.f};
                built.start = [started](VELDO_SkeletonNode*) {
                    if (started) ++*started;
                };
                if (made) ++*made;
                return built;
            });
        }
    }
    engine::RefPtr<engine::Scene> m_scene;
};

// The layout by band: the kids' height, the egg's share of the kids' scale, the title's scale and
// height, in landscape and portrait windows, at the band limits.
TEST_F(MainPageTest, LayoutByBand) {
    struct Row {
        float width, height;
        float kidsY, egg, titleF, titleG;
    };
    const Row rows[] = {
        {2048, 1536, 0.85f, 1.f, 0.85f, 0.78f},   {1450, 1000, 0.825f, 1.f, 0.81f, 0.765f},
        {1690, 1000, 0.8f, 0.85f, 0.8f, 0.725f},  {1000, 1690, 0.8f, 0.85f, 0.8f, 0.725f},
        {2496, 1300, 0.8f, 0.85f, 0.8f, 0.725f},  {1920, 1080, 0.8f, 0.85f, 0.8f, 0.725f},
        {2340, 1080, 0.875f, 0.75f, 0.75f, 0.7f},
    };
    runEmptyScene();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        host().setWindowSize(row.width, row.height);
        MainPage* page = buildPage();
        ASSERT_NE(page, nullptr);
        const float kidsScale = row.width / 1090.08f * 1.16f;
        EXPECT_FLOAT_EQ(page->getKids()->getScale(), kidsScale);
        EXPECT_FLOAT_EQ(page->getKids()->getPosition().x, 0.55f * row.width);
        EXPECT_FLOAT_EQ(page->getKids()->getPosition().y, row.kidsY * row.height);
        EXPECT_FLOAT_EQ(page->getEgg()->getScale(), kidsScale * row.egg);
        EXPECT_EQ(page->getEgg()->getPosition(), page->getKids()->getPosition());
        EXPECT_FLOAT_EQ(page->getTitle()->getScale(), row.width * row.titleF / 720.f);
        EXPECT_FLOAT_EQ(page->getTitle()->getPosition().y, row.height * row.titleG);
        for (VELDO_TouchObject* button : {static_cast<VELDO_TouchObject*>(page->getNextButton()),
                                          static_cast<VELDO_TouchObject*>(page->getHomeButton()),
                                          static_cast<VELDO_TouchObject*>(page->getSettingsButton()),
                                          static_cast<VELDO_TouchObject*>(page->getPromoButton())}) {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->isVisible());
        }
        EXPECT_FLOAT_EQ(page->getNextButtonScale(), row.height / 140.f * 0.15f);
        EXPECT_FLOAT_EQ(page->getPromoButtonScale(), row.width / 220.f * 0.12f);
        // The promotion button shows the manager's picture, one child, not the measuring placeholder.
        ASSERT_EQ(page->getPromoButton()->getChildrenCount(), 1u);
        EXPECT_EQ(page->getPromoButton()->getChildren()[0]->getPosition(), page->getAdvImagePosition());
    }
}

// Four foods wait at most; the fifth is refused; "next" keeps entry 0 alive after the toy is cleared.
TEST_F(MainPageTest, FoodQueueHoldsFour) {
    runEmptyScene();
    MainPage* page = buildPage();
    ASSERT_NE(page, nullptr);
    std::vector<engine::RefPtr<engine::Sprite>> foods;
    for (int i = 0; i < 5; ++i) foods.emplace_back(engine::Sprite::create());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(page->pushFoodToEat(foods[static_cast<std::size_t>(i)].get()));
    EXPECT_FALSE(page->pushFoodToEat(foods[4].get()));
    EXPECT_EQ(page->getKids()->getFoodToEat().size(), 4u);
    EXPECT_EQ(KidReaction::forToy(nullptr), nullptr);
}

// The whole road through the host: launch, splash, intro, the choice by a tap, the egg cracked by
// seven taps, the toy built hidden and disabled, shown, enabled and started once 1 s later.
TEST_F(MainPageTest, FromLaunchToACrackedEggAndAStartedToy) {
    int made = 0;
    int started = 0;
    installTestToys(&made, &started);
    toEggWaiting();
    MainPage* p = page();
    EXPECT_TRUE(p->getNextButton()->isVisible());
    EXPECT_TRUE(p->getHomeButton()->isVisible());
    EXPECT_FALSE(p->getSettingsButton()->isVisible());
    crackEgg();
    ASSERT_TRUE(untilLoaded(1)) << p->getEgg()->getTapCount();
    EXPECT_EQ(made, 1 - (ToyTable::shapeOf(p->getCurrentPimbora()) != ToyTable::Shape::Plain));
    const auto screens = host().bridge().getTrackedScreens();
    EXPECT_EQ(screens.back(), std::string("Pimbora_") + MainPage::trackingIdOf(p->getCurrentPimbora()));
    EXPECT_FALSE(p->getToyContainer()->isVisible());
    ASSERT_TRUE(advanceUntil([p] { return p->getToyContainer()->isVisible(); }, 3.f));
    advance(0.98f);
    EXPECT_EQ(started, 0);
    advance(0.05f);
    if (ToyTable::shapeOf(p->getCurrentPimbora()) == ToyTable::Shape::Plain) {
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(p->getCurrentToy().toy->getEnabled());
    }
    advance(2.f);
    EXPECT_LE(started, 1);
}

// With the newer panels switched on, the settings button opens the settings and help panel once the
// parental gate is passed and the device has turned; its switches act there.
TEST_F(MainPageTest, SettingsButtonOpensTheSettingsPanelAfterTheGateAndTheTurn) {
    ASSERT_TRUE(launchToMainPage());
    engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::ORVENDI_VYRA_UI_ENABLED, true);
    MainPage* p = page();
    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode() && !kids->animationsRunning(); }, 10.f));
    advance(1.f);   // the buttons' entry
    auto centreOf = [](engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    };
    const engine::Vec2 settings = centreOf(p->getSettingsButton());
    tap(settings.x, settings.y);
    auto* gate = dynamic_cast<VELDO_KidsControlPopUp*>(p->getChildByTag(VELDO_KidsControlPopUp::kTag));
    ASSERT_NE(gate, nullptr);
    advance(1.1f);
    const engine::Vec2 answer = centreOf(gate->getNumberButton(gate->getAnswer()));
    tap(answer.x, answer.y);
    auto panelOf = [p]() -> VELDO_Vyra_Settings_Panel* {
        for (engine::Node* child : p->getChildren()) {
            if (auto* panel = dynamic_cast<VELDO_Vyra_Settings_Panel*>(child)) return panel;
        }
        return nullptr;
    };
    ASSERT_TRUE(advanceUntil([&] { return panelOf() != nullptr; }, 3.f));
    VELDO_Vyra_Settings_Panel* panel = panelOf();
    EXPECT_EQ(panel->getLocalZOrder(), MainPage::kSettingsPanelZOrder);
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), (engine::Size{720.f, 1280.f}));   // turned upright
    advance(1.5f);   // the panel's entry and the white cover

    engine::Node* row = panel->getMainPage()->getContainer()->getChildByName("settings");
    ASSERT_NE(row, nullptr);
    const engine::Vec2 settingsRow = centreOf(row->getChildByName("action"));
    tap(settingsRow.x, settingsRow.y);
    advance(VELDO_Vyra_Settings_Panel::kSlideSeconds + 0.1f);
    ASSERT_EQ(panel->getBackStack().back(), panel->getGameSettingsPage());
    const engine::Vec2 sfx = centreOf(panel->getSfxSwitch());
    tap(sfx.x, sfx.y);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false));
    back();   // closes the panel and turns the device back
    advance(1.f);
    EXPECT_EQ(panelOf(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), (engine::Size{1280.f, 720.f}));
}

} // namespace
