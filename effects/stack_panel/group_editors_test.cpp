// The editors of the groups that show one child at a time (choice groups from a menu, a check box or a strip of tabs,
// and element lists), in the row of a real filter of a real stack, built the way the panel builds its rows and driven
// through the toolkit's input: what the user picks becomes the group's value, only the picked child has gadgets on
// the screen, and each pick is one change of the panel.
#include "effects/stack_panel/group_editors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_kinds_filter.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/number_editors.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;
using nHierarchicalGUI::cGUIContext;
using nParameterTest::cTestFilter;

constexpr int32_t kChoiceFirstId = 1000;
constexpr int32_t kChoiceMenuRow = 17;

// The panel's root with one row per filter of the stack, rebuilt at once on a relayout; counts the changes the
// panel would record.
class cChoicePanel : public nHierarchicalGUI::cGUITopReverse, public cFilterRowPanel {
public:
    cChoicePanel(cAIRequester* window, cFilterStack* stack) : mWindow(window), mStack(stack) { sCurrent = this; }
    ~cChoicePanel() override {
        RemoveAllGadgets();
        sCurrent = nullptr;
    }

    void CreateAllGadgets() override {
        cGUIContext context(mWindow, kChoiceFirstId, 0);
        std::vector<int32_t> columns{0, 20, 44, 132, 288, mWindow->mInnerWidth - 64, mWindow->mInnerWidth - 60};
        context.SetColumns(columns);
        CreateGadgets(context);
        mBuilt = true;
    }
    void RemoveAllGadgets() override {
        if (!mBuilt)
            return;
        cGUIContext context(mWindow, kChoiceFirstId, 0);
        std::vector<int32_t> columns{0, 20, 44, 132, 288, mWindow->mInnerWidth - 64, mWindow->mInnerWidth - 60};
        context.SetColumns(columns);
        RemoveGadgets(context);
        mBuilt = false;
    }
    void Modified() override { ++modified; }
    void RefreshPreview() override { ++previews; }
    bool IsPreviewOn() const override { return false; }
    void SelectRow(cFilterGUI*) override {}
    cFilterGUI* SelectedRow() const override { return nullptr; }
    void SetHudContext(cMetaHudContext*) override {}
    void StartRowDrag(cFilterGUI*, int32_t, int32_t) override {}
    void TrackRowDrag(int32_t) override {}
    void DropRow(cFilterGUI*, int32_t, int32_t) override {}
    void AddFilter(cFilter*, int32_t) override {}
    void RemoveRow(cFilterGUI*) override {}
    tAIEventCallback RowEventCallback() const override { return &Forward; }

    int32_t modified = 0;
    int32_t previews = 0;

private:
    static int64_t Forward(cAIRequester* requester, uint32_t code, void* data) {
        return sCurrent != nullptr ? sCurrent->HandleEvent(requester, code, data) : 1;
    }
    static inline cChoicePanel* sCurrent = nullptr;

    cAIRequester* mWindow;
    cFilterStack* mStack;
    bool mBuilt = false;
};

// The ids of a menu's items in order, submenus' items in place.
void CollectMenuIds(const cAIMenuItem* item, std::vector<int32_t>& ids) {
    for (; item != nullptr && item->label != nullptr; ++item) {
        if (item->children != nullptr)
            CollectMenuIds(item->children, ids);
        else if (item->id >= 0)
            ids.push_back(item->id);
    }
}
std::vector<int32_t> MenuIds(cAIMenu& menu) {
    std::vector<int32_t> ids;
    CollectMenuIds(menu.BuildTree(), ids);
    return ids;
}

