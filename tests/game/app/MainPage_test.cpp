#include "AppFixture.h"

#include "GameManager.h"
#include "ToyTable.h"

#include "../toys/TestToy.h"

#include "BambolaObject.h"
#include "FornoObject.h"
#include "GelatoObject.h"
#include "MostriObject.h"
#include "NeonatoObject.h"
#include "OrsacchiottoObject.h"
#include "PinguiniObject.h"
#include "PizzaObject.h"
#include "PongoObject.h"
#include "PupazzoneveObject.h"
#include "SparaBolleObject.h"

#include "TitleObject.h"
#include "VELDO_Button.h"
#include "VELDO_CheckBox.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_MessageBox.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_InfoLayer.h"
#include "VELDO_Vyra_Settings_Panel.h"
#include "VELDO_Store_GridScrollViewLayer.h"
#include "VELDO_Store_Panel.h"
#include "VELDO_Vyra_Store_Panel.h"

#include "Scene.h"
#include "ScrollView.h"
#include "UserDefault.h"
#include "VELDO_Bridge.h"
#include "Sprite.h"
#include "FileUtils.h"
#include "SkeletonPuzzleNode.h"
#include "TextureCache.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

class MainPageTest : public test::AppFixture {
protected:
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    /// Launches, waits for the choice with its buttons, taps the settings button and answers the
    /// parental gate; false when something on the way is missing.
    bool passSettingsGate() {
        if (!launchToMainPage()) return false;
        MainPage* p = page();
        MainpageObject* kids = p->getKids();
        if (!advanceUntil([kids] { return kids->getChoiceMode() && !kids->animationsRunning(); }, 10.f)) return false;
        advance(1.f);   // the buttons' entry
        const engine::Vec2 settings = centreOf(p->getSettingsButton());
        tap(settings.x, settings.y);
        auto* gate = dynamic_cast<VELDO_KidsControlPopUp*>(p->getChildByTag(VELDO_KidsControlPopUp::kTag));
        if (!gate) return false;
        EXPECT_EQ(p->getChildByTag(MainPage::kInfoLayerTag), nullptr);   // nothing before the answer
        advance(1.1f);
        const engine::Vec2 answer = centreOf(gate->getNumberButton(gate->getAnswer()));
        tap(answer.x, answer.y);
        return true;
    }
    /// A main page built for the current window, in a scene of its own (not run).
    MainPage* buildPage() {
        engine::Scene* scene = GameManager::sharedInstance()->getScene(0, false);
        if (!scene) return nullptr;
        m_scene = scene;
        return dynamic_cast<MainPage*>(scene->getChildren().at(0));
    }
    /// Waits for the kids' choice, then taps the promotion button.
    void tapPromoButton(MainPage* p) {
        MainpageObject* kids = p->getKids();
        ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode() && !kids->animationsRunning(); }, 10.f));
        advance(1.f);
        VELDO_Button* promo = p->getPromoButton();
        ASSERT_NE(promo, nullptr);
        const engine::Size& size = promo->getContentSize();
        const engine::Vec2 at = promo->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
        tap(at.x, at.y);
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
    /// Launch, a kid chosen, the egg cracked with `pimbora` drawn as its toy, and frames until the
    /// page has enabled and started that toy; returns the toy, of class `Toy`.
    template <class Toy>
    Toy* bringOutOfEgg(std::int32_t pimbora) {
        engine::Random::setUniform32Function([pimbora] { return static_cast<std::uint32_t>(pimbora); });
        toEggWaiting();
        if (HasFatalFailure()) return nullptr;
        crackEgg();
        if (HasFatalFailure() || !untilLoaded(1)) return nullptr;
        MainPage* p = page();
        EXPECT_EQ(p->getCurrentPimbora(), pimbora);
        auto* toy = dynamic_cast<Toy*>(p->getCurrentToy().toy.get());
        EXPECT_NE(toy, nullptr) << "the table's row makes the toy's class";
        if (!toy || !advanceUntil([toy] { return toy->getEnabled(); }, 5.f)) return nullptr;
        return toy;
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
    page->btnReplayClick(nullptr);   // "next": only entry 0 stays, still held by the queue
    ASSERT_EQ(page->getKids()->getFoodToEat().size(), 1u);
    EXPECT_EQ(page->getKids()->getFoodToEat()[0].get(), foods[0].get());
    EXPECT_TRUE(page->pushFoodToEat(foods[4].get()));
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
    engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::ORVENDI_VYRA_UI_ENABLED, true);
    ASSERT_TRUE(passSettingsGate());
    MainPage* p = page();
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

