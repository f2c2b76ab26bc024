/*
 * Runs an oven toy that counts ingredients, bakes them and hands over a cake whose size follows
 * the total and whose kind follows the largest count. A touch starts an animation, and the
 * completion callback of that animation moves the toy on: a landed ingredient is counted, the
 * released button bakes, the moved door updates its flag. Busy marks for ingredients, level, door
 * and button are set when an animation starts and cleared by token when it ends, and the handlers
 * turn touches away while a conflicting mark is set. The counts last from the first ingredient
 * until the cake is taken, which resets them for the next batch.
 */
#include "FornoObject.h"

#include "FoodFlight.h"
#include "KidReaction.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Bone.h"
#include "Log.h"
#include "Sprite.h"
#include "Touch.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr const char* kTag = "FORNO";
constexpr const char* kClickSound = "forno_button_click.mp3";
constexpr const char* kDoorClose = "sportello_close";
constexpr const char* kEmptyLevel = "livello0";

// This table, the entry animations and both cake tables are indexed by `Ingredient`, so they must
// keep one order: index 1 joins "cioccolato", "cioc_in", "attach_brownie%d" and "tortino_%d.png".
constexpr std::array<const char*, FornoObject::IngredientCount> kIngredientSlots = {"uova", "cioccolato", "zucchero",
                                                                                    "farina"};
constexpr std::array<const char*, FornoObject::IngredientCount> kIngredientIn = {"uovo_in", "cioc_in", "zuc_in",
                                                                                 "far_in"};
/// The cakes by winning ingredient: the attachment animation and the picture, "%d" the size.
constexpr std::array<const char*, FornoObject::IngredientCount> kCakeAnimations = {
    "attach_bigne%d", "attach_brownie%d", "attach_meringa%d", "attach_muffin%d"};
constexpr std::array<const char*, FornoObject::IngredientCount> kCakePictures = {"bigne_%d.png", "tortino_%d.png",
                                                                                 "spumino_%d.png", "muffin%d.png"};
/// Picture heights by size 1 to 4, shares of the window height (size 4 is drawn smaller than 3).
constexpr std::array<float, FornoObject::kMaxSize> kPictureHeights = {0.15f, 0.2f, 0.25f, 0.2f};

void playEffect(const char* file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

FornoObject* FornoObject::create() {
    auto* forno = new FornoObject();
    if (!forno->initWithBinary("forno.skel", "forno.atlas")) {
        // Deleted directly because it has not been handed to the autorelease pool yet.
        delete forno;
        return nullptr;
    }
    forno->autorelease();
    // Needs the loaded skeleton, where the touch slots are looked up by name.
    forno->findParts();
    forno->getSkeleton()->setEventListener(
        [forno](spine::TrackEntry&, const spine::Event& event) { forno->onSkeletonEvent(event); });
    return forno;
}

FornoObject::~FornoObject() = default;

void FornoObject::findParts() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    for (int i = 0; i < IngredientCount; ++i) m_ingredientSlots[i] = findToySlot(skeleton, kIngredientSlots[i], kTag);
    m_ovenSlot = findToySlot(skeleton, "touch_forno", kTag);
    m_containerSlot = findToySlot(skeleton, "touch_container", kTag);
}

void FornoObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == "play_sound") playToyEventSound(event.getStringValue());
}

void FornoObject::eventPressedInternal(engine::Touch* touch) {
    // While the cake waits behind the open door, a touch anywhere on the toy takes it.
    if (m_foodReady && !m_doorClosed) {
        foodPressed();
        return;
    }
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The first region hit wins: ingredients come before the oven, and the oven before the
    // container, wherever regions overlap.
    for (int i = 0; i < IngredientCount; ++i) {
        if (slotContainsPoint(m_ingredientSlots[i], point)) {   // a missing slot is never hit
            putIn(static_cast<Ingredient>(i));
            return;
        }
    }
    if (slotContainsPoint(m_ovenSlot, point)) {
        hovenPressed();
    } else if (slotContainsPoint(m_containerSlot, point)) {
        containerPressed();
    }
}

void FornoObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void FornoObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

void FornoObject::putIn(Ingredient ingredient) {
    BusyMark& going = m_ingredientEntries[ingredient];
    // The same ingredient cannot be dropped again until it has landed, but different ones may fall
    // together, each on its own track. A moving door or a running button blocks them all.
    if (going.isSet() || m_doorEntry.isSet() || m_buttonEntry.isSet()) return;
    FoodFlight::playWhoosh();
    const std::uint64_t token = going.set();
    whenTrackCompletes(getSkeleton()->setAnimation(kFirstIngredientTrack + ingredient, kIngredientIn[ingredient], false),
                       [this, ingredient, token] {
                           m_ingredientEntries[ingredient].clearIf(token);
                           // Counted on landing, not on touch, so an ingredient already falling
                           // when the button is pressed still joins the cake if it lands before
                           // `bake` reads the total.
                           ++m_counts[ingredient];
                           updateContainer();
                       });
}

void FornoObject::updateContainer() {
    const std::int32_t level = sizeFor(getTotal());
    // A change skipped because something is busy is not lost: `m_containerLevel` keeps its old
    // value, so the next call compares again.
    if (level == m_containerLevel || m_buttonEntry.isSet() || m_doorEntry.isSet() || m_levelEntry.isSet() ||
        level == 0) {
        return;
    }
    m_containerLevel = level;
    // Animation names count from 0: totals 1 to 5 are level 1 and play "livello0", 6 to 10 are
    // level 2 and play "livello1".
    const std::string animation = formatSoundVariant("livello%d", level - 1);
    const std::uint64_t token = m_levelEntry.set();
    whenTrackCompletes(getSkeleton()->setAnimation(kLevelTrack, animation, false),
                       [this, token] { m_levelEntry.clearIf(token); });
}

void FornoObject::doorUntil(spine::TrackEntry* entry, std::function<void()> done) {
    const std::uint64_t token = m_doorEntry.set();
    whenTrackCompletes(entry, [this, token, done = std::move(done)] {
        // Cleared before `done` runs, because the callback from `bake` calls `updateContainer`,
        // which returns at once while the door mark is set.
        m_doorEntry.clearIf(token);
        if (done) done();
    });
}

void FornoObject::hovenPressed() {
    if (m_doorEntry.isSet() || m_buttonEntry.isSet() || m_foodReady) return;
    const bool opening = m_doorClosed;
    // The flag flips at the start of the movement here, whereas `containerPressed` and `bake`
    // change it at the end; the door mark keeps further presses out in between.
    m_doorClosed = !opening;
    doorUntil(getSkeleton()->addAnimation(kDoorTrack, opening ? "pronto0" : kDoorClose, false, 0.f), nullptr);
}

void FornoObject::containerPressed() {
    if (m_buttonEntry.isSet() || m_doorEntry.isSet() || m_foodReady) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    if (!m_doorClosed) {
        // The door closes on its own track while the button sequence runs beside it.
        doorUntil(skeleton->addAnimation(kDoorTrack, kDoorClose, false, 0.f), [this] { m_doorClosed = true; });
    }
    playEffect(kClickSound);
    skeleton->setAnimation(kButtonTrack, "pulsante_on", false);
    skeleton->addAnimation(kButtonTrack, "tremolio", false, 0.f);
    // With ingredients inside the shaking is longer: six queued animations in all instead of
    // three.
    if (getTotal() > 0) {
        skeleton->addAnimation(kButtonTrack, "tremolio_forte", false, 0.f);
        skeleton->addAnimation(kButtonTrack, "tremolio", false, 0.f);
        skeleton->addAnimation(kButtonTrack, "tremolio_forte", false, 0.f);
    }
    // The button track plays its queue in order, so watching this last entry alone is enough to
    // know that the whole sequence has finished.
    spine::TrackEntry* off = skeleton->addAnimation(kButtonTrack, "pulsante_off", false, 0.f);
    const std::uint64_t token = m_buttonEntry.set();
    KidReaction::postKidExpression();
    whenTrackCompletes(off, [this, token] {
        if (m_buttonEntry.clearIf(token)) bake();
    });
}

