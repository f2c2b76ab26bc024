/*
 * Maps window pixels to a design space and queues platform input until the frame takes it. One
 * scale, recomputed by both size setters, drives the visible area and the point conversion; until
 * a design size is set, coordinates pass unchanged. queueInput converts touches with the scale of
 * that moment, so a later resize does not move events already waiting.
 */
#include "GLView.h"

#include <algorithm>

namespace engine {

namespace {
GLContextAttrs g_contextAttrs;
} // namespace

GLView* GLView::create(const std::string& viewName) { return createWithRect(viewName, Rect{0.f, 0.f, 0.f, 0.f}); }

// Only the size of `rect` is used; its origin is ignored.
GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    auto* view = new GLView();
    view->m_viewName = viewName;
    view->m_frameSize = rect.size;
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

void GLView::setFrameSize(float width, float height) {
    m_frameSize = {std::max(0.f, width), std::max(0.f, height)};
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // A size that is not positive is ignored and the previous design stays, which keeps
    // updateScale from dividing by zero.
    if (width <= 0.f || height <= 0.f) return;
    m_designSize = {width, height};
    m_hasDesign = true;
    updateScale();
}

// A design of 800x600 in a 1600x900 frame has ratios 2 and 1.5, so the scale is 2: 800x450 units
// are visible, from origin (0, 75). An empty frame gets scale 1, so the divisions by it stay
// valid.
void GLView::updateScale() {
    if (!m_hasDesign || m_frameSize.width <= 0.f || m_frameSize.height <= 0.f) {
        m_scale = 1.f;
        return;
    }
    // No border: the larger ratio, so the design fills the window and one axis is cropped.
    m_scale = std::max(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
}

Size GLView::getDesignResolutionSize() const { return m_hasDesign ? m_designSize : m_frameSize; }

Size GLView::getVisibleSize() const {
    if (!m_hasDesign) return m_frameSize;
    return {m_frameSize.width / m_scale, m_frameSize.height / m_scale};
}

Vec2 GLView::getVisibleOrigin() const {
    if (!m_hasDesign) return Vec2::ZERO;
    const Size visible = getVisibleSize();
    return {(m_designSize.width - visible.width) / 2.f, (m_designSize.height - visible.height) / 2.f};
}

Vec2 GLView::convertWindowToDesign(const Vec2& windowPoint) const {
    if (!m_hasDesign) return windowPoint;
    // The design rectangle, scaled, is centred on the window.
    const Vec2 viewportOrigin{(m_frameSize.width - m_designSize.width * m_scale) / 2.f,
                              (m_frameSize.height - m_designSize.height * m_scale) / 2.f};
    // In that example the viewport origin is (0, -150), so window point (0, 0) becomes (0, 75),
    // the visible origin.
    return (windowPoint - viewportOrigin) / m_scale;
}

void GLView::queueInput(const InputEvent& event) {
    InputEvent converted = event;
    const bool touch = event.kind == InputEvent::Kind::TouchBegan || event.kind == InputEvent::Kind::TouchMoved ||
                       event.kind == InputEvent::Kind::TouchEnded || event.kind == InputEvent::Kind::TouchCancelled;
    if (touch) {
        converted.location = convertWindowToDesign(event.location);
    }
    m_queue.push_back(converted);
}

std::vector<InputEvent> GLView::takeQueuedInput() {
    std::vector<InputEvent> events;
    // The swap empties the queue at once, so events queued while this batch is handled wait for
    // the next call.
    events.swap(m_queue);
    return events;
}

} // namespace engine
