#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/camera_overlay.h"
#include "document/storyboard/clip_split.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/internal/selection_mode_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "storyboard/storyboard_timeline_pane.h"
#include "storyboard/storyboard_timeline_view.h"
#include "timeline/time_ruler.h"
#include "timeline/timeline_audio.h"

namespace {

using cDrawing = cStoryboard::cDrawing;

// The headless screen the view's windows live on, brought up beside the document fixture.
class cTimelineScreen : public cRequesterScreenTest {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
};

// The toolkit as the program has it, with the refusal sounds recorded.
class cTimelineNeighbours : public cSelectionModeNeighbours {
public:
    void PlayFeedbackSound(int32_t kind) override { sounds.push_back(kind); }
    std::vector<int32_t> sounds;
};

// A real storyboard document shown by the program's timeline view in a window of 800 x 400 pixels at scale 1.
class StoryboardTimeline : public cProjectTest {
protected:
    void SetUp() override {
        mScreen.Up();
        cProjectTest::SetUp();
        nToolkit::InstallHooks(&mTimelineNeighbours);
        SetUiScale(1);
        mView = static_cast<cPanelStoryboardViewTimeline*>(GetStoryboardTimelineView());
    }
    void TearDown() override {
        if (mWindow != nullptr && IsRequesterValid(mWindow))
            cAIRequester::Delete(mWindow);
        SetSelectionKind(kSelectionNone);
        cProjectTest::TearDown();
        mScreen.Down();
    }

    // One shot of clips of the given lengths (frames), the first current at frame 0; a negative length is a hidden
    // clip of that many frames.
    cStoryboard* Board(const std::vector<int32_t>& lengths) {
        cStoryboard* document = NewDocument(32, 16);
        cStoryboard::cShot* shot = document->GetShot(0);
        for (size_t i = 1; i < lengths.size(); ++i)
            shot->InsertNewDrawing(int32_t(i));
        for (size_t i = 0; i < lengths.size(); ++i) {
            cDrawing* drawing = shot->GetDrawing(int32_t(i));
            drawing->mContent->mName = cWString(std::u16string(1, char16_t(u'a' + i)).c_str());
            SetLength(drawing, std::abs(lengths[i]));
            drawing->SetHidden(lengths[i] < 0);
        }
        document->Activate();
        document->SetCurrentDrawing(shot->GetDrawing(0));
        return document;
    }

    // The view at the zoom and offset 0 on the document, in its window.
    void Show(cStoryboard* document, double zoom) {
        mDocument = document;
        mWindow = CreateRequesterXY(0, 0, 800, 400, cAIRequester::kCreateFrameless | cAIRequester::kCreateNoTitleGadget,
                                    cWString(), nullptr);
        ASSERT_NE(mWindow, nullptr);
        cPanelStoryboardView::AttachStoryboardView(mView, mWindow, document);
        mView->BeginZoom();
        mView->SetZoom(zoom);
        mView->ScrollTo(0);
        mView->Relayout();
    }

    // The current clip's name and its current frame.
    std::string Cursor() const {
        const cDrawing* drawing = mDocument->GetCurrentDrawing();
        return NarrowChars(drawing->mContent->mName) + ":" + std::to_string(drawing->mContent->mCurrentFrame);
    }

    cPanelStoryboardDrawingTimeline* Pane(int32_t index) const {
        return static_cast<cPanelStoryboardDrawingTimeline*>(mView->GetPane(index));
    }

    static cAIPointerEvent Pointer(double x, int32_t buttons = 1, int32_t gadget = 0) {
        cAIPointerEvent event;
        event.x = x;
        event.y = 10;
        event.buttons = buttons;
        event.gadget = gadget;
        return event;
    }