// The steps run while the element menu and then the name dialog wait, each taken once its window shows.
cRequesterScript gElementScript;
int32_t gElementLastSerial = -1;
nPlatform::cHeadlessDisplay* gElementDisplay = nullptr;
void RunElementScript(void*) {
    gElementScript.Run(GetFrontRequester());
}
tRequesterStep ClickElementMenuRow(int32_t row) {
    return [row](cAIRequester* menu) {
        constexpr int32_t kInset = 4;
        const int32_t x = menu->mX + kInset + 20;
        const int32_t y = menu->mY + kInset + row * kChoiceMenuRow + kChoiceMenuRow / 2;
        gElementDisplay->PushMotion(x, y);
        // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
        for (int32_t i = 0; i < 3; ++i)
            QueueKey(*gElementDisplay, 'x', "x");
        gElementDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gElementDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
tRequesterStep TypeElementName(const char* name, uint32_t endKey) {
    return [name, endKey](cAIRequester*) {
        QueueFieldText(*gElementDisplay, name);
        QueueKey(*gElementDisplay, endKey, endKey == nPlatform::kKeyReturn ? "\r" : "\x1b");
    };
}

// A plain group holding one real, named after the shape it stands for.
cParameterGroup* ShapeGroup(cFilter* filter, const char16_t* name, double size) {
    auto* group = new cParameterGroup(filter, cWString(name), 0, cWString(name));
    group->Add(new cParameterDouble(filter, cWString(u"Size"), size, false, 0, 0, cWString(u"Size"), cWString(), 1.0));
    return group;
}

class ChoiceGroupEditorsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(800, 600));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mWindow = CreateRequesterEx(460, 420, 20, 20, 0, u"Stack", Accept, 0, 0);
        ASSERT_NE(mWindow, nullptr);
        mStack = std::make_unique<cFilterStack>(cWString(u"Stack"));
        mFilter = new cTestFilter();
        for (const auto& [id, text] : {std::pair<uint32_t, const char*>{25825, "Add"}, {25828, "<None>"}})
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        nBase::nUserInteraction::SetLocalizedTextHook(&GetLocalizedText);
    }
    void TearDown() override {
        mPanel.reset();
        mStack.reset();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The filter goes into the stack with its parameters; its row is built; the editor of its first parameter.
    template <class tEditor> tEditor* Build() {
        mStack->AddFilter(mFilter);
        mPanel = std::make_unique<cChoicePanel>(mWindow, mStack.get());
        mPanel->AddLine(new cFilterGUI(mFilter, mPanel.get()), false);
        mPanel->CreateAllGadgets();
        auto* editor = dynamic_cast<tEditor*>(Row().Line(0));
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    cFilterGUI& Row() const { return *static_cast<cFilterGUI*>(mPanel->Line(0)); }
    cAIRequester* RowWindow() const { return Row().RowWindow(); }

    // The text field of the real editor shown for a child, -1 when the child has no gadgets.
    int32_t ShownSizeField(cChoiceGroupGUIBase* editor, int32_t child) const {
        auto* group = dynamic_cast<cParameterGUIGroup*>(editor->ChildEditor(child));
        auto* size = group != nullptr && group->Count() > 0 ? dynamic_cast<cParameterDoubleDefaultGUI*>(group->Line(0))
                                                            : nullptr;
        return size != nullptr ? size->Ids().text : -1;
    }
    std::string Text(int32_t id) const {
        std::string narrow;
        const cWString text = cAIRequester::GetGadgetText(RowWindow(), id);
        for (char16_t c : text.View())
            narrow.push_back(char(c));
        return narrow;
    }
    std::string Label(int32_t id) const {
        std::string narrow;
        if (const cAIButton* gadget = cAIRequester::FindGadget(RowWindow(), id))
            for (char16_t c : gadget->mLabel.View())
                narrow.push_back(char(c));
        return narrow;
    }
    // Whether the gadget shows on the screen: its centre differs from the row window's background there.
    bool ShowsOnScreen(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(RowWindow(), id);
        if (gadget == nullptr)
            return false;
        int32_t x = 0;
        int32_t y = 0;
        if (RowWindow()->GadgetToScreen(id, (gadget->mX2 - gadget->mX1) / 2, (gadget->mY2 - gadget->mY1) / 2, &x, &y) !=
            1)
            return false;
        return Rgb(Screen(x, y)) != Rgb(RowWindow()->mBackgroundColor);
    }

    // A press on a field opens its menu at the pointer; the click lands `rows` rows below the pointer (nothing:
    // Escape closes the menu). The menu places its current row under the pointer, or, with none, its first row just
    // below it.
    void PickFromMenu(int32_t field, const int32_t* rows) {
        ResetInputQueue();
        int32_t px = 0;
        int32_t py = 0;
        ASSERT_EQ(RowWindow()->GadgetToScreen(field, 5, 8, &px, &py), 1);
        if (rows != nullptr) {
            const int32_t y = py + *rows * kChoiceMenuRow;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(px + 20, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, px + 20, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, px + 20, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        PressGadgetAt(RowWindow(), field, 5, 8);
        ResetInputQueue();
    }

    // A click in the middle of a tab of a strip, through the pointer's routing and the strip's own press handling.
    void ClickTab(int32_t strip, int32_t tab) {
        cAIButton* gadget = cAIRequester::FindGadget(RowWindow(), strip);
        ASSERT_NE(gadget, nullptr);
        ASSERT_NE(gadget->mChoice, nullptr);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(RowWindow()->GadgetToScreen(strip, gadget->mChoice->TabLeft(tab) + 6, 8, &x, &y), 1);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        for (int32_t i = 0; i < 100 && GetInputState().leftDown == 0; ++i)
            PollInput(0);
        ASSERT_EQ(GetInputState().leftDown, 1);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        HandleGadgetPress(RowWindow(), gadget, kGadgetPressLeft);
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
        }
    }

    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cFilterStack> mStack;
    std::unique_ptr<cChoicePanel> mPanel;
    cTestFilter* mFilter = nullptr; // owned by the stack once built
};

// A choice group of three shapes, the middle one not offered: picking from the menu shows the picked shape only,
// in the field and on the screen; a cancelled menu changes nothing.
TEST_F(ChoiceGroupEditorsTest, TheChoiceMenuShowsTheOfferedChildrenAndBuildsOnlyThePickedOne) {
    auto* choice = new cParameterGroupEnum(mFilter, cWString(u"Shape"), 0, 0, cWString(u"Which shape"));
    choice->Add(ShapeGroup(mFilter, u"Circle", 1.0));
    cParameterGroup* hidden = ShapeGroup(mFilter, u"Hidden", 2.0);
    hidden->SetListed(false);
    choice->Add(hidden);
    choice->Add(ShapeGroup(mFilter, u"Square", 3.0));
    mFilter->AddParameter(choice);
    auto* editor = Build<cParameterGUIGroupEnum>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Label(editor->ChoiceFieldId()), "Circle");
    EXPECT_EQ(editor->BuiltIndex(), 0);
    EXPECT_EQ(Text(ShownSizeField(editor, 0)), "1");

    struct cPick {
        const char* what;
        int32_t rows; // from the pointer; 99: cancelled
        int32_t value;
        const char* label;
        const char* size;
    };
    // The menu lists Circle and Square (ids 1 and 3): the hidden child keeps its index but is not offered.
    const cPick picks[] = {
        {"Square, below the current Circle", 1, 2, "Square", "3"},
        {"cancelled", 99, 2, "Square", "3"},
        {"Circle, above the current Square", -1, 0, "Circle", "1"},
        {"past the last row", 3, 0, "Circle", "1"},
    };
    int32_t modified = mPanel->modified;
    for (const cPick& pick : picks) {
        SCOPED_TRACE(pick.what);
        const int32_t before = choice->Value();
        PickFromMenu(editor->ChoiceFieldId(), pick.rows == 99 ? nullptr : &pick.rows);
        EXPECT_EQ(choice->Value(), pick.value);
        EXPECT_EQ(Label(editor->ChoiceFieldId()), pick.label);
        EXPECT_EQ(editor->BuiltIndex(), pick.value);
        const int32_t shown = ShownSizeField(editor, pick.value);
        EXPECT_EQ(Text(shown), pick.size);
        EXPECT_TRUE(ShowsOnScreen(shown));
        for (int32_t other = 0; other < 3; ++other)
            if (other != pick.value) {
                EXPECT_EQ(ShownSizeField(editor, other), -1) << other;
            }
        // A pick is a change of the stack (recorded at the next idle turn); a cancelled one is none.
        EXPECT_EQ(mPanel->modified > modified, choice->Value() != before);
        modified = mPanel->modified;
    }

    // The disclosure button closes the group: the shown child's gadgets go, the group remembers it. Picking from
    // the menu, even the shown child, opens it again.
    ClickGadgetOnScreen(mDisplay, RowWindow(), editor->DiscloseId());
    EXPECT_FALSE(choice->Disclosed());
    EXPECT_EQ(editor->BuiltIndex(), -1);
    EXPECT_EQ(ShownSizeField(editor, 0), -1);
    const int32_t current = 0;
    PickFromMenu(editor->ChoiceFieldId(), &current);
    EXPECT_TRUE(choice->Disclosed());
    EXPECT_EQ(choice->Value(), 0);
    EXPECT_TRUE(ShowsOnScreen(ShownSizeField(editor, 0)));
}

// Style 3: no disclosure button; the title and the choice field only.
TEST_F(ChoiceGroupEditorsTest, TheChoiceGroupOfStyleThreeHasNoDisclosureButton) {
    auto* choice = new cParameterGroupEnum(mFilter, cWString(u"Shape"), 1, 3, cWString(u"Which shape"));
    choice->Add(ShapeGroup(mFilter, u"Circle", 1.0));
    choice->Add(ShapeGroup(mFilter, u"Square", 3.0));
    mFilter->AddParameter(choice);
    auto* editor = Build<cParameterGUIGroupEnum>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->DiscloseId(), -1);
    EXPECT_EQ(Label(editor->ChoiceFieldId()), "Square");
    EXPECT_EQ(Label(editor->TitleId()), "Shape");
    EXPECT_TRUE(ShowsOnScreen(ShownSizeField(editor, 1)));
}

