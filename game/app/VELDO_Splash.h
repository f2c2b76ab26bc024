#pragma once

#include "Layer.h"
#include "Ref.h"
#include "Sprite.h"
#include "Types.h"

#include <string>

class VELDO_SkeletonNode;

namespace engine {
class Scene;
}

/// The first scene: a white screen on which the maker's animated logo plays with its sound, then the
/// splash picture of the window's aspect band fades in with the main theme, and the main scene of the
/// game manager replaces it (through a 0.5 s white fade above SDK level 22). A logo that cannot be
/// loaded, or lacks its animation, goes straight on to the music and the main scene; a main scene
/// that cannot be built is reported and ends the run. Main thread only.
/// Usage: `director->runWithScene(VELDO_Splash::scene());`
class VELDO_Splash : public engine::Layer {
public:
    static constexpr const char* kBackground = "bg_white.png";
    static constexpr const char* kLogoSkeleton = "LogoSpine.json";
    static constexpr const char* kLogoAtlas = "LogoSpine.atlas";
    static constexpr const char* kLogoAnimation = "animation";
    static constexpr const char* kLogoSound = "logoSoundTrack.mp3";
    static constexpr const char* kMainTheme = "maintheme.mp3";
    static constexpr float kMusicVolume = 0.2f;
    static constexpr float kStartDelaySeconds = 0.5f;
    static constexpr float kPictureDelaySeconds = 1.0f;
    static constexpr float kPictureFadeSeconds = 0.3f;
    static constexpr float kSwitchDelaySeconds = 0.1f;
    static constexpr float kFadeTransitionSeconds = 0.5f;
    /// Above this SDK level the main scene comes in through the white fade.
    static constexpr int kLastPlainReplaceSdkLevel = 22;

    /// A new scene holding a new splash; null when the splash cannot be made.
    static engine::Scene* scene();
    static VELDO_Splash* create();
    ~VELDO_Splash() override;

    bool init() override;

    virtual void onEnterForeground(engine::Ref* sender);
    /// Replaces the running scene with the main scene.
    virtual void startGame();
    void runSplash();
    void startBackgroundMusic();

    /// The splash picture's file for a window: "splash" + the band's suffix + ".jpg".
    [[nodiscard]] static std::string pictureFileFor(const engine::Size& window);

    [[nodiscard]] const engine::Size& getScreenSize() const { return m_screenSize; }
    [[nodiscard]] engine::Sprite* getBackground() const { return m_background.get(); }
    [[nodiscard]] VELDO_SkeletonNode* getLogo() const;
    [[nodiscard]] engine::Sprite* getSplashPicture() const { return m_splashPicture.get(); }
    [[nodiscard]] const std::string& getSplashPictureFile() const { return m_splashPictureFile; }

private:
    VELDO_Splash() = default;
    /// After the logo: the wait, the theme, the picture's fade and the switch.
    void showPicture();

    engine::Size m_screenSize;
    engine::RefPtr<engine::Sprite> m_background;
    engine::RefPtr<engine::Node> m_logo;
    engine::RefPtr<engine::Sprite> m_splashPicture;
    std::string m_splashPictureFile;   // the file that was loaded, whatever the window is later
    bool m_observing = false;
};
