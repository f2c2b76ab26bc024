/*
 * Applies the parents' panels' choices straight to the settings store, the audio engine and the
 * bridge, keeping no state of its own. Both switch handlers read the check box as it stood before
 * the press and flush at once, so the old "on" state becomes the new disabled flag. The vote time
 * written here is read by VELDO_PopupManager before it shows its vote popup.
 */
#include "VELDO_ParentsSettings.h"

#include "Clock.h"
#include "FileUtils.h"
#include "Log.h"
#include "UserDefault.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Bridge.h"
#include "VELDO_CheckBox.h"
#include "VELDO_SettingsKeys.h"

#include <string>

void VELDO_ParentsSettings::soundEffectsSwitchPressed(engine::Ref* checkBox) {
    auto* box = dynamic_cast<VELDO_CheckBox*>(checkBox);
    if (!box) return;
    // Before the press: a switch that showed "on" now disables the effects.
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, box->getChecked());
    store.flush();
}

void VELDO_ParentsSettings::musicSwitchPressed(engine::Ref* checkBox) {
    auto* box = dynamic_cast<VELDO_CheckBox*>(checkBox);
    if (!box) return;
    // This one value picks stop or play and is then saved as the disabled flag: a box that was on
    // gives stop and true.
    const bool wasOn = box->getChecked();
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    if (wasOn) {
        sound->stopBackgroundMusic();
    } else {
        sound->playBackgroundMusic(kMusicFile, true);
        sound->setBackgroundMusicVolume(kMusicVolume);
    }
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, wasOn);
    store.flush();
}

void VELDO_ParentsSettings::openReviews(const char* screen) {
    VELDO_Bridge::sharedBridge()->openReviewsPage();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    // A visit at minute 1000 stores 41320, and chooseAndShowPopup holds showPopupVote back until
    // the clock reaches that minute.
    store.setIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_VOTE, engine::Clock::minutesSinceEpoch() + kMinutesToNextVote);
    store.setBoolForKey(VELDO_SettingsKeys::ISVOTED, true);
    store.flush();
    VELDO_Bridge::sharedBridge()->trackEvent("Vote", screen, "Vote Click", 0);
}

void VELDO_ParentsSettings::deleteMapFile() {
    if (!VELDO_Bridge::sharedBridge()->existFile(kMapFile)) return;
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // The two parts are joined as they are, so the writable path has to end in a separator.
    if (!files.removeFile(files.getWritablePath() + kMapFile)) {
        engine::logWarning(std::string("VELDO_ParentsSettings: could not delete ") + kMapFile);
    }
}
