/*
 * Fetches configuration, promotion, banner and catalogue data from a content server, caches the
 * lists as files with a stored version, and downloads their pictures on worker threads. A load
 * method sends a request, and its reply handler replaces the cached file only for a higher
 * version. For promotions and catalogues a loading flag stays set from the request until the reply
 * or its picture worker has ended. A later completeness check marks the pictures as downloaded, or
 * sets the version back to 0 so that the next reply counts as newer. The configuration reply
 * decides which of the two catalogues is loaded.
 */
#include "VELDO_AdvManager.h"

#include "VELDO_Bridge.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_Network.h"
#include "VELDO_OdsReader.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_Store_Config.h"
#include "VELDO_UserDefault.h"
#include "VELDO_Vyra_Store_Config.h"

#include "FileUtils.h"
#include "HttpClient.h"
#include "Log.h"
#include "Random.h"
#include "Sprite.h"
#include "Texture2D.h"
#include "UserDefault.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace keys = VELDO_SettingsKeys;
using List = VELDO_SafeFileName::List;

namespace {

// The text a promotion record stores for a null link, so hasNoLink has to treat this word like an
// empty string.
constexpr const char* kNullLink = "null";
constexpr const char* kPlatform = "android";

// Scripts of the content server and the tags their handlers check.
constexpr const char* kConfigScript = "getConfig_xml.php";
constexpr const char* kAdvScript = "getAdv_xml.php";
constexpr const char* kBannerScript = "getBanner_xml.php";
constexpr const char* kStoreScript = "getDataStore_xml.php";
constexpr const char* kStoreVyraScript = "getDataStore_json.php";
constexpr const char* kConfigTag = "getConfig";
constexpr const char* kAdvTag = "getAdv";
constexpr const char* kBannerTag = "getBanner";
// Both catalogue requests carry this tag, so it cannot tell their replies apart; the member
// function given to sendRequest decides whether a reply is read as XML or as JSON.
constexpr const char* kStoreTag = "getStore";

// Root elements of the XML replies.
constexpr const char* kAdvRoot = "listAdvRoot";
constexpr const char* kBannerRoot = "listBannerRoot";
constexpr const char* kStoreRoot = "listStoreDataRoot";
constexpr const char* kConfigRoot = "listConfigRoot";

// The only configRange value that enables the banner popup.
constexpr int kBannerEnabledRange = 181;

engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }

// The whole text content of an element (every text and CDATA node below it); "" when missing.
std::string textOf(const pugi::xml_node& element) {
    // Walks the subtree depth first without recursion: down to a first child, otherwise up until a
    // node has a next sibling, then across. An element holding "a", a child holding "b" and then
    // "c" gives "abc".
    std::string text;
    for (pugi::xml_node node = element.first_child(); node && node != element;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling()) node = node.parent();
        // The climb may have ended at the element itself; moving on to its sibling would then
        // collect text from outside it.
        if (node != element) node = node.next_sibling();
    }
    return text;
}

// The XML reader's integer conversion of the element's text: 0 when missing or not a number.
int32_t intOf(const pugi::xml_node& element) { return element.text().as_int(0); }

// A list's version (its `check`): 64-bit, as servers stamp lists with dates such as 202412261200;
// read from the element's whole text, as its cached copy reads; 0 when missing or not a number.
int64_t versionOf(const pugi::xml_node& element) { return std::strtoll(textOf(element).c_str(), nullptr, 10); }

bool hasNoLink(const std::string& link) { return link.empty() || link == kNullLink; }

// Reads a cached list from the writable directory; false (logged unless simply absent) otherwise.
// A file that exists but does not read is replaced by the next reply: its version goes back to 0.
bool loadCachedList(const char* fileName, const char* versionKey, pugi::xml_document& document) {
    // An absent file is the normal state before the first reply, so the stored version is left
    // alone here.
    if (!VELDO_Bridge::sharedBridge()->existFile(fileName)) return false;
    auto& files = engine::FileUtils::getInstance();
    const std::vector<uint8_t> data = files.getDataFromFile(files.getWritablePath() + fileName);
    // load_buffer parses its own copy, so the document stays usable after the local vector is
    // destroyed.
    const pugi::xml_parse_result result = document.load_buffer(data.data(), data.size());
    if (!result) {
        engine::logWarning(std::string("VELDO: cached list ") + fileName + " is unreadable (" +
                           result.description() + "); using none until the server sends it again");
        // Avoids a needless flush when the version is already 0, since the same unreadable file
        // can be met at several loads before a reply replaces it.
        if (VELDO_AdvManager::getListVersion(versionKey) != 0) {
            VELDO_AdvManager::setListVersion(versionKey, 0);
            settings().flush();
        }
        return false;
    }
    return true;
}

// A reply counts as received when it exists and reports success, and belongs to the handler when
// it carries the handler's tag.
bool isReceived(const engine::HttpResponse* response, const char* tag) {
    // Has to come before the tag test, which dereferences the response. The handlers call this
    // function first and take true as proof that the pointer is not null.
    if (!response || !response->isSucceed()) {
        engine::logInfo(std::string("VELDO: no reply to ") + tag);
        return false;
    }
    if (response->getTag() != tag) {
        engine::logWarning(std::string("VELDO: reply tagged \"") + response->getTag() + "\" reached the " + tag +
                           " handler");
        return false;
    }
    return true;
}

// Parses an XML reply; false (logged) when it does not parse or lacks its root element.
bool parseReply(const engine::HttpResponse& response, const char* root, pugi::xml_document& document) {
    const std::string& body = response.getResponseData();
    const pugi::xml_parse_result result = document.load_buffer(body.data(), body.size());
    if (!result) {
        engine::logWarning(std::string("VELDO: ") + response.getTag() + " reply is not XML (" + result.description() +
                           ")");
        return false;
    }
    // Checked here so that a handler can read below the root without testing for it again.
    if (!document.child(root)) {
        engine::logWarning(std::string("VELDO: ") + response.getTag() + " reply has no " + root);
        return false;
    }
    return true;
}

// Replaces a cached file in one step; false (logged) when it could not be written.
bool writeCache(const std::string& fileName, const std::string& text) {
    // The handlers test this result before they raise a stored version. After a failed write the
    // old version stays, so the same list counts as newer in the next reply and the write is tried
    // again.
    auto& files = engine::FileUtils::getInstance();
    if (files.writeStringToFile(text, files.getWritablePath() + fileName)) return true;
    engine::logWarning("VELDO: cannot write " + fileName + "; the cached list stays as it was");
    return false;
}

