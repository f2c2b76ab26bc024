#include "BoundingBoxAttachment.h"
#include "LogCapture.h"
#include "MeshAttachment.h"
#include "PointAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "SpineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1e-3f;

void expectVertices(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], kTolerance) << "float " << i;
}

std::vector<float> worldVertices(const spine::Slot& slot) {
    const spine::Attachment* attachment = slot.getAttachment();
    std::vector<float> out;
    if (attachment->getType() == spine::AttachmentType::Region) {
        out.resize(8);
        static_cast<const spine::RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(), out.data(), 0, 2);
    } else {
        const auto* vertices = static_cast<const spine::VertexAttachment*>(attachment);
        out.resize(static_cast<std::size_t>(vertices->getWorldVerticesLength()));
        vertices->computeWorldVertices(slot, 0, out.size(), out.data(), 0, 2);
    }
    return out;
}

} // namespace

TEST(Skeleton, WorldTransformsAreValidRightAfterConstruction) {
    auto data = test::loadSource("test_shapes");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    const spine::Bone* hand = skeleton.findBone("hand");
    ASSERT_TRUE(hand);
    EXPECT_NEAR(hand->getWorldX(), 300.f, kTolerance);
    EXPECT_NEAR(hand->getWorldRotationX(), 90.f, kTolerance);
    EXPECT_EQ(skeleton.findBone("missing"), nullptr);
    EXPECT_EQ(skeleton.findSlot("missing"), nullptr);
}

TEST(Skeleton, RotatedScaledRegionGivesHandComputedCorners) {
    auto data = test::loadSource("test_shapes");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    // Bone at (50, 20) turned 30° with x scale 2; region at (10, 5) in it, turned 90°, x scale 1.5, 40 × 20.
    expectVertices(worldVertices(*skeleton.findSlot("tilted")),
                   {97.1410f, 18.3494f, 62.5f, -1.6506f, 32.5f, 50.3109f, 67.1410f, 70.3109f});
}

TEST(Skeleton, WeightedMeshBlendsItsBones) {
    auto data = test::loadSource("test_shapes");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    // arm at (200, 0); hand at arm + (100, 0) turned 90°. The top vertices are half arm, half hand.
    expectVertices(worldVertices(*skeleton.findSlot("weighted")), {180, 0, 220, 0, 270, 50, 230, 50});

    // Moving the hand moves only the vertices it weighs, by half.
    skeleton.findBone("hand")->setY(10.f);
    skeleton.updateWorldTransform();
    expectVertices(worldVertices(*skeleton.findSlot("weighted")), {180, 0, 220, 0, 270, 55, 230, 55});
}

TEST(Skeleton, MeshKeepsInteriorVerticesAndHull) {
    auto data = test::loadSource("test_shapes");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    const spine::Slot& slot = *skeleton.findSlot("mesh");
    const auto& mesh = static_cast<const spine::MeshAttachment&>(*slot.getAttachment());
    EXPECT_EQ(mesh.getWorldVerticesLength(), 18);
    EXPECT_EQ(mesh.getHullLength(), 16);
    EXPECT_EQ(mesh.triangles.size(), 24u);
    skeleton.getRootBone()->setRotation(90.f);
    skeleton.updateWorldTransform();
    std::vector<float> v = worldVertices(slot);
    // The interior vertex (-100, 50) turned a quarter about the origin.
    EXPECT_NEAR(v[16], -50.f, kTolerance);
    EXPECT_NEAR(v[17], -100.f, kTolerance);
    // A partial read starts at the requested float.
    std::vector<float> last(2);
    static_cast<const spine::VertexAttachment&>(mesh).computeWorldVertices(slot, 16, 2, last.data(), 0, 2);
    EXPECT_NEAR(last[0], -50.f, kTolerance);
    EXPECT_NEAR(last[1], -100.f, kTolerance);
}

