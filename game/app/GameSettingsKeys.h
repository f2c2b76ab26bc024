#pragma once

/// Keys of the engine's settings store that only the game's top floor writes or reads.
namespace GameSettingsKeys {

/// The application version of the last launch (string, default "0.0").
inline constexpr const char* LAST_VERSION_INSTALLED = "LAST_VERSION_INSTALLED";
/// True until the first launch's bookkeeping has run (bool, default true).
inline constexpr const char* FIRST_RUN = "UDEF_FIRSTRUN";
/// The minute of the first launch, as a double (no reader in the game).
inline constexpr const char* INSTALL_DATE = "INSTALL_DATE";
/// First launch + 30 hours, in minutes (no reader in the game).
inline constexpr const char* TIME_FIRST_SHOW_ADV = "TIME_FIRST_SHOW_ADV";
/// When the rate button may show, in minutes (no reader in the game).
inline constexpr const char* MINUTES_NEXT_BTN_VOTE = "MINUTES_NEXT_BTN_VOTE";
/// Hides the promotion button (bool, default false; read only).
inline constexpr const char* MOREGAMES_DISABLED = "MOREGAMES_DISABLED";

} // namespace GameSettingsKeys
