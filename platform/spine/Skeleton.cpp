/*
 * Builds live bones, slots and constraints from shared skeleton data and turns their poses into
 * world transforms in an order worked out beforehand. updateCache() decides what is active, sorts
 * bones and constraints into steps, and joins the steps into runs; updateWorldTransform() replays
 * those runs. The skin decides part of what is active, so setSkin() rebuilds the order before it
 * updates. Runs refer to bones by index and the draw order points into the slot array, so both
 * arrays must keep their size and place once built.
 */
#include "Skeleton.h"

#include "Log.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "RegionAttachment.h"

#include <algorithm>
#include <limits>

namespace spine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    // Null data leaves the arrays empty; the constraint and skin lookups below test m_data again
    // for this case.
    if (!m_data) return;
    // Reserved up front: bones and slots point at each other, so the arrays must never move.
    m_bones.reserve(m_data->bones.size());
    // A parent must come before its children in the data, because its element is addressed here
    // while the array is still filling. A negative parent index marks a root.
    for (const BoneData& boneData : m_data->bones) {
        Bone* parent = boneData.parentIndex >= 0 ? &m_bones[static_cast<std::size_t>(boneData.parentIndex)] : nullptr;
        m_bones.emplace_back(boneData, *this, parent);
    }
    m_slots.reserve(m_data->slots.size());
    for (const SlotData& slotData : m_data->slots)
        m_slots.emplace_back(slotData, m_bones[static_cast<std::size_t>(slotData.boneIndex)], *this);
    // Direct children by bone index, which sortReset() walks; the bones themselves are asked only
    // for their parent.
    m_children.resize(m_bones.size());
    for (const BoneData& boneData : m_data->bones)
        if (boneData.parentIndex >= 0) m_children[static_cast<std::size_t>(boneData.parentIndex)].push_back(boneData.index);
    for (const IkConstraintData& c : m_data->ikConstraints) m_ikConstraints.emplace_back(c, *this);
    for (const TransformConstraintData& c : m_data->transformConstraints) m_transformConstraints.emplace_back(c, *this);
    for (const PathConstraintData& c : m_data->pathConstraints) m_pathConstraints.emplace_back(c, *this);
    // The order must exist before the setup pose is set, since that call ends in
    // updateWorldTransform(), which replays it.
    updateCache();
    setToSetupPose();
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &m_bones[static_cast<std::size_t>(i)];
}

const Bone* Skeleton::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &m_bones[static_cast<std::size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &m_slots[static_cast<std::size_t>(i)];
}

const Slot* Skeleton::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &m_slots[static_cast<std::size_t>(i)];
}

// Accepts the list only if it has as many entries as there are slots and each is a different slot
// of this skeleton. For three slots, {s2, s0, s2} fails at its last entry, as s2 is already seen.
// A refused list leaves the current order unchanged.
bool Skeleton::setDrawOrder(const std::vector<Slot*>& drawOrder) {
    std::vector<bool> seen(m_slots.size(), false);
    bool valid = drawOrder.size() == m_slots.size();
    for (std::size_t i = 0; valid && i < drawOrder.size(); ++i) {
        const Slot* slot = drawOrder[i];
        // The pointer difference has a meaning only inside m_slots, so a null or foreign slot gets
        // index 0 and is turned down through `mine`.
        bool mine = slot && slot >= m_slots.data() && slot < m_slots.data() + m_slots.size();
        std::size_t index = mine ? static_cast<std::size_t>(slot - m_slots.data()) : 0;
        valid = mine && !seen[index];
        if (valid) seen[index] = true;
    }
    if (!valid) {
        engine::logWarning("SPINE: draw order refused: not a permutation of the skeleton's slots");
        return false;
    }
    m_drawOrder = drawOrder;
    return true;
}

// Takes indices on trust apart from their number: each must be a valid slot index, and together
// they should be a permutation. A list of another size changes nothing.
void Skeleton::setDrawOrderIndices(const std::vector<int>& slotIndices) {
    if (slotIndices.size() != m_slots.size()) return;
    for (std::size_t i = 0; i < slotIndices.size(); ++i)
        m_drawOrder[i] = &m_slots[static_cast<std::size_t>(slotIndices[i])];
}

void Skeleton::setDrawOrderToSetupPose() {
    m_drawOrder.resize(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) m_drawOrder[i] = &m_slots[i];
}

