#include "Renderer.h"

#include "RendererCases.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

// A recorded frame rasterised in bands gives the reference pixels with any number of band threads,
// and the same on every run.
TEST(RendererThreadedTest, BandsOnAnyNumberOfThreadsGiveTheReferencePixels) {
    const test::CaseTextures textures = test::CaseTextures::make();
    for (const int threads : {1, 2, 3, 8}) {
        Renderer::setBandThreads(threads);
        for (const test::RendererCase& c : test::rendererCases()) {
            SCOPED_TRACE(c.name + ", " + std::to_string(threads) + " threads");
            const std::vector<uint8_t> expected = test::referencePixels(c, textures);
            std::vector<uint8_t> pixels(expected.size());
            Renderer r;
            r.setTarget(pixels.data(), c.width, c.height);
            r.setRecording(true);
            for (int run = 0; run < 2; ++run) {   // the second run redraws the same frame over the first
                r.clear({30, 60, 90, 160});
                test::CanvasOf<Renderer> canvas(r);
                c.draw(canvas, textures);
                r.flush();
                EXPECT_EQ(test::firstDifference(expected, pixels, c.width), "") << "run " << run;
            }
        }
    }
    Renderer::setBandThreads(0);
}

} // namespace
