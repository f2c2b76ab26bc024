#pragma once

#include "Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Host;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {
class Image;
}

/// A desktop window (SDL2) showing the host's software-rendered frames at real time. The left mouse
/// button plays one finger (pressed, moved while held, released) in the host's window coordinates;
/// Escape is the Back key; closing the window ends the run. Main thread; one at a time.
/// Usage: `std::string why; auto window = SdlWindow::open(1280, 720, "pimbora", why);`
class SdlWindow {
public:
    /// True when there is a display to open a window on: $DISPLAY or $WAYLAND_DISPLAY is set, or
    /// $SDL_VIDEODRIVER names a driver (e.g. "dummy", which opens a window nothing shows).
    [[nodiscard]] static bool displayAvailable();
    /// A window of `width` × `height` pixels, or null with the reason in `why`.
    static std::unique_ptr<SdlWindow> open(int width, int height, const std::string& title, std::string& why);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Hands the window's pending input to the host; false once the window was closed.
    bool pumpEvents(Host& host);
    /// Shows a frame (upright straight-alpha RGBA8, as `Host::captureFrame` gives); the window takes
    /// the frame's size when it changes.
    void present(const engine::Image& frame);
    /// Sleeps until `frameSeconds` after the previous call, so frames pass at real time; a run that
    /// falls behind by more than a few frames starts counting afresh instead of rushing.
    void waitForNextFrame(double frameSeconds);
    /// What the window shows, as RGBA8 rows from the top (its renderer's read-back).
    [[nodiscard]] std::vector<std::uint8_t> readPixels() const;

    /// A point of a window of `windowSize` (pixels, origin top-left, y down) in the host's window
    /// coordinates for a host window of `hostSize` (origin bottom-left, y up), scaled when they differ.
    [[nodiscard]] static engine::Vec2 toHost(int x, int y, engine::Size windowSize, engine::Size hostSize);

private:
    SdlWindow() = default;
    [[nodiscard]] engine::Vec2 mouseToHost(int x, int y, const Host& host) const;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_pressed = false;
    std::uint64_t m_nextFrameAt = 0; // performance-counter ticks; 0 before the first frame
};
