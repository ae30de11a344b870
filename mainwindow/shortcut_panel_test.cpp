/*
 * Drives the shortcut panel through its modal loop and checks what it does to the key table.
 * OpenShortcutPanel does not return until the window closes, so a test stores its actions as steps
 * in gShortcutScript first, and an idle callback runs them while the loop spins. A step either
 * calls the panel's callbacks directly, with immediate effect, or queues input on the headless
 * display, which the loop handles after the step returns. Changes go to the panel's working copy,
 * and the tests compare it with the bindings in effect and with the notices a listener window
 * collects.
 */
#include "mainwindow/shortcut_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"
#include "mainwindow/keyboard_files.h"
#include "platform/display_headless.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// Steps run one per idle pass of the panel's modal loop; a panel left open long after the last step is closed, so
// that a broken run fails instead of hanging.
// A step runs once the one before has had its effect: its condition holds (no condition: at once).
struct cPanelStep {
    // Called again on successive idle passes until it returns true, so it should only look at
    // state and change nothing.
    std::function<bool()> ready;
    // Runs inside OpenShortcutPanel, so locals of the test captured by reference are still alive.
    // A failed ASSERT in it leaves just this function, not the test.
    std::function<void()> run;
};
struct cPanelScript {
    std::vector<cPanelStep> steps;
    size_t next = 0;
    // Counts the passes on which no step could run, over the whole script; it is not reset between
    // steps.
    int32_t idle = 0;
    void Run() {
        cAIRequester* window = GetShortcutPanelState().window;
        // The callback is registered before the panel opens, so passes without a window must
        // neither use up a step nor count as idle.
        if (window == nullptr)
            return;
        if (next < steps.size() && (!steps[next].ready || steps[next].ready())) {
            // The index moves on before the step runs, so a step is not repeated even when it
            // returns early. Once the last one has started, next equals steps.size(), which the
            // tests check after the panel closes.
            steps[next++].run();
        } else if (++idle > 5000) {
            // Deleting the window ends the modal loop. If a step was still waiting, next stays
            // below steps.size() and the test's check on it fails.
            cAIRequester::Delete(window);
        }
    }
};
cPanelScript gShortcutScript;
cWString gShortcutAnswer;

// Plain function for the idle callback, which is why the script is a global. SetUp and TearDown
// must name it with the same functor so that the removal matches the registration.
void RunShortcutScript(void*) {
    gShortcutScript.Run();
}

// Every binding notice the windows received, as "key=list".
std::vector<std::string> gShortcutNotices;

// Event callback of the listener window made in SetUp. It copies the key name and list into a
// string of its own, so nothing recorded depends on the notice after the call.
int64_t RecordShortcutNotice(cAIRequester*, uint32_t code, void* data) {
    if (code == kKeyBindingChangedEvent && data != nullptr) {
        const auto* notice = static_cast<const cKeyBindingNotice*>(data);
        gShortcutNotices.push_back(std::string(notice->keyName) + "=" + notice->actionList);
    }
    return 0;
}

// Row of an action in the table in use, or -1 when the name is not there. Adding kShortcutItemBase
// gives the id of its gadget: row 0 has id 100001.
int32_t ActionIndex(const char* name) {
    for (int32_t i = 0; i < GetActionCount(); ++i)
        if (GetActionNameAt(i) == MultiByteToWString(name, 0))
            return i;
    return -1;
}

// Reads the panel's copy, so it may be called only while the panel runs; keys is null afterwards.
// A null list is reported as "<unbound>", which keeps it apart from an empty list.
std::string WorkingBinding(int32_t row) {
    const cShortcutPanelState& state = GetShortcutPanelState();
    const char* list = state.keys[row].actionList;
    return list != nullptr ? list : "<unbound>";
}

// Counterpart of WorkingBinding for the bindings in effect; works with the panel open or closed.
// The name must belong to a row of the key table, as the result is used directly.
std::string Binding(const char* key) {
    const char* list = FindKeyBinding(key)->actionList;
    return list != nullptr ? list : "<unbound>";
}

// Event for a gadget, handed straight to a panel callback together with code 201. This bypasses
// the pointer position and the input queue, so the callback's effect can be checked on the next
// line.
cAIPointerEvent ReleaseOn(int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    return event;
}

