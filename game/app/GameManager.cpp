/*
 * Installs itself as the framework's manager and builds the main page's scene on request.
 */
#include "GameManager.h"

#include "GameSettingsKeys.h"
#include "MainPage.h"

#include "Scene.h"
#include "UserDefault.h"

GameManager* GameManager::sharedInstance() {
    // The cast fails when the framework holds another kind of manager, and a new one is then
    // installed in its place.
    if (auto* installed = dynamic_cast<GameManager*>(VELDO_GameManager::sharedInstance())) return installed;
    auto* manager = new GameManager();
    installSharedInstance(manager);
    return manager;
}

engine::Scene* GameManager::getScene(int type, bool animate) {
    // Cleared first, so that a failed call does not leave the previous scene behind as the current
    // one.
    m_currentScene = nullptr;
    if (type != MAIN_PAGE) return nullptr;
    MainPage* page = MainPage::create();
    if (!page) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(page);
    page->setEnablePageLayerAnimationOnEnter(animate);
    m_currentScene = scene;
    return scene;
}

bool GameManager::isFirstRun() const {
    return engine::UserDefault::getInstance().getBoolForKey(GameSettingsKeys::FIRST_RUN, true);
}
