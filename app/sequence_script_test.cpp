// Image sequences through the program's own way in: a Tolvex script handed to the headless first instance loads a
// numbered PNG sequence as a layer and saves the clip back as PNG and BMP sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application_run.h"
#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"

namespace {

// Smaller than the clip and the camera frame, and even in both directions, so the picture centres
// on whole pixels and splits into two equal halves: 20 columns of the left colour, then 20 of the
// right.
constexpr int32_t kFileWidth = 40;
constexpr int32_t kFileHeight = 20;

class SequenceScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only leaves the base's own SetUp; the macro makes this one
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        ClearImageFileInfoCache();
        nApplicationRun::InstallDocumentOpening();
        InstallScriptCommands();
        // The scripts change the save format with cv_savemode, and it outlasts a script, so the
        // value is read before any script runs and put back in TearDown.
        mSaveFormat = GetSaveFormat();
        std::filesystem::create_directories(mBase + "/seq");
        std::filesystem::create_directories(mBase + "/out");
        std::vector<std::string> names;
        // The single digit is appended to "000", so this naming holds for up to nine files. The
        // checks count frames from 0: shot_0001 is test frame 0 and shot_0005 is test frame 4.
        for (int32_t i = 1; i <= 5; ++i)
            names.push_back(mBase + "/seq/shot_000" + std::to_string(i) + ".png");
        ASSERT_TRUE(WriteFramesWithImageMagick(names, kFileWidth, kFileHeight, mBase + "/frame.raw"));
    }

    // Undoes this fixture's own settings first and leaves the base's teardown for last, the
    // reverse of SetUp.
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        SetMainWindowSeams({});
        ClearImageFileInfoCache();
        cHeadlessScriptTest::TearDown();
    }

    // The saved frame, read by ImageMagick, shows test frame k centred in the 320 x 200 clip.
    void ExpectSavedFrame(const std::string& name, int32_t k) {
        SCOPED_TRACE(name);
        const cStraightPixels pixels = ReadWithImageMagick(mBase + "/out/" + name);
        // The lookup below assumes rows of 320 pixels and checks no bounds, so a picture of
        // another size has to end the check here. That leaves this helper only; the caller goes on
        // with its next file.
        ASSERT_EQ(pixels.width, 320);
        ASSERT_EQ(pixels.height, 200);
        // Packs the R, G, B, A bytes into 0xAARRGGBB, the order the expected colours use: bytes 10
        // 20 30 ff (hex) become 0xff102030.
        const auto at = [&pixels](int32_t x, int32_t y) {
            const uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * 320 + x) * 4];
            return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        // Gives left 140 and top 90. The probes are then (140, 90) and (159, 109) for the left
        // half, (160, 90) and (179, 109) for the right: opposite corners of each half, so a
        // picture moved by even one pixel is noticed.
        const int32_t left = (320 - kFileWidth) / 2, top = (200 - kFileHeight) / 2;
        EXPECT_EQ(at(left, top), SequenceLeftColour(k));
        EXPECT_EQ(at(left + kFileWidth / 2 - 1, top + kFileHeight - 1), SequenceLeftColour(k));
        EXPECT_EQ(at(left + kFileWidth / 2, top), SequenceRightColour(k));
        EXPECT_EQ(at(left + kFileWidth - 1, top + kFileHeight - 1), SequenceRightColour(k));
    }

    int32_t mSaveFormat = 0;
};

TEST_F(SequenceScriptTest, AHandedOverScriptLoadsASequenceAndSavesItBack) {
    const std::string script = mBase + "/sequence.tlx";
    // The sequence is named by its third file, yet all five frames are expected. The second save
    // runs in "bmp" mode under a .png name: the save mode, not the name, decides the extension
    // written.
    ASSERT_TRUE(WriteTestFile(script, "cv_savemode \"png\"\n"
                                      "cv_loadsequence \"" +
                                          mBase +
                                          "/seq/shot_0003.png\" preload\n"
                                          "cv_savesequence \"" +
                                          mBase +
                                          "/out/render_0001.png\"\n"
                                          "cv_savemode \"bmp\"\n"
                                          "cv_savesequence \"" +
                                          mBase + "/out/part.png\" 1 2\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 5);
    // The layer is named after the part of the path that the files share, without number and
    // extension.
    EXPECT_EQ(Narrow(layer->mName), mBase + "/seq/shot_");

    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(mBase + "/out"))
        saved.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"part00000.bmp", "part00001.bmp", "render_0001.png", "render_0002.png",
                                               "render_0003.png", "render_0004.png", "render_0005.png"}));
    for (int32_t k = 0; k < 5; ++k)
        ExpectSavedFrame("render_000" + std::to_string(k + 1) + ".png", k);
    // The range "1 2" counts clip frames from 0, while the file numbers start at 0 whatever the
    // range: part00000 holds frame 1, which came from shot_0002.
    ExpectSavedFrame("part00000.bmp", 1);
    ExpectSavedFrame("part00001.bmp", 2);
}