TEST(Skeleton, BoundsCoverRegionsAndMeshesButNotBoundingBoxes) {
    struct Case {
        const char* skeleton;
        engine::Rect bounds;
    };
    const Case cases[] = {
        {"test_square", {-50, -50, 100, 100}},
        {"test_gap", {-150, -50, 300, 100}},
        {"test_concave", {0, 0, 300, 300}},   // the body region; the box matches it anyway
        {"test_many_points", {-200, -200, 400, 400}},
    };
    for (const Case& c : cases) {
        auto data = test::loadSource(c.skeleton);
        ASSERT_TRUE(data) << c.skeleton;
        spine::Skeleton skeleton(data);
        engine::Rect r = skeleton.getBounds();
        EXPECT_NEAR(r.origin.x, c.bounds.origin.x, kTolerance) << c.skeleton;
        EXPECT_NEAR(r.origin.y, c.bounds.origin.y, kTolerance) << c.skeleton;
        EXPECT_NEAR(r.size.width, c.bounds.size.width, kTolerance) << c.skeleton;
        EXPECT_NEAR(r.size.height, c.bounds.size.height, kTolerance) << c.skeleton;
    }
    auto data = test::loadSource("test_square");
    spine::Skeleton hidden(data);
    hidden.findSlot("square")->setAttachment(nullptr);
    EXPECT_EQ(hidden.getBounds(), engine::Rect::ZERO);
}

TEST(Skeleton, LargeBoundingBoxAndPointAttachmentsLoad) {
    auto many = test::loadSource("test_many_points");
    ASSERT_TRUE(many);
    spine::Skeleton disc(many);
    const auto* box = disc.findSlot("touch_disc")->getAttachment();
    ASSERT_EQ(box->getType(), spine::AttachmentType::BoundingBox);
    EXPECT_EQ(static_cast<const spine::BoundingBoxAttachment*>(box)->getWorldVerticesLength(), 1200);

    auto clip = test::loadSource("test_clip_point");
    ASSERT_TRUE(clip);
    spine::Skeleton skeleton(clip);
    EXPECT_EQ(skeleton.findSlot("clip")->getAttachment()->getType(), spine::AttachmentType::Clipping);
    const spine::Slot& marker = *skeleton.findSlot("marker");
    const auto& point = static_cast<const spine::PointAttachment&>(*marker.getAttachment());
    engine::Vec2 p = point.computeWorldPosition(marker.getBone());
    EXPECT_NEAR(p.x, 40.f + 10.f * 0.70710678f, kTolerance);
    EXPECT_NEAR(p.y, 30.f + 10.f * 0.70710678f, kTolerance);
    EXPECT_NEAR(point.computeWorldRotation(marker.getBone()), 90.f, kTolerance);
}

TEST(Skeleton, DrawOrderIsReplaceableOnlyByAPermutation) {
    auto data = test::loadSource("test_animated");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    std::vector<spine::Slot*> order = skeleton.getDrawOrder();
    ASSERT_EQ(order.size(), 5u);
    std::reverse(order.begin(), order.end());
    EXPECT_TRUE(skeleton.setDrawOrder(order));
    EXPECT_EQ(skeleton.getDrawOrder().front()->getData().name, "touch_head");

    test::LogCapture log;
    std::vector<spine::Slot*> twice = order;
    twice[1] = twice[0];
    EXPECT_FALSE(skeleton.setDrawOrder(twice));
    EXPECT_FALSE(skeleton.setDrawOrder({order.begin(), order.end() - 1}));
    EXPECT_EQ(log.warnings(), 2);
    EXPECT_EQ(skeleton.getDrawOrder(), order);
}

