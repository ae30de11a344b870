#include "timeline/timeline_notes_strip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/camera/camera_render.h"
#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_store.h"

namespace {

constexpr cRGBAPixel kStripRed{0, 0, 255, 255};
constexpr cRGBAPixel kStripClear{0, 0, 0, 0};

uint32_t StripWord(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// ---- Pixels -------------------------------------------------------------------------------------------------------

TEST(NotesStripPixels, FillBehindPutsTheColourBehindThePixelsOfTheRectangle) {
    cRGBABlock image(4, 2);
    image.Row(0)[0] = kStripClear;
    image.Row(0)[1] = kStripRed;
    image.Row(0)[2] = {0, 0, 64, 128}; // half-transparent red
    image.Row(0)[3] = kStripClear;
    image.Row(1)[0] = kStripClear;
    // Opaque grey 0xb6 behind columns 0 to 2 of row 0 only; the rectangle reaches out of the image on the left.
    FillBehind(0xffb6b6b6u, image, -2, 0, 5, 1);
    EXPECT_EQ(StripWord(image.Row(0)[0]), 0xffb6b6b6u);
    EXPECT_EQ(StripWord(image.Row(0)[1]), StripWord(kStripRed));
    // 64 + 0xb6 x 127 / 255 = 64 + 91 for red, 91 for green and blue, alpha 128 + 127.
    EXPECT_EQ(StripWord(image.Row(0)[2]), 0xff9b5b5bu);
    EXPECT_EQ(StripWord(image.Row(0)[3]), 0u) << "right of the rectangle";
    EXPECT_EQ(StripWord(image.Row(1)[0]), 0u) << "below the rectangle";
    // A negative width, or a rectangle wholly left or right of the image, changes nothing.
    for (const auto& [x, w] : std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {-5, 5}, {4, 3}}) {
        FillBehind(0xffffffffu, image, x, 1, w, 1);
        EXPECT_EQ(StripWord(image.Row(1)[0]), 0u) << x << " " << w;
    }
}

// A 512-column tile whose column c holds red c / 2 and alpha 255 in row 0 and blue 200 in row 1.
std::unique_ptr<cRGBABlock> ColumnTile() {
    auto tile = std::make_unique<cRGBABlock>(512, 2);
    for (int32_t c = 0; c < 512; ++c) {
        tile->Row(0)[c] = {0, 0, uint8_t(c / 2), 255};
        tile->Row(1)[c] = {200, 0, 0, 255};
    }
    return tile;
}

TEST(NotesStripPixels, TilesAreCopiedAtScaleOneAveragedWhenShrinkingAndRowsRepeatAtUiScaleTwo) {
    const std::unique_ptr<cRGBABlock> tile = ColumnTile();
    // 40 pixels a frame: one tile column per view column.
    cRGBABlock same(600, 2);
    ResampleTileColumns(*tile, same, 10.0, 512.0, 1);
    EXPECT_EQ(same.Row(0)[9], kStripClear) << "left of the tile";
    EXPECT_EQ(same.Row(0)[10].r, 0);
    EXPECT_EQ(same.Row(0)[110].r, 50);
    EXPECT_EQ(same.Row(0)[521].r, 255);
    EXPECT_EQ(same.Row(0)[522], kStripClear) << "right of the tile";
    // 5 pixels a frame: eight tile columns to a view column, their mean.
    cRGBABlock shrunk(100, 2);
    ResampleTileColumns(*tile, shrunk, 0.0, 64.0, 1);
    EXPECT_EQ(shrunk.Row(0)[0].r, (0 + 0 + 1 + 1 + 2 + 2 + 3 + 3) / 8);
    EXPECT_EQ(shrunk.Row(0)[10].r, (40 + 40 + 41 + 41 + 42 + 42 + 43 + 43) / 8);
    EXPECT_EQ(shrunk.Row(0)[63].a, 255);
    EXPECT_EQ(shrunk.Row(0)[64], kStripClear);
    // At UI scale 2 destination rows 0 and 1 take tile row 0, rows 2 and 3 tile row 1; a tile starting left of the
    // destination gives its visible part.
    cRGBABlock doubled(40, 4);
    ResampleTileColumns(*tile, doubled, -20.0, 512.0, 2);
    EXPECT_EQ(doubled.Row(0)[0].r, 10);
    EXPECT_EQ(doubled.Row(1)[0].r, 10);
    EXPECT_EQ(doubled.Row(2)[0].b, 200);
    EXPECT_EQ(doubled.Row(3)[39].b, 200);
    // Enlarging two view columns a tile column: the half-way column lies between its neighbours.
    cRGBABlock enlarged(1030, 1);
    ResampleTileColumns(*tile, enlarged, 0.0, 1024.0, 1);
    EXPECT_EQ(enlarged.Row(0)[20].r, 5);
    EXPECT_EQ(enlarged.Row(0)[21].r, 5) << "between columns 10 and 11, both red 5";
    EXPECT_EQ(enlarged.Row(0)[23].r, 5) << "between columns 11 (red 5) and 12 (red 6), weighted towards 11";
    EXPECT_EQ(enlarged.Row(0)[1023].r, 255) << "the last column is held";
}

TEST(NotesStripPlacement, CornersFollowTheModeAndOtherModesLieAlongTheTop) {
    struct cCase {
        int32_t mode;
        double corners[8];
    };
    // A view of 200 x 100 and a strip 20 thick.
    const cCase cases[] = {
        {1, {0, 0, 200, 0, 200, 20, 0, 20}},   {2, {0, 80, 200, 80, 200, 100, 0, 100}},
        {3, {0, 100, 0, 0, 20, 0, 20, 100}},   {4, {180, 100, 180, 0, 200, 0, 200, 100}},
        {5, {0, 40, 200, 40, 200, 60, 0, 60}}, {6, {90, 100, 90, 0, 110, 0, 110, 100}},
        {7, {0, 0, 200, 0, 200, 20, 0, 20}},   {0, {0, 0, 200, 0, 200, 20, 0, 20}},
    };
    for (const cCase& c : cases) {
        cPoint2D corners[4];
        nNotesStrip::PlacementCorners(c.mode, 200, 100, 20, corners);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i].x, c.corners[2 * i]) << "mode " << c.mode << " corner " << i;
            EXPECT_EQ(corners[i].y, c.corners[2 * i + 1]) << "mode " << c.mode << " corner " << i;
        }
    }
    // Mode 3 at size 0.5 on a 1920 x 1080 view runs along the height: 2160 strip columns.
    EXPECT_EQ(nNotesStrip::StripLength(3, 1920, 1080, 0.5), 2160);
    EXPECT_EQ(nNotesStrip::StripLength(1, 1920, 1080, 0.5), 3840);
    EXPECT_EQ(nNotesStrip::StripLength(7, 1920, 1080, 2.0), 960);
    EXPECT_EQ(nNotesStrip::StripLength(1, 1, 1, 4.0), 1) << "at least one column";
    EXPECT_EQ(nNotesStrip::PlacementTextId(4), 72008u);
    EXPECT_EQ(nNotesStrip::PlacementTextId(9), 72002u);
}

