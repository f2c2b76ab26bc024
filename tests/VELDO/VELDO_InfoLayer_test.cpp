/*
 * Drives the info layer as a user would, by taps, typed text and the back key, then reads the
 * outcome from the layer, the stored settings and the calls recorded by the desktop bridge. A
 * recording provider takes the place of the default one, so an address stops there and the test
 * itself posts the result notification. The two-second wait before the field closes is checked by
 * advancing time to just before and just after it.
 */
#include "VELDO_InfoLayer.h"

#include "InfoLayerTest.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Button.h"
#include "VELDO_CheckBox.h"
#include "VELDO_NewsletterProvider.h"
#include "VELDO_NotifyResponse.h"
#include "VELDO_SettingsKeys.h"

#include "AudioEngine.h"
#include "NotificationCenter.h"
#include "Clock.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the addresses handed over; the test posts the outcome itself.
class RecordingProvider : public VELDO_NewsletterProvider {
public:
    // The instance is autoreleased, so whoever needs it for longer has to retain it, as the
    // fixture does with its RefPtr.
    static RecordingProvider* create() {
        auto* provider = new RecordingProvider();
        provider->autorelease();
        return provider;
    }
    // Keeps the addresses in call order, so the last one is the latest sign-up and an empty list
    // proves that nothing was sent.
    void subscribe(const std::string& email) override { addresses.push_back(email); }
    std::vector<std::string> addresses;
};

// Takes the place of the provider's reply. The tests look at the layer straight after this call
// without stepping a frame, so they rely on the notification being delivered before it returns.
void postResult(int code) {
    engine::NotificationCenter::getInstance().postNotification(
        "NOTIFY_ResponseMessage", VELDO_NotifyResponse::create(static_cast<enNotifyResponse>(code), nullptr));
}

class VELDO_InfoLayerTest : public test::InfoLayerTest {
protected:
    void SetUp() override {
        InfoLayerTest::SetUp();
        m_provider = RecordingProvider::create();
        // Installed before a test opens its layer, and held in m_provider so that the test can
        // still read the addresses later.
        VELDO_NewsletterProvider::installInstance(m_provider.get());
    }
    // Opens the e-mail field by its button and types `text` (nothing typed for an empty one).
    void typeMail(VELDO_InfoLayer* layer, const std::string& text) {
        show(layer, "newsletter");
        tapNode(layer->getNewsletterButton());
        // A failed ASSERT leaves only this helper and not the calling test, so the caller's own
        // checks still run after it.
        ASSERT_TRUE(layer->isEditingMail());
        ASSERT_TRUE(layer->getMailEditBox()->isEditing());
        if (!text.empty()) host().typeText(text);
        host().pressReturn();
        step();
    }
    engine::RefPtr<RecordingProvider> m_provider;
};

