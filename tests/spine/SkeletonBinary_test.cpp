/*
 * Holds the binary skeleton reader to the JSON reader's results and to orderly failure on bad
 * input. `describe` flattens loaded data into text, so one string comparison covers a whole
 * skeleton. Other tests cut or flip bytes of the packed files, and `SkelBytes` writes a small
 * skeleton by hand where a particular layout is wanted. Failed loads must return null, leave a
 * reason in `getError` and log one warning, which `LogCapture` counts.
 */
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
#include "LogCapture.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "PointAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "SpineFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <sstream>

namespace {

// Each name needs a .skel, a .json and an .atlas file in the pack. The comparison, truncation and
// corruption tests all loop over this list, so a new name is covered by all three.
const char* const kSkeletons[] = {"test_square", "test_gap", "test_shapes", "test_concave",
                                  "test_clip_point", "test_many_points", "test_animated", "test_inherit", "test_deform", "test_skins", "test_constraints", "test_path"};

// Four fixed decimals absorb the small rounding differences between a parsed decimal and stored
// float bits. Text longer than the buffer is cut by `snprintf`, not written past its end.
std::string f(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(v) + 0.0); // "+ 0" folds -0 into 0
    return buffer;
}

std::string color(const engine::Color4F& c) { return f(c.r) + "," + f(c.g) + "," + f(c.b) + "," + f(c.a); }

void describeVertices(std::ostream& out, const spine::VertexAttachment& v) {
    out << " vertices " << v.worldVerticesLength << " bones";
    for (int b : v.bones) out << " " << b;
    out << " values";
    for (float x : v.vertices) out << " " << f(x);
}

// A curve joins a frame to the next, so three frames have curves 0 and 1. Writing the test as `i +
// 1 < frames` also copes with zero frames, where `frames - 1` would wrap to a huge unsigned value.
void describeCurves(std::ostream& out, const spine::Curves& curves, std::size_t frames) {
    for (std::size_t i = 0; i + 1 < frames; ++i) {
        out << " c" << static_cast<int>(curves.getType(i));
        for (float c : curves.getBezier(i)) out << ":" << f(c);
    }
}

