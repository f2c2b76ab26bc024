#include "EventDispatcher.h"

namespace engine {

EventDispatcher* EventDispatcher::create() {
    auto* dispatcher = new EventDispatcher();
    dispatcher->autorelease();
    return dispatcher;
}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::dispatchInput(const std::vector<InputEvent>&) {}

void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}

void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}

void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}

void EventDispatcher::reset() { m_enabled = true; }

} // namespace engine
