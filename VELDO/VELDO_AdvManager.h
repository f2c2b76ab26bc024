#pragma once

#include "VELDO_Adv.h"
#include "VELDO_Banner.h"

#include "Ref.h"

#include <memory>
#include <string>
#include <vector>

/// The process-wide manager of what the game fetches from the maker's content server: it keeps the
/// cached lists in the writable directory and rebuilds its in-memory lists from them. Created on
/// first use and never destroyed. Main thread only; download workers get copies, never these lists.
class VELDO_AdvManager : public engine::Ref {
public:
    using AdvList = std::vector<std::unique_ptr<VELDO_Adv>>;
    /// Banners are shared: the current banner keeps its record alive across a rebuild that drops it.
    using BannerList = std::vector<std::shared_ptr<VELDO_Banner>>;

    /// Cached lists in the writable directory.
    static constexpr const char* kAdvListFile = "list_adv.xml";
    static constexpr const char* kBannerListFile = "list_banner.xml";

    [[nodiscard]] static VELDO_AdvManager* sharedInstance();

    /// Rebuilds `listAdv` from the cached cross-promotion list: entries without a picture name or a
    /// store link, and entries naming this app, are left out. Missing or corrupt file: empty list.
    void loadAdvList();
    /// Rebuilds `listBanner` from the cached banner list with the exclusive/discount rules, and makes
    /// its first banner current. Missing or corrupt file, or no banner left: the current banner stays.
    void loadBannerList();

    [[nodiscard]] virtual const AdvList& getListAdv() const { return m_listAdv; }
    virtual void setListAdv(AdvList list) { m_listAdv = std::move(list); }
    [[nodiscard]] virtual const BannerList& getListBanner() const { return m_listBanner; }
    virtual void setListBanner(BannerList list) { m_listBanner = std::move(list); }
    [[nodiscard]] virtual std::shared_ptr<VELDO_Banner> getCurrentBanner() const { return m_currentBanner; }
    virtual void setCurrentBanner(std::shared_ptr<VELDO_Banner> banner) { m_currentBanner = std::move(banner); }

protected:
    VELDO_AdvManager() = default;

private:
    static VELDO_AdvManager* m_pointerAdvManager;

    AdvList m_listAdv;
    BannerList m_listBanner;
    std::shared_ptr<VELDO_Banner> m_currentBanner;
};