TEST(Skeleton, SetupPoseResetsBonesSlotsOrBoth) {
    auto data = test::loadSource("test_animated");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    auto dirty = [&] {
        skeleton.findBone("arm")->setPosition(0.f, 0.f);
        skeleton.findSlot("head")->setAlpha(0.f);
        ASSERT_TRUE(skeleton.setAttachment("face", "face_sad"));
        std::vector<spine::Slot*> order = skeleton.getDrawOrder();
        std::swap(order[0], order[1]);
        ASSERT_TRUE(skeleton.setDrawOrder(order));
    };
    auto bonesAtSetup = [&] { return skeleton.findBone("arm")->getWorldX() == 50.f; };
    auto slotsAtSetup = [&] {
        return skeleton.findSlot("head")->getColor().a == 1.f &&
               skeleton.findSlot("face")->getAttachment()->getName() == "face_happy" &&
               skeleton.getDrawOrder()[0]->getData().name == "body";
    };
    dirty();
    skeleton.updateWorldTransform();
    skeleton.setBonesToSetupPose();
    EXPECT_TRUE(bonesAtSetup());
    EXPECT_FALSE(slotsAtSetup());
    skeleton.setSlotsToSetupPose();
    EXPECT_TRUE(slotsAtSetup());
    dirty();
    skeleton.updateWorldTransform();
    skeleton.setToSetupPose();
    EXPECT_TRUE(bonesAtSetup());
    EXPECT_TRUE(slotsAtSetup());
    EXPECT_FALSE(skeleton.setAttachment("face", "no_such_face"));
    EXPECT_TRUE(skeleton.setAttachment("face", ""));
    EXPECT_EQ(skeleton.findSlot("face")->getAttachment(), nullptr);
}

TEST(Skeleton, InheritModesUnderARotatedScaledParent) {
    // The parent turns 90° with scale (2, 3): its x axis points up with length 2, its y axis left
    // with length 3. "mirror" is the same with its x axis reflected (scale -2).
    auto data = test::loadSource("test_inherit");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    struct Case {
        const char* bone;
        float a, b, c, d;
    };
    const Case cases[] = {
        {"normal", 0.f, -3.f, 2.f, 0.f},              // the parent's matrix
        {"translation", 1.f, 0.f, 0.f, 1.f},          // its own axes only
        {"noRotation", 3.f, 0.f, 0.f, 2.f},           // the parent's scale along the parent's axes, no turn
        {"noScale", 0.f, -1.f, 1.f, 0.f},             // the turn without the scale
        {"noScaleOrReflection", 0.f, -1.f, 1.f, 0.f},
        {"mirrorNoScale", 0.f, -1.f, -1.f, 0.f},      // keeps the reflection
        {"mirrorNoScaleOrReflection", 0.f, 1.f, -1.f, 0.f}, // turned -90°, not reflected
    };
    for (const Case& c : cases) {
        const spine::Bone* bone = skeleton.findBone(c.bone);
        ASSERT_TRUE(bone) << c.bone;
        EXPECT_NEAR(bone->getA(), c.a, 1e-5f) << c.bone;
        EXPECT_NEAR(bone->getB(), c.b, 1e-5f) << c.bone;
        EXPECT_NEAR(bone->getC(), c.c, 1e-5f) << c.bone;
        EXPECT_NEAR(bone->getD(), c.d, 1e-5f) << c.bone;
    }
    // Every child sits where the parent's matrix puts (10, 0): straight up, 20 units.
    for (const char* name : {"normal", "translation", "noRotation", "noScale", "noScaleOrReflection"}) {
        EXPECT_NEAR(skeleton.findBone(name)->getWorldX(), 0.f, 1e-5f) << name;
        EXPECT_NEAR(skeleton.findBone(name)->getWorldY(), 20.f, 1e-5f) << name;
    }
}