// The parsed document re-serialised with one tab per indentation level.
std::string serialise(const pugi::xml_document& document) {
    // The cache holds the parsed tree, not the server's exact bytes: with pugixml's default
    // options, comments and whitespace-only text are already gone.
    std::ostringstream out;
    document.save(out, "\t");
    return out.str();
}

// Replaces the first %s only: "x_%s.txt" with "en" gives "x_en.txt". A pattern without the mark is
// returned unchanged.
std::string format(const char* pattern, const std::string& value) {
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Posts a form to one script. withAppId is false only for the promotion list, from which
// loadAdvList removes this app's own entry itself. The callback looks the manager up again when
// the reply arrives, so the request holds no pointer to it.
void sendRequest(const char* script, const char* tag, bool withAppId,
                 void (VELDO_AdvManager::*handler)(engine::HttpClient*, engine::HttpResponse*)) {
    std::vector<std::pair<std::string, std::string>> fields = {{"lang", VELDO_AdvManager::languageCode()}};
    if (withAppId) fields.emplace_back("appId", VELDO_BuildSettings::appPackageId());
    fields.emplace_back("platform", kPlatform);

    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::Post;
    // The two parts are joined as they stand, so the configured base has to end with a slash.
    request.url = VELDO_BuildSettings::contentServerBaseUrl() + script;
    // Each value is percent-encoded, so a value holding "&" or "=" cannot add fields of its own.
    request.body = engine::HttpRequest::formEncode(fields);
    request.tag = tag;
    request.callback = [handler](engine::HttpClient* client, engine::HttpResponse* response) {
        (VELDO_AdvManager::sharedInstance()->*handler)(client, response);
    };
    engine::HttpClient::getInstance()->send(std::move(request));
}

// The sampling of one analytics service. The draw is made whether or not it is used, so a scripted
// random source sees one draw per sampled element.
void sample(const pugi::xml_node& element, const char* percentKey, const char* enabledKey, std::atomic<bool>& member) {
    if (element.text().empty()) return;
    const int p = std::clamp(element.text().as_int(0), 0, 100);
    // Draws from 1 to 99, so a percentage of 0 always disables and 100 always enables. With p =
    // 30, a draw of 29 enables and a draw of 30 does not.
    const int r = static_cast<int>(engine::Random::uniform32() % 99u) + 1;
    // An unchanged percentage keeps the earlier decision; otherwise an installation could switch
    // in and out of tracking with every configuration reply. A first reply equal to the default
    // also stops here and leaves the enabled setting untouched.
    if (p == settings().getIntegerForKey(percentKey, keys::TRACK_VOLUME_DEFAULT)) return;
    const bool enabled = r < p;
    // The running session follows the new decision at once, while the settings below carry it over
    // to the next start. The member is atomic, so other threads may read it meanwhile.
    member = enabled;
    settings().setIntegerForKey(percentKey, p);
    settings().setBoolForKey(enabledKey, enabled);
}

// Plain existence test on a full path: workers do not go through the bridge.
bool fileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// Downloads one picture and saves it under `path` (in its list's folder, made when missing) when it
// decodes to at least 1 × 1.
void downloadPicture(const std::string& url, const std::string& path) {
    if (path.empty()) return; // a name refused (and logged) when the path was made
    const engine::RefPtr<engine::Image> image = VELDO_Network::sharedInstance()->loadImageFromURL(url.c_str());
    // A failure is only logged. For the promotion list and the catalogues, the completeness check
    // later finds the file missing and has the list sent again.
    if (!image || !image->isValid()) {
        engine::logInfo("VELDO: no picture from " + url);
        return;
    }
    auto& files = engine::FileUtils::getInstance();
    // The substring keeps the last slash: "a/b/c.png" gives "a/b/". The folder has to exist before
    // the save, and the order of the two conditions ensures that.
    if (!files.createDirectory(path.substr(0, path.rfind('/') + 1)) || !image->saveToFile(path)) {
        engine::logWarning("VELDO: cannot save the picture " + path);
    }
}

using PictureList = std::vector<std::pair<std::string, std::string>>; // (URL, file name)

// Keeps the first picture of each saved name: a later entry of the same catalogue whose picture would
// be saved under that name from another address is reported and skipped (it would overwrite the
// first). The same address twice is one picture, fetched once.
PictureList withoutNameCollisions(PictureList pictures, const char* list) {
    PictureList kept;
    std::map<std::string, std::string> urlOfName;
    for (auto& picture : pictures) {
        // Entries without a name save no file, so they cannot overwrite each other and are passed
        // through uncompared.
        if (picture.second.empty()) {
            kept.push_back(std::move(picture));
            continue;
        }
        // emplace copies both strings, so the later move does not empty the map's record. If
        // addresses A, B and A would all be saved under one name, the first A is kept, B is
        // reported, and the last A is dropped silently.
        const auto [at, added] = urlOfName.emplace(picture.second, picture.first);
        if (added) {
            kept.push_back(std::move(picture));
        } else if (at->second != picture.first) {
            engine::logWarning(std::string("VELDO: ") + list + ": " + picture.first + " would be saved as " +
                               picture.second + " like " + at->second + "; skipped");
        }
    }
    return kept;
}

// Banners come before icons, so a banner wins when an icon from another address would get the same
// saved name. The download worker and the completeness check both take their names from here,
// which keeps them looking at the same files.
PictureList classicCataloguePictures(const VELDO_Store_Config& catalogue) {
    PictureList pictures;
    for (const auto& banner : catalogue.banners) {
        pictures.emplace_back(banner->getDataImageUrl(), VELDO_SafeFileName::forUrl(banner->getDataImageUrl()));
    }
    for (const auto& section : catalogue.sections) {
        for (const auto& icon : section->icons) {
            pictures.emplace_back(icon->getDataImageUrl(), VELDO_SafeFileName::forUrl(icon->getDataImageUrl()));
        }
    }
    return withoutNameCollisions(std::move(pictures), "classic catalogue");
}

// Plays the same part for the app catalogue. An app picture that appears in several sections with
// one address is listed, and so fetched, once.
PictureList vyraCataloguePictures(const VELDO_Vyra_Store_Config& catalogue) {
    PictureList pictures;
    for (const auto& section : catalogue.sections) {
        for (const auto& app : section->apps) {
            pictures.emplace_back(app->getAssetPath(), VELDO_SafeFileName::forUrl(app->getAssetPath()));
        }
    }
    return withoutNameCollisions(std::move(pictures), "app catalogue");
}

// Downloads the pictures of one list into its folder under `directory`, up to
// kParallelPictureDownloads at once, on the calling worker and its helpers; `skipExisting` keeps the
// pictures already on disk. Returns when every picture has been saved or has failed.
void downloadPictures(const PictureList& pictures, const std::string& directory, List list, bool skipExisting) {
    // Capturing by reference works because forEach returns only when the last picture is done.
    // Several threads run this body at once, so two entries must not share a file name;
    // loadAdvList and withoutNameCollisions ensure that beforehand.
    VELDO_WorkerThread::forEach(pictures.size(), VELDO_AdvManager::kParallelPictureDownloads, [&](std::size_t i) {
        const auto& [url, fileName] = pictures[i];
        if (fileName.empty()) return; // an entry without a picture
        const std::string path = VELDO_SafeFileName::pathIn(directory, list, fileName);
        if (path.empty() || (skipExisting && fileExists(path))) return;
        downloadPicture(url, path);
    });
}

// True when the list's picture of that saved name is on disk; false for an empty name.
bool pictureExists(List list, const std::string& fileName) {
    if (fileName.empty()) return false;
    const std::string directory = VELDO_AdvManager::sharedInstance()->getCachePath();
    const std::string path = VELDO_SafeFileName::pathIn(directory, list, fileName);
    return !path.empty() && fileExists(path);
}

// True when every named picture is in the list's folder; an entry without a picture name has
// nothing to wait for.
bool allPicturesPresent(const PictureList& pictures, List list) {
    // An empty list gives true, so the catalogue checks require at least one icon or app before
    // they rely on this.
    return std::all_of(pictures.begin(), pictures.end(), [list](const auto& picture) {
        return picture.second.empty() || pictureExists(list, picture.second);
    });
}

// Marks a list's pictures incomplete: its next reply counts as newer and downloads them again.
bool resetVersion(const char* key) {
    // Returns false in every case so that a completeness check can end with this call. With the
    // version at 0, any positive version in the next reply is higher and replaces the cache.
    VELDO_AdvManager::setListVersion(key, 0);
    settings().flush();
    return false;
}

} // namespace

