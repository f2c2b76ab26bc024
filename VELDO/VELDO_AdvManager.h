#pragma once

#include "VELDO_Adv.h"
#include "VELDO_Banner.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_WorkerThread.h"

#include "Image.h"
#include "Ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
class Sprite;
} // namespace engine

namespace pugi {
class xml_node;
} // namespace pugi

/// The process-wide manager of what the game fetches from the maker's content server: the remote
/// configuration, the promotion list, the banner list and one of the two app catalogues. It sends
/// the requests (POST forms through the engine's HTTP client), keeps the replies as files in the
/// writable directory, replaces a cached list only by a complete, parsed reply with a strictly
/// greater version, rebuilds its in-memory lists from the cache, and starts the download workers
/// for the pictures and the spreadsheet of app descriptions. Created on first use, never destroyed.
///
/// Main thread only. Workers get copies of what they need (URLs, file names, paths), never these
/// lists; they write only files and report their end through the main-thread queue, where their
/// loading flag is cleared. The flags are atomics, so a read from elsewhere is still well defined.
class VELDO_AdvManager : public engine::Ref {
public:
    using AdvList = std::vector<std::unique_ptr<VELDO_Adv>>;
    /// Banners are shared: the current banner keeps its record alive across a rebuild that drops it.
    using BannerList = std::vector<std::shared_ptr<VELDO_Banner>>;

    /// Cached lists and the spreadsheet in the writable directory ("%s": the language code).
    static constexpr const char* kAdvListFile = "list_adv.xml";
    static constexpr const char* kBannerListFile = "list_banner.xml";
    static constexpr const char* kStoreListFileFormat = "list_store_%s.xml";
    static constexpr const char* kStoreVyraListFileFormat = "list_store_vyra_%s.xml";
    static constexpr const char* kSpreadsheetFile = "AppDescriptionsTraduzioni.ods";
    /// Where the spreadsheet lives under the content server's base URL.
    static constexpr const char* kSpreadsheetServerPath = "storevyra/AppDescriptionsTraduzioni.ods";
    /// Packaged picture shown when no promotion picture can be.
    static constexpr const char* kPlaceholderImage = "advplaceholder.png";
    /// How many pictures of one list a picture worker downloads at once: a stalled picture holds up
    /// only its own place, until its deadline.
    static constexpr std::size_t kParallelPictureDownloads = 3;
    /// Appended to the analytics-id service's script address.
    static constexpr const char* kAnalyticsIdScript = "get_amplitude_id.php";

    [[nodiscard]] static VELDO_AdvManager* sharedInstance();

    /// At launch, before the loaders. Once per device, pictures an older version saved flat in the
    /// picture directory move into the folder of the one cached list that names them; a picture two
    /// lists name (whose owner cannot be told) is removed and marks those lists not all downloaded,
    /// so their next replies fetch it again. Every time, the temporaries of killed picture writes are
    /// removed from the lists' folders.
    void preparePictureFolders();

    // ---- Loaders: called at launch and on each return to the foreground, in this order. ----

    /// Rebuilds the online app descriptions from the cached spreadsheet, then requests the configuration.
    void loadVELDO_Config();
    /// Rebuilds the promotion list from the cache, then requests a new one unless one is loading.
    void loadVELDO_Adv();
    /// Requests a new banner list; without a connection rebuilds it from the cache.
    void loadVELDO_Banner();
    /// The catalogue requests, sent only by a successful configuration reply.
    void loadVELDO_Store();
    void loadVELDO_StoreVyra();

    /// Rebuilds `listAdv` from the cached cross-promotion list: entries without a picture name or a
    /// store link, and entries naming this app, are left out. Missing or corrupt file: empty list
    /// (a corrupt one also sets its version back to 0, so the next reply replaces it).
    void loadAdvList();
    /// Rebuilds `listBanner` from the cached banner list with the exclusive/discount rules, and makes
    /// its first banner current. Missing or corrupt file, or no banner left: the current banner stays
    /// (a corrupt file also sets its version back to 0).
    void loadBannerList();

    // ---- Reply handlers, called on the main thread by the HTTP client. ----
    void onHttpRequestAdvCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestBannerCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestStoreCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestStoreVyraCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestConfigCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // ---- Download workers. ----
    void loadAdvImagesAsync();
    void loadBannerImageAsync();
    void loadStoreImagesAsync();
    void loadStoreVyraImagesAsync();
    void loadStoreVyraLocalizedAsync();
    /// Starts the banner worker when there is a current banner with a picture that is not on disk
    /// and a connection; otherwise does nothing. Called when a page is initialised.
    void startUpdateBanner();

    // ---- Completeness checks: true when every picture of the list is on disk. A missing picture
    // sets the list's version back to 0, so the next reply downloads everything again. ----
    [[nodiscard]] bool checkAdvImagesAndSetUDEF();
    [[nodiscard]] bool checkStoreImagesAndSetUDEF();
    [[nodiscard]] bool checkStoreVyraImagesAndSetUDEF();

    /// The next promotion picture in turn (and its store link remembered), or the packaged
    /// placeholder while the pictures are incomplete or the picture does not load. Never empty
    /// unless the placeholder itself is missing.
    [[nodiscard]] engine::RefPtr<engine::Image> loadCurrentAdvPicture();
    /// A new autoreleased sprite of `loadCurrentAdvPicture()`; null (logged) only when even the
    /// placeholder cannot be shown. Called when the main page is built and by its 30 s timer.
    [[nodiscard]] engine::Sprite* loadCurrentAdvImage();

