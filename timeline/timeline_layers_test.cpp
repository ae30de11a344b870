/*
 * Tests the timeline's layer area through the shared object that GetTimelineLayers returns: repair
 * of the stored view, zoom fits, scrolling, hit tests, redraw requests, the row table and the
 * time-bar images. The fixture tests set the clip's cTimelineViewState directly, call actions on
 * the area and read the state back, so expected values are plain arithmetic: a frame is 40 pixels
 * wide at zoom 1 and a full row is 60 high. The area, the notes strip and the view state outlive a
 * single test, so the fixture sets them up first and empties them afterwards.
 */
#include "timeline/timeline_layers.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/timeline_bar_drawing.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace {

// The current clip with three layers (a Sequence over [0, 9], an Image layer, a Sequence over [-5, 49]) and the
// rows' area attached: a time-bar column 400 pixels wide and 200 pixels of rows.
class TimelineLayers : public cClipTest {
protected:
    // The interface scale is fixed at 1 because the pixel values expected below are unscaled.
    // After RemoveAllLayers the rows are exactly mA, mB and mC from top to bottom.
    void SetUp() override {
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(8, 8, u"layers");
        RemoveAllLayers(mClip);
        mA = Add(cLayer::kTypeSequence, 0, 9);
        mB = Add(cLayer::kTypeImage, 0, 0);
        mC = Add(cLayer::kTypeSequence, -5, 49);
        mClip->mCurrentLayer = mA;
        Layers().Attach(nullptr, 400, 200);
    }
    // A drag, a pending redraw or a notes strip still pointing at this clip would reach the next
    // test. Whatever refers to mClip is therefore let go before the base class's TearDown.
    void TearDown() override {
        Layers().ClearDraggedRange();
        Layers().TakeRedrawRequests();
        Layers().Detach();
        GetTimelineNotes().SetClip(nullptr);
        ForgetTimelineViewState(mClip);
        cClipTest::TearDown();
        SetUiScale(mScale);
    }
    cLayer* Add(int32_t type, int32_t first, int32_t last) { return AddSpanLayer(mClip, 8, type, first, last); }
    static cTimelineLayers& Layers() { return GetTimelineLayers(); }
    // The stored state itself, without the repairs GetView makes, so that a test can plant values
    // that are out of range.
    cTimelineViewState& View() { return *GetTimelineViewState(mClip); }

    int32_t mScale = 1;
    cLayer* mA = nullptr;
    cLayer* mB = nullptr;
    cLayer* mC = nullptr;
};

TEST_F(TimelineLayers, StoredViewStateIsMadeSafeBeforeUse) {
    cLayer foreign(mClip, 8, 8, cLayer::kTypeSequence); // never in the clip's list
    struct cCase {
        double zoom;
        cLayer* hoverLayer;
        int32_t hoverFrame;
        double zoomAfter;
        bool hoverKept;
        int32_t hoverFrameAfter;
    };
    // A zoom that is zero, negative or not a number falls back to 1. One above 1 is cut to 1 and a
    // tiny positive one is raised to 0.001, so 7.0 gives 1.0 and 1e-9 gives 0.001.
    const cCase cases[] = {
        {0.5, nullptr, 0, 0.5, false, 0},  {std::numeric_limits<double>::quiet_NaN(), nullptr, 0, 1.0, false, 0},
        {-3.0, nullptr, 0, 1.0, false, 0}, {0.0, nullptr, 0, 1.0, false, 0},
        {7.0, nullptr, 0, 1.0, false, 0},  {1e-9, nullptr, 0, 0.001, false, 0},
        {1.0, &foreign, 3, 1.0, false, 3}, {1.0, nullptr, 0, 1.0, false, 0},
    };
    for (const cCase& c : cases) {
        View() = cTimelineViewState();
        View().mZoom = c.zoom;
        View().mHoverLayer = c.hoverLayer;
        View().mHoverFrame = c.hoverFrame;
        // GetView repairs the state in place and returns that same object; a repaired copy would
        // leave the bad values stored.
        cTimelineViewState* view = Layers().GetView();
        ASSERT_EQ(view, &View());
        EXPECT_DOUBLE_EQ(view->mZoom, c.zoomAfter) << c.zoom;
        EXPECT_EQ(view->mHoverLayer != nullptr, c.hoverKept) << c.zoom;
    }
    // Frames of the feedback stay inside the layer they name, its end handle (last + 1) included.
    struct cFrameCase {
        int32_t stored;
        int32_t kept;
    };
    const cFrameCase frames[] = {{-100, 0}, {0, 0}, {9, 9}, {10, 10}, {11, 10}, {1 << 30, 10}};
    for (const cFrameCase& f : frames) {
        View() = cTimelineViewState();
        View().mHoverLayer = mA;
        View().mHoverFrame = f.stored;
        View().mInsertLayer = mC;
        View().mInsertFrame = f.stored;
        View().mInsertCount = -4;
        const cTimelineViewState* view = Layers().GetView();
        EXPECT_EQ(view->mHoverLayer, mA);
        EXPECT_EQ(view->mHoverFrame, f.kept) << f.stored;
        // The insert frame is bounded by its own layer, mC, and not by the hovered one: 11 stays
        // 11 here, 1 << 30 becomes 50 and -100 becomes -5.
        EXPECT_EQ(view->mInsertFrame, std::clamp(f.stored, -5, 50)) << f.stored;
        EXPECT_EQ(view->mInsertCount, 0);
    }
}