// The check box chooses between the first two children; the strip of tabs between all of them, and a selection
// outside the children shows and stores the first.
TEST_F(ChoiceGroupEditorsTest, TheCheckBoxAndTheTabsChooseTheShownChild) {
    auto* check = new cParameterGroupEnum(mFilter, cWString(u"Rounded"), 0, 7, cWString(u"Round the corners"));
    check->Add(ShapeGroup(mFilter, u"Sharp", 4.0));
    check->Add(ShapeGroup(mFilter, u"Round", 5.0));
    mFilter->AddParameter(check);
    auto* tabs = new cParameterGroupEnum(mFilter, cWString(u"Pages"), 5, 8, cWString(u"Pages"));
    for (const char16_t* name : {u"First", u"Second", u"Third"})
        tabs->Add(ShapeGroup(mFilter, name, 6.0));
    mFilter->AddParameter(tabs);
    auto* box = Build<cParameterCheckBoxGUIGroupEnum>();
    ASSERT_NE(box, nullptr);
    auto* strip = dynamic_cast<cParameterTabsGUIGroupEnum*>(Row().Line(1));
    ASSERT_NE(strip, nullptr);

    EXPECT_EQ(tabs->Value(), 0) << "selection 5 of three children is stored as 0";
    EXPECT_EQ(strip->BuiltIndex(), 0);
    EXPECT_FALSE(RowWindow()->IsGadgetSelected(box->CheckId()));
    EXPECT_EQ(box->BuiltIndex(), 0);
    EXPECT_EQ(Text(ShownSizeField(box, 0)), "4");

    struct cStep {
        const char* what;
        bool onBox; // else a tab of the strip
        int32_t tab;
        int32_t boxValue;
        int32_t tabsValue;
    };
    const cStep steps[] = {
        {"tick the box", true, 0, 1, 0},  {"third tab", false, 2, 1, 2},  {"the tab already shown", false, 2, 1, 2},
        {"clear the box", true, 0, 0, 2}, {"second tab", false, 1, 0, 1},
    };
    int32_t modified = mPanel->modified;
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.what);
        const int32_t before = step.onBox ? check->Value() : tabs->Value();
        if (step.onBox) {
            ClickGadgetOnScreen(mDisplay, RowWindow(), box->CheckId());
        } else {
            ClickTab(strip->StripId(), step.tab);
            ResetInputQueue();
        }
        EXPECT_EQ(check->Value(), step.boxValue);
        EXPECT_EQ(tabs->Value(), step.tabsValue);
        EXPECT_EQ(RowWindow()->IsGadgetSelected(box->CheckId()), step.boxValue != 0);
        EXPECT_EQ(box->BuiltIndex(), step.boxValue);
        EXPECT_EQ(strip->BuiltIndex(), step.tabsValue);
        EXPECT_TRUE(ShowsOnScreen(ShownSizeField(box, step.boxValue)));
        EXPECT_TRUE(ShowsOnScreen(ShownSizeField(strip, step.tabsValue)));
        EXPECT_EQ(ShownSizeField(box, 1 - step.boxValue), -1);
        const int32_t after = step.onBox ? check->Value() : tabs->Value();
        EXPECT_EQ(mPanel->modified > modified, after != before);
        modified = mPanel->modified;
    }
}

