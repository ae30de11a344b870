/*
 * Builds the timeline's menus on a small three-layer clip, runs their items and compares the
 * outcome with tables of expected values. Menus are turned into short lists of identifiers and
 * flag letters, and the clip into one long text, so that an edit, its undo and its redo can be
 * checked by comparing strings. The fixtures replace the texts, the number requester, the
 * passwords and the menu hooks with scripted ones. Most tests call the build and run functions
 * directly; the popup tests queue pointer and key events on a headless display first, because
 * showing a menu waits for input.
 */
#include "timeline/timeline_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_clipboard.h"
#include "document/layer_list.h"
#include "foundation/user_data.h"
#include "document/layer_scribbles.h"
#include "document/layer_frame_edit.h"
#include "document/layer_merge.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/toolkit_seams.h"
#include "image/blending_modes.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "shell/internal/shell_test_support.h"
#include "shell/screen_output.h"
#include "timeline/internal/timeline_test_support.h"
#include "timeline/layer_panel_popups.h"

namespace {

using nTimelineTest::kSize;


// Every text is "#" and its identifier, so that the lists show which text an item carries.
const cWString& HashText(uint32_t identifier) {
    // The cache hands out references, and the nodes of a std::map stay in place when others are
    // added, so a text returned earlier remains valid after later lookups. A text is made on its
    // first request: identifier 25139 gives "#25139".
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end()) {
        const std::string text = "#" + std::to_string(identifier);
        // The iterator pair widens the characters one by one to char16_t, which is exact here
        // because the text holds just '#' and decimal digits.
        found = texts.emplace(identifier, cWString(std::u16string(text.begin(), text.end()).c_str())).first;
    }
    return found->second;
}

// Code units from 128 up become '?', so two texts that differ only in such characters look the
// same in the lists and in Picture().
std::string NarrowAscii(const cWString& text) {
    std::string narrow;
    for (const char16_t c : text.View())
        narrow += c < 128 ? char(c) : '?';
    return narrow;
}

// The items as "label:id" with a letter for each flag (x disabled, v ticked, r red, w whole); separators as the
// submenu path and "-". The colour group rows of the mark submenu are left out (their own test lists them).
std::vector<std::string> Describe(const cAIMenu& menu, bool withLabels) {
    // Works on the flat item array, where a submenu is a path in the label: "#25103/#25139:21r" is
    // item 21, red, inside the submenu "#25103". The result keeps the menu's order, so a moved
    // item fails a comparison just as a changed one does.
    std::vector<std::string> items;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        const std::string label = NarrowAscii(*item.label);
        // Two tests are needed: the group rows have identifiers from 100000 up, but the separator
        // among them carries the ordinary separator identifier and is recognised only by its path.
        // Other rows under "#28484/", such as "#28484/#10086281:90x", are kept.
        if (item.id >= 100000 || label.starts_with("#28484/#10086280/"))
            continue;
        // Separators are handled before the flags, so they appear without letters. Inside a
        // submenu the label is the path, which gives "#10086270/-" with labels and a plain "-"
        // without.
        if (item.id == kMenuSeparatorId) {
            items.push_back(withLabels ? label + "-" : "-");
            continue;
        }
        // The letters are appended in the fixed order x, v, r, w, and the expected lists must use
        // the same order: a disabled and ticked item 17 is "17xv", not "17vx".
        std::string text = (withLabels ? label + ":" : std::string()) + std::to_string(item.id);
        if ((item.flags & kMenuItemDisabled) != 0)
            text += 'x';
        if ((item.flags & kMenuItemMarked) != 0)
            text += 'v';
        if ((item.flags & kMenuItemRed) != 0)
            text += 'r';
        if ((item.flags & kMenuItemNoSplit) != 0)
            text += 'w';
        items.push_back(text);
    }
    return items;
}

using tItems = std::vector<std::string>;

// An animation panel with no keys, for the items that need one.
class cPanel : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return 0; }
    void SetTime(double time) override { (void)time; }
    // With no tracks there is no key on either side of a frame. The selection test relies on this:
    // item 62, the range between keys, then takes the whole layer, frames 3 to 5.
    int32_t GetTrackCount() override { return 0; }
    int32_t GetKeyCount(int32_t track) override {
        (void)track;
        return 0;
    }
    double GetKeyTime(int32_t track, int32_t key) override {
        (void)track;
        (void)key;
        return 0;
    }
    bool IsKeySelected(int32_t track, int32_t key) override {
        (void)track;
        (void)key;
        return false;
    }
    void SelectKey(int32_t track, int32_t key, int32_t value) override {
        (void)track;
        (void)key;
        (void)value;
    }
};

// Answers the number requesters with a fixed count.
class cAnsweringNeighbours : public cProjectNeighbours {
public:
    // Returning true stands for a confirmed requester. The limits are ignored, so the answer
    // reaches the caller even when it lies outside them; a test that changes it has to pick a
    // value the command accepts.
    bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) override {
        (void)title;
        (void)minimum;
        (void)maximum;
        // With the default answer 2, appending images to the Sequence layer moves its last frame
        // from 5 to 7, and asking the exposure length at frame 5 turns "A-B" into "A-B-".
        value = answer;
        return true;
    }
    int32_t answer = 2;
};

// Keeps a list for each of three commands that leave the timeline, so tests can check which was
// asked for and how often. The colour group rows and the shortcut names are not overridden and
// come from the default hooks, which is what the mark submenu test lists.
class cRecordingMenuHooks : public nTimelineMenus::cTimelineMenuHooks {
public:
    // The address is kept, not a copy, so a test can check that the window was asked for the
    // clip's own groups object.
    void OpenColorGroupsPanel(cLayerColorGroups& groups) override { opened.push_back(&groups); }
    // The name is copied into a string, so the record does not depend on how long the caller's
    // characters live.
    void RunAction(const char* name) override { actions.emplace_back(name); }
    void EditTexture(cLayer* scribbles, int32_t frame, const cGUID& texture) override {
        edits.push_back({scribbles, frame, texture});
    }
    struct cEdit {
        cLayer* scribbles;
        int32_t frame;
        cGUID texture;
    };
    std::vector<cLayerColorGroups*> opened;
    std::vector<std::string> actions;
    std::vector<cEdit> edits;
};

// A clip whose first layer spans frames 0 to 9, with a Sequence layer "A-B" on frames 3 to 5 below it and an Image
// layer on frames 0 to 4 at the bottom.
class TimelineMenus : public cProjectTest {
public:
    // Leaves the clip with no selection in force and no undo records. The hooks go in before the
    // document is made, and the layers are added from top to bottom because AddLayer puts each one
    // below the last.
    void SetUp() override {
        cProjectTest::SetUp();
        InstallProjectNeighbours(&mAnswers);
        nTimelineMenus::InstallHooks(&mMenuHooks);
        nBase::nUserInteraction::SetLocalizedTextHook(&HashText);
        cStoryboard* document = NewDocument(kSize, kSize);
        document->GetDrawingAt(0)->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        // SetLength may fail fatally, and a fatal failure inside a helper returns from that helper
        // alone. The wrapper ends the set-up too, so that the layers are not added to a clip of
        // the wrong length.
        ASSERT_NO_FATAL_FAILURE(SetLength(document->GetDrawingAt(0), 10));
        // Layers are remembered by identifier, not by pointer: menu items delete layers and undo
        // brings them back, so the fixture looks a layer up again each time.
        mBaseId = mClip->mCurrentLayer->mId;
        // The pattern puts image A on frame 3, holds it on frame 4 and puts image B on frame 5.
        // Many expected values follow from this: frame 3 has its own image, frame 4 is an
        // instance, and frames 1 and 8 lie outside the layer.
        mSeqId = AddLayer(cLayer::kTypeSequence, 3, "A-B")->mId;
        cLayer* image = AddLayer(cLayer::kTypeImage, 0, "");
        // AddLayer gives a single frame when the pattern is empty, so the last frame is set by
        // hand. It stays below 9, which leaves the first layer to decide the end of the clip.
        image->mLastFrame = 4;
        mImageId = image->mId;
        SetSelectionKind(kSelectionNone);
        // Building the clip must not count as undoable work, because tests read CanUndo() as "the
        // menu item recorded something".
        FreeAllUndoRecords();
    }
    // Global state is put back before the base class takes the document down.
    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        // Some tests activate a panel that is a local variable of the test body. It is gone by
        // now, so the global pointer must be cleared before anything asks the active panel again.
        nAnimPanels::SetActiveAnimPanel(nullptr);
        ClearClipboard();
        // The installed hooks are a member of this fixture and die with it, so the defaults have
        // to return first.
        nTimelineMenus::InstallHooks(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        cProjectTest::TearDown();
    }

    // Appends a layer at the bottom of the clip and returns it. An empty pattern leaves one frame
    // at first; otherwise LayPattern sets the images, so "A-B" from frame 3 ends at frame 5. Needs
    // mClip, so it can be used only once SetUp has found the clip.
    cLayer* AddLayer(int32_t type, int32_t first, const std::string& pattern) {
        auto* layer = new cLayer(mClip, kSize, kSize, type);
        layer->mFirstFrame = layer->mLastFrame = first;
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        if (!pattern.empty())
            LayPattern(layer, pattern);
        return layer;
    }
    // Gives null once the layer has left the clip, which the delete case checks through Seq().
    cLayer* Layer(int32_t id) const { return cMultiProject::FindLayerById(mClip, id); }
    cLayer* Seq() const { return Layer(mSeqId); }

