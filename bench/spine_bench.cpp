// Spine runtime: world transforms per bone and animation apply per timeline, on a 50-bone skeleton.
#include "AnimationState.h"
#include "Skeleton.h"
#include "SkeletonJson.h"
#include "VertexAttachment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBones = 50;

/// A tree of 50 bones (each the child of the one five before it, so chains of ten) and one looping
/// animation keying rotation and translation on every bone, with Bézier curves.
std::shared_ptr<spine::SkeletonData> fiftyBones() {
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i)
        json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i < 5 ? 0 : i - 5) +
                R"(", "x": 20, "rotation": )" + std::to_string(i % 7) + "}";
    json += R"(], "animations": {"wave": {"bones": {)";
    for (int i = 0; i < kBones; ++i) {
        if (i) json += ",";
        json += R"("b)" + std::to_string(i) + R"(": {"rotate": [{"time": 0, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1},
            {"time": 0.5, "angle": 30}, {"time": 1, "angle": 0}], "translate": [{"time": 0}, {"time": 1, "x": 10, "y": 5}]})";
    }
    json += "}}}}";
    return spine::SkeletonJson(nullptr).readSkeletonData(json, "bench.json");
}

void perBone(benchmark::State& state) {
    state.counters["per_bone"] =
        benchmark::Counter(kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SpineWorldTransformPosed(benchmark::State& state) {
    spine::Skeleton skeleton(fiftyBones());
    for (auto _ : state) {
        skeleton.updateWorldTransform();
        benchmark::DoNotOptimize(skeleton.getBones().back().getWorldX());
    }
    perBone(state);
}
BENCHMARK(BM_SpineWorldTransformPosed);

// Every bone turns every frame, so every local matrix is rebuilt (the animated case).
void BM_SpineWorldTransformTurning(benchmark::State& state) {
    spine::Skeleton skeleton(fiftyBones());
    float angle = 0.f;
    for (auto _ : state) {
        angle += 0.5f;
        for (spine::Bone& bone : skeleton.getBones()) bone.setRotation(angle);
        skeleton.updateWorldTransform();
        benchmark::DoNotOptimize(skeleton.getBones().back().getWorldX());
    }
    perBone(state);
}
BENCHMARK(BM_SpineWorldTransformTurning);

void BM_SpineApplyAnimation(benchmark::State& state) {
    auto data = fiftyBones();
    spine::Skeleton skeleton(data);
    spine::AnimationState animation(std::make_shared<spine::AnimationStateData>(data));
    animation.setAnimation(0, "wave", true);
    const auto timelines = static_cast<double>(data->findAnimation("wave")->getTimelines().size());
    for (auto _ : state) {
        animation.update(1.f / 60.f);
        animation.apply(skeleton); // includes the world transform of the 50 bones
        benchmark::DoNotOptimize(skeleton.getBones().back().getWorldX());
    }
    state.counters["per_timeline"] =
        benchmark::Counter(timelines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpineApplyAnimation);

} // namespace

namespace {

constexpr int kRigBones = 2000;
constexpr int kChain = 20;

/// A rig of 2,000 bones: 100 chains of 20 under the root (each bone the child of the one before it),
/// each chain's last two bones bent by an IK constraint towards a target of its own, every other
/// chain's middle bone following its neighbour's by a transform constraint, and one weighted mesh of
/// eight vertices over four bones per chain. One looping animation turns every bone with Bézier keys
/// and moves the IK targets.
std::shared_ptr<spine::SkeletonData> largeRig() {
    const int chains = (kRigBones - 1) / (kChain + 1);
    std::string bones = R"({"name": "root"})", ik, transform, slots, skins, keys;
    auto name = [](int chain, int link) { return "c" + std::to_string(chain) + "_" + std::to_string(link); };
    int count = 1;
    for (int c = 0; c < chains; ++c) {
        for (int l = 0; l < kChain; ++l, ++count)
            bones += R"(, {"name": ")" + name(c, l) + R"(", "parent": ")" + (l == 0 ? std::string("root") : name(c, l - 1)) +
                     R"(", "x": 12, "length": 12, "rotation": )" + std::to_string((c + l) % 11) + "}";
        bones += R"(, {"name": "t)" + std::to_string(c) + R"(", "parent": "root", "x": 200, "y": )" + std::to_string(c) + "}";
        ++count;
        if (c) ik += ",";
        ik += R"({"name": "ik)" + std::to_string(c) + R"(", "order": )" + std::to_string(c) + R"(, "bones": [")" +
              name(c, kChain - 2) + R"(", ")" + name(c, kChain - 1) + R"("], "target": "t)" + std::to_string(c) + R"("})";
        if (c % 2) {
            if (!transform.empty()) transform += ",";
            transform += R"({"name": "tc)" + std::to_string(c) + R"(", "order": )" + std::to_string(chains + c) +
                         R"(, "bones": [")" + name(c, kChain / 2) + R"("], "target": ")" + name(c - 1, kChain / 2) +
                         R"(", "rotateMix": 0.5, "translateMix": 0, "scaleMix": 0, "shearMix": 0})";
        }
        if (c) slots += ",", skins += ",";
        slots += R"({"name": "s)" + std::to_string(c) + R"(", "bone": ")" + name(c, 0) + R"(", "attachment": "m"})";
        std::string vertices;
        for (int v = 0; v < 8; ++v) {
            if (v) vertices += ",";
            vertices += "2," + std::to_string(count - kChain - 1 + (v % 4) * 4) + ",1," + std::to_string(v) + ",0.5," +
                        std::to_string(count - kChain - 1 + (v % 4) * 4 + 1) + ",2," + std::to_string(v) + ",0.5";
        }
        skins += R"("s)" + std::to_string(c) + R"(": {"m": {"type": "mesh", "hull": 8, "uvs": [0,0,1,0,1,1,0,1,0,0.5,1,0.5,0.5,0,0.5,1],
            "triangles": [0,1,2, 2,3,0, 4,5,6, 6,7,4], "vertices": [)" + vertices + "]}}";
    }
    for (int c = 0; c < chains; ++c) {
        for (int l = 0; l < kChain; ++l) {
            if (!keys.empty()) keys += ",";
            keys += R"(")" + name(c, l) + R"(": {"rotate": [{"time": 0, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1},
                {"time": 0.5, "angle": 30, "curve": 0.5, "c2": 0.1, "c3": 0.9, "c4": 0.8}, {"time": 1, "angle": 0}]})";
        }
        keys += R"(, "t)" + std::to_string(c) + R"(": {"translate": [{"time": 0}, {"time": 1, "x": -40, "y": 30}]})";
    }
    std::string json = R"({"skeleton": {"spine": "3.8.99"}, "bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "ik": [)" + ik +
                       R"(], "transform": [)" + transform + R"(], "skins": [{"name": "default", "attachments": {)" + skins +
                       R"(}}], "animations": {"wave": {"bones": {)" + keys + "}}}}";
    spine::SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(json, "rig.json");
    if (!data) std::fprintf(stderr, "rig: %s\n", reader.getError().c_str());
    return data;
}

