#pragma once

/// Decides when the game may interrupt the child with a popup: game code counts actions with
/// `actionEvent` and asks at calm moments with `chooseAndShowPopup`, which shows at most one of the
/// promotion banner, the platform's in-app review or the rate-the-app popup, through the first page
/// of the running scene. Counters and minutes live in the engine's settings store. Main thread only.
/// Usage: `VELDO_PopupManager::sharedInstance()->actionEvent();`
class VELDO_PopupManager {
public:
    /// The action counters after a popup (and their defaults when counting).
    static constexpr int kSessionActions = 2;
    static constexpr int kTotalActions = 8;

    [[nodiscard]] static VELDO_PopupManager* sharedInstance();   ///< made on first use, never destroyed

    /// Counts one action: both action counters go down by one (below zero freely) and are flushed.
    void actionEvent();
    /// One decision per counted action, when the running scene holds a page; see the source for
    /// the order of the checks.
    void chooseAndShowPopup();

    /// An action was counted since the last decision (kept in memory only).
    [[nodiscard]] bool getActionPending() const { return m_actionPending; }

private:
    VELDO_PopupManager() = default;

    bool m_actionPending = false;
};