void Skeleton::updateWorldTransform() {
    // These are the bones of local transform constraints. sortTransform() schedules only their
    // parents ahead of the constraint, so they start again from the pose here instead of from the
    // last update's result.
    for (int bone : m_updateCacheReset) m_bones[static_cast<std::size_t>(bone)].resetAppliedToPose();
    // Local matrices first, in one pass of independent bones (constraints never change a pose).
    Bone::updateLocalMatrices(m_bones);
    // (A local copy: the compiler cannot tell that the bones' stores leave the vector alone.)
    Bone* const bones = m_bones.data();
    const UpdateRun* const runs = m_updateRuns.data();
    const std::size_t count = m_updateRuns.size();
    for (std::size_t r = 0; r < count; ++r) {
        const UpdateRun& run = runs[r];
        const auto i = static_cast<std::size_t>(run.index);
        if (run.kind == UpdateStep::Kind::NormalBone) {
            if (run.withNext) {
                // The partner is consumed here, so the loop does not run it a second time.
                // pairChains() sets withNext only when it has put a chain directly behind.
                const UpdateRun& next = runs[++r];
                Bone::updateChains(bones + i, run.count, bones + next.index, next.count);
            } else {
                Bone::updateChain(bones + i, run.count);
            }
            continue;
        }
        switch (run.kind) {
        case UpdateStep::Kind::NormalBone: break;
        case UpdateStep::Kind::Bone: bones[i].updateWorldTransform(); break;
        case UpdateStep::Kind::Ik: m_ikConstraints[i].apply(); break;
        case UpdateStep::Kind::Transform: m_transformConstraints[i].apply(); break;
        case UpdateStep::Kind::Path: m_pathConstraints[i].apply(); break;
        }
    }
}

// The member pointer picks which list of the skin is searched. Without a skin the answer is false,
// so whatever requires a skin stays inactive.
bool Skeleton::skinHas(const std::vector<int> Skin::*list, int index) const {
    if (!m_skin) return false;
    const std::vector<int>& items = m_skin->*list;
    return std::find(items.begin(), items.end(), index) != items.end();
}

// Rebuilds the whole order from the active skin: active flags first, then the sorted steps, then
// runs and pairs. It moves no bone, so the caller still has to update the world transforms.
void Skeleton::updateCache() {
    // Parents precede children, so the parent's flag is already fresh when it is read, and one
    // inactive bone switches off everything below it.
    for (Bone& bone : m_bones) {
        const BoneData& data = bone.getData();
        const bool active = !data.skinRequired || skinHas(&Skin::bones, data.index);
        bone.setActive(active && (!bone.getParent() || bone.getParent()->isActive()));
    }
    m_updateCache.clear();
    m_updateCacheReset.clear();

    // Constraints in their order across kinds, each after the bones it reads; then every bone left.
    m_sorted.assign(m_bones.size(), false);
    // Inactive bones count as sorted from the start, so sortBone() returns at once and they get no
    // step.
    for (std::size_t i = 0; i < m_bones.size(); ++i) m_sorted[i] = !m_bones[i].isActive();
    const std::size_t ik = m_ikConstraints.size(), transform = m_transformConstraints.size();
    const int constraints = static_cast<int>(ik + transform + m_pathConstraints.size());
    // One flag per constraint over all kinds: IK first, then transform, then path. With 2 IK and 3
    // transform constraints, the first path constraint has flag 5.
    std::vector<bool> placed(static_cast<std::size_t>(constraints), false);
    // Each order number takes at most one constraint. With orders 0, 0 and 2, the first and third
    // are placed here and the second is left for the loops below.
    for (int order = 0; order < constraints; ++order) {
        bool found = false;
        for (std::size_t i = 0; i < m_ikConstraints.size() && !found; ++i)
            if (!placed[i] && m_ikConstraints[i].getData().order == order) {
                placed[i] = found = true;
                sortIk(static_cast<int>(i));
            }
        for (std::size_t i = 0; i < transform && !found; ++i)
            if (!placed[ik + i] && m_transformConstraints[i].getData().order == order) {
                placed[ik + i] = found = true;
                sortTransform(static_cast<int>(i));
            }
        for (std::size_t i = 0; i < m_pathConstraints.size() && !found; ++i)
            if (!placed[ik + transform + i] && m_pathConstraints[i].getData().order == order) {
                placed[ik + transform + i] = found = true;
                sortPath(static_cast<int>(i));
            }
    }
    // Constraints whose order numbers leave gaps or repeat still run, after the others, in their lists' order.
    for (std::size_t i = 0; i < m_ikConstraints.size(); ++i)
        if (!placed[i]) sortIk(static_cast<int>(i));
    for (std::size_t i = 0; i < transform; ++i)
        if (!placed[ik + i]) sortTransform(static_cast<int>(i));
    for (std::size_t i = 0; i < m_pathConstraints.size(); ++i)
        if (!placed[ik + transform + i]) sortPath(static_cast<int>(i));
    for (std::size_t i = 0; i < m_bones.size(); ++i) sortBone(static_cast<int>(i));

    m_updateRuns.clear();
    for (const UpdateStep& step : m_updateCache) {
        // A step joins the run before it only if it is the next index and a child of that run's
        // last bone, so a chain can pass each result straight on to the next bone. Bones 3, 4, 5
        // in a line become one run of count 3; if 5 hangs from 3 instead, it starts a new run.
        if (step.kind == UpdateStep::Kind::NormalBone && !m_updateRuns.empty()) {
            UpdateRun& last = m_updateRuns.back();
            const int next = last.index + last.count;
            if (last.kind == UpdateStep::Kind::NormalBone && step.index == next &&
                m_bones[static_cast<std::size_t>(next)].getParent() == &m_bones[static_cast<std::size_t>(next - 1)]) {
                ++last.count;
                continue;
            }
        }
        m_updateRuns.push_back({step.kind, step.index, 1});
    }
    pairChains();
}

