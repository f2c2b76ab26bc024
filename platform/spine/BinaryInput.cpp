/*
 * Decodes values from a byte buffer by moving one shared cursor, m_position. Fixed-width reads and
 * string bodies pass need() before touching a byte; counts, string lengths and table references
 * start from readVarint(). After the first failure need() refuses every read, so the cursor stops.
 */
#include "BinaryInput.h"

#include <bit>
#include <cmath>

namespace spine {

void BinaryInput::fail(const std::string& why) {
    // Only the first reason is kept. A truncated fixed-width read reports where its value starts,
    // a bad value the byte after it.
    if (m_error.empty()) m_error = why + " (at byte " + std::to_string(m_position) + ")";
}

bool BinaryInput::need(std::size_t bytes) {
    if (!ok()) return false;
    // Comparing with what is left, not adding to m_position, cannot overflow on a huge length.
    if (bytes > remaining()) {
        fail("truncated");
        return false;
    }
    return true;
}

uint8_t BinaryInput::readByte() {
    if (!need(1)) return 0;
    return m_data[m_position++];
}

bool BinaryInput::readBoolean() {
    uint8_t b = readByte();
    if (b > 1) fail("bad boolean");
    return b == 1;
}

int16_t BinaryInput::readShort() {
    if (!need(2)) return 0;
    uint16_t v = static_cast<uint16_t>((m_data[m_position] << 8) | m_data[m_position + 1]);
    m_position += 2;
    return static_cast<int16_t>(v);
}

int32_t BinaryInput::readInt() {
    if (!need(4)) return 0;
    // Widened before shifting: a byte of 0x80 or more moved up 24 bits would not fit a signed int.
    uint32_t v = (uint32_t{m_data[m_position]} << 24) | (uint32_t{m_data[m_position + 1]} << 16) |
                 (uint32_t{m_data[m_position + 2]} << 8) | uint32_t{m_data[m_position + 3]};
    m_position += 4;
    return static_cast<int32_t>(v);
}

int32_t BinaryInput::readVarint(bool optimizePositive) {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t b = readByte();
        if (!ok()) return 0;
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            if (optimizePositive) return static_cast<int32_t>(value);
            // Zig-zag keeps the sign in the low bit: 3 gives 1 ^ 0xFFFFFFFF = -2, 4 gives 2.
            return static_cast<int32_t>((value >> 1) ^ (0u - (value & 1u)));
        }
    }
    fail("varint longer than 5 bytes");
    return 0;
}

std::size_t BinaryInput::readCount(std::size_t minBytesEach, const char* what) {
    int32_t n = readVarint(true);
    if (!ok()) return 0;
    // Dividing avoids overflow in n * minBytesEach: with 10 bytes left and 4 each, 2 passes and 3
    // fails.
    if (n < 0 || (minBytesEach > 0 && static_cast<std::size_t>(n) > remaining() / minBytesEach)) {
        fail(std::string("impossible ") + what + " count " + std::to_string(n));
        return 0;
    }
    return static_cast<std::size_t>(n);
}

float BinaryInput::readFloat() {
    float f = std::bit_cast<float>(static_cast<uint32_t>(readInt()));
    if (ok() && !std::isfinite(f)) {
        fail("float is not finite");
        return 0.f;
    }
    return f;
}

std::optional<std::string> BinaryInput::readString() {
    int32_t n = readVarint(true);
    if (!ok() || n == 0) return std::nullopt;
    std::size_t length = static_cast<std::size_t>(n) - 1;
    if (n < 0 || !need(length)) {
        // Shows only for a negative length; after a failed need() its own reason stays.
        fail("bad string length");
        return std::nullopt;
    }
    std::string s(reinterpret_cast<const char*>(m_data + m_position), length);
    m_position += length;
    return s;
}

std::optional<std::string> BinaryInput::readStringRef(const std::vector<std::string>& strings) {
    int32_t index = readVarint(true);
    if (!ok() || index == 0) return std::nullopt;
    // An index equal to size() is valid and names the last entry.
    if (index < 0 || static_cast<std::size_t>(index) > strings.size()) {
        fail("string reference out of range");
        return std::nullopt;
    }
    return strings[static_cast<std::size_t>(index) - 1];
}

} // namespace spine
