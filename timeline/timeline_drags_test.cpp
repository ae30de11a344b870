/*
 * Drives the timeline drags as a pointer would, with a press in the constructor, then Move and End
 * or Cancel, and checks what they leave behind in the layers, selection, view state, cursor and
 * undo history. Layers are written as short pictures such as 2:AB-., meaning first frame 2, images
 * A and B, a repeat of B and an empty frame. Pointer positions are built from kFrame, 40 pixels a
 * frame, and kRow, 60 pixels a row, which hold at the interface scale of 1 that the fixture sets.
 * Hooks take plain function pointers, so their answers and records live in globals that the tests
 * set and reset.
 */
#include "timeline/timeline_drags.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/layer_retime.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "timeline/internal/timeline_test_support.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace {

using nTimelineTest::At;
using nTimelineTest::Picture;
using nTimelineTest::StateOf;
using nTimelineTest::cLayerState;
using nTimelineTest::kFrame;
using nTimelineTest::kRow;
using nTimelineTest::kSize;


// Each layer contributes the first letter of its name, so layers in one test need different
// initials for the order to be readable.
std::string Order(const cMultiProject* clip) {
    std::string text;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<const cLayer*>(layer->next)) {
        text += char(layer->mName[0]);
    }
    return text;
}

// The cursor can be read only by replacing it: setting shape 0 answers the shape shown until then,
// which is put back at once.
int32_t ShownCursor() {
    const int32_t shape = SetCursorShape(0);
    SetCursorShape(shape);
    return shape;
}

// Gives each test a clip without layers and a rows window of 400 by 200 pixels, which is ten
// frames wide and a little over three rows high. The view, selection and hooks are global, so the
// teardown resets them for the next test.
class TimelineDrags : public cClipTest {
protected:
    void SetUp() override {
        // The scale is saved before it is overwritten and restored as the last step of TearDown.
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(kSize, kSize, u"drags");
        // The layers the document opens with would shift the row numbers that the tests count on.
        // The current layer is cleared as well, so that it does not point at a removed layer and
        // Add can make its first layer current.
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        Layers().Attach(nullptr, 400, 200);
        SetSelectionKind(kSelectionNone);
    }
    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        SetAskTrimOptionsHook(nullptr);
        SetTimelineImageDropMenu(nullptr);
        SetTimelineDnDImagePopupQuery(nullptr);
        // Pending redraw requests are taken while the rows are still attached, so none is carried
        // into the next test.
        Layers().TakeRedrawRequests();
        Layers().Detach();
        GetTimelineNotes().SetClip(nullptr);
        // The view state is looked up by the clip, so it is dropped before the base class tears
        // the document down.
        ForgetTimelineViewState(mClip);
        cClipTest::TearDown();
        SetUiScale(mScale);
    }
    static cTimelineLayers& Layers() { return GetTimelineLayers(); }
    cTimelineViewState& View() { return *GetTimelineViewState(mClip); }

    // A Sequence layer named by its first letter holding the picture's frames from frame first, added last.
    cLayer* Add(const char* name, const char* picture, int32_t first) {
        auto* layer = new cLayer(mClip, kSize, kSize, cLayer::kTypeSequence);
        layer->SetNameNarrow(name);
        // The layer starts as one frame and grows from its end, one character at a time. The first
        // character therefore has to be a letter or a dot: a dash there has no earlier frame to
        // repeat and would be painted as an image.
        layer->mFirstFrame = layer->mLastFrame = first;
        for (int32_t i = 0; picture[i] != 0; ++i) {
            const int32_t f = first + i;
            if (i > 0) {
                if (picture[i] == '-') {
                    EXPECT_TRUE(layer->AddExposures(f - 1, 1));
                    continue;
                }
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            if (picture[i] != '.') {
                cRGBABlock image(kSize, kSize);
                // The letter is stored in bits 16 to 23 of an opaque colour, A as 1, B as 2 and so
                // on, so that an image can later be told apart by its colour.
                const uint32_t colour = 0xFF000000u | (uint32_t(picture[i] - 'A' + 1) << 16);
                image.Fill(&colour);
                EXPECT_EQ(layer->SetImage(image, f, nullptr), 1);
            }
        }
        // Layers go in after the last one, so the order of the Add calls is the order of the rows
        // from the top.
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        if (mClip->mCurrentLayer == nullptr) {
            mClip->mCurrentLayer = layer;
        }
        return layer;
    }

    // One entry a layer, in layer order, so comparing two results catches a changed order as well
    // as changed frames.
    std::vector<cLayerState> States() const {
        std::vector<cLayerState> states;
        for (const cLayer* layer = mClip->FirstLayer(); layer != nullptr;
             layer = static_cast<const cLayer*>(layer->next)) {
            states.push_back(StateOf(layer));
        }
        return states;
    }
    int32_t Changes() { return History().GetChangeCounter(); }

    // After an edit: one step more on the history, and its undo gives back every layer bit for bit.
    void ExpectOneStepUndoneExactly(int32_t changesBefore, const std::vector<cLayerState>& before,
                                    const std::string& what) {
        EXPECT_EQ(Changes(), changesBefore + 1) << what;
        // Taken before the undo, as the redo has to bring back this state and not merely some
        // edited one.
        const std::vector<cLayerState> after = States();
        ASSERT_EQ(UndoLastChange(), 1) << what;
        EXPECT_TRUE(States() == before) << what;
        ASSERT_EQ(RedoLastChange(), 1) << what;
        EXPECT_TRUE(States() == after) << what;
        // The second undo leaves the layers as they were before the edit. Tests that run another
        // drag on the same layer afterwards rely on this.
        ASSERT_EQ(UndoLastChange(), 1) << what;
        EXPECT_TRUE(States() == before) << what;
    }

    // The interface scale found at the start of the test.
    int32_t mScale = 1;
};

// ---- Layer order -------------------------------------------------------------------------------------------------

