#include "AndroidAppInit.h"

#include "Application.h"

#include <gtest/gtest.h>

namespace {

int g_alive = 0;

class CountedDelegate : public engine::Application {
public:
    CountedDelegate() { ++g_alive; }
    ~CountedDelegate() override { --g_alive; }
    bool applicationDidFinishLaunching() override { return true; }
};

} // namespace

// Stands in for the game's factory, which the device's library links in.
extern "C" engine::Application* pimbora_create_application_delegate() { return new CountedDelegate(); }

// Each call makes a new delegate and deletes the one before it: one delegate at a time.
TEST(AndroidAppInit, EachCallReplacesTheDelegate) {
    EXPECT_EQ(androidAppDelegate(), nullptr);
    android_app_init(nullptr);
    ASSERT_NE(androidAppDelegate(), nullptr);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(engine::Application::getInstance(), androidAppDelegate());
    android_app_init(nullptr);
    EXPECT_EQ(g_alive, 1) << "the earlier delegate is gone";
    EXPECT_EQ(engine::Application::getInstance(), androidAppDelegate());
}
