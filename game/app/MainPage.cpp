/*
 * Builds the main page and runs its toy cycle, mostly through callbacks that init connects between
 * the kids, the egg, the title and the page. The kids ask for the buttons and the egg; the
 * cracking egg calls loadZuffeto, which picks a toy and builds it hidden; showZuffeto reveals it
 * and enables it after a delay. For a puzzle toy, update waits until the twin is solved and then
 * swaps in the real toy. The toy record and the pending pointers change together in clearToy, and
 * delayed steps carry tags so that a later step can cancel them.
 */
#include "MainPage.h"

#include "GameSettingsKeys.h"
#include "ToyTable.h"

#include "EggObject.h"
#include "MainpageObject.h"
#include "SkeletonPuzzleNode.h"
#include "TitleObject.h"

#include "VELDO_AdvManager.h"
#include "VELDO_AspectBand.h"
#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_FactoryAnimation.h"
#include "VELDO_InfoLayer.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_MessageBox.h"
#include "VELDO_PopupManager.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_Store_Panel.h"
#include "VELDO_Vyra_Settings_Panel.h"
#include "VELDO_Vyra_Store_Panel.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "LayerColor.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ProgressTimer.h"
#include "Random.h"
#include "SkeletonAnimation.h"
#include "Sprite.h"
#include "TextureCache.h"
#include "UserDefault.h"
#include "VELDO_AudioEngine.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Indexed by toy number, so the order matters: toy 2 is reported as "Pizza". A new toy needs its
// entry at its own number.
constexpr std::array<const char*, MainPage::kPimboraCount> kTrackingIds = {
    "Camion", "Pongo", "Pizza", "Gelato", "Bolle", "Neonato", "Orso", "Macchinina", "Ruspa", "Treno",
    "Robot", "Forno", "Bambola", "Astronave", "Mostri", "Snowboard", "Pupazzoneve", "Pinguini", "Pirati",
};

// The constant object of "NOTIFY_KidEatFood": never dereferenced.
engine::Ref* const kEatFoodObject = reinterpret_cast<engine::Ref*>(1);

constexpr float kButtonHeightFactor = 0.15f;
constexpr float kPromoWidthFactor = 0.12f;
constexpr float kUISeconds = 0.5f;
constexpr float kPromoSlideDelaySeconds = 1.5f;
constexpr float kPromoSlideSeconds = 2.f;
constexpr float kIntroDelaySeconds = 0.5f;
constexpr float kNextPopSeconds = 1.f;
constexpr float kPulseInSeconds = 0.25f;
constexpr float kPulseWaitSeconds = 30.f;
constexpr float kPulseStepSeconds = 0.2f;
constexpr float kKidsScaleFactor = 1.16f;
constexpr float kTitleDesignWidth = 720.f;
constexpr float kBarWidthFactor = 0.33f;
constexpr int kExitBoxWidthPortrait = 60;
constexpr int kExitBoxWidthLandscape = 40;

// Per band (A, B, C, D): the kids' height factor, the egg's scale factor, the title's scale and height.
struct BandLayout {
    float kidsY;
    float egg;
    float titleScale;
    float titleY;
};
// The aspect band's value picks the row, so the rows must stay in band order. On a screen 1000
// high the first row puts the kids at 850 and the title at 780.
constexpr std::array<BandLayout, 4> kBandLayouts = {{
    {0.85f, 1.f, 0.85f, 0.78f},
    {0.825f, 1.f, 0.81f, 0.765f},
    {0.8f, 0.85f, 0.8f, 0.725f},
    {0.875f, 0.75f, 0.75f, 0.7f},
}};

template <class Action>
engine::ActionInterval* sineInOut(Action* action) {
    return engine::EaseSineInOut::create(action);
}

// Returns the base and hands the fill back through `timerOut`. If either picture is missing both
// come back null, so a caller has a whole bar or none.
engine::Sprite* makeBar(const char* base, const char* fill, const engine::Vec2& anchor, const engine::Vec2& position,
                        const engine::Vec2& midpoint, float windowWidth, engine::ProgressTimer*& timerOut) {
    timerOut = nullptr;
    engine::Sprite* baseSprite = engine::Sprite::create(base);
    engine::ProgressTimer* timer = engine::ProgressTimer::create(engine::Sprite::create(fill));
    if (!baseSprite || !timer) {
        engine::logError(std::string("MainPage: the pirates' bar ") + base + " or " + fill + " is missing");
        return nullptr;
    }
    baseSprite->setAnchorPoint(anchor);
    baseSprite->setPosition(position);
    baseSprite->setOpacity(0);
    const float baseWidth = baseSprite->getContentSize().width;
    // Makes the bar a third of the window wide: a 500-wide picture in a 1000-wide window gets 1000
    // / 500 × 0.33 = 0.66 and is drawn 330 wide. A zero width skips the division.
    if (baseWidth > 0.f) baseSprite->setScale(windowWidth / baseWidth * kBarWidthFactor);
    timer->setType(engine::ProgressTimer::Type::BAR);
    // The fill changes in width and not in height. The midpoint sets the side it grows from: x 1
    // starts at the right edge, x 0 at the left.
    timer->setBarChangeRate({1.f, 0.f});
    timer->setMidpoint(midpoint);
    timer->setPercentage(0.f);
    timer->setOpacity(0);
    timer->setAnchorPoint(anchor);
    timer->setPosition(position);
    const float timerWidth = timer->getContentSize().width;
    if (timerWidth > 0.f) timer->setScale(windowWidth / timerWidth * kBarWidthFactor);
    timerOut = timer;
    return baseSprite;
}

} // namespace

