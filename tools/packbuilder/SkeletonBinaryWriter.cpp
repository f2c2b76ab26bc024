/*
 * Turns a parsed Spine JSON skeleton into the bytes of the Spine 3.8 binary format. Writer walks
 * the document in the order the binary wants: header, bones, slots, constraints, skins, events,
 * animations. On the way it records names in lists, and later sections write a position in those
 * lists where the JSON has a name, so a section can refer only to what is already recorded. Shared
 * strings gather in a table that goes out between header and body. Input that cannot be converted
 * throws, which the public write turns into false and a reason.
 */
#include "SkeletonBinaryWriter.h"

#include "BinaryOutput.h"
#include "JsonFields.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace packbuilder {

namespace {

using spine::JsonFields;
using Invalid = JsonFields::Malformed;

// Stops the conversion by an exception, so the callers have no result to check.
// SkeletonBinaryWriter::write catches it and drops the half-filled buffers.
[[noreturn]] void invalid(std::string why) { JsonFields::fail(std::move(why)); }

const Json::Value& member(const Json::Value& object, const char* key) { return JsonFields::member(object, key); }
float number(const Json::Value& object, const char* key, float fallback) { return JsonFields::number(object, key, fallback); }
int integer(const Json::Value& object, const char* key, int fallback) { return JsonFields::integer(object, key, fallback); }
std::optional<std::string> text(const Json::Value& object, const char* key) { return JsonFields::text(object, key); }

// Without a colour in the JSON the fallback is used exactly as given. withAlpha is false for dark
// colours, which hold red, green and blue only.
uint32_t color(const std::optional<std::string>& hex, uint32_t fallback, bool withAlpha = true) {
    return hex ? JsonFields::hexColor(*hex, withAlpha) : fallback;
}

// A missing or non-object section gives an empty list, which callers write as a count of 0.
// JsonCpp returns the keys sorted, not in file order, and that order decides the indices of events
// and of skins given as an object.
std::vector<std::string> names(const Json::Value& object) {
    return object.isObject() ? object.getMemberNames() : std::vector<std::string>{};
}

// State of a single conversion: write appends to the lists without clearing them first, so an
// instance serves once. The position of a name in its list is the number the binary stores, so the
// lists must be filled in the order the entries are written.
struct Writer {
    const Json::Value& root;
    std::vector<std::string> bones, slots, events;
    std::vector<std::string> skinOrder;   ///< skins in the order the binary lists them
    std::vector<std::string> ikNames, transformNames, pathNames;
    // The shared string table in order of first use. stringIndex maps a string to its place here,
    // so equal strings are stored once.
    std::vector<std::string> strings;
    std::map<std::string, int> stringIndex;

    // Gives the first match, so of several entries with the same name only the first can be
    // referred to. An absent name fails just like an unknown one, which makes the reference
    // compulsory wherever this is called.
    int find(const std::vector<std::string>& list, const std::optional<std::string>& name, const char* what) {
        auto it = name ? std::find(list.begin(), list.end(), *name) : list.end();
        if (it == list.end()) invalid(std::string(what) + " not found: " + name.value_or("(none)"));
        return static_cast<int>(it - list.begin());
    }

    // Writes a reference into the string table: 0 for no string, otherwise the index plus one. The
    // first string seen goes out as 1, a second one as 2, and the first one met again as 1.
    void ref(BinaryOutput& out, const std::optional<std::string>& s) {
        if (!s) {
            out.writeCount(0);
            return;
        }
        // The size is taken before the push below, so it is the index the new string is about to
        // get. A string already known keeps its index and the table does not grow.
        auto [it, added] = stringIndex.try_emplace(*s, static_cast<int>(strings.size()));
        if (added) strings.push_back(*s);
        out.writeCount(static_cast<std::size_t>(it->second) + 1);
    }

    // Writes the easing from this key to the next: 0 for linear, 1 for stepped, 2 and four floats
    // for a Bezier curve. The control values come either as a number in "curve" with c2 to c4
    // beside it, or as a list of four. A curve of 0.25 with only c3 = 0.75 added gives 2, 0.25, 0,
    // 0.75, 1.
    void curve(BinaryOutput& out, const Json::Value& key) {
        const Json::Value& c = member(key, "curve");
        if (c.isNull() || (c.isString() && c.asString() == "linear")) {
            out.writeByte(0);
        } else if (c.isString() && c.asString() == "stepped") {
            out.writeByte(1);
        } else if (c.isNumeric()) {
            out.writeByte(2);
            out.writeFloat(c.asFloat());
            out.writeFloat(number(key, "c2", 0.f));
            out.writeFloat(number(key, "c3", 1.f));
            out.writeFloat(number(key, "c4", 1.f));
        } else if (c.isArray() && c.size() == 4) {
            out.writeByte(2);
            for (const Json::Value& v : c) {
                if (!v.isNumeric()) invalid("curve holds a non-number");
                out.writeFloat(v.asFloat());
            }
        } else {
            invalid("bad curve");
        }
    }

    static std::vector<float> floats(const Json::Value& list, const char* what) { return JsonFields::floats(list, what); }

