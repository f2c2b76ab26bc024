/*
 * Drives two kids, the boy on this node's own skeleton and the girl on a child skeleton, through
 * intro, choice, play and return to the choice. Body animations and faces run on separate tracks,
 * and completion listeners move the flow from one step to the next. m_introEntry blocks touches,
 * faces and meals during the intro and the returns; m_expressionEntry keeps faces and meals from
 * interrupting each other. Timer, head taps and toys ask for a face through one notification, and
 * queued food is eaten one piece at a time whenever the chosen kid becomes free.
 */
#include "MainpageObject.h"

#include "TrackCompletion.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Bone.h"
#include "Director.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Random.h"
#include "Sprite.h"
#include "StringObject.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Bridge.h"

#include <array>
#include <string>
#include <utility>

namespace {

// These two names must stay equal to the ones in KidReaction, since the toys post under those and
// this node observes these.
constexpr const char* kNotifyKidExpression = "NOTIFY_KidExpression";
constexpr const char* kNotifyKidEatFood = "NOTIFY_KidEatFood";
/// The one expression text that asks for eating instead of a face.
constexpr const char* kEatExpression = "kid_eat1";

constexpr std::array<const char*, 3> kBreaths = {"kid_breath", "kid_breath2", "kid_breath3"};
constexpr std::array<const char*, 8> kFaces = {"kid_happy", "kid_happy2", "kid_happy3", "kid_happy4",
                                               "kid_laugh", "kid_laugh2", "kid_surp",   "kid_surp2"};
constexpr std::array<const char*, 3> kCheers = {"mainpage_kid_yuppy.mp3", "mainpage_kid_yahoo.mp3",
                                                "mainpage_kid_urray.mp3"};

spine::Slot* findSlot(spine::SkeletonAnimation* skeleton, const char* name) {
    spine::Slot* slot = skeleton->findSlot(name);
    if (!slot) engine::logWarning(std::string("KIDS: no slot ") + name + ": it is never hit");
    return slot;
}

void playEffect(const std::string& file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

/// rand() / 2^31: a float in [0, 1).
float unitRandom() { return static_cast<float>(engine::Random::rand()) / 2147483648.f; }

} // namespace

MainpageObject* MainpageObject::create() {
    auto* kids = new MainpageObject();
    // A half-built node is deleted here; its destructor takes back the observers that build() had
    // already added.
    if (!kids->build()) {
        delete kids;
        return nullptr;
    }
    kids->autorelease();
    return kids;
}

bool MainpageObject::build() {
    if (!initWithBinary("mainpage.skel", "mainpage.atlas")) return false;
    spine::SkeletonAnimation* boy = getSkeleton();
    // Both choice areas are slots of the boy's skeleton, while each head area is looked up on its
    // own kid's skeleton.
    m_choiceSlotBoy = findSlot(boy, "touch_bimbo");
    m_choiceSlotGirl = findSlot(boy, "touch_bimba");
    m_headSlotBoy = findSlot(boy, "touch_head_bimbo");

    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    center.addObserver(this, &MainpageObject::onKidExpressionReceived, kNotifyKidExpression);
    center.addObserver(this, &MainpageObject::onKidEatFoodReceived, kNotifyKidEatFood);

    m_girlSkeleton = spine::SkeletonAnimation::createWithBinaryFile("mainpage_f.skel", "mainpage_f.atlas", 1.f);
    if (!m_girlSkeleton) {
        engine::logWarning("KIDS: no kids: the girl's skeleton or atlas could not be loaded");
        return false;
    }
    // Both skeletons share this node's space.
    m_girlSkeleton->setAnchorPoint(engine::Vec2::ZERO);
    // With anchor and position at zero, one touch point in this node's space can be tested against
    // slots of either skeleton.
    m_girlSkeleton->setPosition(0.f, 0.f);
    addChild(m_girlSkeleton.get());
    m_headSlotGirl = findSlot(m_girlSkeleton.get(), "touch_head_bimba");

    // One listener serves both kids, so sounds named in either skeleton's animations are played.
    for (spine::SkeletonAnimation* skeleton : {boy, m_girlSkeleton.get()}) {
        skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
        skeleton->setAnimation(kBodyTrack, "prepare_intro", false);
    }
    return true;
}

MainpageObject::~MainpageObject() {
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    center.removeObserver(this, kNotifyKidExpression);
    center.removeObserver(this, kNotifyKidEatFood);
    // A food still flying must not call back into this node. It is taken off a running page only:
    // a page being destroyed is walking its own children, and lets go of the food itself.
    if (engine::RefPtr<engine::Sprite> food = std::move(m_eatingFood)) {
        // The last step of the flight calls foodSwallowed() on this node, so the actions must stop
        // before the node is gone.
        food->stopAllActions();
        if (food->getParent() && food->getParent()->isRunning()) food->removeFromParent();
    }
}

// The listeners ask for the chosen kid when they run, so m_girlChosen must not change between the
// start of a step and its completion.
spine::SkeletonAnimation* MainpageObject::getChosenSkeleton() const {
    return m_girlChosen ? m_girlSkeleton.get() : getSkeleton();
}

spine::SkeletonAnimation* MainpageObject::getOtherSkeleton() const {
    return m_girlChosen ? getSkeleton() : m_girlSkeleton.get();
}

void MainpageObject::onSkeletonEvent(const spine::Event& event) {
    const std::string& name = event.getName();
    if (name == "play_sound") {
        if (!event.getStringValue().empty()) playEffect(event.getStringValue());
    } else if (name == "kid_happy") {
        playEffect("mainpage_kid_happy.mp3");
    } else if (name == "kid_laugh") {
        playEffect("mainpage_kid_laugh.mp3");
    } else if (name == "kid_pimbora") {
        // The divisor is written out and must follow the size of kCheers; a larger one would read
        // past the array.
        playEffect(kCheers[static_cast<std::size_t>(engine::Random::rand() % 3)]);
    }
}

// ---- intro and choice ----

void MainpageObject::startIntro() {
    m_selectorShowTitle.call(this);
    spine::TrackEntry* boyWave = nullptr;
    for (spine::SkeletonAnimation* skeleton : {getSkeleton(), m_girlSkeleton.get()}) {
        // setAnimation() replaces "prepare_intro", and the added ones queue behind it: title,
        // zoom, wave, then the waiting loop.
        skeleton->setAnimation(kBodyTrack, "intro0_title", false);
        skeleton->addAnimation(kBodyTrack, "intro0_2_zoom", false, 0.f);
        spine::TrackEntry* wave = skeleton->addAnimation(kBodyTrack, "intro1_1", false, 0.f);
        skeleton->addAnimation(kBodyTrack, "intro1_2", true, 0.f);
        if (skeleton == getSkeleton()) boyWave = wave;
    }
    // Busy until the boy's wave ends the intro (the waiting loops that follow it carry no listener).
    m_introEntry.set();
    // Only the boy's wave gets a listener, so the owner is told to show the menu once although two
    // skeletons play the same queue.
    whenTrackCompletes(boyWave, [this] {
        m_choiceMode = true;
        m_introEntry.clear();
        m_selectorShowUIMenu.call(this);
    });
}

void MainpageObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // Covers the intro, the chosen kid's entrance and the way back; a touch during these is
    // dropped, not remembered.
    if (m_introEntry.isSet()) return;
    if (m_choiceMode) {
        if (slotContainsPoint(m_choiceSlotBoy, point)) bambinoPressed();
        else if (slotContainsPoint(m_choiceSlotGirl, point)) bambinaPressed();
        return;
    }
    // Either head leads to the same request, and the chosen kid answers it.
    if (slotContainsPoint(m_headSlotBoy, point) || slotContainsPoint(m_headSlotGirl, point)) kidExpression(0.f);
}

void MainpageObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void MainpageObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

void MainpageObject::bambinoPressed() { choose(false); }

void MainpageObject::bambinaPressed() { choose(true); }

void MainpageObject::choose(bool girl) {
    // The flag falls on the first accepted press, so a second press cannot choose again or restart
    // the entrance.
    if (!m_choiceMode) return;
    VELDO_Bridge::sharedBridge()->trackEvent("Main", "Play", girl ? "Bimba" : "Bimbo", 0);
    m_choiceMode = false;
    m_girlChosen = girl;
    // The title leaves after a delay, while the menu is told to hide at once.
    runAction(engine::Sequence::create(engine::DelayTime::create(kHideTitleDelaySeconds),
                                       engine::CallFunc::create(this, &MainpageObject::callHideTitle)));
    m_selectorHideUI.call(this);

    spine::SkeletonAnimation* chosen = getChosenSkeleton();
    // Both kids start with the same animation and part after it: the chosen one goes on to
    // "intro2" and "intro3", the other ends in "intro2_empty".
    chosen->setAnimation(kBodyTrack, "intro1_3", false);
    chosen->addAnimation(kBodyTrack, "intro2", false, 0.f);
    spine::TrackEntry* cheer = chosen->addAnimation(kBodyTrack, "intro3", false, 0.f);
    spine::SkeletonAnimation* other = getOtherSkeleton();
    other->setAnimation(kBodyTrack, "intro1_3", false);
    other->addAnimation(kBodyTrack, "intro2_empty", false, 0.f);

    // Touches stay blocked until "intro3" ends and chosenReady() clears this token.
    const std::uint64_t token = m_introEntry.set();
    whenTrackCompletes(cheer, [this, token] { chosenReady(token); });
}

