#include "VELDO_AdvManager.h"

#include "VELDO_BuildSettings.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "WritableDirectoryTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string& self() { return VELDO_BuildSettings::appPackageId(); }

// The manager is a process-wide singleton: each test starts it from empty lists and its own
// writable directory.
class VELDO_AdvManagerLists : public test::WritableDirectoryTest {
protected:
    void SetUp() override {
        WritableDirectoryTest::SetUp();
        manager()->setListAdv({});
        manager()->setListBanner({});
        manager()->setCurrentBanner(nullptr);
    }

    static VELDO_AdvManager* manager() { return VELDO_AdvManager::sharedInstance(); }

    void writeCached(const char* name, const std::string& text) { writeWritable(name, text); }
};

struct AdvRow {
    std::string name;
    std::string img;
    std::string link;
    std::string fileName; // "" = the entry is dropped
};

std::string advList(const std::vector<AdvRow>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<listAdvRoot><check>7</check><arrayAdv>";
    int id = 1;
    for (const auto& row : rows) {
        xml += "<advItem><id>" + std::to_string(id++) + "</id><name>" + row.name + "</name><img>" + row.img +
               "</img><link_Android>" + row.link + "</link_Android><link_iOS>ios</link_iOS>"
               "<link_Amazon>amz</link_Amazon><displayTime>30</displayTime></advItem>";
    }
    return xml + "</arrayAdv></listAdvRoot>";
}

TEST_F(VELDO_AdvManagerLists, AdvListKeepsShowableEntriesOfOtherAppsWithSafeNames) {
    const std::vector<AdvRow> rows = {
        {"com.maker.one", "https://cdn.example.com/promo.jpg", "market://one", "com.maker.one.jpg"},
        {"com.maker.two", "https://cdn.example.com/pic.png?v=2", "market://two", "com.maker.two.png"},
        {self(), "https://cdn.example.com/self.png", "market://self", ""},          // never promotes itself
        {"com.maker.nolink", "https://cdn.example.com/a.png", "", ""},
        {"com.maker.null", "https://cdn.example.com/a.png", "null", ""},
        {"com.maker.nodot", "https://cdn.example.com/img", "market://x", ""},       // no extension in the name part
        {"com.maker.gif", "https://cdn.example.com/a.gif", "market://x", ""},
        {"../x", "https://cdn.example.com/a.png", "market://x", ""},
        {"a/b", "https://cdn.example.com/a.png", "market://x", ""},
        {"", "https://cdn.example.com/a.png", "market://x", ""},
        {"com.maker.three", "https://cdn.example.com/three.jpeg", "market://three", "com.maker.three.jpeg"},
    };
    writeCached(VELDO_AdvManager::kAdvListFile, advList(rows));
    test::LogCapture log;
    manager()->loadAdvList();

    std::vector<std::string> kept;
    for (const auto& adv : manager()->getListAdv()) kept.push_back(adv->getFileName());
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        if (!row.fileName.empty()) expected.push_back(row.fileName);
    }
    EXPECT_EQ(kept, expected);

    const VELDO_Adv& first = *manager()->getListAdv().front();
    EXPECT_EQ(first.getIdObj(), 1);
    EXPECT_EQ(first.getName(), "com.maker.one");
    EXPECT_EQ(first.getLinkImage(), "https://cdn.example.com/promo.jpg");
    EXPECT_EQ(first.getLinkAndroid(), "market://one");
    EXPECT_EQ(first.getLinkIos(), "ios");
    EXPECT_EQ(first.getLinkAmazon(), "amz");
    EXPECT_EQ(first.getDisplayTime(), 30);
}

