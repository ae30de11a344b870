#include "mainwindow/project_window_navigator.h"

#include <gtest/gtest.h>

#include "document/internal/project_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "mainwindow/navigator.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"

namespace {

// The headless main window with a real document of 320 x 200 made current, its windows linked to the navigator.
class ProjectWindowNavigatorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        nToolkit::InstallHooks(&mNeighbours);
        nCustomPanels::InstallHooks(&mNeighbours);
        nStoryboard::InstallHooks(&mNeighbours);
        nMainWindow::InstallHooks(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        nNavigator::ResetNavigator();
        ResetProjectWindowHooks();
        ResetDisplayDefaultsRead();
        SetMaximisedDefault(0);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    void TearDown() override {
        SetToolkitQuitting(true);
        while (CountProjectWindows() > 0)
            GetProjectWindowAt(0)->Close(0);
        SetToolkitQuitting(false);
        InstallProjectWindowOpening(false);
        ResetProjectWindowHooks();
        nNavigator::ResetNavigator();
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        while (CountOpenDocuments() > mDocumentsBefore)
            delete GetOpenDocument(0);
        FreeAllUndoRecords();
        nToolkit::InstallHooks(nullptr);
        nCustomPanels::InstallHooks(nullptr);
        nStoryboard::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        nProjectWindow::InstallHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
};

TEST_F(ProjectWindowNavigatorTest, TheNavigatorFollowsAndDrivesTheWindowUntilItCloses) {
    StartProjectWindows();
    ASSERT_EQ(CountProjectWindows(), 1);
    cProjectWindow* window = GetProjectWindowAt(0);
    EXPECT_EQ(window->mClip, GetCurrentProject());
    ASSERT_NE(GetNavigatorView(), nullptr);
    EXPECT_NE(GetNavigatorView(), nNavigator::GetStandInView());
    EXPECT_EQ(GetNavigatorZoom(), window->mView.GetZoom());
    // The navigator's corners are the canvas corners in clip pixels.
    const cViewPoint corner = window->mView.CanvasToClipPoint(window->mCanvas[2], window->mCanvas[3]);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].x, corner.x);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].y, corner.y);

    // The navigator's operations act on the window's view, and the window reports back.
    Zoom100();
    EXPECT_EQ(window->mView.GetZoom(), 1);
    ZoomStepIn();
    EXPECT_GT(window->mView.GetZoom(), 1);
    EXPECT_EQ(GetNavigatorZoom(), window->mView.GetZoom());
    EXPECT_FALSE(window->mView.GetAutoFit());
    ZoomFlipX();
    EXPECT_LT(window->mView.GetFlipX(), 0);

    // The docking action docks the window and undocks it again.
    ToggleCanvasDocking();
    EXPECT_EQ(window->mPlacement, cProjectWindow::kDocked);
    ToggleCanvasDocking();
    EXPECT_EQ(window->mPlacement, cProjectWindow::kFloating);

    // Closing the window leaves the navigator without a view.
    SetToolkitQuitting(true);
    window->Close(0);
    SetToolkitQuitting(false);
    EXPECT_EQ(CountProjectWindows(), 0);
    EXPECT_EQ(GetNavigatorView(), nullptr);
}

} // namespace
