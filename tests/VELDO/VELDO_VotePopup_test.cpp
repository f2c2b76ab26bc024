/*
 * Opens the vote popup through its page and follows it to the end of each path: voting online,
 * voting offline and closing. The page's log gives the order of the callbacks, and the desktop
 * bridge records tracked events and platform calls. Tests wait for the entry animation before
 * touching, and hold the popup by RefPtr so that it can still be inspected after it has left the
 * page.
 */
#include "VELDO_VotePopup.h"

#include "PopupPageTest.h"

#include "VELDO_KidsControlButton2.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_MessageBox.h"
#include "VELDO_SettingsKeys.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace popup_page_test;
using VELDO_VotePopupTest = PopupPageTest;
using Event = DesktopBridge::TrackedEvent;

// Looks the popup up by tag, as the page's own call is not asked for a pointer; the result is null
// if the page added none or a node of another type.
VELDO_VotePopup* shownPopup(VELDO_PageLayer* page) {
    page->showPopupVote();
    return dynamic_cast<VELDO_VotePopup*>(page->getChildByTag(VELDO_PageLayer::kVotePopupTag));
}

TEST_F(VELDO_VotePopupTest, ThePageShowsTheRealPopupSizedToTheWindowAndReportsIt) {
    engine::RefPtr<VELDO_VotePopup> popup(shownPopup(m_page));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), VELDO_PageLayer::kVotePopupZOrder);
    // The panel takes 60 % of the 1280-wide window, 768 units, within half a unit. Its bounding
    // box includes the scale, whereas the label width below is measured in the picture's own
    // units.
    EXPECT_NEAR(popup->getPanelNode()->getBoundingBox().size.width, 1280.f * 0.6f, 0.5f);
    // The message keeps its case and wraps within 90 % of the picture; the button label is upper-cased.
    const float pictureWidth = popup->getPanelNode()->getContentSize().width;
    EXPECT_EQ(popup->getMessageLabel()->getString(), VELDO_LocalizedString("popup_voto_msg1"));
    EXPECT_NEAR(popup->getMessageLabel()->getDimensions().width, pictureWidth * 0.9f, 0.5f);
    ASSERT_NE(popup->getVoteButton()->getLabel(), nullptr);
    std::string upper = VELDO_LocalizedString("vota_btn");
    // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
    // of accented UTF-8 letters can be.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(popup->getVoteButton()->getLabel()->getString(), upper);
    EXPECT_EQ(bridge().getTrackedEvents(), (std::vector<Event>{{"Vote", "Popup", "Open", 0}}));
}

// The vote is logged as soon as the gate is passed, and "close" only after the exit time. ISVOTED
// and the reviews call are checked for the online case only.
TEST_F(VELDO_VotePopupTest, VoteReachesThePageOnlyAfterTheGateThenThePopupCloses) {
    bridge().setConnectionStatus(1);
    engine::RefPtr<VELDO_VotePopup> popup(shownPopup(m_page));
    ASSERT_NE(popup, nullptr);
    advance(kEntry);
    ASSERT_TRUE(tapThroughGate(popup->getVoteButton(), popup.get()));
    EXPECT_EQ(m_log, (Log{"vote"}));
    advance(kExit);
    advance(kExit);
    EXPECT_EQ(m_log, (Log{"vote", "close"}));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_TRUE(settings().getBoolForKey(VELDO_SettingsKeys::ISVOTED, false));
    const auto calls = bridge().getCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "openReviewsPage"), calls.end());
}

TEST_F(VELDO_VotePopupTest, CloseButtonClosesOnTouchDownWithoutVoting) {
    engine::RefPtr<VELDO_VotePopup> popup(shownPopup(m_page));
    ASSERT_NE(popup, nullptr);
    advance(kEntry);
    const engine::Vec2 at = worldCentre(popup->getCloseButton());
    // Only the press is sent before the check, which proves that closing does not wait for the
    // lift. The later release arrives when the popup has already gone and must add nothing to the
    // log.
    press(at.x, at.y);
    EXPECT_TRUE(popup->isClosing());
    advance(kExit);
    release(at.x, at.y);
    EXPECT_EQ(m_log, (Log{"close"}));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(m_page->getChildByTag(VELDO_KidsControlPopUp::kTag), nullptr);
}

// Offline, the vote shows the "no connection" box on the page while the popup closes: the box keeps
// the Back key from the page until it has gone, though the popup left after it came.
TEST_F(VELDO_VotePopupTest, VotingOfflineKeepsTheBackKeyFromThePageWhileTheNoConnectionBoxIsUp) {
    engine::RefPtr<VELDO_VotePopup> popup(shownPopup(m_page));
    ASSERT_NE(popup, nullptr);
    advance(kEntry);
    ASSERT_TRUE(tapThroughGate(popup->getVoteButton(), popup.get()));
    engine::RefPtr<VELDO_MessageBox> box(m_page->getmbox());
    ASSERT_NE(box, nullptr);
    advance(kExit);
    advance(kExit);
    ASSERT_EQ(popup->getParent(), nullptr);
    ASSERT_EQ(box->getParent(), m_page);
    EXPECT_FALSE(m_page->isKeyBackButtonEnabled()) << "the page hears the Back key under the box";
    EXPECT_TRUE(box->isKeyBackButtonEnabled());
    advance(4.f + kExit);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_TRUE(m_page->isKeyBackButtonEnabled());
}

// Creation fails before the "Open" event is tracked, so a popup nobody saw is not reported.
TEST_F(VELDO_VotePopupTest, AMissingPictureGivesNoPopup) {
    EXPECT_EQ(VELDO_VotePopup::create("text", "no_such_picture.png", 60.f), nullptr);
    EXPECT_TRUE(bridge().getTrackedEvents().empty());
}

} // namespace
