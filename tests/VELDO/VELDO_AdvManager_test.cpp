/*
 * Tests how the remote content manager turns cached XML lists, configuration replies and picture
 * files into promotion entries, banners, settings and a picture to show. Most tests write a file
 * into the writable directory or hand a built reply to the handler, call the manager, then read
 * back its lists, the stored settings or the calls recorded by the host's bridge. The manager is
 * shared by the whole process, so the fixtures reset what they rely on and a few tests put state
 * back themselves. List versions and "downloaded" flags in the settings link the loading tests
 * with the picture tests.
 */
#include "VELDO_AdvManager.h"

#include "VELDO_BuildSettings.h"

#include "FileUtils.h"
#include "HttpResponse.h"
#include "LogCapture.h"
#include "VELDO_LocalizedString.h"
#include "OdsFixture.h"
#include "RemoteContentTest.h"
#include "TestImages.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"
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
        // The banner needs its own reset: loading a list that leaves no banner keeps the current
        // one, so one from an earlier test would survive.
        manager()->setCurrentBanner(nullptr);
    }

    static VELDO_AdvManager* manager() { return VELDO_AdvManager::sharedInstance(); }

    void writeCached(const char* name, const std::string& text) { writeWritable(name, text); }
};

// One promotion entry to write and its expected outcome; fileName is never written into the XML,
// it is only compared with what the manager kept.
struct AdvRow {
    std::string name;
    std::string img;
    std::string link;
    std::string fileName; // "" = the entry is dropped
};

// Builds a promotion list whose ids count up from 1 in row order. The texts go in unescaped, so a
// row must not contain "&" or "<".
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

// The saved name is the entry's name plus the extension of its picture address, with any query cut
// off: "com.maker.two" with "pic.png?v=2" gives "com.maker.two.png". Entries are dropped for
// naming this app, for an empty or "null" link, for an unsupported or absent extension, and for an
// empty name or one containing a path. The last row would be saved as com.maker.one.jpg like the
// first, so the earlier entry wins.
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
        {"com.maker.one", "https://cdn.example.com/other/promo.jpg", "market://one2", ""}, // its name is taken
    };
    writeCached(VELDO_AdvManager::kAdvListFile, advList(rows));
    test::LogCapture log;
    manager()->loadAdvList();
    EXPECT_TRUE(log.contains("a second entry saved as com.maker.one.jpg; skipped"));

    std::vector<std::string> kept;
    for (const auto& adv : manager()->getListAdv()) kept.push_back(adv->getFileName());
    // The expected names keep the row order, so this also checks that loading neither sorts nor
    // moves entries.
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        if (!row.fileName.empty()) expected.push_back(row.fileName);
    }
    EXPECT_EQ(kept, expected);

    // The first row survives as the front entry, and each of its fields is compared with the
    // element it came from, which would reveal swapped links.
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
        // Each round first loads a good list of one entry. Without that, an empty result could
        // simply be left over from the round before.
        writeCached(VELDO_AdvManager::kAdvListFile, advList(one));
        manager()->loadAdvList();
        ASSERT_EQ(manager()->getListAdv().size(), 1u);
        // The text of the "missing" row is unused: here the file itself is removed, which is a
        // different case from a file without content.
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

// An absent displayTime and the non-numeric id "seven" both read as 0, and an absent link as empty
// text. The CDATA section carries "&" unescaped, so the link must arrive whole, and a bare picture
// name such as "a.png" is enough to give the extension.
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

// One banner and whether it should stay in the list; exclusive and discount are the two flags the
// filter combines with the app's own name.
struct BannerRow {
    std::string name;
    std::string link;
    int exclusive;
    int discount;
    bool kept;
};

// The landscape picture is a .jpg and the portrait one a .png, so the extension of a saved name
// tells which of the two was chosen. Ids count up from 1 in row order, dropped rows included.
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

// Another app's banner stays when exclusive is 0, whatever its discount. This app's own banner
// stays only with exclusive 1 and discount 0. An empty or "null" link drops a banner in either
// case. So ids 1, 2 and 7 remain. Rows 1 and 2 share a name and both stay, unlike in the promotion
// list, where a second entry with the same saved name is skipped.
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
        // Row i was written with id i + 1, so the seventh row, at index 6, is expected as id 7.
        if (rows[i].kept) expected.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(kept, expected);
    ASSERT_NE(manager()->getCurrentBanner(), nullptr);
    // After a load that keeps banners, the current banner is the very object at the front of the
    // list, not an equal copy.
    EXPECT_EQ(manager()->getCurrentBanner(), manager()->getListBanner().front());

    const VELDO_Banner& first = *manager()->getListBanner().front();
    EXPECT_EQ(first.getRepeatTime(), 48);
    EXPECT_EQ(first.getLinkImageLandscape(), "https://cdn.example.com/l.jpg");
    EXPECT_EQ(first.getLinkImagePortrait(), "https://cdn.example.com/p.png");
    // The .jpg ending shows that the landscape picture was used for the name.
    EXPECT_EQ(first.getFileName(), "com.maker.other_banner.jpg");
}

