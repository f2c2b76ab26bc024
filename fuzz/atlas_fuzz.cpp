// The atlas text: pages and regions, every region found by its name on a page that exists, and
// bound to a region and a mesh attachment as the skeleton readers bind them.
#include "FuzzSupport.h"

#include "Atlas.h"
#include "AtlasAttachmentLoader.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::textOf(data, size));
    const auto atlas = spine::Atlas::createFromText(text, fuzz::writableDirectory(), "fuzz.atlas");
    if (!atlas) return 0;
    std::size_t bound = 0;
    for (const spine::AtlasRegion& region : atlas->getRegions()) {
        fuzz::check(atlas->getPage(region.page) != nullptr, "a region on a page the atlas lacks");
        fuzz::check(atlas->findRegion(region.name) != nullptr, "a region its own name does not find");
        fuzz::check(region.degrees == 0 || region.degrees == 90, "a region turned by neither 0 nor 90 degrees");
        if (++bound > 32) continue;
        spine::RegionAttachment attachment(region.name);
        attachment.path = region.name;
        attachment.width = 10.f;
        attachment.height = 10.f;
        spine::AtlasAttachmentLoader::bind(attachment, atlas.get(), "fuzz.atlas");
        spine::MeshAttachment mesh(region.name);
        mesh.path = region.name;
        mesh.regionUVs = {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.5f, 0.25f};
        spine::AtlasAttachmentLoader::bind(mesh, atlas.get(), "fuzz.atlas");
    }
    return 0;
}