// Lists the bones a run reads and writes, so that pairChains() can tell whether a chain may move
// past it. False means the lists cannot be relied on and nothing may be moved across.
bool Skeleton::footprint(const UpdateRun& run, std::vector<int>& reads, std::vector<int>& writes) const {
    reads.clear();
    writes.clear();
    auto withParent = [&](int bone) {
        reads.push_back(bone);
        if (const Bone* parent = m_bones[static_cast<std::size_t>(bone)].getParent()) reads.push_back(parent->getData().index);
    };
    // A constraint writes its bones and reads them, its target and their parents.
    auto constrained = [&](const ConstraintData& data, int target) {
        writes = data.bones;
        withParent(target);
        for (int bone : data.bones) withParent(bone);
    };
    const auto i = static_cast<std::size_t>(run.index);
    switch (run.kind) {
    case UpdateStep::Kind::NormalBone:
    case UpdateStep::Kind::Bone:
        for (int bone = run.index; bone < run.index + run.count; ++bone) writes.push_back(bone);
        // Only the first bone's parent lies outside the chain; the other parents are among the
        // writes. A run of bones 4 to 6 under bone 2 writes 4, 5, 6 and reads 4 and 2.
        withParent(run.index);
        return true;
    case UpdateStep::Kind::Ik: {
        const IkConstraintData& data = m_ikConstraints[i].getData();
        constrained(data, data.target);
        // The two-bone solve reads the world its parent bone is in, too.
        if (!data.bones.empty())
            if (const Bone* parent = m_bones[static_cast<std::size_t>(data.bones.front())].getParent()) withParent(parent->getData().index);
        return true;
    }
    case UpdateStep::Kind::Transform:
        constrained(m_transformConstraints[i].getData(), m_transformConstraints[i].getData().target);
        return true;
    // Which bones a path reads depends on the attachment in its slot, so a path constraint is a
    // barrier.
    case UpdateStep::Kind::Path: return false;
    }
    return false;
}