// Code that shows the current banner may go on using it while the list is rebuilt to nothing. The
// list becomes empty in all three cases, yet the manager returns the same object as before; only a
// later list with a banner to keep replaces it.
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
        // Compares the pointers, so a new banner with equal contents would not pass.
        EXPECT_EQ(manager()->getCurrentBanner(), current) << what;
        EXPECT_EQ(current->getName(), "com.maker.other") << what;
    }

    writeCached(VELDO_AdvManager::kBannerListFile, bannerList({{"com.maker.next", "market://n", 0, 0, true}}));
    manager()->loadBannerList();
    EXPECT_EQ(manager()->getCurrentBanner()->getName(), "com.maker.next");
}

// The window argument picks the picture, and its extension is appended to the name and "_banner".
// Only the chosen picture matters: the fourth row has no portrait address and still gets
// "N_banner.jpg". An address without an extension, an empty name or a name containing a path gives
// an empty file name.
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
        // The window is passed explicitly, so the rows do not depend on the size of a real one.
        const VELDO_Banner banner(1, row.name, row.landscape, row.portrait, "market://x", "", "", 0, 0, 0, row.window);
        EXPECT_EQ(banner.getFileName(), row.expected) << row.name << " " << row.landscape << " " << row.portrait;
    }
}

// A null text is stored as the word "null", the same word that makes the list loaders drop an
// entry when it stands as its link. A banner made of nulls has no picture extension and so no file
// name. The exclusive value 2 reads as true, so any check for exactly 1 would break this.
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

// ---- Configuration ----

namespace keys = VELDO_SettingsKeys;

// Replies go straight into the completion handler, without a network, so a test can read the
// settings and the bridge's calls as soon as reply() returns.
class VELDO_AdvManagerConfig : public test::RemoteContentTest {
protected:
    // Hands a configuration reply to the handler as the HTTP client would.
    void reply(const std::string& body, const char* tag = "getConfig", bool succeeded = true) {
        engine::HttpRequest request;
        request.tag = tag;
        engine::HttpResponse response(request);
        response.setResponseCode(succeeded ? 200 : 500);
        response.setResponseData(body);
        // A failed reply still carries its body, so a handler that parsed the text without asking
        // whether the request succeeded would be caught.
        if (!succeeded) response.fail(engine::HttpFailure::Status, "500");
        // Request and response are locals and live only for the duration of this call.
        manager()->onHttpRequestConfigCompleted(nullptr, &response);
    }
    static std::string config(const std::string& elements) {
        return "<?xml version=\"1.0\"?><listConfigRoot>" + elements + "</listConfigRoot>";
    }
};

