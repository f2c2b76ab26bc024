#pragma once

// The harness of the toy tests: the host with a running scene holding a `ToyPage` (the page double,
// its container in window space) and a scripted rand(): the values given to `scriptRand` in order,
// then `m_randAfterScript` (0 unless a test changes it), and a scripted uniform 32-bit source (the
// values given to `scriptUniform`, then 0). A fixture whose `withKids` answers true gets the real
// kids on its page; `chooseKid` brings the boy to where he eats.
// A toy that draws again until the value changes (a pick without repeats) needs its draws
// scripted: a constant would never end it.

#include "HostFixture.h"
#include "ToyPage.h"

#include "Random.h"
#include "Scene.h"
#include "Sprite.h"
#include "Texture2D.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

namespace test {

/// The file name of the picture a sprite shows, without its folders; empty for none.
inline std::string pictureOf(const engine::Sprite* sprite) {
    if (!sprite || !sprite->getTexture()) return "";
    const std::string& path = sprite->getTexture()->getPath();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class ToyFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        engine::Random::setRandFunction([this] {
            if (m_randScript.empty()) return m_randAfterScript;
            const int value = m_randScript.front();
            m_randScript.pop_front();
            return value;
        });
        engine::Random::setUniform32Function([this] {
            if (m_uniformScript.empty()) return std::uint32_t{0};
            const std::uint32_t value = m_uniformScript.front();
            m_uniformScript.pop_front();
            return value;
        });
        engine::Scene* scene = runEmptyScene();
        m_page = ToyPage::create(withKids());
        ASSERT_NE(m_page, nullptr);
        scene->addChild(m_page);
        step();
    }
    void TearDown() override {
        engine::Random::reset();
        HostFixture::TearDown();
    }

    /// The next rand() draws, in order (appended behind any not yet drawn).
    void scriptRand(std::initializer_list<int> values) { m_randScript.insert(m_randScript.end(), values); }
    /// A rand() value giving u = rand() / 2^31 close to `u` (in [0, 1)).
    [[nodiscard]] static int randForUnit(double u) { return static_cast<int>(u * 2147483648.0); }
    [[nodiscard]] std::size_t randLeft() const { return m_randScript.size(); }
    /// The next uniform 32-bit draws, in order (appended behind any not yet drawn).
    void scriptUniform(std::initializer_list<std::uint32_t> values) {
        m_uniformScript.insert(m_uniformScript.end(), values);
    }

    /// Override to put the real kids on the page.
    [[nodiscard]] virtual bool withKids() const { return false; }
    /// The kids' intro and the choice of the boy; returns once he stands idle, ready to eat.
    void chooseKid() {
        MainpageObject* kids = m_page->getKids();
        ASSERT_NE(kids, nullptr) << "the fixture has no kids";
        kids->startIntro();
        advance(3.1f);   // the placeholder intro
        ASSERT_TRUE(kids->getChoiceMode());
        kids->bambinoPressed();
        advance(2.6f);   // the placeholder choice
        ASSERT_TRUE(kids->getCanGoBack());
    }

    ToyPage* m_page = nullptr;   // child of the running scene
    int m_randAfterScript = 0;

private:
    std::deque<int> m_randScript;
    std::deque<std::uint32_t> m_uniformScript;
};

} // namespace test