TEST_F(TimelineLayers, EachClipKeepsItsOwnView) {
    View().mZoom = 0.25;
    View().mHorizontalScroll = 77;
    cMultiProject* other = new cMultiProject(8, 8, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    EXPECT_DOUBLE_EQ(GetTimelineViewState(other)->mZoom, 1.0);
    EXPECT_EQ(GetTimelineViewState(other)->mHorizontalScroll, 0);
    EXPECT_DOUBLE_EQ(GetTimelineViewState(mClip)->mZoom, 0.25);
    // The state is looked up by the clip's pointer, so it is dropped before the clip goes away.
    ForgetTimelineViewState(other);
    cMultiProject::Close(other);
    EXPECT_EQ(GetTimelineViewState(nullptr), nullptr);
}

TEST_F(TimelineLayers, FitSoundShowsTheClipsSoundAtTheDocumentRate) {
    ASSERT_NE(mClip->mAudioMixer, nullptr);
    View().mZoom = 0.5;
    View().mHorizontalScroll = 12;
    Layers().FitSound(); // no sound track: the view stays
    EXPECT_DOUBLE_EQ(View().mZoom, 0.5);
    EXPECT_EQ(View().mHorizontalScroll, 12);
    // Sound from 2 s to 5 s at 24 frames a second: frames [48, 120) fill the 400 pixels less the two margins.
    auto* track = new nSound::cTrackSimple(nullptr);
    track->SetEnvelope(new nSound::cEnvelopeSimple(0, 0, 3.0, 3.0));
    track->SetStartTime(2.0);
    mClip->mAudioMixer->AddTrack(track);
    Layers().FitSound();
    // At zoom 1 frame 48 starts at 1920 and frame 120 at 4800, so the zoom is 332 / 2881, about
    // 0.115. The 68 is 34 pixels on each side.
    EXPECT_DOUBLE_EQ(View().mZoom, (400.0 - 68.0) / (40.0 * 120 - 40.0 * 48 + 1));
    EXPECT_NEAR(View().FrameToPixel(48), 34.0, 1.0);
    EXPECT_LE(View().FrameToPixel(120), 400.0 - 34.0 + 1.0);
    EXPECT_GE(View().FrameToPixel(120), 400.0 - 34.0 - 2.0);
}

TEST_F(TimelineLayers, RatioActionsStayInsideTheirLimitsAndTellTheNotesStrip) {
    View().mZoom = 0.98;
    Layers().RatioIn();
    EXPECT_DOUBLE_EQ(View().mZoom, 1.0);
    EXPECT_DOUBLE_EQ(GetTimelineNotes().mScale, 1.0);
    for (int32_t i = 0; i < 40; ++i) {
        Layers().RatioOut();
    }
    EXPECT_DOUBLE_EQ(View().mZoom, 0.001);
    // The notes strip keeps the inverse of the zoom: at 0.001 a frame is 0.04 pixels wide, and 40
    // / 0.04 gives a scale of 1000.
    EXPECT_DOUBLE_EQ(GetTimelineNotes().mScale, 40.0 / (40 * 0.001));
    EXPECT_TRUE(Layers().IsFullRedrawPending());
    // Keep-in-range after a zoom: frames [-5, 50) at w 0.04 leave the whole clip in view.
    EXPECT_EQ(View().mHorizontalScroll, View().mMinimumHorizontalScroll);
    EXPECT_EQ(GetTimelineNotes().mScroll, View().mHorizontalScroll);
}

TEST_F(TimelineLayers, FitActions) {
    Layers().FitProject();
    // [-5, 50) into 400 pixels: (400 - 68) / (2000 + 200 + 1).
    EXPECT_DOUBLE_EQ(View().mZoom, 332.0 / 2201.0);
    // The current layer is mA, whose ten frames take 400 pixels and one more. The left margin puts
    // frame 0 at x 34, hence the scroll of -34.
    Layers().FitLayer(); // [0, 10)
    EXPECT_DOUBLE_EQ(View().mZoom, 332.0 / 401.0);
    EXPECT_EQ(View().mHorizontalScroll, -34);
    mClip->mCurrentFrame = 20;
    Layers().FitImage();
    EXPECT_DOUBLE_EQ(View().mZoom, 1.0);
    EXPECT_GE(40 * 20 - View().mHorizontalScroll, 0);
    EXPECT_LE(40 * 21 - View().mHorizontalScroll, 400);
    // The handle fit goes to one fixed zoom, 7 pixels a frame, whatever the width of the area.
    for (int32_t width : {100, 400, 1234}) {
        Layers().Attach(nullptr, width, 200);
        View().mZoom = 0.9;
        Layers().FitHandle();
        EXPECT_DOUBLE_EQ(View().mZoom, 0.175) << width;
    }
    // Without the rows' area only the handle fit changes the view, and only its zoom.
    Layers().Detach();
    View().mZoom = 0.5;
    View().mHorizontalScroll = 12;
    Layers().FitProject();
    Layers().FitLayer();
    Layers().RatioIn();
    EXPECT_DOUBLE_EQ(View().mZoom, 0.5);
    Layers().FitHandle();
    EXPECT_DOUBLE_EQ(View().mZoom, 0.175);
    EXPECT_EQ(View().mHorizontalScroll, 12);
}

TEST_F(TimelineLayers, EnsureVisibleClampsTheFrameToTheClip) {
    struct cCase {
        int32_t frame;
        int32_t scroll;
    };
    // Frames [-5, 50): a frame far outside is taken as the nearest frame of the clip.
    const cCase cases[] = {
        {-1000000, -5 * 40 - 34},
        {std::numeric_limits<int32_t>::min(), -5 * 40 - 34},
        {std::numeric_limits<int32_t>::max(), 35 + 50 * 40 - 400},
        {1000000, 35 + 50 * 40 - 400},
    };
    for (const cCase& c : cases) {
        View() = cTimelineViewState();
        Layers().EnsureVisible(nullptr, c.frame);
        EXPECT_EQ(View().mHorizontalScroll, c.scroll) << c.frame;
    }
    View() = cTimelineViewState();
    View().mVerticalScroll = 500; // rows 60 + 60 + 60: bounded by the range update
    Layers().UpdateVerticalScroll();
    // The rows need 180 pixels and 10 more, which fits into 200, so nothing scrolls; in an area of
    // 100 the limit becomes 90.
    EXPECT_EQ(View().mVerticalScroll, 0);
    Layers().Attach(nullptr, 400, 100);
    View().mVerticalScroll = 500;
    Layers().UpdateVerticalScroll();
    EXPECT_EQ(View().mVerticalScroll, 190 - 100);
    View().mVerticalScroll = 0;
    View().mHorizontalScroll = -100; // frame 0 already in view
    // The row of mC spans 120 to 180, so its lower edge decides the scroll: 180 - 100 - 1 = 79.
    EXPECT_EQ(Layers().EnsureVisible(mC, 0), 1);
    EXPECT_EQ(View().mVerticalScroll, 180 - 100 - 1);
}

TEST_F(TimelineLayers, WheelScrollsWithinTheClip) {
    Layers().Attach(nullptr, 400, 100);
    // A negative amount moves down the rows. The wheel stops 5 pixels past the last row, at 85,
    // short of the 90 that UpdateVerticalScroll accepts for the same area.
    Layers().Wheel(0, -100);
    EXPECT_EQ(View().mVerticalScroll, 180 + 5 - 100);
    Layers().Wheel(0, 100);
    EXPECT_EQ(View().mVerticalScroll, 0);
    // Sideways a positive amount goes towards the start, where the limit leaves 34 pixels before
    // frame -5. The far limit is 2000 + 34 = 2034.
    Layers().Wheel(1000, 0);
    EXPECT_EQ(View().mHorizontalScroll, -5 * 40 - 34);
    EXPECT_EQ(Layers().Wheel(-1000, 0), 42);
    EXPECT_EQ(View().mHorizontalScroll, 50 * 40 + 34);
}

TEST_F(TimelineLayers, RowAndFrameUnderThePointerFollowTheView) {
    View().mVerticalScroll = 30;
    View().mHorizontalScroll = 15;
    View().mZoom = 0.5;
    // Pointer y 40 plus scroll 30 is 70, which is 10 pixels into the second row.
    const nTimelineGeometry::cRowHit hit = Layers().RowAtY(40);
    EXPECT_EQ(hit.mLayer, mB);
    EXPECT_EQ(hit.mOffset, 10);
    // A frame is 20 pixels wide at zoom 0.5: x 24 plus scroll 15 is 39, still frame 1, while x 25
    // makes 40, the first pixel of frame 2.
    EXPECT_EQ(Layers().FrameAtX(24), 1);
    EXPECT_EQ(Layers().FrameAtX(25), 2);
}

TEST_F(TimelineLayers, LayerActionSeamsMarkTheRowsOfTheCurrentClip) {
    nTimeline::Hooks().SetDraggedRange(mB, 0, 1, false); // not installed here: the default does nothing
    EXPECT_EQ(Layers().GetDraggedRange().mLayerId, 0);
    Layers().SetDraggedRange(mC, 3, 4, true);
    EXPECT_EQ(Layers().GetDraggedRange().mLayerId, mC->mId);
    EXPECT_EQ(Layers().GetDraggedRange().mFirstFrame, 3);
    EXPECT_EQ(Layers().GetDraggedRange().mFrameCount, 4);
    EXPECT_TRUE(Layers().GetDraggedRange().mExtend);
    ASSERT_EQ(Layers().GetRowsToRedraw().size(), 1u);
    EXPECT_EQ(Layers().GetRowsToRedraw()[0], mC->mId);
    Layers().TakeRedrawRequests();
    // Clearing asks for a redraw of the row that showed the range; otherwise its old mark would
    // stay on the screen.
    Layers().ClearDraggedRange();
    EXPECT_EQ(Layers().GetDraggedRange().mLayerId, 0);
    ASSERT_EQ(Layers().GetRowsToRedraw().size(), 1u);
    Layers().RedrawLayerRow(mC); // asked twice: drawn once
    Layers().RedrawLayerRow(mA);
    EXPECT_EQ(Layers().GetRowsToRedraw().size(), 2u);
    Layers().TakeRedrawRequests();
    // A layer of no clip of the timeline is ignored.
    cLayer foreign(mClip, 8, 8, cLayer::kTypeSequence);
    Layers().SetDraggedRange(&foreign, 0, 3, false);
    Layers().RedrawLayerRow(&foreign);
    Layers().RedrawLayerRow(nullptr);
    EXPECT_EQ(Layers().GetDraggedRange().mLayerId, 0);
    EXPECT_TRUE(Layers().GetRowsToRedraw().empty());
}

TEST_F(TimelineLayers, RowsExistForLayersInViewAndWhileADragHoldsThem) {
    RemoveAllLayers(mClip);
    for (int32_t i = 0; i < 1000; ++i) {
        Add(cLayer::kTypeSequence, 0, 99999);
    }
    mClip->mCurrentLayer = mClip->FirstLayer();
    // The table has a slot for each layer, but only a slot with a layer id is built, so this
    // counts the rows really held.
    auto built = [] {
        int32_t count = 0;
        for (const cTimelineLayers::cRowSlot& slot : Layers().GetRows()) {
            count += slot.mLayerId != 0;
        }
        return count;
    };
    Layers().SyncRows();
    ASSERT_EQ(Layers().GetRows().size(), 1000u);
    EXPECT_EQ(built(), 4); // 200 pixels of 60-pixel rows
    EXPECT_EQ(Layers().GetRows()[3].mTop, 180);
    cLayer* second = static_cast<cLayer*>(mClip->FirstLayer()->next);
    // A held row stays built while it is scrolled out of view, so a drag that began in it keeps
    // its row.
    Layers().HoldRow(second);
    Layers().ScrollVerticalTo(6000);
    EXPECT_EQ(View().mVerticalScroll, 6000);
    EXPECT_EQ(built(), 5); // rows 100 to 103, and the held row
    EXPECT_EQ(Layers().GetRows()[1].mLayerId, second->mId);
    EXPECT_EQ(Layers().GetRows()[100].mTop, 0);
    Layers().ReleaseRow(second);
    EXPECT_EQ(built(), 4);
    EXPECT_EQ(Layers().GetRows()[1].mLayerId, 0);
    // A scroll position beyond the rows is bounded before the rows follow it.
    Layers().ScrollVerticalTo(1 << 30);
    // The bound of 59810 lies inside row 996, so rows 996 to 999 are the four that are built.
    EXPECT_EQ(View().mVerticalScroll, 60 * 1000 + 10 - 200);
    EXPECT_EQ(built(), 4);
    // Fewer layers: the table shrinks with the clip.
    RemoveAllLayers(mClip);
    mA = Add(cLayer::kTypeSequence, 0, 9);
    mClip->mCurrentLayer = mA;
    Layers().UpdateVerticalScroll();
    ASSERT_EQ(Layers().GetRows().size(), 1u);
    EXPECT_EQ(Layers().GetRows()[0].mLayerId, mA->mId);
    // A row whose height changes is drawn again.
    Layers().TakeRedrawRequests();
    mA->mSmall = 1;
    Layers().SyncRows();
    EXPECT_EQ(Layers().GetRows()[0].mHeight, 22);
    ASSERT_EQ(Layers().GetRowsToRedraw().size(), 1u);
}

TEST_F(TimelineLayers, RowsHoldTheirTimeBarImages) {
    auto same = [this](const cTimelineLayers::cRowSlot& slot, const cLayer* layer) {
        // The reference image is drawn afresh by DrawLayerRow, so this checks that the slot is up
        // to date and not what the drawing looks like.
        cRGBABlock expected(400, slot.mHeight);
        const cLayerBarFrames frames(layer);
        DrawLayerRow(expected, MakeBarRow(mClip, layer, View()), &frames);
        const int32_t count = 400 * slot.mHeight;
        for (int32_t i = 0; i < count; ++i) {
            if (!(slot.mBar->Pixels()[i] == expected.Pixels()[i])) {
                return false;
            }
        }
        return true;
    };
    Layers().TakeRedrawRequests();
    EXPECT_EQ(Layers().DrawRowBars(), 3); // every new row is drawn
    const auto& rows = Layers().GetRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const cTimelineLayers::cRowSlot& slot : rows) {
        ASSERT_NE(slot.mBar, nullptr);
        EXPECT_EQ(slot.mBar->Width(), 400);
        EXPECT_EQ(slot.mBar->Height(), 60);
    }
    EXPECT_TRUE(same(rows[0], mA));
    EXPECT_TRUE(same(rows[2], mC));
    const cRGBAPixel bottom = rows[1].mBar->Pixels()[59 * 400 + 5];
    EXPECT_TRUE(bottom == ArgbPixel(GetSchemeColor(16)));
    EXPECT_EQ(Layers().DrawRowBars(), 0); // nothing asked
    Layers().RedrawLayerRow(mB);
    EXPECT_EQ(Layers().DrawRowBars(), 1);
    EXPECT_TRUE(Layers().GetRowsToRedraw().empty());
    // A collapsed row gets an image of its new height.
    mA->mSmall = 1;
    // No redraw was asked for: DrawRowBars notices the new height by itself.
    EXPECT_EQ(Layers().DrawRowBars(), 1);
    EXPECT_EQ(rows[0].mBar->Height(), 22);
    EXPECT_TRUE(same(rows[0], mA));
    // A slot taken over by another layer is drawn for it.
    RemoveAllLayers(mClip);
    mA = Add(cLayer::kTypeImage, 3, 4);
    mA->mSmall = 1; // the same height as the row it takes over
    mClip->mCurrentLayer = mA;
    mB = mC = nullptr;
    EXPECT_EQ(Layers().DrawRowBars(), 1);
    ASSERT_EQ(Layers().GetRows().size(), 1u);
    EXPECT_TRUE(same(Layers().GetRows()[0], mA));
}

TEST(TimelineSettings, DnDImagePopupFollowsTheInstalledQuery) {
    EXPECT_FALSE(IsTimelineDnDImagePopup());
    SetTimelineDnDImagePopupQuery([] { return true; });
    EXPECT_TRUE(IsTimelineDnDImagePopup());
    // Null brings back the default answer and keeps the query from reaching later tests.
    SetTimelineDnDImagePopupQuery(nullptr);
    EXPECT_FALSE(IsTimelineDnDImagePopup());
}

} // namespace
