/*
 * Shows the catalogue's banners as an endless carousel in which five places, from Left2 to Right2,
 * move along a ring of pictures. m_objects is the ring, m_holders the index standing in each
 * place, and m_currentObjectIndex the middle one. A step renumbers the places and sets one picture
 * at the far end without moving the others; movePlaceHolders then slides all five by one distance.
 * The timer, a swipe and the settling after a drag are all built from these two operations. A
 * touch halts the timer until it ends, and with too few pictures m_still turns all movement off.
 */
#include "VELDO_Store_LoopScroll.h"

#include "VELDO_LabelTTF.h"
#include "VELDO_Store_Config.h"
#include "VELDO_Store_Title.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "EventDispatcher.h"
#include "Log.h"
#include "SwipeGestureRecognizer.h"
#include "Touch.h"

#include <cmath>
#include <cstdlib>

namespace {

// Cut towards zero in double precision, used again as a float.
float truncated(double x) { return static_cast<float>(std::trunc(x)); }

} // namespace

VELDO_Store_LoopScroll* VELDO_Store_LoopScroll::create(const engine::Rect& rect, const VELDO_Store_Config* config,
                                                       bool packagedPictures) {
    auto* loop = new VELDO_Store_LoopScroll();
    // Set before init, which builds the carousel from them. The config stays a plain pointer and
    // the banners carry pointers into it, so it has to outlive the carousel.
    loop->m_viewArea = rect;
    loop->m_storeConfig = config;
    loop->m_packagedPictures = packagedPictures;
    return engine::finishCreate(loop, loop->init());
}

VELDO_Store_LoopScroll::~VELDO_Store_LoopScroll() {
    // init can stop before the listener exists, hence the test. Its callbacks capture this, so it
    // must not stay registered once the carousel is gone.
    if (m_listener) getEventDispatcher()->removeEventListener(m_listener.get());
}

bool VELDO_Store_LoopScroll::init() {
    if (!engine::Layer::init()) return false;
    setAnchorPoint(engine::Vec2::ZERO);
    setContentSize(m_viewArea.size);
    m_bannerCount = m_storeConfig ? static_cast<int>(m_storeConfig->banners.size()) : 0;

    // The banners repeated as a whole until there are more than four entries.
    std::vector<const Banner*> entries;
    // One banner gives five entries, two or three give six, four give eight, and five stay five.
    // The test for no banners matters: entries would never grow and the loop would not end.
    while (m_bannerCount > 0 && entries.size() <= 4) {
        for (const auto& banner : m_storeConfig->banners) entries.push_back(banner.get());
    }
    for (const Banner* banner : entries) {
        const std::string picture = VELDO_Store_Config::picturePath(banner->getDataImageUrl(), m_packagedPictures);
        VELDO_KidsControlButton2* button = picture.empty() ? nullptr : VELDO_KidsControlButton2::create(picture);
        // A bad picture is lost once for every repeat of its banner: two banners make six entries,
        // and one bad picture among the two leaves three.
        if (!button || button->getContentSize().width <= 0.f || button->getContentSize().height <= 0.f) {
            VELDO_Store_Config::pictureMissing("VELDO_Store_LoopScroll", banner->getDataName());
            continue;
        }
        const engine::Size size = button->getContentSize();
        button->setEnableSemplifiedKidsControl(true);
        button->setEffect(PRESS_EFFECT_NONE);
        button->setUserData(const_cast<Banner*>(banner));
        m_objects.emplace_back(button);
        button->setNotPassThrough(false);
        button->setDiscardTouchOnAlphaChannel(false);
        button->setSelectorPressed(this, &VELDO_Store_LoopScroll::pressedButton, true);
        // Anchored at the middle of the top edge, so a button's x is its centre and all banners
        // hang from one line. showNextTo relies on this.
        button->setAnchorPoint({0.5f, 1.f});
        addChild(button);
        button->setScale(height() * kPictureShare / size.height);

        const std::string title = VELDO_Store_Title::cut(banner->getDataTitle(), kTitleMaxBytes, kTitleKeepBytes);
        if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(title, fontRegular, height() * 0.1f * 0.75f, true)) {
            label->setAnchorPoint({0.5f, 1.f});
            label->setPosition(size.width * 0.5f, 0.f);
            label->setColor({0, 0, 0});
            // Undoes the scale inherited from the button, so that the font size above holds in the
            // carousel's own units: a button at 0.5 gets a label at 2.
            label->setScale(1.f / button->getScaleX());
            button->addChild(label);
            VELDO_Store_Title::fitToWidth(label, size.width);
        } else {
            engine::logWarning("VELDO_Store_LoopScroll: the title of " + banner->getDataName() + " could not be shown");
        }
    }
    // What follows needs at least one picture, as wrap divides by the count. A null or empty
    // catalogue also ends here.
    if (m_objects.empty()) return false;

    setupPlaceHolder();
    // NOTE: with fewer than five pictures some place holders would share one; such a carousel stays
    // still with its middle banner, like a catalogue of one banner.
    m_still = m_bannerCount < 2 || count() < kPlaceHolders;
    // The middle is shown last because one picture can stand in several places: with two pictures
    // wrap(-2) is 0, so hiding Left2 has hidden the middle one too.
    if (m_still) {
        for (int place : {Left2, Left1, Right1, Right2}) holder(place)->setVisible(false);
        holder(Center)->setVisible(true);
    } else {
        waitForAutoMove();
        engine::SwipeGestureRecognizer* swipe = engine::SwipeGestureRecognizer::create();
        if (!swipe) return false;
        swipe->setContentSize(m_viewArea.size);
        swipe->setDirectionMask(engine::SwipeGestureRecognizer::RIGHT | engine::SwipeGestureRecognizer::LEFT);
        swipe->setCancelsTouchesInView(false);
        swipe->setOnSwipe([this](engine::SwipeGestureRecognizer* gesture) { didSwipe(gesture); });
        addChild(swipe);   // after the banners, so it hears each touch before them
    }

    // Registered for a still carousel as well, where onTouchBegan takes no touch but still forgets
    // the pressed banner.
    m_listener.reset(engine::EventListenerTouchOneByOne::create());
    m_listener->setSwallowTouches(false);
    m_listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    scheduleUpdate();
    return true;
}

