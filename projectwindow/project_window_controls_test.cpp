/*
 * Drives a headless project window through its controls and checks layout, title, zoom field,
 * menus and help texts against expected values. The fixture opens windows on the current clip of a
 * document. The tests feed toolkit events into ProjectWindowEvent, as a press, release or scroll
 * would, then read back the view, the gadgets and the clip. Actions that controls run arrive
 * through hooks in one global list, so a test sees them by name. Hooks, rotation disk flags and
 * that list are shared by the whole process, so set-up and tear-down between them bring them back
 * to a known state.
 */
#include "projectwindow/project_window_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/fake_video_device.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "projectwindow/internal/project_window_test_support.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/view_gesture.h"
#include "projectwindow/window_paint.h"
#include "shell/input_queue.h"

namespace {

namespace fs = std::filesystem;

using W = cProjectWindow;

// The names in the order in which they were run. The vector outlives a test, so SetUp empties it;
// the tests compare it whole, so an extra, missing or swapped action fails them.
std::vector<std::string> gActions;

// The name is copied into a std::string, so an entry does not depend on how long the caller's text
// lives. It must not be null, since a string is built from it.
void RecordAction(const char* name) {
    gActions.emplace_back(name);
}

// The answer that DisplayOptionOn gives for item 92. SetUp puts it back to false, so a test that
// wants the tick sets it after the fixture is up and before it builds the menu.
bool gCameraShown = false;

// Item 92 follows gCameraShown and other ids are off, so item 93 shows no tick even while the
// camera is shown.
bool DisplayOptionOn(int32_t item) {
    return item == 92 && gCameraShown;
}

// The headless main window, a real configuration set and a document of 320 x 200 made current, with the actions the
// controls run recorded.
class ProjectWindowControlsTest : public cProjectWindowTest {
protected:
    // The windowing comes up first, and ASSERT_NO_FATAL_FAILURE leaves SetUp if that failed, so
    // nothing below runs on a half-started toolkit. The document is made last, when hooks, flags
    // and the action list have their starting values.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindows(1200, 700));
        ResetProjectWindowControlHooks();
        cProjectWindowControlHooks hooks;
        hooks.runAction = RecordAction;
        hooks.isDisplayOptionOn = DisplayOptionOn;
        SetProjectWindowControlHooks(hooks);
        gActions.clear();
        gCameraShown = false;
        SetRotationDiskFlags(kRotationDiskShown);
        MakeDocument();
    }
    // The windows close while the hooks are still installed and the toolkit is still up;
    // EndWindows comes last. A test may therefore leave its window open, or leave the disk flags
    // at 0 as the display options test does.
    void TearDown() override {
        CloseWindows();
        ResetProjectWindowControlHooks();
        SetRotationDiskFlags(kRotationDiskShown);
        EndWindows();
    }

    // Takes the newest window as the last one in the list. EXPECT reports a failed opening but
    // does not leave the function, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    W* Open() {
        EXPECT_EQ(OpenProjectWindowForCurrentClip(), 1);
        return GetProjectWindowAt(CountProjectWindows() - 1);
    }

    // A window whose requester's inner area is width x height units (the scale is 1).
    W* OpenSized(int32_t width, int32_t height) {
        W* window = Open();
        cAIRequester* r = window->mRequester;
        // The bounds describe the inner area, so its present corner (frame position plus inner
        // offset) is passed back unchanged and the window changes size from its top left. The two
        // checks below make sure that the size was taken as asked, since the expected layout
        // numbers depend on it to the pixel.
        window->SetRequesterBounds(r->mX + r->mInnerLeft, r->mY + r->mInnerTop, width, height);
        EXPECT_EQ(window->mRequester->mInnerWidth, width);
        EXPECT_EQ(window->mRequester->mInnerHeight, height);
        // Fits the picture again for the new canvas, so a test starts from the zoom that belongs
        // to this size and not from the one of the opening size.
        window->mView.AutoFit();
        return window;
    }

    static cIntRect Geometry(const W* window, int32_t id) {
        cIntRect rect;
        window->mRequester->GetGadgetGeometry(id, &rect.x, &rect.y, &rect.width, &rect.height, false);
        return rect;
    }

    // The position stays at its default, so this helper does not suit events where the pointer's
    // place matters. Codes are the toolkit's: 200 is a press, 201 a release, 219 a help query;
    // buttons is 1 for the left and 2 for the right button.
    static int64_t Send(W* window, uint32_t code, int32_t gadget, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = buttons;
        return ProjectWindowEvent(window->mRequester, code, &event);
    }
};

// Gadgets 2 to 18 that a layout shows.
std::vector<int32_t> ShownControls(const W* window) {
    // Collected in rising id order, so the expected lists have to be sorted the same way. Gadget
    // 1, the canvas, is left out because the layout test checks it on its own.
    std::vector<int32_t> ids;
    for (int32_t id = 2; id <= W::kLastGadget; ++id)
        if (window->mRequester->HasGadget(id))
            ids.push_back(id);
    return ids;
}

