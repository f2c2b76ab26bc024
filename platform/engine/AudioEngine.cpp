/*
 * Plays sounds without output by moving a position along each sound's decoded length. play()
 * resolves the name, takes the length from m_lengths or decodes it, then adds a Sound to m_sounds
 * and a PlayRecord to m_records. Calls that take an id look it up in m_sounds and do nothing, or
 * return a default, once it is gone. update() advances the positions, wraps looping sounds,
 * removes ended ones and then runs their callbacks. The music calls are the ordinary ones made
 * with m_musicId, so a track is also an entry in m_sounds.
 */
#include "AudioEngine.h"

#include "EngineReset.h"
#include "FileUtils.h"
#include "Log.h"

// Sound lengths come from decoding the file's frames with mpg123.
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// Rounding slack when comparing accumulated frame times with a length: 72 frames of a float 1/60 must
// end a 1.2 s sound on the 72nd frame, not the 73rd.
constexpr double kTimeEpsilon = 1e-6;

// Lets the early returns of decodeLength() close the file and free the decoder; unique_ptr skips
// the call for a null handle.
struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

/// Seconds of audio in the file, from a full scan of its frames; negative when it does not decode.
double decodeLength(const std::string& fullPath) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); }); // a no-op on current mpg123, needed on older ones
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
    if (!handle) return -1.0;
    // Junk files make mpg123 print resync notes; the caller logs one clear line instead.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(handle.get(), fullPath.c_str()) != MPG123_OK) return -1.0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
        return -1.0;
    }
    // Without this scan mpg123_length() may return only an estimate, and sounds would end too
    // early or too late.
    if (mpg123_scan(handle.get()) != MPG123_OK) return -1.0;
    // Samples are counted per channel, so stereo needs no halving: 52920 samples at 44100 Hz give
    // 1.2 s.
    off_t samples = mpg123_length(handle.get());
    if (samples <= 0) return -1.0;
    return static_cast<double>(samples) / static_cast<double>(rate);
}

} // namespace

AudioEngine& AudioEngine::shared() {
    static AudioEngine* instance = [] {
        auto* audio = new AudioEngine; // never destroyed: sounds may be touched at exit
        // end() leaves the records and the music volume alone, so the hook resets them itself.
        // m_nextId keeps running, so an id from before the reset cannot match a sound started
        // after it.
        addResetHook([audio] {
            audio->end();
            audio->clearPlayRecords();
            audio->m_musicVolume = 1.f;
        });
        return audio;
    }();
    return *instance;
}

std::string AudioEngine::resolve(const std::string& file) const {
    return FileUtils::getInstance().fullPathForFilename(file);
}

float AudioEngine::getFileDuration(const std::string& file) {
    std::string full = resolve(file);
    if (full.empty()) return -1.f;
    auto it = m_lengths.find(full);
    // A failed decode is stored as -1 too, so a junk file is scanned once and not on every call.
    // uncache(), uncacheAll() or end() make the next call read the file again.
    if (it == m_lengths.end()) it = m_lengths.emplace(full, decodeLength(full)).first;
    return static_cast<float>(it->second);
}

int AudioEngine::play(const std::string& file, bool loop, float volume) {
    std::string full = resolve(file);
    if (full.empty()) {
        logWarning("AUDIO: file not found: " + file);
        return kInvalidId;
    }
    auto it = m_lengths.find(full);
    if (it == m_lengths.end()) it = m_lengths.emplace(full, decodeLength(full)).first;
    if (it->second <= 0.0) {
        logWarning("AUDIO: not playable (not MPEG audio): " + file);
        return kInvalidId;
    }
    // The id is taken only after the file proved playable, so a failed play uses up no id and
    // leaves no record.
    const int id = m_nextId++;
    Sound sound;
    sound.file = file;
    sound.loop = loop;
    sound.volume = std::clamp(volume, 0.f, 1.f);
    sound.durationSeconds = it->second;
    // Records the clamped volume: a call with 1.5 is listed as 1.
    m_records.push_back({id, file, loop, sound.volume});
    m_sounds.emplace(id, std::move(sound));
    return id;
}

AudioEngine::Sound* AudioEngine::find(int id) {
    auto it = m_sounds.find(id);
    return it == m_sounds.end() ? nullptr : &it->second;
}

const AudioEngine::Sound* AudioEngine::find(int id) const {
    auto it = m_sounds.find(id);
    return it == m_sounds.end() ? nullptr : &it->second;
}

// Returns null when the records were cleared while the sound plays on, so callers must test the
// result.
AudioEngine::PlayRecord* AudioEngine::findRecord(int id) {
    // Records are appended in id order, so a binary search finds one.
    auto it = std::lower_bound(m_records.begin(), m_records.end(), id,
                               [](const PlayRecord& r, int value) { return r.id < value; });
    return it != m_records.end() && it->id == id ? &*it : nullptr;
}

