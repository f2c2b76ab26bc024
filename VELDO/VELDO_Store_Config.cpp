#include "VELDO_Store_Config.h"

#include "VELDO_BuildSettings.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_SettingsKeys.h"

#include "FileUtils.h"
#include "Log.h"
#include "UserDefault.h"

#include <pugixml.hpp>

#include <charconv>

namespace {

// An element's own text: its text and CDATA children joined, so a comment or processing instruction
// inside a value (which the parser drops) does not cut it short, and the reply reads as its cached,
// re-serialised copy (where the pieces are one text); "" when missing or empty.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// The text as a decimal integer (leading digits, like the reader always did); 0 when not a number.
int32_t idOf(const pugi::xml_node& element) {
    const std::string text = textOf(element);
    const char* first = text.c_str();
    while (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r') ++first;
    int32_t value = 0;
    if (std::from_chars(first, text.c_str() + text.size(), value).ec != std::errc()) return 0;
    return value;
}

// Fills a banner or an icon from its element; `titleElement` names its title.
template <class Item>
std::unique_ptr<Item> readItem(const pugi::xml_node& element, const char* titleElement) {
    auto item = std::make_unique<Item>();
    item->setDataId(idOf(element.child("id")));
    item->setDataName(textOf(element.child("name")));
    item->setDataImageUrl(textOf(element.child("img")));
    item->setDataUrl(textOf(element.child("link_Android")));
    item->setDataIsLink(textOf(element.child("isLink")) == "1");
    item->setDataTitle(textOf(element.child(titleElement)));
    return item;
}

// An entry is shown when it has a link and a picture that can be stored, and names another app.
template <class Item>
bool canShow(const Item& item) {
    if (item.getDataUrl().empty() || item.getDataImageUrl().empty()) return false;
    if (item.getDataName() == VELDO_BuildSettings::appPackageId()) return false;
    return !VELDO_SafeFileName::forUrl(item.getDataImageUrl()).empty();
}

} // namespace

std::string VELDO_Store_Config::picturePath(const std::string& imageUrl, bool packagedPictures) {
    if (packagedPictures) return imageUrl;
    const std::string fileName = VELDO_SafeFileName::forUrl(imageUrl);
    if (fileName.empty()) return {};
    return VELDO_SafeFileName::pathIn(engine::FileUtils::getInstance().getWritablePath(),
                                      VELDO_SafeFileName::List::catalogue, fileName);
}

void VELDO_Store_Config::pictureMissing(const char* who, const std::string& name) {
    engine::logWarning(std::string(who) + ": no picture for " + name + ", left out");
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setIntegerForKey(VELDO_SettingsKeys::DATACHECK_FILE_STORE, 0);
    store.flush();
}

bool VELDO_Store_Config::deserialize(const char* path) {
    if (!path || !*path) return false;
    const std::vector<uint8_t> data = engine::FileUtils::getInstance().getDataFromFile(path);
    if (data.empty()) {
        engine::logWarning(std::string("VELDO: store catalogue ") + path + " is missing or empty");
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(data.data(), data.size());
    if (!result) {
        engine::logWarning(std::string("VELDO: store catalogue ") + path + " is not XML (" + result.description() +
                           ")");
        return false;
    }

    const pugi::xml_node root = document.child("listStoreDataRoot");
    m_dataCheck = textOf(root.child("check"));
    for (const pugi::xml_node element : root.child("arrayBanners").children("bannerItem")) {
        auto banner = readItem<Banner>(element, "bannerTitle");
        if (canShow(*banner)) banners.push_back(std::move(banner));
    }
    for (const pugi::xml_node element : root.child("arraySections").children("sectionItem")) {
        auto section = std::make_unique<Section>();
        section->setDataId(idOf(element.child("id")));
        section->setDataTitle(textOf(element.child("sectionTitle")));
        for (const pugi::xml_node iconElement : element.child("section_Icons").children("iconItem")) {
            auto icon = readItem<Icon>(iconElement, "iconTitle");
            if (canShow(*icon)) section->icons.push_back(std::move(icon));
        }
        if (!section->icons.empty()) sections.push_back(std::move(section));
    }
    return true;
}
