#pragma once

#include <string>

namespace spine {

/// A named event and its default values; a key of an event timeline may override the values.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
    std::string audioPath;
    float volume = 1.f;
    float balance = 0.f;
};

} // namespace spine
