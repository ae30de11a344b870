// The effect-stack panel's own history on a real stack in a real current clip: what a change records, what undo and
// redo bring back, and what neither of them records.
#include <gtest/gtest.h>

#include <vector>

#include "document/internal/clip_test_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/directional_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/internal/catalogue_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;

class StackHistoryTest : public cClipTest {
protected:
    void SetUp() override {
        RegisterBuiltinFilters();
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 48, u"history"));
        mPanel = cStackGUI::Create();
        mPanel->ClearAll();
        mPanel->Stack()->SetModified(false);
    }
    void TearDown() override {
        cStackGUI::Destroy();
        cClipTest::TearDown();
    }

    // A change as the panel makes it: one more blender filter with the seed, then the idle turn's record.
    bool AddBlender(int32_t seed) {
        auto* filter = new cFSFBlender(mPanel->Stack());
        filter->Seed()->SetValue(seed);
        mPanel->Stack()->AddFilter(filter);
        mPanel->Modified();
        return mPanel->Snapshot();
    }

    // The seeds of the stack's filters, in order.
    std::vector<int32_t> Seeds() const {
        std::vector<int32_t> seeds;
        cFilterStack* stack = mPanel->Stack();
        for (int32_t i = 0; i < stack->FilterCount(); ++i) {
            auto* blender = dynamic_cast<cFSFBlender*>(stack->FilterAt(i));
            seeds.push_back(blender != nullptr ? blender->Seed()->Value() : -1);
        }
        return seeds;
    }

    const cEffectStackHistory& History() const { return mClip->mStackHistory; }

    cStackGUI* mPanel = nullptr;
};

TEST_F(StackHistoryTest, TheStateBeforeTheFirstChangeIsNotRecordedAndAnUnchangedStackRecordsNothing) {
    EXPECT_FALSE(mPanel->Snapshot());
    EXPECT_EQ(History().Count(), 0);
    ASSERT_TRUE(AddBlender(7));
    EXPECT_EQ(History().Count(), 1);
    EXPECT_EQ(History().Position(), 1);
    EXPECT_FALSE(mPanel->Snapshot()) << "nothing changed since the record";

    // With one entry there is nothing to go back to, and nothing ahead.
    EXPECT_FALSE(mPanel->Undo());
    EXPECT_FALSE(mPanel->Redo());
    EXPECT_EQ(Seeds(), std::vector<int32_t>({7}));
    EXPECT_EQ(History().Position(), 1);
}

TEST_F(StackHistoryTest, UndoAndRedoStepThroughTheCopiesAndStopAtTheEnds) {
    ASSERT_TRUE(AddBlender(1));
    ASSERT_TRUE(AddBlender(2));
    ASSERT_TRUE(AddBlender(3));

    struct cStep {
        bool redo;
        bool moved;
        std::vector<int32_t> seeds;
    };
    const cStep steps[] = {
        {false, true, {1, 2}},   {false, true, {1}},       {false, false, {1}},   {true, true, {1, 2}},
        {true, true, {1, 2, 3}}, {true, false, {1, 2, 3}}, {false, true, {1, 2}},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.redo ? "redo" : "undo") << " to " << step.seeds.size());
        EXPECT_EQ(step.redo ? mPanel->Redo() : mPanel->Undo(), step.moved);
        EXPECT_EQ(Seeds(), step.seeds);
        EXPECT_EQ(History().Position(), int32_t(step.seeds.size()));
        // Neither step records anything, now or at the next idle turn.
        EXPECT_FALSE(mPanel->Snapshot());
        EXPECT_EQ(History().Count(), 3);
    }
}

TEST_F(StackHistoryTest, AChangeAfterAnUndoDropsTheUndoneStates) {
    ASSERT_TRUE(AddBlender(1));
    ASSERT_TRUE(AddBlender(2));
    ASSERT_TRUE(mPanel->Undo());
    ASSERT_TRUE(AddBlender(9));
    EXPECT_EQ(History().Count(), 2);
    EXPECT_EQ(History().Position(), 2);
    EXPECT_FALSE(mPanel->Redo()) << "the undone state is gone";
    ASSERT_TRUE(mPanel->Undo());
    EXPECT_EQ(Seeds(), std::vector<int32_t>({1}));
    ASSERT_TRUE(mPanel->Redo());
    EXPECT_EQ(Seeds(), std::vector<int32_t>({1, 9}));
}