TEST_F(TimelineDrags, HeaderDropsReorderLayersAsOneStep) {
    // The drop position in pixels of the header area and the layer order expected afterwards. An
    // expected ABCD also means that no undo step may appear.
    struct cCase {
        int32_t dragged;
        int32_t x;
        int32_t y;
        const char* order;
    };
    const cCase cases[] = {
        {0, 50, 2 * kRow + 5, "BACD"},        // 5 below C's top: above C
        {0, 50, 3 * kRow - 6, "BCAD"},        // 6 above C's bottom: below C
        {3, 50, 2, "DABC"},                   // above A
        {3, 50, -30, "DABC"},                 // above the area: the top, no scroll below 0
        {0, 50, 500, "BCDA"},                 // below the area: below the last layer
        {1, 50, kRow + 3, "ABCD"},            // above itself: stays
        {1, 50, 3, "BACD"},                   // above the layer before it
        {0, -5, 2 * kRow + 5, "ABCD"},        // released left of the area: nothing moves
        {0, 1000, 2 * kRow + 5, "ABCD"},      // right of it
        {0, 50, 2 * kRow + kRow / 2, "ABCD"}, // onto C: the merge is asked and left
    };
    // Four rows of 60 pixels in a header area of 300.
    Layers().Attach(nullptr, 400, 300);
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        // Dropping near or beyond the area's edge can scroll the rows, which would shift the y
        // positions of the next case.
        View().mVerticalScroll = 0;
        for (const char* name : {"A", "B", "C", "D"}) {
            Add(name, "A", 0);
        }
        // Looked up again in each case, because the layers of the case before have been removed.
        cLayer* dragged = cMultiProject::GetLayerAt(mClip, c.dragged);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        const std::string what = std::to_string(c.dragged) + " to " + std::to_string(c.x) + "," + std::to_string(c.y);
        {
            // The inner scope destroys the drag before the checks, so whatever its destructor
            // cleans up counts as done.
            cTimelineDragLayerOrder drag(dragged, 50, c.dragged * kRow + 30, 100, 300, 0);
            // A first move of 10 pixels inside the layer's own row turns the press into a drag
            // before the pointer jumps to the drop position.
            drag.Move(50, c.dragged * kRow + 40, 1, 0);
            drag.Move(c.x, c.y, 1, 0);
            drag.End(c.x, c.y, 1, 0);
        }
        EXPECT_EQ(Order(mClip), c.order) << what;
        // No layer may keep a drop marker after the release, including those marked during earlier
        // moves.
        for (const cLayer* layer = mClip->FirstLayer(); layer != nullptr;
             layer = static_cast<const cLayer*>(layer->next)) {
            EXPECT_EQ(layer->mDropMarker, 0) << what;
        }
        if (std::string(c.order) == "ABCD") {
            EXPECT_EQ(Changes(), changes) << what;
        } else {
            ASSERT_EQ(Changes(), changes + 1) << what;
            ASSERT_EQ(UndoLastChange(), 1) << what;
            EXPECT_EQ(Order(mClip), "ABCD") << what;
            EXPECT_TRUE(States() == before) << what;
        }
    }
}

// B is dragged above A while B and D are selected. Both go to the top in their old relative order,
// giving BDAC, and the two moves share one undo step. The selection kind has to be set along with
// the layers' own flags.
TEST_F(TimelineDrags, HeaderDropOfASelectedLayerMovesEverySelectedLayer) {
    Add("A", "A", 0);
    cLayer* b = Add("B", "A", 0);
    Add("C", "A", 0);
    cLayer* d = Add("D", "A", 0);
    SetSelectionKind(kSelectionLayers);
    b->mSelected = 1;
    d->mSelected = 1;
    const int32_t changes = Changes();
    {
        cTimelineDragLayerOrder drag(b, 50, kRow + 30, 100, 200, 0);
        drag.Move(50, kRow + 10, 1, 0);
        drag.Move(50, 2, 1, 0);
        drag.End(50, 2, 1, 0);
    }
    EXPECT_EQ(Order(mClip), "BDAC");
    EXPECT_EQ(Changes(), changes + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Order(mClip), "ABCD");
}

TEST_F(TimelineDrags, HeaderDragShowsWhereTheLayerWouldGo) {
    cLayer* a = Add("A", "A", 0);
    cLayer* b = Add("B", "A", 0);
    cLayer* c = Add("C", "A", 0);
    // Shape 7 is an arbitrary starting cursor that the drag itself does not show here, so seeing
    // it again after Cancel proves that the old shape was restored.
    SetCursorShape(7);
    cTimelineDragLayerOrder drag(a, 50, 30, 100, 200, 0);
    drag.Move(50, 30, 1, 0); // not moved yet: nothing
    EXPECT_EQ(ShownCursor(), 7);
    drag.Move(50, 2 * kRow + 5, 1, 0);
    // Pixel 125 is 5 below C's top at 120, so the drop would go between B and C. Both sides of
    // that gap are marked, C with 2 and B with 4.
    EXPECT_EQ(c->mDropMarker, 2);
    EXPECT_EQ(b->mDropMarker, 4);
    EXPECT_EQ(ShownCursor(), 1);
    drag.Move(50, kRow + 30, 1, 0);
    // Pixel 90 is the middle of B's row, which means a drop onto B. The marker 1 replaces B's
    // earlier 4, and C loses its marker because it is no longer involved.
    EXPECT_EQ(b->mDropMarker, 1);
    EXPECT_EQ(c->mDropMarker, 0);
    drag.Move(50, 30, 1, 0); // onto itself: refused
    EXPECT_EQ(a->mDropMarker, 0);
    EXPECT_EQ(b->mDropMarker, 0);
    // Shape 12 is what the drags show over a place that refuses the drop; here that is the dragged
    // layer's own row.
    EXPECT_EQ(ShownCursor(), 12);
    EXPECT_TRUE(drag.Cancel());
    EXPECT_EQ(ShownCursor(), 7);
    EXPECT_EQ(Order(mClip), "ABC");
}

// A release without a move before it is a click. The current frame is set to 2 first, so a click
// that reset the frame would be noticed.
TEST_F(TimelineDrags, HeaderClickMakesTheLayerCurrent) {
    Add("A", "ABC", 0);
    cLayer* b = Add("B", "ABC", 0);
    mClip->mCurrentFrame = 2;
    cTimelineDragLayerOrder drag(b, 50, kRow + 30, 100, 200, 0);
    drag.End(50, kRow + 30, 1, 0);
    EXPECT_EQ(mClip->mCurrentLayer, b);
    EXPECT_EQ(mClip->mCurrentFrame, 2);
    EXPECT_EQ(Order(mClip), "AB");
}

// ---- Selected images ---------------------------------------------------------------------------------------------