// ---- Panels of the parents' area ----
// The settings panels and the app catalogues open from here. Until a panel exists its function
// reports that and returns null, and the button does nothing; connect each panel in its function.
namespace {

// The newer settings and help panel (after the orientation change), added at z 93.
engine::Node* createVyraSettingsPanel() {
    VELDO_Vyra_Settings_Panel* panel = VELDO_Vyra_Settings_Panel::create();
    if (!panel) engine::logError("MainPage: the settings panel could not be made");
    return panel;
}

// The app catalogue: the newer one when `vyra`, else the classic one; added at z 103.
engine::Node* createStorePanel(bool vyra) {
    if (vyra) {
        VELDO_Vyra_Store_Panel* panel = VELDO_Vyra_Store_Panel::create();
        if (!panel) engine::logError("MainPage: the catalogue panel could not be made");
        return panel;
    }
    VELDO_Store_Panel* panel = VELDO_Store_Panel::create();
    if (!panel) engine::logError("MainPage: the classic catalogue panel could not be made");
    return panel;
}

} // namespace
// ---- End of the panels ----

const char* MainPage::trackingIdOf(std::int32_t pimbora) {
    // A number outside the table gives "Null" instead of an index past its end.
    if (pimbora < 0 || pimbora >= kPimboraCount) return "Null";
    return kTrackingIds[static_cast<std::size_t>(pimbora)];
}

MainPage::MainPage() {
    m_actionEventOnInit = false;   // the page counts its own game actions, one per toy
    setManuallyManageKeyBackAndDispatcher(false);
}

MainPage* MainPage::create() {
    auto* page = new MainPage();
    return engine::finishCreate(page, page->init());
}

MainPage::~MainPage() {
    // The bridge must not call back into a page that is gone.
    VELDO_Bridge* bridge = VELDO_Bridge::sharedBridge();
    // The target is compared first, so a selector that another object has registered in the
    // meantime stays in place.
    if (bridge->getOrientationChangedSelector().target == this) bridge->setSelectorOnOrientationChanged(nullptr, nullptr);
}

// init stores exactly these types in the base-typed fields, which is what makes the static casts
// valid; storing another type there would break them.
MainpageObject* MainPage::getKids() const { return static_cast<MainpageObject*>(m_kids.get()); }
EggObject* MainPage::getEgg() const { return static_cast<EggObject*>(m_egg.get()); }
TitleObject* MainPage::getTitle() const { return static_cast<TitleObject*>(m_title.get()); }
VELDO_KidsControlButton2* MainPage::getSettingsButton() const {
    return static_cast<VELDO_KidsControlButton2*>(m_settingsButton.get());
}

