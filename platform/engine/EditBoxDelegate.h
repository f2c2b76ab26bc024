#pragma once

#include <string>

namespace engine {

class EditBox;

/// What an edit box tells its owner. Every call comes on the main thread, during the frame's input.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    /// The box took the keyboard.
    virtual void editBoxEditingDidBegin(EditBox* editBox) = 0;
    /// The box gave the keyboard up, whichever way (return key, dismissal, another box, closing).
    virtual void editBoxEditingDidEnd(EditBox* editBox) = 0;
    /// The text changed while editing (typed text, a deleted character).
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) = 0;
    /// The return key was pressed; editing ends right after.
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

} // namespace engine