    // The layer and frame current, no selection and no undo records.
    void MakeCurrent(int32_t id, int32_t frame) {
        // The order matters: selecting comes first, then the selection kind and the undo records
        // are cleared, so nothing that selecting leaves behind enters a later one-step check. The
        // assertions return from this helper only; the test itself goes on after a failure.
        SelectLayerAndFrame(Layer(id), frame);
        ASSERT_EQ(mClip->mCurrentLayer, Layer(id));
        ASSERT_EQ(mClip->mCurrentFrame, frame);
        SetSelectionKind(kSelectionNone);
        FreeAllUndoRecords();
    }

    // Folds the bytes in one after the other, xor first and then a multiplication that wraps at 64
    // bits, so the same bytes in another order give another value. Equal values are taken to mean
    // equal images.
    static uint64_t Hash(const cRGBABlock& image) {
        uint64_t hash = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.Pixels());
        // The width is widened before multiplying, so the byte count (4 per pixel) is worked out
        // in 64 bits.
        for (int64_t i = 0; i < int64_t(image.Width()) * image.Height() * 4; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return hash;
    }

    // Every layer field the menus can change, each frame's image, repeat, mark and instance settings, the current
    // layer and frame, the bookmarks and the clip's mark-in and mark-out.
    std::string Picture() const {
        // Two equal texts mean that nothing listed here changed. The blending mode, the selected
        // byte and the clip's attenuation are not in the text, so tests of those must read the
        // fields themselves. A new field that a menu can change has to be added here, or the undo
        // tests will not notice it.
        std::string text = "layers " + std::to_string(mClip->mLayerCount) + " current " +
                           std::to_string(mClip->mCurrentLayer != nullptr ? mClip->mCurrentLayer->mId : 0) + " at " +
                           std::to_string(mClip->mCurrentFrame) + "\n";
        for (int32_t i = 0; i < mClip->mLayerCount; ++i) {
            const cLayer* layer = cMultiProject::GetLayerAt(mClip, i);
            // The casts give the fields one common type, which the braced list needs; the order is
            // fixed, so a value that moves from one field to another shows up as a difference.
            for (const int64_t value :
                 {int64_t(layer->mId), int64_t(layer->mType), int64_t(layer->mFlags), int64_t(layer->mAllIcons),
                  int64_t(layer->mPreBehaviour), int64_t(layer->mPostBehaviour), int64_t(layer->mFirstFrame),
                  int64_t(layer->mLastFrame), int64_t(layer->mColorGroup)})
                text += std::to_string(value) + ",";
            text += NarrowAscii(layer->mName) + "|";
            // One block of the layer's size serves all its frames; GetImage writes the frame's
            // picture into it before each hash.
            cRGBABlock image(layer->mWidth, layer->mHeight);
            for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
                layer->GetImage(image, f);
                text += (layer->IsExposure(f) ? "-" : "+") + std::to_string(layer->GetImageMark(f)) + "/" +
                        std::to_string(layer->GetInstanceMode(f)) + "/" + std::to_string(layer->GetInstanceCount(f)) +
                        "/" + std::to_string(Hash(image)) + " ";
            }
            text += "\n";
        }
        // The bookmarks are written in stored order, so the same frames in another order count as
        // a change.
        text += "bookmarks";
        for (int32_t i = 0; i < mClip->mMarks.Count(); ++i)
            text += " " + std::to_string(mClip->mMarks[i]);
        const cStoryboard::cDrawing* drawing = mClip->mDrawing;
        // The positions are written even when the marks are off. Switching a mark off and losing
        // its frame would therefore show in the text.
        text +=
            " in " + std::to_string(drawing->IsMarkInEnabled()) + "@" + std::to_string(drawing->GetMarkInPosition());
        text +=
            " out " + std::to_string(drawing->IsMarkOutEnabled()) + "@" + std::to_string(drawing->GetMarkOutFrame());
        return text;
    }

    // Building needs an empty menu, so each call uses a fresh one. A refused build is reported but
    // does not stop the test; the list that comes back is then empty.
    tItems LayerMenu(int32_t id, int32_t area, int32_t frame, bool withLabels = false) {
        cAIMenu menu;
        EXPECT_TRUE(BuildLayerPopupMenu(menu, Layer(id), area, frame));
        return Describe(menu, withLabels);
    }

    cAnsweringNeighbours mAnswers;
    // Must outlive its installation: SetUp passes its address on, and TearDown withdraws it before
    // the fixture is destroyed.
    cRecordingMenuHooks mMenuHooks;
    cMultiProject* mClip = nullptr;
    int32_t mBaseId = 0;
    int32_t mSeqId = 0;
    int32_t mImageId = 0;
};

// Shows which parts of the header menu depend on the layer type, on being current, on the lock, on
// a layer selection and on the clipboard. A lock removes delete, cut, copy and paste, but keeps
// duplicate (22) and select all (60). A selection swaps texts, for example 25103 for 25102, while
// the identifiers stay the same.
TEST_F(TimelineMenus, HeaderMenuFollowsTheLayerItsLockAndTheSelection) {
    struct cCase {
        const char* what;
        int32_t layer; // 0 base, 1 sequence, 2 image
        bool locked;
        bool selected; // layer selection in force holding the layer
        int32_t clipboard;
        tItems items;
        int32_t index;
    };
    // Item 5 appears only for a layer that is not current, and 26 is enabled only when layers are
    // on the clipboard: images there leave it as "26x". Item 32, ticked, takes the place of 33
    // once a layer is locked.
    const cCase cases[] = {
        {"current Sequence layer",
         1,
         false,
         false,
         kClipboardKindEmpty,
         {"#11085190:0w", "-", "#25103/#25139:21r", "#25105:22", "-", "#25111:60", "#10525111:63", "#25112:61", "-",
          "#25116:27", "#25115:25", "#25117:26x", "-", "#25171:110", "#25210:34", "-", "#25190:31", "#11025191:35"},
         0},
        {"another Image layer",
         2,
         false,
         false,
         kClipboardKindEmpty,
         {"#11085190:0w", "-",         "#25100:5",  "-",         "#25103/#25139:21r", "#25105:22",  "-", "#25111:60",
          "#10525111:63", "#25112:61", "-",         "#25116:27", "#25115:25",         "#25117:26x", "-", "#25171:110",
          "#25210:34",    "-",         "#25126:30", "#25191:33"},
         2},
        {"selected layers and layers on the clipboard",
         1,
         false,
         true,
         kClipboardKindLayers,
         {"#11085190:0w", "-", "#25102/#25139:21r", "#25104:22", "-", "#25111:60", "#10525111:63", "#25112:61", "-",
          "#25114:27", "#25113:25", "#25117:26", "-", "#25171:110", "#25210:34", "-", "#25190:31", "#11025191:35"},
         0},
        {"images on the clipboard do not paste here",
         1,
         false,
         false,
         kClipboardKindImages,
         {"#11085190:0w", "-", "#25103/#25139:21r", "#25105:22", "-", "#25111:60", "#10525111:63", "#25112:61", "-",
          "#25116:27", "#25115:25", "#25117:26x", "-", "#25171:110", "#25210:34", "-", "#25190:31", "#11025191:35"},
         0},
        {"locked Sequence layer",
         1,
         true,
         false,
         kClipboardKindEmpty,
         {"#11085190:0w", "-", "#25105:22", "-", "#25111:60", "-", "#25190:31", "#25192:32v"},
         4},
        {"locked Image layer, not current",
         2,
         true,
         false,
         kClipboardKindEmpty,
         {"#11085190:0w", "-", "#25100:5", "-", "#25105:22", "-", "#25111:60", "-", "#25192:32v"},
         4},
    };
    // The order must match the numbers in the table's layer column: 0 base, 1 sequence, 2 image.
    const int32_t ids[] = {mBaseId, mSeqId, mImageId};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The Sequence layer is made current for every case, so the Image layer rows are the ones
        // that show the menu of a layer that is not current.
        MakeCurrent(mSeqId, 4);
        cLayer* layer = Layer(ids[c.layer]);
        layer->mFlags = c.locked ? cLayer::kFlagLocked : 0;
        // Toggling a layer that is still selected would take it out again. The check on its
        // selected byte makes sure the case starts with the layer in the selection.
        if (c.selected) {
            UpdateLayerSelection(layer, kSelectToggle);
            ASSERT_NE(layer->mSelected, 0);
        }
        ClearClipboard();
        // It is the base layer that gets copied, whichever layer the menu belongs to, as only the
        // kind of the clipboard's content matters to the paste item.
        if (c.clipboard == kClipboardKindLayers) {
            ASSERT_TRUE(CopyLayerToClipboard(Layer(mBaseId)));
        }
        if (c.clipboard == kClipboardKindImages) {
            ASSERT_TRUE(CopyImagesToClipboard(3, 4));
        }
        EXPECT_EQ(LayerMenu(ids[c.layer], kLayerMenuHeader, 4, true), c.items);
        // The index counts separators too. For the Image layer 2 is item 5, after the first item
        // and a separator; for the locked Sequence layer 4 is item 60, and for the locked Image
        // layer 4 is item 22.
        EXPECT_EQ(GetLayerPopupMenuIndex(layer, kLayerMenuHeader), c.index);
        // The flags live in the layer and MakeCurrent does not reset them, so the lock must not
        // reach the next case.
        layer->mFlags = 0;
    }
}