TEST(Skeleton, SkinsSwapTheirAttachmentsAndBringTheirBones) {
    auto data = test::loadSource("test_skins");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    auto shown = [&](const char* slot) {
        const spine::Attachment* a = skeleton.findSlot(slot)->getAttachment();
        return a ? static_cast<const spine::RegionAttachment*>(a)->path : std::string("-");
    };
    // No skin: the default skin's face; the skin-required hat bone and its child are off.
    EXPECT_EQ(shown("head"), "face");
    EXPECT_FALSE(skeleton.findBone("hat_bone")->isActive());
    EXPECT_FALSE(skeleton.findBone("feather")->isActive());

    // The first skin replaces the setup attachments it has; it brings the hat bone.
    ASSERT_TRUE(skeleton.setSkin("red"));
    EXPECT_EQ(shown("head"), "face_red");
    EXPECT_EQ(shown("hat"), "-");
    EXPECT_TRUE(skeleton.findBone("hat_bone")->isActive());
    EXPECT_TRUE(skeleton.findBone("feather")->isActive());
    EXPECT_NEAR(skeleton.findBone("feather")->getWorldY(), 60.f, 1e-5f);
    data->findAnimation("put_on_hat")->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
    EXPECT_EQ(shown("hat"), "hat_red") << "keys find the attachment in the current skin";

    // Another skin swaps what came from the old one, drops what it lacks the bones of.
    ASSERT_TRUE(skeleton.setSkin("blue"));
    EXPECT_EQ(shown("head"), "face_blue");
    EXPECT_FALSE(skeleton.findBone("hat_bone")->isActive());
    data->findAnimation("nod")->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
    EXPECT_FLOAT_EQ(skeleton.findBone("hat_bone")->getRotation(), 0.f) << "an inactive bone is not posed";
    data->findAnimation("put_on_hat")->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
    EXPECT_EQ(shown("hat"), "-") << "blue has no hat";
    EXPECT_EQ(skeleton.getBounds().size.height, 40.f) << "slots on inactive bones are not measured";

    // A two-colour key tints light and dark.
    data->findAnimation("blush")->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
    EXPECT_NEAR(skeleton.findSlot("head")->getColor().g, 128.f / 255.f, 1e-5f);
    EXPECT_NEAR(skeleton.findSlot("head")->getDarkColor().b, 96.f / 255.f, 1e-5f);

    EXPECT_FALSE(skeleton.setSkin("green"));
    EXPECT_EQ(skeleton.getSkin()->getName(), "blue");
}

TEST(Skeleton, ConstraintsPoseBonesAsComputedByHand) {
    auto data = test::loadSource("test_constraints");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    auto tip = [&] {
        const spine::Bone& lower = *skeleton.findBone("lower");
        return lower.localToWorld({lower.getData().length, 0.f});
    };
    auto pose = [&](const char* animation) {
        skeleton.setToSetupPose();
        if (animation) data->findAnimation(animation)->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
        skeleton.updateWorldTransform();
    };
    struct Case {
        const char* animation;
        float upperRotation, tipX, tipY, upperScale;
    };
    // Two bones of 100 reaching (100, 100): a right angle at the elbow, bent either way; out of reach
    // with stretch on, the upper bone stretches so the tip reaches (300, 0).
    const Case cases[] = {
        {nullptr, 0.f, 100.f, 100.f, 1.f},
        {"bend_down", 90.f, 100.f, 100.f, 1.f},
        {"reach_far", 0.f, 300.f, 0.f, 1.5f},
    };
    for (const Case& c : cases) {
        pose(c.animation);
        const char* name = c.animation ? c.animation : "setup";
        EXPECT_NEAR(skeleton.findBone("upper")->getWorldRotationX(), c.upperRotation, 1e-3f) << name;
        EXPECT_NEAR(tip().x, c.tipX, 1e-3f) << name;
        EXPECT_NEAR(tip().y, c.tipY, 1e-3f) << name;
        EXPECT_NEAR(skeleton.findBone("upper")->getWorldScaleX(), c.upperScale, 1e-4f) << name;
        // A child of the constrained bones follows them.
        EXPECT_NEAR(skeleton.findBone("hand")->getWorldX(), c.tipX, 1e-3f) << name;
    }

    pose(nullptr);
    EXPECT_NEAR(skeleton.findBone("single")->getWorldRotationX(), 90.f, 1e-3f) << "one bone pointing at its target";
    // Half of the leader's turn and half the way to it.
    const spine::Bone& follower = *skeleton.findBone("follower");
    EXPECT_NEAR(follower.getWorldRotationX(), 45.f, 1e-3f);
    EXPECT_NEAR(follower.getWorldX(), 100.f, 1e-3f);
    EXPECT_NEAR(follower.getWorldY(), 300.f, 1e-3f);
    EXPECT_NEAR(follower.getWorldScaleX(), 1.f, 1e-5f);

    // Keyed mixes: the arm lets go half way (the bones' own pose: straight along x), the follower
    // takes the leader whole.
    skeleton.setToSetupPose();
    data->findAnimation("let_go")->apply(skeleton, 0.5f, 1.f, spine::MixBase::Setup, false);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findIkConstraint("arm")->getMix(), 0.5f, 1e-5f);
    EXPECT_NEAR(skeleton.findBone("lower")->getWorldRotationX(), 45.f, 1e-3f);
    EXPECT_NEAR(follower.getWorldRotationX(), 90.f, 1e-3f);
    EXPECT_NEAR(follower.getWorldX(), 200.f, 1e-3f);
    skeleton.setToSetupPose();
    EXPECT_NEAR(skeleton.findIkConstraint("arm")->getMix(), 1.f, 1e-6f) << "the setup pose resets constraints";
}

