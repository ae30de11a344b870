#include "mainwindow/navigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/panel_toggles.h"
#include "shell/input_queue.h"

namespace {

// Six significant digits are enough here and hide rounding noise: a sum that lands a hair beside
// 1.9 still reads "1.9", so the logs can be compared as exact text.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// A canvas view that records what the navigator asks of it.
class cRecordingView : public cNavigatorView {
public:
    void SetViewZoom(double zoom, bool interactive) override {
        calls.push_back("zoom " + Num(zoom) + (interactive ? " interactive" : ""));
    }
    void SetViewZoomAt(double zoom, double x, double y) override {
        calls.push_back("zoom " + Num(zoom) + " at " + Num(x) + "," + Num(y));
    }
    void SetViewZoomMode(int32_t mode) override { calls.push_back("mode " + std::to_string(mode)); }
    bool IsFitMode() override { return fit; }
    void CenterViewAt(double x, double y) override { calls.push_back("centre " + Num(x) + "," + Num(y)); }
    // The rotation is kept, not just logged, because the navigator reads it back to work out the
    // next step.
    double GetRotation() override { return rotation; }
    void SetRotation(double degrees) override {
        rotation = degrees;
        calls.push_back("rotate " + Num(degrees));
    }
    // Logs the flag as it stands during the flip. The navigator may change it for the flip alone,
    // so its value afterwards would not show what the flip saw.
    void FlipViewX() override { calls.push_back(std::string("flip x keep ") + (keep ? "1" : "0")); }
    void FlipViewY() override { calls.push_back(std::string("flip y keep ") + (keep ? "1" : "0")); }
    bool IsFlippedX() override { return false; }
    bool IsFlippedY() override { return false; }
    bool GetKeepPositionOnFlip() override { return keep; }
    // Not logged, so setting and restoring the flag around a flip leaves a single entry, the flip
    // itself.
    void SetKeepPositionOnFlip(bool value) override { keep = value; }
    void SetAspectCorrection(bool on) override { calls.push_back(std::string("aspect ") + (on ? "1" : "0")); }
    bool IsVideoOn() override { return video; }
    void SetVideoOn(bool on) override {
        video = on;
        calls.push_back(std::string("video ") + (on ? "1" : "0"));
    }
    bool IsDocked() override { return docked; }
    void SetDocked(bool value) override {
        docked = value;
        calls.push_back(std::string("docked ") + (value ? "1" : "0"));
    }
    void SetViewScroll(int32_t dx, int32_t dy) override {
        calls.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void SetOffset(double x, double y) override { calls.push_back("offset " + Num(x) + "," + Num(y)); }
    void GetOffset(double* x, double* y) override {
        *x = 7;
        *y = 8;
    }
    void ZoomToRect(double x, double y, double width, double height) override {
        calls.push_back("rect " + Num(x) + "," + Num(y) + "," + Num(width) + "," + Num(height));
    }

    // The requests in order of arrival. Follow empties the list, and tests that go on to another
    // step clear it themselves.
    std::vector<std::string> calls;
    bool fit = false;
    double rotation = 0;
    bool keep = false;
    bool video = false;
    bool docked = true;
};

// The headless main window and a real document of 32 x 16 made current.
class NavigatorTest : public cRequesterScreenTest {
protected:
    // The base class goes first because it supplies mRecord. Current storyboard, active document
    // and navigator are then cleared, so nothing carries over from an earlier test, and the action
    // table is built for RunActionList. The clip is activated last, on that empty state.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        mRecord->width = 1200;
        mRecord->height = 700;
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        nNavigator::ResetNavigator();
        RebuildActionTable();
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    // The navigator is reset first because it may still hold a pointer to mView, which dies with
    // the fixture. The neighbours are uninstalled only after the documents are closed, and before
    // the member they point to is destroyed.
    void TearDown() override {
        nNavigator::ResetNavigator();
        nNavigator::SetHooks({});
        FreeActionTable();
        // Closes the clip made in SetUp along with whatever a test opened; the fixture does not
        // delete mDocument itself.
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // Follows the recording view at the zoom, its corners the whole clip.
    void Follow(double zoom) {
        const cNavigatorPoint corners[4] = {{0, 0}, {32, 0}, {32, 16}, {0, 16}};
        SetNavigatorViewState(corners, zoom, 0, false, false, &mView);
        // Cleared after the report, so the log holds only what the test triggers next.
        mView.calls.clear();
    }

    // buttons is 1 for the left button and 2 for the right. y keeps the event's default, and a
    // test that depends on the height sets it afterwards.
    static cAIPointerEvent Pointer(int32_t gadget, double x, int32_t buttons) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.buttons = buttons;
        return event;
    }