TEST_F(VELDO_AdvManagerLists, AdvListIsEmptyWhenTheCacheIsMissingOrCorrupt) {
    const std::vector<AdvRow> one = {{"com.maker.one", "https://cdn.example.com/a.png", "market://one", "x"}};
    const std::vector<std::pair<const char*, std::string>> caches = {
        {"missing", ""},
        {"truncated", advList(one).substr(0, 120)},
        {"empty", " "},
        {"not xml", "{\"listAdvRoot\": 1}"},
        {"other root", "<listBannerRoot><arrayAdv><advItem/></arrayAdv></listBannerRoot>"},
    };
    for (const auto& [what, text] : caches) {
        writeCached(VELDO_AdvManager::kAdvListFile, advList(one));
        manager()->loadAdvList();
        ASSERT_EQ(manager()->getListAdv().size(), 1u);
        if (std::string(what) == "missing") {
            engine::FileUtils::getInstance().removeFile(engine::FileUtils::getInstance().getWritablePath() +
                                                        VELDO_AdvManager::kAdvListFile);
        } else {
            writeCached(VELDO_AdvManager::kAdvListFile, text);
        }
        test::LogCapture log;
        manager()->loadAdvList();
        EXPECT_TRUE(manager()->getListAdv().empty()) << what;
    }
}

TEST_F(VELDO_AdvManagerLists, AdvListReadsMissingElementsAsEmptyAndZeroAndTextsWhole) {
    writeCached(VELDO_AdvManager::kAdvListFile,
                "<listAdvRoot><arrayAdv><advItem><name>com.maker.one</name><img>a.png</img>"
                "<link_Android><![CDATA[market://one?a=1&b=2]]></link_Android><id>seven</id></advItem>"
                "</arrayAdv></listAdvRoot>");
    manager()->loadAdvList();
    ASSERT_EQ(manager()->getListAdv().size(), 1u);
    const VELDO_Adv& adv = *manager()->getListAdv().front();
    EXPECT_EQ(adv.getIdObj(), 0);
    EXPECT_EQ(adv.getDisplayTime(), 0);
    EXPECT_EQ(adv.getLinkIos(), "");
    EXPECT_EQ(adv.getLinkAndroid(), "market://one?a=1&b=2");
    EXPECT_EQ(adv.getFileName(), "com.maker.one.png");
}

struct BannerRow {
    std::string name;
    std::string link;
    int exclusive;
    int discount;
    bool kept;
};

std::string bannerList(const std::vector<BannerRow>& rows) {
    std::string xml = "<listBannerRoot><check>3</check><arrayBanner>";
    int id = 1;
    for (const auto& row : rows) {
        xml += "<bannerItem><id>" + std::to_string(id++) + "</id><name>" + row.name +
               "</name><imgLandscape>https://cdn.example.com/l.jpg</imgLandscape>"
               "<imgPortrait>https://cdn.example.com/p.png</imgPortrait><link_Android>" + row.link +
               "</link_Android><repeatTime>48</repeatTime><exclusive>" + std::to_string(row.exclusive) +
               "</exclusive><discount>" + std::to_string(row.discount) + "</discount></bannerItem>";
    }
    return xml + "</arrayBanner></listBannerRoot>";
}

TEST_F(VELDO_AdvManagerLists, BannerListShowsOtherAppsUnlessExclusiveAndThisAppOnlyWhenExclusiveWithoutDiscount) {
    const std::vector<BannerRow> rows = {
        {"com.maker.other", "market://o", 0, 0, true},
        {"com.maker.other", "market://o", 0, 1, true},
        {"com.maker.other", "market://o", 1, 0, false},
        {"com.maker.other", "market://o", 1, 1, false},
        {self(), "market://s", 0, 0, false},
        {self(), "market://s", 0, 1, false},
        {self(), "market://s", 1, 0, true},
        {self(), "market://s", 1, 1, false},
        {"com.maker.other", "", 0, 0, false},
        {"com.maker.other", "null", 0, 0, false},
    };
    writeCached(VELDO_AdvManager::kBannerListFile, bannerList(rows));
    manager()->loadBannerList();

    std::vector<int> kept;
    for (const auto& banner : manager()->getListBanner()) kept.push_back(banner->getIdObj());
    std::vector<int> expected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kept) expected.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(kept, expected);
    ASSERT_NE(manager()->getCurrentBanner(), nullptr);
    EXPECT_EQ(manager()->getCurrentBanner(), manager()->getListBanner().front());

    const VELDO_Banner& first = *manager()->getListBanner().front();
    EXPECT_EQ(first.getRepeatTime(), 48);
    EXPECT_EQ(first.getLinkImageLandscape(), "https://cdn.example.com/l.jpg");
    EXPECT_EQ(first.getLinkImagePortrait(), "https://cdn.example.com/p.png");
    EXPECT_EQ(first.getFileName(), "com.maker.other_banner.jpg");
}

