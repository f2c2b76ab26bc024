#pragma once

#include "VELDO_GameManager.h"

#include <cstdint>

namespace engine {
class Scene;
}

/// The game's scene factory: one scene type, the main page. Installed as the framework's game
/// manager on first use and never destroyed. Main thread only.
/// Usage: `engine::Scene* s = GameManager::sharedInstance()->getScene(GameManager::MAIN_PAGE, false);`
class GameManager : public VELDO_GameManager {
public:
    enum SceneTypes : int { MAIN_PAGE = 0 };

    /// The installed manager (installed now when the framework holds another one).
    [[nodiscard]] static GameManager* sharedInstance();

    /// A new scene with a new main page, its entry curtain on when `animate`; null for any other
    /// type and when the page cannot be built.
    [[nodiscard]] engine::Scene* getScene(int type, bool animate) override;
    [[nodiscard]] int getMainScene() override { return MAIN_PAGE; }
    /// -1 for the key -1, else 0.
    [[nodiscard]] int getSceneByKey(int key) const { return key == -1 ? -1 : 0; }
    /// The stored "UDEF_FIRSTRUN", true when absent.
    [[nodiscard]] bool isFirstRun() const;
    /// The scene of the last `getScene` (not retained; none after a failed one).
    [[nodiscard]] engine::Scene* getCurrentScene() const { return m_currentScene; }

    [[nodiscard]] virtual std::int32_t getModalitaMiniGioco() const { return m_modalitaMiniGioco; }
    virtual void setModalitaMiniGioco(std::int32_t value) { m_modalitaMiniGioco = value; }
    [[nodiscard]] virtual std::int32_t getIDMiniGioco() const { return m_idMiniGioco; }
    virtual void setIDMiniGioco(std::int32_t value) { m_idMiniGioco = value; }

private:
    engine::Scene* m_currentScene = nullptr;
    std::int32_t m_modalitaMiniGioco = 0;
    std::int32_t m_idMiniGioco = 0;
};
