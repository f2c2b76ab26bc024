#pragma once

#include "Node.h"

namespace engine {

/// A full-window container: placed by its bottom-left corner whatever its anchor, content size = window.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

} // namespace engine