void FornoObject::bake() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    playEffect(kClickSound);
    // The container empties into the oven; its level is left as it was.
    const std::uint64_t levelToken = m_levelEntry.set();
    whenTrackCompletes(skeleton->setAnimation(kLevelTrack, kEmptyLevel, false),
                       [this, levelToken] { m_levelEntry.clearIf(levelToken); });
    playEffect("forno_hoven_full.mp3");
    const std::int32_t size = sizeFor(getTotal());
    // Set before the door has opened. Until then `m_doorClosed` sends touches to the regions,
    // where the door mark refuses them, so the cake cannot be taken early.
    m_foodReady = size >= 1;
    m_foodSize = size;
    // With nothing inside the size is 0 and "pronto0" plays, the animation `hovenPressed` also
    // uses to open the door. Seven ingredients give size 2 and "pronto2".
    doorUntil(skeleton->setAnimation(kDoorTrack, formatSoundVariant("pronto%d", size), false), [this] {
        m_doorClosed = false;
        updateContainer();
    });
    if (size >= 1) skeleton->setAnimation(kFoodTrack, formatSoundVariant(kCakeAnimations[cakeKind()], size), false);
}

void FornoObject::foodPressed() {
    // `m_foodReady` stays true until the door has closed, so a second touch arrives here again and
    // must not send another cake.
    if (m_doorEntry.isSet()) return;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    skeleton->setAnimation(kDoorTrack, "empty_hoven", false);
    doorUntil(skeleton->addAnimation(kDoorTrack, kDoorClose, false, 0.f), [this] {
        m_foodReady = false;
        m_doorClosed = true;
    });
    const std::int32_t size = std::clamp(m_foodSize, 1, kMaxSize);
    const std::string picture = pictureFor(cakeKind(), size);
    // Only after `cakeKind` has named the picture: with the counts already at zero all would tie,
    // and the first kind would win whatever was baked.
    m_counts.fill(0);
    const spine::Bone* bone = skeleton->findBone("muffin");
    if (!bone) engine::logWarning("FORNO: no bone muffin: the cake leaves from the toy's origin");
    dropFood(FoodFlight::createFood(this, picture, bone, pictureHeightShare(size)));
}

void FornoObject::dropFood(engine::Sprite* sprite) {
    // The cake leaves the oven picture even when its own picture is missing.
    getSkeleton()->clearTrack(kFoodTrack);
    // The result can be ignored, because a food the page does not queue removes itself after its
    // flight.
    if (sprite) FoodFlight::send(this, sprite, kFlightMinSeconds);
}

std::int32_t FornoObject::getTotal() const {
    std::int32_t total = 0;
    for (std::int32_t count : m_counts) total += count;
    return total;
}

// Each started group of five adds a size, up to the largest: 5 gives 1, 6 gives 2, 11 gives 3, and
// 16 or more gives 4.
std::int32_t FornoObject::sizeFor(std::int32_t total) {
    if (total <= 0) return 0;
    return std::min<std::int32_t>(kMaxSize, (total - 1) / 5 + 1);
}

// Counts of 2, 3, 3 and 0 give index 1, the brownie. With no ingredients it returns index 0, so
// `bake` checks the size before asking.
FornoObject::Ingredient FornoObject::cakeKind() const {
    // max_element keeps the first of equal largest counts.
    return static_cast<Ingredient>(std::max_element(m_counts.begin(), m_counts.end()) - m_counts.begin());
}

std::string FornoObject::pictureFor(Ingredient kind, std::int32_t size) {
    return formatSoundVariant(kCakePictures[kind], std::clamp(size, 1, kMaxSize));
}

// The clamp keeps the index inside the table: size 3 reads index 2, a share of 0.25, and size 0 is
// treated as 1.
float FornoObject::pictureHeightShare(std::int32_t size) { return kPictureHeights[std::clamp(size, 1, kMaxSize) - 1]; }
