// The action, angle, boolean and vector-grid editors, each made by the editor factory for a real parameter of a
// test filter and built in a requester of the headless screen: user input changes the parameter and tells the
// filter, a change of the parameter shows in the editor, the key button stores a key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_array_vector.h"
#include "effects/params/parameter_bool.h"
#include "effects/stack_panel/editor_action.h"
#include "effects/stack_panel/editor_angle.h"
#include "effects/stack_panel/editor_bool.h"
#include "effects/stack_panel/editor_vector_grid.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/parameter_editor.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;
using nParameterTest::cTestFilter;

// The group the editors live in: a filter row without header that counts what reaches it.
class cEditorGroup : public cGroupGUI {
public:
    cEditorGroup() : cGroupGUI(nullptr) { SetOpen(true, false); }
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    int32_t HandleHeaderEvent(cAIRequester*, uint32_t, void*) override { return 0; }
    // The editors sit at the columns, as in a filter row.
    bool IndentsChildren() const override { return false; }
    void ParameterChanged() override { ++changed; }
    void Modified() override { ++modified; }
    int32_t changed = 0;
    int32_t modified = 0;
};

cEditorGroup* gEditorGroup = nullptr;

// The panel window hands every event to the group, as the panel does.
int64_t EditorPanelEvents(cAIRequester* window, uint32_t code, void* data) {
    return gEditorGroup != nullptr ? gEditorGroup->HandleEvent(window, code, data) : 0;
}

// Steps run while a dialog's modal loop waits: each gets the open dialog once.
std::vector<std::function<void(cAIRequester*)>> gGridDialogSteps;
size_t gNextGridDialogStep = 0;
int32_t gGridDialogIdle = 0;
void RunGridDialogSteps(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (gNextGridDialogStep < gGridDialogSteps.size()) {
        gGridDialogSteps[gNextGridDialogStep++](dialog);
        return;
    }
    if (++gGridDialogIdle > 20000)
        cAIRequester::Delete(dialog);
}

class ParameterEditorsTest : public cRequesterScreenTest {
protected:
    static constexpr int32_t kFirstId = 500;
    static constexpr int32_t kTop = 10;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        mWindow = Window(20, 20, 600, 300, 0xff505050);
        mWindow->mEventCallback = EditorPanelEvents;
        gEditorGroup = &mGroup;
        gGridDialogSteps.clear();
        gNextGridDialogStep = 0;
        gGridDialogIdle = 0;
        AddIdleCallback(cCallbackFunctor{RunGridDialogSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunGridDialogSteps, nullptr, nullptr});
        if (mBuilt)
            Remove();
        mGroup.DeleteParameterGUIs();
        gEditorGroup = nullptr;
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The panel's columns for a window 600 wide.
    void Columns(nHierarchicalGUI::cGUIContext& context) const {
        std::vector<int32_t> columns{4, 24, 48, 136, 292, 520, 524};
        context.SetColumns(columns);
    }
    // Makes the editor through the factory, adds it to the group and builds the group; the height it took.
    template <class tEditor> tEditor* Build(cParameter* parameter) {
        nHierarchicalGUI::cGUILine* made = MakeParameterGUI(&mGroup, parameter);
        auto* editor = dynamic_cast<tEditor*>(made);
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr) {
            delete made;
            return nullptr;
        }
        mGroup.AddLine(editor, false);
        nHierarchicalGUI::cGUIContext context(mWindow, kFirstId, 0);
        Columns(context);
        context.AddY(kTop);
        mGroup.CreateGadgets(context);
        mHeight = context.Y() - kTop;
        mIdsTaken = context.GadgetId() - kFirstId;
        mBuilt = true;
        return editor;
    }
    void Remove() {
        nHierarchicalGUI::cGUIContext context(mWindow, kFirstId, 0);
        Columns(context);
        mGroup.RemoveGadgets(context);
        mBuilt = false;
    }

    void Send(uint32_t code, int32_t gadget, double x = 0, double y = 0, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.y = y;
        event.value = value;
        mWindow->SendEvent(code, &event);
    }
    std::string Text(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(mWindow, id)); }
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }
    std::string Help(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, id);
        return gadget != nullptr ? Narrow(gadget->mHelp) : "(none)";
    }
    bool Selected(int32_t id) const { return mWindow->IsGadgetSelected(id); }
    int32_t X(int32_t id) const {
        int32_t x = 0;
        int32_t y = 0;
        mWindow->GetGadgetPositionUnits(id, &x, &y);
        return x;
    }
    int32_t Y(int32_t id) const {
        int32_t x = 0;
        int32_t y = 0;
        mWindow->GetGadgetPositionUnits(id, &x, &y);
        return y;
    }

    cTestFilter mFilter;
    cEditorGroup mGroup;
    cAIRequester* mWindow = nullptr;
    bool mBuilt = false;
    int32_t mHeight = 0;
    int32_t mIdsTaken = 0;
};