    // Initialised when the fixture is constructed, before SetUp opens the clip, so that clip
    // counts as opened since.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    cRecordingView mView;
};

TEST(ZoomPresets, ThirtyFourAscendingFactorsEndedByZero) {
    EXPECT_DOUBLE_EQ(kZoomPresets[0], 0.01);
    EXPECT_DOUBLE_EQ(kZoomPresets[13], 0.75);
    EXPECT_DOUBLE_EQ(kZoomPresets[14], 1.0);
    EXPECT_DOUBLE_EQ(kZoomPresets[kZoomPresetCount - 1], 100.0);
    // The terminator sits one place past the last preset, so the table holds kZoomPresetCount + 1
    // values.
    EXPECT_EQ(kZoomPresets[kZoomPresetCount], 0.0);
    for (int32_t i = 1; i < kZoomPresetCount; ++i)
        EXPECT_LT(kZoomPresets[i - 1], kZoomPresets[i]) << i;
}

// A zoom between two presets goes to its neighbour: 0.9 steps in to 1 and out to 0.75. Past the
// ends nothing is pulled back into the table: 150 stepping in stays 150, and 0.005 stepping out
// stays 0.005.
TEST_F(NavigatorTest, ZoomStepsGoToTheNextPresetAndTellTheView) {
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {
        {1.0, true, 1.5}, {1.0, false, 0.75},    {100, true, 100},  {0.01, false, 0.01},
        {0.9, true, 1.0}, {0.9, false, 0.75},    {20, true, 30},    {0.011, false, 0.01},
        {150, true, 150}, {0.005, false, 0.005}, {0.5, true, 0.75}, {3, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
        Follow(c.from);
        c.in ? ZoomStepIn() : ZoomStepOut();
        EXPECT_DOUBLE_EQ(GetNavigatorZoom(), c.to);
        // Exactly one call is expected even where the zoom does not change, as from 100 to 100:
        // the view is told regardless.
        EXPECT_EQ(mView.calls, std::vector<std::string>{"zoom " + Num(c.to)});
    }
    // Without a followed view the steps change only the stored zoom.
    Follow(1.0);
    // Clearing sets the stored zoom to 0, which lies below the first preset, so two steps in go to
    // 0.01 and then 0.02.
    ClearNavigatorView();
    EXPECT_EQ(GetNavigatorZoom(), 0.0);
    ZoomStepIn();
    ZoomStepIn();
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 0.02);
    EXPECT_TRUE(mView.calls.empty());
}

// Runs each action by name from the same starting state. The rotation cases show the snapping: 10
// + 15 = 25 becomes 15, and 10 - 15 = -5 becomes 0, so the remainder is dropped toward zero and
// not rounded to the nearest step.
TEST_F(NavigatorTest, ViewActionsActOnTheFollowedView) {
    const struct {
        const char* action;
        std::vector<std::string> calls;
    } cases[] = {
        {"ZoomIn", {"zoom 1.5"}},
        {"ZoomOut", {"zoom 0.75"}},
        {"ToolZoomIn", {"zoom 1.5"}},
        {"ZoomOneOne", {"mode 6"}},
        {"Zoom100", {"mode 1"}},
        {"ZoomFit", {"mode 0"}},
        {"ZoomFitPanel", {"mode 2"}},
        {"ZoomRotateReset", {"mode 4"}},
        {"ZoomCenter", {"centre 16,8"}},
        {"ZoomRotateAdd15", {"rotate 15"}},
        {"ZoomRotateSub15", {"rotate 0"}},
        {"ZoomFlipX", {"flip x keep 0"}},
        {"ZoomFlipYKeepingPosition", {"flip y keep 1"}},
        {"ZoomFlipXNotKeepingPosition", {"flip x keep 0"}},
        {"ToggleAspect", {"aspect 1"}},
        {"ToggleVideo", {"video 1"}},
        {"ToggleCanvasDocking", {"docked 0"}},
        {"ScrollLeft", {"scroll -32,0"}},
        {"ScrollDownRight", {"scroll 32,32"}},
        {"ScrollUpRight", {"scroll 32,-32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Follow(1.0);
        // Follow has just reported a rotation of 0, so the two sources differ. Working from the
        // reported value, the step back would give -15; the expected 0 comes from asking the view.
        mView.rotation = 10;
        mView.keep = false;
        // The toggles write these flags in the view, so they are put back before each case;
        // otherwise a case would depend on the ones before it.
        mView.video = false;
        mView.docked = true;
        RunActionList(c.action);
        EXPECT_EQ(mView.calls, c.calls);
        EXPECT_FALSE(mView.keep) << "a flip restores the keep-position flag";
    }
    // The keep-position flag of the view.
    Follow(1.0);
    RunActionList("ZoomFlipActivateKeepingPosition");
    EXPECT_TRUE(GetKeepPositionOnFlip());
    RunActionList("ZoomFlipToggleKeepingPosition");
    EXPECT_FALSE(GetKeepPositionOnFlip());
    // With no view followed nothing happens.
    ClearNavigatorView();
    for (const auto& c : cases)
        RunActionList(c.action);
    // No clearing is needed first: Follow emptied the log, and the two flag actions since then
    // only reach the setter that logs nothing.
    EXPECT_TRUE(mView.calls.empty());
}

TEST_F(NavigatorTest, PenOrientationTurnsBackByTheViewRotation) {
    const struct {
        double rotation;
        double azimuth;
        bool azimuthValid;
        double twist;
        double azimuthAfter;
        double twistAfter;
    } cases[] = {
        {90, 0.5, true, 0.1, 0.25, 0.85},
        {-90, 0.9, true, 0.0, 0.15, 0.25},
        {0, 0.3, true, 0.7, 0.3, 0.7},
        {360, 0.3, false, 0.7, 0.3, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.azimuth);
        const cNavigatorPoint corners[4] = {};
        SetNavigatorViewState(corners, 1.0, c.rotation, false, false, &mView);
        cPenEvent pen;
        // The first member says whether the channel is present, the second is its value. The cast
        // is needed because braces do not allow narrowing from int.
        pen.azimuth = {uint8_t(c.azimuthValid ? 1 : 0), c.azimuth};
        pen.twist = {1, c.twist};
        ApplyViewRotationToPenEvent(pen);
        EXPECT_NEAR(pen.azimuth.value, c.azimuthAfter, 1e-12);
        EXPECT_NEAR(pen.twist.value, c.twistAfter, 1e-12);
        EXPECT_GE(pen.twist.value, 0.0);
        // The range is half open: a full turn must come out as 0, not 1.
        EXPECT_LT(pen.twist.value, 1.0);
    }
}

// The second step starts from 1.5 although the view reported nothing, so stepping at a point
// updates the stored zoom too. Direction 0 adds no entry to the log.
TEST_F(NavigatorTest, StepsAtAPointKeepThePointAndOtherDirectionsDoNothing) {
    Follow(1.0);
    ZoomStepAtPoint(5, 6, 1);
    ZoomStepAtPoint(5, 6, -1);
    ZoomStepAtPoint(5, 6, 0);
    EXPECT_EQ(mView.calls, (std::vector<std::string>{"zoom 1.5 at 5,6", "zoom 1 at 5,6"}));
    EXPECT_DOUBLE_EQ(ScreenToClipLength(10), 10);
    Follow(2.0);
    EXPECT_DOUBLE_EQ(ScreenToClipLength(10), 5);
    ClearNavigatorView();
    EXPECT_DOUBLE_EQ(ScreenToClipLength(10), 10) << "zoom 0 leaves the length";
}

TEST_F(NavigatorTest, WindowGadgetsFollowTheLayout) {
    CreateNavigator();
    cAIRequester* window = GetNavigatorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->mOpen) << "created closed";
    // The inner size in layout units. The thumbnail takes 120 - 38 = 82 of the height; below it
    // come two rows 17 high, at 84 and 103, with gaps of 2. Gadgets 31 and 60 absorb the width the
    // fixed ones leave.
    const int32_t W = 191, H = 120;
    const struct {
        int32_t id;
        int32_t x, y, width, height;
    } cases[] = {
        {10, 0, 0, W, H - 38},        {20, 0, H - 36, 17, 17},       {33, 20, H - 36, 17, 17},
        {32, 37, H - 36, 17, 17},     {31, 54, H - 36, W - 110, 17}, {30, W - 56, H - 36, 21, 17},
        {40, W - 35, H - 36, 17, 17}, {50, W - 18, H - 36, 17, 17},  {70, 0, H - 17, 17, 17},
        {71, 17, H - 17, 17, 17},     {72, 34, H - 17, 17, 17},      {80, 54, H - 17, 17, 17},
        {60, 74, H - 17, W - 75, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cIntRect rect;
        ASSERT_EQ(window->GetGadgetRect(c.id, &rect), 0);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
    }
    // The clip has no field order: the field buttons are off and disabled.
    for (int32_t id : {70, 71, 72}) {
        EXPECT_FALSE(window->IsGadgetEnabled(id)) << id;
        EXPECT_FALSE(window->IsGadgetSelected(id)) << id;
    }
    // A window lower than 60 units still gets a thumbnail 22 high.
    cAILayoutRect small(window->mInnerLeft + window->mX, window->mInnerTop + window->mY, UiScale(191), UiScale(50), 0);
    // Event 105 carries the new rectangle in screen pixels, hence the scaling and the added window
    // origin. A height of 50 would leave 50 - 38 = 12 for the thumbnail; the layout counts at
    // least 60, which gives 22.
    window->SendEvent(105, &small);
    cIntRect thumbnail;
    ASSERT_EQ(window->GetGadgetRect(10, &thumbnail), 0);
    EXPECT_EQ(thumbnail.height, 22);
}

// Typed text is a percentage, divided by 100 and then held within 0.01 to 100: "20000" is 200 and
// becomes 100. Text without a number ends at the minimum, just as "0" does.
TEST_F(NavigatorTest, TypedZoomAndThumbnailDragsSetTheZoom) {
    CreateNavigator();
    cAIRequester* window = GetNavigatorWindow();
    ASSERT_NE(window, nullptr);
    Follow(1.0);
    const struct {
        const char16_t* text;
        double zoom;
    } typed[] = {{u"250", 2.5}, {u"0", 0.01}, {u"20000", 100}, {u"abc", 0.01}, {u"100", 1.0}};
    for (const auto& c : typed) {
        SCOPED_TRACE(Narrow(cWString(c.text)));
        cAIRequester::SetStringGadgetText(window, 31, cWString(c.text));
        cAIPointerEvent release = Pointer(31, 0, 1);
        // Setting the text alone is not the trigger; the release event on gadget 31 makes the
        // navigator read it.
        window->SendEvent(201, &release);
        EXPECT_DOUBLE_EQ(GetNavigatorZoom(), c.zoom);
    }
    // The view's report shows in the text field.
    Follow(1.5);
    ShowNavigator();
    const cNavigatorPoint corners[4] = {{0, 0}, {32, 0}, {32, 16}, {0, 16}};
    SetNavigatorViewState(corners, 1.5, 0, false, true, &mView);
    // The field shows the zoom as a percentage with two decimals, 1.5 as 150.00.
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(window, 31)), "150.00");
    EXPECT_TRUE(window->IsGadgetSelected(50)) << "the view reports its fit mode";
    SetNavigatorViewState(corners, 1.5, 0, false, false, &mView);
    EXPECT_FALSE(window->IsGadgetSelected(50));

    // The right button dragged 10 to the left on the thumbnail adds 0.4, interactively; the release applies it.
    mView.calls.clear();
    // The press fixes the start at x = 50. Moving to 40 adds 10 x 0.04 = 0.4 to the 1.5 in force,
    // giving 1.9. The release repeats that zoom without the interactive flag, which lets the view
    // do its full redraw.
    cAIPointerEvent press = Pointer(10, 50, 2);
    window->SendEvent(200, &press);
    cAIPointerEvent move = Pointer(10, 40, 2);
    window->SendEvent(209, &move);
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 1.9);
    cAIPointerEvent release = Pointer(10, 40, 2);
    window->SendEvent(201, &release);
    EXPECT_EQ(mView.calls, (std::vector<std::string>{"zoom 1.9 interactive", "zoom 1.9"}));

