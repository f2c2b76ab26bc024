#include "SdlWindow.h"

#include "Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(SdlWindow, MouseInTheWindowIsATouchInHostCoordinates) {
    struct Case {
        int x, y;
        engine::Size window, host;
        engine::Vec2 expected;
    };
    const Case cases[] = {
        {0, 0, {1280, 720}, {1280, 720}, {0, 720}},         // top-left → y at the top
        {0, 720, {1280, 720}, {1280, 720}, {0, 0}},         // bottom-left is the origin
        {640, 180, {1280, 720}, {1280, 720}, {640, 540}},
        {320, 90, {640, 360}, {1280, 720}, {640, 540}},     // a window half the host's size
        {100, 50, {0, 0}, {1280, 720}, {0, 0}},             // a window of no size maps nowhere
    };
    for (const Case& c : cases) {
        const engine::Vec2 p = SdlWindow::toHost(c.x, c.y, c.window, c.host);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.x << "," << c.y;
    }
}

// SDL's dummy video driver gives a window with a software renderer and no screen.
TEST(SdlWindow, ShowsTheHostsFrameWithItsBytesInPlace) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string why;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(4, 4, "test", why);
    ASSERT_TRUE(window) << why;
    std::vector<unsigned char> pixels(3 * 2 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(10 + i * 7);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255; // what the window shows is opaque
    engine::Image frame;
    ASSERT_TRUE(frame.initWithRawData(pixels.data(), pixels.size(), 3, 2));
    window->present(frame); // the window takes the frame's size
    EXPECT_EQ(window->readPixels(), pixels);
}

TEST(SdlWindow, WithoutADisplayItDoesNotOpenAndSaysWhy) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
    EXPECT_FALSE(SdlWindow::displayAvailable());
    std::string why;
    EXPECT_FALSE(SdlWindow::open(4, 4, "test", why));
    EXPECT_NE(why.find("no display"), std::string::npos);
}

} // namespace
