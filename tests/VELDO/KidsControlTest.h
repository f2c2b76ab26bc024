/*
 * Fixture for tests that tap a gated button, answer the sum in the gate it opens, and read from a
 * log which selectors reached the owner layer. SetUp scripts rand() and puts the button on an
 * owner in an empty scene. openGate must run before numberAt, tapNumber, question or open, because
 * these go through m_gate. The gate's configuration belongs to the process-wide manager and is
 * changed by handing it a built reply, so it has to be put back after each test.
 */
#pragma once

#include "VELDO_BuildSettings.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_LabelTTF.h"

#include "LoggingOwnerLayer.h"
#include "RemoteContentTest.h"

#include "HttpResponse.h"
#include "Random.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace kids_control_test {

using Log = std::vector<std::string>;

constexpr float kCx = 640.f;   // the fixture's 1280 × 720 window
constexpr float kCy = 360.f;
constexpr float kEntry = 1.0f;
// 3 * 0.16 + 0.1 = 0.58, against 0.26 for the simplified shake; the two differ by two steps of
// 0.16.
constexpr float kNormalShake = 3 * 0.16f + 0.1f;
constexpr float kSimplifiedShake = 0.16f + 0.1f;

using Owner = test::LoggingOwnerLayer;

class VELDO_KidsControlTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        test::RemoteContentTest::SetUp();
        installScriptedRand();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
        m_button = VELDO_KidsControlButton2::create("home_btn_cfg.png");
        ASSERT_NE(m_button, nullptr);
        m_button->setPosition(100.f, 100.f);
        m_button->setSelectorRelease(m_owner, &Owner::onUnlocked);
        m_button->setSelectorClosePopup(m_owner, selectorOf(&Owner::onClosed));
        m_owner->addChild(m_button);
    }
    void TearDown() override {
        // The manager outlives the test, so code 0 and value 5, the values a new manager starts
        // with, go back while the host is still up.
        configure(0, 5);
        // The scripted function captures this fixture and must not stay installed once the fixture
        // is destroyed.
        engine::Random::setRandFunction({});
        test::RemoteContentTest::TearDown();
    }

    // The remote configuration's gate code and value, as a reply would bring them.
    void configure(int code, int value) {
        engine::HttpRequest request;
        request.tag = "getConfig";
        engine::HttpResponse response(request);
        response.setResponseCode(200);
        response.setResponseData("<?xml version=\"1.0\"?><listConfigRoot><configCode>" + std::to_string(code) +
                                 "</configCode><configValue>" + std::to_string(value) +
                                 "</configValue></listConfigRoot>");
        manager()->onHttpRequestConfigCompleted(nullptr, &response);
    }

    // Taps the gated button and returns the gate it opened on the owner.
    VELDO_KidsControlPopUp* openGate() {
        tap(100.f, 100.f);
        auto* gate = dynamic_cast<VELDO_KidsControlPopUp*>(m_owner->getChildByTag(VELDO_KidsControlPopUp::kTag));
        EXPECT_NE(gate, nullptr);
        if (gate) {
            EXPECT_EQ(gate->getLocalZOrder(), VELDO_KidsControlPopUp::kZOrder);
            // Holding a reference lets open() still ask the gate after it has left its parent.
            m_gate.reset(gate);
        }
        return gate;
    }
    // Where a number button of the open gate is, in window coordinates.
    engine::Vec2 numberAt(int number) const {
        VELDO_Button* button = m_gate->getNumberButton(number);
        EXPECT_NE(button, nullptr) << number;
        // A button's position is in its parent's space, so the parent does the conversion.
        return button ? button->getParent()->convertToWorldSpace(button->getPosition()) : engine::Vec2{};
    }
    void tapNumber(int number) {
        const engine::Vec2 at = numberAt(number);
        tap(at.x, at.y);
    }
    [[nodiscard]] std::string question() const { return m_gate->getSumLabel()->getString(); }
    // Both conditions are needed: a gate that is closing can still have its parent.
    [[nodiscard]] bool open() const { return m_gate->getParent() != nullptr && !m_gate->isClosing(); }

    Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
    VELDO_KidsControlButton2* m_button = nullptr;
    engine::RefPtr<VELDO_KidsControlPopUp> m_gate;
};

} // namespace kids_control_test
