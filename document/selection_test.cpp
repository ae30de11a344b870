/*
 * Runs the selection handlers on a small storyboard and checks what they change for images,
 * layers, keys, cells and clips. One recorder object plays the toolkit, the timeline and the
 * exposure sheet, and is hooked in before the body of each test. A test sets the selection kind
 * first, calls a handler with a kind, and then reads the recorder's counters and call string or
 * the selected state in the document. Kind, active panel and clipboard are shared by the whole
 * program, so the fixture resets them after each test.
 */
#include "document/selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/internal/selection_mode_test_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"

namespace {

// The toolkit as the program has it (beginning a mode ends the previous one through the selection's end handler),
// with the timeline's and the exposure sheet's side recorded.
class cSelectionNeighbours : public cSelectionModeNeighbours,
                             public nFrameScope::cFrameScopeHooks,
                             public nSelection::cSheetCellHooks {
public:
    void ShowImageSelection() override { ++imageRowRedraws; }
    void RefreshLayerRows() override { ++layerRowRedraws; }
    // Each cell call appends its name and a space, so comparing the whole string also shows the
    // order and that no other cell call came in between.
    void SelectAllCells() override { calls += "select-all-cells "; }
    void CopySelectedCells() override { calls += "copy-cells "; }

    int32_t imageRowRedraws = 0;
    int32_t layerRowRedraws = 0;
    std::string calls;
};

// An animation panel of one track of keys.
class cKeys : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return 0.0; }
    void SetTime(double) override {}
    int32_t GetTrackCount() override { return 1; }
    // Tracks count from 1 here: track 1 has the three keys of the vector and every other number
    // has none. Keys count from 0 and index the vector directly, without a range check.
    int32_t GetKeyCount(int32_t track) override { return track == 1 ? int32_t(selected.size()) : 0; }
    double GetKeyTime(int32_t, int32_t key) override { return key; }
    bool IsKeySelected(int32_t, int32_t key) override { return selected[key] != 0; }
    void SelectKey(int32_t, int32_t key, int32_t value) override { selected[key] = value; }
    // One key starts selected, so selecting all must turn 0, 1, 0 into 1, 1, 1 and a toggle would
    // be noticed.
    std::vector<int32_t> selected = {0, 1, 0};
};

class Selection : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nToolkit::InstallHooks(&mNeighbours);
        nFrameScope::InstallHooks(&mNeighbours);
        nSelection::InstallHooks(&mNeighbours);
        // The kind is program-wide state, so the tests start from none with the recorder already
        // listening.
        SetSelectionKind(kSelectionNone);
        // One storyboard of three clips in one shot; the first clip's content holds three layers over frames 2..6.
        mDocument = NewDocument();
        // The new document's shot already has one clip, so inserting at 1 and 2 appends two more.
        // InsertNewDrawing records no undo, which the later CanUndo checks depend on.
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mDocument->GetShot(0)->InsertNewDrawing(2);
        mDocument->Activate();
        mClip = mDocument->GetCurrentClip();
        ASSERT_NE(mClip, nullptr);
        // The content starts with one layer; the two added here make the three that the strings of
        // SelectedLayers show.
        for (int32_t i = 0; i < 2; ++i) {
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(),
                                            new cLayer(mClip, mClip->mWidth, mClip->mHeight, cLayer::kTypeImage));
        }
        for (cLayer* layer = GetFirstLayer(mClip); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            layer->mFirstFrame = 2;
            layer->mLastFrame = 6;
        }
        // Selecting all images takes its range from the current layer, so one must be set for
        // frames 2 to 6 to be found.
        mClip->mCurrentLayer = mClip->FirstLayer();
    }

    void TearDown() override {
        // The kind is dropped while the hooks and the document still exist, because ending a mode
        // reaches both.
        SetSelectionKind(kSelectionNone);
        // The panel is a local object of a test body, so the program-wide pointer to it is cleared
        // before the next test.
        nAnimPanels::SetActiveAnimPanel(nullptr);
        ClearClipboard();
        nSelection::InstallHooks(nullptr);
        nFrameScope::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // One digit per layer in list order, for example 010 when just the second of three is
    // selected.
    std::string SelectedLayers() const {
        std::string text;
        for (const cLayer* layer = GetFirstLayer(mClip); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            text += layer->mSelected != 0 ? '1' : '0';
        }
        return text;
    }

    // Goes through IsSelected, so a 1 needs both the clip's own flag and the toolkit being in clip
    // selection mode.
    std::string SelectedClips() const {
        std::string text;
        for (int32_t i = 0; i < mDocument->GetDrawingCount(); ++i) {
            text += mDocument->GetDrawingAt(i)->IsSelected() ? '1' : '0';
        }
        return text;
    }

    cSelectionNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

TEST_F(Selection, SelectAllByKind) {
    SetSelectionKind(kSelectionImages);
    // The range starts as the single frame 3, inside the layer's 2 to 6, so that both ends have to
    // move.
    SetImageSelectionStart(3);
    SetImageSelectionEnd(3);
    SelectionSelectAll(kSelectionImages);
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 2);
    EXPECT_EQ(GetImageSelectionEnd(), 6);
    // The counter runs from the fixture's setup on, so a total of 1 also means that setting the
    // range by hand redrew nothing.
    EXPECT_EQ(mNeighbours.imageRowRedraws, 1);

    SetSelectionKind(kSelectionLayers);
    SelectionSelectAll(kSelectionLayers);
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_EQ(SelectedLayers(), "111");
    EXPECT_EQ(mNeighbours.layerRowRedraws, 1);

    cKeys keys;
    SetSelectionKind(kSelectionKeys);
    SelectionSelectAll(kSelectionKeys);
    // Without an active panel the handler has nothing to work on and the keys keep their initial
    // state.
    EXPECT_EQ(keys.selected, (std::vector<int32_t>{0, 1, 0})) << "no panel is active";
    nAnimPanels::SetActiveAnimPanel(&keys);
    SelectionSelectAll(kSelectionKeys);
    EXPECT_TRUE(IsKeySelectionActive());
    EXPECT_EQ(keys.selected, (std::vector<int32_t>{1, 1, 1}));

    SetSelectionKind(kSelectionCells);
    SelectionSelectAll(kSelectionCells);
    EXPECT_TRUE(IsCellSelectionActive());
    EXPECT_EQ(mNeighbours.calls, "select-all-cells ");

    SetSelectionKind(kSelectionClips);
    SelectionSelectAll(kSelectionClips);
    EXPECT_TRUE(IsClipSelectionActive());
    EXPECT_EQ(SelectedClips(), "111");
    // Selecting is not an edit: after all five kinds the undo list is still empty.
    EXPECT_FALSE(CanUndo());
}

