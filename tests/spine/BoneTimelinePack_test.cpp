/*
 * Checks that applying an animation's bone timelines together as a pack leaves a skeleton in
 * exactly the pose that applying them one after another gives. The tests pose two skeletons built
 * from one rig, usually after moving both off the setup pose by the same amounts, then compare
 * every local bone value. Along the way they cover the per-property flags that choose the blend
 * base, the order of timelines sharing a property, very short key spans, and key hints carried
 * from one apply to the next.
 */
#include "Animation.h"
#include "BoneTimeline.h"
#include "BoneTimelinePack.h"
#include "Skeleton.h"
#include "SkeletonJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three bones off their setup identity, and an animation keying every bone property: rotations the
// short way round through ±180 with Bézier keys, a translation starting late (linear), scale stepped
// then eased, and a shear of twelve keys (searched rather than walked).
constexpr const char* kRig = R"({"skeleton": {"spine": "3.8.99"},
  "bones": [{"name": "root"},
            {"name": "a", "parent": "root", "x": 10, "y": -4, "rotation": 170, "scaleX": 2, "shearY": 5},
            {"name": "b", "parent": "a", "x": 3, "rotation": -20, "scaleY": 0.5, "shearX": -8}],
  "animations": {"all": {"bones": {
    "a": {"rotate": [{"time": 0, "angle": 0, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1},
                     {"time": 0.5, "angle": 30, "curve": 0.9, "c2": 0.1, "c3": 0.1, "c4": 1}, {"time": 1, "angle": -150}],
          "translate": [{"time": 0.25, "x": 5, "y": 1}, {"time": 0.75, "x": -5, "y": 9}],
          "scale": [{"time": 0, "x": 1, "y": 1, "curve": "stepped"}, {"time": 0.4, "x": 2, "y": 0.5, "curve": 0, "c2": 0.5, "c3": 1, "c4": 0.5},
                    {"time": 0.9, "x": 0.5, "y": 3}]},
    "b": {"rotate": [{"time": 0.1, "angle": 175}, {"time": 0.6, "angle": -175}],
          "shear": [{"time": 0, "x": 0}, {"time": 0.1, "x": 4}, {"time": 0.2, "x": -4}, {"time": 0.3, "x": 8},
                    {"time": 0.4, "x": 2, "curve": "stepped"}, {"time": 0.5, "x": 6}, {"time": 0.6, "x": -2, "y": 3},
                    {"time": 0.7, "x": 1, "curve": 0.5, "c2": 0, "c3": 0.5, "c4": 1}, {"time": 0.8, "x": 9},
                    {"time": 0.9, "x": 0}, {"time": 0.95, "x": 3}, {"time": 1, "x": -1, "y": -2}]}
  }}}})";

// Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. A failed
// read is reported with the reader's error and the null goes back to the caller, so each test
// asserts on the result before using it.
std::shared_ptr<spine::SkeletonData> rig() {
    spine::SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(kRig, "pack.json");
    EXPECT_TRUE(data) << reader.getError();
    return data;
}

/// A pose away from the setup pose, for blends from the current values.
void disturb(spine::Skeleton& skeleton) {
    // The edits below are relative to the current values, so starting from the setup pose makes
    // the result the same on every call, whatever was applied before.
    skeleton.setToSetupPose();
    // Grows by one per bone so that neighbours are moved by different amounts. For bone a, k is 2:
    // rotation goes from 170 to 90, x from 10 to 14 and scaleY from 1 to 1.5.
    float k = 1.f;
    for (spine::Bone& bone : skeleton.getBones()) {
        bone.setRotation(bone.getRotation() - 40.f * k);
        bone.setPosition(bone.getX() + 2.f * k, bone.getY() - k);
        bone.setScale(bone.getScaleX() * 1.5f, bone.getScaleY() + 0.25f * k);
        bone.setShear(bone.getShearX() + 3.f, bone.getShearY() - 6.f * k);
        k += 1.f;
    }
}

// Compares with EXPECT_EQ, not a tolerance, so the two paths must agree to the exact float. A NaN
// fails even when both sides have it, as NaN never equals itself. Only local values are read, so
// no world transform update is needed first.
void expectSamePose(const spine::Skeleton& packed, const spine::Skeleton& alone, const std::string& where) {
    for (std::size_t i = 0; i < packed.getBones().size(); ++i) {
        const spine::Bone &p = packed.getBones()[i], &a = alone.getBones()[i];
        SCOPED_TRACE(where + " bone " + std::to_string(i));
        EXPECT_EQ(p.getRotation(), a.getRotation());
        EXPECT_EQ(p.getX(), a.getX());
        EXPECT_EQ(p.getY(), a.getY());
        EXPECT_EQ(p.getScaleX(), a.getScaleX());
        EXPECT_EQ(p.getScaleY(), a.getScaleY());
        EXPECT_EQ(p.getShearX(), a.getShearX());
        EXPECT_EQ(p.getShearY(), a.getShearY());
    }
}

} // namespace

