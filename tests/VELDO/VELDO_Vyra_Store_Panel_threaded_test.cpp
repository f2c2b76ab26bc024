#include "VELDO_Vyra_Store_Panel.h"

#include "VELDO_ScrollTouchObject.h"
#include "VELDO_ScrollViewLayer.h"

#include "AdvManagerServerTest.h"
#include "LogCapture.h"

#include "Scene.h"

#include <gtest/gtest.h>

namespace {

using content_server_test::VELDO_AdvManagerServer;

// The served catalogue (two round icons, the second's picture refused as unsafe by the workers)
// once the configuration has switched the newer panels on.
TEST_F(VELDO_AdvManagerServer, TheCataloguePanelShowsTheServedAppsWithTheirDownloadedPictures) {
    server().setConfig(true);
    test::LogCapture log;
    launch();
    ASSERT_TRUE(manager()->checkStoreVyraImagesAndSetUDEF());
    engine::Scene* scene = runEmptyScene();
    VELDO_Vyra_Store_Panel* panel = VELDO_Vyra_Store_Panel::create();
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel, 103);
    step(70);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    ASSERT_EQ(panel->getRows().size(), 1u);
    auto* row = dynamic_cast<VELDO_ScrollViewLayer*>(panel->getRows()[0]);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getImages().size(), 1u);   // Beta's picture name was refused: no picture, no tile
    VELDO_ScrollTouchObject* alpha = row->getImages()[0].get();
    EXPECT_EQ(alpha->getfilename(), writablePath() + saved(List::appCatalogue, "alpha_round.png"));
    EXPECT_FLOAT_EQ(alpha->getContentSize().width, 12.f);   // the served picture
    EXPECT_EQ(alpha->getChildrenCount(), 1u);                // the "new" badge
    EXPECT_NE(VELDO_AdvManager::getListVersion(VELDO_SettingsKeys::DATACHECK_FILE_STORE_VYRA), 0);
}

} // namespace