// The roll is draw % 99 + 1, so it runs from 1 to 99, and the service is on when the roll is below
// the percentage. That makes 100 enable everyone and 1 nobody. A draw of 28 gives roll 29, which
// is below 50; a draw of 49 gives roll 50, which is not. The percentage is clamped to 0 to 100 and
// stored, and an unchanged percentage keeps the earlier decision although a draw is still used up.
TEST_F(VELDO_AdvManagerConfig, SamplingDrawsOnceAndDecidesOnlyWhenThePercentageChanges) {
    struct Row {
        const char* what;
        const char* element;   // nullptr: missing
        int storedPercent;     // -1: never sampled
        bool storedEnabled;
        std::uint32_t draw;    // roll = draw % 99 + 1
        bool enabled;
        int percent;
        int draws;
    };
    const std::vector<Row> rows = {
        {"roll below", "50", -1, false, 28, true, 50, 1},          // roll 29 < 50
        {"roll equal", "50", -1, true, 49, false, 50, 1},          // roll 50 is not below 50
        {"same percentage keeps", "50", 50, false, 0, false, 50, 1},  // roll 1 drawn but unused
        {"same 100 keeps off", "100", 100, false, 0, false, 100, 1},
        {"above 100 is 100", "150", 20, false, 98, true, 100, 1},  // roll 99 < 100
        {"below 0 is 0", "-5", 20, true, 0, false, 0, 1},           // roll 1 is not below 0
        {"1 enables nobody", "1", -1, true, 0, false, 1, 1},
        {"not a number is 0", "abc", -1, true, 0, false, 0, 1},
        {"empty text ignored", "", 30, true, 0, true, 30, 0},
        {"missing ignored", nullptr, 30, true, 0, true, 30, 0},
        {"draw wraps", "50", -1, false, 99u * 1000u + 10u, true, 50, 1}, // roll 11
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        settings().setIntegerForKey(keys::TRACK_VOLUME_AMPLITUDE, row.storedPercent);
        settings().setBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, row.storedEnabled);
        // A manager takes the stored switch when it is created, so the shared one has to be given
        // the row's starting state as well as the settings.
        manager()->setConfigTrackAmplitudeEnabled(row.storedEnabled);
        scriptDraws({row.draw});
        const int before = draws();
        // A null element leaves the element out altogether, while an empty text writes it with
        // nothing inside; both must leave the sampling alone.
        const std::string element = row.element
                                        ? std::string("<configTrackVolumeAmplitude>") + row.element +
                                              "</configTrackVolumeAmplitude>"
                                        : std::string();
        reply(config(element));
        EXPECT_EQ(manager()->getConfigTrackAmplitudeEnabled(), row.enabled);
        // The default is true, so a row expecting "off" passes only if false was really stored.
        EXPECT_EQ(settings().getBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, true), row.enabled);
        EXPECT_EQ(settings().getIntegerForKey(keys::TRACK_VOLUME_AMPLITUDE, -1), row.percent);
        // Compares the difference, because the fixture's draw counter runs on over all rows.
        EXPECT_EQ(draws() - before, row.draws);
    }
}

// The draws go to Amplitude first and Firebase second, although the reply lists them the other way
// round: 10 gives roll 11, below 50 and on; 80 gives roll 81, off. Swapping the order of sampling
// would swap the two results.
TEST_F(VELDO_AdvManagerConfig, BothServicesSampleInOrderAndANewManagerKeepsTheResult) {
    scriptDraws({10, 80}); // rolls 11 and 81
    reply(config("<configTrackVolumeFirebase>50</configTrackVolumeFirebase>"
                 "<configTrackVolumeAmplitude>50</configTrackVolumeAmplitude>"));
    EXPECT_TRUE(manager()->getConfigTrackAmplitudeEnabled());
    EXPECT_FALSE(manager()->getConfigTrackFirebaseEnabled());
    EXPECT_EQ(draws(), 2);

    // A second launch reads the switches from the stored settings.
    settings().flush();
    // Flushing and then reloading makes the new manager read what was saved, not what was only
    // held in memory.
    settings().reload();
    // Deriving a local type gives the test a second manager beside the shared one.
    struct FreshManager : VELDO_AdvManager {};
    const FreshManager fresh;
    EXPECT_TRUE(fresh.getConfigTrackAmplitudeEnabled());
    EXPECT_FALSE(fresh.getConfigTrackFirebaseEnabled());
    // The code and value of the gate are not restored from the settings: a new manager starts with
    // 0 and 5.
    EXPECT_EQ(fresh.getConfigCode(), 0);
    EXPECT_EQ(fresh.getConfigValue(), 5);

    // Put the shared manager's second switch back on for the tests after this one.
    settings().setIntegerForKey(keys::TRACK_VOLUME_FIREBASE, -1);
    // The fixture's SetUp switches only Amplitude back on, so Firebase is repaired here. Draw 98
    // gives the highest roll, 99, which is still below 100.
    scriptDraws({98});
    reply(config("<configTrackVolumeFirebase>100</configTrackVolumeFirebase>"));
    EXPECT_TRUE(manager()->getConfigTrackFirebaseEnabled());
}