    // The length of the list tells the two forms apart. With 4 vertices, 8 values are plain x, y
    // pairs; any other length is read as weighted, where a vertex is a bone count followed by bone
    // index, x, y and weight for each bone. Four vertices on one bone each take 4 * (1 + 4) = 20
    // values.
    void vertices(BinaryOutput& out, const Json::Value& map, std::size_t vertexCount) {
        std::vector<float> v = floats(member(map, "vertices"), "vertices");
        if (v.size() == vertexCount * 2) {
            out.writeBoolean(false);
            for (float f : v) out.writeFloat(f);
            return;
        }
        out.writeBoolean(true);
        std::size_t i = 0;
        for (std::size_t vertex = 0; vertex < vertexCount; ++vertex) {
            if (i >= v.size()) invalid("weighted vertices run short");
            auto count = static_cast<std::size_t>(v[i++]);
            // Must come before the inner loop, which reads four values per bone with no bounds
            // check of its own.
            if (i + count * 4 > v.size()) invalid("weighted vertices run short");
            out.writeCount(count);
            for (std::size_t b = 0; b < count; ++b, i += 4) {
                auto bone = static_cast<std::size_t>(v[i]);
                // The JSON already holds bone indices here, not names, so they are checked against
                // the size of the bone list instead of going through find.
                if (bone >= bones.size()) invalid("weight on a missing bone");
                out.writeCount(bone);
                out.writeFloat(v[i + 1]);
                out.writeFloat(v[i + 2]);
                out.writeFloat(v[i + 3]);
            }
        }
        // Values left over mean that the vertex count and the list disagree, so the bone counts
        // read above cannot be relied on.
        if (i != v.size()) invalid("weighted vertices have extra values");
    }

    // Writes one skin entry: its key, its own name (reference 0 if it has none), a type byte, then
    // the fields of that type. The fields carry no tags in the binary, so their order and width
    // must be exactly what the reader expects; one field too many shifts everything after it.
    void attachment(BinaryOutput& out, const std::string& key, const Json::Value& map) {
        ref(out, key);
        ref(out, text(map, "name"));
        std::string type = text(map, "type").value_or("region");
        const uint32_t white = 0xFFFFFFFFu;
        if (type == "region") {
            out.writeByte(0);
            ref(out, text(map, "path"));
            out.writeFloat(number(map, "rotation", 0.f));
            out.writeFloat(number(map, "x", 0.f));
            out.writeFloat(number(map, "y", 0.f));
            out.writeFloat(number(map, "scaleX", 1.f));
            out.writeFloat(number(map, "scaleY", 1.f));
            out.writeFloat(number(map, "width", 32.f));
            out.writeFloat(number(map, "height", 32.f));
            out.writeInt(color(text(map, "color"), white));
        } else if (type == "boundingbox") {
            out.writeByte(1);
            auto count = static_cast<std::size_t>(integer(map, "vertexCount", 0));
            out.writeCount(count);
            vertices(out, map, count);
            // This colour, like those of paths, points and clipping shapes, is editor data. It
            // belongs in the stream only because write sets the nonessential flag in the header.
            out.writeInt(color(text(map, "color"), 0x60F000FFu));
        } else if (type == "mesh") {
            out.writeByte(2);
            ref(out, text(map, "path"));
            out.writeInt(color(text(map, "color"), white));
            // A mesh has its vertex count derived from the uvs: 8 values mean 4 vertices. The same
            // number then drives vertices() below, so uvs and vertices must agree.
            std::vector<float> uvs = floats(member(map, "uvs"), "uvs");
            if (uvs.size() % 2) invalid("odd uv count");
            out.writeCount(uvs.size() / 2);
            for (float f : uvs) out.writeFloat(f);
            std::vector<float> triangles = floats(member(map, "triangles"), "triangles");
            // Counts the indices and not the triangles, so a quad made of two triangles writes 6.
            out.writeCount(triangles.size());
            for (float t : triangles) out.writeShort(static_cast<int>(t));
            vertices(out, map, uvs.size() / 2);
            out.writeCount(static_cast<std::size_t>(integer(map, "hull", 0)));
            // Edges, width and height are again nonessential data. Edges may be missing and then
            // count as 0, while uvs and triangles go to floats() without such a test.
            std::vector<float> edges = member(map, "edges").isNull() ? std::vector<float>{} : floats(map["edges"], "edges");
            out.writeCount(edges.size());
            for (float e : edges) out.writeShort(static_cast<int>(e));
            out.writeFloat(number(map, "width", 0.f));
            out.writeFloat(number(map, "height", 0.f));
        } else if (type == "linkedmesh") {
            out.writeByte(3);
            ref(out, text(map, "path"));
            out.writeInt(color(text(map, "color"), white));
            ref(out, text(map, "skin"));
            ref(out, text(map, "parent"));
            const Json::Value& deform = member(map, "deform");
            // Anything but an explicit false counts as true, including a missing value.
            out.writeBoolean(!deform.isBool() || deform.asBool());
            out.writeFloat(number(map, "width", 0.f));
            out.writeFloat(number(map, "height", 0.f));
        } else if (type == "path") {
            out.writeByte(4);
            const Json::Value& closed = member(map, "closed");
            const Json::Value& constant = member(map, "constantSpeed");
            out.writeBoolean(closed.isBool() && closed.asBool());
            // The two flags have opposite defaults: a path is open unless "closed" is true, and
            // has constant speed unless "constantSpeed" is false.
            out.writeBoolean(!constant.isBool() || constant.asBool());
            auto count = static_cast<std::size_t>(integer(map, "vertexCount", 0));
            out.writeCount(count);
            vertices(out, map, count);
            std::vector<float> lengths = member(map, "lengths").isNull() ? std::vector<float>{} : floats(map["lengths"], "lengths");
            // The binary stores no count for the lengths; the reader derives it from the vertex
            // count. With 6 vertices it reads exactly 2 floats, so any other number here would
            // shift the rest of the file.
            if (lengths.size() != count / 3) invalid("a path needs one length per three vertices");
            for (float l : lengths) out.writeFloat(l);
            out.writeInt(color(text(map, "color"), 0xFF7F00FFu));
        } else if (type == "point") {
            out.writeByte(5);
            out.writeFloat(number(map, "rotation", 0.f));
            out.writeFloat(number(map, "x", 0.f));
            out.writeFloat(number(map, "y", 0.f));
            out.writeInt(color(text(map, "color"), 0xF1F100FFu));
        } else if (type == "clipping") {
            out.writeByte(6);
            // The slot where clipping ends is compulsory and is looked up by name, so the slot
            // list has to be complete before any skin is written.
            out.writeCount(static_cast<std::size_t>(find(slots, text(map, "end"), "clipping end slot")));
            auto count = static_cast<std::size_t>(integer(map, "vertexCount", 0));
            out.writeCount(count);
            vertices(out, map, count);
            out.writeInt(color(text(map, "color"), 0xCE3A3AFFu));
        } else {
            invalid("attachment type not supported: " + type);
        }
    }