TEST_F(ProjectWindowControlsTest, TheLayoutFollowsTheWindowsSize) {
    // Three stages of the layout: the row with the scroll bars, then strip 18 as well, then 6, 7
    // and 11 in the right column. The field buttons 14 to 16 are in none of them, as the fixture's
    // clip has no fields.
    const std::vector<int32_t> row = {2, 3, 4, 5, 8, 9, 12, 13, 17};
    const std::vector<int32_t> rowAndStrip = {2, 3, 4, 5, 8, 9, 12, 13, 17, 18};
    const std::vector<int32_t> all = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 17, 18};
    struct cCase {
        int32_t width;
        int32_t height;
        std::vector<int32_t> shown;
        int32_t canvasWidth;
        int32_t canvasHeight;
    };
    // The sizes sit on both sides of a limit: 349 and 350 wide, then 59 and 60, 119 and 120, 179
    // and 180 high. The canvas loses 17 in width to the vertical scroll bar, 19 in height to the
    // row and 36 to the strip: 350 x 60 gives 333 x 41, and 350 x 120 gives 333 x (120 - 36 - 19)
    // = 333 x 65.
    const cCase cases[] = {
        {349, 200, {}, 349, 200},          // too narrow: the canvas fills the window
        {350, 59, {}, 350, 59},            // too low
        {350, 60, row, 333, 41},           // the row and the scroll bars, no strip, no column
        {350, 119, row, 333, 100},         // still no strip
        {350, 120, rowAndStrip, 333, 65},  // the strip below the row
        {350, 179, rowAndStrip, 333, 124}, // no right column yet
        {350, 180, all, 333, 125},         // the right column
        {640, 400, all, 623, 345},
    };
    // A fresh window for each case, so a layout cannot pass by keeping gadgets from the size
    // before it.
    for (const cCase& c : cases) {
        W* window = OpenSized(c.width, c.height);
        EXPECT_EQ(ShownControls(window), c.shown) << c.width << " x " << c.height;
        EXPECT_TRUE(window->mRequester->HasGadget(W::kCanvasGadget));
        const cIntRect canvas = Geometry(window, W::kCanvasGadget);
        EXPECT_EQ(canvas.x, 0);
        EXPECT_EQ(canvas.y, 0);
        EXPECT_EQ(canvas.width, c.canvasWidth) << c.width << " x " << c.height;
        EXPECT_EQ(canvas.height, c.canvasHeight) << c.width << " x " << c.height;
        // The window's canvas rectangle, the view's canvas and its centre follow the gadget.
        EXPECT_EQ(window->mCanvas[2], c.canvasWidth);
        EXPECT_EQ(window->mCanvas[3], c.canvasHeight);
        EXPECT_EQ(window->mView.GetCanvasWidth(), c.canvasWidth);
        EXPECT_EQ(window->mView.GetCanvasHeight(), c.canvasHeight);
        window->Close(0);
    }
}

TEST_F(ProjectWindowControlsTest, TheRowIsPlacedFromTheRightAndTheColumnFromTheCanvasBottom) {
    // Large enough for the right column, and the clip here brings neither field buttons nor an
    // aspect button. These positions are the base from which the field test below shifts.
    W* window = OpenSized(400, 200);
    struct cPlace {
        int32_t id;
        cIntRect rect;
    };
    // R = 400, the row 145 down (200 - 36 - 19); the column at 383 upwards from 145.
    const cPlace places[] = {
        {17, {false, 315, 145, 85, 17}}, {4, {false, 295, 145, 17, 17}}, {5, {false, 278, 145, 17, 17}},
        {3, {false, 258, 145, 17, 17}},  {2, {false, 187, 145, 68, 17}}, {9, {false, 167, 145, 17, 17}},
        {8, {false, 150, 145, 17, 17}},  {12, {false, 0, 145, 146, 17}}, {18, {false, 0, 164, 400, 36}},
        {11, {false, 383, 128, 17, 17}}, {6, {false, 383, 111, 17, 17}}, {7, {false, 383, 94, 17, 17}},
        {13, {false, 383, 0, 17, 94}},   {1, {false, 0, 0, 383, 145}},
    };
    // The row counts back from the right edge: 17 starts at 400 - 85 = 315, a gap of 3 puts 4 at
    // 315 - 3 - 17 = 295, and 5 touches it at 278. Scroll bar 12 takes what is left of the row. In
    // the column 11, 6 and 7 stack up from 145 to 94, and the vertical bar 13 fills 0 to 94. The
    // leading false in the table belongs to a member of the rectangle that is not compared.
    for (const cPlace& place : places) {
        const cIntRect rect = Geometry(window, place.id);
        EXPECT_EQ(rect.x, place.rect.x) << place.id;
        EXPECT_EQ(rect.y, place.rect.y) << place.id;
        EXPECT_EQ(rect.width, place.rect.width) << place.id;
        EXPECT_EQ(rect.height, place.rect.height) << place.id;
    }
    // Kinds, help texts with their actions, labels and the suffix of the zoom field.
    cAIButton* plus = cAIRequester::FindGadget(window->mRequester, W::kZoomInGadget);
    // The lines below read through this pointer, so a null ends the test here instead of crashing
    // it.
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->mKind, cAIButton::kKindDrag);
    EXPECT_EQ(Narrow(plus->mLabel), "+");
    EXPECT_EQ(Narrow(plus->mHelpAction), "ZoomIn");
    EXPECT_NE(plus->mFlags & cAIButton::kHighlight, 0u);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kZoomJogGadget), cAIButton::kKindMiniSlider);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kZoomFieldGadget), cAIButton::kKindTextField);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kDisplayOptionsGadget), cAIButton::kKindValue);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kAutoFitGadget), cAIButton::kKindState);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kOneToOneGadget), cAIButton::kKindAction);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kHorizontalScrollGadget), cAIButton::kKindScroller);
    EXPECT_EQ(window->mRequester->GetGadgetKind(W::kTransportGadget), cAIButton::kKindArea);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window->mRequester, W::kAutoFitGadget)->mHelpAction), "ZoomFit");
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window->mRequester, W::kZoomFieldGadget)->mText->mSuffix),
              Narrow(GetLocalizedText(1050)));
    // A new window fits its clip: the auto-fit button is selected; the canvas is the active zoom window's.
    EXPECT_TRUE(window->mRequester->IsGadgetSelected(W::kAutoFitGadget));
    EXPECT_EQ(cAIRequester::FindGadget(window->mRequester, W::kCanvasGadget)->mUserValue, 1);
}