VELDO_AdvManager* VELDO_AdvManager::m_pointerAdvManager = nullptr;

// The first call creates the manager and later calls return the same one. The creation takes no
// lock, so the first call has to be over before other threads can make one.
VELDO_AdvManager* VELDO_AdvManager::sharedInstance() {
    if (!m_pointerAdvManager) m_pointerAdvManager = new VELDO_AdvManager();
    return m_pointerAdvManager;
}

// Starts from the sampling decisions saved by an earlier session; both services count as enabled
// until sample has stored something else.
VELDO_AdvManager::VELDO_AdvManager()
    : m_configTrackAmplitudeEnabled(settings().getBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, true)),
      m_configTrackFirebaseEnabled(settings().getBoolForKey(keys::TRACK_VOLUME_FIREBASE_ENABLED, true)) {}

std::string VELDO_AdvManager::getCachePath() const { return engine::FileUtils::getInstance().getWritablePath(); }

// The code is itself looked up as a localised string, so it follows the current language. It goes
// into the requests as well as into the catalogue file names, which gives each language its own
// cached catalogue.
std::string VELDO_AdvManager::languageCode() { return VELDO_LocalizedString("codicelingua", "codicelingua"); }

std::string VELDO_AdvManager::storeListFileName() { return format(kStoreListFileFormat, languageCode()); }

std::string VELDO_AdvManager::storeVyraListFileName() { return format(kStoreVyraListFileFormat, languageCode()); }

// Versions are stored as text because a value such as 202412261200 does not fit in 32 bits. The
// whole text has to be a number: a missing, partly numeric or out-of-range value reads as 0, the
// version below every positive one.
int64_t VELDO_AdvManager::getListVersion(const char* key) {
    const std::string text = settings().getStringForKey(key);
    int64_t version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return version;
}

// Does not flush: the callers first change the flags that belong to the version and then flush
// everything together.
void VELDO_AdvManager::setListVersion(const char* key, int64_t version) {
    settings().setStringForKey(key, std::to_string(version));
}

// Accepts only an https scheme in either letter case, a non-empty host and a slash after it; what
// follows that slash is not examined.
bool VELDO_AdvManager::isAcceptedScriptAddress(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = address[i];
        // Folds only A to Z by hand, so the comparison does not depend on the locale.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    const auto slash = address.find('/', scheme.size());
    // The scheme takes 8 characters, so a one-letter host puts the slash at index 9, and a slash
    // at index 8 means an empty host. Without a slash, text appended to the address would become
    // part of the host.
    if (slash == std::string::npos || slash == scheme.size()) return false;
    // Nothing that could end the host early or smuggle a second one in.
    const std::string_view host(address.data() + scheme.size(), slash - scheme.size());
    return host.find_first_of("@?#\\ \t\r\n") == std::string_view::npos;
}

// ---- Loaders ----

void VELDO_AdvManager::loadVELDO_Config() {
    // The spreadsheet saved by an earlier run supplies the app descriptions before any network
    // use, so they are available offline too.
    if (VELDO_Bridge::sharedBridge()->existFile(kSpreadsheetFile)) {
        VELDO_OdsReader reader{std::string(kSpreadsheetFile)};
        if (!reader.GetTablesList().empty()) createLocalizedStringOnline(&reader);
    }
    if (!VELDO_Network::sharedInstance()->checkConnection()) return;
    sendRequest(kConfigScript, kConfigTag, true, &VELDO_AdvManager::onHttpRequestConfigCompleted);
}

void VELDO_AdvManager::loadVELDO_Adv() {
    // Runs before the connection test, so promotions are available offline and while an earlier
    // request is still open. The flag then holds back a second request until that load has ended.
    loadAdvList();
    if (!VELDO_Network::sharedInstance()->checkConnection() || m_isLoadingAdvData) return;
    m_isLoadingAdvData = true;
    sendRequest(kAdvScript, kAdvTag, false, &VELDO_AdvManager::onHttpRequestAdvCompleted);
}