    cTimelineScreen mScreen;
    cTimelineNeighbours mTimelineNeighbours;
    cPanelStoryboardViewTimeline* mView = nullptr;
    cAIRequester* mWindow = nullptr;
    cStoryboard* mDocument = nullptr;
};

// Each visible clip gets a pane as wide as it lasts at the view's scale, side by side on the time axis; a hidden clip
// takes no room, and a pane never grows past 131072 units while the clips after it keep their places on the axis.
TEST_F(StoryboardTimeline, PanesAreAsWideAsTheClipsLastOnTheTimeAxis) {
    struct cCase {
        double zoom;
        std::vector<int32_t> lengths;
        std::vector<int32_t> widths; // pixels at scale 1
        std::vector<int32_t> lefts;
    };
    const cCase cases[] = {
        {0.5, {10, 4, 20}, {320, 128, 640}, {0, 320, 448}},
        {0.5, {10, -6, 20}, {320, 640}, {0, 320}},
        {0.25, {3, 5}, {48, 80}, {0, 48}},
        {1.0, {2100, 2}, {131072, 128}, {0, 134400}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        Show(Board(c.lengths), c.zoom);
        ASSERT_EQ(mView->GetPanes().Count(), int32_t(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i) {
            cAIRequester* window = Pane(int32_t(i))->GetWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->mWidth, c.widths[i]) << i;
            EXPECT_EQ(window->mX, c.lefts[i]) << i;
            // A pane in the view is open and shows its title, picture, sound strip and edge lines; one past the
            // view's right edge is closed.
            const bool inView = c.lefts[i] < 800;
            EXPECT_EQ(window->mOpen, inView) << i;
            for (const int32_t gadget : {1, 4, 17, 18, 20})
                EXPECT_EQ(window->HasGadget(gadget), inView) << i << " gadget " << gadget;
        }
        // The sound panel lies below the panes, over the area's full width, with its add button.
        cPanelStoryboardSound* sound = mView->GetSoundPanel();
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->GetWindow(), nullptr);
        EXPECT_TRUE(sound->GetWindow()->mOpen);
        EXPECT_EQ(sound->GetWindow()->mX, 0);
        EXPECT_EQ(sound->GetWindow()->mY, cPanelStoryboardDrawingTimeline::kPaneHeight);
        EXPECT_EQ(sound->GetWindow()->mWidth, 800);
        EXPECT_TRUE(sound->GetWindow()->HasGadget(cPanelStoryboardSound::kAddButton));
        EXPECT_EQ(sound->GetPixelsPerFrame(), 64 * c.zoom);
        // Scrolled to, a pane that was out of view opens with its gadgets.
        const int32_t last = int32_t(c.lefts.size()) - 1;
        mView->ScrollTo(c.lefts[last]);
        cAIRequester* window = Pane(last)->GetWindow();
        EXPECT_EQ(window->mX, 0);
        EXPECT_TRUE(window->mOpen);
        EXPECT_TRUE(window->HasGadget(cPanelStoryboardDrawingTimeline::kSoundStrip));
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
    }
}

// A drag of the pane's right edge moves the clip's out point by whole frames (truncated toward zero), never before
// its mark-in, and lengthens it past its last frame when asked; one undo step takes it back. A locked document shows
// the bar and the range but keeps the clip as it was.
TEST_F(StoryboardTimeline, DraggingTheRightEdgeMovesTheOutPointWithUndo) {
    struct cCase {
        double dx; // pixels from the press, 32 pixels a frame
        bool locked;
        int32_t end;
    };
    const cCase cases[] = {
        {-48, false, 8},  // one and a half frames left: one frame shorter
        {-31, false, 9},  // less than a frame: nothing changes
        {-640, false, 0}, // far past the mark-in: it stops there
        {70, false, 11},  // two frames right: past the clip's last frame
        {-64, true, 9},   // locked: nothing changes
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.dx);
        Show(Board({10, 4}), 0.5);
        mDocument->SetLocked(c.locked);
        ASSERT_EQ(mView->GetPanes().Count(), 2);
        cPanelStoryboardDrawingTimeline* pane = Pane(0);
        cDrawing* drawing = pane->GetDrawing();
        cAIRequester* window = pane->GetWindow();
        ASSERT_EQ(drawing->GetEndFrame(), 9);
        const double press = window->mWidth - 2;
        cAIPointerEvent event = Pointer(press);
        EXPECT_EQ(pane->HandleEvent(window, 160, &event), 42);
        EXPECT_TRUE(pane->IsTrimming());
        ASSERT_NE(pane->GetTrimBar(), nullptr);
        event = Pointer(press + c.dx, 17);
        pane->HandleEvent(window, 161, &event);
        pane->HandleEvent(window, 162, &event);
        EXPECT_FALSE(pane->IsTrimming());
        EXPECT_EQ(pane->GetTrimBar(), nullptr);
        EXPECT_EQ(drawing->GetEndFrame(), c.end);
        if (c.end != 9) {
            ASSERT_TRUE(CanUndo());
            UndoLastChange();
            EXPECT_EQ(drawing->GetEndFrame(), 9);
        } else {
            EXPECT_FALSE(CanUndo());
        }
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
    }
}