// Label of a list gadget, or "(none)" when the gadget does not exist. Lists make no gadgets for
// rows that are scrolled out, filtered away or in a collapsed group, so "(none)" is how the tests
// recognise a hidden row.
std::u16string LabelOf(cAIRequester* area, int32_t id) {
    const cAIButton* gadget = area != nullptr ? cAIRequester::FindGadget(area, id) : nullptr;
    return gadget != nullptr ? std::u16string(gadget->mLabel.View()) : u"(none)";
}

// Indexes into KeyTable, written as numbers; the first test asserts the names at both rows, so a
// reordered table fails there first.
constexpr int32_t kRowH = 7;       // "H" in the key table
constexpr int32_t kRowEnter = 207; // "Enter"

// Gives each test freshly built action and key tables, an empty script and notice list, and a
// listener window. The tables are global, so a test that changes bindings would otherwise affect
// the next one.
class ShortcutPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        RebuildActionTable();
        ApplyDefaultKeyBindings();
        // The old steps hold references to locals of a test that has ended, so they must be gone
        // before another panel opens.
        gShortcutScript = cPanelScript{};
        mDisplay->UseManualClock(100000);
        gShortcutNotices.clear();
        AddIdleCallback(cCallbackFunctor{RunShortcutScript, nullptr, nullptr}, true);
        mListener = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"Listener"), RecordShortcutNotice, 0, 0);
        ASSERT_NE(mListener, nullptr);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunShortcutScript, nullptr, nullptr});
        FreeKeyBindings();
        FreeActionTable();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Queues a press carrying the text and a release without text. Nothing has happened when this
    // returns: a step that needs the result must come later and wait for it through its ready
    // condition.
    void Press(uint32_t keySym, const std::string& text, uint32_t modifiers = 0) {
        mDisplay->PushKey(keySym, true, text, modifiers);
        mDisplay->PushKey(keySym, false, {}, modifiers);
    }

    cAIRequester* mListener = nullptr;
    cTempFolder mFolder;
};

TEST_F(ShortcutPanelTest, AKeyTypedIntoThePanelIsBoundToTheChosenActionOnConfirming) {
    ASSERT_STREQ(KeyTable[kRowH].keyName, "H");
    ASSERT_STREQ(KeyTable[kRowEnter].keyName, "Enter");
    const int32_t undo = ActionIndex("Undo");
    std::vector<std::string> seen;
    gShortcutScript.steps = {
        {nullptr,
         [&] {
             const cShortcutPanelState& state = GetShortcutPanelState();
             EXPECT_EQ(state.keyCount, kKeyTableCount);
             EXPECT_EQ(state.selectedKey, -1);
             EXPECT_TRUE(state.assignDisabled);
             // Both lists show their rows: the key "A" with the label of its binding, the first group collapsed.
             EXPECT_EQ(LabelOf(state.keyArea, 1), u"A");
             EXPECT_EQ(LabelOf(state.keyArea, kShortcutItemBase), std::u16string(FindActionLabel("ZoomShake").View()));
             EXPECT_NE(LabelOf(state.actionArea, kShortcutGroupNameBase + 1), u"(none)");
             EXPECT_EQ(LabelOf(state.actionArea, kShortcutItemBase + 0), u"(none)");
             // The selection changes only when the loop takes this key from the queue, hence the
             // next step's wait for selectedKey to leave -1.
             Press('h', "h");
         }},
        {[] { return GetShortcutPanelState().selectedKey >= 0; },
         [&] {
             const cShortcutPanelState& state = GetShortcutPanelState();
             EXPECT_EQ(state.selectedKey, kRowH) << "the typed key selects its row";
             EXPECT_TRUE(state.removeDisabled) << "H has no binding to remove";
             cAIPointerEvent pick = ReleaseOn(kShortcutItemBase + undo);
             OnActionListEvent(state.actionArea, 201, &pick);
             EXPECT_EQ(state.selectedAction, undo);
             EXPECT_FALSE(state.assignDisabled);
             cAIPointerEvent assign = ReleaseOn(kShortcutAssign);
             OnShortcutPanelEvent(state.window, 201, &assign);
             EXPECT_EQ(WorkingBinding(kRowH), "Undo");
             EXPECT_EQ(Binding("h"), "<unbound>") << "nothing changes before the panel is confirmed";
             EXPECT_EQ(LabelOf(state.keyArea, kShortcutItemBase + kRowH),
                       std::u16string(FindActionLabel("Undo").View()));
             // Copied while the panel is still open and checked after it closes: a notice sent by
             // the assignment itself, before confirming, would show up in this copy.
             seen = gShortcutNotices;
             // Enter selects its row, then closes and applies.
             Press(0xFF0D, "\r");
             Press(0xFF0D, "\r");
         }},
    };
    OpenShortcutPanel();
    EXPECT_EQ(gShortcutScript.next, gShortcutScript.steps.size());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GetShortcutPanelState().window, nullptr);
    EXPECT_EQ(GetShortcutPanelState().keys, nullptr);
    EXPECT_EQ(Binding("h"), "Undo");
    EXPECT_EQ(Binding("ctrl s"), "SaveProject") << "the other keys keep their bindings";
    // Confirming goes through the whole copy, yet one notice is expected: keys whose list stays
    // the same must not send any.
    EXPECT_EQ(gShortcutNotices, (std::vector<std::string>{"H=Undo"}));
}