// ---- actions ----

cParameterAction* AddEditedAction(cTestFilter& filter, int32_t style, std::initializer_list<const char16_t*> names,
                                  std::initializer_list<int32_t> values, int32_t initial = 0) {
    cValueArray<int32_t> v;
    cWStringList n;
    for (int32_t value : values)
        v.Append(value);
    for (const char16_t* name : names)
        n.Append(cWString(name));
    auto* action = new cParameterAction(&filter, cWString(u"tools"), initial, v, n, style, cWString(u"Tools"));
    filter.AddParameter(action);
    return action;
}

TEST_F(ParameterEditorsTest, ActionButtonsCommitTheEntryAndTellTheFilter) {
    cParameterAction* action = AddEditedAction(mFilter, kActionStyleButtons, {u"Clear", u"Fill", u"Mirror"}, {3, 5, 8});
    auto* editor = Build<cParameterActionButtonsGUI>(action);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(mHeight, 19);
    // The separator, three buttons, the label; no key buttons for an action.
    EXPECT_EQ(mIdsTaken, 5);
    EXPECT_EQ(editor->KeyId(), -1);
    // The buttons share the value area (136 .. 516) from its left edge, the remainder spread from both ends.
    EXPECT_EQ(X(editor->ButtonId(0)), 136);
    EXPECT_EQ(X(editor->ButtonId(2)), 136 + 127 + 126);
    EXPECT_EQ(Label(editor->ButtonId(1)), "Fill");
    EXPECT_EQ(Help(editor->ButtonId(1)), "Tools");

    ReleaseGadget(mWindow, editor->ButtonId(1));
    EXPECT_EQ(action->Value(), 5);
    ASSERT_EQ(mFilter.edited.size(), 1u);
    EXPECT_EQ(mFilter.edited[0], action);
}

TEST_F(ParameterEditorsTest, ExclusiveTogglesShowTheChoiceAndPressingItAgainClearsIt) {
    cParameterAction* action =
        AddEditedAction(mFilter, kActionStyleToggleButtons, {u"Left", u"Centre", u"Right"}, {1, 2, 3}, 2);
    auto* editor = Build<cParameterActionButtonsToggleExclusiveGUI>(action);
    ASSERT_NE(editor, nullptr);
    action->NotifyChanged(0);
    EXPECT_TRUE(Selected(editor->ButtonId(1)));
    struct cStep {
        int32_t pressed;
        int32_t value;
        int32_t selected; // -1: none
    };
    for (const cStep& step : {cStep{2, 3, 2}, cStep{2, -1, -1}, cStep{2, 3, 2}, cStep{0, 1, 0}}) {
        ReleaseGadget(mWindow, editor->ButtonId(step.pressed));
        EXPECT_EQ(action->Value(), step.value) << step.pressed;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Selected(editor->ButtonId(i)), i == step.selected) << i;
    }
    EXPECT_EQ(mFilter.edited.size(), 4u);
}

TEST_F(ParameterEditorsTest, ActionIconRowsAreCentredAndGapsLeaveRoom) {
    struct cCase {
        std::vector<const char16_t*> names;
        int32_t height;
        std::vector<int32_t> x; // per entry, 0 where the entry has no button
        std::vector<int32_t> y;
    };
    // The value area runs from 136 to 516 (380 wide).
    const cCase cases[] = {
        {{u"A", u"B", u"/", u"C"}, 54, {136 + 165, 136 + 190, 0, 136 + 177}, {12, 12, 0, 39}},
        {{u"A", u"-", u"B"}, 27, {136 + 162, 0, 136 + 218}, {12, 0, 12}},
        {{}, 27, {}, {}},
    };
    for (const cCase& c : cases) {
        cValueArray<int32_t> values;
        cWStringList names;
        for (size_t i = 0; i < c.names.size(); ++i) {
            values.Append(int32_t(i) + 1);
            names.Append(cWString(c.names[i]));
        }
        auto* action =
            new cParameterAction(&mFilter, cWString(u"tools"), 0, values, names, kActionStyleIcons, cWString(u"Tools"));
        mFilter.AddParameter(action);
        auto* editor = Build<cParameterActionIconsGUI>(action);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(mHeight, c.height);
        for (size_t i = 0; i < c.x.size(); ++i) {
            const int32_t id = editor->ButtonId(int32_t(i));
            EXPECT_EQ(id == -1, c.x[i] == 0) << i;
            if (id != -1) {
                EXPECT_EQ(Help(id), Narrow(cWString(c.names[i]))) << i;
                EXPECT_EQ(X(id), c.x[i]) << i;
                EXPECT_EQ(Y(id), c.y[i]) << i;
            }
        }
        if (!c.x.empty()) {
            ReleaseGadget(mWindow, editor->ButtonId(int32_t(c.x.size()) - 1));
            EXPECT_EQ(action->Value(), int32_t(c.x.size()));
        }
        Remove();
        mGroup.DeleteParameterGUIs();
    }
}

