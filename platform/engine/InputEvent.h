#pragma once

#include "Types.h"

#include <string>
#include <utility>

namespace engine {

/// One raw input event as the platform reports it, queued on the GL view and handed to the event
/// dispatcher at the start of the next frame. Touch locations are in window coordinates (origin
/// bottom-left, y up, window pixels) when queued; the view converts them to design space.
struct InputEvent {
    /// The text kinds are the keyboard of the edit box that is editing (none: dropped).
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased,
                      TextInserted, TextDeleteBackward, TextReturn, KeyboardDismissed };

    static constexpr int KEY_BACK = 6;                         ///< the Android Back key

    InputEvent() = default;
    InputEvent(Kind kind_, int id_, Vec2 location_, int keyCode_, std::string text_ = {})
        : kind(kind_), id(id_), location(location_), keyCode(keyCode_), text(std::move(text_)) {}

    Kind kind = Kind::TouchBegan;
    int id = 0;                                                ///< finger id, stable for a gesture
    Vec2 location;
    int keyCode = 0;
    std::string text;                                          ///< TextInserted: UTF-8
};

} // namespace engine
