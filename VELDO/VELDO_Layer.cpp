#include "VELDO_Layer.h"

#include "VELDO_MessageBox.h"

#include "Director.h"
#include "EventDispatcher.h"
#include "EventListenerTouchAllAtOnce.h"
#include "EventListenerTouchOneByOne.h"
#include "Log.h"

#include <algorithm>

namespace {

constexpr int kFixedTouchPriority = -1;   // ahead of every scene-graph listener
constexpr float kLandscapeBoxWidthPercent = 40.f;
constexpr float kPortraitBoxWidthPercent = 60.f;

} // namespace

VELDO_Layer::VELDO_Layer() : m_layerId(++addedLayer) {
    m_screenSize = engine::Director::getInstance()->getWinSize();
    m_screenMiddle = {m_screenSize.width * 0.5f, m_screenSize.height * 0.5f};
}

VELDO_Layer::~VELDO_Layer() {
    // A fixed-priority listener belongs to no node, so the node's own clean-up would miss it.
    if (m_touchListener) getEventDispatcher()->removeEventListener(m_touchListener.get());
    if (m_keyboardListener) getEventDispatcher()->removeEventListener(m_keyboardListener.get());
    if (m_backKeyOwner) std::erase(m_backKeyOwner->m_backKeyHolders, this);
    for (VELDO_Layer* holder : m_backKeyHolders) holder->m_backKeyOwner = nullptr;
    ++removedLayer;
}

