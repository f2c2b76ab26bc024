// Skeleton binary: read with no atlas, read again bound to an atlas of every region it names, then
// posed, animated and drawn.
#include "FuzzSupport.h"
#include "SkeletonExercise.h"

#include "SkeletonBinary.h"

void fuzz::setUpTarget() {
    fuzz::setUpSkeletonPage();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readAndExercise([data, size](std::shared_ptr<const spine::Atlas> atlas, std::string& error) {
        spine::SkeletonBinary binary(std::move(atlas));
        auto skeletonData = binary.readSkeletonData(data, size, "fuzz.skel");
        error = binary.getError();
        return skeletonData;
    });
    return 0;
}