bool MainPage::init() {
    if (!VELDO_PageLayer::init()) return false;
    const engine::Size screen = getScreenSize();
    const float width = screen.width;
    const float height = screen.height;
    const BandLayout& band = kBandLayouts[static_cast<std::size_t>(VELDO_AspectBand::bandFor(screen))];

    // 1. The white ground.
    auto* white = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, width, height);
    white->setPosition(0.f, 0.f);
    addChild(white, 1);
    // Done before the kids, the egg and the title load, so textures that nothing uses any more do
    // not take up memory beside theirs.
    engine::TextureCache::getInstance().removeUnusedTextures();

    // 2-4. The kids, the egg and the title: the page cannot run without them.
    MainpageObject* kids = MainpageObject::create();
    EggObject* egg = EggObject::create();
    TitleObject* title = TitleObject::create();
    if (!kids || !egg || !title) {
        engine::logError("MainPage: the kids, the egg or the title cannot be loaded; no main page");
        return false;
    }
    // At a window width of 1090.08 the scale is 1.16, so the kids' art is drawn 16% wider than the
    // window.
    const float kidsScale = width / MainpageObject::kDesignWidth * kKidsScaleFactor;
    kids->setScale(kidsScale);
    kids->setPosition(0.55f * width, band.kidsY * height);
    addChild(kids, 1);
    m_kids = kids;

    // The egg follows the kids' scale: with 1.16 for the kids and 0.75 for the last band it gets
    // 0.87. Its position is copied from the kids, so they must be placed first.
    egg->setScale(kidsScale * band.egg);
    egg->setPosition(kids->getPosition());
    addChild(egg, 4);
    egg->setSelectorRemovePimbora(this, &MainPage::removeZuffeto);
    m_egg = egg;

    title->setScale(width * band.titleScale / kTitleDesignWidth);
    title->setPosition(width / 2.f, height * band.titleY);
    addChild(title, 5);
    if (title->getSkeleton()) title->getSkeleton()->setAnimation(0, "prepare_title", false);
    m_title = title;

    // 5. The selectors.
    kids->setSelectorShowEgg(egg, &EggObject::showEgg);
    egg->setSelectorCrackEgg(this, &MainPage::loadZuffeto);
    egg->setSelectorShowPimbora(this, &MainPage::showZuffeto);
    kids->setSelectorShowTitle(title, &TitleObject::showTitle);
    kids->setSelectorHideTitle(title, &TitleObject::hideTitle);
    kids->setSelectorShowUIMenu(this, &MainPage::showUIMenu);
    kids->setSelectorShowUIGame(this, &MainPage::showUIGame);
    kids->setSelectorHideUI(this, &MainPage::animHideUI);

    // 6. The corner buttons, hidden until the kids ask for them. A missing picture leaves its button out.
    auto heightScale = [height](engine::Node* button) {
        // Makes a button 15% of the window's height: a picture 200 high in a window 800 high gets
        // 800 / 200 × 0.15 = 0.6 and is drawn 120 high. A picture without height gets scale 1 and
        // no division by zero.
        const float h = button->getContentSize().height;
        return h > 0.f ? height / h * kButtonHeightFactor : 1.f;
    };
    // Lays a button out hidden at z 2 and gives back its scale.
    auto layOut = [this](VELDO_TouchObject* button, float scale, const engine::Vec2& anchor, const engine::Vec2& position) {
        button->setScale(scale);
        button->setAnchorPoint(anchor);
        button->setPosition(position);
        addChild(button, 2);
        button->setVisible(false);
        // Callers keep this scale, because the show and hide animations take a button down to 0
        // and need to know the size to grow back to.
        return button->getScale();
    };
    if (VELDO_Button* next = VELDO_Button::create("home_btn_next_pimbora.png")) {
        next->setSelectorRelease(this, &MainPage::btnReplayClick);
        next->setNotPassThrough(true);
        // The anchor is the same corner of the button as the position is of the window, so the
        // button sits flush in the top right corner at any scale.
        m_nextButtonScale = layOut(next, heightScale(next), {1.f, 1.f}, {width, height});
        m_nextButton = next;
    }
    if (VELDO_Button* home = VELDO_Button::create("home_btn_home.png")) {
        home->setSelectorRelease(this, &MainPage::chooseButtonClick);
        home->setNotPassThrough(true);
        m_homeButtonScale = layOut(home, heightScale(home), {0.f, 1.f}, {0.f, height});
        m_homeButton = home;
    }

    // 7. The containers of the toy and of a puzzle toy's twin.
    for (engine::RefPtr<engine::Node>* slot : {&m_toyContainer, &m_puzzleContainer}) {
        engine::Node* container = engine::Node::create();
        container->setAnchorPoint({0.5f, 0.5f});
        container->setContentSize(screen);
        container->setPosition(width / 2.f, height / 2.f);
        // At z 3 toys are drawn above the kids and the buttons, and below the egg at 4 and the
        // title at 5. The puzzle container is added second, so at equal z it lies over the toy's.
        addChild(container, 3);
        *slot = container;
    }

    if (VELDO_KidsControlButton2* settings = VELDO_KidsControlButton2::create("home_btn_cfg.png")) {
        settings->setSelectorRelease(this, &MainPage::infoButtonClick);
        settings->setEnabledManageKeyBackOnExit(false);
        // The same corner as the home button; showUIMenu and showUIGame each show one of the two
        // and hide the other.
        m_settingsButtonScale = layOut(settings, heightScale(settings), {0.f, 1.f}, {0.f, height});
        m_settingsButton = settings;
    }
    if (VELDO_Button* promo = VELDO_Button::create("home_adv_sfondo.png")) {
        const float w = promo->getContentSize().width;
        promo->setSelectorRelease(this, &MainPage::otherGamesButtonClick);
        promo->setNotPassThrough(true);
        // With its left edge on the window's right border the button starts just outside the
        // window, ready for the slide below.
        m_promoButtonScale = layOut(promo, w > 0.f ? width / w * kPromoWidthFactor : 1.f, {0.f, 0.f}, {width, 0.f});
        m_promoButton = promo;

        // 8. The promotion picture: the placeholder only measures where the pictures go.
        const engine::Size buttonSize = promo->getContentSize();
        // Measured in the button's own unscaled size: a picture of 300 × 200 gives the position
        // (30, 44).
        m_advImagePosition = {static_cast<float>(0.1 * buttonSize.width), static_cast<float>(0.22 * buttonSize.height)};
        if (engine::Sprite* placeholder = engine::Sprite::create("advplaceholder.png")) {
            const float h = placeholder->getContentSize().height;
            // Fits the placeholder to 68% of the button's height: 200 / 100 × 0.68 = 1.36 draws a
            // placeholder 100 high at 136. The position and this scale must be set before
            // replaceAdvImage, which applies both.
            m_advImageScale = h > 0.f ? static_cast<float>(static_cast<double>(buttonSize.height) / h * 0.68) : 1.f;
            replaceAdvImage(placeholder);
        }
        // When no picture is ready this call changes nothing and the placeholder stays.
        replaceAdvImage(VELDO_AdvManager::sharedInstance()->loadCurrentAdvImage());

        // 10. The button slides in from the right edge (still hidden until the menu shows it).
        const float slide = promo->getBoundingBox().size.width;
        promo->runAction(engine::Sequence::create(
            engine::DelayTime::create(kPromoSlideDelaySeconds),
            engine::EaseExponentialOut::create(engine::MoveBy::create(kPromoSlideSeconds, {-slide, 0.f}))));
    }

    // 9. A new promotion picture every 30 s for the page's life.
    schedule(&MainPage::updateAndReplaceAdv, kAdvSeconds);
    // 11. The kids' intro, half a second after the build.
    VELDO_FactoryAnimation::sharedInstance()->runFunctionAfter(kIntroDelaySeconds, &MainpageObject::startIntro, kids);
    // 12. The puzzle watch.
    scheduleUpdate();
    // 13.
    VELDO_Bridge::sharedBridge()->trackScreen("Main Page");
    return true;
}

