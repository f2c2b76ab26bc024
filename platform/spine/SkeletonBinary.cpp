/*
 * Parses a binary skeleton export into SkeletonData in one forward pass over the bytes.
 * SkeletonBinary loads the bytes and starts a Reader, whose read method takes the sections in file
 * order: header, strings, bones, slots, constraints, skins, events, animations. Later sections
 * refer to earlier ones by index, so this order also makes those indices checkable. Errors are
 * recorded in the shared BinaryInput: loops stop once ok() is false, and readSkeletonData then
 * drops the partial result and returns null. Lengths and positions are multiplied by the scale as
 * they are read, so the finished data needs no further scaling.
 */
#include "SkeletonBinary.h"

#include "Atlas.h"
#include "AtlasAttachmentLoader.h"
#include "AttachmentTimeline.h"
#include "BinaryInput.h"
#include "BoneTimeline.h"
#include "BoundingBoxAttachment.h"
#include "ClippingAttachment.h"
#include "ColorTimeline.h"
#include "ConstraintTimelines.h"
#include "DeformTimeline.h"
#include "DrawOrderTimeline.h"
#include "EventTimeline.h"
#include "FileUtils.h"
#include "Log.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "PointAttachment.h"
#include "RegionAttachment.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace spine {

namespace {

// Type bytes of the 3.8 layout.
enum : uint8_t { kRegion = 0, kBoundingBox = 1, kMesh = 2, kLinkedMesh = 3, kPath = 4, kPoint = 5, kClipping = 6 };
// These numbers are matched against bytes in the stream, so they must not be renumbered. Slot and
// bone timelines count from 0 separately: 1 is a colour timeline on a slot but a translation on a
// bone.
enum : uint8_t { kSlotAttachment = 0, kSlotColor = 1, kSlotTwoColor = 2 };
enum : uint8_t { kBoneRotate = 0, kBoneTranslate = 1, kBoneScale = 2, kBoneShear = 3 };
// Linear has no branch of its own in readCurve: it is accepted without storing anything, and a
// byte above 2 fails the read.
enum : uint8_t { kCurveLinear = 0, kCurveStepped = 1, kCurveBezier = 2 };

// Red sits in the highest byte and alpha in the lowest. For example 0xFF8000FF gives red 255/255 =
// 1, green 128/255, about 0.5, blue 0 and alpha 1.
engine::Color4F toColor(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.f, static_cast<float>((rgba >> 16) & 0xFF) / 255.f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.f, static_cast<float>(rgba & 0xFF) / 255.f};
}

// State of one parse. It is filled by position in readSkeletonData, so adding or moving a field
// means changing that braced list too. The input and the data are references and must outlive it.
struct Reader {
    BinaryInput& in;
    SkeletonData& data;
    const Atlas* atlas;
    float scale;
    std::string file;
    // Read from the header. It decides whether extra fields are present in the stream, so each
    // place that tests it must consume exactly those fields, or the values after them are read
    // from the wrong bytes.
    bool nonessential = false;
    // Table behind readStringRef. It is filled before the bones, since slots, skins, events and
    // animations all refer to it.
    std::vector<std::string> strings;

    /// A linked mesh waits for every skin to be read before it finds its parent.
    struct PendingLink {
        // Not owned: the skin holds the mesh. Moving the unique_ptr into the skin does not move
        // the mesh itself, so the pointer stays valid until that skin entry is replaced.
        MeshAttachment* mesh;
        // No value means that the parent is looked up in the default skin.
        std::optional<std::string> skin;
        std::string parent;
        // The parent is looked up in this same slot.
        int slot;
        bool inheritDeform;
    };
    std::vector<PendingLink> links;

    // Returns false so that it can end a boolean expression, as sorted does. It does not stop the
    // caller, which has to return or test in.ok() itself.
    bool fail(const std::string& why) {
        in.fail(why);
        return false;
    }

    // Reads an index and checks it against the size of the list it points into. With a limit of 3,
    // values 0 to 2 pass and 3 fails; with a limit of 0 each value fails. After a failure the
    // result is 0, which need not exist in the list, so callers test in.ok() before using it as a
    // subscript.
    int index(std::size_t limit, const char* what) {
        int i = in.readVarint(true);
        if (in.ok() && (i < 0 || static_cast<std::size_t>(i) >= limit)) fail(std::string(what) + " index out of range");
        return in.ok() ? i : 0;
    }

    // A curve describes the way from its key to the next one, so callers skip it for the last key:
    // three keys are followed by curves for frames 0 and 1.
    void readCurve(Curves& curves, std::size_t frame) {
        uint8_t type = in.readByte();
        if (type == kCurveStepped) {
            curves.setStepped(frame);
        } else if (type == kCurveBezier) {
            // The four reads are separate declarators, which run from left to right. Written as
            // arguments of setBezier they could run in another order and swap the control values.
            float cx1 = in.readFloat(), cy1 = in.readFloat(), cx2 = in.readFloat(), cy2 = in.readFloat();
            curves.setBezier(frame, cx1, cy1, cx2, cy2);
        } else if (type != kCurveLinear) {
            fail("unknown curve type");
        }
    }

