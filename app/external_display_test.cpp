/*
 * Checks the external display from the receiving end, with a fake output registered at the video
 * feed. The fixture opens a 64 by 48 clip, registers the output, opens it by name and switches the
 * feed on. From then on a change travels from the clip through the view and the feed into the
 * output's callbacks, which append text to one global list. The tests compare that list, so it is
 * emptied before each step whose calls matter.
 */
#include "app/external_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "script/video_out_feed.h"

namespace {

// An output that writes down what reaches it: "clear", or the region and whether it came through the feed's copy.
std::vector<std::string> gExternalCalls;
// Address of the display buffer's first row, set in SetUp once a clip exists. ExternalRegion
// compares addresses, not contents: a different pointer marks the region as copied.
const uint8_t* gDisplayPixels = nullptr;
int64_t ExternalOpen(cVideoListener*, int32_t, int32_t) {
    return 1;
}
int64_t ExternalClose(cVideoListener*) {
    return 1;
}
int64_t ExternalClear(cVideoListener*, int64_t, cVideoListener*) {
    gExternalCalls.push_back("clear");
    return 1;
}
// Writes, for example, "10 4 6 3" when the image points at the clip's own buffer and "10 4 6 3
// copied" when it does not. The two unnamed integers are left out of the record.
int64_t ExternalRegion(cVideoListener*, const cVideoOutImage* image, int32_t sx, int32_t sy, int32_t, int32_t,
                       int32_t w, int32_t h) {
    gExternalCalls.push_back(std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(w) + " " +
                             std::to_string(h) + (image->pixels == gDisplayPixels ? "" : " copied"));
    return 1;
}

// Whether a written-down region holds the rectangle.
bool Covers(const std::string& call, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t rx = 0, ry = 0, rw = 0, rh = 0;
    // "clear" yields no number and so covers nothing, while a trailing " copied" is ignored.
    if (std::sscanf(call.c_str(), "%d %d %d %d", &rx, &ry, &rw, &rh) != 4)
        return false;
    // Containment is enough, since a larger region also carries the change: "8 4 8 4" covers 10 4
    // 6 3, as 8 + 8 reaches 16 and 4 + 4 passes 7.
    return rx <= x && ry <= y && rx + rw >= x + w && ry + rh >= y + h;
}

// Member order matters: mHome builds its path from mFolder, and mDocumentsBefore is counted before
// SetUp opens the clip, so that TearDown closes just what the test opened.
class ExternalDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        std::filesystem::create_directories(mFolder.Path() + "/root");
        WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        auto* document = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        document->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        gDisplayPixels = reinterpret_cast<const uint8_t*>(GetCurrentProject()->GetDisplayBuffer()->Row(0));
        // Members not assigned below stay zero.
        std::memset(&mOutput, 0, sizeof mOutput);
        mOutput.name = "Monitor";
        mOutput.width = 64;
        mOutput.height = 48;
        mOutput.Open = &ExternalOpen;
        mOutput.Close = &ExternalClose;
        mOutput.Clear = &ExternalClear;
        mOutput.SendRegion = &ExternalRegion;
        RegisterVideoListener(&mOutput);
        SetVideoListenerOpen("Monitor", true);
        SetVideoFeed(true);
        // Drops whatever registering and opening wrote down, so each test starts with an empty
        // list.
        gExternalCalls.clear();
    }
    void TearDown() override {
        // The feed is shut down while mOutput, registered by address, still exists. Closing the
        // documents then makes the clip let its view go, which clears the view pointer; otherwise
        // the next OpenExternalDisplay would return 1 without sending anything.
        ShutDownVideoFeed();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        cConfigManager::Destroy();
    }

    cTempFolder mFolder;
    cScopedEnv mHome{"XDG_CONFIG_HOME", mFolder.Path() + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cVideoListener mOutput;
};

// The comparison is case-sensitive, so "Fast" counts as full.
TEST_F(ExternalDisplay, TheStoredModeIsFullUnlessItIsExactlyFast) {
    const std::pair<const char16_t*, bool> cases[] = {{u"full", true}, {u"Fast", true}, {u"fast", false}, {u"", true}};
    for (const auto& [mode, full] : cases) {
        SetConfigString(u"DisplayRefresh", u"Mode", mode);
        const cWString text(mode);
        EXPECT_EQ(IsDisplayRefreshFull(), full) << std::string(text.View().begin(), text.View().end());
    }
}

// The view sends the whole clip when it opens, then every change of the clip; switching to fast sends one last
// complete picture in full mode, after which the changes wait to be gathered.
TEST_F(ExternalDisplay, TheViewForwardsTheClipsChangesToTheOutputs) {
    // Stored before opening, because the view takes its mode from the configuration when it is
    // made.
    SetConfigString(u"DisplayRefresh", u"Mode", u"full");
    ASSERT_EQ(OpenExternalDisplay(), 1);
    EXPECT_EQ(gExternalCalls, (std::vector<std::string>{"clear", "0 0 64 48"}));
    gExternalCalls.clear();
    GetCurrentProject()->UpdateRegion(10, 4, 6, 3, 0);
    ASSERT_FALSE(gExternalCalls.empty());
    EXPECT_TRUE(Covers(gExternalCalls.back(), 10, 4, 6, 3)) << gExternalCalls.back();
    EXPECT_EQ(gExternalCalls.back().find("copied"), std::string::npos) << gExternalCalls.back();

    gExternalCalls.clear();
    SetDisplayRefreshFull(false);
    // The whole clip goes out before the fast bit is set, so the switch itself still reaches the
    // output at once.
    EXPECT_EQ(gExternalCalls, (std::vector<std::string>{"clear", "0 0 64 48"}));
    EXPECT_FALSE(IsDisplayRefreshFull());
    const cWString stored = GetConfigString(u"DisplayRefresh", u"Mode", u"");
    EXPECT_EQ(std::string(stored.View().begin(), stored.View().end()), "fast");
    // In the fast mode the clip gathers the changes for the view and hands them over later, not at once.
    gExternalCalls.clear();
    // The same rectangle as before, so only the mode can account for the different result.
    GetCurrentProject()->UpdateRegion(10, 4, 6, 3, 0);
    EXPECT_TRUE(gExternalCalls.empty());
    // Flushes the rectangle still waiting and leaves "full" stored, while the output is still
    // registered.
    SetDisplayRefreshFull(true);
}

} // namespace