    // Writes the attachments of one skin, grouped by slot index. An empty or missing map comes out
    // as a single count of 0.
    void skinSlots(BinaryOutput& out, const Json::Value& attachments) {
        std::vector<std::string> slotNames = names(attachments);
        out.writeCount(slotNames.size());
        for (const std::string& slotName : slotNames) {
            out.writeCount(static_cast<std::size_t>(find(slots, slotName, "skin slot")));
            const Json::Value& map = attachments[slotName];
            std::vector<std::string> keys = names(map);
            out.writeCount(keys.size());
            for (const std::string& key : keys) attachment(out, key, map[key]);
        }
    }

    /// Per animated bone or slot: its index, then its non-empty timelines, each written by `keys`.
    template <class WriteKeys>
    void timelineGroups(BinaryOutput& out, const Json::Value& groups, const std::vector<std::string>& targets,
                        const char* what, WriteKeys keys) {
        std::vector<std::string> targetNames = names(groups);
        out.writeCount(targetNames.size());
        for (const std::string& target : targetNames) {
            out.writeCount(static_cast<std::size_t>(find(targets, target, what)));
            const Json::Value& timelines = groups[target];
            // Empty timelines are dropped before the count is written, because the count must
            // equal the number of timelines that follow. A target with nothing but empty ones
            // still appears, with its index and a count of 0.
            std::vector<std::string> types;
            for (const std::string& type : names(timelines))
                if (!timelines[type].empty()) types.push_back(type);
            out.writeCount(types.size());
            for (const std::string& type : types) keys(type, timelines[type]);
        }
    }

    // The leading fields shared by IK, transform and path constraints. The name goes out in full,
    // not as a table reference, and a negative order is raised to 0 because the value is written
    // as an unsigned count.
    void constraintCommon(BinaryOutput& out, const Json::Value& c) {
        out.writeString(text(c, "name").value_or(""));
        out.writeCount(static_cast<std::size_t>(std::max(0, integer(c, "order", 0))));
        const Json::Value& skin = member(c, "skin");
        out.writeBoolean(skin.isBool() && skin.asBool());
        const Json::Value& list = member(c, "bones");
        out.writeCount(list.isArray() ? list.size() : 0);
        // One operand of the conditional is a temporary, so the loop runs over a copy that lives
        // until the loop ends. Keep no pointer or reference to its elements beyond that.
        for (const Json::Value& b : list.isArray() ? list : Json::Value(Json::arrayValue))
            out.writeCount(static_cast<std::size_t>(
                find(bones, b.isString() ? std::optional<std::string>(b.asString()) : std::nullopt, "constraint bone")));
    }

    // A value that is present but not a boolean gets the fallback too; it is not an error.
    static bool flag(const Json::Value& map, const char* key, bool fallback) {
        const Json::Value& v = member(map, key);
        return v.isBool() ? v.asBool() : fallback;
    }