// A press away from the right edge is not a trim: the pane lets it pass.
TEST_F(StoryboardTimeline, OnlyTheRightEdgeBandStartsATrim) {
    Show(Board({10}), 0.5);
    ASSERT_EQ(mView->GetPanes().Count(), 1);
    cPanelStoryboardDrawingTimeline* pane = Pane(0);
    cAIRequester* window = pane->GetWindow();
    for (const double x : {0.0, 100.0, double(window->mWidth - 5)}) {
        cAIPointerEvent event = Pointer(x);
        EXPECT_NE(pane->HandleEvent(window, 160, &event), 42) << x;
        EXPECT_FALSE(pane->IsTrimming()) << x;
    }
}

// The ruler maps a window x to the storyboard frame under it at the scroll: a press and release on the ruler makes
// that frame current, in whichever clip covers it.
TEST_F(StoryboardTimeline, TheRulerMapsThePointerToTheFrameUnderIt) {
    Show(Board({10, 4, 20}), 0.5);
    mView->ScrollTo(100);
    ASSERT_EQ(mView->GetOffset(), 100);
    struct cCase {
        double x;
        int32_t frame;
        const char* cursor;
    };
    const cCase cases[] = {
        {0, 3, "a:3"}, {27.9, 3, "a:3"}, {28, 4, "a:4"}, {220, 10, "b:0"}, {380, 15, "c:1"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(mView->FrameAtX(c.x), c.frame);
        cAIPointerEvent event = Pointer(c.x, 1, cPanelStoryboardViewTimeline::kRulerGadget);
        mView->HandleEvent(mWindow, 200, &event);
        EXPECT_EQ(cPanelStoryboardViewTimeline::GetLastScrubbedFrame(), c.frame);
        mView->HandleEvent(mWindow, 201, &event);
        EXPECT_EQ(Cursor(), c.cursor);
        EXPECT_EQ(mView->GetCursorFrame(), c.frame);
    }
}

// The sound players as the program's playback has them, recorded: scrubbing plays its piece of sound when asked.
class cScrubSound : public nFrameScope::cFrameScopeHooks {
public:
    bool IsScrubSoundOn(cMultiProject* clip) override {
        (void)clip;
        return true;
    }
    void PlaySoundPiece(cMultiProject* clip, bool clipPlayer, double from, double to) override {
        (void)clip;
        pieces.push_back({clipPlayer, from, to});
    }
    void StopSoundPiece(cMultiProject* clip, bool clipPlayer) override {
        (void)clip;
        ++(clipPlayer ? clipStops : documentStops);
    }
    struct cPiece {
        bool clipPlayer;
        double from;
        double to;
    };
    std::vector<cPiece> pieces;
    int32_t clipStops = 0;
    int32_t documentStops = 0;
};

// Dragging along the ruler plays a piece of the storyboard's sound from each new frame under the pointer on the
// document's player, once per frame however often the pointer passes over it; the release stops the players and
// makes the frame current.
TEST_F(StoryboardTimeline, ScrubbingPlaysEachNewFrameOnceAndTheReleaseStopsTheSound) {
    cScrubSound sound;
    nFrameScope::InstallHooks(&sound);
    Show(Board({10, 4}), 0.5);
    cAIPointerEvent event = Pointer(5, 1, cPanelStoryboardViewTimeline::kRulerGadget);
    mView->HandleEvent(mWindow, 200, &event);
    for (const double x : {70.0, 75.0, 80.0, 330.0, 70.0}) {
        event = Pointer(x, 1, cPanelStoryboardViewTimeline::kRulerGadget);
        mView->HandleEvent(mWindow, 209, &event);
    }
    std::vector<double> starts;
    for (const cScrubSound::cPiece& piece : sound.pieces) {
        EXPECT_FALSE(piece.clipPlayer);
        EXPECT_NEAR(piece.to - piece.from, GetAudioScrubDuration(), 1e-9);
        starts.push_back(piece.from * 24.0);
    }
    // Frames 2, 2, 2, 10, 2: the repeats of frame 2 play nothing.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 2, 1e-9);
    EXPECT_NEAR(starts[1], 10, 1e-9);
    EXPECT_NEAR(starts[2], 2, 1e-9);
    const int32_t stopsBefore = sound.documentStops;
    event = Pointer(330, 1, cPanelStoryboardViewTimeline::kRulerGadget);
    mView->HandleEvent(mWindow, 201, &event);
    EXPECT_GT(sound.documentStops, stopsBefore);
    EXPECT_GE(sound.clipStops, 1);
    EXPECT_EQ(Cursor(), "b:0");
    nFrameScope::InstallHooks(nullptr);
}

// Dragging over a pane's picture scrubs the same time axis: the pointer's place in the pane is its place on the axis.
// The release makes the frame current and enters the clip selection.
TEST_F(StoryboardTimeline, DraggingOverAPicturesScrubsTheStoryboard) {
    Show(Board({10, 4, 20}), 0.5);
    ASSERT_EQ(mView->GetPanes().Count(), 3);
    cPanelStoryboardDrawingTimeline* pane = Pane(1);
    cAIRequester* window = pane->GetWindow();
    // The picture starts one unit into the pane, which starts at 320.
    cAIPointerEvent event = Pointer(40, 1, cPanelStoryboardDrawingTimeline::kPictureGadget);
    EXPECT_EQ(pane->HandleEvent(window, 200, &event), 1);
    EXPECT_TRUE(pane->IsScrubbing());
    EXPECT_EQ(cPanelStoryboardViewTimeline::GetLastScrubbedFrame(), 11);
    event = Pointer(100, 1, cPanelStoryboardDrawingTimeline::kPictureGadget);
    pane->HandleEvent(window, 209, &event);
    EXPECT_EQ(cPanelStoryboardViewTimeline::GetLastScrubbedFrame(), 13);
    EXPECT_EQ(Cursor(), "a:0");
    pane->HandleEvent(window, 201, &event);
    EXPECT_FALSE(pane->IsScrubbing());
    EXPECT_EQ(Cursor(), "b:3");
    EXPECT_EQ(GetSelectionKind(), kSelectionClips);
}

// A frame made current elsewhere (the clip's timeline, playback, an undo) moves the cursor at the view's next tick.
TEST_F(StoryboardTimeline, TheCursorFollowsTheCurrentFrameAtTheNextTick) {
    cStoryboard* document = Board({10, 4});
    Show(document, 0.5);
    ASSERT_NE(mView->GetCursorMarker(0), nullptr);
    EXPECT_EQ(mView->GetCursorMarker(0)->mX, 0);
    document->ActivateDrawingFrame(document->GetDrawingAt(1), 2);
    mView->HandleEvent(mWindow, 211, nullptr);
    EXPECT_EQ(mView->GetCursorMarker(0)->mX, 12 * 32);
    EXPECT_EQ(mView->GetCursorMarker(1)->mX, 13 * 32);
}

// The arrow keys move the storyboard time frame by frame across clip boundaries; by instance they jump over the
// frames that only hold the image before them. At either end of the storyboard nothing moves, and the answer is true.
TEST_F(StoryboardTimeline, ArrowKeysStepTheStoryboardTimeFrameByFrame) {
    cStoryboard* document = Board({1, 4});
    LayPattern(document->GetDrawingAt(0)->mContent->mCurrentLayer, "a-----");
    Show(document, 0.5);
    EXPECT_TRUE(mView->StepLeft(false, false));
    EXPECT_EQ(Cursor(), "a:0");
    for (const char* expected : {"a:1", "a:2", "a:3", "a:4", "a:5", "b:0", "b:1", "b:2", "b:3", "b:3"}) {
        EXPECT_TRUE(mView->StepRight(false, false));
        EXPECT_EQ(Cursor(), expected);
    }
    EXPECT_TRUE(mView->StepUp(false, false));
    EXPECT_EQ(Cursor(), "b:2");
    EXPECT_TRUE(mView->StepDown(false, false));
    EXPECT_EQ(Cursor(), "b:3");
    // One image held for six frames: one instance step covers all six.
    document->ActivateDrawingFrame(document->GetDrawingAt(1), 0);
    EXPECT_TRUE(mView->StepLeft(false, true));
    EXPECT_EQ(Cursor(), "a:0");
    EXPECT_TRUE(mView->StepRight(false, true));
    EXPECT_EQ(Cursor(), "b:0");
}

// Zooming with the panel's zoom button keeps the cursor's cell where it was on screen.
TEST_F(StoryboardTimeline, ZoomKeepsTheCursorFrameInPlace) {
    cStoryboard* document = Board({30, 30});
    Show(document, 0.5);
    document->ActivateDrawingFrame(document->GetDrawingAt(1), 5);
    mView->ScrollTo(700);
    mView->SetFrame(mView->GetCursorFrame());
    const int32_t before = mView->GetCursorMarker(0)->mX;
    EXPECT_EQ(before, 35 * 32 - 700);
    for (const double zoom : {0.25, 0.8, 0.5}) {
        SCOPED_TRACE(zoom);
        mView->BeginZoom();
        mView->SetZoom(zoom);
        mView->Relayout();
        EXPECT_NEAR(mView->GetCursorMarker(0)->mX, before, 1);
    }
}

// The split button cuts the clip under the cursor at the cursor: two clips take its place, the second current.
TEST_F(StoryboardTimeline, SplitAtCursorCutsTheClipAtTheCursor) {
    cStoryboard* document = Board({4, 1});
    LayPattern(document->GetDrawingAt(1)->mContent->mCurrentLayer, "abcdefghij");
    Show(document, 0.5);
    document->ActivateDrawingFrame(document->GetDrawingAt(1), 6);
    ASSERT_EQ(mView->GetCursorFrame(), 10);
    mView->SplitAtCursor();
    ASSERT_EQ(document->GetDrawingCount(), 3);
    EXPECT_EQ(document->GetDrawingAt(1)->GetDuration(), 6);
    EXPECT_EQ(document->GetDrawingAt(2)->GetDuration(), 4);
    EXPECT_EQ(document->GetCurrentDrawing(), document->GetDrawingAt(2));
    // A locked document refuses with the warning sound.
    document->SetLocked(true);
    mView->SplitAtCursor();
    EXPECT_EQ(document->GetDrawingCount(), 3);
    EXPECT_EQ(mTimelineNeighbours.sounds, std::vector<int32_t>{0});
}

// Dropping a pane moves its clip where its centre lies on the time axis: on the left half of a pane before that
// pane's clip, on the right half after it, before the first pane into a new first shot. One undo step takes the move
// back.
TEST_F(StoryboardTimeline, DroppingAPaneMovesItsClipWhereItsCentreLies) {
    struct cCase {
        int32_t pane;   // the pane dragged
        int32_t centre; // where its centre is dropped, pixels of the area
        const char* order;
    };
    const cCase cases[] = {
        {2, 100, "S:c a b"},   // the left half of a
        {0, 400, "S:b a c"},   // the right half of b (320 .. 447)
        {1, -40, "T:b|S:a c"}, // before the first pane: a new first shot
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.order);
        cStoryboard* document = Board({10, 4, 20});
        document->GetShot(0)->mName = cWString(u"S");
        Show(document, 0.5);
        ASSERT_EQ(mView->GetPanes().Count(), 3);
        cPanelStoryboardDrawingTimeline* pane = Pane(c.pane);
        cAIRequester* window = pane->GetWindow();
        window->MoveToUnclamped(c.centre - (window->mWidth - 1) / 2, window->mY, true);
        mView->DragPane(pane, false, false);
        mView->DragPane(pane, false, true);
        std::string order;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            const cStoryboard::cShot* shot = document->GetShot(s);
            order += (s > 0 ? "|" : "") + (shot->mName == cWString(u"S") ? std::string("S") : std::string("T")) + ":";
            for (int32_t d = 0; d < shot->CountDrawings(); ++d)
                order += (d > 0 ? " " : "") + NarrowChars(shot->GetDrawing(d)->mContent->mName);
        }
        EXPECT_EQ(order, c.order);
        // A clip dropped into a shot becomes current before it moves.
        EXPECT_EQ(document->GetCurrentDrawing() == pane->GetDrawing(), c.order[0] == 'S');
        UndoLastChange();
        EXPECT_EQ(document->GetDrawingCount(), 3);
        EXPECT_EQ(NarrowChars(document->GetDrawingAt(c.pane)->mContent->mName), std::string(1, char('a' + c.pane)));
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
    }
}

