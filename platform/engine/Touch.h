#pragma once

#include "Ref.h"
#include "Types.h"

namespace engine {

/// One finger's gesture, from touch-down to lift or cancel. The dispatcher keeps one Touch object per
/// gesture, so listeners may compare pointers; ids are the host's and stay stable for the gesture.
/// Locations are in the scene's coordinates (origin bottom-left, y up), as the GL view reports them.
class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location);   ///< autoreleased

    [[nodiscard]] int getId() const { return m_id; }
    [[nodiscard]] Vec2 getLocation() const { return m_location; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return m_previousLocation; }
    [[nodiscard]] Vec2 getStartLocation() const { return m_startLocation; }
    [[nodiscard]] Vec2 getDelta() const { return m_location - m_previousLocation; }

    /// Moves the finger: the current location becomes the previous one.
    void moveTo(Vec2 location);

private:
    Touch(int id, Vec2 location) : m_id(id), m_location(location), m_previousLocation(location), m_startLocation(location) {}

    int m_id;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

} // namespace engine
