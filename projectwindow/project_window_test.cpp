#include "projectwindow/project_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/project_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "gui/toolkit_settings.h"
#include "image/rgba_block.h"
#include "projectwindow/internal/project_window_test_support.h"
#include "projectwindow/project_window_settings.h"

namespace {

namespace fs = std::filesystem;

bool gAnswerYes = true;
int32_t gQuestions = 0;

bool AnswerYesNo(const cWString& message, const cWString& yes, const cWString& no) {
    (void)message;
    (void)yes;
    (void)no;
    ++gQuestions;
    return gAnswerYes;
}

std::vector<std::vector<double>> gNavigatorReports;

void RecordNavigator(cProjectWindow* window, const double corners[8]) {
    (void)window;
    gNavigatorReports.emplace_back(corners, corners + 8);
}

// The headless main window, a real configuration set and a real document of 320 x 200 made current.
class ProjectWindowTest : public cProjectWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindows(1200, 700));
        nBase::nUserInteraction::SetYesNoHook(AnswerYesNo);
        gAnswerYes = true;
        gQuestions = 0;
        gNavigatorReports.clear();
        cProjectWindowHooks hooks;
        hooks.updateNavigator = RecordNavigator;
        SetProjectWindowHooks(hooks);
        MakeDocument();
        mSubPixelZoomRatio = GetSubPixelZoomRatio();
    }
    void TearDown() override {
        CloseWindows();
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        EndWindows();
        // The ratio is process-wide: later tests of this program draw with the one they started with.
        SetSubPixelZoomRatio(mSubPixelZoomRatio);
    }
    double mSubPixelZoomRatio = 0;

    cProjectWindow* Open() {
        const int32_t before = CountProjectWindows();
        EXPECT_EQ(OpenProjectWindowForCurrentClip(), 1);
        EXPECT_EQ(CountProjectWindows(), before + 1);
        return GetProjectWindowAt(CountProjectWindows() - 1);
    }

    // The screen position of the clip centre, pixels.
    static cViewPoint ScreenCentre(const cProjectWindow* window) {
        const cAIRequester* r = window->mRequester;
        const cViewPoint centre = window->mView.GetCentre();
        return {r->mX + r->mInnerLeft + window->mCanvas[0] + centre.x,
                r->mY + r->mInnerTop + window->mCanvas[1] + centre.y};
    }
};

TEST_F(ProjectWindowTest, OpensOnTheCurrentClipAsItsActiveZoomWindow) {
    cMultiProject* clip = GetCurrentProject();
    cProjectWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mClip, clip);
    EXPECT_EQ(window->mKind, cClipView::kKindZoomWindow);
    EXPECT_EQ(window->mEventMask, cClipView::kMaskProjectWindow);
    EXPECT_STREQ(window->mTypeName, "Project Window");
    EXPECT_EQ(clip->CountZoomWindows(), 1);
    ASSERT_TRUE(IsRequesterValid(window->mRequester));
    EXPECT_EQ(GetProjectWindow(window->mRequester), window);
    EXPECT_EQ(GetActiveZoomWindow(), window->mRequester);
    EXPECT_EQ(window->mPlacement, cProjectWindow::kFloating);
    EXPECT_EQ(window->mUpdateLock, 0);
    // The canvas fills the requester but for the right column of the controls, and the view fits the clip into it.
    EXPECT_EQ(window->mCanvas[2], window->mRequester->mInnerWidth - UiScale(17));
    EXPECT_EQ(window->mView.GetCanvasWidth(), window->mCanvas[2]);
    EXPECT_TRUE(window->mView.GetAutoFit());
    // The navigator followed it: the canvas corners in clip pixels.
    ASSERT_FALSE(gNavigatorReports.empty());
    const std::vector<double>& corners = gNavigatorReports.back();
    const cViewPoint topLeft = window->mView.CanvasToClipPoint(0, 0);
    EXPECT_DOUBLE_EQ(corners[0], topLeft.x);
    EXPECT_DOUBLE_EQ(corners[1], topLeft.y);
    // The title and the canvas are drawn at the next idle step.
    EXPECT_TRUE(window->mTitleDirty);
    EXPECT_TRUE(window->mFullRedrawPending);
    RunIdleCallbacks();
    EXPECT_FALSE(window->mTitleDirty);
    EXPECT_FALSE(window->mFullRedrawPending);
    EXPECT_EQ(window->mRedrawCount, 1);
    // A settled window draws nothing more when idle.
    RunIdleCallbacks();
    EXPECT_EQ(window->mRedrawCount, 1);

    // A second window cascades 75 units right of and below the active one, not maximised, inside the project
    // windows' area (here the main window's 1200 x 700).
    cProjectWindowHooks area;
    area.getRequesterArea = [](int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
        *x = 0;
        *y = 0;
        *width = 1200;
        *height = 700;
        return true;
    };
    SetProjectWindowHooks(area);
    const cAIRequester* first = window->mRequester;
    cProjectWindow* second = Open();
    EXPECT_EQ(UiUnscaleFloor(second->mRequester->mX + second->mRequester->mInnerLeft),
              UiUnscaleFloor(first->mX + first->mInnerLeft) + 75);
    EXPECT_EQ(GetActiveZoomWindow(), second->mRequester);
    EXPECT_EQ(clip->CountZoomWindows(), 2);
}