// Style 2: no strip, the selected child only, directly below the line before.
TEST_F(ChoiceGroupEditorsTest, TabsWithoutTheStripShowOnlyTheSelectedChild) {
    auto* tabs = new cParameterGroupEnum(mFilter, cWString(u"Pages"), 1, 2, cWString(u"Pages"));
    tabs->Add(ShapeGroup(mFilter, u"First", 6.0));
    tabs->Add(ShapeGroup(mFilter, u"Second", 7.0));
    mFilter->AddParameter(tabs);
    auto* strip = Build<cParameterTabsGUIGroupEnum>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->StripId(), -1);
    EXPECT_EQ(strip->RuleId(), -1);
    EXPECT_EQ(Text(ShownSizeField(strip, 1)), "7");
    EXPECT_EQ(ShownSizeField(strip, 0), -1);
}

// An element list as a user fills it from its menu: add (two kinds, so the add entries are a submenu), duplicate,
// choose, remove. Each entry is one change; the field names the current element and its editor is the one shown.
TEST_F(ChoiceGroupEditorsTest, TheElementMenuAddsDuplicatesChoosesAndRemovesElements) {
    auto* list = new nParameterKinds::cLevelArray(mFilter);
    mFilter->AddParameter(list);
    auto* editor = Build<cParameterGUIGroupArray>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->CanAdd());
    EXPECT_EQ(Label(editor->ElementFieldId()), "<None>");
    EXPECT_EQ(editor->BuiltIndex(), -1);

    // The menu of an empty list: the add submenu only.
    std::unique_ptr<cAIMenu> menu(editor->BuildMenu());
    EXPECT_EQ(MenuIds(*menu), (std::vector<int32_t>{1, 2}));

    struct cEntry {
        const char* what;
        int32_t id;   // carried out directly (the add entries sit in a submenu)
        int32_t rows; // else picked from the menu: rows below the pointer (the menu opens just below it)
        std::vector<const char16_t*> names;
        int32_t current;
    };
    // A full menu: Add (submenu), Rename, Duplicate, Remove, a separator, then the elements.
    const cEntry entries[] = {
        {"add a far element", 2, 0, {u"far"}, 0},         {"add a near element", 1, 0, {u"far", u"near"}, 1},
        {"choose the first", 0, 6, {u"far", u"near"}, 0}, {"duplicate it", 0, 3, {u"far", u"near", u"far"}, 2},
        {"remove the copy", 0, 4, {u"far", u"near"}, 1},
    };
    // The first element's depth, changed before it is duplicated: the copy takes it.
    bool depthSet = false;
    for (const cEntry& entry : entries) {
        SCOPED_TRACE(entry.what);
        if (entry.rows == 3 && !depthSet) {
            static_cast<cParameterDouble*>(GroupMember(list->Child(0), 0))->SetValue(-2.5);
            depthSet = true;
        }
        const int32_t modified = mPanel->modified;
        if (entry.rows == 0)
            editor->RunMenuItem(entry.id);
        else
            PickFromMenu(editor->ElementFieldId(), &entry.rows);
        ASSERT_EQ(list->ChildCount(), int32_t(entry.names.size()));
        for (size_t i = 0; i < entry.names.size(); ++i)
            EXPECT_EQ(list->Child(int32_t(i))->Name(), cWString(entry.names[i])) << i;
        EXPECT_EQ(list->Value(), entry.current);
        EXPECT_EQ(editor->BuiltIndex(), entry.current);
        std::string current;
        for (const char16_t* c = entry.names[size_t(entry.current)]; *c != 0; ++c)
            current.push_back(char(*c));
        EXPECT_EQ(Label(editor->ElementFieldId()), current);
        EXPECT_TRUE(ShowsOnScreen(editor->ElementFieldId()));
        if (entry.rows == 3) {
            EXPECT_EQ(static_cast<cParameterDouble*>(GroupMember(list->Child(2), 0))->Value(), -2.5);
        }
        EXPECT_GT(mPanel->modified, modified);
    }

    // Made with style 40, the list offers its elements only.
    cParameterGUIGroupArray listOnly(&Row(), list, 0);
    std::unique_ptr<cAIMenu> choices(listOnly.BuildMenu());
    EXPECT_EQ(MenuIds(*choices), (std::vector<int32_t>{cParameterGUIGroupArray::kMenuFirstElement,
                                                       cParameterGUIGroupArray::kMenuFirstElement + 1}));
    // A full list offers the add entries, then rename, duplicate and remove, then its elements.
    std::unique_ptr<cAIMenu> full(editor->BuildMenu());
    EXPECT_EQ(MenuIds(*full), (std::vector<int32_t>{1, 2, 99, 100, 101, 1000, 1001}));
}

