/*
 * Turns atlas text into pages and regions in a single pass over the lines, then a second pass over
 * the regions. The first pass decides from blank lines and colons whether a line names a page,
 * names a region or sets a value on the latest of them. The second needs the finished page sizes:
 * it checks that each region fits its page and derives texture coordinates. Any failure is logged
 * and yields null, so callers never get a half-read atlas.
 */
#include "Atlas.h"

#include <cstdint>

#include "FileUtils.h"
#include "Log.h"

#include <charconv>
#include <cstdlib>

namespace spine {

namespace {

// Strips spaces, tabs and the carriage return left by Windows line ends; the newline itself is
// already cut off by the caller.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

/// Splits "key: a, b, c" into the key and its comma-separated values; false when there is no colon.
bool splitEntry(const std::string& line, std::string& key, std::vector<std::string>& values) {
    // Only the first colon splits, so later ones stay in the values. "size: 64, 32" gives key
    // "size" and values "64" and "32".
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = trim(std::string_view(line).substr(0, colon));
    values.clear();
    std::string_view rest = std::string_view(line).substr(colon + 1);
    // Runs at least once, so values is never empty after a split: "key:" gives one empty string.
    // The parser relies on this when it reads values[0] without checking the size.
    while (true) {
        std::size_t comma = rest.find(',');
        values.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // An empty key also counts as no entry, though key and values have been overwritten by then.
    return !key.empty();
}

// The whole string must be a decimal integer: "12px", "1.5", an empty string and numbers too big
// for int all fail. Note that out may already be written on failure, as with "12px", which stores
// 12.
bool toInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Values beyond count are ignored; too few, or one that does not parse, fails the whole set.
bool toInts(const std::vector<std::string>& values, std::size_t count, int* out) {
    if (values.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!toInt(values[i], out[i])) return false;
    return true;
}

} // namespace

std::shared_ptr<Atlas> Atlas::createFromFile(const std::string& path) {
    auto& files = engine::FileUtils::getInstance();
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) {
        engine::logWarning("SPINE: atlas not found: " + path);
        return nullptr;
    }
    std::string text = files.getStringFromFile(full);
    if (text.empty()) {
        engine::logWarning("SPINE: atlas empty or unreadable: " + path);
        return nullptr;
    }
    // The directory keeps its trailing slash because page names are appended to it directly:
    // "ui/hero.atlas" gives "ui/". Without a slash it is empty.
    std::size_t slash = full.rfind('/');
    return createFromText(text, slash == std::string::npos ? std::string() : full.substr(0, slash + 1), path);
}

std::shared_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& directory,
                                             const std::string& nameForLog) {
    auto atlas = std::make_shared<Atlas>();
    // Logs the reason and returns null, so that each error exit is one statement; the partly
    // filled atlas is released with the local pointer.
    auto fail = [&](std::size_t lineNumber, const std::string& why) -> std::shared_ptr<Atlas> {
        engine::logWarning("SPINE: atlas " + nameForLog + " line " + std::to_string(lineNumber) + ": " + why);
        return nullptr;
    };

    // Both point into the vectors that the loop grows, so each is reassigned straight after its
    // push_back, which may move the elements. A null region means that entries belong to the page.
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool expectPage = true; // a blank line ends a page's block, so the next name is a page
    std::string key;
    std::vector<std::string> values;
    std::size_t lineNumber = 0, start = 0;
    // With <= a text ending in a newline gets one last, empty line; after an unterminated last
    // line, start is already past the size and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            if (end == text.size()) break;
            continue;
        }
        bool entry = splitEntry(line, key, values);
        if (!entry) {
            if (expectPage) {
                atlas->m_pages.push_back({});
                page = &atlas->m_pages.back();
                page->name = line;
                page->filePath = directory + line;
                expectPage = false;
            } else {
                atlas->m_regions.push_back({});
                region = &atlas->m_regions.back();
                region->name = line;
                // Stored as an index, which stays valid when m_pages reallocates. It cannot be -1:
                // expectPage turns false only once a page has been added.
                region->page = static_cast<int>(atlas->m_pages.size()) - 1;
            }
            continue;
        }
        if (!page) return fail(lineNumber, "an entry before any page");
        int n[4] = {0, 0, 0, 0};
        // The same key can mean two things: "size" before the first region name is the page's,
        // after it the region's.
        if (!region) {
            if (key == "size") {
                if (!toInts(values, 2, n) || n[0] <= 0 || n[1] <= 0) return fail(lineNumber, "bad page size");
                page->width = n[0];
                page->height = n[1];
            } else if (key == "format") {
                page->format = values[0];
            } else if (key == "filter") {
                // Only the first listed filter counts, and by prefix, so any name starting with
                // "Linear" selects linear filtering.
                page->linearFilter = values[0].rfind("Linear", 0) == 0;
            } else if (key == "repeat") {
                page->repeat = values[0] != "none";
            } // other page keys (pma, scale) do not change what we read
            continue;
        }
        // Accepts true (90), false (0) or the number itself; other angles such as 180 or 270
        // reject the atlas, since the size swap below handles only a quarter turn.
        if (key == "rotate") {
            const std::string& v = values[0];
            if (v == "true") region->degrees = 90;
            else if (v == "false") region->degrees = 0;
            else if (!toInt(v, region->degrees) || (region->degrees != 0 && region->degrees != 90))
                return fail(lineNumber, "unsupported rotation " + v);
        } else if (key == "xy") {
            if (!toInts(values, 2, n)) return fail(lineNumber, "bad xy");
            region->x = n[0]; region->y = n[1];
        } else if (key == "size") {
            if (!toInts(values, 2, n)) return fail(lineNumber, "bad size");
            region->width = n[0]; region->height = n[1];
        } else if (key == "bounds") {
            if (!toInts(values, 4, n)) return fail(lineNumber, "bad bounds");
            region->x = n[0]; region->y = n[1]; region->width = n[2]; region->height = n[3];
        } else if (key == "orig") {
            if (!toInts(values, 2, n)) return fail(lineNumber, "bad orig");
            region->originalWidth = n[0]; region->originalHeight = n[1];
        } else if (key == "offset") {
            if (!toInts(values, 2, n)) return fail(lineNumber, "bad offset");
            region->offsetX = static_cast<float>(n[0]); region->offsetY = static_cast<float>(n[1]);
        } else if (key == "offsets") {
            // Combines offset and orig in one entry: the first two numbers are the offset, the
            // last two the original size.
            if (!toInts(values, 4, n)) return fail(lineNumber, "bad offsets");
            region->offsetX = static_cast<float>(n[0]); region->offsetY = static_cast<float>(n[1]);
            region->originalWidth = n[2]; region->originalHeight = n[3];
        } else if (key == "index") {
            if (!toInt(values[0], region->index)) return fail(lineNumber, "bad index");
        } // split, pad and custom values are not used
    }

    for (AtlasRegion& r : atlas->m_regions) {
        const AtlasPage& p = atlas->m_pages[static_cast<std::size_t>(r.page)];
        if (p.width <= 0 || p.height <= 0) return fail(0, "page " + p.name + " has no size");
        if (r.width < 0 || r.height < 0) return fail(0, "region " + r.name + " has a negative size");
        // No original size was given, so the region counts as unstripped and its packed size is
        // used, still unrotated.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        // A turned region occupies height × width pixels of its page, which must hold it (the sums in
        // 64 bits, so huge numbers cannot wrap round into range).
        const int w = r.degrees == 90 ? r.height : r.width, h = r.degrees == 90 ? r.width : r.height;
        // For example, a region 30 wide and 10 high, turned by 90 and placed at 100, 20, ends at
        // right = 110 and top = 50. On a 200 × 100 page that gives u 0.5, v 0.2, u2 0.55, v2 0.5.
        // Touching the page's far edge is allowed.
        const int64_t right = static_cast<int64_t>(r.x) + w, top = static_cast<int64_t>(r.y) + h;
        if (r.x < 0 || r.y < 0 || right > p.width || top > p.height)
            return fail(0, "region " + r.name + " lies outside its page " + p.name);
        r.u = static_cast<float>(r.x) / static_cast<float>(p.width);
        r.v = static_cast<float>(r.y) / static_cast<float>(p.height);
        r.u2 = static_cast<float>(right) / static_cast<float>(p.width);
        r.v2 = static_cast<float>(top) / static_cast<float>(p.height);
    }
    // Reached without a page when the text holds only blank lines; the loop above then had no
    // regions to visit.
    if (atlas->m_pages.empty()) return fail(lineNumber, "no page");
    return atlas;
}

// Linear search; with duplicate names the first in file order wins, whatever its index. The
// pointer refers into this atlas and must not outlive it.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& region : m_regions)
        if (region.name == name) return &region;
    return nullptr;
}

// Any index out of range, negative included, gives null.
const AtlasPage* Atlas::getPage(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_pages.size() ? &m_pages[static_cast<std::size_t>(index)]
                                                                           : nullptr;
}

} // namespace spine