TEST_F(ProjectWindowTest, WithPanelToFrontAFloatingWindowStaysBehindThePanelsWhenBroughtForward) {
    // A panel of the ordinary level, then the window: brought to the front (as a press on its canvas does), the window
    // passes the panel only while "PanelToFront" is off.
    for (const bool panelToFront : {true, false}) {
        SCOPED_TRACE(panelToFront);
        static bool sPanelToFront = false;
        sPanelToFront = panelToFront;
        cToolkitSeams seams;
        seams.isPanelToFront = [] { return sPanelToFront; };
        SetToolkitSeams(seams);
        cAIRequester* panel = CreateChildRequester(cIntRect{false, 10, 10, 120, 80}, 0, cWString(u"Panel"), nullptr);
        ASSERT_NE(panel, nullptr);
        cProjectWindow* window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->mRequester->mLevel, panelToFront ? 1000 : 0);
        cAIRequester::BringToFront(window->mRequester, false);
        bool panelInFront = false;
        for (const cAIRequester* r = window->mRequester->mFrontLink; r != nullptr; r = r->mFrontLink)
            panelInFront |= r == panel;
        EXPECT_EQ(panelInFront, panelToFront);
        CloseWindows();
        cAIRequester::Delete(panel);
        ResetToolkitSeams();
    }
}

TEST_F(ProjectWindowTest, TheDocumentOpensAWindowForAClipWithoutOne) {
    nProjectWindow::InstallHooks(nullptr);
    InstallProjectWindowOpening(true);
    cStoryboard* other = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
    other->Activate();
    ASSERT_EQ(CountProjectWindows(), 1);
    EXPECT_EQ(GetProjectWindowAt(0)->mClip, GetCurrentProject());
    InstallProjectWindowOpening(false);
}

TEST_F(ProjectWindowTest, FollowsTheCurrentClipOfItsDocument) {
    cProjectWindow* window = Open();
    cMultiProject* first = GetCurrentProject();
    ASSERT_EQ(mDocument->NewDrawing(mDocument->GetShot(0), 1, false), 0);
    cStoryboard::cDrawing* drawing = mDocument->GetDrawingAt(1);
    ASSERT_NE(drawing, nullptr);
    const int32_t redraws = window->mRedrawCount;
    drawing->Activate();
    ASSERT_EQ(GetCurrentProject(), drawing->mContent);
    EXPECT_EQ(window->mClip, drawing->mContent);
    EXPECT_EQ(first->CountZoomWindows(), 0);
    EXPECT_EQ(drawing->mContent->CountZoomWindows(), 1);
    EXPECT_GT(window->mRedrawCount, redraws);
    // The moved window is the clip's window: the document asked for no other.
    EXPECT_TRUE(mNeighbours.openedWindows.empty() || mNeighbours.openedWindows.back() != drawing->mContent);
}

