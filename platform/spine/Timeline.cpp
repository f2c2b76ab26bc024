#include "Timeline.h"

#include <algorithm>

namespace spine {

Timeline::~Timeline() = default;

std::size_t Timeline::findFrame(float time) const {
    auto it = std::upper_bound(m_times.begin(), m_times.end(), time);
    return it == m_times.begin() ? 0 : static_cast<std::size_t>(it - m_times.begin()) - 1;
}

} // namespace spine