// Each icon button shows a copy of its entry's icon: the filter keeps its own, and a later change of it does not show.
TEST_F(ParameterEditorsTest, ActionIconButtonsShowCopiesOfTheFiltersIcons) {
    const uint32_t red = 0xffff0000;
    std::unique_ptr<cRGBABlock> icon(new cRGBABlock(4, 4));
    icon->Fill(&red);
    cPointerArray icons;
    icons.Append(icon.get());
    icons.Append(nullptr);
    cValueArray<int32_t> values;
    values.Append(1);
    values.Append(2);
    cWStringList names;
    names.Append(cWString(u"Red"));
    names.Append(cWString(u"Plain"));
    auto* action = new cParameterAction(&mFilter, cWString(u"tools"), 0, values, names, icons, kActionStyleIcons,
                                        cWString(u"Tools"));
    mFilter.AddParameter(action);
    auto* editor = Build<cParameterActionIconsGUI>(action);
    ASSERT_NE(editor, nullptr);
    const cRGBABlock* shown = cAIRequester::GetGadgetImage(mWindow, editor->ButtonId(0), false);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, icon.get());
    EXPECT_EQ(shown->At(1, 1).r, 255);
    EXPECT_EQ(shown->At(1, 1).g, 0);
    EXPECT_EQ(cAIRequester::GetGadgetImage(mWindow, editor->ButtonId(1), false), nullptr);
}

TEST_F(ParameterEditorsTest, ButtonsEditorWithoutEntriesMakesOnlyItsSeparatorAndLabel) {
    cParameterAction* action = AddEditedAction(mFilter, kActionStyleButtons, {}, {});
    ASSERT_NE(Build<cParameterActionButtonsGUI>(action), nullptr);
    EXPECT_EQ(mIdsTaken, 2);
    EXPECT_EQ(mHeight, 19);
}

// The menu opens on the press of the field: row 0 is its title (under the pointer), row 1 a separator, then the
// entries with a separator for each layout mark.
TEST_F(ParameterEditorsTest, ActionMenuCommitsOnlyAChosenEntry) {
    cParameterAction* action =
        AddEditedAction(mFilter, 999, {u"Clear", u"-", u"Fill", u"/", u"Mirror"}, {3, 0, 5, 0, 8}, 0);
    auto* editor = Build<cParameterActionMenuGUI>(action);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(mIdsTaken, 2);
    struct cCase {
        const char* name;
        int32_t row; // -1: Escape
        int32_t value;
    };
    const cCase cases[] = {{"Fill", 4, 5}, {"title", 0, 5}, {"Mirror", 6, 8}, {"cancel", -1, 8}, {"Clear", 2, 3}};
    size_t edits = 0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputQueue();
        // The menu opens with its title row under the pointer, rows 17 high.
        int32_t px = 0;
        int32_t py = 0;
        ASSERT_EQ(mWindow->GadgetToScreen(editor->MenuFieldId(), 5, 5, &px, &py), 1);
        if (c.row >= 0) {
            const int32_t y = py + c.row * 17;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(px + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, px + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, px + 30, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        PressGadgetAt(mWindow, editor->MenuFieldId(), 5, 5);
        EXPECT_EQ(action->Value(), c.value);
        edits += c.row >= 2 ? 1 : 0;
        EXPECT_EQ(mFilter.edited.size(), edits);
    }
}

// ---- boolean ----

TEST_F(ParameterEditorsTest, BoolToggleFlipsTheValueAndFollowsIt) {
    auto* flag = new cParameterBool(&mFilter, cWString(u"Invert"), false, false, 4, 0, cWString(u"Invert"));
    mFilter.AddParameter(flag);
    auto* editor = Build<cParameterBoolDefaultGUI>(flag);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(mHeight, 19);
    EXPECT_FALSE(Selected(editor->ToggleId()));

    ReleaseGadget(mWindow, editor->ToggleId());
    EXPECT_TRUE(flag->Value());
    EXPECT_TRUE(Selected(editor->ToggleId()));
    ASSERT_EQ(mFilter.edited.size(), 1u);

    // A change from elsewhere (a script, a key) shows in the toggle.
    flag->SetValue(false);
    EXPECT_FALSE(Selected(editor->ToggleId()));

    // The key button stores a key at the current time, and the button shows it.
    ASSERT_NE(editor->KeyId(), -1);
    ReleaseGadget(mWindow, editor->KeyId());
    EXPECT_EQ(flag->KeyState(), kKeyStateAtKey);
    EXPECT_TRUE(Selected(editor->KeyId()));
}

TEST_F(ParameterEditorsTest, NotAnimatedBoolHasNoKeyButtons) {
    auto* flag = new cParameterBool(&mFilter, cWString(u"Invert"), true, true, 4, 0, cWString(u"Invert"));
    mFilter.AddParameter(flag);
    auto* editor = Build<cParameterBoolDefaultGUI>(flag);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(mIdsTaken, 3);
    EXPECT_EQ(editor->KeyId(), -1);
    EXPECT_TRUE(Selected(editor->ToggleId()));
}

// ---- angle ----

class AngleEditorTest : public ParameterEditorsTest {
protected:
    void SetUp() override {
        ParameterEditorsTest::SetUp();
        mAngle = new cParameterAngle(&mFilter, cWString(u"Direction"), 0.0, false, 0, 0, cWString(u"Direction"));
        mFilter.AddParameter(mAngle);
        mEditor = Build<cParameterAngleDefaultGUI>(mAngle);
        ASSERT_NE(mEditor, nullptr);
    }
    // The dial's point at an angle, 10 pixels from its centre (36 x 36 at scale 1).
    void DialEvent(uint32_t code, double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        Send(code, mEditor->DialId(), 18 + 10 * std::cos(a), 18 - 10 * std::sin(a));
    }
    uint32_t DialPixel(double degrees, double radius) const {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, mEditor->DialId(), false);
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int32_t x = int32_t(18.5 + radius * std::cos(a));
        const int32_t y = int32_t(18.5 - radius * std::sin(a));
        const cRGBAPixel p = image->At(x, y);
        return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    }

    cParameterAngle* mAngle = nullptr;
    cParameterAngleDefaultGUI* mEditor = nullptr;
};

