/*
 * Keeps the music id and a list of running effect ids beside the engine's player, so that later
 * stops and volume changes reach the sounds started here. An effect enters the list once its play
 * succeeds and leaves it through its finish callback, a stop or an engine reset. The two stored
 * volumes outlive single sounds and are applied to whatever starts next.
 */
#include "VELDO_AudioEngine.h"

#include "VELDO_SettingsKeys.h"

#include "AudioEngine.h"
#include "EngineReset.h"
#include "UserDefault.h"

#include <algorithm>

namespace {

[[nodiscard]] bool effectsDisabled() {
    return engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false);
}

} // namespace

VELDO_AudioEngine* VELDO_AudioEngine::sharedInstance() {
    // The lambda runs on the first call alone, so the reset hook is registered once however often
    // the instance is asked for.
    static VELDO_AudioEngine* instance = [] {
        auto* audio = new VELDO_AudioEngine; // never destroyed: effects may be stopped at exit
        // An engine reset stops every sound, so the ids kept here would be stale.
        engine::addResetHook([audio] { audio->restoreDefaults(); });
        return audio;
    }();
    return instance;
}

// Only forgets ids and volumes and stops nothing, so a sound still playing at this point could no
// longer be reached by the later stop calls.
void VELDO_AudioEngine::restoreDefaults() {
    m_musicId = -1;
    m_effectsVolume = kDefaultEffectsVolume;
    m_musicVolume = kDefaultMusicVolume;
    m_effectIds.clear();
}

int VELDO_AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    auto& audio = engine::AudioEngine::shared();
    audio.stop(m_musicId);
    m_musicId = audio.play(file, false, 1.0f);
    audio.setLoop(m_musicId, loop);
    audio.setVolume(m_musicId, m_musicVolume);
    return m_musicId;
}

void VELDO_AudioEngine::stopBackgroundMusic() {
    engine::AudioEngine::shared().stop(m_musicId);
}

void VELDO_AudioEngine::setBackgroundMusicVolume(float volume) {
    engine::AudioEngine::shared().setVolume(m_musicId, volume);
    m_musicVolume = volume;
}

int VELDO_AudioEngine::playEffect(const std::string& file) {
    if (effectsDisabled()) return -1;
    return playEffect(file, false);
}

int VELDO_AudioEngine::playEffect(const std::string& file, bool loop) {
    if (effectsDisabled()) return -1;
    auto& audio = engine::AudioEngine::shared();
    const int id = audio.play(file, false, 1.0f);
    // NOTE: a failed play (-1) is not kept: nothing would ever remove it, and the list would grow
    // with every missing sound.
    if (id < 0) return id;
    m_effectIds.push_back(id);
    // The new id is already in the list, so this pass gives it the shared volume along with the
    // older ones.
    for (int tracked : m_effectIds) audio.setVolume(tracked, m_effectsVolume);
    audio.setLoop(id, loop);
    // Capturing `this` holds because the instance is never destroyed.
    audio.setFinishCallback(id, [this](int finished, const std::string&) { removeIdFromList(finished); });
    return id;
}

void VELDO_AudioEngine::stopEffect(int id) {
    engine::AudioEngine::shared().stop(id);
    removeIdFromList(id);
}

void VELDO_AudioEngine::stopAllEffects() {
    auto& audio = engine::AudioEngine::shared();
    for (int id : m_effectIds) audio.stop(id);
    m_effectIds.clear();
}

void VELDO_AudioEngine::setEffectsVolume(float volume) {
    auto& audio = engine::AudioEngine::shared();
    for (int id : m_effectIds) audio.setVolume(id, volume);
    m_effectsVolume = volume;
}

// An id that is not in the list changes nothing, so a finish callback may arrive after
// `stopEffect` has already removed the id.
void VELDO_AudioEngine::removeIdFromList(int id) {
    m_effectIds.erase(std::remove(m_effectIds.begin(), m_effectIds.end(), id), m_effectIds.end());
}

void VELDO_AudioEngine::unloadEffect(const std::string& file) {
    engine::AudioEngine::shared().uncache(file);
}