// The Sequence layer covers frames 3 to 5, and the table walks through a held frame, a frame with
// its own image, and frames on both sides of the layer. Outside the layer the exposure, instance
// and mark items vanish, and 20, 22 and 21 remain but are disabled.
TEST_F(TimelineMenus, ImageAreaMenuFollowsTheFrameAndTheSelection) {
    struct cCase {
        const char* what;
        int32_t frame;
        int32_t selectionFirst; // -1: none
        int32_t selectionLast;
        bool panel;
        int32_t clipboard;
        tItems items;
    };
    // Every list ends in the layer block, a separator and the reverse item.
    const tItems block = {"110", "34", "-", "31", "35"};
    // The list is taken by value, so each case extends its own copy with the shared block.
    auto with = [&block](tItems head) {
        head.insert(head.end(), block.begin(), block.end());
        return head;
    };
    // Items 16, 18 and 19 need an instance, so they are enabled at frame 4 and disabled at frame
    // 3. Item 62 needs an active panel, 27 and 25 need an image selection, and 26 needs images on
    // the clipboard; with layers there it stays "26x".
    const cCase cases[] = {
        {"an instance frame", 4, -1, -1, false, kClipboardKindEmpty,
         with({"15", "14", "20",  "22", "21r", "-",  "16", "71", "-",  "17v", "18", "19",  "-",   "89",  "86",
               "88", "87", "90x", "91", "92",  "93", "-",  "60", "63", "62x", "-",  "27x", "25x", "26x", "-"})},
        {"a frame with its own image", 3, -1, -1, false, kClipboardKindEmpty,
         with({"15", "14",  "20", "22", "21r", "-", "16x", "-",  "17xv", "18x", "19x", "-",   "89",  "86", "88",
               "87", "90x", "91", "92", "93",  "-", "60",  "63", "62x",  "-",   "27x", "25x", "26x", "-"})},
        {"a frame before the layer", 1, -1, -1, false, kClipboardKindEmpty,
         with({"20x", "22x", "21x", "-", "60", "63", "62x", "-", "27x", "25x", "26x", "-"})},
        {"a frame after the layer", 8, -1, -1, false, kClipboardKindEmpty,
         with({"20x", "22x", "21x", "-", "60", "63", "62x", "-", "27x", "25x", "26x", "-"})},
        {"several selected images, a panel and images on the clipboard", 4, 3, 5, true, kClipboardKindImages,
         with({"15", "14", "20",  "22", "21r", "-",  "16", "71", "-",  "17v", "18", "19", "-",  "89", "86",
               "88", "87", "90x", "91", "92",  "93", "-",  "60", "63", "62",  "-",  "27", "25", "26", "-"})},
        {"one selected image", 4, 4, 4, false, kClipboardKindLayers,
         with({"15", "14", "20",  "22", "21r", "-",  "16", "71", "-",  "17v", "18", "19", "-",  "89",  "86",
               "88", "87", "90x", "91", "92",  "93", "-",  "60", "63", "62x", "-",  "27", "25", "26x", "-"})},
    };
    cPanel panel;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mSeqId, 4);
        ClearClipboard();
        if (c.clipboard == kClipboardKindImages) {
            ASSERT_TRUE(CopyImagesToClipboard(3, 4));
        }
        if (c.clipboard == kClipboardKindLayers) {
            ASSERT_TRUE(CopyLayerToClipboard(Layer(mBaseId)));
        }
        if (c.selectionFirst >= 0) {
            ASSERT_GT(SelectImageRange(c.selectionFirst, c.selectionLast), 0);
        }
        // Set in every case, also to null, so that a panel from an earlier case does not enable
        // item 62 in a later one.
        nAnimPanels::SetActiveAnimPanel(c.panel ? &panel : nullptr);
        tItems want = c.items;
        want.push_back("-");
        // Reversing needs at least two frames: a selection from 3 to 5 gives "80", while 4 to 4 or
        // no selection gives "80x".
        want.push_back(c.selectionFirst >= 0 && c.selectionFirst != c.selectionLast ? "80" : "80x");
        EXPECT_EQ(LayerMenu(mSeqId, kLayerMenuImages, c.frame), want);
        // The index is asked without a frame, so it is the same for every case. Within the layer
        // it points at item 21 (after 15, 14, 20 and 22); outside the layer the same position
        // holds item 60.
        EXPECT_EQ(GetLayerPopupMenuIndex(Seq(), kLayerMenuImages), 4);
    }
}

// Checks the texts that depend on how many frames are selected, and the paths that place items in
// submenus.
TEST_F(TimelineMenus, ImageAreaMenuTextsAndSubmenus) {
    MakeCurrent(mSeqId, 4);
    ASSERT_GT(SelectImageRange(3, 5), 0);
    const tItems items = LayerMenu(mSeqId, kLayerMenuImages, 4, true);
    for (const char* want :
         {"#25107/#25139:21r", "#10086270/#29681:16", "#10086270/-", "#10086270/#10086273:19", "#11085196/#11085197:89",
          "#28484/#10086281:90x", "#28484/#28483:93", "#25119:27", "#25118:25", "#25134:80"}) {
        // The whole string has to match, flags included: "#28484/#10086281:90x" also says that
        // clearing the mark is disabled, since frame 4 has none.
        EXPECT_NE(std::find(items.begin(), items.end(), want), items.end()) << want;
    }
    // Without a selection of several frames: the single-image texts.
    SetSelectionKind(kSelectionNone);
    // The identifiers are the same as before, but the texts change: item 21 goes from 25107 to
    // 25108. Cut and copy are also disabled now, as there is no selection to act on.
    const tItems single = LayerMenu(mSeqId, kLayerMenuImages, 4, true);
    for (const char* want : {"#25108/#25139:21r", "#25121:27x", "#25120:25x"})
        EXPECT_NE(std::find(single.begin(), single.end(), want), single.end()) << want;
}

// In the image area a lock leaves only the all-icons item and the ticked unlock item, far fewer
// than the header menu keeps.
TEST_F(TimelineMenus, LockedAndImageLayersInTheImageArea) {
    MakeCurrent(mSeqId, 4);
    Seq()->mFlags = cLayer::kFlagLocked;
    EXPECT_EQ(LayerMenu(mSeqId, kLayerMenuImages, 4), (tItems{"31", "32v"}));
    EXPECT_EQ(GetLayerPopupMenuIndex(Seq(), kLayerMenuImages), 0);
    Seq()->mFlags = 0;
    // An Image layer has no instance names nor marks, and no all-icons toggle; not current, it can be locked.
    const tItems image = LayerMenu(mImageId, kLayerMenuImages, 2);
    EXPECT_EQ(std::find(image.begin(), image.end(), "89"), image.end());
    EXPECT_EQ(std::find(image.begin(), image.end(), "90"), image.end());
    EXPECT_EQ(std::find(image.begin(), image.end(), "31"), image.end());
    EXPECT_NE(std::find(image.begin(), image.end(), "30"), image.end());
    EXPECT_NE(std::find(image.begin(), image.end(), "33"), image.end());
    EXPECT_EQ(GetLayerPopupMenuIndex(Layer(mImageId), kLayerMenuImages), 11);
}

// A mark is a colour group number, and its item is 100000 plus that number. Mark 5 on frame 4 must
// tick item 100005 and no other row.
TEST_F(TimelineMenus, MarkSubmenuListsTheGroupsWithTheMarkTicked) {
    MakeCurrent(mSeqId, 4);
    Seq()->SetImageMark(4, 5);
    cAIMenu menu;
    ASSERT_TRUE(BuildLayerPopupMenu(menu, Seq(), kLayerMenuImages, 4));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        if (!NarrowAscii(*item.label).starts_with("#28484/#10086280/"))
            continue;
        ids.push_back(item.id);
        EXPECT_EQ((item.flags & kMenuItemMarked) != 0, item.id == 100005) << item.id;
    }
    // Groups 0 to 12 make thirteen rows, followed by a separator and the editing item, which is
    // the first identifier plus 14.
    std::vector<int32_t> want;
    for (int32_t g = 0; g <= 12; ++g)
        want.push_back(100000 + g);
    want.push_back(kMenuSeparatorId);
    want.push_back(100014);
    EXPECT_EQ(ids, want);
    const tItems items = Describe(menu, false);
    // An exact match with "90" means the item is enabled; on an unmarked frame it would be listed
    // as "90x".
    EXPECT_NE(std::find(items.begin(), items.end(), "90"), items.end()) << "clear is offered for a marked frame";
}