    // The wheel gadget adds a thousandth per step; the buttons step through the presets.
    mView.calls.clear();
    cAIPointerEvent delta = Pointer(30, 0, 0);
    // 100 steps of a thousandth add 0.1 to the 1.9 left by the drag. The press on gadget 32 then
    // goes from 2 to the next preset, 3.
    delta.value = 100;
    window->SendEvent(212, &delta);
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 2.0);
    cAIPointerEvent plus = Pointer(32, 0, 1);
    window->SendEvent(200, &plus);
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 3.0);
    EXPECT_EQ(mView.calls, (std::vector<std::string>{"zoom 2 interactive", "zoom 3"}));
}

TEST_F(NavigatorTest, TheThumbnailShowsTheVisibleAreaAndMovesIt) {
    CreateNavigator();
    ShowNavigator();
    cAIRequester* window = GetNavigatorWindow();
    ASSERT_NE(window, nullptr);
    // The right half of the 32 x 16 clip is visible.
    const cNavigatorPoint corners[4] = {{16, 0}, {31, 0}, {31, 15}, {16, 15}};
    SetNavigatorViewState(corners, 2.0, 0, false, false, &mView);
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, 10, false);
    ASSERT_NE(image, nullptr);
    double place[4];
    GetNavigatorThumbnailPlace(place);
    // The image is wider than twice its height: the thumbnail takes 90 % of its height, centred.
    const double e = image->mHeight * 0.9;
    EXPECT_EQ(place[3], std::floor(e));
    EXPECT_EQ(place[2], std::ceil(e * 2));
    EXPECT_EQ(place[0], (image->mWidth - int32_t(place[2])) / 2);
    EXPECT_EQ(place[1], (image->mHeight - int32_t(place[3])) / 2);
    // The outline is red at the left edge of the area and the left half carries none.
    const int32_t row = int32_t(place[1] + place[3] / 2);
    const int32_t outlineX = int32_t(place[2] * 16 / 32 + place[0]);
    EXPECT_EQ(image->At(outlineX, row), (cRGBAPixel{72, 72, 255, 255}));
    EXPECT_NE(image->At(int32_t(place[0]) + 2, row), (cRGBAPixel{72, 72, 255, 255}));

    // A left press on the thumbnail centres the view at the clip point under it.
    const cNavigatorPoint clip = ThumbnailToClip(place[0] + place[2] / 4, place[1] + place[3] / 2);
    EXPECT_NEAR(clip.x, 8, 1e-9);
    EXPECT_NEAR(clip.y, 8, 1e-9);
    mView.calls.clear();
    cAIPointerEvent press = Pointer(10, place[0] + place[2] / 4, 1);
    press.y = place[1] + place[3] / 2;
    window->SendEvent(200, &press);
    EXPECT_EQ(mView.calls, std::vector<std::string>{"centre 8,8"});
}

