/*
 * Checks the store's icon grid: the column count for a window shape, how sections become title
 * bars and rows, what a missing picture or a long title does, and which touches count as taps. The
 * fixture loads a catalogue into a grid, wires its icons to a tap counter, adds the grid to an
 * owner layer in a running scene and steps before a test reads positions. The helpers tell the two
 * kinds of picture apart by user data: a title bar has none, an icon has some.
 */
#include "VELDO_Store_GridScrollViewLayer.h"

#include "VELDO_SettingsKeys.h"
#include "VELDO_Store_Config.h"

#include "LoggingOwnerLayer.h"
#include "RemoteContentTest.h"
#include "StoreCatalogueFixture.h"

#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Grid = VELDO_Store_GridScrollViewLayer;
using Owner = test::LoggingOwnerLayer;

// Width over height decides these cases: 1000 x 1450 (0.69) gets three columns like 720 x 1280
// (0.56), 768 x 1024 (0.75) already gets four, as does a square, and both landscape windows get
// five.
TEST(VELDO_Store_GridColumns, FollowTheWindowShape) {
    struct Case {
        float w, h;
        int columns;
    };
    const Case cases[] = {{1280, 720, 5}, {1024, 768, 5}, {768, 1024, 4}, {720, 1280, 3}, {800, 800, 4}, {1000, 1450, 3}};
    for (const Case& c : cases) EXPECT_EQ(Grid::columnsFor({c.w, c.h}), c.columns) << c.w << " x " << c.h;
}

class VELDO_Store_GridTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    Grid* makeGrid(const VELDO_Store_Config& config) {
        Grid* grid = Grid::create({0.f, 0.f, 1280.f, 500.f}, engine::ScrollView::Direction::VERTICAL);
        // ASSERT_NE cannot be used here because it returns without a value, so the failure is
        // recorded and null handed back; each test asserts on the result before using it.
        EXPECT_NE(grid, nullptr);
        if (!grid) return nullptr;
        grid->loadObjects(&config, true);
        for (VELDO_KidsControlButton2* picture : grid->getImages()) {
            picture->setNotPassThrough(false);   // as the panel wires them
            // Bars get no selector, so the counter counts icon taps alone.
            if (picture->getUserData()) picture->setSelectorRelease(&m_taps, &store_test::TapCounter::onRelease, true);
        }
        m_owner->addChild(grid);
        step();
        return grid;
    }
    // Rows per section: the distinct heights of its icons, top to bottom.
    static std::vector<int> rowsPerSection(const Grid& grid) {
        // A bar closes the group of icons gathered before it, and the last group is closed after
        // the loop. The emptiness check keeps a leading bar from adding a zero: sections {5, 1}
        // with titles read as bar, one height, bar, one height, which gives {1, 1}.
        std::vector<int> rows;
        std::set<float> heights;
        for (VELDO_KidsControlButton2* picture : grid.getImages()) {
            if (!picture->getUserData()) {
                if (!heights.empty()) rows.push_back(static_cast<int>(heights.size()));
                heights.clear();
                continue;
            }
            // Heights are compared exactly, so icons count as one row only if the layout gives
            // them the identical y.
            heights.insert(picture->getPositionY());
        }
        if (!heights.empty()) rows.push_back(static_cast<int>(heights.size()));
        return rows;
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    [[nodiscard]] int releases() const { return m_taps.taps; }

    store_test::TapCounter m_taps;
    Owner::Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
};

TEST_F(VELDO_Store_GridTest, SectionsGiveTitleBarsAndRowsOfFiveColumns) {
    struct Case {
        std::vector<int> sizes;
        bool firstTitled;
        std::vector<int> rows;
        int bars;
    };
    // With five columns a section takes its icon count divided by five, rounded up: 7 icons make 2
    // rows, 11 make 3.
    const Case cases[] = {
        {{7}, true, {2}, 1},         // the second row closed after the seventh icon
        {{5, 1}, true, {1, 1}, 2},
        {{10, 6}, false, {2, 2}, 1},  // an untitled first section has no bar; later ones always do
        {{1, 11}, true, {1, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sizes));
        auto config = store_test::catalogue(0, c.sizes, c.firstTitled);
        Grid* grid = makeGrid(*config);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getObjectsCol(), 5);
        const auto images = grid->getImages();
        EXPECT_EQ(std::count_if(images.begin(), images.end(), [](auto* p) { return !p->getUserData(); }), c.bars);
        if (!c.firstTitled) {
            EXPECT_NE(images.front()->getUserData(), nullptr);
        }
        // Title bars split the icons only at sections' starts, so rows come per section here.
        std::vector<int> rows = rowsPerSection(*grid);
        if (!c.firstTitled) {
            // For {10, 6} this is 2: the second section's bar closes the group of the untitled
            // first one.
            ASSERT_EQ(rows.size(), 1u + (c.sizes.size() - 1));
        }
        EXPECT_EQ(rows, c.rows);
        // The first section is at the top, and the top of the content shows.
        EXPECT_GT(images.front()->getPositionY(), images.back()->getPositionY());
        // The content's upper edge meets the view's upper edge at 500; a layout 700 high, for
        // instance, would need an offset of -200.
        EXPECT_FLOAT_EQ(grid->getContentOffset().y + grid->getLaidOutHeight(), 500.f);
        // The grid leaves the owner before the next case adds its own in the same place.
        grid->removeFromParent();
    }
}

