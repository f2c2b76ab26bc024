/*
 * Writes small store catalogues as XML, reads them with VELDO_Store_Config and compares the result
 * as lines of text. itemXml and catalogueXml turn lists of Entry into a file's content, and
 * describe turns a loaded catalogue back into strings, so one comparison shows what was kept,
 * dropped or reordered. Each call of write uses the same file name, so a test loads one file at a
 * time.
 */
#include "VELDO_Store_Config.h"

#include "VELDO_BuildSettings.h"

#include "LogCapture.h"
#include "WritableDirectoryTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty name, img or link leaves its element out of the XML, while isLink is written in each
// case.
struct Entry {
    std::string name;
    std::string img;
    std::string link;
    std::string isLink = "0";
};

// Values are pasted in without escaping, so an entry must not hold an ampersand or a less-than
// sign. The Amazon link stands next to the Android one as a decoy: the word ignored must not turn
// up as an item's address.
std::string itemXml(const char* element, const char* titleElement, int id, const Entry& entry) {
    std::string xml = std::string("<") + element + "><id>" + std::to_string(id) + "</id>";
    if (!entry.name.empty()) xml += "<name>" + entry.name + "</name>";
    if (!entry.img.empty()) xml += "<img>" + entry.img + "</img>";
    if (!entry.link.empty()) xml += "<link_Android>" + entry.link + "</link_Android>";
    xml += "<isLink>" + entry.isLink + "</isLink><" + titleElement + ">T" + std::to_string(id) + "</" + titleElement +
           "><link_Amazon>ignored</link_Amazon></" + element + ">";
    return xml;
}

// One id counter runs through banners and icons, and entries the reader drops use up their number
// too: after five banners the first icon is 6. An id in the result therefore names the input entry
// it came from. Sections count separately from 1.
std::string catalogueXml(const std::vector<Entry>& banners, const std::vector<std::vector<Entry>>& sections,
                         bool withBanners = true) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<listStoreDataRoot><check>42</check>";
    int id = 1;
    if (withBanners) {
        xml += "<arrayBanners>";
        for (const auto& banner : banners) xml += itemXml("bannerItem", "bannerTitle", id++, banner);
        xml += "</arrayBanners>";
    }
    xml += "<arraySections>";
    int sectionId = 1;
    for (const auto& icons : sections) {
        xml += "<sectionItem><id>" + std::to_string(sectionId) + "</id><sectionTitle>S" + std::to_string(sectionId) +
               "</sectionTitle><section_Icons>";
        ++sectionId;
        for (const auto& icon : icons) xml += itemXml("iconItem", "iconTitle", id++, icon);
        xml += "</section_Icons></sectionItem>";
    }
    return xml + "</arraySections></listStoreDataRoot>";
}

// Works for banners and icons alike because both offer the same getters.
template <class Item>
std::string describe(const Item& item) {
    return std::to_string(item.getDataId()) + "|" + item.getDataName() + "|" + item.getDataImageUrl() + "|" +
           item.getDataUrl() + "|" + (item.getDataIsLink() ? "web" : "store") + "|" + item.getDataTitle();
}

// The calls inside pick the template above, as this overload takes only a whole catalogue. Icons
// are indented below their section, so a comparison also checks which section each one is in.
std::vector<std::string> describe(const VELDO_Store_Config& catalogue) {
    std::vector<std::string> lines;
    for (const auto& banner : catalogue.banners) lines.push_back("banner " + describe(*banner));
    for (const auto& section : catalogue.sections) {
        lines.push_back("section " + std::to_string(section->getDataId()) + "|" + section->getDataTitle());
        for (const auto& icon : section->icons) lines.push_back("  icon " + describe(*icon));
    }
    return lines;
}

class VELDO_Store_ConfigFiles : public test::WritableDirectoryTest {
protected:
    // The path comes back as a temporary string; c_str() on it stays valid through the deserialize
    // call it is passed to, and no longer.
    std::string write(const std::string& xml) { return writeWritable("list_store_en.xml", xml); }
};

TEST_F(VELDO_Store_ConfigFiles, KeepsShowableEntriesOfOtherAppsAndDropsEmptiedSections) {
    const std::string& self = VELDO_BuildSettings::appPackageId();
    // Ids 1 to 5 are the banners: 2 lacks a picture, 3 a link, and 4 is the app itself. Section 1
    // has icons 6 to 8 and loses 7; sections 2 and 3 lose all their icons and go with them, as
    // does the empty fourth. Only isLink 1 means web: 01, true and yes read as store.
    const std::string xml = catalogueXml(
        {
            {"com.maker.one", "https://c/banners/one.jpg", "market://one", "1"},
            {"com.maker.noimg", "", "market://x"},
            {"com.maker.nolink", "https://c/x.jpg", ""},
            {self, "https://c/self.jpg", "market://self"},
            {"com.maker.web", "https://c/web.png?v=2", "https://maker.example/", "true"},
        },
        {
            {{"com.maker.two", "https://c/icons/two.png", "market://two", "01"},
             {self, "https://c/icons/self.png", "market://self"},
             {"com.maker.three", "https://c/icons/three.png", "market://three", "yes"}},
            {{self, "https://c/icons/self.png", "market://self"}, {"com.maker.x", "", "market://x"}},
            {{"../x", "https://c/icons/img", "market://x"},           // picture could never be stored
             {"com.maker.y", "https://c/icons/y.gif", "market://y"},
             {"com.maker.z", "https://c/a%2F..%2Fz.png", "market://z"}},
            {},
        });
    test::LogCapture log;
    VELDO_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserialize(write(xml).c_str()));
    EXPECT_EQ(catalogue.getDataCheck(), "42");
    EXPECT_EQ(describe(catalogue), (std::vector<std::string>{
                                       "banner 1|com.maker.one|https://c/banners/one.jpg|market://one|web|T1",
                                       "banner 5|com.maker.web|https://c/web.png?v=2|https://maker.example/|store|T5",
                                       "section 1|S1",
                                       "  icon 6|com.maker.two|https://c/icons/two.png|market://two|store|T6",
                                       "  icon 8|com.maker.three|https://c/icons/three.png|market://three|store|T8",
                                   }));
}

