#pragma once

#include "AtlasPage.h"
#include "AtlasRegion.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

/// A texture atlas in the libGDX text format Spine exports: page blocks (file name, size, format,
/// filter, repeat) each followed by its regions (xy, size, orig, offset, rotate, index). Both the
/// older `xy`/`size`/`orig`/`offset` keys and the newer `bounds`/`offsets` keys are read.
/// Page images are not decoded here: pages keep the file path the renderer loads.
class Atlas {
public:
    /// Null, with a logged reason, when the file is missing or malformed.
    [[nodiscard]] static std::shared_ptr<Atlas> createFromFile(const std::string& path);
    /// `directory` (may be empty) is where page files are resolved.
    [[nodiscard]] static std::shared_ptr<Atlas> createFromText(const std::string& text, const std::string& directory,
                                                               const std::string& nameForLog);

    [[nodiscard]] const std::vector<AtlasPage>& getPages() const { return m_pages; }
    [[nodiscard]] const std::vector<AtlasRegion>& getRegions() const { return m_regions; }
    [[nodiscard]] const AtlasRegion* findRegion(const std::string& name) const;
    [[nodiscard]] const AtlasPage* getPage(int index) const;

private:
    std::vector<AtlasPage> m_pages;
    std::vector<AtlasRegion> m_regions;
};

} // namespace spine