// The canvas is as large as the clip, so at zoom 2 it shows 16 x 8 clip pixels around (16, 8): x
// from 8 to 24 and y from 4 to 12.
TEST_F(NavigatorTest, TheStandInViewReportsTheCurrentClipAtItsZoom) {
    nNavigator::FollowStandInView();
    EXPECT_EQ(GetNavigatorView(), nNavigator::GetStandInView());
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 1.0);
    int32_t x = 0, y = 0;
    GetViewQuadCentre(&x, &y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 8);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[0].x, 0);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].x, 32);

    RunActionList("ZoomIn,ZoomIn");
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 2.0);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[0].x, 8);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].y, 12);
    RunActionList("ScrollRight");
    GetViewQuadCentre(&x, &y);
    // The scroll is 32 screen pixels, which at zoom 2 is 16 clip pixels: the centre moves from 16
    // to 32, the clip's right edge.
    EXPECT_EQ(x, 32);
    RunActionList("ZoomRotateAdd15");
    EXPECT_DOUBLE_EQ(GetNavigatorRotation(), 15);
    // Together the two actions also undo the scroll, as the centre checked below is 16 again.
    RunActionList("ZoomOneOne,ZoomRotateReset");
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 1.0);
    EXPECT_DOUBLE_EQ(GetNavigatorRotation(), 0);
    GetViewQuadCentre(&x, &y);
    EXPECT_EQ(x, 16);
}