// A clip without sound shows a flat line in the edge colour along the strip's middle row, broken only by the cleared
// box behind its duration.
TEST_F(StoryboardTimeline, TheSoundStripOfASilentClipIsAFlatLineWithItsDuration) {
    Show(Board({10}), 0.5);
    ASSERT_EQ(mView->GetPanes().Count(), 1);
    cAIRequester* window = Pane(0)->GetWindow();
    const cRGBABlock* strip = cAIRequester::GetGadgetImage(window, cPanelStoryboardDrawingTimeline::kSoundStrip, false);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, cPanelStoryboardDrawingTimeline::kSoundStrip)->mLabel),
              "10");
    const int32_t centre = strip->Height() / 2;
    const uint32_t line = GetSchemeColor(34);
    auto channel = [&](int32_t shift) { return std::min(255u, ((line >> shift) & 0xFF) + 128) << shift; };
    const uint32_t edge = 0xFF000000u | channel(16) | channel(8) | channel(0);
    auto argb = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = strip->At(x, y);
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    };
    EXPECT_EQ(argb(2, centre), edge);
    EXPECT_EQ(argb(strip->Width() - 2, centre), edge);
    EXPECT_EQ(argb(2, centre - 2), 0u);
    EXPECT_EQ(argb(strip->Width() / 2, centre), 0u) << "the box behind the duration";
}

