#pragma once

#include "SlotData.h"
#include "Types.h"

#include <vector>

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
    /// The dark tint (rgb) of a slot whose setup has one; `hasDarkColor` false for plain tinting.
    [[nodiscard]] bool hasDarkColor() const { return m_data->hasDarkColor; }
    [[nodiscard]] const engine::Color4F& getDarkColor() const { return m_darkColor; }
    void setDarkColor(const engine::Color4F& color) { m_darkColor = color; }

    /// The attachment shown, or null. It belongs to the skeleton data.
    [[nodiscard]] const Attachment* getAttachment() const { return m_attachment; }
    /// Shows `attachment`; the deform is dropped unless the new attachment shares the old one's.
    void setAttachment(const Attachment* attachment);

    /// The deformed vertices of the attachment shown, empty for its setup vertices: positions for an
    /// unweighted attachment, offsets of each influence for a weighted one (two floats each).
    [[nodiscard]] std::vector<float>& getDeform() { return m_deform; }
    [[nodiscard]] const std::vector<float>& getDeform() const { return m_deform; }

    void setToSetupPose();            ///< colour and attachment
    void setToSetupAttachment();

private:
    const SlotData* m_data;
    Bone* m_bone;
    Skeleton* m_skeleton;
    engine::Color4F m_color;
    engine::Color4F m_darkColor;
    const Attachment* m_attachment = nullptr;
    std::vector<float> m_deform;
};

} // namespace spine