// Here a lock removes only the two select items, 60 and 63; deleting, cutting and pasting keys
// stay available on a locked layer, unlike in the other two areas.
TEST_F(TimelineMenus, KeyLaneMenu) {
    struct cCase {
        const char* what;
        bool locked;
        bool keysSelected;
        int32_t clipboard;
        tItems items;
    };
    const cCase cases[] = {
        {"unlocked",
         false,
         false,
         kClipboardKindEmpty,
         {"#25109:20", "#25110/#25139:21r", "-", "#25111:60", "#10525111:63", "-", "#25124:27x", "#25123:25x",
          "#25125:26x", "-", "#11085200:28"}},
        {"locked, keys selected and keys on the clipboard",
         true,
         true,
         kClipboardKindInputMode,
         {"#25109:20", "#25110/#25139:21r", "-", "#25124:27", "#25123:25", "#25125:26", "-", "#11085200:28"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mSeqId, 4);
        Seq()->mFlags = c.locked ? cLayer::kFlagLocked : 0;
        if (c.keysSelected)
            SetSelectionKind(kSelectionKeys);
        ClearClipboard();
        if (c.clipboard != kClipboardKindEmpty) {
            // The data pointers are null because the paste item follows the clipboard's kind
            // alone: this kind is the one that enables "26" in the key lane.
            ASSERT_TRUE(SetClipboardData(c.clipboard, nullptr, nullptr));
        }
        EXPECT_EQ(LayerMenu(mSeqId, kLayerMenuKeys, 4, true), c.items);
        EXPECT_EQ(GetLayerPopupMenuIndex(Seq(), kLayerMenuKeys), 5);
        Seq()->mFlags = 0;
    }
    // The invert item runs its action.
    SetSelectionKind(kSelectionNone);
    // The key lane's invert item edits nothing itself. It hands the name "InvertFXKeys" to the
    // hooks, where the recording version stores it.
    RunLayerPopupMenuItem(Seq(), kLayerMenuKeys, 4, 28);
    EXPECT_EQ(mMenuHooks.actions, (std::vector<std::string>{"InvertFXKeys"}));
}

// Covers a layer that is not in the clip's list, a null layer and an unknown area, for building
// and for running.
TEST_F(TimelineMenus, AMenuOfALayerOutsideTheCurrentClipIsNotBuilt) {
    // Created with the current clip but not inserted into it, which shows that the check looks at
    // the clip's layers and not at the clip the layer was made for.
    cLayer stray(mClip, kSize, kSize, cLayer::kTypeSequence);
    cAIMenu menu;
    EXPECT_FALSE(BuildLayerPopupMenu(menu, &stray, kLayerMenuHeader, 0));
    EXPECT_FALSE(BuildLayerPopupMenu(menu, nullptr, kLayerMenuHeader, 0));
    EXPECT_FALSE(BuildLayerPopupMenu(menu, Seq(), 3, 0));
    EXPECT_FALSE(BuildBehaviourMenu(menu, &stray, kBehaviourMenuBefore));
    // The same menu object was offered to all four builders, so a single item left behind by any
    // refusal would show here.
    EXPECT_EQ(menu.mCount, 0);
    const std::string before = Picture();
    // Items 21 (delete) and behaviour 3 are valid for a layer of the clip, so only the layer
    // itself can be the reason that nothing happens.
    RunLayerPopupMenuItem(&stray, kLayerMenuHeader, 0, 21);
    RunBehaviourMenuItem(&stray, kBehaviourMenuBefore, 3);
    EXPECT_EQ(Picture(), before);
}

// Uses frames of plus and minus two thousand million to show that a frame is brought into 0 to 9
// before a menu command uses it.
TEST_F(TimelineMenus, FramesAreClampedIntoTheClip) {
    // The clip's frames run from 0 to 9.
    EXPECT_EQ(ClampMenuFrame(mClip, -50), 0);
    EXPECT_EQ(ClampMenuFrame(mClip, 2000000000), 9);
    EXPECT_EQ(ClampMenuFrame(mClip, 7), 7);
    // A layer that starts below 0 extends the range downwards, so -50 now becomes -4 instead of 0.
    // The first frame is put back before the tests that follow.
    Layer(mImageId)->mFirstFrame = -4;
    EXPECT_EQ(ClampMenuFrame(mClip, -50), -4);
    Layer(mImageId)->mFirstFrame = 0;
    // A frame far past the end marks the clip's last frame; one far before the layer is still before it.
    RunFrameMenuItem(mClip, 2000000000, 1);
    EXPECT_EQ(mClip->mMarks.Count(), 1);
    EXPECT_EQ(mClip->mMarks[0], 9);
    MakeCurrent(mSeqId, 4);
    // The frame becomes 0, still before the layer's first frame 3, so the list begins with the
    // disabled "20x"; inside the layer it would begin with "15".
    EXPECT_EQ(LayerMenu(mSeqId, kLayerMenuImages, -2000000000)[0], "20x");
    // A mark set far past the layer's end lands on the clip's last frame, which is outside the layer: nothing.
    const std::string before = Picture();
    RunLayerPopupMenuItem(Seq(), kLayerMenuImages, 2000000000, 100003);
    EXPECT_EQ(Picture(), before);
    // Frame -7 becomes 0, and the exposure command makes the layer it works on current at that
    // frame.
    RunLayerPopupMenuItem(Layer(mBaseId), kLayerMenuImages, -7, 14);
    EXPECT_EQ(mClip->mCurrentLayer, Layer(mBaseId));
    EXPECT_EQ(mClip->mCurrentFrame, 0);
}

// Checks that the tick follows the field that belongs to the kind: with 2 stored before and 0
// after the layer, the two menus tick different rows.
TEST_F(TimelineMenus, BehaviourMenu) {
    struct cCase {
        int32_t layer; // 0 base, 1 sequence, 2 image
        int32_t kind;
        int32_t pre;
        int32_t post;
        tItems items;
    };
    // Image layers are offered only the values 0 and 3. In the last case the stored value 1 has no
    // row in that menu, so nothing is ticked.
    const cCase cases[] = {
        {1, kBehaviourMenuBefore, 2, 0, {"#25129:0", "#25130:1", "#25131:2v", "#25132:3"}},
        {1, kBehaviourMenuAfter, 2, 0, {"#25129:0v", "#25130:1", "#25131:2", "#25132:3"}},
        {2, kBehaviourMenuAfter, 0, 3, {"#25129:0", "#25132:3v"}},
        {2, kBehaviourMenuBefore, 1, 3, {"#25129:0", "#25132:3"}},
    };
    const int32_t ids[] = {mBaseId, mSeqId, mImageId};
    for (const cCase& c : cases) {
        cLayer* layer = Layer(ids[c.layer]);
        layer->mPreBehaviour = c.pre;
        layer->mPostBehaviour = c.post;
        cAIMenu menu;
        ASSERT_TRUE(BuildBehaviourMenu(menu, layer, c.kind));
        EXPECT_EQ(Describe(menu, true), c.items) << c.layer << " kind " << c.kind;
    }
    cAIMenu menu;
    EXPECT_FALSE(BuildBehaviourMenu(menu, Seq(), 3));
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, 0, "");
    EXPECT_FALSE(BuildBehaviourMenu(menu, scribbles, kBehaviourMenuBefore));
    const std::string before = Picture();
    RunBehaviourMenuItem(scribbles, kBehaviourMenuBefore, 3);
    // Repeat and ping-pong are not for Image layers.
    RunBehaviourMenuItem(Layer(mImageId), kBehaviourMenuBefore, 1);
    // The values run from 0 to 3, so 7 belongs to no item and must be ignored even on a Sequence
    // layer.
    RunBehaviourMenuItem(Seq(), kBehaviourMenuBefore, 7);
    EXPECT_EQ(Picture(), before);
}

// The layer the menu was opened on decides the targets: if it is part of the layer selection, the
// unlocked selected layers change together; otherwise it changes alone. Each case writes the
// starting values directly, without undo records.
TEST_F(TimelineMenus, BehaviourGoesToTheSelectedUnlockedLayersInOneStep) {
    struct cCase {
        const char* what;
        bool selection;
        int32_t kind;
        int32_t value;
        std::vector<int32_t> wantPre;  // base, sequence, image
        std::vector<int32_t> wantPost; // base, sequence, image
    };
    const cCase cases[] = {
        {"the layer alone", false, kBehaviourMenuBefore, 2, {0, 2, 0}, {0, 0, 0}},
        {"every selected unlocked layer", true, kBehaviourMenuAfter, 3, {0, 0, 0}, {3, 3, 0}},
        {"a value the layer has already", false, kBehaviourMenuBefore, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mBaseId, 4);
        for (const int32_t id : {mBaseId, mSeqId, mImageId}) {
            Layer(id)->mPreBehaviour = 0;
            Layer(id)->mPostBehaviour = 0;
        }
        if (c.selection) {
            // The sequence and the image layer join the base layer; the image layer is locked.
            UpdateLayerSelection(Seq(), kSelectToggle);
            UpdateLayerSelection(Layer(mImageId), kSelectToggle);
            // The lock is set after the layer has joined the selection. It is therefore selected
            // but must keep its value, hence the 0 in the last place of wantPost.
            Layer(mImageId)->mFlags = cLayer::kFlagLocked;
        }
        const std::string before = Picture();
        RunBehaviourMenuItem(Seq(), c.kind, c.value);
        const int32_t ids[] = {mBaseId, mSeqId, mImageId};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Layer(ids[i])->mPreBehaviour, c.wantPre[size_t(i)]) << i;
            EXPECT_EQ(Layer(ids[i])->mPostBehaviour, c.wantPost[size_t(i)]) << i;
        }
        const std::string after = Picture();
        // The third case sets the value that is already there, and an edit without effect must
        // leave no undo step.
        if (after == before) {
            EXPECT_FALSE(CanUndo()) << "an unchanged value records nothing";
        } else {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(Picture(), before);
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(Picture(), after);
            // The second undo takes the redone edit back, so the clip is again as it was before
            // the case.
            ASSERT_EQ(UndoLastChange(), 1);
        }
        // Without this the lock would carry over into the next case, since nothing else clears the
        // flag.
        Layer(mImageId)->mFlags = 0;
    }
}

// The menus popped up on a headless screen with scripted input: the pointer rests at (200, 200) when a menu opens.
class TimelineMenuPopups : public TimelineMenus {
public:
    static constexpr int32_t kRow = 17; // a menu row at scale 1

    // The base set-up builds the clip first; this adds a screen that no person sees. The scale is
    // fixed at 1 because the click positions are worked out from a row height of 17.
    void SetUp() override {
        TimelineMenus::SetUp();
        mScale = GetUiScale();
        SetUiScale(1);
        ResetToolkitSeams();
        ResetInputState();
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        // The plain pointer is taken before the ownership moves to the toolkit. It can be used
        // until TearDown replaces the display backend.
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ResetInputQueue();
        // With a manual clock the popups do not depend on how fast the machine runs the test.
        mDisplay->UseManualClock(100000);
        mDisplay->PushMotion(200, 200);
        // Empties the queue after the motion, so the pointer is known to be at (200, 200) and no
        // event left from creating the window reaches the first menu.
        while (PollInput(0) != kPollNothing) {
        }
    }
    void TearDown() override {
        // A test that stops early may leave the screen locked more than once, so the locks are
        // released until none is left.
        while (IsScreenLocked())
            UnlockScreen();
        // The loop relies on a requester leaving the registry when it is deleted; that is what
        // makes the count fall to 0.
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        ResetInputState();
        ResetInputQueue();
        // The window goes before the display backend that it was created on, and the base class
        // tears the clip down last.
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        SetUiScale(mScale);
        TimelineMenus::TearDown();
    }