// The shot mark is a triangle under the diagonal from the top-left to the bottom-right corner.
TEST_F(StoryboardTimeline, ShotMarkIsATriangleBelowTheDiagonal) {
    cRGBABlock image(4, 4);
    cPanelStoryboardDrawingTimeline::MakeShotMarkImage(image, 0xFF112233u);
    std::string rows;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            rows += image.At(x, y).a != 0 ? '#' : '.';
        rows += '|';
    }
    EXPECT_EQ(rows, "....|#...|##..|###.|");
}

// A canvas view of a clip whose overlay is a small image: every line the clip draws on its overlays is plotted into it
// in its colour, and clearing the overlay empties it.
class cPlottedOverlayView : public cClipView, public cHudContext {
public:
    cPlottedOverlayView(cMultiProject* clip, int32_t width, int32_t height)
        : width(width), height(height), pixels(size_t(width * height), 0u) {
        mClip = clip;
        AttachView(this, true);
    }
    ~cPlottedOverlayView() override {
        if (mClip != nullptr)
            DetachView(this, 0);
    }
    cHudContext* GetOverlay() override { return this; }
    void Clear() override { std::fill(pixels.begin(), pixels.end(), 0u); }
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        const int32_t steps = 4 * int32_t(std::ceil(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)))) + 1;
        for (int32_t i = 0; i <= steps; ++i) {
            const cPoint2D p = from + (to - from) * (double(i) / steps);
            const int32_t x = int32_t(std::lround(p.x));
            const int32_t y = int32_t(std::lround(p.y));
            if (x >= 0 && y >= 0 && x < width && y < height)
                pixels[size_t(y * width + x)] = style.mColor;
        }
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
    int32_t Lit() const { return int32_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; })); }

    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

