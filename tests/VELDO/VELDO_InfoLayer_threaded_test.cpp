#include "VELDO_InfoLayer.h"

#include "InfoLayerTest.h"
#include "NewsletterServer.h"

#include "VELDO_Button.h"
#include "VELDO_MailChimpProvider.h"
#include "VELDO_NewsletterProvider.h"

#include "HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The whole sign-up as a parent makes it: the field typed into, the service asked and answered on
// the loopback, the ok icon, then the thanks.
class VELDO_InfoLayerSignUpTest : public test::InfoLayerTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
        step();
        InfoLayerTest::TearDown();
    }
    void settle() {
        for (int round = 0; round < 4; ++round) {
            ASSERT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
            step();
        }
    }
    test::NewsletterServer m_server;
};

TEST_F(VELDO_InfoLayerSignUpTest, ANewAddressIsSignedUpEndToEnd) {
    VELDO_NewsletterProvider::installInstance(
        VELDO_MailChimpProvider::create({m_server.baseUrl(), "0123abcd-us6", test::NewsletterServer::kListId}));
    VELDO_InfoLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    show(layer, "newsletter");
    tapNode(layer->getNewsletterButton());
    host().typeText("New.Parent@Example.com");
    host().pressReturn();
    step();
    settle();
    EXPECT_EQ(m_server.requestLines(),
              (std::vector<std::string>{"GET /members/" + VELDO_MailChimpProvider::subscriberId("new.parent@example.com"),
                                        "POST /members"}));
    EXPECT_TRUE(layer->getMailOkIcon()->isVisible());
    advance(2.1f);
    EXPECT_FALSE(layer->isEditingMail());
    EXPECT_EQ(messageOf(layer), "Thank you for signing up!");
}

// The build's account is empty: the sign-up fails at once, nothing reaches the service.
TEST_F(VELDO_InfoLayerSignUpTest, WithoutAnAccountKeyTheSignUpFailsUnsent) {
    VELDO_InfoLayer* layer = open();   // the default provider, on the build's (empty) account
    ASSERT_NE(layer, nullptr);
    show(layer, "newsletter");
    tapNode(layer->getNewsletterButton());
    host().typeText("parent@example.com");
    host().pressReturn();
    step();
    EXPECT_TRUE(layer->getMailErrorIcon()->isVisible());
    settle();
    EXPECT_TRUE(m_server.requests().empty());
    advance(2.1f);
    EXPECT_EQ(messageOf(layer), "Sign-up failed.\nPlease try again.");
}

} // namespace