// Brings independent chains together so that updateWorldTransform() can hand two of them to one
// updateChains() call. The result must equal running the steps in their sorted order.
void Skeleton::pairChains() {
    // Each chain takes the first chain after it, when that can be moved up past the steps between.
    constexpr std::size_t kLookahead = 6;
    std::vector<int> chainReads, chainWrites, reads, writes;
    auto meets = [](const std::vector<int>& a, const std::vector<int>& b) {
        return std::any_of(a.begin(), a.end(), [&](int x) { return std::find(b.begin(), b.end(), x) != b.end(); });
    };
    for (std::size_t a = 0; a < m_updateRuns.size(); ++a) {
        if (m_updateRuns[a].kind != UpdateStep::Kind::NormalBone) continue;
        // The search skips at most kLookahead steps that are not chains, so b ends no further than
        // a + 7.
        std::size_t b = a + 1;
        while (b < m_updateRuns.size() && b <= a + kLookahead && m_updateRuns[b].kind != UpdateStep::Kind::NormalBone) ++b;
        if (b >= m_updateRuns.size() || m_updateRuns[b].kind != UpdateStep::Kind::NormalBone) continue;
        footprint(m_updateRuns[b], chainReads, chainWrites);
        bool free = true;
        // The check begins at a itself, because both chains are updated together. A chain hanging
        // from a bone that a writes is refused, while two chains that only read the same parent
        // may pair.
        for (std::size_t s = a; s < b && free; ++s)
            free = footprint(m_updateRuns[s], reads, writes) && !meets(chainWrites, reads) && !meets(chainWrites, writes) &&
                   !meets(chainReads, writes);
        if (!free) continue;
        // Moves the chain right behind a and shifts the steps between back by one, in their old
        // order: A, Ik, Transform, B becomes A, B, Ik, Transform.
        std::rotate(m_updateRuns.begin() + static_cast<std::ptrdiff_t>(a) + 1, m_updateRuns.begin() + static_cast<std::ptrdiff_t>(b),
                    m_updateRuns.begin() + static_cast<std::ptrdiff_t>(b) + 1);
        m_updateRuns[a].withNext = true;
        // Skips the partner, which must not start a pair of its own.
        ++a;
    }
}

// Adds a step for the bone after those of its ancestors. The flag prevents repeats until
// sortReset() clears it, so a bone may be listed again after a constraint has moved something
// above it.
void Skeleton::sortBone(int index) {
    const auto i = static_cast<std::size_t>(index);
    if (m_sorted[i]) return;
    if (const Bone* parent = m_bones[i].getParent()) sortBone(parent->getData().index);
    m_sorted[i] = true;
    const Bone& bone = m_bones[i];
    // Only bones with a parent and the normal transform mode can be part of a chain; roots and
    // other modes are updated one by one.
    const bool normal = bone.getParent() && bone.getData().transformMode == TransformMode::Normal;
    m_updateCache.push_back({normal ? UpdateStep::Kind::NormalBone : UpdateStep::Kind::Bone, index});
}

// Marks the active bones below this one as unsorted so that they are scheduled again; the bone's
// own flag is left alone. Inactive children keep their flag, which keeps them out of the order. An
// unsorted child is not descended into, since bones are sorted after their parents.
void Skeleton::sortReset(int index) {
    for (int child : m_children[static_cast<std::size_t>(index)]) {
        if (!m_bones[static_cast<std::size_t>(child)].isActive()) continue;
        if (m_sorted[static_cast<std::size_t>(child)]) sortReset(child);
        m_sorted[static_cast<std::size_t>(child)] = false;
    }
}

void Skeleton::sortIk(int index) {
    IkConstraint& constraint = m_ikConstraints[static_cast<std::size_t>(index)];
    const IkConstraintData& data = constraint.getData();
    constraint.setActive(constraint.getTarget().isActive() && (!data.skinRequired || skinHas(&Skin::ikConstraints, index)));
    // An inactive or empty constraint gets no step, and front() and back() below need at least one
    // bone.
    if (!constraint.isActive() || data.bones.empty()) return;
    sortBone(data.target);
    const int parent = data.bones.front();
    sortBone(parent);
    if (data.bones.size() > 1) sortBone(data.bones.back());
    m_updateCache.push_back({UpdateStep::Kind::Ik, index});
    // Whatever hangs below the posed bones must be updated again after the constraint.
    sortReset(parent);
    // The reset also cleared the last bone, which the constraint has just posed; an ordinary
    // update would overwrite that. With bones 2 and 3 posed and 4 below them, the steps run 2, 3,
    // Ik, 4.
    if (data.bones.size() > 1) m_sorted[static_cast<std::size_t>(data.bones.back())] = true;
}

