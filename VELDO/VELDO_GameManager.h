#pragma once

#include <memory>
#include <string>

namespace engine {
class Scene;
}

/// Base of the game's scene factory. The game installs its own factory once at start-up; until then
/// `sharedInstance()` makes a bare base object, which builds no scenes. Main thread only.
/// Usage: `VELDO_GameManager::installSharedInstance(new GameManager());`
class VELDO_GameManager {
public:
    VELDO_GameManager() = default;
    virtual ~VELDO_GameManager() = default;
    VELDO_GameManager(const VELDO_GameManager&) = delete;
    VELDO_GameManager& operator=(const VELDO_GameManager&) = delete;

    /// The installed factory, or a bare base object made on first use.
    [[nodiscard]] static VELDO_GameManager* sharedInstance();
    /// Takes `manager` (null: drops the installed one, so the next call makes a bare base).
    static void installSharedInstance(VELDO_GameManager* manager);

    /// "1.2" gives 120, "1.2.3" gives 123, "2.10" gives 210: a 3-character text gets ".0" appended,
    /// then the dots go and the rest is read as a decimal number (0 when nothing readable is left).
    [[nodiscard]] static int getVersionNumber(const std::string& version);

    /// A new scene of `type` holding its page, the page's entry curtain on when `animate`; the base
    /// builds nothing (null).
    [[nodiscard]] virtual engine::Scene* getScene(int type, bool animate);
    /// The scene type of the main page; 0 here.
    [[nodiscard]] virtual int getMainScene();

private:
    static std::unique_ptr<VELDO_GameManager>& instanceSlot();
};