// An id is read as a leading decimal number: 12abc after a space gives 12, x7 and a missing
// element give 0, and 99999999999, above the 32-bit limit of 2147483647, gives 0 instead of being
// clamped. A missing name does not drop an icon, unlike a missing picture or link.
TEST_F(VELDO_Store_ConfigFiles, ReadsMissingElementsAsEmptyAndIdsAsDecimalNumbers) {
    const std::string xml = "<listStoreDataRoot><arraySections>"
                            "<sectionItem><id>x7</id><section_Icons>"
                            "<iconItem><id> 12abc</id><img>i.png</img><link_Android>l</link_Android></iconItem>"
                            "<iconItem><img>j.png</img><link_Android>m</link_Android><isLink>1</isLink></iconItem>"
                            "<iconItem><id>99999999999</id><img>k.png</img><link_Android>n</link_Android></iconItem>"
                            "</section_Icons></sectionItem></arraySections></listStoreDataRoot>";
    VELDO_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserialize(write(xml).c_str())) << "no arrayBanners is a valid catalogue";
    EXPECT_TRUE(catalogue.banners.empty());
    EXPECT_EQ(catalogue.getDataCheck(), "");
    EXPECT_EQ(describe(catalogue), (std::vector<std::string>{
                                       "section 0|",
                                       "  icon 12||i.png|l|store|",
                                       "  icon 0||j.png|m|web|",
                                       "  icon 0||k.png|n|store|",
                                   }));
}

TEST_F(VELDO_Store_ConfigFiles, TextSplitByACommentOrAnInstructionReadsWhole) {
    // The manager caches a reply re-serialised, which joins the pieces: the reply and its cached copy
    // must read alike.
    const std::string xml =
        "<?xml version=\"1.0\"?><listStoreDataRoot><check>2024<!-- stamp -->1226</check><arrayBanners>"
        "<bannerItem><id>1<?tool x?>2</id><name>com.maker.<!--c-->alpha</name>"
        "<img>https://c/<![CDATA[top]]>.png</img><link_Android>market://<!--c-->x</link_Android>"
        "<isLink><!--c-->1</isLink><bannerTitle>Al<?tool?>pha</bannerTitle></bannerItem></arrayBanners>"
        "</listStoreDataRoot>";
    VELDO_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserialize(write(xml).c_str()));
    // A reader that took only the first piece of text would get 2024 here and id 1 below. The
    // isLink element even begins with a comment, so its first child is not text.
    EXPECT_EQ(catalogue.getDataCheck(), "20241226");
    ASSERT_EQ(catalogue.banners.size(), 1u);
    const Banner& banner = *catalogue.banners.front();
    EXPECT_EQ(banner.getDataId(), 12);
    EXPECT_EQ(banner.getDataName(), "com.maker.alpha");
    EXPECT_EQ(banner.getDataImageUrl(), "https://c/top.png");
    EXPECT_EQ(banner.getDataUrl(), "market://x");
    EXPECT_TRUE(banner.getDataIsLink());
    EXPECT_EQ(banner.getDataTitle(), "Alpha");
}

TEST_F(VELDO_Store_ConfigFiles, UnreadableFilesFailAndLeaveTheCatalogueAsItWas) {
    VELDO_Store_Config catalogue;
    // Loaded first so that there is something to lose: after each failure banner a and check 42
    // must still be there.
    ASSERT_TRUE(catalogue.deserialize(write(catalogueXml({{"a", "https://c/a.png", "l"}}, {})).c_str()));
    // 150 characters end inside the first banner, after its id and name, so a reader that stored
    // items while parsing would leave traces of b.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"truncated", catalogueXml({{"b", "https://c/b.png", "l"}}, {}).substr(0, 150)},
        {"empty", ""},
        {"not xml", "{\"listStoreDataRoot\": []}"},
    };
    for (const auto& [what, content] : files) {
        test::LogCapture log;
        EXPECT_FALSE(catalogue.deserialize(write(content).c_str())) << what;
        EXPECT_EQ(describe(catalogue), (std::vector<std::string>{"banner 1|a|https://c/a.png|l|store|T1"})) << what;
        EXPECT_EQ(catalogue.getDataCheck(), "42") << what;
        EXPECT_GE(log.warnings(), 1) << what;
    }
    test::LogCapture log;
    EXPECT_FALSE(catalogue.deserialize((writablePath() + "absent.xml").c_str()));
    EXPECT_FALSE(catalogue.deserialize(nullptr));
}

TEST_F(VELDO_Store_ConfigFiles, PackagedDefaultReadsByName) {
    VELDO_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserialize(VELDO_Store_Config::kDefaultFile));
    EXPECT_FALSE(catalogue.banners.empty());
    // Fatal, because the loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(catalogue.sections.empty());
    for (const auto& section : catalogue.sections) EXPECT_FALSE(section->icons.empty());
}

} // namespace
