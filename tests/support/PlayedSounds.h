#pragma once

// The files the audio engine was asked to play since the last call, in order; clears the record.

#include "AudioEngine.h"

#include <string>
#include <vector>

namespace test {

[[nodiscard]] inline std::vector<std::string> takePlayedSounds() {
    std::vector<std::string> files;
    for (const auto& record : engine::AudioEngine::shared().getPlayRecords()) files.push_back(record.file);
    engine::AudioEngine::shared().clearPlayRecords();
    return files;
}

} // namespace test