TEST_F(ProjectWindowControlsTest, FieldButtonsAndTheAspectButtonComeWithTheClip) {
    // Field order and pixel aspect are set before the window opens, so that its first layout
    // already counts the extra buttons.
    cMultiProject* clip = GetCurrentProject();
    clip->mFieldOrder = 1;
    clip->SetPixelAspect(0.9);
    W* window = OpenSized(400, 200);
    // The field buttons take the row's right end; the zoom buttons follow them.
    const int32_t expected[][2] = {{14, 295}, {15, 278}, {16, 261}, {4, 241}, {5, 224}, {8, 96}};
    // Three field buttons of 17 and a gap of 3 push the zoom buttons left by 3 * 17 + 3 = 54:
    // gadget 4 goes from 295 to 241, 5 from 278 to 224 and 8 from 150 to 96.
    for (const auto& place : expected)
        EXPECT_EQ(Geometry(window, place[0]).x, place[1]) << place[0];
    // The aspect button tops the column; the vertical scroll bar ends above it.
    EXPECT_EQ(Geometry(window, W::kAspectGadget).y, 77);
    // The aspect button sits on the column at 94 - 17 = 77, and the scroll bar gives up those 17.
    EXPECT_EQ(Geometry(window, W::kVerticalScrollGadget).height, 77);
    EXPECT_TRUE(window->mRequester->IsGadgetSelected(W::kAllFieldsGadget));

    // A release on a field button sets the clip's field display and selects that button alone.
    for (int32_t mode : {1, 2, 0}) {
        // The button ids run on from kAllFieldsGadget in the order of the modes, so the mode is
        // the distance from that id. The loop starts with 1 because 0 is already in force: this
        // way each pass makes a real change, and the last one returns to 0.
        Send(window, 201, W::kAllFieldsGadget + mode);
        EXPECT_EQ(clip->mFieldDisplayMode, mode);
        for (int32_t other = 0; other < 3; ++other)
            EXPECT_EQ(window->mRequester->IsGadgetSelected(W::kAllFieldsGadget + other), other == mode) << mode;
    }
    // A change made elsewhere reaches the buttons through the clip's notification.
    clip->SetFieldDisplay(2);
    EXPECT_TRUE(window->mRequester->IsGadgetSelected(W::kSecondFieldGadget));

    // The aspect button switches the aspect display.
    const bool aspect = window->mView.GetAspectDisplay();
    // Compared with the starting state and not with a fixed value, so the check holds whichever
    // way the aspect display starts.
    EXPECT_EQ(window->mRequester->IsGadgetSelected(W::kAspectGadget), aspect);
    Send(window, 201, W::kAspectGadget);
    EXPECT_EQ(window->mView.GetAspectDisplay(), !aspect);
    EXPECT_EQ(window->mRequester->IsGadgetSelected(W::kAspectGadget), !aspect);
}

TEST_F(ProjectWindowControlsTest, AClipWithoutFieldsKeepsItsFieldDisplay) {
    // Two ways to set the mode are tried: the direct call, and a release on the first-field
    // button, which this layout does not contain. Neither changes the mode of a clip without
    // fields.
    W* window = OpenSized(400, 200);
    SetProjectWindowFieldDisplay(window, 1);
    Send(window, 201, W::kFirstFieldGadget);
    EXPECT_EQ(GetCurrentProject()->mFieldDisplayMode, 0);
    EXPECT_FALSE(window->mRequester->HasGadget(W::kFirstFieldGadget));
}