// The export of the Done-when: a script exports the clip and the whole project as PNG sequences through the
// current saver; every file exists and holds the frame the program composes.
TEST_F(SequenceScriptTest, AScriptExportsTheClipAndTheProjectAsPngSequences) {
    const std::string script = mBase + "/export.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_savemode \"png\"\n"
                                      "cv_loadsequence \"" +
                                          mBase +
                                          "/seq/shot_0001.png\" preload\n"
                                          "cv_savesequence \"" +
                                          mBase +
                                          "/out/clip_001.png\"\n"
                                          "cv_projectsavesequence \"" +
                                          mBase + "/out/project.png\" 1 3\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cStoryboard* project = GetCurrentStoryboard();
    ASSERT_NE(project, nullptr);
    const int32_t frames = clip->GetLastFrame() - clip->GetFirstFrame() + 1;
    ASSERT_EQ(frames, 5);
    cRGBABlock composed(clip->mWidth, clip->mHeight);
    for (int32_t k = 0; k < frames; ++k) {
        const std::string name = mBase + "/out/clip_00" + std::to_string(k + 1) + ".png";
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(name));
        // The expected picture is composed here from the same clip, background included, so the
        // comparison covers every pixel and not just a few probes.
        ASSERT_EQ(ComposeProjectFrame(composed, clip, clip->GetFirstFrame() + k, kComposeWithBackground), 1);
        std::unique_ptr<cRGBABlock> saved(LoadImageFile(PathOf(name)));
        ASSERT_NE(saved, nullptr);
        // PNG is lossless, so no difference at all is allowed.
        EXPECT_EQ(LargestDifference(*saved, composed), 0);
    }
    // Frames 1 to 3 of the project, numbered from five digits.
    cRGBABlock rendered(project->GetWidth(), project->GetHeight());
    for (int32_t k = 1; k <= 3; ++k) {
        // The file number trails the frame by one: frame 1 is in project00000.png and frame 3 in
        // project00002.png.
        const std::string name = mBase + "/out/project0000" + std::to_string(k - 1) + ".png";
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(name));
        // The block is reused for each frame; clearing it keeps the previous frame from showing
        // through wherever rendering leaves pixels alone.
        rendered.Clear();
        project->RenderFrame(k, rendered, kComposeWithBackground);
        std::unique_ptr<cRGBABlock> saved(LoadImageFile(PathOf(name)));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(LargestDifference(*saved, rendered), 0);
    }
    // A fourth file would mean that the export ran past the end of its range.
    EXPECT_FALSE(std::filesystem::exists(mBase + "/out/project00003.png"));
}

// The project seen through its camera: a camera of half the project's size and half its frame rate, centred on
// the clip, films the sequence's frames 0 and 2 at 160 x 100, the loaded pictures 1:1 in the middle.
TEST_F(SequenceScriptTest, AScriptExportsTheProjectThroughItsCamera) {
    // Loading and filming are separate scripts because the camera is set from here in between, on
    // the project the first script filled.
    const std::string load = mBase + "/load.tlx";
    ASSERT_TRUE(
        WriteTestFile(load, "cv_savemode \"png\"\ncv_loadsequence \"" + mBase + "/seq/shot_0001.png\" preload\n"));
    EXPECT_EQ(HandOverScript(load), nPlatform::kAnswerData);
    cStoryboard* project = GetCurrentStoryboard();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetTotalDuration(), 5);
    // A reference, so the assignments change the project's own camera, which the second script
    // then films with.
    cStoryboardCamera& camera = project->GetCamera();
    camera.width = 160;
    camera.height = 100;
    // At half the rate each film frame advances two project frames: the five frames give two
    // files, showing frames 0 and 2.
    camera.frameRate = project->GetFrameRate() / 2;
    const std::string film = mBase + "/film.tlx";
    ASSERT_TRUE(WriteTestFile(film, "cv_projectsavesequence \"" + mBase + "/out/cam.png\" camera\n"));
    EXPECT_EQ(HandOverScript(film), nPlatform::kAnswerData);

    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(mBase + "/out"))
        saved.push_back(entry.path().filename().string());
    std::sort(saved.begin(), saved.end());
    // Fatal on a mismatch, since the loop below indexes both names.
    ASSERT_EQ(saved, (std::vector<std::string>{"cam00000.png", "cam00001.png"}));
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(saved[i]);
        const cStraightPixels pixels = ReadWithImageMagick(mBase + "/out/" + saved[i]);
        ASSERT_EQ(pixels.width, 160);
        ASSERT_EQ(pixels.height, 100);
        const auto at = [&pixels](int32_t x, int32_t y) {
            const uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * 160 + x) * 4];
            return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        const int32_t k = 2 * i;
        // Gives left 60 and top 40. The probes, such as (61, 41) and (78, 58) for the left half,
        // lie one pixel inside each half, so the outermost pixels and those at the colour boundary
        // are not tested.
        const int32_t left = (160 - kFileWidth) / 2, top = (100 - kFileHeight) / 2;
        EXPECT_EQ(at(left + 1, top + 1), SequenceLeftColour(k));
        EXPECT_EQ(at(left + kFileWidth / 2 - 2, top + kFileHeight - 2), SequenceLeftColour(k));
        EXPECT_EQ(at(left + kFileWidth / 2 + 1, top + 1), SequenceRightColour(k));
        EXPECT_EQ(at(left + kFileWidth - 2, top + kFileHeight - 2), SequenceRightColour(k));
    }
}

} // namespace
