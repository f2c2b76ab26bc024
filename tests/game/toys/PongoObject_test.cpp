#include "PongoObject.h"

#include "ToyFixture.h"

#include "PlayedSounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;

// Placeholder art (seconds): the squeeze, one spread, the two finishing animations.
constexpr float kSqueezeSeconds = 1.f;
constexpr float kSpreadSeconds = 0.5f;
constexpr float kFinishSeconds = 1.f;
constexpr int kGatto = 1;

class PongoObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = PongoObject::create();
        ASSERT_NE(m_toy, nullptr);
        m_page->placeToy(m_toy, 0.5f, 0.5f, 0.75f, 0.85f);
        step();
        m_toy->setEnabled(true);
    }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    void pullLever() { tapSlot("touch_leva"); }
    void tapZone(int zone) { tapSlot("touch_zona_" + std::to_string(zone)); }
    /// Pulls the lever with these draws for the mould and then the colour, and waits for the squeeze.
    void squeeze(std::initializer_list<int> draws) {
        scriptRand(draws);
        pullLever();
        EXPECT_EQ(randLeft(), 0u) << "every scripted draw was used by the pick";
        advance(kSqueezeSeconds + 0.05f);
    }
    /// Spreads every zone of the mould on the table and lifts it out.
    void finishMould() {
        for (int taps = 0; taps < 12 && m_toy->getShape() != -1; ++taps) {   // the star: 10 spreads and the lift
            tapZone(1);
            advance(kSpreadSeconds + 0.05f);
        }
        advance(kFinishSeconds);
        ASSERT_EQ(m_toy->getShape(), -1);
    }

    PongoObject* m_toy = nullptr;
};

TEST_F(PongoObjectTest, SixDistinctMouldsAndNoColourTwiceInARow) {
    struct Pull {
        std::initializer_list<int> draws;   // rand() values: the mould's draws, then the colour's
        const char* squeeze;
        const char* colour;
    };
    const Pull pulls[] = {
        {{0, 0}, "spremere_farfalla", "set_blue"},
        {{0, 1, 0, 0, 3}, "spremere_gatto", "set_purple"},            // used mould; same colour twice
        {{1, 0, 2, 9, 2}, "spremere_macchina", "set_orange"},        // 9 mod 6 = 3: the last colour
        {{3, 1}, "spremere_stella", "set_green"},
        {{4, 4}, "spremere_regalo", "set_yellow"},
        {{0, 1, 2, 3, 4, 5, 5}, "spremere_renna", "set_Red"},
        // All six used: the histories start again. Any mould may come, the sixth's too; the colour
        // still differs from the one just before.
        {{5, 5, 5, 0}, "spremere_renna", "set_blue"},
    };
    int pull = 0;
    for (const Pull& row : pulls) {
        SCOPED_TRACE("pull " + std::to_string(++pull));
        squeeze(row.draws);
        EXPECT_EQ(playing(m_toy->getSkeleton(), PongoObject::kSqueezeTrack), row.squeeze);
        EXPECT_EQ(playing(m_toy->getSkeleton(), PongoObject::kColourTrack), row.colour);
        finishMould();
    }
}

TEST_F(PongoObjectTest, ZoneTapsSpreadTheNextUnfinishedZoneWrappingRound) {
    struct Spread {
        int tapped, zone, pass;
    };
    struct Row {
        int shape;
        std::vector<Spread> spreads;
    };
    const Row rows[] = {
        // The star's fifth zone has no slot: only the wrap from zone 4 reaches it.
        {PongoObject::kStar, {{4, 4, 1}, {4, 4, 2}, {4, 5, 1}, {4, 5, 2}, {4, 1, 1}, {1, 1, 2}, {1, 2, 1}}},
        {kGatto, {{4, 4, 1}, {4, 4, 2}, {4, 1, 1}}},
        {2, {{2, 2, 1}, {2, 2, 2}, {2, 3, 1}, {1, 1, 1}, {1, 1, 2}, {1, 3, 2}, {3, 4, 1}}},
    };
    for (const Row& row : rows) {
        const std::string shape = PongoObject::shapeName(row.shape);
        SCOPED_TRACE(shape);
        if (m_toy->getShape() != -1) finishMould();
        squeeze({row.shape, row.shape});   // a colour unlike the previous row's
        for (const Spread& spread : row.spreads) {
            tapZone(spread.tapped);
            EXPECT_EQ(playing(m_toy->getSkeleton(), spread.zone),
                      "stendere_" + shape + "_" + std::to_string(spread.zone) + "_" + std::to_string(spread.pass));
            EXPECT_EQ(m_toy->getSpreads(spread.zone), spread.pass);
            advance(kSpreadSeconds + 0.05f);
        }
    }
}

TEST_F(PongoObjectTest, LastTapLiftsTheShapeOutAndNothingAnswersMeanwhile) {
    squeeze({kGatto, 0});
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"}) << "the kid reacts as the squeeze ends";
    for (int i = 0; i < 8; ++i) {
        tapZone(1 + i % 4);
        tapZone(2);   // while a spread plays: refused
        advance(kSpreadSeconds + 0.05f);
    }
    for (int zone = 1; zone <= 4; ++zone) EXPECT_EQ(m_toy->getSpreads(zone), 2) << zone;
    pullLever();   // a mould on the table: nothing
    EXPECT_EQ(m_toy->getShape(), kGatto);

    tapZone(3);
    EXPECT_EQ(playing(m_toy->getSkeleton(), PongoObject::kFinishTrack), "gatto_animation1");
    tapZone(1);
    pullLever();
    advance(0.5f);
    EXPECT_EQ(playing(m_toy->getSkeleton(), PongoObject::kFinishTrack), "gatto_animation2");
    EXPECT_EQ(m_toy->getShape(), kGatto);
    advance(0.55f);
    EXPECT_EQ(m_toy->getShape(), -1);
    EXPECT_EQ(m_toy->getSpreads(1), 0);
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);

    (void)test::takePlayedSounds();
    scriptRand({4, 1});
    pullLever();
    EXPECT_EQ(m_toy->getShape(), 4) << "the lever works again";
    EXPECT_EQ(playing(m_toy->getSkeleton(), PongoObject::kFinishTrack), "") << "every track cleared";
    tapZone(1);   // during the squeeze: nothing
    pullLever();
    EXPECT_EQ(m_toy->getSpreads(1), 0);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"pongo_leva_pressed.mp3"});
}

TEST_F(PongoObjectTest, SpreadSoundsAndTheArtsOwn) {
    squeeze({kGatto, 0});
    EXPECT_EQ(test::takePlayedSounds(), (Sounds{"pongo_leva_pressed.mp3", "pongo_squeeze.mp3"}));
    scriptRand({0, 3, 6});
    for (int i = 0; i < 3; ++i) {
        tapZone(1);
        advance(kSpreadSeconds + 0.05f);
    }
    EXPECT_EQ(test::takePlayedSounds(),
              (Sounds{"pongo_stesura_1.mp3", "pongo_stesura_4.mp3", "pongo_stesura_3.mp3"}));
}

} // namespace
