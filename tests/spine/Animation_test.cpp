#include "AnimationState.h"
#include "Curves.h"
#include "Skeleton.h"
#include "SpineFixtures.h"
#include "VertexAttachment.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Curves, LinearSteppedAndBezierEase) {
    spine::Curves curves(3);
    curves.setStepped(1);
    curves.setBezier(2, 0.5f, 0.f, 0.5f, 1.f); // ease in and out
    EXPECT_FLOAT_EQ(curves.getPercent(0, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(curves.getPercent(1, 0.9f), 0.f);
    EXPECT_NEAR(curves.getPercent(2, 0.5f), 0.5f, 1e-3f);
    EXPECT_LT(curves.getPercent(2, 0.2f), 0.2f);
    EXPECT_GT(curves.getPercent(2, 0.8f), 0.8f);
    EXPECT_NEAR(curves.getPercent(2, 1.f), 1.f, 1e-6f);
    // A fraction that is not a number (a NaN time) stays at the segment's start.
    EXPECT_EQ(curves.getPercent(2, std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(Curves, BezierKeysFollowTheCurveItself) {
    // Reference: x(t) solved by bisection in double precision, then y(t).
    auto reference = [](double cx1, double cy1, double cx2, double cy2, double p) {
        auto at = [](double t, double c1, double c2) {
            double u = 1 - t;
            return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
        };
        double lo = 0, hi = 1;
        for (int i = 0; i < 80; ++i) ((at(0.5 * (lo + hi), cx1, cx2) < p) ? lo : hi) = 0.5 * (lo + hi);
        return at(0.5 * (lo + hi), cy1, cy2);
    };
    struct Case {
        float cx1, cy1, cx2, cy2;
    };
    const Case cases[] = {
        {1.f / 3.f, 0.f, 2.f / 3.f, 1.f}, // x(t) = t: y is the cubic itself
        {0.25f, 0.1f, 0.25f, 1.f},        // ease out
        {0.9f, 0.f, 0.1f, 1.f},           // steep S: flat ends, a near-vertical middle
        {0.f, 0.f, 1.f, 1.f},             // zero slope at both ends of x(t)
        {1.f, 0.f, 0.f, 1.f},             // x(t) stalls in the middle
        {0.5f, -0.6f, 0.5f, 1.7f},        // overshoot both ways
    };
    for (const Case& c : cases) {
        spine::Curves curves(1);
        curves.setBezier(0, c.cx1, c.cy1, c.cx2, c.cy2);
        for (int k = 0; k <= 100; ++k) {
            const float p = static_cast<float>(k) / 100.f;
            EXPECT_NEAR(curves.getPercent(0, p), reference(c.cx1, c.cy1, c.cx2, c.cy2, p), 1e-4)
                << c.cx1 << "," << c.cy1 << "," << c.cx2 << "," << c.cy2 << " at " << p;
        }
    }
}

TEST(Curves, BezierSolveMatchesTheCurveOverItsWholeDomain) {
    // Every pair of x control values on a tenth grid (flat ends, stalls and near-vertical middles
    // among them), y control values inside and beyond 0..1, and fractions of the segment all along
    // it: the table start and the Newton steps must land on the curve as a double bisection does.
    auto at = [](double t, double c1, double c2) {
        double u = 1 - t;
        return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
    };
    const float ys[][2] = {{0.f, 1.f}, {-0.5f, 1.5f}, {1.f, 0.f}, {0.3f, 0.3f}};
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            for (const auto& y : ys) {
                const float cx1 = static_cast<float>(i) / 10.f, cx2 = static_cast<float>(j) / 10.f;
                spine::Curves curves(1);
                curves.setBezier(0, cx1, y[0], cx2, y[1]);
                for (int k = 0; k <= 997; ++k) {
                    const float p = static_cast<float>(k) / 997.f;
                    double lo = 0, hi = 1;
                    for (int n = 0; n < 60; ++n) ((at(0.5 * (lo + hi), cx1, cx2) < p) ? lo : hi) = 0.5 * (lo + hi);
                    ASSERT_NEAR(curves.getPercent(0, p), at(0.5 * (lo + hi), y[0], y[1]), 1e-4)
                        << cx1 << "," << y[0] << "," << cx2 << "," << y[1] << " at " << p;
                }
            }
}

TEST(Animation, TimelinesPoseBonesSlotsAndDrawOrder) {
    auto data = test::loadSource("test_animated");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    auto pose = [&](const char* name, float time) {
        skeleton.setToSetupPose();
        data->findAnimation(name)->apply(skeleton, time, 1.f, spine::MixBase::Setup, false);
        skeleton.updateWorldTransform();
    };
    struct BoneCase {
        const char* animation;
        float time;
        const char* bone;
        float x, y, rotation, scaleX, shearX;
    };
    const BoneCase cases[] = {
        {"move", 0.25f, "body", 25, 0, 0, 1, 0},
        {"spin", 0.25f, "arm", 50, 50, 45, 1, 0},
        {"spin", 0.75f, "arm", 50, 50, 45, 1, 0},
        {"jump", 0.15f, "head", 0, 130, 0, 1.25f, 0},  // Bézier symmetric about the middle
        {"jump", 0.45f, "head", 0, 160, 0, 1.75f, 0},  // stepped: holds the key before
        {"jump", 0.6f, "head", 0, 100, 0, 2, 0},
        {"fade", 0.5f, "arm", 50, 50, 0, 1, 15},
        {"fade", 0.5f, "body", 0, 0, 0, 1.5f, 0},      // Bézier (0.5, 0, 0.5, 1), symmetric
    };
    for (const BoneCase& c : cases) {
        pose(c.animation, c.time);
        const spine::Bone& bone = *skeleton.findBone(c.bone);
        std::string what = std::string(c.animation) + " at " + std::to_string(c.time);
        EXPECT_NEAR(bone.getX(), c.x, 1e-3f) << what;
        EXPECT_NEAR(bone.getY(), c.y, 1e-2f) << what;
        EXPECT_NEAR(bone.getRotation(), c.rotation, 1e-3f) << what;
        EXPECT_NEAR(bone.getScaleX(), c.scaleX, 1e-2f) << what;
        EXPECT_NEAR(bone.getShearX(), c.shearX, 1e-3f) << what;
    }

    pose("fade", 0.5f);
    EXPECT_NEAR(skeleton.findSlot("head")->getColor().a, 0.5f, 1e-4f);
    EXPECT_NEAR(skeleton.findSlot("head")->getColor().g, 0.5f, 1e-4f);
    EXPECT_EQ(skeleton.findSlot("face")->getAttachment(), nullptr);
    pose("fade", 0.25f);
    EXPECT_EQ(skeleton.findSlot("face")->getAttachment()->getName(), "face_sad");

    auto names = [&] {
        std::string s;
        for (const spine::Slot* slot : skeleton.getDrawOrder()) s += slot->getData().name + " ";
        return s;
    };
    pose("shuffle", 0.25f);
    EXPECT_EQ(names(), "body arm head face touch_head ");
    pose("shuffle", 0.5f);
    EXPECT_EQ(names(), "head touch_head body arm face ");
    pose("shuffle", 1.f);
    EXPECT_EQ(names(), "body arm head face touch_head ");
}

TEST(Animation, DeformKeysMoveMeshVerticesAndLinkedMeshesFollowTheirParent) {
    auto data = test::loadSource("test_deform");
    ASSERT_TRUE(data);
    spine::Skeleton skeleton(data);
    const spine::Animation* bend = data->findAnimation("bend");
    ASSERT_TRUE(bend);
    // The vertex at float `index` of the slot's attachment, in skeleton space, half way through "bend".
    auto vertexAt = [&](const char* slotName, const char* attachment, std::size_t index) {
        skeleton.setToSetupPose();
        if (attachment) {
            EXPECT_TRUE(skeleton.setAttachment(slotName, attachment));
        }
        bend->apply(skeleton, 0.5f, 1.f, spine::MixBase::Setup, false);
        skeleton.updateWorldTransform();
        const spine::Slot& slot = *skeleton.findSlot(slotName);
        const auto& mesh = *static_cast<const spine::VertexAttachment*>(slot.getAttachment());
        std::vector<float> world(static_cast<std::size_t>(mesh.getWorldVerticesLength()));
        mesh.computeWorldVertices(slot, 0, world.size(), world.data(), 0, 2);
        // A read of that vertex alone (its influences and deform offsets skipped to) agrees.
        float alone[2] = {0.f, 0.f};
        mesh.computeWorldVertices(slot, index, 2, alone, 0, 2);
        EXPECT_EQ(alone[0], world[index]);
        EXPECT_EQ(alone[1], world[index + 1]);
        // An odd count writes whole vertices only, never past itself.
        float odd[4] = {0.f, 0.f, -7.f, -7.f};
        mesh.computeWorldVertices(slot, index, 3, odd, 0, 2);
        EXPECT_EQ(odd[0], world[index]);
        EXPECT_EQ(odd[2], -7.f);
        EXPECT_EQ(odd[3], -7.f);
        return engine::Vec2{world[index], world[index + 1]};
    };
    struct Case {
        const char* slot;
        const char* attachment;
        std::size_t index;
        float x, y;
    };
    const Case cases[] = {
        {"sheet", nullptr, 2, 105.f, 10.f},          // (100, 0) moved half of (10, 20)
        {"sheet", nullptr, 4, 100.f, 100.f},         // a vertex the key leaves alone
        {"sheet", "sheet_copy", 2, 105.f, 10.f},     // a linked mesh follows its parent's keys
        {"sheet", "sheet_own", 2, 100.f, 0.f},       // ... unless it keeps its own deform
        {"weighted", nullptr, 2, 143.f, 4.f},        // arm (100, 0) + (40, 0) + half of (6, 8)
        {"weighted", nullptr, 0, 100.f, 0.f},
    };
    for (const Case& c : cases) {
        engine::Vec2 v = vertexAt(c.slot, c.attachment, c.index);
        EXPECT_NEAR(v.x, c.x, 1e-4f) << c.slot << "/" << (c.attachment ? c.attachment : "setup") << " " << c.index;
        EXPECT_NEAR(v.y, c.y, 1e-4f) << c.slot << "/" << (c.attachment ? c.attachment : "setup") << " " << c.index;
    }
    // Showing another attachment drops the deform; the setup pose clears it.
    skeleton.setToSetupPose();
    bend->apply(skeleton, 1.f, 1.f, spine::MixBase::Setup, false);
    EXPECT_FALSE(skeleton.findSlot("sheet")->getDeform().empty());
    EXPECT_TRUE(skeleton.setAttachment("sheet", "sheet_copy"));
    EXPECT_FALSE(skeleton.findSlot("sheet")->getDeform().empty()) << "a linked mesh shares its parent's deform";
    EXPECT_TRUE(skeleton.setAttachment("sheet", "sheet_own"));
    EXPECT_TRUE(skeleton.findSlot("sheet")->getDeform().empty());
}
