// Spine runtime: world transforms per bone and animation apply per timeline, on a 50-bone skeleton.
#include "AnimationState.h"
#include "Skeleton.h"
#include "SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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