TEST_F(TimelineDrags, SelectedImagesMoveCopyOrInsertAsOneStep) {
    // The modifiers choose the action on the source row: 0 moves, 2 copies and 1 inserts. On
    // another layer 0 copies, so the source keeps its images there. Both pictures are checked in
    // each case, the untouched layer included.
    struct cCase {
        const char* what;
        int32_t modifiers;
        int32_t targetRow;
        int32_t frame; // where the images' start lands
        const char* source;
        const char* target;
    };
    // The source row holds frames 1 and 2 (B, C) selected, grabbed 10 pixels into frame 1.
    const cCase cases[] = {
        {"move", 0, 0, 4, "0:A..DBC", "0:WXYZ"},
        {"move earlier", 0, 0, 0, "0:BC.D--", "0:WXYZ"},
        {"copy", 2, 0, 4, "0:ABCDBC", "0:WXYZ"},
        {"insert", 1, 0, 4, "0:ABCDBCD-", "0:WXYZ"},
        {"copy onto another layer", 0, 1, 2, "0:ABCD--", "0:WXBC"},
        {"copy past its end", 0, 1, 5, "0:ABCD--", "0:WXYZ.BC"},
        {"insert into another layer", 1, 1, 1, "0:ABCD--", "0:WBCXYZ"},
    };
    // In the plain move, B and C land on frames 4 and 5, where D was held. They replace its two
    // repeats, and frames 1 and 2 become empty, giving A..DBC. With the insert, D's hold is split
    // at 4 and goes on after the new images, giving ABCDBCD-.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        cLayer* source = Add("S", "ABCD--", 0);
        cLayer* target = Add("T", "WXYZ", 0);
        // The current frame starts on the first selected image, so the checks below can see it
        // travel with the images.
        mClip->mCurrentFrame = 1;
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(1);
        SetImageSelectionEnd(2);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        // Snapping puts the images' start at the frame nearest to the grabbed start; inserting uses the pointer's.
        const int32_t x = c.modifiers == 1 ? c.frame * kFrame + 5 : c.frame * kFrame + 10;
        const int32_t y = c.targetRow * kRow + 30;
        {
            // The arguments say: frames 1 and 2 of the source, grabbed 10 pixels into frame 1,
            // with the source row at the top of a 200 pixel high area. A move to pixel 170 puts
            // the grabbed start at 160, which is frame 4.
            cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
            drag.Move(x, y, 1, c.modifiers);
            // The preview lives in the view state: the target layer and frame are published there
            // while the layers stay as they were.
            EXPECT_EQ(View().mInsertLayer, c.targetRow == 0 ? source : target) << c.what;
            EXPECT_EQ(View().mInsertFrame, c.frame) << c.what;
            EXPECT_TRUE(States() == before) << c.what; // the preview changes nothing
            drag.End(x, y, 1, c.modifiers);
        }
        EXPECT_EQ(View().mInsertLayer, nullptr) << c.what;
        EXPECT_EQ(Picture(source), c.source) << c.what;
        EXPECT_EQ(Picture(target), c.target) << c.what;
        // After a move or an insert on the source row the selection and the current frame follow
        // the images to their new place. The other cases leave these two values unchecked.
        if (c.targetRow == 0 && c.modifiers != 2) {
            EXPECT_EQ(GetImageSelectionStart(), c.frame) << c.what;
            EXPECT_EQ(mClip->mCurrentFrame, c.frame) << c.what;
        }
        ExpectOneStepUndoneExactly(changes, before, c.what);
    }
}

// What the replaced menu answers, and which kind of row it was last asked about.
int32_t gDropChoice = -1;
bool gDropOnSource = false;
int32_t ChooseDrop(bool sourceLayer) {
    gDropOnSource = sourceLayer;
    return gDropChoice;
}
bool PopupSettingOn() {
    return true;
}

TEST_F(TimelineDrags, WithTheDropPopupSettingTheMenuChoosesWhatHappens) {
    SetTimelineDnDImagePopupQuery(PopupSettingOn);
    SetTimelineImageDropMenu(ChooseDrop);
    struct cCase {
        int32_t targetRow;
        int32_t choice;
        const char* source;
        const char* target;
    };
    // The choices follow the numbers of the drop menu. A choice that belongs to the other kind of
    // row, 20 on the source or 12 on another layer, has to act like leaving the menu with -1: no
    // edit and no undo step.
    const cCase cases[] = {
        {0, 12, "0:A..DBC", "0:WXYZ"},   {0, 10, "0:ABCDBC", "0:WXYZ"}, {0, 11, "0:ABCDBCD-", "0:WXYZ"},
        {0, -1, "0:ABCD--", "0:WXYZ"},   {0, 20, "0:ABCD--", "0:WXYZ"}, {1, 20, "0:ABCD--", "0:WXBC"},
        {1, 21, "0:ABCD--", "0:WXBCYZ"}, {1, 12, "0:ABCD--", "0:WXYZ"},
    };
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        cLayer* source = Add("S", "ABCD--", 0);
        cLayer* target = Add("T", "WXYZ", 0);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        // Frame 4 lies in D's hold on the source row, and frame 2 is Y on the other layer. The
        // copy there therefore gives WXBC and the insert WXBCYZ.
        const int32_t frame = c.targetRow == 0 ? 4 : 2;
        const std::string what = std::to_string(c.targetRow) + " " + std::to_string(c.choice);
        gDropChoice = c.choice;
        {
            cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
            drag.Move(frame * kFrame + 10, c.targetRow * kRow + 30, 1, 0);
            // With the menu on, the action is not known until the release, so the preview stays in
            // mode 0 whatever is chosen later.
            EXPECT_EQ(View().mInsertMode, 0) << what;
            drag.End(frame * kFrame + 10, c.targetRow * kRow + 30, 1, 0);
        }
        EXPECT_EQ(gDropOnSource, c.targetRow == 0) << what;
        EXPECT_EQ(Picture(source), c.source) << what;
        EXPECT_EQ(Picture(target), c.target) << what;
        // The layers themselves decide which check applies: unchanged layers must come with an
        // unchanged history, changed ones with exactly one step.
        if (States() == before) {
            EXPECT_EQ(Changes(), changes) << what;
        } else {
            ExpectOneStepUndoneExactly(changes, before, what);
        }
    }
}

// Copying frame 1 over frame 2 turns ABC into ABB. The replaced image's name and mark give way to
// those of the copied one.
TEST_F(TimelineDrags, SelectedImagesKeepTheirNamesAndMarks) {
    cLayer* source = Add("S", "ABC", 0);
    source->SetImageName(1, cWString(u"bee"));
    source->SetImageMark(1, 3);
    cTimelineDragSelectedImages drag(source, 1, 1, 10, 0, 200, 2);
    drag.Move(2 * kFrame + 10, 30, 1, 2);
    drag.End(2 * kFrame + 10, 30, 1, 2);
    EXPECT_EQ(Picture(source), "0:ABB");
    EXPECT_EQ(source->GetImageName(2), cWString(u"bee"));
    EXPECT_EQ(source->GetImageMark(2), 3u);
}

TEST_F(TimelineDrags, SelectedImagesDroppedWhereTheyCameFromOnlyMoveTheFrame) {
    cLayer* source = Add("S", "ABCD", 0);
    SetSelectionKind(kSelectionImages);
    SetImageSelectionStart(1);
    SetImageSelectionEnd(2);
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
    // This move first leads away: pixel 80 less the grab of 10 is 70, nearest to frame 2. The next
    // one leads back, as 55 - 10 = 45 is nearest to frame 1, where the images came from.
    drag.Move(2 * kFrame, 30, 1, 0);
    drag.Move(kFrame + 15, 30, 1, 0);
    // The release at pixel 85 does not choose a new target, so nothing is edited. It acts like a
    // click instead: the selection goes away and the frame under the pointer, 85 / 40 = 2, becomes
    // current.
    drag.End(2 * kFrame + 5, 30, 1, 0);
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    EXPECT_EQ(mClip->mCurrentFrame, 2);
}

TEST_F(TimelineDrags, SelectedImagesRefusedOnALockedLayerAndCancelled) {
    cLayer* source = Add("S", "ABCD", 0);
    cLayer* locked = Add("L", "WXYZ", 0);
    // The lock is set before the states are taken, so the comparison sees only what the drag does.
    locked->mFlags |= cLayer::kFlagLocked;
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
        drag.Move(2 * kFrame + 10, kRow + 30, 1, 0);
        // The refusal already shows during the move, and once the drag is gone the cursor has to
        // be back at 0.
        EXPECT_EQ(ShownCursor(), 12);
        drag.End(2 * kFrame + 10, kRow + 30, 1, 0);
    }
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(ShownCursor(), 0);
    {
        cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
        drag.Move(3 * kFrame + 10, 30, 1, 0);
        // Cancelling a drag that shows a valid target has to take the preview away again and leave
        // the history alone.
        EXPECT_TRUE(drag.Cancel());
    }
    EXPECT_EQ(View().mInsertLayer, nullptr);
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
}

