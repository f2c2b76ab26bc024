#pragma once

/// Keys of the values kept in the encrypted settings store (`VELDO_UserDefault`), with the value a
/// reader assumes when the key was never written. They identify the user to the analytics services.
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

} // namespace VELDO_SettingsKeys
