// The effect-stack panel's window on the headless screen, around a real stack of Blender filters on a real clip: the
// rows follow the stack (last filter on top), nested tear-downs build once, the panel's undo and redo buttons step
// through the stack's history, the preview switch shows the stack in the clip's view while the image keeps its
// pixels, and closing the window closes the panel. The option fields pick from their menus, the list scrolls within
// its content, a row dragged by its name moves its filter as one history step, a resize keeps the width, the settings
// and a room keep the split and the window's layout, the preview shows the chosen split, and the layers' gauge of an
// apply to every layer stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "document/document.h"
#include "document/frame_commands.h"
#include "document/frame_composition.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/layout_rect.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "platform/testing/temp_folder.h"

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
        // Room for the whole panel and the menus it pops up below it.
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1000, 700));
        ASSERT_EQ(DisplayResized(mRecord), 1);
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
    nFilterStack::cFilterGUI* Row(int32_t index) const {
        return static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(index));
    }
    // A drag of a row's name with the left button, from 5 pixels into the name to the list position y, through the
    // toolkit's press-and-hold dispatch: the press reaches the input state first, the motion and the release wait on
    // the screen.
    void DragRowName(nFilterStack::cFilterGUI* row, int32_t listY) {
        cAIRequester* window = row->RowWindow();
        ASSERT_NE(window, nullptr);
        int32_t fromX = 0;
        int32_t fromY = 0;
        ASSERT_EQ(window->GadgetToScreen(row->NameId(), 5, 5, &fromX, &fromY), 1);
        const int32_t toY = fromY + listY - (row->RowY() + 5);
        cAIButton* gadget = cAIRequester::FindGadget(window, row->NameId());
        ASSERT_NE(gadget, nullptr);
        sClock += 1000000; // far from any click before: no double click
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(fromX, fromY);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, fromX, fromY);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushMotion(fromX, (fromY + toY) / 2);
        mDisplay->PushMotion(fromX, toY);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, fromX, toY);
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
        RunIdleCallbacks();
    }
    // A click of the left button on one of the window's gadgets through the toolkit's dispatch: the press reaches the
    // input state first, the release waits on the screen.
    void ClickGadget(int32_t id) {
        cAIRequester* window = mPanel->Window();
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(window->GadgetToScreen(id, 5, 5, &x, &y), 1);
        cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr);
        sClock += 1000000; // far from any click before: no double click
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
        RunIdleCallbacks();
    }
    // The window's resize as its frame asks for it.
    void ResizePanel(int32_t height) {
        cAIRequester* window = mPanel->Window();
        cAILayoutRect rect(window->mX + window->mInnerLeft, window->mY + window->mInnerTop, 900, height, 0);
        window->SendEvent(105, &rect);
    }
    // The stack's filters by seed, filter 0 first; the rows must follow it.
    std::vector<int32_t> Seeds() const {
        std::vector<int32_t> seeds;
        for (int32_t i = 0; i < mModel->Stack()->FilterCount(); ++i) {
            auto* blender = static_cast<cFSFBlender*>(mModel->Stack()->FilterAt(i));
            seeds.push_back(int32_t(blender->Seed()->Value()));
            EXPECT_EQ(mPanel->RowFilter(i), blender) << i;
        }
        return seeds;
    }
    static inline int64_t sClock = 7000000;
    // The rows live in the scrolling list's window.
    cAIButton* RowGadget(int32_t id) const {
        return mPanel->ListWindow() != nullptr ? cAIRequester::FindGadget(mPanel->ListWindow(), id) : nullptr;
    }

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
    EXPECT_EQ(RowGadget(nIds::kFirstRowGadget), nullptr) << "an empty stack has no rows";

    AddBlender(1);
    AddBlender(2);
    ASSERT_EQ(mPanel->Count(), 2);
    EXPECT_EQ(mPanel->RowFilter(0), mModel->Stack()->FilterAt(0));
    EXPECT_EQ(mPanel->RowFilter(1), mModel->Stack()->FilterAt(1));
    // The rows are built from the last filter: the first row id is the top row's, the second filter's.
    auto* second = static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(1));
    auto* first = static_cast<nFilterStack::cFilterGUI*>(mPanel->Line(0));
    EXPECT_EQ(second->AreaId(), nIds::kFirstRowGadget);
    ASSERT_NE(RowGadget(first->AreaId()), nullptr);
    EXPECT_LT(second->RowY(), first->RowY());

    // Emptied from outside the window (the stack menu, a script): the rows go.
    mModel->ClearAll();
    RunIdleCallbacks();
    EXPECT_EQ(mPanel->Count(), 0);
    EXPECT_EQ(RowGadget(nIds::kFirstRowGadget), nullptr);
    EXPECT_NE(Gadget(nIds::kApply), nullptr);
}

