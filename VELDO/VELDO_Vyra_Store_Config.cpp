/*
 * Turns the app catalogue's JSON text into sections with their apps. deserialize reads a file and
 * hands its text to deserializeContent, which parses it into a tree, indexes the apps of "list" by
 * name and joins them to the entries of each section. prepareForCache uses the same parser, but
 * writes the tree back as text together with its version instead of building objects. MemberReader
 * stands between the tree and the objects and counts members of the wrong type, so that one bad
 * member costs a default and not the whole document.
 */
#include "VELDO_Vyra_Store_Config.h"

#include "VELDO_SafeFileName.h"

#include "FileUtils.h"
#include "Log.h"

#include <json/json.h>

#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

// Defaults of the two names differ on purpose: an entry without a name never matches an app
// without one.
constexpr const char* kDefaultListAppName = "a";
constexpr const char* kDefaultEntryAppName = "b";

// Reads members with their types checked. jsoncpp throws on a conversion of the wrong type, so
// nothing here converts without checking first; a wrong type counts and takes the default.
class MemberReader {
public:
    // The member, or null when `object` is not an object or the member is absent or null.
    const Json::Value* find(const Json::Value& object, const char* key) {
        // jsoncpp's find raises an error on a value that is neither an object nor null, so the
        // type is tested first. A document whose root is an array therefore just has no members
        // here, and gives no sections.
        if (!object.isObject()) return nullptr;
        const Json::Value* value = object.find(key, key + std::char_traits<char>::length(key));
        return value && !value->isNull() ? value : nullptr;
    }

    std::string string(const Json::Value& object, const char* key, const char* fallback = "") {
        const Json::Value* value = find(object, key);
        if (!value) return fallback;
        if (value->isString()) return value->asString();
        return wrong(fallback);
    }

    int integer(const Json::Value& object, const char* key) {
        const Json::Value* value = find(object, key);
        if (!value) return 0;
        // isInt also accepts a real without a fraction that fits an int: 3.0 reads as 3, while 3.5
        // or 5000000000 counts as wrong and gives 0.
        if (value->isInt()) return value->asInt();
        return wrong(0);
    }

    // Switches written as numbers (non-zero is true) have always been read as true or false too.
    bool boolean(const Json::Value& object, const char* key) {
        const Json::Value* value = find(object, key);
        if (!value) return false;
        if (value->isBool()) return value->asBool();
        if (value->isNumeric()) return value->asDouble() != 0.0;
        return wrong(false);
    }

    // The member's elements that are objects; an absent or wrongly typed member gives none.
    std::vector<const Json::Value*> objects(const Json::Value& object, const char* key) {
        // These pointers lead into the parsed tree, so they hold only while the root lives and is
        // not changed.
        std::vector<const Json::Value*> elements;
        const Json::Value* value = find(object, key);
        if (!value) return elements;
        if (!value->isArray()) {
            ++m_wrongMembers;
            return elements;
        }
        elements.reserve(value->size());
        for (Json::ArrayIndex i = 0; i < value->size(); ++i) {
            const Json::Value& element = (*value)[i];
            if (element.isObject()) {
                elements.push_back(&element);
            } else {
                ++m_wrongMembers;
            }
        }
        return elements;
    }

    [[nodiscard]] int wrongMembers() const { return m_wrongMembers; }

private:
    template <class T> T wrong(T fallback) {
        ++m_wrongMembers;
        return fallback;
    }

    int m_wrongMembers = 0;
};

bool parseJson(const std::string& content, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Comments in the text are accepted but not kept, so the document that prepareForCache writes
    // has none.
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(content.data(), content.data() + content.size(), &root, &errors);
    } catch (const std::exception& error) { // too deeply nested documents throw
        errors = error.what();
    }
    if (!parsed) engine::logWarning("VELDO: app catalogue is not JSON: " + errors.substr(0, errors.find('\n')));
    return parsed;
}

// Leading decimal digits of the text, saturating at the largest value; 0 when there are none.
int64_t leadingDigits(const std::string& text) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // Tested before multiplying, because signed overflow is undefined. The largest value ends
        // in 5807: with 922337203685477580 read so far, a 7 still fits exactly, while an 8 lowers
        // the limit to ...579 and saturates.
        if (value > (kMax - digit) / 10) return kMax;
        value = value * 10 + digit;
    }
    return value;
}

