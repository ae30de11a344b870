// The levels editor and the on/off group in the real effect-stack panel over a real clip: each gesture in an editor
// is one step of the panel's history, which the panel's undo button takes back and its redo button brings again.
#include <gtest/gtest.h>

#include <memory>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kinds_filter.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/histogram_editors.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/string_gadget.h"

namespace {

using nFilterStack::cStackGUI;
using nFilterStack::cStackPanel;
namespace nUndoIds = nFilterStack::nStackPanelIds;

class EditorUndoTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        nParameterKinds::RegisterEveryKindFilter();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"undo"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        mModel->Stack()->SetModified(false);
        nFilterStack::InstallStackPanelView();
        mPanel = nFilterStack::CurrentStackPanel();
        ASSERT_NE(mPanel, nullptr);
        mModel->ShowPanel(false);
        mModel->Stack()->AddFilter(new nParameterKinds::cEveryKindFilter(mModel->Stack()));
        mModel->Modified();
        mModel->Snapshot();
        RunIdleCallbacks();
        ASSERT_EQ(mPanel->Count(), 1);
    }
    void TearDown() override {
        nFilterStack::UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    nFilterStack::cFilter* Filter() const { return mModel->Stack()->FilterAt(0); }
    nFilterStack::cFilterGUI& Row() const { return *static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(0)); }
    // The parameter of the every-kind filter made by the row of the kind's table with that name, and its editor.
    int32_t KindIndex(const char* name) const {
        for (int32_t i = 0; i < int32_t(std::size(nParameterKinds::kParameterKinds)); ++i)
            if (std::string(nParameterKinds::kParameterKinds[i].name) == name)
                return i;
        return -1;
    }
    // The row's only editor line of the class (kinds without an editor have no line).
    template <class T> T* Editor() const {
        for (int32_t i = 0; i < Row().Count(); ++i)
            if (auto* editor = dynamic_cast<T*>(Row().Line(i)))
                return editor;
        return nullptr;
    }
    template <class T> T* Parameter(const char* kind) const {
        return dynamic_cast<T*>(Filter()->Parameter(KindIndex(kind)));
    }

    // A toolkit event of a gadget of the row window, as the window hands it to the panel.
    void Send(uint32_t code, int32_t id, double x = 0, double y = 0) {
        cAIPointerEvent event;
        event.gadget = id;
        event.x = x;
        event.y = y;
        Row().RowWindow()->mEventCallback(Row().RowWindow(), code, &event);
    }
    // The idle turn that records the change, then one of the panel's buttons.
    void Record() {
        EXPECT_TRUE(mModel->Snapshot()) << "the gesture marked the stack changed";
        RunIdleCallbacks();
    }
    void Release(int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        cStackPanel::EventCallback(mPanel->Window(), nFilterStack::kEditorEventReleased, &event);
        RunIdleCallbacks();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    cStackPanel* mPanel = nullptr;
};

// A drag of the middle input handle over several moves is one step; so is a level typed into a field; so is the
// on/off group's switch. Undo takes each back in turn, redo brings the last again.
TEST_F(EditorUndoTest, EachGestureIsOneStepOfThePanelsHistory) {
    auto* levels = Editor<nFilterStack::cParameterHistogramDefaultGUI>();
    ASSERT_NE(levels, nullptr);
    const int32_t width = levels->InputViewWidth();
    ASSERT_GT(width, 100);
    const int32_t historyBefore = mClip->mStackHistory.Count();

    // The drag: press on the handle at 128, three moves, release at 64.
    Send(nFilterStack::kEditorEventPressed, levels->InputViewId(), 128 * width / 255, 120);
    for (int32_t level : {110, 90, 70})
        Send(nFilterStack::kEditorEventHeld, levels->InputViewId(), level * width / 255 + 1, 120);
    EXPECT_EQ(Parameter<nFilterStack::cParameterHistogram>("histogram")->Value().InputLevel(1), 128)
        << "the parameter waits for the release";
    Send(nFilterStack::kEditorEventReleased, levels->InputViewId(), 64 * width / 255 + 1, 120);
    EXPECT_EQ(Parameter<nFilterStack::cParameterHistogram>("histogram")->Value().InputLevel(1), 64);
    Record();
    EXPECT_EQ(mClip->mStackHistory.Count(), historyBefore + 1);

    // A level typed into the last output field.
    levels = Editor<nFilterStack::cParameterHistogramDefaultGUI>();
    ASSERT_NE(levels, nullptr);
    cAIRequester::SetStringGadgetText(Row().RowWindow(), levels->OutputFieldId(2), cWString(u"200"));
    Send(nFilterStack::kEditorEventReleased, levels->OutputFieldId(2));
    EXPECT_EQ(Parameter<nFilterStack::cParameterHistogram>("histogram")->Value().OutputLevel(2), 200);
    Record();
    EXPECT_EQ(mClip->mStackHistory.Count(), historyBefore + 2);

    // The on/off group's switch.
    auto* onOff = Editor<nFilterStack::cParameterGUIGroupBool>();
    ASSERT_NE(onOff, nullptr);
    const bool on = Parameter<nFilterStack::cParameterGroupBool>("group with a switch")->Value();
    Send(nFilterStack::kEditorEventPressed, onOff->CheckId());
    Send(nFilterStack::kEditorEventReleased, onOff->CheckId());
    EXPECT_NE(Parameter<nFilterStack::cParameterGroupBool>("group with a switch")->Value(), on);
    Record();
    EXPECT_EQ(mClip->mStackHistory.Count(), historyBefore + 3);

    struct cStep {
        const char* what;
        bool redo;
        bool on;
        int32_t input1;
        int32_t output2;
    };
    const cStep steps[] = {
        {"undo the switch", false, on, 64, 200},
        {"undo the typed level", false, on, 64, 255},
        {"undo the drag", false, on, 128, 255},
        {"redo the drag", true, on, 64, 255},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.what);
        Release(step.redo ? nUndoIds::kRedo : nUndoIds::kUndo);
        ASSERT_EQ(mModel->Stack()->FilterCount(), 1);
        EXPECT_EQ(Parameter<nFilterStack::cParameterGroupBool>("group with a switch")->Value(), step.on);
        const cHistogram value = Parameter<nFilterStack::cParameterHistogram>("histogram")->Value();
        EXPECT_EQ(value.InputLevel(1), step.input1);
        EXPECT_EQ(value.OutputLevel(2), step.output2);
    }
}

} // namespace