TEST_F(StackPanelTest, ANestedTearDownBuildsOnceWhenTheOuterBuildEnds) {
    mModel->ShowPanel(false);
    AddBlender(1);
    mPanel->RemoveAllGadgets();
    mPanel->RemoveAllGadgets();
    EXPECT_EQ(Gadget(nIds::kApply), nullptr);
    EXPECT_EQ(RowGadget(nIds::kFirstRowGadget), nullptr);
    mPanel->CreateAllGadgets();
    EXPECT_EQ(Gadget(nIds::kApply), nullptr) << "the outer tear-down still holds";
    mPanel->CreateAllGadgets();
    EXPECT_NE(Gadget(nIds::kApply), nullptr);
    EXPECT_NE(RowGadget(nIds::kFirstRowGadget), nullptr);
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

// A render sets each filter to the frame it renders; the preview and an apply give the values back afterwards, and the
// preview leaves no undo step and no changed tile behind.
TEST_F(StackPanelTest, APreviewAndAnApplyGiveTheFiltersTheirValuesBackAndThePreviewLeavesNoTrace) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = ArgbPixel(x < kPanelClipWidth / 2 ? kPanelLeftColour : kPanelRightColour);
    mModel->ShowPanel(false);
    AddBlender(11);
    // The seed keyed at frames 0 (11) and 10 (20011); the editor left at frame 10's value while the clip shows
    // frame 0.
    auto* blender = static_cast<cFSFBlender*>(mModel->Stack()->FilterAt(0));
    blender->KeyList()->SetTime(0, false);
    blender->Seed()->ToggleKey();
    blender->KeyList()->SetTime(10, false);
    blender->Seed()->SetValue(20011);
    ASSERT_EQ(blender->Seed()->KeyCount(), 2);
    ASSERT_EQ(mClip->mCurrentFrame, 0);
    const void* newest = GetNewestUndoObject();
    mClip->mDirtyTileCount = 0;

    Release(nIds::kPreview);
    ASSERT_TRUE(mModel->IsPreviewOn());
    mClip->UpdateAll();
    EXPECT_EQ(blender->Seed()->Value(), 20011) << "the preview gives the seed back";
    EXPECT_EQ(GetNewestUndoObject(), newest) << "the preview records no undo step";
    EXPECT_EQ(mClip->mDirtyTileCount, 0) << "the preview leaves no changed tile";

    Release(nIds::kApply);
    ASSERT_FALSE(mModel->IsPreviewOn());
    EXPECT_EQ(blender->Seed()->Value(), 20011) << "the apply gives the seed back";
    EXPECT_NE(GetNewestUndoObject(), newest) << "the apply is an undo step";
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


// Each option field pops its menu up at the pointer; a chosen item is stored in the
// model and named on the field, Escape keeps the value.
TEST_F(StackPanelTest, TheOptionFieldsStoreTheChosenItemAndNameIt) {
    mModel->ShowPanel(false);
    cAIRequester* window = mPanel->Window();
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t row; // -1: Escape
        int32_t (cStackGUI::*value)() const;
        int32_t expected;
        uint32_t text; // the field's text afterwards
    };
    const cCase cases[] = {
        {"split: original right", nIds::kSplitMode, 2, &cStackGUI::SplitMode, 2, 25716},
        {"split: bypass", nIds::kSplitMode, 5, &cStackGUI::SplitMode, 5, 25725},
        {"split: escape", nIds::kSplitMode, -1, &cStackGUI::SplitMode, 5, 25725},
        {"split: whole image", nIds::kSplitMode, 0, &cStackGUI::SplitMode, 0, 25726},
        {"target: all layers", nIds::kApplyTarget, 2, &cStackGUI::ApplyTarget, 2, 25992},
        {"target: colour group", nIds::kApplyTarget, 1, &cStackGUI::ApplyTarget, 1, 25991},
        {"frames: all frames", nIds::kApplyFrames, 1, &cStackGUI::ApplyFrames, 1, 25996},
        {"frames: escape", nIds::kApplyFrames, -1, &cStackGUI::ApplyFrames, 1, 25996},
        // The instance menu lists the layer's own mode first, then every frame, then each image.
        {"instance: every frame", nIds::kInstanceMode, 1, &cStackGUI::InstanceMode, 0, 25952},
        {"instance: each image", nIds::kInstanceMode, 2, &cStackGUI::InstanceMode, 1, 25953},
        {"instance: layer's mode", nIds::kInstanceMode, 0, &cStackGUI::InstanceMode, 2, 11026000},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputQueue();
        int32_t px = 0;
        int32_t py = 0;
        ASSERT_EQ(window->GadgetToScreen(c.gadget, 5, 5, &px, &py), 1);
        if (c.row >= 0) {
            // The menu opens just below the pointer, rows 17 high.
            const int32_t y = py + (c.row + 1) * 17;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(px + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, px + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, px + 30, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        PressGadgetAt(window, c.gadget, 5, 5);
        EXPECT_EQ((mModel->*c.value)(), c.expected);
        EXPECT_EQ(cAIRequester::GetGadgetText(window, c.gadget), GetLocalizedText(c.text));
    }
    // The manipulators switch shows the handles while selected.
    ASSERT_TRUE(window->IsGadgetSelected(nIds::kManipulators));
    Release(nIds::kManipulators);
    EXPECT_TRUE(mModel->AreManipulatorsHidden());
    EXPECT_FALSE(window->IsGadgetSelected(nIds::kManipulators));
    Release(nIds::kManipulators);
    EXPECT_FALSE(mModel->AreManipulatorsHidden());
}

// Rows beyond the visible part scroll with the wheel, within 0 .. content - visible; a list that shrinks pulls the
// scroll position back.
TEST_F(StackPanelTest, TheListScrollsWithinItsContent) {
    mModel->ShowPanel(false);
    for (int32_t seed = 1; seed <= 8; ++seed)
        AddBlender(seed);
    ASSERT_NE(mPanel->ListWindow(), nullptr);
    const int32_t visible = mPanel->VisibleHeight();
    ASSERT_GT(mPanel->ContentHeight(), visible + 40) << "eight rows do not fit";
    const int32_t limit = mPanel->ContentHeight() - visible;
    int32_t rowsTop = 0;
    int32_t listX = 0;
    ASSERT_EQ(mPanel->ListWindow()->GadgetToScreen(nIds::kFirstRowGadget, 0, 0, &listX, &rowsTop), 1);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_EQ(mPanel->Window()->GadgetToScreen(nIds::kListArea, 20, 20, &x, &y), 1);
    // A wheel turn as the toolkit routes it: to the requester under the pointer and its parents until one takes it.
    auto wheel = [&](int32_t steps) {
        cAIRequester* target = RequesterAt(x, y, true);
        ASSERT_NE(target, nullptr);
        for (; target != nullptr; target = target->mParent) {
            int32_t localX = 0;
            int32_t localY = 0;
            cAIRequester::ScreenToLocalInt(target, x, y, &localX, &localY);
            if (target->SendPointerEvent(cAIRequester::GadgetAt(target, localX, localY), steps) == 42)
                return;
        }
        ADD_FAILURE() << "nobody took the wheel";
    };
    struct cStep {
        int32_t steps;
        int32_t scroll;
    };
    // Wheel steps towards the user scroll down by 10 pixels each.
    const cStep steps[] = {{-2, 20}, {1, 10}, {5, 0}, {-1000, limit}, {-1, limit}};
    for (const cStep& step : steps) {
        wheel(step.steps);
        EXPECT_EQ(mPanel->Scroll(), step.scroll) << step.steps;
        int32_t total = 0;
        int32_t shown = 0;
        int32_t position = 0;
        mPanel->Window()->GetScrollerValues(nIds::kScroller, &total, &shown, &position);
        EXPECT_EQ(position, step.scroll);
        EXPECT_EQ(total, mPanel->ContentHeight());
        // The list window is moved up by the scroll position.
        int32_t listY = 0;
        ASSERT_EQ(mPanel->ListWindow()->GadgetToScreen(nIds::kFirstRowGadget, 0, 0, &listX, &listY), 1);
        EXPECT_EQ(listY, rowsTop - step.scroll);
    }
    // The scroller's own drag sets the position too.
    cAIScrollEvent drag;
    drag.gadget = nIds::kScroller;
    drag.valueY = 15;
    mPanel->Window()->SendEvent(214, &drag);
    EXPECT_EQ(mPanel->Scroll(), 15);
    wheel(-1000);
    ASSERT_EQ(mPanel->Scroll(), limit);
    // The rows go but one: the next build pulls the scroll position back to the shorter list's end.
    mModel->ClearAll();
    AddBlender(9);
    ASSERT_LT(mPanel->ContentHeight() - visible, limit);
    EXPECT_LE(mPanel->Scroll(), std::max(mPanel->ContentHeight() - visible, 0));
}

// The scroller's two arrow buttons sit at its far end beside the list frame; a click on either steps the list by 40
// pixels within 0 .. content - visible, and the scroller and the list window follow.
TEST_F(StackPanelTest, TheScrollersArrowButtonsStepTheList) {
    mModel->ShowPanel(false);
    for (int32_t seed = 1; seed <= 8; ++seed)
        AddBlender(seed);
    ASSERT_NE(mPanel->ListWindow(), nullptr);
    const int32_t visible = mPanel->VisibleHeight();
    const int32_t limit = mPanel->ContentHeight() - visible;
    ASSERT_GT(limit, 80) << "eight rows do not fit";
    cAIRequester* window = mPanel->Window();
    // Up below the scroller, down below up, both within the frame's height and as wide as the scroller.
    int32_t frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    ASSERT_EQ(window->GadgetToScreen(nIds::kListFrame, 0, 0, &frameX, &frameY), 1);
    cAIRequester::GetGadgetSize(window, nIds::kListFrame, &frameWidth, &frameHeight);
    int32_t scrollerX = 0, scrollerY = 0, scrollerWidth = 0, scrollerHeight = 0;
    ASSERT_EQ(window->GadgetToScreen(nIds::kScroller, 0, 0, &scrollerX, &scrollerY), 1);
    cAIRequester::GetGadgetSize(window, nIds::kScroller, &scrollerWidth, &scrollerHeight);
    int32_t upX = 0, upY = 0, downX = 0, downY = 0, arrowWidth = 0, arrowHeight = 0;
    ASSERT_EQ(window->GadgetToScreen(nIds::kScrollUp, 0, 0, &upX, &upY), 1);
    ASSERT_EQ(window->GadgetToScreen(nIds::kScrollDown, 0, 0, &downX, &downY), 1);
    cAIRequester::GetGadgetSize(window, nIds::kScrollDown, &arrowWidth, &arrowHeight);
    EXPECT_EQ(scrollerY, frameY);
    EXPECT_GT(scrollerX, frameX + frameWidth - 1);
    EXPECT_EQ(upX, scrollerX);
    EXPECT_EQ(downX, scrollerX);
    EXPECT_EQ(arrowWidth, scrollerWidth);
    EXPECT_EQ(upY, scrollerY + scrollerHeight);
    EXPECT_EQ(downY, upY + arrowHeight);
    EXPECT_EQ(downY + arrowHeight, frameY + frameHeight);
    int32_t rowsTop = 0;
    int32_t listX = 0;
    ASSERT_EQ(mPanel->ListWindow()->GadgetToScreen(nIds::kFirstRowGadget, 0, 0, &listX, &rowsTop), 1);
    struct cStep {
        int32_t gadget;
        int32_t clicks;
        int32_t scroll;
    };
    const cStep steps[] = {{nIds::kScrollDown, 1, 40},
                           {nIds::kScrollDown, 1, 80},
                           {nIds::kScrollUp, 1, 40},
                           {nIds::kScrollUp, 2, 0},
                           {nIds::kScrollDown, (limit + 39) / 40 + 1, limit},
                           {nIds::kScrollUp, 1, limit - 40}};
    for (const cStep& step : steps) {
        SCOPED_TRACE(std::string(step.gadget == nIds::kScrollUp ? "up" : "down") + " x " + std::to_string(step.clicks));
        for (int32_t i = 0; i < step.clicks; ++i)
            ClickGadget(step.gadget);
        EXPECT_EQ(mPanel->Scroll(), step.scroll);
        int32_t total = 0;
        int32_t shown = 0;
        int32_t position = 0;
        window->GetScrollerValues(nIds::kScroller, &total, &shown, &position);
        EXPECT_EQ(position, step.scroll);
        int32_t listY = 0;
        ASSERT_EQ(mPanel->ListWindow()->GadgetToScreen(nIds::kFirstRowGadget, 0, 0, &listX, &listY), 1);
        EXPECT_EQ(listY, rowsTop - step.scroll);
    }
}

// A row dragged by its name lands just above the row under the drop (below every row past the middle of the bottom
// one); the stack's order, which is its render order, follows as one step of its history.
TEST_F(StackPanelTest, DraggingARowMovesItsFilterAsOneHistoryStep) {
    mModel->ShowPanel(false);
    for (int32_t seed = 1; seed <= 3; ++seed)
        AddBlender(seed);
    // Closed rows in a taller window: the list shows whole.
    for (int32_t i = 0; i < 3; ++i)
        mModel->Stack()->FilterAt(i)->SetDisclosed(false);
    ResizePanel(300);
    ASSERT_EQ(Seeds(), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_LE(mPanel->ContentHeight(), mPanel->VisibleHeight());
    auto top = [this](int32_t i) { return Row(i)->RowY(); };
    auto middle = [&](int32_t i) { return top(i) + 4; };

    struct cCase {
        const char* name;
        int32_t row;   // the dragged row's filter index
        int32_t where; // 0..2: into that row's zone; 3: below every row
        std::vector<int32_t> seeds;
    };
    const cCase cases[] = {
        {"top row onto itself", 2, 2, {1, 2, 3}},
        {"top row below every row", 2, 3, {3, 1, 2}},
        {"bottom row onto the top row", 0, 2, {1, 2, 3}},
        {"middle row onto the row below it", 1, 0, {1, 2, 3}},
        {"middle row below every row", 1, 3, {2, 1, 3}},
    };
    int32_t steps = 0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> before = Seeds();
        const int32_t y = c.where == 3 ? mPanel->ContentHeight() - 1 : middle(c.where);
        DragRowName(Row(c.row), y);
        EXPECT_EQ(mPanel->DragRow(), nullptr) << "the drop ends the drag";
        EXPECT_EQ(cAIRequester::FindGadget(mPanel->ListWindow(), nIds::kDragBand), nullptr) << "the mark goes";
        // A drop in the row's own zone, or onto the row above it, changes nothing.
        const std::vector<int32_t> after = Seeds();
        if (c.seeds == before) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(after, c.seeds);
            ++steps;
        }
        mModel->Snapshot();
    }
    ASSERT_GT(steps, 0);
    // Each move is one history step: undoing them brings the first order back.
    for (int32_t i = 0; i < steps; ++i)
        Release(nIds::kUndo);
    EXPECT_EQ(Seeds(), (std::vector<int32_t>{1, 2, 3}));
}

// While a row is held, the insertion mark shows where it would land; the only row cannot be dragged.
TEST_F(StackPanelTest, TheInsertionMarkFollowsTheHeldRowAndTheOnlyRowStays) {
    mModel->ShowPanel(false);
    AddBlender(1);
    mPanel->StartRowDrag(Row(0), 5, 5);
    EXPECT_EQ(mPanel->DragRow(), nullptr) << "one row: nothing to reorder";
    mPanel->DropRow(Row(0), 5, mPanel->ContentHeight() - 1);
    EXPECT_EQ(Seeds(), (std::vector<int32_t>{1}));

    AddBlender(2);
    mPanel->StartRowDrag(Row(1), 5, 5);
    ASSERT_EQ(mPanel->DragRow(), Row(1));
    struct cMark {
        int32_t y;
        int32_t at; // the band's middle, list pixels
        bool line;
    };
    const cMark marks[] = {{Row(0)->RowY() + 2, Row(0)->RowY(), true},
                           {mPanel->ContentHeight() - 1, mPanel->ContentHeight(), false}};
    for (const cMark& m : marks) {
        mPanel->TrackRowDrag(m.y);
        const cAIButton* band = cAIRequester::FindGadget(mPanel->ListWindow(), nIds::kDragBand);
        ASSERT_NE(band, nullptr) << m.y;
        EXPECT_NEAR((band->mY1 + band->mY2) / 2 - mPanel->ListWindow()->mInnerTop, m.at, 1) << m.y;
        EXPECT_EQ(cAIRequester::FindGadget(mPanel->ListWindow(), nIds::kDragLine) != nullptr, m.line) << m.y;
    }
    mPanel->DropRow(Row(1), 5, Row(1)->RowY() + 2);
    EXPECT_EQ(cAIRequester::FindGadget(mPanel->ListWindow(), nIds::kDragBand), nullptr);
    EXPECT_EQ(Seeds(), (std::vector<int32_t>{1, 2}));
}

// A resize keeps the panel's width and at least its height; the list takes the height it gets.
TEST_F(StackPanelTest, AResizeKeepsTheWidthAndGivesTheListTheHeight) {
    mModel->ShowPanel(false);
    AddBlender(1);
    const int32_t listBefore = mPanel->VisibleHeight();
    struct cCase {
        int32_t height;
        int32_t inner; // the inner height afterwards
    };
    for (const cCase& c : {cCase{300, 300}, cCase{40, 145}}) {
        ResizePanel(c.height);
        EXPECT_EQ(mPanel->Window()->mInnerWidth, 477) << c.height;
        EXPECT_EQ(mPanel->Window()->mInnerHeight, c.inner) << c.height;
        EXPECT_EQ(mPanel->VisibleHeight(), listBefore + c.inner - 145) << c.height;
        EXPECT_NE(Gadget(nIds::kApply), nullptr);
        EXPECT_NE(mPanel->ListWindow(), nullptr);
    }
}

// The settings pass reads the simple mode and the split from section "EffectStackGUI" (a damaged or missing value
// keeps the current one, positions are clamped to 0..1) and makes the window, closed, for the room's layout; the exit
// pass writes them back.
TEST_F(StackPanelTest, TheSettingsKeepTheSplitAndTheSimpleMode) {
    cTempFolder folder;
    const std::string install = folder.Path() + "/install";
    const std::string root = folder.Path() + "/root";
    std::filesystem::create_directories(install + "/Default Config");
    std::filesystem::create_directories(root);
    std::ofstream(install + "/Default Config/config.ini")
        << "[EffectStackGUI]\nSimpleEffect=1\nPreviewSplitMode=3\nPreviewSplitX=0.25\nPreviewSplitY=7\n";
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(cFilePath(MultiByteToWString(install.c_str(), 1)), MultiByteToWString(root.c_str(), 1));
    ASSERT_NE(manager->ConfigFile(), nullptr);
    const cWString section(cStackGUI::kSettingsSection);
    auto text = [&](const char16_t* key) { return Narrow(GetConfigString(section, cWString(key), cWString())); };

    nFilterStack::LoadStackPanelSettings();
    EXPECT_NE(mModel->Stack()->GetSingleFilterMode(), 0);
    EXPECT_EQ(mModel->SplitMode(), 3);
    EXPECT_DOUBLE_EQ(mModel->SplitX(), 0.25);
    EXPECT_DOUBLE_EQ(mModel->SplitY(), 1.0);
    ASSERT_NE(mPanel->Window(), nullptr) << "the window is there for the room's layout";
    EXPECT_FALSE(mPanel->Window()->mOpen);
    EXPECT_FALSE(mModel->IsShown());

    // Damaged values keep what is there.
    struct cCase {
        const char16_t* key;
        const char16_t* value;
    };
    for (const cCase& c : {cCase{u"PreviewSplitMode", u"zz"}, cCase{u"PreviewSplitMode", u"9"},
                           cCase{u"PreviewSplitX", u"nan"}, cCase{u"PreviewSplitX", u""},
                           cCase{u"PreviewSplitY", u"-"}}) {
        SetConfigString(section, cWString(c.key), cWString(c.value));
        nFilterStack::LoadStackPanelSettings();
        EXPECT_EQ(mModel->SplitMode(), 3) << Narrow(cWString(c.value));
        EXPECT_DOUBLE_EQ(mModel->SplitX(), 0.25) << Narrow(cWString(c.value));
        EXPECT_DOUBLE_EQ(mModel->SplitY(), 1.0) << Narrow(cWString(c.value));
    }

    mModel->SetSplitMode(4);
    mModel->SetSplitX(-3);
    mModel->Stack()->SetSingleFilterMode(0);
    nFilterStack::SaveStackPanelSettings();
    EXPECT_EQ(text(u"SimpleEffect"), "0");
    EXPECT_EQ(text(u"PreviewSplitMode"), "4");
    EXPECT_EQ(text(u"PreviewSplitX"), "0.000000");
    EXPECT_EQ(text(u"PreviewSplitY"), "1.000000");
    cConfigManager::Destroy();
}

// A room keeps the window's place and whether it is open under "FilterStackGUI-"; loading the room puts it back and
// opens it as the panel's action would. Closing and opening again keeps the place and the apply fields.
TEST_F(StackPanelTest, TheRoomKeepsTheWindowsLayoutAndReopeningKeepsTheFields) {
    mModel->ShowPanel(false);
    cAIRequester* window = mPanel->Window();
    ASSERT_TRUE(cAIRequester::MoveTo(window, 180, 140));
    mModel->SetApplyTarget(cStackGUI::kApplyAllLayers);
    mModel->SetApplyFrames(cStackGUI::kApplyAllFrames);
    mPanel->Relayout();

    cConfigFile room;
    cAILayoutEvent event;
    event.file = &room;
    event.section = cWString(u"Room1");
    window->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(room.GetBool(event.section, cWString(u"FilterStackGUI-WinVisible"), false), true);
    EXPECT_TRUE(room.HasKey(event.section, cWString(u"FilterStackGUI-WinX")));

    // Closed and opened again: the same window, place and fields.
    mModel->ClosePanel();
    EXPECT_FALSE(window->mOpen);
    mModel->ShowPanel(false);
    EXPECT_EQ(mPanel->Window(), window);
    EXPECT_EQ(window->mX, 180);
    EXPECT_EQ(window->mY, 140);
    EXPECT_EQ(cAIRequester::GetGadgetText(window, nIds::kApplyTarget), GetLocalizedText(25992));
    EXPECT_EQ(cAIRequester::GetGadgetText(window, nIds::kApplyFrames), GetLocalizedText(25996));

    // Moved and closed, then the room is loaded: back in place and open, the panel shown.
    ASSERT_TRUE(cAIRequester::MoveTo(window, 20, 30));
    mModel->ClosePanel();
    window->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_TRUE(window->mOpen);
    EXPECT_TRUE(mModel->IsShown());
    EXPECT_EQ(window->mX, 180);
    EXPECT_EQ(window->mY, 140);
}

// The split puts the original over one part of the result: left or right of trunc(x * width), below or above
// trunc(y * height); 0 and 1 show the whole result or the whole original.
TEST(StackPreviewSplit, TheOriginalCoversThePartTheModeNames) {
    constexpr uint32_t kOriginal = 0xff000000u | 0x111111u;
    constexpr uint32_t kResult = 0xff000000u | 0x999999u;
    struct cCase {
        int32_t mode;
        double x;
        double y;
        const char* rows; // 4 x 3: 'o' original, 'r' result
    };
    const cCase cases[] = {
        {cStackGUI::kSplitNone, 0.5, 0.5, "rrrr" "rrrr" "rrrr"},
        {cStackGUI::kSplitOriginalLeft, 0.5, 0.5, "oorr" "oorr" "oorr"},
        {cStackGUI::kSplitOriginalLeft, 0.0, 0.5, "rrrr" "rrrr" "rrrr"},
        {cStackGUI::kSplitOriginalLeft, 1.0, 0.5, "oooo" "oooo" "oooo"},
        {cStackGUI::kSplitOriginalLeft, 0.6, 0.5, "oorr" "oorr" "oorr"}, // trunc(2.4)
        {cStackGUI::kSplitOriginalRight, 0.5, 0.5, "rroo" "rroo" "rroo"},
        {cStackGUI::kSplitOriginalRight, 0.0, 0.5, "oooo" "oooo" "oooo"},
        {cStackGUI::kSplitOriginalRight, 1.0, 0.5, "rrrr" "rrrr" "rrrr"},
        {cStackGUI::kSplitOriginalBelow, 0.5, 0.5, "rrrr" "oooo" "oooo"}, // trunc(1.5)
        {cStackGUI::kSplitOriginalAbove, 0.5, 0.5, "oooo" "rrrr" "rrrr"},
        {cStackGUI::kSplitOriginalAbove, 0.5, 1.0, "oooo" "oooo" "oooo"},
        {cStackGUI::kSplitBypass, 0.5, 0.5, "rrrr" "rrrr" "rrrr"},
    };
    for (const cCase& c : cases) {
        cRGBABlock original(4, 3);
        cRGBABlock result(4, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                original.At(x, y) = ArgbPixel(kOriginal);
                result.At(x, y) = ArgbPixel(kResult);
            }
        nFilterStack::CopySplitOriginal(original, result, c.mode, c.x, c.y);
        std::string rows;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                rows += result.At(x, y) == ArgbPixel(kOriginal) ? 'o' : 'r';
        EXPECT_EQ(rows, c.rows) << c.mode << " " << c.x << " " << c.y;
    }
}

// The preview shows the split the panel chose: with the original on the left of the middle, the left half of the
// view shows the image as it is; bypass shows the whole image as it is.
TEST_F(StackPanelTest, ThePreviewShowsTheChosenSplit) {
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = ArgbPixel(x % 2 == 0 ? kPanelLeftColour : kPanelRightColour);
    std::unique_ptr<cRGBABlock> original(cRGBABlock::Clone(image));
    mModel->ShowPanel(false);
    AddBlender(7);
    Release(nIds::kPreview);
    ASSERT_TRUE(mModel->IsPreviewOn());
    struct cCase {
        int32_t mode;
        int32_t sameLeft;  // how many of the left half's pixels show as they are: -1 not all
        int32_t sameRight; // the same for the right half
    };
    const int32_t half = kPanelClipWidth / 2 * kPanelClipHeight;
    for (const cCase& c : {cCase{cStackGUI::kSplitOriginalLeft, half, -1}, cCase{cStackGUI::kSplitOriginalRight, -1, half},
                           cCase{cStackGUI::kSplitBypass, half, half}}) {
        mModel->SetSplitMode(c.mode);
        mModel->SetSplitX(0.5);
        mClip->UpdateAll();
        cRGBABlock* display = mClip->GetDisplayBuffer();
        ASSERT_TRUE(display != nullptr && display->HasPixels());
        int32_t left = 0;
        int32_t right = 0;
        for (int32_t y = 0; y < kPanelClipHeight; ++y)
            for (int32_t x = 0; x < kPanelClipWidth; ++x)
                (x < kPanelClipWidth / 2 ? left : right) += display->At(x, y) == original->At(x, y) ? 1 : 0;
        if (c.sameLeft >= 0)
            EXPECT_EQ(left, c.sameLeft) << c.mode;
        else
            EXPECT_LT(left, half * 3 / 4) << c.mode;
        if (c.sameRight >= 0)
            EXPECT_EQ(right, c.sameRight) << c.mode;
        else
            EXPECT_LT(right, half * 3 / 4) << c.mode;
    }
}

// Over every layer a gauge counts the layers; a stop asked for at its first step ends the apply after that layer.
class StackApplyGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    static inline std::vector<int32_t> totals;
    static inline int32_t stopsAsked = 0;
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t total) override {
        mTotal = total;
        totals.push_back(total);
    }
    bool SetPosition(int32_t position) override {
        // Only the gauge of the layers (two of them) asks to stop.
        const bool stop = mTotal == 2 && position >= 1;
        stopsAsked += stop ? 1 : 0;
        return stop;
    }
    static nBase::nUserInteraction::cProgressBarInterface* Make() { return new StackApplyGauge(); }