    // Reads the two vertex layouts. Unweighted vertices are plain x, y pairs and leave bones
    // empty. Weighted ones put a bone count followed by that many bone indices into bones, and x,
    // y, weight for each of them into vertices. A vertex held by bones 2 and 5 thus adds 2, 2, 5
    // to bones and six floats to vertices.
    void readVertices(VertexAttachment& attachment, std::size_t vertexCount) {
        // Counts floats, not vertices, and is the same for both layouts: 4 vertices give 8.
        attachment.worldVerticesLength = static_cast<int>(vertexCount * 2);
        if (!in.readBoolean()) {
            // A vertex takes two floats of 4 bytes. The check stands before the resize so that a
            // damaged count fails instead of asking for a huge array.
            if (vertexCount * 8 > in.remaining()) { fail("vertices run past the end"); return; }
            attachment.vertices.resize(vertexCount * 2);
            for (float& v : attachment.vertices) v = in.readFloat() * scale;
            return;
        }
        for (std::size_t v = 0; v < vertexCount && in.ok(); ++v) {
            // One influence takes at least 13 bytes: one for the bone index and 3 × 4 for x, y and
            // weight.
            std::size_t bones = in.readCount(13, "vertex bone");
            attachment.bones.push_back(static_cast<int>(bones));
            for (std::size_t b = 0; b < bones && in.ok(); ++b) {
                attachment.bones.push_back(index(data.bones.size(), "vertex bone"));
                attachment.vertices.push_back(in.readFloat() * scale);
                attachment.vertices.push_back(in.readFloat() * scale);
                // The weight is a share, not a length, so it is not scaled.
                attachment.vertices.push_back(in.readFloat());
            }
        }
    }

    // Reads one attachment of any type. A missing name falls back to the placeholder and a missing
    // path to the name, so a region stored under "head" with neither uses "head" for both. After a
    // failure the result may be null or half filled, so the caller must test in.ok() before
    // keeping it.
    std::unique_ptr<Attachment> readAttachment(const std::string& placeholder, int slot) {
        std::string name = in.readStringRef(strings).value_or(placeholder);
        uint8_t type = in.readByte();
        if (!in.ok()) return nullptr;
        switch (type) {
        case kRegion: {
            auto region = std::make_unique<RegionAttachment>(name);
            region->path = in.readStringRef(strings).value_or(name);
            region->rotation = in.readFloat();
            region->x = in.readFloat() * scale;
            region->y = in.readFloat() * scale;
            region->scaleX = in.readFloat();
            region->scaleY = in.readFloat();
            region->width = in.readFloat() * scale;
            region->height = in.readFloat() * scale;
            region->color = toColor(in.readColor());
            // Binding waits until the fields are complete, and is skipped after a failed read,
            // whose path and sizes mean nothing.
            if (in.ok()) AtlasAttachmentLoader::bind(*region, atlas, file);
            return region;
        }
        case kBoundingBox: {
            auto box = std::make_unique<BoundingBoxAttachment>(name);
            readVertices(*box, in.readCount(8, "vertex"));
            if (nonessential) box->color = toColor(in.readColor());
            return box;
        }
        // The vertex count comes once, before the texture coordinates, and serves the triangle
        // check, the vertices and the hull check as well.
        case kMesh: {
            auto mesh = std::make_unique<MeshAttachment>(name);
            mesh->path = in.readStringRef(strings).value_or(name);
            mesh->color = toColor(in.readColor());
            std::size_t vertexCount = in.readCount(8, "mesh vertex");
            mesh->regionUVs.resize(vertexCount * 2);
            for (float& uv : mesh->regionUVs) uv = in.readFloat();
            std::size_t triangleIndices = in.readCount(2, "triangle index");
            // Three indices make a triangle: 6 are two triangles, 7 fail.
            if (triangleIndices % 3) fail("triangle list is not whole triangles");
            // On failure the list is left empty, so the loop below does not run.
            mesh->triangles.resize(in.ok() ? triangleIndices : 0);
            for (uint16_t& t : mesh->triangles) {
                t = static_cast<uint16_t>(in.readShort());
                // Each index must name one of this mesh's vertices, so code that follows the
                // triangles stays inside the vertex arrays. With 4 vertices the highest valid
                // index is 3.
                if (t >= vertexCount) fail("triangle index out of range");
            }
            readVertices(*mesh, vertexCount);
            // The hull is a plain number with no entries behind it, hence the 0; its real limit is
            // the vertex count tested next.
            std::size_t hull = in.readCount(0, "hull");
            if (hull > vertexCount) fail("hull longer than the mesh");
            // Stored as a count of floats like worldVerticesLength, so a hull of 4 vertices
            // becomes 8.
            mesh->hullLength = static_cast<int>(hull * 2);
            if (nonessential) {
                mesh->edges.resize(in.readCount(2, "edge"));
                for (uint16_t& e : mesh->edges) e = static_cast<uint16_t>(in.readShort());
                mesh->width = in.readFloat() * scale;
                mesh->height = in.readFloat() * scale;
            }
            if (in.ok()) AtlasAttachmentLoader::bind(*mesh, atlas, file);
            return mesh;
        }
        case kPath: {
            auto path = std::make_unique<PathAttachment>(name);
            path->closed = in.readBoolean();
            path->constantSpeed = in.readBoolean();
            std::size_t vertexCount = in.readCount(8, "path vertex");
            readVertices(*path, vertexCount);
            // The stream holds one length for every three vertices: 12 vertices are followed by 4
            // lengths. They are distances along the path and are therefore scaled like the
            // vertices.
            path->lengths.resize(in.ok() ? vertexCount / 3 : 0);
            for (float& length : path->lengths) length = in.readFloat() * scale;
            if (nonessential) path->color = toColor(in.readColor());
            return path;
        }
        case kPoint: {
            auto point = std::make_unique<PointAttachment>(name);
            point->rotation = in.readFloat();
            point->x = in.readFloat() * scale;
            point->y = in.readFloat() * scale;
            if (nonessential) point->color = toColor(in.readColor());
            return point;
        }
        case kClipping: {
            auto clip = std::make_unique<ClippingAttachment>(name);
            // The limit is the full slot list, which has been read before any skin.
            clip->endSlot = index(data.slots.size(), "clipping end slot");
            readVertices(*clip, in.readCount(8, "clipping vertex"));
            if (nonessential) clip->color = toColor(in.readColor());
            return clip;
        }
        // The stream gives a linked mesh no vertices, triangles or texture coordinates. It goes
        // into its skin unfinished, and resolveLinkedMeshes completes it from its parent and binds
        // it to the atlas.
        case kLinkedMesh: {
            auto mesh = std::make_unique<MeshAttachment>(name);
            mesh->path = in.readStringRef(strings).value_or(name);
            mesh->color = toColor(in.readColor());
            std::optional<std::string> skin = in.readStringRef(strings);
            std::optional<std::string> parent = in.readStringRef(strings);
            const bool inheritDeform = in.readBoolean();
            if (nonessential) {
                mesh->width = in.readFloat() * scale;
                mesh->height = in.readFloat() * scale;
            }
            // The skin may be left out but the parent may not; the next line reads its value only
            // while the input is still good.
            if (!parent) fail("linked mesh " + name + " names no parent");
            if (in.ok()) links.push_back({mesh.get(), std::move(skin), *parent, slot, inheritDeform});
            return mesh;
        }
        default:
            fail("unknown attachment type " + std::to_string(type));
            return nullptr;
        }
    }