TEST_F(ProjectWindowTest, NotificationsActOnTheFirstBitOfTheirOrder) {
    cProjectWindow* window = Open();
    cAIButton* canvas = cAIRequester::FindGadget(window->mRequester, cProjectWindow::kCanvasGadget);
    ASSERT_NE(canvas, nullptr);
    struct cCase {
        const char* name;
        uint32_t code;
        int32_t holds;
        bool titleDirty;
    };
    const cCase cases[] = {
        {"deactivated takes a hold", 0x8, 1, false},
        {"current again ends it", 0x4, 0, false},
        {"video pause takes a hold", 0x4000, 1, false},
        {"video resume ends it", 0x2000, 0, false},
        {"deactivated before title", 0x8 | 0x10, 1, false},
        {"current layer before became-current", 0x100000 | 0x4, 1, true},
        {"became current before title", 0x4 | 0x10, 0, false},
        {"title", 0x10, 0, true},
    };
    for (const cCase& c : cases) {
        window->mTitleDirty = false;
        EXPECT_EQ(window->HandleNotification(c.code, 0), 1) << c.name;
        EXPECT_EQ(window->mHoldCount, c.holds) << c.name;
        EXPECT_EQ(window->mTitleDirty, c.titleDirty) << c.name;
    }
    // Playback: a start holds, an end releases; without data the answer is 0.
    cPlaybackNotice notice;
    notice.code = 0;
    window->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    EXPECT_EQ(window->mHoldCount, 1);
    EXPECT_TRUE(window->mOverlayDirty);
    notice.code = 3;
    window->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    EXPECT_EQ(window->mHoldCount, 0);
    EXPECT_EQ(window->HandleNotification(cClipView::kEventPlayback, 0), 0);
    // The size query raises the record to the canvas size.
    int32_t size[2] = {1, 100000};
    window->HandleNotification(cClipView::kEventOverlaySize, reinterpret_cast<intptr_t>(size));
    EXPECT_EQ(size[0], window->mCanvas[2]);
    EXPECT_EQ(size[1], 100000);
    // The view settings record: hide-all and reset.
    cViewSettingsRecord record;
    record.hideFlag = 1;
    record.hide = 1;
    record.reset = 1;
    window->mView.SetZoom(3);
    window->HandleNotification(cClipView::kEventViewSettings, reinterpret_cast<intptr_t>(&record));
    EXPECT_TRUE(window->mHideAllButtons);
    EXPECT_EQ(window->mView.GetZoom(), 1);
}

TEST_F(ProjectWindowTest, NotificationsOfTheDocumentReachTheWindow) {
    cProjectWindow* window = Open();
    cMultiProject* clip = GetCurrentProject();
    // The clip stops being current: the canvas is no longer marked active and a hold is taken.
    clip->Deactivate();
    EXPECT_EQ(window->mHoldCount, 1);
    ASSERT_TRUE(clip->Activate());
    EXPECT_EQ(window->mHoldCount, 0);
    // The toolkit's notices to every window: a clip change marks the title.
    window->mTitleDirty = false;
    NotifyRegisteredPanels(12);
    EXPECT_TRUE(window->mTitleDirty);
    // Views of the clip are activated and deactivated through the clip's active view.
    cProjectWindow* second = Open();
    SetActiveView(window);
    EXPECT_EQ(GetActiveZoomWindow(), window->mRequester);
    EXPECT_EQ(cAIRequester::FindGadget(window->mRequester, cProjectWindow::kCanvasGadget)->mUserValue, 1);
    EXPECT_EQ(cAIRequester::FindGadget(second->mRequester, cProjectWindow::kCanvasGadget)->mUserValue, 0);
    SetActiveView(nullptr);
    EXPECT_EQ(GetActiveZoomWindow(), nullptr);
}

