#pragma once

#include "EventData.h"

#include <string>

namespace spine {

/// One firing of an event key: its data and the values the key carries.
struct Event {
    const EventData* data = nullptr;  ///< owned by the skeleton data, which outlives the state
    float time = 0.f;                 ///< animation time of the key
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
    float volume = 1.f;
    float balance = 0.f;

    [[nodiscard]] const std::string& getName() const { return data->name; }
    [[nodiscard]] const std::string& getStringValue() const { return stringValue; }
};

} // namespace spine
