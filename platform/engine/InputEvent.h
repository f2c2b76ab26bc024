#pragma once

#include "Types.h"

namespace engine {

/// One raw input event as the platform reports it, queued on the GL view and handed to the event
/// dispatcher at the start of the next frame. Touch locations are in window coordinates (origin
/// bottom-left, y up, window pixels) when queued; the view converts them to design space.
struct InputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased };

    static constexpr int KEY_BACK = 6;                         ///< the Android Back key

    Kind kind = Kind::TouchBegan;
    int id = 0;                                                ///< finger id, stable for a gesture
    Vec2 location;
    int keyCode = 0;
};

} // namespace engine