void MainPage::onEnter() {
    VELDO_PageLayer::onEnter();
    // The dispatcher belongs to the director and not to this page. onExit switches it off, so
    // entering has to switch it on again or the page would get no input.
    engine::Director::getInstance()->getEventDispatcher()->setEnabled(true);
}

void MainPage::onExit() {
    VELDO_PageLayer::onExit();
    engine::Director::getInstance()->getEventDispatcher()->setEnabled(false);
}

void MainPage::onEnterForeground(engine::Ref*) {}

// ---- Kid reactions ----

bool MainPage::pushFoodToEat(engine::Node* food) {
    MainpageObject* kids = getKids();
    if (!kids || !food) return false;
    auto& queue = kids->getFoodToEat();
    // A fifth food is refused while four are waiting; false tells the caller that the queue has
    // not taken it.
    if (queue.size() >= MainpageObject::kMaxFoodToEat) return false;
    queue.emplace_back(food);
    return true;
}

void MainPage::callKidExpression() {
    // This posts the eating notification, which the kids answer from their queue, so the food has
    // to be pushed first.
    engine::NotificationCenter::getInstance().postNotification(KidReaction::NOTIFY_KID_EAT_FOOD, kEatFoodObject);
}

// ---- The toy cycle ----

bool MainPage::eggOrKidsBusy() const {
    const MainpageObject* kids = getKids();
    const EggObject* egg = getEgg();
    // A missing kid or egg counts as idle.
    return (kids && kids->animationsRunning()) || (egg && egg->animationsRunning());
}

// Empties both containers and everything that refers to the toy. The pending pointers do not keep
// their nodes alive, so they are cleared together with the record that does. Textures come last,
// once the nodes that used them have been let go.
void MainPage::clearToy() {
    m_toyContainer->removeAllChildren();
    m_puzzleContainer->removeAllChildren();
    m_toy = {};
    m_pendingToy = nullptr;
    m_pendingPuzzle = nullptr;
    m_puzzleSolved = false;
    engine::TextureCache::getInstance().removeUnusedTextures();
}

void MainPage::loadZuffeto(engine::Ref*) {
    VELDO_PopupManager::sharedInstance()->actionEvent();
    // A button that is already visible is left alone, so its pulse goes on and the sound does not
    // play again with each toy.
    if (m_nextButton && !m_nextButton->isVisible()) {
        // Pops in to its laid-out scale (a hidden button may have been shrunk to 0).
        m_nextButton->setScale(0.f);
        m_nextButton->setVisible(true);
        m_nextButton->runAction(sineInOut(engine::ScaleTo::create(kNextPopSeconds, m_nextButtonScale)));
        VELDO_AudioEngine::sharedInstance()->playEffect("pong.mp3");
    }
    clearToy();
    // Hidden before the new toy is built, so that it does not appear before the egg calls
    // showZuffeto.
    m_toyContainer->setVisible(false);
    m_puzzleContainer->setVisible(false);
    pickNextPimbora();
    const std::string id = getPimboraIdForTracking();
    VELDO_Bridge* bridge = VELDO_Bridge::sharedBridge();
    bridge->trackScreen(("Pimbora_" + id).c_str());
    bridge->trackEvent("PimboraStart", id.c_str(), "", 0);
    buildToy();
}