std::vector<VELDO_KidsControlButton2*> VELDO_Store_LoopScroll::getObjects() const {
    std::vector<VELDO_KidsControlButton2*> objects;
    for (const auto& object : m_objects) objects.push_back(object.get());
    return objects;
}

std::array<VELDO_KidsControlButton2*, VELDO_Store_LoopScroll::kPlaceHolders> VELDO_Store_LoopScroll::getPlaceHolders() const {
    std::array<VELDO_KidsControlButton2*, kPlaceHolders> holders{};
    for (int place = 0; place < kPlaceHolders; ++place) holders[place] = holder(place);
    return holders;
}

void VELDO_Store_LoopScroll::pressedButton(engine::Ref* sender) {
    m_pressedObject = dynamic_cast<VELDO_KidsControlButton2*>(sender);
}

// ---- place holders ----

int VELDO_Store_LoopScroll::wrap(int index) const {
    // The remainder keeps the sign of a negative index in C++, hence the second step: with six
    // pictures, -2 % 6 is -2, plus 6 is 4. The count must not be 0, which init ensures.
    const int n = count();
    return ((index % n) + n) % n;
}

// The neighbour must already be in position, since its bounding box is the starting point. If its
// right edge is at 700, an object 400 wide with a gap of 20 is centred at 920 and begins at 720.
void VELDO_Store_LoopScroll::showNextTo(int place, int neighbour, bool onTheRight) {
    VELDO_KidsControlButton2* object = holder(place);
    const engine::Rect next = holder(neighbour)->getBoundingBox();
    const float half = object->getBoundingBox().size.width * 0.5f;
    const float gap = kGapShare * width();
    object->setPosition(onTheRight ? next.getMaxX() + half + gap : next.getMinX() - half - gap, kTopShare * height());
    object->setVisible(true);
}

void VELDO_Store_LoopScroll::setupPlaceHolder() {
    // With six pictures the places hold 4, 5, 0, 1, 2. They are filled from the middle outwards,
    // as each position is measured from the place before it.
    m_currentObjectIndex = 0;
    // Taken modulo the count, so a carousel of fewer than five pictures reads no place outside it.
    m_holders = {wrap(-2), wrap(-1), 0, wrap(1), wrap(2)};
    holder(Center)->setPosition(width() * 0.5f, kTopShare * height());
    for (const auto& object : m_objects) object->setVisible(false);
    showNextTo(Left1, Center, false);
    showNextTo(Left2, Left1, false);
    showNextTo(Right1, Center, true);
    showNextTo(Right2, Right1, true);
    // With fewer than five pictures the middle one may also stand in a neighbour's place.
    holder(Center)->setPosition(width() * 0.5f, kTopShare * height());
    holder(Center)->setVisible(true);
}