/// Everything the runtime reads, as text, so two loads can be compared whole.
std::string describe(const spine::SkeletonData& d) {
    // Lists are written in stored order, so a reordering counts as a difference too. The version
    // is left out; the comparison test checks its prefix separately.
    std::ostringstream out;
    out << "skeleton " << d.hash << " " << f(d.width) << " " << f(d.height) << "\n";
    for (const auto& b : d.bones)
        out << "bone " << b.name << " " << b.parentIndex << " " << f(b.x) << " " << f(b.y) << " " << f(b.rotation) << " "
            << f(b.scaleX) << " " << f(b.scaleY) << " " << f(b.shearX) << " " << f(b.shearY) << " " << f(b.length) << " "
            << static_cast<int>(b.transformMode) << "\n";
    for (const auto& s : d.slots)
        out << "slot " << s.name << " " << s.boneIndex << " " << color(s.color) << " " << s.attachmentName << " "
            << static_cast<int>(s.blendMode) << "\n";
    for (const auto& skin : d.skins) {
        out << "skin " << skin->getName() << " bones";
        for (int b : skin->bones) out << " " << b;
        out << "\n";
        // The key's name and the attachment's own name are both written, because they can differ.
        for (const auto& [key, a] : skin->getAttachments()) {
            out << "  " << key.first << "/" << key.second << " " << a->getName() << " " << static_cast<int>(a->getType());
            if (const auto* r = dynamic_cast<const spine::RegionAttachment*>(a.get()))
                out << " " << r->path << " " << f(r->x) << " " << f(r->y) << " " << f(r->rotation) << " " << f(r->scaleX)
                    << " " << f(r->scaleY) << " " << f(r->width) << " " << f(r->height) << " " << color(r->color);
            if (const auto* m = dynamic_cast<const spine::MeshAttachment*>(a.get())) {
                // Links are written as names, because pointers would differ between two loads of
                // the same skeleton.
                if (m->getParentMesh())
                    out << " linked to " << m->getParentMesh()->getName() << " deform from "
                        << m->getDeformAttachment()->getName();
                out << " " << m->path << " hull " << m->hullLength << " " << f(m->width) << " " << f(m->height) << " uv";
                for (float uv : m->regionUVs) out << " " << f(uv);
                out << " tri";
                for (auto t : m->triangles) out << " " << t;
            }
            if (const auto* c = dynamic_cast<const spine::ClippingAttachment*>(a.get())) out << " end " << c->endSlot;
            if (const auto* p = dynamic_cast<const spine::PathAttachment*>(a.get())) {
                out << " path " << p->closed << p->constantSpeed;
                for (float l : p->lengths) out << " " << f(l);
            }
            if (const auto* p = dynamic_cast<const spine::PointAttachment*>(a.get()))
                out << " " << f(p->x) << " " << f(p->y) << " " << f(p->rotation);
            // A separate `if`, not an `else`: an attachment that matched an earlier cast may match
            // this one as well, and then its vertices follow its own fields.
            if (const auto* v = dynamic_cast<const spine::VertexAttachment*>(a.get())) describeVertices(out, *v);
            out << "\n";
        }
    }
    for (const auto& c : d.ikConstraints) {
        out << "ik " << c.name << " " << c.order << " " << c.skinRequired << " " << c.target << " " << c.bendDirection << " "
            << c.compress << c.stretch << c.uniform << " " << f(c.mix) << " " << f(c.softness) << " bones";
        for (int b : c.bones) out << " " << b;
        out << "\n";
    }
    for (const auto& c : d.transformConstraints) {
        out << "transform " << c.name << " " << c.order << " " << c.target << " " << c.local << c.relative;
        for (float v : {c.offsetRotation, c.offsetX, c.offsetY, c.offsetScaleX, c.offsetScaleY, c.offsetShearY, c.rotateMix,
                        c.translateMix, c.scaleMix, c.shearMix})
            out << " " << f(v);
        out << " bones";
        for (int b : c.bones) out << " " << b;
        out << "\n";
    }
    for (const auto& c : d.pathConstraints) {
        out << "path " << c.name << " " << c.order << " " << c.target << " " << static_cast<int>(c.positionMode)
            << static_cast<int>(c.spacingMode) << static_cast<int>(c.rotateMode);
        for (float v : {c.offsetRotation, c.position, c.spacing, c.rotateMix, c.translateMix}) out << " " << f(v);
        out << "\n";
    }
    // The brackets make an empty string visible as [] and mark where a string with spaces ends.
    for (const auto& e : d.events)
        out << "event " << e->name << " " << e->intValue << " " << f(e->floatValue) << " [" << e->stringValue << "] "
            << e->audioPath << "\n";
    for (const auto& a : d.animations) {
        out << "animation " << a->getName() << " " << f(a->getDuration()) << "\n";
        for (const auto& t : a->getTimelines()) {
            const std::size_t n = t->getFrameCount();
            // The id depends on the layout passed in, so one fixed layout serves both loads and
            // makes their ids comparable.
            out << "  timeline " << t->getPropertyId(spine::PropertyLayout{100, 100, 100, 100, 100}) << " times";
            for (float time : t->getTimes()) out << " " << f(time);
            // The casts below add the keyed values of each timeline kind. A kind that matches none
            // of them would show only its id and times, so a new timeline class needs a branch
            // here before its values are compared.
            if (const auto* b = dynamic_cast<const spine::BoneTimeline*>(t.get())) {
                for (std::size_t i = 0; i < n; ++i) out << " " << f(b->getValue(i, 0)) << "/" << f(b->getValue(i, 1));
                describeCurves(out, b->getCurves(), n);
            }
            if (const auto* c = dynamic_cast<const spine::ColorTimeline*>(t.get())) {
                for (std::size_t i = 0; i < n; ++i) {
                    out << " " << color(c->getColor(i));
                    // The dark colour is asked for only when the timeline has one.
                    if (c->isTwoColor()) out << "+" << color(c->getDarkColor(i));
                }
                describeCurves(out, c->getCurves(), n);
            }
            if (const auto* dt = dynamic_cast<const spine::DeformTimeline*>(t.get())) {
                out << " " << dt->getSlotIndex() << "/" << dt->getAttachment().getName();
                // Each frame writes `getVertexLength()` floats, so a difference in length changes
                // the text as well as a difference in value.
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t v = 0; v < dt->getVertexLength(); ++v) out << " " << f(dt->getVertices(i)[v]);
                describeCurves(out, dt->getCurves(), n);
            }
            if (const auto* ik = dynamic_cast<const spine::IkConstraintTimeline*>(t.get())) {
                for (std::size_t i = 0; i < n; ++i) {
                    const auto& k = ik->getKey(i);
                    out << " " << f(k.mix) << "/" << f(k.softness) << "/" << k.bendDirection << k.compress << k.stretch;
                }
                describeCurves(out, ik->getCurves(), n);
            }
            if (const auto* tc = dynamic_cast<const spine::TransformConstraintTimeline*>(t.get())) {
                for (std::size_t i = 0; i < n; ++i)
                    for (int v = 0; v < 4; ++v) out << " " << f(tc->getValue(i, v));
                describeCurves(out, tc->getCurves(), n);
            }
            if (const auto* pt = dynamic_cast<const spine::PathConstraintTimeline*>(t.get())) {
                for (std::size_t i = 0; i < n; ++i) out << " " << f(pt->getValue(i, 0)) << "/" << f(pt->getValue(i, 1));
                describeCurves(out, pt->getCurves(), n);
            }
            if (const auto* at = dynamic_cast<const spine::AttachmentTimeline*>(t.get()))
                for (std::size_t i = 0; i < n; ++i) out << " [" << at->getAttachmentName(i) << "]";
            if (const auto* o = dynamic_cast<const spine::DrawOrderTimeline*>(t.get()))
                for (std::size_t i = 0; i < n; ++i) {
                    // One pair of parentheses per frame keeps neighbouring orders apart and shows
                    // an empty one as ().
                    out << " (";
                    for (int slot : o->getDrawOrder(i)) out << slot << " ";
                    out << ")";
                }
            if (const auto* ev = dynamic_cast<const spine::EventTimeline*>(t.get()))
                for (const spine::Event& e : ev->getEvents())
                    out << " " << e.getName() << ":" << e.intValue << ":" << f(e.floatValue) << ":" << e.stringValue;
            out << "\n";
        }
    }
    return out.str();
}

