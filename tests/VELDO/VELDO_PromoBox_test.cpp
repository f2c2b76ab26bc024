/*
 * Checks the box with a banner picture that the page builds: its layout, what a tap on the picture
 * or the cross leads to, and that an unusable picture gives no box. A picture is written to the
 * writable folder, the page makes the box from its path, and the test adds the box to the page.
 * Taps are judged by the clicked flag, the tracked events and the recorded bridge calls, with time
 * advanced by hand past the entry and exit.
 */
#include "VELDO_PromoBox.h"

#include "PopupPageTest.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Banner.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_SettingsKeys.h"

#include <algorithm>
#include <memory>

namespace {

using namespace popup_page_test;
using Event = DesktopBridge::TrackedEvent;

class VELDO_PromoBoxTest : public PopupPageTest {
protected:
    // The page's box for a w × h banner picture at `percent`, added as the page adds it.
    VELDO_PromoBox* openBox(int w, int h, int percent = 80) {
        // One file per size: the texture cache keeps a picture by its path.
        const std::string name = "toy_" + std::to_string(w) + "x" + std::to_string(h) + "_banner.png";
        writePicture(name, w, h);
        // Stays null when the page makes no box, so callers assert on the result before using it.
        auto* box = dynamic_cast<VELDO_PromoBox*>(m_page->promoBox(writablePath() + name, percent));
        if (box) m_page->addChild(box, VELDO_PageLayer::kPromoBoxZOrder);
        return box;
    }
    // Only the link varies. The name "toy" is what the Tap event is expected to carry.
    static void setBanner(const char* link) {
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(std::make_shared<VELDO_Banner>(
            1, "toy", "http://x/toy.png", "http://x/toy.png", link, "", "", 0, 0, 0));
    }
};

TEST_F(VELDO_PromoBoxTest, BannerFillsTheLimitingSideAndTheCrossStaysOnScreen) {
    struct Case {
        int w, h, percent;
        // The smaller of the two possible scales wins. At 80 percent the limits are 1024 × 576, so
        // a 400 × 100 picture takes min(1024 / 400, 576 / 100) = 2.56 and becomes 1024 × 256.
        engine::Size panel;   // the scaled banner
        // The cross is centred on the panel's top right corner and pulled in only where half of
        // its 72 px would leave the window: 720 - 36 = 684 at the top, 1280 - 36 = 1244 at the
        // right.
        engine::Vec2 cross;   // the cross's position in the panel
    };
    // 1280 × 720 window; the cross is 80 px scaled by 720 / 80 × 0.1, so 72 px on screen.
    const Case cases[] = {
        {400, 100, 80, {1024.f, 256.f}, {1024.f, 256.f}},   // wide: by width
        {100, 400, 80, {144.f, 576.f}, {144.f, 576.f}},     // tall: by height
        {100, 400, 100, {180.f, 720.f}, {180.f, 684.f}},    // would stick out at the top by 36
        {800, 100, 100, {1280.f, 160.f}, {1244.f, 160.f}},  // would stick out at the right by 36
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.percent));
        // Holds a reference, so the box outlives its removal from the page at the end of the row.
        engine::RefPtr<VELDO_PromoBox> box(openBox(c.w, c.h, c.percent));
        ASSERT_NE(box, nullptr);
        const engine::Size panel = box->getPanelNode()->getContentSize();
        EXPECT_NEAR(panel.width, c.panel.width, 0.01f);
        EXPECT_NEAR(panel.height, c.panel.height, 0.01f);
        EXPECT_NEAR(box->getCloseButton()->getPosition().x, c.cross.x, 0.01f);
        EXPECT_NEAR(box->getCloseButton()->getPosition().y, c.cross.y, 0.01f);
        EXPECT_NEAR(box->getCloseButton()->getScale(), 0.9f, 1e-5f);
        box->removeFromParent();
    }
    EXPECT_EQ(bridge().getTrackedScreens().back(), "Promo Banner");
}

TEST_F(VELDO_PromoBoxTest, BannerTapAfterTheGateRecordsTheClickAndOpensOnlyStoreLinks) {
    struct Case {
        const char* name;
        int connection;
        const char* link;
        bool clicked;
        bool opened;
        std::vector<Event> events;
    };
    const std::string market = "market://details?id=com.example.toy";
    // The flag, the event and the opening are independent. Offline the link opens and the tap is
    // tracked, but the clicked flag stays false. Online, an empty or refused link still sets the
    // flag, and only the refused one tracks an error.
    const Case cases[] = {
        {"online", 1, market.c_str(), true, true, {{"Banner", "Tap", "toy", 0}}},
        {"offline still opens", 0, market.c_str(), false, true, {{"Banner", "Tap", "toy", 0}}},
        {"empty link", 1, "", true, false, {}},
        {"foreign scheme refused", 1, "intent://evil#Intent;end", true, false, {{"Error", "Banner", "onBannerClick", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setBoolForKey(VELDO_SettingsKeys::BANNER_CLICKED, false);
        bridge().clearRecords();
        bridge().setConnectionStatus(c.connection);
        setBanner(c.link);
        engine::RefPtr<VELDO_PromoBox> box(openBox(400, 100));
        ASSERT_NE(box, nullptr);
        // Drops what opening the box recorded, so the comparison below sees the events of the tap
        // alone.
        bridge().clearRecords();
        advance(kEntry);
        ASSERT_TRUE(tapThroughGate(box->getBannerButton(), box.get()));
        EXPECT_EQ(settings().getBoolForKey(VELDO_SettingsKeys::BANNER_CLICKED, false), c.clicked);
        EXPECT_EQ(bridge().getTrackedEvents(), c.events);
        const auto calls = bridge().getCalls();
        const bool opened = std::find(calls.begin(), calls.end(), "openURL " + std::string(c.link)) != calls.end();
        EXPECT_EQ(opened, c.opened);
        advance(kExit);
        advance(kExit);
        // The box leaves the page in every row, also when no link was opened.
        EXPECT_EQ(box->getParent(), nullptr);
    }
}

TEST_F(VELDO_PromoBoxTest, CrossClosesOnTouchDownWithoutOpeningAnything) {
    setBanner("market://details?id=com.example.toy");
    engine::RefPtr<VELDO_PromoBox> box(openBox(400, 100));
    ASSERT_NE(box, nullptr);
    advance(kEntry);
    const engine::Vec2 at = worldCentre(box->getCloseButton());
    press(at.x, at.y);
    // Only the press has been sent so far, so closing can't depend on the lift.
    EXPECT_TRUE(box->isClosing());
    advance(kExit);
    // The finger lifts where the cross was, after the box has gone. This late release must not
    // count as a tap on the banner.
    release(at.x, at.y);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_FALSE(settings().getBoolForKey(VELDO_SettingsKeys::BANNER_CLICKED, false));
    const auto calls = bridge().getCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("openURL"); }), 0);
}

TEST_F(VELDO_PromoBoxTest, AMissingOrEmptyPictureGivesNoBox) {
    EXPECT_EQ(m_page->promoBox(writablePath() + "missing_banner.png", 80), nullptr);
    // A file that exists but holds no bytes, unlike the missing one above. Both are refused before
    // the promo screen is tracked.
    writeWritable("empty_banner.png", "");
    EXPECT_EQ(m_page->promoBox(writablePath() + "empty_banner.png", 80), nullptr);
    EXPECT_TRUE(bridge().getTrackedScreens().empty());
}

} // namespace
