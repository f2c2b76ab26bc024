#pragma once

#include "SkeletonData.h"

#include <functional>
#include <memory>
#include <string>

namespace spine {
class Atlas;
}

// What the skeleton targets do with skeleton data that read: bind it to an atlas made for it, build
// a skeleton, pose it, play its animations for a few frames and draw it, as the game would.

namespace fuzz {

/// Once per process, after `setUpProcess`: writes the page image the made atlases name.
void setUpSkeletonPage();

/// An atlas (libGDX text) with one small region on the one page for every region or mesh path the
/// data's skins name; none when they name none the format can hold.
[[nodiscard]] std::string atlasFor(const spine::SkeletonData& data);

/// Builds a skeleton of `data`, poses it in every skin (up to a few), plays its animations for a few
/// frames on two tracks with mixing, and after every step computes every attachment's world
/// vertices, the bounds, and draws it into a small target.
void exerciseSkeleton(const std::shared_ptr<spine::SkeletonData>& data);

/// One reader of skeleton data bound to `atlas` (may be null); a refusal leaves its reason in `error`.
using SkeletonReader = std::function<std::shared_ptr<spine::SkeletonData>(std::shared_ptr<const spine::Atlas> atlas,
                                                                          std::string& error)>;

/// Reads with no atlas; when that works, reads again bound to the atlas `atlasFor` makes for the
/// data (the same input must still read) and exercises the result.
void readAndExercise(const SkeletonReader& read);

} // namespace fuzz