// ---- The panel ----------------------------------------------------------------------------------------------------

// The headless screen the panel's windows live on, brought up beside the document fixture.
class cNotesStripScreen : public cRequesterScreenTest {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    static int64_t Accepting(cAIRequester* window, uint32_t code, void* event) { return Accept(window, code, event); }
    // A click of the left button on a gadget, through the toolkit's input dispatch (the press of a gadget that does
    // not report holding ends with its release event).
    static void ClickGadget(cAIRequester* window, int32_t id) { PressGadgetAt(window, id, 3, 3); }
};

std::vector<std::pair<int32_t, int32_t>> gStripScrolls;
std::vector<std::pair<double, int32_t>> gStripZooms;

// A current clip bound to the notes object at 40 pixels a frame, and the strip built into a window 900 x 200.
class NotesStripPanel : public cProjectTest {
protected:
    void SetUp() override {
        mScreen.Up();
        cProjectTest::SetUp();
        SetUiScale(1);
        mDocument = NewDocument(64, 48);
        mClip = mDocument->GetDrawingAt(0)->mContent;
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        cTimelineNotes& notes = Notes();
        notes.SetView(mClip, 0.0, 40.0);
        notes.mLock = false;
        notes.mDisplayProject = false;
        notes.mDisplayPreview = false;
        notes.mPlayerDisplayMode = 1;
        notes.mPlayerDisplayOffset = 1;
        notes.mPlayerDisplaySize = 1.0;
        notes.mGrid = 0;
        notes.mPencilRadius = 1.5;
        notes.SelectTool(cTimelineNotes::kToolPencil);
        mHost = CreateRequesterXY(20, 20, 900, 200, cAIRequester::kCreateBorderOnly, cWString(u"Notes"),
                                  cNotesStripScreen::Accepting);
        ASSERT_NE(mHost, nullptr);
        notes.Build(mHost, mClip, 301, 0.0, 40.0);
        ASSERT_NE(notes.mArea, nullptr);
        ASSERT_NE(notes.mDisplayImage, nullptr);
        notes.Update();
        gStripScrolls.clear();
        gStripZooms.clear();
        nNotesStrip::cViewHooks hooks;
        hooks.scrollTimeline = [](int32_t dx) { gStripScrolls.push_back({dx, 0}); };
        hooks.zoomTimeline = [](double frame, int32_t dx) { gStripZooms.push_back({frame, dx}); };
        nNotesStrip::SetViewHooks(hooks);
    }
    void TearDown() override {
        nNotesStrip::SetViewHooks(nNotesStrip::cViewHooks());
        cAIRequester::Delete(mHost);
        Notes().ForgetPanel();
        Notes().SetClip(nullptr);
        Notes().mLock = false;
        Notes().mGrid = 0;
        SetUiScale(1);
        cProjectTest::TearDown();
        mScreen.Down();
    }

