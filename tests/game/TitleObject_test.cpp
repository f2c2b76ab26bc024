#include "TitleObject.h"

#include "GameOwner.h"

#include "Attachment.h"
#include "AudioEngine.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "Random.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;

// Placeholder art timings (seconds): the long writing and its settling, a later entry, the exit.
constexpr float kWriteSeconds = 1.2f;
constexpr float kSettleSeconds = 0.6f;
constexpr float kOutSeconds = 0.5f;
// The kids' art: intro to the choice, choice to readiness, goodbye face plus "intro2_back".
constexpr float kIntroSeconds = 3.f;
constexpr float kChoiceSeconds = 2.5f;
constexpr float kBackToTitleSeconds = 0.8f + 1.f;

/// The sounds played since the last call, without the kids' own.
Sounds soundsPlayed() {
    Sounds files;
    for (const auto& record : engine::AudioEngine::shared().getPlayRecords()) {
        if (record.file.rfind("mainpage_kid_", 0) != 0) files.push_back(record.file);
    }
    engine::AudioEngine::shared().clearPlayRecords();
    return files;
}

/// The name of the attachment the slot shows, or "" when it shows none (or does not exist).
std::string shown(spine::SkeletonAnimation* skeleton, const std::string& slot) {
    const spine::Slot* found = skeleton ? skeleton->findSlot(slot) : nullptr;
    return found && found->getAttachment() ? found->getAttachment()->getName() : std::string();
}

class TitleObjectTest : public test::HostFixture {
protected:
    void TearDown() override {
        engine::Random::reset();
        test::HostFixture::TearDown();
    }
    /// A running scene with the owner at the origin; the title as the page makes it.
    TitleObject* makeTitle(float x = 640.f, float y = 522.f) {
        engine::Scene* scene = runEmptyScene();
        m_owner = test::GameOwner::create();
        scene->addChild(m_owner);
        TitleObject* title = TitleObject::create();
        if (!title) return nullptr;
        title->setPosition(x, y);
        m_owner->addChild(title, 5);
        title->getSkeleton()->setAnimation(title->getTitleTrack(), "prepare_title", false);
        step();
        return title;
    }
    /// The animation on the title track of the title and of its shadow, which must agree.
    static std::string both(TitleObject* title) {
        const std::string own = playing(title->getSkeleton(), title->getTitleTrack());
        EXPECT_EQ(playing(title->getShadow(), 0), own) << "the shadow is out of step";
        return own;
    }

    test::GameOwner* m_owner = nullptr;
};

TEST_F(TitleObjectTest, DeviceLanguageChoosesTheTitleArt) {
    struct Row {
        const char* locale;
        const char* suffix;
    };
    const std::vector<Row> rows = {{"es_ES", "_ITA"}, {"it", "_ITA"}, {"pt_BR", "_PT"},
                                   {"fr", "_ENG"},    {"en", "_ENG"}, {"de", "_ENG"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        host().setLocale(row.locale);
        TitleObject* title = makeTitle();
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->getShadow(), nullptr);
        EXPECT_EQ(title->getLanguageSuffix(), row.suffix);
        EXPECT_EQ(title->getShadow()->getLocalZOrder(), -1);
        EXPECT_FLOAT_EQ(title->getShadow()->getPositionY(), 0.005f * 720.f);
        EXPECT_EQ(both(title), "prepare_title");
        EXPECT_EQ(shown(title->getSkeleton(), std::string("title") + row.suffix), "");

        title->showTitle(nullptr);
        step();
        const std::string suffix = row.suffix;
        EXPECT_EQ(both(title), "title_in" + suffix + "_1_0");
        EXPECT_EQ(shown(title->getSkeleton(), "title" + suffix), "title" + suffix);
        EXPECT_EQ(shown(title->getShadow(), "shadow" + suffix), "shadow" + suffix);
        for (const char* other : {"_ENG", "_ITA", "_PT"}) {
            if (suffix != other) {
                EXPECT_EQ(shown(title->getSkeleton(), std::string("title") + other), "") << other;
            }
        }
        advance(kWriteSeconds + 0.05f);
        EXPECT_EQ(both(title), "title_in" + suffix + "_1_1");
        m_owner->removeFromParent();
        step();
    }
}