TEST_F(ShortcutPanelTest, EscapeTwiceDropsEveryChangeAndTheMenuResetsOrClearsTheCopy) {
    gShortcutScript.steps = {
        {nullptr,
         [&] {
             const cShortcutPanelState& state = GetShortcutPanelState();
             // A repeated click on an action seeks the keys bound to it, one after the other.
             cAIPointerEvent twice = ReleaseOn(kShortcutItemBase + ActionIndex("Undo"));
             twice.doubleClick = true;
             OnActionListEvent(state.actionArea, 201, &twice);
             EXPECT_STREQ(state.keys[state.selectedKey].keyName, "U");
             OnActionListEvent(state.actionArea, 201, &twice);
             EXPECT_STREQ(state.keys[state.selectedKey].keyName, "Ctrl Z");
             OnActionListEvent(state.actionArea, 201, &twice);
             EXPECT_STREQ(state.keys[state.selectedKey].keyName, "U");
             // The file menu saves and loads the working copy and exports the bindings in effect.
             SetKeyboardFileQuestion([](bool, const cWString&, const char16_t*, cWString& path) {
                 path = gShortcutAnswer;
                 return true;
             });
             SetKeyRowList(state.keys[kRowH], "Paste");
             gShortcutAnswer = MultiByteToWString((mFolder.Path() + "/panel").c_str(), 1);
             RunShortcutMenuItem(kShortcutMenuSave);
             // Unbinds H between saving and loading, so "Paste" can come back only from the file.
             // Saving was given "panel" and loading "panel.cfg", so this also checks that saving
             // adds the extension.
             SetKeyRowList(state.keys[kRowH], nullptr);
             gShortcutAnswer = MultiByteToWString((mFolder.Path() + "/panel.cfg").c_str(), 1);
             RunShortcutMenuItem(kShortcutMenuLoad);
             EXPECT_EQ(WorkingBinding(kRowH), "Paste");
             gShortcutAnswer = MultiByteToWString((mFolder.Path() + "/list").c_str(), 1);
             RunShortcutMenuItem(kShortcutMenuExport);
             const std::string list = ReadTestFile(mFolder.Path() + "/list.txt");
             // The copy has "Paste" on H at this point, while the bindings in effect have nothing;
             // "none" shows which of the two was exported.
             EXPECT_NE(list.find("\"H\" = none\r\n"), std::string::npos) << "the unconfirmed binding is not exported";
             SetKeyboardFileQuestion(nullptr);
             RunShortcutMenuItem(kShortcutMenuClear);
             EXPECT_EQ(WorkingBinding(kRowH), "<unbound>");
             EXPECT_EQ(WorkingBinding(0), "<unbound>");
             RunShortcutMenuItem(kShortcutMenuDefaults);
             EXPECT_EQ(WorkingBinding(0), "ZoomShake");
             // Ctrl held appends the action to the key's list.
             EXPECT_EQ(SelectKeyFromEvent(cWString(u"a"), kKeyCodeCharacter, 0), 0);
             EXPECT_EQ(state.selectedKey, 0);
             cAIPointerEvent pick = ReleaseOn(kShortcutItemBase + ActionIndex("Copy"));
             OnActionListEvent(state.actionArea, 201, &pick);
             // AssignShortcut takes Ctrl from the shared input state, not from an argument.
             // "ZoomShake" thus becomes "ZoomShake, Copy"; the modifier is cleared right after so
             // that later calls do not see Ctrl as held.
             GetInputState().lastModifiers = kKeyModifierCtrl;
             AssignShortcut();
             GetInputState().lastModifiers = 0;
             EXPECT_EQ(WorkingBinding(0), "ZoomShake, Copy");
             cAIPointerEvent remove = ReleaseOn(kShortcutRemove);
             OnShortcutPanelEvent(state.window, 201, &remove);
             EXPECT_EQ(WorkingBinding(0), "<unbound>");
             // A right click's reset, run directly: the default comes back.
             ResetShortcutToDefault(0);
             EXPECT_EQ(WorkingBinding(0), "ZoomShake");
             // Leaves the copy without bindings just before cancelling. If cancelling applied it
             // after all, A and Ctrl S would lose their lists and the checks after
             // OpenShortcutPanel would fail.
             RunShortcutMenuItem(kShortcutMenuClear);
             Press(0xFF1B, "\x1b");
             Press(0xFF1B, "\x1b");
         }},
    };
    OpenShortcutPanel();
    EXPECT_EQ(gShortcutScript.next, gShortcutScript.steps.size());
    EXPECT_TRUE(GetShortcutPanelState().cancelled);
    EXPECT_EQ(Binding("a"), "ZoomShake");
    EXPECT_EQ(Binding("ctrl s"), "SaveProject");
    EXPECT_TRUE(gShortcutNotices.empty());
}

