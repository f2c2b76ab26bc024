#include "PupazzoneveObject.h"

#include "ToyFixture.h"

#include "PlayedSounds.h"

#include "TrackEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;
using Place = PupazzoneveObject::Place;

// Placeholder art (seconds): a hop, the ball's way in and its flight, a hit, the duck.
constexpr float kHopSeconds = 0.5f;
constexpr float kBallInSeconds = 0.3f;
constexpr float kFlightSeconds = 0.5f;
constexpr float kDuckSeconds = 0.6f;
constexpr float kWindowWidth = 1280.f;
constexpr float kBelowTheSnowman = 40.f;   // a window height well below the toy

class PupazzoneveObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = PupazzoneveObject::create();
        ASSERT_NE(m_toy, nullptr);
        m_page->placeToy(m_toy, 0.5f, 0.6f, 0.45f, 0.45f);
        step();
        m_toy->setEnabled(true);
    }
    /// One hop, the way given by `u`, waited out.
    void hop(double u) {
        scriptRand({randForUnit(u)});
        m_toy->jumpAround(0.f);
        advance(kHopSeconds + 0.05f);
    }
    void moveTo(int place) {
        if (place == Place::Left) hop(0.75);
        if (place == Place::Right) hop(0.25);
        ASSERT_EQ(m_toy->getPlace(), place);
    }
    void tapSnowman() {
        const engine::Vec2 point = test::slotCentre(m_toy, "touch_pupazzo");
        tap(point.x, point.y);
    }
    [[nodiscard]] std::string ball() const { return playing(m_toy->getSkeleton(), PupazzoneveObject::kBallTrack); }
    /// The animation queued behind the ball's way in: the throw's second part.
    [[nodiscard]] std::string ballNext() const {
        const spine::TrackEntry* entry = m_toy->getSkeleton()->getCurrent(PupazzoneveObject::kBallTrack);
        return entry && entry->getNext() ? entry->getNext()->getAnimation().getName() : std::string();
    }

    PupazzoneveObject* m_toy = nullptr;
};

TEST_F(PupazzoneveObjectTest, TapsElsewhereThrowIntoThatThirdButNeverWhereTheSnowmanStands) {
    struct Row {
        float share;   // of the window's width
        const char* byPlace[3];
    };
    const Row rows[] = {
        {0.33f, {"centro", "left", "left"}},
        {0.3301f, {"centro", "left", "centro"}},
        {0.66f, {"centro", "left", "centro"}},
        {0.6601f, {"right", "right", "centro"}},
    };
    for (int place : {Place::Centre, Place::Left, Place::Right}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(PupazzoneveObject::placeName(place)) + " at " + std::to_string(row.share));
            if (m_toy->getPlace() != place) moveTo(place);
            tap(row.share * kWindowWidth, kBelowTheSnowman);
            EXPECT_EQ(ball(), "palla_in");
            EXPECT_EQ(ballNext(), std::string("palla_tiro_") + row.byPlace[place]);
            EXPECT_EQ(randLeft(), 0u);
            advance(kBallInSeconds + kFlightSeconds + 0.05f);
            EXPECT_FALSE(m_toy->isThrowing());
        }
    }
}

TEST_F(PupazzoneveObjectTest, AThrowAtTheSnowmanDucksHopsAwayOrHits) {
    struct Row {
        double u, v;   // v is drawn only when u does not duck
        const char* flight;
        const char* body;   // after the ball's way in
        int place;          // after the ball's way in (the hop away draws u = 0.25: to the right)
    };
    const Row rows[] = {
        {0.5, -1, "palla_tiro_centro", "snowy_whops", Place::Centre},
        {0.51, 0.5, "palla_tiro_centro", "snowy_breath", Place::Right},
        {0.51, 0.51, "snowy_hit_centro", "snowy_breath", Place::Centre},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flight + std::string(" u ") + std::to_string(row.u));
        scriptRand({randForUnit(row.u)});
        if (row.v >= 0) scriptRand({randForUnit(row.v)});
        if (row.place == Place::Right) scriptRand({randForUnit(0.25)});
        tapSnowman();
        EXPECT_EQ(ballNext(), row.flight);
        advance(kBallInSeconds);
        EXPECT_EQ(randLeft(), 0u);
        EXPECT_EQ(playing(m_toy->getSkeleton(), PupazzoneveObject::kBodyTrack), row.body);
        EXPECT_EQ(m_toy->getPlace(), row.place);
        EXPECT_EQ(m_toy->isJumping(), row.place == Place::Right || std::string(row.body) == "snowy_whops");
        advance(kDuckSeconds + 0.1f);
        EXPECT_FALSE(m_toy->isThrowing());
        EXPECT_FALSE(m_toy->isJumping());
        if (m_toy->getPlace() != Place::Centre) hop(0.75);   // right -> centre
    }
}