void perRigBone(benchmark::State& state, std::size_t bones) {
    state.counters["per_bone"] = benchmark::Counter(static_cast<double>(bones),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of the rig: advance and apply the animation, update the world (bones and constraints
// interleaved), and compute every mesh's world vertices.
void BM_SpineRigFrame(benchmark::State& state) {
    auto data = largeRig();
    if (!data) {
        state.SkipWithError("rig did not load");
        return;
    }
    spine::Skeleton skeleton(data);
    spine::AnimationState animation(std::make_shared<spine::AnimationStateData>(data));
    animation.setAnimation(0, "wave", true);
    std::vector<float> world(16);
    for (auto _ : state) {
        animation.update(1.f / 60.f);
        animation.apply(skeleton);
        for (const spine::Slot& slot : skeleton.getSlots()) {
            const auto* mesh = static_cast<const spine::VertexAttachment*>(slot.getAttachment());
            mesh->computeWorldVertices(slot, 0, 16, world.data(), 0, 2);
        }
        benchmark::DoNotOptimize(world.data());
    }
    perRigBone(state, skeleton.getBones().size());
}
BENCHMARK(BM_SpineRigFrame);

// The rig's world transform with every bone turning each frame (constraints included).
void BM_SpineRigWorldTransformTurning(benchmark::State& state) {
    auto data = largeRig();
    if (!data) {
        state.SkipWithError("rig did not load");
        return;
    }
    spine::Skeleton skeleton(data);
    float angle = 0.f;
    for (auto _ : state) {
        angle += 0.5f;
        for (spine::Bone& bone : skeleton.getBones()) bone.setRotation(angle);
        skeleton.updateWorldTransform();
        benchmark::DoNotOptimize(skeleton.getBones().back().getWorldX());
    }
    perRigBone(state, skeleton.getBones().size());
}
BENCHMARK(BM_SpineRigWorldTransformTurning);

} // namespace