// The mean of the reported corners: the clip point under the middle of the canvas.
cNavigatorPoint ReportedMiddle() {
    const cNavigatorPoint* c = GetNavigatorCorners();
    return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4};
}

TEST_F(NavigatorTest, TheViewActionsDriveTheProjectViewOfTheCurrentClip) {
    nNavigator::FollowStandInView();
    struct cCase {
        const char* actions;
        double zoom;
        // Negative when the canvas shows more than the clip: at 0.75 it is 16 - 21.33 = -5.33.
        double cornerX; // the clip point at the canvas's top left corner
        double cornerY;
    };
    // The canvas is the 32 x 16 clip at 100 %; zooms keep the clip point at its middle (16, 8).
    const cCase zooms[] = {
        {"ZoomIn", 1.5, 16 - 16 / 1.5, 8 - 8 / 1.5},
        {"ZoomOut", 1, 0, 0},
        {"ZoomOut", 0.75, 16 - 16 / 0.75, 8 - 8 / 0.75},
        {"Zoom100", 1, 0, 0},
        // Fit leaves a margin of a quarter of the 16 pixel height: 12 / 16.
        {"ZoomFit", 0.75, 16 - 16 / 0.75, 8 - 8 / 0.75},
        {"ZoomOneOne", 1, 0, 0},
    };
    // The cases build on each other, each starting at the zoom the previous one left, so their
    // order matters.
    for (const cCase& c : zooms) {
        RunActionList(c.actions);
        EXPECT_DOUBLE_EQ(GetNavigatorZoom(), c.zoom) << c.actions;
        EXPECT_NEAR(GetNavigatorCorners()[0].x, c.cornerX, 1e-9) << c.actions;
        EXPECT_NEAR(GetNavigatorCorners()[0].y, c.cornerY, 1e-9) << c.actions;
        EXPECT_EQ(GetNavigatorView(), nNavigator::GetStandInView());
    }

    // Two 15 degree steps turn the canvas's top edge by 30 degrees on the clip, about the canvas middle.
    RunActionList("ZoomIn,ZoomRotateAdd15,ZoomRotateAdd15");
    EXPECT_DOUBLE_EQ(GetNavigatorRotation(), 30);
    const cNavigatorPoint* c = GetNavigatorCorners();
    EXPECT_NEAR(std::atan2(c[1].y - c[0].y, c[1].x - c[0].x) * 180 / M_PI, 30, 1e-9);
    // Turning must not change the scale: the 32 pixel edge still spans 32 / 1.5 = 21.33 clip
    // pixels.
    EXPECT_NEAR(std::hypot(c[1].y - c[0].y, c[1].x - c[0].x), 32 / 1.5, 1e-9);
    // Moves the middle away from the clip's centre, where keeping and mirroring would give the
    // same point. As the canvas is turned by 30 degrees, the scroll shifts y as well, by 21.33 x
    // sin 30 = 10.67, which the vertical flip below relies on.
    RunActionList("ScrollRight");
    const cNavigatorPoint middle = ReportedMiddle();

    // A flip keeps the clip point under the canvas middle; one without keeping mirrors it about the clip's centre.
    RunActionList("ZoomFlipX");
    EXPECT_TRUE(IsViewFlippedX());
    EXPECT_NEAR(ReportedMiddle().x, middle.x, 1e-9);
    EXPECT_NEAR(ReportedMiddle().y, middle.y, 1e-9);
    RunActionList("ZoomFlipYNotKeepingPosition");
    EXPECT_TRUE(IsViewFlippedY());
    EXPECT_NEAR(ReportedMiddle().x, middle.x, 1e-9);
    // 16 is the clip's height, so y is mirrored about 8 while x stays, although the canvas is
    // still turned.
    EXPECT_NEAR(ReportedMiddle().y, 16 - middle.y, 1e-9);

    // The reset clears the rotation and both flips but leaves the zoom alone.
    RunActionList("ZoomRotateReset");
    EXPECT_DOUBLE_EQ(GetNavigatorRotation(), 0);
    EXPECT_FALSE(IsViewFlippedX());
    EXPECT_FALSE(IsViewFlippedY());
    EXPECT_DOUBLE_EQ(GetNavigatorZoom(), 1.5);
}

