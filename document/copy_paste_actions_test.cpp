/*
 * Checks the copy, paste and delete commands through the real clipboard, selection and undo calls,
 * with a fake animation panel standing in for the key operations. The image and layer tests build
 * a small clip, copy from one layer, paste over a selection elsewhere, and compare the layers
 * after the paste, after undo and after redo. The key test follows the key count of the fake panel
 * through creating, copying, pasting and deleting. A counter in the installed free function shows
 * how often a copied key list is released.
 */
#include "document/copy_paste_actions.h"

#include <gtest/gtest.h>

#include "document/internal/layer_clipboard_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer_clipboard.h"
#include "foundation/pointer_array.h"

// The commands only pass pointers to this class around, so the test can give it a body of its own:
// just the number of keys copied.
class cKeyList {
public:
    int32_t keys = 0;
};

namespace {

using namespace nClipboardTest;

// Raised by the free function that SetUp installs, and set back to 0 there so that tests do not
// see each other's counts.
int32_t gListsFreed = 0;

// A panel with one track whose keys are counted; the selected ones are the last `selected`.
class cFakePanel : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return 0.0; }
    void SetTime(double) override {}
    int32_t GetTrackCount() override { return 1; }
    int32_t GetKeyCount(int32_t) override { return keys; }
    double GetKeyTime(int32_t, int32_t key) override { return key; }
    // With 3 keys and 1 selected only key 2 is selected. A key added later shifts this window,
    // since the selection is stored as a count and not by key.
    bool IsKeySelected(int32_t, int32_t key) override { return key >= keys - selected; }
    void SelectKey(int32_t, int32_t, int32_t) override {}
    void CreateKey() override { ++keys; }
    int32_t DeleteSelectedKeys() override {
        const int32_t removed = selected;
        keys -= selected;
        selected = 0;
        return removed;
    }
    cKeyList* CopySelectedKeys() override {
        // No list is made without selected keys, which CopyKeys passes on as false. Otherwise the
        // new list belongs to the caller and ends up on the clipboard.
        if (selected == 0) {
            return nullptr;
        }
        auto* list = new cKeyList();
        list->keys = selected;
        return list;
    }
    // Adds the copied count and leaves the list alone, as it still belongs to the clipboard.
    void PasteKeys(const cKeyList* list) override { keys += list->keys; }
    void NotifyKeysChanged() override { ++notified; }
    int32_t keys = 0;
    int32_t selected = 0;
    int32_t notified = 0;
};

class CopyPasteActions : public cLayerClipboardTest {
protected:
    void SetUp() override {
        cLayerClipboardTest::SetUp();
        gListsFreed = 0;
        nAnimPanels::SetKeyListDestroy([](cKeyList* list) {
            ++gListsFreed;
            delete list;
        });
    }
    // The panel pointer is cleared because a test's panel is a local variable that is gone by now.
    // The free function is taken away last, so a list released during the base class's TearDown is
    // still deleted and counted.
    void TearDown() override {
        nAnimPanels::SetActiveAnimPanel(nullptr);
        cLayerClipboardTest::TearDown();
        nAnimPanels::SetKeyListDestroy(nullptr);
    }
    // Takes the ends as given and does not sort them, so a test can pass them reversed.
    void SelectImages(int32_t start, int32_t end) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }
};

// Three copied images pasted over a selection of two leave the three and nothing of the two; one step, named as
// the paste, undoes to the layer before.
TEST_F(CopyPasteActions, PastedImagesReplaceTheSelection) {
    Layers({{"S", kSequence, 0, 2, 100}, {"T", kSequence, 0, 4}}, 0, 0);
    // Reversed ends on purpose: the copy must still cover frames 0 to 2, a difference of 2 between
    // first and last.
    SelectImages(2, 0);
    ASSERT_TRUE(CopySelection());
    EXPECT_EQ(GetClipboardImages()->mLastFrame - GetClipboardImages()->mFirstFrame, 2);
    mClip->mCurrentLayer = GetLastLayer(mClip);
    SelectImages(3, 2);
    EXPECT_TRUE(RunCopyPasteAction("Paste"));
    const cLayer* target = mClip->mCurrentLayer;
    // The images 100, 110 and 120 go in at frame 2, which moves 20 and 30 to frames 5 and 6, where
    // they are deleted; 40 stays last.
    EXPECT_EQ(Reds(target), (std::vector<int32_t>{0, 10, 100, 110, 120, 40}));
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10085008");
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Reds(mClip->mCurrentLayer), (std::vector<int32_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Reds(mClip->mCurrentLayer), (std::vector<int32_t>{0, 10, 100, 110, 120, 40}));
}

