/*
 * Drives the whole store panel through touches and checks what reaches the platform bridge: opened
 * store pages, opened web pages, tracked screens and events. The fixture installs a recording
 * bridge, then each panel test opens a panel under an owner layer and lets time pass before
 * touching it. The first tap on an icon raises a number gate as a child of the panel; once it is
 * answered, later taps act directly. Tests that need a downloaded catalogue write its file,
 * pictures, version and flag before opening the panel, since the panel chooses its catalogue as it
 * opens; otherwise the packaged one shows.
 */
#include "VELDO_Store_Panel.h"

#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_MessageBox.h"
#include "VELDO_Store_GridScrollViewLayer.h"
#include "VELDO_Store_LoopScroll.h"

#include "DesktopBridge.h"
#include "LoggingOwnerLayer.h"
#include "RemoteContentTest.h"

#include "Scene.h"
#include "VELDO_AdvManager.h"
#include "VELDO_SettingsKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Panel = VELDO_Store_Panel;
using Owner = test::LoggingOwnerLayer;

// Banner and grid shares add up to 0.90 in each case, which leaves a tenth of the height for the
// header. A square window is treated as portrait, and of these shapes only 720 x 1280 takes the
// small logo.
TEST(VELDO_Store_PanelProportions, FollowTheWindowShape) {
    struct Case {
        float w, h;
        float banner, grid;
        const char* close;
        const char* logo;
    };
    const Case cases[] = {
        {1024, 768, 0.40f, 0.50f, Panel::kCloseLandscape, Panel::kLogoStandard},
        {1280, 720, 0.45f, 0.45f, Panel::kCloseLandscape, Panel::kLogoStandard},
        {768, 1024, 0.30f, 0.60f, Panel::kClosePortrait, Panel::kLogoStandard},
        {720, 1280, 0.25f, 0.65f, Panel::kClosePortrait, Panel::kLogoSmall},
        {800, 800, 0.30f, 0.60f, Panel::kClosePortrait, Panel::kLogoStandard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const Panel::Proportions p = Panel::proportionsFor({c.w, c.h});
        EXPECT_FLOAT_EQ(p.bannerShare, c.banner);
        EXPECT_FLOAT_EQ(p.gridShare, c.grid);
        EXPECT_STREQ(p.closeImage, c.close);
        EXPECT_STREQ(p.logoImage, c.logo);
    }
}

// Tells store pages from web pages (the desktop bridge records both as opened addresses).
class StoreRecordingBridge : public DesktopBridge {
public:
    void openStore(const char* link) override {
        // A null link is stored as an empty string, because building a std::string from null is
        // undefined. The base call follows, so the link also appears among the bridge's recorded
        // calls.
        stores.emplace_back(link ? link : "");
        DesktopBridge::openStore(link);
    }
    std::vector<std::string> stores;
};

class VELDO_Store_PanelTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_bridge = new StoreRecordingBridge();
        m_bridge->setReportSink({});
        // Status 1 lets taps open links; the tap test later sets 0 to get the message box instead.
        m_bridge->setConnectionStatus(1);
        VELDO_Bridge::installBridge(m_bridge);
        // Drops the creator's reference after the install, which has taken its own. m_bridge stays
        // usable as a plain pointer while this bridge remains installed.
        m_bridge->release();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    Panel* open() {
        Panel* panel = Panel::create();
        // The function returns a value, so a fatal assertion is not possible here; callers check
        // for null themselves.
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        m_owner->addChild(panel, 103);
        // Runs 1.1 s of frames so that tests do not touch a panel that has only just been added.
        advance(1.1f);
        return panel;
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    void tapNode(const engine::Node* node) {
        const engine::Vec2 at = centreOf(node);
        tap(at.x, at.y);
    }
    // Call this after a tap that raised the gate. It asks the gate for its own answer and taps the
    // matching number, with time allowed before and after. A failed assertion leaves only this
    // helper, so the calling test goes on.
    void passGate(Panel* panel) {
        VELDO_KidsControlPopUp* gate = gateOn(panel);
        ASSERT_NE(gate, nullptr);
        advance(1.1f);
        tapNode(gate->getNumberButton(gate->getAnswer()));
        advance(1.f);
    }
    [[nodiscard]] std::vector<std::string> opened() const {
        std::vector<std::string> links;
        // The prefix "openURL " is 8 characters long, so substr(8) leaves the bare address. Store
        // pages are in this list too, which is why tests for web pages also check that `stores` is
        // empty.
        for (const std::string& call : m_bridge->getCalls()) {
            if (call.starts_with("openURL ")) links.push_back(call.substr(8));
        }
        return links;
    }
    [[nodiscard]] VELDO_KidsControlPopUp* gateOn(engine::Node* layer) const {
        // Gives null both when no child has the tag and when the tagged child is of another type,
        // so tests can use it to show that no gate is up.
        return dynamic_cast<VELDO_KidsControlPopUp*>(layer->getChildByTag(VELDO_KidsControlPopUp::kTag));
    }

    StoreRecordingBridge* m_bridge = nullptr;   // installed (the bridge holds it)
    Owner::Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
};

TEST_F(VELDO_Store_PanelTest, OfflineThePackagedCatalogueFillsTheBandsBelowTheHeader) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTag(), Panel::kTag);
    EXPECT_TRUE(panel->getDefaultCatalogue());
    // 1280 × 720 is a 16:9 landscape window: 45 % banners, 45 % grid, under a 10 % header.
    EXPECT_FLOAT_EQ(panel->getBannerArea().size.height, 0.45f * 720.f);
    // In numbers: the header takes 648 to 720, the banners 324 to 648 and the grid 0 to 324.
    EXPECT_FLOAT_EQ(panel->getBannerArea().getMaxY(), 0.9f * 720.f);
    EXPECT_FLOAT_EQ(panel->getGridArea().size.height, 0.45f * 720.f);
    EXPECT_NEAR(panel->getGridArea().origin.y, 0.f, 0.01f);
    // Two sections (bars "Games", "Music") and three icons; two banners give six pictures.
    const auto images = panel->getGrid()->getImages();
    // Two bars and three icons.
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[0]->getUserData(), nullptr);
    ASSERT_NE(panel->getLoop(), nullptr);
    EXPECT_EQ(panel->getLoop()->getObjects().size(), 6u);
    ASSERT_NE(panel->getLogo(), nullptr);
    // 72 is a tenth of 720, the full height of the header.
    EXPECT_FLOAT_EQ(panel->getLogo()->getBoundingBox().size.height, 72.f);
    const auto screens = m_bridge->getTrackedScreens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back(), "OrvendiApp Store");
}