// Two rules meet here. For most elements a missing or empty one keeps the previous value, and a
// switch is on for any number other than 0, as the 2 for trackOnlyPaidUsers shows. The banner
// range is different: 181 alone leaves banners enabled, and every other case tried, a missing
// element included, disables them.
TEST_F(VELDO_AdvManagerConfig, AppliesTheMembersSwitchesAndBannerRange) {
    reply(config("<configCode>4321</configCode><configValue>7</configValue>"
                 "<enableCustomAmplitudeId>1</enableCustomAmplitudeId><trackOnlyPaidUsers>2</trackOnlyPaidUsers>"
                 "<trackOnlyCampaignUsers>0</trackOnlyCampaignUsers><configOrvendiVyraUI>1</configOrvendiVyraUI>"
                 "<unknownElement>9</unknownElement>"));
    EXPECT_EQ(manager()->getConfigCode(), 4321);
    EXPECT_EQ(manager()->getConfigValue(), 7);
    // Each switch is read with the opposite of the expected value as its default, so a setting
    // that was never written fails the check.
    EXPECT_TRUE(settings().getBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, false));
    EXPECT_TRUE(settings().getBoolForKey(keys::TRACK_ONLY_PAID, false));
    EXPECT_FALSE(settings().getBoolForKey(keys::TRACK_ONLY_CAMPAIGN, true));
    EXPECT_TRUE(settings().getBoolForKey(keys::ORVENDI_VYRA_UI_ENABLED, false));

    // Missing elements keep what the last reply set.
    reply(config("<configValue></configValue>"));
    EXPECT_EQ(manager()->getConfigCode(), 4321);
    EXPECT_EQ(manager()->getConfigValue(), 7);
    EXPECT_TRUE(settings().getBoolForKey(keys::ORVENDI_VYRA_UI_ENABLED, false));

    const std::vector<std::pair<std::string, bool>> ranges = {
        {"<configRange>181</configRange>", false}, {"<configRange>180</configRange>", true},
        {"<configRange>182</configRange>", true},  {"<configRange></configRange>", true},
        {"", true},
    };
    for (const auto& [element, disabled] : ranges) {
        // Starts from the opposite value, so the expected one can only come from this reply.
        settings().setBoolForKey(keys::BANNER_DISABLED, !disabled);
        reply(config(element));
        EXPECT_EQ(settings().getBoolForKey(keys::BANNER_DISABLED, false), disabled) << element;
    }
}

// A reset moves the current id to the previous one, clears the current one and stores the new
// generation. It happens only when the reply's generation is above the stored one and custom ids
// are on. With generation 2 stored and 3 received, "user-1" becomes the previous id. With custom
// ids off the stored generation also stays at 2, so the newer generation has not been used up.
TEST_F(VELDO_AdvManagerConfig, ResetsTheAnalyticsIdOnlyForANewerGenerationWithCustomIds) {
    struct Row {
        const char* what;
        bool customIds;
        int storedGeneration;
        const char* userId;
        int generation;
        std::string expectedUser;
        std::string expectedPrevious;
        int expectedGeneration;
    };
    const std::vector<Row> rows = {
        {"same generation", true, 3, "user-1", 3, "user-1", "", 3},
        {"newer generation", true, 2, "user-1", 3, "", "user-1", 3},
        {"newer, no id yet", true, 2, "", 3, "", "", 3},
        {"custom ids off", false, 2, "user-1", 3, "user-1", "", 2},
    };
    VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The encrypted values carry over from row to row, so all three are written again before
        // each reply.
        secure->setEncryptedIntegerForKey(keys::RESET_AMPLITUDE_ID, row.storedGeneration);
        secure->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE, row.userId);
        secure->setEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID, "");
        // The switch and the generation travel in one reply, and the switch already counts for
        // that reply: the last row turns off what the rows before it had turned on.
        reply(config(std::string("<enableCustomAmplitudeId>") + (row.customIds ? "1" : "0") +
                     "</enableCustomAmplitudeId><configResetAmplitudeID>" + std::to_string(row.generation) +
                     "</configResetAmplitudeID>"));
        EXPECT_EQ(secure->getEncryptedStringForKey(keys::USER_ID_AMPLITUDE), row.expectedUser);
        EXPECT_EQ(secure->getEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID), row.expectedPrevious);
        EXPECT_EQ(secure->getEncryptedIntegerForKey(keys::RESET_AMPLITUDE_ID, -1), row.expectedGeneration);
    }
}

// A script name is appended to the stored address, so the address must end its host part with a
// slash. Text before "@" is user information, not the host, and an address with an empty host has
// nowhere to point. The scheme is compared without regard to case, while the accepted address is
// stored exactly as it was sent.
TEST_F(VELDO_AdvManagerConfig, TakesOnlyHttpsScriptAddressesWhoseHostCannotChange) {
    const std::string kept = "https://scripts.example.com/id/";
    // The rejected rows all compare with this one stored value, so the row that replaces it has to
    // stay last.
    settings().setStringForKey(keys::DOMAIN_SCRIPT, kept);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"<domainScript></domainScript>", kept},
        {"", kept},
        {"<domainScript>http://scripts.example.com/</domainScript>", kept},
        {"<domainScript>ftp://scripts.example.com/</domainScript>", kept},
        {"<domainScript>https://scripts.example.com</domainScript>", kept}, // + script name = another host
        {"<domainScript>https://user@evil.example.com/</domainScript>", kept},
        {"<domainScript>https:///path/</domainScript>", kept},
        {"<domainScript>HTTPS://new.example.com/v2/</domainScript>", "HTTPS://new.example.com/v2/"},
    };
    for (const auto& [element, expected] : rows) {
        test::LogCapture log;
        reply(config(element));
        EXPECT_EQ(settings().getStringForKey(keys::DOMAIN_SCRIPT), expected) << element;
    }
}