TEST_F(ProjectWindowControlsTest, ADockedWindowAndHiddenControlsShowTheCanvasAlone) {
    // This size shows the controls first, so an empty list later is the work of hiding or docking
    // and not of a small window.
    W* window = OpenSized(640, 400);
    EXPECT_FALSE(ShownControls(window).empty());
    // Event 205 (the hide-controls gadget) hides the controls and shows them again.
    ProjectWindowEvent(window->mRequester, 205, nullptr);
    EXPECT_TRUE(window->mHideAllButtons);
    EXPECT_TRUE(ShownControls(window).empty());
    EXPECT_EQ(window->mCanvas[2], window->mRequester->mInnerWidth);
    ProjectWindowEvent(window->mRequester, 205, nullptr);
    EXPECT_FALSE(window->mHideAllButtons);
    // 13 is the length of the full list in the layout test, so no control is lost by hiding and
    // showing.
    EXPECT_EQ(ShownControls(window).size(), 13u);

    // The controls are switched on again by now, so the empty list comes from the docked placement
    // alone.
    SetDockingMode(true, window);
    ASSERT_EQ(window->mPlacement, W::kDocked);
    EXPECT_TRUE(ShownControls(window).empty());
    EXPECT_EQ(window->mCanvas[2], window->mRequester->mInnerWidth);
    EXPECT_EQ(window->mCanvas[3], window->mRequester->mInnerHeight);
}

TEST_F(ProjectWindowControlsTest, TheTitleShowsTheRotationBetweenMinus179And180) {
    struct cCase {
        double rotation;
        int32_t shown;
    };
    // The angle is rounded to whole degrees and brought into the range: 180.6 becomes 181 and
    // shows as 181 - 360 = -179, and 359.6 becomes 360 and shows as 0. Halves go away from zero,
    // as -0.5 gives -1 and 720.5 gives 1. A half turn has one spelling: -180 is shown as 180.
    for (const cCase& c : {cCase{180.4, 180}, cCase{180.6, -179}, cCase{-0.5, -1}, cCase{0.4, 0}, cCase{359.6, 0},
                           cCase{-180, 180}, cCase{-181, 179}, cCase{720.5, 1}, cCase{90, 90}}) {
        EXPECT_EQ(ShownRotation(c.rotation), c.shown) << c.rotation;
    }
}

TEST_F(ProjectWindowControlsTest, TheTitleNamesDocumentClipViewLayerFrameFlipsAndAProjectPath) {
    W* window = OpenSized(640, 400);
    cMultiProject* clip = GetCurrentProject();
    // Clip and layer get different names, so a title that swaps them fails.
    clip->mName = cWString(u"Walk");
    clip->mCurrentLayer->mName = cWString(u"Ink");
    window->mView.SetZoom(0.5);
    window->mView.SetRotation(-90.2);
    const auto text = [](uint32_t id) { return Narrow(GetLocalizedText(id)); };
    // The stretch between the document's name and the flips. It begins with the quote that closes
    // that name, since the opening quote is added further down. Zoom 0.5 prints as 50.00%,
    // rotation -90.2 as -90, and the frame number includes the clip's start frame.
    const std::string middle = "\"  " + text(9522106) + " \"Walk\"   50.00%   -90" + text(1051) + "  " + text(22189) +
                               " \"Ink\"  " + text(22187) + " " +
                               Narrow(FrameText(clip->mCurrentFrame + clip->GetStartFrame()));
    struct cCase {
        double flipX;
        double flipY;
        const char* path;
        std::string end;
    };
    const std::string folder = mBase + "/projects/";
    // A flip shows when its factor is -1, with X before Y. The path follows the flips and appears
    // for the ending .crvp alone: a.crvp with flip Y gives that flip's text and then the path in
    // brackets.
    const cCase cases[] = {
        {1, 1, "", ""},
        {-1, 1, "", " " + text(122102)},
        {-1, -1, "", " " + text(122102) + " " + text(122103)},
        {1, -1, "a.crvp", " " + text(122103) + " (" + folder + "a.crvp)"},
        {1, 1, "b.CRVP", ""}, // the extension is compared exactly
        {1, 1, "c.png", ""},
    };
    for (const cCase& c : cases) {
        window->mView.SetFlipX(c.flipX);
        window->mView.SetFlipY(c.flipY);
        mDocument->SetFilePath(*c.path != 0 ? PathOf(folder + c.path) : cFilePath());
        // Set by hand so that UpdateTitle has something to do in each pass, even where the flips
        // are the same as in the pass before.
        window->mTitleDirty = true;
        UpdateTitle(window);
        EXPECT_FALSE(window->mTitleDirty);
        // The document's title is read again in each pass, because the path set above may change
        // it.
        const std::string expected = text(22190) + " \"" + Narrow(mDocument->GetTitle()) + middle + c.end;
        EXPECT_EQ(Narrow(BuildTitleText(window)), expected) << c.path;
        EXPECT_EQ(Narrow(cAIRequester::FindGadget(window->mRequester, cAIRequester::kTitleGadget)->mLabel), expected)
            << c.path;
        // The zoom field shows the zoom in percent.
        EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(window->mRequester, W::kZoomFieldGadget)), "50.00");
    }
}