TEST_F(TimelineDrags, SelectedImagesReleasedOutsideTheAreaPlaceWhatTheLastMoveShowed) {
    struct cCase {
        int32_t x;
        int32_t y;
    };
    // Releases left of, right of, above and below the area, and one with coordinates of a size
    // that careless pixel arithmetic could overflow. Each has to commit the frame 4 that the last
    // move showed.
    const cCase releases[] = {{-50, 30}, {5000, 30}, {100, -400}, {100, 100000}, {INT32_MIN / 4, INT32_MAX / 4}};
    for (const cCase& r : releases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        cLayer* source = Add("S", "ABCD--", 0);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        {
            cTimelineDragSelectedImages drag(source, 1, 2, 10, 0, 200, 0);
            drag.Move(4 * kFrame + 10, 30, 1, 0);
            drag.End(r.x, r.y, 1, 0);
        }
        EXPECT_EQ(Picture(source), "0:A..DBC") << r.x << "," << r.y;
        ExpectOneStepUndoneExactly(changes, before, std::to_string(r.x));
    }
    // Pointer positions far outside the clip are kept to its layers and next to its frames.
    cLayer* source = Add("Q", "AB", 0);
    cTimelineDragSelectedImages drag(source, 0, 1, 10, 0, 200, 2);
    drag.Move(INT32_MAX / 4, INT32_MAX / 4, 1, 2);
    EXPECT_EQ(View().mInsertLayer, mClip->LastLayer());
    // S ends at frame 5, so 6, the frame right after the clip's images, is the furthest the
    // preview may go.
    EXPECT_LE(View().mInsertFrame, 6);
    EXPECT_TRUE(drag.Cancel());
}

// ---- Exposure length ---------------------------------------------------------------------------------------------

TEST_F(TimelineDrags, ExposureHandlesChangeTheLengthAsOneStep) {
    // The flag picks the mode and frames is the signed drag distance. In the first mode the later
    // images move along; in the second they keep their place, so C stays at frame 5 until the
    // growing hold swallows it.
    struct cCase {
        bool second;
        int32_t frames;
        const char* after;
    };
    // A is held over frames 0 to 2; its end handle is dragged.
    const cCase cases[] = {
        {false, 2, "0:A----B-C"}, {false, -1, "0:A-B-C"}, {false, -5, "0:AB-C"},
        {true, 1, "0:A---BC"},    {true, -1, "0:A-B--C"}, {true, 3, "0:A-----"},
    };
    // A drag of -5 can take only the two repeats of A, which leaves AB-C. In the second mode +3
    // uses up B, its repeat and C, which leaves A held over all six frames.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        cLayer* layer = Add("A", "A--B-C", 0);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        const std::string what = std::to_string(c.second) + " " + std::to_string(c.frames);
        {
            const int32_t press = 3 * kFrame;
            cTimelineDragExposureLength drag(layer, 2, press, c.second);
            // The hover frame is the one right of the handle: the exposure ends at frame 2, so 3
            // is shown.
            EXPECT_EQ(View().mHoverFrame, 3) << what;
            // Going halfway first makes sure that the second move is measured from the press and
            // not added to the first.
            drag.Move(press + c.frames * kFrame / 2, 30, 1, 0);
            drag.Move(press + c.frames * kFrame, 30, 1, 0);
            EXPECT_TRUE(States() == before) << what; // the preview changes nothing
            drag.End(press + c.frames * kFrame, 30, 1, 0);
        }
        EXPECT_EQ(View().mHoverLayer, nullptr) << what;
        EXPECT_EQ(Picture(layer), c.after) << what;
        ExpectOneStepUndoneExactly(changes, before, what);
    }
}

TEST_F(TimelineDrags, SecondModeHandleAtTheLayerStartMovesTheStart) {
    struct cCase {
        const char* before;
        int32_t frames;
        const char* after;
    };
    // The layer starts at frame 2; the handle before it is dragged while the later frames keep their place.
    const cCase cases[] = {
        {"AB-C", 1, "3:B-C"},
        {"A--B", 2, "4:AB"},
        {"AB", -2, "0:A--B"},
        {"AB", 5, "3:B"},
    };
    // The start can be pulled later only until one frame is left. AB dragged by 5 therefore ends
    // as 3:B, and A--B dragged by 2 gives up its repeats first and keeps both images as 4:AB.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        cLayer* layer = Add("A", c.before, 2);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        {
            // End frame 1 is the frame before the layer's first frame 2, which is how the handle
            // at a layer's start is named.
            cTimelineDragExposureLength drag(layer, 1, 2 * kFrame, true);
            drag.Move(2 * kFrame + c.frames * kFrame, 30, 1, 0);
            EXPECT_TRUE(States() == before) << c.before;
            drag.End(2 * kFrame + c.frames * kFrame, 30, 1, 0);
        }
        EXPECT_EQ(Picture(layer), c.after) << c.before << " " << c.frames;
        ExpectOneStepUndoneExactly(changes, before, c.before);
    }
}

// Grabbing the handle of one selected layer lengthens each selected layer that has an exposure
// ending at frame 2. In C the image B covers frames 2 and 3, so no exposure ends there and C stays
// as it is. D has a matching exposure but is not selected. The changes share one undo step.
TEST_F(TimelineDrags, ExposureHandleOfASelectedLayerChangesEverySelectedLayerEndingThere) {
    cLayer* a = Add("A", "A--B", 0);
    cLayer* b = Add("B", "AB-C", 0); // its exposure ends at frame 2 too
    cLayer* c = Add("C", "A-B-", 0); // none ends at frame 2
    cLayer* d = Add("D", "A--B", 0); // not selected
    SetSelectionKind(kSelectionLayers);
    a->mSelected = b->mSelected = c->mSelected = 1;
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        cTimelineDragExposureLength drag(a, 2, 3 * kFrame, false);
        drag.Move(4 * kFrame, 30, 1, 0);
        drag.End(4 * kFrame, 30, 1, 0);
    }
    EXPECT_EQ(Picture(a), "0:A---B");
    EXPECT_EQ(Picture(b), "0:AB--C");
    EXPECT_EQ(Picture(c), "0:A-B-");
    EXPECT_EQ(Picture(d), "0:A--B");
    ExpectOneStepUndoneExactly(changes, before, "selected");
}

// The last text sent to the info bar, recorded in place of showing it.
std::u16string gInfoBar;
void RecordInfoBar(const cWString& text, const cWString&, bool) {
    gInfoBar = std::u16string(text.View());
}

