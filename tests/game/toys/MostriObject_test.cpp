#include "MostriObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "AudioEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/mostri.json): a tube's pour 1 s, its coming-back event at
// 0.5 s; the lever 0.5 s, then the spit 1 s ("boing.mp3" at its middle); the rise 1 s ("color_monster"
// at 0.1 s); a dance 1.5 s; the greeting 0.5 s, then the leaving 1 s. Tubes above the machine, the
// lever at its right, the monster further right.
constexpr float kPourSeconds = 1.0f;
constexpr float kComingBackSeconds = 0.5f;
constexpr float kLeverAndSpitSeconds = 1.5f;
constexpr float kRiseSeconds = 1.0f;
constexpr float kDanceSeconds = 1.5f;
constexpr float kGoodbyeSeconds = 1.5f;
constexpr const char* kYellowTube = "porvetta3";
constexpr const char* kRedTube = "porvetta";
constexpr const char* kBlueTube = "porvetta2";

class MostriObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        makeToy();
    }

    /// A fresh toy in place of the last, placed as the toy table's row for this window's band
    /// (r ≥ 1.45: (0.35 W, 0.5 H), factors 0.4 and 0.4), enabled.
    void makeToy() {
        if (m_toy) m_toy->removeFromParent();
        m_toy = MostriObject::create();
        ASSERT_NE(m_toy, nullptr);
        m_page->placeToy(m_toy, 0.35f, 0.5f, 0.4f, 0.4f);
        step();
        m_toy->setEnabled(true);
        (void)test::takePlayedSounds();
        m_page->clearKidExpressions();
    }
    [[nodiscard]] std::string playing(int track) const { return test::playing(m_toy->getSkeleton(), track); }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    /// Pours each tube in turn, each to the end of its animation.
    void pourAll(std::initializer_list<const char*> tubes) {
        for (const char* tube : tubes) {
            tapSlot(tube);
            advance(kPourSeconds + 0.05f);
        }
    }
    /// Pulls the lever and waits until the monster stands.
    void makeMonster() {
        tapSlot("leva");
        ASSERT_TRUE(m_toy->isSpitting());
        advance(kLeverAndSpitSeconds + kRiseSeconds + 0.05f);
        ASSERT_TRUE(m_toy->getMonsterShown());
        ASSERT_FALSE(m_toy->isMonsterAnimating());
    }

    MostriObject* m_toy = nullptr;
};