// A reply is applied whole or not at all. The truncated one loses its last 10 characters and ends
// in "</listC": both values inside it are complete, so a handler that applied elements while
// reading would wrongly take them.
TEST_F(VELDO_AdvManagerConfig, AFailedOrMalformedReplyChangesNothingAndStartsNothing) {
    const std::string good = config("<configCode>99</configCode><configRange>181</configRange>");
    const std::vector<std::pair<const char*, std::function<void()>>> replies = {
        {"failed", [&] { reply(good, "getConfig", false); }},
        {"other tag", [&] { reply(good, "getAdv"); }},
        {"truncated", [&] { reply(good.substr(0, good.size() - 10)); }},
        {"not xml", [&] { reply("<html><body>Service unavailable"); }},
        {"other root", [&] { reply("<listAdvRoot><configCode>99</configCode></listAdvRoot>"); }},
        {"empty", [&] { reply(""); }},
    };
    for (const auto& [what, send] : replies) {
        test::LogCapture log;
        send();
        // The manager may still hold a code from an earlier test, so the check is only that 99 has
        // not arrived.
        EXPECT_NE(manager()->getConfigCode(), 99) << what;
        // The fixture empties the settings store, so an empty text means the key was not written
        // at all.
        EXPECT_EQ(settings().getStringForKey(keys::BANNER_DISABLED), "") << what;
        EXPECT_TRUE(bridge().getCalls().empty()) << what;
    }
    reply(good);
    EXPECT_EQ(manager()->getConfigCode(), 99);
    // The good reply comes last and proves that the checks above could have failed: it sets the
    // code and starts tracking and attribution, in exactly this order.
    EXPECT_EQ(bridge().getCalls(), (std::vector<std::string>{"initTrackingFirebase", "initTrackingAmplitude",
                                                             "sendPendingAttributionData", "requestAttributionData"}));
}

// Offline too: the spreadsheet cached by an earlier run gives the app descriptions at once.
TEST_F(VELDO_AdvManagerConfig, LoadingTheConfigurationRebuildsTheDescriptionsFromTheCachedSpreadsheet) {
    bridge().setConnectionStatus(0);
    // The sheet's first row names the columns, a key and a language; each later row is one text.
    writeWritable(VELDO_AdvManager::kSpreadsheetFile,
                  test::makeOdsContent({{"App Descriptions", {{"key", "en"}, {"app_cached", "From the cache"}}}}));
    manager()->loadVELDO_Config();
    // Read directly after the call, with no wait for a worker, so the descriptions must be rebuilt
    // before loadVELDO_Config returns.
    EXPECT_EQ(VELDO_LocalizedStringOnline("app_cached"), "From the cache");
}

// ---- Change detection ----

TEST_F(VELDO_AdvManagerConfig, ListVersionsKeepSixtyFourBitsInTheIntegerSetting) {
    // 2147483647 is the largest value a 32-bit integer holds, so up to there the version can also
    // be read through the plain integer setting.
    const std::vector<std::pair<int64_t, int>> rows = {{0, 0}, {7, 7}, {2147483647, 2147483647}};
    for (const auto& [version, asInteger] : rows) {
        VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE, version);
        EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE), version);
        EXPECT_EQ(settings().getIntegerForKey(keys::DATACHECK_FILE_STORE, -1), asInteger);
    }
    // This version is far above the 32-bit range and would come back changed if it passed through
    // an int.
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE_VYRA, 20240115123000);
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 20240115123000);
    // The catalogue panels mark a list incomplete through the integer setting.
    settings().setIntegerForKey(keys::DATACHECK_FILE_STORE_VYRA, 0);
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 0);
    settings().setStringForKey(keys::DATACHECK_FILE_STORE_VYRA, "12x");
    // A text that is not wholly a number counts as version 0; the leading 12 is not taken.
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 0);
}