void VELDO_AdvManager::loadVELDO_Banner() {
    // Only the offline path reads the cache here. With a connection the handler reads it after
    // success and failure alike, so m_listBanner is not refreshed before the reply has arrived.
    if (!VELDO_Network::sharedInstance()->checkConnection()) {
        loadBannerList();
        return;
    }
    sendRequest(kBannerScript, kBannerTag, true, &VELDO_AdvManager::onHttpRequestBannerCompleted);
}

void VELDO_AdvManager::loadVELDO_Store() {
    // No catalogue is read into memory here: the picture worker and the completeness check each
    // parse the cached file themselves. The flag is raised before sending, so even an immediate
    // reply finds it set and can clear it.
    if (!VELDO_Network::sharedInstance()->checkConnection() || m_isLoadingStoreData) return;
    m_isLoadingStoreData = true;
    sendRequest(kStoreScript, kStoreTag, true, &VELDO_AdvManager::onHttpRequestStoreCompleted);
}

void VELDO_AdvManager::loadVELDO_StoreVyra() {
    // Has a flag of its own, so a running load of the classic catalogue does not hold this one
    // back.
    if (!VELDO_Network::sharedInstance()->checkConnection() || m_isLoadingStoreVyraData) return;
    m_isLoadingStoreVyraData = true;
    sendRequest(kStoreVyraScript, kStoreTag, true, &VELDO_AdvManager::onHttpRequestStoreVyraCompleted);
}

void VELDO_AdvManager::loadAdvList() {
    // The list owns its records, so clearing it ends every reference to them. If the file is
    // absent or unreadable the list stays empty, and checkAdvImagesAndSetUDEF answers that by
    // resetting the version.
    m_listAdv.clear();
    pugi::xml_document document;
    if (!loadCachedList(kAdvListFile, keys::DATACHECK_FILE_ADV, document)) return;

    const std::string& self = VELDO_BuildSettings::appPackageId();
    for (const pugi::xml_node item : document.child(kAdvRoot).child("arrayAdv").children("advItem")) {
        auto adv = std::make_unique<VELDO_Adv>(
            intOf(item.child("id")), textOf(item.child("name")).c_str(), textOf(item.child("img")).c_str(),
            textOf(item.child("link_Android")).c_str(), textOf(item.child("link_iOS")).c_str(),
            textOf(item.child("link_Amazon")).c_str(), intOf(item.child("displayTime")));
        // An app never promotes itself, and an entry without picture or link cannot be shown.
        if (adv->getFileName().empty() || hasNoLink(adv->getLinkAndroid()) || adv->getName() == self) continue;
        // Two entries saved under one name would share (and overwrite) one picture.
        const bool taken = std::any_of(m_listAdv.begin(), m_listAdv.end(),
                                       [&](const auto& kept) { return kept->getFileName() == adv->getFileName(); });
        // The first entry wins. File order is kept, and it is the order in which
        // loadCurrentAdvPicture shows the pictures.
        if (taken) {
            engine::logWarning("VELDO: promotion list: a second entry saved as " + adv->getFileName() + "; skipped");
            continue;
        }
        m_listAdv.push_back(std::move(adv));
    }
}

void VELDO_AdvManager::loadBannerList() {
    m_listBanner.clear(); // a record still named by the current banner lives on through it
    pugi::xml_document document;
    if (loadCachedList(kBannerListFile, keys::DATACHECK_FILE_BANNER, document)) {
        const std::string& self = VELDO_BuildSettings::appPackageId();
        for (const pugi::xml_node item : document.child(kBannerRoot).child("arrayBanner").children("bannerItem")) {
            auto banner = std::make_shared<VELDO_Banner>(
                intOf(item.child("id")), textOf(item.child("name")).c_str(),
                textOf(item.child("imgLandscape")).c_str(), textOf(item.child("imgPortrait")).c_str(),
                textOf(item.child("link_Android")).c_str(), textOf(item.child("link_iOS")).c_str(),
                textOf(item.child("link_Amazon")).c_str(), intOf(item.child("repeatTime")),
                intOf(item.child("exclusive")), intOf(item.child("discount")));
            if (hasNoLink(banner->getLinkAndroid())) continue;
            // Another app's banner shows everywhere unless it is exclusive to that app; a banner
            // naming this app shows only when it is exclusive to it and not a discount.
            if (banner->getName() != self) {
                if (banner->getExclusive()) continue;
            } else if (banner->getDiscount() || !banner->getExclusive()) {
                continue;
            }
            m_listBanner.push_back(std::move(banner));
        }
    }
    // The first accepted entry becomes the current banner. When none was accepted, m_currentBanner
    // keeps what it had, possibly a record from an earlier list.
    if (!m_listBanner.empty()) m_currentBanner = m_listBanner.front();
}

// ---- Reply handlers ----

void VELDO_AdvManager::onHttpRequestAdvCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    pugi::xml_document document;
    if (!isReceived(response, kAdvTag) || !parseReply(*response, kAdvRoot, document)) {
        // No worker will start after a failed reply, so the flag has to be cleared here or later
        // loads would stay blocked.
        m_isLoadingAdvData = false;
        return;
    }
    const int64_t version = versionOf(document.child(kAdvRoot).child("check"));
    // The file is written only for a newer list, and the settings change only once it is in place.
    // With 5 stored, a reply carrying 5 leaves the cache alone and one carrying 6 replaces it.
    if (version > getListVersion(keys::DATACHECK_FILE_ADV) && writeCache(kAdvListFile, serialise(document))) {
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false);
        setListVersion(keys::DATACHECK_FILE_ADV, version);
        // The old position belonged to the old list; the new one starts at its first picture.
        settings().setIntegerForKey(keys::POS_NEXT_ADV, 0);
        settings().flush();
        loadAdvList();
    }
    // A false flag also covers an unchanged list whose earlier download was cut short. If a worker
    // is started, it clears the loading flag itself when it ends.
    if (settings().getBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false)) {
        m_isLoadingAdvData = false;
    } else {
        loadAdvImagesAsync();
    }
}

