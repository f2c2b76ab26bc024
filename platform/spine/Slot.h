#pragma once

#include "SlotData.h"
#include "Types.h"

namespace spine {

class Attachment;
class Bone;
class Skeleton;

/// A slot of a skeleton instance: the bone it follows, its colour and the attachment it shows.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone, Skeleton& skeleton);

    [[nodiscard]] const SlotData& getData() const { return *m_data; }
    [[nodiscard]] Bone& getBone() const { return *m_bone; }
    [[nodiscard]] Skeleton& getSkeleton() const { return *m_skeleton; }

    [[nodiscard]] const engine::Color4F& getColor() const { return m_color; }
    void setColor(const engine::Color4F& color) { m_color = color; }
    void setAlpha(float alpha) { m_color.a = alpha; }

    /// The attachment shown, or null. It belongs to the skeleton data.
    [[nodiscard]] const Attachment* getAttachment() const { return m_attachment; }
    void setAttachment(const Attachment* attachment) { m_attachment = attachment; }

    void setToSetupPose();            ///< colour and attachment
    void setToSetupAttachment();

private:
    const SlotData* m_data;
    Bone* m_bone;
    Skeleton* m_skeleton;
    engine::Color4F m_color;
    const Attachment* m_attachment = nullptr;
};

} // namespace spine