// The version may be written as text or as a number. Text gives its leading digits ("123-4" is
// 123), a negative number gives 0, and an absent member or another type gives 0 as well.
int64_t versionOf(const Json::Value& root) {
    if (!root.isObject()) return 0;
    constexpr std::string_view kCheckDate = "checkDate";
    const Json::Value* checkDate = root.find(kCheckDate.data(), kCheckDate.data() + kCheckDate.size());
    if (!checkDate) return 0;
    if (checkDate->isString()) return leadingDigits(checkDate->asString());
    if (checkDate->isInt64()) return std::max<int64_t>(checkDate->asInt64(), 0);
    // Signed values were taken above, so only numbers beyond the signed 64-bit range get here, and
    // they saturate.
    if (checkDate->isUInt64()) return std::numeric_limits<int64_t>::max();
    if (checkDate->isDouble() && checkDate->asDouble() > 0) {
        const double value = checkDate->asDouble();
        // Converting a double of 2^63 (about 9.223e18) or more to int64_t is undefined, so the
        // limit is set a little below it. Under it the fraction is cut: 12.7 gives 12.
        return value >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(value);
    }
    return 0;
}

} // namespace

bool VELDO_Vyra_Store_Config::deserialize(const char* path) {
    if (!path || !*path) return false;
    const std::string content = engine::FileUtils::getInstance().getStringFromFile(path);
    if (content.empty()) {
        engine::logWarning(std::string("VELDO: app catalogue ") + path + " is missing or empty");
        return false;
    }
    return deserializeContent(content);
}

bool VELDO_Vyra_Store_Config::deserializeContent(const std::string& content) {
    Json::Value root;
    // Sections are appended only after the whole text has parsed, which is why a failure leaves
    // the catalogue as it was.
    if (content.empty() || !parseJson(content, root)) return false;

    // One reader serves the whole document, so its count covers both the app list and the
    // sections.
    MemberReader read;
    // Apps by name; the first of two apps with the same name is the one used.
    std::unordered_map<std::string, const Json::Value*> appsByName;
    for (const Json::Value* app : read.objects(root, "list"))
        appsByName.try_emplace(read.string(*app, "appName", kDefaultListAppName), app);

    for (const Json::Value* sectionObject : read.objects(root, "sections")) {
        auto section = std::make_unique<StoreVyraSection>();
        section->setTitle(read.string(*sectionObject, "title"));
        section->setType(read.string(*sectionObject, "type"));
        section->setIcon(read.string(*sectionObject, "sectionIcon"));
        section->setIsRanking(read.boolean(*sectionObject, "isRanking"));
        section->setEnableLoop(read.boolean(*sectionObject, "enableLoop"));
        section->setEnableAutoMove(read.boolean(*sectionObject, "enableAutoMove"));
        const std::string type = section->getType();

        for (const Json::Value* entry : read.objects(*sectionObject, "assets")) {
            const auto found = appsByName.find(read.string(*entry, "appName", kDefaultEntryAppName));
            // An entry that names an unknown app is dropped, and the rest of the section goes on.
            if (found == appsByName.end()) continue;
            const Json::Value& appObject = *found->second;

            auto app = std::make_unique<StoreVyraApp>();
            app->setAppName(found->first);
            app->setAppTitle(read.string(appObject, "appTitle"));
            app->setLink(read.string(appObject, "linkAndroid"));
            app->setIsNewContent(read.boolean(*entry, "isNewContent"));
            app->setIsTop(read.boolean(*entry, "isTop"));

            // The entry's index chooses among the app's pictures of the section's type. A missing
            // index reads as 0 on both sides, so an entry without one takes the picture that has 0
            // or none.
            const int index = read.integer(*entry, "index");
            for (const Json::Value* asset : read.objects(appObject, "assets")) {
                if (read.string(*asset, "assetType") == type && read.integer(*asset, "assetIndex") == index) {
                    std::string assetPath = read.string(*asset, "assetPath");
                    // A picture that could never be stored safely counts as no picture.
                    if (!assetPath.empty() && VELDO_SafeFileName::forUrl(assetPath).empty()) assetPath.clear();
                    app->setAssetPath(std::move(assetPath));
                    break;
                }
            }
            // The app is added even when no picture fitted; its place in the section still counts
            // for the ranks.
            section->apps.push_back(std::move(app));
        }
        sections.push_back(std::move(section));
    }
    if (read.wrongMembers() > 0)
        engine::logWarning("VELDO: app catalogue has " + std::to_string(read.wrongMembers()) +
                           " members of the wrong type; they take their defaults");
    // True says that the text was JSON, not that it held a section.
    return true;
}

std::optional<VELDO_Vyra_Store_Config::CacheDocument>
VELDO_Vyra_Store_Config::prepareForCache(const std::string& content) {
    Json::Value root;
    if (content.empty() || !parseJson(content, root)) return std::nullopt;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    CacheDocument document;
    document.version = versionOf(root);
    document.text = Json::writeString(builder, root);
    document.text.push_back('\n');
    return document;
}
