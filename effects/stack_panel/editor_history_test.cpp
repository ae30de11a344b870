// An editor's gesture in the effect-stack panel's own window on the headless screen, around a real Blender filter on a
// real clip: each finished gesture (a number typed into the seed field, a drag of its jog gadget) becomes one entry of
// the stack's history, and the panel's undo brings the value from before the gesture back.
#include <gtest/gtest.h>

#include <memory>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/number_editors.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/string_gadget.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cParameterIntegerDefaultGUI;
using nFilterStack::cStackGUI;

class EditorHistoryTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1000, 700));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        RegisterBuiltinFilters();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"history"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        nFilterStack::InstallStackPanelView();
        mModel->ShowPanel(false);
        auto* blender = new cFSFBlender(mModel->Stack());
        blender->Seed()->SetValue(1234);
        mModel->Stack()->AddFilter(blender);
        mModel->Modified();
        mModel->Snapshot();
        RunIdleCallbacks();
    }
    void TearDown() override {
        ResetInputQueue();
        nFilterStack::UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    int32_t Seed() const { return static_cast<cFSFBlender*>(mModel->Stack()->FilterAt(0))->Seed()->Value(); }
    int32_t Entries() const { return mClip->mStackHistory.Count(); }
    // The Blender row's seed editor and its window (found afresh: an undo rebuilds the rows).
    cParameterIntegerDefaultGUI* SeedEditor() const {
        auto* row = static_cast<nFilterStack::cFilterGUI*>(nFilterStack::CurrentStackPanel()->Line(0));
        return row != nullptr && row->Count() > 0 ? dynamic_cast<cParameterIntegerDefaultGUI*>(row->Line(0)) : nullptr;
    }
    static cAIRequester* RowWindow() {
        return static_cast<nFilterStack::cFilterGUI*>(nFilterStack::CurrentStackPanel()->Line(0))->RowWindow();
    }
    // The idle turn's record of a change, as the program's idle callback makes it.
    bool Record() { return mModel->Snapshot(); }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    static inline int64_t sClock = 9000000;
};

TEST_F(EditorHistoryTest, EachGestureOnTheSeedIsOneHistoryEntryThatUndoTakesBack) {
    ASSERT_NE(SeedEditor(), nullptr);
    const int32_t entries = Entries();

    // Typed: each character through the field's filter, then Enter.
    {
        cAIRequester* window = RowWindow();
        const int32_t id = SeedEditor()->Ids().text;
        cAIButton* field = cAIRequester::FindGadget(window, id);
        ASSERT_NE(field, nullptr);
        cAIRequester::SetStringGadgetText(window, id, cWString());
        field->mText->mCaret = 0;
        SetActiveInputGadget(window, field);
        for (const char16_t* c = u"7y7"; *c != 0; ++c)
            EditStringGadget(cWString(c, 1), field, window, 0x10000, 0);
        EndStringGadgetEdit(field, window, kEntryEndEnter);
    }
    EXPECT_EQ(Seed(), 77);
    EXPECT_TRUE(Record());
    EXPECT_EQ(Entries(), entries + 1);

    // Dragged: 12 steps of the jog gadget, pressed where it shows and routed as the pointer routes a press.
    {
        cAIRequester* window = RowWindow();
        const int32_t id = SeedEditor()->Ids().jog;
        cAIButton* jog = cAIRequester::FindGadget(window, id);
        ASSERT_NE(jog, nullptr);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(window->GadgetToScreen(id, 10, 8, &x, &y), 1);
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushMotion(x + 48, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 48, y);
        HandleGadgetPress(window, jog, kGadgetPressLeft);
        while (PollInput(0) != kPollNothing) {
        }
    }
    EXPECT_EQ(Seed(), 89);
    EXPECT_TRUE(Record());
    EXPECT_EQ(Entries(), entries + 2);
    EXPECT_FALSE(Record()) << "nothing more changed";

    // Each undo takes one gesture back; the rebuilt editor shows the value.
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(Seed(), 77);
    ASSERT_NE(SeedEditor(), nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetText(RowWindow(), SeedEditor()->Ids().text), cWString(u"77"));
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(Seed(), 1234);
}

} // namespace
