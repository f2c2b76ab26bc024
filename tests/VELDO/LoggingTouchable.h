#pragma once

#include "Ref.h"

#include <string>
#include <vector>

namespace engine {
class Touch;
}

namespace test {

/// Everything the logged objects report, in order, as "<name> <event>".
using EventLog = std::vector<std::string>;

/// A touchable framework object (a touch object or a skeleton node) that logs its pressed and
/// cancelled selectors and its three hooks; the test's subclass sets the release selector, whose
/// setter is named differently in the two classes, to `onReleased`.
template <class Base>
class LoggingTouchable : public Base {
public:
    void startLogging(const std::string& name, EventLog* log) {
        m_name = name;
        m_log = log;
        this->setSelectorPressed(this, &LoggingTouchable::onPressed);
        this->setSelectorCancelled(this, &LoggingTouchable::onCancelled);
    }

    void onPressed(engine::Ref*) { note(this->getIsPressed() ? "pressed(pressed)" : "pressed"); }
    void onReleased(engine::Ref*) { note("released"); }
    void onCancelled(engine::Ref*) { note("cancelled"); }
    void eventPressedInternal(engine::Touch*) override {
        note(this->getIsPressed() ? "pressedHook(pressed)" : "pressedHook");
    }
    void eventReleasedInternal(engine::Touch*) override { note("releasedHook"); }
    void eventCancelledInternal(engine::Touch*) override { note("cancelledHook"); }

protected:
    void note(const char* what) { m_log->push_back(m_name + " " + what); }

private:
    std::string m_name;
    EventLog* m_log = nullptr;
};

} // namespace test