// The stored version 12 equals the one in the damaged file. If it stayed, a reply with version 12
// would look unchanged and the damaged file would be kept, so loading sets it to 0.
TEST_F(VELDO_AdvManagerConfig, ACorruptCachedListIsReplacedByTheNextReply) {
    for (const auto& [file, key] : {std::pair{VELDO_AdvManager::kBannerListFile, keys::DATACHECK_FILE_BANNER},
                                    std::pair{VELDO_AdvManager::kAdvListFile, keys::DATACHECK_FILE_ADV}}) {
        VELDO_AdvManager::setListVersion(key, 12);
        writeWritable(file, "<listBannerRoot><check>12</check><arrayBanner><bannerItem>");
        test::LogCapture log;
        if (std::string(file) == VELDO_AdvManager::kBannerListFile) {
            manager()->loadBannerList();
        } else {
            manager()->loadAdvList();
        }
        EXPECT_EQ(VELDO_AdvManager::getListVersion(key), 0) << file;
    }
}

// ---- Completeness checks and the rotating promotion picture ----

class VELDO_AdvManagerPictures : public test::RemoteContentTest {
protected:
    // Caches three promotion entries whose pictures do not exist yet; each test decides which ones
    // to write. The stored version 7 is the check number that advList puts into the file.
    void SetUp() override {
        RemoteContentTest::SetUp();
        writeWritable(VELDO_AdvManager::kAdvListFile,
                      advList({{"com.maker.a", "https://c/a.png", "market://a", ""},
                               {"com.maker.b", "https://c/b.jpg", "market://b", ""},
                               {"com.maker.c", "https://c/c.png", "market://c", ""}}));
        manager()->loadAdvList();
        ASSERT_EQ(manager()->getListAdv().size(), 3u);
        VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_ADV, 7);
    }
    // The pictures are 2, 3 and 4 pixels wide, so the width alone tells which entry was shown.
    void writeAll() {
        writePicture(saved(List::promotion, "com.maker.a.png"), 2, 2);
        writePicture(saved(List::promotion, "com.maker.b.jpg"), 3, 3);
        writePicture(saved(List::promotion, "com.maker.c.png"), 4, 4);
    }
    // Asking for the picture also moves the rotation on, unless the list is loading or incomplete,
    // so each call counts as one showing.
    static int shownWidth() { return manager()->loadCurrentAdvPicture()->getWidth(); }
};

// The stored position is wrapped when it is read, not when it is written. The third showing stores
// 3; the fourth reads 3 % 3 = 0, shows the first entry again and stores 1.
TEST_F(VELDO_AdvManagerPictures, RotatesThroughTheEntriesAndRemembersTheLink) {
    writeAll();
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) widths.push_back(shownWidth());
    EXPECT_EQ(widths, (std::vector<int>{2, 3, 4, 2}));
    EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), 1);
    EXPECT_EQ(settings().getStringForKey(keys::LINK_CURRENT_ADV), "market://a");
    // The first showing checked that all pictures exist, and this flag remembers the answer.
    EXPECT_TRUE(settings().getBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false));

    // A position beyond the list wraps around.
    settings().setIntegerForKey(keys::POS_NEXT_ADV, 5);
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), 3);
}

TEST_F(VELDO_AdvManagerPictures, ShowsThePlaceholderWhileLoadingOrIncomplete) {
    const int placeholder = [] {
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(VELDO_AdvManager::kPlaceholderImage));
        return image.getWidth();
    }();
    // The placeholder has to be wider than the widest test picture, or the widths could not tell
    // them apart.
    ASSERT_GT(placeholder, 4);
    writeAll();

    manager()->setIsLoadingAdvData(true);
    EXPECT_EQ(shownWidth(), placeholder);
    // Still unset: a showing during loading must not use up a turn of the rotation.
    EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), -1);
    manager()->setIsLoadingAdvData(false);

    // A picture missing while the list is not yet known complete: version reset, placeholder.
    engine::FileUtils::getInstance().removeFile(writablePath() + saved(List::promotion, "com.maker.b.jpg"));
    EXPECT_FALSE(manager()->checkAdvImagesAndSetUDEF());
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
    EXPECT_EQ(shownWidth(), placeholder);

    // Once known complete, no picture is tested; one that does not load gives the placeholder and
    // resets the version.
    writePicture(saved(List::promotion, "com.maker.b.jpg"), 3, 3);
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_ADV, 7);
    // This first success sets the remembered flag, and the steps below depend on it.
    EXPECT_TRUE(manager()->checkAdvImagesAndSetUDEF());
    writeWritable(saved(List::promotion, "com.maker.a.png"), "not a picture");
    engine::FileUtils::getInstance().removeFile(writablePath() + saved(List::promotion, "com.maker.c.png"));
    // One picture is now unreadable and another is gone, yet the answer stays true because it
    // comes from the flag.
    EXPECT_TRUE(manager()->checkAdvImagesAndSetUDEF());
    test::LogCapture log;
    EXPECT_EQ(shownWidth(), placeholder);
    // Version 0 makes the stored list count as out of date, which is how a damaged picture gets to
    // be fetched again.
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
    // The entry that failed to load still used its turn, so the next showing moves on to the
    // second entry instead of meeting the same damaged file.
    EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), 1);

    // No list at all: version reset as well.
    manager()->setListAdv({});
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_ADV, 7);
    EXPECT_FALSE(manager()->checkAdvImagesAndSetUDEF());
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
}