    // Reads the default skin or a named one. The default skin has neither a name nor bone and
    // constraint lists in the stream, so it begins directly with its slot count. A count of 0
    // there means that there is no default skin and none is added, whereas a named skin without
    // slots is still kept.
    void readSkin(bool isDefault) {
        std::string name = "default";
        std::vector<int> skinBones, ikIndices, transformIndices, pathIndices;
        std::size_t slotCount;
        if (isDefault) {
            slotCount = in.readCount(2, "skin slot");
            if (slotCount == 0) return;
        } else {
            name = in.readStringRef(strings).value_or("");
            std::size_t bones = in.readCount(1, "skin bone");
            for (std::size_t i = 0; i < bones && in.ok(); ++i) skinBones.push_back(index(data.bones.size(), "skin bone"));
            // The three lists have the same shape and follow one another in exactly this order.
            // Their limits are the sizes of the constraint lists, so readConstraints must have run
            // before.
            for (auto [list, count, what] : {std::tuple{&ikIndices, data.ikConstraints.size(), "skin IK constraint"},
                                             std::tuple{&transformIndices, data.transformConstraints.size(), "skin transform constraint"},
                                             std::tuple{&pathIndices, data.pathConstraints.size(), "skin path constraint"}}) {
                std::size_t n = in.readCount(1, what);
                for (std::size_t i = 0; i < n && in.ok(); ++i) list->push_back(index(count, what));
            }
            slotCount = in.readCount(2, "skin slot");
        }
        auto skin = std::make_unique<Skin>(name);
        skin->bones = std::move(skinBones);
        skin->ikConstraints = std::move(ikIndices);
        skin->transformConstraints = std::move(transformIndices);
        skin->pathConstraints = std::move(pathIndices);
        for (std::size_t s = 0; s < slotCount && in.ok(); ++s) {
            int slot = index(data.slots.size(), "skin slot");
            std::size_t attachments = in.readCount(2, "attachment");
            for (std::size_t a = 0; a < attachments && in.ok(); ++a) {
                // The key is the name the skin files the attachment under, which can differ from
                // the attachment's own name.
                std::string key = in.readStringRef(strings).value_or("");
                auto attachment = readAttachment(key, slot);
                // Leaves before the skin is touched, because a failed read can return null or an
                // incomplete attachment.
                if (!in.ok()) break;
                if (const Attachment* replaced = skin->getAttachment(slot, key)) {
                    // The later entry wins, as it always has; a linked mesh it replaces is gone, so
                    // it no longer waits for its parent.
                    std::erase_if(links, [replaced](const PendingLink& link) { return link.mesh == replaced; });
                    engine::logWarning("SPINE: " + file + ": skin " + name + " holds attachment " + key + " of slot " +
                                       data.slots[static_cast<std::size_t>(slot)].name + " twice; the later one is kept");
                }
                // Comes after the clean-up of links, since the replaced mesh can be compared by
                // address only while it still exists.
                skin->setAttachment(slot, key, std::move(attachment));
            }
        }
        // The position in data.skins is what deform keys use as skin index, so the order of
        // reading must be kept.
        if (in.ok()) data.skins.push_back(std::move(skin));
    }

    /// Name, order, skin flag and bones: the part every constraint kind starts with.
    void readConstraintCommon(ConstraintData& c) {
        c.name = in.readString().value_or("");
        c.order = in.readVarint(true);
        c.skinRequired = in.readBoolean();
        std::size_t bones = in.readCount(1, "constraint bone");
        if (in.ok() && bones == 0) fail("constraint " + c.name + " poses no bone");
        for (std::size_t i = 0; i < bones && in.ok(); ++i) c.bones.push_back(index(data.bones.size(), "constraint bone"));
    }