void VELDO_AdvManager::onHttpRequestBannerCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    pugi::xml_document document;
    if (!isReceived(response, kBannerTag) || !parseReply(*response, kBannerRoot, document)) {
        // The cached list was not loaded before the request: without a reply it is still the best.
        loadBannerList();
        return;
    }
    const int64_t version = versionOf(document.child(kBannerRoot).child("check"));
    if (version > getListVersion(keys::DATACHECK_FILE_BANNER) &&
        writeCache(kBannerListFile, serialise(document))) {
        setListVersion(keys::DATACHECK_FILE_BANNER, version);
        // Clicks and displays recorded for the previous list do not count for the new one.
        settings().setBoolForKey(keys::BANNER_CLICKED, false);
        settings().setBoolForKey(keys::BANNER_SHOWED, false);
        settings().flush();
    }
    // Needed for an unchanged list too, because loadVELDO_Banner leaves reading the cache to this
    // handler when there is a connection.
    loadBannerList();
}

void VELDO_AdvManager::onHttpRequestStoreCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    pugi::xml_document document;
    if (!isReceived(response, kStoreTag) || !parseReply(*response, kStoreRoot, document)) {
        m_isLoadingStoreData = false;
        return;
    }
    const int64_t version = versionOf(document.child(kStoreRoot).child("check"));
    if (version > getListVersion(keys::DATACHECK_FILE_STORE) &&
        writeCache(storeListFileName(), serialise(document))) {
        setListVersion(keys::DATACHECK_FILE_STORE, version);
        settings().flush();
        // The return leaves m_isLoadingStoreData set on purpose: the load goes on until the
        // picture worker has finished.
        loadStoreImagesAsync();
        return;
    }
    // The same catalogue, but its pictures were not all saved: fetch them again.
    if (getListVersion(keys::DATACHECK_FILE_STORE) != 0 &&
        !settings().getBoolForKey(keys::STORE_IMAGES_DOWNLOADED, false)) {
        // Version 0 is excluded by the condition because then no accepted catalogue is on record
        // whose picture addresses could be read.
        loadStoreImagesAsync();
        return;
    }
    m_isLoadingStoreData = false;
}

void VELDO_AdvManager::onHttpRequestStoreVyraCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!isReceived(response, kStoreTag)) {
        m_isLoadingStoreVyraData = false;
        return;
    }
    // The version compared and the text cached both come from this prepared document, not from the
    // raw reply.
    const auto document = VELDO_Vyra_Store_Config::prepareForCache(response->getResponseData());
    if (!document) {
        engine::logWarning("VELDO: catalogue reply is not JSON");
        m_isLoadingStoreVyraData = false;
        return;
    }
    if (document->version > getListVersion(keys::DATACHECK_FILE_STORE_VYRA) &&
        writeCache(storeVyraListFileName(), document->text)) {
        setListVersion(keys::DATACHECK_FILE_STORE_VYRA, document->version);
        settings().flush();
        loadStoreVyraImagesAsync();
        // Descriptions are fetched only along with a newly cached catalogue, not when missing
        // pictures are merely fetched again. This worker has no part in the loading flag.
        loadStoreVyraLocalizedAsync();
        return;
    }
    if (getListVersion(keys::DATACHECK_FILE_STORE_VYRA) != 0 &&
        !settings().getBoolForKey(keys::STORE_VYRA_IMAGES_DOWNLOADED, false)) {
        loadStoreVyraImagesAsync();
        return;
    }
    m_isLoadingStoreVyraData = false;
}

void VELDO_AdvManager::onHttpRequestConfigCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    pugi::xml_document document;
    // After a failed reply the stored settings stay as they were, and neither tracking nor a
    // catalogue load is started from here.
    if (!isReceived(response, kConfigTag) || !parseReply(*response, kConfigRoot, document)) return;
    // Comes first so that this reply's switches are stored before tracking starts and before the
    // catalogue is chosen below.
    applyConfiguration(document.child(kConfigRoot));
    settings().flush();
    VELDO_Bridge* bridge = VELDO_Bridge::sharedBridge();
    bridge->initTracking();
    bridge->requestAttributionData();
    // One configuration reply loads one catalogue. The switch is remembered, so a reply that does
    // not carry it repeats the last choice.
    if (settings().getBoolForKey(keys::ORVENDI_VYRA_UI_ENABLED, false)) {
        loadVELDO_StoreVyra();
    } else {
        loadVELDO_Store();
    }
}

// A missing or empty element leaves its stored value unchanged, except for configRange. The order
// matters: the switch for custom ids is stored before the block that reads it, so a reply can
// enable custom ids and reset the id at once.
void VELDO_AdvManager::applyConfiguration(const pugi::xml_node& root) {
    // An element is applied only when it is there with a text.
    auto element = [&root](const char* name) -> std::optional<pugi::xml_node> {
        const pugi::xml_node node = root.child(name);
        if (!node || node.text().empty() || *node.text().get() == '\0') return std::nullopt;
        return node;
    };
    auto flag = [&element](const char* name, const char* key) {
        // Any positive number means true; 0, a negative number or text that is not a number means
        // false.
        if (const auto node = element(name)) settings().setBoolForKey(key, node->text().as_int(0) > 0);
    };

    if (const auto node = element("configCode")) m_configCode = node->text().as_int(0);
    if (const auto node = element("configValue")) m_configValue = node->text().as_int(0);
    flag("enableCustomAmplitudeId", keys::ENABLE_CUSTOM_AMPLITUDE_ID);
    flag("trackOnlyPaidUsers", keys::TRACK_ONLY_PAID);
    flag("trackOnlyCampaignUsers", keys::TRACK_ONLY_CAMPAIGN);
    flag("configOrvendiVyraUI", keys::ORVENDI_VYRA_UI_ENABLED);
    if (const auto node = element("configTrackVolumeAmplitude")) {
        sample(*node, keys::TRACK_VOLUME_AMPLITUDE, keys::TRACK_VOLUME_AMPLITUDE_ENABLED, m_configTrackAmplitudeEnabled);
    }
    if (const auto node = element("configTrackVolumeFirebase")) {
        sample(*node, keys::TRACK_VOLUME_FIREBASE, keys::TRACK_VOLUME_FIREBASE_ENABLED, m_configTrackFirebaseEnabled);
    }

    if (settings().getBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, false)) {
        if (const auto node = element("configResetAmplitudeID")) {
            // The generation number makes each reset happen once: with 2 stored, a reply carrying
            // 3 resets the id and stores 3, and further replies carrying 3 do nothing.
            const int generation = node->text().as_int(0);
            VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
            if (secure->getEncryptedIntegerForKey(keys::RESET_AMPLITUDE_ID, keys::RESET_AMPLITUDE_ID_DEFAULT) <
                generation) {
                secure->setEncryptedIntegerForKey(keys::RESET_AMPLITUDE_ID, generation);
                // The current id has to be read and kept as the previous one before it is
                // overwritten below. An empty one is not copied, so it cannot displace a previous
                // id stored earlier.
                const std::string current = secure->getEncryptedStringForKey(keys::USER_ID_AMPLITUDE);
                if (!current.empty()) secure->setEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID, current);
                secure->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE, "");
            }
        }
    }

    // Every successful reply disables the banner popup unless it carries exactly the enabling range.
    const auto range = element("configRange");
    // This setting is rewritten by each applied reply, unlike the switches above, which keep their
    // last value when absent.
    settings().setBoolForKey(keys::BANNER_DISABLED, !(range && range->text().as_int(0) == kBannerEnabledRange));

    if (const auto node = element("domainScript")) {
        const std::string address = node->text().get();
        // The analytics-id request carries the country and the previous id: it goes only to an
        // https address whose host the script name cannot alter.
        if (isAcceptedScriptAddress(address)) {
            settings().setStringForKey(keys::DOMAIN_SCRIPT, address);
        } else {
            engine::logWarning("VELDO: configuration's analytics-id address refused (not https://host/...)");
        }
    }
}

