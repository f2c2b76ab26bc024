/*
 * Runs the application's launch, its background and foreground changes and its scene building in a
 * test host, and checks what they leave behind: files, stored keys, flush counts, the scene and
 * the music. What a launch does depends on what is already on disk or in the store, so the tests
 * prepare that state first. The bookkeeping table calls its step directly with a given minute,
 * which lets one test go through many starting states.
 */
#include "AppFixture.h"

#include "GameManager.h"
#include "VELDO_Splash.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_UserDefault.h"

#include "AudioEngine.h"
#include "Clock.h"
#include "FileUtils.h"
#include "NotificationCenter.h"
#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// The expected deadlines are this value plus an offset in minutes, for example 1440 for one day.
constexpr int kNow = 29000000;   // minutes since the epoch

class AppDelegateTest : public test::AppFixture {
protected:
    // Both checks are needed so that music which is paused, but still has its id, reads as not
    // playing.
    static bool musicPlaying() {
        const int id = VELDO_AudioEngine::sharedInstance()->getMusicId();
        return engine::AudioEngine::shared().isPlaying(id) && !engine::AudioEngine::shared().isPaused(id);
    }
    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
};

// Start-up clears what writes killed half-way in an earlier run left, and keeps the files themselves.
TEST_F(AppDelegateTest, LaunchRemovesStaleTemporaryFilesAndKeepsTheRest) {
    const std::string directory = engine::FileUtils::getInstance().getWritablePath();
    // This name has number fields after ".tmp.", while photo.tmp.png contains the same marker and
    // must survive. A clean-up that searched for ".tmp." alone would delete a real picture.
    const std::string stale = "list_adv.xml.tmp.2147483646.140213.0";
    for (const std::string& name : {stale, std::string("list_adv.xml"), std::string("photo.tmp.png")}) {
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile("bytes", directory + name));
    }
    ASSERT_TRUE(host().launch(std::make_unique<AppDelegate>()));
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(directory + stale));
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(directory + "list_adv.xml"));
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(directory + "photo.tmp.png"));
}

// An updated device: the launch moves the promotion picture an older version saved flat into the
// promotion list's folder, and clears a picture folder of what killed writes left.
TEST_F(AppDelegateTest, LaunchMovesFlatPicturesIntoTheirListsFolderAndClearsTheFolders) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string directory = files.getWritablePath();
    // The item's name, com.maker.a, plus ".png" is the name of the flat picture below. That ties
    // the file to this list, whereas the picture's address ends in a.png.
    ASSERT_TRUE(files.writeStringToFile("<listAdvRoot><check>3</check><arrayAdv><advItem><id>1</id>"
                                        "<name>com.maker.a</name><img>https://c/a.png</img>"
                                        "<link_Android>market://a</link_Android></advItem></arrayAdv></listAdvRoot>",
                                        directory + "list_adv.xml"));
    ASSERT_TRUE(files.writeStringToFile("picture", directory + "com.maker.a.png"));
    ASSERT_TRUE(files.createDirectory(directory + "pictures_store/"));
    const std::string stale = directory + "pictures_store/top.png.tmp.2147483646.1.2";
    ASSERT_TRUE(files.writeStringToFile("part", stale));
    ASSERT_TRUE(host().launch(std::make_unique<AppDelegate>()));
    EXPECT_FALSE(files.isFileExist(directory + "com.maker.a.png"));
    // Comparing the content shows that the saved picture itself was moved, not replaced by a new
    // or empty file.
    EXPECT_EQ(files.getStringFromFile(directory + "pictures_adv/com.maker.a.png"), "picture");
    EXPECT_FALSE(files.isFileExist(stale));
}