TEST_F(VELDO_AdvManagerLists, CurrentBannerOutlivesRebuildsThatLeaveNoBanner) {
    writeCached(VELDO_AdvManager::kBannerListFile, bannerList({{"com.maker.other", "market://o", 0, 0, true}}));
    manager()->loadBannerList();
    const std::shared_ptr<VELDO_Banner> current = manager()->getCurrentBanner();
    ASSERT_NE(current, nullptr);

    const std::vector<std::pair<const char*, std::string>> rebuilds = {
        {"all filtered", bannerList({{"com.maker.other", "null", 0, 0, false}})},
        {"corrupt", "<listBannerRoot><arrayBanner><bannerItem>"},
        {"empty list", "<listBannerRoot><check>4</check></listBannerRoot>"},
    };
    for (const auto& [what, text] : rebuilds) {
        writeCached(VELDO_AdvManager::kBannerListFile, text);
        test::LogCapture log;
        manager()->loadBannerList();
        EXPECT_TRUE(manager()->getListBanner().empty()) << what;
        EXPECT_EQ(manager()->getCurrentBanner(), current) << what;
        EXPECT_EQ(current->getName(), "com.maker.other") << what;
    }

    writeCached(VELDO_AdvManager::kBannerListFile, bannerList({{"com.maker.next", "market://n", 0, 0, true}}));
    manager()->loadBannerList();
    EXPECT_EQ(manager()->getCurrentBanner()->getName(), "com.maker.next");
}

TEST(VELDO_Banner, FileNameFollowsThePictureOfTheWindowOrientation) {
    struct Row {
        const char* name;
        const char* landscape;
        const char* portrait;
        VELDO_Banner::Window window;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"N", "https://c/l.jpg", "https://c/p.png", VELDO_Banner::Window::Landscape, "N_banner.jpg"},
        {"N", "https://c/l.jpg", "https://c/p.png", VELDO_Banner::Window::Portrait, "N_banner.png"},
        {"N", "https://c/l.jpg", "https://c/img", VELDO_Banner::Window::Portrait, ""},
        {"N", "https://c/l.jpg?v=3", "", VELDO_Banner::Window::Landscape, "N_banner.jpg"},
        {"", "https://c/l.jpg", "https://c/p.png", VELDO_Banner::Window::Landscape, ""},
        {"../N", "https://c/l.jpg", "https://c/p.png", VELDO_Banner::Window::Landscape, ""},
        {"N/..", "https://c/l.jpg", "https://c/p.png", VELDO_Banner::Window::Portrait, ""},
    };
    for (const auto& row : rows) {
        test::LogCapture log;
        const VELDO_Banner banner(1, row.name, row.landscape, row.portrait, "market://x", "", "", 0, 0, 0, row.window);
        EXPECT_EQ(banner.getFileName(), row.expected) << row.name << " " << row.landscape << " " << row.portrait;
    }
}

TEST(VELDO_Adv, MissingTextsStandForNull) {
    test::LogCapture log;
    const VELDO_Adv adv(4, "com.maker.one", "https://c/a.png", nullptr, nullptr, nullptr, 5);
    EXPECT_EQ(adv.getLinkAndroid(), "null");
    EXPECT_EQ(adv.getLinkIos(), "null");
    const VELDO_Banner banner(4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 2, 0);
    EXPECT_EQ(banner.getName(), "null");
    EXPECT_EQ(banner.getFileName(), "");
    EXPECT_TRUE(banner.getExclusive());
    EXPECT_FALSE(banner.getDiscount());
}

} // namespace