// A project read from its file opens its window on the loaded clip; the title names the loaded document and its path
// once the window's idle step has built it.
TEST_F(ProjectWindowControlsTest, TheWindowOfALoadedProjectIsTitledAfterItsDocumentAndPath) {
    // Named before saving, so the name found in the title later has come out of the file.
    GetCurrentProject()->mName = cWString(u"Run");
    const std::string path = mBase + "/loaded.crvp";
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(path)), 0);
    // The saved document goes before the load, and the pointer is cleared so that no later code
    // reaches the freed object. With no window open either, the one found afterwards has to come
    // from the load.
    delete mDocument;
    mDocument = nullptr;
    ASSERT_EQ(CountProjectWindows(), 0);

    // Switched on just around the load. It goes off again before the ASSERT, which would otherwise
    // leave it on for later tests when the load fails.
    InstallProjectWindowOpening(true);
    cStoryboard* loaded = OpenProjectAndActivate(PathOf(path));
    InstallProjectWindowOpening(false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(CountProjectWindows(), 1);
    W* window = GetProjectWindowAt(0);
    ASSERT_EQ(window->mClip, GetCurrentProject());
    RunIdleCallbacks();
    EXPECT_FALSE(window->mTitleDirty);
    const std::string title = Narrow(cAIRequester::FindGadget(window->mRequester, cAIRequester::kTitleGadget)->mLabel);
    EXPECT_EQ(title, Narrow(BuildTitleText(window)));
    const auto text = [](uint32_t id) { return Narrow(GetLocalizedText(id)); };
    // rfind with position 0 can match at the very start alone, so this tests how the title begins.
    // The document is titled by its file name without the extension; the zoom after the clip's
    // name depends on the fit and is left open.
    EXPECT_EQ(title.rfind(text(22190) + " \"loaded\"  " + text(9522106) + " \"Run\"   ", 0), 0u) << title;
    EXPECT_NE(title.find(" (" + path + ")"), std::string::npos) << title;
}

TEST_F(ProjectWindowControlsTest, TheZoomFieldRefusesLessThanOnePercentAndLimitsTo10000) {
    W* window = OpenSized(640, 400);
    // 25 percent is asked for by none of the texts below, so a refused entry can be told from an
    // accepted one.
    window->mView.SetZoom(0.25);
    UpdateTitle(window);
    struct cCase {
        const char16_t* text;
        double zoom;
        std::string shown; // the field after the title was rebuilt
    };
    // The cases share one window, so a refused text keeps the zoom of the case before: 0.5 and abc
    // keep 0.25, and -30 keeps the 0.01 that 1 has set. 20000 is cut to 10000 percent, a zoom of
    // 100, and exactly 1 percent is still accepted.
    const cCase cases[] = {
        {u"0.5", 0.25, "25.00"}, {u"abc", 0.25, "25.00"}, {u"20000", 100, "10000.00"},
        {u"150", 1.5, "150.00"}, {u"1", 0.01, "1.00"},    {u"-30", 0.01, "1.00"},
    };
    for (const cCase& c : cases) {
        cAIRequester::SetStringGadgetText(window->mRequester, W::kZoomFieldGadget, cWString(c.text));
        Send(window, 201, W::kZoomFieldGadget);
        EXPECT_DOUBLE_EQ(window->mView.GetZoom(), c.zoom) << Narrow(cWString(c.text));
        // The step that rebuilds the title also writes the zoom field, so the field is compared
        // after it.
        if (window->mTitleDirty)
            UpdateTitle(window);
        EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(window->mRequester, W::kZoomFieldGadget)), c.shown);
    }
}

