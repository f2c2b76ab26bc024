#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace packbuilder {

/// Turns a Spine JSON skeleton (the 3.8 layout) into the 3.8 binary layout the runtime reads, with
/// the editor ("nonessential") data kept. Refuses what the runtime does not read: constraints,
/// deform keys and linked meshes.
class SkeletonBinaryWriter {
public:
    /// False, with the reason in `error`, when the document is malformed or uses what is not supported.
    [[nodiscard]] static bool write(const Json::Value& root, std::vector<uint8_t>& out, std::string& error);
};

} // namespace packbuilder
