/*
 * Stores a changed enabled flag first, then has any dispatcher refresh its copy.
 */
#include "EventListener.h"

#include "EventDispatcher.h"

namespace engine {

void EventListener::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_dispatcher) m_dispatcher->listenerChanged(this);
}

} // namespace engine