void Skeleton::sortTransform(int index) {
    TransformConstraint& constraint = m_transformConstraints[static_cast<std::size_t>(index)];
    const TransformConstraintData& data = constraint.getData();
    constraint.setActive(constraint.getTarget().isActive() &&
                         (!data.skinRequired || skinHas(&Skin::transformConstraints, index)));
    if (!constraint.isActive()) return;
    sortBone(data.target);
    for (int bone : data.bones) {
        // In local mode the bone gets no step of its own ahead of the constraint, only its parent
        // does. It is listed once for the reset even if several constraints share it.
        if (data.local) {
            if (const Bone* parent = m_bones[static_cast<std::size_t>(bone)].getParent()) sortBone(parent->getData().index);
            if (std::find(m_updateCacheReset.begin(), m_updateCacheReset.end(), bone) == m_updateCacheReset.end())
                m_updateCacheReset.push_back(bone);
        } else {
            sortBone(bone);
        }
    }
    m_updateCache.push_back({UpdateStep::Kind::Transform, index});
    // Two passes are needed: with bones {5, 2} and 5 below 2, a single pass would mark 5 and then
    // clear it again while resetting 2.
    for (int bone : data.bones) sortReset(bone);
    for (int bone : data.bones) m_sorted[static_cast<std::size_t>(bone)] = true;
}

void Skeleton::sortPath(int index) {
    PathConstraint& constraint = m_pathConstraints[static_cast<std::size_t>(index)];
    const PathConstraintData& data = constraint.getData();
    const Slot& slot = constraint.getTarget();
    constraint.setActive(slot.getBone().isActive() && (!data.skinRequired || skinHas(&Skin::pathConstraints, index)));
    if (!constraint.isActive()) return;
    // The path's own bones come first: those of every path the slot may show, and of the one it shows.
    const int slotBone = slot.getBone().getData().index;
    const Skin* defaultSkin = m_data->getDefaultSkin();
    // Skin attachments are keyed by slot index and name. The target here is a slot index, unlike
    // the bone index that the other two kinds of constraint keep.
    auto sortSkin = [&](const Skin& skin) {
        for (const auto& [key, attachment] : skin.getAttachments())
            if (key.first == data.target) sortPathAttachment(attachment.get(), slotBone);
    };
    if (m_skin) sortSkin(*m_skin);
    if (defaultSkin && defaultSkin != m_skin) sortSkin(*defaultSkin);
    // The slot may show an attachment that is in neither skin. Null and other attachment types are
    // ignored.
    sortPathAttachment(slot.getAttachment(), slotBone);
    for (int bone : data.bones) sortBone(bone);
    m_updateCache.push_back({UpdateStep::Kind::Path, index});
    for (int bone : data.bones) sortReset(bone);
    for (int bone : data.bones) m_sorted[static_cast<std::size_t>(bone)] = true;
}

// Sorts the bones a path's vertices depend on: the slot's bone for a plain path, or the bones
// named in its weights.
void Skeleton::sortPathAttachment(const Attachment* attachment, int slotBone) {
    const auto* path = dynamic_cast<const PathAttachment*>(attachment);
    if (!path) return;
    if (!path->isWeighted()) {
        sortBone(slotBone);
        return;
    }
    // The list repeats a count followed by that many bone indices: {2, 4, 7, 1, 3} sorts 4 and 7,
    // then 3. The inner bound stops a count that runs past the end.
    for (std::size_t b = 0; b < path->bones.size();) {
        const int count = path->bones[b++];
        for (int k = 0; k < count && b < path->bones.size(); ++k) sortBone(path->bones[b++]);
    }
}

// Constraints are created one for each data entry in the same order, so the data's index fits the
// live array too. This holds for all three lookups; an unknown name gives null.
PathConstraint* Skeleton::findPathConstraint(const std::string& name) {
    const int i = m_data ? m_data->findPathConstraintIndex(name) : -1;
    return i < 0 ? nullptr : &m_pathConstraints[static_cast<std::size_t>(i)];
}

IkConstraint* Skeleton::findIkConstraint(const std::string& name) {
    const int i = m_data ? m_data->findIkConstraintIndex(name) : -1;
    return i < 0 ? nullptr : &m_ikConstraints[static_cast<std::size_t>(i)];
}

TransformConstraint* Skeleton::findTransformConstraint(const std::string& name) {
    const int i = m_data ? m_data->findTransformConstraintIndex(name) : -1;
    return i < 0 ? nullptr : &m_transformConstraints[static_cast<std::size_t>(i)];
}