TEST_F(ProjectWindowControlsTest, ZoomButtonsStepAboutTheCanvasCentreAndSwitchAutoFitOff) {
    W* window = OpenSized(640, 400);
    ASSERT_TRUE(window->mView.GetAutoFit());
    // The clip point in the middle of the canvas before the step. A zoom about the centre has to
    // leave it there, within a small tolerance for the arithmetic.
    const cViewPoint centre = window->mView.CanvasToClipPoint(window->mCanvas[2] * 0.5, window->mCanvas[3] * 0.5);
    const double zoom = window->mView.GetZoom();
    // The zoom buttons act on the press (200), while auto-fit and 1:1 further down act on the
    // release (201).
    Send(window, 200, W::kZoomInGadget);
    EXPECT_DOUBLE_EQ(window->mView.GetZoom(), cProjectView::NextZoomStepIn(zoom));
    EXPECT_FALSE(window->mView.GetAutoFit());
    EXPECT_FALSE(window->mRequester->IsGadgetSelected(W::kAutoFitGadget));
    const cViewPoint after = window->mView.CanvasToClipPoint(window->mCanvas[2] * 0.5, window->mCanvas[3] * 0.5);
    EXPECT_NEAR(after.x, centre.x, 1e-6);
    EXPECT_NEAR(after.y, centre.y, 1e-6);
    Send(window, 200, W::kZoomOutGadget);
    Send(window, 200, W::kZoomOutGadget);
    // The expected value runs the same steps in the same order, in, out, out, so the test does not
    // assume that a step out exactly undoes a step in.
    EXPECT_DOUBLE_EQ(window->mView.GetZoom(),
                     cProjectView::NextZoomStepOut(cProjectView::NextZoomStepOut(cProjectView::NextZoomStepIn(zoom))));
    EXPECT_TRUE(window->mTitleDirty);

    // The auto-fit button switches auto-fit back on and fits; the 1:1 button resets the view.
    Send(window, 201, W::kAutoFitGadget);
    EXPECT_TRUE(window->mView.GetAutoFit());
    EXPECT_TRUE(window->mRequester->IsGadgetSelected(W::kAutoFitGadget));
    EXPECT_DOUBLE_EQ(window->mView.GetZoom(), zoom);
    window->mView.SetRotation(30);
    Send(window, 201, W::kOneToOneGadget);
    EXPECT_DOUBLE_EQ(window->mView.GetZoom(), 1);
    EXPECT_DOUBLE_EQ(window->mView.GetRotation(), 0);
    // The release of the zoom jog redraws the whole canvas.
    const int32_t redraws = window->mRedrawCount;
    Send(window, 201, W::kZoomJogGadget);
    EXPECT_EQ(window->mRedrawCount, redraws + 1);
}

TEST_F(ProjectWindowControlsTest, ScrollBarsMoveTheViewAndFollowIt) {
    W* window = OpenSized(640, 400);
    // At zoom 4 the 320 x 200 picture measures 1280 x 800, more than the 623 x 345 canvas, so both
    // scroll bars have room to move.
    window->mView.SetZoom(4);
    int32_t total = 0, visible = 0, value = 0;
    window->mRequester->GetScrollerValues(W::kHorizontalScrollGadget, &total, &visible, &value);
    EXPECT_EQ(total, window->mView.GetScrollBarX().total);
    EXPECT_EQ(value, window->mView.GetScrollBarX().value);
    const double centreX = window->mView.GetCentre().x;
    const double centreY = window->mView.GetCentre().y;
    cAIScrollEvent scroll;
    scroll.gadget = W::kHorizontalScrollGadget;
    // A higher scroll value slides the picture the other way: 100 more moves the centre by -100,
    // and 50 less on the vertical bar moves it by +50. The tolerance of 1 allows for the whole
    // numbers of the scroll bars.
    scroll.valueX = window->mView.GetScrollBarX().value + 100;
    ProjectWindowEvent(window->mRequester, 213, &scroll);
    EXPECT_NEAR(window->mView.GetCentre().x, centreX - 100, 1);
    scroll.gadget = W::kVerticalScrollGadget;
    scroll.valueY = window->mView.GetScrollBarY().value - 50;
    ProjectWindowEvent(window->mRequester, 214, &scroll);
    EXPECT_NEAR(window->mView.GetCentre().y, centreY + 50, 1);
}

