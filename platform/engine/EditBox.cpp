/*
 * Edits one line of UTF-8 text inside a node made of a background and two labels. A touch that
 * begins and ends inside the box leads to openKeyboard, which records the box in the shared
 * s_editing pointer. The static keyboard functions act on whichever box that pointer names and
 * tell its delegate afterwards. Text changes go through setText, which applies the length limit
 * and lets refreshLabels choose the label to show. Closing, hiding, disabling or leaving the scene
 * all end in endEditing.
 */
#include "EditBox.h"

#include "EditBoxDelegate.h"
#include "EngineReset.h"
#include "EventDispatcher.h"
#include "EventListenerTouchOneByOne.h"
#include "Label.h"
#include "Log.h"
#include "Scale9Sprite.h"
#include "Touch.h"

namespace engine {

namespace {

constexpr float kFontShareOfHeight = 0.5f;   // text size as a share of the box's height
constexpr float kTextInset = 0.05f;          // left inset of the text as a share of the box's width

// Bytes of the UTF-8 text that hold its first `count` characters.
std::size_t bytesOfCharacters(const std::string& text, std::size_t count) {
    // A byte of the form 10xxxxxx continues a character; the others start one. Returning at the
    // start of the first character past the count keeps a multi-byte character whole: "aéb" with
    // count 2 gives 3 bytes. A shorter text gives its full size.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
            if (characters == count) return i;
            ++characters;
        }
    }
    return text.size();
}

// Counts start bytes by the same rule as bytesOfCharacters, so the check in setMaxLength agrees
// with the cut in setText.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1u : 0u;
    return count;
}

} // namespace

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    // A fresh run has no keyboard; boxes left editing are forgotten without telling their delegates.
    [[maybe_unused]] static const bool hooked = [] {
        // The static initialiser runs on the first create only, so a single hook serves all boxes.
        addResetHook([] { s_editing = nullptr; });
        return true;
    }();
    auto* box = new EditBox();
    return finishCreate(box, box->initWithSizeAndBackground(size, backgroundFile));
}

// The shared pointer is not retained and the listener's callbacks capture this box, so both must
// let go of it here. The delegate is not told.
EditBox::~EditBox() {
    if (s_editing == this) s_editing = nullptr;
    if (m_touchListener) getEventDispatcher()->removeEventListener(m_touchListener.get());
}

bool EditBox::initWithSizeAndBackground(const Size& size, const std::string& backgroundFile) {
    if (!Node::init()) return false;
    m_background = Scale9Sprite::create(backgroundFile);
    if (!m_background) {
        logError("EditBox: no background picture " + backgroundFile);
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    m_background->setAnchorPoint(Vec2::ZERO);
    m_background->setContentSize(size);
    addChild(m_background, 0);

    const float fontSize = size.height * kFontShareOfHeight;
    m_label = Label::createWithSystemFont("", "", fontSize);
    m_placeholderLabel = Label::createWithSystemFont("", "", fontSize);
    // Both labels sit in the same place above the background, and refreshLabels shows one at a
    // time. A 400 by 60 box gets text of size 30 starting at x 20, centred at y 30.
    for (Label* label : {m_label, m_placeholderLabel}) {
        label->setAnchorPoint({0.f, 0.5f});
        label->setPosition(size.width * kTextInset, size.height * 0.5f);
        addChild(label, 1);
    }
    m_label->setColor(m_fontColor);
    m_placeholderLabel->setColor(m_placeholderColor);

    m_touchListener.reset(EventListenerTouchOneByOne::create());
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch->getLocation()); };
    // Editing starts on the lift, so a finger that slides off the box before lifting opens
    // nothing.
    m_touchListener->onTouchEnded = [this](Touch* touch, Event*) {
        const Vec2 point = convertToNodeSpace(touch->getLocation());
        if (Rect(0.f, 0.f, getContentSize().width, getContentSize().height).containsPoint(point)) openKeyboard();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    refreshLabels();
    return true;
}

bool EditBox::onTouchBegan(const Vec2& location) {
    if (!m_enabled) return false;
    // Hiding an ancestor leaves this node's own flag unchanged, and the dispatcher does not check
    // visibility, so the whole parent chain is asked.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    const Vec2 point = convertToNodeSpace(location);
    return Rect(0.f, 0.f, getContentSize().width, getContentSize().height).containsPoint(point);
}