    static cTimelineNotes& Notes() { return GetTimelineNotes(); }
    static cRGBAPixel Shown(int32_t x, int32_t y) { return Notes().mDisplayImage->Row(y)[x]; }
    static uint32_t Background() { return GetSchemeColor(2) | 0xff000000u; }
    cRGBAPixel NoteAt(int64_t x, int32_t y) const {
        cRGBABlock strip(1, 200);
        DrawTimelineNotesColumns(mClip, x, strip);
        return strip.Row(y)[0];
    }

    // A pointer event of the area's gadget or of a tool gadget, delivered as the toolkit does.
    static int64_t Send(cAIRequester* window, uint32_t code, int32_t gadget, double x, double y, int32_t buttons = 1,
                        int32_t modifiers = 0, int32_t value = 0) {
        static cPenEvent pen;
        pen = cPenEvent(x, y);
        pen.buttons = uint32_t(buttons);
        pen.modifiers = uint32_t(modifiers);
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.modifiers = modifiers;
        event.value = value;
        event.pen = &pen;
        return cTimelineNotes::OnEvent(window, code, &event);
    }
    static void Drag(std::vector<std::pair<double, double>> points, int32_t buttons = 1, int32_t modifiers = 0) {
        cAIRequester* area = Notes().mArea;
        Send(area, 200, nNotesStrip::kDisplayGadget, points.front().first, points.front().second, buttons, modifiers);
        for (size_t i = 1; i < points.size(); ++i)
            Send(area, 209, nNotesStrip::kDisplayGadget, points[i].first, points[i].second, buttons, modifiers);
        Send(area, 201, nNotesStrip::kDisplayGadget, points.back().first, points.back().second, buttons, modifiers);
    }
    static void Type(int32_t gadget, const char16_t* text) {
        cAIRequester::SetStringGadgetText(Notes().mTools, gadget, cWString(text));
        Send(Notes().mTools, 201, gadget, 0, 0);
    }
    static std::string Field(int32_t gadget) { return Narrow(cAIRequester::GetGadgetText(Notes().mTools, gadget)); }

    cNotesStripScreen mScreen;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cAIRequester* mHost = nullptr;
};

TEST_F(NotesStripPanel, TheToolColumnAndTheAreaAreBuiltSideBySide) {
    cTimelineNotes& notes = Notes();
    ASSERT_NE(notes.mTools, nullptr);
    EXPECT_EQ(notes.mTools->GetInnerRect().width, 301);
    const cIntRect host = mHost->GetInnerRect();
    EXPECT_EQ(notes.mArea->GetInnerRect().width, host.width - 301);
    EXPECT_EQ(notes.mDisplayWidth, notes.mDisplayImage->Width());
    EXPECT_EQ(notes.mDisplayImage->Height(), notes.mArea->mInnerHeight);
    EXPECT_EQ(notes.mNotesImage->Height(), 200);
    EXPECT_EQ(notes.mBaseImage->Width(), notes.mDisplayWidth + 400);
    for (int32_t id : {6, 7, 8, 9, 10, 11, 12, 13, 14, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 47, 48})
        EXPECT_TRUE(notes.mTools->HasGadget(id)) << id;
    EXPECT_TRUE(notes.mArea->HasGadget(nNotesStrip::kDisplayGadget));
    EXPECT_EQ(Field(nNotesStrip::kRadiusField), "1.50");
    EXPECT_EQ(Field(nNotesStrip::kGridField), "0");
    EXPECT_EQ(StripWord(Shown(10, 10)), Background()) << "no notes: the background";
    // The host closing takes the panel with it.
    cAIRequester::Delete(mHost);
    mHost = nullptr;
    EXPECT_EQ(notes.mTools, nullptr);
    EXPECT_EQ(notes.mArea, nullptr);
    EXPECT_EQ(notes.mNotesImage, nullptr);
    notes.mFullRedraw = 1;
    notes.Update();
    EXPECT_EQ(notes.mFullRedraw, 0) << "an update without a panel only clears the flags";
}