VELDO_Layer* VELDO_Layer::create() {
    auto* layer = new VELDO_Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool VELDO_Layer::init() {
    if (!engine::Layer::init()) return false;
    setnotPassThrough(true);
    setKeyBackButtonEnabled(true);
    setmbox(nullptr);
    return true;
}

void VELDO_Layer::onEnter() {
    // NOTE: clean-up (a removal with clean-up) unregisters the layer's listeners while the layer keeps
    // them and its flags; a layer added again registers the same listeners again.
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    if (m_keyboardEnabled && m_keyboardListener && !m_keyboardListener->isRegistered()) {
        dispatcher->addEventListenerWithSceneGraphPriority(m_keyboardListener.get(), this);
    }
    if (m_touchListener && !m_touchListener->isRegistered()) registerTouchListener(m_touchListener.get(), m_touchMode);
    engine::Layer::onEnter();
}

void VELDO_Layer::onExit() { engine::Layer::onExit(); }

// ---- Back key ----

void VELDO_Layer::setKeyBackButtonEnabled(bool enabled) {
    if (enabled == m_keyboardEnabled) return;
    m_keyboardEnabled = enabled;
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    if (m_keyboardListener) {
        dispatcher->removeEventListener(m_keyboardListener.get());
        m_keyboardListener.reset();
    }
    if (!enabled) return;
    // NOTE: a listener registered while a key is being dispatched does not hear that key, so a box
    // opened by a Back release is not closed by the same release.
    m_keyboardListener = engine::EventListenerKeyboard::create();
    m_keyboardListener->onKeyPressed = [this](KeyCode code, engine::Event* event) { onKeyPressed(code, event); };
    m_keyboardListener->onKeyReleased = [this](KeyCode code, engine::Event* event) {
        // The handler may remove this layer (a box closing its owner); finish the call on a live object.
        engine::RefPtr<VELDO_Layer> keep(this);
        onKeyReleased(code, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(m_keyboardListener.get(), this);
}

// NOTE: on/off flags alone are not enough: with two holders on one layer (a popup and the box it
// led to), the first to leave would give the key to the layer under both while the other is still up.
VELDO_Layer* VELDO_Layer::backKeyAnswerer() {
    VELDO_Layer* layer = this;
    while (!layer->m_backKeyHolders.empty()) layer = layer->m_backKeyHolders.back();
    return layer;
}

void VELDO_Layer::holdBackKeyOver(VELDO_Layer* owner) {
    if (!owner || owner == this) {
        setKeyBackButtonEnabled(true);
        return;
    }
    if (m_backKeyOwner && m_backKeyOwner != owner) releaseBackKeyOver(m_backKeyOwner, false);
    auto& holders = owner->m_backKeyHolders;
    std::erase(holders, this);
    owner->backKeyAnswerer()->setKeyBackButtonEnabled(false);
    owner->setKeyBackButtonEnabled(false);
    holders.push_back(this);
    m_backKeyOwner = owner;
    backKeyAnswerer()->setKeyBackButtonEnabled(true);
}

void VELDO_Layer::releaseBackKeyOver(VELDO_Layer* owner, bool handBack) {
    if (!handBack) {
        if (owner) std::erase(owner->m_backKeyHolders, this);
        if (owner == m_backKeyOwner) m_backKeyOwner = nullptr;
        return;
    }
    setKeyBackButtonEnabled(false);
    if (!owner || owner == this) return;
    auto& holders = owner->m_backKeyHolders;
    const auto at = std::find(holders.begin(), holders.end(), this);
    // A holder below the top leaving changes nothing for the one above it.
    const bool wasTop = at != holders.end() && at + 1 == holders.end();
    const bool listed = at != holders.end();
    if (listed) holders.erase(at);
    if (owner == m_backKeyOwner) m_backKeyOwner = nullptr;
    if (wasTop || !listed) owner->backKeyAnswerer()->setKeyBackButtonEnabled(true);
}

// ---- touch listeners ----

void VELDO_Layer::registerTouchListener(engine::EventListener* listener, DispatchPriorityMode mode) {
    if (mode == DISPATCH_PRIORITY_SCENE_GRAPH) {
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    } else {
        getEventDispatcher()->addEventListenerWithFixedPriority(listener, kFixedTouchPriority);
    }
    m_touchListener = listener;
    m_touchMode = mode;
}

void VELDO_Layer::enableSingleTouch(DispatchPriorityMode mode) {
    if (m_touchListener) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    // Read once: a later change of the flag leaves the registered listener as it is.
    listener->setSwallowTouches(m_notPassThrough);
    registerTouchListener(listener, mode);
}

void VELDO_Layer::enableMultiTouches(DispatchPriorityMode mode) {
    if (m_touchListener) return;
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    using Touches = std::vector<engine::Touch*>;
    listener->onTouchesBegan = [this](const Touches& t, engine::Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const Touches& t, engine::Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const Touches& t, engine::Event* e) { onTouchesEnded(t, e); };
    listener->onTouchesCancelled = [this](const Touches& t, engine::Event* e) { onTouchesCancelled(t, e); };
    registerTouchListener(listener, mode);
}

bool VELDO_Layer::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
void VELDO_Layer::onTouchMoved(engine::Touch*, engine::Event*) {}
void VELDO_Layer::onTouchEnded(engine::Touch*, engine::Event*) {}
void VELDO_Layer::onTouchCancelled(engine::Touch*, engine::Event*) {}
void VELDO_Layer::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}
void VELDO_Layer::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
void VELDO_Layer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
void VELDO_Layer::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
void VELDO_Layer::onKeyPressed(KeyCode, engine::Event*) {}
void VELDO_Layer::onKeyReleased(KeyCode, engine::Event*) {}
void VELDO_Layer::onEnterBackground(engine::Ref*) {}
void VELDO_Layer::onEnterForeground(engine::Ref*) {}
void VELDO_Layer::eventTimeoutMessageBox(engine::Ref*) {}

// ---- message box ----

VELDO_MessageBox* VELDO_Layer::getmbox() const { return m_mbox.get(); }

void VELDO_Layer::setmbox(VELDO_MessageBox* box) { m_mbox.reset(box); }

void VELDO_Layer::showMessageBox(const char* text, int seconds, const char* followText, bool closeLayer,
                                 bool okAfterFollowText, int tag) {
    // The previous box goes at once: no close animation, no close selector.
    removeMessageBox();
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float share = window.width > window.height ? kLandscapeBoxWidthPercent : kPortraitBoxWidthPercent;
    VELDO_MessageBox* box = nullptr;
    if (seconds < 1) {
        box = VELDO_MessageBox::create(text, kMessageBoxPanelImage, share, kMessageBoxOkImage, nullptr);
    } else {
        box = VELDO_MessageBox::create(text, kMessageBoxPanelImage, share);
        if (box) {
            box->setAutoCloseDelay(seconds, followText, okAfterFollowText);
            box->setTimeoutSelector(this, &VELDO_Layer::eventTimeoutMessageBox);
        }
    }
    if (!box) {
        engine::logWarning("VELDO_Layer: the message box could not be built; nothing shown");
        return;
    }
    box->setClosePanelNeeded(closeLayer);
    box->setClosePanelSelector(this, &VELDO_Layer::eventCloseMessageBox);
    box->setTag(tag);
    setmbox(box);
    addChild(box, kMessageBoxZOrder);
}

void VELDO_Layer::removeMessageBox() {
    if (!m_mbox) return;
    engine::RefPtr<VELDO_MessageBox> box = m_mbox;
    m_mbox.reset();
    // Removed by someone else already: only forget it.
    if (box->getParent() == this) box->removeFromParentAndCleanup(true);
}

void VELDO_Layer::eventCloseMessageBox(engine::Ref*) {
    // Leaving the parent may drop the last reference to this layer while the box is still closing.
    engine::RefPtr<VELDO_Layer> keep(this);
    if (m_mbox && m_mbox->getClosePanelNeeded()) removeFromParentAndCleanup(false);
    setmbox(nullptr);
}