TEST_F(AngleEditorTest, FieldsShowDegreesWithinTheTurnAndWholeTurns) {
    EXPECT_EQ(mHeight, 38);
    struct cCase {
        double value;
        const char* degrees;
        const char* turns;
    };
    for (const cCase& c :
         {cCase{725, "5.00", "2"}, cCase{-30, "-30.00", "0"}, cCase{-390, "-30.00", "-1"}, cCase{360, "0.00", "1"}}) {
        mAngle->SetValue(c.value);
        EXPECT_EQ(Text(mEditor->DegreesFieldId()), c.degrees) << c.value;
        EXPECT_EQ(Text(mEditor->TurnsFieldId()), c.turns) << c.value;
    }
}

TEST_F(AngleEditorTest, DialNeedleFollowsTheParameter) {
    for (const double value : {0.0, 90.0, 225.0}) {
        mAngle->SetValue(value);
        const uint32_t tip = DialPixel(value, 9);
        EXPECT_GT(tip >> 16, 0xa0u) << value;
        EXPECT_LT(tip & 0xffff, 0x4040u) << value;
        // A quarter turn away the face shows.
        EXPECT_EQ(DialPixel(value + 90, 9), 0xc0c0c0u) << value;
    }
}

TEST_F(AngleEditorTest, DraggingTheDialAcrossThreeOClockChangesTheTurn) {
    mAngle->SetValue(725);
    DialEvent(200, 0);
    EXPECT_EQ(cParameterAngleDefaultGUI::DragValue(), 720);
    EXPECT_EQ(mAngle->Value(), 725); // nothing committed yet
    DialEvent(209, 10);
    EXPECT_EQ(cParameterAngleDefaultGUI::DragValue(), 730);

    DialEvent(200, 0);
    DialEvent(209, 350);
    EXPECT_EQ(cParameterAngleDefaultGUI::DragValue(), 710);
    EXPECT_EQ(Text(mEditor->DegreesFieldId()), "350.00");
    EXPECT_EQ(Text(mEditor->TurnsFieldId()), "1");
    EXPECT_TRUE(mFilter.edited.empty());
    Send(201, mEditor->DialId());
    EXPECT_EQ(mAngle->Value(), 710);
    EXPECT_EQ(mFilter.edited.size(), 1u);
}

// The same through the toolkit's input: a press on the dial at three o'clock, the pointer moved to 10 degrees while
// the button is held, the release there.
TEST_F(AngleEditorTest, PointerDragOnTheDialCommitsOnRelease) {
    mAngle->SetValue(725);
    int32_t x0 = 0;
    int32_t y0 = 0;
    ASSERT_EQ(mWindow->GadgetToScreen(mEditor->DialId(), 30, 18, &x0, &y0), 1);
    int32_t x = 0;
    int32_t y = 0;
    const double a = 10 * 3.14159265358979323846 / 180.0;
    ASSERT_EQ(mWindow->GadgetToScreen(mEditor->DialId(), int32_t(18.5 + 16 * std::cos(a)),
                                      int32_t(18.5 - 16 * std::sin(a)), &x, &y),
              1);
    mDisplay->PushMotion(x0, y0);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, x0, y0);
    while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
        PollInput(0);
    ASSERT_EQ(GetInputState().leftDown, 1);
    // What follows while the button is held, then the press as the press router delivers it.
    mDisplay->PushMotion(x, y);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    PressGadgetAt(mWindow, mEditor->DialId(), 30, 18);
    EXPECT_EQ(GetInputState().leftDown, 0);
    // Pixel positions put the pointer within a few degrees of the aim; the turn is what matters.
    EXPECT_NEAR(mAngle->Value(), 730, 3);
    EXPECT_EQ(mAngle->Value(), std::floor(mAngle->Value()));
    EXPECT_EQ(Text(mEditor->TurnsFieldId()), "2");
    EXPECT_EQ(mFilter.edited.size(), 1u);
}