// With six pictures, places 4, 5, 0, 1, 2 become 5, 0, 1, 2, 3. Left2 is hidden first, since no
// place names that picture after the shift. With exactly five, the same picture comes back at
// Right2, so hiding has to precede showNextTo, which makes it visible again.
void VELDO_Store_LoopScroll::incrementCurrentObjectIndex() {
    m_currentObjectIndex = wrap(m_currentObjectIndex + 1);
    holder(Left2)->setVisible(false);
    for (int place = Left2; place < Right2; ++place) m_holders[place] = m_holders[place + 1];
    m_holders[Right2] = wrap(m_currentObjectIndex + 2);
    showNextTo(Right2, Right1, true);
}

void VELDO_Store_LoopScroll::decrementCurrentObjectIndex() {
    m_currentObjectIndex = wrap(m_currentObjectIndex - 1);
    holder(Right2)->setVisible(false);
    // Runs from the right end down, so that each index is copied before it is overwritten.
    for (int place = Right2; place > Left2; --place) m_holders[place] = m_holders[place - 1];
    m_holders[Left2] = wrap(m_currentObjectIndex - 2);
    showNextTo(Left2, Left1, false);
}

// The shift is relative and equal for all five, so the gaps between them hold. Callers measure dx
// and take their steps first, so the picture just set at the end slides in with the rest.
void VELDO_Store_LoopScroll::movePlaceHolders(float dx, float duration) {
    for (int place = 0; place < kPlaceHolders; ++place) {
        VELDO_KidsControlButton2* object = holder(place);
        // An earlier slide still running would add its movement to the new one.
        object->stopActionByTag(kSlideTag);
        engine::Action* slide = engine::EaseSineInOut::create(engine::MoveBy::create(duration, {dx, 0.f}));
        slide->setTag(kSlideTag);
        object->runAction(slide);
    }
}

void VELDO_Store_LoopScroll::centerPlaceHolders() {
    // The place holder nearest the middle (the further left on a tie); the nearest even when none
    // lies within a width of it, so the carousel never settles off-screen.
    int chosen = Left2;
    float best = 0.f;
    for (int place = Left2; place <= Right2; ++place) {
        // Signed: positive means the banner lies left of the middle and has to move right. It
        // stays valid through the steps below, which leave the chosen banner where it is.
        const float d = truncated(width() * 0.5 - holder(place)->getBoundingBox().getMidX());
        if (place == Left2 || std::fabs(d) < std::fabs(best)) {
            chosen = place;
            best = d;
        }
    }
    // NOTE: the steps are taken the short way round the list, so a choice across its end moves by
    // one or two places, never by nearly the whole list.
    const int n = count();
    // With six pictures and 0 in the middle, choosing picture 5 gives wrap(5) = 5, more than 3, so
    // delta becomes -1: one step back. With five, Right2 gives 2 and stays 2, while Left2 gives 3
    // and becomes -2.
    int delta = wrap(m_holders[chosen] - m_currentObjectIndex);
    if (delta > n / 2) delta -= n;
    for (; delta < 0; ++delta) decrementCurrentObjectIndex();
    for (; delta > 0; --delta) incrementCurrentObjectIndex();
    movePlaceHolders(best, kSnapSeconds);
}

// ---- automatic movement ----

void VELDO_Store_LoopScroll::waitForAutoMove() {
    // The wait and the repeating move share one tag, so starting either replaces the other and two
    // timers never run together.
    stopActionByTag(kAutoMoveTag);
    engine::Action* wait = engine::Sequence::create(engine::DelayTime::create(kFirstWaitSeconds),
                                                    engine::CallFunc::create([this] { startAutoMove(); }));
    wait->setTag(kAutoMoveTag);
    runAction(wait);
}

void VELDO_Store_LoopScroll::startAutoMove() {
    if (m_still) return;
    // NOTE: may run from inside the waiting sequence's last step, which stopping ends cleanly.
    stopActionByTag(kAutoMoveTag);
    // The delay comes first in each round, so after a touch the banners rest for kAutoMoveSeconds
    // before they move on.
    engine::Action* repeat = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kAutoMoveSeconds), engine::CallFunc::create([this] { animatePlaceHolders(); })));
    repeat->setTag(kAutoMoveTag);
    runAction(repeat);
}

// Slides are stopped as well as the timer, so the banners stay where the finger caught them and a
// drag does not compete with a running action.
void VELDO_Store_LoopScroll::stopAutoMove() {
    stopActionByTag(kAutoMoveTag);
    for (int place = 0; place < kPlaceHolders; ++place) holder(place)->stopActionByTag(kSlideTag);
}

