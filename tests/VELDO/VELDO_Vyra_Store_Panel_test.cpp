#include "VELDO_Vyra_Store_Panel.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_ScrollTouchObject.h"
#include "VELDO_ScrollViewLayer.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_SwipeScroll.h"

#include "DesktopBridge.h"
#include "FileUtils.h"
#include "Image.h"
#include "LoggingOwnerLayer.h"
#include "RemoteContentTest.h"
#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Panel = VELDO_Vyra_Store_Panel;
using Owner = test::LoggingOwnerLayer;

// A cached catalogue: one row of round icons (the first app's link bad), ranked, with an icon name
// that tries to leave the pack's folder, and an app that has no picture of the row's kind.
constexpr const char* kHostileCatalogue = R"json({
  "checkDate": "7",
  "sections": [
    {"title": "Ranked", "type": "roundIcon", "sectionIcon": "../../star", "isRanking": true,
     "enableLoop": false, "enableAutoMove": false,
     "assets": [{"appName": "a", "index": 0, "isTop": true, "isNewContent": "yes"},
                {"appName": "b", "index": 0}, {"appName": "c", "index": 0}, {"appName": "d", "index": 0}]},
    {"title": "", "type": 42, "sectionIcon": "", "isRanking": false, "enableLoop": true, "enableAutoMove": false,
     "assets": [{"appName": "d", "index": 0}]}
  ],
  "list": [
    {"appName": "a", "appTitle": "Alpha", "linkAndroid": "javascript:alert(1)",
     "assets": [{"assetType": "roundIcon", "assetIndex": 0, "assetPath": "https://cdn.example/p/a_round.png"}]},
    {"appName": "b", "appTitle": "Beta", "linkAndroid": "market://details?id=b",
     "assets": [{"assetType": "roundIcon", "assetIndex": 0, "assetPath": "https://cdn.example/p/b_round.png"}]},
    {"appName": "c", "appTitle": "Gamma", "linkAndroid": "https://play.example/c",
     "assets": [{"assetType": "bannerPortrait", "assetIndex": 0, "assetPath": "https://cdn.example/p/c_tall.png"}]},
    {"appName": "d", "appTitle": "Delta", "linkAndroid": "market://details?id=d",
     "assets": [{"assetType": "roundIcon", "assetIndex": 0, "assetPath": "https://cdn.example/p/d_round.png"}]}
  ]
})json";

class VELDO_Vyra_Store_PanelTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    // The cached catalogue and its pictures as the workers leave them, and the keys that say so.
    void cacheCatalogue(const std::string& json, const std::vector<std::string>& pictures) {
        const engine::FileUtils& files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files.writeStringToFile(json, writablePath() + VELDO_AdvManager::storeVyraListFileName()));
        for (const std::string& name : pictures) writePicture(saved(List::appCatalogue, name), 100, 100);
        VELDO_AdvManager::setListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE_VYRA, 7);
        engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::STORE_VYRA_IMAGES_DOWNLOADED, true);
    }
    Panel* open() {
        Panel* panel = Panel::create();
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        m_owner->addChild(panel, 103);
        advance(1.1f);
        return panel;
    }
    static std::vector<VELDO_ScrollTouchObject*> tilesOf(engine::Node* row) {
        std::vector<VELDO_ScrollTouchObject*> tiles;
        if (auto* picker = dynamic_cast<VELDO_ScrollViewLayer*>(row)) {
            for (const auto& item : picker->getImages()) tiles.push_back(item.get());
        } else if (auto* pager = dynamic_cast<VELDO_SwipeScroll*>(row)) {
            for (VELDO_TouchObject* slot : pager->getSlots()) tiles.push_back(static_cast<VELDO_ScrollTouchObject*>(slot));
        }
        return tiles;
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    void tapTile(VELDO_ScrollTouchObject* tile) {
        const engine::Vec2 at = centreOf(tile);
        tap(at.x, at.y);
    }
    // Answers the gate the panel opened.
    void passGate(Panel* panel) {
        auto* gate = dynamic_cast<VELDO_KidsControlPopUp*>(panel->getChildByTag(VELDO_KidsControlPopUp::kTag));
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getLocalZOrder(), Panel::kGateZOrder);
        advance(1.1f);
        const engine::Vec2 at = centreOf(gate->getNumberButton(gate->getAnswer()));
        tap(at.x, at.y);
        advance(1.f);
    }
    [[nodiscard]] std::vector<std::string> opened() {
        std::vector<std::string> links;
        for (const std::string& call : bridge().getCalls()) {
            if (call.starts_with("openURL ")) links.push_back(call.substr(8));
        }
        return links;
    }

    Owner::Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
};