TEST(InfoLayerCheckMailTest, AddressesAreCheckedBeforeTheyAreSent) {
    struct Row {
        std::string text;
        bool passes;
    };
    const std::vector<Row> rows = {
        {"l@m.nnn", true},   {"@m.nnn", false},  {"lm.nnn", false},    {"l@mnnn", false}, {"l@m.n", false},
        {"l@m.nn", true},    {"a@b@c.de", true}, {std::string(138, 'a') + "@example.com", true},
        {std::string(139, 'a') + "@example.com", false},   // 151 characters
        {"a b@c.de", false}, {"a@c.de/../x", false}, {"a@c.de?x", false}, {"a@c.de#x", false},
        {"a%40@c.de", false}, {"a\\b@c.de", false}, {"a@c.de\t", false}, {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(VELDO_InfoLayer::checkMail(row.text.c_str()), row.passes) << row.text;
    EXPECT_FALSE(VELDO_InfoLayer::checkMail(nullptr));
}

TEST_F(VELDO_InfoLayerTest, TheListStartsAtTheRateCellAndResetOnlyWhenEnabled) {
    for (const bool reset : {false, true}) {
        engine::UserDefault::getInstance().setBoolForKey("INFORESET_ENABLED", reset);
        VELDO_InfoLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        engine::ScrollView* view = layer->getScrollView();
        // An offset of view height minus content height shows the top of the list: a view of 600
        // on a content of 1000 would stand at -400.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getViewSize().height - view->getContentSize().height);
        // The cells are stacked upwards from the bottom with one gap below the first and one above
        // each, so rate, last in the loop, is the top cell. The final y is four cell heights plus
        // five gaps, which has to equal the content height.
        float y = layer->getCellGap();
        for (const char* name : {"information", "settings", "newsletter", "rate"}) {
            engine::Node* cell = layer->getCell(name);
            ASSERT_NE(cell, nullptr) << name;
            EXPECT_FLOAT_EQ(cell->getPositionY(), y) << name;
            y += cell->getContentSize().height + layer->getCellGap();
        }
        EXPECT_FLOAT_EQ(view->getContentSize().height, y);
        EXPECT_EQ(layer->getCell("settings")->getChildByName("reset") != nullptr, reset);
        // Takes this layer away so that the next round opens a new one, which reads the changed
        // setting.
        layer->removeFromParent();
    }
    EXPECT_EQ(host().bridge().getTrackedScreens(), (std::vector<std::string>{"InfoLayer", "InfoLayer"}));
}

TEST_F(VELDO_InfoLayerTest, TheLinksOpenTheMakersPages) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    for (const char* link : {"instagram", "facebook", "privacy", "site"}) tapIn(layer, "information", link);
    // The calls come in the order of the taps. Only the site address gets a query, made of the
    // package id and a fixed source.
    EXPECT_EQ(bridgeCalls("openURL"),
              (std::vector<std::string>{"openURL " + VELDO_BuildSettings::makerInstagramUrl(),
                                        "openURL " + VELDO_BuildSettings::makerFacebookWebUrl(),
                                        "openURL " + VELDO_BuildSettings::makerPrivacyUrl(),
                                        "openURL " + VELDO_BuildSettings::makerSiteUrl() + "?appid=" +
                                            VELDO_BuildSettings::appPackageId() + "&source=cfg"}));
    using Event = DesktopBridge::TrackedEvent;
    // The privacy and site links leave no tracked event, so the two social links make up the whole
    // list.
    EXPECT_EQ(host().bridge().getTrackedEvents(), (std::vector<Event>{{"Instagram", "InfoLayer", "Goto Page", 0},
                                                                      {"Facebook", "InfoLayer", "Goto Page", 0}}));
}

TEST_F(VELDO_InfoLayerTest, TheSoundSwitchesWriteTheirSettingsAndDriveTheMusic) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // The stored keys say disabled while the switches say on, so a checked switch matches false in
    // the store.
    EXPECT_TRUE(layer->getSfxSwitch()->getChecked());
    EXPECT_TRUE(layer->getMusicSwitch()->getChecked());
    engine::UserDefault& store = engine::UserDefault::getInstance();
    tapIn(layer, "settings", "sfx");
    // The fallback given here is the opposite of the expected value, as in the reads below, so a
    // key that was never written fails the check.
    EXPECT_TRUE(store.getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false));
    EXPECT_FALSE(layer->getSfxSwitch()->getChecked());
    tapIn(layer, "settings", "sfx");
    EXPECT_FALSE(store.getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, true));

    // Music has to be started first, otherwise the check that it stopped could hold without the
    // switch doing anything.
    VELDO_AudioEngine::sharedInstance()->playBackgroundMusic("maintheme.mp3", true);
    tapIn(layer, "settings", "music");
    EXPECT_TRUE(store.getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false));
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    EXPECT_FALSE(engine::AudioEngine::shared().isPlaying(sound->getMusicId()));
    tapIn(layer, "settings", "music");
    EXPECT_FALSE(store.getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, true));
    // The id is asked for again, because playback that starts anew may have a different one.
    EXPECT_TRUE(engine::AudioEngine::shared().isPlaying(sound->getMusicId()));
}

// Parents can withdraw the analytics consent and give it again; a new layer shows the choice.
TEST_F(VELDO_InfoLayerTest, TheConsentSwitchWritesTheSettingAndTellsTheBridge) {
    engine::UserDefault& store = engine::UserDefault::getInstance();
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getTrackingSwitch()->getChecked());   // consent is the default
    tapIn(layer, "settings", "tracking");
    EXPECT_FALSE(store.getBoolForKey("UDEF_USER_ENABLE_TRACK", true));
    // The second layer shares no members with the first, so its unchecked switch has to come from
    // the stored setting.
    layer->removeFromParent();
    layer = open();
    EXPECT_FALSE(layer->getTrackingSwitch()->getChecked());
    tapIn(layer, "settings", "tracking");
    EXPECT_TRUE(store.getBoolForKey("UDEF_USER_ENABLE_TRACK", false));
    // Only the two taps reach the bridge; opening a layer with the consent withdrawn adds no call
    // of its own.
    EXPECT_EQ(bridgeCalls("setFirebaseAutoTracking"),
              (std::vector<std::string>{"setFirebaseAutoTracking false", "setFirebaseAutoTracking true"}));
}

