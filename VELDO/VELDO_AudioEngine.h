#pragma once

#include <string>
#include <vector>

/// The process-wide sound wrapper all game code plays through: one background music track and any
/// number of effects over `engine::AudioEngine`. Effects honour the parents' "SFX_DISABLED" switch and
/// share one volume, so a panel can lower them together while it is open. Created on first use and
/// never destroyed; main thread only (finish callbacks arrive there from the frame).
/// Usage: `int id = VELDO_AudioEngine::sharedInstance()->playEffect("camion_siren_loop.mp3", true);`
class VELDO_AudioEngine {
public:
    static constexpr float kDefaultMusicVolume = 0.2f;
    static constexpr float kDefaultEffectsVolume = 1.0f;

    static VELDO_AudioEngine* sharedInstance();
    virtual ~VELDO_AudioEngine() = default;
    VELDO_AudioEngine(const VELDO_AudioEngine&) = delete;
    VELDO_AudioEngine& operator=(const VELDO_AudioEngine&) = delete;

    // Music: "SFX_DISABLED" does not apply; callers check "MUSIC_DISABLED" themselves.
    int playBackgroundMusic(const std::string& file, bool loop);   ///< stops the current track first
    void stopBackgroundMusic();                                    ///< the id is kept
    void setBackgroundMusicVolume(float volume);                   ///< also stored for the next track

    // Effects: -1 when "SFX_DISABLED" is set (nothing plays) or the file cannot be played.
    int playEffect(const std::string& file);                       ///< not looping
    int playEffect(const std::string& file, bool loop);
    void stopEffect(int id);                                       ///< harmless for -1 and stale ids
    void stopAllEffects();
    void setEffectsVolume(float volume);                           ///< every tracked effect and later ones
    void removeIdFromList(int id);
    void unloadEffect(const std::string& file);                    ///< drops the engine's cached data

    /// Ids of the effects started and not yet finished or stopped, in start order (for tests).
    [[nodiscard]] const std::vector<int>& getEffectIds() const { return m_effectIds; }
    /// The current (or last) music id; -1 before the first track.
    [[nodiscard]] int getMusicId() const { return m_musicId; }

private:
    VELDO_AudioEngine() = default;
    void restoreDefaults();

    int m_musicId = -1;
    float m_effectsVolume = kDefaultEffectsVolume;
    float m_musicVolume = kDefaultMusicVolume;
    std::vector<int> m_effectIds;
};
