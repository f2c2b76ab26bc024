#pragma once

// The game launched as on a device: the delegate through the host, the splash, then the main page.
// Helpers bring the kids to the choice, a kid to play and the egg to its opening, each by touches.

#include "AppDelegate.h"
#include "MainPage.h"

#include "../GameOwner.h"

#include "EggObject.h"
#include "MainpageObject.h"

#include "DesktopBridge.h"
#include "Director.h"
#include "EngineReset.h"
#include "HostFixture.h"
#include "Random.h"
#include "Scene.h"
#include "ToyTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

class AppFixture : public HostFixture {
protected:
    void TearDown() override {
        engine::Random::reset();
        HostFixture::TearDown();
    }

    /// Launches the delegate and runs frames until the main page runs (false after 10 s without).
    bool launchToMainPage() {
        if (!host().launch(std::make_unique<AppDelegate>())) return false;
        return advanceUntil([this] { return page() != nullptr; }, 10.f);
    }
    /// The main page of the running scene, or null.
    [[nodiscard]] MainPage* page() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<MainPage*>(child)) return found;
        }
        return nullptr;
    }
    /// Frames until `done` holds; false when `seconds` pass first.
    bool advanceUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds / host().getFrameSeconds()) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    void tapSlot(VELDO_SkeletonNode* node, spine::SkeletonAnimation* skeleton, const std::string& slot) {
        const engine::Vec2 at = slotCentre(node, skeleton, slot);
        tap(at.x, at.y);
    }
    /// Launch, intro, the boy chosen, and the egg waiting for taps.
    void toEggWaiting() {
        ASSERT_TRUE(launchToMainPage());
        MainpageObject* kids = page()->getKids();
        ASSERT_TRUE(advanceUntil([kids] { return kids->getChoiceMode(); }, 10.f));
        tapSlot(kids, kids->getSkeleton(), "touch_bimbo");
        EggObject* egg = page()->getEgg();
        ASSERT_TRUE(advanceUntil([egg] { return egg->getTappable(); }, 10.f));
        ASSERT_TRUE(advanceUntil([kids] { return kids->getCanGoBack(); }, 5.f));
    }
    /// Seven taps on the egg, each once it is tappable again; returns after the seventh.
    void crackEgg() {
        EggObject* egg = page()->getEgg();
        for (int i = 0; i < 7; ++i) {
            ASSERT_TRUE(advanceUntil([egg] { return egg->getTappable() && !egg->animationsRunning(); }, 5.f)) << "tap " << i + 1;
            tapSlot(egg, egg->getSkeleton(), "egg1");
        }
    }
    /// Frames until the egg's "load_zuffeto" has built toy number `count` (the history grows).
    bool untilLoaded(std::size_t count) {
        return advanceUntil([this, count] { return page()->getPimboraHistory().size() >= count; }, 5.f);
    }
};

} // namespace test