// PasteImages turns a locked layer away before it opens an undo group, so there is no undo record
// afterwards and the layer still ends at frame 1.
TEST_F(CopyPasteActions, PasteWithEmptyClipboardOrLockedLayerDoesNothing) {
    Layers({{"S", kSequence, 0, 1}}, 0, 0);
    EXPECT_FALSE(Paste());
    ASSERT_TRUE(CopyImages());
    mClip->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(PasteImages(), 0);
    EXPECT_EQ(mClip->mCurrentLayer->mLastFrame, 1);
    EXPECT_EQ(GetNthNewestUndoRecord(0), nullptr);
}

// Pasting layers while layers are selected replaces the selected (unlocked) layers and the current one, as one
// step named as the paste; undo brings every layer back.
TEST_F(CopyPasteActions, PastedLayersReplaceTheSelectedLayers) {
    Layers({{"A", kSequence, 0, 1}, {"B", kImage, 0, 1}, {"C", kSequence, 0, 1}, {"D", kSequence, 0, 1}}, 0, 0);
    SetSelectionKind(kSelectionLayers);
    ASSERT_TRUE(CopyLayers());
    ASSERT_EQ(GetClipboardLayers()->Count(), 1);
    // The current layer was selected for the copy only.
    EXPECT_EQ(mClip->mCurrentLayer->mSelected, 0);

    mClip->mCurrentLayer = GetNextLayer(mClip, mClip->FirstLayer()); // B
    SetSelectionKind(kSelectionLayers);
    GetLastLayer(mClip)->mSelected = 1;                               // D
    EXPECT_TRUE(RunCopyPasteAction("Paste"));
    // The second A is the pasted copy. B, the current layer, and D, the marked one, are gone,
    // while C was neither and stays.
    EXPECT_EQ(State(), "A 0-1 | A 0-1 | C 0-1");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10085007");
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(State(), "A 0-1 | B 0-1 | C 0-1 | D 0-1");
    EXPECT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(State(), "A 0-1 | A 0-1 | C 0-1");
}

// The byte is 1 before the copy, so CopyLayers must put back 1 and not simply clear it.
TEST_F(CopyPasteActions, CopyingLayersKeepsTheCurrentLayersSelectedByte) {
    Layers({{"A", kSequence, 0, 1, 0, 1}, {"B", kSequence, 0, 1, 0, 1}}, 1, 0);
    SetSelectionKind(kSelectionLayers);
    for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
        layer->mSelected = 1;
    }
    ASSERT_TRUE(CopySelection());
    EXPECT_EQ(GetClipboardLayers()->Count(), 2);
    EXPECT_EQ(mClip->mCurrentLayer->mSelected, 1);
}

// The key actions go to the active panel; keys are copied only from a key selection, and a paste replaces the
// selected keys.
TEST_F(CopyPasteActions, KeysGoThroughTheActivePanel) {
    Layers({{"S", kSequence, 0, 1}}, 0, 0);
    // Without an active panel there is nothing to delete, and the answer is 0.
    EXPECT_EQ(DeleteKeys(), 0);
    cFakePanel panel;
    nAnimPanels::SetActiveAnimPanel(&panel);
    EXPECT_TRUE(RunCopyPasteAction("LayerCreateKey"));
    EXPECT_TRUE(RunCopyPasteAction("LayerCreateKey"));
    EXPECT_EQ(panel.keys, 2);
    EXPECT_EQ(GetSelectionKind(), kSelectionKeys);
    panel.selected = 1;

    SetSelectionKind(kSelectionImages);
    EXPECT_FALSE(CopyKeys());
    EXPECT_EQ(GetClipboardKind(), kClipboardKindEmpty);

    SetSelectionKind(kSelectionKeys);
    panel.selected = 2;
    ASSERT_TRUE(CopySelection());
    EXPECT_EQ(GetClipboardKind(), kClipboardKindInputMode);
    panel.selected = 1;
    EXPECT_TRUE(Paste());
    // Of the 2 keys the selected one is deleted, then the 2 copied keys are added: 2 - 1 + 2 = 3.
    EXPECT_EQ(panel.keys, 3);
    // The paste used up the selection, so 0 keys are removed and the result is false. The call
    // also resets the selection kind, which is why it is set again below.
    EXPECT_EQ(DeleteSelection(), false);
    panel.selected = 1;
    SetSelectionKind(kSelectionKeys);
    EXPECT_TRUE(RunCopyPasteAction("LayerDeleteKey"));
    EXPECT_EQ(panel.keys, 2);
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    ClearClipboard();
    // One list was made in the whole test: the refused copy produced none, and pasting did not
    // free the one on the clipboard.
    EXPECT_EQ(gListsFreed, 1);
}

} // namespace
