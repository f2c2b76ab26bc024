#pragma once

/// Keys of the settings the framework shares, with the value a reader assumes when the key was never
/// written: first those of the encrypted store (`VELDO_UserDefault`), which identify the user to the
/// analytics services, then those of the engine's store.
namespace VELDO_SettingsKeys {

/// Install campaign (text, written by the platform); empty or "-1" means none.
inline constexpr const char* CAMPAIGN_ID = "UDEF_CAMPAIGN_ID";
inline constexpr const char* CAMPAIGN_ID_NONE = "-1";
/// Analytics identifier issued by the analytics-id service (text, default empty).
inline constexpr const char* USER_ID_AMPLITUDE = "UDEF_USER_ID_AMPLITUDE";
/// The identifier before the last reset (text, default empty).
inline constexpr const char* PREVIOUS_AMPLITUDE_ID = "UDEF_PREVIOUS_AMPLITUDE_ID";
/// Generation number of the last identifier reset applied (integer).
inline constexpr const char* RESET_AMPLITUDE_ID = "UDEF_RESET_AMPLITUDE_ID";
inline constexpr int RESET_AMPLITUDE_ID_DEFAULT = -1;

// Keys of the engine's settings store (`engine::UserDefault`) read by several framework classes.
/// The parents switched sound effects off (bool, default false).
inline constexpr const char* SFX_DISABLED = "SFX_DISABLED";
/// The parents switched the music off (bool, default false); music callers check it themselves.
inline constexpr const char* MUSIC_DISABLED = "MUSIC_DISABLED";

} // namespace VELDO_SettingsKeys

/// Keys of the engine's settings store written by the remote content manager and its configuration
/// (read also by the page base, the popup scheduler, the gate and the catalogue panels).
namespace VELDO_SettingsKeys {

// Versions of the cached lists (0: none usable).
inline constexpr const char* DATACHECK_FILE_ADV = "DATACHECK_FILE_ADV";
inline constexpr const char* DATACHECK_FILE_BANNER = "DATACHECK_FILE_BANNER";
inline constexpr const char* DATACHECK_FILE_STORE = "DATACHECK_FILE_STORE";
inline constexpr const char* DATACHECK_FILE_STORE_VYRA = "DATACHECK_FILE_STORE_VYRA";
// Every picture of the list was found on disk (bool, default false).
inline constexpr const char* ADV_IMAGES_DOWNLOADED = "ADV_IMAGES_DOWNLOADED";
inline constexpr const char* STORE_IMAGES_DOWNLOADED = "STORE_IMAGES_DOWNLOADED";
inline constexpr const char* STORE_VYRA_IMAGES_DOWNLOADED = "STORE_VYRA_IMAGES_DOWNLOADED";
// The pictures an older version saved flat in the writable directory have been moved into their
// lists' folders (bool, default false).
inline constexpr const char* PICTURES_IN_LIST_FOLDERS = "PICTURES_IN_LIST_FOLDERS";
// The promotion picture rotation.
inline constexpr const char* POS_NEXT_ADV = "POS_NEXT_ADV";
inline constexpr const char* LINK_CURRENT_ADV = "LINK_CURRENT_ADV";
// The promotion banner popup.
inline constexpr const char* BANNER_CLICKED = "BANNER_CLICKED";
inline constexpr const char* BANNER_SHOWED = "BANNER_SHOWED";
inline constexpr const char* BANNER_DISABLED = "BANNER_DISABLED";
// The newer app catalogue and settings panel (bool, default false).
inline constexpr const char* ORVENDI_VYRA_UI_ENABLED = "ORVENDI_VYRA_UI_ENABLED";
// Analytics switches and options.
inline constexpr const char* ENABLE_CUSTOM_AMPLITUDE_ID = "UDEF_ENABLE_CUSTOM_AMPLTITUDE_ID"; // spelt so in stores
inline constexpr const char* TRACK_ONLY_PAID = "UDEF_TRACK_ONLY_PAID";
inline constexpr const char* TRACK_ONLY_CAMPAIGN = "UDEF_TRACK_ONLY_CAMPAIGN";
inline constexpr const char* TRACK_VOLUME_AMPLITUDE = "UDEF_TRACK_VOLUME_AMPLITUDE";
inline constexpr const char* TRACK_VOLUME_AMPLITUDE_ENABLED = "UDEF_TRACK_VOLUME_AMPLITUDE_ENABLED";
inline constexpr const char* TRACK_VOLUME_FIREBASE = "UDEF_TRACK_VOLUME_FIREBASE";
inline constexpr const char* TRACK_VOLUME_FIREBASE_ENABLED = "UDEF_TRACK_VOLUME_FIREBASE_ENABLED";
inline constexpr int TRACK_VOLUME_DEFAULT = -1;
/// Base address of the analytics-id service (text; the build's address until the configuration names one).
inline constexpr const char* DOMAIN_SCRIPT = "UDEF_DOMAIN_SCRIPT";

} // namespace VELDO_SettingsKeys

/// Keys of the engine's settings store that time the popups (integers in whole minutes since the Unix
/// epoch, and action counters); written at launch, by the popup scheduler, the page base and the
/// rate buttons.
namespace VELDO_SettingsKeys {

inline constexpr const char* TIME_LAST_POPUP = "TIME_LAST_POPUP";
inline constexpr const char* ID_NEXT_POPUP = "ID_NEXT_POPUP";
inline constexpr const char* MINUTES_NEXT_POPUP_VOTE = "MINUTES_NEXT_POPUP_VOTE";
inline constexpr const char* MINUTES_NEXT_POPUP_PROMO = "MINUTES_NEXT_POPUP_PROMO";
inline constexpr const char* ACTIONS_GAME_LEFT_SESSION = "ACTIONS_GAME_LEFT_SESSION";
inline constexpr const char* ACTIONS_GAME_LEFT_TOTAL = "ACTIONS_GAME_LEFT_TOTAL";
/// The user went to the store's review page from the rate popup (bool, default false).
inline constexpr const char* ISVOTED = "ISVOTED";

} // namespace VELDO_SettingsKeys