// Draws a toy that has not come up in this round, so each one appears once before any repeats. The
// current toy is refused as well, which keeps the first draw of a new round from repeating the
// last of the old one: with three toys drawn as 2, 0, 1, the next is 0 or 2. There must be more
// than one toy, or no draw could be accepted.
void MainPage::pickNextPimbora() {
    // Clearing a full history here is what lets the loop below end; otherwise every number would
    // count as seen.
    if (m_pimboraHistory.size() >= static_cast<std::size_t>(kPimboraCount)) m_pimboraHistory.clear();
    auto seen = [this](std::int32_t r) {
        return r == m_currentPimbora || std::find(m_pimboraHistory.begin(), m_pimboraHistory.end(), r) != m_pimboraHistory.end();
    };
    std::int32_t r = 0;
    do {
        r = static_cast<std::int32_t>(engine::Random::uniform32() % static_cast<std::uint32_t>(kPimboraCount));
    } while (seen(r));
    m_currentPimbora = r;
    m_pimboraHistory.push_back(r);
}

void MainPage::placeToy(VELDO_SkeletonNode* toy, const engine::Vec2& position, float scale) {
    toy->setPosition(position);
    toy->setScale(scale);
}

void MainPage::buildToy() {
    PimboraToy built = ToyTable::make(m_currentPimbora);
    if (!built) return;   // enableZuffeto reports the missing toy
    const engine::Size screen = getScreenSize();
    const ToyTable::Placement placement = ToyTable::placementFor(m_currentPimbora, screen);
    // The design size is read before the move below, which empties `built`.
    const float scale = ToyTable::scaleFor(m_currentPimbora, screen, built.designSize);
    m_toy = std::move(built);
    VELDO_SkeletonNode* toy = m_toy.toy.get();
    placeToy(toy, placement.position, scale);
    m_toyContainer->addChild(toy, 0);
    // Not touchable until enableZuffeto, which runs some time after the egg has shown the toy.
    toy->setEnabled(false);

    switch (ToyTable::shapeOf(m_currentPimbora)) {
    // The real toy waits invisibly while the child solves the twin. The twin copies its position
    // and scale, so the swap in update happens on the spot without a jump.
    case ToyTable::Shape::Puzzle: {
        SkeletonPuzzleNode* twin = m_toy.puzzle.get();
        toy->setVisible(false);
        placeToy(twin, toy->getPosition(), toy->getScale());
        m_puzzleContainer->addChild(twin, 0);
        twin->setEnabled(false);
        twin->setupPuzzle();
        m_pendingToy = toy;
        m_pendingPuzzle = twin;
        break;
    }
    case ToyTable::Shape::Pirates: {
        VELDO_SkeletonNode* right = m_toy.buddy.get();
        placeToy(right, placement.position, scale);
        m_toyContainer->addChild(right, 0);
        right->setEnabled(false);
        // Each pirate is told about the other, hence the two calls with the arguments exchanged.
        if (m_toy.setBuddy) {
            m_toy.setBuddy(toy, right);
            m_toy.setBuddy(right, toy);
        }
        // The bars have to come after both pirates, because enableZuffeto expects the pirates to
        // be the container's first two children.
        buildPirateBars();
        break;
    }
    case ToyTable::Shape::Plain: break;
    }
}

void MainPage::buildPirateBars() {
    const engine::Size screen = getScreenSize();
    // Both bars meet at this point, the left one anchored by its right corner and the right one by
    // its left. In a window of 1000 × 600 it is (500, 30), and the bars cover x 170 to 500 and 500
    // to 830.
    const engine::Vec2 position{0.5f * screen.width, 0.05f * screen.height};
    engine::ProgressTimer* leftTimer = nullptr;
    engine::ProgressTimer* rightTimer = nullptr;
    engine::Sprite* leftBase = makeBar("pirati_barra_sx_base.png", "pirati_barra_sx.png", {1.f, 0.f}, position,
                                       {1.f, 0.f}, screen.width, leftTimer);
    engine::Sprite* rightBase = makeBar("pirati_barra_dx_base.png", "pirati_barra_dx.png", {0.f, 0.f}, position,
                                        {0.f, 0.f}, screen.width, rightTimer);
    for (engine::Node* node : {static_cast<engine::Node*>(leftBase), static_cast<engine::Node*>(leftTimer),
                               static_cast<engine::Node*>(rightBase), static_cast<engine::Node*>(rightTimer)}) {
        if (node) m_toyContainer->addChild(node, 0);
    }
    if (!m_toy.setProgressBar) return;
    // makeBar gives a base and its fill together or neither, so testing the base covers the fill
    // too.
    if (leftBase) m_toy.setProgressBar(m_toy.toy.get(), leftBase, leftTimer);
    if (rightBase) m_toy.setProgressBar(m_toy.buddy.get(), rightBase, rightTimer);
}

