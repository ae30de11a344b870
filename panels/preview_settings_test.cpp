#include "panels/preview_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/neighbours.h"
#include "document/proxy_clip.h"
#include "document/proxy_file.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/temp_folder.h"
#include "playback/remote_control.h"

namespace {

// A configuration set of its own and a clip whose renderer follows the render mode.
class PreviewSettings : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(16, 8, u"Clip");
        SetClipProxyFactory(&NewProxyClipRender);
        RebuildAllProxies(true);
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n"));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        cConfigManager::Destroy();
        SetProxyRenderingMode(1);
        SetProxyJPEGQuality(50);
        nPlayback::SetPlayAllFrames(false);
        SetClipProxyFactory(nullptr);
        RebuildAllProxies(true);
        cClipTest::TearDown();
    }
    static cWString Stored(const char16_t* key) {
        return GetConfigString(cWString(u"PreviewSet"), cWString(key), cWString(u"absent"));
    }

    cTempFolder mFolder;
};

// The five keys are read as stored (the quality is not clamped here), only a render mode of 0 gives clips the
// on-demand renderer, only a timing warning of 1 is on; saving writes back what was read.
TEST_F(PreviewSettings, KeysAreReadAsStoredAndWrittenBack) {
    struct {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> stored;
        int32_t mode, quality, showTC;
        bool playAll, warning, rendering;
    } cases[] = {
        {"nothing stored: the defaults", {}, 1, 50, 0, false, false, true},
        {"render mode 2 still renders", {{u"RenderMode", u"2"}}, 2, 50, 0, false, false, true},
        {"render mode 0 composes on demand", {{u"RenderMode", u"0"}, {u"Quality", u"0"}}, 0, 0, 0, false, false, false},
        {"a quality of 250 stays as read", {{u"Quality", u"250"}}, 1, 250, 0, false, false, true},
        {"a timing warning of 2 is off", {{u"TimingWarning", u"2"}}, 1, 50, 0, false, false, true},
        // Last: a key that is missing keeps the value of the run, and these are not reset between the cases.
        {"every key set",
         {{u"RenderMode", u"3"},
          {u"Quality", u"80"},
          {u"ShowTC", u"1"},
          {u"PlayAllFrame", u"1"},
          {u"TimingWarning", u"1"}},
         3,
         80,
         1,
         true,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetProxyRenderingMode(1);
        SetProxyJPEGQuality(50);
        nPlayback::SetPlayAllFrames(false);
        cConfigManager::Get()->ConfigFile()->RemoveSection(cWString(u"PreviewSet"));
        for (const auto& [key, value] : c.stored)
            SetConfigString(cWString(u"PreviewSet"), cWString(key), cWString(value));
        LoadPreviewSettings();
        EXPECT_EQ(IsProxyRenderingEnabled(), c.mode);
        EXPECT_EQ(GetProxyJPEGQuality(), c.quality);
        EXPECT_EQ(GetShowTC(), c.showTC);
        EXPECT_EQ(GetPlayAllFrame() != 0, c.playAll);
        EXPECT_EQ(GetTimingWarning(), c.warning);
        EXPECT_EQ(dynamic_cast<cProxyClipRender*>(mClip->mProxy) != nullptr, c.rendering);

        SavePreviewSettings();
        EXPECT_EQ(Stored(u"RenderMode").ToInt(), c.mode);
        EXPECT_EQ(Stored(u"Quality").ToInt(), c.quality);
        EXPECT_EQ(Stored(u"ShowTC").ToInt(), c.showTC);
        EXPECT_EQ(Stored(u"PlayAllFrame").ToInt(), c.playAll ? 1 : 0);
        EXPECT_EQ(Stored(u"TimingWarning").ToInt(), c.warning ? 1 : 0);
    }
}

} // namespace
