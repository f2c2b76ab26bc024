/*
 * Appends values to a growing byte buffer, with multi-byte numbers reduced to single-byte writes.
 */
#include "BinaryOutput.h"

#include <bit>

namespace packbuilder {

void BinaryOutput::writeShort(int v) {
    auto u = static_cast<uint16_t>(v);
    writeByte(static_cast<uint8_t>(u >> 8));
    writeByte(static_cast<uint8_t>(u));
}

void BinaryOutput::writeInt(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<uint8_t>(v >> shift));
}

void BinaryOutput::writeVarint(int32_t v, bool optimizePositive) {
    auto u = static_cast<uint32_t>(v);
    // Zig-zag keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3.
    if (!optimizePositive) u = (u << 1) ^ static_cast<uint32_t>(v >> 31);
    do {
        uint8_t b = u & 0x7F;
        u >>= 7;
        // The high bit says another byte follows: 300 is written as AC 02.
        writeByte(u ? static_cast<uint8_t>(b | 0x80) : b);
    } while (u);
}

void BinaryOutput::writeFloat(float v) { writeInt(std::bit_cast<uint32_t>(v)); }

void BinaryOutput::writeString(const std::optional<std::string>& s) {
    if (!s) {
        writeVarint(0, true);
        return;
    }
    // Length plus one leaves 0 free for none: an empty string writes 1, "ab" writes 3.
    writeVarint(static_cast<int32_t>(s->size() + 1), true);
    m_bytes.insert(m_bytes.end(), s->begin(), s->end());
}

void BinaryOutput::append(const BinaryOutput& other) {
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
}

} // namespace packbuilder