TEST(BoneTimelinePack, PosesAsEachBoneTimelineAlone) {
    auto data = rig();
    ASSERT_TRUE(data);
    const spine::Animation& animation = *data->findAnimation("all");
    // Three timelines for a (rotate, translate, scale) and two for b (rotate, shear).
    ASSERT_EQ(animation.getBoneTimelines().size(), 5u);
    spine::Skeleton packed(data), alone(data);
    // Covers times before the first key, on keys, between them and past the last one. At 0.05, for
    // example, a's translation (from 0.25) and b's rotation (from 0.1) have not started while the
    // others have.
    const float times[] = {-0.1f, 0.f, 0.05f, 0.1f, 0.2f, 0.25f, 0.33f, 0.4f, 0.45f, 0.5f, 0.55f, 0.71f,
                           0.75f, 0.86f, 0.9f, 0.97f, 1.f, 1.5f};
    for (const bool inactive : {false, true})
        for (const spine::MixBase base : {spine::MixBase::Setup, spine::MixBase::Current})
            for (const float alpha : {1.f, 0.35f})
                for (const float time : times) {
                    // Both skeletons are reset on every pass. Otherwise a blend from the current
                    // values would build on the previous pass, and one mismatch would spread to
                    // all later ones.
                    disturb(packed);
                    disturb(alone);
                    // Bone 2 is b. Its flag is set on both skeletons, so the pack has to treat an
                    // inactive bone just as the single timelines do.
                    packed.getBones()[2].setActive(!inactive);
                    alone.getBones()[2].setActive(!inactive);
                    animation.apply(packed, time, alpha, base, false);
                    for (const auto& timeline : animation.getTimelines()) timeline->apply(alone, time, alpha, base, false);
                    expectSamePose(packed, alone,
                                   "time " + std::to_string(time) + " alpha " + std::to_string(alpha) +
                                       (base == spine::MixBase::Setup ? " from setup" : " from current") +
                                       (inactive ? " b inactive" : ""));
                }
}

TEST(BoneTimelinePack, KeyedFlagsPickTheBaseAndMarkWhatWasSet) {
    auto data = rig();
    ASSERT_TRUE(data);
    const spine::Animation& animation = *data->findAnimation("all");
    const spine::PropertyLayout layout = spine::PropertyLayout::of(*data);
    using Property = spine::BoneTimeline::Property;
    // Property ids serve as indexes into the flag vectors below, which is why those are sized from
    // the layout.
    const int aRotate = layout.bone(1, static_cast<int>(Property::Rotate));
    const int aScale = layout.bone(1, static_cast<int>(Property::Scale));

    // A lower layer has keyed a's rotation: it blends over the current value; the rest from the setup pose.
    spine::Skeleton packed(data), alone(data);
    disturb(packed);
    disturb(alone);
    std::vector<uint8_t> keyed(static_cast<std::size_t>(layout.size()), 0);
    // The choice of base shows at half weight: disturb leaves a at 90 degrees while its setup
    // rotation is 170, so blending from one or the other ends at a different angle.
    keyed[static_cast<std::size_t>(aRotate)] = 1;
    animation.getBoneTimelines().apply(packed, 0.3f, 0.5f, spine::MixBase::Setup, layout, &keyed);
    // Makes the same choice of base by hand: the current value for the one property flagged
    // beforehand, the setup pose for the other four. Time 0.3 is past the first key of all five
    // timelines.
    for (const auto& timeline : animation.getTimelines()) {
        const int id = timeline->getPropertyId(layout);
        timeline->apply(alone, 0.3f, 0.5f, id == aRotate ? spine::MixBase::Current : spine::MixBase::Setup, false);
    }
    expectSamePose(packed, alone, "a's rotation keyed below");
    for (const auto& timeline : animation.getTimelines())
        EXPECT_EQ(keyed[static_cast<std::size_t>(timeline->getPropertyId(layout))], 1) << timeline->getPropertyId(layout);
    // One flag was set beforehand and four by the apply. The exact count shows that no flag was
    // set for a property without a timeline.
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), 1), 5);

    // Properties outside the flags (a layout of fewer bones) are left alone.
    disturb(packed);
    const float shearBefore = packed.getBones()[2].getShearX(), scaleBefore = packed.getBones()[1].getScaleX();
    // Holds flags for ids 0 to aScale - 1 only, so a's scale and b's shear have no entry, while
    // a's rotation still does.
    std::vector<uint8_t> fewer(static_cast<std::size_t>(aScale), 0);
    animation.getBoneTimelines().apply(packed, 0.5f, 1.f, spine::MixBase::Setup, layout, &fewer);
    EXPECT_EQ(packed.getBones()[1].getScaleX(), scaleBefore);
    EXPECT_EQ(packed.getBones()[2].getShearX(), shearBefore);
    EXPECT_FLOAT_EQ(packed.getBones()[1].getRotation(), 200.f); // a's rotation has a flag: 170 + 30 at the key
}

