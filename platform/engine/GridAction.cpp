#include "GridAction.h"

namespace engine {

// The effect parameters are accepted for the callers' sake; nothing here draws them.

OrbitCamera* OrbitCamera::create(float seconds, float, float, float, float, float, float) {
    return make<OrbitCamera>(seconds, Size::ZERO);
}

Ripple3D* Ripple3D::create(float seconds, const Size& gridSize, const Vec2&, float, unsigned, float) {
    return make<Ripple3D>(seconds, gridSize);
}

Waves* Waves::create(float seconds, const Size& gridSize, unsigned, float, bool, bool) {
    return make<Waves>(seconds, gridSize);
}

Liquid* Liquid::create(float seconds, const Size& gridSize, unsigned, float) { return make<Liquid>(seconds, gridSize); }

StopGrid* StopGrid::create() {
    auto* action = new StopGrid();
    action->autorelease();
    return action;
}

} // namespace engine