// By default the settings button opens the parents' info layer once the gate is passed; a second
// press while it is open opens no second one, and Back closes it.
TEST_F(MainPageTest, SettingsButtonOpensTheInfoLayerAfterTheGate) {
    ASSERT_TRUE(passSettingsGate());
    MainPage* p = page();
    auto* info = dynamic_cast<VELDO_InfoLayer*>(p->getChildByTag(MainPage::kInfoLayerTag));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), MainPage::kInfoLayerZOrder);
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), (engine::Size{1280.f, 720.f}));   // no turn
    const auto screens = host().bridge().getTrackedScreens();
    EXPECT_EQ(screens.back(), "InfoLayer");
    p->infoButtonClick(nullptr);   // already open: nothing more
    int layers = 0;
    for (engine::Node* child : p->getChildren()) layers += dynamic_cast<VELDO_InfoLayer*>(child) != nullptr;
    EXPECT_EQ(layers, 1);
    advance(1.5f);
    // A link of the information cell, scrolled into view, opens the maker's page.
    engine::ScrollView* list = info->getScrollView();
    list->setContentOffset({0.f, 0.f});   // the bottom of the list
    const engine::Vec2 instagram = centreOf(info->getCell("information")->getChildByName("instagram"));
    tap(instagram.x, instagram.y);
    const auto calls = host().bridge().getCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "openURL " + VELDO_BuildSettings::makerInstagramUrl());
    back();
    advance(1.f);
    EXPECT_EQ(p->getChildByTag(MainPage::kInfoLayerTag), nullptr);
}

// A puzzle twin whose completion the test decides.
class TestPuzzle : public SkeletonPuzzleNode {
public:
    static TestPuzzle* create() {
        auto* puzzle = new TestPuzzle();
        return engine::finishCreate(puzzle, puzzle->initWithBinary("test_puzzle.skel", "test_puzzle.atlas"));
    }
    [[nodiscard]] bool getIsComplete() const override { return m_solved; }
    bool m_solved = false;
};

class MainPageCycleTest : public MainPageTest {
protected:
    void script(std::vector<std::uint32_t> draws) {
        auto shared = std::make_shared<std::vector<std::uint32_t>>(std::move(draws));
        auto next = std::make_shared<std::size_t>(0);
        engine::Random::setUniform32Function([shared, next] {
            const std::uint32_t value = (*shared)[std::min(*next, shared->size() - 1)];
            ++*next;
            return value;
        });
    }
    [[nodiscard]] DesktopBridge::TrackedEvent lastEvent() const {
        const auto events = host().bridge().getTrackedEvents();
        return events.empty() ? DesktopBridge::TrackedEvent{} : events.back();
    }
};

// Nineteen different toys, then the history empties and the twentieth differs from the nineteenth;
// values already shown (and the current one) are drawn again.
TEST_F(MainPageCycleTest, ToyPickWithoutRepeats) {
    runEmptyScene();
    MainPage* page = buildPage();
    ASSERT_NE(page, nullptr);
    // 0, then 19 (0 again: redrawn), 1 to 18; after the reset 37 (18, the toy just shown: redrawn), 5.
    std::vector<std::uint32_t> draws = {0, 19};
    for (std::uint32_t i = 1; i < 19; ++i) draws.push_back(i);
    draws.push_back(37);
    draws.push_back(5);
    script(draws);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 19; ++i) {
        page->pickNextPimbora();
        seen.insert(page->getCurrentPimbora());
    }
    EXPECT_EQ(seen.size(), 19u);
    EXPECT_EQ(page->getCurrentPimbora(), 18);
    page->pickNextPimbora();
    EXPECT_EQ(page->getCurrentPimbora(), 5);
    EXPECT_EQ(page->getPimboraHistory(), (std::vector<std::int32_t>{5}));
}

