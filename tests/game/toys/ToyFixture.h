#pragma once

// The harness of the toy tests: the host with a running scene holding a `ToyPage` (the page double,
// its container in window space) and a scripted rand(): the values given to `scriptRand` in order,
// then `m_randAfterScript` (0 unless a test changes it).

#include "HostFixture.h"
#include "ToyPage.h"

#include "Random.h"
#include "Scene.h"

#include <deque>
#include <initializer_list>

namespace test {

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
        engine::Scene* scene = runEmptyScene();
        m_page = ToyPage::create();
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

    ToyPage* m_page = nullptr;   // child of the running scene
    int m_randAfterScript = 0;

private:
    std::deque<int> m_randScript;
};

} // namespace test
