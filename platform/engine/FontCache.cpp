/*
 * Hands out shared font faces from two maps: faces by resolved path and rounded size, and file
 * bytes by path alone. A face miss looks up or reads the bytes, then has FontFace::load build the
 * face.
 */
#include "FontCache.h"

#include "EngineReset.h"
#include "FileUtils.h"
#include "FontFace.h"
#include "Log.h"

#include <cmath>

namespace engine {

FontCache& FontCache::getInstance() {
    static FontCache* instance = [] {
        auto* cache = new FontCache; // never destroyed: labels may still hold faces at exit
        addResetHook([cache] { cache->clear(); });
        return cache;
    }();
    return *instance;
}

std::shared_ptr<FontFace> FontCache::face(const std::string& file, float pixelSize) {
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        logWarning("FONT: no font file " + (file.empty() ? std::string("(empty name)") : file));
        return nullptr;
    }
    // Sizes that round to the same 1/64 pixel share a face: 12.5 and 12.501 both give 800.
    const auto key = std::make_pair(path, static_cast<int64_t>(std::llround(pixelSize * 64.f)));
    if (auto found = m_faces.find(key); found != m_faces.end()) return found->second;

    std::shared_ptr<const std::vector<uint8_t>>& bytes = m_files[path];
    if (!bytes) bytes = std::make_shared<const std::vector<uint8_t>>(FileUtils::getInstance().getDataFromFile(path));
    std::shared_ptr<FontFace> loaded = FontFace::load(bytes, pixelSize, file);
    if (!loaded) {
        m_files.erase(path);   // unreadable now; a repaired file is read afresh
        return nullptr;
    }
    m_faces.emplace(key, loaded);
    return loaded;
}

// Drops only the cache's own references; a face still held elsewhere stays usable, with its bytes.
void FontCache::clear() {
    m_faces.clear();
    m_files.clear();
}

} // namespace engine