// The rename entry asks for the current element's name: accepted, the element and the field take it; cancelled,
// nothing changes.
TEST_F(ChoiceGroupEditorsTest, RenamingAnElementAsksForItsName) {
    auto* list = new nParameterKinds::cLevelArray(mFilter);
    list->CreateItem(0);
    mFilter->AddParameter(list);
    auto* editor = Build<cParameterGUIGroupArray>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(Label(editor->ElementFieldId()), "near");

    gElementDisplay = mDisplay;
    BeginScriptedRun(gElementScript, mDisplay);
    gElementScript.takesStepAtOnce = [](cAIRequester* front) {
        if (front->mSerial == gElementLastSerial)
            return false;
        gElementLastSerial = front->mSerial;
        return true;
    };
    AddIdleCallback(cCallbackFunctor{RunElementScript, nullptr, nullptr}, true);
    struct cRename {
        const char* what;
        uint32_t endKey;
        const char* typed;
        const char* name;
    };
    const cRename renames[] = {{"accepted", nPlatform::kKeyReturn, "shallow", "shallow"},
                               {"cancelled", nPlatform::kKeyEscape, "deep", "shallow"}};
    for (const cRename& r : renames) {
        SCOPED_TRACE(r.what);
        // The menu: Add, Rename, Duplicate, Remove, a separator, the element.
        gElementScript.Start({ClickElementMenuRow(1), TypeElementName(r.typed, r.endKey)});
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(RowWindow()->GadgetToScreen(editor->ElementFieldId(), 5, 8, &x, &y), 1);
        mDisplay->PushMotion(x, y);
        PressGadgetAt(RowWindow(), editor->ElementFieldId(), 5, 8);
        EXPECT_EQ(gElementScript.next, gElementScript.steps.size());
        EXPECT_EQ(GetFrontRequester(), mWindow) << "the menu and the dialog are closed";
        std::string name;
        for (char16_t c : list->Child(0)->Name().View())
            name.push_back(char(c));
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(Label(editor->ElementFieldId()), r.name);
    }
    RemoveIdleCallback(cCallbackFunctor{RunElementScript, nullptr, nullptr});
    gElementDisplay = nullptr;
}