// "Home" inside the second after "show_zuffeto" cancels the enable; a row without a toy reports the
// "Error" event when the enable is due.
TEST_F(MainPageCycleTest, HomeCancelsTheEnableAndAMissingToyIsReported) {
    int started = 0;
    installTestToys(nullptr, &started);
    script({MainPage::Camion});
    toEggWaiting();
    MainPage* p = page();
    crackEgg();
    ASSERT_TRUE(advanceUntil([p] { return p->getToyContainer()->isVisible(); }, 5.f));
    ASSERT_TRUE(advanceUntil([p] { return !p->getEgg()->animationsRunning(); }, 3.f));
    tap(10.f, 710.f);   // home, top left
    EXPECT_EQ(p->getToyContainer()->getChildrenCount(), 0u);
    advance(2.f);
    EXPECT_EQ(started, 0);
    EXPECT_NE(lastEvent().category, "Error") << "no enable was left to find the toy gone";

    ToyTable::installMaker(MainPage::Pongo, nullptr);
    script({MainPage::Pongo});
    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode(); }, 10.f));
    tapSlot(kids, kids->getSkeleton(), "touch_bimbo");
    ASSERT_TRUE(advanceUntil([p] { return p->getEgg()->getTappable() && !p->getEgg()->animationsRunning(); }, 10.f));
    crackEgg();
    ASSERT_TRUE(untilLoaded(2));
    ASSERT_TRUE(advanceUntil([p] { return p->getToyContainer()->isVisible(); }, 5.f));
    EXPECT_NE(lastEvent(), (DesktopBridge::TrackedEvent{"Error", "MainPage", "enableZuffeto", MainPage::Pongo}));
    advance(1.05f);
    EXPECT_EQ(lastEvent(), (DesktopBridge::TrackedEvent{"Error", "MainPage", "enableZuffeto", MainPage::Pongo}));
}

// A puzzle toy: only the twin plays until it is complete; then the playable toy shows in its setup
// pose and starts once over the following frames, and the twin is gone.
TEST_F(MainPageCycleTest, PuzzleWatchStartsThePlayableToyOnce) {
    int started = 0;
    TestPuzzle* twin = nullptr;
    ToyTable::installMaker(MainPage::Robot, [&] {
        PimboraToy built;
        built.toy = test::TestToy::create();
        twin = TestPuzzle::create();
        built.puzzle = twin;
        built.designSize = {200.f, 200.f};
        built.start = [&started](VELDO_SkeletonNode*) { ++started; };
        return built;
    });
    script({MainPage::Robot});
    toEggWaiting();
    MainPage* p = page();
    crackEgg();
    ASSERT_TRUE(untilLoaded(1));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(p->getPendingPuzzle(), twin);
    EXPECT_FALSE(p->getPendingToy()->isVisible());
    ASSERT_TRUE(advanceUntil([p] { return p->getPendingToy()->getEnabled(); }, 4.f));
    EXPECT_TRUE(twin->getEnabled());
    EXPECT_EQ(started, 0);
    engine::RefPtr<TestPuzzle> keep(twin);
    twin->m_solved = true;
    step(100);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(p->getPuzzleSolved());
    EXPECT_EQ(p->getPendingPuzzle(), nullptr);
    EXPECT_EQ(p->getPuzzleContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(twin->getParent(), nullptr);
    EXPECT_TRUE(p->getPendingToy()->isVisible());
}

// The Back key: home while a kid plays and the egg is idle; the exit question otherwise, one box at a
// time, forgotten once it closes; "yes" ends the run.
TEST_F(MainPageCycleTest, BackKeyTable) {
    installTestToys();
    ASSERT_TRUE(launchToMainPage());
    MainPage* p = page();
    auto boxes = [p] {
        int count = 0;
        for (engine::Node* child : p->getChildren()) count += dynamic_cast<VELDO_MessageBox*>(child) != nullptr;
        return count;
    };
    advance(1.f);   // the intro plays: nobody can go back
    back();
    EXPECT_EQ(boxes(), 1);
    EXPECT_NE(p->getExitBox(), nullptr);
    advance(1.1f);   // the box has come in
    back();          // the box takes it as its "no"
    EXPECT_LE(boxes(), 1);
    advance(1.f);
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(p->getExitBox(), nullptr) << "a closed box is forgotten";

    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode(); }, 10.f));
    tapSlot(kids, kids->getSkeleton(), "touch_bimbo");
    EggObject* egg = p->getEgg();
    ASSERT_TRUE(advanceUntil([egg, kids] { return egg->getTappable() && !egg->animationsRunning() && kids->getCanGoBack(); }, 10.f));
    tapSlot(egg, egg->getSkeleton(), "egg1");   // the egg cracks: busy
    ASSERT_TRUE(egg->getEggEnabled());
    back();
    EXPECT_EQ(boxes(), 1) << "the egg is busy: the exit question";
    advance(1.1f);
    back();
    advance(1.f);
    ASSERT_TRUE(advanceUntil([egg] { return !egg->getEggEnabled(); }, 3.f));
    back();
    EXPECT_EQ(boxes(), 0) << "a kid plays and the egg is idle: home";
    EXPECT_FALSE(kids->getCanGoBack());

    p->messageBox_exit_result(nullptr);
    step();
    EXPECT_TRUE(host().hasEnded());
}