// A cached picture whose header claims 16384 x 4096 is refused before decoding: placeholder shown.
TEST_F(VELDO_AdvManagerPictures, ACachedPictureAboveThePixelLimitShowsThePlaceholder) {
    writeAll();
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_ADV, 7);
    const auto png =
        engine::FileUtils::getInstance().getDataFromFile(writablePath() + saved(List::promotion, "com.maker.a.png"));
    // 16384 x 4096 is 67,108,864 pixels, or 256 MiB at four bytes each, from a file of a few
    // bytes. The size therefore has to be judged from the header, before memory is reserved.
    const auto bomb = test::pngClaimingSize(png, 16384, 4096);
    // Built from iterators because PNG data contains zero bytes, which would end a C string early.
    writeWritable(saved(List::promotion, "com.maker.a.png"), std::string(bomb.begin(), bomb.end()));
    test::LogCapture log;
    EXPECT_GT(shownWidth(), 4); // the placeholder, not the 2-pixel picture nor the claimed one
    EXPECT_TRUE(log.contains("16384 x 4096 pixels is above the limit"));
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
}

// Catalogue pictures are saved under the last part of their address without the query, so
// "icons/app1.png?v=2" becomes "app1.png"; the app's name plays no part, unlike for promotions.
// Each failed check made with a stored version resets it to 0, which is why the version is set
// again before the next check. Otherwise that check would fail for want of a version and prove
// nothing about the pictures.
TEST_F(VELDO_AdvManagerPictures, CatalogueChecksNameFilesByTheLastPathPartAndSkipAppsWithoutPicture) {
    const std::string classic =
        "<listStoreDataRoot><check>3</check><arrayBanners><bannerItem><id>1</id><name>com.maker.a</name>"
        "<img>https://c/banners/top.png</img><link_Android>market://a</link_Android></bannerItem></arrayBanners>"
        "<arraySections><sectionItem><id>1</id><sectionTitle>S</sectionTitle><section_Icons><iconItem><id>2</id>"
        "<name>com.maker.b</name><img>https://c/icons/app1.png?v=2</img><link_Android>market://b</link_Android>"
        "</iconItem></section_Icons></sectionItem></arraySections></listStoreDataRoot>";
    const std::string noBanner =
        "<listStoreDataRoot><check>3</check><arraySections><sectionItem><id>1</id><section_Icons><iconItem>"
        "<id>2</id><name>com.maker.b</name><img>https://c/icons/app1.png</img><link_Android>market://b"
        "</link_Android></iconItem></section_Icons></sectionItem></arraySections></listStoreDataRoot>";
    const std::string storeFile = VELDO_AdvManager::storeListFileName();
    // The catalogue's file name includes the language, so the test relies on running in English.
    ASSERT_EQ(storeFile, "list_store_en.xml");

    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF()) << "no version yet";
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE, 3);
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF()) << "no cached catalogue";
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE), 0);

    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE, 3);
    writeWritable(storeFile, classic);
    // Only the banner's picture is written, which leaves the icon as the one missing part.
    writePicture(saved(List::catalogue, "top.png"));
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF()) << "icon missing";
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE), 0);
    // The same name flat or in another list's folder is not the catalogue's picture.
    writePicture("app1.png");
    // The lists keep their pictures in separate folders, so equal names in two lists cannot stand
    // for each other.
    writePicture(saved(List::promotion, "app1.png"));
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE, 3);
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF()) << "icon in the wrong place";
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE, 3);
    writePicture(saved(List::catalogue, "app1.png"));
    EXPECT_TRUE(manager()->checkStoreImagesAndSetUDEF());
    EXPECT_TRUE(settings().getBoolForKey(keys::STORE_IMAGES_DOWNLOADED, false));

    // Cleared so that the success just recorded cannot answer for the next catalogue.
    settings().setBoolForKey(keys::STORE_IMAGES_DOWNLOADED, false);
    writeWritable(storeFile, noBanner);
    // The icon's picture is still there, so the missing banner alone makes this catalogue
    // incomplete.
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF()) << "no catalogue banner";
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE), 0);

    // The app catalogue: an app whose section has no picture of its type has nothing to wait for.
    const std::string vyra = R"({"checkDate":"5","sections":[{"title":"T","type":"roundIcon","assets":[
        {"appName":"com.maker.a","index":0},{"appName":"com.maker.b","index":0}]}],
        "list":[{"appName":"com.maker.a","linkAndroid":"market://a","assets":[
                  {"assetType":"roundIcon","assetIndex":0,"assetPath":"https://c/vyra/a_round.png"}]},
                {"appName":"com.maker.b","linkAndroid":"market://b","assets":[
                  {"assetType":"bannerLandscape","assetIndex":0,"assetPath":"https://c/vyra/b_land.png"}]}]})";
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE_VYRA, 5);
    writeWritable(VELDO_AdvManager::storeVyraListFileName(), vyra);
    EXPECT_FALSE(manager()->checkStoreVyraImagesAndSetUDEF());
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 0);
    VELDO_AdvManager::setListVersion(keys::DATACHECK_FILE_STORE_VYRA, 5);
    // The section asks for round icons. com.maker.a has one, a_round.png, while com.maker.b offers
    // only a landscape banner. That one file therefore completes the list, and b_land.png is never
    // written.
    writePicture(saved(List::appCatalogue, "a_round.png"));
    EXPECT_TRUE(manager()->checkStoreVyraImagesAndSetUDEF());
    EXPECT_TRUE(settings().getBoolForKey(keys::STORE_VYRA_IMAGES_DOWNLOADED, false));

    manager()->setIsLoadingStoreVyraData(true);
    // This catalogue was complete a moment ago, so the loading flag alone turns the answer to
    // false.
    EXPECT_FALSE(manager()->checkStoreVyraImagesAndSetUDEF());
    manager()->setIsLoadingStoreData(true);
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF());
}

