#pragma once

#include "VELDO_Button.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_PageLayer.h"

#include "RemoteContentTest.h"

#include "Random.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace popup_page_test {

using Log = std::vector<std::string>;

constexpr float kEntry = 1.0f;   // a panel's slide-in
constexpr float kExit = 0.5f;    // a panel's slide-out, with a frame to spare

/// A page with the real popups that logs the popups' calls of its vote and close handlers.
class PopupPage : public VELDO_PageLayer {
public:
    static PopupPage* create(Log* log) {
        auto* page = new PopupPage(log);
        if (!page->init()) {
            delete page;
            return nullptr;
        }
        page->autorelease();
        return page;
    }
    void voteAppOnStore(engine::Ref* sender) override {
        m_log->push_back("vote");
        VELDO_PageLayer::voteAppOnStore(sender);
    }
    void closePopupVote(engine::Ref* sender) override {
        m_log->push_back("close");
        VELDO_PageLayer::closePopupVote(sender);
    }
    engine::Node* promoBox(const std::string& path, int size) { return createPromoBox(path, size); }

private:
    explicit PopupPage(Log* log) : m_log(log) { m_actionEventOnInit = false; }
    Log* m_log;
};

/// A 1280 × 720 window running one popup page; the gate's sums are scripted (1 + 2 answers 5 by default).
class PopupPageTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        test::RemoteContentTest::SetUp();
        installScriptedRand();
        engine::Scene* scene = runEmptyScene();
        m_page = PopupPage::create(&m_log);
        ASSERT_NE(m_page, nullptr);
        scene->addChild(m_page);
        step();
    }
    void TearDown() override {
        engine::Random::setRandFunction({});
        test::RemoteContentTest::TearDown();
    }
    static engine::Vec2 worldCentre(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    void tapAt(const engine::Vec2& at) { tap(at.x, at.y); }
    /// Taps a gated button and passes the gate that opens on `layer`; false when no gate opened.
    bool tapThroughGate(engine::Node* button, engine::Node* layer) {
        scriptRand({1, 2});
        tapAt(worldCentre(button));
        auto* gate = dynamic_cast<VELDO_KidsControlPopUp*>(layer->getChildByTag(VELDO_KidsControlPopUp::kTag));
        if (!gate) return false;
        advance(kEntry);
        VELDO_Button* five = gate->getNumberButton(5);
        if (!five) return false;
        tapAt(worldCentre(five));
        return true;
    }

    Log m_log;
    PopupPage* m_page = nullptr;
};

} // namespace popup_page_test
