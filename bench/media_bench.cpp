// Drawing: a full frame of sprites (ours, and pixman's for the same frame as the peer to beat), and
// the one-pixel read of the touch objects' transparency test.
#include "EngineReset.h"
#include "FileUtils.h"
#include "Image.h"
#include "Node.h"
#include "RenderTexture.h"
#include "Renderer.h"
#include "Sprite.h"
#include "Texture2D.h"

#include <benchmark/benchmark.h>
// pixman: the rasteriser under cairo, drawing the same frame through its public API.
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;

// 200 sprites of the bench texture, rotated, scaled and faded, all over a 1024 × 768 frame.
RefPtr<Node> spriteCrowd(Texture2D* texture) {
    RefPtr<Node> root = Node::create();
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(static_cast<float>((i * 97) % kFrameWidth), static_cast<float>((i * 61) % kFrameHeight));
        s->setRotation(static_cast<float>(i * 13 % 360));
        s->setScale(0.75f + static_cast<float>(i % 5) * 0.25f);
        s->setOpacity(static_cast<uint8_t>(128 + i % 128));
        root->addChild(s);
    }
    return root;
}

// The frame through our renderer, on the given number of band threads.
void BM_RenderFrameOf200Sprites1024x768(benchmark::State& state) {
    resetEngineState();
    Renderer::setBandThreads(static_cast<int>(state.range(0)));
    RefPtr<Texture2D> texture = benchTexture();
    RefPtr<Node> root = spriteCrowd(texture);
    RefPtr<RenderTexture> target = RenderTexture::create(kFrameWidth, kFrameHeight);
    for (auto _ : state) {
        target->beginWithClear(0.f, 0.f, 0.f, 1.f);
        target->visit(root);
        target->end();
        benchmark::DoNotOptimize(target->readPixel(512, 384));
    }
    Renderer::setBandThreads(0);
    resetEngineState();
}
BENCHMARK(BM_RenderFrameOf200Sprites1024x768)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

pixman_fixed_t fixed(float v) { return pixman_double_to_fixed(static_cast<double>(v)); }

// The same frame through pixman: each sprite composited OVER with its opacity as a solid mask, nearest
// filter, transparent outside the texture, over the sprite's box only. The transform takes a frame
// pixel (rows from the top) back to a texel, as our renderer's inverse mapping does.
void BM_RenderFrameOf200SpritesPixman(benchmark::State& state) {
    resetEngineState();
    RefPtr<Texture2D> texture = benchTexture();
    RefPtr<Node> root = spriteCrowd(texture);
    const int texW = texture->getPixelsWide();
    const int texH = texture->getPixelsHigh();
    // pixman reads the texels in place; our texture's bytes are premultiplied R, G, B, A.
    std::vector<uint32_t> texels(static_cast<std::size_t>(texW) * texH);
    std::memcpy(texels.data(), texture->getPixels(), texels.size() * 4);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8b8g8r8, texW, texH, texels.data(), texW * 4);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
    std::vector<uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8b8g8r8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);

    struct Placed {
        pixman_transform_t frameToTexel;
        pixman_image_t* mask;
        int x, y, w, h;   // the box in frame pixels, rows from the top
    };
    std::vector<Placed> sprites;
    for (Node* child : root->getChildren()) {
        auto* sprite = static_cast<Sprite*>(child);
        const AffineTransform toWorld = sprite->getNodeToParentTransform();
        const AffineTransform inv = toWorld.invert();
        const Size size = sprite->getContentSize();
        // frame (X, Y down) → world (X, H − Y) → node (inverse) → texel (x·texW/w, texH − y·texH/h).
        const float sx = static_cast<float>(texW) / size.width;
        const float sy = static_cast<float>(texH) / size.height;
        const float h = static_cast<float>(kFrameHeight);
        Placed p{};
        pixman_transform_init_identity(&p.frameToTexel);
        p.frameToTexel.matrix[0][0] = fixed(sx * inv.a);
        p.frameToTexel.matrix[0][1] = fixed(-sx * inv.c);
        p.frameToTexel.matrix[0][2] = fixed(sx * (inv.c * h + inv.tx));
        p.frameToTexel.matrix[1][0] = fixed(-sy * inv.b);
        p.frameToTexel.matrix[1][1] = fixed(sy * inv.d);
        p.frameToTexel.matrix[1][2] = fixed(static_cast<float>(texH) - sy * (inv.d * h + inv.ty));
        const pixman_color_t opacity{0, 0, 0, static_cast<uint16_t>(sprite->getOpacity() * 257)};
        p.mask = pixman_image_create_solid_fill(&opacity);
        const Rect box = toWorld.apply(Rect(Vec2::ZERO, size));
        const int x0 = std::max(0, static_cast<int>(std::floor(box.getMinX())));
        const int x1 = std::min(kFrameWidth, static_cast<int>(std::ceil(box.getMaxX())));
        const int y0 = std::max(0, static_cast<int>(std::floor(h - box.getMaxY())));
        const int y1 = std::min(kFrameHeight, static_cast<int>(std::ceil(h - box.getMinY())));
        p.x = x0;
        p.y = y0;
        p.w = std::max(0, x1 - x0);
        p.h = std::max(0, y1 - y0);
        sprites.push_back(p);
    }
    const pixman_color_t black{0, 0, 0, 0xFFFF};
    for (auto _ : state) {
        pixman_box32_t all{0, 0, kFrameWidth, kFrameHeight};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, 1, &all);
        for (Placed& p : sprites) {
            if (p.w == 0 || p.h == 0) continue;
            pixman_image_set_transform(source, &p.frameToTexel);
            pixman_image_composite32(PIXMAN_OP_OVER, source, p.mask, target, p.x, p.y, 0, 0, p.x, p.y, p.w, p.h);
        }
        benchmark::DoNotOptimize(frame[static_cast<std::size_t>(384) * kFrameWidth + 512]);
    }
    // That it is the same frame: pixels where pixman's differ from ours by more than 2 in a channel
    // (rounding differs; a wrong transform would show as tens of thousands).
    RefPtr<RenderTexture> ours = RenderTexture::create(kFrameWidth, kFrameHeight);
    ours->beginWithClear(0.f, 0.f, 0.f, 1.f);
    ours->visit(root);
    ours->end();
    Image* picture = ours->newImage();   // opaque, so straight and premultiplied agree
    const uint8_t* mine = picture->getData();
    const auto* theirs = reinterpret_cast<const uint8_t*>(frame.data());
    int differing = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int{mine[i * 4 + c]} - int{theirs[i * 4 + c]}) > 2) {
                ++differing;
                break;
            }
        }
    }
    picture->release();
    state.counters["pixels_unlike_ours"] = differing;
    for (Placed& p : sprites) pixman_image_unref(p.mask);
    pixman_image_unref(target);
    pixman_image_unref(source);
    resetEngineState();
}
BENCHMARK(BM_RenderFrameOf200SpritesPixman)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