TEST(BoneTimelinePack, TimelinesOfOneBonePropertyKeepTheirOrder) {
    // Packed in bone order, but a second timeline keying the same property still blends over the
    // first (so, at full weight, the later one wins), as applying them one by one in order does.
    auto data = rig();
    ASSERT_TRUE(data);
    using Property = spine::BoneTimeline::Property;
    // Builds two linear keys at 0 and 1, running from v1 to -v1 and from v2 to twice v2. At time
    // 0.25 that gives 0.5 * v1 and 1.25 * v2.
    auto key = [](Property property, int bone, float v1, float v2) {
        auto timeline = std::make_unique<spine::BoneTimeline>(property, bone, 2);
        timeline->setFrame(0, 0.f, v1, v2);
        timeline->setFrame(1, 1.f, -v1, v2 * 2.f);
        return timeline;
    };
    std::vector<std::unique_ptr<spine::Timeline>> timelines;
    // Bones come in the order 2, 1, 1, 1, 0, 1, so packing by bone has to move entries. The two
    // rotations of bone 1, and its two translations, must still keep their relative order.
    timelines.push_back(key(Property::Rotate, 2, 10.f, 0.f));
    timelines.push_back(key(Property::Rotate, 1, 40.f, 0.f));
    timelines.push_back(key(Property::Translate, 1, 3.f, 4.f));
    timelines.push_back(key(Property::Rotate, 1, -25.f, 0.f));
    timelines.push_back(key(Property::Translate, 0, 1.f, 1.f));
    timelines.push_back(key(Property::Translate, 1, -7.f, 2.f));
    const spine::Animation animation("twice", std::move(timelines), 1.f);
    const spine::PropertyLayout layout = spine::PropertyLayout::of(*data);

    spine::Skeleton packed(data), alone(data);
    disturb(packed);
    disturb(alone);
    std::vector<uint8_t> keyed(static_cast<std::size_t>(layout.size()), 0), keyedAlone = keyed;
    animation.getBoneTimelines().apply(packed, 0.25f, 1.f, spine::MixBase::Setup, layout, &keyed);
    // Repeats the flag rule one timeline at a time: the first to key a property starts from the
    // setup pose and sets the flag, and a later one finds it set and blends over the current
    // value.
    for (const auto& timeline : animation.getTimelines()) {
        uint8_t& flag = keyedAlone[static_cast<std::size_t>(timeline->getPropertyId(layout))];
        timeline->apply(alone, 0.25f, 1.f, flag ? spine::MixBase::Current : spine::MixBase::Setup, false);
        flag = 1;
    }
    expectSamePose(packed, alone, "two timelines per property");
    // The later rotation runs from -25 to 25, so it is -12.5 at 0.25 and the bone ends at 157.5.
    // Had the earlier one won, it would be 170 + 20 = 190.
    EXPECT_FLOAT_EQ(packed.getBones()[1].getRotation(), 170.f - 25.f * 0.5f); // the later rotation
    EXPECT_EQ(keyed, keyedAlone);
}

TEST(BoneTimelinePack, AVanishingSpanStartsAtItsFirstKey) {
    // Segments take their fraction by one multiplication with the span's reciprocal; a span too
    // short for a finite reciprocal (a denormal time) must still give its first key's value at its
    // start, not a product of zero and infinity.
    auto data = rig();
    ASSERT_TRUE(data);
    using Property = spine::BoneTimeline::Property;
    std::vector<std::unique_ptr<spine::Timeline>> timelines;
    for (const bool bezier : {false, true}) {
        auto timeline = std::make_unique<spine::BoneTimeline>(Property::Translate, bezier ? 2 : 1, 3);
        timeline->setFrame(0, 0.f, 5.f, -3.f);
        // The reciprocal of 1e-40 is about 1e40, beyond the largest float (about 3.4e38), so it
        // becomes infinity, and zero times infinity is NaN.
        timeline->setFrame(1, 1e-40f, 9.f, 7.f);
        timeline->setFrame(2, 1.f, 0.f, 0.f);
        if (bezier) timeline->getCurves().setBezier(0, 0.25f, 0.f, 0.75f, 1.f);
        timelines.push_back(std::move(timeline));
    }
    const spine::Animation animation("short", std::move(timelines), 1.f);
    spine::Skeleton packed(data), alone(data);
    animation.apply(packed, 0.f, 1.f, spine::MixBase::Setup, false);
    for (const auto& timeline : animation.getTimelines()) timeline->apply(alone, 0.f, 1.f, spine::MixBase::Setup, false);
    expectSamePose(packed, alone, "at the start of a vanishing span");
    // Checks the values themselves too, since both paths could agree on a wrong one. Bone a must
    // stand at (10 + 5, -4 - 3) and b at (3 + 5, 0 - 3), with and without a Bézier curve.
    for (const int bone : {1, 2}) {
        EXPECT_EQ(packed.getBones()[static_cast<std::size_t>(bone)].getX(), data->bones[static_cast<std::size_t>(bone)].x + 5.f);
        EXPECT_EQ(packed.getBones()[static_cast<std::size_t>(bone)].getY(), data->bones[static_cast<std::size_t>(bone)].y - 3.f);
    }
}

