#include "VELDO_KidsControlButton2.h"

#include "KidsControlTest.h"

namespace {

using namespace kids_control_test;
using VELDO_KidsControlButton2Test = VELDO_KidsControlTest;

TEST_F(VELDO_KidsControlButton2Test, DirectSelectorsActWithoutTheGateAndAGatedOneDropsThem) {
    m_button->setSelectorRelease(m_owner, &Owner::onDirect, true);
    tap(100.f, 100.f);
    EXPECT_EQ(m_owner->getChildByTag(VELDO_KidsControlPopUp::kTag), nullptr);
    EXPECT_EQ(m_log, (Log{"direct"}));

    // A press selector once set as direct does not act past the gate after a gated one replaces it.
    m_log.clear();
    m_button->setSelectorRelease(m_owner, &Owner::onUnlocked);   // gated again: drops the direct release
    m_button->setSelectorPressed(m_owner, &Owner::onDirect, true);
    m_button->setSelectorPressed(m_owner, &Owner::onUnlocked);
    scriptRand({1, 2});
    openGate();
    EXPECT_EQ(m_log, Log{});
    advance(kEntry);
    tapNumber(5);
    EXPECT_EQ(m_log, (Log{"unlocked"}));
}

TEST_F(VELDO_KidsControlButton2Test, AGatedButtonOutsideAnyLayerReportsAnErrorAndStaysLocked) {
    VELDO_KidsControlButton2* loose = VELDO_KidsControlButton2::create("home_btn_cfg.png");
    ASSERT_NE(loose, nullptr);
    loose->setPosition(1000.f, 600.f);
    loose->setSelectorRelease(m_owner, &Owner::onUnlocked);
    m_scene->addChild(loose);
    tap(1000.f, 600.f);
    EXPECT_EQ(m_log, Log{});
    const auto events = bridge().getTrackedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Error", "KidsControl", "eventReleasedInternal", 0}));
}

TEST_F(VELDO_KidsControlButton2Test, AButtonReleasedByItsOwnerWhileTheGateIsOpenIsStillCalledBack) {
    scriptRand({1, 2});
    openGate();
    m_button->removeFromParent();   // a carousel rebuilding its tiles under the gate
    advance(kEntry);
    tapNumber(5);
    advance(0.5f);
    EXPECT_EQ(m_log, (Log{"unlocked", "closed"}));
}

TEST_F(VELDO_KidsControlButton2Test, APassedGateLeavesTheBackKeyOffWhenTheButtonAsksForIt) {
    // The owner opens its next panel from the gated action, and that panel takes the key.
    m_button->setEnabledManageKeyBackOnExit(false);
    scriptRand({1, 2});
    openGate();
    advance(kEntry);
    tapNumber(5);
    advance(0.5f);
    back();
    EXPECT_EQ(m_log, (Log{"unlocked", "closed"}));
}

} // namespace