// The hiding: a show within the half second before the delayed hide keeps the buttons; a next
// button hidden at scale 0 pops in at its laid-out scale when a toy comes.
TEST_F(MainPageCycleTest, HidingAndShowingTheCornerButtons) {
    installTestToys();
    ASSERT_TRUE(launchToMainPage());
    MainPage* p = page();
    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode(); }, 10.f));   // the kids wait: no selector comes
    p->showUIGame(nullptr);
    advance(1.f);
    p->animHideUI(nullptr);
    advance(0.3f);
    p->showUIGame(nullptr);
    advance(1.f);
    EXPECT_TRUE(p->getNextButton()->isVisible());
    EXPECT_TRUE(p->getHomeButton()->isVisible());
    EXPECT_FLOAT_EQ(p->getHomeButton()->getScale(), p->getHomeButtonScale());

    p->animHideUI(nullptr);
    advance(1.f);
    for (engine::Node* button : {static_cast<engine::Node*>(p->getNextButton()), static_cast<engine::Node*>(p->getHomeButton()),
                                 static_cast<engine::Node*>(p->getSettingsButton()), static_cast<engine::Node*>(p->getPromoButton())}) {
        EXPECT_FALSE(button->isVisible());
    }
    p->getNextButton()->stopAllActions();   // the pulse would otherwise go on growing it
    EXPECT_FLOAT_EQ(p->getNextButton()->getScale(), 0.f);
    p->loadZuffeto(nullptr);
    advance(1.1f);
    EXPECT_TRUE(p->getNextButton()->isVisible());
    EXPECT_FLOAT_EQ(p->getNextButton()->getScale(), p->getNextButtonScale());

    p->showUIMenu(nullptr);
    advance(1.f);
    EXPECT_TRUE(p->getSettingsButton()->isVisible());
    EXPECT_TRUE(p->getPromoButton()->isVisible());
    EXPECT_FALSE(p->getNextButton()->isVisible());
}

