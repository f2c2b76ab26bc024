#include "TreninoObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "Bone.h"
#include "Skeleton.h"
#include "SkeletonAnimation.h"
#include "Slot.h"
#include "TrackEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// The train's row of the toy table: at the window's centre, scale factors 0.75 and 0.75.
constexpr float kX = 0.5f, kY = 0.5f, kA = 0.75f, kB = 0.75f;
// Placeholder art: the two wagons' touch regions overlap here (skeleton space, train at rest).
constexpr Vec2 kBothWagons{165.f, 100.f};

class TreninoObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_train = makeTrain();
        ASSERT_NE(m_train, nullptr);
    }

    TreninoObject* makeTrain() {
        if (m_train) m_train->removeFromParent();
        m_train = TreninoObject::create("trenino.skel", "trenino.atlas");
        if (!m_train) return nullptr;
        m_page->placeToy(m_train, kX, kY, kA, kB);
        step();
        return m_train;
    }
    /// Started as once solved; returns at the station, the station standing (the first departure,
    /// the arrival, and the station's longer arrival).
    void toStation() {
        m_train->setEnabled(true);
        m_train->startFSM();
        until([this] { return keyword() == "StationIdleState" && m_train->getStationVisible(); }, 6.f);
        (void)test::takePlayedSounds();
    }
    template <class Done>
    void until(Done done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f) && !done(); ++frame) step();
        ASSERT_TRUE(done());
    }
    void tapSlot(const std::string& slot) {
        const Vec2 at = test::slotCentre(m_train, slot);
        tap(at.x, at.y);
    }
    void tapAt(Vec2 skeletonPoint) {
        const Vec2 at = m_train->convertToWorldSpace(skeletonPoint);
        tap(at.x, at.y);
    }
    [[nodiscard]] std::string keyword() const {
        return m_train->getState() ? m_train->getState()->getKeyword() : "none";
    }

    TreninoObject* m_train = nullptr;
};

TEST_F(TreninoObjectTest, TouchesBeforeTheStartDoNothingThenTheTrainSteamsOffAtOnce) {
    m_train->setEnabled(true);
    for (const char* slot : {"touch_smoke", "touch_locomotive", "touch_passenger_wagon", "touch_goods_wagon"}) {
        tapSlot(slot);
    }
    EXPECT_EQ(keyword(), "none");
    const spine::Bone* station = m_train->getSkeleton()->findBone("station");
    EXPECT_EQ(Vec2(station->getX(), station->getY()), TreninoObject::kStationAway);

    m_train->startFSM();
    EXPECT_EQ(keyword(), "MoveOutState");
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getTrainTrack()), "train_exit");
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    const auto sounds = test::takePlayedSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), TreninoObject::kStationSound), sounds.end());
    // Touches away from the station do nothing.
    for (const char* slot : {"touch_smoke", "touch_locomotive", "touch_passenger_wagon"}) tapSlot(slot);
    EXPECT_EQ(keyword(), "MoveOutState");
    until([this] { return keyword() == "MoveInState"; }, 2.f);
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getStationTrack()), "station_enter");
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getCargoTrack()), "pack_enter");
    until([this] { return keyword() == "StationIdleState"; }, 2.f);
    EXPECT_FALSE(m_train->getStationVisible()) << "the station arrives after the train";
    until([this] { return m_train->getStationVisible(); }, 2.f);
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getManTrack()), "man_exit");
}

