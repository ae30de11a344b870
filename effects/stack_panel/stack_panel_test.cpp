// The effect-stack panel's window on the headless screen, around a real stack of Blender filters on a real clip: the
// rows follow the stack (last filter on top), nested tear-downs build once, the panel's undo and redo buttons step
// through the stack's history, the preview switch shows the stack in the clip's view while the image keeps its
// pixels, and closing the window closes the panel.
#include <gtest/gtest.h>

#include <memory>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;
using nFilterStack::cStackPanel;
namespace nIds = nFilterStack::nStackPanelIds;

constexpr int32_t kPanelClipWidth = 64;
constexpr int32_t kPanelClipHeight = 48;
constexpr uint32_t kPanelLeftColour = 0xffc02020;
constexpr uint32_t kPanelRightColour = 0xff2020c0;

class StackPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        RegisterBuiltinFilters();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kPanelClipWidth, kPanelClipHeight, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kPanelClipWidth, kPanelClipHeight, cWString(u"panel"), 24.0, 1.0, 0, 0,
                                  mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        mModel->Stack()->SetModified(false);
        nFilterStack::InstallStackPanelView();
        mPanel = nFilterStack::CurrentStackPanel();
        ASSERT_NE(mPanel, nullptr);
    }
    void TearDown() override {
        nFilterStack::UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    // A change as the add-filter menu makes it: one more Blender with the seed, then the idle turn, which records
    // the stack and brings the rows up to date.
    void AddBlender(int32_t seed) {
        auto* filter = new cFSFBlender(mModel->Stack());
        filter->Seed()->SetValue(seed);
        mModel->Stack()->AddFilter(filter);
        mModel->Modified();
        mModel->Snapshot();
        RunIdleCallbacks();
    }
    // A click on one of the window's buttons, as the window reports it.
    void Release(int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        cStackPanel::EventCallback(mPanel->Window(), 201, &event);
        RunIdleCallbacks();
    }
    cAIButton* Gadget(int32_t id) const { return cAIRequester::FindGadget(mPanel->Window(), id); }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    cStackPanel* mPanel = nullptr;
};

TEST_F(StackPanelTest, TheRowsFollowTheStackWithTheLastFilterOnTop) {
    mModel->ShowPanel(false);
    ASSERT_NE(mPanel->Window(), nullptr);
    EXPECT_TRUE(mPanel->Window()->mOpen);
    for (const int32_t id : {nIds::kApply, nIds::kAddFilter, nIds::kStackMenu, nIds::kStackBin, nIds::kPreview,
                             nIds::kUndo, nIds::kRedo})
        EXPECT_NE(Gadget(id), nullptr) << id;
    EXPECT_EQ(Gadget(nIds::kFirstRowGadget), nullptr) << "an empty stack has no rows";

    AddBlender(1);
    AddBlender(2);
    ASSERT_EQ(mPanel->Count(), 2);
    EXPECT_EQ(mPanel->RowFilter(0), mModel->Stack()->FilterAt(0));
    EXPECT_EQ(mPanel->RowFilter(1), mModel->Stack()->FilterAt(1));
    // The rows are built from the last filter: the first row id is the top row's, the second filter's.
    auto* second = static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(1));
    auto* first = static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(0));
    EXPECT_EQ(second->AreaId(), nIds::kFirstRowGadget);
    ASSERT_NE(Gadget(first->AreaId()), nullptr);
    EXPECT_LT(second->RowY(), first->RowY());

    // Emptied from outside the window (the stack menu, a script): the rows go.
    mModel->ClearAll();
    RunIdleCallbacks();
    EXPECT_EQ(mPanel->Count(), 0);
    EXPECT_EQ(Gadget(nIds::kFirstRowGadget), nullptr);
    EXPECT_NE(Gadget(nIds::kApply), nullptr);
}

