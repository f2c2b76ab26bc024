// Labels: re-measuring a wrapped text after each change (what shortening loops do), and rebuilding
// its glyph picture for the next frame.
#include "Host.h"
#include "Label.h"
#include "RenderTexture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kText =
    "Tap the egg to crack it open and find out which toy is hiding inside. Every toy answers taps and "
    "drags with its own animations and sounds.";

// The 600-wide box makes the text wrap, so a change of string can alter the line breaks and not
// just the width.
engine::Label* makeLabel() {
    return engine::Label::createWithTTF(kText, "Trebuchet MS.ttf", 36.f, {600.f, 0.f}, engine::TextHAlignment::CENTER);
}

// Declared after the host, the label is released before the host is destroyed. The RefPtr holds it
// through all the iterations.
void BM_LabelSetStringRelayout(benchmark::State& state) {
    HostOptions options;
    options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
    Host host(options);
    engine::RefPtr<engine::Label> label = makeLabel();
    if (!label) {
        state.SkipWithError("no font");
        return;
    }
    const std::string texts[2] = {kText, std::string(kText) + " And again."};
    int i = 0;
    for (auto _ : state) {
        // The XOR flips the index before it is used: 1, 0, 1 and so on. The first pass therefore
        // already differs from the text the label was created with, and no pass sets the string it
        // already has.
        label->setString(texts[i ^= 1]);
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_LabelSetStringRelayout)->Unit(benchmark::kMicrosecond);

void BM_LabelRedrawAfterChange(benchmark::State& state) {
    HostOptions options;
    options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
    Host host(options);
    engine::RefPtr<engine::Label> label = makeLabel();
    engine::RefPtr<engine::RenderTexture> rt = engine::RenderTexture::create(640, 240);
    if (!label || !rt) {
        state.SkipWithError("no font or picture");
        return;
    }
    // With the anchor at its lower left corner, the 600-wide box starts at the label's position
    // and fits the 640-wide target.
    label->setAnchorPoint(engine::Vec2::ZERO);
    label->enableShadow({0, 0, 0, 100}, {-2.f, -2.f}, 0);
    const std::string texts[2] = {kText, std::string(kText) + " And again."};
    int i = 0;
    for (auto _ : state) {
        label->setString(texts[i ^= 1]);   // the glyph picture is rebuilt at this draw
        rt->beginWithClear(0, 0, 0, 0);
        rt->visit(label);
        rt->end();
        // Reading a pixel back makes each pass use the drawn result.
        benchmark::DoNotOptimize(rt->readPixel(0, 0));
    }
}
BENCHMARK(BM_LabelRedrawAfterChange)->Unit(benchmark::kMicrosecond);

} // namespace
