// Drawing: a full frame of sprites, and the one-pixel read of the touch objects' transparency test.
#include "EngineReset.h"
#include "FileUtils.h"
#include "Image.h"
#include "Node.h"
#include "RenderTexture.h"
#include "Sprite.h"
#include "Texture2D.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace engine;

// A 96 × 96 picture with a transparent border and a gradient, so blending and skipping both happen.
RefPtr<Texture2D> benchTexture() {
    constexpr int kSide = 96;
    std::vector<uint8_t> px;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool border = x < 8 || y < 8 || x >= kSide - 8 || y >= kSide - 8;
            px.insert(px.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 128,
                                 static_cast<uint8_t>(border ? 0 : 200 + (x % 56))});
        }
    }
    Image image;
    (void)image.initWithRawData(px.data(), px.size(), kSide, kSide);
    return RefPtr<Texture2D>(Texture2D::createWithImage(&image));
}

void BM_RenderFrameOf200Sprites1024x768(benchmark::State& state) {
    resetEngineState();
    RefPtr<Texture2D> texture = benchTexture();
    RefPtr<Node> root = Node::create();
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(static_cast<float>((i * 97) % 1024), static_cast<float>((i * 61) % 768));
        s->setRotation(static_cast<float>(i * 13 % 360));
        s->setScale(0.75f + static_cast<float>(i % 5) * 0.25f);
        s->setOpacity(static_cast<uint8_t>(128 + i % 128));
        root->addChild(s);
    }
    RefPtr<RenderTexture> target = RenderTexture::create(1024, 768);
    for (auto _ : state) {
        target->beginWithClear(0.f, 0.f, 0.f, 1.f);
        target->visit(root);
        target->end();
        benchmark::DoNotOptimize(target->readPixel(512, 384));
    }
    resetEngineState();
}
BENCHMARK(BM_RenderFrameOf200Sprites1024x768)->Unit(benchmark::kMicrosecond);

// The whole transparent-pixel test as a touch object runs it: a fresh 1 × 1 render texture, the
// sprite's subtree (with a child) moved so the point falls on the pixel, the read, the restore.
void BM_OnePixelReadOfASpriteSubtree(benchmark::State& state) {
    resetEngineState();
    RefPtr<Texture2D> texture = benchTexture();
    RefPtr<Sprite> object = Sprite::createWithTexture(texture);
    Sprite* child = Sprite::createWithTexture(texture, Rect(0, 0, 32, 32));
    child->setPosition(20, 20);
    object->addChild(child);
    object->setPosition(300, 200);
    object->setRotation(10);
    const Vec2 point{40.f, 50.f};
    for (auto _ : state) {
        RefPtr<RenderTexture> pixel = RenderTexture::create(1, 1);
        const Vec2 position = object->getPosition();
        const Vec2 anchor = object->getAnchorPoint();
        const float rotation = object->getRotation();
        object->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        object->setRotation(0);
        object->setPosition(-point.x, -point.y);
        pixel->beginWithClear(0.f, 0.f, 0.f, 0.f);
        pixel->visit(object);
        object->setPosition(position);
        object->setAnchorPoint(anchor);
        object->setRotation(rotation);
        pixel->end();
        benchmark::DoNotOptimize(pixel->readPixel(0, 0));
    }
    resetEngineState();
}
BENCHMARK(BM_OnePixelReadOfASpriteSubtree)->Unit(benchmark::kMicrosecond);

} // namespace