std::vector<uint8_t> packBytes(const std::string& name) {
    return engine::FileUtils::getInstance().getDataFromFile(test::packFile(name));
}

// Bytes of the binary layout, for files the pack builder would never write.
struct SkelBytes {
    // The methods append in call order and return the object, so a chain reads in file order.
    // Nothing checks the layout: a field left out shifts the meaning of everything after it.
    std::vector<uint8_t> bytes;
    SkelBytes& byte(uint8_t v) { bytes.push_back(v); return *this; }
    // Seven bits at a time, lowest first, with the top bit set while more follow. 300 becomes
    // 0xAC, 0x02: its low seven bits are 0x2C, plus 0x80, and 300 >> 7 is 2.
    SkelBytes& count(uint32_t v) {   // a positive varint
        for (; v >= 0x80; v >>= 7) byte(static_cast<uint8_t>(v | 0x80));
        return byte(static_cast<uint8_t>(v));
    }
    // The length is stored plus one, so "root" is 5 and four letters, and an empty string is the
    // single byte 1.
    SkelBytes& string(const std::string& s) {
        count(static_cast<uint32_t>(s.size() + 1));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    SkelBytes& word(uint32_t v) {   // an int, a colour or a float's bits, big-endian
        for (int shift = 24; shift >= 0; shift -= 8) byte(static_cast<uint8_t>(v >> shift));
        return *this;
    }
    // Writes the bit pattern, not the number: 1.0f is 0x3F800000, stored as 3F 80 00 00.
    SkelBytes& real(float v) { return word(std::bit_cast<uint32_t>(v)); }
    SkelBytes& shortWord(uint16_t v) { return byte(static_cast<uint8_t>(v >> 8)).byte(static_cast<uint8_t>(v)); }
};

} // namespace

TEST(SkeletonBinary, LoadsTheSameDataAsTheJsonItWasBuiltFrom) {
    for (const char* name : kSkeletons) {
        auto atlas = spine::Atlas::createFromFile(test::packFile(std::string(name) + ".atlas"));
        ASSERT_TRUE(atlas) << name;
        spine::SkeletonJson json(atlas);
        spine::SkeletonBinary binary(atlas);
        auto fromJson = json.readSkeletonDataFile(test::packFile(std::string(name) + ".json"));
        auto fromBinary = binary.readSkeletonDataFile(test::packFile(std::string(name) + ".skel"));
        ASSERT_TRUE(fromJson) << name << ": " << json.getError();
        ASSERT_TRUE(fromBinary) << name << ": " << binary.getError();
        EXPECT_EQ(describe(*fromJson), describe(*fromBinary)) << name;
        // Guards against two nearly empty descriptions passing as equal.
        EXPECT_GT(describe(*fromBinary).size(), 150u) << name;
        EXPECT_EQ(fromBinary->version.substr(0, 3), "3.8");
    }
}

