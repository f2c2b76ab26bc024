#pragma once

#include "VELDO_Store_Config.h"

#include <memory>
#include <string>
#include <vector>

namespace store_test {

// Catalogue entries over the packaged pictures, built in memory.
template <class Item>
std::unique_ptr<Item> item(int id, const std::string& title, const std::string& picture = "store/icon_farm.png",
                           const std::string& link = "market://details?id=app", bool isLink = false) {
    auto entry = std::make_unique<Item>();
    entry->setDataId(id);
    entry->setDataName("app" + std::to_string(id));
    entry->setDataTitle(title);
    entry->setDataImageUrl(picture);
    entry->setDataUrl(link);
    entry->setDataIsLink(isLink);
    return entry;
}

// A catalogue with `banners` banners and one section per size given (titled "S<k>" unless empty).
inline std::unique_ptr<VELDO_Store_Config> catalogue(int banners, const std::vector<int>& sectionSizes,
                                                     bool firstTitled = true) {
    auto config = std::make_unique<VELDO_Store_Config>();
    for (int b = 0; b < banners; ++b) {
        config->banners.push_back(item<Banner>(100 + b, "Banner " + std::to_string(b),
                                               b % 2 ? "store/banner_music.jpg" : "store/banner_farm.jpg"));
    }
    int id = 0;
    for (std::size_t k = 0; k < sectionSizes.size(); ++k) {
        auto section = std::make_unique<Section>();
        section->setDataTitle(k == 0 && !firstTitled ? "" : "S" + std::to_string(k));
        for (int i = 0; i < sectionSizes[k]; ++i) section->icons.push_back(item<Icon>(id++, "Icon"));
        config->sections.push_back(std::move(section));
    }
    return config;
}

} // namespace store_test

#include "VELDO_TouchObject.h"

#include "Ref.h"

namespace store_test {

// A release target that counts a release as a tap only while its sender is still pressed, as the
// store panel does.
class TapCounter : public engine::Ref {
public:
    TapCounter() = default;
    void onRelease(engine::Ref* sender) {
        auto* object = dynamic_cast<VELDO_TouchObject*>(sender);
        if (object && (object->getIsPressed() || object->getDisableCheckTouchInside())) ++taps;
    }
    int taps = 0;
};

} // namespace store_test