bool gTimelineCameraShown = false;

// Dragging along the ruler with the camera display on shows, over the current clip's canvas, the camera frame of the
// clip under the pointer where that clip's camera is at the pointer's frame, in place of the frame shown before; a
// clip without a camera path shows none, and with the display off nothing is drawn.
TEST_F(StoryboardTimeline, ScrubbingShowsTheCameraOfTheClipUnderThePointer) {
    // Clip b lasts 3 frames (storyboard frames 10 .. 12); its 8 x 4 camera moves from (8, 4) to (24, 12).
    cStoryboard* document = Board({10, 3, 20});
    document->GetCamera().width = 8;
    document->GetCamera().height = 4;
    cDrawing* b = document->GetShot(0)->GetDrawing(1);
    b->GetContent()->mCameraPath.mPoints = {{8, 4, 0, 1}, {24, 12, 0, 1}};
    Show(document, 0.5);
    cPlottedOverlayView canvas(document->GetCurrentDrawing()->GetContent(), 32, 16);
    SetCameraDisplayLookup([](uint32_t& colour) {
        colour = 0xff8080ffu;
        return gTimelineCameraShown;
    });
    struct cCase {
        bool shown;
        double x;       // on the ruler; 32 units a frame
        int32_t lit[2]; // a corner and the middle of the top edge of the camera frame expected, or -1 for none
    };
    const cCase cases[] = {
        {true, 325, {4, 2}},   // b's first frame: the camera centred on (8, 4)
        {true, 357, {12, 6}},  // halfway through b: centred on (16, 8)
        {true, 389, {20, 10}}, // b's last frame: centred on (24, 12)
        {true, 5, {-1, -1}},   // a has no camera path
        {false, 357, {-1, -1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.x);
        gTimelineCameraShown = c.shown;
        canvas.Clear();
        cAIPointerEvent event = Pointer(c.x, 1, cPanelStoryboardViewTimeline::kRulerGadget);
        mView->HandleEvent(mWindow, 200, &event);
        cAIPointerEvent release = Pointer(5, 1, cPanelStoryboardViewTimeline::kRulerGadget);
        if (c.lit[0] < 0) {
            EXPECT_EQ(canvas.Lit(), 0);
            mView->HandleEvent(mWindow, 201, &release);
            continue;
        }
        const int32_t left = c.lit[0];
        const int32_t top = c.lit[1];
        for (const auto& [x, y] : {std::pair{left, top}, std::pair{left + 4, top}, std::pair{left + 8, top + 4}})
            EXPECT_EQ(canvas.At(x, y), 0xff8080ffu) << x << "," << y;
        EXPECT_EQ(canvas.At(left + 4, top + 2), 0u); // inside the frame
        // The outline alone: 2 x (8 + 4) pixels.
        EXPECT_EQ(canvas.Lit(), 24);
        // The next position replaces this frame rather than adding to it.
        event = Pointer(c.x == 325 ? 389 : 325, 1, cPanelStoryboardViewTimeline::kRulerGadget);
        mView->HandleEvent(mWindow, 209, &event);
        EXPECT_EQ(canvas.At(left + 4, top), 0u);
        EXPECT_EQ(canvas.Lit(), 24);
        // Released over a, which stays the current clip.
        mView->HandleEvent(mWindow, 201, &release);
    }
    SetCameraDisplayLookup(nullptr);
    gTimelineCameraShown = false;
}

// The camera's place counts the clip's frames from its content's first, mark-in included: a clip of 5 frames shown
// from its frame 2 on has its camera halfway at its first storyboard frame.
TEST_F(StoryboardTimeline, TheScrubbedCameraCountsFramesFromTheContentsStart) {
    cStoryboard* document = Board({10, 5, 20});
    document->GetCamera().width = 8;
    document->GetCamera().height = 4;
    cDrawing* b = document->GetShot(0)->GetDrawing(1);
    b->SetMarkInEnabled(true);
    b->SetMarkInFrame(2);
    b->GetContent()->mCameraPath.mPoints = {{8, 4, 0, 1}, {24, 12, 0, 1}};
    Show(document, 0.5);
    ASSERT_EQ(document->GetDrawingAtFrame(10), b);
    cPlottedOverlayView canvas(document->GetCurrentDrawing()->GetContent(), 32, 16);
    gTimelineCameraShown = true;
    SetCameraDisplayLookup([](uint32_t& colour) {
        colour = 0xff8080ffu;
        return gTimelineCameraShown;
    });
    cAIPointerEvent event = Pointer(325, 1, cPanelStoryboardViewTimeline::kRulerGadget);
    mView->HandleEvent(mWindow, 200, &event);
    EXPECT_EQ(cPanelStoryboardViewTimeline::GetLastScrubbedFrame(), 10);
    // Centred on (16, 8).
    EXPECT_EQ(canvas.At(12, 6), 0xff8080ffu);
    EXPECT_EQ(canvas.At(20, 10), 0xff8080ffu);
    EXPECT_EQ(canvas.Lit(), 24);
    event = Pointer(5, 1, cPanelStoryboardViewTimeline::kRulerGadget);
    mView->HandleEvent(mWindow, 201, &event);
    SetCameraDisplayLookup(nullptr);
    gTimelineCameraShown = false;
}

} // namespace
