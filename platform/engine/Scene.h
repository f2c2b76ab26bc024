#pragma once

#include "Node.h"

namespace engine {

/// The root of what the Director runs. Placed by its bottom-left corner; content size = window.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

} // namespace engine