TEST_F(AngleEditorTest, TypedFieldsAndJogsCommitDegreesPlusTurns) {
    // The fields keep only what a number of their kind may hold.
    cStringChangeRecord edit{mEditor->DegreesFieldId(), cWString(u"1a2.5x"), 0, false};
    mWindow->SendEvent(106, &edit);
    EXPECT_EQ(Narrow(edit.text), "12.5");
    edit = cStringChangeRecord{mEditor->TurnsFieldId(), cWString(u"-3.5"), 0, false};
    mWindow->SendEvent(106, &edit);
    EXPECT_EQ(Narrow(edit.text), "-35");

    cAIRequester::SetStringGadgetText(mWindow, mEditor->DegreesFieldId(), cWString(u"90"));
    cAIRequester::SetStringGadgetText(mWindow, mEditor->TurnsFieldId(), cWString(u"-1"));
    Send(201, mEditor->DegreesFieldId());
    EXPECT_EQ(mAngle->Value(), -270);
    EXPECT_EQ(Text(mEditor->DegreesFieldId()), "-270.00");
    EXPECT_EQ(Text(mEditor->TurnsFieldId()), "0");

    // Jog steps move the shown value only; the release commits it.
    Send(200, mEditor->DegreesJogId());
    Send(212, mEditor->DegreesJogId(), 0, 0, 5);
    Send(212, mEditor->TurnsJogId(), 0, 0, 1);
    EXPECT_EQ(mAngle->Value(), -270);
    EXPECT_EQ(Text(mEditor->DegreesFieldId()), "95.00");
    Send(201, mEditor->TurnsJogId());
    EXPECT_EQ(mAngle->Value(), 95);
    EXPECT_EQ(mFilter.edited.size(), 2u);
}

TEST_F(AngleEditorTest, KeyButtonStoresAKeyAndTheEditorShowsTheKeyedValue) {
    ASSERT_NE(mEditor->KeyId(), -1);
    mFilter.At(1);
    mAngle->SetValue(10);
    ReleaseGadget(mWindow, mEditor->KeyId());
    EXPECT_EQ(mAngle->KeyState(), kKeyStateAtKey);
    mFilter.At(10);
    mAngle->Refresh();
    cAIRequester::SetStringGadgetText(mWindow, mEditor->DegreesFieldId(), cWString(u"100"));
    cAIRequester::SetStringGadgetText(mWindow, mEditor->TurnsFieldId(), cWString(u"0"));
    Send(201, mEditor->DegreesFieldId());
    EXPECT_EQ(mAngle->KeyState(), kKeyStateAtKey);
    // Moving in time reads the keys again, and the editor shows what they give.
    mFilter.At(5.5);
    mAngle->Refresh();
    EXPECT_EQ(mAngle->Value(), 55);
    EXPECT_EQ(Text(mEditor->DegreesFieldId()), "55.00");
}

// ---- key buttons ----

// Every key icon is a square of its own colour, so the screen under a key button tells which icon it shows.
constexpr int32_t kKeyIconSide = 11;
uint32_t KeyIconColor(const std::u16string& name) {
    uint32_t hash = 0x811c9dc5u;
    for (char16_t c : name)
        hash = (hash ^ c) * 16777619u;
    return 0xff000000u | (hash & 0x7f7f7fu);
}
cRGBABlock* LoadKeyIcon(const cWString& name) {
    static std::map<std::u16string, std::unique_ptr<cRGBABlock>> icons;
    const std::u16string key(name.View());
    auto& icon = icons[key];
    if (!icon) {
        icon = std::make_unique<cRGBABlock>(kKeyIconSide, kKeyIconSide);
        for (int32_t i = 0; i < kKeyIconSide * kKeyIconSide; ++i)
            icon->Pixels()[i] = ArgbPixel(KeyIconColor(key));
    }
    return icon.get();
}
uint32_t InvertedKeyIconColor(const std::u16string& name) {
    const uint32_t c = KeyIconColor(name);
    return 0xff000000u | (0xffffffu - (c & 0xffffffu));
}