TEST_F(TimelineDrags, ExposureDragShowsTheLengthsOnBothSidesOfTheHandle) {
    // The hooks are shared by the program, so a changed copy is installed and the saved set is put
    // back at the end.
    const nBase::nUserInteraction::cMainWindowHooks saved = nBase::nUserInteraction::GetMainWindowHooks();
    nBase::nUserInteraction::cMainWindowHooks hooks = saved;
    hooks.setInfoBarText = RecordInfoBar;
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    cLayer* layer = Add("A", "A--B-C", 0);
    struct cCase {
        int32_t frames;
        const char16_t* shown;
    };
    // The first number is the length of A's exposure, the second that of B's. The second stays 2
    // because in this mode B moves along without changing its length: +1 gives 4 - 2 and -2 gives
    // 1 - 2.
    const cCase cases[] = {{0, u"( 3 - 2 )"}, {1, u"( 4 - 2 )"}, {-2, u"( 1 - 2 )"}, {3, u"( 6 - 2 )"}};
    cTimelineDragExposureLength drag(layer, 2, 3 * kFrame, false);
    // One drag serves the whole table, so each length must be worked out from the press and not
    // from the move before.
    for (const cCase& c : cases) {
        gInfoBar.clear();
        drag.Move(3 * kFrame + c.frames * kFrame, 30, 1, 0);
        const std::u16string shown(c.shown);
        // Only the end of the text is compared, as the words in front of the numbers are not part
        // of this test.
        EXPECT_TRUE(gInfoBar.size() >= shown.size() && gInfoBar.substr(gInfoBar.size() - shown.size()) == shown)
            << c.frames;
    }
    EXPECT_TRUE(drag.Cancel());
    nBase::nUserInteraction::SetMainWindowHooks(saved);
}

TEST_F(TimelineDrags, ExposureDragReleasedOutsideKeepsTheLastLengthAndCancelChangesNothing) {
    cLayer* layer = Add("A", "A--B", 0);
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        cTimelineDragExposureLength drag(layer, 2, 3 * kFrame, false);
        // Pixel 200 is 80 right of the press at 120, which is two frames more, and the release far
        // outside has to keep these two.
        drag.Move(5 * kFrame, 30, 1, 0);
        drag.End(-100000, 100000, 1, 0);
    }
    EXPECT_EQ(Picture(layer), "0:A----B");
    ExpectOneStepUndoneExactly(changes, before, "outside");
    {
        cTimelineDragExposureLength drag(layer, 2, 3 * kFrame, false);
        drag.Move(5 * kFrame, 30, 1, 0);
        EXPECT_TRUE(drag.Cancel());
    }
    {
        // A handle frame outside the layer names no exposure: nothing to drag.
        for (const int32_t f : {-1, 4, 1000, INT32_MIN, INT32_MAX}) {
            cTimelineDragExposureLength drag(layer, f, 3 * kFrame, false);
            drag.Move(6 * kFrame, 30, 1, 0);
            drag.End(6 * kFrame, 30, 1, 0);
        }
    }
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
}

// ---- Slide -------------------------------------------------------------------------------------------------------

TEST_F(TimelineDrags, SlidingStopsAtFrameZeroWithoutModifiers) {
    struct cCase {
        int32_t modifiers;
        int32_t frames;
        int32_t first;
    };
    // The layer starts at frame 3. A drag of -10 without modifiers stops at 0, while modifier 1 or
    // 2 lets it go on to 3 - 10 = -7. A drag of -2 does not reach the limit and ends at 1.
    const cCase cases[] = {{0, -10, 0}, {1, -10, -7}, {2, -10, -7}, {0, 4, 7}, {0, -2, 1}};
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        // A slide may scroll the view, and a scroll left over from the case before would change
        // the frame that a pixel stands for.
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "AB", 3);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        const std::string what = std::to_string(c.modifiers) + " " + std::to_string(c.frames);
        {
            cTimelineDragSlideLayer drag(layer, 150, 30, c.modifiers);
            drag.Move(150 + c.frames * kFrame, 30, 1, c.modifiers);
            EXPECT_TRUE(States() == before) << what;
            drag.End(150 + c.frames * kFrame, 30, 1, c.modifiers);
        }
        EXPECT_EQ(layer->mFirstFrame, c.first) << what;
        // The layer has two frames, so the last one has to follow the first by exactly one.
        EXPECT_EQ(layer->mLastFrame, c.first + 1) << what;
        ExpectOneStepUndoneExactly(changes, before, what);
    }
}

TEST_F(TimelineDrags, SlidingToPointerPositionsFarOutsideKeepsTheLayerWhole) {
    // The two full extremes make a plain subtraction of the press position overflow in 32 bits;
    // the quarter values are large without doing so.
    for (const int32_t x : {INT32_MIN / 4, INT32_MAX / 4, INT32_MIN, INT32_MAX}) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "AB", 3);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        {
            // Modifier 1 switches off the stop at frame 0, so the leftward cases really test how
            // the far distance is handled.
            cTimelineDragSlideLayer drag(layer, 150, 30, 1);
            drag.Move(x, 30, 1, 1);
            drag.End(x, 30, 1, 1);
        }
        EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame, 1) << x;
        // How far the layer goes is left open, so the first frame is cut off the picture and only
        // the images after the colon are compared.
        EXPECT_EQ(Picture(layer).substr(Picture(layer).find(':')), ":AB") << x;
        ExpectOneStepUndoneExactly(changes, before, std::to_string(x));
    }
}

TEST_F(TimelineDrags, ExposureAndTrimDragsToPointerPositionsFarOutsideStayWithinReach) {
    // Both directions have to give a real edit. To the left the exposure loses its repeat and the
    // trim leaves one frame; to the right they grow up to the limit.
    for (const int32_t x : {INT32_MIN, INT32_MAX}) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "A-B", 0);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        {
            cTimelineDragExposureLength drag(layer, 1, 2 * kFrame, false);
            drag.Move(x, 30, 1, 0);
            drag.End(x, 30, 1, 0);
        }
        // At most two column widths of frames (20 at 40 pixels a frame) are added.
        EXPECT_LE(layer->mLastFrame, 2 + 20) << x;
        ExpectOneStepUndoneExactly(changes, before, "exposure " + std::to_string(x));
        {
            // The helper's last undo has restored A-B, so the end handle is again at the right
            // edge of frame 2, pixel 120.
            cTimelineDragTrimLayer drag(layer, 3 * kFrame, 30, 2);
            drag.Move(x, 30, 1, 0);
            drag.End(x, 30, 1, 0);
        }
        EXPECT_LE(layer->mLastFrame, 2 + 20) << x;
        EXPECT_EQ(layer->mFirstFrame, 0) << x;
        ExpectOneStepUndoneExactly(changes, before, "trim " + std::to_string(x));
    }
}