private:
    int32_t mTotal = 0;
};

TEST_F(StackPanelTest, TheLayersGaugeStopsAnApplyToEveryLayerAfterTheLayerInWork) {
    cLayer* first = mClip->mCurrentLayer;
    ASSERT_NE(first, nullptr);
    auto* second = new cLayer(mClip, kPanelClipWidth, kPanelClipHeight, first->mType);
    second->mFirstFrame = second->mLastFrame = first->mFirstFrame;
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), second);
    cRGBABlock pattern(kPanelClipWidth, kPanelClipHeight);
    for (int32_t y = 0; y < kPanelClipHeight; ++y)
        for (int32_t x = 0; x < kPanelClipWidth; ++x)
            pattern.At(x, y) = ArgbPixel(x < kPanelClipWidth / 2 ? kPanelLeftColour : kPanelRightColour);
    for (cLayer* layer : {first, second})
        ASSERT_EQ(layer->SetImage(pattern, layer->mFirstFrame, nullptr), 1);
    SetCurrentLayerAndFrame(first, first->mFirstFrame);
    ReloadCurrentImageBuffer();
    mModel->ShowPanel(false);
    AddBlender(3);
    mModel->SetApplyTarget(cStackGUI::kApplyAllLayers);
    StackApplyGauge::totals.clear();
    StackApplyGauge::stopsAsked = 0;
    nBase::nUserInteraction::SetProgressBarFactory(&StackApplyGauge::Make);
    Release(nIds::kApply);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_EQ(StackApplyGauge::stopsAsked, 1);
    ASSERT_FALSE(StackApplyGauge::totals.empty());
    EXPECT_EQ(StackApplyGauge::totals.front(), 2) << "the layers' gauge comes first";
    auto changed = [&](cLayer* layer) {
        cRGBABlock image(kPanelClipWidth, kPanelClipHeight);
        EXPECT_EQ(layer->GetImage(image, layer->mFirstFrame), 1);
        int32_t count = 0;
        for (int32_t y = 0; y < kPanelClipHeight; ++y)
            for (int32_t x = 0; x < kPanelClipWidth; ++x)
                count += image.At(x, y) != pattern.At(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT(changed(first), 0) << "the layer in work is done";
    EXPECT_EQ(changed(second), 0) << "the stop keeps the next layer as it is";
    EXPECT_EQ(mClip->mCurrentLayer, first);
}

// A held row at the visible part's lower (upper) edge scrolls the list down (up) by a row pitch each time.
TEST_F(StackPanelTest, AHeldRowAtTheListsEdgeScrollsIt) {
    mModel->ShowPanel(false);
    for (int32_t seed = 1; seed <= 6; ++seed)
        AddBlender(seed);
    ASSERT_GT(mPanel->ContentHeight(), mPanel->VisibleHeight() + 40);
    ASSERT_EQ(mPanel->Scroll(), 0);
    mPanel->StartRowDrag(Row(5), 5, 5);
    struct cStep {
        bool bottom; // at the lower edge, else at the upper edge
        int32_t scroll;
    };
    for (const cStep& step : {cStep{true, 19}, cStep{true, 38}, cStep{false, 19}, cStep{false, 0}, cStep{false, 0}}) {
        mPanel->TrackRowDrag(step.bottom ? mPanel->Scroll() + mPanel->VisibleHeight() : mPanel->Scroll());
        EXPECT_EQ(mPanel->Scroll(), step.scroll) << step.bottom;
        EXPECT_NE(cAIRequester::FindGadget(mPanel->ListWindow(), nIds::kDragBand), nullptr);
    }
    mPanel->DropRow(Row(5), 5, Row(5)->RowY() + 2);
    EXPECT_EQ(Seeds(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}




// Switching the simple mode on keeps the filter of the row the panel has selected, not the last one.
TEST_F(StackPanelTest, TheSimpleModeKeepsTheSelectedRowsFilter) {
    mModel->ShowPanel(false);
    for (int32_t seed = 1; seed <= 3; ++seed)
        AddBlender(seed);
    mPanel->SelectRow(Row(1));
    mModel->RunMenuItem(nFilterStack::kMenuIdSimpleModeOn, mPanel->SelectedRow()->Filter());
    RunIdleCallbacks();
    EXPECT_NE(mModel->Stack()->GetSingleFilterMode(), 0);
    EXPECT_EQ(Seeds(), (std::vector<int32_t>{2}));
}

} // namespace
