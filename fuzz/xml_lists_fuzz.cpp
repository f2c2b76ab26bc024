// The XML lists of the content server and the configuration reply. One input goes to every reader:
// the promotion list, the banner list (as the reply handler takes it: version check, cache written,
// list rebuilt from the cache), the classic catalogue and the configuration. The cached copy the
// manager writes (the reply re-serialised) must read as the same list as the reply.
#include "FuzzSupport.h"

#include "VELDO_AdvManager.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_Store_Config.h"

#include "HttpResponse.h"
#include "UserDefault.h"

#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <sstream>

namespace keys = VELDO_SettingsKeys;

namespace {

// What the manager writes to the cache for a reply: the parsed document, one tab per level.
std::string reserialised(const std::string& reply) {
    pugi::xml_document document;
    // An empty result means the reply did not parse; the callers then skip their comparison with
    // the cached copy.
    if (!document.load_buffer(reply.data(), reply.size())) return {};
    std::ostringstream out;
    document.save(out, "\t");
    return out.str();
}

// Builds a reply with status 200, so the manager's handlers can be called directly, with no
// network involved.
engine::HttpResponse replyOf(const char* tag, const std::string& body) {
    engine::HttpRequest request;
    request.tag = tag;
    engine::HttpResponse response(request);
    response.setResponseCode(200);
    response.setResponseData(body);
    return response;
}

VELDO_AdvManager* manager() { return VELDO_AdvManager::sharedInstance(); }

// Every run starts from no settings, no cached lists and empty lists.
void startAfresh() {
    // With an error code given, a failed listing or removal does not throw, and the run goes on.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::writableDirectory(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    engine::UserDefault::getInstance().reset();
    // The manager is one shared instance that outlives the run. Lists left from an earlier input
    // would make a result depend on the inputs before it, and a crash could not be repeated from
    // its input alone.
    manager()->setListAdv({});
    manager()->setListBanner({});
    manager()->setCurrentBanner(nullptr);
}

// A copy of an entry's values, which stays comparable after the manager has rebuilt its list. The
// defaulted comparison also supplies the equality that comparing two vectors needs.
struct AdvEntry {
    std::string name, fileName, image, android;
    int32_t id, displayTime;
    auto operator<=>(const AdvEntry&) const = default;
};

// Writes the text as the manager's promotion file, loads it and copies the resulting list. A
// second call overwrites the file and loads anew, so the caller can compare the reply with its
// cached form.
std::vector<AdvEntry> promotionListOf(const std::string& file) {
    (void)fuzz::writeFile(VELDO_AdvManager::kAdvListFile, file);
    manager()->loadAdvList();
    std::vector<AdvEntry> entries;
    std::set<std::string> names;
    for (const auto& adv : manager()->getListAdv()) {
        // insert() reports false for a name already in the set, which is how a duplicate is
        // caught.
        fuzz::check(!adv->getFileName().empty() && names.insert(adv->getFileName()).second,
                    "a promotion entry without a picture name, or two with one name");
        entries.push_back({adv->getName(), adv->getFileName(), adv->getLinkImage(), adv->getLinkAndroid(),
                           adv->getIdObj(), adv->getDisplayTime()});
    }
    return entries;
}

struct BannerEntry {
    std::string name, fileName, landscape, portrait, android;
    int32_t id, repeatTime;
    bool exclusive, discount;
    auto operator<=>(const BannerEntry&) const = default;
};

// Copies the list the manager holds now and loads nothing itself, so it serves both after a direct
// load and after the reply handler.
std::vector<BannerEntry> bannerList() {
    std::vector<BannerEntry> entries;
    for (const auto& banner : manager()->getListBanner()) {
        entries.push_back({banner->getName(), banner->getFileName(), banner->getLinkImageLandscape(),
                           banner->getLinkImagePortrait(), banner->getLinkAndroid(), banner->getIdObj(),
                           banner->getRepeatTime(), banner->getExclusive(), banner->getDiscount()});
    }
    return entries;
}

// Banners and icons flattened into one kind of entry. An icon carries the id of its section, so
// one that moves to a section with another id breaks the equality; banners carry -1 there.
struct CatalogueEntry {
    std::string name, image, url, title;
    int32_t id, section;
    bool isLink;
    auto operator<=>(const CatalogueEntry&) const = default;
};

std::vector<CatalogueEntry> classicCatalogueOf(const std::string& file) {
    const std::string path = fuzz::writeFile("list_store_en.xml", file);
    VELDO_Store_Config catalogue;
    std::vector<CatalogueEntry> entries;
    // A file that does not read gives an empty list, so the reply and its cached form count as
    // equal when neither reads.
    if (!catalogue.deserialize(path.c_str())) return entries;
    for (const auto& banner : catalogue.banners) {
        entries.push_back({banner->getDataName(), banner->getDataImageUrl(), banner->getDataUrl(),
                           banner->getDataTitle(), banner->getDataId(), -1, banner->getDataIsLink()});
    }
    for (const auto& section : catalogue.sections) {
        fuzz::check(!section->icons.empty(), "an empty catalogue section was kept");
        for (const auto& icon : section->icons) {
            entries.push_back({icon->getDataName(), icon->getDataImageUrl(), icon->getDataUrl(), icon->getDataTitle(),
                               icon->getDataId(), section->getDataId(), icon->getDataIsLink()});
        }
    }
    return entries;
}

} // namespace

// Gives the input to the readers in four rounds, each begun from a cleared state so that files,
// settings and lists of one round cannot affect the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(fuzz::textOf(data, size));
    const std::string cached = reserialised(reply);
    auto& settings = engine::UserDefault::getInstance();

    startAfresh();
    const auto promotions = promotionListOf(reply);
    if (!cached.empty()) {
        fuzz::check(promotionListOf(cached) == promotions, "the cached promotion list differs from the reply");
    }

    startAfresh();
    (void)fuzz::writeFile(VELDO_AdvManager::kBannerListFile, reply);
    manager()->loadBannerList();
    // Copied before the handler runs, because the handler rebuilds the manager's list.
    const auto banners = bannerList();
    auto bannerReply = replyOf("getBanner", reply);
    manager()->onHttpRequestBannerCompleted(nullptr, &bannerReply);
    // The settings were reset at the start of the round, so a version above 0 shows that the reply
    // was taken. Otherwise there is no cached list to compare, and the check is skipped.
    if (VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_BANNER) > 0) {
        fuzz::check(bannerList() == banners, "the cached banner list differs from the reply");
    }

    startAfresh();
    const auto catalogue = classicCatalogueOf(reply);
    if (!cached.empty()) {
        fuzz::check(classicCatalogueOf(cached) == catalogue, "the cached classic catalogue differs from the reply");
    }

    startAfresh();
    auto configReply = replyOf("getConfig", reply);
    manager()->onHttpRequestConfigCompleted(nullptr, &configReply);
    // The reset before the handler means an address found here came from this input. An empty one
    // means that none was stored, which is allowed.
    const std::string script = settings.getStringForKey(keys::DOMAIN_SCRIPT);
    fuzz::check(script.empty() || VELDO_AdvManager::isAcceptedScriptAddress(script),
                "the configuration stored an analytics address it should refuse");
    // Leaves no files, settings or lists behind for the next input.
    startAfresh();
    return 0;
}