void MainpageObject::callHideTitle() { m_selectorHideTitle.call(this); }

void MainpageObject::chosenReady(std::uint64_t token) {
    m_introEntry.clearIf(token);
    m_canGoBack = true;
    // The timer starts with the shorter-lived first interval setting; once a face has played, it
    // is scheduled again with kLaterExpressionSeconds.
    schedule(&MainpageObject::kidExpression, kFirstExpressionSeconds);
    startBreathing(false);
    m_selectorShowEgg.call(this);
    m_selectorShowUIGame.call(this);
}

// ---- return to the choice ----

void MainpageObject::goBackToChoice() {
    // m_canGoBack is set by chosenReady() and cleared here, so one entrance allows one return and
    // a repeated call does nothing.
    if (m_introEntry.isSet() || !m_canGoBack) return;
    m_canGoBack = false;
    // Without this the timer could ask for a face in the middle of the return.
    unschedule(&MainpageObject::kidExpression);
    m_selectorHideUI.call(this);
    // A food on its way to the mouth would restart chewing over the return and stall it there.
    dropFoodInFlight();

    getOtherSkeleton()->setAnimation(kFaceTrack, "intro4_empty", false);
    spine::TrackEntry* goodbye = getChosenSkeleton()->setAnimation(kFaceTrack, "intro4", false);
    // The new spell takes over from a face or meal still marked as playing, and refuses new ones
    // until the goodbye ends.
    const std::uint64_t token = m_expressionEntry.set();
    whenTrackCompletes(goodbye, [this, token] { returnToChoice(token); });
}

void MainpageObject::returnToChoice(std::uint64_t token) {
    m_expressionEntry.clearIf(token);
    // Switched on again by the listener of the waiting loop below.
    setEnabled(false);
    spine::SkeletonAnimation* chosen = getChosenSkeleton();
    spine::SkeletonAnimation* other = getOtherSkeleton();

    spine::TrackEntry* back = chosen->setAnimation(kBodyTrack, "intro2_back", false);
    other->setAnimation(kBodyTrack, "intro2_back", false);
    // The goodbye is over; emptying both face tracks leaves the way back to the body track.
    chosen->clearTrack(kFaceTrack);
    other->clearTrack(kFaceTrack);
    chosen->addAnimation(kBodyTrack, "intro1_3_back", false, 0.f);
    other->addAnimation(kBodyTrack, "intro1_3_back", false, 0.f);
    // The wave and loop entries are kept from the chosen kid alone, so the owner's selectors are
    // called for one kid and not twice.
    spine::TrackEntry* wave = chosen->addAnimation(kBodyTrack, "intro1_1", false, 0.f);
    other->addAnimation(kBodyTrack, "intro1_1", false, 0.f);
    spine::TrackEntry* loop = chosen->addAnimation(kBodyTrack, "intro1_2", true, 0.f);
    other->addAnimation(kBodyTrack, "intro1_2", true, 0.f);

    // Listeners go on last: with an animation missing they run at once, and the order of the
    // owner's calls must stay title, menu, choice.
    whenTrackCompletes(back, [this] { m_selectorShowTitle.call(this); });
    whenTrackCompletes(wave, [this] { m_selectorShowUIMenu.call(this); });
    // The intro mark takes over from the expression mark cleared at the top, so touches and face
    // requests stay refused until the first waiting loop has ended.
    const std::uint64_t introToken = m_introEntry.set();
    // Fires at the end of every loop; the first one opens the choice again.
    whenTrackCompletes(loop, [this, introToken] {
        // On later loops the token is already spent and clearIf() does nothing; the two settings
        // after it are simply repeated.
        m_introEntry.clearIf(introToken);
        m_choiceMode = true;
        setEnabled(true);
    });
}

