// The clip structure export from a Tolvex script handed to the headless first instance: cv_clipsavestructure writes
// the current clip's exposure sheet and its layered Photoshop documents, and answers -1 for a call without format.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/instance_link.h"

namespace {

class ClipStructureScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the macro stops
        // here too, so no commands are installed on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
    }
    void TearDown() override {
        // Cleared before the base fixture is taken down, so no seam set during the test outlives
        // it.
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }
};

TEST_F(ClipStructureScriptTest, AScriptExportsTheCurrentClipsStructure) {
    // The current clip runs three frames.
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    // One frame plus two more exposures gives frames 0 to 2.
    ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, 2));
    const std::string script = mBase + "/structure.tlx";
    // Each result is stored straight after its command, behind an x, so that an empty answer still
    // leaves a text to check.
    ASSERT_TRUE(WriteTestFile(script, "cv_clipsavestructure \"" + mBase +
                                          "/sheet.csv\" CSV csvonly on exposurelabel \"Key\"\n"
                                          "cv_writeprojectstring Check csv 'x'result\n"
                                          "cv_clipsavestructure \"" +
                                          mBase +
                                          "/frame.psd\" PSD markin 2 markout 0\n"
                                          "cv_writeprojectstring Check psd 'x'result\n"
                                          "cv_clipsavestructure \"" +
                                          mBase +
                                          "/alone.psd\"\n"
                                          "cv_writeprojectstring Check alone 'x'result\n"));
    // The checks below do not wait, so they rely on the script having finished when this returns.
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cConfigFile& settings = GetCurrentStoryboard()->GetSettings();
    // A bare x is an empty result; the fallback ? would mean that nothing was stored.
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"csv", u"?")), "x");
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"psd", u"?")), "x");
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"alone", u"?")), "x-1");
    EXPECT_FALSE(FileBytes(mBase + "/sheet.csv").empty());
    // The marks were given backwards, 2 then 0, yet all three frames are expected, numbered from
    // 00000.
    for (const char* name : {"/frame00000.psd", "/frame00001.psd", "/frame00002.psd"})
        EXPECT_FALSE(FileBytes(mBase + name).empty()) << name;
    // The .psd extension alone does not select a format.
    EXPECT_TRUE(FileBytes(mBase + "/alone.psd").empty());
}

} // namespace
