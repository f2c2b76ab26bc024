#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FontFace;

/// Loaded font faces, one per (resolved file, size), and each file's bytes read once for all its sizes.
/// A file that is missing or that FreeType cannot read gives null (logged) and is asked again next
/// time, so a font that arrives later is found. Cleared by the engine reset. Singleton, main thread only.
/// Usage: `std::shared_ptr<FontFace> f = FontCache::getInstance().face("Trebuchet MS.ttf", 36.f);`
class FontCache {
public:
    static FontCache& getInstance();

    /// A packaged name or an absolute path, at a pixel size.
    [[nodiscard]] std::shared_ptr<FontFace> face(const std::string& file, float pixelSize);
    void clear();
    [[nodiscard]] std::size_t getFaceCount() const { return m_faces.size(); }

private:
    FontCache() = default;

    // Sizes are keyed in 26.6 units, the precision FreeType is given.
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<FontFace>> m_faces;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> m_files;
};

} // namespace engine