TEST_F(ProjectWindowTest, UpdateLocksHoldRedrawsBack) {
    cProjectWindow* window = Open();
    const int32_t redraws = window->mRedrawCount;
    window->BeginUpdate();
    window->BeginUpdate();
    window->RedrawCanvas(true);
    EXPECT_EQ(window->mRedrawCount, redraws);
    EXPECT_TRUE(window->mFullRedrawPending);
    window->EndUpdate();
    EXPECT_EQ(window->mRedrawCount, redraws);
    window->EndUpdate();
    EXPECT_EQ(window->mRedrawCount, redraws + 1);
    EXPECT_FALSE(window->mFullRedrawPending);
    // The canvas shows the desktop colour by default.
    const cAIRequester* r = window->mRequester;
    ASSERT_NE(r->mBackBuffer, nullptr);
    EXPECT_EQ(r->mBackBuffer->At(r->mInnerLeft + 5, r->mInnerTop + 5), ArgbPixel(kDesktop));
}

TEST_F(ProjectWindowTest, ParksFloatsAndDocksKeepingTheRecordAndThePicture) {
    cProjectWindow* window = Open();
    window->mView.SetAutoFit(false);
    window->mView.SetZoom(2);
    window->mView.SetCentre(100, 80);
    const cViewPoint before = ScreenCentre(window);

    ASSERT_TRUE(IsRequesterValid(window->mRequester));
    // Floating, the toolkit's maximise mode knows it as a window that may be maximised.
    EXPECT_EQ(window->mRequester->mPanelFlags, kPanelMayMaximise | kPanelNormal);
    SetDockingMode(true, window);
    EXPECT_TRUE(IsDockingMode());
    EXPECT_TRUE(GetMaximizeMode());
    EXPECT_EQ(window->mPlacement, cProjectWindow::kDocked);
    ASSERT_TRUE(IsRequesterValid(window->mRequester));
    EXPECT_EQ(window->mRequester->mPanelFlags, kPanelMayMaximise | kPanelMaximisedInArea);
    EXPECT_EQ(GetProjectWindow(window->mRequester), window);
    EXPECT_EQ(GetActiveZoomWindow(), window->mRequester);
    EXPECT_EQ(GetCurrentProject()->CountZoomWindows(), 1);
    SetDockingMode(false, window);
    EXPECT_FALSE(GetMaximizeMode());
    EXPECT_EQ(window->mPlacement, cProjectWindow::kFloating);
    EXPECT_EQ(window->mRequester->mPanelFlags, kPanelMayMaximise | kPanelNormal);
    const cViewPoint after = ScreenCentre(window);
    EXPECT_NEAR(after.x, before.x, UiScale(1));
    EXPECT_NEAR(after.y, before.y, UiScale(1));

    // In docking mode one window is docked and the others parked; a parked window draws nothing.
    cProjectWindow* second = Open();
    SetDockingMode(true, second);
    EXPECT_EQ(second->mPlacement, cProjectWindow::kDocked);
    EXPECT_EQ(window->mPlacement, cProjectWindow::kParked);
    EXPECT_EQ(window->mRequester, nullptr);
    const int32_t redraws = window->mRedrawCount;
    window->RedrawCanvas(true);
    EXPECT_EQ(window->mRedrawCount, redraws);
    double x = 0, y = 0;
    EXPECT_FALSE(window->WindowToClip(10, 10, x, y));
    // Parked, it still hears its clip.
    EXPECT_EQ(window->HandleNotification(0x8, 0), 1);
    EXPECT_EQ(window->mHoldCount, 1);
    SetDockingMode(false, nullptr);
    EXPECT_EQ(window->mPlacement, cProjectWindow::kFloating);
    EXPECT_EQ(second->mPlacement, cProjectWindow::kFloating);
    ASSERT_TRUE(IsRequesterValid(window->mRequester));
    EXPECT_TRUE(window->mRequester->mShown);

    // The toolkit's own switch reaches the windows through events 112, 113 and 114: the given window docks, the
    // other parks; switched off, the docked one floats.
    SetMaximizeMode(second->mRequester, true);
    EXPECT_EQ(second->mPlacement, cProjectWindow::kDocked);
    EXPECT_EQ(window->mPlacement, cProjectWindow::kParked);
    EXPECT_TRUE(IsDockingMode());
    SetMaximizeMode(nullptr, false);
    EXPECT_EQ(second->mPlacement, cProjectWindow::kFloating);
    EXPECT_FALSE(IsDockingMode());
    // A window opened while the mode is on (as a start with "Zoom:Maximize" = "ON" leaves it) is docked.
    SetDockingMode(false, nullptr);
    SetMaximizeModeFlag(true);
    cProjectWindow* third = Open();
    EXPECT_EQ(third->mPlacement, cProjectWindow::kDocked);
    SetDockingMode(false, nullptr);
}

