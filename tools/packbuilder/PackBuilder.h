#pragma once

#include <filesystem>
#include <string>

namespace packbuilder {

/// Builds the placeholder asset pack: every file under the assets folder is copied as it is,
/// except the Spine sources in its `skeletons/` folder; each `skeletons/<name>.json` becomes
/// `<name>.skel` (binary), `<name>.atlas`, its page images `<name>_atlas.png` (then `_atlas2.png`, …)
/// and `<name>.json` (copied) at the top of the pack. Regions take their attachments' sizes and are
/// painted as opaque rectangles of distinct colours. Problems are reported on stderr.
class PackBuilder {
public:
    PackBuilder(std::filesystem::path assetsDir, std::filesystem::path outDir);

    /// The number of sources that failed; 0 when the pack is whole.
    [[nodiscard]] int run();
    /// One skeleton source into the pack; false, with the reason printed, when it cannot be built.
    [[nodiscard]] bool buildSkeleton(const std::filesystem::path& source);

private:
    [[nodiscard]] bool copyAssets();
    [[nodiscard]] bool writeFile(const std::filesystem::path& path, const void* bytes, std::size_t size);

    std::filesystem::path m_assetsDir;
    std::filesystem::path m_outDir;
};

} // namespace packbuilder