TEST_F(VELDO_Store_PanelTest, TheFirstTapPassesTheGateThenIconsAndBannersActAtOnce) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    const auto images = panel->getGrid()->getImages();
    tapNode(images[0]);   // a title bar does nothing
    EXPECT_EQ(gateOn(panel), nullptr);

    tapNode(images[1]);   // Farm
    // The tap is held back while the gate is up; the right answer then carries it out, so the farm
    // page opens without a second tap.
    EXPECT_TRUE(opened().empty());
    passGate(panel);
    EXPECT_TRUE(panel->getKidsControlsDisabled());
    EXPECT_EQ(m_bridge->stores, (std::vector<std::string>{"market://details?id=com.orvendiapp.farm"}));
    auto events = m_bridge->getTrackedEvents();
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Store", "Icon", "com.orvendiapp.farm", 0}));

    tapNode(images[2]);   // Colours, at once
    EXPECT_EQ(gateOn(panel), nullptr);
    EXPECT_EQ(m_bridge->stores.size(), 2u);
    // Place holder 2 is the middle of the carousel's five, the banner in the centre of the window.
    tapNode(panel->getLoop()->getPlaceHolders()[2]);
    EXPECT_EQ(m_bridge->stores.size(), 3u);
    events = m_bridge->getTrackedEvents();
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Store", "Banner", "com.orvendiapp.farm", 0}));

    // A quick swipe over a banner slides the carousel and opens nothing.
    const engine::Vec2 at = centreOf(panel->getLoop()->getPlaceHolders()[2]);
    press(at.x, at.y);
    // Four moves of 25 make the same 100 unit stroke that the carousel takes as a swipe; to the
    // left it brings the next banner, index 1.
    for (int i = 1; i <= 4; ++i) move(at.x - 25.f * i, at.y);
    release(at.x - 100.f, at.y);
    EXPECT_EQ(m_bridge->stores.size(), 3u);
    EXPECT_EQ(panel->getLoop()->getCurrentObjectIndex(), 1);

    // Offline: the message box instead, nothing opened, no event; the gate stays passed.
    m_bridge->setConnectionStatus(0);
    // The event count is taken before the tap, so the check below shows that a refused tap leaves
    // no trace in the tracking.
    const std::size_t eventCount = m_bridge->getTrackedEvents().size();
    // The pictures run bar, icon, icon, bar, icon, so index 4 is the one icon of the second
    // section.
    tapNode(images[4]);
    bool boxShown = false;
    for (engine::Node* child : panel->getChildren()) boxShown = boxShown || dynamic_cast<VELDO_MessageBox*>(child);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(m_bridge->stores.size(), 3u);
    EXPECT_EQ(m_bridge->getTrackedEvents().size(), eventCount);
}

