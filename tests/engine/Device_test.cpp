/*
 * Checks how locale names turn into languages and codes, first through static calls alone and then
 * with a host that starts up under a given locale. The current language is static state, so the
 * first test resets it before it ends.
 */
#include "Device.h"

#include "HostFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Device;
using engine::LanguageType;

TEST(Device, LanguageIsSettableAndReportedWithItsCode) {
    Device::setCurrentLanguage(LanguageType::Korean);
    EXPECT_EQ(Device::getCurrentLanguage(), LanguageType::Korean);
    EXPECT_EQ(Device::getCurrentLanguageCode(), "ko");
    Device::reset();
    EXPECT_EQ(Device::getCurrentLanguage(), LanguageType::English);
}

TEST(Device, LocaleNamesMapToLanguages) {
    const struct {
        const char* locale;
        LanguageType language;
    } cases[] = {
        {"it", LanguageType::Italian},      {"pt_BR", LanguageType::Portuguese}, {"pt-PT", LanguageType::Portuguese},
        {"zh-Hans", LanguageType::Chinese}, {"ZH_tw", LanguageType::Chinese},    {"en_US.UTF-8", LanguageType::English},
        {"ar_EG", LanguageType::Arabic},    {"nn_NO", LanguageType::Norwegian},  {"ja_JP", LanguageType::Japanese},
        {"xx", LanguageType::English},      {"", LanguageType::English},         {"C", LanguageType::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Device::languageFromLocale(c.locale), c.language) << c.locale;
        // A round trip: "pt-PT" gives Portuguese, and the code of Portuguese must give Portuguese
        // again when read as a locale.
        EXPECT_EQ(Device::languageFromLocale(Device::languageCode(c.language)), c.language) << c.locale;
    }
}

} // namespace

namespace {

class DeviceOnHost : public test::HostFixture {
protected:
    [[nodiscard]] HostOptions hostOptions() const override {
        // Starting from the base options leaves the locale as the one difference.
        HostOptions options = HostFixture::hostOptions();
        options.locale = "pt_BR";
        return options;
    }
};

TEST_F(DeviceOnHost, HostSetsTheLanguageFromTheDeviceLocale) {
    EXPECT_EQ(engine::Device::getCurrentLanguage(), engine::LanguageType::Portuguese);
    // The change is expected at once, with no step before the check.
    host().setLocale("ru_RU");
    EXPECT_EQ(engine::Device::getCurrentLanguageCode(), "ru");
}

} // namespace