// ---- Download workers ----

VELDO_WorkerThread VELDO_AdvManager::startPictureWorker(const char* name, List list, PictureList pictures,
                                                        bool skipExisting, std::function<void()> done) {
    // The worker gets its own picture list and directory, so it does not read members such as
    // m_listAdv while the main thread changes them. Returning done from the work makes it run
    // after the last download.
    const std::string directory = getCachePath();
    auto work = [pictures = std::move(pictures), directory, list, skipExisting, done]() -> std::function<void()> {
        downloadPictures(pictures, directory, list, skipExisting);
        return done;
    };
    return VELDO_WorkerThread::start(name, std::move(work), done);
}

void VELDO_AdvManager::loadAdvImagesAsync() {
    PictureList pictures;
    // skipExisting is false because a promotion picture is saved under the entry's name, not its
    // address. A new picture can therefore arrive under a name already on disk, and skipping it
    // would keep the old one.
    for (const auto& adv : m_listAdv) pictures.emplace_back(adv->getLinkImage(), adv->getFileName());
    m_advImagesThread = startPictureWorker("promotion pictures", List::promotion, std::move(pictures), false,
                                           [this] { m_isLoadingAdvData = false; });
}

void VELDO_AdvManager::loadBannerImageAsync() {
    if (!m_currentBanner) return;
    // Takes the address that fits the window's orientation at this moment. The last argument below
    // is empty because no loading flag waits for the banner.
    const std::string url = VELDO_Banner::isWindowPortrait() ? m_currentBanner->getLinkImagePortrait()
                                                             : m_currentBanner->getLinkImageLandscape();
    m_bannerImageThread =
        startPictureWorker("banner picture", List::banner, {{url, m_currentBanner->getFileName()}}, false, {});
}

void VELDO_AdvManager::loadStoreImagesAsync() {
    // Cleared and flushed before the download starts, so if the process is killed halfway the next
    // session finds false and fetches the pictures again.
    settings().setBoolForKey(keys::STORE_IMAGES_DOWNLOADED, false);
    settings().flush();
    m_storeFilename = engine::FileUtils::getInstance().getWritablePath() + storeListFileName();
    const std::string directory = getCachePath();
    auto work = [file = m_storeFilename, directory, this]() -> std::function<void()> {
        VELDO_Store_Config catalogue;
        // The worker parses the file into a catalogue of its own, so no catalogue object is shared
        // between threads. If the file cannot be read nothing is downloaded, but the load still
        // ends and its flag is cleared.
        if (catalogue.deserialize(file.c_str())) {
            downloadPictures(classicCataloguePictures(catalogue), directory, List::catalogue, false);
        }
        // Handed back instead of executed here, so the flag is not changed from within the
        // download work.
        return [this] { m_isLoadingStoreData = false; };
    };
    m_storeImagesThread = VELDO_WorkerThread::start("catalogue pictures", std::move(work),
                                                    [this] { m_isLoadingStoreData = false; });
}

void VELDO_AdvManager::loadStoreVyraImagesAsync() {
    // Takes the same steps as the classic catalogue, except that existing pictures are skipped:
    // after an interrupted download only the missing ones are fetched.
    settings().setBoolForKey(keys::STORE_VYRA_IMAGES_DOWNLOADED, false);
    settings().flush();
    m_storeVyraFilename = engine::FileUtils::getInstance().getWritablePath() + storeVyraListFileName();
    const std::string directory = getCachePath();
    auto work = [file = m_storeVyraFilename, directory, this]() -> std::function<void()> {
        VELDO_Vyra_Store_Config catalogue;
        if (catalogue.deserialize(file.c_str())) {
            // Pictures already on disk are kept.
            downloadPictures(vyraCataloguePictures(catalogue), directory, List::appCatalogue, true);
        }
        return [this] { m_isLoadingStoreVyraData = false; };
    };
    m_storeVyraImagesThread = VELDO_WorkerThread::start("app catalogue pictures", std::move(work),
                                                        [this] { m_isLoadingStoreVyraData = false; });
}

void VELDO_AdvManager::loadStoreVyraLocalizedAsync() {
    const std::string url = VELDO_BuildSettings::contentServerBaseUrl() + kSpreadsheetServerPath;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + kSpreadsheetFile;
    auto work = [url, path]() -> std::function<void()> {
        // Shared ownership lets the function returned below keep the reader alive until the main
        // thread has used it.
        std::shared_ptr<VELDO_OdsReader> reader = VELDO_Network::sharedInstance()->loadFileODSFromURL(url.c_str());
        // A spreadsheet without tables counts as a failed download. Nothing is written or handed
        // over, so the file saved earlier and its descriptions stay in use.
        if (!reader || reader->GetTablesList().empty()) {
            engine::logInfo("VELDO: no spreadsheet of app descriptions downloaded");
            return {};
        }
        // A failed save does not stop the handover: this session gets the new descriptions, though
        // they will not be on disk for the next start.
        if (!engine::FileUtils::getInstance().writeStringToFile(reader->getContent(), path)) {
            engine::logWarning("VELDO: cannot save the spreadsheet of app descriptions");
        }
        // The description table belongs to the main thread: the reader is handed over to it.
        return [reader] { createLocalizedStringOnline(reader.get()); };
    };
    m_storeVyraLocalizedThread = VELDO_WorkerThread::start("spreadsheet", std::move(work), {});
}