TEST(Skeleton, TwoBoneIkWorldsStandForTheirAppliedValues) {
    // At full mix the solve poses the bones from its own cosines and sines; the worlds must still
    // be those of the applied rotations it keeps, within reach (either bend), at its edge and beyond.
    auto data = test::loadSource("test_constraints");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    spine::IkConstraint& arm = *skeleton.findIkConstraint("arm");
    spine::Bone& upper = *skeleton.findBone("upper");
    spine::Bone& lower = *skeleton.findBone("lower");
    const float targets[][2] = {{100.f, 100.f}, {-30.f, 120.f}, {150.f, -40.f}, {0.f, 200.f}, {400.f, 20.f}, {5.f, 1.f}};
    for (int bend : {1, -1}) {
        for (const auto& target : targets) {
            skeleton.setToSetupPose();
            arm.setBendDirection(bend);
            skeleton.findBone("target")->setPosition(target[0], target[1]);
            skeleton.updateWorldTransform();
            for (spine::Bone* bone : {&upper, &lower}) {
                const float a = bone->getA(), b = bone->getB(), c = bone->getC(), d = bone->getD();
                const float x = bone->getWorldX(), y = bone->getWorldY();
                bone->updateWorldTransformWith(bone->getAppliedX(), bone->getAppliedY(), bone->getAppliedRotation(),
                                               bone->getAppliedScaleX(), bone->getAppliedScaleY(),
                                               bone->getAppliedShearX(), bone->getAppliedShearY());
                const std::string where = bone->getData().name + " bent " + std::to_string(bend) + " to (" +
                                          std::to_string(target[0]) + ", " + std::to_string(target[1]) + ")";
                EXPECT_NEAR(bone->getA(), a, 1e-5f) << where;
                EXPECT_NEAR(bone->getB(), b, 1e-5f) << where;
                EXPECT_NEAR(bone->getC(), c, 1e-5f) << where;
                EXPECT_NEAR(bone->getD(), d, 1e-5f) << where;
                EXPECT_NEAR(bone->getWorldX(), x, 1e-3f) << where;
                EXPECT_NEAR(bone->getWorldY(), y, 1e-3f) << where;
            }
        }
    }
}