TEST_F(ShortcutPanelTest, AClickSelectsAKeyTheWheelScrollsAndTheFilterPicksTheActions) {
    gShortcutScript.steps = {
        {nullptr,
         [&] {
             const cShortcutPanelState& state = GetShortcutPanelState();
             // The wheel's key names select nothing.
             EXPECT_EQ(SelectKeyFromEvent(cWString(), 3329, 0), 0);
             EXPECT_EQ(SelectKeyFromEvent(cWString(), 3330, 0), 0);
             EXPECT_EQ(state.selectedKey, -1);
             cAIPointerEvent wheel;
             wheel.value = 1000; // the offset is kept from the last opening: back to the top first
             EXPECT_EQ(OnShortcutPanelEvent(state.window, 260, &wheel), 42);
             EXPECT_EQ(state.keyOffset, 0);
             EXPECT_EQ(LabelOf(state.keyArea, 1), u"A");
             // A click on a key's binding selects its row.
             int32_t width = 0;
             int32_t height = 0;
             int32_t x = 0;
             int32_t y = 0;
             // Unlike ReleaseOn, this click takes the real path: the middle of the gadget of row 2
             // is turned into screen coordinates and queued as pointer input. If an ASSERT fails
             // here no click is queued, the next step never becomes ready, and the idle limit
             // closes the panel.
             ASSERT_EQ(cAIRequester::GetGadgetSize(state.keyArea, kShortcutItemBase + 2, &width, &height), 1);
             ASSERT_EQ(state.keyArea->GadgetToScreen(kShortcutItemBase + 2, width / 2, height / 2, &x, &y), 1);
             mDisplay->PushMotion(x, y);
             mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
             mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
         }},
        {[] { return GetShortcutPanelState().selectedKey >= 0; },
         [&] {
             const cShortcutPanelState& state = GetShortcutPanelState();
             EXPECT_EQ(state.selectedKey, 2);
             EXPECT_FALSE(state.removeDisabled) << "C is bound";
             cAIPointerEvent wheel;
             // Negative values scroll down, 12 interface units per wheel step: from offset 0, -3
             // gives 36. The large positive value in the first step was cut off at 0.
             wheel.value = -3;
             EXPECT_EQ(OnShortcutPanelEvent(state.window, 260, &wheel), 42);
             EXPECT_EQ(state.keyOffset, 36);
             EXPECT_EQ(LabelOf(state.keyArea, 1), u"(none)") << "the first rows scrolled out";
             // Group 1 expands on a click of its name.
             cAIPointerEvent header = ReleaseOn(kShortcutGroupNameBase + 1);
             OnActionListEvent(state.actionArea, 201, &header);
             EXPECT_EQ(GetActionTable()[0].expanded, 1);
             EXPECT_EQ(LabelOf(state.actionArea, kShortcutItemBase + 0) != u"(none)", true);
             // A filter shows the matching items in the match colour and hides the others.
             const int32_t undo = ActionIndex("Undo");
             const cWString label = FindActionLabel("Undo");
             cWString group;
             cWString item;
             // The label holds group and item together; the filter gets only the item part, as a
             // user would type it.
             SplitActionLabel(label, group, item);
             cStringChangeRecord typed;
             typed.gadget = kShortcutFilter;
             typed.text = item;
             OnShortcutPanelEvent(state.window, 106, &typed);
             EXPECT_EQ(state.filter, item);
             int32_t shown = 0;
             for (int32_t i = 0; i < GetActionCount(); ++i)
                 shown += LabelOf(state.actionArea, kShortcutItemBase + i) != u"(none)" ? 1 : 0;
             // Other labels may contain the same text, so the number is given as a range: at least
             // Undo itself, but far from the whole table.
             EXPECT_GE(shown, 1);
             EXPECT_LT(shown, 20);
             const cAIButton* line = cAIRequester::FindGadget(state.actionArea, kShortcutItemBase + undo);
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(line->mTextColor, 0xFF0080FFu);
             Press(0xFF1B, "\x1b");
             Press(0xFF1B, "\x1b");
         }},
    };
    OpenShortcutPanel();
    EXPECT_EQ(gShortcutScript.next, gShortcutScript.steps.size());
}