// A banner download needs a current banner, a picture that is not yet saved, and a connection. The
// connection is on for the first two calls, so the absent banner and then the saved picture are
// what stop them; for the third the picture is removed and the connection switched off.
TEST_F(VELDO_AdvManagerPictures, StartUpdateBannerDoesNothingWithoutABannerItsPictureMissingOrAConnection) {
    bridge().setConnectionStatus(1);
    manager()->startUpdateBanner();
    EXPECT_FALSE(manager()->getBannerImageThread().isRunning());

    writeWritable(VELDO_AdvManager::kBannerListFile, bannerList({{"com.maker.other", "market://o", 0, 0, true}}));
    manager()->loadBannerList();
    // The window is wider than high, so the name follows the landscape picture and ends in .jpg.
    writePicture(saved(List::banner, "com.maker.other_banner.jpg"));
    manager()->startUpdateBanner();
    // Counts running workers of any kind, so a download started on some other thread would show up
    // too.
    EXPECT_EQ(VELDO_WorkerThread::runningCount(), 0);

    engine::FileUtils::getInstance().removeFile(writablePath() + saved(List::banner, "com.maker.other_banner.jpg"));
    bridge().setConnectionStatus(0);
    manager()->startUpdateBanner();
    EXPECT_EQ(VELDO_WorkerThread::runningCount(), 0);
}

// Needs only a host with a window whose size can be changed, so it adds nothing to the base
// fixture.
class VELDO_BannerWindow : public test::HostFixture {};

// A square window is the boundary case: 800 x 800 counts as portrait.
TEST_F(VELDO_BannerWindow, AWindowAtMostAsWideAsHighIsPortrait) {
    const std::vector<std::pair<engine::Size, bool>> rows = {
        {{1920, 1080}, false}, {{1080, 1920}, true}, {{800, 800}, true}};
    for (const auto& [size, portrait] : rows) {
        host().setWindowSize(size.width, size.height);
        EXPECT_EQ(VELDO_Banner::isWindowPortrait(), portrait) << size.width << "x" << size.height;
        // Without a window argument the banner goes by the host's current size, so the size must
        // be set before the banner is made.
        const VELDO_Banner banner(1, "N", "https://c/l.jpg", "https://c/p.png", "market://x", "", "", 0, 0, 0);
        EXPECT_EQ(banner.getFileName(), portrait ? "N_banner.png" : "N_banner.jpg");
    }
}

} // namespace