    // A click that chooses: the pointer moves more than ten pixels aside first. The menu opens at the pointer, which
    // goes back to (200, top) before each menu. Escape ends a menu the click did not end.
    void Click(int32_t y, int32_t top = 200) {
        // The motion is read at once, so the menu opens at (200, top). The events pushed after it
        // stay in the queue for the menu itself, which means Click must be called before the menu
        // is shown.
        mDisplay->PushMotion(200, top);
        while (PollInput(0) != kPollNothing) {
        }
        for (int32_t i = 0; i < 2; ++i) {
            // The pointer jumps from x 200 to 230, thirty pixels aside, which is beyond the ten
            // that a choosing click needs.
            mDisplay->PushMotion(230, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, 230, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, 230, y);
        }
        Escape();
    }
    void Escape() {
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    }

    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cDisplayRecord* mRecord = nullptr;
    int32_t mScale = 1;
};

// Each menu must return with no requester left open. At the end the clip is unchanged and has no
// undo record, so merely opening a menu leaves no trace in the undo list either.
TEST_F(TimelineMenuPopups, EscapeLeavesEveryMenuWithoutChange) {
    MakeCurrent(mSeqId, 4);
    const std::string before = Picture();
    const std::function<void()> shows[] = {
        [this] { ShowLayerPopupMenu(Seq(), kLayerMenuHeader, 4); },
        [this] { ShowLayerPopupMenu(Seq(), kLayerMenuImages, 4); },
        [this] { ShowLayerPopupMenu(Seq(), kLayerMenuKeys, 4); },
        [this] { ShowLayerBehaviourMenu(Seq(), kBehaviourMenuBefore); },
        [this] { ShowLayerBehaviourMenu(Seq(), kBehaviourMenuAfter); },
        [] { ShowFrameMenu(4); },
    };
    for (const auto& show : shows) {
        // Queued first, because showing the menu does not return until a choice or an Escape
        // arrives.
        Escape();
        show();
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
    EXPECT_EQ(Picture(), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(TimelineMenuPopups, AChosenItemIsCarriedOut) {
    MakeCurrent(mBaseId, 7);
    // Another layer's header menu opens on "make current" under the pointer (high enough for the long menu to fit
    // below it).
    Click(60, 60);
    ShowLayerPopupMenu(Seq(), kLayerMenuHeader, 7);
    EXPECT_EQ(mClip->mCurrentLayer, Seq());
    EXPECT_EQ(mClip->mCurrentFrame, 7);
    // The behaviour menu opens below the pointer: its second row is repeat.
    Click(200 + kRow + kRow / 2 + 2);
    ShowLayerBehaviourMenu(Seq(), kBehaviourMenuAfter);
    EXPECT_EQ(Seq()->mPostBehaviour, cLayer::kBehaviourRepeat);
    // The frame menu's first row toggles the bookmark of the clicked frame.
    Click(200 + kRow / 2 + 2);
    ShowFrameMenu(6);
    ASSERT_EQ(mClip->mMarks.Count(), 1);
    EXPECT_EQ(mClip->mMarks[0], 6);
}

// Running an item goes by the same rules as showing it: an identifier that the menu would show
// disabled, or not show at all, has no effect. This matters because the run functions can be
// called without a menu.
TEST_F(TimelineMenus, DisabledAndAbsentItemsAreNotRun) {
    MakeCurrent(mSeqId, 4);
    const std::string before = Picture();
    struct cCase {
        int32_t area;
        int32_t frame;
        int32_t id;
    };
    const cCase cases[] = {
        {kLayerMenuImages, 1, 20},  // append before the layer: disabled
        {kLayerMenuImages, 1, 21},  // delete before the layer: disabled
        {kLayerMenuImages, 3, 18},  // instance mode of a frame with its own image: disabled
        {kLayerMenuImages, 4, 32},  // unlock on an unlocked layer: absent
        {kLayerMenuImages, 4, 999}, // not an item at all
        {kLayerMenuHeader, 4, 5},   // make current on the current layer: absent
        {kLayerMenuKeys, 4, 61},    // no such item in the key lane
    };
    for (const cCase& c : cases) {
        RunLayerPopupMenuItem(Seq(), c.area, c.frame, c.id);
        EXPECT_EQ(Picture(), before) << c.id;
    }
    EXPECT_FALSE(CanUndo());
}

// Each edit of the layer menu is one undo step that gives back the clip exactly, and redo gives the edit back.
TEST_F(TimelineMenus, LayerMenuEditsUndoInOneStep) {
    struct cCase {
        const char* what;
        int32_t current; // the layer current before (base or sequence)
        int32_t layer;   // the layer the menu belongs to
        int32_t area;
        int32_t frame;
        int32_t id;
        std::function<void()> prepare;
        std::function<void(TimelineMenus&)> check;
    };
    auto none = [] {};
    const cCase cases[] = {
        {"delete the layer", mSeqId, mSeqId, kLayerMenuHeader, 4, 21, none,
         [](TimelineMenus& t) {
             // The clip starts with three layers. A deleted layer gives 2, and its identifier is
             // no longer found.
             EXPECT_EQ(t.mClip->mLayerCount, 2);
             EXPECT_EQ(t.Seq(), nullptr);
         }},
        {"delete another layer", mBaseId, mSeqId, kLayerMenuHeader, 4, 21, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.mClip->mLayerCount, 2); }},
        {"duplicate another layer", mBaseId, mSeqId, kLayerMenuHeader, 4, 22, none,
         [](TimelineMenus& t) {
             // Three layers become 4, and the copy is made current; its first frame 3 shows that
             // it was made from the Sequence layer.
             EXPECT_EQ(t.mClip->mLayerCount, 4);
             EXPECT_EQ(t.mClip->mCurrentLayer->mFirstFrame, 3);
         }},
        {"cut another layer", mBaseId, mSeqId, kLayerMenuHeader, 4, 27, none,
         [](TimelineMenus& t) {
             EXPECT_EQ(t.mClip->mLayerCount, 2);
             EXPECT_EQ(GetClipboardKind(), kClipboardKindLayers);
         }},
        {"make current", mBaseId, mSeqId, kLayerMenuHeader, 7, 5, none,
         [](TimelineMenus& t) {
             EXPECT_EQ(t.mClip->mCurrentLayer, t.Seq());
             // The menu was opened for frame 7, yet the clip stays at its own frame 4: making a
             // layer current from the header does not move in time.
             EXPECT_EQ(t.mClip->mCurrentFrame, 4);
         }},
        {"one-frame exposure on a layer that is not current", mBaseId, mSeqId, kLayerMenuImages, 3, 14, none,
         [](TimelineMenus& t) {
             // The layer was not current before. The change of the current layer belongs to the
             // same undo step as the edit, since one undo must restore both.
             EXPECT_EQ(t.mClip->mCurrentLayer, t.Seq());
             EXPECT_EQ(PatternOf(t.Seq()).substr(0, 2), "AB");
         }},
        {"ping-pong instance", mSeqId, mSeqId, kLayerMenuImages, 4, 18, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->GetInstanceMode(4), 4); }},
        {"random instance on a layer that is not current", mBaseId, mSeqId, kLayerMenuImages, 4, 19, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->GetInstanceMode(4), 5); }},
        {"append two images", mBaseId, mSeqId, kLayerMenuImages, 5, 20, none,
         [](TimelineMenus& t) {
             // The layer ends at frame 5 and the requester answers 2, so it must end at 7.
             EXPECT_EQ(t.Seq()->mLastFrame, 7);
             EXPECT_EQ(t.mClip->mCurrentLayer, t.Seq());
         }},
        {"duplicate an image twice", mSeqId, mSeqId, kLayerMenuImages, 3, 22, none,
         [](TimelineMenus& t) { EXPECT_EQ(PatternOf(t.Seq()), "AAA-B"); }},
        {"delete the clicked image", mBaseId, mSeqId, kLayerMenuImages, 5, 21, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->mLastFrame, 4); }},
        {"delete the selected images", mSeqId, mSeqId, kLayerMenuImages, 3, 21,
         [] { ASSERT_EQ(SelectImageRange(4, 5), 2); }, [](TimelineMenus& t) { EXPECT_EQ(PatternOf(t.Seq()), "A"); }},
        {"reverse the selected images", mSeqId, mSeqId, kLayerMenuImages, 3, 80,
         [] { ASSERT_EQ(SelectImageRange(3, 5), 3); },
         [](TimelineMenus& t) { EXPECT_EQ(PatternOf(t.Seq()).substr(0, 1), "B"); }},
        {"mark one frame of a layer that is not current", mBaseId, mSeqId, kLayerMenuImages, 3, 100005,
         [] { ASSERT_GT(SelectImageRange(0, 9), 0); },
         [](TimelineMenus& t) {
             // The selection of frames 0 to 9 belongs to the base layer, so it must not spread to
             // this layer: only the clicked frame 3 takes mark 5, and frame 5 keeps the 7 set
             // before the case.
             EXPECT_EQ(t.Seq()->GetImageMark(3), 5u);
             EXPECT_EQ(t.Seq()->GetImageMark(4), 0u);
             EXPECT_EQ(t.Seq()->GetImageMark(5), 7u);
         }},
        {"mark the selected images of the current layer", mSeqId, mSeqId, kLayerMenuImages, 4, 100002,
         [] { ASSERT_EQ(SelectImageRange(3, 5), 3); },
         [](TimelineMenus& t) {
             // On the current layer the selection does count: the click was on frame 4, but frames
             // 3 to 5 are all marked, and the 7 on frame 5 is replaced by 2.
             EXPECT_EQ(t.Seq()->GetImageMark(3), 2u);
             EXPECT_EQ(t.Seq()->GetImageMark(5), 2u);
         }},
        {"clear the mark", mSeqId, mSeqId, kLayerMenuImages, 5, 90, [] {},
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->GetImageMark(5), 0u); }},
        {"clear every mark", mBaseId, mSeqId, kLayerMenuImages, 5, 93, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->GetImageMark(5), 0u); }},
        {"exposure length asked", mBaseId, mSeqId, kLayerMenuImages, 5, 15, none,
         [](TimelineMenus& t) { EXPECT_EQ(PatternOf(t.Seq()), "A-B-"); }},
        {"instance length asked", mSeqId, mSeqId, kLayerMenuImages, 4, 16, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->GetInstanceCount(4), 2); }},
        {"paste images at the current frame", mSeqId, mSeqId, kLayerMenuImages, 4, 26,
         [] { ASSERT_TRUE(CopyImagesToClipboard(5, 5)); }, [](TimelineMenus& t) { EXPECT_EQ(t.Seq()->mLastFrame, 6); }},
        {"make an Image layer an animation", mBaseId, mImageId, kLayerMenuHeader, 4, 30, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.Layer(t.mImageId)->mType, cLayer::kTypeSequence); }},
        {"split another layer", mBaseId, mSeqId, kLayerMenuHeader, 4, 110, none,
         [](TimelineMenus& t) { EXPECT_EQ(t.mClip->mLayerCount, 4); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(c.current, 4);
        // The marks of the image layer frames and of frame 5, set without a record.
        Seq()->SetImageMark(5, 7);
        c.prepare();
        const std::string before = Picture();
        RunLayerPopupMenuItem(Layer(c.layer), c.area, c.frame, c.id);
        c.check(*this);
        const std::string after = Picture();
        // Without a visible change the undo checks that follow would pass for an item that did
        // nothing.
        ASSERT_NE(after, before);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Picture(), before);
        // After one undo nothing may be left, so an edit that also switches the current layer
        // still has to be a single record.
        EXPECT_FALSE(CanUndo()) << "one step";
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Picture(), after);
        // Takes the redone edit back so that the next case starts from the same three layers; the
        // mark and the clipboard are not part of that record and are reset separately.
        ASSERT_EQ(UndoLastChange(), 1);
        Seq()->SetImageMark(5, 0);
        ClearClipboard();
        FreeAllUndoRecords();
    }
}