TEST_F(VELDO_Store_PanelTest, WebLinksOpenAsPagesAndUnsafeLinksNotAtAll) {
    // Three icons that differ in link and flag: an https page with isLink 1, an intent link with
    // isLink 1, and an http page with isLink 0. Only the first is expected to open.
    const std::string catalogue = R"(<?xml version="1.0"?><listStoreDataRoot><check>9</check><arraySections>
      <sectionItem><id>1</id><sectionTitle></sectionTitle><section_Icons>
        <iconItem><id>1</id><name>web</name><img>https://cdn.example/p/web.png</img><link_Android>https://maker.example/web</link_Android><isLink>1</isLink><iconTitle>Web</iconTitle></iconItem>
        <iconItem><id>2</id><name>bad</name><img>https://cdn.example/p/bad.png</img><link_Android>intent://evil#Intent;end</link_Android><isLink>1</isLink><iconTitle>Bad</iconTitle></iconItem>
        <iconItem><id>3</id><name>plain</name><img>https://cdn.example/p/plain.png</img><link_Android>http://maker.example/x</link_Android><isLink>0</isLink><iconTitle>Plain</iconTitle></iconItem>
      </section_Icons></sectionItem></arraySections></listStoreDataRoot>)";
    // Sets up a catalogue that counts as already downloaded: the file, its three pictures in the
    // catalogue's folder, a stored version equal to its check value of 9, and the downloaded flag.
    writeWritable("list_store_en.xml", catalogue);
    for (const char* name : {"web.png", "bad.png", "plain.png"}) writePicture(saved(List::catalogue, name), 40, 40);
    VELDO_AdvManager::setListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE, 9);
    settings().setBoolForKey(VELDO_SettingsKeys::STORE_IMAGES_DOWNLOADED, true);

    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    EXPECT_EQ(panel->getLoop(), nullptr) << "no banners: the band shows its background only";
    const auto images = panel->getGrid()->getImages();
    ASSERT_EQ(images.size(), 3u) << "an untitled first section has no bar";
    tapNode(images[0]);
    passGate(panel);
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://maker.example/web"}));
    EXPECT_TRUE(m_bridge->stores.empty());
    tapNode(images[1]);
    tapNode(images[2]);
    // The count stays at 1 after two more taps, and no gate had to be passed again for them.
    EXPECT_EQ(opened().size(), 1u);
    const auto events = m_bridge->getTrackedEvents();
    // The last tap is reported as an error event, not as an icon event carrying a link.
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Error", "Store", "Icon", 0}));
}

// A device updated from the flat layout: its cached catalogue shows the pictures it had, moved into
// the catalogue's folder, without fetching anything.
TEST_F(VELDO_Store_PanelTest, PicturesMovedFromTheFlatLayoutShowInTheCachedCatalogue) {
    writeWritable("list_store_en.xml", R"(<?xml version="1.0"?><listStoreDataRoot><check>9</check><arrayBanners>
      <bannerItem><id>1</id><name>top</name><img>https://cdn.example/b/top.png</img><link_Android>market://t</link_Android></bannerItem>
      </arrayBanners><arraySections><sectionItem><id>1</id><sectionTitle></sectionTitle><section_Icons>
        <iconItem><id>2</id><name>app</name><img>https://cdn.example/i/app1.png</img><link_Android>market://a</link_Android></iconItem>
      </section_Icons></sectionItem></arraySections></listStoreDataRoot>)");
    // Both pictures go straight into the writable directory, the flat layout. Their sizes are
    // unusual on purpose of the check: a width of 41 further down proves that this very file is
    // shown.
    writePicture("top.png", 60, 20);
    writePicture("app1.png", 41, 41);
    VELDO_AdvManager::setListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE, 9);
    settings().setBoolForKey(VELDO_SettingsKeys::STORE_IMAGES_DOWNLOADED, true);
    // Has to run before the panel opens, because the panel looks for the pictures in the
    // catalogue's folder.
    manager()->preparePictureFolders();

    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    const auto images = panel->getGrid()->getImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->getfilename(), writablePath() + saved(List::catalogue, "app1.png"));
    EXPECT_FLOAT_EQ(images[0]->getContentSize().width, 41.f);
    ASSERT_NE(panel->getLoop(), nullptr);
    EXPECT_EQ(panel->getLoop()->getPlaceHolders()[2]->getfilename(),
              writablePath() + saved(List::catalogue, "top.png"));
    // A grid that misses a picture resets this version to 0, so an unchanged 9 means that each
    // picture was found.
    EXPECT_EQ(VELDO_AdvManager::getListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE), 9) << "nothing missing";
}

TEST_F(VELDO_Store_PanelTest, TheCloseButtonClosesAtThePress) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    // The panel leaves its parent when it closes, which could destroy it; this extra reference
    // keeps it valid for the getParent() check at the end.
    engine::RefPtr<Panel> keep(panel);
    const engine::Vec2 at = centreOf(panel->getBtnClose());
    press(at.x, at.y);
    // Checked between press and lift: closing starts on the press and does not wait for the
    // release.
    EXPECT_TRUE(panel->isClosing());
    release(at.x, at.y);
    advance(0.5f);
    EXPECT_EQ(panel->getParent(), nullptr);
}

} // namespace