TEST(Skeleton, TwoBoneIkWithAChildOfNoLengthReachesItsTargetAtEveryDistance) {
    // The child has no length, so the law of cosines divides by zero; at exactly the upper bone's
    // reach it was 0 / 0 and the arm did not move. The child's origin is the tip either way.
    const char* json = R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 100},
        {"name": "lower", "parent": "upper", "x": 100}, {"name": "target", "parent": "root", "x": 60, "y": 80}],
        "ik": [{"name": "arm", "bones": ["upper", "lower"], "target": "target"}]})";
    spine::Skeleton skeleton(spine::SkeletonJson(nullptr).readSkeletonData(json, "no_length.json"));
    const spine::Bone& lower = *skeleton.findBone("lower");
    // At the reach, inside it and beyond it (the tip then stops on the line to the target).
    const float targets[][4] = {{60.f, 80.f, 60.f, 80.f}, {0.f, -100.f, 0.f, -100.f}, {30.f, 40.f, 60.f, 80.f}};
    for (const auto& t : targets) {
        skeleton.setToSetupPose();
        skeleton.findBone("target")->setPosition(t[0], t[1]);
        skeleton.updateWorldTransform();
        const std::string where = "target (" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ")";
        EXPECT_NEAR(lower.getWorldX(), t[2], 1e-3f) << where;
        EXPECT_NEAR(lower.getWorldY(), t[3], 1e-3f) << where;
        for (float v : {lower.getA(), lower.getB(), lower.getC(), lower.getD()}) EXPECT_TRUE(std::isfinite(v)) << where;
    }
}

TEST(Skeleton, ChainsRunTogetherOnlyWhenNeitherReadsWhatTheOtherOrAConstraintBetweenWrites) {
    // The world pass runs a chain together with the next one where it can. Here the follower's chain
    // may join the arm's, but the hand hangs below the bone the IK poses, so it must wait for it: it
    // ends on the arm's tip, the target.
    const char* json = R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 100},
        {"name": "lower", "parent": "upper", "x": 100, "length": 100}, {"name": "hand", "parent": "lower", "x": 100},
        {"name": "follower", "parent": "root", "y": 300}, {"name": "target", "parent": "root", "x": 100, "y": 100}],
        "transform": [{"name": "watch", "order": 0, "bones": ["follower"], "target": "lower",
            "rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0}],
        "ik": [{"name": "arm", "order": 1, "bones": ["upper", "lower"], "target": "target"}]})";
    spine::Skeleton skeleton(spine::SkeletonJson(nullptr).readSkeletonData(json, "hand.json"));
    for (float x : {100.f, 60.f}) {
        skeleton.findBone("target")->setX(x);
        skeleton.updateWorldTransform();
        const spine::Bone& hand = *skeleton.findBone("hand");
        EXPECT_NEAR(hand.getWorldX(), x, 1e-3f);
        EXPECT_NEAR(hand.getWorldY(), 100.f, 1e-3f);
        EXPECT_NEAR(skeleton.findBone("follower")->getWorldY(), 300.f, 1e-3f);
    }
}