// Item 60 selects layers, images or keys depending on the area. In the image area the menu's layer
// also becomes current; in the header and the key lane the base layer stays current.
TEST_F(TimelineMenus, SelectionItemsSelectByTheArea) {
    struct cCase {
        const char* what;
        int32_t area;
        int32_t frame;
        int32_t id;
        int32_t kind;  // the selection kind after
        int32_t first; // the image selection after (kind 1)
        int32_t last;
        bool seqCurrent;  // the sequence layer is current after
        bool seqSelected; // its selected byte after
    };
    // Frame 8 lies outside the layer, and selecting all its images still gives 3 to 5, because the
    // clicked frame plays no part in that item.
    const cCase cases[] = {
        {"select all layers", kLayerMenuHeader, 4, 60, kSelectionLayers, 0, 0, false, true},
        {"select all images of the layer", kLayerMenuImages, 8, 60, kSelectionImages, 3, 5, true, false},
        {"select all keys", kLayerMenuKeys, 4, 60, kSelectionKeys, 0, 0, false, false},
        {"add the layer to the selection", kLayerMenuHeader, 4, 61, kSelectionLayers, 0, 0, false, true},
        {"the key range without keys is the whole layer", kLayerMenuImages, 4, 62, kSelectionImages, 3, 5, true, false},
    };
    cPanel panel;
    nAnimPanels::SetActiveAnimPanel(&panel);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mBaseId, 4);
        RunLayerPopupMenuItem(Seq(), c.area, c.frame, c.id);
        EXPECT_EQ(GetSelectionKind(), c.kind);
        EXPECT_EQ(mClip->mCurrentLayer == Seq(), c.seqCurrent);
        EXPECT_EQ(Seq()->mSelected != 0, c.seqSelected);
        if (c.kind == kSelectionImages) {
            // The selection may have been made in either direction, so its two ends are put in
            // order before they are compared.
            EXPECT_EQ(std::min(GetImageSelectionStart(), GetImageSelectionEnd()), c.first);
            EXPECT_EQ(std::max(GetImageSelectionStart(), GetImageSelectionEnd()), c.last);
        }
    }
}

// The order of the steps matters. Item 33 is offered because the base layer is current, 31 is also
// there on a locked layer, but 34 is offered only after 32 has unlocked the layer again.
TEST_F(TimelineMenus, LockItemsAndTheColourGroupsWindow) {
    MakeCurrent(mBaseId, 4);
    // Lock, then unlock, another layer; the all-icons flag and the position lock toggle.
    RunLayerPopupMenuItem(Seq(), kLayerMenuHeader, 4, 33);
    EXPECT_NE(Seq()->mFlags & cLayer::kFlagLocked, 0u);
    RunLayerPopupMenuItem(Seq(), kLayerMenuHeader, 4, 31);
    EXPECT_EQ(Seq()->mAllIcons, 1);
    RunLayerPopupMenuItem(Seq(), kLayerMenuHeader, 4, 32);
    EXPECT_EQ(Seq()->mFlags & cLayer::kFlagLocked, 0u);
    RunLayerPopupMenuItem(Seq(), kLayerMenuHeader, 4, 34);
    EXPECT_NE(Seq()->mFlags & cLayer::kFlagLockPosition, 0u);
    // The mark submenu's last item opens the clip's colour groups.
    RunLayerPopupMenuItem(Seq(), kLayerMenuImages, 4, 100014);
    ASSERT_EQ(mMenuHooks.opened.size(), 1u);
    EXPECT_EQ(mMenuHooks.opened[0], mClip->mColorGroups);
}

// The typed passwords, in order; running out cancels.
std::vector<std::u16string> gPasswords;
// Stands in for the text requester. Each call uses up one entry, so a test can tell from what is
// left how often it was asked; an empty list acts as a cancel and leaves the value untouched.
bool TypePassword(const cWString& message, cWString& value) {
    (void)message;
    if (gPasswords.empty())
        return false;
    value = cWString(gPasswords.front().c_str());
    gPasswords.erase(gPasswords.begin());
    return true;
}

// A wrong password leads to another question rather than to giving up, until the right one is
// typed or the question is cancelled. The right one unlocks the layer and also ends the protection
// of the group.
TEST_F(TimelineMenus, UnlockingALayerOfAProtectedGroupAsksItsPassword) {
    struct cCase {
        const char* what;
        std::vector<std::u16string> typed;
        bool unlocked;
    };
    const cCase cases[] = {
        {"a wrong password, then cancel", {u"nope"}, false},
        {"a wrong password, then the right one", {u"nope", u"pw"}, true},
    };
    // An empty hook, so that a warning raised along the way does not get in the way of the
    // scripted answers.
    nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) {});
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mBaseId, 4);
        cLayerColorGroups& groups = *mClip->mColorGroups;
        // Protecting a group asks for its password too, so the list must hold one entry and the
        // hook must be in place before Protect is called.
        gPasswords = {u"pw"};
        nBase::nUserInteraction::SetTextHook(&TypePassword);
        ASSERT_TRUE(groups.Protect(6));
        Seq()->mColorGroup = 6;
        Seq()->mFlags |= cLayer::kFlagLocked;
        gPasswords = c.typed;
        RunLayerPopupMenuItem(Seq(), kLayerMenuHeader, 4, 32);
        EXPECT_EQ((Seq()->mFlags & cLayer::kFlagLocked) == 0, c.unlocked);
        EXPECT_EQ(groups.GetFlag(6), !c.unlocked);
        // Both typed entries have to be used up, which shows that the wrong one was followed by a
        // second question.
        EXPECT_TRUE(gPasswords.empty());
        // The cancelled case leaves group 6 protected; the next case protects it anew and needs it
        // open.
        groups.ClearFlag(6);
    }
}