TEST(SkeletonBinary, ScaleMatchesTheJsonReader) {
    // No atlas is given to either reader, so the loads must succeed without one.
    spine::SkeletonJson json(nullptr);
    spine::SkeletonBinary binary(nullptr);
    // The scale has to be set before reading, as it is applied while the data loads.
    json.setScale(0.5f);
    binary.setScale(0.5f);
    auto a = json.readSkeletonDataFile(test::packFile("test_shapes.json"));
    auto b = binary.readSkeletonDataFile(test::packFile("test_shapes.skel"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(describe(*a), describe(*b));
    // Pins an actual number, since the comparison alone would also pass if both readers ignored
    // the scale. At scale 1 this bone's x is 200.
    EXPECT_FLOAT_EQ(b->findBone("arm")->x, 100.f);
}

TEST(SkeletonBinary, EveryTruncationGivesNoneWithAReason) {
    for (const char* name : kSkeletons) {
        std::vector<uint8_t> bytes = packBytes(std::string(name) + ".skel");
        // With no bytes the loop below would not run and the test would pass without checking
        // anything.
        ASSERT_FALSE(bytes.empty());
        test::LogCapture log;
        // Covers each length from 0 up to one byte short of the whole file, which is itself left
        // out because it loads.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            spine::SkeletonBinary binary(nullptr);
            // A copy that ends at the cut, so a read beyond it cannot quietly find the rest of the
            // real file.
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(size));
            ASSERT_EQ(binary.readSkeletonData(prefix.data(), prefix.size(), name), nullptr) << name << " cut at " << size;
            EXPECT_FALSE(binary.getError().empty());
        }
        // One warning for each cut, no more. The capture is created anew for each skeleton, so its
        // count starts from zero.
        EXPECT_EQ(log.warnings(), static_cast<int>(bytes.size()));
    }
}

TEST(SkeletonBinary, CorruptBytesNeverCrash) {
  for (const char* name : kSkeletons) {
    std::vector<uint8_t> bytes = packBytes(std::string(name) + ".skel");
    // Also protects the `% corrupt.size()` below from dividing by zero.
    ASSERT_FALSE(bytes.empty());
    test::LogCapture log;
    // A fixed seed, set again for each skeleton, makes a failing round repeat exactly on the next
    // run.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        // Starts from the intact bytes, so damage does not build up: a round differs from the real
        // file by three bits at most, fewer if a flip undoes another.
        std::vector<uint8_t> corrupt = bytes;
        for (int flips = 0; flips < 3; ++flips) {
            // A linear congruential step; unsigned overflow wraps by definition, so the sequence
            // is the same everywhere. The first step from 12345 gives 3554416254, and (that >> 4)
            // % 8 is 7, so the first flip uses mask 0x80.
            seed = seed * 1103515245u + 12345u;
            corrupt[(seed >> 8) % corrupt.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) % 8));
        }
        spine::SkeletonBinary binary(nullptr);
        auto data = binary.readSkeletonData(corrupt.data(), corrupt.size(), "corrupt.skel");
        // Refusing the damaged bytes is a valid outcome, and so is accepting them.
        if (!data) continue;
        // Whatever still parses must also pose and play.
        spine::Skeleton skeleton(data);
        for (const auto& animation : data->animations) {
            // Half the duration lands between keys where there are several, so curves are
            // evaluated too. The order matters: `apply` sets the local pose, the world transforms
            // are computed from it, and the bounds from those.
            animation->apply(skeleton, animation->getDuration() * 0.5f, 1.f, spine::MixBase::Setup, false);
            skeleton.updateWorldTransform();
            (void)skeleton.getBounds();
        }
    }
  }
    // Getting here without a crash is the result; nothing is asserted about the damaged data.
    SUCCEED();
}

TEST(SkeletonBinary, RefusesOtherVersionsAndMissingFiles) {
    // hash "", version "4.0.1", then nothing: refused for its version before anything else is read.
    const uint8_t other[] = {1, 6, '4', '.', '0', '.', '1'};
    test::LogCapture log;
    spine::SkeletonBinary binary(nullptr);
    // The 1 is an empty string and the 6 announces five characters, in the same length-plus-one
    // form that `SkelBytes::string` writes.
    EXPECT_EQ(binary.readSkeletonData(other, sizeof other, "v4.skel"), nullptr);
    // The message must name the version it found, so the cause can be read from the log.
    EXPECT_NE(binary.getError().find("4.0.1"), std::string::npos);
    EXPECT_EQ(binary.readSkeletonDataFile("/nonexistent/none.skel"), nullptr);
    EXPECT_EQ(log.warnings(), 2);
}

