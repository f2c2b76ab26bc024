/*
 * Turns an assets folder into an output pack. Ordinary files are copied across with their relative
 * paths, while each JSON skeleton is converted to a binary skeleton, an atlas text and
 * flat-coloured placeholder pages. For a skeleton, the attachments found in its skins name the
 * regions, the packer places them, and the same placements drive both the drawn rectangles and the
 * atlas entries, so the two agree. Failures are printed and counted, and one bad skeleton does not
 * stop the next.
 */
#include "PackBuilder.h"

#include "AtlasPacker.h"
#include "PageImage.h"
#include "SkeletonBinaryWriter.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace packbuilder {

namespace {

constexpr const char* kSkeletonFolder = "skeletons";

/// Opaque colours far apart in hue (golden-ratio steps), nudged until unused on the page.
uint32_t regionColor(std::size_t index, std::set<uint32_t>& used) {
    // The whole part of the hue picks one of six colour ramps and the fraction is the position
    // along it. Index 0 gives hue 0 and the first row, which comes out as EA4646FF.
    double hue = std::fmod(double(index) * 0.6180339887, 1.0) * 6.0;
    double f = hue - std::floor(hue);
    double v = 0.92, s = 0.7, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const double* c = rgb[static_cast<int>(hue) % 6];
    uint32_t color = (uint32_t(c[0] * 255) << 24) | (uint32_t(c[1] * 255) << 16) | (uint32_t(c[2] * 255) << 8) | 0xFFu;
    while (!used.insert(color).second) color += 0x00000100u; // a step of blue keeps it opaque
    return color;
}

// Rounds up so that a fractional size is fully covered, and gives at least one pixel: 31.2 becomes
// 32, 0 becomes 1.
int pixels(float size) { return std::max(1, static_cast<int>(std::ceil(size))); }

/// The region an attachment draws from and its size in pixels, or false for kinds that draw nothing.
bool regionOf(const std::string& key, const Json::Value& map, std::string& name, int& width, int& height) {
    // An attachment without a type counts as a region. The JSON conversions here throw on values
    // of the wrong kind, so the caller must be ready to catch.
    std::string type = map.get("type", "region").asString();
    if (type != "region" && type != "mesh" && type != "linkedmesh") return false;
    // The path wins over the name, and the attachment's own key is the last resort.
    name = map.get("path", map.get("name", key)).asString();
    if (type == "region") {
        width = pixels(map.get("width", 32).asFloat());
        height = pixels(map.get("height", 32).asFloat());
        return true;
    }
    width = pixels(map.get("width", 0).asFloat());
    height = pixels(map.get("height", 0).asFloat());
    // Tests the raw numbers, because the rounded ones have already been raised to at least 1 and
    // would hide a missing size.
    if (map.get("width", 0).asFloat() > 0 && map.get("height", 0).asFloat() > 0) return true;
    // Without the editor size, the extent of plain vertices stands in for it.
    const Json::Value& v = map["vertices"];
    const Json::Value& uvs = map["uvs"];
    width = height = 64;
    // Plain vertices have one x, y pair for each u, v pair, so the arrays match in length. Other
    // layouts keep the 64 by 64 fallback. Corners from (-10, 0) to (30, 20) give 40 by 20.
    if (v.isArray() && uvs.isArray() && v.size() == uvs.size() && v.size() >= 2) {
        float minX = v[0].asFloat(), maxX = minX, minY = v[1].asFloat(), maxY = minY;
        for (Json::ArrayIndex i = 0; i + 1 < v.size(); i += 2) {
            minX = std::min(minX, v[i].asFloat()); maxX = std::max(maxX, v[i].asFloat());
            minY = std::min(minY, v[i + 1].asFloat()); maxY = std::max(maxY, v[i + 1].asFloat());
        }
        width = pixels(maxX - minX);
        height = pixels(maxY - minY);
    }
    return true;
}

// Accepts both shapes of "skins": an array of objects that hold their slots under "attachments",
// or an object that maps skin names straight to slots. The callback may see the same region
// several times, once for each attachment that uses it.
void forEachAttachment(const Json::Value& root, const std::function<void(const std::string&, const Json::Value&)>& f) {
    const Json::Value& skins = root["skins"];
    auto slots = [&](const Json::Value& slotMap) {
        if (!slotMap.isObject()) return;
        for (const std::string& slot : slotMap.getMemberNames()) {
            const Json::Value& attachments = slotMap[slot];
            if (!attachments.isObject()) continue;
            for (const std::string& key : attachments.getMemberNames())
                if (attachments[key].isObject()) f(key, attachments[key]);
        }
    };
    if (skins.isArray()) {
        for (const Json::Value& skin : skins)
            if (skin.isObject()) slots(skin["attachments"]);
    } else if (skins.isObject()) {
        for (const std::string& name : skins.getMemberNames()) slots(skins[name]);
    }
}

} // namespace

PackBuilder::PackBuilder(fs::path assetsDir, fs::path outDir)
    : m_assetsDir(std::move(assetsDir)), m_outDir(std::move(outDir)) {}