// The plain groups: a header-less group shows its children only, and nothing at all while not disclosed; a group
// inside an open group is built under it, and closing the outer group removes the inner group's gadgets as well.
TEST_F(ChoiceGroupEditorsTest, HeaderlessAndNestedGroupsShowTheirChildrenOnlyWhileOpen) {
    auto* outer = new cParameterGroup(mFilter, cWString(u"Outer"), 0, cWString(u"Outer"));
    cParameterGroup* inner = ShapeGroup(mFilter, u"Inner", 9.0);
    outer->Add(inner);
    auto* headerlessNoHeader = new cParameterGroup(mFilter, cWString(u"Hidden"), 2, cWString(u"Hidden"));
    headerlessNoHeader->Add(
        new cParameterDouble(mFilter, cWString(u"Depth"), 5.0, false, 0, 0, cWString(u"Depth"), cWString(), 1.0));
    headerlessNoHeader->SetDisclosed(false);
    mFilter->AddParameter(headerlessNoHeader);
    mFilter->AddParameter(outer);
    auto* noHeader = Build<cParameterGUIGroupNoHeader>();
    ASSERT_NE(noHeader, nullptr);
    auto* outerEditor = dynamic_cast<cParameterGUIGroup*>(Row().Line(1));
    ASSERT_NE(outerEditor, nullptr);
    auto* innerEditor = dynamic_cast<cParameterGUIGroup*>(outerEditor->Line(0));
    ASSERT_NE(innerEditor, nullptr);
    auto* depth = dynamic_cast<cParameterDoubleDefaultGUI*>(noHeader->Line(0));
    auto* size = dynamic_cast<cParameterDoubleDefaultGUI*>(innerEditor->Line(0));
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(size, nullptr);

    // Not disclosed: no gadget of its own, no child, no height: the outer group's header takes its place.
    EXPECT_EQ(noHeader->TitleId(), -1);
    EXPECT_EQ(depth->Ids().text, -1);
    int32_t x = 0;
    int32_t y = 0;
    RowWindow()->GetGadgetPositionUnits(outerEditor->TitleId(), &x, &y);
    const int32_t outerTop = y;
    // Disclosed: its child shows, still without a header.
    headerlessNoHeader->SetDisclosed(true);
    mPanel->RemoveAllGadgets();
    mPanel->CreateAllGadgets();
    EXPECT_EQ(noHeader->TitleId(), -1);
    EXPECT_TRUE(ShowsOnScreen(depth->Ids().text));
    RowWindow()->GetGadgetPositionUnits(outerEditor->TitleId(), &x, &y);
    EXPECT_EQ(y, outerTop + kEditorLineHeight);

    // Both plain groups open: the inner group's header and child show below the outer group's header.
    EXPECT_NE(cAIRequester::FindGadget(RowWindow(), innerEditor->TitleId()), nullptr);
    EXPECT_TRUE(ShowsOnScreen(size->Ids().text));
    int32_t innerY = 0;
    RowWindow()->GetGadgetPositionUnits(innerEditor->TitleId(), &x, &innerY);
    EXPECT_EQ(innerY, outerTop + 2 * kEditorLineHeight);
    // Closing the outer group removes the inner group's gadgets too.
    ClickGadgetOnScreen(mDisplay, RowWindow(), outerEditor->DiscloseId());
    EXPECT_FALSE(outer->Disclosed());
    EXPECT_TRUE(inner->Disclosed());
    EXPECT_EQ(innerEditor->TitleId(), -1);
    EXPECT_EQ(size->Ids().text, -1);
    ClickGadgetOnScreen(mDisplay, RowWindow(), outerEditor->DiscloseId());
    EXPECT_TRUE(ShowsOnScreen(size->Ids().text));
}

} // namespace

