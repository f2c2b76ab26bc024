#pragma once

#include "Ref.h"

#include <string>
#include <unordered_map>

namespace engine {

class Image;
class Texture2D;

/// Textures by file, loaded once and shared. The cache holds one reference to each; textures that
/// nothing else holds are freed by `removeUnusedTextures`. Singleton, main thread only.
/// Usage: `Texture2D* t = TextureCache::getInstance().addImage("btnok.png");`
class TextureCache {
public:
    static TextureCache& getInstance();

    /// Loads (once) a packaged name or an absolute path; null, with a warning, when the image is missing
    /// or does not decode. The key is the resolved full path, so both spellings share one texture.
    Texture2D* addImage(const std::string& path);
    /// Adds a texture made from a decoded image under `key`, or returns the one already there.
    Texture2D* addImage(const Image* image, const std::string& key);

    [[nodiscard]] Texture2D* getTextureForKey(const std::string& key) const;   ///< null when not cached
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeUnusedTextures();          ///< frees every texture referenced only by the cache
    void removeAllTextures();             ///< drops the cache's references (holders keep theirs)
    [[nodiscard]] std::size_t getTextureCount() const { return m_textures.size(); }
    /// The pixel bytes of every cached texture (RGBA8: 4 bytes a pixel).
    [[nodiscard]] std::size_t getTotalBytes() const;

private:
    TextureCache() = default;
    [[nodiscard]] std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, Texture2D*> m_textures;   // each retained once by the cache
};

} // namespace engine
