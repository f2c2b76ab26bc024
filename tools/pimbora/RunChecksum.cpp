/*
 * Folds every record byte by byte into one running 64-bit hash, so the result depends on the order
 * of the calls as well as their content. Each add method writes its tag first, and all of them end
 * in addBytes, the one place where the hash changes.
 */
#include "RunChecksum.h"

#include "Image.h"

#include <cstdio>

void RunChecksum::addBytes(const void* data, std::size_t length) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t hash = m_hash;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= kPrime;
    }
    m_hash = hash;
}

void RunChecksum::addInteger(std::uint64_t value) {
    unsigned char bytes[8];
    // Shifting puts the low byte first whatever the machine's own order: 258 gives 2, 1, then six
    // zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    addBytes(bytes, sizeof bytes);
}

void RunChecksum::addFrame(long frame, const engine::Image& picture) {
    addBytes("F", 1);
    addInteger(static_cast<std::uint64_t>(frame));
    addInteger(static_cast<std::uint64_t>(picture.getWidth()));
    addInteger(static_cast<std::uint64_t>(picture.getHeight()));
    addBytes(picture.getData(), picture.getDataLen());
    ++m_frames;
}

void RunChecksum::addSound(const std::string& file, bool loop) {
    addBytes("S", 1);
    // The extra byte is the string's terminating zero, which keeps the end of the name apart from
    // the flag after it.
    addBytes(file.c_str(), file.size() + 1);
    addBytes(loop ? "\1" : "\0", 1);
}

void RunChecksum::addNotification(const std::string& name) {
    addBytes("N", 1);
    addBytes(name.c_str(), name.size() + 1);
}

std::string RunChecksum::hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
    return text;
}
