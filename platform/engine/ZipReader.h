#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Read-only zip archive held in memory (libzip). Entries are read whole, each with a cap on its
/// uncompressed size, so a small archive that inflates to gigabytes is refused instead of filling
/// memory. Used by the thread that opened it. Usage:
/// `if (auto zip = ZipReader::openFromMemory(bytes, size)) { auto xml = zip->readEntry("content.xml", cap); }`
class ZipReader {
public:
    /// Null when the bytes are not a zip archive. The bytes are copied.
    [[nodiscard]] static std::unique_ptr<ZipReader> openFromMemory(const void* bytes, std::size_t size);

    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    [[nodiscard]] std::vector<std::string> getEntryNames() const;     ///< in archive order
    [[nodiscard]] bool hasEntry(const std::string& name) const;
    /// The uncompressed size the archive declares (it may lie; `readEntry` does not trust it).
    [[nodiscard]] std::optional<std::uint64_t> getEntrySize(const std::string& name) const;
    /// The entry's bytes; nothing when it is missing, damaged or larger than `maxBytes`.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> readEntry(const std::string& name,
                                                                     std::size_t maxBytes) const;

private:
    struct Archive;
    explicit ZipReader(std::unique_ptr<Archive> archive);

    std::unique_ptr<Archive> m_archive;
};

} // namespace engine