void MainPage::showZuffeto(engine::Ref*) {
    m_toyContainer->setVisible(true);
    m_puzzleContainer->setVisible(true);
    // A second show replaces the waiting step instead of enabling the toy twice. The tag also lets
    // chooseButtonClick cancel it.
    stopActionByTag(kEnableToyActionTag);
    engine::Action* enable = engine::Sequence::create(engine::DelayTime::create(kEnableToyDelaySeconds),
                                                      engine::CallFunc::create([this] { enableZuffeto(); }));
    enable->setTag(kEnableToyActionTag);
    runAction(enable);
}

// Enables the toy after checking that the containers or the pending pointers hold what its shape
// needs. A branch that finds this returns; the others fall through to the error report at the end,
// which is how a toy that could not be built gets reported.
void MainPage::enableZuffeto() {
    VELDO_SkeletonNode* toy = m_toy.toy.get();
    const auto& children = m_toyContainer->getChildren();
    switch (ToyTable::shapeOf(m_currentPimbora)) {
    case ToyTable::Shape::Puzzle:
        // `start` is not called here: a puzzle toy starts in update, once its twin is solved.
        if (m_pendingToy && m_pendingPuzzle) {
            m_pendingToy->setEnabled(true);
            m_pendingPuzzle->setEnabled(true);
            return;
        }
        break;
    case ToyTable::Shape::Pirates:
        // Both the order and the identity of the first two children are checked, so leftovers from
        // another toy would not be started.
        if (children.size() >= 2 && toy && children[0] == toy && children[1] == m_toy.buddy.get()) {
            for (VELDO_SkeletonNode* pirate : {toy, m_toy.buddy.get()}) {
                pirate->setEnabled(true);
                if (m_toy.start) m_toy.start(pirate);
            }
            return;
        }
        break;
    case ToyTable::Shape::Plain:
        if (!children.empty() && toy && children[0] == toy) {
            toy->setEnabled(true);
            if (m_toy.start) m_toy.start(toy);
            return;
        }
        break;
    }
    VELDO_Bridge::sharedBridge()->trackEvent("Error", "MainPage", "enableZuffeto", m_currentPimbora);
}

void MainPage::update(float) {
    // For toys without a puzzle the pending pointers are null and the frame ends here. The solved
    // flag makes the swap happen once.
    if (!m_pendingToy || !m_pendingPuzzle || m_puzzleSolved || !m_pendingPuzzle->getIsComplete()) return;
    m_puzzleSolved = true;
    VELDO_SkeletonNode* toy = m_pendingToy;
    toy->setVisible(true);
    // The toy starts from its setup pose, whatever its skeleton went through while it was hidden.
    if (toy->getSkeleton()) toy->getSkeleton()->setToSetupPose();
    // The twin is taken out of its container first, then the plain pointer is cleared, and last
    // the record's reference is dropped. In this order the pointer is not used after the twin may
    // be gone.
    m_pendingPuzzle->removeFromParentAndCleanup(true);
    m_pendingPuzzle = nullptr;   // the twin is not used again
    m_toy.puzzle.reset();
    if (m_toy.start) m_toy.start(toy);
}

void MainPage::removeZuffeto(engine::Ref*) { clearToy(); }

void MainPage::btnReplayClick(engine::Ref*) {
    if (eggOrKidsBusy()) return;
    MainpageObject* kids = getKids();
    auto& queue = kids->getFoodToEat();
    // Keeps entry 0 and lets the rest go: of three waiting foods, one is left for the kid.
    if (queue.size() > 1) queue.resize(1);
    getEgg()->showEgg(this);
}

void MainPage::chooseButtonClick(engine::Ref*) {
    MainpageObject* kids = getKids();
    EggObject* egg = getEgg();
    // Ignored while the kids cannot go back or the egg is enabled. onKeyReleased tests the same
    // two conditions before it calls this.
    if (!kids->getCanGoBack() || egg->getEggEnabled()) return;
    egg->hideEgg();
    egg->gotBackToTable();
    // Must be cancelled along with the toy: otherwise enableZuffeto would later find an empty
    // container and report an error.
    stopActionByTag(kEnableToyActionTag);
    clearToy();
    kids->goBackToChoice();
}