// Editors whose gadgets are clicked where they show on the screen: the press goes through the pointer's routing (the
// requester and the gadget under the pointer, then the toolkit's press handling) and the release comes from the
// display's queue, as a user's click does.
class EditorsOnScreenTest : public ParameterEditorsTest {
protected:
    void SetUp() override {
        ParameterEditorsTest::SetUp();
        // A main window wide enough to show the whole panel window, key buttons included.
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(800, 500));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mWindow->FlushRect(0, 0, mWindow->mWidth, mWindow->mHeight);
        // The toolkit's own input dispatch, as every requester made by the toolkit has it.
        mWindow->mInputHandler = cAIRequester::DispatchInput;
    }
    void ClickOnScreen(int32_t id) { ClickGadgetOnScreen(mDisplay, mWindow, id); }
};

// The buttons of every action style take the press, so a click on them reaches its release and commits the entry.
TEST_F(EditorsOnScreenTest, ClicksOnActionButtonsCommitTheirEntries) {
    cParameterAction* buttons =
        AddEditedAction(mFilter, kActionStyleButtons, {u"Clear", u"Fill", u"Mirror"}, {3, 5, 8});
    cParameterAction* toggles =
        AddEditedAction(mFilter, kActionStyleToggleButtons, {u"Left", u"Centre", u"Right"}, {1, 2, 3}, 2);
    cParameterAction* icons = AddEditedAction(mFilter, kActionStyleIcons, {u"Pen", u"Brush"}, {4, 6});
    auto* buttonsEditor = Build<cParameterActionButtonsGUI>(buttons);
    ASSERT_NE(buttonsEditor, nullptr);
    Remove();
    auto* togglesEditor = Build<cParameterActionButtonsToggleExclusiveGUI>(toggles);
    ASSERT_NE(togglesEditor, nullptr);
    Remove();
    auto* iconsEditor = Build<cParameterActionIconsGUI>(icons);
    ASSERT_NE(iconsEditor, nullptr);
    struct cCase {
        cParameterAction* action;
        int32_t button;
        int32_t value;
    };
    const cCase cases[] = {
        {buttons, buttonsEditor->ButtonId(1), 5},
        {toggles, togglesEditor->ButtonId(2), 3},
        {toggles, togglesEditor->ButtonId(2), -1}, // the chosen toggle clicked again clears the choice
        {icons, iconsEditor->ButtonId(1), 6},
    };
    for (const cCase& c : cases) {
        ClickOnScreen(c.button);
        EXPECT_EQ(c.action->Value(), c.value) << c.button;
    }
    EXPECT_EQ(mFilter.edited.size(), 4u);
}

// The key buttons of a keyed parameter clicked where they show on the screen.
class KeyButtonsOnScreenTest : public EditorsOnScreenTest {
protected:
    void SetUp() override {
        EditorsOnScreenTest::SetUp();
        SetThemeIconLoader(&LoadKeyIcon);
        mAngle = new cParameterAngle(&mFilter, cWString(u"Direction"), 0.0, false, 0, 0, cWString(u"Direction"));
        mFilter.AddParameter(mAngle);
        nParameterTest::KeyAt(*mAngle, 1.0, 10.0);
        nParameterTest::KeyAt(*mAngle, 10.0, 100.0);
        mFilter.At(5);
        mAngle->Refresh();
        mEditor = Build<cParameterAngleDefaultGUI>(mAngle);
        ASSERT_NE(mEditor, nullptr);
    }
    void TearDown() override {
        ParameterEditorsTest::TearDown();
        SetThemeIconLoader(nullptr);
    }
    // The centre of a gadget on the screen.
    void Centre(int32_t id, int32_t* x, int32_t* y) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, id);
        ASSERT_NE(gadget, nullptr) << id;
        ASSERT_EQ(mWindow->GadgetToScreen(id, (gadget->mX2 - gadget->mX1) / 2, (gadget->mY2 - gadget->mY1) / 2, x, y),
                  1);
    }
    uint32_t ShownColor(int32_t id) const {
        int32_t x = 0;
        int32_t y = 0;
        Centre(id, &x, &y);
        return Screen(x, y);
    }

    cParameterAngle* mAngle = nullptr;
    cParameterAngleDefaultGUI* mEditor = nullptr;
};

