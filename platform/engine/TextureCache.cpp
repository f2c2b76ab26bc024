/*
 * Keeps one texture per key in a map that owns one reference to each. Files are keyed by their
 * resolved path, while textures made from an image are stored under the caller's key as given, so
 * lookups by key try both forms. Removal drops the entry and releases that one reference, so a
 * texture held elsewhere lives on outside the cache.
 */
#include "TextureCache.h"

#include "EngineReset.h"
#include "FileUtils.h"
#include "Image.h"
#include "Log.h"
#include "Texture2D.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    // The initialiser runs once, so the reset hook is added a single time.
    static TextureCache* instance = [] {
        auto* cache = new TextureCache; // never destroyed, like the other engine singletons
        addResetHook([cache] { cache->removeAllTextures(); });
        return cache;
    }();
    return *instance;
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    // A name that does not resolve stands as its own key.
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        logWarning("TEXTURE: empty file name");
        return nullptr;
    }
    std::string key = keyFor(path);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second;
    Image image;
    if (!image.initWithImageFile(key)) {
        logWarning("TEXTURE: cannot load " + path);
        return nullptr;
    }
    // No autorelease here: the reference from new becomes the map's own. Callers get a borrowed
    // pointer and must retain it to keep it past a removal.
    auto* texture = new Texture2D;
    if (!texture->initWithImage(&image)) {
        delete texture;
        return nullptr;
    }
    texture->setPath(key);
    m_textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    // An existing entry wins, and the image passed in is then not looked at.
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second;
    auto* texture = new Texture2D;
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    texture->setPath(key);
    m_textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) it = m_textures.find(keyFor(key));
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) it = m_textures.find(keyFor(key));
    if (it == m_textures.end()) return;
    // The pointer is copied out first because erase invalidates the iterator.
    Texture2D* texture = it->second;
    m_textures.erase(it);
    texture->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied before the first release, so code run by a texture's destruction finds no
    // entry for a texture already gone.
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (auto& [key, texture] : textures) texture->release();
}

std::size_t TextureCache::getTotalBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, texture] : m_textures) {
        // Widening before the multiplication keeps large sizes from overflowing int; 1024 by 1024
        // counts 4194304 bytes.
        bytes += static_cast<std::size_t>(texture->getPixelsWide()) * static_cast<std::size_t>(texture->getPixelsHigh()) * 4u;
    }
    return bytes;
}

} // namespace engine
