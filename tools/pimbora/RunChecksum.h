#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class Image;
}

/// One number for what a run drew, played and posted, so two runs can be compared: 64-bit FNV-1a
/// over a stream of records in the order they happened. A record is a tag byte and its fields:
/// 'F' a drawn frame (its number, width and height as 8-byte little-endian integers, then its RGBA8
/// bytes, top row first); 'S' a sound started (its file name, a zero byte, then 1 when it loops, else 0);
/// 'N' a notification posted (its name and a zero byte). Frames are the run's frames numbered from 0;
/// every `kFrameInterval`-th one and the last are drawn into it. Nothing else enters it: no times,
/// addresses or thread ids.
class RunChecksum {
public:
    static constexpr long kFrameInterval = 15; ///< a quarter of a second at 60 frames a second

    [[nodiscard]] static bool isSampledFrame(long frame) { return frame % kFrameInterval == 0; }

    void addFrame(long frame, const engine::Image& picture);
    void addSound(const std::string& file, bool loop);
    void addNotification(const std::string& name);

    [[nodiscard]] std::uint64_t value() const { return m_hash; }
    [[nodiscard]] std::string hex() const;          ///< 16 lower-case hexadecimal digits
    [[nodiscard]] long framesAdded() const { return m_frames; }

private:
    void addBytes(const void* data, std::size_t length);
    void addInteger(std::uint64_t value);

    std::uint64_t m_hash = 0xcbf29ce484222325ULL;   // the FNV offset basis
    long m_frames = 0;
};
