/*
 * Checks that the connection query follows the status of the installed platform bridge, and that
 * downloads refuse addresses other than http and https. The bridge is shared state, so its test
 * ends by installing null, which brings the base bridge back.
 */
#include "VELDO_Network.h"

#include "DesktopBridge.h"

#include <gtest/gtest.h>

namespace {

TEST(VELDO_Network, CheckConnectionFollowsThePlatformStatus) {
    auto* bridge = new DesktopBridge();
    VELDO_Bridge::installBridge(bridge);
    // The bridge is still used below, so installBridge must hold a reference of its own.
    bridge->release();
    EXPECT_FALSE(VELDO_Network::sharedInstance()->checkConnection());
    bridge->setConnectionStatus(1);
    EXPECT_TRUE(VELDO_Network::sharedInstance()->checkConnection());
    bridge->setConnectionStatus(2);
    EXPECT_TRUE(VELDO_Network::sharedInstance()->checkConnection());
    VELDO_Bridge::installBridge(nullptr);
    EXPECT_FALSE(VELDO_Network::sharedInstance()->checkConnection()) << "the base bridge reports no connection";
}

TEST(VELDO_Network, RefusesAddressesOtherThanHttpAndHttps) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/sheet.ods", "", "scp://127.0.0.1/x"}) {
        EXPECT_FALSE(VELDO_Network::sharedInstance()->downloadToMemory(url)) << url;
        EXPECT_TRUE(VELDO_Network::sharedInstance()->loadFileODSFromURL(url)->getTables().empty()) << url;
    }
    EXPECT_FALSE(VELDO_Network::sharedInstance()->downloadToMemory(nullptr));
}

} // namespace
