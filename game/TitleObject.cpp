/*
 * Builds the title logo and its shadow and keeps both in step. The language suffix is fixed once
 * at creation and becomes part of the animation names that showTitle and hideTitle build. Both
 * hand those names to play, which runs them on the two skeletons on the same track, and the
 * first-show flag decides between the long written entry and the short one.
 */
#include "TitleObject.h"

#include "Director.h"
#include "Event.h"
#include "Log.h"
#include "SkeletonAnimation.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_LocalizedString.h"

namespace {

constexpr const char* kSkeletonFile = "title.skel";
constexpr const char* kAtlasFile = "title.atlas";
constexpr const char* kShadowSkeletonFile = "title_shadow.skel";
constexpr const char* kShadowAtlasFile = "title_shadow.atlas";
constexpr const char* kPreparePose = "prepare_title";
constexpr int kShadowZOrder = -1;
constexpr int kShadowTrack = 0;

} // namespace

// Codes are compared whole, so "pt" gives "_PT", while a code such as "pt-BR" would fall through
// to "_ENG".
std::string TitleObject::suffixForLanguage(const std::string& languageCode) {
    if (languageCode == "pt") return "_PT";
    if (languageCode == "it" || languageCode == "es") return "_ITA";   // Spanish shares the Italian art
    return "_ENG";
}

TitleObject* TitleObject::create() {
    auto* title = new TitleObject();
    if (!title->initWithBinary(kSkeletonFile, kAtlasFile)) {
        delete title;
        return nullptr;
    }
    title->autorelease();
    // The shadow gets no listener, so a sound event in its animations does not play a second time.
    title->getSkeleton()->setEventListener(
        [title](spine::TrackEntry&, const spine::Event& event) { title->onSkeletonEvent(event); });
    title->m_languageSuffix = suffixForLanguage(currentLanguage());

    title->m_shadow = spine::SkeletonAnimation::createWithBinaryFile(kShadowSkeletonFile, kShadowAtlasFile, 1.f);
    if (!title->m_shadow) {
        // The shadow only deepens the logo: the title still shows and animates without it.
        engine::logWarning("TITLE: no shadow: its skeleton or atlas could not be loaded");
        return title;
    }
    title->m_shadow->setAnchorPoint(engine::Vec2::ZERO);
    // The offset follows the window height: 0.005 × 800 lifts the shadow by 4.
    title->m_shadow->setPosition(0.f, kShadowOffsetFactor * engine::Director::getInstance()->getWinSize().height);
    title->addChild(title->m_shadow.get(), kShadowZOrder);
    title->m_shadow->setAnimation(kShadowTrack, kPreparePose, false);
    return title;
}

TitleObject::~TitleObject() = default;

void TitleObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == "play_sound" && !event.getStringValue().empty())
        VELDO_AudioEngine::sharedInstance()->playEffect(event.getStringValue());
}

void TitleObject::play(const std::string& animation, const char* next) {
    for (spine::SkeletonAnimation* skeleton : {getSkeleton(), m_shadow.get()}) {
        if (!skeleton) continue;
        skeleton->setAnimation(m_titleTrack, animation, false);
        // Queued on the same track, `next` starts once `animation` has ended.
        if (next) skeleton->addAnimation(m_titleTrack, next, false, 0.f);
    }
}

void TitleObject::showTitle(engine::Ref* /*sender*/) {
    if (m_firstShow) {
        VELDO_AudioEngine::sharedInstance()->playEffect(kWriteSound);
        // With the suffix "_ITA" this plays "title_in_ITA_1_0" and then "title_in_ITA_1_1"; later
        // shows play "title_in_ITA_2_0" alone.
        const std::string written = "title_in" + m_languageSuffix + "_1_1";
        play("title_in" + m_languageSuffix + "_1_0", written.c_str());
        m_firstShow = false;
        return;
    }
    play("title_in" + m_languageSuffix + "_2_0", nullptr);
}

void TitleObject::hideTitle(engine::Ref* /*sender*/) { play("title" + m_languageSuffix + "_out", kPreparePose); }
