#pragma once

#include <span>
#include <string>

/// A sound name of a toy's art that stands for a family of files: `pattern` holds one "%d", replaced
/// by `first + rand() mod variants` when a "play_sound" event names the pattern itself.
struct SoundTemplate {
    const char* pattern;
    int variants;
    int first = 1;
};

/// The one `%d` of a constant `pattern` replaced by `number` (text replacement: the pattern is never
/// used as a format string). A pattern without "%d" comes back unchanged.
std::string formatSoundVariant(const char* pattern, int number);

/// True for a bare sound file name: not empty, no "/" or "\\", no "..", not starting with ".".
bool isBareSoundName(const std::string& name);

/// Plays the string of a skeleton's "play_sound" event: when it equals one of `templates` (literally,
/// with its "%d"), a random variant of that template; otherwise the string itself. A string that is
/// not a bare file name is logged and not played. Returns the effect id, or -1 when nothing played.
/// Usage: `playToyEventSound(event.getStringValue(), kRobotSounds);`
int playToyEventSound(const std::string& value, std::span<const SoundTemplate> templates = {});
