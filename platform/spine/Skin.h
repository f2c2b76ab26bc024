#pragma once

#include "Attachment.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spine {

/// Attachments by (slot index, attachment name), and the skin-required bones and constraints this
/// skin brings (indices into the skeleton data's lists). Owns its attachments.
class Skin {
public:
    using Key = std::pair<int, std::string>;

    explicit Skin(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] const std::string& getName() const { return m_name; }
    /// Replaces any attachment already stored under the same key.
    void setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    [[nodiscard]] const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    [[nodiscard]] const std::map<Key, std::unique_ptr<Attachment>>& getAttachments() const { return m_attachments; }

    std::vector<int> bones;
    std::vector<int> ikConstraints, transformConstraints, pathConstraints;

private:
    std::string m_name;
    std::map<Key, std::unique_ptr<Attachment>> m_attachments;
};

} // namespace spine