// The newer settings wait for the platform's orientation report: a second press meanwhile asks for
// no second change, the report clears the bridge's selector, and a page that goes first clears it too.
// The promotion picture changes every 30 s, hidden or not.
TEST_F(MainPageCycleTest, SettingsOrientationSelectorAndPromotionTimer) {
    engine::UserDefault::getInstance().setBoolForKey("ORVENDI_VYRA_UI_ENABLED", true);
    ASSERT_TRUE(launchToMainPage());
    MainPage* p = page();
    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode(); }, 10.f));
    auto orientationCalls = [this] {
        const auto calls = host().bridge().getCalls();
        return std::count(calls.begin(), calls.end(), std::string("changeDeviceOrientation"));
    };
    p->infoButtonClick(nullptr);
    p->infoButtonClick(nullptr);
    EXPECT_EQ(orientationCalls(), 1);
    EXPECT_TRUE(p->getOrientationChangePending());
    VELDO_Bridge::sharedBridge()->getOrientationChangedSelector().call(nullptr);   // the platform reports
    EXPECT_FALSE(VELDO_Bridge::sharedBridge()->getOrientationChangedSelector().isSet());
    EXPECT_FALSE(p->getOrientationChangePending());
    p->infoButtonClick(nullptr);
    EXPECT_EQ(orientationCalls(), 2);

    p->getPromoButton()->setVisible(false);
    engine::Node* picture = p->getPromoButton()->getChildren().at(0);
    advance(30.f);
    ASSERT_EQ(p->getPromoButton()->getChildrenCount(), 1u);
    EXPECT_NE(p->getPromoButton()->getChildren()[0], picture);

    {
        engine::RefPtr<engine::Scene> other(engine::Scene::create());
        engine::Director::getInstance()->replaceScene(other.get());
        step(3);
    }
    EXPECT_FALSE(VELDO_Bridge::sharedBridge()->getOrientationChangedSelector().isSet()) << "cleared with the page";
}

// Only the current toy's art stays: the next egg's toy replaces the textures of the one before.
TEST_F(MainPageCycleTest, TextureCacheHoldsOnlyTheCurrentToysPages) {
    for (int pimbora : {MainPage::Camion, MainPage::Pongo}) {
        const char* name = pimbora == MainPage::Camion ? "test_animated" : "test_square";
        ToyTable::installMaker(pimbora, [name] {
            PimboraToy built;
            built.toy = VELDO_SkeletonNode::createWithBinary(std::string(name) + ".skel", std::string(name) + ".atlas");
            built.designSize = {200.f, 200.f};
            return built;
        });
    }
    script({0, MainPage::Camion, MainPage::Pongo});   // the launch draws once
    auto cached = [](const char* page) {
        return engine::TextureCache::getInstance().getTextureForKey(
                   engine::FileUtils::getInstance().fullPathForFilename(page)) != nullptr;
    };
    // The skeletons' pages are loaded when first drawn: draw the frame the window shows.
    const std::string shot = writablePath() + "/frame.png";
    toEggWaiting();
    MainPage* p = page();
    crackEgg();
    ASSERT_TRUE(untilLoaded(1));
    ASSERT_TRUE(advanceUntil([p] { return !p->getEgg()->animationsRunning(); }, 3.f));
    ASSERT_TRUE(host().saveScreenshot(shot));
    EXPECT_TRUE(cached("test_animated_atlas.png"));
    EXPECT_FALSE(cached("test_square_atlas.png"));
    ASSERT_TRUE(advanceUntil([p] { return p->getCurrentToy().toy->getEnabled(); }, 2.f));
    tap(1270.f, 710.f);   // next, top right
    crackEgg();
    ASSERT_TRUE(untilLoaded(2));
    ASSERT_TRUE(advanceUntil([p] { return !p->getEgg()->animationsRunning(); }, 3.f));
    ASSERT_TRUE(host().saveScreenshot(shot));
    EXPECT_EQ(p->getCurrentPimbora(), MainPage::Pongo);
    EXPECT_FALSE(cached("test_animated_atlas.png"));
    EXPECT_TRUE(cached("test_square_atlas.png"));
}

