/*
 * Gates popups behind counters and times in the settings store plus one flag in memory.
 * actionEvent raises the flag and lowers both counters; chooseAndShowPopup uses the flag up, then
 * goes on only with both counters spent and more than a day since the stored last popup. The
 * promotion banner is tried first, then the platform review, then the vote popup.
 */
#include "VELDO_PopupManager.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Banner.h"
#include "VELDO_Bridge.h"
#include "VELDO_PageLayer.h"
#include "VELDO_SettingsKeys.h"

#include "Clock.h"
#include "Director.h"
#include "EngineReset.h"
#include "Scene.h"
#include "UserDefault.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kMinutesBetweenPopups = 1440;   // a whole day must pass: "now <= last + 1440" waits
constexpr int kRatingPopupId = 0;

VELDO_PageLayer* firstPageOfRunningScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // Looks at the scene's direct children alone, in their stored order; a page nested deeper is
    // not found.
    for (engine::Node* child : scene->getChildren())
        if (auto* page = dynamic_cast<VELDO_PageLayer*>(child)) return page;
    return nullptr;
}

} // namespace

VELDO_PopupManager* VELDO_PopupManager::sharedInstance() {
    static VELDO_PopupManager* instance = [] {
        // The reset hook keeps this bare pointer, which stays valid because the object is never
        // deleted.
        auto* made = new VELDO_PopupManager(); // never destroyed
        // A fresh run (tests between cases) starts with no action counted, as after a restart.
        engine::addResetHook([made] { made->m_actionPending = false; });
        return made;
    }();
    return instance;
}

void VELDO_PopupManager::actionEvent() {
    using namespace VELDO_SettingsKeys;
    m_actionPending = true;
    auto& store = engine::UserDefault::getInstance();
    // A missing counter starts from its default, so the first action ever stores 1 here and 7 for
    // the total.
    store.setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, store.getIntegerForKey(ACTIONS_GAME_LEFT_SESSION, kSessionActions) - 1);
    store.setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, store.getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, kTotalActions) - 1);
    store.flush();
}

void VELDO_PopupManager::chooseAndShowPopup() {
    using namespace VELDO_SettingsKeys;
    VELDO_PageLayer* page = firstPageOfRunningScene();
    if (!page) return;   // the action stays pending for a later page
    if (!m_actionPending) return;
    // Cleared before the checks below, so a decision that ends in waiting still uses the action up
    // and another actionEvent is needed.
    m_actionPending = false;

    auto& store = engine::UserDefault::getInstance();
    const int session = store.getIntegerForKey(ACTIONS_GAME_LEFT_SESSION, 0);
    const int total = store.getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, 0);
    const long long now = engine::Clock::minutesSinceEpoch();
    const long long last = store.getIntegerForKey(TIME_LAST_POPUP, 0);
    // Both must be spent: from the defaults, seven actions leave session -5 but total 1, which
    // still waits.
    if (total > 0 || session > 0) return;
    if (now <= last + kMinutesBetweenPopups) return;

    if (page->showPopupPromoBanner()) {
        std::shared_ptr<VELDO_Banner> banner = VELDO_AdvManager::sharedInstance()->getCurrentBanner();
        // A remote repeat time below 0 counts as 0 (never again); a huge one saturates rather than wraps.
        const long long repeatHours = banner ? std::max(0, banner->getRepeatTime()) : 0;
        // Worked out in 64 bits so that the cap applies before the cast to int; a repeat of 24
        // hours gives now + 1440.
        const long long nextPromo = std::min<long long>(now + 60 * repeatHours, std::numeric_limits<int>::max());
        store.setIntegerForKey(TIME_LAST_POPUP, static_cast<int>(now));
        store.setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, kTotalActions);
        store.setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, kSessionActions);
        store.setIntegerForKey(MINUTES_NEXT_POPUP_PROMO, static_cast<int>(nextPromo));
        store.flush();
        return;
    }

    if (store.getIntegerForKey(ID_NEXT_POPUP, 0) == kRatingPopupId) {
        const long long nextVote = store.getIntegerForKey(MINUTES_NEXT_POPUP_VOTE, 0);
        // A true result ends the choice with the event alone. On false the vote popup needs its
        // stored minute to have come, and a missing one reads as 0, which lets it through.
        if (VELDO_Bridge::sharedBridge()->requestReview())
            VELDO_Bridge::sharedBridge()->trackEvent("Vote", "requestReview", "", 0);
        else if (nextVote <= now)
            page->showPopupVote();
    }
    store.setIntegerForKey(ID_NEXT_POPUP, kRatingPopupId);
    store.flush();
}