TEST_F(MostriObjectTest, TheMonstersColourIsTheMixOfTheTubesPoured) {
    struct Case {
        std::vector<const char*> tubes;
        int colourDraw;   // -1: not drawn
        std::int32_t colour;
        const char* animation;
    };
    const Case cases[] = {
        {{kYellowTube}, -1, MostriObject::kYellow, "set_yellow"},
        {{kRedTube}, -1, MostriObject::kRed, "set_red"},
        {{kBlueTube}, -1, MostriObject::kBlue, "set_blue"},
        {{kYellowTube, kBlueTube}, -1, MostriObject::kGreen, "set_green"},
        {{kBlueTube, kRedTube}, -1, MostriObject::kPurple, "set_purple"},
        {{kRedTube, kYellowTube}, -1, MostriObject::kOrange, "set_orange"},
        // The same tube twice counts once.
        {{kBlueTube, kYellowTube, kBlueTube}, -1, MostriObject::kGreen, "set_green"},
        // All three: rand() mod 6 picks from blue, yellow, red, green, purple, orange.
        {{kYellowTube, kRedTube, kBlueTube}, 0, MostriObject::kBlue, "set_blue"},
        {{kYellowTube, kRedTube, kBlueTube}, 1, MostriObject::kYellow, "set_yellow"},
        {{kYellowTube, kRedTube, kBlueTube}, 2, MostriObject::kRed, "set_red"},
        {{kYellowTube, kRedTube, kBlueTube}, 3, MostriObject::kGreen, "set_green"},
        {{kYellowTube, kRedTube, kBlueTube}, 4, MostriObject::kPurple, "set_purple"},
        {{kYellowTube, kRedTube, kBlueTube}, 11, MostriObject::kOrange, "set_orange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tubes.size() << " tubes, colour " << c.colour);
        makeToy();
        for (const char* tube : c.tubes) pourAll({tube});
        if (c.colourDraw >= 0) scriptRand({c.colourDraw});
        makeMonster();
        EXPECT_EQ(m_toy->getColour(), c.colour);
        EXPECT_EQ(playing(MostriObject::kColourTrack), c.animation);
    }
}

TEST_F(MostriObjectTest, SizeAndBodyPartsAreDrawnAndTheirOneShotsHoldTheirLastFrame) {
    struct Case {
        int sizeDraw, hornsDraw, eyesDraw, wingsDraw;
        std::int32_t size;
        const char *spit, *rise, *horns, *eyes, *wings;
    };
    const Case cases[] = {
        {0, 0, 1, 2, MostriObject::kShort, "machine sputa short", "monster_rise_short", "horn1", "eye2", "wingblack"},
        {1, 2, 0, 1, MostriObject::kTall, "machine sputa tall", "monster_rise_tall", "horn3", "eye1", "winggreen"},
        {2, 1, 2, 0, MostriObject::kMedium, "machine sputa medium", "monster_rise_medium", "horn2", "eye3", "wingwhite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        makeToy();
        pourAll({kRedTube});
        (void)test::takePlayedSounds();
        scriptRand({c.sizeDraw, c.hornsDraw, c.eyesDraw, c.wingsDraw});
        tapSlot("leva");
        EXPECT_EQ(playing(MostriObject::kMachineTrack), "leva");
        EXPECT_EQ(playing(MostriObject::kMachineStartTrack), "machine starts");
        EXPECT_EQ(m_toy->getSize(), c.size);
        advance(0.55f);
        EXPECT_EQ(playing(MostriObject::kMachineTrack), c.spit);
        EXPECT_FALSE(m_toy->getMonsterShown());
        advance(1.0f);
        EXPECT_TRUE(m_toy->getMonsterShown());
        EXPECT_EQ(playing(MostriObject::kMonsterTrack), c.rise);
        EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"boing.mp3"}) << "the spit's own sound event";
        // Long after their ends the parts still show.
        advance(5.f);
        EXPECT_EQ(playing(MostriObject::kHornsTrack), c.horns);
        EXPECT_EQ(playing(MostriObject::kEyesTrack), c.eyes);
        EXPECT_EQ(playing(MostriObject::kWingsTrack), c.wings);
        EXPECT_EQ(playing(MostriObject::kColourTrack), "set_red");
        EXPECT_NE(m_toy->getSkeleton()->findSlot("monster_horns")->getAttachment(), nullptr);
    }
}

TEST_F(MostriObjectTest, ASecondTubeWaitsForTheFirstToStartBackAndTheLeverForEveryTubeToEnd) {
    tapSlot(kYellowTube);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"neonato_biberon_pick_drop.mp3"});
    advance(0.3f);
    tapSlot(kYellowTube);   // pouring already
    tapSlot(kBlueTube);     // the yellow one has not started back
    EXPECT_EQ(playing(MostriObject::kBlueTubeTrack), "");
    EXPECT_TRUE(test::takePlayedSounds().empty());

    advance(kComingBackSeconds - 0.3f + 0.05f);
    tapSlot(kBlueTube);
    EXPECT_EQ(playing(MostriObject::kBlueTubeTrack), "provetta2");
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"neonato_biberon_pick_drop.mp3"});
    tapSlot("leva");   // two tubes still move
    EXPECT_FALSE(m_toy->isSpitting());

    advance(kPourSeconds - kComingBackSeconds);   // the yellow one is back: its sound again
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"neonato_biberon_pick_drop.mp3"});
    tapSlot("mostri");   // the machine pulls the lever too, but the blue tube is still coming back
    EXPECT_FALSE(m_toy->isSpitting());
    advance(kComingBackSeconds);
    tapSlot("mostri");
    EXPECT_TRUE(m_toy->isSpitting());
    EXPECT_EQ(m_toy->getColour(), MostriObject::kGreen);
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});

    // Nothing moves once the machine spits, and the lever does not pull twice.
    tapSlot(kRedTube);
    tapSlot("leva");
    EXPECT_EQ(playing(MostriObject::kRedTubeTrack), "");
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
}