void EditBox::setText(const std::string& text) {
    m_text = m_maxLength > 0 ? text.substr(0, bytesOfCharacters(text, static_cast<std::size_t>(m_maxLength))) : text;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    refreshLabels();
}

void EditBox::setFontColor(const Color3B& color) {
    m_fontColor = color;
    if (m_label) m_label->setColor(color);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    m_placeholderColor = color;
    if (m_placeholderLabel) m_placeholderLabel->setColor(color);
}

void EditBox::setFontSize(float size) {
    // Labels take their size at creation: make them again at the new size.
    for (Label** label : {&m_label, &m_placeholderLabel}) {
        if (!*label) continue;
        Label* made = Label::createWithSystemFont((*label)->getString(), "", size);
        made->setAnchorPoint((*label)->getAnchorPoint());
        made->setPosition((*label)->getPosition());
        made->setColor((*label)->getColor());
        // The old label goes only after its text, place and colour have been read.
        removeChild(*label);
        *label = made;
        addChild(made, 1);
    }
    refreshLabels();
}

void EditBox::setMaxLength(int length) {
    m_maxLength = length;
    // Raising the limit does not bring back characters cut earlier.
    if (m_maxLength > 0 && characterCount(m_text) > static_cast<std::size_t>(m_maxLength)) setText(m_text);
}

void EditBox::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) closeKeyboard();
}

void EditBox::setVisible(bool visible) {
    Node::setVisible(visible);
    if (!visible) closeKeyboard();
}

void EditBox::openKeyboard() {
    if (!m_enabled || s_editing == this) return;
    // The other box's delegate hears its end before this one's hears its beginning.
    if (s_editing) s_editing->closeKeyboard();
    s_editing = this;
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (s_editing != this) return;
    endEditing();
}

void EditBox::endEditing() {
    // Cleared before the delegate call, so a closeKeyboard from inside it returns at once instead
    // of reporting the end twice.
    s_editing = nullptr;
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
}

void EditBox::onExit() {
    closeKeyboard();
    Node::onExit();
}

void EditBox::refreshLabels() {
    // Before the labels exist the setters only store their values; initialisation refreshes at its
    // end.
    if (!m_label || !m_placeholderLabel) return;
    // Sensitive and password input are not shown in the clear.
    const bool hidden = m_inputFlag == InputFlag::Password;
    // One star per character, not per byte: "é1" shows two.
    m_label->setString(hidden ? std::string(characterCount(m_text), '*') : m_text);
    m_placeholderLabel->setString(m_placeholder);
    m_label->setVisible(!m_text.empty());
    m_placeholderLabel->setVisible(m_text.empty());
}

void EditBox::insertText(const std::string& utf8) {
    EditBox* box = s_editing;
    if (!box || utf8.empty()) return;
    RefPtr<EditBox> keep(box);   // the delegate may remove the box
    box->setText(box->m_text + utf8);
    if (box->m_delegate) box->m_delegate->editBoxTextChanged(box, box->m_text);
}

void EditBox::deleteBackward() {
    EditBox* box = s_editing;
    if (!box || box->m_text.empty()) return;
    RefPtr<EditBox> keep(box);
    // Steps back over continuation bytes to the last character's start: for "aé", 3 bytes, end
    // goes from 2 to 1 and "a" remains.
    std::size_t end = box->m_text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(box->m_text[end]) & 0xC0u) == 0x80u) --end;
    box->setText(box->m_text.substr(0, end));
    if (box->m_delegate) box->m_delegate->editBoxTextChanged(box, box->m_text);
}

void EditBox::pressReturn() {
    EditBox* box = s_editing;
    if (!box) return;
    RefPtr<EditBox> keep(box);
    if (box->m_delegate) box->m_delegate->editBoxReturn(box);
    // Does nothing if the delegate's return call already closed this box or opened another.
    box->closeKeyboard();
}

void EditBox::dismissKeyboard() {
    if (EditBox* box = s_editing) {
        // The delegate's end call may release the box, so it is held until closeKeyboard returns.
        RefPtr<EditBox> keep(box);
        box->closeKeyboard();
    }
}

} // namespace engine