// ---- faces ----

void MainpageObject::kidExpression(float /*dt*/) {
    // Posting instead of playing a face directly sends timer and taps through the same busy checks
    // as the toys. A text other than kEatExpression leads to a random face.
    engine::NotificationCenter::getInstance().postNotification(kNotifyKidExpression,
                                                               engine::StringObject::create("TODO"));
}

void MainpageObject::onKidExpressionReceived(engine::Ref* object) {
    // A request that comes while the kid is busy is dropped, not queued.
    if (m_introEntry.isSet() || m_expressionEntry.isSet() || !object) return;
    // Only text objects are posted under this name.
    const auto* text = dynamic_cast<const engine::StringObject*>(object);
    if (!text) return;
    spine::SkeletonAnimation* chosen = getChosenSkeleton();
    if (text->getString() == kEatExpression) {
        // This is the opening of a meal without a sprite; a food waiting in the queue is taken up
        // when it ends.
        spine::TrackEntry* eat = chosen->setAnimation(kFaceTrack, kEatExpression, false);
        const std::uint64_t token = m_expressionEntry.set();
        whenTrackCompletes(eat, [this, token] {
            m_expressionEntry.clearIf(token);
            // eatNextFood() returns true after starting its own animation on the face track, and
            // breathing would replace that.
            if (!eatNextFood()) startBreathing(false);
        });
        return;
    }
    // A draw of 13 gives 13 % 8 = 5, which is "kid_laugh2".
    const char* face = kFaces[static_cast<std::size_t>(engine::Random::rand() % static_cast<int>(kFaces.size()))];
    // The timer stops for the length of the face and is scheduled anew in the listener, so the
    // wait is counted from the end of the latest face, whoever asked for it.
    unschedule(&MainpageObject::kidExpression);
    spine::TrackEntry* entry = chosen->setAnimation(kFaceTrack, face, false);
    const std::uint64_t token = m_expressionEntry.set();
    whenTrackCompletes(entry, [this, token] {
        m_expressionEntry.clearIf(token);
        schedule(&MainpageObject::kidExpression, kLaterExpressionSeconds);
        if (!eatNextFood()) startBreathing(false);
    });
}

void MainpageObject::startBreathing(bool busyUntilFirstBreath) {
    const char* breath = kBreaths[static_cast<std::size_t>(engine::Random::rand() % static_cast<int>(kBreaths.size()))];
    // Breathing loops until another animation is set on the face track. Without the busy spell
    // below, the kid counts as idle while it breathes.
    spine::TrackEntry* entry = getChosenSkeleton()->setAnimation(kFaceTrack, breath, true);
    if (!busyUntilFirstBreath) return;
    const std::uint64_t token = m_expressionEntry.set();
    // The loop completes again and again, but after the first breath the token is spent, so later
    // loops cannot end the spell of a newer face.
    whenTrackCompletes(entry, [this, token] { m_expressionEntry.clearIf(token); });
}

// ---- eating ----

void MainpageObject::onKidEatFoodReceived(engine::Ref* /*object*/) {
    // A refused notification loses no food: it stays queued, and the listeners that end a face or
    // a swallow call eatNextFood() themselves.
    if (m_introEntry.isSet() || m_expressionEntry.isSet()) return;
    eatNextFood();
}

