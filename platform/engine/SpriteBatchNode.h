#pragma once

#include "Node.h"

#include <string>

namespace engine {

class Texture2D;

/// A container for sprites cut from one texture (confetti cells, say): it holds the texture its
/// children share and draws them as any node would. Anchor (0, 0). Main thread only.
/// Usage: `auto* b = SpriteBatchNode::create("coriandoli2.png"); b->addChild(Sprite::createWithTexture(b->getTexture(), r));`
class SpriteBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 29;

    /// Null (logged) when the image cannot be loaded. `capacity` is a hint for the number of children.
    static SpriteBatchNode* create(const std::string& file, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    ~SpriteBatchNode() override;

    virtual bool initWithFile(const std::string& file, int capacity);
    virtual bool initWithTexture(Texture2D* texture, int capacity);

    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);

protected:
    SpriteBatchNode() = default;

private:
    Texture2D* m_texture = nullptr;   // retained
};

} // namespace engine