    void constraints(BinaryOutput& out) {
        const Json::Value& ik = member(root, "ik");
        // Having a named empty array makes both operands of the conditionals below lvalues, so the
        // loops run over the document itself without copying it.
        const Json::Value empty(Json::arrayValue);
        out.writeCount(ik.isArray() ? ik.size() : 0);
        for (const Json::Value& c : ik.isArray() ? ik : empty) {
            // Recorded in the order of writing, so that skins and animations can later refer to
            // this constraint by its index.
            ikNames.push_back(text(c, "name").value_or(""));
            constraintCommon(out, c);
            out.writeCount(static_cast<std::size_t>(find(bones, text(c, "target"), "IK target")));
            out.writeFloat(number(c, "mix", 1.f));
            out.writeFloat(number(c, "softness", 0.f));
            // The bend direction is a signed byte in the binary: 1 for positive, and 0xFF, which
            // reads as -1, for negative.
            out.writeByte(flag(c, "bendPositive", true) ? 1 : 0xFF);
            out.writeBoolean(flag(c, "compress", false));
            out.writeBoolean(flag(c, "stretch", false));
            out.writeBoolean(flag(c, "uniform", false));
        }
        const Json::Value& transform = member(root, "transform");
        out.writeCount(transform.isArray() ? transform.size() : 0);
        for (const Json::Value& c : transform.isArray() ? transform : empty) {
            transformNames.push_back(text(c, "name").value_or(""));
            constraintCommon(out, c);
            out.writeCount(static_cast<std::size_t>(find(bones, text(c, "target"), "transform target")));
            out.writeBoolean(flag(c, "local", false));
            out.writeBoolean(flag(c, "relative", false));
            // The list order is the order in the file: six offsets, then four mixes. A missing
            // offset means no change, hence 0, while a missing mix means full effect, hence 1.
            for (auto [key, fallback] : {std::pair{"rotation", 0.f}, {"x", 0.f}, {"y", 0.f}, {"scaleX", 0.f}, {"scaleY", 0.f},
                                         {"shearY", 0.f}, {"rotateMix", 1.f}, {"translateMix", 1.f}, {"scaleMix", 1.f},
                                         {"shearMix", 1.f}})
                out.writeFloat(number(c, key, fallback));
        }
        pathConstraints(out);
    }

    // Finds a word in a table and returns its position, which is the code stored in the binary.
    // Reordering such a table changes the output: "percent" is 1 among the position modes but 2
    // among the spacing modes.
    template <std::size_t N>
    static std::size_t modeIndex(const std::string& mode, const char* const (&modes)[N], const char* what) {
        auto m = std::find(std::begin(modes), std::end(modes), mode);
        if (m == std::end(modes)) invalid(std::string("unknown ") + what + " " + mode);
        return static_cast<std::size_t>(m - std::begin(modes));
    }

    void pathConstraints(BinaryOutput& out) {
        const Json::Value& path = member(root, "path");
        out.writeCount(path.isArray() ? path.size() : 0);
        for (const Json::Value& c : path.isArray() ? path : Json::Value(Json::arrayValue)) {
            pathNames.push_back(text(c, "name").value_or(""));
            constraintCommon(out, c);
            // Unlike the other two kinds of constraint, a path constraint targets a slot and not a
            // bone.
            out.writeCount(static_cast<std::size_t>(find(slots, text(c, "target"), "path target slot")));
            static const char* const positions[] = {"fixed", "percent"};
            static const char* const spacings[] = {"length", "fixed", "percent"};
            static const char* const rotations[] = {"tangent", "chain", "chainScale"};
            out.writeCount(modeIndex(text(c, "positionMode").value_or("percent"), positions, "position mode"));
            out.writeCount(modeIndex(text(c, "spacingMode").value_or("length"), spacings, "spacing mode"));
            out.writeCount(modeIndex(text(c, "rotateMode").value_or("tangent"), rotations, "rotate mode"));
            for (auto [key, fallback] : {std::pair{"rotation", 0.f}, {"position", 0.f}, {"spacing", 0.f}, {"rotateMix", 1.f},
                                         {"translateMix", 1.f}})
                out.writeFloat(number(c, key, fallback));
        }
    }

