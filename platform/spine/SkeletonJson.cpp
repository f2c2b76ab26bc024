/*
 * Turns a skeleton's JSON document into a SkeletonData that is either complete or not returned at
 * all. SkeletonJson finds and parses the text, then a short-lived Reader walks the parsed tree and
 * fills the data in a fixed order, because later sections name earlier ones and are stored as
 * indices into them: bones, slots, constraints, skins, linked meshes, events, animations. A broken
 * rule anywhere throws Malformed, which unwinds to readSkeletonData; that keeps the reason in
 * m_error, logs it and returns null. Lengths are multiplied by the loader's scale as they are
 * read, so what comes out is already in the caller's units.
 */
#include "SkeletonJson.h"

#include "Atlas.h"
#include "AtlasAttachmentLoader.h"
#include "AttachmentTimeline.h"
#include "BoneTimeline.h"
#include "BoundingBoxAttachment.h"
#include "ClippingAttachment.h"
#include "ColorTimeline.h"
#include "ConstraintTimelines.h"
#include "DeformTimeline.h"
#include "DrawOrderTimeline.h"
#include "EventTimeline.h"
#include "FileUtils.h"
#include "JsonFields.h"
#include "Log.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "PointAttachment.h"
#include "RegionAttachment.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace spine {

namespace {

using Malformed = JsonFields::Malformed;

// Marked noreturn, so an else-if chain may end in it without leaving a variable unset, and
// readAttachment needs no return after its last type.
[[noreturn]] void malformed(std::string why) { JsonFields::fail(std::move(why)); }

const Json::Value& member(const Json::Value& object, const char* key) { return JsonFields::member(object, key); }
float number(const Json::Value& object, const char* key, float fallback) { return JsonFields::number(object, key, fallback); }
int integer(const Json::Value& object, const char* key, int fallback) { return JsonFields::integer(object, key, fallback); }
bool boolean(const Json::Value& object, const char* key, bool fallback) { return JsonFields::boolean(object, key, fallback); }
std::vector<float> floats(const Json::Value& list, const char* what) { return JsonFields::floats(list, what); }

// An absent field gives the fallback, so a caller that must tell absence from a default either
// passes no fallback and tests for empty, or asks member() first.
std::string text(const Json::Value& object, const char* key, const std::string& fallback = {}) {
    return JsonFields::text(object, key).value_or(fallback);
}

// An absent list comes back as a null value, which jsoncpp iterates as if it were empty. Most
// callers can therefore loop straight over the result and test isNull only where absence means
// something different from an empty list.
const Json::Value& array(const Json::Value& object, const char* key) {
    const Json::Value& v = member(object, key);
    if (!v.isNull() && !v.isArray()) malformed(std::string("\"") + key + "\" is not a list");
    return v;
}

// As with array(), null stands for an absent object and a value of the wrong kind is refused, so
// callers handle two cases: nothing there, or a real object.
const Json::Value& object(const Json::Value& parent, const char* key) {
    const Json::Value& v = member(parent, key);
    if (!v.isNull() && !v.isObject()) malformed(std::string("\"") + key + "\" is not an object");
    return v;
}

// Unpacks hex digits to channels between 0 and 1. For example "ff8000" without alpha becomes
// 0xff8000ff after the shift below, which gives red 1, green 128/255 or about 0.5, blue 0 and
// alpha 1.
engine::Color4F color(const std::string& hex, bool withAlpha) {
    uint32_t v = JsonFields::hexColor(hex, withAlpha);
    // Moves red, green and blue up to where the eight-digit form has them and fills in full alpha,
    // so one set of shifts serves both forms.
    if (!withAlpha) v = (v << 8) | 0xFFu;
    auto channel = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.f; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

/// The curve of the segment that starts at `key`: "stepped", a Bézier as cx1 plus c2..c4, or a
/// Bézier as a list of four numbers (older exports). Linear when absent.
void readCurve(const Json::Value& key, Curves& curves, std::size_t frame) {
    // The first control value sits in "curve" itself and the others in sibling fields of the key.
    // A key with "curve": 0.25 and "c3": 0.75 gives the Bézier (0.25, 0, 0.75, 1), since c2 falls
    // back to 0 and c4 to 1.
    const Json::Value& c = member(key, "curve");
    if (c.isNull()) return;
    if (c.isString()) {
        // "linear" is accepted and sets nothing, the same as a missing curve; any other word is
        // refused so that a misspelt curve does not quietly play as linear.
        if (c.asString() == "stepped") curves.setStepped(frame);
        else if (c.asString() != "linear") malformed("unknown curve \"" + c.asString() + "\"");
        return;
    }
    if (c.isNumeric()) {
        curves.setBezier(frame, c.asFloat(), number(key, "c2", 0.f), number(key, "c3", 1.f), number(key, "c4", 1.f));
        return;
    }
    std::vector<float> v = floats(c, "curve");
    if (v.size() != 4) malformed("a curve needs four numbers");
    curves.setBezier(frame, v[0], v[1], v[2], v[3]);
}

// The state of one pass over one document. It is made for a single read() call, borrows the data
// and the atlas from readSkeletonData, and resolves names by looking them up in what it has stored
// in data so far, which is why the order of the sections matters.
struct Reader {
    // Filled in place, so it is half built while reading. If something throws, readSkeletonData
    // returns null and the partial result goes no further.
    SkeletonData& data;
    // Borrowed. SkeletonJson and the data both hold the shared pointer behind it while the Reader
    // runs.
    const Atlas* atlas;
    // Applied to positions, sizes, bone lengths, softness, path lengths and deform offsets.
    // Angles, scale factors, shears, mixes, bone weights and UVs have no length in them and stay
    // as written. A new field that holds a distance has to be multiplied too.
    float scale;
    // The name passed to the atlas binding along with the attachment.
    std::string file;

    /// A linked mesh waits for every skin to be read before it finds its parent.
    struct PendingLink {
        // Not owned: the skin holds the mesh. The pointer stays good when the skin is moved into
        // data.skins, because the mesh itself stays where it was allocated.
        MeshAttachment* mesh;
        std::string skin, parent;
        // The parent is looked up in this same slot, under its own key, in the named skin.
        int slot;
        bool inheritDeform;
    };
    // Filled by readAttachment while the skins are read, then worked off and emptied by
    // resolveLinkedMeshes.
    std::vector<PendingLink> links;

    // Reads either of two layouts and tells them apart by length alone. Exactly two values per
    // vertex means plain x, y pairs, so 4 vertices with 8 values are unweighted; any other length
    // is parsed as weighted. The count comes from the caller: meshes derive it from their UVs, the
    // other kinds read it from "vertexCount".
    void readVertices(const Json::Value& map, VertexAttachment& attachment, int vertexCount) {
        std::vector<float> v = floats(array(map, "vertices"), "vertices");
        if (vertexCount < 0) malformed("negative vertex count");
        // Every vertex takes at least two values, so a count beyond half of them is a lie (and
        // doubling it could overflow).
        if (static_cast<std::size_t>(vertexCount) > v.size() / 2) malformed("vertex count " + std::to_string(vertexCount) + " exceeds its vertices");
        // Counts floats, not vertices, and is the same for both layouts: however many bones pull
        // on a vertex, it ends up as one x, y pair in the world.
        attachment.worldVerticesLength = vertexCount * 2;
        if (v.size() == static_cast<std::size_t>(vertexCount) * 2) {
            for (float& f : v) f *= scale;
            attachment.vertices = std::move(v);
            return;
        }
        // Weighted: per vertex a bone count, then (bone index, x, y, weight) per bone.
        std::size_t i = 0;
        // With a scale of 0.5, one vertex written as 1, 3, 10, 20, 1 has one bone, index 3, at 10,
        // 20 with weight 1. It adds 1, 3 to bones and 5, 10, 1 to vertices. So bones holds a count
        // followed by that many indices for each vertex, while vertices holds three floats for
        // each influence.
        for (int vertex = 0; vertex < vertexCount; ++vertex) {
            if (i >= v.size()) malformed("weighted vertices run short");
            // The test below is written as a negated range so that NaN is refused as well: a
            // comparison with NaN is false, and the negation turns that into a failure before the
            // cast to int.
            const float countValue = v[i++];
            // Range first: a float beyond int's range has no int value.
            if (!(countValue >= 0.f && countValue <= static_cast<float>(v.size())) || countValue != std::floor(countValue))
                malformed("bad weighted vertex");
            const int count = static_cast<int>(countValue);
            // Checks the whole group of four values per bone before the loop reads them, so the
            // inner loop can index up to i + 3 without further tests. The product is taken in
            // size_t, not int.
            if (i + static_cast<std::size_t>(count) * 4 > v.size()) malformed("bad weighted vertex");
            attachment.bones.push_back(count);
            for (int b = 0; b < count; ++b, i += 4) {
                // Bone indices travel as floats in the same list as the coordinates, so they get
                // the same range and whole-number test as the count. The range is the bones
                // already in data, which means the bones section has to be finished before any
                // skin is read.
                const float boneValue = v[i];
                if (!(boneValue >= 0.f && boneValue < static_cast<float>(data.bones.size())) || boneValue != std::floor(boneValue))
                    malformed("weight on a missing bone");
                const int bone = static_cast<int>(boneValue);
                attachment.bones.push_back(bone);
                attachment.vertices.push_back(v[i + 1] * scale);
                attachment.vertices.push_back(v[i + 2] * scale);
                // The weight is a share, not a length, so it is not scaled like the two values
                // before it.
                attachment.vertices.push_back(v[i + 3]);
            }
        }
        // Values left over mean that the counts and the list disagree, in which case the groups
        // already read cannot be trusted to line up with the vertices either.
        if (i != v.size()) malformed("weighted vertices have extra values");
    }

    // Builds one attachment from its skin entry. The key is what the skin files it under; "name"
    // may differ from it, and "path", which the kinds with an image have, falls back to the name.
    // A region entry under key "arm" with no other text fields thus gets both name and path "arm".
    // The slot is needed just for linked meshes, which look for their parent there.
    std::unique_ptr<Attachment> readAttachment(const Json::Value& map, const std::string& key, int slot) {
        if (!map.isObject()) malformed("attachment " + key + " is not an object");
        std::string name = text(map, "name", key);
        std::string type = text(map, "type", "region");
        // A missing "type" means region, so the plainest entries may leave it out.
        if (type == "region") {
            auto region = std::make_unique<RegionAttachment>(name);
            region->path = text(map, "path", name);
            region->x = number(map, "x", 0.f) * scale;
            region->y = number(map, "y", 0.f) * scale;
            region->scaleX = number(map, "scaleX", 1.f);
            region->scaleY = number(map, "scaleY", 1.f);
            region->rotation = number(map, "rotation", 0.f);
            // Missing sizes count as 32 units before scaling, so with a scale of 0.5 such a region
            // is 16 wide.
            region->width = number(map, "width", 32.f) * scale;
            region->height = number(map, "height", 32.f) * scale;
            // Without a colour string the attachment keeps the colour it was constructed with. The
            // other kinds below follow the same rule.
            if (member(map, "color").isString()) region->color = color(text(map, "color"), true);
            // Done last, once the path and the geometry have been read into the region.
            AtlasAttachmentLoader::bind(*region, atlas, file);
            return region;
        }
        if (type == "mesh") {
            auto mesh = std::make_unique<MeshAttachment>(name);
            mesh->path = text(map, "path", name);
            if (member(map, "color").isString()) mesh->color = color(text(map, "color"), true);
            // The UVs decide how many vertices the mesh has, two values for each. The vertex list,
            // the triangle indices and the hull are all checked against that count, so the UVs
            // have to be read first.
            mesh->regionUVs = floats(array(map, "uvs"), "uvs");
            if (mesh->regionUVs.size() % 2) malformed("odd uv count in " + name);
            readVertices(map, *mesh, static_cast<int>(mesh->regionUVs.size() / 2));
            std::size_t vertexCount = mesh->regionUVs.size() / 2;
            for (const Json::Value& t : array(map, "triangles")) {
                // Each index is checked against the vertex count here, so that no triangle kept in
                // the mesh points past its vertices.
                if (!t.isUInt() || t.asUInt() >= vertexCount) malformed("bad triangle index in " + name);
                mesh->triangles.push_back(static_cast<uint16_t>(t.asUInt()));
            }
            // Three indices make a triangle. A list of 7 is refused here rather than leaving one
            // stray index for whatever walks the list in threes.
            if (mesh->triangles.size() % 3) malformed("triangle list of " + name + " is not whole triangles");
            int hull = integer(map, "hull", 0);
            if (hull < 0 || static_cast<std::size_t>(hull) > vertexCount) malformed("bad hull in " + name);
            // The document counts hull vertices, the mesh counts floats: a hull of 4 is stored as
            // 8.
            mesh->hullLength = hull * 2;
            for (const Json::Value& e : array(map, "edges"))
                if (e.isUInt()) mesh->edges.push_back(static_cast<uint16_t>(e.asUInt()));
            mesh->width = number(map, "width", 0.f) * scale;
            mesh->height = number(map, "height", 0.f) * scale;
            AtlasAttachmentLoader::bind(*mesh, atlas, file);
            return mesh;
        }
        if (type == "boundingbox") {
            auto box = std::make_unique<BoundingBoxAttachment>(name);
            // There are no UVs to count here, so the number of vertices comes from the document;
            // readVertices checks it for a negative value and against the length of the list.
            readVertices(map, *box, integer(map, "vertexCount", 0));
            if (member(map, "color").isString()) box->color = color(text(map, "color"), true);
            return box;
        }
        if (type == "clipping") {
            auto clip = std::make_unique<ClippingAttachment>(name);
            std::string end = text(map, "end");
            // -1 means that the document names no end slot. A name that is given but unknown is an
            // error, not a silent -1, since that would turn a typing mistake into a clip without
            // an end.
            clip->endSlot = end.empty() ? -1 : data.findSlotIndex(end);
            if (!end.empty() && clip->endSlot < 0) malformed("clipping end slot not found: " + end);
            readVertices(map, *clip, integer(map, "vertexCount", 0));
            if (member(map, "color").isString()) clip->color = color(text(map, "color"), true);
            return clip;
        }
        if (type == "path") {
            auto path = std::make_unique<PathAttachment>(name);
            path->closed = boolean(map, "closed", false);
            path->constantSpeed = boolean(map, "constantSpeed", true);
            readVertices(map, *path, integer(map, "vertexCount", 0));
            // Lengths are optional and the list stays empty when they are absent. They are
            // distances along the path, so they scale with the vertices.
            if (!array(map, "lengths").isNull())
                for (float length : floats(map["lengths"], "lengths")) path->lengths.push_back(length * scale);
            if (member(map, "color").isString()) path->color = color(text(map, "color"), true);
            return path;
        }
        if (type == "point") {
            auto point = std::make_unique<PointAttachment>(name);
            point->x = number(map, "x", 0.f) * scale;
            point->y = number(map, "y", 0.f) * scale;
            point->rotation = number(map, "rotation", 0.f);
            if (member(map, "color").isString()) point->color = color(text(map, "color"), true);
            return point;
        }
        if (type == "linkedmesh") {
            // Takes just what the entry itself holds. Vertices, UVs and triangles are not read
            // here, and there is no atlas binding yet; both wait for resolveLinkedMeshes, since
            // the parent may belong to a skin that has not been read.
            auto mesh = std::make_unique<MeshAttachment>(name);
            mesh->path = text(map, "path", name);
            if (member(map, "color").isString()) mesh->color = color(text(map, "color"), true);
            mesh->width = number(map, "width", 0.f) * scale;
            mesh->height = number(map, "height", 0.f) * scale;
            std::string parent = text(map, "parent");
            if (parent.empty()) malformed("linked mesh " + name + " names no parent");
            // Stores the raw pointer before ownership leaves with the return. An entry that names
            // no skin looks for its parent in "default".
            links.push_back({mesh.get(), text(map, "skin", "default"), parent, slot, boolean(map, "deform", true)});
            return mesh;
        }
        malformed("unknown attachment type \"" + type + "\"");
    }

    // Adds one skin to the data. The list form of "skins" passes the whole entry as map, which may
    // also bring bones and constraints; the object form has attachments alone and passes none.
    void readSkin(const std::string& skinName, const Json::Value& slots, const Json::Value* map = nullptr) {
        if (!slots.isObject()) malformed("skin " + skinName + " is not an object");
        auto skin = std::make_unique<Skin>(skinName);
        if (map) {
            for (const Json::Value& bone : array(*map, "bones")) {
                int index = bone.isString() ? data.findBoneIndex(bone.asString()) : -1;
                if (index < 0) malformed("skin " + skinName + " names a missing bone");
                skin->bones.push_back(index);
            }
            // Constraints are looked up by name in data, so readConstraints must have run before
            // the first skin.
            readSkinConstraints(*map, *skin);
        }
        for (const std::string& slotName : slots.getMemberNames()) {
            int slot = data.findSlotIndex(slotName);
            if (slot < 0) malformed("skin " + skinName + " names a missing slot: " + slotName);
            const Json::Value& attachments = slots[slotName];
            if (!attachments.isObject()) malformed("skin entry " + slotName + " is not an object");
            for (const std::string& key : attachments.getMemberNames())
                skin->setAttachment(slot, key, readAttachment(attachments[key], key, slot));
        }
        // The default skin goes to the front wherever it stands in the document, and the others
        // follow in reading order. Because of this insertion the position of a skin may change
        // until the last one is read, so do not keep skin indices while reading.
        if (skinName == "default") data.skins.insert(data.skins.begin(), std::move(skin));
        else data.skins.push_back(std::move(skin));
    }

    /// The common part of a constraint: name, order, skin flag and its bones by name.
    void readConstraintCommon(const Json::Value& map, ConstraintData& c, const char* kind) {
        // Shared by the three constraint kinds, which add their own fields afterwards. A missing
        // name or an empty bone list is an error; a missing order counts as 0.
        if (!map.isObject()) malformed(std::string("an ") + kind + " constraint is not an object");
        c.name = text(map, "name");
        if (c.name.empty()) malformed(std::string("an ") + kind + " constraint has no name");
        c.order = integer(map, "order", 0);
        c.skinRequired = boolean(map, "skin", false);
        for (const Json::Value& bone : array(map, "bones")) {
            // An entry that is not a string takes the same path as an unknown name, through -1, so
            // both end in the one error below.
            int index = bone.isString() ? data.findBoneIndex(bone.asString()) : -1;
            if (index < 0) malformed("constraint " + c.name + " names a missing bone");
            c.bones.push_back(index);
        }
        if (c.bones.empty()) malformed("constraint " + c.name + " poses no bone");
    }

    // For IK and transform constraints, which aim at a bone. Path constraints aim at a slot and
    // look that up themselves.
    int targetBone(const Json::Value& map, const std::string& constraint) {
        int target = data.findBoneIndex(text(map, "target"));
        if (target < 0) malformed("target of constraint " + constraint + " not found: " + text(map, "target"));
        return target;
    }

    // Runs after bones and slots, whose indices it stores, and before skins and animations, which
    // refer to constraints by name.
    void readConstraints(const Json::Value& root) {
        for (const Json::Value& map : array(root, "ik")) {
            IkConstraintData c;
            readConstraintCommon(map, c, "IK");
            if (c.bones.size() > 2) malformed("IK constraint " + c.name + " poses more than two bones");
            // With two bones, the second must be a direct child of the first. If bone 5 has parent
            // 4, the list 4, 5 passes, while 5, 4 is refused, as is 3, 5 with a bone in between.
            if (c.bones.size() == 2 && data.bones[static_cast<std::size_t>(c.bones[1])].parentIndex != c.bones[0])
                malformed("second bone of IK constraint " + c.name + " is not the first one's child");
            c.target = targetBone(map, c.name);
            c.mix = number(map, "mix", 1.f);
            c.softness = number(map, "softness", 0.f) * scale;
            // Stored as a sign rather than a flag: 1 for a positive bend, -1 for a negative one.
            // The IK keys of an animation use the same encoding.
            c.bendDirection = boolean(map, "bendPositive", true) ? 1 : -1;
            c.compress = boolean(map, "compress", false);
            c.stretch = boolean(map, "stretch", false);
            c.uniform = boolean(map, "uniform", false);
            data.ikConstraints.push_back(std::move(c));
        }
        for (const Json::Value& map : array(root, "transform")) {
            TransformConstraintData c;
            readConstraintCommon(map, c, "transform");
            c.target = targetBone(map, c.name);
            c.local = boolean(map, "local", false);
            c.relative = boolean(map, "relative", false);
            c.offsetRotation = number(map, "rotation", 0.f);
            c.offsetX = number(map, "x", 0.f) * scale;
            c.offsetY = number(map, "y", 0.f) * scale;
            // These are offsets, so a missing scale is 0 here, unlike the scale of a bone or
            // region, where a missing value is 1.
            c.offsetScaleX = number(map, "scaleX", 0.f);
            c.offsetScaleY = number(map, "scaleY", 0.f);
            c.offsetShearY = number(map, "shearY", 0.f);
            c.rotateMix = number(map, "rotateMix", 1.f);
            c.translateMix = number(map, "translateMix", 1.f);
            c.scaleMix = number(map, "scaleMix", 1.f);
            c.shearMix = number(map, "shearMix", 1.f);
            data.transformConstraints.push_back(std::move(c));
        }
        for (const Json::Value& map : array(root, "path")) {
            PathConstraintData c;
            readConstraintCommon(map, c, "path");
            c.target = data.findSlotIndex(text(map, "target"));
            if (c.target < 0) malformed("target slot of path constraint " + c.name + " not found: " + text(map, "target"));
            // The default words "percent", "length" and "tangent" are recognised below but assign
            // nothing, so they rely on PathConstraintData starting out in those modes. Whoever
            // changes its initial values has to assign the modes here.
            const std::string position = text(map, "positionMode", "percent"), spacing = text(map, "spacingMode", "length"),
                              rotate = text(map, "rotateMode", "tangent");
            if (position == "fixed") c.positionMode = PositionMode::Fixed;
            else if (position != "percent") malformed("unknown position mode \"" + position + "\"");
            if (spacing == "fixed") c.spacingMode = SpacingMode::Fixed;
            else if (spacing == "percent") c.spacingMode = SpacingMode::Percent;
            else if (spacing != "length") malformed("unknown spacing mode \"" + spacing + "\"");
            if (rotate == "chain") c.rotateMode = RotateMode::Chain;
            else if (rotate == "chainScale") c.rotateMode = RotateMode::ChainScale;
            else if (rotate != "tangent") malformed("unknown rotate mode \"" + rotate + "\"");
            c.offsetRotation = number(map, "rotation", 0.f);
            // A fixed position is a distance along the path and is scaled; a percent position is a
            // fraction and is not. With a scale of 0.5, a fixed 100 becomes 50, while a percent
            // 0.25 stays 0.25. The modes must therefore be read before the two values.
            c.position = number(map, "position", 0.f) * (c.positionMode == PositionMode::Fixed ? scale : 1.f);
            // Spacing is the other way round: both length and fixed spacing are distances, and
            // percent alone is left unscaled.
            c.spacing = number(map, "spacing", 0.f) * (c.spacingMode == SpacingMode::Percent ? 1.f : scale);
            c.rotateMix = number(map, "rotateMix", 1.f);
            c.translateMix = number(map, "translateMix", 1.f);
            data.pathConstraints.push_back(std::move(c));
        }
    }

    /// The constraints a skin brings, by name.
    void readSkinConstraints(const Json::Value& map, Skin& skin) {
        // One loop for the three kinds of constraint; the caller passes the lookup that fits. The
        // key serves both as the field to read and as the word in the error message.
        auto names = [&](const char* key, std::vector<int>& out, auto find) {
            for (const Json::Value& name : array(map, key)) {
                int index = name.isString() ? find(name.asString()) : -1;
                if (index < 0) malformed("skin " + skin.getName() + " names a missing " + key + " constraint");
                out.push_back(index);
            }
        };
        names("ik", skin.ikConstraints, [&](const std::string& n) { return data.findIkConstraintIndex(n); });
        names("transform", skin.transformConstraints, [&](const std::string& n) { return data.findTransformConstraintIndex(n); });
        names("path", skin.pathConstraints, [&](const std::string& n) { return data.findPathConstraintIndex(n); });
    }

    void readConstraintTimelines(const std::string& name, const Json::Value& map,
                                 std::vector<std::unique_ptr<Timeline>>& timelines, float& duration) {
        // Appends to the timelines of the animation being read and raises its duration where a
        // constraint runs longer, so it can follow the other sections in any order. The three
        // blocks share one pattern: look up the name, skip an empty list, set the frames, check
        // their order, then store.
        const Json::Value& ik = object(map, "ik");
        for (const std::string& constraintName : ik.isNull() ? std::vector<std::string>{} : ik.getMemberNames()) {
            int index = data.findIkConstraintIndex(constraintName);
            if (index < 0) malformed("animation " + name + " keys a missing IK constraint: " + constraintName);
            const Json::Value& list = ik[constraintName];
            if (!list.isArray()) malformed("IK keys of " + constraintName + " are not a list");
            // An empty list makes no timeline, so the timelines built here have at least one
            // frame.
            if (list.empty()) continue;
            auto timeline = std::make_unique<IkConstraintTimeline>(index, list.size());
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                const Json::Value& key = list[i];
                if (!key.isObject()) malformed("an IK key is not an object");
                IkConstraintTimeline::Key k;
                k.mix = number(key, "mix", 1.f);
                k.softness = number(key, "softness", 0.f) * scale;
                k.bendDirection = boolean(key, "bendPositive", true) ? 1 : -1;
                k.compress = boolean(key, "compress", false);
                k.stretch = boolean(key, "stretch", false);
                timeline->setFrame(i, number(key, "time", 0.f), k);
                // A curve describes the way from its key to the next one, so the last key has
                // none. With three keys, curves 0 and 1 are read, and a curve written on the third
                // is ignored.
                if (i + 1 < list.size()) readCurve(key, timeline->getCurves(), i);
            }
            sortCheck(*timeline, "ik");
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        }
        const Json::Value& transform = object(map, "transform");
        for (const std::string& constraintName : transform.isNull() ? std::vector<std::string>{} : transform.getMemberNames()) {
            int index = data.findTransformConstraintIndex(constraintName);
            if (index < 0) malformed("animation " + name + " keys a missing transform constraint: " + constraintName);
            const Json::Value& list = transform[constraintName];
            if (!list.isArray()) malformed("transform keys of " + constraintName + " are not a list");
            if (list.empty()) continue;
            auto timeline = std::make_unique<TransformConstraintTimeline>(index, list.size());
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                const Json::Value& key = list[i];
                if (!key.isObject()) malformed("a transform key is not an object");
                // A mix left out of a key counts as 1. It does not fall back to the constraint's
                // setup mix or to the key before.
                timeline->setFrame(i, number(key, "time", 0.f), number(key, "rotateMix", 1.f), number(key, "translateMix", 1.f),
                                   number(key, "scaleMix", 1.f), number(key, "shearMix", 1.f));
                if (i + 1 < list.size()) readCurve(key, timeline->getCurves(), i);
            }
            sortCheck(*timeline, "transform");
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        }
        const Json::Value& paths = object(map, "path");
        for (const std::string& constraintName : paths.isNull() ? std::vector<std::string>{} : paths.getMemberNames()) {
            int index = data.findPathConstraintIndex(constraintName);
            if (index < 0) malformed("animation " + name + " keys a missing path constraint: " + constraintName);
            // Keyed values must be in the same unit as the setup value, so the constraint's own
            // modes decide whether they are scaled. This repeats the choice made in
            // readConstraints; change the two together.
            const PathConstraintData& constraint = data.pathConstraints[static_cast<std::size_t>(index)];
            const Json::Value& kinds = paths[constraintName];
            if (!kinds.isObject()) malformed("path keys of " + constraintName + " are not an object");
            for (const std::string& kind : kinds.getMemberNames()) {
                const Json::Value& list = kinds[kind];
                if (!list.isArray()) malformed("path keys of " + constraintName + " are not a list");
                if (list.empty()) continue;
                PathConstraintTimeline::Property property;
                float valueScale = 1.f;
                if (kind == "position") {
                    property = PathConstraintTimeline::Property::Position;
                    if (constraint.positionMode == PositionMode::Fixed) valueScale = scale;
                } else if (kind == "spacing") {
                    property = PathConstraintTimeline::Property::Spacing;
                    if (constraint.spacingMode != SpacingMode::Percent) valueScale = scale;
                } else if (kind == "mix") {
                    property = PathConstraintTimeline::Property::Mix;
                } else {
                    malformed("unknown path timeline \"" + kind + "\"");
                }
                auto timeline = std::make_unique<PathConstraintTimeline>(property, index, list.size());
                for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                    const Json::Value& key = list[i];
                    if (!key.isObject()) malformed("a path key is not an object");
                    const float time = number(key, "time", 0.f);
                    // A mix key carries two values, the other two kinds carry one. That one value
                    // sits in a field named like the timeline itself, so a key of "position" is
                    // read from its "position" field.
                    if (property == PathConstraintTimeline::Property::Mix)
                        timeline->setFrame(i, time, number(key, "rotateMix", 1.f), number(key, "translateMix", 1.f));
                    else
                        timeline->setFrame(i, time, number(key, kind.c_str(), 0.f) * valueScale);
                    if (i + 1 < list.size()) readCurve(key, timeline->getCurves(), i);
                }
                sortCheck(*timeline, "path");
                duration = std::max(duration, timeline->getDuration());
                timelines.push_back(std::move(timeline));
            }
        }
    }

    // Second pass over the linked meshes, run once after all skins are stored. It has to come
    // before the animations, because readDeform asks an attachment for its deform length and its
    // vertices, and a linked mesh has read none of its own.
    void resolveLinkedMeshes() {
        for (const PendingLink& link : links) {
            const Skin* skin = data.findSkin(link.skin);
            if (!skin) malformed("linked mesh " + link.mesh->getName() + " names a missing skin: " + link.skin);
            // The cast gives null both when the skin has no such attachment and when the
            // attachment is not a mesh, so one test covers both.
            const auto* parent = dynamic_cast<const MeshAttachment*>(skin->getAttachment(link.slot, link.parent));
            if (!parent) malformed("parent mesh of linked mesh " + link.mesh->getName() + " not found: " + link.parent);
            // Chains of links are refused. getParentMesh alone would miss a parent that is itself
            // linked but comes later in the list, since its own linkTo has not run yet; the search
            // through links finds that one, and the result does not depend on the order of the
            // entries.
            if (parent->getParentMesh() || std::any_of(links.begin(), links.end(), [&](const PendingLink& l) { return l.mesh == parent; }))
                malformed("parent of linked mesh " + link.mesh->getName() + " is itself a linked mesh");
            // Link first, then bind: the mesh has no UVs of its own, and this is the binding that
            // readAttachment left out.
            link.mesh->linkTo(*parent, link.inheritDeform);
            AtlasAttachmentLoader::bind(*link.mesh, atlas, file);
        }
        links.clear();
    }

    /// "deform": skin → slot → attachment → keys, each key an offset into the attachment's deform
    /// and the vertices from there (offsets from the setup pose).
    void readDeform(const std::string& name, const Json::Value& deform, std::vector<std::unique_ptr<Timeline>>& timelines,
                    float& duration) {
        // Walks three levels of names down to each key list. Every name must resolve, because a
        // timeline is tied to the one attachment that it deforms.
        if (!deform.isObject()) malformed("deform keys of " + name + " are not an object");
        for (const std::string& skinName : deform.getMemberNames()) {
            const Skin* skin = data.findSkin(skinName);
            if (!skin) malformed("deform keys of " + name + " name a missing skin: " + skinName);
            const Json::Value& slots = deform[skinName];
            if (!slots.isObject()) malformed("deform skin entry is not an object");
            for (const std::string& slotName : slots.getMemberNames()) {
                int slot = data.findSlotIndex(slotName);
                if (slot < 0) malformed("deform keys of " + name + " name a missing slot: " + slotName);
                const Json::Value& attachments = slots[slotName];
                if (!attachments.isObject()) malformed("deform slot entry is not an object");
                for (const std::string& attachmentName : attachments.getMemberNames()) {
                    // Null means either that the skin has no such attachment in this slot or that
                    // the one it has is of a kind without vertices, which cannot be deformed.
                    const auto* attachment = dynamic_cast<const VertexAttachment*>(skin->getAttachment(slot, attachmentName));
                    if (!attachment) malformed("deform keys of " + name + " name a missing attachment: " + attachmentName);
                    const Json::Value& list = attachments[attachmentName];
                    if (!list.isArray()) malformed("deform keys of " + attachmentName + " are not a list");
                    if (list.empty()) continue;
                    auto timeline = std::make_unique<DeformTimeline>(slot, *attachment, list.size());
                    const std::size_t length = attachment->getDeformLength();
                    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                        const Json::Value& key = list[i];
                        if (!key.isObject()) malformed("a deform key is not an object");
                        // Starts from zero offsets over the full length. A key without "vertices"
                        // is therefore the setup pose, and a key that covers a part leaves the
                        // rest undeformed.
                        std::vector<float> values(length, 0.f);
                        if (!member(key, "vertices").isNull()) {
                            std::vector<float> offsets = floats(key["vertices"], "vertices");
                            const int start = integer(key, "offset", 0);
                            // The start is tested against the length before it is subtracted;
                            // otherwise the unsigned difference could wrap to a huge number and
                            // let anything pass. With a length of 8, offset 2 and four values fill
                            // places 2 to 5, while offset 6 and four values fail, as only 2 places
                            // remain.
                            if (start < 0 || static_cast<std::size_t>(start) > length || offsets.size() > length - static_cast<std::size_t>(start))
                                malformed("deform key of " + attachmentName + " runs past its vertices");
                            for (std::size_t v = 0; v < offsets.size(); ++v) values[static_cast<std::size_t>(start) + v] = offsets[v] * scale;
                        }
                        // Frames of an unweighted attachment hold positions, not offsets, so the
                        // setup vertices are added: a setup x of 10 with an offset of 3 is stored
                        // as 13. Weighted ones keep the plain offsets. The vertices were scaled
                        // when read and the offsets just above, so the sum is in one unit.
                        if (!attachment->isWeighted())
                            for (std::size_t v = 0; v < length; ++v) values[v] += attachment->vertices[v];
                        timeline->setFrame(i, number(key, "time", 0.f), std::move(values));
                        if (i + 1 < list.size()) readCurve(key, timeline->getCurves(), i);
                    }
                    sortCheck(*timeline, "deform");
                    duration = std::max(duration, timeline->getDuration());
                    timelines.push_back(std::move(timeline));
                }
            }
        }
    }

    // Called once all frames are set. Equal times pass, so 0, 0.5, 0.5 is accepted and 0, 0.5, 0.3
    // is not. Keys are not sorted here, because each curve belongs to the segment between two
    // neighbours as written.
    template <class T>
    static void sortCheck(const T& timeline, const std::string& what) {
        const auto& times = timeline.getTimes();
        if (!std::is_sorted(times.begin(), times.end())) malformed("keys of " + what + " are not in time order");
    }

    // Gathers the timelines of all sections into one list, with the longest of their durations as
    // that of the animation. Everything it names must already be in data, skins and events
    // included.
    std::unique_ptr<Animation> readAnimation(const std::string& name, const Json::Value& map) {
        if (!map.isObject()) malformed("animation " + name + " is not an object");
        std::vector<std::unique_ptr<Timeline>> timelines;
        float duration = 0.f;
        // Checks the whole list up front and hands back the same reference, so the loops below can
        // read fields from a key without testing it again.
        auto keys = [&](const Json::Value& list, const std::string& what) -> const Json::Value& {
            if (!list.isArray()) malformed(what + " is not a list of keys");
            for (const Json::Value& key : list)
                if (!key.isObject()) malformed(what + " holds a key that is not an object");
            return list;
        };

        const Json::Value& slots = object(map, "slots");
        for (const std::string& slotName : slots.isNull() ? std::vector<std::string>{} : slots.getMemberNames()) {
            int slot = data.findSlotIndex(slotName);
            if (slot < 0) malformed("animation " + name + " names a missing slot: " + slotName);
            const Json::Value& slotMap = slots[slotName];
            if (!slotMap.isObject()) malformed("animation slot entry is not an object");
            for (const std::string& type : slotMap.getMemberNames()) {
                const Json::Value& list = keys(slotMap[type], name + "/" + slotName + "/" + type);
                if (list.empty()) continue;
                // Attachment keys switch from one name to another, so no curve is read for them. A
                // key without a name stores an empty one.
                if (type == "attachment") {
                    auto timeline = std::make_unique<AttachmentTimeline>(slot, list.size());
                    for (Json::ArrayIndex i = 0; i < list.size(); ++i)
                        timeline->setFrame(i, number(list[i], "time", 0.f), text(list[i], "name"));
                    // Needs the default skin, and so relies on the skins having been read before
                    // the animations.
                    timeline->resolve(data.getDefaultSkin());
                    sortCheck(*timeline, type);
                    duration = std::max(duration, timeline->getDuration());
                    timelines.push_back(std::move(timeline));
                } else if (type == "color" || type == "twoColor") {
                    // The two kinds differ in their field names: "color" for one colour, "light"
                    // and "dark" for two. The dark colour is written without alpha. A
                    // single-colour timeline is handed opaque black in its place, to fill the
                    // parameter.
                    const bool twoColor = type == "twoColor";
                    auto timeline = std::make_unique<ColorTimeline>(slot, list.size(), twoColor);
                    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                        timeline->setFrame(i, number(list[i], "time", 0.f),
                                           color(text(list[i], twoColor ? "light" : "color", "ffffffff"), true),
                                           twoColor ? color(text(list[i], "dark", "000000"), false) : engine::Color4F{0.f, 0.f, 0.f, 1.f});
                        if (i + 1 < list.size()) readCurve(list[i], timeline->getCurves(), i);
                    }
                    sortCheck(*timeline, type);
                    duration = std::max(duration, timeline->getDuration());
                    timelines.push_back(std::move(timeline));
                } else {
                    malformed("unknown slot timeline \"" + type + "\"");
                }
            }
        }

        const Json::Value& bones = object(map, "bones");
        for (const std::string& boneName : bones.isNull() ? std::vector<std::string>{} : bones.getMemberNames()) {
            int bone = data.findBoneIndex(boneName);
            if (bone < 0) malformed("animation " + name + " names a missing bone: " + boneName);
            const Json::Value& boneMap = bones[boneName];
            if (!boneMap.isObject()) malformed("animation bone entry is not an object");
            for (const std::string& type : boneMap.getMemberNames()) {
                const Json::Value& list = keys(boneMap[type], name + "/" + boneName + "/" + type);
                if (list.empty()) continue;
                BoneTimeline::Property property;
                // What a missing axis counts as. A scale key with just "x": 2 gives 2, 1, while a
                // translate key with just "x": 2 gives 2, 0 times the loader's scale. Of the four
                // kinds, translate alone holds distances, so it alone changes valueScale.
                float fallback = 0.f, valueScale = 1.f;
                if (type == "rotate") property = BoneTimeline::Property::Rotate;
                else if (type == "translate") { property = BoneTimeline::Property::Translate; valueScale = scale; }
                else if (type == "scale") { property = BoneTimeline::Property::Scale; fallback = 1.f; }
                else if (type == "shear") property = BoneTimeline::Property::Shear;
                else malformed("unknown bone timeline \"" + type + "\"");
                auto timeline = std::make_unique<BoneTimeline>(property, bone, list.size());
                for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                    const Json::Value& key = list[i];
                    float time = number(key, "time", 0.f);
                    // Rotation has a single value in "angle"; the other kinds have an x and a y.
                    if (property == BoneTimeline::Property::Rotate)
                        timeline->setFrame(i, time, number(key, "angle", 0.f));
                    else
                        timeline->setFrame(i, time, number(key, "x", fallback) * valueScale,
                                           number(key, "y", fallback) * valueScale);
                    if (i + 1 < list.size()) readCurve(key, timeline->getCurves(), i);
                }
                sortCheck(*timeline, type);
                duration = std::max(duration, timeline->getDuration());
                timelines.push_back(std::move(timeline));
            }
        }

        if (!member(map, "deform").isNull()) readDeform(name, map["deform"], timelines, duration);
        readConstraintTimelines(name, map, timelines, duration);


        // Both spellings of the key are read; when a document has both, "drawOrder" wins.
        const Json::Value& drawOrder = member(map, "drawOrder").isNull() ? member(map, "draworder") : member(map, "drawOrder");
        if (!drawOrder.isNull()) {
            const Json::Value& list = keys(drawOrder, name + "/drawOrder");
            if (!list.empty()) {
                auto timeline = std::make_unique<DrawOrderTimeline>(list.size());
                for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                    // Stays empty when the key has no "offsets" at all. A list that is present,
                    // even an empty one, goes through orderFromOffsets instead and gives a built
                    // order.
                    std::vector<int> order;
                    const Json::Value& offsets = array(list[i], "offsets");
                    if (!offsets.isNull()) {
                        std::vector<std::pair<int, int>> pairs;
                        for (const Json::Value& offset : offsets) {
                            int slot = data.findSlotIndex(text(offset, "slot"));
                            if (slot < 0) malformed("draw order names a missing slot");
                            pairs.emplace_back(slot, integer(offset, "offset", 0));
                        }
                        // The pairs say how far a slot moves; this turns them into a complete
                        // order over all slots. It yields nothing when two slots land in one place
                        // or one leaves the range, and the document is then refused.
                        auto built = DrawOrderTimeline::orderFromOffsets(static_cast<int>(data.slots.size()), pairs);
                        if (!built) malformed("draw order offsets of " + name + " collide or leave the slots");
                        order = std::move(*built);
                    }
                    timeline->setFrame(i, number(list[i], "time", 0.f), std::move(order));
                }
                sortCheck(*timeline, "drawOrder");
                duration = std::max(duration, timeline->getDuration());
                timelines.push_back(std::move(timeline));
            }
        }

        const Json::Value& events = array(map, "events");
        if (!events.isNull() && !events.empty()) {
            auto timeline = std::make_unique<EventTimeline>(events.size());
            for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
                const Json::Value& key = events[i];
                if (!key.isObject()) malformed("event key is not an object");
                // The key points at the definition owned by data.events. Those are allocated one
                // by one, so the pointer holds however the list grows, but it does tie the
                // animation to the data it came from.
                const EventData* eventData = data.findEvent(text(key, "name"));
                if (!eventData) malformed("animation " + name + " fires a missing event: " + text(key, "name"));
                Event event;
                event.data = eventData;
                event.time = number(key, "time", 0.f);
                // Each field left out of the key is taken from the event's definition, one by one:
                // a key that sets just "int" still fires with the defined float, string, volume
                // and balance.
                event.intValue = integer(key, "int", eventData->intValue);
                event.floatValue = number(key, "float", eventData->floatValue);
                event.stringValue = text(key, "string", eventData->stringValue);
                event.volume = number(key, "volume", eventData->volume);
                event.balance = number(key, "balance", eventData->balance);
                timeline->setFrame(i, std::move(event));
            }
            sortCheck(*timeline, "events");
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        }
        return std::make_unique<Animation>(name, std::move(timelines), duration);
    }

    // The order of the sections below is a chain of dependencies, not a matter of taste. Each step
    // looks up names in what the steps before it have stored, so moving one up makes valid
    // documents fail with a missing name.
    void read(const Json::Value& root) {
        if (!root.isObject()) malformed("the document is not an object");
        const Json::Value& skeleton = object(root, "skeleton");
        data.hash = text(skeleton, "hash");
        data.version = text(skeleton, "spine");
        // A hand-written document may leave the version out; one that names another is refused.
        if (!data.version.empty() && !SkeletonData::isReadableVersion(data.version))
            malformed("skeleton version \"" + data.version + "\" is not 3.8");
        data.x = number(skeleton, "x", 0.f) * scale;
        data.y = number(skeleton, "y", 0.f) * scale;
        data.width = number(skeleton, "width", 0.f) * scale;
        data.height = number(skeleton, "height", 0.f) * scale;
        // Not a length and not scaled; 30 stands in when the document gives none.
        data.fps = number(skeleton, "fps", 30.f);
        data.imagesPath = text(skeleton, "images");
        data.audioPath = text(skeleton, "audio");

        const Json::Value& bones = array(root, "bones");
        // Slots, skins and animations may be missing, but a skeleton without a bone is refused.
        if (bones.isNull() || bones.empty()) malformed("no bones");
        for (const Json::Value& map : bones) {
            if (!map.isObject()) malformed("a bone is not an object");
            BoneData bone;
            bone.name = text(map, "name");
            if (bone.name.empty()) malformed("a bone has no name");
            // Everything else refers to bones by name, so a second bone of the same name could not
            // be told from the first. Slots are held to the same rule.
            if (data.findBoneIndex(bone.name) >= 0) malformed("two bones named " + bone.name);
            // Taken before the push, so a bone's index equals its place in data.bones. Parents,
            // slots, skins, constraints and timelines all store this number.
            bone.index = static_cast<int>(data.bones.size());
            std::string parent = text(map, "parent");
            if (!parent.empty()) {
                // Searches the bones read so far, so a parent must stand before its children and
                // parentIndex is always smaller than index. Walking the list from front to back
                // thus meets every parent before its children.
                bone.parentIndex = data.findBoneIndex(parent);
                if (bone.parentIndex < 0) malformed("parent of " + bone.name + " not found before it: " + parent);
            } else if (bone.index > 0) {
                malformed("bone " + bone.name + " has no parent; only the first bone may be a root");
            }
            bone.length = number(map, "length", 0.f) * scale;
            bone.x = number(map, "x", 0.f) * scale;
            bone.y = number(map, "y", 0.f) * scale;
            bone.rotation = number(map, "rotation", 0.f);
            bone.scaleX = number(map, "scaleX", 1.f);
            bone.scaleY = number(map, "scaleY", 1.f);
            bone.shearX = number(map, "shearX", 0.f);
            bone.shearY = number(map, "shearY", 0.f);
            std::string mode = text(map, "transform", "normal");
            if (mode == "normal") bone.transformMode = TransformMode::Normal;
            else if (mode == "onlyTranslation") bone.transformMode = TransformMode::OnlyTranslation;
            else if (mode == "noRotationOrReflection") bone.transformMode = TransformMode::NoRotationOrReflection;
            else if (mode == "noScale") bone.transformMode = TransformMode::NoScale;
            else if (mode == "noScaleOrReflection") bone.transformMode = TransformMode::NoScaleOrReflection;
            else malformed("unknown transform mode \"" + mode + "\"");
            bone.skinRequired = boolean(map, "skin", false);
            data.bones.push_back(std::move(bone));
        }

        // The order of this list gives the slot indices, and its length is what the draw order
        // keys are later checked against.
        for (const Json::Value& map : array(root, "slots")) {
            if (!map.isObject()) malformed("a slot is not an object");
            SlotData slot;
            slot.name = text(map, "name");
            if (slot.name.empty()) malformed("a slot has no name");
            if (data.findSlotIndex(slot.name) >= 0) malformed("two slots named " + slot.name);
            slot.index = static_cast<int>(data.slots.size());
            slot.boneIndex = data.findBoneIndex(text(map, "bone"));
            if (slot.boneIndex < 0) malformed("bone of slot " + slot.name + " not found");
            if (member(map, "color").isString()) slot.color = color(text(map, "color"), true);
            // The flag is kept apart from the colour because black is a valid dark colour, so the
            // value alone could not say whether one was given.
            if (member(map, "dark").isString()) {
                slot.hasDarkColor = true;
                slot.darkColor = color(text(map, "dark"), false);
            }
            // Kept as a name and not checked, since no skin has been read at this point.
            slot.attachmentName = text(map, "attachment");
            std::string blend = text(map, "blend", "normal");
            if (blend == "normal") slot.blendMode = BlendMode::Normal;
            else if (blend == "additive") slot.blendMode = BlendMode::Additive;
            else if (blend == "multiply") slot.blendMode = BlendMode::Multiply;
            else if (blend == "screen") slot.blendMode = BlendMode::Screen;
            else malformed("unknown blend mode \"" + blend + "\"");
            data.slots.push_back(std::move(slot));
        }

        readConstraints(root);

        // Two layouts are read: a list of entries that carry their own names, or an object keyed
        // by skin name whose values are the attachments themselves. No skins at all is valid.
        const Json::Value& skins = member(root, "skins");
        if (skins.isArray()) {
            for (const Json::Value& skin : skins) {
                if (!skin.isObject()) malformed("a skin is not an object");
                const Json::Value& attachments = member(skin, "attachments");
                // A skin in the list may hold just bones or constraints. An empty object then
                // stands in for its attachments, so that it passes the object test in readSkin and
                // adds none.
                readSkin(text(skin, "name"), attachments.isNull() ? Json::Value(Json::objectValue) : attachments, &skin);
            }
        } else if (skins.isObject()) {
            for (const std::string& skinName : skins.getMemberNames()) readSkin(skinName, skins[skinName]);
        } else if (!skins.isNull()) {
            malformed("\"skins\" is neither a list nor an object");
        }

        // Must wait for the last skin, as a parent may be in any of them, and must be done before
        // the deform keys of the animations are read.
        resolveLinkedMeshes();

        const Json::Value& events = object(root, "events");
        for (const std::string& eventName : events.isNull() ? std::vector<std::string>{} : events.getMemberNames()) {
            const Json::Value& map = events[eventName];
            if (!map.isObject()) malformed("event " + eventName + " is not an object");
            auto event = std::make_unique<EventData>();
            event->name = eventName;
            // These become the defaults for the keys that fire the event, so an absent volume is 1
            // and an absent balance 0 in a key as well, unless the key sets its own.
            event->intValue = integer(map, "int", 0);
            event->floatValue = number(map, "float", 0.f);
            event->stringValue = text(map, "string");
            event->audioPath = text(map, "audio");
            event->volume = number(map, "volume", 1.f);
            event->balance = number(map, "balance", 0.f);
            data.events.push_back(std::move(event));
        }

        const Json::Value& animations = object(root, "animations");
        for (const std::string& name : animations.isNull() ? std::vector<std::string>{} : animations.getMemberNames())
            data.animations.push_back(readAnimation(name, animations[name]));
    }
};

} // namespace

