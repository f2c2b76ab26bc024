// Skeleton JSON: read with no atlas, read again bound to an atlas of every region it names, then
// posed, animated and drawn.
#include "FuzzSupport.h"
#include "SkeletonExercise.h"

#include "SkeletonJson.h"

void fuzz::setUpTarget() {
    fuzz::setUpSkeletonPage();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::textOf(data, size));
    fuzz::readAndExercise([&text](std::shared_ptr<const spine::Atlas> atlas, std::string& error) {
        spine::SkeletonJson json(std::move(atlas));
        auto skeletonData = json.readSkeletonData(text, "fuzz.json");
        error = json.getError();
        return skeletonData;
    });
    return 0;
}