TEST_F(NotesStripPanel, TheAreaShowsTheNotesAtTheTimelinesScrollAndZoom) {
    cTimelineNotes& notes = Notes();
    notes.FillRect(80, 10, 119, 20, kStripRed); // frame 2
    notes.Update();
    EXPECT_EQ(Shown(100, 15), kStripRed);
    EXPECT_EQ(StripWord(Shown(79, 15)), Background());
    EXPECT_EQ(StripWord(Shown(100, 25)), Background());
    // 20 pixels a frame, then scrolled by 30 pixels.
    notes.SetFrameWidth(20.0);
    notes.Update();
    EXPECT_EQ(Shown(45, 15), kStripRed);
    EXPECT_EQ(StripWord(Shown(62, 15)), Background());
    notes.SetScroll(30.0);
    notes.Update();
    EXPECT_EQ(Shown(15, 15), kStripRed);
    EXPECT_EQ(StripWord(Shown(45, 15)), Background());
    // 5 pixels a frame: a view column averages eight note columns.
    notes.SetScroll(0.0);
    notes.SetFrameWidth(5.0);
    notes.Update();
    EXPECT_EQ(Shown(12, 15), kStripRed);
    EXPECT_EQ(StripWord(Shown(16, 15)), Background());
}

TEST_F(NotesStripPanel, GridLinesAreDrawnOnlyWhenTheyLieFiveUnitsApart) {
    cTimelineNotes& notes = Notes();
    notes.mGrid = 5;
    notes.SetFrameWidth(1.0); // grid lines 5 pixels apart
    notes.Update();
    EXPECT_NE(StripWord(Shown(5, 50)), Background());
    EXPECT_NE(StripWord(Shown(10, 50)), Background());
    EXPECT_EQ(StripWord(Shown(7, 50)), Background());
    // At UI scale 2 they would lie closer than 10 pixels: none is drawn.
    SetUiScale(2);
    notes.Redraw();
    notes.DrawGrid(0, 0, notes.mDisplayImage->Width(), notes.mDisplayImage->Height());
    EXPECT_EQ(StripWord(Shown(5, 50)), Background());
    SetUiScale(1);
    // The grid field and its stepper: typed text is clamped, the stepper adds to it.
    for (const auto& [typed, grid, shown] : std::vector<std::tuple<const char16_t*, uint32_t, std::string>>{
             {u"25", 25, "25"}, {u"20000", 10000, "10000"}, {u"", 0, "0"}}) {
        Type(nNotesStrip::kGridField, typed);
        EXPECT_EQ(notes.mGrid, grid) << shown;
        EXPECT_EQ(Field(nNotesStrip::kGridField), shown);
    }
    Send(notes.mTools, 212, nNotesStrip::kGridStepper, 0, 0, 1, 0, 3);
    EXPECT_EQ(notes.mGrid, 3u);
    Send(notes.mTools, 212, nNotesStrip::kGridStepper, 0, 0, 1, 0, -5);
    EXPECT_EQ(notes.mGrid, 0u);
    EXPECT_EQ(Field(nNotesStrip::kGridField), "0");
}

