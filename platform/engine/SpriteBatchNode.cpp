/*
 * Creates a plain node that keeps one reference to a texture its children can be cut from. Both
 * factories run an init that ends in setTexture, and they hand the node to autorelease only once
 * that init has succeeded.
 */
#include "SpriteBatchNode.h"

#include "Log.h"
#include "Texture2D.h"
#include "TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    auto* batch = new SpriteBatchNode();
    if (!batch->initWithFile(file, capacity)) {
        // Deleted directly, since the node is not yet in the autorelease pool.
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* batch = new SpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (m_texture) m_texture->release();
}

bool SpriteBatchNode::initWithFile(const std::string& file, int capacity) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logWarning("SPRITEBATCH: cannot create from " + file);
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int /*capacity*/) {
    if (!texture || !Node::init()) return false;
    setTexture(texture);
    return true;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    // Retaining before releasing keeps the new texture alive while the old one goes; setting null
    // just drops the reference held.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

} // namespace engine
