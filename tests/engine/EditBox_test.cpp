/*
 * Checks an edit box from the tap that opens it to the end of editing, with the host standing in
 * for the device's keyboard. Text and keys go in through the host, a step delivers them, and a
 * recording delegate keeps the calls in order. One box at most is being edited at a time, so the
 * tests also look at what happens to the first when a second opens.
 */
#include "EditBox.h"

#include "EditBoxDelegate.h"
#include "HostFixture.h"
#include "Label.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// Records the delegate's calls as "begin", "changed:<text>", "return", "end".
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.emplace_back("begin"); }
    // The text is added to the line, so a bare "end:" means that editing ended with an empty box.
    void editBoxEditingDidEnd(EditBox* box) override { calls.push_back("end:" + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { calls.emplace_back("return"); }
    std::vector<std::string> calls;
};

// A 400 × 60 box centred at (640, 360) of the 1280 × 720 window.
class EditBoxTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_box = EditBox::create({400.f, 60.f}, "popupmessage.png");
        ASSERT_NE(m_box, nullptr);
        m_box->setPosition(640.f, 360.f);
        m_box->setDelegate(&m_delegate);
        m_box->setPlaceHolder("Your e-mail");
        m_scene->addChild(m_box);
    }
    void TearDown() override {
        // The delegate is a member of the test, so the box is detached from it first. m_box must
        // point to a live box here, whatever the test did.
        m_box->setDelegate(nullptr);
        HostFixture::TearDown();
    }
    Scene* m_scene = nullptr;
    EditBox* m_box = nullptr;
    RecordingDelegate m_delegate;
};

TEST_F(EditBoxTest, ATapStartsEditingAndTheHostsKeyboardTypesIntoIt) {
    host().typeText("lost");   // no box is editing: dropped
    step();
    EXPECT_TRUE(m_box->getPlaceholderLabel()->isVisible());
    tap(640.f, 360.f);
    ASSERT_TRUE(m_box->isEditing());
    host().typeText("ab");
    host().typeText("\xC3\xA9");   // é, two bytes
    // One press takes away both bytes of the é, so the text goes back to "ab".
    host().pressDeleteBackward();
    host().typeText("c");
    host().pressReturn();
    step();
    // A typeText() call gives one change call however many characters it holds: "ab" is logged
    // once.
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"begin", "changed:ab", "changed:ab\xC3\xA9", "changed:ab",
                                                          "changed:abc", "return", "end:abc"}));
    EXPECT_FALSE(m_box->isEditing());
    EXPECT_EQ(m_box->getTextLabel()->getString(), "abc");
    EXPECT_TRUE(m_box->getTextLabel()->isVisible());
    EXPECT_FALSE(m_box->getPlaceholderLabel()->isVisible());
}

TEST_F(EditBoxTest, TapsOutsideDisabledOrHiddenBoxesDoNotStartEditing) {
    // The box covers x 440 to 840 and y 330 to 390, so this point misses it.
    tap(100.f, 100.f);
    m_box->setEnabled(false);
    tap(640.f, 360.f);
    m_box->setEnabled(true);
    m_box->setVisible(false);
    tap(640.f, 360.f);
    EXPECT_TRUE(m_delegate.calls.empty());
    m_box->setVisible(true);
    m_box->openKeyboard();
    m_box->openKeyboard();   // already editing: no second begin
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"begin"}));
}

TEST_F(EditBoxTest, EditingEndsWhenDismissedDisabledHiddenOrRemoved) {
    // The removal has to come last, since it takes the box out of the scene that the other ways
    // need it in.
    for (int way = 0; way < 4; ++way) {
        m_delegate.calls.clear();
        m_box->openKeyboard();
        switch (way) {
        // Dismissal goes through the host and takes a step; the other ways are expected to end
        // editing within the call.
        case 0: host().dismissKeyboard(); step(); break;
        case 1: m_box->setEnabled(false); m_box->setEnabled(true); break;
        case 2: m_box->setVisible(false); m_box->setVisible(true); break;
        // The extra reference keeps the box alive for the checks below; it is given back after the
        // loop.
        case 3: m_box->retain(); m_box->removeFromParent(); break;
        }
        EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"begin", "end:"})) << "way " << way;
        EXPECT_EQ(EditBox::getEditing(), nullptr);
    }
    m_box->release();
    m_box = EditBox::create({10.f, 10.f}, "popupmessage.png");   // for TearDown
}

TEST_F(EditBoxTest, TextIsCutToTheMaximumLengthInCharacters) {
    m_box->setMaxLength(3);
    m_box->openKeyboard();
    // The limit counts characters, not bytes: "aéé" is three characters in five bytes, and "xyz"
    // is dropped.
    host().typeText("a\xC3\xA9\xC3\xA9xyz");
    step();
    EXPECT_EQ(m_box->getText(), "a\xC3\xA9\xC3\xA9");
    // The limit holds for text set by code as well as for typed text.
    m_box->setText("0123456");
    EXPECT_EQ(m_box->getText(), "012");
}

TEST_F(EditBoxTest, OpeningASecondBoxEndsTheFirst) {
    EditBox* other = EditBox::create({100.f, 40.f}, "popupmessage.png");
    RecordingDelegate otherDelegate;
    other->setDelegate(&otherDelegate);
    m_scene->addChild(other);
    m_box->openKeyboard();
    other->openKeyboard();
    // Typed text must go to the box opened last, so only its delegate hears of the "x".
    host().typeText("x");
    step();
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"begin", "end:"}));
    EXPECT_EQ(otherDelegate.calls, (std::vector<std::string>{"begin", "changed:x"}));
    // otherDelegate is a local and goes at the end of this test, while the box is still in the
    // scene.
    other->setDelegate(nullptr);
}

} // namespace
