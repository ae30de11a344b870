#pragma once
// Test support for the parameter editors: a panel window on the headless screen whose events go to a group of editor
// lines, the editors made by the editor factory for real parameters of the parameter test filter, and the panel's
// seven columns. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/stack_panel/parameter_editor.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/hierarchical_gui.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "shell/input_queue.h"

// An open group of editor lines that counts what its editors tell it.
class cEditorTestGroup : public nFilterStack::cGroupGUI {
public:
    cEditorTestGroup() : cGroupGUI(nullptr) { SetOpen(true, false); }

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    int32_t HandleHeaderEvent(cAIRequester*, uint32_t, void*) override { return 0; }
    // It holds the editors as a filter row does: at the row's own columns.
    bool IndentsChildren() const override { return false; }
    void ParameterChanged() override { ++parameterChanges; }
    void Modified() override { ++modifications; }

    int32_t parameterChanges = 0;
    int32_t modifications = 0;
};

class cEditorScreenTest : public cRequesterScreenTest {
protected:
    static constexpr int32_t kPanelX = 0;
    static constexpr int32_t kPanelY = 20;
    static constexpr int32_t kPanelWidth = 340;
    static constexpr int32_t kPanelHeight = 240;
    static constexpr int32_t kFirstId = 1;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        mPanel = Window(kPanelX, kPanelY, kPanelWidth, kPanelHeight, kBackground);
        mPanel->mEventCallback = PanelEvent;
        mPanel->mInputHandler = cAIRequester::DispatchInput;
        mPanel->mUserData = &mGroup;
    }
    void TearDown() override {
        if (mBuilt)
            Remove();
        mGroup.DeleteParameterGUIs();
        cRequesterScreenTest::TearDown();
    }

    // The panel's columns: content from 4, inner right edge at the panel's width.
    static std::vector<int32_t> Columns() {
        const int32_t left = 4;
        const int32_t right = kPanelWidth;
        return {left, left + 20, left + 44, left + 132, left + 288, right - 64, right - 60};
    }

    // The factory's editor for the parameter, appended to the group.
    template <class tEditor> tEditor* MakeEditor(nFilterStack::cParameter* parameter) {
        nHierarchicalGUI::cGUILine* editor = nFilterStack::MakeParameterGUI(&mGroup, parameter);
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return nullptr;
        mGroup.AddLine(editor, false);
        return dynamic_cast<tEditor*>(editor);
    }

    // Builds every line's gadgets from the top of the panel; the height they took.
    int32_t Build() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = Columns();
        context.SetColumns(columns);
        mGroup.CreateGadgets(context);
        mBuilt = true;
        mNextId = context.GadgetId();
        return context.Y();
    }
    int32_t Remove() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = Columns();
        context.SetColumns(columns);
        mGroup.RemoveGadgets(context);
        mBuilt = false;
        return context.Y();
    }

    // Types the text into a string gadget of a window (each character through the window's edit filter) and enters it.
    static void TypeInto(cAIRequester* window, int32_t id, const char16_t* text) {
        cAIButton* field = cAIRequester::FindGadget(window, id);
        ASSERT_NE(field, nullptr) << id;
        cAIRequester::SetStringGadgetText(window, id, cWString());
        field->mText->mCaret = 0;
        SetActiveInputGadget(window, field);
        for (const char16_t* c = text; *c != 0; ++c)
            EditStringGadget(cWString(c, 1), field, window, 0x10000, 0);
        EndStringGadgetEdit(field, window, kEntryEndEnter);
    }

    // A drag with the left button on a gadget from one point to another (gadget pixels) through the press-and-hold
    // dispatch: the press reaches the input state first, the motion and the release wait on the screen.
    void DragOnGadget(cAIRequester* window, int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t fromX = 0;
        int32_t fromY = 0;
        int32_t toX = 0;
        int32_t toY = 0;
        ASSERT_EQ(window->GadgetToScreen(id, x0, y0, &fromX, &fromY), 1);
        ASSERT_EQ(window->GadgetToScreen(id, x1, y1, &toX, &toY), 1);
        cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr);
        sClock += 100000; // far from any click before: no double click
        mDisplay->UseManualClock(sClock);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, fromX, fromY);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushMotion(toX, toY);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, toX, toY);
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
    }

    static int64_t PanelEvent(cAIRequester* requester, uint32_t code, void* data) {
        auto* group = static_cast<cEditorTestGroup*>(requester->mUserData);
        return group != nullptr ? group->HandleEvent(requester, code, data) : 1;
    }

    nParameterTest::cTestFilter mFilter;
    cEditorTestGroup mGroup;
    cAIRequester* mPanel = nullptr;
    bool mBuilt = false;
    static inline int64_t sClock = 5000000;
    int32_t mNextId = kFirstId;
};
