#pragma once

#include "VELDO_InfoLayer.h"

#include "VELDO_MessageBox.h"

#include "DesktopBridge.h"
#include "EditBox.h"
#include "HostFixture.h"
#include "LoggingOwnerLayer.h"
#include "Scene.h"
#include "ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

/// The info layer opened on an owner layer of a 1280 × 720 window, online; helpers to bring a
/// cell into view and tap its parts, and to read the message box the layer shows.
class InfoLayerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host().bridge().setConnectionStatus(1);
        m_scene = runEmptyScene();
        m_owner = LoggingOwnerLayer::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    VELDO_InfoLayer* open() {
        VELDO_InfoLayer* layer = VELDO_InfoLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        m_owner->addChild(layer, 93);
        advance(1.1f);   // the panel's entry
        return layer;
    }
    // Scrolls the list so that the cell's bottom sits at the view's bottom (or the list's end).
    static void show(VELDO_InfoLayer* layer, const std::string& cell) {
        engine::ScrollView* view = layer->getScrollView();
        engine::Node* node = layer->getCell(cell);
        ASSERT_NE(node, nullptr) << cell;
        const float lowest = view->getViewSize().height - view->getContentSize().height;
        view->setContentOffset({0.f, std::max(lowest, std::min(0.f, -node->getPositionY()))});
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 at = centreOf(node);
        tap(at.x, at.y);
    }
    void tapIn(VELDO_InfoLayer* layer, const std::string& cell, const std::string& child) {
        show(layer, cell);
        tapNode(layer->getCell(cell)->getChildByName(child));
    }
    static std::string messageOf(VELDO_InfoLayer* layer) {
        auto* box = dynamic_cast<VELDO_MessageBox*>(layer->getChildByTag(VELDO_Layer::kMessageBoxTag));
        return box ? box->getText() : std::string();
    }
    std::vector<std::string> bridgeCalls(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : host().bridge().getCalls()) {
            if (call.rfind(prefix, 0) == 0) calls.push_back(call);
        }
        return calls;
    }

    engine::Scene* m_scene = nullptr;
    LoggingOwnerLayer* m_owner = nullptr;
    std::vector<std::string> m_log;
};

} // namespace test