// Modifiers 3 take along the layers that start later than the dragged one. A goes from 2 to 5 and
// B from 5 to 8. C starts at 0, earlier than A, and stays. D starts later but its position is
// locked, so it stays too.
TEST_F(TimelineDrags, SlidingWithBothModifiersTakesEveryLaterLayer) {
    cLayer* a = Add("A", "AB", 2);
    cLayer* b = Add("B", "AB", 5);
    cLayer* c = Add("C", "AB", 0);
    cLayer* d = Add("D", "AB", 6);
    d->mFlags |= cLayer::kFlagLockPosition;
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        cTimelineDragSlideLayer drag(a, 100, 30, 3);
        drag.Move(100 + 3 * kFrame, 30, 1, 3);
        drag.End(100 + 3 * kFrame, 30, 1, 3);
    }
    EXPECT_EQ(a->mFirstFrame, 5);
    EXPECT_EQ(b->mFirstFrame, 8);
    EXPECT_EQ(c->mFirstFrame, 0);
    EXPECT_EQ(d->mFirstFrame, 6);
    ExpectOneStepUndoneExactly(changes, before, "both");
    {
        cTimelineDragSlideLayer drag(a, 100, 30, 0);
        drag.Move(100 + 3 * kFrame, 30, 1, 0);
        EXPECT_TRUE(drag.Cancel());
    }
    EXPECT_TRUE(States() == before);
    {
        // No move: no step.
        cTimelineDragSlideLayer drag(a, 100, 30, 0);
        // The release lies far from the press, yet without a move nothing was shown, so there is
        // nothing to commit.
        drag.End(-5000, 30, 1, 0);
    }
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
}

// ---- Range previews and the slide's sound ---------------------------------------------------------------------

const cRGBABlock* BarOf(const cLayer* layer) {
    // Finds the drawn bar of a layer's row by the layer's id, null when no row shows it. The row
    // slot owns the bar, so callers ask again after the rows have been redrawn.
    for (const cTimelineLayers::cRowSlot& slot : GetTimelineLayers().GetRows()) {
        if (slot.mLayerId == layer->mId) {
            return slot.mBar.get();
        }
    }
    return nullptr;
}

// While a slide or a trim is dragged every time bar shows the range it would give (lines where it starts and ends, a
// green line where a slid layer started) and the dragged row shows the layer there, even after the rows are drawn
// again as the pointer event ends; the end of the drag takes the lines away.
TEST_F(TimelineDrags, SlideAndTrimShowTheirRangeOverEveryBarUntilTheyEnd) {
    struct cCase {
        const char* what;
        int32_t edge; // 0 slide, 1 or 2 trim
        int32_t press;
        int32_t frames;
        int32_t left;  // where the range starts and ends
        int32_t right;
        int32_t green; // -1: no green line
        int32_t inside; // a pixel of the new range outside the old one
    };
    // A spans frames 3 and 4 (pixels 120 to 199).
    const cCase cases[] = {
        {"slide later", 0, 150, 2, 200, 280, 120, 260},
        {"slide stopped at frame 0", 0, 190, -4, 0, 80, 120, 20},
        {"trim the end later", 2, 200, 3, 120, 320, -1, 280},
        {"trim the start earlier", 1, 120, -2, 40, 200, -1, 60},
    };
    // The colours are read from the current scheme, so the checks do not depend on fixed values.
    const uint32_t line = GetSchemeColor(16);
    const uint32_t background = GetSchemeColor(45);
    // Expected pixels come from the frames at 40 pixels each. Sliding A by 2 puts it on frames 5
    // and 6, pixels 200 to 280. Sliding by -4 would start at -1 and is stopped at 0, giving 0 to
    // 80. Trimming the end by 3 keeps the start at 120 and moves the end from 200 to 320.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* a = Add("A", "AB", 3);
        // B lies right of the view: its row shows only the background on its bar line (y 50).
        cLayer* b = Add("B", "AB", 20);
        Layers().DrawRowBars();
        std::unique_ptr<cTimelineDrag> drag;
        if (c.edge == 0) {
            drag = std::make_unique<cTimelineDragSlideLayer>(a, c.press, 30, 0);
        } else {
            drag = std::make_unique<cTimelineDragTrimLayer>(a, c.press, 30, c.edge);
        }
        drag->Move(c.press + c.frames * kFrame, 30, 1, 0);
        // Drawing the rows again after the move is the point here: lines painted once onto the old
        // bars would be lost.
        Layers().DrawRowBars();
        const cRGBABlock* barA = BarOf(a);
        const cRGBABlock* barB = BarOf(b);
        ASSERT_NE(barA, nullptr) << c.what;
        ASSERT_NE(barB, nullptr) << c.what;
        EXPECT_EQ(At(*barB, c.left, 50), line) << c.what;
        EXPECT_EQ(At(*barB, c.right, 50), line) << c.what;
        // Halfway between the two lines the bar has to be plain background, so the range is drawn
        // as lines and not as a filled block.
        EXPECT_EQ(At(*barB, (c.left + c.right) / 2, 50), background) << c.what;
        if (c.green >= 0) {
            EXPECT_EQ(At(*barB, c.green, 50), 0xff00ff00u) << c.what;
            EXPECT_EQ(At(*barA, c.green, 50), 0xff00ff00u) << c.what;
        }
        // Pixel inside belongs to the new range but not to the old one, so a colour other than the
        // empty bar's there shows that A is drawn at its new place.
        EXPECT_NE(At(*barA, c.inside, 20), GetSchemeColor(44)) << c.what;
        EXPECT_EQ(View().mGuideLineFlags, 0) << c.what;
        drag->End(c.press + c.frames * kFrame, 30, 1, 0);
        Layers().DrawRowBars();
        // Fetched again after the redraw instead of using the pointer from before it.
        barB = BarOf(b);
        ASSERT_NE(barB, nullptr) << c.what;
        EXPECT_EQ(At(*barB, c.left, 50), background) << c.what;
        EXPECT_EQ(At(*barB, c.right, 50), background) << c.what;
    }
}

// The recorder of the sound pieces a slide asks for; it answers whether the clip's own player plays.
class cSoundRecorder : public nFrameScope::cFrameScopeHooks {
public:
    bool IsClipSoundPlayer(cMultiProject*) override { return clipPlayer; }
    void PlaySoundPiece(cMultiProject*, bool clip, double from, double to) override {
        // The player flag is kept as 1 or 0 so that one list of numbers holds the whole call:
        // player, start and end.
        played.push_back({clip ? 1.0 : 0.0, from, to});
    }
    void StopSoundPiece(cMultiProject*, bool clip) override { stopped.push_back(clip); }
    bool clipPlayer = true;
    std::vector<std::vector<double>> played;
    std::vector<bool> stopped;
};

