#include "app/clip_export_links.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "document/neighbours.h"
#include "effects/values/profile.h"
#include "formats/savers/ae_saver.h"
#include "formats/savers/flix_saver.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"
#include "shell/unattended_run.h"

namespace {

// The Flix address the send step starts its link with, as the localisation gives it.
const cWString& FlixLinkText(uint32_t identifier) {
    static const cWString address(u"http://127.0.0.1:35980/import?xml=");
    static const cWString none;
    return identifier == 10530910 ? address : none;
}

// The links the program's opener hands on: a stand-in "xdg-open" first on the search path writes its argument to a
// file, so that the test sees whether a browser would have been started (written aside and renamed, so that the file
// never shows up empty).
class ClipExportLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        std::filesystem::create_directories(mFolder / "bin");
        ASSERT_TRUE(WriteTestFile(mFolder / "bin/xdg-open",
                                  "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (mFolder / "opening") + "\" && mv \"" +
                                      (mFolder / "opening") + "\" \"" + (mFolder / "opened") + "\"\n"));
        ASSERT_EQ(chmod((mFolder / "bin/xdg-open").c_str(), 0755), 0);
        const char* path = getenv("PATH");
        mPath = path != nullptr ? path : "";
        setenv("PATH", ((mFolder / "bin") + ":" + mPath).c_str(), 1);
        mUnattended = IsUnattendedRun();
        nBase::nUserInteraction::SetLocalizedTextHook(&FlixLinkText);
        InstallClipExportLinks();
    }
    void TearDown() override {
        setenv("PATH", mPath.c_str(), 1);
        SetUnattendedRun(mUnattended);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        SetFlixLinkOpener(nullptr);
        SetCameraProfileTextHook(nullptr);
    }
    // What the stand-in browser was given, once it has run (or empty after a few seconds).
    std::string Opened() const {
        for (int i = 0; i < 100 && !std::filesystem::exists(mFolder / "opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadTestFile(mFolder / "opened");
    }

    cTempFolder mFolder;
    std::string mPath;
    bool mUnattended = false;
};

// An unattended run (the headless program) never starts a browser; a watched run opens the checked web address.
TEST_F(ClipExportLinks, TheFlixSendOpensABrowserOnlyWhenSomeoneWatches) {
    const cWString xml = Wide(mFolder / "my board.xml");
    SetUnattendedRun(true);
    EXPECT_FALSE(SendToFlix(xml));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "opened"));

    SetUnattendedRun(false);
    EXPECT_TRUE(SendToFlix(xml));
    EXPECT_EQ(Opened(), "http://127.0.0.1:35980/import?xml=" + mFolder.Path() + "/my%20board.xml");
}

// The camera path's stored easing profile as the profile's own text; a path without one has the straight profile.
TEST_F(ClipExportLinks, TheCameraProfileIsReadFromItsStoredKeys) {
    cCameraPath path;
    EXPECT_EQ(GetCameraProfileText(path), cProfile().ToString());
    cProfile eased;
    eased.AddPoint(0.5, 0.25);
    eased.SetMode(cProfile::kModeSmooth);
    cConfigFile information;
    ASSERT_TRUE(eased.Save(information, cWString(u"Camera"), cWString(u"mProfile_")));
    path.mProfile.Load(information, cWString(u"Camera"), cWString(u"mProfile_"));
    EXPECT_EQ(GetCameraProfileText(path), eased.ToString());
    EXPECT_NE(eased.ToString(), cProfile().ToString());
}

} // namespace