TEST_F(StackPanelTest, ANestedTearDownBuildsOnceWhenTheOuterBuildEnds) {
    mModel->ShowPanel(false);
    AddBlender(1);
    mPanel->RemoveAllGadgets();
    mPanel->RemoveAllGadgets();
    EXPECT_EQ(Gadget(nIds::kApply), nullptr);
    EXPECT_EQ(Gadget(nIds::kFirstRowGadget), nullptr);
    mPanel->CreateAllGadgets();
    EXPECT_EQ(Gadget(nIds::kApply), nullptr) << "the outer tear-down still holds";
    mPanel->CreateAllGadgets();
    EXPECT_NE(Gadget(nIds::kApply), nullptr);
    EXPECT_NE(Gadget(nIds::kFirstRowGadget), nullptr);
    // Built once: a second build would have made the apply button twice, and removing it once would leave one.
    mPanel->Window()->RemoveGadget(nIds::kApply);
    EXPECT_EQ(Gadget(nIds::kApply), nullptr);
}

TEST_F(StackPanelTest, TheUndoAndRedoButtonsStepThroughTheStacksHistory) {
    mModel->ShowPanel(false);
    AddBlender(1);
    AddBlender(2);
    Release(nIds::kUndo);
    EXPECT_EQ(mModel->Stack()->FilterCount(), 1);
    EXPECT_EQ(mPanel->Count(), 1);
    Release(nIds::kUndo); // the first recorded state: nothing before it
    EXPECT_EQ(mModel->Stack()->FilterCount(), 1);
    Release(nIds::kRedo);
    EXPECT_EQ(mModel->Stack()->FilterCount(), 2);
    EXPECT_EQ(mPanel->Count(), 2);
}

TEST_F(StackPanelTest, ThePreviewShowsTheStackInTheViewAndTheImageKeepsItsPixels) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = ArgbPixel(x < kPanelClipWidth / 2 ? kPanelLeftColour : kPanelRightColour);
    std::unique_ptr<cRGBABlock> original(cRGBABlock::Clone(image));
    mModel->ShowPanel(false);
    AddBlender(7);

    Release(nIds::kPreview);
    EXPECT_TRUE(mModel->IsPreviewOn());
    EXPECT_TRUE(mPanel->Window()->IsGadgetSelected(nIds::kPreview));
    EXPECT_EQ(GetUpdateCallback(), &nFilterStack::RenderStackPreview);
    mClip->UpdateAll();
    int32_t changed = 0;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            changed += image->At(x, y) != original->At(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "the layer keeps its pixels";
    if (cRGBABlock* display = mClip->GetDisplayBuffer(); display != nullptr && display->HasPixels()) {
        int32_t shuffled = 0;
        for (int32_t x = 0; x < kPanelClipWidth / 2; ++x)
            shuffled += display->At(x, kPanelClipHeight / 2) == ArgbPixel(kPanelRightColour) ? 1 : 0;
        EXPECT_GT(shuffled, 0) << "the view shows the shuffled image";
    }

    // Apply switches the preview off first, then renders into the image as one undo step.
    Release(nIds::kApply);
    EXPECT_FALSE(mModel->IsPreviewOn());
    EXPECT_FALSE(mPanel->Window()->IsGadgetSelected(nIds::kPreview));
    EXPECT_EQ(GetUpdateCallback(), nullptr);
    int32_t applied = 0;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            applied += GetCurrentImage()->At(x, y) != original->At(x, y) ? 1 : 0;
    EXPECT_GT(applied, 0);
}

TEST_F(StackPanelTest, ClosingTheWindowClosesThePanelAndEndsThePreview) {
    mModel->ShowPanel(true);
    ASSERT_TRUE(mModel->IsPreviewOn());
    mPanel->Window()->Close();
    EXPECT_FALSE(mModel->IsShown());
    EXPECT_FALSE(mModel->IsPreviewOn());
    EXPECT_EQ(GetUpdateCallback(), nullptr);
    // Shown again: the same window opens.
    cAIRequester* window = mPanel->Window();
    mModel->ShowPanel(false);
    EXPECT_EQ(mPanel->Window(), window);
    EXPECT_TRUE(window->mOpen);
}

} // namespace