TEST_F(VELDO_InfoLayerTest, OfflineTheRateAndNewsletterButtonsSaySo) {
    host().bridge().setConnectionStatus(0);
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    for (const char* cell : {"rate", "newsletter"}) {
        show(layer, cell);
        // The comparison goes through std::string, because == on two char pointers compares
        // addresses and not text.
        tapNode(cell == std::string("rate") ? layer->getVoteButton() : layer->getNewsletterButton());
        EXPECT_EQ(messageOf(layer), "No internet connection.\nPlease try again later.") << cell;
        // Puts time between the two taps so that the second check does not read the message of the
        // first cell.
        advance(4.5f);
    }
    EXPECT_FALSE(layer->isEditingMail());
    // Being offline must leave no trace of a vote: a stored ISVOTED would count a rating the user
    // never had the chance to give.
    EXPECT_TRUE(bridgeCalls("openReviewsPage").empty());
    EXPECT_FALSE(engine::UserDefault::getInstance().getBoolForKey("ISVOTED", false));
}

TEST_F(VELDO_InfoLayerTest, RatingOpensTheReviewsAndPutsThePromptOffForFourWeeks) {
    // A fixed clock makes the stored time exact: four weeks are 4 * 7 * 24 * 60 = 40320 minutes,
    // so the next prompt falls at 1,040,320.
    engine::Clock::setFixedMinutesSinceEpoch(1'000'000);
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    tapNode(layer->getVoteButton());
    EXPECT_EQ(bridgeCalls("openReviewsPage").size(), 1u);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("ISVOTED", false));
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey("MINUTES_NEXT_POPUP_VOTE", 0), 1'000'000 + 40320);
    // The fixed time is global and would otherwise carry over into later tests.
    engine::Clock::reset();
}

TEST_F(VELDO_InfoLayerTest, TheFieldOpensOnceAndBackClosesItThenTheLayer) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    show(layer, "newsletter");
    tapNode(layer->getNewsletterButton());
    ASSERT_TRUE(layer->isEditingMail());
    EXPECT_TRUE(layer->getMailEditBox()->isVisible());
    // The open field locks both the button and the scrolling, and closing it has to free both
    // again, as checked after the back key.
    EXPECT_FALSE(layer->getNewsletterButton()->getEnabled());
    EXPECT_FALSE(layer->getScrollView()->isTouchEnabled());
    // The handler is called directly, since the button is disabled by now and a tap should not get
    // through to it.
    layer->buttonMailClick(nullptr);   // pressed again: still the one field
    EXPECT_TRUE(layer->getMailEditBox()->isEditing());
    host().typeText("half@typed");
    // The first back is spent on the field: the half-typed text is dropped, nothing is sent and
    // the layer keeps its parent. The next back makes the layer itself leave.
    back();
    EXPECT_FALSE(layer->isEditingMail());
    EXPECT_FALSE(layer->getMailEditBox()->isVisible());
    EXPECT_EQ(layer->getMailEditBox()->getText(), "");
    EXPECT_TRUE(m_provider->addresses.empty());
    EXPECT_TRUE(layer->getNewsletterButton()->getEnabled());
    EXPECT_TRUE(layer->getScrollView()->isTouchEnabled());
    EXPECT_EQ(layer->getParent(), m_owner);
    const engine::RefPtr<VELDO_InfoLayer> keep(layer);   // to look at it once it has left
    back();
    advance(0.5f);
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(VELDO_InfoLayerTest, AnEmptyFieldClosesAtOnceAndABadAddressAfterTwoSeconds) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    typeMail(layer, "");
    EXPECT_FALSE(layer->isEditingMail());
    EXPECT_EQ(messageOf(layer), "");

    // A bad address shows the error icon at once but keeps the field open for two seconds: still
    // there after 1.9 s, gone after 2.1 s, and only then does the message appear.
    typeMail(layer, "not-an-address");
    EXPECT_TRUE(layer->getMailErrorIcon()->isVisible());
    EXPECT_TRUE(layer->isEditingMail());
    advance(1.9f);
    EXPECT_TRUE(layer->isEditingMail());
    advance(0.2f);
    EXPECT_FALSE(layer->isEditingMail());
    EXPECT_EQ(messageOf(layer), "Sign-up failed.\nPlease try again.");
    EXPECT_TRUE(m_provider->addresses.empty());
}

