#pragma once

#include "VELDO_Layer.h"

#include <string>
#include <vector>

namespace test {

/// The layer that panels and gates are added to in tests: logs each Back key reaching it as
/// "owner back" and each selector called on it by name.
class LoggingOwnerLayer : public VELDO_Layer {
public:
    using Log = std::vector<std::string>;

    static LoggingOwnerLayer* create(Log* log) {
        auto* owner = new LoggingOwnerLayer();
        owner->m_log = log;
        if (!owner->init()) {
            delete owner;
            return nullptr;
        }
        owner->autorelease();
        return owner;
    }
    void onKeyReleased(KeyCode code, engine::Event*) override {
        if (code == KeyCode::Back) m_log->push_back("owner back");
    }
    void onClosed(engine::Ref*) { m_log->push_back("closed"); }
    void onUnlocked(engine::Ref*) { m_log->push_back("unlocked"); }
    void onPreOpen(engine::Ref*) { m_log->push_back("pre-open"); }
    void onDirect(engine::Ref*) { m_log->push_back("direct"); }
    void onButton(engine::Ref*) { m_log->push_back("button"); }

private:
    Log* m_log = nullptr;
};

} // namespace test