TEST_F(NotesStripPanel, TheRadiusFieldAndStepperKeepTheRadiusWithinItsRange) {
    cTimelineNotes& notes = Notes();
    for (const auto& [typed, radius, shown] : std::vector<std::tuple<const char16_t*, double, std::string>>{
             {u"12.345", 12.345, "12.35"}, {u"99", 50.0, "50.00"}, {u"0.1", 0.5, "0.50"}, {u"", 0.5, "0.50"}}) {
        Type(nNotesStrip::kRadiusField, typed);
        EXPECT_DOUBLE_EQ(notes.mPencilRadius, radius) << shown;
        EXPECT_EQ(Field(nNotesStrip::kRadiusField), shown);
    }
    // The stepper moves by half units from twice the radius, truncated: (2 + trunc(1.0)) x 0.5.
    Send(notes.mTools, 212, nNotesStrip::kRadiusStepper, 0, 0, 1, 0, 2);
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 1.5);
    // The eraser's radius is its own.
    cNotesStripScreen::ClickGadget(notes.mTools, nNotesStrip::kPenEraserButton);
    EXPECT_EQ(notes.mTool, cTimelineNotes::kToolPenEraser);
    Send(notes.mTools, 212, nNotesStrip::kRadiusStepper, 0, 0, 1, 0, -1);
    EXPECT_DOUBLE_EQ(notes.mEraserRadius, 19.5);
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 1.5);
}

TEST_F(NotesStripPanel, APencilDragDrawsIntoTheTilesWithOneUndoStepUnlessLocked) {
    cTimelineNotes& notes = Notes();
    // Locked by a click on the lock: the area ignores the drag, the lock button still answers.
    cNotesStripScreen::ClickGadget(notes.mTools, nNotesStrip::kLockButton);
    ASSERT_TRUE(notes.mLock);
    Drag({{100, 50}, {120, 52}, {140, 50}});
    EXPECT_EQ(mClip->mNotesTiles.Count(), 0);
    cNotesStripScreen::ClickGadget(notes.mTools, nNotesStrip::kLockButton);
    ASSERT_FALSE(notes.mLock);
    Drag({{100, 50}, {110, 50}, {120, 50}, {130, 50}, {140, 50}});
    EXPECT_EQ(NoteAt(120, 50).a, 255) << "the stroke's middle";
    EXPECT_EQ(NoteAt(120, 60).a, 0) << "beyond its radius";
    EXPECT_EQ(Shown(120, 50).a, 255);
    EXPECT_NE(StripWord(Shown(120, 50)), Background()) << "the area shows the stroke";
    // One step takes the whole stroke back.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(NoteAt(120, 50).a, 0);
    EXPECT_EQ(NoteAt(100, 50).a, 0);
    // A mouse sample carries the pressure the brushes derive from its speed, none at rest: the notes draw it at full
    // pressure all the same.
    {
        cPenEvent mouse(100.0, 120.0);
        mouse.buttons = 1;
        mouse.pressureValid = 1;
        mouse.pressure = 0.0;
        cAIPointerEvent event;
        event.gadget = nNotesStrip::kDisplayGadget;
        event.buttons = 1;
        event.pen = &mouse;
        for (const auto& [code, x] : std::vector<std::pair<uint32_t, double>>{{200, 100}, {209, 120}, {201, 140}}) {
            event.x = x;
            event.y = 120;
            cTimelineNotes::OnEvent(notes.mArea, code, &event);
        }
        EXPECT_EQ(NoteAt(120, 120).a, 255);
        ASSERT_EQ(UndoLastChange(), 1);
    }
    // The red colour button: the pencil draws red.
    cNotesStripScreen::ClickGadget(notes.mTools, nNotesStrip::kRedButton);
    EXPECT_EQ(notes.mColorIndex, 1);
    EXPECT_EQ(notes.mTool, cTimelineNotes::kToolPencil);
    Drag({{100, 80}, {120, 80}, {140, 80}});
    EXPECT_EQ(NoteAt(120, 80), kStripRed);
}