// The monster maker, the bubble machine and the make-up doll out of an egg: built by their rows,
// placed in the page's container, enabled (and started) by the page, and played by taps in the window.
TEST_F(MainPageTest, BubbleMachineComesOutOfAnEggStartedAndPlays) {
    auto* toy = bringOutOfEgg<SparaBolleObject>(MainPage::Bolle);
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->getState(), nullptr) << "started by the page";
    const engine::Vec2 button = test::slotCentre(toy, toy->getSkeleton(), "touch_btn_blu");
    tap(button.x, button.y);
    EXPECT_EQ(toy->getState()->getKeyword(), "LoadingBlueState");
}

TEST_F(MainPageTest, MonsterMakerComesOutOfAnEggAndPlays) {
    auto* toy = bringOutOfEgg<MostriObject>(MainPage::Mostri);
    ASSERT_NE(toy, nullptr);
    EXPECT_FLOAT_EQ(toy->getPosition().x, 0.35f * 1280.f) << "the row of this window's band";
    tapSlot(toy, toy->getSkeleton(), "porvetta3");
    EXPECT_EQ(toy->getSkeleton()->getCurrent(MostriObject::kYellowTubeTrack)->getAnimation().getName(), "provetta3");
}

TEST_F(MainPageTest, MakeUpDollComesOutOfAnEggAndPlays) {
    auto* toy = bringOutOfEgg<BambolaObject>(MainPage::Bambola);
    ASSERT_NE(toy, nullptr);
    tapSlot(toy, toy->getSkeleton(), "head");
    EXPECT_TRUE(toy->isHeadBusy());
}

// The pizza, the bear and the oven out of an egg: built by their rows, enabled and started by the
// page, and played by taps in the window.
TEST_F(MainPageTest, PizzaComesOutOfAnEggStartedAndPlays) {
    auto* toy = bringOutOfEgg<PizzaObject>(MainPage::Pizza);
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->getState(), nullptr) << "started by the page";
    EXPECT_EQ(toy->getState()->getKeyword(), "FirstState");
    tap(640.f, 360.f);
    EXPECT_EQ(toy->getState()->getKeyword(), "EnterState");
}

TEST_F(MainPageTest, TeddyBearComesOutOfAnEggStartedAndPlays) {
    auto* toy = bringOutOfEgg<OrsacchiottoObject>(MainPage::Orso);
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->getState(), nullptr) << "started by the page";
    tapSlot(toy, toy->getSkeleton(), "o_head");
    EXPECT_EQ(toy->getState()->getKeyword(), "PernacchiaState");
}

TEST_F(MainPageTest, OvenComesOutOfAnEggAndPlays) {
    auto* toy = bringOutOfEgg<FornoObject>(MainPage::Forno);
    ASSERT_NE(toy, nullptr);
    tapSlot(toy, toy->getSkeleton(), "farina");
    EXPECT_EQ(toy->getSkeleton()->getCurrent(FornoObject::kFirstIngredientTrack + FornoObject::Flour)->getAnimation().getName(),
              "far_in");
}

// The ice-cream machine out of an egg: the ice cream taken from it reaches the chosen kid's queue,
// and the kid eats it.
TEST_F(MainPageTest, IceCreamMachineComesOutOfAnEggAndTheKidEatsItsIceCream) {
    auto* gelato = bringOutOfEgg<GelatoObject>(MainPage::Gelato);
    ASSERT_NE(gelato, nullptr);
    MainPage* p = page();
    for (int pull = 0; pull < 2; ++pull) {
        tapSlot(gelato, gelato->getSkeleton(), "touch_leva2");
        ASSERT_TRUE(advanceUntil([gelato] { return !gelato->isLeverMoving(1) && !gelato->isConeMoving(1); }, 2.f));
    }
    ASSERT_EQ(gelato->getConeState(1), GelatoObject::FullCone);
    MainpageObject* kids = p->getKids();
    ASSERT_TRUE(advanceUntil([kids] { return !kids->expressionRunning(); }, 20.f));
    tapSlot(gelato, gelato->getSkeleton(), "touch_cono2");
    ASSERT_EQ(kids->getFoodToEat().size(), 1u);
    engine::RefPtr<engine::Node> iceCream = kids->getFoodToEat()[0];
    EXPECT_EQ(iceCream->getParent(), p->getToyContainer());
    ASSERT_TRUE(advanceUntil([kids] { return kids->getFoodToEat().empty(); }, 2.f)) << "the kid takes it at the flight's end";
    ASSERT_TRUE(advanceUntil([&iceCream, p] { return iceCream->getParent() == p; }, 2.f)) << "flying into the mouth";
    ASSERT_TRUE(advanceUntil([&iceCream] { return iceCream->getParent() == nullptr; }, 2.f)) << "eaten";
    step();   // the frame that ran its last action step lets it go
    EXPECT_EQ(iceCream->getReferenceCount(), 1u);
}

