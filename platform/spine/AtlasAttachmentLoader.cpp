/*
 * Connects an attachment to its atlas region by path, and to the page that region names. Both
 * overloads share one lookup and pass null for region and page when nothing is found.
 */
#include "AtlasAttachmentLoader.h"

#include "Atlas.h"
#include "Log.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"

namespace spine {

namespace {

// A null atlas returns null silently; only a path missing from a given atlas is logged.
const AtlasRegion* lookUp(const Atlas* atlas, const std::string& path, const std::string& fileForLog) {
    if (!atlas) return nullptr;
    const AtlasRegion* region = atlas->findRegion(path);
    if (!region) engine::logWarning("SPINE: " + fileForLog + ": region not in the atlas: " + path);
    return region;
}

} // namespace

void AtlasAttachmentLoader::bind(RegionAttachment& attachment, const Atlas* atlas, const std::string& fileForLog) {
    const AtlasRegion* region = lookUp(atlas, attachment.path, fileForLog);
    // A non-null region implies a non-null atlas, so the dereference needs no check of its own.
    attachment.setRegion(region, region ? atlas->getPage(region->page) : nullptr);
}

void AtlasAttachmentLoader::bind(MeshAttachment& attachment, const Atlas* atlas, const std::string& fileForLog) {
    const AtlasRegion* region = lookUp(atlas, attachment.path, fileForLog);
    attachment.setRegion(region, region ? atlas->getPage(region->page) : nullptr);
}

} // namespace spine
