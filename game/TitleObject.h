#pragma once

#include "VELDO_SkeletonNode.h"

#include "Ref.h"

#include <cstdint>
#include <string>

namespace spine {
struct Event;
class SkeletonAnimation;
} // namespace spine

/// The game's title logo above the kids: a skeleton whose art exists in three language variants
/// (Portuguese, Italian, which Spanish shares, and English for every other language), with a second
/// skeleton below it as its shadow, animated in step. The kids' selectors write it in when the choice
/// is offered and take it out after a kid is chosen; the owner places and scales it and sets its
/// "prepare_title" pose. Main thread only.
/// Usage: `TitleObject* title = TitleObject::create(); if (title) { kids->setSelectorShowTitle(title, &TitleObject::showTitle); page->addChild(title, 5); }`
class TitleObject : public VELDO_SkeletonNode {
public:
    /// Width of the title's art; the owner scales by window width × factor / this.
    static constexpr float kDesignWidth = 720.f;
    static constexpr float kShadowOffsetFactor = 0.005f;   ///< of the window height, upwards
    static constexpr const char* kWriteSound = "mainpage_title_write.mp3";

    /// Null (logged) when "title.skel" or "title.atlas" cannot be loaded. A shadow that cannot be
    /// loaded leaves the title without one (logged).
    static TitleObject* create();
    ~TitleObject() override;

    /// Writes the title in: the long writing with its sound the first time, a short entry after that.
    void showTitle(engine::Ref* sender);
    /// Takes the title out and leaves it in its "prepare_title" pose for the next show.
    void hideTitle(engine::Ref* sender);

    /// "_PT", "_ITA" or "_ENG", from the device language at creation.
    [[nodiscard]] const std::string& getLanguageSuffix() const { return m_languageSuffix; }
    [[nodiscard]] bool getFirstShow() const { return m_firstShow; }
    [[nodiscard]] float getDesignWidth() const { return m_designWidth; }
    [[nodiscard]] int getTitleTrack() const { return m_titleTrack; }
    /// The shadow skeleton (a child at z -1); null when its files could not be loaded.
    [[nodiscard]] spine::SkeletonAnimation* getShadow() const { return m_shadow.get(); }

    /// The title art's suffix for a device language code.
    [[nodiscard]] static std::string suffixForLanguage(const std::string& languageCode);

private:
    TitleObject() = default;
    void onSkeletonEvent(const spine::Event& event);
    /// Sets `animation` on the title track of the title and of the shadow, then queues `next` (if
    /// any) after it on both.
    void play(const std::string& animation, const char* next);

    bool m_firstShow = true;
    float m_designWidth = kDesignWidth;
    std::int32_t m_titleTrack = 0;
    std::string m_languageSuffix;
    engine::RefPtr<spine::SkeletonAnimation> m_shadow;   // also a child of this node
};