void VELDO_AdvManager::startUpdateBanner() {
    // Leaves early without a banner or picture name, with the picture already on disk, or without
    // a connection. Because the file itself is looked for, a download that failed before is tried
    // again at the next call.
    if (!m_currentBanner || m_currentBanner->getFileName().empty()) return;
    if (pictureExists(List::banner, m_currentBanner->getFileName())) return;
    if (!VELDO_Network::sharedInstance()->checkConnection()) return;
    loadBannerImageAsync();
}

// ---- Completeness checks ----

bool VELDO_AdvManager::checkAdvImagesAndSetUDEF() {
    // Missing pictures are expected during a load, so this answers false without a reset. A result
    // of true also guarantees a non-empty list, which loadCurrentAdvPicture needs because it
    // divides by the list's size.
    if (m_isLoadingAdvData) return false;
    if (m_listAdv.empty()) return resetVersion(keys::DATACHECK_FILE_ADV);
    if (settings().getBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false)) return true;
    // A new list is already being waited for, so looking at the files or resetting again would
    // change nothing.
    if (getListVersion(keys::DATACHECK_FILE_ADV) == 0) return false;
    for (const auto& adv : m_listAdv) {
        if (!pictureExists(List::promotion, adv->getFileName())) return resetVersion(keys::DATACHECK_FILE_ADV);
    }
    // Set here and not by the worker, so success is judged by the files found on disk. Later calls
    // then skip the search through the list.
    settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, true);
    settings().flush();
    return true;
}

bool VELDO_AdvManager::checkStoreImagesAndSetUDEF() {
    if (m_isLoadingStoreData) return false;
    if (getListVersion(keys::DATACHECK_FILE_STORE) == 0) return false;
    const std::string fileName = storeListFileName();
    // The file name contains the language while the version is shared by all languages. After a
    // change of language the file can be missing although a version is stored, and the reset lets
    // the next reply supply it. Hence this test also precedes the downloaded flag.
    if (!VELDO_Bridge::sharedBridge()->existFile(fileName.c_str())) return resetVersion(keys::DATACHECK_FILE_STORE);
    if (settings().getBoolForKey(keys::STORE_IMAGES_DOWNLOADED, false)) return true;

    VELDO_Store_Config catalogue;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + fileName;
    if (!catalogue.deserialize(path.c_str()) || catalogue.banners.empty()) return resetVersion(keys::DATACHECK_FILE_STORE);
    // A catalogue needs at least one banner and one icon; otherwise it counts as incomplete even
    // though no picture is missing.
    const bool anyIcon = std::any_of(catalogue.sections.begin(), catalogue.sections.end(),
                                     [](const auto& section) { return !section->icons.empty(); });
    if (!anyIcon || !allPicturesPresent(classicCataloguePictures(catalogue), List::catalogue)) {
        return resetVersion(keys::DATACHECK_FILE_STORE);
    }
    settings().setBoolForKey(keys::STORE_IMAGES_DOWNLOADED, true);
    settings().flush();
    return true;
}

bool VELDO_AdvManager::checkStoreVyraImagesAndSetUDEF() {
    // Follows the classic check step by step, but asks for at least one section with an app, as
    // this catalogue has no banners.
    if (m_isLoadingStoreVyraData) return false;
    if (getListVersion(keys::DATACHECK_FILE_STORE_VYRA) == 0) return false;
    const std::string fileName = storeVyraListFileName();
    if (!VELDO_Bridge::sharedBridge()->existFile(fileName.c_str())) {
        return resetVersion(keys::DATACHECK_FILE_STORE_VYRA);
    }
    if (settings().getBoolForKey(keys::STORE_VYRA_IMAGES_DOWNLOADED, false)) return true;

    VELDO_Vyra_Store_Config catalogue;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + fileName;
    if (!catalogue.deserialize(path.c_str()) || catalogue.sections.empty()) {
        return resetVersion(keys::DATACHECK_FILE_STORE_VYRA);
    }
    const bool anyApp = std::any_of(catalogue.sections.begin(), catalogue.sections.end(),
                                    [](const auto& section) { return !section->apps.empty(); });
    if (!anyApp || !allPicturesPresent(vyraCataloguePictures(catalogue), List::appCatalogue)) {
        return resetVersion(keys::DATACHECK_FILE_STORE_VYRA);
    }
    settings().setBoolForKey(keys::STORE_VYRA_IMAGES_DOWNLOADED, true);
    settings().flush();
    return true;
}

// ---- Picture folders ----