TEST_F(ProjectWindowTest, ClosingTheLastWindowOfAClipAsksFirst) {
    cMultiProject* clip = GetCurrentProject();
    cProjectWindow* first = Open();
    cProjectWindow* second = Open();
    // One of two closes without a question.
    EXPECT_EQ(DefaultCloseHandler(second->mRequester), 1);
    EXPECT_EQ(gQuestions, 0);
    EXPECT_EQ(CountProjectWindows(), 1);
    EXPECT_EQ(clip->CountZoomWindows(), 1);
    // The last one asks; no leaves everything as it was.
    gAnswerYes = false;
    cAIRequester* requester = first->mRequester;
    EXPECT_EQ(DefaultCloseHandler(requester), 0);
    EXPECT_EQ(gQuestions, 1);
    ASSERT_EQ(CountProjectWindows(), 1);
    EXPECT_TRUE(IsRequesterValid(requester));
    EXPECT_EQ(clip->CountZoomWindows(), 1);
    gAnswerYes = true;
    EXPECT_EQ(DefaultCloseHandler(requester), 1);
    EXPECT_EQ(gQuestions, 2);
    EXPECT_EQ(CountProjectWindows(), 0);
    EXPECT_EQ(clip->CountZoomWindows(), 0);
    EXPECT_EQ(GetActiveZoomWindow(), nullptr);

    // The clip taking its view out closes the window with its requester.
    cProjectWindow* third = Open();
    requester = third->mRequester;
    DetachView(third, cClipView::kCloseClipDestroyed);
    EXPECT_EQ(CountProjectWindows(), 0);
    EXPECT_FALSE(IsRequesterValid(requester));
}

TEST_F(ProjectWindowTest, DisplayDefaultsRoundTripThroughTheConfigurationFile) {
    cMultiProject* clip = GetCurrentProject();
    clip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
    clip->mBackgroundColor1 = 0xff102030;
    clip->mBackgroundColor2 = 0xffa0b0c0;
    SetSubPixelZoomRatio(2.25);
    cProjectWindow* window = Open();
    window->SetHideAllButtons(true);
    window->mView.SetAspectDisplay(false);
    window->mView.SetKeepPosition(false);
    SaveDisplayDefaults();
    ASSERT_TRUE(SaveConfiguration());
    const std::string text = ReadTestFile(mBase + "/root/default/config.ini");
    EXPECT_NE(text.find("bgmode=check 16 32 48 160 176 192"), std::string::npos) << text;
    EXPECT_NE(text.find("aaratio=2.250000"), std::string::npos) << text;
    EXPECT_NE(text.find("displayw=320"), std::string::npos) << text;
    EXPECT_NE(text.find("hideallbuttons=1"), std::string::npos) << text;
    EXPECT_NE(text.find("reqmode=0"), std::string::npos) << text;
    EXPECT_NE(text.find("flipkeepposition=0"), std::string::npos) << text;
    const int32_t reqX = GetConfigString(u"Display", u"ReqX", u"").ToInt();
    const int32_t reqW = GetConfigString(u"Display", u"ReqW", u"").ToInt();

    // A later run: the first window takes the defaults; the ratio is read at start-up.
    SetToolkitQuitting(true);
    window->Close(0);
    SetToolkitQuitting(false);
    ResetDisplayDefaultsRead();
    SetSubPixelZoomRatio(1.5);
    LoadSubPixelZoomRatio();
    EXPECT_EQ(GetSubPixelZoomRatio(), 2.25);
    SetMaximisedDefault(1);
    cProjectWindow* reopened = Open();
    EXPECT_TRUE(reopened->mHideAllButtons);
    EXPECT_FALSE(reopened->mView.GetAspectDisplay());
    EXPECT_FALSE(reopened->mView.GetKeepPosition());
    EXPECT_EQ(GetMaximisedDefault(), 0);
    EXPECT_FALSE(reopened->mRequester->mMaximised);
    EXPECT_EQ(UiUnscaleFloor(reopened->mRequester->mX + reopened->mRequester->mInnerLeft), reqX);
    EXPECT_EQ(UiUnscaleCeil(reopened->mRequester->mInnerWidth), reqW);
    // Later windows do not read [Display] again.
    SetConfigString(u"Display", u"ReqMode", u"1");
    Open();
    EXPECT_EQ(GetMaximisedDefault(), 0);
}

