// A picture opened with the Open action goes through the footage import (at once, without a screen to ask on) and
// becomes the current project with the stored choices, and the project window in front shows it; the tabs of the two
// projects bring each one's window back in front.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/application_run.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/file_browser_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/window_canvas.h"
#include "shell/input_queue.h"

namespace {

namespace fs = std::filesystem;

// The headless main window with a real configuration, a white 320 x 200 document current with a project window
// open on it, and the program's opener installed as the program installs it.
class OpenImageWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        mDisplay->SetClientRect({0, 0, 1200, 700});
        mRecord->width = 1200;
        mRecord->height = 700;
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetProjectWindowHooks();
        ResetDisplayDefaultsRead();
        SetMaximisedDefault(1);
        InstallWindowCanvas(true);
        InstallProjectWindowOpening(true);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        ASSERT_EQ(CountProjectWindows(), 1);
        ClearImageFileInfoCache();
        nApplicationRun::InstallDocumentOpening();
        mSaveFormat = GetSaveFormat();
        // The picture: a gradient from red on the left to blue on the right.
        cRGBABlock picture(320, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x)
                picture.At(x, y) = cRGBAPixel{uint8_t(x * 255 / 319), 0, uint8_t(255 - x * 255 / 319), 255};
        SetSaveFormat(kImageFormatPng);
        cFilePath path = PathOf(mPicture);
        ASSERT_EQ(SaveImageInCurrentFormat(path, picture), 0);
    }

    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        nBase::nUserInteraction::SetTextHook(nullptr);
        ClearImageFileInfoCache();
        SetToolkitQuitting(true);
        while (CountProjectWindows() > 0)
            GetProjectWindowAt(0)->Close(0);
        SetToolkitQuitting(false);
        InstallProjectWindowOpening(false);
        InstallWindowCanvas(false);
        ResetProjectWindowHooks();
        SetMaximisedDefault(0);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The front-most project window in the toolkit's window list.
    static cProjectWindow* FrontWindow() {
        for (cAIRequester* each = GetFrontRequester(); each != nullptr; each = each->mBackLink)
            if (cProjectWindow* window = GetProjectWindow(each))
                return window;
        return nullptr;
    }

    // Whether the window's canvas, drawn again from its clip, shows both ends of the gradient.
    static bool ShowsPicture(cProjectWindow* window) {
        if (window == nullptr)
            return false;
        RecomposeWindowIfNeeded(window);
        window->RedrawCanvas(false);
        if (window->mCanvasDrawing == nullptr)
            return false;
        const cRGBABlock& canvas = window->mCanvasDrawing->Image();
        int32_t red = 0, blue = 0;
        for (int32_t y = 0; y < canvas.Height(); ++y)
            for (int32_t x = 0; x < canvas.Width(); ++x) {
                const cRGBAPixel& pixel = canvas.At(x, y);
                red += pixel.r > 230 && pixel.g < 24 && pixel.b < 24 ? 1 : 0;
                blue += pixel.b > 230 && pixel.g < 24 && pixel.r < 24 ? 1 : 0;
            }
        return red >= 100 && blue >= 100;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const std::string mPicture = mBase + "/open.png";
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    int32_t mSaveFormat = 0;
};

TEST_F(OpenImageWindowTest, AnOpenedPictureIsTheCurrentProjectAndShowsInTheWindowInFront) {
    cProjectWindow* first = FrontWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(ShowsPicture(first));

    cFileBrowserAnswer answer(mPicture);
    RunActionList("LoadProject");

    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, mDocument);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetStoryboard(), opened);
    EXPECT_EQ(clip->mWidth, 320);
    EXPECT_EQ(clip->mHeight, 200);
    cProjectWindow* front = FrontWindow();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->mClip, clip) << "the window in front shows the opened picture's clip";
    EXPECT_EQ(GetProjectWindow(GetActiveZoomWindow()), front);
    EXPECT_TRUE(ShowsPicture(front));

    // The tabs switch between the two projects: each brings its own window in front.
    mDocument->Activate();
    EXPECT_EQ(GetCurrentStoryboard(), mDocument);
    EXPECT_EQ(FrontWindow(), first);
    EXPECT_FALSE(ShowsPicture(FrontWindow()));
    opened->Activate();
    EXPECT_EQ(GetCurrentProject(), clip);
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_TRUE(ShowsPicture(FrontWindow()));
}

