// The main page as the child sees it: the kids waiting for the choice, the title, the corner buttons.
#include "AppDelegate.h"
#include "EggObject.h"
#include "MainPage.h"
#include "MainpageObject.h"

#include "Skeleton.h"
#include "SkeletonAnimation.h"
#include "Slot.h"

#include "Director.h"
#include "Host.h"
#include "Ref.h"
#include "RenderTexture.h"
#include "Renderer.h"
#include "Scene.h"
#include "TextureCache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// A host with the game launched and brought to the main page's menu (about 8 s of frames).
struct LaunchedGame {
    LaunchedGame() : host(options()) {
        (void)host.launch(std::make_unique<AppDelegate>());
        host.advance(9.f);
    }
    static HostOptions options() {
        HostOptions options;
        options.windowSize = {1280.f, 720.f};
        options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
        options.writablePath = (std::filesystem::temp_directory_path() / "pimbora-bench-data").string() + "/";
        std::filesystem::create_directories(options.writablePath);
        return options;
    }
    Host host;
};

// One frame of the running main page: actions, timers, skeleton updates, no drawing.
void BM_MainPageFrameUpdate(benchmark::State& state) {
    LaunchedGame game;
    for (auto _ : state) game.host.step();
}
BENCHMARK(BM_MainPageFrameUpdate)->Unit(benchmark::kMicrosecond);

// The same frame drawn by the software renderer into a 1280 × 720 picture, on the given number of
// band threads (wall-clock time, since the bands run on other threads too).
void BM_MainPageFrameUpdateAndDraw(benchmark::State& state) {
    LaunchedGame game;
    engine::Renderer::setBandThreads(static_cast<int>(state.range(0)));
    engine::RefPtr<engine::RenderTexture> target(engine::RenderTexture::create(1280, 720));
    for (auto _ : state) {
        game.host.step();
        target->beginWithClear(0.f, 0.f, 0.f, 1.f);
        target->visit(engine::Director::getInstance()->getRunningScene());
        target->end();
    }
    engine::Renderer::setBandThreads(0);
}
BENCHMARK(BM_MainPageFrameUpdateAndDraw)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Runs frames until `done` holds or `seconds` pass.
template <class Done>
bool runUntil(Host& host, Done done, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
        if (done()) return true;
        host.step();
    }
    return done();
}

void tapSlot(Host& host, VELDO_SkeletonNode* node, spine::SkeletonAnimation* skeleton, const char* slot) {
    const spine::Slot* found = skeleton ? skeleton->findSlot(slot) : nullptr;
    if (!found) return;
    const engine::Rect box = node->slotBoundingBox(found);
    const float x = box.origin.x + box.size.width / 2.f;
    const float y = box.origin.y + box.size.height / 2.f;
    host.touchDown(0, x, y);
    host.step();
    host.touchUp(0, x, y);
    host.step();
}

MainPage* runningPage() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* page = dynamic_cast<MainPage*>(child)) return page;
    }
    return nullptr;
}

void drawFrame(engine::RenderTexture* target) {
    target->beginWithClear(1.f, 1.f, 1.f, 1.f);
    target->visit(engine::Director::getInstance()->getRunningScene());
    target->end();
}

// Memory: twenty eggs in a row, each toy drawn once it shows; the texture cache afterwards against
// the page's own textures before the first egg. The counters are the figures to read.
void BM_TwentyEggsTextureCache(benchmark::State& state) {
    for (auto _ : state) {
        LaunchedGame game;
        engine::RefPtr<engine::RenderTexture> target(engine::RenderTexture::create(1280, 720));
        MainPage* page = runningPage();
        if (!page) {
            state.SkipWithError("no main page");
            return;
        }
        MainpageObject* kids = page->getKids();
        EggObject* egg = page->getEgg();
        (void)runUntil(game.host, [kids] { return kids->getChoiceMode(); }, 10.f);
        tapSlot(game.host, kids, kids->getSkeleton(), "touch_bimbo");
        auto eggWaiting = [egg] { return egg->getTappable() && !egg->animationsRunning(); };
        (void)runUntil(game.host, [&] { return eggWaiting() && kids->getCanGoBack(); }, 10.f);
        drawFrame(target.get());
        auto& cache = engine::TextureCache::getInstance();
        state.counters["page_textures"] = static_cast<double>(cache.getTextureCount());
        state.counters["page_bytes"] = static_cast<double>(cache.getTotalBytes());
        for (std::size_t eggs = 1; eggs <= 20; ++eggs) {
            for (int tap = 0; tap < 7; ++tap) {
                (void)runUntil(game.host, eggWaiting, 5.f);
                tapSlot(game.host, egg, egg->getSkeleton(), "egg1");
            }
            (void)runUntil(game.host, [page, eggs] { return page->getPimboraHistory().size() >= eggs % 19 || eggs == 19; }, 5.f);
            (void)runUntil(game.host, [egg] { return !egg->animationsRunning(); }, 5.f);
            game.host.advance(1.1f);   // the toy is enabled and plays a little
            drawFrame(target.get());
            if (eggs < 20) {
                page->btnReplayClick(nullptr);
                game.host.step();
            }
        }
        state.counters["after_20_textures"] = static_cast<double>(cache.getTextureCount());
        state.counters["after_20_bytes"] = static_cast<double>(cache.getTotalBytes());
        state.counters["last_toy"] = static_cast<double>(page->getCurrentPimbora());
    }
}
BENCHMARK(BM_TwentyEggsTextureCache)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