// Starts a meal with the first usable food and returns true, or returns false when the queue runs
// out. Callers use the result to decide whether to breathe instead.
bool MainpageObject::eatNextFood() {
    while (!m_foodToEat.empty()) {
        // Entry 0 is taken; the last entry moves into its place.
        engine::RefPtr<engine::Node> food = std::move(m_foodToEat.front());
        // The queue does not keep its order: from a, b, c the first meal takes a and leaves c, b.
        // With one entry, front and back are the same and nothing is moved.
        if (m_foodToEat.size() > 1) m_foodToEat.front() = std::move(m_foodToEat.back());
        m_foodToEat.pop_back();
        auto* sprite = dynamic_cast<engine::Sprite*>(food.get());
        if (!sprite) {
            engine::logWarning("KIDS: a food that is not a sprite was dropped from the queue");
            continue;
        }
        // This reference keeps the sprite alive once it leaves its parent and the local one ends.
        m_eatingFood = sprite;
        // Its flight from the toy has no business going on: removed without clean-up, its actions
        // would resume beside the flight to the mouth when it is added again.
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(false);

        spine::TrackEntry* eat = getChosenSkeleton()->setAnimation(kFaceTrack, kEatExpression, false);
        // The token is not kept because no single animation ends this spell: it spans the opening
        // mouth and the flight, until eatFood() starts the next one.
        m_expressionEntry.set();
        whenTrackCompletes(eat, [this] { flyFoodToMouth(); });
        return true;
    }
    return false;
}

void MainpageObject::flyFoodToMouth() {
    engine::Sprite* sprite = m_eatingFood.get();
    engine::Node* page = getParent();
    // Empty when dropFoodInFlight() took the food away while the mouth was still opening.
    if (!sprite) return;
    if (!page) {
        engine::logWarning("KIDS: no page to fly the food on: it is eaten at once");
        m_eatingFood.reset();
        // The meal must still go on, because the end of the swallow is what frees the kid for the
        // next face or food.
        eatFood();
        return;
    }
    spine::SkeletonAnimation* chosen = getChosenSkeleton();
    engine::Vec2 mouth = engine::Vec2::ZERO;
    // The bone's position is in the skeleton's space, so it goes through world space into the
    // page's space, where the sprite flies.
    if (const spine::Bone* bone = chosen->findBone("mouth_destination")) {
        mouth = engine::Vec2{bone->getWorldX(), bone->getWorldY()};
    } else {
        engine::logWarning("KIDS: no bone mouth_destination: the food flies to the kid's origin");
    }
    const engine::Vec2 destination = chosen->convertToWorldSpace(mouth);
    const float windowHeight = engine::Director::getInstance()->getWinSize().height;
    // The food starts straight above the mouth and out of view: in a window 800 high it starts at
    // 1000, a quarter of the height over the top edge.
    sprite->setPosition(page->convertToNodeSpace(engine::Vec2{destination.x, 1.25f * windowHeight}));
    page->addChild(sprite, kFoodZOrder);
    // Move, shrink and spin run together, and the swallow follows when they are done. ScaleTo
    // takes a final scale, so it is worked out from the present one: 0.6 shrinks to about 0.2. A
    // random 0.25 turns the food by 180 degrees.
    sprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kFoodFlightSeconds, page->convertToNodeSpace(destination)),
                              engine::ScaleTo::create(kFoodFlightSeconds, 0.33f * sprite->getScale()),
                              engine::RotateBy::create(kFoodFlightSeconds, unitRandom() * 720.f)),
        engine::CallFunc::create([this] { foodSwallowed(); })));
}

void MainpageObject::foodSwallowed() {
    // Keep the sprite until its own action step is over; the queue's reference ends here.
    engine::RefPtr<engine::Sprite> food = std::move(m_eatingFood);
    // Taken off the page before the kid starts to chew, so the sprite does not stay on the mouth.
    if (food) food->removeFromParent();
    eatFood();
}

// Works both during the flight and before it, while the sprite has no parent yet. m_eatingFood is
// emptied first, and flyFoodToMouth() takes that as the sign to stop.
void MainpageObject::dropFoodInFlight() {
    engine::RefPtr<engine::Sprite> food = std::move(m_eatingFood);
    if (!food) return;
    food->stopAllActions();
    food->removeFromParent();
}

void MainpageObject::eatFood() {
    spine::SkeletonAnimation* chosen = getChosenSkeleton();
    chosen->setAnimation(kFaceTrack, "kid_eat2", false);
    spine::TrackEntry* swallow = chosen->addAnimation(kFaceTrack, "kid_eat3", false, 0.f);
    // Replaces the open-ended spell from eatNextFood() with one that ends with the swallow.
    const std::uint64_t token = m_expressionEntry.set();
    whenTrackCompletes(swallow, [this, token] {
        m_expressionEntry.clearIf(token);
        // After the last food the kid stays busy for one full breath, so a new face cannot cut in
        // right after the swallow; the other callers of startBreathing() leave it idle at once.
        if (!eatNextFood()) startBreathing(true);
    });
}