// Item 1 toggles bookmarks, 10 and 20 set mark-in and mark-out at the frame, and 11 and 21 switch
// them on or off without moving them.
TEST_F(TimelineMenus, FrameMenuTogglesBookmarksAndSetsTheMarks) {
    struct cCase {
        const char* what;
        std::vector<int32_t> marks;
        int32_t selectionFirst; // -1: none
        int32_t selectionLast;
        int32_t frame;
        std::vector<int32_t> want;
    };
    // In the third case the clicked frame 9 is ignored in favour of the selected frames 3 to 5.
    // Frame 4 was marked and is removed, 3 and 5 are added, which leaves {3, 5}. The list stays
    // sorted after each insertion.
    const cCase cases[] = {
        {"inserted in order", {5, 8}, -1, -1, 7, {5, 7, 8}},
        {"removed again", {5, 7, 8}, -1, -1, 7, {5, 8}},
        {"the selection toggles frame by frame", {4}, 3, 5, 9, {3, 5}},
        {"a selection made backwards", {}, 5, 3, 9, {3, 4, 5}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCurrent(mSeqId, 4);
        mClip->mMarks.Clear();
        for (const int32_t mark : c.marks)
            mClip->mMarks.Append(mark);
        if (c.selectionFirst >= 0) {
            ASSERT_GT(SelectImageRange(c.selectionFirst, c.selectionLast), 0);
            // The ends are written again as given, so that the backwards case really starts at 5
            // and ends at 3.
            SetImageSelectionStart(c.selectionFirst);
            SetImageSelectionEnd(c.selectionLast);
        }
        const int32_t refreshes = mAnswers.layerPanelRefreshes;
        RunFrameMenuItem(mClip, c.frame, 1);
        std::vector<int32_t> marks;
        for (int32_t i = 0; i < mClip->mMarks.Count(); ++i)
            marks.push_back(mClip->mMarks[i]);
        EXPECT_EQ(marks, c.want);
        // One refresh for the command, even when it toggles three frames.
        EXPECT_EQ(mAnswers.layerPanelRefreshes, refreshes + 1);
    }

    // Mark-in and mark-out: set at the frame (one undo step), toggled keeping their frame.
    cStoryboard::cDrawing* drawing = mClip->mDrawing;
    cAIMenu menu;
    ASSERT_TRUE(BuildFrameMenu(menu, mClip, 6));
    EXPECT_EQ(Describe(menu, true), (tItems{"#28467:1w", "-", "#29682:10w", "#29683:11w", "#29684:20w", "#29685:21w"}));
    FreeAllUndoRecords();
    const std::string before = Picture();
    RunFrameMenuItem(mClip, 6, 10);
    EXPECT_TRUE(drawing->IsMarkInEnabled());
    EXPECT_EQ(drawing->GetMarkInPosition(), 6);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Picture(), before);
    ASSERT_EQ(RedoLastChange(), 1);
    RunFrameMenuItem(mClip, 8, 20);
    // Frame 2 is passed on purpose: the toggle switches mark-in off but must leave it at 6, where
    // item 10 put it.
    RunFrameMenuItem(mClip, 2, 11);
    EXPECT_FALSE(drawing->IsMarkInEnabled());
    EXPECT_EQ(drawing->GetMarkInPosition(), 6);
    EXPECT_TRUE(drawing->IsMarkOutEnabled());
    EXPECT_EQ(drawing->GetMarkOutFrame(), 8);
    cAIMenu ticked;
    ASSERT_TRUE(BuildFrameMenu(ticked, mClip, 6));
    // Only 21 is ticked, because mark-out is on at frame 8 while mark-in has been switched off.
    // The tick shows the mark's state, not whether it lies on the menu's frame 6.
    EXPECT_EQ(Describe(ticked, false), (tItems{"1w", "-", "10w", "11w", "20w", "21vw"}));
    RunFrameMenuItem(mClip, 2, 21);
    EXPECT_FALSE(drawing->IsMarkOutEnabled());
    EXPECT_EQ(drawing->GetMarkOutFrame(), 8);
    // Other identifiers change nothing.
    const std::string now = Picture();
    RunFrameMenuItem(mClip, 2, 2);
    RunFrameMenuItem(mClip, 2, -1);
    EXPECT_EQ(Picture(), now);
}

// The merge menu: the first item needs a layer selection, the others two layers, "current and below" a layer below
// the current one; each item stands for its merge scope.
TEST_F(TimelineMenus, MergeMenuItemsFollowTheLayersAndTheSelection) {
    struct cCase {
        const char* name;
        int32_t current;
        bool selection;
        tItems items;
    };
    const cCase cases[] = {
        {"first layer current", mBaseId, false, {"0x", "1", "2", "10", "20", "30"}},
        {"last layer current", mImageId, false, {"0x", "1", "2", "10x", "20", "30"}},
        {"layers selected", mBaseId, true, {"0", "1", "2", "10", "20", "30"}},
    };
    for (const cCase& c : cases) {
        MakeCurrent(c.current, 0);
        if (c.selection) {
            // A layer selection in force takes both the layer's selected byte and the selection
            // kind. Both are reset after the case.
            Layer(mSeqId)->mSelected = 1;
            SetSelectionKind(kSelectionLayers);
        }
        cAIMenu menu;
        ASSERT_TRUE(BuildMergeMenu(menu)) << c.name;
        EXPECT_EQ(Describe(menu, false), c.items) << c.name;
        SetSelectionKind(kSelectionNone);
        Layer(mSeqId)->mSelected = 0;
    }
    // One layer alone: nothing can be merged.
    for (const int32_t id : {mSeqId, mImageId}) {
        cLayer* layer = Layer(id);
        // The layer is taken out of the clip's list before it is deleted, so the list does not
        // keep a pointer to it. The base layer is current at this point, so neither of the two is
        // the current one.
        cMultiProject::UnlinkLayer(mClip, layer);
        DeleteLayer(layer);
    }
    MakeCurrent(mBaseId, 0);
    cAIMenu single;
    ASSERT_TRUE(BuildMergeMenu(single));
    EXPECT_EQ(Describe(single, false), (tItems{"0x", "1x", "2x", "10x", "20x", "30x"}));
    const std::pair<int32_t, int32_t> scopes[] = {{0, kMergeSelected},
                                                  {1, kMergeVisible},
                                                  {2, kMergeDisplay},
                                                  {10, kMergeCurrentAndBelow},
                                                  {20, kMergeCurrentGroup},
                                                  {30, kMergeOtherGroups},
                                                  {3, -1}};
    // Identifier 3 is not an item of the menu and gives -1, which a caller can tell apart from the
    // scopes.
    for (const auto& [id, scope] : scopes)
        EXPECT_EQ(MergeScopeOfMenuItem(id), scope) << id;
}

// The new-layer menu lists the presets by name; a preset item makes a layer from it, the last two items ask the
// action table for the presets panel and the sequence import.
TEST_F(TimelineMenus, NewLayerMenuMakesALayerFromAPreset) {
    cNewLayerPresetList& presets = GetNewLayerPresets();
    // At least one preset is needed for the test. The list is shared and outlives the test, so the
    // added preset is removed at the end.
    const int32_t added = AddPreset(presets, new cNewLayerPreset());
    ASSERT_GE(added, 0);
    cAIMenu menu;
    ASSERT_TRUE(BuildNewLayerMenu(menu));
    tItems expected;
    // A preset's item identifier is its position in the list, so the expected rows are 0, 1 and so
    // on up to the count minus one, followed by the two fixed items.
    for (int32_t i = 0; i < presets.Count(); ++i)
        expected.push_back(std::to_string(i));
    for (const char* item : {"-", "10010", "-", "10000"})
        expected.emplace_back(item);
    EXPECT_EQ(Describe(menu, false), expected);
    const int32_t layers = mClip->mLayerCount;
    RunNewLayerMenuItem(added);
    EXPECT_EQ(mClip->mLayerCount, layers + 1);
    // Positions start at 0, so the count is the first identifier past the presets.
    RunNewLayerMenuItem(presets.Count()); // past the presets: nothing
    EXPECT_EQ(mClip->mLayerCount, layers + 1);
    RunNewLayerMenuItem(kNewLayerMenuPresetsPanel);
    RunNewLayerMenuItem(kNewLayerMenuImportSequence);
    EXPECT_EQ(mMenuHooks.actions, (std::vector<std::string>{"NewLayerPresetPanel", "ImportSequence"}));
    RemovePresetAt(presets, added);
}

// The blending-mode menu ticks the layer's mode; a choice changes this layer alone, or every selected unlocked layer
// when the layer is one of them, as one undo step.
TEST_F(TimelineMenus, BlendingModeMenuSetsTheLayerOrTheSelectedLayers) {
    // The menu works with positions in this list and not with the mode numbers: item 3 stores
    // numbers[3] in the layer. The test uses positions up to 3, hence the check that there are
    // more than three modes.
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    ASSERT_GT(numbers.Count(), 3);
    MakeCurrent(mBaseId, 0);
    cLayer* base = Layer(mBaseId);
    cLayer* seq = Seq();
    cLayer* image = Layer(mImageId);
    base->mBlendingMode = numbers[2];
    cAIMenu menu;
    ASSERT_TRUE(BuildBlendingModeMenu(menu, base));
    ASSERT_EQ(menu.mCount, numbers.Count());
    for (int32_t i = 0; i < menu.mCount; ++i)
        EXPECT_EQ((menu.mItems[i].flags & kMenuItemMarked) != 0, i == 2) << i;
    EXPECT_EQ(BlendingModeMenuIndex(base), 2);

    // The Sequence layer is not selected here, so it changes alone, although another layer is
    // current.
    RunBlendingModeMenuItem(seq, 3);
    EXPECT_EQ(seq->mBlendingMode, numbers[3]);
    EXPECT_EQ(base->mBlendingMode, numbers[2]);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(seq->mBlendingMode, 0);

    // The selected layers (the locked one left out) and the current one take the mode in one step.
    seq->mSelected = 1;
    image->mSelected = 1;
    image->mFlags |= cLayer::kFlagLocked;
    SetSelectionKind(kSelectionLayers);
    FreeAllUndoRecords();
    RunBlendingModeMenuItem(seq, 1);
    EXPECT_EQ(seq->mBlendingMode, numbers[1]);
    // The base layer's selected byte was not set; it takes the mode because it is the current
    // layer. One undo then gives back two different old values, 0 and numbers[2].
    EXPECT_EQ(base->mBlendingMode, numbers[1]);
    EXPECT_EQ(image->mBlendingMode, 0);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(seq->mBlendingMode, 0);
    EXPECT_EQ(base->mBlendingMode, numbers[2]);
    // Positions outside the list change nothing.
    RunBlendingModeMenuItem(seq, numbers.Count());
    RunBlendingModeMenuItem(seq, -1);
    EXPECT_EQ(seq->mBlendingMode, 0);
}

