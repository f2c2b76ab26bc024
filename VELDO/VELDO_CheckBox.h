#pragma once

#include "VELDO_TouchObject.h"

#include "Ref.h"

#include <string>

namespace engine {
class Sprite;
class SpriteFrame;
class Touch;
} // namespace engine

/// A two-state switch: a touch object whose image is the background, with a child "tick" image shown
/// while it is checked. Every press plays "tap2_fase1.mp3" and toggles it, after the pressed selector
/// has run (so that selector reads the state from before the press; the release selector, after).
/// Main thread only.
/// Usage: `auto* box = VELDO_CheckBox::create("switch_off.png", "switch_on.png", true);
///         box->setSelectorPressed(this, &Panel::onSoundSwitch);`
class VELDO_CheckBox : public VELDO_TouchObject {
public:
    /// Null when the background image cannot be used. A tick that cannot be loaded is left out
    /// (logged): the box still toggles.
    static VELDO_CheckBox* create(const std::string& imageFile, const std::string& tickFile, bool checked);
    static VELDO_CheckBox* createWithSpriteFrame(engine::SpriteFrame* frame, engine::SpriteFrame* tickFrame,
                                                 bool checked);
    static VELDO_CheckBox* createWithSpriteFrameName(const std::string& frameName, const std::string& tickFrameName,
                                                     bool checked);

    using VELDO_TouchObject::initWithFile;
    using VELDO_TouchObject::initWithSpriteFrame;
    /// The background from the file and the tick as a child at the origin; false when the background fails.
    /// Not virtual: the box adds only its four accessors to the touch object's virtual operations.
    [[nodiscard]] bool initWithFile(const std::string& imageFile, const std::string& tickFile);
    [[nodiscard]] bool initWithSpriteFrame(engine::SpriteFrame* frame, engine::SpriteFrame* tickFrame);

    /// The press: the tap sound, the state flipped, the tick shown exactly when checked.
    void eventPressedInternal(engine::Touch* touch) override;

    [[nodiscard]] virtual bool getChecked() const { return m_checked; }
    /// Changes the state only: the tick keeps its visibility until the next press.
    virtual void setChecked(bool checked) { m_checked = checked; }
    [[nodiscard]] virtual engine::Sprite* getImageCheck() const { return m_imageCheck.get(); }
    /// Stores the tick (retained); it is not added as a child here.
    virtual void setImageCheck(engine::Sprite* image) { m_imageCheck.reset(image); }

protected:
    VELDO_CheckBox() = default;

private:
    void addTick(engine::Sprite* tick);
    void showState();

    bool m_checked = false;
    engine::RefPtr<engine::Sprite> m_imageCheck;   // a child too, when made by init
};
