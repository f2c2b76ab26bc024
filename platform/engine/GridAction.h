#pragma once

#include "ActionInstant.h"
#include "ActionInterval.h"

namespace engine {

/// Camera and grid effects (orbit, ripple, waves, liquid). The software renderer draws no
/// distortion grids, so these keep their duration and parameters and change nothing on the node:
/// sequences built around them keep their timing.
class GridAction : public ActionInterval {
public:
    void update(float) override {}
    [[nodiscard]] const Size& getGridSize() const { return m_gridSize; }

protected:
    GridAction() = default;
    template <class T>
    static T* make(float seconds, const Size& gridSize) {
        auto* action = new T();
        action->initWithDuration(seconds);
        action->m_gridSize = gridSize;
        action->autorelease();
        return action;
    }

    Size m_gridSize;
};

class OrbitCamera : public GridAction {
public:
    static OrbitCamera* create(float seconds, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
};

class Ripple3D : public GridAction {
public:
    static Ripple3D* create(float seconds, const Size& gridSize, const Vec2& position, float radius, unsigned waves,
                            float amplitude);
};

class Waves : public GridAction {
public:
    static Waves* create(float seconds, const Size& gridSize, unsigned waves, float amplitude, bool horizontal,
                         bool vertical);
};

class Liquid : public GridAction {
public:
    static Liquid* create(float seconds, const Size& gridSize, unsigned waves, float amplitude);
};

/// Ends a grid effect; nothing to undo here.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    void update(float) override {}
};

} // namespace engine