// ---- The corner buttons ----

namespace {

// Grows a button from nothing to its laid-out scale while it fades in. The fade is needed because
// animHideUI leaves the buttons transparent. A button whose picture was missing is null and is
// skipped.
void showGrowing(engine::Node* button, float scale) {
    if (!button) return;
    button->setVisible(true);
    button->setScale(0.f);
    button->runAction(engine::Spawn::create(sineInOut(engine::ScaleTo::create(kUISeconds, scale)),
                                            engine::FadeIn::create(kUISeconds)));
}

} // namespace

void MainPage::showUIMenu(engine::Ref*) {
    // animHideUI hides the buttons half a second after its call; left waiting, that step would
    // hide the ones shown here.
    stopActionByTag(kHideUIActionTag);
    if (m_nextButton) m_nextButton->setVisible(false);
    if (m_homeButton) m_homeButton->setVisible(false);
    showGrowing(m_settingsButton.get(), m_settingsButtonScale);
    if (!engine::UserDefault::getInstance().getBoolForKey(GameSettingsKeys::MOREGAMES_DISABLED, false)) {
        showGrowing(m_promoButton.get(), m_promoButtonScale);
    } else if (m_promoButton) {
        m_promoButton->setVisible(false);
    }
    VELDO_PopupManager::sharedInstance()->chooseAndShowPopup();
}

void MainPage::showUIGame(engine::Ref*) {
    stopActionByTag(kHideUIActionTag);
    if (m_nextButton) {
        m_nextButton->setVisible(true);
        m_nextButton->setScale(0.f);
        // animHideUI fades the button out and the pulse changes just the scale, so the opacity has
        // to be restored here.
        m_nextButton->setOpacity(255);
        // Without this a second call would leave two pulses pulling at the same scale.
        m_nextButton->stopActionByTag(kNextPulseActionTag);
        const float s = m_nextButtonScale;
        // One round takes 0.25 + 30 + 3 × 0.2 = 30.85 seconds. With s at 0.6 the button grows to
        // 0.6, rests, then goes to 0.72, 0.66 and 0.72. It ends the round enlarged, and the first
        // step of the next round brings it back to 0.6.
        auto* pulse = engine::RepeatForever::create(engine::Sequence::create(
            engine::EaseSineOut::create(engine::ScaleTo::create(kPulseInSeconds, s)),
            engine::EaseSineOut::create(engine::DelayTime::create(kPulseWaitSeconds)),
            engine::EaseSineOut::create(engine::ScaleTo::create(kPulseStepSeconds, 1.2f * s)),
            engine::EaseSineOut::create(engine::ScaleTo::create(kPulseStepSeconds, 1.1f * s)),
            engine::EaseSineOut::create(engine::ScaleTo::create(kPulseStepSeconds, 1.2f * s))));
        pulse->setTag(kNextPulseActionTag);
        m_nextButton->runAction(pulse);
    }
    if (m_settingsButton) m_settingsButton->setVisible(false);
    if (m_promoButton) m_promoButton->setVisible(false);
    showGrowing(m_homeButton.get(), m_homeButtonScale);
}

void MainPage::animHideUI(engine::Ref*) {
    const std::array<std::pair<engine::Node*, float>, 4> buttons = {{
        {m_settingsButton.get(), m_settingsButtonScale},
        {m_homeButton.get(), m_homeButtonScale},
        {m_nextButton.get(), m_nextButtonScale},
        {m_promoButton.get(), m_promoButtonScale},
    }};
    for (const auto& [button, scale] : buttons) {
        if (!button) continue;
        // Starts the shrinking from the laid-out size, even if a growing or pulsing step had left
        // the button at another scale.
        button->setScale(scale);
        button->runAction(engine::Spawn::create(sineInOut(engine::ScaleTo::create(kUISeconds, 0.f)),
                                                engine::FadeOut::create(kUISeconds)));
    }
    stopActionByTag(kHideUIActionTag);
    // Waits as long as the shrinking takes and then hides the buttons. The tag lets showUIMenu and
    // showUIGame stop it when they are called in between.
    engine::Action* hide = engine::Sequence::create(engine::DelayTime::create(kUISeconds),
                                                    engine::CallFunc::create([this] { hideUI(); }));
    hide->setTag(kHideUIActionTag);
    runAction(hide);
}

void MainPage::hideUI() {
    for (engine::Node* button : {static_cast<engine::Node*>(m_nextButton.get()), static_cast<engine::Node*>(m_homeButton.get()),
                                 m_settingsButton.get(), static_cast<engine::Node*>(m_promoButton.get())}) {
        // Shrinking to 0 is not enough: loadZuffeto looks at the visibility to decide whether the
        // next button has to pop in.
        if (button) button->setVisible(false);
    }
}