TEST_F(VELDO_Store_GridTest, AMissingPictureIsLeftOutWithoutLeavingAHoleAndAsksForTheCatalogueAgain) {
    // A version other than 0 is stored first, so that the reset made while the grid loads can be
    // seen.
    VELDO_AdvManager::setListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE, 5);
    auto config = store_test::catalogue(0, {6});
    config->sections[0]->icons[1]->setDataImageUrl("store/absent.png");
    Grid* grid = makeGrid(*config);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(VELDO_AdvManager::getListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE), 0);
    const auto images = grid->getImages();
    ASSERT_EQ(images.size(), 6u);   // the bar and five icons, in one row
    EXPECT_EQ(rowsPerSection(*grid), (std::vector<int>{1}));
    // images[0] is the bar and the second icon is the absent one, so a hole would show as a double
    // step between images[1] and images[2].
    EXPECT_FLOAT_EQ(images[2]->getPositionX() - images[1]->getPositionX(), images[3]->getPositionX() - images[2]->getPositionX());
}

TEST_F(VELDO_Store_GridTest, TitlesAreCutAtSixteenBytes) {
    auto config = store_test::catalogue(0, {2});
    config->sections[0]->icons[0]->setDataTitle("Sixteen bytes ok");
    config->sections[0]->icons[1]->setDataTitle("Seventeen bytes!!");
    Grid* grid = makeGrid(*config);
    ASSERT_NE(grid, nullptr);
    const auto images = grid->getImages();
    ASSERT_EQ(images.size(), 3u);
    // Reads the text of the first label among the icon's children; "(none)" makes an icon without
    // a label fail with a readable message.
    auto titleOf = [](VELDO_KidsControlButton2* icon) {
        for (engine::Node* child : icon->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
        }
        return std::string("(none)");
    };
    EXPECT_EQ(titleOf(images[1]), "Sixteen bytes ok");
    // The 17 bytes exceed the limit, so 13 are kept and three dots bring the result back to 16.
    EXPECT_EQ(titleOf(images[2]), "Seventeen byt...");
}

TEST_F(VELDO_Store_GridTest, ADragOrASecondFingerIsNoTap) {
    auto config = store_test::catalogue(0, {5, 5, 5, 5});
    Grid* grid = makeGrid(*config);
    ASSERT_NE(grid, nullptr);
    // Index 0 is the first section's bar, so index 2 is the second icon of the top row.
    VELDO_KidsControlButton2* icon = grid->getImages()[2];
    const engine::Vec2 at = centreOf(icon);

    tap(at.x, at.y);
    EXPECT_EQ(releases(), 1);
    EXPECT_EQ(grid->getPressedImage(), nullptr);

    // A vertical drag of more than a tenth of the view's height (50) that started on the icon.
    const float offset = grid->getContentOffset().y;
    press(at.x, at.y);
    EXPECT_EQ(grid->getPressedImage(), icon);
    EXPECT_EQ(grid->getCurrentObject(), icon->getIdObject());
    // Six moves of 10 add up to 60, past the limit of 50, and the press is given up before the
    // finger lifts.
    for (int i = 1; i <= 6; ++i) move(at.x, at.y + 10.f * i);
    EXPECT_EQ(grid->getPressedImage(), nullptr);
    EXPECT_EQ(grid->getCurrentObject(), -1);
    release(at.x, at.y + 60.f);
    EXPECT_EQ(releases(), 1);
    EXPECT_GT(grid->getContentOffset().y, offset);

    // A second finger neither scrolls the grid nor clears the first finger's press.
    advance(2.f);   // the glide ends; take the icon now nearest the middle of the view
    // The drag has moved the rows, so the old icon may no longer be in a good place to press; 250
    // is half the view's height of 500.
    for (VELDO_KidsControlButton2* picture : grid->getImages()) {
        if (picture->getUserData() && std::fabs(centreOf(picture).y - 250.f) < std::fabs(centreOf(icon).y - 250.f)) icon = picture;
    }
    const engine::Vec2 again = centreOf(icon);
    press(again.x, again.y, 0);
    EXPECT_EQ(grid->getPressedImage(), icon) << "first finger";
    const float still = grid->getContentOffset().y;
    press(20.f, again.y, 1);   // in the left margin, on no icon
    // This finger travels 90, more than the 50 that made the first drag scroll, so an unchanged
    // offset shows that it was ignored and not merely too short.
    for (int i = 1; i <= 6; ++i) move(20.f, again.y + 15.f * i, 1);
    EXPECT_FLOAT_EQ(grid->getContentOffset().y, still);
    EXPECT_EQ(grid->getPressedImage(), icon);
    release(20.f, again.y + 90.f, 1);
    // The first finger never moved, so its lift still counts as a tap and brings the total from 1
    // to 2.
    release(again.x, again.y, 0);
    EXPECT_EQ(releases(), 2);
}

} // namespace