TEST_F(VELDO_InfoLayerTest, EditingAgainStopsTheBadAddressClose) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    typeMail(layer, "bad");
    // Opening the keyboard again calls off the pending close and hides the icon. The 2.5 s below
    // go past the two-second limit, so a close that was still pending would show.
    layer->getMailEditBox()->openKeyboard();
    EXPECT_FALSE(layer->getMailErrorIcon()->isVisible());
    advance(2.5f);
    EXPECT_TRUE(layer->isEditingMail());
}

// A new sign-up: the ok icon, the event, and 2 s later the field closes with the thanks for 3 s.
TEST_F(VELDO_InfoLayerTest, ASignUpResultShowsItsIconThenClosesWithItsMessage) {
    struct Row {
        int code;
        bool ok;
        const char* eventLabel;   // empty: no event
        const char* message;
    };
    // 6000 and 6002 end with the same thanks, but 6000 leaves no event; 6001 is tracked as an
    // error.
    const std::vector<Row> rows = {{6002, true, "OK", "Thank you for signing up!"},
                                   {6000, true, "", "Thank you for signing up!"},
                                   {6001, false, "Error", "Sign-up failed.\nPlease try again."}};
    for (const Row& row : rows) {
        VELDO_InfoLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        // The bridge keeps the events of earlier rows, so each row counts from where it starts.
        const std::size_t eventsBefore = host().bridge().getTrackedEvents().size();
        typeMail(layer, "parent@example.com");
        ASSERT_EQ(m_provider->addresses.back(), "parent@example.com");
        postResult(row.code);
        EXPECT_EQ(layer->getMailOkIcon()->isVisible(), row.ok) << row.code;
        EXPECT_EQ(layer->getMailErrorIcon()->isVisible(), !row.ok) << row.code;
        // The box takes no input while the icon shows. The close has to enable it again, or the
        // next sign-up could not be typed.
        EXPECT_FALSE(layer->getMailEditBox()->isEnabled());
        const auto events = host().bridge().getTrackedEvents();
        if (*row.eventLabel) {
            ASSERT_EQ(events.size(), eventsBefore + 1) << row.code;
            EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Newsletter", "Subscribe", row.eventLabel, 0}));
        } else {
            EXPECT_EQ(events.size(), eventsBefore) << row.code;
        }
        advance(1.9f);
        EXPECT_TRUE(layer->isEditingMail());
        advance(0.2f);
        EXPECT_FALSE(layer->isEditingMail());
        EXPECT_TRUE(layer->getMailEditBox()->isEnabled());
        EXPECT_EQ(messageOf(layer), row.message) << row.code;
        advance(3.5f);
        EXPECT_EQ(messageOf(layer), "") << row.code;
        layer->removeFromParent();
    }
}

// Other results on the same notification leave the box on screen; a result that comes after the
// field was closed leaves the next field usable.
TEST_F(VELDO_InfoLayerTest, UnrelatedAndLateResultsChangeNothing) {
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    layer->showMessageBox("shown", 0);
    postResult(2000);
    EXPECT_EQ(messageOf(layer), "shown");
    // Clears the text so that the check for an empty message further down depends only on the late
    // result.
    layer->removeMessageBox();

    typeMail(layer, "parent@example.com");
    // The address has already been handed over, so the reply finds no field open. It must not show
    // the icon, bring up a message after the two seconds or leave the box disabled for the next
    // sign-up.
    back();   // closed before the reply
    postResult(6001);
    EXPECT_FALSE(layer->getMailErrorIcon()->isVisible());
    advance(2.5f);
    EXPECT_EQ(messageOf(layer), "");
    show(layer, "newsletter");
    tapNode(layer->getNewsletterButton());
    EXPECT_TRUE(layer->getMailEditBox()->isEnabled());
    EXPECT_TRUE(layer->getMailEditBox()->isEditing());
}

} // namespace