// Erasing the sound destroys its callback with it, so none is run; the play record stays.
// m_musicId may go on naming an erased track, which does no harm because later lookups find
// nothing.
void AudioEngine::stop(int id) {
    m_sounds.erase(id);
}

void AudioEngine::stopAll() {
    m_sounds.clear();
}

void AudioEngine::pause(int id) {
    if (Sound* s = find(id)) s->pausedOne = true;
}

void AudioEngine::resume(int id) {
    if (Sound* s = find(id)) s->pausedOne = false;
}

// Uses a flag apart from pausedOne, so a sound paused both ways runs again only after both are
// undone. Only sounds that exist now are marked; one started later is not paused.
void AudioEngine::pauseAll() {
    for (auto& [id, sound] : m_sounds) sound.pausedAll = true;
}

void AudioEngine::resumeAll() {
    for (auto& [id, sound] : m_sounds) sound.pausedAll = false;
}

void AudioEngine::end() {
    m_sounds.clear();
    m_lengths.clear();
    m_musicId = kInvalidId;
}

void AudioEngine::setLoop(int id, bool loop) {
    Sound* s = find(id);
    if (!s) return;
    s->loop = loop;
    if (PlayRecord* r = findRecord(id)) r->loop = loop;
}

bool AudioEngine::isLoop(int id) const {
    const Sound* s = find(id);
    return s && s->loop;
}

void AudioEngine::setVolume(int id, float volume) {
    Sound* s = find(id);
    if (!s) return;
    s->volume = std::clamp(volume, 0.f, 1.f);
    if (PlayRecord* r = findRecord(id)) r->volume = s->volume;
}

float AudioEngine::getVolume(int id) const {
    const Sound* s = find(id);
    return s ? s->volume : 0.f;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Sound* s = find(id)) s->onFinish = std::move(callback);
}

bool AudioEngine::isPlaying(int id) const {
    return find(id) != nullptr;
}

bool AudioEngine::isPaused(int id) const {
    const Sound* s = find(id);
    return s && (s->pausedOne || s->pausedAll);
}

float AudioEngine::getDuration(int id) const {
    const Sound* s = find(id);
    return s ? static_cast<float>(s->durationSeconds) : 0.f;
}

float AudioEngine::getCurrentTime(int id) const {
    const Sound* s = find(id);
    return s ? static_cast<float>(s->positionSeconds) : 0.f;
}

void AudioEngine::uncache(const std::string& file) {
    std::string full = resolve(file);
    // A file that no longer resolves is looked up by the name given, which matches only if that
    // name is the full path it was stored under.
    m_lengths.erase(full.empty() ? file : full);
}

void AudioEngine::uncacheAll() {
    m_lengths.clear();
}

int AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // The old track stops even if the new one cannot play; m_musicId is then -1 and the other
    // music calls find no sound to act on.
    stop(m_musicId);
    m_musicId = play(file, loop, m_musicVolume);
    return m_musicId;
}

void AudioEngine::stopBackgroundMusic() {
    stop(m_musicId);
    m_musicId = kInvalidId;
}

void AudioEngine::pauseBackgroundMusic() {
    pause(m_musicId);
}

void AudioEngine::resumeBackgroundMusic() {
    resume(m_musicId);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Kept even when no track plays, because the next playBackgroundMusic() starts with it.
    m_musicVolume = std::clamp(volume, 0.f, 1.f);
    setVolume(m_musicId, m_musicVolume);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return isPlaying(m_musicId) && !isPaused(m_musicId);
}

void AudioEngine::update(float dt) {
    if (dt <= 0.f || m_sounds.empty()) return;
    // Ended sounds move here with their callbacks and leave m_sounds first, so isPlaying(id) is
    // already false inside the callback.
    std::vector<std::pair<int, Sound>> finished;
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        Sound& s = it->second;
        if (s.pausedOne || s.pausedAll) {
            ++it;
            continue;
        }
        s.positionSeconds += dt;
        if (s.positionSeconds + kTimeEpsilon < s.durationSeconds) {
            ++it;
        } else if (s.loop) {
            // Keeps the overshoot so a loop does not drift, and drops whole rounds when a step is
            // longer than the sound. In a 1 s loop, 0.9 s plus a step of 0.3 goes on at about 0.2,
            // and a step of 2.5 from 0 at about 0.5.
            s.positionSeconds = std::fmod(s.positionSeconds + kTimeEpsilon, s.durationSeconds);
            ++it;
        } else {
            finished.emplace_back(it->first, std::move(s));
            it = m_sounds.erase(it);
        }
    }
    // Done before the callbacks, so that inside them getBackgroundMusicId() no longer names a
    // track that has ended.
    if (m_musicId != kInvalidId && !find(m_musicId)) m_musicId = kInvalidId;
    // Callbacks run after the walk, so they may start or stop sounds freely.
    for (auto& [id, sound] : finished) {
        if (sound.onFinish) sound.onFinish(id, sound.file);
    }
}

} // namespace engine
