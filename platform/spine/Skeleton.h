#pragma once

#include "Bone.h"
#include "IkConstraint.h"
#include "PathConstraint.h"
#include "TransformConstraint.h"
#include "SkeletonData.h"
#include "Slot.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spine {

class Attachment;

/// One posable instance of skeleton data. Bones sit in one flat parent-first array, so a world
/// update is one forward pass. World transforms are valid from construction on. Main thread only.
/// Usage: `Skeleton s(data); s.findBone("arm")->setRotation(30); s.updateWorldTransform();`
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    [[nodiscard]] const SkeletonData& getData() const { return *m_data; }
    [[nodiscard]] const std::shared_ptr<const SkeletonData>& getSharedData() const { return m_data; }

    [[nodiscard]] std::vector<Bone>& getBones() { return m_bones; }
    [[nodiscard]] const std::vector<Bone>& getBones() const { return m_bones; }
    [[nodiscard]] std::vector<Slot>& getSlots() { return m_slots; }
    [[nodiscard]] const std::vector<Slot>& getSlots() const { return m_slots; }
    [[nodiscard]] Bone* getRootBone() { return m_bones.empty() ? nullptr : &m_bones.front(); }
    [[nodiscard]] std::vector<IkConstraint>& getIkConstraints() { return m_ikConstraints; }
    [[nodiscard]] std::vector<TransformConstraint>& getTransformConstraints() { return m_transformConstraints; }
    [[nodiscard]] std::vector<PathConstraint>& getPathConstraints() { return m_pathConstraints; }
    [[nodiscard]] PathConstraint* findPathConstraint(const std::string& name);
    [[nodiscard]] IkConstraint* findIkConstraint(const std::string& name);
    [[nodiscard]] TransformConstraint* findTransformConstraint(const std::string& name);

    // Lookups by exact name; null (or -1) when missing.
    [[nodiscard]] Bone* findBone(const std::string& name);
    [[nodiscard]] const Bone* findBone(const std::string& name) const;
    [[nodiscard]] Slot* findSlot(const std::string& name);
    [[nodiscard]] const Slot* findSlot(const std::string& name) const;
    [[nodiscard]] int findBoneIndex(const std::string& name) const { return m_data ? m_data->findBoneIndex(name) : -1; }
    [[nodiscard]] int findSlotIndex(const std::string& name) const { return m_data ? m_data->findSlotIndex(name) : -1; }

    /// Slots, first drawn first.
    [[nodiscard]] const std::vector<Slot*>& getDrawOrder() const { return m_drawOrder; }
    /// Replaces the draw order; refused (false, with a warning) unless it holds every slot of this
    /// skeleton exactly once.
    [[nodiscard]] bool setDrawOrder(const std::vector<Slot*>& drawOrder);
    void setDrawOrderIndices(const std::vector<int>& slotIndices); ///< trusted: a checked permutation
    void setDrawOrderToSetupPose();

    /// One pass over the update order: bones parent first, each constraint after the bones it reads
    /// and before those it poses; cheap when nothing moved.
    void updateWorldTransform();
    /// Bones, slots and draw order back to the setup pose; world transforms updated.
    void setToSetupPose();
    void setBonesToSetupPose();       ///< and the constraints; world transforms updated
    void setSlotsToSetupPose();       ///< colours, attachments and draw order

    /// The skin in use besides the default one, or null.
    [[nodiscard]] const Skin* getSkin() const { return m_skin; }
    /// Changes the skin. Slots showing an attachment of the old skin show the new skin's attachment of
    /// the same name, if it has one; without an old skin, slots show the new skin's attachment named by
    /// their setup pose, if it has one. Skin-required bones follow the new skin.
    void setSkin(const Skin* skin);
    /// By name; an empty name removes the skin. False (logged) when no skin has that name.
    bool setSkin(const std::string& skinName);
    /// Recomputes which bones and constraints are active for the current skin, and the update order.
    void updateCache();

    /// The attachment of the current skin, else of the default skin, or null.
    [[nodiscard]] const Attachment* getAttachment(int slotIndex, const std::string& attachmentName) const;
    [[nodiscard]] const Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    /// Shows the named attachment in the slot; an empty name hides it. False when either is missing.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    /// The box around the world vertices of every region and mesh attachment shown, in skeleton
    /// space; zero when none is shown. Bounding boxes, paths, points and clipping do not count.
    [[nodiscard]] engine::Rect getBounds() const;

    // The skeleton's own placement, applied to the root bone.
    [[nodiscard]] float getX() const { return m_x; }
    [[nodiscard]] float getY() const { return m_y; }
    void setPosition(float x, float y) { m_x = x; m_y = y; }
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    void setScale(float sx, float sy) { m_scaleX = sx; m_scaleY = sy; }
    [[nodiscard]] const engine::Color4F& getColor() const { return m_color; }
    void setColor(const engine::Color4F& color) { m_color = color; }

private:
    /// One step of the world update: a bone, or a constraint of a kind, by index. Bones with a
    /// parent they inherit from normally (most) have a kind of their own, the short way.
    struct UpdateStep {
        enum class Kind : uint8_t { Bone, NormalBone, Ik, Transform, Path } kind;
        int index;
    };
    /// The update order as the world pass runs it: steps, except that normally inheriting bones that
    /// follow one another in the order and in the bone array, each the child of the one before
    /// (a chain as most rigs list it), are one run of `count` from `index`.
    struct UpdateRun {
        UpdateStep::Kind kind;
        int index, count;
        /// A chain whose next run is a chain that depends on nothing this one or the steps it was
        /// moved past write, and that none of them read: the two run interleaved, so the latency
        /// of one bone's world hides behind the other's.
        bool withNext = false;
    };
    /// The bones a run reads and those it writes (their worlds and applied values); false when it
    /// is not known closely enough to move anything past it.
    bool footprint(const UpdateRun& run, std::vector<int>& reads, std::vector<int>& writes) const;
    void pairChains();
    void sortBone(int bone);
    void sortReset(int bone);
    void sortIk(int index);
    void sortTransform(int index);
    void sortPath(int index);
    void sortPathAttachment(const Attachment* attachment, int slotBone);
    [[nodiscard]] bool skinHas(const std::vector<int> Skin::*list, int index) const;

    std::shared_ptr<const SkeletonData> m_data;
    const Skin* m_skin = nullptr;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::vector<Slot*> m_drawOrder;
    std::vector<IkConstraint> m_ikConstraints;
    std::vector<TransformConstraint> m_transformConstraints;
    std::vector<PathConstraint> m_pathConstraints;
    std::vector<std::vector<int>> m_children;    ///< per bone, its children's indices
    std::vector<UpdateStep> m_updateCache;       ///< every active bone and constraint, in update order
    std::vector<UpdateRun> m_updateRuns;         ///< the same with chains of bones as runs
    std::vector<int> m_updateCacheReset;         ///< bones whose applied values a local constraint reads
    std::vector<bool> m_sorted;                  ///< scratch of updateCache
    float m_x = 0.f, m_y = 0.f, m_scaleX = 1.f, m_scaleY = 1.f;
    engine::Color4F m_color;
    mutable std::vector<float> m_scratch; ///< world vertices for getBounds, reused
};

} // namespace spine