// Shares ownership of the atlas. Each skeleton read with this loader gets a share too, so the
// atlas outlives the loader for as long as one of them is in use.
SkeletonJson::SkeletonJson(std::shared_ptr<const Atlas> atlas) : m_atlas(std::move(atlas)) {}

// Finds the file, then leaves the rest to readSkeletonData, passing the path as given so that log
// lines and the data's name show what the caller asked for, not the resolved location.
std::shared_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    auto& files = engine::FileUtils::getInstance();
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) {
        // Set and logged here because this return skips readSkeletonData, which does both for the
        // other failures.
        m_error = "file not found";
        engine::logWarning("SPINE: skeleton not found: " + path);
        return nullptr;
    }
    return readSkeletonData(files.getStringFromFile(full), path);
}

std::shared_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& json, const std::string& nameForLog) {
    // The loader can be used again, so the reason for an earlier failure must go first: the test
    // at the end takes a non-empty m_error as the sign that this read failed.
    m_error.clear();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // newCharReader hands ownership to the caller, hence the unique_ptr, which also frees it when
    // a throw leaves the block below.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    auto data = std::make_shared<SkeletonData>();
    data->name = nameForLog;
    // The data holds the atlas itself, so it stays alive as long as the skeleton data does.
    data->atlas = m_atlas;
    // Everything that can refuse the document runs inside this block, parse errors included, so
    // all failures leave by the same path: a message in m_error, one warning in the log and a null
    // result.
    try {
        if (json.empty()) malformed("empty file");
        if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors)) malformed("not JSON: " + errors);
        // The Reader lives for this one statement and starts with no pending links. The scale is
        // read at this moment, so changing it later does not affect skeletons already loaded.
        Reader{*data, m_atlas.get(), m_scale, nameForLog, {}}.read(root);
    } catch (const Malformed& e) {
        m_error = e.why;
    } catch (const std::exception& e) {
        m_error = e.what(); // jsoncpp throws on some type mismatches we did not foresee
    }
    // The one exit for failures. The caller gets null and never the half-filled data, which is
    // released on return.
    if (!m_error.empty()) {
        engine::logWarning("SPINE: " + nameForLog + ": " + m_error);
        return nullptr;
    }
    return data;
}

} // namespace spine