TEST_F(NotesStripPanel, HandAndCutDragsMoveTheNotesAndAltDragsMoveTheTimeline) {
    cTimelineNotes& notes = Notes();
    notes.FillRect(80, 10, 119, 20, kStripRed);
    // Ctrl with the pencil moves every note; the area follows while the drag runs.
    cAIRequester* area = notes.mArea;
    Send(area, 200, nNotesStrip::kDisplayGadget, 100, 50, 1, 2);
    Send(area, 209, nNotesStrip::kDisplayGadget, 140, 50, 1, 2);
    EXPECT_EQ(notes.mHandOffset, 40);
    EXPECT_EQ(Shown(150, 15), kStripRed) << "the drag's preview";
    Send(area, 201, nNotesStrip::kDisplayGadget, 140, 50, 1, 2);
    EXPECT_EQ(notes.mHandOffset, 0);
    EXPECT_EQ(NoteAt(125, 15), kStripRed);
    EXPECT_EQ(NoteAt(115, 15), kStripClear);
    // The cut tool: dragged left from x 100 to 60 deletes the 40 columns before 100.
    cNotesStripScreen::ClickGadget(notes.mTools, nNotesStrip::kCutButton);
    ASSERT_EQ(notes.mTool, cTimelineNotes::kToolCut);
    Send(area, 200, nNotesStrip::kDisplayGadget, 100, 50);
    Send(area, 209, nNotesStrip::kDisplayGadget, 60, 50);
    EXPECT_EQ(notes.mCutDisplacement, -40);
    Send(area, 201, nNotesStrip::kDisplayGadget, 60, 50);
    EXPECT_EQ(notes.mCutDisplacement, 0);
    EXPECT_EQ(NoteAt(85, 15), kStripRed);
    EXPECT_EQ(NoteAt(120, 15), kStripClear);
    // A cut dragged back to where it began changes nothing and keeps no step: the last step is still the cut.
    Drag({{100, 50}, {60, 50}, {100, 50}});
    EXPECT_EQ(NoteAt(85, 15), kStripRed);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(NoteAt(125, 15), kStripRed);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(NoteAt(85, 15), kStripRed);
    // Alt scrolls the timeline by the pointer's movement; Alt with the secondary button zooms it around the frame
    // under the press (x 100 at 40 pixels a frame: 2.5).
    Drag({{100, 50}, {90, 50}, {70, 50}}, 1, 4);
    EXPECT_EQ(gStripScrolls, (std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {20, 0}}));
    Drag({{100, 50}, {110, 50}}, 2, 4);
    ASSERT_EQ(gStripZooms.size(), 1u);
    EXPECT_DOUBLE_EQ(gStripZooms[0].first, 2.5);
    EXPECT_EQ(gStripZooms[0].second, 10);
    EXPECT_EQ(NoteAt(85, 15), kStripRed) << "view drags leave the notes";
}

TEST_F(NotesStripPanel, TheOptionsMenuTicksTheSettingsAndKeepsAChoiceInTheClip) {
    cTimelineNotes& notes = Notes();
    {
        cAIMenu menu;
        nNotesStrip::BuildOptionsMenu(notes, menu);
        std::vector<int32_t> ticked;
        for (int32_t i = 0; i < menu.mCount; ++i)
            if ((menu.mItems[i].flags & kMenuItemMarked) != 0)
                ticked.push_back(menu.mItems[i].id);
        EXPECT_EQ(ticked, (std::vector<int32_t>{1, 900, 1000}));
    }
    struct cCase {
        int32_t id;
        int32_t mode;
        int32_t offset;
        double size;
        bool canvas;
        bool preview;
    };
    const cCase cases[] = {
        {4, 4, 1, 1.0, false, false},     {902, 4, 2, 1.0, false, false},  {901, 4, 0, 1.0, false, false},
        {1002, 4, 0, 0.33, false, false}, {1010, 4, 0, 0.33, true, false}, {1020, 4, 0, 0.33, true, true},
        {-1, 4, 0, 0.33, true, true},     {77, 4, 0, 0.33, true, true},
    };
    for (const cCase& c : cases) {
        mClip->mRedrawPending = 0;
        nNotesStrip::ApplyOptionsChoice(notes, c.id);
        EXPECT_EQ(notes.mPlayerDisplayMode, c.mode) << c.id;
        EXPECT_EQ(notes.mPlayerDisplayOffset, c.offset) << c.id;
        EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, c.size) << c.id;
        EXPECT_EQ(notes.mDisplayProject, c.canvas) << c.id;
        EXPECT_EQ(notes.mDisplayPreview, c.preview) << c.id;
        if (c.id > 0 && c.id != 77) {
            EXPECT_EQ(mClip->mRedrawPending != 0, c.canvas) << "the canvas is redrawn while it shows the notes";
        }
    }
    const cConfigFile& info = mClip->mInformation;
    EXPECT_EQ(info.GetInt(u"TimelineNotes", u"PlayerDisplayMode", 0), 4);
    EXPECT_EQ(info.GetInt(u"TimelineNotes", u"PlayerDisplayOffset", -1), 0);
    EXPECT_TRUE(info.GetBool(u"TimelineNotes", u"DisplayPreview", false));
}