void MainPage::infoButtonClick(engine::Ref*) {
    // Also ignored while the info layer is open, so a second click does not stack another one.
    if (eggOrKidsBusy() || getChildByTag(kInfoLayerTag)) return;
    if (m_orientationChangePending) return;   // one change at a time: a second would swap back
    if (engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::ORVENDI_VYRA_UI_ENABLED, false)) {
        VELDO_Bridge* bridge = VELDO_Bridge::sharedBridge();
        // The selector and the flag are set before the change is asked for, so an answer that
        // comes during the call itself is still handled in the right state.
        bridge->setSelectorOnOrientationChanged(this, selectorOf(&MainPage::openSettingsPanel));
        m_orientationChangePending = true;
        bridge->changeDeviceOrientation();
        return;
    }
    showInfoLayer();
    // The layer is looked up again by its tag; if none was added, there is nothing to connect.
    if (auto* info = dynamic_cast<VELDO_InfoLayer*>(getChildByTag(kInfoLayerTag))) {
        info->setSelectorMoreGamesChanged(this, &MainPage::onMoreGamesSettingsChanged);
    }
}

void MainPage::openSettingsPanel(engine::Ref*) {
    // The flag and the selector are reset before the panel is made. If making it fails, the
    // settings button still works, and a later turn of the device does not open the panel.
    m_orientationChangePending = false;
    VELDO_Bridge::sharedBridge()->setSelectorOnOrientationChanged(nullptr, nullptr);
    if (engine::Node* panel = createVyraSettingsPanel()) addChild(panel, kSettingsPanelZOrder);
}

void MainPage::onMoreGamesSettingsChanged(engine::Ref*) {
    if (m_promoButton) {
        m_promoButton->setVisible(!engine::UserDefault::getInstance().getBoolForKey(GameSettingsKeys::MOREGAMES_DISABLED, false));
    }
}

void MainPage::otherGamesButtonClick(engine::Ref*) {
    const bool vyra = engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::ORVENDI_VYRA_UI_ENABLED, false);
    engine::Node* panel = createStorePanel(vyra);
    // Without a panel the click ends here and is not tracked either.
    if (!panel) return;
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(0.f, 0.f);
    addChild(panel, kStorePanelZOrder);
    VELDO_Bridge::sharedBridge()->trackEvent("Store", "MainPage", "Click", 0);
}

void MainPage::replaceAdvImage(engine::Node* picture) {
    // Without a picture the one on the button stays, so a failed load does not leave an empty
    // frame.
    if (!m_promoButton || !picture) return;
    m_promoButton->removeAllChildren();
    picture->setAnchorPoint({0.f, 0.f});
    picture->setPosition(m_advImagePosition);
    // Each picture gets the scale measured from the placeholder, not from its own size: one twice
    // as high as the placeholder is drawn twice as high.
    picture->setScale(m_advImageScale);
    m_promoButton->addChild(picture, 2);
}

void MainPage::updateAndReplaceAdv(float) { replaceAdvImage(VELDO_AdvManager::sharedInstance()->loadCurrentAdvImage()); }

// ---- The Back key ----

void MainPage::onKeyReleased(KeyCode code, engine::Event*) {
    if (code != KeyCode::Back) return;
    MainpageObject* kids = getKids();
    EggObject* egg = getEgg();
    // Back first returns from the game to the choice; the exit question comes up when there is
    // nothing to go back from or the egg is enabled.
    if (kids->getCanGoBack() && !egg->getEggEnabled()) {
        chooseButtonClick(this);
        return;
    }
    if (m_exitBox && m_exitBox->getParent() == this) return;   // the open box answers the key itself
    const engine::Size screen = getScreenSize();
    // A square window counts as portrait, so 800 × 800 gets 60 and 1280 × 720 gets 40.
    const int widthPercent = screen.width <= screen.height ? kExitBoxWidthPortrait : kExitBoxWidthLandscape;
    VELDO_MessageBox* box = VELDO_MessageBox::create(VELDO_LocalizedString("exit", "Really sure to quit?"), "popupmessage.png",
                                                     static_cast<float>(widthPercent), "btnok.png", "btncancel.png");
    if (!box) return;   // logged by the box
    box->setYesButtonPressedSelector(this, &MainPage::messageBox_exit_result);
    box->setClosePanelSelector(this, selectorOf(&MainPage::onExitBoxClosed));
    box->setManageKeyBack(true);
    addChild(box, kExitBoxZOrder);
    m_exitBox = box;
}

void MainPage::onExitBoxClosed(engine::Ref* sender) {
    // The sender is compared so that a box closing late does not clear the pointer to a newer one.
    if (sender == m_exitBox) m_exitBox = nullptr;
}

void MainPage::messageBox_exit_result(engine::Ref*) { engine::Director::getInstance()->end(); }
