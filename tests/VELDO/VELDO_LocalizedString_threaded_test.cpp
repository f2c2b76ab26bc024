#include "VELDO_LocalizedString.h"
#include "VELDO_OdsReader.h"

#include "Device.h"

#include "OdsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A download worker rebuilds the online table while the main thread reads it: every read sees a
// whole table, the old one or the new one.
TEST(VELDO_LocalizedStringOnline, RebuildOnAWorkerWhileTheMainThreadReads) {
    engine::Device::setCurrentLanguage(engine::LanguageType::English);
    const std::string first = test::makeOdsContent({{"App Descriptions", {{"key", "en"}, {"app", "first"}}}});
    const std::string second = test::makeOdsContent({{"App Descriptions", {{"key", "en"}, {"app", "second"}}}});
    VELDO_OdsReader initial(reinterpret_cast<const unsigned char*>(first.data()), static_cast<long>(first.size()));
    createLocalizedStringOnline(&initial);

    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            const std::string& xml = (i % 2) ? first : second;
            VELDO_OdsReader reader(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<long>(xml.size()));
            createLocalizedStringOnline(&reader);
        }
    });
    for (int i = 0; i < 200; ++i) {
        const std::string text = VELDO_LocalizedStringOnline("app");
        ASSERT_TRUE(text == "first" || text == "second") << text;
    }
    worker.join();
    EXPECT_EQ(VELDO_LocalizedStringOnline("app"), "first");
    engine::Device::reset();
}

} // namespace
