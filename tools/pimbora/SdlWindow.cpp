/*
 * Opens an SDL window, turns its mouse and keyboard events into host input, and shows finished
 * frames through one streaming texture. A caller loops over pumpEvents, present and
 * waitForNextFrame on an object that open returned. The press flag ties moves and releases to an
 * earlier press, the texture is kept until the frame size changes, and the next deadline carries
 * over from frame to frame.
 */
#include "SdlWindow.h"

#include "Host.h"
#include "Image.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// A variable that is set but empty counts as not set.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool SdlWindow::displayAvailable() {
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY") || environmentSet("SDL_VIDEODRIVER");
}

std::unique_ptr<SdlWindow> SdlWindow::open(int width, int height, const std::string& title, std::string& why) {
    if (!displayAvailable()) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL cannot start its video: ") + SDL_GetError();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here. From this line on, any
    // return runs the destructor, which balances the SDL_InitSubSystem call above; the earlier
    // returns have nothing to undo.
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    window->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window->m_window) window->m_renderer = SDL_CreateRenderer(window->m_window, -1, 0);
    // Some drivers offer no accelerated renderer; SDL's own software one draws into the window.
    if (window->m_window && !window->m_renderer) window->m_renderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!window->m_renderer) {
        why = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr; // the destructor closes what was opened
    }
    return window;
}

SdlWindow::~SdlWindow() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    // Comes last, once the texture, renderer and window that depend on the video subsystem are
    // gone.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

engine::Vec2 SdlWindow::toHost(int x, int y, engine::Size windowSize, engine::Size hostSize) {
    if (windowSize.width <= 0.f || windowSize.height <= 0.f) return {0.f, 0.f};
    const float sx = hostSize.width / windowSize.width;
    const float sy = hostSize.height / windowSize.height;
    // Scales first, then flips y. In a 640x360 window for a 1280x720 host, the point (100, 90) is
    // doubled to (200, 180) and becomes (200, 540).
    return {static_cast<float>(x) * sx, hostSize.height - static_cast<float>(y) * sy};
}

engine::Vec2 SdlWindow::mouseToHost(int x, int y, const Host& host) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    return toHost(x, y, {static_cast<float>(width), static_cast<float>(height)}, host.getWindowSize());
}

bool SdlWindow::pumpEvents(Host& host) {
    // Closing only clears this flag: the loop still drains the queue, so input waiting behind the
    // close event reaches the host too.
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            break;
        case SDL_KEYDOWN:
            // Holding Escape makes the system repeat the key; only the first press counts as Back.
            if (event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat) host.pressBack();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !m_pressed) {
                const engine::Vec2 p = mouseToHost(event.button.x, event.button.y, host);
                host.touchDown(0, p.x, p.y);
                m_pressed = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_pressed) {
                const engine::Vec2 p = mouseToHost(event.motion.x, event.motion.y, host);
                host.touchMove(0, p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press that was passed on, so the host gets downs and
            // ups in pairs.
            if (event.button.button == SDL_BUTTON_LEFT && m_pressed) {
                const engine::Vec2 p = mouseToHost(event.button.x, event.button.y, host);
                host.touchUp(0, p.x, p.y);
                m_pressed = false;
            }
            break;
        default:
            break;
        }
    }
    return open;
}

void SdlWindow::present(const engine::Image& frame) {
    const int width = frame.getWidth();
    const int height = frame.getHeight();
    if (width <= 0 || height <= 0) return;
    if (!m_texture || width != m_textureWidth || height != m_textureHeight) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        // RGBA32 is the byte order R, G, B, A on any machine: the image's own layout.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
        // The null texture makes the next call try again, whatever size is still stored.
        if (!m_texture) return;
        m_textureWidth = width;
        m_textureHeight = height;
        SDL_SetWindowSize(m_window, width, height);
    }
    SDL_UpdateTexture(m_texture, nullptr, frame.getData(), width * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

std::vector<std::uint8_t> SdlWindow::readPixels() const {
    int width = 0, height = 0;
    // An empty result stands for failure, here and when the read-back below fails.
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0 || width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) return {};
    return pixels;
}

void SdlWindow::waitForNextFrame(double frameSeconds) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const auto step = static_cast<std::uint64_t>(frameSeconds * static_cast<double>(frequency));
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // The first call, or one more than four steps late, sets a new deadline without sleeping. With
    // steps of 16 ticks and a deadline of 1000, a call at 1064 still catches up, while one at 1065
    // moves the deadline to 1081.
    if (m_nextFrameAt == 0 || now > m_nextFrameAt + 4 * step) {
        m_nextFrameAt = now + step;
        return;
    }
    if (now < m_nextFrameAt) SDL_Delay(static_cast<Uint32>((m_nextFrameAt - now) * 1000 / frequency));
    // Steps from the old deadline, not from now, so the milliseconds rounded off the sleep do not
    // add up over the frames.
    m_nextFrameAt += step;
}
