#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spine {

/// Bounded big-endian reader for the binary skeleton format. A read past the end, or a bad value,
/// sets a sticky failure with its reason; reads then return zeros, so callers check ok() at the
/// points where they would otherwise loop or allocate.
class BinaryInput {
public:
    BinaryInput(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& getError() const { return m_error; }
    void fail(const std::string& why);
    [[nodiscard]] std::size_t remaining() const { return m_size - m_position; }

    [[nodiscard]] uint8_t readByte();
    [[nodiscard]] bool readBoolean();
    [[nodiscard]] int16_t readShort();
    [[nodiscard]] int32_t readInt();
    /// 1 to 5 bytes, 7 bits each, lowest first. `optimizePositive` false means zig-zag signed.
    [[nodiscard]] int32_t readVarint(bool optimizePositive);
    /// A count (varint, positive) of items of at least `minBytesEach` bytes; fails when the rest of the
    /// input could not hold them, so a corrupt count never becomes a huge allocation.
    [[nodiscard]] std::size_t readCount(std::size_t minBytesEach, const char* what);
    [[nodiscard]] float readFloat();
    /// Length-prefixed UTF-8 (length + 1; 0 means none, 1 the empty string).
    [[nodiscard]] std::optional<std::string> readString();
    /// An index into the file's string table (index + 1; 0 means none).
    [[nodiscard]] std::optional<std::string> readStringRef(const std::vector<std::string>& strings);
    [[nodiscard]] uint32_t readColor() { return static_cast<uint32_t>(readInt()); }

private:
    [[nodiscard]] bool need(std::size_t bytes);

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    std::string m_error;
};

} // namespace spine
