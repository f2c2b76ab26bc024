#pragma once

#include <cstdint>
#include <string>

/// One entry of the classic store catalogue: a carousel banner (`Banner`) or a grid icon (`Icon`).
/// The two records have the same fields and operations but stay distinct types, so a banner can
/// never be put where an icon belongs. Owned by the catalogue or its section.
template <class Kind>
class StoreCatalogueItem {
public:
    StoreCatalogueItem() = default;
    virtual ~StoreCatalogueItem() = default;

    [[nodiscard]] virtual int32_t getDataId() const { return m_dataId; }
    virtual void setDataId(int32_t value) { m_dataId = value; }
    [[nodiscard]] virtual std::string getDataName() const { return m_dataName; }
    virtual void setDataName(std::string value) { m_dataName = std::move(value); }
    [[nodiscard]] virtual std::string getDataImageUrl() const { return m_dataImageUrl; }
    virtual void setDataImageUrl(std::string value) { m_dataImageUrl = std::move(value); }
    [[nodiscard]] virtual std::string getDataUrl() const { return m_dataUrl; }
    virtual void setDataUrl(std::string value) { m_dataUrl = std::move(value); }
    [[nodiscard]] virtual bool getDataIsLink() const { return m_dataIsLink; }
    virtual void setDataIsLink(bool value) { m_dataIsLink = value; }
    [[nodiscard]] virtual std::string getDataTitle() const { return m_dataTitle; }
    virtual void setDataTitle(std::string value) { m_dataTitle = std::move(value); }

private:
    int32_t m_dataId = -1;
    std::string m_dataName;
    std::string m_dataImageUrl;
    std::string m_dataUrl; ///< the link opened on a click
    bool m_dataIsLink = false; ///< the link is a web page rather than a store page
    std::string m_dataTitle;
};

struct StoreBannerKind;
struct StoreIconKind;
/// A carousel banner of the classic catalogue (not the promotion banner `VELDO_Banner`).
using Banner = StoreCatalogueItem<StoreBannerKind>;
/// An icon of a classic catalogue section.
using Icon = StoreCatalogueItem<StoreIconKind>;
