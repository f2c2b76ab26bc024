#pragma once

#include "Node.h"
#include "Ref.h"
#include "Types.h"

#include <string>

namespace engine {

class EditBoxDelegate;
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;

/// A one-line text field: a nine-slice background, the text (or its placeholder while empty) and the
/// platform keyboard. A tap inside a visible, enabled box, or `openKeyboard`, starts editing; one box
/// edits at a time. There is no on-screen keyboard here: the host feeds the editing box typed text,
/// the delete key, the return key and the keyboard's dismissal (`Host::typeText` and its siblings), and
/// tests may call the static entry points directly. Text is UTF-8, cut to the maximum length in
/// characters. Main thread only.
/// Usage: `auto* box = EditBox::create({400, 60}, "mail_editBox.png"); box->setDelegate(this);`
class EditBox : public Node {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters,
                           LowercaseAllCharacters };
    enum class KeyboardReturnType { Default, Done, Send, Search, Go, Next };

    /// Null (logged) when the background picture is missing.
    static EditBox* create(const Size& size, const std::string& backgroundFile);
    ~EditBox() override;

    virtual bool initWithSizeAndBackground(const Size& size, const std::string& backgroundFile);

    void setText(const std::string& text);                  ///< no delegate call; cut to the maximum length
    [[nodiscard]] const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text);
    [[nodiscard]] const std::string& getPlaceHolder() const { return m_placeholder; }
    void setFontColor(const Color3B& color);
    [[nodiscard]] const Color3B& getFontColor() const { return m_fontColor; }
    void setPlaceholderFontColor(const Color3B& color);
    void setFontSize(float size);
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    [[nodiscard]] InputMode getInputMode() const { return m_inputMode; }
    void setInputFlag(InputFlag flag) { m_inputFlag = flag; }
    [[nodiscard]] InputFlag getInputFlag() const { return m_inputFlag; }
    void setReturnType(KeyboardReturnType type) { m_returnType = type; }
    [[nodiscard]] KeyboardReturnType getReturnType() const { return m_returnType; }
    /// Characters kept at most; 0 or less: no limit.
    void setMaxLength(int length);
    [[nodiscard]] int getMaxLength() const { return m_maxLength; }
    /// A disabled box takes no taps and no typed text; disabling it while editing ends the editing.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setVisible(bool visible) override;                 ///< hiding an editing box ends the editing
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }   ///< not retained
    [[nodiscard]] EditBoxDelegate* getDelegate() const { return m_delegate; }

    /// Starts editing (ending another box's first); nothing when disabled or already editing.
    void openKeyboard();
    /// Ends editing without the return key; nothing when not editing.
    void closeKeyboard();
    [[nodiscard]] bool isEditing() const { return s_editing == this; }

    void onExit() override;                                  ///< a box leaving the scene ends its editing

    [[nodiscard]] Label* getTextLabel() const { return m_label; }
    [[nodiscard]] Label* getPlaceholderLabel() const { return m_placeholderLabel; }
    [[nodiscard]] Scale9Sprite* getBackground() const { return m_background; }

    // The keyboard, as the platform (the host) reports it to the editing box; nothing without one.
    /// The box now editing, or null.
    [[nodiscard]] static EditBox* getEditing() { return s_editing; }
    /// Typed text appended (up to the maximum length), then the delegate's text-changed call.
    static void insertText(const std::string& utf8);
    /// Deletes the last character, then the delegate's text-changed call.
    static void deleteBackward();
    /// The return key: the delegate's return call, then editing ends.
    static void pressReturn();
    /// The keyboard dismissed: editing ends.
    static void dismissKeyboard();

protected:
    EditBox() = default;

private:
    bool onTouchBegan(const Vec2& location);
    void refreshLabels();
    void endEditing();

    Scale9Sprite* m_background = nullptr;   // children of the box
    Label* m_label = nullptr;
    Label* m_placeholderLabel = nullptr;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    EditBoxDelegate* m_delegate = nullptr;
    std::string m_text;
    std::string m_placeholder;
    Color3B m_fontColor{255, 255, 255};
    Color3B m_placeholderColor{128, 128, 128};
    InputMode m_inputMode = InputMode::SingleLine;
    InputFlag m_inputFlag = InputFlag::InitialCapsAllCharacters;
    KeyboardReturnType m_returnType = KeyboardReturnType::Default;
    int m_maxLength = 0;
    bool m_enabled = true;

    static inline EditBox* s_editing = nullptr;   // not retained: cleared when that box stops editing
};

} // namespace engine