// A frame is brought inside the area: shrunk to it when larger, then moved by the least that puts it inside.
TEST(ProjectWindowPlacement, AFrameIsFittedInsideTheArea) {
    const cIntRect area{false, 10, 40, 1900, 980};
    const struct {
        const char* name;
        cIntRect frame;
        cIntRect fitted;
    } cases[] = {
        {"inside", {false, 100, 100, 800, 600}, {false, 100, 100, 800, 600}},
        {"touching every edge", {false, 10, 40, 1900, 980}, {false, 10, 40, 1900, 980}},
        {"45 past the bottom", {false, 100, 465, 800, 600}, {false, 100, 420, 800, 600}},
        {"past the right", {false, 1500, 100, 800, 600}, {false, 1110, 100, 800, 600}},
        {"above and left", {false, -300, 0, 800, 600}, {false, 10, 40, 800, 600}},
        {"higher than the area", {false, 100, 100, 800, 2000}, {false, 100, 40, 800, 980}},
        {"larger than the area", {false, -50, -50, 4000, 3000}, {false, 10, 40, 1900, 980}},
        {"far away", {false, 2000000000, 2000000000, 800, 600}, {false, 1110, 420, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cIntRect fitted = FitFrameInside(c.frame, area);
        EXPECT_EQ(fitted.x, c.fitted.x);
        EXPECT_EQ(fitted.y, c.fitted.y);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
    }
    // Without an area the frame stays.
    const cIntRect kept = FitFrameInside(cIntRect{false, -5, 7, 30, 40}, cIntRect{false, 0, 0, 0, 0});
    EXPECT_EQ(kept.x, -5);
    EXPECT_EQ(kept.height, 40);
}

// A placement partly off the area is written fitted, and one read from the file is fitted when the window opens: the
// whole frame lies inside the area.
TEST_F(ProjectWindowTest, SavedPlacementsAreFittedInsideTheAreaWhenWrittenAndRead) {
    // The area of the main window's screen between the menus and the info bar.
    cProjectWindowHooks hooks;
    hooks.getRequesterArea = [](int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
        *x = 0;
        *y = 40;
        *width = 1200;
        *height = 600;
        return true;
    };
    SetProjectWindowHooks(hooks);
    int32_t area[4];
    GetProjectWindowArea(&area[0], &area[1], &area[2], &area[3]);
    ASSERT_EQ(area[3], 600);
    const auto inside = [&](const cAIRequester* r) {
        return r->mX >= area[0] && r->mY >= area[1] && r->mX + r->mWidth <= area[0] + area[2] &&
               r->mY + r->mHeight <= area[1] + area[3];
    };
    SetMaximisedDefault(0);
    cProjectWindow* window = Open();
    ASSERT_FALSE(window->mRequester->mMaximised);
    // Moved 45 pixels past the bottom of the area.
    cAIRequester* requester = window->mRequester;
    cAIRequester::MoveTo(requester, requester->mX, area[1] + area[3] - requester->mHeight + 45);
    ASSERT_FALSE(inside(requester));
    SaveDisplayDefaults();
    const int32_t reqY = GetConfigString(u"Display", u"ReqY", u"").ToInt();
    const int32_t reqH = GetConfigString(u"Display", u"ReqH", u"").ToInt();
    const int32_t below = requester->mHeight - requester->mInnerTop - requester->mInnerHeight;
    EXPECT_LE(UiScale(reqY + reqH) + below, area[1] + area[3]);

    // A placement stored past the bottom and the right opens inside.
    SetToolkitQuitting(true);
    window->Close(0);
    SetToolkitQuitting(false);
    ResetDisplayDefaultsRead();
    SetConfigString(u"Display", u"ReqX", cWString::Format(u"%d", UiUnscaleFloor(area[0] + area[2]) - 100));
    SetConfigString(u"Display", u"ReqY", cWString::Format(u"%d", UiUnscaleFloor(area[1] + area[3]) - 100));
    cProjectWindow* reopened = Open();
    ASSERT_FALSE(reopened->mRequester->mMaximised);
    EXPECT_TRUE(inside(reopened->mRequester));
    ResetProjectWindowHooks();
}

TEST_F(ProjectWindowTest, DisplayDefaultsOfAnotherClipSizeGiveOnlyTheModes) {
    SetConfigString(u"Display", u"DisplayW", u"640");
    SetConfigString(u"Display", u"DisplayH", u"200");
    SetConfigString(u"Display", u"HideAllButtons", u"1");
    SetConfigString(u"Display", u"ReqMode", u"0");
    SetConfigString(u"Display", u"FlipKeepPosition", u"0");
    SetMaximisedDefault(1);
    cProjectWindow* window = Open();
    EXPECT_FALSE(window->mHideAllButtons);
    EXPECT_EQ(GetMaximisedDefault(), 0);
    EXPECT_FALSE(window->mView.GetKeepPosition());
}

TEST_F(ProjectWindowTest, TheLayoutKeepsTheActiveWindowsView) {
    cProjectWindow* window = Open();
    window->mView.SetAutoFit(false);
    window->mView.SetZoom(2);
    window->SetHideAllButtons(true);
    cConfigFile file;
    cAILayoutEvent layout;
    layout.file = &file;
    layout.section = cWString(u"Layout1");
    ProjectWindowEvent(window->mRequester, kLayoutSaveEvent, &layout);
    EXPECT_EQ(file.GetDouble(u"Layout1", u"Zoom-Zoom", 0), 2);
    EXPECT_TRUE(file.GetBool(u"Layout1", u"Zoom-UI", false));
    EXPECT_TRUE(file.GetBool(u"Layout1", u"Zoom-HideAllButtons", false));
    EXPECT_FALSE(file.GetBool(u"Layout1", u"Zoom-AutoFit", true));
    EXPECT_FALSE(file.GetBool(u"Layout1", u"Zoom-Docking", true));

    window->mView.SetZoom(5);
    window->SetHideAllButtons(false);
    ProjectWindowEvent(window->mRequester, kLayoutLoadEvent, &layout);
    EXPECT_EQ(window->mView.GetZoom(), 2);
    EXPECT_TRUE(window->mHideAllButtons);
    EXPECT_FALSE(IsDockingMode());

    // A layout saved in docking mode switches the mode once.
    file.SetBool(u"Layout1", u"Zoom-Docking", true);
    ProjectWindowEvent(window->mRequester, kLayoutLoadEvent, &layout);
    EXPECT_TRUE(IsDockingMode());
    EXPECT_EQ(window->mPlacement, cProjectWindow::kDocked);

    // A window that is not the active one keeps nothing.
    cProjectWindow* other = Open();
    cConfigFile empty;
    layout.file = &empty;
    ProjectWindowEvent(window->mRequester, kLayoutSaveEvent, &layout);
    EXPECT_EQ(empty.GetDouble(u"Layout1", u"Zoom-Zoom", -1), -1);
    (void)other;
}

} // namespace
