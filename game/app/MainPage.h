#pragma once

#include "KidReaction.h"
#include "PimboraToy.h"
#include "VELDO_PageLayer.h"

#include "Ref.h"
#include "Types.h"

#include <cstdint>
#include <vector>

class EggObject;
class MainpageObject;
class SkeletonPuzzleNode;
class TitleObject;
class VELDO_Button;
class VELDO_KidsControlButton2;
class VELDO_MessageBox;

namespace engine {
class Node;
}

/// The game's only page, the root layer of the main scene: the two kids, the egg, the title, four
/// corner buttons (next, home, settings behind the parental gate, promotion) and two screen-sized
/// containers for the toy each egg brings (the toy and its bars and food; a puzzle toy's twin). The
/// kids' selectors switch the page between its menu and game states; the egg's selectors drive the
/// toy cycle (build, show and enable 1 s later, clear). It is the toys' `KidReaction`. Main thread only.
/// Usage: `engine::Scene* scene = GameManager::sharedInstance()->getScene(GameManager::MAIN_PAGE, false);`
class MainPage : public VELDO_PageLayer, public KidReaction {
public:
    /// The toys that come out of the eggs; each enumerator is also the toy's tracking id.
    enum Pimboras : std::int32_t {
        Camion = 0,
        Pongo = 1,
        Pizza = 2,
        Gelato = 3,
        Bolle = 4,
        Neonato = 5,
        Orso = 6,
        Macchinina = 7,
        Ruspa = 8,
        Treno = 9,
        Robot = 10,
        Forno = 11,
        Bambola = 12,
        Astronave = 13,
        Mostri = 14,
        Snowboard = 15,
        Pupazzoneve = 16,
        Pinguini = 17,
        Pirati = 18,
    };
    static constexpr int kPimboraCount = 19;
    static constexpr std::int32_t kNoPimbora = -1;

    static constexpr int kEnableToyActionTag = 3245;
    static constexpr int kNextPulseActionTag = 6377;
    /// The delayed hide of `animHideUI`, stopped when the buttons come back first.
    static constexpr int kHideUIActionTag = 6378;
    static constexpr float kEnableToyDelaySeconds = 1.0f;
    static constexpr float kAdvSeconds = 30.f;
    static constexpr int kExitBoxZOrder = 103;
    static constexpr int kStorePanelZOrder = 103;
    static constexpr int kSettingsPanelZOrder = 93;

    static MainPage* create();
    ~MainPage() override;

    /// The tracking id of a toy: its enumerator's name, "Null" for any other value.
    [[nodiscard]] static const char* trackingIdOf(std::int32_t pimbora);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onKeyReleased(KeyCode code, engine::Event* event) override;
    void onEnterForeground(engine::Ref* sender) override;

    // KidReaction: the chosen kid's food queue and the eating notification.
    bool pushFoodToEat(engine::Node* food) override;
    void callKidExpression() override;

    // The toy cycle (the egg's selectors and the next and home buttons).
    void loadZuffeto(engine::Ref* sender);
    void showZuffeto(engine::Ref* sender);
    void removeZuffeto(engine::Ref* sender);
    void enableZuffeto();
    void btnReplayClick(engine::Ref* sender);
    void chooseButtonClick(engine::Ref* sender);
    /// Picks the next toy into `currentPimbora`: no repeat until all have been shown, and never the
    /// toy just shown.
    void pickNextPimbora();
    [[nodiscard]] const char* getPimboraIdForTracking() const { return trackingIdOf(m_currentPimbora); }

    // The corner buttons, the Back key and the promotion picture.
    void showUIMenu(engine::Ref* sender);
    void showUIGame(engine::Ref* sender);
    void animHideUI(engine::Ref* sender);
    void hideUI();
    void infoButtonClick(engine::Ref* sender);
    void openSettingsPanel(engine::Ref* sender);
    void onMoreGamesSettingsChanged(engine::Ref* sender);
    void otherGamesButtonClick(engine::Ref* sender);
    void updateAndReplaceAdv(float dt);
    void messageBox_exit_result(engine::Ref* sender);

