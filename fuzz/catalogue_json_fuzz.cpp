// The JSON app catalogue and its cache: a reply made ready for the cache, written as the cached
// file and read back must give the same catalogue, and the same version, as the reply itself.
#include "FuzzSupport.h"

#include "VELDO_Vyra_Store_Config.h"

namespace {

bool sameApps(const StoreVyraApp& a, const StoreVyraApp& b) {
    return a.getAppName() == b.getAppName() && a.getAppTitle() == b.getAppTitle() && a.getLink() == b.getLink() &&
           a.getAssetPath() == b.getAssetPath() && a.getIsNewContent() == b.getIsNewContent() &&
           a.getIsTop() == b.getIsTop();
}

// The app counts are compared before the loop, which indexes both lists by the count of the first.
// Apps are compared by position, so the same apps in another order make the sections differ.
bool sameSections(const StoreVyraSection& a, const StoreVyraSection& b) {
    if (a.getTitle() != b.getTitle() || a.getType() != b.getType() || a.getIcon() != b.getIcon() ||
        a.getIsRanking() != b.getIsRanking() || a.getEnableLoop() != b.getEnableLoop() ||
        a.getEnableAutoMove() != b.getEnableAutoMove() || a.apps.size() != b.apps.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.apps.size(); ++i) {
        if (!sameApps(*a.apps[i], *b.apps[i])) return false;
    }
    return true;
}

// Sections are compared in order too, after their counts, for the same reason.
bool sameCatalogue(const VELDO_Vyra_Store_Config& a, const VELDO_Vyra_Store_Config& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        if (!sameSections(*a.sections[i], *b.sections[i])) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(fuzz::textOf(data, size));
    VELDO_Vyra_Store_Config fromReply;
    const bool read = fromReply.deserializeContent(reply);
    const auto document = VELDO_Vyra_Store_Config::prepareForCache(reply);
    // Both take the same reply, so they must accept or refuse it together. A refusal by both is a
    // good outcome and ends the run, which is why the checks below can use the document freely.
    fuzz::check(read == document.has_value(), "the reader and the cache disagree on whether the reply is JSON");
    if (!document) return 0;
    fuzz::check(document->version >= 0, "a negative catalogue version");

    const std::string path = fuzz::writeFile("list_store_vyra_en.xml", document->text);
    VELDO_Vyra_Store_Config fromCache;
    fuzz::check(fromCache.deserialize(path.c_str()), "the cached catalogue does not read back");
    // Compares the direct reading with the one that went through the prepared text and the file,
    // so anything dropped on the way shows up here.
    fuzz::check(sameCatalogue(fromReply, fromCache), "the cached catalogue differs from the reply");
    // Preparing the cached text a second time must keep its version; otherwise a stored catalogue
    // would change version merely by being processed again.
    const auto again = VELDO_Vyra_Store_Config::prepareForCache(document->text);
    fuzz::check(again && again->version == document->version, "the cached catalogue has another version");
    return 0;
}