TEST(Skeleton, PathConstraintsPlaceBonesAlongStraightAndCurvedPaths) {
    auto data = test::loadSource("test_path");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    // A straight rail of 300 from the origin: the chain starts half way, the second bone one bone
    // length (50) further, both along x.
    const spine::Bone& chain1 = *skeleton.findBone("chain1");
    const spine::Bone& chain2 = *skeleton.findBone("chain2");
    EXPECT_NEAR(chain1.getWorldX(), 150.f, 0.01f);
    EXPECT_NEAR(chain2.getWorldX(), 200.f, 0.01f);
    EXPECT_NEAR(chain2.getWorldY(), 0.f, 0.01f);
    EXPECT_NEAR(chain1.getWorldRotationX(), 0.f, 0.01f);
    // The arc is a quarter circle of radius 100 as a symmetric Bézier: its middle by length is its
    // middle by parameter, (100 − 100 / √2, 100 / √2) turned over: (70.71, 29.29), heading 45°.
    const spine::Bone& rider = *skeleton.findBone("rider");
    EXPECT_NEAR(rider.getWorldX(), 0.375f * 55.2285f + 50.f, 0.05f);
    EXPECT_NEAR(rider.getWorldY(), 50.f - 0.375f * 55.2285f, 0.05f);
    EXPECT_NEAR(rider.getWorldRotationX(), 45.f, 0.05f);
    // Both handles on the start: the curve's parameter runs x = 300 t³, but half way by length is 150.
    EXPECT_NEAR(skeleton.findBone("slow_rider")->getWorldX(), 150.f, 0.05f);
    // A keyed position moves the chain to a quarter of the rail.
    data->findAnimation("quarter")->apply(skeleton, 0.f, 1.f, spine::MixBase::Setup, false);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(chain1.getWorldX(), 75.f, 0.01f);
    EXPECT_NEAR(chain2.getWorldX(), 125.f, 0.01f);
}

TEST(Skeleton, WorldPassGivesTheSameBitsAsUpdatingBoneByBone) {
    // Chains with a branch, so the pass both hands a parent's world on and reloads it; unequal
    // shears, reflections and a huge angle, in whole and part batches of every vector width.
    const char* json = R"({"bones": [{"name": "b0", "rotation": 10, "x": 3},
        {"name": "b1", "parent": "b0", "x": 20}, {"name": "b2", "parent": "b1", "x": 15},
        {"name": "b3", "parent": "b2", "x": 10}, {"name": "b4", "parent": "b1", "y": 8},
        {"name": "b5", "parent": "b4", "x": 7}, {"name": "b6", "parent": "b0", "x": -5},
        {"name": "b7", "parent": "b6", "x": 12}, {"name": "b8", "parent": "b7", "x": 9},
        {"name": "b9", "parent": "b8", "x": 4}, {"name": "b10", "parent": "b9", "x": 6}]})";
    auto data = spine::SkeletonJson(nullptr).readSkeletonData(json, "chains.json");
    for (int lanes : {8, 4, 1}) {
        SCOPED_TRACE("local matrices in vectors of " + std::to_string(lanes));
        spine::Bone::limitVectorLanes(lanes);
        spine::Skeleton skeleton(data);
        std::vector<spine::Bone>& bones = skeleton.getBones();
        ASSERT_EQ(bones.size(), 11u);
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const float n = static_cast<float>(i);
            bones[i].setRotation(17.3f * n - 40.f);
            bones[i].setScale(1.f + 0.1f * n, i == 4 ? -0.9f : 0.9f);
        }
        bones[3].setShear(5.f, -12.f);
        bones[7].setShear(0.f, 30.f);
        bones[5].setRotation(3e9f);
        skeleton.updateWorldTransform();
        // Then only some bones change, so the pass gathers them.
        bones[2].setRotation(91.f);
        bones[6].setRotation(-179.5f);
        bones[9].setScaleX(-1.5f);
        skeleton.updateWorldTransform();
        for (spine::Bone& bone : bones) {
            const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
            const float x = bone.getWorldX(), y = bone.getWorldY();
            // Alone: the local matrix rebuilt one bone at a time and the world composed in scalars.
            const float scaleX = bone.getScaleX();
            bone.setScaleX(scaleX * 2.f);
            bone.setScaleX(scaleX);
            bone.updateWorldTransform();
            const std::string name = bone.getData().name;
            EXPECT_EQ(bone.getA(), a) << name;
            EXPECT_EQ(bone.getB(), b) << name;
            EXPECT_EQ(bone.getC(), c) << name;
            EXPECT_EQ(bone.getD(), d) << name;
            EXPECT_EQ(bone.getWorldX(), x) << name;
            EXPECT_EQ(bone.getWorldY(), y) << name;
        }
    }
    spine::Bone::limitVectorLanes(8);
}