TEST_F(ProjectWindowControlsTest, TheRotationMenusKeepPositionEntryChangesOnlyKeepPosition) {
    W* window = OpenSized(640, 400);
    cProjectView& view = window->mView;
    // One flip is on before the menu is built, so the ticks are tested both ways: item 6 has one,
    // item 7 has none.
    view.SetFlipX(-1);
    cAIMenu menu;
    BuildRotationMenu(window, menu);
    // The items: ids, ticks and action names.
    struct cItem {
        int32_t id;
        bool ticked;
        const char* action;
    };
    const cItem expected[] = {{1, false, "ZoomRotateReset"}, {2, false, "ZoomRotateAdd15"},
                              {3, false, "ZoomRotateSub15"}, {kKeepPositionItem, true, "ZoomFlipToggleKeepingPosition"},
                              {6, true, "ZoomFlipX"},        {7, false, "ZoomFlipY"},
                              {4, false, nullptr},           {30, false, nullptr},
                              {210, false, nullptr}};
    // Looked up by id, so neither the order of the items nor further items matter here. Ids 4, 30
    // and 210 have no action name, and EXPECT_STREQ takes two nulls as equal.
    for (const cItem& item : expected) {
        const cAIMenuItem* found = nullptr;
        for (int32_t i = 0; i < menu.mCount; ++i)
            if (menu.mItems[i].id == item.id)
                found = &menu.mItems[i];
        ASSERT_NE(found, nullptr) << item.id;
        EXPECT_EQ((found->flags & kMenuItemMarked) != 0, item.ticked) << item.id;
        EXPECT_STREQ(found->actionName, item.action) << item.id;
    }

    const cViewPoint centre = view.GetCentre();
    // Keep-position starts switched on, as its tick above shows, so the first choice turns it off
    // and the second on again.
    for (bool keep : {false, true}) {
        ApplyRotationMenuChoice(window, kKeepPositionItem);
        EXPECT_EQ(view.GetKeepPosition(), keep);
        EXPECT_EQ(view.GetFlipX(), -1);
        EXPECT_EQ(view.GetFlipY(), 1);
        EXPECT_EQ(view.GetCentre().x, centre.x);
        EXPECT_EQ(view.GetCentre().y, centre.y);
    }
    EXPECT_TRUE(gActions.empty());

    // The flips, the named actions and an angle of the submenu, set about the clip's centre.
    ApplyRotationMenuChoice(window, 6);
    EXPECT_EQ(view.GetFlipX(), 1);
    ApplyRotationMenuChoice(window, 7);
    EXPECT_EQ(view.GetFlipY(), -1);
    ApplyRotationMenuChoice(window, 2);
    ApplyRotationMenuChoice(window, 1);
    // The flips 6 and 7 went straight to the view and left no name; items 2 and 1 are run by name,
    // in the order chosen.
    EXPECT_EQ(gActions, (std::vector<std::string>{"ZoomRotateAdd15", "ZoomRotateReset"}));
    view.SetAutoFit(false);
    const cViewPoint before = view.GetCentre();
    // A submenu choice carries its angle as the id, so 315 ends at a rotation of 315 degrees.
    ApplyRotationMenuChoice(window, 315);
    EXPECT_DOUBLE_EQ(view.GetRotation(), 315);
    EXPECT_DOUBLE_EQ(view.GetCentre().x, before.x);
    EXPECT_DOUBLE_EQ(view.GetCentre().y, before.y);
}

TEST_F(ProjectWindowControlsTest, TheRightButtonOnTheRotationHandleOpensTheMenuWithTheDisk) {
    W* window = OpenSized(640, 400);
    const cViewPoint centre = window->mView.GetCentre();
    SetRotationDiskFlags(kRotationDiskShown);
    // Both marks are cleared by hand, so the checks after the menu can see them being set again.
    window->mTitleDirty = false;
    window->mNeedsRecompose = false;
    // Escape closes the menu without a choice.
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    // The press does not return until the menu is closed, so the Escape key has to be queued
    // before it. Queued afterwards it would come too late and the test would hang.
    Send(window, 200, W::kRotationHandleGadget, 2);
    // The disk was shown while the menu was open (a recompose for each change of its bit) and is gone again; the
    // title is marked for the view's state. (A left press turns the view instead: the gestures' tests cover it.)
    EXPECT_EQ(GetRotationDiskFlags(), kRotationDiskShown);
    EXPECT_TRUE(window->mNeedsRecompose);
    EXPECT_TRUE(window->mTitleDirty);
    // HandleProjectWindowGestureEvent takes a press on the handle for the left button alone, so no
    // gesture may be running.
    EXPECT_FALSE(IsViewGestureActive());
    EXPECT_EQ(window->mView.GetCentre().x, centre.x);
    ResetInputQueue();
    EXPECT_TRUE(gActions.empty());
}

TEST_F(ProjectWindowControlsTest, TheDisplayOptionsMenuIsOneTableForWindowAndNavigator) {
    cMultiProject* clip = GetCurrentProject();
    // The ticks draw on three places: the clip, the disk flags that SetUp left on, and the hook.
    // They have to be set before the menu is built.
    clip->mBackgroundFlags |= 0x80;
    gCameraShown = true;
    struct cCase {
        bool windowItems;
        std::vector<int32_t> ids;
    };
    for (const cCase& c :
         {cCase{true, {30, 40, 50, -2, 90, 92, 93, -2, 100}}, cCase{false, {30, 40, 50, -2, 90, 92, 93}}}) {
        cAIMenu menu;
        BuildDisplayOptionsMenu(menu, clip, c.windowItems);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < menu.mCount; ++i)
            ids.push_back(menu.mItems[i].id);
        // The window's menu adds one more -2 entry and item 100 after the part it shares with the
        // navigator.
        EXPECT_EQ(ids, c.ids);
        for (int32_t i = 0; i < menu.mCount; ++i) {
            const int32_t id = menu.mItems[i].id;
            // Stencil (flag 0x80), the disk (flags not 0) and the camera (from the main window) are ticked.
            EXPECT_EQ((menu.mItems[i].flags & kMenuItemMarked) != 0, id == 30 || id == 90 || id == 92) << id;
        }
    }
    SetRotationDiskFlags(0);
    EXPECT_FALSE(IsDisplayOptionTicked(90, clip));
    // The item shows one action and runs another where the table says so.
    EXPECT_TRUE(RunDisplayOption(92));
    EXPECT_TRUE(RunDisplayOption(93));
    EXPECT_TRUE(RunDisplayOption(100));
    EXPECT_FALSE(RunDisplayOption(0));
    EXPECT_FALSE(RunDisplayOption(-1));
    // The refused ids 0 and -1 leave nothing in the list.
    EXPECT_EQ(gActions, (std::vector<std::string>{"ToggleShowCamera", "ToggleFollowCamera", "TLNoteToggleHud"}));
}

