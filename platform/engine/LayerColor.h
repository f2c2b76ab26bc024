#pragma once

#include "Layer.h"

namespace engine {

/// A layer filled with one colour; its opacity is the colour's alpha. The renderer draws it.
class LayerColor : public Layer {
public:
    static LayerColor* create();                               ///< transparent black, window-sized
    static LayerColor* create(const Color4B& color);           ///< window-sized
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

} // namespace engine
