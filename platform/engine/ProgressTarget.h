#pragma once

namespace engine {

/// What progress actions drive: a node that shows a percentage (the progress bar node implements it
/// alongside Node). ProgressTo and ProgressFromTo on any other node log a warning and do nothing.
class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual void setPercentage(float percentage) = 0;         ///< 0 to 100
    [[nodiscard]] virtual float getPercentage() const = 0;
};

} // namespace engine
