#pragma once

namespace engine {
class Ref;
} // namespace engine

/// What the parents' panels (the info layer, the settings and help panel) do alike: their sound
/// switches, the visit to the reviews page and the map reset. Main thread only.
class VELDO_ParentsSettings {
public:
    static constexpr int kMinutesToNextVote = 40320;   // 28 days
    static constexpr const char* kMusicFile = "maintheme.mp3";
    static constexpr float kMusicVolume = 0.2f;
    static constexpr const char* kMapFile = "found_file.xml";

    /// A sound-effects check box's press selector: "SFX_DISABLED" = its state before the press; flush.
    static void soundEffectsSwitchPressed(engine::Ref* checkBox);
    /// A music check box's press selector: the music stops (it was on) or starts looped at 0.2, then
    /// "MUSIC_DISABLED" = the state before the press; flush.
    static void musicSwitchPressed(engine::Ref* checkBox);
    /// Opens the reviews page, puts the rate prompt off 28 days, remembers the vote and sends the
    /// event ("Vote", `screen`, "Vote Click", 0). The caller checks the connection first.
    static void openReviews(const char* screen);
    /// Deletes "found_file.xml" in the writable directory when the bridge finds it.
    static void deleteMapFile();
};
