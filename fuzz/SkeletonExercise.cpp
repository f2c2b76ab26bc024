/*
 * Takes skeleton data read without an atlas, makes an atlas text from the paths in its skins, has
 * the same input read again with that atlas, and runs the result through skins, mixed animations
 * and drawing. Exercise owns the skeleton, pixels and renderer of one run, and its step() follows
 * each change of pose. The page image has to be written once beforehand, since the atlas text
 * names that file.
 */
#include "SkeletonExercise.h"

#include "FuzzSupport.h"

#include "AnimationState.h"
#include "Atlas.h"
#include "AnimationStateData.h"
#include "MeshAttachment.h"
#include "PointAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "SkeletonDrawer.h"
#include "Slot.h"
#include "VertexAttachment.h"

#include "Image.h"
#include "Renderer.h"

#include <algorithm>
#include <set>
#include <vector>

namespace fuzz {

namespace {

constexpr const char* kPageName = "fuzz_page.png";
constexpr int kTargetSize = 32;
constexpr std::size_t kMostSkins = 3;
constexpr std::size_t kMostAnimations = 3;
constexpr int kFrames = 5;

// A name the atlas format can hold as a region line.
bool isRegionName(const std::string& name) {
    // The name becomes a line of its own in the atlas text: a line break would split it, and an
    // empty name would leave a blank line, which ends a page in this format.
    if (name.empty() || name.size() > 200 || name.front() == ' ' || name.back() == ' ') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == ':' || c == '\n' || c == '\r' || c == '\0' || c == '\t';
    });
}

void computeWorldVertices(const spine::Skeleton& skeleton, std::vector<float>& scratch) {
    for (const spine::Slot* slot : skeleton.getDrawOrder()) {
        const spine::Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        switch (attachment->getType()) {
        case spine::AttachmentType::Region:
            // Four corners of x and y, written at stride 2, fill 8 floats.
            scratch.resize(8);
            static_cast<const spine::RegionAttachment*>(attachment)->computeWorldVertices(slot->getBone(), scratch.data(),
                                                                                         0, 2);
            break;
        case spine::AttachmentType::Point: {
            const auto* point = static_cast<const spine::PointAttachment*>(attachment);
            (void)point->computeWorldPosition(slot->getBone());
            (void)point->computeWorldRotation(slot->getBone());
            break;
        }
        // Everything else is cast to VertexAttachment, which holds only while Region and Point are
        // the only types outside that class; a new type of another kind needs its own case.
        default: {
            const auto* vertices = static_cast<const spine::VertexAttachment*>(attachment);
            const int length = vertices->getWorldVerticesLength();
            // Checked before the cast to size_t, where a negative length would turn into an
            // enormous resize.
            check(length >= 0, "a negative world vertices length");
            scratch.resize(static_cast<std::size_t>(length));
            vertices->computeWorldVertices(*slot, 0, scratch.size(), scratch.data(), 0, 2);
            break;
        }
        }
    }
}

// The skeleton of one run with all it is drawn with. The renderer is handed the raw storage of
// m_pixels (32 x 32 x 4 = 4096 bytes), so that vector must not be resized, and it is declared
// before the renderer so that it is destroyed after it.
class Exercise {
public:
    explicit Exercise(const std::shared_ptr<spine::SkeletonData>& data) : m_skeleton(data) {
        m_renderer.setTarget(m_pixels.data(), kTargetSize, kTargetSize);
        m_skeleton.setPosition(kTargetSize / 2.f, kTargetSize / 2.f);
    }

    void step() {
        // Comes first because the vertices, the bounds and the drawing all depend on the bones'
        // world transforms.
        m_skeleton.updateWorldTransform();
        computeWorldVertices(m_skeleton, m_scratch);
        (void)m_skeleton.getBounds();
        m_renderer.clear({0, 0, 0, 0});
        m_drawer.draw(m_skeleton, m_renderer, engine::AffineTransform::IDENTITY, {255, 255, 255, 255});
    }

    spine::Skeleton& skeleton() { return m_skeleton; }

private:
    spine::Skeleton m_skeleton;
    std::vector<uint8_t> m_pixels = std::vector<uint8_t>(kTargetSize * kTargetSize * 4);
    engine::Renderer m_renderer;
    spine::SkeletonDrawer m_drawer;
    std::vector<float> m_scratch;
};

} // namespace

void setUpSkeletonPage() {
    const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
    engine::Image page;
    check(page.initWithRawData(pixels.data(), pixels.size(), 16, 16) && page.saveToFile(writableDirectory() + kPageName),
          "cannot write the atlas page");
}