// Setting the current skin again does nothing, not even an update. A null skin leaves the slots
// showing what they show.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == m_skin) return;
    if (skin) {
        for (Slot& slot : m_slots) {
            const int index = slot.getData().index;
            if (m_skin) {
                // Only attachments that came from the old skin are swapped for the new skin's.
                const Attachment* shown = slot.getAttachment();
                if (!shown) continue;
                // The old skin is searched by the attachment's identity to learn its name, and
                // that name is looked up in the new skin. If the new skin lacks it, the old
                // attachment stays.
                for (const auto& [key, attachment] : m_skin->getAttachments()) {
                    if (key.first != index || attachment.get() != shown) continue;
                    if (const Attachment* replacement = skin->getAttachment(index, key.second)) slot.setAttachment(replacement);
                    break;
                }
            } else if (!slot.getData().attachmentName.empty()) {
                // With no skin before, the setup attachment's name is tried in the new skin,
                // whatever the slot shows at the moment.
                if (const Attachment* attachment = skin->getAttachment(index, slot.getData().attachmentName))
                    slot.setAttachment(attachment);
            }
        }
    }
    // The skin must be stored before updateCache(), which reads it through skinHas() and
    // sortPath(). The pointer is kept, so the skin has to outlive its use here.
    m_skin = skin;
    updateCache();
    updateWorldTransform();
}

// An empty name removes the skin and succeeds; an unknown one keeps the current skin and returns
// false.
bool Skeleton::setSkin(const std::string& skinName) {
    if (skinName.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = m_data ? m_data->findSkin(skinName) : nullptr;
    if (!skin) {
        engine::logWarning("SPINE: no skin named " + skinName);
        return false;
    }
    setSkin(skin);
    return true;
}

// Slots go first because the bones' reset ends with a world update, in which path constraints read
// the attachment their slot shows.
void Skeleton::setToSetupPose() {
    setSlotsToSetupPose();
    setBonesToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : m_bones) bone.setToSetupPose();
    for (IkConstraint& constraint : m_ikConstraints) constraint.setToSetupPose();
    for (TransformConstraint& constraint : m_transformConstraints) constraint.setToSetupPose();
    for (PathConstraint& constraint : m_pathConstraints) constraint.setToSetupPose();
    // Comes after the constraints' reset, so the new transforms use the setup mixes and positions.
    updateWorldTransform();
}

void Skeleton::setSlotsToSetupPose() {
    setDrawOrderToSetupPose();
    for (Slot& slot : m_slots) slot.setToSetupPose();
}

// The current skin wins; the default skin fills in for names it does not have.
const Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (m_skin)
        if (const Attachment* attachment = m_skin->getAttachment(slotIndex, attachmentName)) return attachment;
    const Skin* defaultSkin = m_data ? m_data->getDefaultSkin() : nullptr;
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

const Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    int slot = findSlotIndex(slotName);
    return slot < 0 ? nullptr : getAttachment(slot, attachmentName);
}

// An empty name hides the attachment and counts as success. An unknown slot or attachment returns
// false and leaves the slot as it was.
bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(slot->getData().index, attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

engine::Rect Skeleton::getBounds() const {
    // The limits start inverted so that the first vertex replaces them all. lowest() is needed for
    // the maximum, as min() is a tiny positive float and would spoil bounds that lie wholly below
    // zero.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (const Slot* slot : m_drawOrder) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment || !slot->getBone().isActive()) continue;
        // Stays zero for types other than regions and meshes, so they add nothing to the bounds.
        std::size_t count = 0;
        if (attachment->getType() == AttachmentType::Region) {
            // The scratch buffer belongs to the skeleton and is overwritten for each slot, so this
            // const method must not run on two threads at once for one skeleton.
            m_scratch.resize(8);
            static_cast<const RegionAttachment*>(attachment)->computeWorldVertices(slot->getBone(), m_scratch.data(), 0, 2);
            count = 8;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            const auto* mesh = static_cast<const MeshAttachment*>(attachment);
            count = static_cast<std::size_t>(mesh->getWorldVerticesLength());
            m_scratch.resize(count);
            mesh->computeWorldVertices(*slot, 0, count, m_scratch.data(), 0, 2);
        }
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            minX = std::min(minX, m_scratch[i]);
            maxX = std::max(maxX, m_scratch[i]);
            minY = std::min(minY, m_scratch[i + 1]);
            maxY = std::max(maxY, m_scratch[i + 1]);
            any = true;
        }
    }
    // The far corner becomes a size: x from -10 to 30 gives a width of 40. Without any vertex the
    // inverted limits are dropped for an empty rectangle.
    return any ? engine::Rect{minX, minY, maxX - minX, maxY - minY} : engine::Rect::ZERO;
}

} // namespace spine