// The picture goes through the footage import, which makes its project at the rate of the document current before
// it (here 25 frames a second) and numbers its frames from 0.
TEST_F(OpenImageWindowTest, TheOpenedPictureTakesTheRateOfTheCurrentDocument) {
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete mDocument;
    mDocument = new cStoryboard(320, 200, 25.0, 1.0, 0, 1, false);
    mDocument->Activate();
    cProjectWindow* first = FrontWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->mClip, GetCurrentProject());

    cFileBrowserAnswer answer(mPicture);
    RunActionList("LoadProject");
    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, mDocument);
    cProjectWindow* front = FrontWindow();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front, first);
    EXPECT_EQ(opened->GetStartFrame(), 0);
    EXPECT_EQ(opened->GetFrameRate(), 25.0);
    EXPECT_TRUE(ShowsPicture(front));
}

// The area the main window leaves free for requesters, narrower than the screen: bands along the top and the bottom.
bool FreeArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 51;
    *width = 1200;
    *height = 700 - 51 - 30;
    return true;
}

// With the maximised default on, the picture's window opens maximised over the free area, as the first window:
// not left at the floating rectangle of its default size (small for a small picture) under the maximised mark.
TEST_F(OpenImageWindowTest, TheOpenedPicturesWindowFillsTheFreeArea) {
    cToolkitSeams seams;
    seams.getFreeMainArea = FreeArea;
    SetToolkitSeams(seams);
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete mDocument;
    mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
    mDocument->Activate();
    cProjectWindow* first = FrontWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->mRequester, nullptr);

    cFileBrowserAnswer answer(mPicture);
    RunActionList("LoadProject");
    ASSERT_NE(GetCurrentStoryboard(), mDocument);
    cProjectWindow* front = FrontWindow();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front, first);
    ASSERT_NE(front->mRequester, nullptr);

    int32_t area[4];
    FreeArea(&area[0], &area[1], &area[2], &area[3]);
    for (const cProjectWindow* each : {first, front}) {
        const cAIRequester* requester = each->mRequester;
        EXPECT_TRUE(requester->IsMaximised());
        EXPECT_EQ(requester->mX, area[0]);
        EXPECT_EQ(requester->mY, area[1]);
        EXPECT_EQ(requester->mWidth, area[2]);
        EXPECT_EQ(requester->mHeight, area[3]);
        // The canvas grows with the window: far beyond the picture's 200 rows.
        EXPECT_GT(each->mCanvas[3], area[3] / 2);
    }
    EXPECT_EQ(front->mCanvas[2], first->mCanvas[2]);
    EXPECT_EQ(front->mCanvas[3], first->mCanvas[3]);
    EXPECT_TRUE(ShowsPicture(front));
}

// File lists ask the image-file cache for thumbnails; a project file answers with the icon its save stored, and a
// project cut short before its icon answers with none (the list then shows it as unreadable).
TEST_F(OpenImageWindowTest, FileListsShowAProjectByItsStoredIcon) {
    const std::string saved = mBase + "/white.crvp";
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(saved)), 0);
    ClearImageFileInfoCache();
    std::unique_ptr<cRGBABlock> listed(GetImageFileThumbnail(PathOf(saved), 1));
    ASSERT_NE(listed, nullptr);
    // The white 320 x 200 clip fitted in 128 x 128.
    ASSERT_EQ(listed->Width(), 128);
    ASSERT_EQ(listed->Height(), 80);
    const std::unique_ptr<cRGBABlock> icon(ReadProjectIcon(PathOf(saved)));
    ASSERT_NE(icon, nullptr);
    for (int32_t y = 0; y < listed->Height(); ++y)
        for (int32_t x = 0; x < listed->Width(); ++x) {
            ASSERT_EQ(listed->At(x, y), icon->At(x, y)) << x << "," << y;
            ASSERT_EQ(listed->At(x, y), (cRGBAPixel{255, 255, 255, 255})) << x << "," << y;
        }
    // Asked again, the stored thumbnail answers without a new read.
    std::unique_ptr<cRGBABlock> again(GetImageFileThumbnail(PathOf(saved), 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Width(), 128);

    const std::string cut = mBase + "/cut.crvp";
    std::string bytes = ReadTestFile(saved);
    ASSERT_GT(bytes.size(), size_t(64));
    bytes.resize(64);
    ASSERT_TRUE(WriteTestFile(cut, bytes));
    EXPECT_EQ(std::unique_ptr<cRGBABlock>(GetImageFileThumbnail(PathOf(cut), 1)), nullptr);
}

} // namespace