TEST_F(KeyButtonsOnScreenTest, ClicksStepBetweenTheKeysAndToggleTheKey) {
    ASSERT_NE(mEditor->PreviousKeyId(), -1);
    // Between the keys both step buttons show their plain icons, the key button the empty key.
    EXPECT_EQ(ShownColor(mEditor->PreviousKeyId()), Rgb(KeyIconColor(u"FX-KeyframePrevious.dip")));
    EXPECT_EQ(ShownColor(mEditor->NextKeyId()), Rgb(KeyIconColor(u"FX-KeyframeNext.dip")));
    EXPECT_EQ(ShownColor(mEditor->KeyId()), Rgb(KeyIconColor(u"FX-KeyframeOff.dip")));

    // The parameter follows its key list, as the document's filters do when the time moves.
    nParameterTest::cRefreshOnKeyChange follow(*mAngle);
    ClickOnScreen(mEditor->NextKeyId());
    EXPECT_EQ(mFilter.KeyList()->currentTime, 10.0);
    EXPECT_EQ(mAngle->KeyState(), kKeyStateAtKey);
    EXPECT_EQ(mAngle->Value(), 100.0);
    // At the last key nothing lies after: the next-key icon shows inverted, the key button the set key.
    EXPECT_EQ(ShownColor(mEditor->NextKeyId()), Rgb(InvertedKeyIconColor(u"FX-KeyframeNext.dip")));
    EXPECT_EQ(ShownColor(mEditor->PreviousKeyId()), Rgb(KeyIconColor(u"FX-KeyframePrevious.dip")));
    EXPECT_TRUE(Selected(mEditor->KeyId()));

    ClickOnScreen(mEditor->PreviousKeyId());
    EXPECT_EQ(mFilter.KeyList()->currentTime, 1.0);
    EXPECT_EQ(mAngle->Value(), 10.0);
    EXPECT_EQ(ShownColor(mEditor->PreviousKeyId()), Rgb(InvertedKeyIconColor(u"FX-KeyframePrevious.dip")));
    EXPECT_EQ(ShownColor(mEditor->NextKeyId()), Rgb(KeyIconColor(u"FX-KeyframeNext.dip")));

    // The key button takes the key at frame 1 away; what is left is the key at 10.
    ClickOnScreen(mEditor->KeyId());
    EXPECT_EQ(mAngle->KeyCount(), 1);
    EXPECT_NE(mAngle->KeyState(), kKeyStateAtKey);
    EXPECT_FALSE(Selected(mEditor->KeyId()));
    EXPECT_EQ(ShownColor(mEditor->PreviousKeyId()), Rgb(InvertedKeyIconColor(u"FX-KeyframePrevious.dip")));
}

// ---- vector grid ----

TEST(VectorGridCountTest, CountsStayWithinTheClipAndTheGridLimit) {
    struct cCase {
        int32_t count, clipSide, other, expected;
    };
    const cCase cases[] = {
        {2, 1920, 20, 4},  {-5, 1920, 20, 4},  {500, 1920, 20, 240},  {500, 1080, 20, 135}, {20, 1920, 20, 20},
        {500, 0, 20, 500}, {5000, 0, 20, 819}, {240, 1920, 135, 121}, {8, 16, 20, 4},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(cParameterArrayVectorDefaultGUI::ClampCount(c.count, c.clipSide, c.other), c.expected)
            << c.count << " " << c.clipSide << " " << c.other;
}

class VectorGridEditorTest : public EditorsOnScreenTest {
protected:
    void SetUp() override {
        EditorsOnScreenTest::SetUp();
        mGrid = new cParameterArrayVector(&mFilter, cWString(u"Grid"), cArrayVector(20, 15), false, 100, 0,
                                          cWString(u"Motion"));
        mGrid->SetSizeCallback([this](int32_t w, int32_t h) {
            requests.push_back({w, h});
            mGrid->Resize(w, h);
        });
        mFilter.AddParameter(mGrid);
        mEditor = Build<cParameterArrayVectorDefaultGUI>(mGrid);
        ASSERT_NE(mEditor, nullptr);
    }
    static std::function<void(cAIRequester*)> Event(uint32_t code, int32_t gadget, int32_t value = 0) {
        return [=](cAIRequester* dialog) {
            cAIPointerEvent event;
            event.gadget = gadget;
            event.value = value;
            dialog->SendEvent(code, &event);
        };
    }
    static std::function<void(cAIRequester*)> Typed(const char16_t* text) {
        return [=](cAIRequester* dialog) {
            cAITypedText typed;
            typed.text = cWString(text);
            dialog->SendEvent(230, &typed);
        };
    }
    std::function<void(cAIRequester*)> Read() {
        return [this](cAIRequester* dialog) {
            shown.push_back(Narrow(cAIRequester::GetGadgetText(dialog, cParameterArrayVectorDefaultGUI::kWidthField)) +
                            "x" +
                            Narrow(cAIRequester::GetGadgetText(dialog, cParameterArrayVectorDefaultGUI::kHeightField)));
        };
    }
    void Run(std::vector<std::function<void(cAIRequester*)>> steps) {
        gGridDialogSteps = std::move(steps);
        gNextGridDialogStep = 0;
        ReleaseGadget(mWindow, mEditor->ButtonId());
        ASSERT_LT(gGridDialogIdle, 20000);
        EXPECT_EQ(FindModalRequester(), nullptr);
    }

    cParameterArrayVector* mGrid = nullptr;
    cParameterArrayVectorDefaultGUI* mEditor = nullptr;
    std::vector<std::pair<int32_t, int32_t>> requests;
    std::vector<std::string> shown;
};

TEST_F(VectorGridEditorTest, DialogAsksForClampedCountsAndOkResizesTheGrid) {
    using G = cParameterArrayVectorDefaultGUI;
    Run({Read(), Event(212, G::kWidthJog, -30), Event(212, G::kHeightJog, 5), Read(),
         [](cAIRequester* dialog) { cAIRequester::SetStringGadgetText(dialog, G::kWidthField, cWString(u"2")); },
         Event(201, G::kWidthField), Read(), Event(201, G::kDialogOk)});
    EXPECT_EQ(shown, (std::vector<std::string>{"20x15", "4x20", "4x20"}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::pair<int32_t, int32_t>{4, 20}));
    EXPECT_EQ(mGrid->Value().Width(), 4);
    EXPECT_EQ(mGrid->Value().Height(), 20);

    // Enter confirms as OK does.
    Run({Event(212, G::kWidthJog, 6), Typed(u"\r")});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], (std::pair<int32_t, int32_t>{10, 20}));
}

