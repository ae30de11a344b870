/*
 * Drives the in-place editor and the popup panel with scripted display input, and the diagnostics
 * window by calling its scroller's callback directly. Because opening the editor blocks until the
 * entry ends, the tests queue keys and clicks first or act from an idle callback while the modal
 * loop runs. The editor tests share one owner window with gadget 3 and check afterwards what is
 * left: text, cancel mark, panel pointers and the number of registered requesters.
 */
#include "gui/small_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/geometry.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using nPlatform::kButtonLeft;

// Ends a popup's modal run that scripted input failed to end, so a fault shows as a failure and not a hang.
int32_t gPanelIdleCalls = 0;
// The counter is shared by the fixture and the test body. A forced end leaves it above 20000,
// which lets a test tell it from a normal end. The null test covers idle calls made while the
// panel has no popup.
void PanelWatchdog(void* object) {
    auto* panel = static_cast<cAIPopupPanel*>(object);
    if (++gPanelIdleCalls > 20000 && panel->mRequester != nullptr)
        cAIRequester::EndModal(panel->mRequester);
}

class InlineEditorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gPanelIdleCalls = 0;
        owner = Window(100, 100, 300, 200, 0xff808080);
        cIntRect rect;
        rect.Set(20, 30, 120, 20);
        // The width of 120 matters to the width test below, which expects 120 + 12 = 132.
        ASSERT_EQ(owner->AddButton(3, rect, cWString(u"Layer 1"), 0), 0);
        AddIdleCallback(cCallbackFunctor{PanelWatchdog, &editor, nullptr}, true);
    }
    void TearDown() override {
        // Takes an equal functor out again while the editor it points to still exists.
        RemoveIdleCallback(cCallbackFunctor{PanelWatchdog, &editor, nullptr});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    void Key(uint32_t keySym, const std::string& text) {
        mDisplay->PushKey(keySym, true, text);
        mDisplay->PushKey(keySym, false);
    }

    cAIRequester* owner = nullptr;
    cAIInlineEditor editor;
};