TEST(SkeletonBinary, PackAtlasRegionsTakeTheirAttachmentsSizes) {
    auto atlas = spine::Atlas::createFromFile(test::packFile("test_animated.atlas"));
    ASSERT_TRUE(atlas);
    struct Case {
        const char* region;
        int width, height;
    };
    // The sizes are read before any skeleton is loaded, so they come from the atlas alone.
    for (Case c : {Case{"body", 100, 100}, Case{"arm", 60, 20}, Case{"face_sad", 30, 12}}) {
        const spine::AtlasRegion* r = atlas->findRegion(c.region);
        ASSERT_TRUE(r) << c.region;
        EXPECT_EQ(r->width, c.width) << c.region;
        EXPECT_EQ(r->height, c.height) << c.region;
    }
    auto data = spine::SkeletonBinary(atlas).readSkeletonDataFile(test::packFile("test_animated.skel"));
    ASSERT_TRUE(data);
    // The cast is unchecked and relies on the pack making "body" a region in slot 0. Only null is
    // caught, by the assertion below.
    const auto* body = static_cast<const spine::RegionAttachment*>(data->getDefaultSkin()->getAttachment(0, "body"));
    ASSERT_TRUE(body && body->getPage());
    EXPECT_EQ(body->getPage()->filePath, test::packFile("test_animated_atlas.png"));
    EXPECT_EQ(atlas->findRegion("touch_head"), nullptr) << "bounding boxes take no region";
}

TEST(SkeletonBinary, AnAttachmentNamedTwiceInASkinSlotKeepsTheLaterOne) {
    // One bone, one slot; the default skin holds the mesh "base" and, twice under the name "link",
    // a linked mesh of it: red first, then green.
    SkelBytes b;
    b.string("").string("3.8.99").real(0).real(0).real(0).real(0).byte(0);       // hash, version, bounds, nonessential
    // References to this table count from 1, and 0 means no string. Below, 1 is "base" and 2 is
    // "link".
    b.count(2).string("base").string("link");                                     // string table: refs 1, 2
    b.count(1).string("root");                                                    // bones
    // Rotation, x, y, both scales, both shears and length, then the transform mode and the
    // skin-required flag. A root bone writes no parent index.
    b.real(0).real(0).real(0).real(1).real(1).real(0).real(0).real(0).count(0).byte(0);
    b.count(1).string("slot").count(0).word(0xFFFFFFFFu).word(0xFFFFFFFFu).count(0).count(0);  // slots
    // IK, transform and path constraints, none of each.
    b.count(0).count(0).count(0);                                                 // constraints
    b.count(1).count(0).count(3);                                                 // default skin: slot 0, 3 entries
    // Key "base", no separate name, type 2 for a mesh, no path, colour, vertex count. The count
    // fixes how many floats follow: two per vertex, six here, for the UVs and again for the
    // positions.
    b.count(1).count(0).byte(2).count(0).word(0xFFFFFFFFu).count(3);             // "base": a mesh of 3 vertices
    for (float uv : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) b.real(uv);
    // Three triangle indices as 16-bit values, then a 0 flag for vertices that are not weighted to
    // bones.
    b.count(3).shortWord(0).shortWord(1).shortWord(2).byte(0);
    for (float v : {0.f, 0.f, 10.f, 0.f, 0.f, 10.f}) b.real(v);
    // The hull's vertex count, which ends the mesh.
    b.count(3);
    for (uint32_t colour : {0xFF0000FFu, 0x00FF00FFu}) {                          // "link", twice
        // Key "link", type 3 for a linked mesh, then colour, skin 0 for the default one, parent 1
        // for "base", and the flag to share its deformation. It carries no vertices of its own.
        b.count(2).count(0).byte(3).count(0).word(colour).count(0).count(1).byte(1);
    }
    b.count(0).count(0).count(0);                                                 // skins, events, animations

    test::LogCapture log;
    spine::SkeletonBinary binary(nullptr);
    const auto data = binary.readSkeletonData(b.bytes.data(), b.bytes.size(), "twice.skel");
    ASSERT_TRUE(data) << binary.getError();
    const auto* link = dynamic_cast<const spine::MeshAttachment*>(data->getDefaultSkin()->getAttachment(0, "link"));
    ASSERT_TRUE(link);
    // The surviving link must have its parent resolved, not just be present in the skin.
    EXPECT_EQ(link->getParentMesh(), data->getDefaultSkin()->getAttachment(0, "base"));
    // Green was written second, so full green and no red show that the later entry replaced the
    // earlier.
    EXPECT_FLOAT_EQ(link->color.g, 1.f);
    EXPECT_FLOAT_EQ(link->color.r, 0.f);
    // Three vertices of two coordinates, taken over from "base".
    EXPECT_EQ(link->getWorldVerticesLength(), 6);
    // The repeat is reported once and does not fail the load.
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_TRUE(log.contains("twice.skel: skin default holds attachment link of slot slot twice"));
}