// At the station: what is aboard × where the child taps → the state the tap leads to.
TEST_F(TreninoObjectTest, LoadingTableAtTheStation) {
    struct Case {
        bool passengerAboard, goodsAboard;
        const char* slot;   // null: the point where both wagons' regions overlap
        const char* state;
    };
    const Case cases[] = {
        {false, false, "touch_passenger_wagon", "PassengersLoadState"},
        {false, false, "touch_passenger", "PassengersLoadState"},
        {false, false, "touch_goods_wagon", "GoodsLoadState"},
        {false, false, "touch_goods", "GoodsLoadState"},
        {false, false, nullptr, "PassengersLoadState"},
        {true, false, "touch_passenger_wagon", "StationIdleState"},
        {true, false, nullptr, "GoodsLoadState"},
        {false, true, "touch_goods", "StationIdleState"},
        {false, true, nullptr, "PassengersLoadState"},
        {true, false, "touch_locomotive", "MoveOutState"},
        {false, false, "touch_smoke", "StationIdleState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passengerAboard << c.goodsAboard << " " << (c.slot ? c.slot : "both"));
        ASSERT_NE(makeTrain(), nullptr);
        toStation();
        m_train->setPassengerLoaded(c.passengerAboard);
        m_train->setGoodsLoaded(c.goodsAboard);
        if (c.slot) {
            tapSlot(c.slot);
        } else {
            tapAt(kBothWagons);
        }
        EXPECT_EQ(keyword(), c.state);
    }
}

TEST_F(TreninoObjectTest, BothAboardTheTrainLeavesByItselfAndOnlyWhatWasAboardComesBack) {
    toStation();
    tapSlot("touch_passenger");
    until([this] { return keyword() == "StationIdleState"; }, 1.2f);
    EXPECT_TRUE(m_train->getPassengerLoaded());
    tapSlot("touch_goods_wagon");
    EXPECT_EQ(keyword(), "GoodsLoadState");
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getCargoTrack()), "pack1");
    until([this] { return keyword() != "GoodsLoadState"; }, 1.2f);
    // Leaves at the latest in the frame after the parcel is aboard, with no tap.
    if (keyword() == "StationIdleState") step();
    EXPECT_EQ(keyword(), "MoveOutState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 2u);

    // Back at the station both come out again; the next time only the passenger goes.
    until([this] { return keyword() == "MoveInState"; }, 2.f);
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getManTrack()), "man_exit");
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getCargoTrack()), "pack_enter");
    EXPECT_FALSE(m_train->getPassengerLoaded());
    EXPECT_FALSE(m_train->getGoodsLoaded());
    until([this] { return keyword() == "StationIdleState"; }, 2.f);
    tapSlot("touch_passenger");
    until([this] { return keyword() == "StationIdleState"; }, 1.2f);
    advance(1.f);   // the parcel's entry holds its end
    const spine::TrackEntry* parcel = m_train->getSkeleton()->getCurrent(m_train->getCargoTrack());
    tapSlot("touch_locomotive");
    EXPECT_EQ(keyword(), "MoveOutState");
    until([this] { return keyword() == "MoveInState"; }, 2.f);
    EXPECT_EQ(test::playing(m_train->getSkeleton(), m_train->getManTrack()), "man_exit");
    EXPECT_EQ(m_train->getSkeleton()->getCurrent(m_train->getCargoTrack()), parcel) << "the parcel stayed";
}

// The train reaches the station before the station has arrived; a passenger tap then would be cut
// short by the passenger stepping onto the platform, and the train would wait for ever.
TEST_F(TreninoObjectTest, ThePassengerBoardsOnlyOnceTheStationStandsAndTheTrainNeverWaitsForEver) {
    m_train->setEnabled(true);
    m_train->startFSM();
    until([this] { return keyword() == "StationIdleState"; }, 4.f);
    ASSERT_FALSE(m_train->getStationVisible());
    tapSlot("touch_passenger_wagon");
    EXPECT_EQ(keyword(), "StationIdleState");
    until([this] { return m_train->getStationVisible(); }, 2.f);
    tapSlot("touch_passenger_wagon");
    EXPECT_EQ(keyword(), "PassengersLoadState");
    until([this] { return keyword() == "StationIdleState"; }, 1.2f);
    EXPECT_TRUE(m_train->getPassengerLoaded());
}

TEST_F(TreninoObjectTest, TheWaitingTrainWhistlesEveryFourHundredToFiveHundredFrames) {
    m_train->setEnabled(true);
    m_train->startFSM();
    until([this] { return keyword() == "StationIdleState"; }, 4.f);   // its countdown drawn with u = 0
    (void)test::takePlayedSounds();
    m_randAfterScript = randForUnit(0.5);   // every later countdown: 450 frames
    std::vector<int> whistles;
    for (int frame = 1; frame <= 400 + 450 + 10; ++frame) {
        step();
        const auto sounds = test::takePlayedSounds();
        if (std::count(sounds.begin(), sounds.end(), TreninoObject::kStationSound) == 1) whistles.push_back(frame);
    }
    // The frame that entered the state counted once already.
    EXPECT_EQ(whistles, (std::vector<int>{399, 399 + 450}));
    EXPECT_EQ(keyword(), "StationIdleState");
}