void VELDO_Store_LoopScroll::animatePlaceHolders() {
    // Measured before the step, because Right1 names another picture afterwards. In a width of
    // 1000 with Right1 centred at 1300, dx is -800, which brings that banner to 500 as the new
    // middle.
    const float dx = width() * 0.5f - holder(Right1)->getBoundingBox().getMidX();
    incrementCurrentObjectIndex();
    movePlaceHolders(dx, kAutoSlideSeconds);
}

void VELDO_Store_LoopScroll::didSwipe(engine::SwipeGestureRecognizer* gesture) {
    if (!gesture || m_still) return;
    const int direction = gesture->getDirection();
    if (direction != engine::SwipeGestureRecognizer::LEFT && direction != engine::SwipeGestureRecognizer::RIGHT) return;
    // A swipe is no tap: the banner it started on must not open when the finger lifts.
    if (m_pressedObject) {
        m_pressedObject->setIsPressed(false);
        m_pressedObject = nullptr;
    }
    // Measured from where the banners are now, so whatever the finger has already dragged is taken
    // off the slide.
    float dx = 0.f;
    if (direction == engine::SwipeGestureRecognizer::LEFT) {
        dx = width() * 0.5f - holder(Right1)->getBoundingBox().getMidX();
        incrementCurrentObjectIndex();
    } else {
        dx = width() * 0.5f - holder(Left1)->getBoundingBox().getMidX();
        decrementCurrentObjectIndex();
    }
    // Tells onTouchMoved to stop dragging and endTouch not to centre again, as the slide started
    // here already ends with a banner in the middle.
    m_swiped = true;
    movePlaceHolders(dx, kSnapSeconds);
}

// ---- per frame and touches ----

void VELDO_Store_LoopScroll::update(float) {
    // Keeps banners coming during a long drag. In a width of 1000, a middle banner dragged to 1010
    // makes Left1 the new middle and adds a picture at Left2; this changes the numbering, not the
    // positions of the banners being dragged.
    if (!m_isTouching) return;
    const float middle = holder(Center)->getBoundingBox().getMidX();
    if (middle > width()) {
        decrementCurrentObjectIndex();
    } else if (middle < 0.f) {
        incrementCurrentObjectIndex();
    }
}

bool VELDO_Store_LoopScroll::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    const bool inside = engine::Rect(0.f, 0.f, width(), height()).containsPoint(point);
    // One finger at a time: a second one is refused and leaves the first one's pressed banner
    // alone.
    if (m_isTouching || !inside || m_still || !isVisible()) {
        // A banner this touch pressed is no tap of the carousel's.
        if (!m_isTouching) m_pressedObject = nullptr;
        return false;
    }
    m_isTouching = true;
    m_touchStart = point;
    m_swiped = false;
    m_touchId = touch->getId();
    stopAutoMove();
    return true;
}

void VELDO_Store_LoopScroll::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!m_isTouching || touch->getId() != m_touchId || m_swiped) return;
    // NOTE: in the carousel's own space, so the banners keep under the finger at any scale above.
    const engine::Vec2 current = convertToNodeSpace(touch->getLocation());
    const engine::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    // Travel is measured from where the touch began, so many small moves add up; the drag below
    // uses only the change since the last event.
    if (m_pressedObject && std::fabs(truncated(static_cast<double>(m_touchStart.x) - current.x)) > kTapTravelShare * width()) {
        m_pressedObject->setIsPressed(false);
        m_pressedObject = nullptr;
    }
    const float dx = current.x - previous.x;
    // Five different pictures are certain here, as a still carousel takes no touch; a picture
    // standing in two places would be moved twice.
    for (int place = 0; place < kPlaceHolders; ++place) {
        VELDO_KidsControlButton2* object = holder(place);
        object->setPositionX(object->getPositionX() + dx);
    }
}

// Other fingers are ignored, so only the touch that began the drag can finish it.
void VELDO_Store_LoopScroll::endTouch(engine::Touch* touch) {
    if (!m_isTouching || touch->getId() != m_touchId) return;
    m_isTouching = false;
    m_touchId = -1;
    m_pressedObject = nullptr;
    // Places a dragged carousel on its nearest banner before the timer starts again.
    if (!m_swiped) centerPlaceHolders();
    startAutoMove();
}

// A cancelled touch settles the carousel just like a lifted finger; otherwise it would stay off
// centre with its timer stopped.
void VELDO_Store_LoopScroll::onTouchEnded(engine::Touch* touch, engine::Event*) { endTouch(touch); }
void VELDO_Store_LoopScroll::onTouchCancelled(engine::Touch* touch, engine::Event*) { endTouch(touch); }