    // Targets differ by kind: IK and transform constraints point at a bone, path constraints at a
    // slot. Bones and slots must therefore be complete. A constraint joins its list only after a
    // good read, and its position there is the index that skins and timelines use.
    void readConstraints() {
        std::size_t ik = in.readCount(15, "IK constraint");
        for (std::size_t i = 0; i < ik && in.ok(); ++i) {
            IkConstraintData c;
            readConstraintCommon(c);
            c.target = index(data.bones.size(), "IK target");
            c.mix = in.readFloat();
            // Softness is a length and follows the scale; the mix is a share and does not.
            c.softness = in.readFloat() * scale;
            // The byte is taken as signed and reduced to a direction: 0xFF is -1 and gives -1,
            // while 0 and 1 both give 1.
            c.bendDirection = static_cast<int8_t>(in.readByte()) < 0 ? -1 : 1;
            c.compress = in.readBoolean();
            c.stretch = in.readBoolean();
            c.uniform = in.readBoolean();
            if (in.ok() && c.bones.size() > 2) fail("IK constraint " + c.name + " poses more than two bones");
            // With two bones the second must be a direct child of the first; a grandchild fails as
            // well. The size is tested first because bones[1] exists only then.
            if (in.ok() && c.bones.size() == 2 && data.bones[static_cast<std::size_t>(c.bones[1])].parentIndex != c.bones[0])
                fail("second bone of IK constraint " + c.name + " is not the first one's child");
            if (in.ok()) data.ikConstraints.push_back(std::move(c));
        }
        std::size_t transforms = in.readCount(47, "transform constraint");
        for (std::size_t i = 0; i < transforms && in.ok(); ++i) {
            TransformConstraintData c;
            readConstraintCommon(c);
            c.target = index(data.bones.size(), "transform target");
            c.local = in.readBoolean();
            c.relative = in.readBoolean();
            c.offsetRotation = in.readFloat();
            // Of the offsets, x and y alone are lengths; rotation, scale and shear are kept as
            // read.
            c.offsetX = in.readFloat() * scale;
            c.offsetY = in.readFloat() * scale;
            c.offsetScaleX = in.readFloat();
            c.offsetScaleY = in.readFloat();
            c.offsetShearY = in.readFloat();
            c.rotateMix = in.readFloat();
            c.translateMix = in.readFloat();
            c.scaleMix = in.readFloat();
            c.shearMix = in.readFloat();
            if (in.ok()) data.transformConstraints.push_back(std::move(c));
        }
        std::size_t paths = in.readCount(28, "path constraint");
        for (std::size_t i = 0; i < paths && in.ok(); ++i) {
            PathConstraintData c;
            readConstraintCommon(c);
            c.target = index(data.slots.size(), "path target slot");
            const int position = in.readVarint(true), spacing = in.readVarint(true), rotate = in.readVarint(true);
            // The modes are checked as plain integers before the casts, so the enums do not take
            // on an unlisted value.
            if (in.ok() && (position < 0 || position > 1 || spacing < 0 || spacing > 2 || rotate < 0 || rotate > 2)) {
                fail("unknown mode of path constraint " + c.name);
                return;
            }
            c.positionMode = static_cast<PositionMode>(position);
            c.spacingMode = static_cast<SpacingMode>(spacing);
            c.rotateMode = static_cast<RotateMode>(rotate);
            c.offsetRotation = in.readFloat();
            // A fixed position is a distance and is scaled; otherwise the value is kept as read.
            // At scale 0.5 a fixed 100 becomes 50.
            c.position = in.readFloat() * (c.positionMode == PositionMode::Fixed ? scale : 1.f);
            // The test runs the other way round here: percent spacing is kept as read and the
            // other modes are scaled.
            c.spacing = in.readFloat() * (c.spacingMode == SpacingMode::Percent ? 1.f : scale);
            c.rotateMix = in.readFloat();
            c.translateMix = in.readFloat();
            if (in.ok()) data.pathConstraints.push_back(std::move(c));
        }
    }

