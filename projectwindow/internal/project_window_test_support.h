#pragma once
// The fixture the project window tests share: the headless main window at a size, a real configuration set, the
// project neighbours installed, the window hooks and defaults reset, and a document of 320 x 200 made current; at the
// end every window closed without a question, docking off, the hooks reset and the documents closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"

class cProjectWindowTest : public cRequesterScreenTest {
protected:
    // The first step of a SetUp: the main window of width x height pixels, the configuration, the neighbours, the
    // window hooks and defaults; no document yet.
    void StartWindows(int32_t width, int32_t height) {
        cRequesterScreenTest::SetUp();
        mRecord->width = width;
        mRecord->height = height;
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        InstallProjectNeighbours(&mNeighbours);
        ResetProjectWindowHooks();
        ResetDisplayDefaultsRead();
        SetMaximisedDefault(0);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
    }
    // The document of 320 x 200, made current.
    void MakeDocument() {
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    // The first step of a TearDown: windows go with their requesters; the quitting flag lets nothing ask.
    void CloseWindows() {
        SetToolkitQuitting(true);
        while (CountProjectWindows() > 0)
            GetProjectWindowAt(0)->Close(0);
        SetToolkitQuitting(false);
        if (IsDockingMode())
            SetDockingMode(false, nullptr);
    }
    // The last step of a TearDown.
    void EndWindows() {
        ResetProjectWindowHooks();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
};