TEST_F(Selection, EndingTheModeLeavesTheSelection) {
    // Layers: the selected bytes are cleared and the rows redrawn.
    SetSelectionKind(kSelectionLayers);
    SelectionSelectAll(kSelectionLayers);
    // Selecting all redraws the rows itself, so the count is taken after it and the end handler
    // must add exactly one.
    const int32_t redraws = mNeighbours.layerRowRedraws;
    SelectionEnd(kSelectionLayers);
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    EXPECT_EQ(SelectedLayers(), "000");
    EXPECT_EQ(mNeighbours.layerRowRedraws, redraws + 1);
    // An end handler of a kind that is no longer current leaves the current kind alone.
    SetSelectionKind(kSelectionImages);
    SelectionEnd(kSelectionLayers);
    SelectionEnd(kSelectionKeys);
    EXPECT_TRUE(IsImageSelectionActive());
    // Clips: the flags are dropped even when another kind took over before the mode ended.
    SetSelectionKind(kSelectionClips);
    SelectionSelectAll(kSelectionClips);
    SetSelectionKind(kSelectionImages);
    EXPECT_TRUE(IsImageSelectionActive());
    // Reads the raw flag, since IsSelected would already answer false because the mode is no
    // longer clip selection, even with the flag still set.
    for (int32_t i = 0; i < mDocument->GetDrawingCount(); ++i) {
        EXPECT_EQ(mDocument->GetDrawingAt(i)->mSelected, 0) << i;
    }
}

TEST_F(Selection, CopyAndDeleteReachTheSelectedKind) {
    // Kind 5 copies through the exposure sheet and has no delete.
    SetSelectionKind(kSelectionCells);
    SelectionCopy(kSelectionCells);
    SelectionDelete(kSelectionCells);
    // The string still holds just the copy, so the delete did not reach the exposure sheet, and
    // the cell selection stays active.
    EXPECT_EQ(mNeighbours.calls, "copy-cells ");
    EXPECT_TRUE(IsCellSelectionActive());

    // Kind 6: "Cut" copies the selected clips and removes them in one step.
    SetSelectionKind(kSelectionClips);
    mDocument->GetDrawingAt(1)->Select();
    mDocument->GetDrawingAt(2)->Select();
    // Kept to check by address that the clip that was not selected survives, not merely that one
    // clip is left.
    cStoryboard::cDrawing* first = mDocument->GetDrawingAt(0);
    SelectionCopy(kSelectionClips);
    ASSERT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
    EXPECT_EQ(static_cast<const cPointerArray*>(GetClipboardData())->Count(), 2);
    SelectionDelete(kSelectionClips);
    ASSERT_EQ(mDocument->GetDrawingCount(), 1);
    EXPECT_EQ(mDocument->GetDrawingAt(0), first);
    // Two clips were removed, yet one undo brings back all three and leaves nothing more to undo,
    // so the removal is a single record.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mDocument->GetDrawingCount(), 3);
    EXPECT_FALSE(CanUndo());

    // Kind 2: the selected layers go to the clipboard.
    SetSelectionKind(kSelectionLayers);
    SelectionSelectAll(kSelectionLayers);
    SelectionCopy(kSelectionLayers);
    EXPECT_EQ(GetClipboardKind(), kClipboardKindLayers);
}

} // namespace
