#include "AndroidAppInit.h"

#include "Application.h"

#include <gtest/gtest.h>

// Each call makes a new delegate and deletes the one before it: one delegate at a time.
TEST(AndroidAppInit, EachCallReplacesTheDelegate) {
    EXPECT_EQ(androidAppDelegate(), nullptr);
    android_app_init(nullptr);
    engine::Application* first = androidAppDelegate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), first);
    android_app_init(nullptr);
    engine::Application* second = androidAppDelegate();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), second);
}