// The launch's bookkeeping by what the store held: which keys are written, with what, and how many
// flushes. The uniform draw 0xFFFFFFFF gives 0xFFFFFFFF mod 13 = 8 extra hours on the rate button.
TEST_F(AppDelegateTest, LaunchBookkeepingTable) {
    struct Row {
        const char* name;
        // An empty optional leaves the key out of the store, which is a different case from
        // storing an empty text or false.
        std::optional<std::string> lastVersion;   // none: absent
        std::optional<bool> firstRun;
        std::optional<std::string> campaign;
        bool versionKeys;
        bool firstRunKeys;
        int flushes;
        std::string campaignAfter;
    };
    // The version keys are written when the stored version is not 1.0, the first-run keys when the
    // flag is absent. Each group costs one flush, so a fresh store gives 2, an update 1 and a
    // repeated launch 0. The -10 row shows that the campaign is compared as a whole, not by how it
    // begins.
    const Row rows[] = {
        {"fresh", std::nullopt, std::nullopt, std::nullopt, true, true, 2, ""},
        {"update", "0.9", false, std::nullopt, true, false, 1, ""},
        {"same version", "1.0", false, std::nullopt, false, false, 0, ""},
        {"campaign -1", std::nullopt, std::nullopt, "-1", true, true, 2, ""},
        {"campaign -10", std::nullopt, std::nullopt, "-10", true, true, 2, "-10"},
        {"campaign empty", std::nullopt, std::nullopt, "", true, true, 2, ""},
        {"campaign -1 after the first run", "1.0", false, "-1", false, false, 0, "-1"},
    };
    engine::Random::setUniform32Function([] { return 0xFFFFFFFFu; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store().reset();
        // Removing the file between two resets leaves a row without values from the one before, in
        // memory or on disk. The flush count must start from zero too, because it is compared as
        // an absolute number below.
        std::remove(store().getFilePath().c_str());
        store().reset();
        if (row.lastVersion) store().setStringForKey("LAST_VERSION_INSTALLED", *row.lastVersion);
        if (row.firstRun) store().setBoolForKey("UDEF_FIRSTRUN", *row.firstRun);
        if (row.campaign) VELDO_UserDefault::sharedUserDefault()->setEncryptedStringForKey("UDEF_CAMPAIGN_ID", *row.campaign);
        // 77 differs from the 8 a version change writes, so an untouched key can be told from a
        // rewritten one.
        store().setIntegerForKey("ACTIONS_GAME_LEFT_TOTAL", 77);

        AppDelegate::writeLaunchBookkeeping(kNow);

        EXPECT_EQ(store().getFlushCount(), row.flushes);
        EXPECT_EQ(store().getStringForKey("LAST_VERSION_INSTALLED", "0.0"), row.versionKeys ? "1.0" : row.lastVersion.value_or("0.0"));
        EXPECT_EQ(store().getIntegerForKey("ACTIONS_GAME_LEFT_TOTAL"), row.versionKeys ? 8 : 77);
        if (row.versionKeys) {
            // The fallback of -5 tells a stored zero from a missing key.
            EXPECT_EQ(store().getIntegerForKey("TIME_LAST_POPUP", -5), 0);
            EXPECT_EQ(store().getIntegerForKey("ID_NEXT_POPUP", -5), 0);
            EXPECT_EQ(store().getIntegerForKey("MINUTES_NEXT_POPUP_VOTE"), kNow + 1440);
            EXPECT_EQ(store().getIntegerForKey("MINUTES_NEXT_POPUP_PROMO"), kNow + 4320);
            EXPECT_EQ(store().getIntegerForKey("ACTIONS_GAME_LEFT_SESSION"), 2);
            // Two days are 2880 minutes and the 8 drawn hours are 480, so the button is due at
            // 29003360.
            EXPECT_EQ(store().getIntegerForKey("MINUTES_NEXT_BTN_VOTE"), kNow + 2880 + 480);
            // With true as the fallback, a key that was never written fails the check.
            EXPECT_FALSE(store().getBoolForKey("ISVOTED", true));
        } else {
            EXPECT_EQ(store().getIntegerForKey("MINUTES_NEXT_POPUP_VOTE", -5), -5);
        }
        EXPECT_FALSE(store().getBoolForKey("UDEF_FIRSTRUN", true)) << "after any launch";
        EXPECT_EQ(store().getDoubleForKey("INSTALL_DATE", -1.0), row.firstRunKeys ? static_cast<double>(kNow) : -1.0);
        EXPECT_EQ(store().getIntegerForKey("TIME_FIRST_SHOW_ADV", -5), row.firstRunKeys ? kNow + 1800 : -5);
        // The condition groups as (campaign given or expected) before the question mark. A row
        // with neither expects the "?" fallback, meaning the launch did not create the key.
        EXPECT_EQ(VELDO_UserDefault::sharedUserDefault()->getEncryptedStringForKey("UDEF_CAMPAIGN_ID", "?"),
                  row.campaign || row.campaignAfter != "" ? row.campaignAfter : "?");
    }
}

// The real launch: GL attributes, the services, the bookkeeping, the splash as first scene, and the
// first-run flag the game manager reports.
TEST_F(AppDelegateTest, LaunchRunsTheSplashAndFlushesTwiceOnAFreshInstall) {
    engine::Clock::setFixedMinutesSinceEpoch(kNow);
    // This has to be read before the launch, which stores the flag as false.
    EXPECT_TRUE(GameManager::sharedInstance()->isFirstRun());
    auto delegate = std::make_unique<AppDelegate>();
    // The host takes ownership of the delegate below, so a plain pointer is kept to read its
    // attributes afterwards.
    AppDelegate* app = delegate.get();
    ASSERT_TRUE(host().launch(std::move(delegate)));
    const AppDelegate::GLContextAttrs& attrs = app->getGLContextAttrs();
    EXPECT_EQ((std::array<int, 7>{attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil,
                                  attrs.multisamplingCount}),
              (std::array<int, 7>{8, 8, 8, 8, 24, 8, 0}));
    EXPECT_EQ(store().getFlushCount(), 2);
    EXPECT_FALSE(GameManager::sharedInstance()->isFirstRun());
    step();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<VELDO_Splash*>(scene->getChildren()[0]), nullptr);
    engine::Clock::reset();
}