TEST(BoneTimelinePack, KeyHintsLeaveThePoseAFunctionOfTimeAlone) {
    // With the key of each timeline remembered from the applies before, a pose played forwards by
    // frames, backwards, or by jumps must equal the pose found afresh: over a long timeline
    // (searched), short ones (walked), keys at one time, and keys out of order.
    auto data = rig();
    ASSERT_TRUE(data);
    using Property = spine::BoneTimeline::Property;
    std::vector<std::unique_ptr<spine::Timeline>> timelines;
    auto longRotation = std::make_unique<spine::BoneTimeline>(Property::Rotate, 1, 12);
    for (int i = 0; i < 12; ++i) {
        // Twelve keys 0.1 apart swing between -30 and 40, and every third segment is eased, so
        // picking a neighbouring key by mistake changes the pose.
        longRotation->setFrame(static_cast<std::size_t>(i), 0.1f * static_cast<float>(i), i % 2 ? 40.f : -30.f);
        if (i % 3 == 0) longRotation->getCurves().setBezier(static_cast<std::size_t>(i), 0.3f, 0.f, 0.6f, 1.f);
    }
    timelines.push_back(std::move(longRotation));
    auto together = std::make_unique<spine::BoneTimeline>(Property::Translate, 2, 4);
    together->setFrame(0, 0.2f, 1.f, 2.f);
    together->setFrame(1, 0.5f, 3.f, -1.f);
    // Shares time 0.5 with the key before it but has other values, so a remembered key must settle
    // the tie as a new search does.
    together->setFrame(2, 0.5f, -6.f, 4.f);
    together->setFrame(3, 0.9f, 0.f, 8.f);
    timelines.push_back(std::move(together));
    auto unordered = std::make_unique<spine::BoneTimeline>(Property::Scale, 2, 4);
    unordered->setFrame(0, 0.f, 1.f, 1.f);
    unordered->setFrame(1, 0.6f, 2.f, 0.5f);
    // Its time, 0.3, is earlier than that of the key before it, 0.6. More than one segment can
    // then seem to fit a time, and the hint must not change which one is used.
    unordered->setFrame(2, 0.3f, 0.5f, 3.f);
    unordered->setFrame(3, 1.f, 1.5f, 1.f);
    timelines.push_back(std::move(unordered));
    const spine::Animation animation("hinted", std::move(timelines), 1.2f);
    const spine::PropertyLayout layout = spine::PropertyLayout::of(*data);

    std::vector<float> times;
    // Forwards at 60 frames a second up to 72 / 60 = 1.2, the animation's length, then backwards
    // three frames at a time, then jumps. The jumps repeat 0.5 and include -0.1, before every
    // first key.
    for (int frame = 0; frame <= 72; ++frame) times.push_back(static_cast<float>(frame) / 60.f);
    for (int frame = 72; frame >= 0; frame -= 3) times.push_back(static_cast<float>(frame) / 60.f);
    for (const float jump : {0.8f, 0.4f, 0.5f, 0.5f, 1.15f, 0.05f, -0.1f, 0.95f, 0.25f, 0.75f, 0.45f})
        times.push_back(jump);
    // Kept outside the loop so that each apply starts from the keys found by the one before. It
    // begins empty and must end with one entry per timeline.
    std::vector<uint32_t> hints;
    spine::Skeleton hinted(data), fresh(data);
    for (const float time : times) {
        disturb(hinted);
        disturb(fresh);
        // The flags, unlike the hints, are cleared for every time. Left set from the last pass,
        // they would make each property blend over its disturbed value instead of the setup pose.
        std::vector<uint8_t> keyed(static_cast<std::size_t>(layout.size()), 0), keyedFresh = keyed;
        animation.getBoneTimelines().apply(hinted, time, 0.7f, spine::MixBase::Setup, layout, &keyed, &hints);
        animation.getBoneTimelines().apply(fresh, time, 0.7f, spine::MixBase::Setup, layout, &keyedFresh);
        expectSamePose(hinted, fresh, "time " + std::to_string(time));
    }
    EXPECT_EQ(hints.size(), animation.getBoneTimelines().size());
}
