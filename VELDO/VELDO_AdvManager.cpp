#include "VELDO_AdvManager.h"

#include "VELDO_Bridge.h"
#include "VELDO_BuildSettings.h"

#include "FileUtils.h"
#include "Log.h"

#include <pugixml.hpp>

namespace {

constexpr const char* kNullLink = "null";

// The whole text content of an element (every text and CDATA node below it); "" when missing.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    for (pugi::xml_node node = element.first_child(); node && node != element;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling()) node = node.parent();
        if (node != element) node = node.next_sibling();
    }
    return text;
}

// The XML reader's integer conversion of the element's text: 0 when missing or not a number.
int32_t intOf(const pugi::xml_node& element) { return element.text().as_int(0); }

bool hasNoLink(const std::string& link) { return link.empty() || link == kNullLink; }

// Reads a cached list from the writable directory; false (logged unless simply absent) otherwise.
bool loadCachedList(const char* fileName, pugi::xml_document& document) {
    if (!VELDO_Bridge::sharedBridge()->existFile(fileName)) return false;
    auto& files = engine::FileUtils::getInstance();
    const std::vector<uint8_t> data = files.getDataFromFile(files.getWritablePath() + fileName);
    const pugi::xml_parse_result result = document.load_buffer(data.data(), data.size());
    if (!result) {
        engine::logWarning(std::string("VELDO: cached list ") + fileName + " is unreadable (" +
                           result.description() + "); using none");
        return false;
    }
    return true;
}

} // namespace

VELDO_AdvManager* VELDO_AdvManager::m_pointerAdvManager = nullptr;

VELDO_AdvManager* VELDO_AdvManager::sharedInstance() {
    if (!m_pointerAdvManager) m_pointerAdvManager = new VELDO_AdvManager();
    return m_pointerAdvManager;
}

void VELDO_AdvManager::loadAdvList() {
    m_listAdv.clear();
    pugi::xml_document document;
    if (!loadCachedList(kAdvListFile, document)) return;

    const std::string& self = VELDO_BuildSettings::appPackageId();
    for (const pugi::xml_node item : document.child("listAdvRoot").child("arrayAdv").children("advItem")) {
        auto adv = std::make_unique<VELDO_Adv>(
            intOf(item.child("id")), textOf(item.child("name")).c_str(), textOf(item.child("img")).c_str(),
            textOf(item.child("link_Android")).c_str(), textOf(item.child("link_iOS")).c_str(),
            textOf(item.child("link_Amazon")).c_str(), intOf(item.child("displayTime")));
        // An app never promotes itself, and an entry without picture or link cannot be shown.
        if (adv->getFileName().empty() || hasNoLink(adv->getLinkAndroid()) || adv->getName() == self) continue;
        m_listAdv.push_back(std::move(adv));
    }
}

void VELDO_AdvManager::loadBannerList() {
    m_listBanner.clear(); // a record still named by the current banner lives on through it
    pugi::xml_document document;
    if (loadCachedList(kBannerListFile, document)) {
        const std::string& self = VELDO_BuildSettings::appPackageId();
        for (const pugi::xml_node item :
             document.child("listBannerRoot").child("arrayBanner").children("bannerItem")) {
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
    if (!m_listBanner.empty()) m_currentBanner = m_listBanner.front();
}
