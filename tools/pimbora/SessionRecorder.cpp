/*
 * Notifications enter the checksum the moment they are posted, while sounds are picked up after
 * each frame from the audio engine's list, past an index of those already taken, and the picture
 * follows them.
 */
#include "SessionRecorder.h"

#include "AudioEngine.h"
#include "NotificationCenter.h"

SessionRecorder::SessionRecorder(RunChecksum& checksum) : m_checksum(checksum) {
    engine::NotificationCenter::getInstance().setPostTap(
        [this](const std::string& name) { m_checksum.addNotification(name); });
    // Sounds listed before this recorder existed stay out of the checksum.
    m_soundsSeen = engine::AudioEngine::shared().getPlayRecords().size();
}

// The tap holds this object's pointer, so it must not outlive it.
SessionRecorder::~SessionRecorder() { engine::NotificationCenter::getInstance().setPostTap(nullptr); }

void SessionRecorder::afterFrame(long frame, const engine::Image* picture) {
    const auto& records = engine::AudioEngine::shared().getPlayRecords();
    if (records.size() < m_soundsSeen) m_soundsSeen = 0; // the record was cleared meanwhile
    for (; m_soundsSeen < records.size(); ++m_soundsSeen) {
        m_checksum.addSound(records[m_soundsSeen].file, records[m_soundsSeen].loop);
    }
    if (picture) m_checksum.addFrame(frame, *picture);
}