TEST_F(VELDO_Vyra_Store_PanelTest, RowHeightsFollowTheSectionTypeAndTheWindowShape) {
    struct Case {
        const char* type;
        float landscape, portrait;
    };
    const Case cases[] = {{"roundIcon", 0.3f, 0.2f}, {"bannerLandscape", 0.42f, 0.24f},
                          {"bannerPortrait", 0.55f, 0.3f}, {"carousel", 0.f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(Panel::rowHeightShare(c.type, true), c.landscape);
        EXPECT_FLOAT_EQ(Panel::rowHeightShare(c.type, false), c.portrait);
    }
    EXPECT_EQ(Panel::safeIconName("../../etc/pass wd.png"), "etcpasswdpng");
    EXPECT_EQ(Panel::safeIconName("star_2-b"), "star_2-b");
}

TEST_F(VELDO_Vyra_Store_PanelTest, OfflineThePackagedCatalogueShowsItsSectionsTilesAndBadges) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->getDefaultCatalogue());
    EXPECT_EQ(panel->getTag(), Panel::kTag);
    ASSERT_EQ(panel->getRows().size(), 3u);
    // Top to bottom: round icons, a swiped row of landscape banners, the ranked portrait banners.
    auto* round = dynamic_cast<VELDO_ScrollViewLayer*>(panel->getRows()[0]);
    auto* swiped = dynamic_cast<VELDO_SwipeScroll*>(panel->getRows()[1]);
    auto* ranked = dynamic_cast<VELDO_ScrollViewLayer*>(panel->getRows()[2]);
    ASSERT_NE(round, nullptr);
    ASSERT_NE(swiped, nullptr);
    ASSERT_NE(ranked, nullptr);
    EXPECT_GT(round->getPositionY(), swiped->getPositionY());
    EXPECT_GT(swiped->getPositionY(), ranked->getPositionY());
    // The 1280 × 720 window is landscape: round icons take 0.3 of the background's height.
    const float bh = panel->getPanelNode()->getContentSize().height;
    EXPECT_FLOAT_EQ(round->getViewSize().height, 0.3f * bh);
    EXPECT_EQ(tilesOf(round).size(), 3u);
    EXPECT_EQ(tilesOf(swiped).size(), 2u);
    // "new" on the first round icon, "top" on the second; ranks 1 and 2 on the ranked row, side by side.
    EXPECT_EQ(tilesOf(round)[0]->getChildrenCount(), 1u);
    EXPECT_EQ(tilesOf(round)[1]->getChildrenCount(), 1u);
    const auto rankedTiles = tilesOf(ranked);
    ASSERT_EQ(rankedTiles.size(), 2u);
    EXPECT_EQ(rankedTiles[0]->getChildrenCount(), 2u);   // rank and "top"
    // No spacing in a ranking: each tile's rank badge (sticking out on its left) meets the tile before.
    EXPECT_FLOAT_EQ(ranked->getDistanza(), 0.f);
    EXPECT_GT(round->getDistanza(), 0.f);
    // The top of the page (the logo) shows first.
    const VELDO_ScrollViewLayer* page = panel->getPageList();
    EXPECT_FLOAT_EQ(page->getContentOffset().y + page->getContentSize().height, bh);
    EXPECT_LE(panel->getLogo()->getBoundingBox().getMaxY() + page->getContentOffset().y, bh);
    const auto screens = bridge().getTrackedScreens();
    EXPECT_EQ(screens.back(), "StoreVyra_Panel");
}

TEST_F(VELDO_Vyra_Store_PanelTest, TheFirstTapPassesTheGateThenTapsOpenTheStoreAtOnce) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    VELDO_ScrollTouchObject* farm = tilesOf(panel->getRows()[0])[1];
    tapTile(farm);
    EXPECT_TRUE(opened().empty());
    passGate(panel);
    EXPECT_TRUE(panel->getGatePassed());
    EXPECT_EQ(opened(), (std::vector<std::string>{"market://details?id=com.orvendiapp.farm"}));
    const auto events = bridge().getTrackedEvents();
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"StoreVyra_Panel", "Click App", "Farm", 0}));
    tapTile(tilesOf(panel->getRows()[0])[2]);
    EXPECT_EQ(panel->getChildByTag(VELDO_KidsControlPopUp::kTag), nullptr);
    EXPECT_EQ(opened().size(), 2u);

    // A vertical drag that starts on a tile scrolls the page and opens nothing.
    const engine::Vec2 at = centreOf(farm);
    press(at.x, at.y);
    for (int i = 1; i <= 10; ++i) move(at.x, at.y - 8.f * i);
    release(at.x, at.y - 80.f);
    EXPECT_EQ(opened().size(), 2u);
}

TEST_F(VELDO_Vyra_Store_PanelTest, AHostileCachedCatalogueIsShownOnlyAsFarAsItIsSafe) {
    cacheCatalogue(kHostileCatalogue, {"a_round.png", "b_round.png"});   // d's picture is missing
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    // The swiped row found no picture at all and is left out; the ranked row shows a and b (c has
    // no round icon, d's picture is missing, which asks for the catalogue again).
    ASSERT_EQ(panel->getRows().size(), 1u);
    const auto tiles = tilesOf(panel->getRows()[0]);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(VELDO_SettingsKeys::DATACHECK_FILE_STORE_VYRA, -1), 0);
    // The icon name was cut down to "star", which the pack has: it sits before the heading.
    // The bad link is refused after the gate; the store link opens.
    tapTile(tiles[0]);
    passGate(panel);
    EXPECT_TRUE(opened().empty());
    const auto events = bridge().getTrackedEvents();
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Error", "StoreVyra_Panel", "onAppClick", 0}));
    tapTile(tiles[1]);
    EXPECT_EQ(opened(), (std::vector<std::string>{"market://details?id=b"}));
}

// A device updated from the flat layout: its cached catalogue shows the pictures it had, moved into
// the app catalogue's folder.
TEST_F(VELDO_Vyra_Store_PanelTest, PicturesMovedFromTheFlatLayoutShowInTheCachedCatalogue) {
    cacheCatalogue(kHostileCatalogue, {});
    writePicture("a_round.png", 60, 60);
    writePicture("b_round.png", 70, 70);
    manager()->preparePictureFolders();
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    ASSERT_EQ(panel->getRows().size(), 1u);
    const auto tiles = tilesOf(panel->getRows()[0]);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0]->getfilename(), writablePath() + saved(List::appCatalogue, "a_round.png"));
    EXPECT_FLOAT_EQ(tiles[0]->getContentSize().width, 60.f);
    EXPECT_EQ(tiles[1]->getfilename(), writablePath() + saved(List::appCatalogue, "b_round.png"));
    EXPECT_FLOAT_EQ(tiles[1]->getContentSize().width, 70.f);
}

} // namespace
