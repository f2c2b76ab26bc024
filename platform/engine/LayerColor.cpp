/*
 * Fills a rectangle with one colour by splitting a Color4B into the node's colour and opacity,
 * then recombining the displayed values at draw time, so tints and fades cascaded from a parent
 * apply.
 */
#include "LayerColor.h"

#include "Director.h"
#include "Renderer.h"

namespace engine {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B{0, 0, 0, 0}, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Layer::init has just set the window size, so the requested size must come after it.
    setContentSize(Size{width, height});
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Color3B& c = getDisplayedColor();
    // Own alpha 128 under a cascading parent displayed at 128 draws with alpha 64.
    renderer.drawSolidRect(Rect(Vec2::ZERO, getContentSize()), nodeToWorld, Color4B{c.r, c.g, c.b, getDisplayedOpacity()});
}
} // namespace engine