// Returns the number of failures, 0 for success. Asset copying adds at most one, however many
// files failed, and each failed skeleton adds one.
int PackBuilder::run() {
    std::error_code ec;
    fs::create_directories(m_outDir, ec);
    if (ec) {
        std::cerr << "packbuilder: cannot create " << m_outDir << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = copyAssets() ? 0 : 1;
    std::vector<fs::path> sources;
    fs::path folder = m_assetsDir / kSkeletonFolder;
    if (fs::is_directory(folder, ec))
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") sources.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the build order and its messages
    // repeatable.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources)
        if (!buildSkeleton(source)) ++failures;
    return failures;
}

// A missing assets folder counts as nothing to copy, not as a failure.
bool PackBuilder::copyAssets() {
    std::error_code ec;
    if (!fs::is_directory(m_assetsDir, ec)) return true;
    bool ok = true;
    for (auto it = fs::recursive_directory_iterator(m_assetsDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::path relative = fs::relative(it->path(), m_assetsDir, ec);
        // The whole relative path is compared, so just the top-level skeleton folder is left to
        // buildSkeleton; a nested folder of that name is copied like the rest.
        if (it->is_directory() && relative == kSkeletonFolder) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        fs::path target = m_outDir / relative;
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cerr << "packbuilder: cannot copy " << it->path() << ": " << ec.message() << "\n";
            ok = false;
            // The loop condition also reads this error code, so without clearing it one failed
            // copy would end the walk.
            ec.clear();
        }
    }
    return ok;
}

bool PackBuilder::writeFile(const fs::path& path, const void* bytes, std::size_t size) {
    // Written beside the target and renamed, so a failed build never leaves half a file.
    fs::path temporary = path;
    // Staying in the target's folder keeps the rename within one file system.
    temporary += ".part";
    {
        // The inner scope closes the stream, flushing what it still buffers, before the file is
        // renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        if (!out) {
            std::cerr << "packbuilder: cannot write " << temporary << "\n";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) std::cerr << "packbuilder: cannot replace " << path << ": " << ec.message() << "\n";
    return !ec;
}

// Parsing, binary conversion and packing come before the first write, so a source rejected by them
// leaves earlier outputs as they were.
bool PackBuilder::buildSkeleton(const fs::path& source) {
    const std::string name = source.stem().string();
    auto fail = [&](const std::string& why) {
        std::cerr << "packbuilder: " << source.string() << ": " << why << "\n";
        return false;
    };

    std::ifstream in(source, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (!in || text.empty()) return fail("unreadable or empty");
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return fail("not JSON: " + errors);

    std::vector<uint8_t> skel;
    if (!SkeletonBinaryWriter::write(root, skel, errors)) return fail(errors);

    AtlasPacker packer;
    std::string badName;
    bool namesFit = true;
    try {
        forEachAttachment(root, [&](const std::string& key, const Json::Value& map) {
            std::string region;
            int width = 0, height = 0;
            // Leaves the callback for this attachment alone; the walk goes on.
            if (!regionOf(key, map, region, width, height)) return;
            // A colon would read as a key, edge spaces are trimmed by atlas readers.
            if (region.empty() || region.find(':') != std::string::npos || region.front() == ' ' || region.back() == ' ')
            {
                // The walk cannot be stopped from inside the callback, so a flag carries the
                // problem out, and the last bad name is the one reported.
                namesFit = false;
                badName = region;
            }
            // Attachments sharing a region merge here into one entry of the largest width and
            // height asked for.
            packer.add(region, width, height);
        });
    } catch (const std::exception& e) {
        return fail(std::string("bad attachment values: ") + e.what());
    }
    if (!namesFit) return fail("region name cannot go in an atlas: \"" + badName + "\"");
    std::vector<AtlasPacker::Page> pages;
    if (!packer.pack(pages, errors)) return fail(errors);

    std::ostringstream atlas;
    std::set<uint32_t> used;
    // The index and the used colours run on across pages, so no two regions of a skeleton share a
    // colour.
    std::size_t regionIndex = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const AtlasPacker::Page& page = pages[p];
        // The first page carries no number: "hero" gives hero_atlas.png, then hero_atlas2.png.
        std::string file = name + "_atlas" + (p == 0 ? std::string() : std::to_string(p + 1)) + ".png";
        PageImage image(page.width, page.height);
        atlas << "\n" << file << "\nsize: " << page.width << "," << page.height
              << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (const AtlasPacker::Region& r : page.regions) {
            image.fillRect(r.x, r.y, r.width, r.height, regionColor(regionIndex++, used));
            atlas << r.name << "\n  rotate: false\n  xy: " << r.x << ", " << r.y << "\n  size: " << r.width << ", "
                  << r.height << "\n  orig: " << r.width << ", " << r.height << "\n  offset: 0, 0\n  index: -1\n";
        }
        if (!image.savePng((m_outDir / file).string(), errors)) return fail(errors);
    }
    if (pages.empty()) {
        // Skeletons with nothing to draw still get a loadable atlas: one blank pixel.
        PageImage image(1, 1);
        if (!image.savePng((m_outDir / (name + "_atlas.png")).string(), errors)) return fail(errors);
        atlas << "\n" << name << "_atlas.png\nsize: 1,1\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    }
    const std::string atlasText = atlas.str();
    // The atlas follows the page images it names, and the first failed write skips the rest. The
    // JSON goes out as the source's exact bytes, not re-serialised.
    return writeFile(m_outDir / (name + ".atlas"), atlasText.data(), atlasText.size()) &&
           writeFile(m_outDir / (name + ".skel"), skel.data(), skel.size()) &&
           writeFile(m_outDir / (name + ".json"), text.data(), text.size());
}

} // namespace packbuilder