// With the newer panels switched on, the promotion button opens the app catalogue (offline: the
// packaged one) and reports the click.
TEST_F(MainPageTest, PromotionButtonOpensTheAppCatalogue) {
    ASSERT_TRUE(launchToMainPage());
    engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::ORVENDI_VYRA_UI_ENABLED, true);
    MainPage* p = page();
    ASSERT_NO_FATAL_FAILURE(tapPromoButton(p));
    auto* panel = dynamic_cast<VELDO_Vyra_Store_Panel*>(p->getChildByTag(VELDO_Vyra_Store_Panel::kTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 103);
    EXPECT_TRUE(panel->getDefaultCatalogue());
    EXPECT_FALSE(panel->getRows().empty());
    const auto events = host().bridge().getTrackedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Store", "MainPage", "Click", 0}));
}

// The penguins, the modelling clay, the newborn and the snowman out of an egg, played by taps.
TEST_F(MainPageTest, PenguinsComeOutOfAnEggAndLaunch) {
    auto* toy = bringOutOfEgg<PinguiniObject>(MainPage::Pinguini);
    ASSERT_NE(toy, nullptr);
    tapSlot(toy, toy->getSkeleton(), "touch_button");
    EXPECT_TRUE(toy->isPenguinOnItsWay());
}

TEST_F(MainPageTest, ModellingClayComesOutOfAnEggAndSqueezes) {
    auto* toy = bringOutOfEgg<PongoObject>(MainPage::Pongo);
    ASSERT_NE(toy, nullptr);
    tapSlot(toy, toy->getSkeleton(), "touch_leva");
    EXPECT_NE(toy->getShape(), -1);
}

TEST_F(MainPageTest, NewbornComesOutOfAnEggStartedAndSmiles) {
    auto* toy = bringOutOfEgg<NeonatoObject>(MainPage::Neonato);
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->getState(), nullptr) << "started by the page";
    tapSlot(toy, toy->getSkeleton(), "o_head");
    EXPECT_EQ(toy->getState()->getKeyword(), "SmileState");
}

TEST_F(MainPageTest, SnowmanComesOutOfAnEggHoppingAndThrows) {
    auto* toy = bringOutOfEgg<PupazzoneveObject>(MainPage::Pupazzoneve);
    ASSERT_NE(toy, nullptr);
    EXPECT_TRUE(advanceUntil([toy] { return toy->isJumping(); }, 2.5f)) << "started by the page";
    tap(100.f, 40.f);
    EXPECT_TRUE(toy->isThrowing());
}

// By default (the newer panels off) the promotion button opens the classic store (offline: the
// packaged catalogue, grid and carousel) and reports the click.
TEST_F(MainPageTest, PromotionButtonOpensTheClassicStoreByDefault) {
    ASSERT_TRUE(launchToMainPage());
    MainPage* p = page();
    ASSERT_NO_FATAL_FAILURE(tapPromoButton(p));
    auto* panel = dynamic_cast<VELDO_Store_Panel*>(p->getChildByTag(VELDO_Store_Panel::kTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 103);
    EXPECT_TRUE(panel->getDefaultCatalogue());
    EXPECT_NE(panel->getLoop(), nullptr);
    ASSERT_NE(panel->getGrid(), nullptr);
    EXPECT_FALSE(panel->getGrid()->getImages().empty());
    const auto events = host().bridge().getTrackedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Store", "MainPage", "Click", 0}));
}

} // namespace
