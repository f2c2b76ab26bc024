/*
 * Turns the sound name from a toy's animation event into a file to play. A name that equals a
 * template gets a random number put in, and the result must pass the bare-name check before it
 * reaches the audio engine.
 */
#include "ToySound.h"

#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Random.h"

std::string formatSoundVariant(const char* pattern, int number) {
    std::string text = pattern ? pattern : "";
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

bool isBareSoundName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

int playToyEventSound(const std::string& value, std::span<const SoundTemplate> templates) {
    if (value.empty()) return -1;
    std::string file = value;
    for (const SoundTemplate& sound : templates) {
        // The test for more than zero variants also keeps the remainder below from dividing by
        // zero.
        if (sound.pattern && value == sound.pattern && sound.variants > 0) {
            // With first 1 and variants 3, a remainder of 0 to 2 gives file number 1 to 3.
            file = formatSoundVariant(sound.pattern, sound.first + engine::Random::rand() % sound.variants);
            break;
        }
    }
    // Checked after the replacement, so a template's result has to pass as well.
    if (!isBareSoundName(file)) {
        engine::logWarning("TOY: sound name \"" + file + "\" is not a bare file name: not played");
        return -1;
    }
    return VELDO_AudioEngine::sharedInstance()->playEffect(file);
}
