// External saver modules through the program's own way in: a saver module in the plug-in folder becomes a save format,
// and a Tolvex script handed to the headless first instance saves the clip through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application_run.h"
#include "app/internal/headless_script_test_support.h"
#include "config/config_manager.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/modules/internal/external_modules_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"

namespace {

// Puts a saver module into a plug-in folder of its own and prepares three numbered pictures for
// the script to load. The save format and the module lists outlive a single test, so TearDown puts
// them back.
class ExternalModulesScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only leaves the base's SetUp; this check ends the present
        // one too.
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        std::filesystem::create_directories(mBase + "/plugins/saver");
        std::filesystem::copy_file(std::string(CORVANA_TEST_MODULES) + "/corvana_test_module_saver.so",
                                   mBase + "/plugins/saver/test_saver.so");
        // The module is already in place when the folder is named, and the resets below come after
        // both, so that the next listing of savers is made from this folder and not from earlier
        // results.
        cConfigManager::Get()->SetPluginsFolder(PathOf(mBase + "/plugins"));
        ResetExternalModuleScans();
        ResetSaverInfoList();
        ClearImageFileInfoCache();
        nApplicationRun::InstallDocumentOpening();
        InstallScriptCommands();
        // Kept because the script changes the format for the whole process.
        mSaveFormat = GetSaveFormat();
        std::filesystem::create_directories(mBase + "/seq");
        std::filesystem::create_directories(mBase + "/out");
        std::vector<std::string> names;
        // Gives shot_0001.png to shot_0003.png; the fixed "000" prefix keeps four digits only up
        // to 9.
        for (int32_t i = 1; i <= 3; ++i)
            names.push_back(mBase + "/seq/shot_000" + std::to_string(i) + ".png");
        ASSERT_TRUE(WriteFramesWithImageMagick(names, 40, 20, mBase + "/frame.raw"));
    }

    // The lists are reset again so that later tests do not find this test's module, and the base
    // is taken down last, after everything built on it.
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        ResetSaverInfoList();
        ResetExternalModuleScans();
        SetMainWindowSeams({});
        ClearImageFileInfoCache();
        cHeadlessScriptTest::TearDown();
    }

    int32_t mSaveFormat = 0;
};

} // namespace

// The module's format is listed with id 1015; chosen by its mode text, the clip goes to the module as one movie with
// the module's extension, every frame rendered as the program composes it.
TEST_F(ExternalModulesScriptTest, AScriptSavesTheClipThroughASaverModule) {
    // Id and name must match on the same entry; two entries with one match each would not do.
    bool listed = false;
    for (const cSaverInfo* info : GetSaverInfoList())
        listed = listed || (info->mId == 1015 && Narrow(info->mName) == "Test saver 9");
    EXPECT_TRUE(listed);

    const std::string script = mBase + "/module.tlx";
    // The format starts as "png", so finding 1015 afterwards shows that the second cv_savemode
    // took effect. The file is asked for as movie.avi on purpose, to see the module's own
    // extension replace it.
    ASSERT_TRUE(WriteTestFile(script, "cv_savemode \"png\"\n"
                                      "cv_loadsequence \"" +
                                          mBase +
                                          "/seq/shot_0001.png\" preload\n"
                                          "cv_savemode \"mode=1015\"\n"
                                          "cv_savesequence \"" +
                                          mBase + "/out/movie.avi\"\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    // The script ran in this process, so its format and its clip can be read directly.
    EXPECT_EQ(GetSaveFormat(), 1015);

    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    // Both ends count: frames 0 to 2, for instance, make 3.
    const int32_t frames = clip->GetLastFrame() - clip->GetFirstFrame() + 1;
    ASSERT_EQ(frames, 3);
    std::ifstream in(mBase + "/out/movie.tmov");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    // The size and the frame count in the header tie the module's output to the clip; the stream
    // now stands at the option line, which has to be read before the frame lines.
    EXPECT_EQ(line, "TMOV 320 200 3 24");
    std::getline(in, line);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the line open.
    EXPECT_EQ(line.rfind("option 0 ", 0), 0u) << line;
    cRGBABlock composed(clip->mWidth, clip->mHeight);
    for (int32_t k = 0; k < frames; ++k) {
        // The module writes one line per frame in playing order, so line k is compared with the
        // frame k places after the first.
        ASSERT_TRUE(std::getline(in, line));
        ASSERT_EQ(ComposeProjectFrame(composed, clip, clip->GetFirstFrame() + k, kComposeWithBackground), 1);
        // Two samples per frame: a corner, and the middle of the 320 by 200 page.
        const cRGBAPixel corner = composed.At(0, 0), centre = composed.At(160, 100);
        char expected[64];
        // Alpha, red, green and blue as two hex digits each: an opaque red corner in frame 0
        // begins "frame 0 ffff0000". Such a line has 25 characters and fits the buffer.
        std::snprintf(expected, sizeof(expected), "frame %d %02x%02x%02x%02x %02x%02x%02x%02x", k, corner.a, corner.r,
                      corner.g, corner.b, centre.a, centre.r, centre.g, centre.b);
        EXPECT_EQ(line, expected);
        // The centre shows the right half of test frame k.
        EXPECT_EQ(uint32_t(centre.a) << 24 | uint32_t(centre.r) << 16 | uint32_t(centre.g) << 8 | centre.b,
                  SequenceRightColour(k));
    }
    // The requested name must not appear beside the movie.
    EXPECT_FALSE(std::filesystem::exists(mBase + "/out/movie.avi"));
}