TEST_F(NavigatorTest, ShowCloseAndPlacementThroughTheLayoutEvents) {
    nPanelToggles::ResetPanelToggles();
    RunActionList("OpenNavigatorPanel");
    cAIRequester* window = GetNavigatorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->mOpen);
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelNavigator));
    RunActionList("CloseNavigatorPanel");
    // Closing only hides the window; the object stays, so the same pointer serves after the panel
    // is opened again.
    EXPECT_FALSE(window->mOpen);
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelNavigator));
    RunActionList("OpenNavigatorPanel");

    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-2");
    window->MoveToScreen(UiScale(300), UiScale(200), false);
    BroadcastEvent(kLayoutSaveEvent, &event);
    // Moved elsewhere after saving, so the position checked below can only come from loading the
    // layout.
    window->MoveToScreen(UiScale(50), UiScale(60), false);
    BroadcastEvent(kLayoutLoadEvent, &event);
    int32_t x = 0, y = 0;
    window->GetScreenPosition(&x, &y);
    EXPECT_EQ(x, UiScale(300));
    EXPECT_EQ(y, UiScale(200));
    // The place is stored in unscaled units, 300 and not UiScale(300), so a saved layout does not
    // depend on the interface scale.
    EXPECT_EQ(file.GetInt(event.section, cWString(u"Navigator-WinX"), -1), 300);
}

} // namespace
