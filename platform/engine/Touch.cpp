/*
 * Makes touches and moves them, keeping one step of history so getDelta covers the last move
 * alone.
 */
#include "Touch.h"

namespace engine {

Touch* Touch::create(int id, Vec2 location) {
    auto* touch = new Touch(id, location);
    touch->autorelease();
    return touch;
}

void Touch::moveTo(Vec2 location) {
    m_previousLocation = m_location;
    m_location = location;
}

} // namespace engine
