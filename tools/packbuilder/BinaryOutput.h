#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packbuilder {

/// Big-endian writer for the binary skeleton format, the mirror of the runtime's reader.
class BinaryOutput {
public:
    void writeByte(uint8_t v) { m_bytes.push_back(v); }
    void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
    void writeShort(int v);
    void writeInt(uint32_t v);
    /// 7 bits a byte, lowest first; `optimizePositive` false writes zig-zag signed.
    void writeVarint(int32_t v, bool optimizePositive);
    void writeCount(std::size_t n) { writeVarint(static_cast<int32_t>(n), true); }
    void writeFloat(float v);
    void writeString(const std::optional<std::string>& s); ///< none is written as length 0
    void append(const BinaryOutput& other);

    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace packbuilder
