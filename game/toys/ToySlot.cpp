/*
 * Looks a touch region up by name; a null skeleton counts as a missing slot, warning included.
 */
#include "ToySlot.h"

#include "Log.h"

spine::Slot* findToySlot(const spine::SkeletonAnimation* skeleton, const std::string& name, const char* toyTag) {
    spine::Slot* slot = skeleton ? skeleton->findSlot(name) : nullptr;
    if (!slot) engine::logWarning(std::string(toyTag ? toyTag : "TOY") + ": no slot " + name + ": it is never hit");
    return slot;
}
