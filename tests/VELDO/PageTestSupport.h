#pragma once

#include "VELDO_GameManager.h"
#include "VELDO_PageLayer.h"

#include "Node.h"
#include "Scene.h"

#include <string>
#include <utility>
#include <vector>

namespace pagetest {

/// What the test pages and the test factory saw; one per test (reset by `TestGameManager`).
struct PageLog {
    int backgrounds = 0;
    int foregrounds = 0;
    std::vector<std::pair<int, bool>> scenesBuilt;             ///< (type, animate) per getScene
    std::vector<std::pair<std::string, std::string>> votePopups; ///< (text, image) per rate popup
    std::vector<std::string> promoBoxes;                       ///< picture path per promotion box
    bool makePopups = true;                                    ///< false: the popups cannot be made
};

inline PageLog& log() {
    static PageLog instance;
    return instance;
}

/// A page whose popups are plain nodes, so the tests can see what was asked for.
class TestPage : public VELDO_PageLayer {
public:
    static TestPage* create(bool actionEventOnInit = true) {
        auto* page = new TestPage(actionEventOnInit);
        if (!page->init()) {
            delete page;
            return nullptr;
        }
        page->autorelease();
        return page;
    }
    void onEnterBackground(engine::Ref*) override { ++log().backgrounds; }
    void onEnterForeground(engine::Ref*) override { ++log().foregrounds; }

protected:
    explicit TestPage(bool actionEventOnInit) { m_actionEventOnInit = actionEventOnInit; }
    engine::Node* createVotePopup(const std::string& text, const std::string& image, int) override {
        log().votePopups.emplace_back(text, image);
        return log().makePopups ? engine::Node::create() : nullptr;
    }
    engine::Node* createPromoBox(const std::string& path, int) override {
        log().promoBoxes.push_back(path);
        return log().makePopups ? engine::Node::create() : nullptr;
    }
};

/// A scene factory whose every scene holds one test page.
class TestGameManager : public VELDO_GameManager {
public:
    TestGameManager() { log() = PageLog(); }
    engine::Scene* getScene(int type, bool animate) override {
        log().scenesBuilt.emplace_back(type, animate);
        engine::Scene* scene = engine::Scene::create();
        TestPage* page = TestPage::create();
        page->setEnablePageLayerAnimationOnEnter(animate);
        scene->addChild(page);
        return scene;
    }
};

/// The page of a scene built by `TestGameManager` (its first child).
inline TestPage* pageOf(engine::Scene* scene) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<TestPage*>(scene->getChildren().front());
}

} // namespace pagetest
