#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// The headless audio engine: sounds "play" on the virtual clock for their file's real length, as
/// decoded by mpg123, and nothing is heard. Ids count up from 0 and are never reused, so a stale id
/// is a harmless no-op. Finish callbacks run on the main thread, from the frame that advances the
/// clock, only for sounds that end by themselves. Singleton, main thread only.
/// Usage: `int id = AudioEngine::shared().play("boing.mp3"); AudioEngine::shared().stop(id);`
class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    using FinishCallback = std::function<void(int id, const std::string& file)>;

    /// One play call, with the loop flag and volume as last set for that id.
    struct PlayRecord {
        int id = kInvalidId;
        std::string file;
        bool loop = false;
        float volume = 1.f;
    };

    static AudioEngine& shared();

    /// Starts a sound: a packaged name or an absolute path. -1 (logged) when the file is missing or
    /// does not decode as MPEG audio. Volume is clamped to [0, 1].
    [[nodiscard]] int play(const std::string& file, bool loop = false, float volume = 1.f);
    void stop(int id);                       ///< no finish callback; harmless for -1 and unknown ids
    void stopAll();                          ///< also drops every pending finish callback
    void pause(int id);
    void resume(int id);
    void pauseAll();                         ///< the application went to the background
    void resumeAll();                        ///< undoes pauseAll; sounds paused one by one stay paused
    void end();                              ///< stops everything and forgets decoded lengths; ids keep counting

    void setLoop(int id, bool loop);
    [[nodiscard]] bool isLoop(int id) const;
    void setVolume(int id, float volume);
    [[nodiscard]] float getVolume(int id) const;                    ///< 0 for an id not playing
    void setFinishCallback(int id, FinishCallback callback);        ///< ignored for an id not playing
    [[nodiscard]] bool isPlaying(int id) const;                     ///< started, not ended, paused or not
    [[nodiscard]] bool isPaused(int id) const;
    [[nodiscard]] float getDuration(int id) const;                  ///< seconds; 0 for an id not playing
    [[nodiscard]] float getCurrentTime(int id) const;               ///< seconds into the current loop
    [[nodiscard]] std::size_t getPlayingCount() const { return m_sounds.size(); }

    /// Length in seconds of a sound file, decoded once and cached; a negative value when not playable.
    [[nodiscard]] float getFileDuration(const std::string& file);
    void uncache(const std::string& file);   ///< forgets the file's decoded length
    void uncacheAll();

    // Background music: one track with its own volume, kept across tracks.
    int playBackgroundMusic(const std::string& file, bool loop);   ///< stops the previous track first
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float getBackgroundMusicVolume() const { return m_musicVolume; }
    [[nodiscard]] bool isBackgroundMusicPlaying() const;             ///< playing and not paused
    [[nodiscard]] int getBackgroundMusicId() const { return m_musicId; }

    /// Advances every sound that is not paused. The frame calls it once with its dt.
    void update(float dt);

    // For tests: every play call since the last clear, in order.
    [[nodiscard]] const std::vector<PlayRecord>& getPlayRecords() const { return m_records; }
    void clearPlayRecords() { m_records.clear(); }

private:
    struct Sound {
        std::string file;
        bool loop = false;
        float volume = 1.f;
        double durationSeconds = 0.0;
        double positionSeconds = 0.0;
        bool pausedOne = false;   // pause(id)
        bool pausedAll = false;   // pauseAll()
        FinishCallback onFinish;
    };

    AudioEngine() = default;
    [[nodiscard]] Sound* find(int id);
    [[nodiscard]] const Sound* find(int id) const;
    [[nodiscard]] PlayRecord* findRecord(int id);
    [[nodiscard]] std::string resolve(const std::string& file) const;

    std::map<int, Sound> m_sounds;                      // ordered by id, so callbacks fire in start order
    std::unordered_map<std::string, double> m_lengths;  // full path → seconds (negative: not playable)
    std::vector<PlayRecord> m_records;
    int m_nextId = 0;
    int m_musicId = kInvalidId;
    float m_musicVolume = 1.f;
};

} // namespace engine
