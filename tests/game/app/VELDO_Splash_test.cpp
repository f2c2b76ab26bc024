#include "AppFixture.h"

#include "GameManager.h"
#include "VELDO_Splash.h"

#include "VELDO_AspectBand.h"
#include "VELDO_MessageBox.h"
#include "VELDO_SkeletonNode.h"

#include "FileUtils.h"
#include "PlayedSounds.h"
#include "TextureCache.h"
#include "TransitionScene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class VELDO_SplashTest : public test::AppFixture {
protected:
    [[nodiscard]] static VELDO_Splash* splash() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<VELDO_Splash*>(scene->getChildren()[0]);
    }
    [[nodiscard]] static bool played(const std::vector<std::string>& sounds, const std::string& file) {
        return std::find(sounds.begin(), sounds.end(), file) != sounds.end();
    }
};

// 0.5 s of white, then the logo with its sound; when the logo ends, 1 s more, the theme (unless the
// music is off) and the picture's fade; the main scene through a white fade above SDK 22 only; the
// main page's Back key works after either way in.
TEST_F(VELDO_SplashTest, TimelineBySdkLevelAndMusicSetting) {
    struct Row {
        int sdk;
        bool musicDisabled;
    };
    for (const Row row : {Row{22, false}, Row{23, true}}) {
        SCOPED_TRACE(row.sdk);
        TearDown();
        SetUp();
        host().setAndroidSdkLevel(row.sdk);
        engine::UserDefault::getInstance().setBoolForKey("MUSIC_DISABLED", row.musicDisabled);
        ASSERT_TRUE(host().launch(std::make_unique<AppDelegate>()));
        advance(0.45f);
        ASSERT_NE(splash(), nullptr);
        ASSERT_NE(splash()->getLogo(), nullptr);
        EXPECT_FALSE(splash()->getLogo()->isVisible());
        EXPECT_TRUE(test::takePlayedSounds().empty());
        advance(0.1f);
        EXPECT_TRUE(splash()->getLogo()->isVisible());
        EXPECT_EQ(test::takePlayedSounds(), (std::vector<std::string>{"logoSoundTrack.mp3"}));

        bool sawFade = false;
        ASSERT_TRUE(advanceUntil([&] {
            sawFade = sawFade || dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
            return page() != nullptr && page()->isRunning() &&
                   !dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene());
        }, 6.f));
        EXPECT_EQ(sawFade, row.sdk > 22);
        EXPECT_EQ(played(test::takePlayedSounds(), "maintheme.mp3"), !row.musicDisabled);

        back();
        step();
        ASSERT_NE(page()->getExitBox(), nullptr) << "the Back key reaches the page";
    }
}

// The picture by band, the logo's scale by the shorter side (0.3 in band A), and the picture's
// texture freed on leaving under the name it was loaded with, even after the window changed.
TEST_F(VELDO_SplashTest, PictureAndLogoByBandAndThePictureFreedByItsOwnName) {
    struct Row {
        float width, height;
        const char* file;
        float logoFactor;
    };
    const Row rows[] = {
        {1024, 768, "splash_4_3.jpg", 0.3f},   {1280, 800, "splash_16_10.jpg", 0.4f},
        {1280, 720, "splash_16_9.jpg", 0.4f},  {720, 1280, "splash_16_9.jpg", 0.4f},
        {2340, 1080, "splash_18_9.jpg", 0.4f},
    };
    runEmptyScene();
    for (const Row& row : rows) {
        host().setWindowSize(row.width, row.height);
        engine::RefPtr<VELDO_Splash> made(VELDO_Splash::create());
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(made->getSplashPictureFile(), row.file);
        ASSERT_NE(made->getLogo(), nullptr);
        EXPECT_FLOAT_EQ(made->getLogo()->getScale(), std::min(row.width, row.height) / 532.f * row.logoFactor);
        ASSERT_NE(made->getSplashPicture(), nullptr);
        EXPECT_EQ(made->getSplashPicture()->getOpacity(), 0);
    }
    step();   // the splashes of the table go with the frame's pool
    host().setWindowSize(1280, 720);
    engine::RefPtr<VELDO_Splash> made(VELDO_Splash::create());
    host().setWindowSize(1024, 768);   // an orientation change would do the same
    step();
    auto& cache = engine::TextureCache::getInstance();
    ASSERT_NE(cache.getTextureForKey(engine::FileUtils::getInstance().fullPathForFilename("splash_16_9.jpg")), nullptr);
    made.reset();
    EXPECT_EQ(cache.getTextureForKey(engine::FileUtils::getInstance().fullPathForFilename("splash_16_9.jpg")), nullptr);
}

// Without the pack's art the main page cannot be built: the splash reports it and ends the run
// instead of replacing its scene with nothing.
TEST_F(VELDO_SplashTest, AMainSceneThatCannotBeBuiltIsReportedAndEndsTheRun) {
    host().setSearchPaths({writablePath()});
    ASSERT_TRUE(host().launch(std::make_unique<AppDelegate>()));
    EXPECT_EQ(GameManager::sharedInstance()->getScene(0, false), nullptr);
    EXPECT_EQ(GameManager::sharedInstance()->getCurrentScene(), nullptr);
    advance(1.f);   // no logo, so no animation to wait for
    EXPECT_TRUE(host().hasEnded());
    const auto events = host().bridge().getTrackedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Error", "Splash", "startGame", 0}));
}

} // namespace
