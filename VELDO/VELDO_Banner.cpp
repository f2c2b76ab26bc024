/*
 * Fills a banner record from C strings that may be null and settles its local file name once, in
 * the constructor, from the picture link that suits the window's shape. Later setters change
 * neither that choice nor the file name.
 */
#include "VELDO_Banner.h"

#include "VELDO_SafeFileName.h"

#include "Director.h"

namespace {

std::string textOrNull(const char* text) { return text ? std::string(text) : std::string("null"); }

} // namespace

bool VELDO_Banner::isWindowPortrait() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // A square window counts as portrait; the width test keeps 0 x 0 from passing as one.
    return size.width <= size.height && size.width > 0.f;
}

VELDO_Banner::VELDO_Banner(int32_t id, const char* name, const char* imgLandscape, const char* imgPortrait,
                           const char* linkAndroid, const char* linkIos, const char* linkAmazon, int32_t repeatTime,
                           int exclusive, int discount, Window window)
    : m_idObj(id), m_name(textOrNull(name)), m_linkImageLandscape(textOrNull(imgLandscape)),
      m_linkImagePortrait(textOrNull(imgPortrait)), m_linkAndroid(textOrNull(linkAndroid)),
      m_linkIos(textOrNull(linkIos)), m_linkAmazon(textOrNull(linkAmazon)), m_repeatTime(repeatTime),
      m_exclusive(exclusive != 0), m_discount(discount != 0) {
    const bool portrait =
        window == Window::Portrait || (window == Window::Current && isWindowPortrait());
    const std::string& link = portrait ? m_linkImagePortrait : m_linkImageLandscape;
    // A null name has become "null" by now and does get a file name.
    if (!m_name.empty()) m_fileName = VELDO_SafeFileName::forRecord(m_name + "_banner", link);
}