    // Reads the IK, transform and path timelines in stream order. A timeline is handed to keep
    // only when it was read whole and its keys are in time order, so the animation's duration is
    // not affected by a broken one.
    void readConstraintTimelines(const std::function<void(std::unique_ptr<Timeline>)>& keep) {
        std::size_t ik = in.readCount(2, "IK timeline");
        for (std::size_t i = 0; i < ik && in.ok(); ++i) {
            int constraint = index(data.ikConstraints.size(), "IK timeline constraint");
            std::size_t frames = in.readCount(11, "IK key");
            if (!in.ok()) return;
            auto timeline = std::make_unique<IkConstraintTimeline>(constraint, frames);
            for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                float time = in.readFloat();
                IkConstraintTimeline::Key key;
                key.mix = in.readFloat();
                key.softness = in.readFloat() * scale;
                key.bendDirection = static_cast<int8_t>(in.readByte()) < 0 ? -1 : 1;
                key.compress = in.readBoolean();
                key.stretch = in.readBoolean();
                timeline->setFrame(f, time, key);
                // No curve is stored after the last key. Reading one there would eat the first
                // bytes of whatever follows.
                if (f + 1 < frames) readCurve(timeline->getCurves(), f);
            }
            if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
        }
        std::size_t transforms = in.readCount(2, "transform timeline");
        for (std::size_t i = 0; i < transforms && in.ok(); ++i) {
            int constraint = index(data.transformConstraints.size(), "transform timeline constraint");
            std::size_t frames = in.readCount(20, "transform key");
            if (!in.ok()) return;
            auto timeline = std::make_unique<TransformConstraintTimeline>(constraint, frames);
            for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                float time = in.readFloat();
                float rotate = in.readFloat(), translate = in.readFloat(), scaleMix = in.readFloat(), shear = in.readFloat();
                timeline->setFrame(f, time, rotate, translate, scaleMix, shear);
                if (f + 1 < frames) readCurve(timeline->getCurves(), f);
            }
            if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
        }
        std::size_t paths = in.readCount(2, "path timeline");
        for (std::size_t i = 0; i < paths && in.ok(); ++i) {
            int constraint = index(data.pathConstraints.size(), "path timeline constraint");
            // Must come before the subscript below: after a failure the index is 0, and the list
            // may be empty.
            if (!in.ok()) return;
            const PathConstraintData& c = data.pathConstraints[static_cast<std::size_t>(constraint)];
            // One path constraint can have several timelines, one for each animated property, so
            // there is a further loop inside the constraint.
            std::size_t kinds = in.readCount(2, "path timeline kind");
            for (std::size_t k = 0; k < kinds && in.ok(); ++k) {
                const uint8_t kind = in.readByte();
                std::size_t frames = in.readCount(8, "path key");
                if (!in.ok()) return;
                if (kind > 2) {
                    fail("unknown path timeline type");
                    return;
                }
                const auto property = static_cast<PathConstraintTimeline::Property>(kind);
                // Uses the same rule as the constraint's own position and spacing in
                // readConstraints, so keyed values and setup values are in the same unit. Change
                // both places together.
                float valueScale = 1.f;
                if (property == PathConstraintTimeline::Property::Position && c.positionMode == PositionMode::Fixed) valueScale = scale;
                if (property == PathConstraintTimeline::Property::Spacing && c.spacingMode != SpacingMode::Percent) valueScale = scale;
                auto timeline = std::make_unique<PathConstraintTimeline>(property, constraint, frames);
                for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                    float time = in.readFloat();
                    float v1 = in.readFloat() * valueScale;
                    // A mix key holds two values, the other kinds one. For those no bytes may be
                    // consumed here, so the second value is a plain 0.
                    float v2 = property == PathConstraintTimeline::Property::Mix ? in.readFloat() : 0.f;
                    timeline->setFrame(f, time, v1, v2);
                    if (f + 1 < frames) readCurve(timeline->getCurves(), f);
                }
                if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
            }
        }
    }

    // Runs once after all skins, as a parent may stand in a skin that is read later than the mesh
    // linked to it.
    void resolveLinkedMeshes() {
        for (const PendingLink& link : links) {
            const Skin* skin = link.skin ? data.findSkin(*link.skin) : data.getDefaultSkin();
            // Ends up null when the skin is missing, when the slot has no such attachment or when
            // the attachment is not a mesh; all three are reported as a missing parent.
            const auto* parent = skin ? dynamic_cast<const MeshAttachment*>(skin->getAttachment(link.slot, link.parent)) : nullptr;
            if (!parent) {
                fail("parent mesh of linked mesh " + link.mesh->getName() + " not found: " + link.parent);
                return;
            }
            // A parent must have its own geometry, so chains are refused. Both tests are needed:
            // if A links to B and B to C, and A comes first, B has no parent mesh yet and only the
            // list of pending links gives it away.
            if (parent->getParentMesh() || std::any_of(links.begin(), links.end(), [&](const PendingLink& l) { return l.mesh == parent; })) {
                fail("parent of linked mesh " + link.mesh->getName() + " is itself a linked mesh");
                return;
            }
            // Linking precedes binding because the mesh has no texture coordinates of its own
            // until it is tied to its parent.
            link.mesh->linkTo(*parent, link.inheritDeform);
            AtlasAttachmentLoader::bind(*link.mesh, atlas, file);
        }
        links.clear();
    }

    /// Deform keys: skin → slot → attachment → keys, each a run of vertex offsets from the setup pose.
    void readDeform(const std::function<void(std::unique_ptr<Timeline>)>& keep) {
        std::size_t skins = in.readCount(1, "deform skin");
        for (std::size_t s = 0; s < skins && in.ok(); ++s) {
            int skinIndex = index(data.skins.size(), "deform skin");
            std::size_t slots = in.readCount(2, "deform slot");
            for (std::size_t i = 0; i < slots && in.ok(); ++i) {
                int slot = index(data.slots.size(), "deform slot");
                std::size_t attachments = in.readCount(2, "deform attachment");
                for (std::size_t a = 0; a < attachments && in.ok(); ++a) {
                    std::string attachmentName = in.readStringRef(strings).value_or("");
                    std::size_t frames = in.readCount(5, "deform key");
                    if (!in.ok()) return;
                    // The cast accepts any attachment with vertices, and gives null both for a
                    // missing attachment and for one without vertices, such as a region.
                    const auto* attachment = dynamic_cast<const VertexAttachment*>(
                        data.skins[static_cast<std::size_t>(skinIndex)]->getAttachment(slot, attachmentName));
                    if (!attachment) {
                        fail("deform keys name a missing attachment: " + attachmentName);
                        return;
                    }
                    // Fixed by the attachment, so the frames of one timeline all have the same
                    // number of values, however few the stream stores for them.
                    const std::size_t length = attachment->getDeformLength();
                    auto timeline = std::make_unique<DeformTimeline>(slot, *attachment, frames);
                    for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                        float time = in.readFloat();
                        // Starts from zeros because a key stores only the run that differs. With a
                        // length of 8, a start of 2 and a count of 3, values 2 to 4 are read and
                        // the rest stay 0.
                        std::vector<float> values(length, 0.f);
                        std::size_t count = in.readCount(4, "deform value");
                        // A key without values has no start index in the stream either, and stands
                        // for the undeformed shape.
                        if (count > 0) {
                            std::size_t start = in.readCount(0, "deform start");
                            // Compares with the room left instead of adding start and count, which
                            // could overflow. With a length of 8 and a start of 6, two values fit
                            // and a count of 3 fails. The first test keeps the subtraction from
                            // going below zero.
                            if (in.ok() && (start > length || count > length - start)) {
                                fail("deform key of " + attachmentName + " runs past its vertices");
                                return;
                            }
                            for (std::size_t v = 0; v < count && in.ok(); ++v) values[start + v] = in.readFloat() * scale;
                        }
                        // For unweighted vertices the frame holds final positions, setup plus
                        // offset; weighted ones keep the bare offsets. The setup vertices were
                        // scaled in readVertices and the offsets just above, so the sum is in one
                        // unit.
                        if (!attachment->isWeighted())
                            for (std::size_t v = 0; v < length; ++v) values[v] += attachment->vertices[v];
                        timeline->setFrame(f, time, std::move(values));
                        if (f + 1 < frames) readCurve(timeline->getCurves(), f);
                    }
                    if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
                }
            }
        }
    }

    // Keys with equal times pass, so 0, 0.5, 0.5, 1 is accepted while 0, 1, 0.5 fails the whole
    // read.
    template <class T>
    bool sorted(const T& timeline) {
        const auto& times = timeline.getTimes();
        return std::is_sorted(times.begin(), times.end()) || fail("keys are not in time order");
    }

    // Reads one animation, with its groups in fixed order: slots, bones, constraints, deforms,
    // draw order, events. It returns an object even after a failure, so the caller tests in.ok()
    // before storing it.
    std::unique_ptr<Animation> readAnimation() {
        std::string name = in.readString().value_or("");
        std::vector<std::unique_ptr<Timeline>> timelines;
        float duration = 0.f;
        // The stream carries no duration; it is the longest among the timelines kept, and 0 for an
        // animation without any.
        auto keep = [&](std::unique_ptr<Timeline> timeline) {
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        };

        std::size_t slots = in.readCount(2, "animated slot");
        for (std::size_t i = 0; i < slots && in.ok(); ++i) {
            int slot = index(data.slots.size(), "animated slot");
            std::size_t count = in.readCount(2, "slot timeline");
            for (std::size_t t = 0; t < count && in.ok(); ++t) {
                uint8_t type = in.readByte();
                std::size_t frames = in.readCount(5, "key");
                if (!in.ok()) break;
                if (type == kSlotAttachment) {
                    auto timeline = std::make_unique<AttachmentTimeline>(slot, frames);
                    for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                        float time = in.readFloat();
                        timeline->setFrame(f, time, in.readStringRef(strings).value_or(""));
                    }
                    // The skins are complete before the first animation is read, so the default
                    // skin can already be looked up here.
                    timeline->resolve(data.getDefaultSkin());
                    if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
                } else if (type == kSlotColor || type == kSlotTwoColor) {
                    const bool twoColor = type == kSlotTwoColor;
                    auto timeline = std::make_unique<ColorTimeline>(slot, frames, twoColor);
                    for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                        float time = in.readFloat();
                        engine::Color4F light = toColor(in.readColor());
                        // Placeholder for timelines with a light colour only, which have no dark
                        // bytes in the stream.
                        engine::Color4F dark{0.f, 0.f, 0.f, 1.f};
                        // The dark colour is stored without alpha, as red, green and blue in the
                        // lower three bytes. Shifting by 8 and filling in 0xFF makes it an opaque
                        // colour in the order toColor expects: 0x00102030 becomes 0x102030FF.
                        if (twoColor) dark = toColor((static_cast<uint32_t>(in.readInt()) << 8) | 0xFFu);
                        timeline->setFrame(f, time, light, dark);
                        if (f + 1 < frames) readCurve(timeline->getCurves(), f);
                    }
                    if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
                } else {
                    fail("unknown slot timeline type");
                }
            }
        }

        std::size_t bones = in.readCount(2, "animated bone");
        for (std::size_t i = 0; i < bones && in.ok(); ++i) {
            int bone = index(data.bones.size(), "animated bone");
            std::size_t count = in.readCount(2, "bone timeline");
            for (std::size_t t = 0; t < count && in.ok(); ++t) {
                uint8_t type = in.readByte();
                std::size_t frames = in.readCount(8, "key");
                if (!in.ok()) break;
                BoneTimeline::Property property;
                switch (type) {
                case kBoneRotate: property = BoneTimeline::Property::Rotate; break;
                case kBoneTranslate: property = BoneTimeline::Property::Translate; break;
                case kBoneScale: property = BoneTimeline::Property::Scale; break;
                case kBoneShear: property = BoneTimeline::Property::Shear; break;
                // The continue belongs to the surrounding for loop, whose condition then sees the
                // failure and ends it. It also keeps property from being used without a value.
                default: fail("unknown bone timeline type"); continue;
                }
                // Translation is the one bone property measured as a length.
                float valueScale = property == BoneTimeline::Property::Translate ? scale : 1.f;
                auto timeline = std::make_unique<BoneTimeline>(property, bone, frames);
                for (std::size_t f = 0; f < frames && in.ok(); ++f) {
                    float time = in.readFloat();
                    // A rotation key has one value, the other kinds have x and y. Reading two for
                    // a rotation would put the rest of the stream out of step.
                    if (property == BoneTimeline::Property::Rotate) {
                        timeline->setFrame(f, time, in.readFloat());
                    } else {
                        // x is read in a statement of its own because the order in which call
                        // arguments are evaluated is not fixed.
                        float x = in.readFloat() * valueScale;
                        timeline->setFrame(f, time, x, in.readFloat() * valueScale);
                    }
                    if (f + 1 < frames) readCurve(timeline->getCurves(), f);
                }
                if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
            }
        }

        readConstraintTimelines(keep);
        if (in.ok()) readDeform(keep);

        std::size_t drawOrders = in.readCount(5, "draw order key");
        if (drawOrders > 0 && in.ok()) {
            auto timeline = std::make_unique<DrawOrderTimeline>(drawOrders);
            for (std::size_t f = 0; f < drawOrders && in.ok(); ++f) {
                float time = in.readFloat();
                std::size_t offsets = in.readCount(2, "draw order offset");
                std::vector<int> order;
                // A key without offsets passes an empty list on, not a written-out slot order.
                if (offsets > 0) {
                    std::vector<std::pair<int, int>> pairs;
                    for (std::size_t o = 0; o < offsets && in.ok(); ++o) {
                        // The slot is read before the pair is built, so its bytes are taken ahead
                        // of the offset's.
                        int slot = index(data.slots.size(), "draw order slot");
                        pairs.emplace_back(slot, in.readVarint(true));
                    }
                    // Rebuilds a full order from the slots that moved. It gives no value when two
                    // slots claim the same place or one would land outside the list, and that
                    // fails the read.
                    auto built = DrawOrderTimeline::orderFromOffsets(static_cast<int>(data.slots.size()), pairs);
                    if (!built) fail("draw order offsets collide or leave the slots");
                    else order = std::move(*built);
                }
                timeline->setFrame(f, time, std::move(order));
            }
            if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
        }

        std::size_t events = in.readCount(6, "event key");
        if (events > 0 && in.ok()) {
            auto timeline = std::make_unique<EventTimeline>(events);
            for (std::size_t f = 0; f < events && in.ok(); ++f) {
                Event event;
                event.time = in.readFloat();
                int eventIndex = index(data.events.size(), "event");
                if (!in.ok()) break;
                const EventData& eventData = *data.events[static_cast<std::size_t>(eventIndex)];
                // The pointer refers to data held by data.events through unique_ptr, so the event
                // depends on the skeleton data staying alive.
                event.data = &eventData;
                event.intValue = in.readVarint(false);
                event.floatValue = in.readFloat();
                // A flag says whether the key has its own string; without it the event's default
                // text is used.
                event.stringValue = in.readBoolean() ? in.readString().value_or("") : eventData.stringValue;
                event.volume = eventData.volume;
                event.balance = eventData.balance;
                // Volume and balance are in the stream only for events with an audio path. The
                // test must match the one in read, or the bytes after it are misread.
                if (!eventData.audioPath.empty()) {
                    event.volume = in.readFloat();
                    event.balance = in.readFloat();
                }
                timeline->setFrame(f, std::move(event));
            }
            if (in.ok() && sorted(*timeline)) keep(std::move(timeline));
        }
        return std::make_unique<Animation>(std::move(name), std::move(timelines), duration);
    }

    // Walks through the whole stream. The order of the sections is given by the format and may not
    // be changed; each checks its indices against lists that earlier ones have filled.
    void read() {
        data.hash = in.readString().value_or("");
        data.version = in.readString().value_or("");
        if (!in.ok()) return;
        // Tested before anything else is interpreted, since the layout of the remaining bytes
        // depends on the version.
        if (!SkeletonData::isReadableVersion(data.version)) {
            fail("skeleton version \"" + data.version + "\" is not 3.8");
            return;
        }
        data.x = in.readFloat() * scale;
        data.y = in.readFloat() * scale;
        data.width = in.readFloat() * scale;
        data.height = in.readFloat() * scale;
        nonessential = in.readBoolean();
        if (nonessential) {
            data.fps = in.readFloat();
            data.imagesPath = in.readString().value_or("");
            data.audioPath = in.readString().value_or("");
        }

        std::size_t stringCount = in.readCount(1, "string");
        // A missing string is stored as empty instead of being skipped, so the positions of the
        // later ones stay right.
        for (std::size_t i = 0; i < stringCount && in.ok(); ++i) strings.push_back(in.readString().value_or(""));

        std::size_t bones = in.readCount(35, "bone");
        if (in.ok() && bones == 0) fail("no bones");
        for (std::size_t i = 0; i < bones && in.ok(); ++i) {
            BoneData bone;
            bone.name = in.readString().value_or("");
            bone.index = static_cast<int>(i);
            // The limit is the bone's own position, so a parent must come earlier: bone 3 may name
            // 0, 1 or 2. That gives the parent-first order which Skeleton's single forward pass
            // relies on. Bone 0 is the one root, and the stream holds no parent index for it.
            bone.parentIndex = i == 0 ? -1 : index(i, "parent bone");
            bone.rotation = in.readFloat();
            bone.x = in.readFloat() * scale;
            bone.y = in.readFloat() * scale;
            bone.scaleX = in.readFloat();
            bone.scaleY = in.readFloat();
            bone.shearX = in.readFloat();
            bone.shearY = in.readFloat();
            bone.length = in.readFloat() * scale;
            int mode = in.readVarint(true);
            // The cast below still runs after a failure, but the bone it lands in is thrown away
            // with the rest of the data.
            if (mode < 0 || mode > 4) fail("unknown transform mode");
            bone.transformMode = static_cast<TransformMode>(mode);
            bone.skinRequired = in.readBoolean();
            // The value is not used, yet it has to be read to move on to the next bone.
            if (nonessential) (void)in.readInt(); // editor colour
            data.bones.push_back(std::move(bone));
        }

        std::size_t slots = in.readCount(12, "slot");
        for (std::size_t i = 0; i < slots && in.ok(); ++i) {
            SlotData slot;
            slot.name = in.readString().value_or("");
            slot.index = static_cast<int>(i);
            slot.boneIndex = index(data.bones.size(), "slot bone");
            slot.color = toColor(in.readColor());
            uint32_t dark = in.readColor();
            // All bits set means that there is no dark colour. A real one has an empty top byte,
            // so white is 0x00FFFFFF and cannot be confused with it. The shift is the same as for
            // two-colour keys.
            if (dark != 0xFFFFFFFFu) {
                slot.hasDarkColor = true;
                slot.darkColor = toColor((dark << 8) | 0xFFu);
            }
            slot.attachmentName = in.readStringRef(strings).value_or("");
            int blend = in.readVarint(true);
            if (blend < 0 || blend > 3) fail("unknown blend mode");
            slot.blendMode = static_cast<BlendMode>(blend);
            data.slots.push_back(std::move(slot));
        }

        // Needs the bones and slots above, and must come before the skins, which list constraints
        // by index.
        readConstraints();

        readSkin(true);
        std::size_t skins = in.readCount(4, "skin");
        for (std::size_t i = 0; i < skins && in.ok(); ++i) readSkin(false);
        // Must come before the animations, because deform keys ask attachments for their vertex
        // length, and a linked mesh has none of its own until it is tied to its parent.
        if (in.ok()) resolveLinkedMeshes();

        std::size_t events = in.readCount(8, "event");
        for (std::size_t i = 0; i < events && in.ok(); ++i) {
            auto event = std::make_unique<EventData>();
            event->name = in.readStringRef(strings).value_or("");
            event->intValue = in.readVarint(false);
            event->floatValue = in.readFloat();
            event->stringValue = in.readString().value_or("");
            event->audioPath = in.readString().value_or("");
            if (!event->audioPath.empty()) {
                event->volume = in.readFloat();
                event->balance = in.readFloat();
            }
            // Held by pointer, so the addresses that animation events keep do not change when the
            // list grows.
            data.events.push_back(std::move(event));
        }

        std::size_t animations = in.readCount(8, "animation");
        for (std::size_t i = 0; i < animations && in.ok(); ++i) {
            auto animation = readAnimation();
            if (in.ok()) data.animations.push_back(std::move(animation));
        }
        // Bytes left over mean that the stream was read out of step somewhere, even if each single
        // value looked valid.
        if (in.ok() && in.remaining() != 0) fail("trailing bytes");
    }
};

} // namespace