TEST_F(StackHistoryTest, AChangeNotYetRecordedIsRecordedBeforeUndoStepsBack) {
    ASSERT_TRUE(AddBlender(1));
    // Cleared through the panel, with no idle turn before the undo.
    mPanel->ClearAll();
    ASSERT_TRUE(mPanel->Undo());
    EXPECT_EQ(Seeds(), std::vector<int32_t>({1}));
    ASSERT_TRUE(mPanel->Redo());
    EXPECT_TRUE(Seeds().empty());
}

TEST_F(StackHistoryTest, ABusyStackIsNotMarkedChanged) {
    mPanel->Stack()->BeginBusy();
    mPanel->ClearAll();
    mPanel->Stack()->EndBusy();
    EXPECT_FALSE(mPanel->Snapshot());
    EXPECT_EQ(History().Count(), 0);
}

TEST_F(StackHistoryTest, StoringIntoTheCurrentClipRecordsItsPendingChangeAndAnotherFileDoesNot) {
    ASSERT_TRUE(AddBlender(1));
    auto* filter = new cFSFBlender(mPanel->Stack());
    mPanel->Stack()->AddFilter(filter);
    mPanel->Modified();
    cConfigFile elsewhere;
    mPanel->StoreInClip(elsewhere);
    EXPECT_EQ(History().Count(), 1);
    mPanel->StoreInClip(mClip->mSettings);
    EXPECT_EQ(History().Count(), 2);
    EXPECT_TRUE(mClip->mSettings.HasSection(cWString(u"Stack")));
}

TEST_F(StackHistoryTest, WithoutACurrentClipThereIsNoHistoryToStepThrough) {
    ASSERT_TRUE(AddBlender(1));
    ASSERT_TRUE(AddBlender(2));
    mClip->Deactivate();
    EXPECT_FALSE(mPanel->Undo());
    EXPECT_EQ(Seeds(), std::vector<int32_t>({1, 2}));
}

TEST_F(StackHistoryTest, AFilterChosenFromTheAddMenuIsAChangeAndACancelledOrUnbuiltChoiceIsNone) {
    // Menu ids of the add-filter catalogue: the Blender, and the first filter whose class is not built.
    constexpr int32_t kBlenderMenuId = 68;
    for (int32_t id : {-1, nCatalogueTest::UnbuiltFilterId()}) {
        mPanel->RunMenuItem(id);
        EXPECT_FALSE(mPanel->Snapshot()) << "menu id " << id;
    }
    mPanel->RunMenuItem(kBlenderMenuId);
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_TRUE(mPanel->Snapshot());
    EXPECT_EQ(History().Count(), 1);
}

} // namespace

namespace {

// A handle dragged on the canvas through the preview tool is one step of the history, which undo takes back.
TEST_F(StackHistoryTest, AHandleDraggedOnTheCanvasIsOneStepOfTheHistory) {
    auto* blur = new nFilterStack::cFSFDirectionalBlur(mPanel->Stack());
    blur->HudPoint()->SetValue(nFilterStack::cPathPoint2D{20, 20, 0});
    mPanel->Stack()->AddFilter(blur);
    mPanel->Modified();
    ASSERT_TRUE(mPanel->Snapshot());
    nFilterStack::PreviewTool().SetContext(blur->CreateHudContext());
    cHudContext overlay;
    for (const auto& [buttons, x] : {std::pair{0u, 20.0}, {1u, 20.0}, {1u, 30.0}, {0u, 30.0}}) {
        cPenEvent event(x, 20);
        event.buttons = buttons;
        nFilterStack::PreviewTool().PointerEvent(event, overlay, 64, 48);
    }
    EXPECT_EQ(blur->HudPoint()->Value().x, 30);
    nFilterStack::PreviewTool().SetContext(nullptr);
    EXPECT_TRUE(mPanel->Snapshot());
    EXPECT_TRUE(mPanel->Undo());
    auto* undone = dynamic_cast<nFilterStack::cFSFDirectionalBlur*>(mPanel->Stack()->FilterAt(0));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->HudPoint()->Value().x, 20);
    // A press and release in place changes nothing and records nothing.
    nFilterStack::PreviewTool().SetContext(undone->CreateHudContext());
    for (const uint32_t buttons : {0u, 1u, 0u}) {
        cPenEvent event(20, 20);
        event.buttons = buttons;
        nFilterStack::PreviewTool().PointerEvent(event, overlay, 64, 48);
    }
    nFilterStack::PreviewTool().SetContext(nullptr);
    EXPECT_FALSE(mPanel->Snapshot());
}

} // namespace