TEST_F(ShortcutPanelTest, ClosingThePanelWithEscapeShowsTheWindowsUnderItAgainAndLeavesNoListBehind) {
    ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1280, 1024));
    ASSERT_EQ(DisplayResized(mRecord), 1);
    // A bar along the top and a window of one colour where the panel will stand, on the screen before it opens.
    constexpr uint32_t kUnder = 0xff336699;
    constexpr uint32_t kBar = 0xff665533;
    cAIRequester* bar = Window(0, 17, 1280, 30, kBar);
    // Placed where the panel will cover its top left corner; the step below checks the pixel 5
    // units in from that corner to prove it. Without the overlap, the comparison after closing
    // would say nothing about repainting.
    cAIRequester* under = Window(200, 175, 185, 110, kUnder);
    // Each has a gadget, as the program's windows have: a window's repaint copies it whole to the screen.
    for (cAIRequester* window : {bar, under}) {
        window->mOwnBackground = true;
        window->AddTextAligned(1, cIntRect{false, 4, 4, 60, 17}, cWString(u"Under"), 0x1);
    }
    // Both windows must be on the screen before the first snapshot, or their later repaint would
    // count as a difference.
    RedrawAllRequesters(true);
    const int32_t width = mRecord->width;
    const int32_t height = mRecord->height;
    // Copies the frame row by row, so pixel (x, y) is at index y * width + x.
    auto screen = [&] {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels.push_back(Screen(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = screen();
    // Counted with the listener and both windows present. The panel's window and its two list
    // areas must all be gone for the count to match again.
    const int32_t requesters = GetRequesterRegistry().Count();
    cIntRect panel{};
    gShortcutScript.steps = {
        {nullptr,
         [&] {
             cAIRequester* window = GetShortcutPanelState().window;
             // Copied by value because the window no longer exists when the failure message below
             // uses its position.
             panel = cIntRect{false, window->mX, window->mY, window->mWidth, window->mHeight};
             EXPECT_NE(Screen(under->mX + 5, under->mY + 5), Rgb(kUnder)) << "the panel covers the window";
             Press(0xFF1B, "\x1b");
             Press(0xFF1B, "\x1b");
         }},
    };
    OpenShortcutPanel();
    ASSERT_EQ(gShortcutScript.next, gShortcutScript.steps.size());
    EXPECT_EQ(GetShortcutPanelState().window, nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), requesters) << "the panel's lists went with it";
    ASSERT_GT(panel.width, 0);
    const std::vector<uint32_t> after = screen();
    int32_t differing = 0;
    int32_t firstX = -1;
    int32_t firstY = -1;
    for (int32_t i = 0; i < width * height; ++i) {
        // The count goes up only for pixels that differ, and its value before the increment is 0
        // just once, so the position kept is that of the first difference. With a width of 1280,
        // index 1285 is pixel (5, 1).
        if (before[i] != after[i] && differing++ == 0) {
            firstX = i % width;
            firstY = i / width;
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ") of the panel at (" << panel.x << ", "
                            << panel.y << ") " << panel.width << " x " << panel.height;
}

} // namespace
