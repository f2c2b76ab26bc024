#pragma once

#include "Ref.h"

#include <string>
#include <utility>

namespace engine {

/// A reference-counted text, for passing a string where an engine object is expected (the object of
/// a notification). Tell it apart from other objects with `dynamic_cast<StringObject*>`. Main thread.
/// Usage: `center.postNotification("NOTIFY_KidExpression", StringObject::create("TODO"));`
class StringObject : public Ref {
public:
    /// A new autoreleased text object.
    static StringObject* create(std::string text) {
        auto* object = new StringObject(std::move(text));
        object->autorelease();
        return object;
    }

    [[nodiscard]] const std::string& getString() const { return m_text; }

private:
    explicit StringObject(std::string text) : m_text(std::move(text)) {}

    std::string m_text;
};

} // namespace engine