// ---- Over the canvas ----------------------------------------------------------------------------------------------

// A view of the clip of a given size whose overlay keeps the images warped onto it.
class cStripOverlay : public cHudContext {
public:
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override {
        auto copy = std::make_unique<cRGBABlock>(image.Width(), image.Height());
        image.CopyTo(copy.get());
        images.push_back(std::move(copy));
        corners.push_back({p1, p2, p3, p4});
        opacities.push_back(opacity);
    }
    std::vector<std::unique_ptr<cRGBABlock>> images;
    std::vector<std::vector<cPoint2D>> corners;
    std::vector<double> opacities;
};

class cSizedView : public cClipView {
public:
    cSizedView(cMultiProject* clip, int32_t width, int32_t height) : mWidth(width), mHeight(height) {
        mClip = clip;
        mEventMask = kMaskProjectWindow;
    }
    void Notify(uint32_t event, intptr_t parameter) override {
        if (event == kEventOverlaySize && parameter != 0) {
            auto* size = reinterpret_cast<int32_t*>(parameter);
            size[0] = std::max(size[0], mWidth);
            size[1] = std::max(size[1], mHeight);
        }
    }
    cHudContext* GetOverlay() override { return &overlay; }
    cStripOverlay overlay;
    int32_t mWidth;
    int32_t mHeight;
};

TEST_F(NotesStripPanel, TheCanvasShowsTheStripAroundTheCurrentFrameWhileTheNotesAreShownThere) {
    cTimelineNotes& notes = Notes();
    notes.FillRect(80, 10, 119, 20, kStripRed); // frame 2
    cSizedView view(mClip, 800, 600);
    ASSERT_EQ(AttachView(&view, true), 1);
    mClip->mCurrentFrame = 2;
    notes.DrawOverlay(mClip);
    EXPECT_TRUE(view.overlay.images.empty()) << "not shown on the canvas";

    notes.SetDisplayProject(true);
    notes.DrawOverlay(mClip);
    ASSERT_EQ(view.overlay.images.size(), 1u);
    const cRGBABlock& strip = *view.overlay.images[0];
    EXPECT_EQ(strip.Width(), 800);
    EXPECT_EQ(strip.Height(), 200);
    EXPECT_EQ(view.overlay.opacities[0], 1.0);
    const std::vector<cPoint2D> top = {{0, 0}, {800, 0}, {800, 200}, {0, 200}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view.overlay.corners[0][i].x, top[i].x);
        EXPECT_EQ(view.overlay.corners[0][i].y, top[i].y);
    }
    // The frame's band starts at (800 - 40) / 10 = 76 and holds frame 2's notes.
    EXPECT_GT(strip.Row(15)[90].r, 200);
    EXPECT_LT(strip.Row(15)[90].b, 50);
    EXPECT_EQ(strip.Row(15)[60].a, 255) << "the background behind the notes";
    EXPECT_NE(strip.Row(15)[60], kStripRed);

    // At frame 30 the strip shows no notes; upright on the left at half size along the view's height.
    mClip->mCurrentFrame = 30;
    notes.mPlayerDisplayMode = 3;
    notes.mPlayerDisplaySize = 0.5;
    notes.DrawOverlay(mClip);
    ASSERT_EQ(view.overlay.images.size(), 2u);
    const cRGBABlock& upright = *view.overlay.images[1];
    EXPECT_EQ(upright.Width(), 1200);
    EXPECT_EQ(upright.Height(), 100);
    const std::vector<cPoint2D> left = {{0, 600}, {0, 0}, {100, 0}, {100, 600}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view.overlay.corners[1][i].x, left[i].x);
        EXPECT_EQ(view.overlay.corners[1][i].y, left[i].y);
    }
    int32_t red = 0;
    for (int32_t y = 0; y < upright.Height(); ++y)
        for (int32_t x = 0; x < upright.Width(); ++x)
            red += upright.Row(y)[x].r > 200 && upright.Row(y)[x].g < 50 ? 1 : 0;
    EXPECT_EQ(red, 0);

    // Another clip than the bound one shows nothing.
    cStoryboard* other = NewDocument(64, 48);
    cMultiProject* otherClip = other->GetDrawingAt(0)->mContent;
    notes.DrawOverlay(otherClip);
    EXPECT_EQ(view.overlay.images.size(), 2u);
    DetachView(&view, 0);
    notes.SetDisplayProject(false);
}

} // namespace
