#pragma once

#include <string>

namespace spine {

class Atlas;
class MeshAttachment;
class RegionAttachment;

/// Binds loaded attachments to their atlas regions, for both skeleton readers. A region missing
/// from the atlas is logged and the attachment kept without a page: it still takes part in hit
/// tests and bounds, it just draws nothing.
class AtlasAttachmentLoader {
public:
    static void bind(RegionAttachment& attachment, const Atlas* atlas, const std::string& fileForLog);
    static void bind(MeshAttachment& attachment, const Atlas* atlas, const std::string& fileForLog);
};

} // namespace spine