// The page's wiring: the kids' selectors show and hide the title; everything comes from taps.
TEST_F(TitleObjectTest, KidsTapsWriteTheTitleOnceThenHideItAndShowItShortOnTheReturn) {
    TitleObject* title = makeTitle();
    ASSERT_NE(title, nullptr);
    MainpageObject* kids = MainpageObject::create();
    ASSERT_NE(kids, nullptr);
    kids->setPosition(640.f, 460.f);
    m_owner->adopt(kids, nullptr);
    kids->setSelectorShowTitle(title, &TitleObject::showTitle);
    kids->setSelectorHideTitle(title, &TitleObject::hideTitle);
    step();
    (void)soundsPlayed();
    const engine::Vec2 boy = test::slotCentre(kids, kids->getSkeleton(), "touch_bimbo");

    kids->startIntro();
    EXPECT_EQ(soundsPlayed(), (Sounds{TitleObject::kWriteSound}));
    EXPECT_FALSE(title->getFirstShow());
    step();
    EXPECT_EQ(both(title), "title_in_ENG_1_0");
    tap(boy.x, boy.y);   // during the intro the kids are busy: the title stays
    advance(kWriteSeconds + kSettleSeconds);
    EXPECT_EQ(both(title), "title_in_ENG_1_1");
    EXPECT_EQ(shown(title->getSkeleton(), "title_ENG"), "title_ENG");
    advance(kIntroSeconds - kWriteSeconds - kSettleSeconds);
    ASSERT_TRUE(kids->getChoiceMode());

    // The shown logo lies over the boy, yet a tap through it still chooses him: it takes no touch.
    title->setPosition(boy);
    step();
    ASSERT_EQ(shown(title->getSkeleton(), "title_ENG"), "title_ENG");
    tap(boy.x, boy.y);
    EXPECT_FALSE(kids->getChoiceMode());
    EXPECT_EQ(both(title), "title_in_ENG_1_1") << "hidden only after a delay";
    advance(MainpageObject::kHideTitleDelaySeconds);
    EXPECT_EQ(both(title), "title_ENG_out");
    advance(kOutSeconds + 0.05f);
    EXPECT_EQ(both(title), "prepare_title");
    EXPECT_EQ(shown(title->getSkeleton(), "title_ENG"), "");
    EXPECT_EQ(shown(title->getShadow(), "shadow_ENG"), "");
    EXPECT_EQ(soundsPlayed(), Sounds{}) << "the exit's sound event carries no file";

    advance(kChoiceSeconds - MainpageObject::kHideTitleDelaySeconds - kOutSeconds);
    ASSERT_TRUE(kids->getCanGoBack());
    kids->goBackToChoice();
    advance(kBackToTitleSeconds + 0.05f);
    EXPECT_EQ(both(title), "title_in_ENG_2_0");
    advance(0.3f);
    EXPECT_EQ(soundsPlayed(), (Sounds{"boing.mp3"})) << "no writing; the art's event once, not the shadow's";
    EXPECT_EQ(shown(title->getSkeleton(), "title_ENG"), "title_ENG");
    title->showTitle(nullptr);   // every later show is the short one
    step();
    EXPECT_EQ(both(title), "title_in_ENG_2_0");
    EXPECT_EQ(soundsPlayed(), Sounds{});
}

// Files set up in a directory searched before (or instead of) the pack.
class TitleObjectArtTest : public TitleObjectTest {
protected:
    void searchFirst(const test::TemporaryDirectory& dir, const std::vector<std::pair<std::string, std::string>>& copies,
                     bool withPack) {
        for (const auto& [from, to] : copies)
            std::filesystem::copy_file(std::string(PIMBORA_PACK_DIR) + "/" + from, dir.path() + "/" + to);
        std::vector<std::string> paths = {dir.path() + "/"};
        if (withPack) paths.emplace_back(std::string(PIMBORA_PACK_DIR) + "/");
        host().setSearchPaths(paths);
    }
    test::TemporaryDirectory m_dir;
    test::TemporaryDirectory m_otherDir;
};

TEST_F(TitleObjectArtTest, MissingTitleGivesNoTitleAndMissingShadowOrAnimationsStillShowAndHide) {
    test::LogCapture log;
    host().setSearchPaths({m_dir.path() + "/"});
    EXPECT_EQ(TitleObject::create(), nullptr);
    EXPECT_GE(log.warnings(), 1);

    // The title alone: no shadow, logged, and it still writes itself in and out.
    searchFirst(m_dir, {{"title.skel", "title.skel"}, {"title.atlas", "title.atlas"}, {"title_atlas.png", "title_atlas.png"}},
                false);
    log.clear();
    TitleObject* title = makeTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getShadow(), nullptr);
    EXPECT_GE(log.warnings(), 1);
    title->showTitle(nullptr);
    step();
    EXPECT_EQ(playing(title->getSkeleton(), 0), "title_in_ENG_1_0");
    title->hideTitle(nullptr);
    advance(kOutSeconds + 0.05f);
    EXPECT_EQ(playing(title->getSkeleton(), 0), "prepare_title");
    m_owner->removeFromParent();
    step();

    // Art without any of the title's animations: every call is logged and nothing breaks.
    searchFirst(m_otherDir, {{"test_touch.skel", "title.skel"}, {"test_touch.atlas", "title.atlas"}}, true);
    TitleObject* bare = makeTitle();
    ASSERT_NE(bare, nullptr);
    log.clear();
    bare->showTitle(nullptr);
    bare->showTitle(nullptr);
    bare->hideTitle(nullptr);
    advance(1.f);
    EXPECT_GE(log.warnings(), 1) << "the missing animations are reported";
    EXPECT_EQ(playing(bare->getSkeleton(), 0), "");
    EXPECT_EQ(playing(bare->getShadow(), 0), "prepare_title");
}

} // namespace