// The page's road: the twin solved by drags (each outline vanishing when its finger lifts), then
// the playable train reset to its setup pose, shown and started with its station still away.
TEST_F(TreninoObjectTest, SolvedByDragsThenTheTrainStartsWithItsStationStillAway) {
    TreninoObject* twin = TreninoObject::create("trenino_puzzle.skel", "trenino.atlas");
    ASSERT_NE(twin, nullptr);
    m_train->setVisible(false);
    m_page->placeToy(twin, kX, kY, kA, kB);
    twin->setupPuzzle();
    step(40);
    twin->setEnabled(true);
    m_train->setEnabled(true);
    const struct {
        const char* slot;
        const char* bone;
        const char* outline;
    } pieces[] = {{"touch_locomotive", "t1", "t1_base"}, {"touch_goods_wagon", "t2", "t2_base"},
                  {"touch_passenger_wagon", "t3", "t3_base"}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.slot);
        const spine::Bone* bone = twin->getSkeleton()->findBone(piece.bone);
        const spine::Bone* home = m_train->getSkeleton()->findBone(piece.bone);
        const spine::Slot* outline = twin->getSkeleton()->findSlot(piece.outline);
        const Vec2 from = test::slotCentre(twin, piece.slot);
        const Vec2 delta = Vec2(home->getX() - bone->getX(), home->getY() - bone->getY()) * twin->getScale();
        ASSERT_GT(std::abs(delta.x) + std::abs(delta.y), 200.f) << "scattered";
        press(from.x, from.y);
        move(from.x + delta.x, from.y + delta.y);
        ASSERT_TRUE(twin->isPlaced(bone));
        if (!twin->getIsComplete()) {
            EXPECT_EQ(outline->getColor().a, 1.f) << "still there while the finger is down";
        }
        release(from.x + delta.x, from.y + delta.y);
        if (!twin->getIsComplete()) {
            EXPECT_EQ(outline->getColor().a, 0.f);
        }
    }
    ASSERT_TRUE(twin->getIsComplete());
    EXPECT_EQ(twin->getState(), nullptr);

    m_train->setVisible(true);
    m_train->getSkeleton()->setToSetupPose();
    twin->removeFromParent();
    m_train->startFSM();
    const spine::Bone* station = m_train->getSkeleton()->findBone("station");
    EXPECT_EQ(Vec2(station->getX(), station->getY()), TreninoObject::kStationAway);
    step();
    EXPECT_GT(station->getWorldX(), 4000.f) << "out of sight during the first departure";
    until([this] { return keyword() == "StationIdleState" && m_train->getStationVisible(); }, 6.f);
    tapSlot("touch_goods");
    EXPECT_EQ(keyword(), "GoodsLoadState");
}

// Art without any of the train's names: built, started, and at the station at once.
TEST_F(TreninoObjectTest, PlaysOnArtThatLacksEveryNameItUses) {
    test::installBareToySkeleton(writablePath() + "/bare", "bare_train");
    TreninoObject* bare = TreninoObject::create("bare_train.skel", "bare_train.atlas");
    ASSERT_NE(bare, nullptr);
    m_page->placeToy(bare, kX, kY, kA, kB);
    bare->setEnabled(true);
    bare->startFSM();
    EXPECT_EQ(bare->getState()->getKeyword(), "StationIdleState");
    EXPECT_TRUE(bare->getStationVisible());
    tap(640.f, 360.f);
    bare->handleInput(TreninoObject::LoadPassengers);
    bare->handleInput(TreninoObject::LoadGoods);
    EXPECT_TRUE(bare->getPassengerLoaded());
    EXPECT_TRUE(bare->getGoodsLoaded());
    step();   // both aboard: off it goes, and back at once
    EXPECT_EQ(bare->getState()->getKeyword(), "StationIdleState");
    EXPECT_FALSE(bare->getGoodsLoaded());
    advance(10.f);
}

} // namespace