TEST_F(InlineEditorTest, EnterOrAClickElsewhereKeepsTheEditAndEscapeCancelsIt) {
    enum class eEnd { kEnter, kEscape, kClickOutside };
    struct cCase {
        const char* name;
        eEnd end;
        bool cancelled;
        const char16_t* text;
    };
    // The field starts with its whole text selected, so the typed character replaces it; Escape gives the field
    // back its text from before the entry.
    const cCase cases[] = {
        {"Enter", eEnd::kEnter, false, u"x"},
        {"Escape", eEnd::kEscape, true, u"Layer 1"},
        {"a click elsewhere", eEnd::kClickOutside, false, u"x"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gPanelIdleCalls = 0;
        editor.Init(cWString(u"Layer 1"));
        // Queued before Open, since Open does not return until something ends the entry.
        Key('x', "x");
        switch (c.end) {
        case eEnd::kEnter:
            Key(nPlatform::kKeyReturn, "\r");
            break;
        case eEnd::kEscape:
            Key(nPlatform::kKeyEscape, "\x1b");
            break;
        case eEnd::kClickOutside:
            // The point lies near the lower right corner of the owner window, well away from
            // gadget 3 and the popup over it.
            mDisplay->PushMotion(380, 280);
            mDisplay->PushButton(kButtonLeft, true, 380, 280);
            mDisplay->PushButton(kButtonLeft, false, 380, 280);
            break;
        }
        editor.Open(owner, 3, 10);
        // Fails when the watchdog had to end the run instead of the scripted input.
        EXPECT_LE(gPanelIdleCalls, 20000);
        EXPECT_EQ(editor.WasCancelled(), c.cancelled);
        // In every case the text is the field's last text.
        EXPECT_EQ(editor.mText, cWString(c.text));
        EXPECT_EQ(editor.mRequester, nullptr);
        EXPECT_EQ(editor.mContent, nullptr);
        // The owner is the one requester left, so the popup and its content are both gone.
        EXPECT_EQ(GetRequesterRegistry().Count(), 1);
    }
}

TEST_F(InlineEditorTest, ThePopupTakesTheGadgetWidthPlusTwelveUnlessAWidthIsGiven) {
    struct cCase {
        int32_t width;
        int32_t expected;
    };
    // A width of 0 counts as not given, just like -1, while 200 is taken without the extra 12.
    const cCase cases[] = {{-1, 132}, {0, 132}, {200, 200}};
    for (const cCase& c : cases) {
        editor.Init(cWString(u"name"));
        editor.mWidth = c.width;
        int32_t measured = -1;
        // The popup is deleted before Open returns: measure the content from inside the run.
        struct cProbe {
            cAIInlineEditor* editor;
            int32_t* width;
        } probe{&editor, &measured};
        // Acts once, on the first idle call that finds the content: it stores the width and closes
        // the panel, which ends the modal run. The negative start value of measured marks that
        // nothing has been read yet.
        const cCallbackFunctor measure{[](void* object) {
                                           auto* p = static_cast<cProbe*>(object);
                                           if (p->editor->mContent != nullptr && *p->width < 0) {
                                               *p->width = p->editor->mContent->mInnerWidth;
                                               p->editor->Close();
                                           }
                                       },
                                       &probe, nullptr};
        AddIdleCallback(measure, false);
        editor.Open(owner, 3, 10);
        // Must go before the end of this pass, because the functor points to the local probe.
        RemoveIdleCallback(measure);
        EXPECT_EQ(measured, c.expected) << c.width;
        EXPECT_FALSE(editor.WasCancelled());
        EXPECT_EQ(editor.mText, cWString(u"name"));
    }
}

TEST_F(InlineEditorTest, AMissingGadgetLeavesTheEditorUntouched) {
    editor.Init(cWString(u"name"));
    // The owner has no gadget 99, so Open has to return by itself without leaving a popup
    // registered.
    editor.Open(owner, 99, 10);
    EXPECT_FALSE(editor.WasCancelled());
    EXPECT_EQ(editor.mText, cWString(u"name"));
    EXPECT_EQ(GetRequesterRegistry().Count(), 1);
}

TEST_F(InlineEditorTest, APopupPanelWithoutUserDataIgnoresEvents) {
    cAIPopupPanel panel;
    ASSERT_EQ(panel.Create(50, 20, Accept, nullptr), &panel);
    cAIRequester* popup = panel.mRequester;
    ASSERT_NE(panel.mContent, nullptr);
    // Without user data the popup cannot find its panel. The Escape event is still answered with
    // 1, but the popup stays open until the same event is sent with the panel set again.
    cAIRequester::SetUserData(popup, nullptr);
    cAITypedText escape;
    escape.text = cWString(u"\x1b");
    EXPECT_EQ(popup->SendEvent(230, &escape), 1);
    EXPECT_TRUE(IsRequesterValid(popup));
    cAIRequester::SetUserData(popup, &panel);
    EXPECT_EQ(popup->SendEvent(230, &escape), 1);
    EXPECT_FALSE(IsRequesterValid(popup));
    EXPECT_TRUE(panel.mCancelled);
    EXPECT_EQ(panel.mRequester, nullptr);
}

class AITestWindowTest : public cRequesterScreenTest {};

// Dragging the AITest window's scroller 2 moves the test target up by the scroller's vertical value, read from the
// scroller's own record.
TEST_F(AITestWindowTest, ItsScrollerMovesTheTargetByTheVerticalValue) {
    cAIRequester* window = OpenAITestWindow();
    ASSERT_NE(window, nullptr);
    cAIRequester* target = Window(200, 150, 60, 300, 0xff808080);
    SetAITestTarget(target);
    ASSERT_EQ(window->AddScrollerPx(2, 300, 10, 15, 200, cAIScroller::kVertical, 0, 0, 0, 1000, 100, 0), 1);
    cAIButton* scroller = cAIRequester::FindGadget(window, 2);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(scroller->mScroller, nullptr);
    ASSERT_NE(scroller->mScroller->onChange, nullptr);
    // The second value is smaller on purpose: after 250 the target must stand at -40 and not at
    // -290, so the position is set from the value and not added up.
    for (const int32_t value : {250, 40}) {
        SCOPED_TRACE(value);
        SetScrollPosition(window, scroller, 0, value);
        // What a drag of the knob does after each step.
        scroller->mScroller->onChange(window, scroller, scroller->mScroller->userData);
        EXPECT_EQ(target->mX, 0);
        EXPECT_EQ(target->mY, -value);
    }
    // The target is kept outside the fixture, so it is cleared before the window it points to goes
    // away.
    SetAITestTarget(nullptr);
}

} // namespace
