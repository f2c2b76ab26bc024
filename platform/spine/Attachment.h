#pragma once

#include <string>

namespace spine {

enum class AttachmentType { Region, BoundingBox, Mesh, LinkedMesh, Path, Point, Clipping };

/// Base of everything a slot can show. Attachments belong to the skins of the skeleton data and
/// are never changed after loading, so one data set can serve many skeletons.
class Attachment {
public:
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    virtual ~Attachment();

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] AttachmentType getType() const { return m_type; }

protected:
    Attachment(std::string name, AttachmentType type);

private:
    std::string m_name;
    AttachmentType m_type;
};

} // namespace spine
