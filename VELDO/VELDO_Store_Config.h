#pragma once

#include "Section.h"
#include "StoreCatalogueItem.h"

#include <memory>
#include <string>
#include <vector>

/// The classic store catalogue read from its XML document (the cached reply or the packaged
/// default): carousel banners (`Banner`) and grid sections of icons (`Section`, `Icon`). Entries that
/// cannot be shown, or that name this app, are left out, and so is a section left with no icon.
/// An instance belongs to one thread at a time (the panel's, or a picture worker's).
class VELDO_Store_Config {
public:
    /// File names of the catalogue: the cache in the writable directory (language code for "%s")
    /// and the packaged default.
    static constexpr const char* kCachedFileFormat = "list_store_%s.xml";
    static constexpr const char* kDefaultFile = "list_store_default.xml";

    VELDO_Store_Config() = default;
    virtual ~VELDO_Store_Config() = default;

    /// Reads the catalogue at `path` (a full path, or a packaged name the file utilities resolve) and
    /// fills it. False, with the catalogue unchanged, when nothing can be read or it is not XML.
    [[nodiscard]] bool deserialize(const char* path);

    /// Where the picture of an entry with this `dataImageUrl` is: the packaged file it names when
    /// `packagedPictures`, else its safe file name in the classic catalogue's folder of the download
    /// directory ("" when it has none).
    [[nodiscard]] static std::string picturePath(const std::string& imageUrl, bool packagedPictures);
    /// A picture of the shown catalogue could not be loaded (`who` names the viewer, `name` the
    /// entry): logged, and the catalogue's version is reset so the next start downloads it again.
    static void pictureMissing(const char* who, const std::string& name);

    [[nodiscard]] virtual std::string getDataCheck() const { return m_dataCheck; }
    virtual void setDataCheck(std::string value) { m_dataCheck = std::move(value); }

private:
    std::string m_dataCheck; ///< the catalogue's version, as text

public:
    std::vector<std::unique_ptr<Banner>> banners;   ///< in display order
    std::vector<std::unique_ptr<Section>> sections; ///< in display order, none empty
};