SkeletonBinary::SkeletonBinary(std::shared_ptr<const Atlas> atlas) : m_atlas(std::move(atlas)) {}

// Logs under the path as given, not the resolved one. A file that exists but yields no bytes is
// reported by readSkeletonData as empty.
std::shared_ptr<SkeletonData> SkeletonBinary::readSkeletonDataFile(const std::string& path) {
    auto& files = engine::FileUtils::getInstance();
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) {
        m_error = "file not found";
        engine::logWarning("SPINE: skeleton not found: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes = files.getDataFromFile(full);
    return readSkeletonData(bytes.data(), bytes.size(), path);
}

// Returns the data complete or not at all: on any error the partly filled object is dropped and
// the reason stays in m_error. A successful read leaves m_error empty, which also clears the error
// of an earlier call.
std::shared_ptr<SkeletonData> SkeletonBinary::readSkeletonData(const uint8_t* bytes, std::size_t size,
                                                               const std::string& nameForLog) {
    auto data = std::make_shared<SkeletonData>();
    data->name = nameForLog;
    // The data shares ownership of the atlas its attachments are bound to, so the atlas lives on
    // after this reader is gone.
    data->atlas = m_atlas;
    // A null pointer counts as zero bytes whatever the size says, and is then reported as an empty
    // file.
    BinaryInput in(bytes, bytes ? size : 0);
    if (size == 0 || !bytes) in.fail("empty file");
    else Reader{in, *data, m_atlas.get(), m_scale, nameForLog, false, {}, {}}.read();
    m_error = in.getError();
    if (!m_error.empty()) {
        engine::logWarning("SPINE: " + nameForLog + ": " + m_error);
        return nullptr;
    }
    return data;
}

} // namespace spine