TEST_F(MostriObjectTest, LeverWithNothingPouredOrWithAMonsterStandingIsIgnored) {
    tapSlot("leva");
    EXPECT_FALSE(m_toy->isSpitting());
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    pourAll({kBlueTube});
    makeMonster();
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
    tapSlot("leva");
    EXPECT_FALSE(m_toy->isSpitting());
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
}

TEST_F(MostriObjectTest, ATubeWhileTheMonsterStandsSendsItAwayAndPoursAtOnceButNotWhileItDances) {
    pourAll({kBlueTube});
    makeMonster();
    scriptRand({1, 4});   // the dance "2", tune 5
    tapSlot("monster_body");
    EXPECT_EQ(playing(MostriObject::kMonsterTrack), "monster_dance_short2") << "every draw 0 made it short";
    EXPECT_EQ(test::takePlayedSounds().back(), "mostri_dance_5.mp3");
    tapSlot(kRedTube);   // dancing: the monster stays and nothing pours
    EXPECT_FALSE(m_toy->getRemovingMonster());
    EXPECT_EQ(playing(MostriObject::kRedTubeTrack), "");
    tapSlot("monster_body");   // dancing already
    EXPECT_TRUE(test::takePlayedSounds().empty());

    advance(kDanceSeconds + 0.05f);
    tapSlot(kRedTube);
    EXPECT_TRUE(m_toy->getRemovingMonster());
    EXPECT_EQ(playing(MostriObject::kMonsterTrack).rfind("monster_hello_", 0), 0u);
    EXPECT_EQ(playing(MostriObject::kRedTubeTrack), "provetta1");
    tapSlot("monster_body");   // leaving: no dance
    EXPECT_EQ(playing(MostriObject::kMonsterTrack).rfind("monster_hello_", 0), 0u);

    advance(kGoodbyeSeconds + 0.05f);
    EXPECT_FALSE(m_toy->getMonsterShown());
    EXPECT_FALSE(m_toy->getRemovingMonster());
    EXPECT_EQ(m_toy->getColour(), MostriObject::kNoColour);
    EXPECT_EQ(m_toy->getSize(), MostriObject::kNoSize);
    // The new mix holds only the tube poured since.
    makeMonster();
    EXPECT_EQ(m_toy->getColour(), MostriObject::kRed);
}

TEST_F(MostriObjectTest, ANewDanceStopsTheLastTuneAndTheToyStopsItWhenItGoes) {
    pourAll({kYellowTube});
    makeMonster();
    auto& audio = engine::AudioEngine::shared();
    tapSlot("monster_body");
    const int first = m_toy->getDanceMusicId();
    ASSERT_TRUE(audio.isPlaying(first));
    advance(kDanceSeconds + 0.05f);   // the tune (2.4 s) outlasts the dance
    ASSERT_TRUE(audio.isPlaying(first));
    tapSlot("monster_body");
    const int second = m_toy->getDanceMusicId();
    EXPECT_NE(second, first);
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_TRUE(audio.isPlaying(second));
    m_toy->removeFromParent();
    m_toy = nullptr;
    step();
    EXPECT_FALSE(audio.isPlaying(second));
}

class MostriObjectBareArtTest : public test::ToyFixture {};

TEST_F(MostriObjectBareArtTest, ArtWithoutSlotsOrAnimationsStillMakesAndSendsAwayMonsters) {
    test::installBareToySkeleton(writablePath() + "/bare", "mostri");
    MostriObject* toy = MostriObject::create();
    ASSERT_NE(toy, nullptr);
    m_page->placeToy(toy, 0.35f, 0.5f, 0.4f, 0.4f);
    step();
    toy->setEnabled(true);
    tap(0.35f * 1280.f, 360.f);   // inside the skeleton, in no named region
    // Without animations each step ends at once.
    toy->provettaBluePressed();
    toy->provettaYellowPressed();
    toy->levaPressed();
    EXPECT_TRUE(toy->getMonsterShown());
    EXPECT_EQ(toy->getColour(), MostriObject::kGreen);
    toy->mostroPressed();
    EXPECT_FALSE(toy->isMonsterAnimating());
    toy->removeMonster();
    EXPECT_FALSE(toy->getMonsterShown());
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
}

} // namespace