    // Read access for the host's tools and tests.
    [[nodiscard]] MainpageObject* getKids() const;
    [[nodiscard]] EggObject* getEgg() const;
    [[nodiscard]] TitleObject* getTitle() const;
    [[nodiscard]] VELDO_Button* getNextButton() const { return m_nextButton.get(); }
    [[nodiscard]] VELDO_Button* getHomeButton() const { return m_homeButton.get(); }
    [[nodiscard]] VELDO_KidsControlButton2* getSettingsButton() const;
    [[nodiscard]] VELDO_Button* getPromoButton() const { return m_promoButton.get(); }
    [[nodiscard]] float getNextButtonScale() const { return m_nextButtonScale; }
    [[nodiscard]] float getHomeButtonScale() const { return m_homeButtonScale; }
    [[nodiscard]] float getSettingsButtonScale() const { return m_settingsButtonScale; }
    [[nodiscard]] float getPromoButtonScale() const { return m_promoButtonScale; }
    [[nodiscard]] const engine::Vec2& getAdvImagePosition() const { return m_advImagePosition; }
    [[nodiscard]] float getAdvImageScale() const { return m_advImageScale; }
    [[nodiscard]] engine::Node* getToyContainer() const { return m_toyContainer.get(); }
    [[nodiscard]] engine::Node* getPuzzleContainer() const { return m_puzzleContainer.get(); }
    [[nodiscard]] VELDO_SkeletonNode* getPendingToy() const { return m_pendingToy; }
    [[nodiscard]] SkeletonPuzzleNode* getPendingPuzzle() const { return m_pendingPuzzle; }
    [[nodiscard]] bool getPuzzleSolved() const { return m_puzzleSolved; }
    [[nodiscard]] std::int32_t getCurrentPimbora() const { return m_currentPimbora; }
    [[nodiscard]] const std::vector<std::int32_t>& getPimboraHistory() const { return m_pimboraHistory; }
    [[nodiscard]] const PimboraToy& getCurrentToy() const { return m_toy; }
    /// The open exit question box, or null.
    [[nodiscard]] VELDO_MessageBox* getExitBox() const { return m_exitBox; }
    /// True while the settings button waits for the platform's orientation report.
    [[nodiscard]] bool getOrientationChangePending() const { return m_orientationChangePending; }

protected:
    MainPage();

private:
    /// Builds the current toy into the containers, hidden and disabled.
    void buildToy();
    void buildPirateBars();
    /// Removes every toy node (with clean-up) and frees the textures nothing uses any more.
    void clearToy();
    void placeToy(VELDO_SkeletonNode* toy, const engine::Vec2& position, float scale);
    void onExitBoxClosed(engine::Ref* sender);
    /// Puts a promotion picture into the promotion button at the laid-out place and scale.
    void replaceAdvImage(engine::Node* picture);
    [[nodiscard]] bool eggOrKidsBusy() const;

    engine::RefPtr<engine::Node> m_egg;
    engine::RefPtr<engine::Node> m_kids;
    engine::RefPtr<engine::Node> m_title;
    engine::RefPtr<engine::Node> m_settingsButton;
    engine::RefPtr<VELDO_Button> m_promoButton;
    engine::RefPtr<VELDO_Button> m_nextButton;
    engine::RefPtr<VELDO_Button> m_homeButton;
    float m_settingsButtonScale = 0.f;
    float m_promoButtonScale = 0.f;
    float m_nextButtonScale = 0.f;
    float m_homeButtonScale = 0.f;
    engine::Vec2 m_advImagePosition;
    float m_advImageScale = 0.f;
    VELDO_MessageBox* m_exitBox = nullptr;   // not retained; cleared when the box closes
    engine::RefPtr<engine::Node> m_toyContainer;
    engine::RefPtr<engine::Node> m_puzzleContainer;
    PimboraToy m_toy;                               // the current toy's nodes and hooks, until cleared
    VELDO_SkeletonNode* m_pendingToy = nullptr;     // a puzzle toy's playable instance (held by m_toy)
    SkeletonPuzzleNode* m_pendingPuzzle = nullptr;  // its twin (held by m_toy); none once removed
    bool m_puzzleSolved = false;
    std::int32_t m_currentPimbora = kNoPimbora;
    std::vector<std::int32_t> m_pimboraHistory;
    bool m_orientationChangePending = false;
};