namespace {

// The x of a gadget in the row window; -1 when it does not exist.
int32_t GadgetLeft(cAIRequester* window, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, id);
    return gadget != nullptr ? gadget->mX1 : -1;
}

// Nested groups in a filter's row: the row's own real sits at the row's columns, the real of an open group one indent
// step to the right, the real of a group inside it a further step; a choice group's shown child is indented the
// same way. Closing the outer group takes the inner group's gadgets off the row and off the screen.
TEST_F(ChoiceGroupEditorsTest, OpenGroupsShowTheirChildrenOneIndentStepDeeperPerLevel) {
    constexpr int32_t kStep = cGUIContext::kIndentStep;
    mFilter->AddParameter(
        new cParameterDouble(mFilter, cWString(u"Top"), 1.0, false, 0, 0, cWString(u"Top"), cWString(), 1.0));
    cParameterGroup* outer = ShapeGroup(mFilter, u"Outer", 2.0);
    outer->Add(ShapeGroup(mFilter, u"Inner", 3.0));
    auto* choice = new cParameterGroupEnum(mFilter, cWString(u"Shape"), 0, 0, cWString(u"Which shape"));
    choice->Add(ShapeGroup(mFilter, u"Circle", 4.0));
    choice->Add(ShapeGroup(mFilter, u"Square", 5.0));
    outer->Add(choice);
    mFilter->AddParameter(outer);
    auto* top = Build<cParameterDoubleDefaultGUI>();
    ASSERT_NE(top, nullptr);
    auto* outerEditor = dynamic_cast<cParameterGUIGroup*>(Row().Line(1));
    ASSERT_NE(outerEditor, nullptr);
    auto* outerSize = dynamic_cast<cParameterDoubleDefaultGUI*>(outerEditor->Line(0));
    auto* innerEditor = dynamic_cast<cParameterGUIGroup*>(outerEditor->Line(1));
    auto* choiceEditor = dynamic_cast<cParameterGUIGroupEnum*>(outerEditor->Line(2));
    ASSERT_NE(outerSize, nullptr);
    ASSERT_NE(innerEditor, nullptr);
    ASSERT_NE(choiceEditor, nullptr);
    auto* innerSize = dynamic_cast<cParameterDoubleDefaultGUI*>(innerEditor->Line(0));
    ASSERT_NE(innerSize, nullptr);

    const int32_t base = GadgetLeft(RowWindow(), top->Ids().text);
    ASSERT_GE(base, 0);
    EXPECT_EQ(GadgetLeft(RowWindow(), outerSize->Ids().text), base + kStep);
    EXPECT_EQ(GadgetLeft(RowWindow(), innerSize->Ids().text), base + 2 * kStep);
    // The choice group's shown child is a group one step in from the choice; its real one step further.
    const int32_t choiceField = ShownSizeField(choiceEditor, 0);
    EXPECT_EQ(GadgetLeft(RowWindow(), choiceField), base + 3 * kStep);
    // The headers step in the same way: the inner group's disclosure button one step right of the outer one's.
    EXPECT_EQ(GadgetLeft(RowWindow(), innerEditor->DiscloseId()),
              GadgetLeft(RowWindow(), outerEditor->DiscloseId()) + kStep);
    EXPECT_TRUE(ShowsOnScreen(innerSize->Ids().text));

    const int32_t innerField = innerSize->Ids().text;
    PressGadgetAt(RowWindow(), outerEditor->DiscloseId(), 5, 5);
    EXPECT_FALSE(outerEditor->IsOpen());
    EXPECT_EQ(GadgetLeft(RowWindow(), innerField), -1);
    EXPECT_EQ(GadgetLeft(RowWindow(), choiceField), -1);
    EXPECT_FALSE(ShowsOnScreen(innerField));
    // Opened again, the children come back at their indent.
    PressGadgetAt(RowWindow(), outerEditor->DiscloseId(), 5, 5);
    EXPECT_EQ(GadgetLeft(RowWindow(), innerSize->Ids().text), base + 2 * kStep);
}

} // namespace