    // ---- Change detection: the version of each cached list, 0 when there is none. ----
    /// Versions are kept in the settings store as decimal text, so a catalogue date of more than 32
    /// bits survives; a value within 32 bits reads and writes exactly as the integer setting.
    [[nodiscard]] static int64_t getListVersion(const char* key);
    static void setListVersion(const char* key, int64_t version);

    /// The cached catalogue file names for the current language.
    [[nodiscard]] static std::string storeListFileName();
    [[nodiscard]] static std::string storeVyraListFileName();
    /// The language code sent to the content server and used in the cached file names.
    [[nodiscard]] static std::string languageCode();

    /// An analytics-id script address taken from outside (the configuration): https with a host
    /// followed by "/", so appending the script name cannot change the host.
    [[nodiscard]] static bool isAcceptedScriptAddress(const std::string& address);

    /// The worker handles of the last worker of each kind (none before the first start).
    [[nodiscard]] const VELDO_WorkerThread& getAdvImagesThread() const { return m_advImagesThread; }
    [[nodiscard]] const VELDO_WorkerThread& getBannerImageThread() const { return m_bannerImageThread; }
    [[nodiscard]] const VELDO_WorkerThread& getStoreImagesThread() const { return m_storeImagesThread; }
    [[nodiscard]] const VELDO_WorkerThread& getStoreVyraImagesThread() const { return m_storeVyraImagesThread; }
    [[nodiscard]] const VELDO_WorkerThread& getStoreVyraLocalizedThread() const { return m_storeVyraLocalizedThread; }

    // ---- Accessors: each reads or writes the field of its name. ----
    [[nodiscard]] virtual const AdvList& getListAdv() const { return m_listAdv; }
    virtual void setListAdv(AdvList list) { m_listAdv = std::move(list); }
    [[nodiscard]] virtual const BannerList& getListBanner() const { return m_listBanner; }
    virtual void setListBanner(BannerList list) { m_listBanner = std::move(list); }
    [[nodiscard]] virtual std::shared_ptr<VELDO_Banner> getCurrentBanner() const { return m_currentBanner; }
    virtual void setCurrentBanner(std::shared_ptr<VELDO_Banner> banner) { m_currentBanner = std::move(banner); }
    [[nodiscard]] virtual std::string getStoreFilename() const { return m_storeFilename; }
    [[nodiscard]] virtual std::string getStoreVyraFilename() const { return m_storeVyraFilename; }
    /// The picture directory: the writable directory (followed as the host or a test moves it).
    [[nodiscard]] virtual std::string getCachePath() const;
    [[nodiscard]] virtual bool getIsLoadingStoreData() const { return m_isLoadingStoreData; }
    virtual void setIsLoadingStoreData(bool value) { m_isLoadingStoreData = value; }
    [[nodiscard]] virtual bool getIsLoadingStoreVyraData() const { return m_isLoadingStoreVyraData; }
    virtual void setIsLoadingStoreVyraData(bool value) { m_isLoadingStoreVyraData = value; }
    [[nodiscard]] virtual bool getIsLoadingAdvData() const { return m_isLoadingAdvData; }
    virtual void setIsLoadingAdvData(bool value) { m_isLoadingAdvData = value; }
    [[nodiscard]] virtual int32_t getConfigCode() const { return m_configCode; }
    [[nodiscard]] virtual int32_t getConfigValue() const { return m_configValue; }
    [[nodiscard]] virtual bool getConfigTrackAmplitudeEnabled() const { return m_configTrackAmplitudeEnabled; }
    virtual void setConfigTrackAmplitudeEnabled(bool value) { m_configTrackAmplitudeEnabled = value; }
    [[nodiscard]] virtual bool getConfigTrackFirebaseEnabled() const { return m_configTrackFirebaseEnabled; }
    virtual void setConfigTrackFirebaseEnabled(bool value) { m_configTrackFirebaseEnabled = value; }

protected:
    /// Takes the analytics switches from the settings store, so a device keeps its sampling result.
    VELDO_AdvManager();

private:
    /// Applies the configuration's elements in their fixed order (members, settings, sampling, banner switch).
    void applyConfiguration(const pugi::xml_node& root);
    /// Starts a picture worker on copied (URL, file name) pairs saved in `list`'s folder; `done` runs on
    /// the main thread at its end.
    VELDO_WorkerThread startPictureWorker(const char* name, VELDO_SafeFileName::List list,
                                          std::vector<std::pair<std::string, std::string>> pictures, bool skipExisting,
                                          std::function<void()> done);

    static VELDO_AdvManager* m_pointerAdvManager;

    VELDO_WorkerThread m_advImagesThread;
    VELDO_WorkerThread m_bannerImageThread;
    VELDO_WorkerThread m_storeImagesThread;
    VELDO_WorkerThread m_storeVyraImagesThread;
    VELDO_WorkerThread m_storeVyraLocalizedThread;
    AdvList m_listAdv;
    BannerList m_listBanner;
    std::shared_ptr<VELDO_Banner> m_currentBanner;
    std::string m_storeFilename;
    std::string m_storeVyraFilename;
    std::atomic<bool> m_isLoadingStoreData{false};
    std::atomic<bool> m_isLoadingStoreVyraData{false};
    std::atomic<bool> m_isLoadingAdvData{false};
    int32_t m_configCode = 0;
    int32_t m_configValue = 5;
    // Atomic: the bridge's trackEvent reads them on the download workers too.
    std::atomic<bool> m_configTrackAmplitudeEnabled{true};
    std::atomic<bool> m_configTrackFirebaseEnabled{true};
};
