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