namespace {

// The lists that name each saved picture name, read from the cached lists: where a picture an older
// version saved flat belongs. Both orientations of every banner count, whichever was downloaded.
std::map<std::string, std::set<List>> cachedPictureOwners() {
    // Temporary records are built so that names are derived just as for the real lists. The
    // loaders' filters are not applied, so entries that are not shown count as owners too.
    std::map<std::string, std::set<List>> owners;
    // The set absorbs repeats: a banner with one saved name for both orientations still has a
    // single owner.
    auto add = [&owners](List list, const std::string& name) {
        if (!name.empty()) owners[name].insert(list);
    };
    pugi::xml_document adv;
    if (loadCachedList(VELDO_AdvManager::kAdvListFile, keys::DATACHECK_FILE_ADV, adv)) {
        for (const pugi::xml_node item : adv.child(kAdvRoot).child("arrayAdv").children("advItem")) {
            const VELDO_Adv record(0, textOf(item.child("name")).c_str(), textOf(item.child("img")).c_str(), "", "", "",
                                   0);
            add(List::promotion, record.getFileName());
        }
    }
    pugi::xml_document banners;
    if (loadCachedList(VELDO_AdvManager::kBannerListFile, keys::DATACHECK_FILE_BANNER, banners)) {
        for (const pugi::xml_node item : banners.child(kBannerRoot).child("arrayBanner").children("bannerItem")) {
            for (const auto window : {VELDO_Banner::Window::Landscape, VELDO_Banner::Window::Portrait}) {
                const VELDO_Banner record(0, textOf(item.child("name")).c_str(),
                                          textOf(item.child("imgLandscape")).c_str(),
                                          textOf(item.child("imgPortrait")).c_str(), "", "", "", 0, 0, 0, window);
                add(List::banner, record.getFileName());
            }
        }
    }
    auto* bridge = VELDO_Bridge::sharedBridge();
    const std::string writable = engine::FileUtils::getInstance().getWritablePath();
    VELDO_Store_Config classic;
    const std::string classicFile = VELDO_AdvManager::storeListFileName();
    if (bridge->existFile(classicFile.c_str()) && classic.deserialize((writable + classicFile).c_str())) {
        for (const auto& picture : classicCataloguePictures(classic)) add(List::catalogue, picture.second);
    }
    VELDO_Vyra_Store_Config apps;
    const std::string appsFile = VELDO_AdvManager::storeVyraListFileName();
    if (bridge->existFile(appsFile.c_str()) && apps.deserialize((writable + appsFile).c_str())) {
        for (const auto& picture : vyraCataloguePictures(apps)) add(List::appCatalogue, picture.second);
    }
    return owners;
}

// The setting that says every picture of the list is on disk (none for the banner, whose one
// picture is looked for whenever a page starts).
const char* downloadedKeyOf(List list) {
    switch (list) {
    case List::promotion: return keys::ADV_IMAGES_DOWNLOADED;
    case List::catalogue: return keys::STORE_IMAGES_DOWNLOADED;
    case List::appCatalogue: return keys::STORE_VYRA_IMAGES_DOWNLOADED;
    case List::banner: break;
    }
    return nullptr;
}

} // namespace

void VELDO_AdvManager::preparePictureFolders() {
    auto& files = engine::FileUtils::getInstance();
    const std::string directory = getCachePath();
    // The move is done once, guarded by this setting, while the removal of stale temporary files
    // at the end happens at every call.
    if (!settings().getBoolForKey(keys::PICTURES_IN_LIST_FOLDERS, false)) {
        bool changed = false;
        std::set<List> incomplete;
        for (const auto& [name, lists] : cachedPictureOwners()) {
            // The readers give bare, safe names only, so this stays in the directory.
            const std::string flat = directory + name;
            if (!fileExists(flat)) continue;
            changed = true;
            // With one owner the file can be moved. With several it is unclear whose picture it
            // holds: a name used by the promotion list and the banner is deleted, the promotion
            // flag is cleared, and startUpdateBanner finds the banner picture missing.
            if (lists.size() == 1) {
                const List list = *lists.begin();
                if (files.createDirectory(VELDO_SafeFileName::folderIn(directory, list)) &&
                    files.renameFile(flat, VELDO_SafeFileName::pathIn(directory, list, name))) {
                    continue;
                }
                engine::logWarning("VELDO: cannot move the picture " + name + " into its list's folder");
            } else {
                engine::logWarning("VELDO: the picture " + name + " was saved for more than one list; fetched again");
            }
            (void)files.removeFile(flat);
            // Reached for a shared name and also when moving a picture with one owner failed.
            incomplete.insert(lists.begin(), lists.end());
        }
        for (const List list : incomplete) {
            // Clearing the flag is enough without touching the version: the reply handlers fetch
            // pictures again for an unchanged list when this flag is false.
            if (const char* key = downloadedKeyOf(list)) settings().setBoolForKey(key, false);
        }
        // Kept by the next flush when nothing moved: done again after a kill before it, it finds nothing.
        settings().setBoolForKey(keys::PICTURES_IN_LIST_FOLDERS, true);
        if (changed) settings().flush();
    }
    for (const List list : VELDO_SafeFileName::kLists) {
        (void)files.removeStaleTemporaryFiles(VELDO_SafeFileName::folderIn(directory, list));
    }
}

// ---- The rotating promotion picture ----

engine::RefPtr<engine::Image> VELDO_AdvManager::loadCurrentAdvPicture() {
    // Stays the choice unless the check confirms a complete list. The caller gets an image object
    // in either case, but it is invalid if the placeholder fails too, so callers test isValid.
    std::string path = kPlaceholderImage;
    if (checkAdvImagesAndSetUDEF()) {
        const int n = static_cast<int>(m_listAdv.size());
        // With 3 pictures and a stored 5 the index is 2; then 3 is stored, and the following call
        // wraps to 0. The remainder keeps any stored value below n, and a negative one becomes 0.
        int i = settings().getIntegerForKey(keys::POS_NEXT_ADV, 0) % n;
        if (i < 0) i = 0;
        const VELDO_Adv& adv = *m_listAdv[static_cast<std::size_t>(i)];
        path = VELDO_SafeFileName::pathIn(getCachePath(), List::promotion, adv.getFileName());
        settings().setStringForKey(keys::LINK_CURRENT_ADV, adv.getLinkAndroid());
        // Stored before the picture is loaded, so with several entries a file that does not decode
        // is not tried again at the very next call.
        settings().setIntegerForKey(keys::POS_NEXT_ADV, i + 1);
        settings().flush();
    }
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release(); // the RefPtr holds the only reference
    if (path.empty() || !image->initWithImageFile(path, VELDO_BuildSettings::remotePictureMaxPixels()) ||
        !image->isValid()) {
        engine::logWarning("VELDO: promotion picture does not load; showing the placeholder");
        if (!image->initWithImageFile(kPlaceholderImage)) engine::logWarning("VELDO: placeholder picture missing");
        // Once the version is 0, the next list that arrives counts as newer; its handler clears
        // the downloaded flag and fetches the pictures again, including the one that failed.
        resetVersion(keys::DATACHECK_FILE_ADV);
    }
    return image;
}

engine::Sprite* VELDO_AdvManager::loadCurrentAdvImage() {
    // Moves the rotation on by one when the list is complete, so repeated calls show successive
    // promotions. The result is null when no valid image was loaded or no texture could be made
    // from it.
    const engine::RefPtr<engine::Image> image = loadCurrentAdvPicture();
    engine::Texture2D* texture = image->isValid() ? engine::Texture2D::createWithImage(image.get()) : nullptr;
    if (!texture) {
        engine::logWarning("VELDO: no promotion picture to show");
        return nullptr;
    }
    return engine::Sprite::createWithTexture(texture);
}