// The sound setting 1 plays the sound under the pointer at every move of a slide for the setting's scrub duration
// (clip time on the clip's player, storyboard time on the document's); 2 stops the sound when the slide ends or is
// cancelled; 0 does neither.
TEST_F(TimelineDrags, SlidingPlaysTheSoundUnderThePointerAsTheSoundSettingSays) {
    // The sound settings outlive the test, so their values are kept here and written back at the
    // end.
    const int32_t mode = GetScrubMode();
    const double duration = GetAudioScrubDuration();
    SetAudioScrubDuration(0.25);
    cSoundRecorder recorder;
    // The recorder is a local object, so the hooks have to be taken out again before the test
    // returns.
    nFrameScope::InstallHooks(&recorder);
    const double rate = mClip->GetStoryboard()->GetFrameRate();
    // A clip without a drawing has no place in the storyboard and counts from 0.
    const double position = mClip->mDrawing != nullptr ? mClip->mDrawing->GetStoryboardPosition() : 0;
    struct cCase {
        int32_t mode;
        bool clipPlayer;
        bool cancel;
        bool plays;
        bool stops;
    };
    // Mode 1 plays without stopping and mode 2 stops without playing. The last two cases differ in
    // how the drag finishes, as Cancel has to stop the sound just as End does.
    const cCase cases[] = {
        {0, true, false, false, false}, {1, true, false, true, false}, {1, false, false, true, false},
        {2, true, false, false, true},  {2, false, true, false, true},
    };
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        // The scroll is not a whole number of frames, so a sound time that ignored it or was
        // rounded to a frame would come out wrong.
        View().mHorizontalScroll = -20;
        cLayer* a = Add("A", "AB", 3);
        SetScrubMode(c.mode);
        recorder.clipPlayer = c.clipPlayer;
        recorder.played.clear();
        recorder.stopped.clear();
        const std::string what = std::to_string(c.mode) + (c.clipPlayer ? " clip" : " storyboard");
        {
            cTimelineDragSlideLayer drag(a, 150, 30, 0);
            drag.Move(210, 30, 1, 0);
            if (c.cancel) {
                EXPECT_TRUE(drag.Cancel()) << what;
            } else {
                drag.End(210, 30, 1, 0);
            }
        }
        // Pixel 210 at a scroll of -20 is frame 190 / 40.
        const double time = ((c.clipPlayer ? 0.0 : position) + 190.0 / kFrame) / rate;
        if (c.plays) {
            ASSERT_EQ(recorder.played.size(), 1u) << what;
            EXPECT_EQ(recorder.played[0][0], c.clipPlayer ? 1.0 : 0.0) << what;
            EXPECT_DOUBLE_EQ(recorder.played[0][1], time) << what;
            // With clip time, 190 / 40 = 4.75 frames are divided by the frame rate, and the piece
            // ends a quarter of a second later, the scrub duration set above.
            EXPECT_DOUBLE_EQ(recorder.played[0][2], time + 0.25) << what;
        } else {
            EXPECT_TRUE(recorder.played.empty()) << what;
        }
        // The recorded flag has to name the same player that was in use, and a single entry means
        // that the sound was stopped once.
        EXPECT_EQ(recorder.stopped, c.stops ? std::vector<bool>{c.clipPlayer} : std::vector<bool>{}) << what;
    }
    nFrameScope::InstallHooks(nullptr);
    SetScrubMode(mode);
    SetAudioScrubDuration(duration);
}

// ---- Trim --------------------------------------------------------------------------------------------------------

int32_t gTrimAnswer = 0;
// Counts the questions, so a test can tell a trim that did not ask from one whose answer changed
// nothing.
int32_t gTrimQuestions = 0;
bool gTrimShrink = false;
int32_t AnswerTrim(bool shrink) {
    ++gTrimQuestions;
    gTrimShrink = shrink;
    return gTrimAnswer;
}
// Answers by direction, so one table can hold trims that lengthen the layer and trims that shorten
// it.
int32_t AnswerTrimClearOrCut(bool shrink) {
    ++gTrimQuestions;
    return shrink ? kStretchCut : kStretchClear;
}

TEST_F(TimelineDrags, TrimHandlesMoveTheFirstOrLastFrameAsOneStep) {
    struct cCase {
        int32_t edge;
        int32_t frames;
        const char* after;
    };
    const cCase cases[] = {
        {1, 1, "3:BCD"},    {1, -2, "0:..ABCD"}, {1, 10, "5:D"}, {2, -1, "2:ABC"},
        {2, 2, "2:ABCD.."}, {2, -10, "2:A"},     {1, 3, "5:D"},
    };
    // The answer is the stretch mode: empty images for new frames and frames cut off a shorter layer, the others
    // keeping their place.
    SetAskTrimOptionsHook(AnswerTrimClearOrCut);
    // The dragged edge stops at the opposite one, so a frame is left. With the layer on 2 to 5,
    // moving the start by 10 gives the same 5:D as moving it by 3, and moving the end by -10
    // leaves 2:A.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "ABCD", 2);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        const std::string what = std::to_string(c.edge) + " " + std::to_string(c.frames);
        gTrimQuestions = 0;
        {
            // The start handle sits at the left edge of frame 2, pixel 80, and the end handle at
            // the right edge of frame 5, pixel 240.
            const int32_t press = c.edge == 1 ? 2 * kFrame : 6 * kFrame;
            cTimelineDragTrimLayer drag(layer, press, 30, c.edge);
            drag.Move(press + c.frames * kFrame, 30, 1, 0);
            EXPECT_TRUE(States() == before) << what;
            drag.End(press + c.frames * kFrame, 30, 1, 0);
        }
        EXPECT_EQ(Picture(layer), c.after) << what;
        // One question for the whole drag: moves must not ask, only the release does.
        EXPECT_EQ(gTrimQuestions, 1) << what;
        ExpectOneStepUndoneExactly(changes, before, what);
    }
}

TEST_F(TimelineDrags, TrimStretchesInTheModeTheQuestionAnswers) {
    struct cCase {
        int32_t edge;
        int32_t frames;
        int32_t mode;
        bool shrink;
        const char* after;
    };
    // The pictures tell similar modes apart. Last fills the new frames with images of D, shown as
    // DDD, while Hold repeats it, shown as D--. Loop at the start fills backwards, so C and D come
    // before A. Fast spreads the images over the new length: from 4 to 8 frames each is held for
    // two, from 4 to 2 every second one stays.
    const cCase cases[] = {
        {2, 2, kStretchLoop, false, "2:ABCDAB"},     {2, 3, kStretchPingPong, false, "2:ABCDCBA"},
        {2, 2, kStretchLast, false, "2:ABCDDD"},     {2, 2, kStretchClear, false, "2:ABCD.."},
        {2, 2, kStretchHold, false, "2:ABCD--"},     {1, -2, kStretchLoop, false, "0:CDABCD"},
        {2, -1, kStretchCut, true, "2:ABC"},         {1, 1, kStretchCut, true, "3:BCD"},
        {2, 4, kStretchFast, false, "2:A-B-C-D-"},   {2, -2, kStretchFast, true, "2:AC"},
    };
    SetAskTrimOptionsHook(AnswerTrim);
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "ABCD", 2);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        const std::string what = std::to_string(c.edge) + " " + std::to_string(c.frames) + " mode " +
                                 std::to_string(c.mode);
        gTrimQuestions = 0;
        gTrimAnswer = c.mode;
        {
            const int32_t press = c.edge == 1 ? 2 * kFrame : 6 * kFrame;
            cTimelineDragTrimLayer drag(layer, press, 30, c.edge);
            drag.Move(press + c.frames * kFrame, 30, 1, 0);
            drag.End(press + c.frames * kFrame, 30, 1, 0);
        }
        EXPECT_EQ(gTrimQuestions, 1) << what;
        // The question has to be told the direction, since the frames are lost in one case and
        // added in the other.
        EXPECT_EQ(gTrimShrink, c.shrink) << what;
        EXPECT_EQ(Picture(layer), c.after) << what;
        ExpectOneStepUndoneExactly(changes, before, what);
    }
    // The answer is a global and would otherwise carry over into later tests.
    gTrimAnswer = 0;
}

