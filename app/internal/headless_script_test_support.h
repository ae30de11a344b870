#pragma once
// Test support for scripts handed to the headless first instance: the headless main window with a real configuration
// (in a temporary folder) and a new document of 320 x 200 current, the script commands installed as the program
// installs them, and a script handed over as a second start hands it over.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/application_run.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "formats/pack_frame_source.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/event_routing.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "platform/instance_link.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

class cHeadlessScriptTest : public cRequesterScreenTest {
protected:
    // The configuration and the current document; a test's own set-up follows (under ASSERT_NO_FATAL_FAILURE), then
    // InstallScriptCommands().
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }

    // The script commands as the program installs them; commands of second instances run through the dispatcher.
    void InstallScriptCommands() {
        nApplicationRun::InstallScriptCommandSeams();
        // Loaded sequences and movies read their frames through the program's opener of packed sources.
        InstallPackSourceOpener();
        cMainWindowSeams seams;
        seams.runQueuedCommand = RunQueuedCommand;
        SetMainWindowSeams(seams);
    }

    // Closes the documents the test opened and drops the configuration; a test's own tear-down (and
    // SetMainWindowSeams({})) comes first. The program never deletes its last clip without making another current
    // (closing the last project opens an empty one), so nothing rebinds the main paint context here: it goes back to
    // its zero start rather than keep pointing at a deleted clip for the next test of the process.
    void TearDown() override {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        GetMainPaintContext() = cPaintContext{};
        nPackSources::InstallHooks(nullptr);
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The script file named on a second start's command line ("script=" on it), handed over as the second start
    // builds its command and taken by the first instance's loop: queued, pumped out as a command event and routed.
    // The answer's kind; -1 when nothing answered.
    int32_t HandOverScript(const std::string& path) {
        const cWString command = BuildHandOverCommand(Wide("script=" + path), Wide(mBase));
        int32_t answered = -1;
        QueueDdeCommand(
            command, [&answered](const nPlatform::cInstanceAnswer& answer) { answered = answer.status; }, true, 1);
        for (int32_t guard = 0; guard < 10 && answered < 0; ++guard) {
            if (cInputEvent* event = PumpMessages(1); event != nullptr) {
                RouteInputEvent(event);
                FreeInputEvent(event);
            }
        }
        return answered;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
};
