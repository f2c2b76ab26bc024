#pragma once

#include "InputEvent.h"
#include "Ref.h"
#include "Types.h"

#include <string>
#include <vector>

namespace engine {

/// How a design resolution maps onto the window. NO_BORDER fills the window, cropping one axis.
enum class ResolutionPolicy { NO_BORDER };

/// Attributes of the drawing context the application asks for before the view exists.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

/// The window the game draws into: frame size in pixels, an optional design resolution, and the
/// queue of raw input the platform delivers between frames. Main thread only.
/// Without a design resolution, window size = frame size = visible size.
class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    [[nodiscard]] static GLContextAttrs getGLContextAttrs();

    [[nodiscard]] const std::string& getViewName() const { return m_viewName; }
    void setFrameSize(float width, float height);
    [[nodiscard]] const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] bool hasDesignResolution() const { return m_hasDesign; }
    /// The design size when one is set, otherwise the frame size.
    [[nodiscard]] Size getDesignResolutionSize() const;
    [[nodiscard]] Size getVisibleSize() const;                 ///< in design units
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    [[nodiscard]] float getScaleX() const { return m_scale; }  ///< design unit → window pixels
    [[nodiscard]] float getScaleY() const { return m_scale; }
    /// A window point (pixels, origin bottom-left) in design space.
    [[nodiscard]] Vec2 convertWindowToDesign(const Vec2& windowPoint) const;

    /// Queues an event for the next frame; touch locations are converted to design space now.
    void queueInput(const InputEvent& event);
    /// Hands over and clears everything queued so far (the frame's input step).
    [[nodiscard]] std::vector<InputEvent> takeQueuedInput();
    void clearQueuedInput() { m_queue.clear(); }
    [[nodiscard]] std::size_t getQueuedInputCount() const { return m_queue.size(); }

    void end() { m_endRequested = true; }                      ///< the platform closes the window
    [[nodiscard]] bool isEndRequested() const { return m_endRequested; }

private:
    GLView() = default;
    void updateScale();

    std::string m_viewName;
    Size m_frameSize;
    Size m_designSize;
    bool m_hasDesign = false;
    float m_scale = 1.f;
    std::vector<InputEvent> m_queue;
    bool m_endRequested = false;
};

} // namespace engine
