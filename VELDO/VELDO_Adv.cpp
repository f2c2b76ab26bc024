/*
 * Builds a promotion record and derives its saved picture name once, from the name and the image
 * link.
 */
#include "VELDO_Adv.h"

#include "VELDO_SafeFileName.h"

namespace {

std::string textOrNull(const char* text) { return text ? std::string(text) : std::string("null"); }

} // namespace

VELDO_Adv::VELDO_Adv(int32_t id, const char* name, const char* img, const char* linkAndroid, const char* linkIos,
                     const char* linkAmazon, int32_t displayTime)
    : m_idObj(id), m_name(textOrNull(name)), m_linkImage(textOrNull(img)), m_linkAndroid(textOrNull(linkAndroid)),
      m_linkIos(textOrNull(linkIos)), m_linkAmazon(textOrNull(linkAmazon)), m_displayTime(displayTime) {
    // Set in the body because m_fileName is declared before m_linkImage, which an initialiser
    // would read unconstructed.
    m_fileName = VELDO_SafeFileName::forRecord(m_name, m_linkImage);
}