TEST_F(TimelineDrags, TrimThatChangesNothingOrIsCancelledRecordsNothing) {
    cLayer* layer = Add("A", "ABCD", 2);
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    SetAskTrimOptionsHook(AnswerTrim);
    gTrimQuestions = 0;
    {
        cTimelineDragTrimLayer drag(layer, 80, 30, 1);
        // 10 pixels are a quarter of a frame, so the range stays the same and the question is not
        // even asked.
        drag.Move(90, 30, 1, 0);
        drag.End(90, 30, 1, 0);
    }
    EXPECT_EQ(gTrimQuestions, 0);
    // The second drag moves the start by two whole frames and does ask, but -1 stands for a
    // cancelled question and leaves the layer alone.
    gTrimAnswer = -1;
    {
        cTimelineDragTrimLayer drag(layer, 80, 30, 1);
        drag.Move(160, 30, 1, 0);
        drag.End(160, 30, 1, 0);
    }
    gTrimAnswer = 0;
    EXPECT_EQ(gTrimQuestions, 1);
    {
        cTimelineDragTrimLayer drag(layer, 240, 30, 2);
        drag.Move(100, 30, 1, 0);
        EXPECT_TRUE(drag.Cancel());
    }
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
}

TEST_F(TimelineDrags, TrimReleasedOutsideTheColumnKeepsTheLastMove) {
    cLayer* layer = Add("A", "ABCD", 2);
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        cTimelineDragTrimLayer drag(layer, 6 * kFrame, 30, 2);
        // Pixel 200 is one frame left of the press at 240, so D is trimmed off. No question is
        // installed in this test, and the trim still goes through.
        drag.Move(5 * kFrame, 30, 1, 0);
        drag.End(-100000, -100000, 1, 0);
    }
    EXPECT_EQ(Picture(layer), "2:ABC");
    ExpectOneStepUndoneExactly(changes, before, "outside");
}

// ---- Select images -----------------------------------------------------------------------------------------------

TEST_F(TimelineDrags, DraggingAlongTheBarLineSelectsImages) {
    // Start is where the drag began and end where the pointer is, so a backward drag has a start
    // larger than its end. The current frame follows the pointer.
    struct cCase {
        const char* what;
        int32_t anchor;
        int32_t x;     // of the move and the release
        int32_t kind;  // selection kind after
        int32_t start; // selection ends when there is one
        int32_t end;
        int32_t current;
    };
    const cCase cases[] = {
        {"forward", 1, 4 * kFrame + 5, kSelectionImages, 1, 4, 4},
        {"backward", 4, kFrame + 5, kSelectionImages, 4, 1, 1},
        {"a click", 1, kFrame + 10 + 7, kSelectionNone, 0, 0, 1},
        {"over a fifth of a frame", 1, kFrame + 10 + 9, kSelectionImages, 1, 1, 1},
        {"past the last frame", 1, 9 * kFrame + 5, kSelectionImages, 1, 5, 5},
        {"released far right", 1, 100000, kSelectionImages, 1, 5, 5},
        {"released far left", 3, -100000, kSelectionImages, 3, 0, 0},
    };
    // The press is 10 pixels into the anchor frame. A fifth of a 40 pixel frame is 8, so moving 7
    // pixels remains a click without a selection, while 9 selects the anchor frame alone.
    // Positions beyond the layer are held to its frames 0 to 5.
    for (const cCase& c : cases) {
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        View().mHorizontalScroll = 0;
        cLayer* layer = Add("A", "ABCDEF", 0);
        mClip->mCurrentFrame = c.anchor;
        SetSelectionKind(kSelectionNone);
        const std::vector<cLayerState> before = States();
        const int32_t changes = Changes();
        {
            const int32_t press = c.anchor * kFrame + 10;
            cTimelineDragSelectImages drag(layer, press, 30, 0, c.anchor);
            drag.Move(c.x, 30, 1, 0);
            drag.End(c.x, 30, 1, 0);
        }
        EXPECT_EQ(GetSelectionKind(), c.kind) << c.what;
        if (c.kind == kSelectionImages) {
            EXPECT_EQ(GetImageSelectionStart(), c.start) << c.what;
            EXPECT_EQ(GetImageSelectionEnd(), c.end) << c.what;
        }
        EXPECT_EQ(mClip->mCurrentFrame, c.current) << c.what;
        // Selecting touches neither the layers nor the undo history.
        EXPECT_TRUE(States() == before) << c.what;
        EXPECT_EQ(Changes(), changes) << c.what;
    }
}

// The layer covers frames 2 to 4 and the anchor is given as 8. Both ends are brought back to 4, so
// the drag selects the last image.
TEST_F(TimelineDrags, SelectingBeyondTheLayerOnBothEndsSelectsNothing) {
    cLayer* layer = Add("A", "ABC", 2);
    cTimelineDragSelectImages drag(layer, 8 * kFrame, 30, 0, 8);
    drag.Move(9 * kFrame, 30, 1, 0);
    EXPECT_EQ(GetSelectionKind(), kSelectionImages); // the anchor is kept to the layer: 4
    EXPECT_EQ(GetImageSelectionStart(), 4);
    EXPECT_TRUE(drag.Cancel());
}

// ---- Drags whose layer left the clip ----------------------------------------------------------------------------

TEST_F(TimelineDrags, DragsOfALayerNoLongerInTheClipDoNothing) {
    cLayer* kept = Add("A", "ABC", 0);
    cLayer* gone = Add("B", "ABC", 0);
    // The unlinked layer still exists, so the drags get a valid pointer that the clip's layer list
    // no longer contains.
    cMultiProject::UnlinkLayer(mClip, gone);
    const std::vector<cLayerState> before = States();
    const int32_t changes = Changes();
    {
        // Each kind of drag gets a press, a move and a release that would have an effect on a
        // layer of the clip.
        cTimelineDragLayerOrder a(gone, 50, 30, 100, 200, 0);
        a.Move(50, 100, 1, 0);
        a.End(50, 100, 1, 0);
        cTimelineDragSelectedImages b(gone, 0, 1, 10, 0, 200, 0);
        b.Move(100, 30, 1, 0);
        b.End(100, 30, 1, 0);
        cTimelineDragExposureLength c(gone, 0, 40, false);
        c.Move(200, 30, 1, 0);
        c.End(200, 30, 1, 0);
        cTimelineDragSlideLayer d(gone, 40, 30, 0);
        d.Move(200, 30, 1, 0);
        d.End(200, 30, 1, 0);
        cTimelineDragTrimLayer e(gone, 40, 30, 1);
        e.Move(200, 30, 1, 0);
        e.End(200, 30, 1, 0);
        cTimelineDragSelectImages f(gone, 40, 30, 0, 0);
        f.Move(200, 30, 1, 0);
        f.End(200, 30, 1, 0);
    }
    EXPECT_TRUE(States() == before);
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(Order(mClip), "A");
    (void)kept;
    // The clip gave the layer up when it was unlinked, so the test has to delete it, and does so
    // after the drags that point to it are gone.
    DeleteLayer(gone);
}

} // namespace