std::string atlasFor(const spine::SkeletonData& data) {
    std::set<std::string> paths;
    for (const auto& skin : data.skins) {
        for (const auto& [key, attachment] : skin->getAttachments()) {
            // Leaves only the inner loop, but the set stays at 64, so the remaining skins add
            // nothing either. The set also drops duplicates and fixes the order of the regions.
            if (paths.size() >= 64) break;
            if (attachment->getType() == spine::AttachmentType::Region) {
                paths.insert(static_cast<const spine::RegionAttachment&>(*attachment).path);
            } else if (attachment->getType() == spine::AttachmentType::Mesh ||
                       attachment->getType() == spine::AttachmentType::LinkedMesh) {
                paths.insert(static_cast<const spine::MeshAttachment&>(*attachment).path);
            }
        }
    }
    std::string text = std::string(kPageName) + "\nsize: 16,16\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n";
    bool turned = false;
    bool any = false;
    for (const std::string& path : paths) {
        if (!isRegionName(path)) continue;
        any = true;
        // All regions share one spot of the 16 x 16 page: from 2,2 an upright one ends at 10,8 and
        // a turned one at 8,10. The original size of 10 x 8 leaves a trimmed margin of one pixel
        // on every side (1 + 8 + 1 and 1 + 6 + 1). Turning every second region covers both
        // orientations.
        text += path + "\n  rotate: " + (turned ? "true" : "false") +
                "\n  xy: 2, 2\n  size: 8, 6\n  orig: 10, 8\n  offset: 1, 1\n  index: -1\n";
        turned = !turned;
    }
    // An empty text tells readAndExercise to skip the second read.
    return any ? text : std::string();
}

void exerciseSkeleton(const std::shared_ptr<spine::SkeletonData>& data) {
    Exercise exercise(data);
    spine::Skeleton& skeleton = exercise.skeleton();
    skeleton.setToSetupPose();
    exercise.step();

    for (std::size_t i = 0; i < data->skins.size() && i < kMostSkins; ++i) {
        skeleton.setSkin(data->skins[i].get());
        // Slots are reset after the skin is set, so their setup attachments are looked up in the
        // new skin.
        skeleton.setSlotsToSetupPose();
        exercise.step();
    }

    auto stateData = std::make_shared<spine::AnimationStateData>(data);
    stateData->setDefaultMix(0.1f);
    spine::AnimationState state(stateData);
    int events = 0;
    // The listener reads the event's number and strings so that a damaged one is touched. It
    // captures events by reference, which holds because the counter is declared before the state.
    state.setEventListener([&events](spine::TrackEntry&, const spine::Event& event) {
        events += event.intValue != 0 || !event.getStringValue().empty() || !event.getName().empty();
    });
    const std::size_t animations = std::min(data->animations.size(), kMostAnimations);
    for (std::size_t i = 0; i < animations; ++i) {
        const spine::Animation* animation = data->animations[i].get();
        state.setAnimation(0, animation, true);
        // Compared with the full count, not the capped one: with five animations, track 0 plays 0,
        // 1 and 2 while track 1 is given 1, 2 and 3.
        if (i + 1 < data->animations.size()) {
            state.addAnimation(1, data->animations[i + 1].get(), false, 0.f);
        }
        // Steps that land between keys and past the end, so loops wrap and entries complete.
        const float duration = animation->getDuration();
        // A duration of 0.9 gives steps of 0.3, so five frames reach 1.5 and wrap once. A zero
        // duration, or one of 10 seconds and more, falls back to a thirtieth of a second.
        const float dt = duration > 0.f && duration < 10.f ? duration / 3.f : 1.f / 30.f;
        for (int frame = 0; frame < kFrames; ++frame) {
            state.update(dt);
            state.apply(skeleton);
            exercise.step();
        }
    }
    state.setEmptyAnimations(0.05f);
    // Longer than the 0.05 mix, so the fade to the empty animations has run out when the pose is
    // applied.
    state.update(0.1f);
    state.apply(skeleton);
    exercise.step();
    state.clearTracks();
}

void readAndExercise(const SkeletonReader& read) {
    std::string error;
    std::shared_ptr<spine::SkeletonData> data = read(nullptr, error);
    check(data || !error.empty(), "a refused skeleton without a reason");
    if (!data) return;
    const std::string atlasText = atlasFor(*data);
    if (!atlasText.empty()) {
        const auto atlas = spine::Atlas::createFromText(atlasText, writableDirectory(), "fuzz.atlas");
        check(atlas != nullptr, "the made atlas does not read");
        // Replaces the unbound data, so the exercise runs on attachments bound to the atlas.
        // Without any usable path the unbound data is exercised instead.
        data = read(atlas, error);
        check(data != nullptr, "the skeleton does not read once bound to an atlas");
    }
    exerciseSkeleton(data);
}

} // namespace fuzz
