/*
 * Turns server-supplied stems and URLs into bare picture names and joins an accepted name to the
 * folder of its list. Both builders cut the URL down to its last path segment and end in compose,
 * which checks the extension, then the stem, then the total length, and logs the first check that
 * fails. pathIn puts the name through isSafe again, so one that did not come from a builder meets
 * the same rules before it becomes part of a path. No state is kept between calls.
 */
#include "VELDO_SafeFileName.h"

#include "Log.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kImageExtensions = {"png", "jpg", "jpeg"};
// One directory entry; longer names cannot be created and would leave a cache forever incomplete.
constexpr std::size_t kMaxNameLength = 255;
// Server text is echoed into the log; a hostile one should not flood it.
constexpr std::size_t kMaxLoggedLength = 80;

// Plain ASCII ranges keep the answer independent of the locale. Slashes, "%", spaces and the bytes
// of multi-byte UTF-8 characters all fail.
bool isSafeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

bool isSafeStem(std::string_view stem) {
    // A leading "." also rules out "." and "..".
    return !stem.empty() && stem.front() != '.' && std::all_of(stem.begin(), stem.end(), isSafeCharacter);
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

bool isImageExtension(std::string_view lowerExtension) {
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), lowerExtension) != kImageExtensions.end();
}

// The last path segment of a URL: the query and fragment are not part of the path.
std::string_view lastPathSegment(std::string_view url) {
    // The query must go before the slash search, because it may hold slashes itself:
    // "a/b.png?x=/c" becomes "a/b.png" and then "b.png".
    url = url.substr(0, url.find_first_of("?#"));
    const auto slash = url.rfind('/');
    // A URL ending in "/" gives an empty segment, which is later refused for having no extension.
    return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

void refuse(const char* what, std::string_view text) {
    std::string shown(text.substr(0, kMaxLoggedLength));
    if (text.size() > kMaxLoggedLength) shown += "...";
    engine::logWarning(std::string("VELDO: picture name refused (") + what + "): \"" + shown + "\"");
}

// "stem.ext" from a stem and a segment's extension, or "" (logged) when either is refused.
std::string compose(std::string_view stem, std::string_view segment, std::string_view source) {
    // The last dot decides: "a.b.PNG" has the extension "png", while "x." has an empty one and is
    // refused.
    const auto dot = segment.rfind('.');
    if (dot == std::string_view::npos) {
        refuse("no extension", source);
        return {};
    }
    const std::string extension = lowerCase(segment.substr(dot + 1));
    if (!isImageExtension(extension)) {
        refuse("not an image extension", source);
        return {};
    }
    if (!isSafeStem(stem)) {
        refuse("unsafe characters", stem);
        return {};
    }
    std::string name = std::string(stem) + "." + extension;
    // The limit covers the dot and extension too: a stem of 251 characters fits with "png" (255)
    // but not with "jpeg" (256).
    if (name.size() > kMaxNameLength) {
        refuse("too long", name);
        return {};
    }
    return name;
}

} // namespace

std::string VELDO_SafeFileName::forRecord(const std::string& stem, const std::string& url) {
    if (stem.empty()) return {};
    return compose(stem, lastPathSegment(url), url);
}

std::string VELDO_SafeFileName::forUrl(const std::string& url) {
    if (url.empty()) return {}; // an entry without a picture, not a refusal
    const std::string_view segment = lastPathSegment(url);
    const auto dot = segment.rfind('.');
    if (dot == std::string_view::npos) {
        refuse("no extension", url);
        return {};
    }
    // The stem keeps its case, so "Icon.PNG" becomes "Icon.png"; ".png" has an empty stem and is
    // refused.
    return compose(segment.substr(0, dot), segment, url);
}

bool VELDO_SafeFileName::isSafe(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.size() > kMaxNameLength) return false;
    const std::string_view name(fileName);
    const std::string_view extension = name.substr(dot + 1);
    // The builders write the extension in lower case, so "a.PNG" is not a name of theirs and fails
    // here.
    return isSafeStem(name.substr(0, dot)) && lowerCase(extension) == extension && isImageExtension(extension);
}

std::string VELDO_SafeFileName::folderIn(const std::string& directory, List list) {
    switch (list) {
    case List::promotion: return directory + "pictures_adv/";
    case List::banner: return directory + "pictures_banner/";
    case List::catalogue: return directory + "pictures_store/";
    case List::appCatalogue: return directory + "pictures_store_vyra/";
    }
    return {};
}

std::string VELDO_SafeFileName::pathIn(const std::string& directory, List list, const std::string& fileName) {
    // The "" of a refused name has no dot and stops here, instead of yielding the path of the
    // folder itself.
    if (!isSafe(fileName)) {
        refuse("not a bare picture name", fileName);
        return {};
    }
    return folderIn(directory, list) + fileName;
}