// The button takes the press, so a click where it shows reaches its release and opens the dialog.
TEST_F(VectorGridEditorTest, AClickOnTheButtonOpensTheDialog) {
    gGridDialogSteps = {Read(), Event(201, cParameterArrayVectorDefaultGUI::kDialogCancel)};
    gNextGridDialogStep = 0;
    ClickOnScreen(mEditor->ButtonId());
    EXPECT_EQ(shown, (std::vector<std::string>{"20x15"}));
    EXPECT_EQ(FindModalRequester(), nullptr);
    EXPECT_TRUE(requests.empty());
}

TEST_F(VectorGridEditorTest, EscapeAndCancelCloseWithoutAsking) {
    using G = cParameterArrayVectorDefaultGUI;
    Run({Event(212, G::kWidthJog, 10), Typed(u"\x1b")});
    Run({Event(212, G::kWidthJog, 10), Event(201, G::kDialogCancel)});
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(mGrid->Value().Width(), 20);
}

// Without a clip the grid may grow only as far as the parameter takes it (16384 elements).
TEST_F(VectorGridEditorTest, RequestedSizesStayWithinTheGridLimit) {
    using G = cParameterArrayVectorDefaultGUI;
    Run({[](cAIRequester* dialog) {
             cAIRequester::SetStringGadgetText(dialog, G::kWidthField, cWString(u"500"));
             cAIRequester::SetStringGadgetText(dialog, G::kHeightField, cWString(u"500"));
         },
         Event(201, G::kDialogOk)});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(IsArrayVectorSizeAllowed(requests[0].first, requests[0].second));
    EXPECT_EQ(mGrid->Value().Width(), requests[0].first);
    EXPECT_EQ(mGrid->Value().Height(), requests[0].second);
}

// On a 1920 x 1080 clip a count stops at an eighth of the clip's side, and the second count also where the grid would
// hold more elements than the parameter takes (it refuses such a size).
TEST_F(VectorGridEditorTest, CountsStopAtAnEighthOfTheClipAndAtTheGridLimit) {
    using G = cParameterArrayVectorDefaultGUI;
    cScopedDiskMap diskMap;
    ASSERT_TRUE(diskMap.IsOpen());
    auto document = std::make_unique<cStoryboard>(1920, 1080, 24.0, 1.0, 0, 0);
    cMultiProject* clip = new cMultiProject(1920, 1080, cWString(u"Wide"), 24.0, 1.0, 0, 0, document.get());
    ASSERT_NE(MakeProjectCurrent(clip->mId), 0u);
    auto type = [](int32_t id, const char16_t* text) {
        return [=](cAIRequester* dialog) { cAIRequester::SetStringGadgetText(dialog, id, cWString(text)); };
    };
    // Height 15 -> 500 by a jog step with the width at 20: 135. Width 500 typed with the height at 15: 240; the
    // height 500 then stops at 16384 / 240 = 68.
    Run({Event(212, G::kHeightJog, 485), Read(), type(G::kHeightField, u"15"), type(G::kWidthField, u"500"),
         Event(201, G::kWidthField), Read(), type(G::kHeightField, u"500"), Event(201, G::kHeightField), Read(),
         Event(201, G::kDialogOk)});
    EXPECT_EQ(shown, (std::vector<std::string>{"20x135", "240x15", "240x68"}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::pair<int32_t, int32_t>{240, 68}));
    EXPECT_EQ(mGrid->Value().Width(), 240);
    EXPECT_EQ(mGrid->Value().Height(), 68);
    cMultiProject::Close(clip);
    document.reset();
    FreeAllUndoRecords();
}

} // namespace