TEST_F(PupazzoneveObjectTest, HopsComeTwoSecondsAfterTheThrowRestartsThem) {
    m_toy->startJumping();
    advance(1.5f);
    tap(0.1f * kWindowWidth, kBelowTheSnowman);   // at 1.5 s: the schedule stops
    // The throw ends 0.8 s later and restarts the hops; on the old rhythm one would come at 2 s.
    advance(kBallInSeconds + kFlightSeconds + 1.9f);
    EXPECT_FALSE(m_toy->isJumping());
    EXPECT_EQ(m_toy->getPlace(), Place::Centre);
    scriptRand({randForUnit(0.75)});
    advance(0.15f);
    EXPECT_TRUE(m_toy->isJumping());
    EXPECT_EQ(playing(m_toy->getSkeleton(), PupazzoneveObject::kJumpTrack), "snowy_jump_centro->left");

    // The duck restarts them as it starts, and no hop comes while it lasts.
    advance(kHopSeconds + 0.05f);
    ASSERT_FALSE(m_toy->isJumping());
    scriptRand({randForUnit(0.25)});
    tapSnowman();
    advance(kBallInSeconds + 0.02f);
    ASSERT_EQ(playing(m_toy->getSkeleton(), PupazzoneveObject::kBodyTrack), "snowy_whops");
    EXPECT_EQ(m_toy->getPlace(), Place::Left);
    advance(1.9f);
    EXPECT_FALSE(m_toy->isJumping());
    scriptRand({randForUnit(0.25)});
    advance(0.15f);
    EXPECT_TRUE(m_toy->isJumping());
    EXPECT_EQ(m_toy->getPlace(), Place::Right);

    // Cleared from its container, the toy's timer stops with it.
    advance(kHopSeconds + 0.05f);
    m_toy->removeFromParent();
    m_toy = nullptr;
    scriptRand({7});
    advance(5.f);
    EXPECT_EQ(randLeft(), 1u);
}

TEST_F(PupazzoneveObjectTest, WhileItDucksATapOnItThrowsElsewhereAndATapInFlightDoesNothing) {
    scriptRand({randForUnit(0.25)});
    tapSnowman();
    tapSnowman();   // the ball is in the air: nothing
    EXPECT_EQ(randLeft(), 0u);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"woosh1.mp3"});
    advance(kBallInSeconds + kFlightSeconds);
    ASSERT_FALSE(m_toy->isThrowing());
    ASSERT_TRUE(m_toy->isJumping()) << "still ducking";
    scriptRand({9});
    const engine::Vec2 snowman = test::slotCentre(m_toy, "touch_pupazzo");
    press(snowman.x, snowman.y);   // in the centre third, where it stands: to the left, no draw
    EXPECT_EQ(ballNext(), "palla_tiro_left");
    EXPECT_EQ(randLeft(), 1u);
    release(snowman.x, snowman.y);
}

TEST_F(PupazzoneveObjectTest, SoundsOfThrowsHopsAndHits) {
    scriptRand({randForUnit(0.75), randForUnit(0.75), 5});
    tapSnowman();   // a hit; the shout draws 5: variant 3
    advance(kBallInSeconds + 0.6f + 0.05f);
    EXPECT_EQ(test::takePlayedSounds(), (Sounds{"woosh1.mp3", "pupazzoneve_ouch_3.mp3"}));
    hop(0.25);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"pupazzoneve_jump.mp3"});
    m_toy->setEnabled(false);
    hop(0.25);   // art sounds only while enabled
    EXPECT_TRUE(test::takePlayedSounds().empty());
}

TEST_F(PupazzoneveObjectTest, BreathsLongerThanTheHopRhythmDoNotPileUp) {
    m_randAfterScript = 1;   // odd: the long second breath after every hop
    m_toy->startJumping();
    int most = 0;
    for (int i = 0; i < 40; ++i) {   // 20 s, looked at every half second
        advance(0.5f);
        int queued = 0;
        for (const spine::TrackEntry* entry = m_toy->getSkeleton()->getCurrent(PupazzoneveObject::kBodyTrack);
             entry && entry->getNext(); entry = entry->getNext()) {
            ++queued;
        }
        most = std::max(most, queued);
    }
    EXPECT_EQ(most, 1) << "one breath waits at most";
}

TEST_F(PupazzoneveObjectTest, BreathsMixHalfASecondBothWays) {
    struct Row {
        int breathDraw;   // odd: the second breath
        const char* from;
        const char* to;
    };
    const Row rows[] = {{1, "snowy_breath", "snowy_breath2"}, {0, "snowy_breath2", "snowy_breath"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        scriptRand({randForUnit(0.25), row.breathDraw});
        m_toy->jumpAround(0.f);
        const spine::TrackEntry* body = nullptr;
        for (int frame = 0; frame < 4 * 60; ++frame) {
            step();
            body = m_toy->getSkeleton()->getCurrent(PupazzoneveObject::kBodyTrack);
            if (body && body->getAnimation().getName() == row.to) break;
        }
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->getAnimation().getName(), row.to);
        EXPECT_FLOAT_EQ(body->getMixDuration(), PupazzoneveObject::kBreathMixSeconds);
        ASSERT_NE(body->getMixingFrom(), nullptr);
        EXPECT_EQ(body->getMixingFrom()->getAnimation().getName(), row.from);
        advance(kHopSeconds);
    }
}

} // namespace