// Counts the notices of each kind and keeps the pointer that came with each. The pointers are
// compared but never followed, since the value sent is not a real object.
class LifeCycleCounter : public engine::Ref {
public:
    void onBackground(engine::Ref* object) { objects.push_back(object); ++background; }
    void onForeground(engine::Ref* object) { objects.push_back(object); ++foreground; }
    int background = 0;
    int foreground = 0;
    std::vector<engine::Ref*> objects;
};

// Background twice posts twice and pauses drawing and sounds; the foreground resumes them, reloads
// the remote lists and resets the session's action counter, flushed, every time.
TEST_F(AppDelegateTest, BackgroundAndForegroundNotifyEachTime) {
    ASSERT_TRUE(launchToMainPage());
    engine::RefPtr<LifeCycleCounter> counter(new LifeCycleCounter());
    // Gives up the reference that came from new, leaving the RefPtr as sole owner.
    counter->release();
    auto& center = engine::NotificationCenter::getInstance();
    center.addObserver(counter.get(), &LifeCycleCounter::onBackground, "NOTIFY_EnterBackground");
    center.addObserver(counter.get(), &LifeCycleCounter::onForeground, "NOTIFY_EnterForeground");
    // The launch has already flushed, so the later check counts from here.
    const int flushes = store().getFlushCount();
    ASSERT_TRUE(musicPlaying());

    host().enterBackground();
    host().enterBackground();
    EXPECT_EQ(counter->background, 2);
    EXPECT_FALSE(musicPlaying());
    const std::uint64_t frames = host().getFrameCount();
    const engine::Vec2 kidsAt = page()->getKids()->getPosition();
    step(10);
    // Frames go on being counted in the background, so the unchanged position of the kids shows
    // that the scene stood still, not that the host stopped.
    EXPECT_EQ(host().getFrameCount(), frames + 10);
    EXPECT_EQ(page()->getKids()->getPosition(), kidsAt);

    store().setIntegerForKey("ACTIONS_GAME_LEFT_SESSION", 2);
    host().enterForeground();
    host().enterForeground();
    EXPECT_EQ(counter->foreground, 2);
    EXPECT_EQ(store().getIntegerForKey("ACTIONS_GAME_LEFT_SESSION"), 2);
    // The two foreground calls account for both flushes, so entering the background adds none.
    EXPECT_EQ(store().getFlushCount(), flushes + 2);
    EXPECT_TRUE(musicPlaying());
    for (engine::Ref* object : counter->objects) EXPECT_EQ(object, reinterpret_cast<engine::Ref*>(1));
    // The observer is withdrawn while the counter still exists, as it is destroyed when the test
    // ends.
    center.removeAllObservers(counter.get());
}

// The scene factory's rows.
TEST_F(AppDelegateTest, GameManagerBuildsOneNewMainPagePerCall) {
    runEmptyScene();
    GameManager* manager = GameManager::sharedInstance();
    EXPECT_EQ(manager, GameManager::sharedInstance());
    EXPECT_EQ(manager->getMainScene(), 0);
    // An unknown scene number gives null and leaves the current scene unset.
    EXPECT_EQ(manager->getScene(1, false), nullptr);
    EXPECT_EQ(manager->getCurrentScene(), nullptr);
    engine::Scene* first = manager->getScene(0, false);
    engine::Scene* second = manager->getScene(0, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The current scene follows the latest call, although neither scene has been run.
    EXPECT_EQ(manager->getCurrentScene(), second);
    auto* firstPage = dynamic_cast<MainPage*>(first->getChildren().at(0));
    auto* secondPage = dynamic_cast<MainPage*>(second->getChildren().at(0));
    ASSERT_NE(firstPage, nullptr);
    ASSERT_NE(secondPage, nullptr);
    EXPECT_NE(firstPage, secondPage);
    // The second argument of getScene arrives at the page as its enter-animation setting.
    EXPECT_FALSE(firstPage->getEnablePageLayerAnimationOnEnter());
    EXPECT_TRUE(secondPage->getEnablePageLayerAnimationOnEnter());
    EXPECT_EQ(manager->getSceneByKey(-1), -1);
    EXPECT_EQ(manager->getSceneByKey(0), 0);
    // Key 5 falls back to scene 0, while -1 is handed back unchanged.
    EXPECT_EQ(manager->getSceneByKey(5), 0);
    manager->setModalitaMiniGioco(3);
    manager->setIDMiniGioco(4);
    EXPECT_EQ(manager->getModalitaMiniGioco(), 3);
    EXPECT_EQ(manager->getIDMiniGioco(), 4);
}

} // namespace