TEST_F(ProjectWindowControlsTest, TheVideoInButtonAndItsRightButton) {
    W* window = OpenSized(640, 400);
    // Without live video input the button stays off; the right button runs the panel's action.
    Send(window, 201, W::kVideoInGadget);
    EXPECT_FALSE(window->mVideoIn);
    EXPECT_FALSE(window->mRequester->IsGadgetSelected(W::kVideoInGadget));
    Send(window, 201, W::kVideoInGadget, 2);
    EXPECT_EQ(gActions, (std::vector<std::string>{"ToggleVideoInPanel"}));
    // With a video-input device the button asks for the clip's input and gives it up again.
    cFakeVideoDevice device;
    // The device exists from here on, which turns the refused release above into an accepted one.
    // The clip is kept in a local variable because it is read again after the window has closed.
    cMultiProject* clip = window->mClip;
    Send(window, 201, W::kVideoInGadget);
    EXPECT_TRUE(window->mVideoIn);
    EXPECT_TRUE(window->mRequester->IsGadgetSelected(W::kVideoInGadget));
    // The clip counts its users: one release adds one, the next takes it off, and the device is
    // started and stopped once for the pair.
    EXPECT_EQ(clip->mVideoUsers, 1);
    Send(window, 201, W::kVideoInGadget);
    EXPECT_FALSE(window->mVideoIn);
    EXPECT_FALSE(window->mRequester->IsGadgetSelected(W::kVideoInGadget));
    EXPECT_EQ(clip->mVideoUsers, 0);
    EXPECT_EQ(device.mStarts, 1);
    EXPECT_EQ(device.mStops.size(), 1u);
    // A window that closes with video-in on gives the input up.
    Send(window, 201, W::kVideoInGadget);
    ASSERT_TRUE(window->mVideoIn);
    // Closes the window as if the toolkit were shutting down, to show that the input is given up
    // on this path too. The flag is put back at once so that it does not reach later tests.
    SetToolkitQuitting(true);
    window->Close(0);
    SetToolkitQuitting(false);
    EXPECT_EQ(clip->mVideoUsers, 0);
    EXPECT_EQ(device.mStarts, 2);
    EXPECT_EQ(device.mStops.size(), 2u);
}

TEST_F(ProjectWindowControlsTest, HelpQueriesGiveTheInformationTextAndTheHideControlsText) {
    W* window = OpenSized(640, 400);
    cMultiProject* clip = GetCurrentProject();
    clip->mInformation.SetString(cWString(u"Info"), cWString(u"CreateBy"), cWString(u"Ann Lee"));
    clip->mInformation.SetString(cWString(u"Info"), cWString(u"CreationDate"), cWString(u"2026:01:02 03:04:05"));
    window->mView.SetZoom(0.5);
    Send(window, 219, cAIRequester::kTitleGadget);
    const std::string info = Narrow(cAIRequester::FindGadget(window->mRequester, cAIRequester::kTitleGadget)->mHelp);
    // The help query has to leave the same text in the gadget that BuildInfoText gives, so the
    // lines below can be looked for in the gadget's copy.
    EXPECT_EQ(info, Narrow(BuildInfoText(window)));
    const auto text = [](uint32_t id) { return Narrow(GetLocalizedText(id)); };
    // The lines are searched for one by one, so their order is not tested, but their spaces and
    // line breaks are. The zoom of 0.5 stands here as 50%, without the decimals of the title.
    for (const std::string& line :
         {"  " + text(22198) + "320 x 200\n", "  " + text(22195) + "24.000\n", "  " + text(22193) + "1.000\n",
          text(9522105) + "\n  1/1\n", text(9522106) + "\n   1/1\n  ", text(22199) + "\n  50%  0" + text(1051) + "\n",
          text(122100) + "\nAnn Lee\n2026:01:02 03:04:05\n\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line;
    }
    Send(window, 219, cAIRequester::kTitleButtonGadget);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window->mRequester, cAIRequester::kTitleButtonGadget)->mHelp),
              text(22367));
    // Hiding the controls changes the help of the same gadget, so it has to be asked for again.
    window->SetHideAllButtons(true);
    Send(window, 219, cAIRequester::kTitleButtonGadget);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window->mRequester, cAIRequester::kTitleButtonGadget)->mHelp),
              text(22366));
}

} // namespace