// The flag menus act on every layer, the current layer's colour group or the other groups: the light table and the
// stencil skip locked layers, unlocking skips protected groups, item 32 flips exactly the stencil-negative flags of
// the current group's unlocked layers.
TEST_F(TimelineMenus, FlagMenusActOnTheirGroupsOfLayers) {
    MakeCurrent(mBaseId, 0);
    cLayer* base = Layer(mBaseId);
    cLayer* seq = Seq();
    cLayer* image = Layer(mImageId);
    // Base and Image in group 0 (the current group), Seq in group 3; Image locked.
    seq->mColorGroup = 3;
    struct cCase {
        const char* name;
        // A plain function pointer is enough, since the three menus' run functions take only the
        // identifier and work on the current clip.
        void (*run)(int32_t);
        int32_t id;
        uint32_t bit;
        bool base;
        bool seq;
        bool image;
    };
    // The rows build on each other and must stay in this order, as flags are not reset between
    // them. For example, 30 lights only the Sequence layer in group 3, and then 20 adds the base
    // layer in group 0, so both are lit after the fourth row.
    const cCase cases[] = {
        {"light table: all", RunLightTableMenuItem, 10, cLayer::kFlagLightTable, true, true, false},
        {"light table: none", RunLightTableMenuItem, 11, cLayer::kFlagLightTable, false, false, false},
        {"light table: other groups", RunLightTableMenuItem, 30, cLayer::kFlagLightTable, false, true, false},
        {"light table: current group", RunLightTableMenuItem, 20, cLayer::kFlagLightTable, true, true, false},
        {"stencil: current group", RunStencilMenuItem, 30, cLayer::kFlagStencil, true, false, false},
        {"stencil: other groups", RunStencilMenuItem, 40, cLayer::kFlagStencil, true, true, false},
        {"stencil: current group off", RunStencilMenuItem, 31, cLayer::kFlagStencil, false, true, false},
        {"stencil: current group inverted", RunStencilMenuItem, 32, cLayer::kFlagStencilInverted, true, false, false},
        {"stencil: other groups inverted", RunStencilMenuItem, 42, cLayer::kFlagStencilInverted, true, true, false},
        {"lock: other groups", RunLockMenuItem, 30, cLayer::kFlagLocked, false, true, true},
        {"lock: all", RunLockMenuItem, 10, cLayer::kFlagLocked, true, true, true},
        {"unlock: current group", RunLockMenuItem, 21, cLayer::kFlagLocked, false, true, false},
    };
    // Locked before the first row, so the light table and stencil rows can show that this layer is
    // skipped although it is in the current group.
    image->mFlags |= cLayer::kFlagLocked;
    for (const cCase& c : cases) {
        c.run(c.id);
        EXPECT_EQ((base->mFlags & c.bit) != 0, c.base) << c.name;
        EXPECT_EQ((seq->mFlags & c.bit) != 0, c.seq) << c.name;
        EXPECT_EQ((image->mFlags & c.bit) != 0, c.image) << c.name;
    }
    // Unlocking every layer leaves a protected group's layers locked.
    gPasswords = {u"pw"};
    nBase::nUserInteraction::SetTextHook(&TypePassword);
    ASSERT_TRUE(mClip->mColorGroups->Protect(3));
    // Everything is locked first, so that unlocking has work to do in both groups: the base layer
    // opens, while the Sequence layer in the protected group 3 stays locked.
    RunLockMenuItem(10);
    RunLockMenuItem(11);
    EXPECT_EQ(base->mFlags & cLayer::kFlagLocked, 0u);
    EXPECT_NE(seq->mFlags & cLayer::kFlagLocked, 0u);
    // Unlocking the current group when it is the protected one asks its password: a cancel changes nothing.
    MakeCurrent(mSeqId, 0);
    gPasswords = {};
    RunLockMenuItem(21);
    EXPECT_NE(seq->mFlags & cLayer::kFlagLocked, 0u);
    EXPECT_TRUE(mClip->mColorGroups->GetFlag(3));
    gPasswords = {u"pw"};
    RunLockMenuItem(21);
    EXPECT_EQ(seq->mFlags & cLayer::kFlagLocked, 0u);
    // The right password takes the protection off the group as well as the lock off its layer.
    EXPECT_FALSE(mClip->mColorGroups->GetFlag(3));
    // The menus' items.
    cAIMenu lock;
    ASSERT_TRUE(BuildLockMenu(lock));
    EXPECT_EQ(Describe(lock, false), (tItems{"10", "11", "-", "20", "21", "-", "30", "31"}));
    cAIMenu stencil;
    ASSERT_TRUE(BuildStencilMenu(stencil));
    EXPECT_EQ(Describe(stencil, false),
              (tItems{"3", "4", "-", "10", "11", "12", "-", "30", "31", "32", "-", "40", "41", "42"}));
    // The other layers' opacity: off it can be switched on, its amount only while on; both wait while only the
    // current layer is displayed.
    struct cDisplayCase {
        int32_t all;
        uint8_t dimmed;
        double amount;
        tItems head;
    };
    // Item 100 is ticked while dimming is on, and 110 is enabled only then. With the all-layers
    // display off both are disabled, but the tick stays, hence "100xv". The amounts would show
    // only in labels, which this comparison leaves out.
    const cDisplayCase displayCases[] = {
        {1, 0, 0.5, {"5v", "100", "110x"}},
        {1, 1, 0.255, {"5v", "100v", "110"}},
        {0, 1, 0.999, {"5", "100xv", "110x"}},
    };
    for (const cDisplayCase& c : displayCases) {
        mClip->mAllLayersDisplay = c.all;
        mClip->mAttenuationActive = c.dimmed;
        mClip->mAttenuation = c.amount;
        cAIMenu display;
        ASSERT_TRUE(BuildDisplayMenu(display));
        tItems expected = c.head;
        for (const char* rest : {"-", "10", "20", "-", "30", "40", "-", "50", "60"})
            expected.push_back(rest);
        EXPECT_EQ(Describe(display, false), expected);
    }
    // The last case left the all-layers display off, which disables item 100, so it is switched on
    // before the item is run.
    mClip->mAllLayersDisplay = 1;
    RunDisplayMenuItem(100);
    RunDisplayMenuItem(40);
    RunLightTableMenuItem(5);
    EXPECT_EQ(mMenuHooks.actions,
              (std::vector<std::string>{"ToggleLayerAttenuation", "LayerHideCurrentGroup", "OpenLTPanel"}));
}

// A Scribbles layer over frames 3 to 5 (a drawing at 3 held through 4, another at 5) whose texture renders into the
// Sequence layer: the frames of that layer whose drawing holds the texturizer's grid offer Modify Textures, which
// makes the Scribbles layer current at the drawing's start and opens the texturizer there for the texture.
TEST_F(TimelineMenus, ModifyTexturesIsOfferedWhereTheDrawingHoldsAGridAndOpensTheTexturizerThere) {
    // The Scribbles layer has the same pattern and frames as the Sequence layer, so a frame there
    // and the drawing behind it can be compared number by number.
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles, 3, "A-B");
    tScribblesTextureList textures(1);
    textures[0].mAUID.Create();
    // This link decides which layer's menu offers the item: the texture renders into the Sequence
    // layer, so the base layer is not offered it.
    textures[0].mLayerId = mSeqId;
    scribbles->SetScribblesTextures(textures);
    // A grid is found by a name made from its texture's AUID, so the element must be created after
    // the AUID.
    nBase::cUserDataElement* grid = nBase::cUserDataElement::Create(TexturizeGridName(textures[0].mAUID));
    SetImageUserData(scribbles, 3, grid);
    // Gives up only the reference held here. The drawing keeps the element, as the check on frame
    // 3 right after this shows.
    nBase::cRefCountObject::Release(grid);
    ASSERT_TRUE(scribbles->HasTexturizeGrid(3));
    // Frame 4 only holds the drawing of frame 3. That is why the item is offered on frame 4 too
    // and why the texturizer must open at 3.
    ASSERT_EQ(scribbles->GetInstanceStart(4), 3);
    MakeCurrent(mSeqId, 4);
    const struct {
        const char* what;
        int32_t layer;
        int32_t frame;
        bool offered;
    } cases[] = {{"the drawing with the grid", mSeqId, 3, true},
                 {"the frame holding it", mSeqId, 4, true},
                 {"a drawing without a grid", mSeqId, 5, false},
                 {"a layer the texture does not render into", mBaseId, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tItems items = LayerMenu(c.layer, kLayerMenuImages, c.frame);
        EXPECT_EQ(std::find(items.begin(), items.end(), "250") != items.end(), c.offered);
    }

    // Run for frame 4 of the Sequence layer, yet the hook must receive the Scribbles layer and
    // frame 3, and the clip must move there as well.
    RunLayerPopupMenuItem(Seq(), kLayerMenuImages, 4, 250);
    ASSERT_EQ(mMenuHooks.edits.size(), 1u);
    EXPECT_EQ(mMenuHooks.edits[0].scribbles, scribbles);
    EXPECT_EQ(mMenuHooks.edits[0].frame, 3);
    EXPECT_TRUE(mMenuHooks.edits[0].texture == textures[0].mAUID);
    EXPECT_EQ(mClip->mCurrentLayer, scribbles);
    EXPECT_EQ(mClip->mCurrentFrame, 3);
    RunLayerPopupMenuItem(Seq(), kLayerMenuImages, 5, 250);
    EXPECT_EQ(mMenuHooks.edits.size(), 1u) << "not offered there, not run";
}

} // namespace