    /// Keys of the constraints, by constraint.
    void constraintTimelines(BinaryOutput& out, const Json::Value& map) {
        const Json::Value& ik = member(map, "ik");
        // Constraints without keys are filtered out first, so that the count written next matches
        // the entries that follow.
        std::vector<std::string> ikKeyed;
        for (const std::string& n : names(ik))
            if (!ik[n].empty()) ikKeyed.push_back(n);
        out.writeCount(ikKeyed.size());
        for (const std::string& n : ikKeyed) {
            out.writeCount(static_cast<std::size_t>(find(ikNames, n, "IK constraint")));
            const Json::Value& keys = ik[n];
            if (!keys.isArray()) invalid("IK keys are not a list");
            out.writeCount(keys.size());
            for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                const Json::Value& key = keys[i];
                out.writeFloat(number(key, "time", 0.f));
                out.writeFloat(number(key, "mix", 1.f));
                out.writeFloat(number(key, "softness", 0.f));
                out.writeByte(flag(key, "bendPositive", true) ? 1 : 0xFF);
                out.writeBoolean(flag(key, "compress", false));
                out.writeBoolean(flag(key, "stretch", false));
                // A curve leads to the next key, so the last key has none. Three keys carry two
                // curves, and the reader skips the third in the same way. The other curve-bearing
                // timelines follow this rule too.
                if (i + 1 < keys.size()) curve(out, key);
            }
        }
        const Json::Value& transform = member(map, "transform");
        std::vector<std::string> transformKeyed;
        for (const std::string& n : names(transform))
            if (!transform[n].empty()) transformKeyed.push_back(n);
        out.writeCount(transformKeyed.size());
        for (const std::string& n : transformKeyed) {
            out.writeCount(static_cast<std::size_t>(find(transformNames, n, "transform constraint")));
            const Json::Value& keys = transform[n];
            if (!keys.isArray()) invalid("transform keys are not a list");
            out.writeCount(keys.size());
            for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                const Json::Value& key = keys[i];
                out.writeFloat(number(key, "time", 0.f));
                for (const char* mix : {"rotateMix", "translateMix", "scaleMix", "shearMix"}) out.writeFloat(number(key, mix, 1.f));
                if (i + 1 < keys.size()) curve(out, key);
            }
        }
        const Json::Value& paths = member(map, "path");
        // Here the constraints are listed unfiltered; the empty timelines inside them are dropped
        // instead. A constraint with none left is written with a count of 0.
        std::vector<std::string> pathKeyed = names(paths);
        out.writeCount(pathKeyed.size());
        for (const std::string& n : pathKeyed) {
            out.writeCount(static_cast<std::size_t>(find(pathNames, n, "path constraint")));
            const Json::Value& kinds = paths[n];
            std::vector<std::string> kindNames;
            for (const std::string& kind : names(kinds))
                if (!kinds[kind].empty()) kindNames.push_back(kind);
            out.writeCount(kindNames.size());
            for (const std::string& kind : kindNames) {
                static const char* const types[] = {"position", "spacing", "mix"};
                // Position 0, spacing 1 and mix 2 serve both as the type byte and as the choice of
                // fields below.
                const std::size_t type = modeIndex(kind, types, "path timeline");
                out.writeByte(static_cast<uint8_t>(type));
                const Json::Value& keys = kinds[kind];
                if (!keys.isArray()) invalid("path keys are not a list");
                out.writeCount(keys.size());
                for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                    const Json::Value& key = keys[i];
                    out.writeFloat(number(key, "time", 0.f));
                    if (type == 2) {
                        out.writeFloat(number(key, "rotateMix", 1.f));
                        out.writeFloat(number(key, "translateMix", 1.f));
                    } else {
                        // For these two kinds the value sits under the name of the timeline
                        // itself, so a "spacing" key is read from its "spacing" field.
                        out.writeFloat(number(key, kind.c_str(), 0.f));
                    }
                    if (i + 1 < keys.size()) curve(out, key);
                }
            }
        }
    }

    /// Deform keys as skin → slot → attachment → keys; each key its run of offsets and where it starts.
    void deform(BinaryOutput& out, const Json::Value& skinMap) {
        std::vector<std::string> skinNames = names(skinMap);
        out.writeCount(skinNames.size());
        for (const std::string& skinName : skinNames) {
            // The index comes from skinOrder and not from the JSON order, because the reader
            // counts the default skin first and leaves it out when it is empty.
            out.writeCount(static_cast<std::size_t>(find(skinOrder, skinName, "deform skin")));
            const Json::Value& slotMap = skinMap[skinName];
            std::vector<std::string> slotNames = names(slotMap);
            out.writeCount(slotNames.size());
            for (const std::string& slotName : slotNames) {
                out.writeCount(static_cast<std::size_t>(find(slots, slotName, "deform slot")));
                const Json::Value& attachmentMap = slotMap[slotName];
                std::vector<std::string> attachmentNames = names(attachmentMap);
                out.writeCount(attachmentNames.size());
                for (const std::string& attachmentName : attachmentNames) {
                    ref(out, attachmentName);
                    const Json::Value& keys = attachmentMap[attachmentName];
                    if (!keys.isArray()) invalid("deform keys are not a list");
                    out.writeCount(keys.size());
                    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                        const Json::Value& key = keys[i];
                        out.writeFloat(number(key, "time", 0.f));
                        std::vector<float> v = member(key, "vertices").isNull() ? std::vector<float>{} : floats(key["vertices"], "vertices");
                        // The count is the length of the run, and the start follows only if the
                        // run is not empty. Six values with offset 4 write 6, 4 and the six
                        // floats, covering positions 4 to 9. A key without vertices writes just 0,
                        // and the reader then expects no start.
                        out.writeCount(v.size());
                        if (!v.empty()) {
                            const int start = integer(key, "offset", 0);
                            if (start < 0) invalid("negative deform offset");
                            out.writeCount(static_cast<std::size_t>(start));
                            for (float f : v) out.writeFloat(f);
                        }
                        if (i + 1 < keys.size()) curve(out, key);
                    }
                }
            }
        }
    }

    // Writes one animation with its groups in a fixed order: slots, bones, constraints, deform,
    // draw order, events. Groups that are absent still write their zero counts, since the reader
    // looks for them in any case.
    void animation(BinaryOutput& out, const std::string& name, const Json::Value& map) {
        out.writeString(name);
        timelineGroups(out, member(map, "slots"), slots, "animated slot", [&](const std::string& type, const Json::Value& keys) {
                if (type == "attachment") out.writeByte(0);
                else if (type == "color") out.writeByte(1);
                else if (type == "twoColor") out.writeByte(2);
                else invalid("slot timeline not supported: " + type);
                out.writeCount(keys.size());
                for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                    const Json::Value& key = keys[i];
                    out.writeFloat(number(key, "time", 0.f));
                    // Attachment keys switch at once, so they have no curve and the loop moves on
                    // before reaching it. A key without a name writes reference 0, which means no
                    // attachment is shown.
                    if (type == "attachment") {
                        ref(out, text(key, "name"));
                        continue;
                    }
                    out.writeInt(color(text(key, type == "color" ? "color" : "light"), 0xFFFFFFFFu));
                    // The dark colour has no alpha, and its fallback 0xFFFFFF is white in three
                    // bytes. The light colour before it is full RGBA.
                    if (type == "twoColor") out.writeInt(color(text(key, "dark"), 0xFFFFFFu, false));
                    if (i + 1 < keys.size()) curve(out, key);
                }
        });

        timelineGroups(out, member(map, "bones"), bones, "animated bone", [&](const std::string& type, const Json::Value& keys) {
                // A missing scale component means unchanged size, so it has to be 1; for translate
                // and shear the neutral value is 0.
                float fallback = type == "scale" ? 1.f : 0.f;
                if (type == "rotate") out.writeByte(0);
                else if (type == "translate") out.writeByte(1);
                else if (type == "scale") out.writeByte(2);
                else if (type == "shear") out.writeByte(3);
                else invalid("bone timeline not supported: " + type);
                out.writeCount(keys.size());
                for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
                    const Json::Value& key = keys[i];
                    out.writeFloat(number(key, "time", 0.f));
                    // Rotation stores one float per key and the other types store two, so the type
                    // byte decides how much the reader consumes.
                    if (type == "rotate") {
                        out.writeFloat(number(key, "angle", 0.f));
                    } else {
                        out.writeFloat(number(key, "x", fallback));
                        out.writeFloat(number(key, "y", fallback));
                    }
                    if (i + 1 < keys.size()) curve(out, key);
                }
        });

        constraintTimelines(out, map);
        deform(out, member(map, "deform"));

        // Both spellings of the key are accepted, and "drawOrder" wins when both are present.
        const Json::Value& drawOrder = member(map, "drawOrder").isNull() ? member(map, "draworder") : member(map, "drawOrder");
        out.writeCount(drawOrder.isArray() ? drawOrder.size() : 0);
        for (const Json::Value& key : drawOrder.isArray() ? drawOrder : Json::Value(Json::arrayValue)) {
            out.writeFloat(number(key, "time", 0.f));
            const Json::Value& offsets = member(key, "offsets");
            std::vector<std::pair<int, int>> pairs;
            for (const Json::Value& o : offsets.isArray() ? offsets : Json::Value(Json::arrayValue))
                pairs.emplace_back(find(slots, text(o, "slot"), "draw order slot"), integer(o, "offset", 0));
            // The reader walks through the slots in ascending order and fills in the unmoved ones
            // between the listed ones, so the pairs must be sorted by slot index. Offsets for
            // slots 5 and 2 go out as 2, then 5.
            std::sort(pairs.begin(), pairs.end());
            out.writeCount(pairs.size());
            for (auto [slot, offset] : pairs) {
                out.writeCount(static_cast<std::size_t>(slot));
                // The flag differs from the one used for event integers below. The two encodings
                // are not interchangeable, and the reader must use the matching one.
                out.writeVarint(offset, true);
            }
        }

        const Json::Value& eventKeys = member(map, "events");
        out.writeCount(eventKeys.isArray() ? eventKeys.size() : 0);
        for (const Json::Value& key : eventKeys.isArray() ? eventKeys : Json::Value(Json::arrayValue)) {
            int index = find(events, text(key, "name"), "event");
            // The event's definition supplies what the key leaves out. The index comes from
            // events, which write has filled by now.
            const Json::Value& data = root["events"][events[static_cast<std::size_t>(index)]];
            out.writeFloat(number(key, "time", 0.f));
            out.writeCount(static_cast<std::size_t>(index));
            // The value is looked up in the key, then in the definition, then set to 0: a key
            // without "int" on an event defined with 5 writes 5.
            out.writeVarint(integer(key, "int", integer(data, "int", 0)), false);
            out.writeFloat(number(key, "float", number(data, "float", 0.f)));
            std::optional<std::string> s = text(key, "string");
            // The string is not resolved here as the numbers are. The flag says whether the key
            // has its own, and when it is false the reader takes the one from the definition.
            out.writeBoolean(s.has_value());
            if (s) out.writeString(s);
            // Volume and balance are in the stream only for events with audio. The test must agree
            // with the one write applies to the definitions, where an empty path also counts as no
            // audio, as the reader decides by the definition.
            if (!text(data, "audio").value_or("").empty()) {
                out.writeFloat(number(key, "volume", number(data, "volume", 1.f)));
                out.writeFloat(number(key, "balance", number(data, "balance", 0.f)));
            }
        }
    }

    // Fills the two buffers in a single pass. The order of the sections is both the file format
    // and a dependency chain: each lookup by name needs its list filled by an earlier step.
    void write(BinaryOutput& header, BinaryOutput& body) {
        if (!root.isObject()) invalid("the document is not an object");
        const Json::Value& skeleton = member(root, "skeleton");
        header.writeString(text(skeleton, "hash").value_or(""));
        std::string version = text(skeleton, "spine").value_or("3.8.99");
        // The output follows the 3.8 layout whatever the source says, so a foreign version is
        // replaced: "3.8.75" is kept, "4.0.12" becomes "3.8.99".
        header.writeString(version.rfind("3.8", 0) == 0 ? version : "3.8.99");
        for (const char* key : {"x", "y", "width", "height"}) header.writeFloat(number(skeleton, key, 0.f));
        // Since this is true, the fps and the two paths below must follow, as must the bone
        // colours and the editor fields in attachment(). Changing it to false means leaving all of
        // those out.
        header.writeBoolean(true); // nonessential: keep the editor data
        header.writeFloat(number(skeleton, "fps", 30.f));
        header.writeString(text(skeleton, "images"));
        header.writeString(text(skeleton, "audio"));

        const Json::Value& boneList = member(root, "bones");
        if (!boneList.isArray() || boneList.empty()) invalid("no bones");
        // The names are collected before any bone is written, so a parent listed too late is found
        // and reported as an ordering mistake, not as missing.
        for (const Json::Value& b : boneList) bones.push_back(text(b, "name").value_or(""));
        body.writeCount(bones.size());
        for (Json::ArrayIndex i = 0; i < boneList.size(); ++i) {
            const Json::Value& b = boneList[i];
            body.writeString(bones[i]);
            // The first bone is the root and has no parent field in the binary. Any later bone
            // without a parent fails in find.
            if (i > 0) {
                int parent = find(bones, text(b, "parent"), "parent bone");
                // The reader links a bone to one it has already created. The test also catches a
                // bone that names itself, since its parent index then equals i.
                if (parent >= static_cast<int>(i)) invalid("a parent must come before its child");
                body.writeCount(static_cast<std::size_t>(parent));
            }
            for (auto [key, fallback] : {std::pair{"rotation", 0.f}, {"x", 0.f}, {"y", 0.f}, {"scaleX", 1.f}, {"scaleY", 1.f},
                                         {"shearX", 0.f}, {"shearY", 0.f}, {"length", 0.f}})
                body.writeFloat(number(b, key, fallback));
            // The position in this table is the stored code, so the order of the words must stay
            // as it is.
            static const char* modes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"};
            std::string mode = text(b, "transform").value_or("normal");
            auto m = std::find(std::begin(modes), std::end(modes), mode);
            if (m == std::end(modes)) invalid("unknown transform mode " + mode);
            body.writeCount(static_cast<std::size_t>(m - std::begin(modes)));
            const Json::Value& skin = member(b, "skin");
            body.writeBoolean(skin.isBool() && skin.asBool());
            body.writeInt(color(text(b, "color"), 0x989898FFu));
        }

        const Json::Value& slotList = member(root, "slots");
        for (const Json::Value& s : slotList.isArray() ? slotList : Json::Value(Json::arrayValue))
            slots.push_back(text(s, "name").value_or(""));
        body.writeCount(slots.size());
        // slots has entries only if slotList is an array, and then one per element, so the same
        // index is valid in both.
        for (Json::ArrayIndex i = 0; i < slots.size(); ++i) {
            const Json::Value& s = slotList[i];
            body.writeString(slots[i]);
            body.writeCount(static_cast<std::size_t>(find(bones, text(s, "bone"), "slot bone")));
            body.writeInt(color(text(s, "color"), 0xFFFFFFFFu));
            std::optional<std::string> dark = text(s, "dark");
            // All bits set, -1 as a signed integer, marks a slot without a dark colour. A given
            // one is written without alpha.
            body.writeInt(dark ? color(dark, 0, false) : 0xFFFFFFFFu);
            // The setup attachment is a table reference, with 0 for a slot that starts out empty.
            ref(body, text(s, "attachment"));
            static const char* blends[] = {"normal", "additive", "multiply", "screen"};
            std::string blend = text(s, "blend").value_or("normal");
            auto m = std::find(std::begin(blends), std::end(blends), blend);
            if (m == std::end(blends)) invalid("unknown blend mode " + blend);
            body.writeCount(static_cast<std::size_t>(m - std::begin(blends)));
        }

        // Has to run before the skins, which list the constraints they use by index into the name
        // lists filled here.
        constraints(body);

        // Skins: the default one in its own place, then the others.
        std::vector<std::pair<std::string, const Json::Value*>> skins;
        const Json::Value& skinList = member(root, "skins");
        std::vector<const Json::Value*> skinObjects;   // the skin's own object, in the list form only
        if (skinList.isArray()) {
            // Loops over the document's own array and not over a conditional copy as elsewhere,
            // because the addresses of its elements are kept and used after the loop.
            for (const Json::Value& skin : skinList) {
                // On a constant value JsonCpp returns a shared null when the key is missing, so
                // the pointer stays valid and the skin just has no attachments.
                skins.emplace_back(text(skin, "name").value_or(""), &skin["attachments"]);
                skinObjects.push_back(&skin);
            }
        } else {
            for (const std::string& name : names(skinList)) {
                // In the object form the value under the skin's name is the attachment map itself.
                // There is no place for bones or constraints, hence the null pointer in the
                // parallel list.
                skins.emplace_back(name, &skinList[name]);
                skinObjects.push_back(nullptr);
            }
        }
        auto defaultSkin = std::find_if(skins.begin(), skins.end(), [](const auto& s) { return s.first == "default"; });
        // An empty default skin is not listed by the reader, so it takes no place in the order.
        if (defaultSkin != skins.end() && !names(*defaultSkin->second).empty()) skinOrder.push_back("default");
        // For skins a, default, b the order becomes default 0, a 1, b 2. With an empty default
        // skin it is a 0, b 1.
        for (auto it = skins.begin(); it != skins.end(); ++it)
            if (it != defaultSkin) skinOrder.push_back(it->first);
        // The default skin comes first, without a name or lists of bones and constraints. Its slot
        // count is written even when there is no such skin, since the reader takes a 0 for none.
        if (defaultSkin != skins.end()) skinSlots(body, *defaultSkin->second);
        else body.writeCount(0);
        // The default skin has been written already and must not be counted again, whether or not
        // it was empty.
        body.writeCount(skins.size() - (defaultSkin != skins.end() ? 1 : 0));
        for (auto it = skins.begin(); it != skins.end(); ++it) {
            if (it == defaultSkin) continue;
            ref(body, it->first);
            // skins and skinObjects were filled side by side, so the position of one entry serves
            // for both.
            const Json::Value* skinMap = skinObjects[static_cast<std::size_t>(it - skins.begin())];
            const Json::Value& skinBones = skinMap ? member(*skinMap, "bones") : Json::Value::nullSingleton();
            body.writeCount(skinBones.isArray() ? skinBones.size() : 0);
            for (const Json::Value& bone : skinBones.isArray() ? skinBones : Json::Value(Json::arrayValue))
                body.writeCount(static_cast<std::size_t>(
                    find(bones, bone.isString() ? std::optional<std::string>(bone.asString()) : std::nullopt, "skin bone")));
            // Three lists in the fixed order IK, transform, path, each with indices into its own
            // name list. Skins in the object form write three zero counts.
            for (auto [key, list] : {std::pair{"ik", &ikNames}, {"transform", &transformNames}, {"path", &pathNames}}) {
                const Json::Value& used = skinMap ? member(*skinMap, key) : Json::Value::nullSingleton();
                body.writeCount(used.isArray() ? used.size() : 0);
                for (const Json::Value& n : used.isArray() ? used : Json::Value(Json::arrayValue))
                    body.writeCount(static_cast<std::size_t>(
                        find(*list, n.isString() ? std::optional<std::string>(n.asString()) : std::nullopt, "skin constraint")));
            }
            skinSlots(body, *it->second);
        }

        const Json::Value& eventMap = member(root, "events");
        // Fixes the event indices, in sorted order of their names. Animations need this list, so
        // it is filled before them.
        events = names(eventMap);
        body.writeCount(events.size());
        for (const std::string& name : events) {
            const Json::Value& e = eventMap[name];
            ref(body, name);
            body.writeVarint(integer(e, "int", 0), false);
            body.writeFloat(number(e, "float", 0.f));
            body.writeString(text(e, "string").value_or(""));
            std::optional<std::string> audio = text(e, "audio");
            if (audio && audio->empty()) audio.reset(); // the reader takes an empty path for none
            // An absent path is written as no string, which tells the reader that volume and
            // balance do not follow. With a path both are compulsory.
            body.writeString(audio);
            if (audio) {
                body.writeFloat(number(e, "volume", 1.f));
                body.writeFloat(number(e, "balance", 0.f));
            }
        }

        const Json::Value& animations = member(root, "animations");
        std::vector<std::string> animationNames = names(animations);
        body.writeCount(animationNames.size());
        // Animations come last because their keys refer to slots, bones, constraints, skins and
        // events by index.
        for (const std::string& name : animationNames) animation(body, name, animations[name]);
    }
};

} // namespace

// Runs one conversion and puts the parts together. On failure it returns false with the reason in
// error and leaves out as it was, because out is assigned only at the very end.
bool SkeletonBinaryWriter::write(const Json::Value& root, std::vector<uint8_t>& out, std::string& error) {
    // Initialised by position: the document first, then an empty value for each of the nine
    // containers. A new field in Writer needs its place here as well.
    Writer writer{root, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    BinaryOutput header, body;
    try {
        writer.write(header, body);
    } catch (const Invalid& e) {
        error = e.why;
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The string table sits between the header and the bones, and is known only once all is written.
    BinaryOutput file;
    file.append(header);
    // The table is written in index order, so that reference 1 in the body means the first string
    // here.
    file.writeCount(writer.strings.size());
    for (const std::string& s : writer.strings) file.writeString(s);
    file.append(body);
    out = file.bytes();
    return true;
}

} // namespace packbuilder
