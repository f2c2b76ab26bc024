#pragma once

#include "SkeletonAnimation.h"

#include <string>

namespace spine {
class Slot;
} // namespace spine

/// A toy's named touch region, looked up once when the toy is built. A missing slot is logged here,
/// once, and comes back null, which `VELDO_SkeletonNode::slotContainsPoint` never counts as hit, so
/// the toy plays on without that region.
/// Usage: `m_buttonSlot = findToySlot(getSkeleton(), "touch_button", "PINGUINI");`
spine::Slot* findToySlot(const spine::SkeletonAnimation* skeleton, const std::string& name, const char* toyTag);
