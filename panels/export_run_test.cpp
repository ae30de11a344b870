#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/counting_mixer_test_support.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "panels/export_footage_panel.h"
#include "platform/testing/run_program.h"

namespace {

namespace fs = std::filesystem;
namespace nUI = nBase::nUserInteraction;

// The colour of frame k of a test clip: opaque, one of its own.
cRGBAPixel ExportRunFrameColour(int32_t k) {
    return {uint8_t(5 * k), uint8_t(200 - 3 * k), 40, 255};
}

// A gauge that reports the user's stop once it reached the position (the Escape key during a run).
int32_t gExportRunStopAt = 0;
int32_t gExportRunGauges = 0;
class cExportRunStopGauge : public nUI::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t position) override { return gExportRunStopAt > 0 && position >= gExportRunStopAt; }
};
nUI::cProgressBarInterface* MakeExportRunStopGauge() {
    ++gExportRunGauges;
    return new cExportRunStopGauge;
}

std::vector<std::string> gExportRunWarnings;
void RecordExportRunWarning(const cWString& message, const cWString&) {
    gExportRunWarnings.push_back(Narrow(message));
}

// A configuration set of its own, the PNG saver, and a project whose clips are painted frame by frame.
class ExportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        fs::create_directories(mOut);
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetExportFootageSettings();
        mSaverBefore = GetCurrentSaverId();
        SetCurrentSaverId(kSaverIdPNG);
        gExportRunStopAt = 0;
        gExportRunGauges = 0;
        gExportRunWarnings.clear();
        nUI::SetProgressBarFactory(&MakeExportRunStopGauge);
        nUI::SetWarningHook(&RecordExportRunWarning);
    }
    void TearDown() override {
        nUI::SetProgressBarFactory(nullptr);
        nUI::SetWarningHook(nullptr);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ResetExportFootageSettings();
        SetCurrentSaverId(mSaverBefore);
        cConfigManager::Destroy();
    }

    // A project of width x height at the rate whose first clip has the frames, frame k in its own colour.
    cMultiProject* NewProject(int32_t width, int32_t height, double rate, int32_t frames) {
        mDocument = new cStoryboard(width, height, rate, 1.0, 0, 0, false);
        cMultiProject* clip = mDocument->GetShot(0)->GetDrawing(0)->GetContent();
        Paint(clip, frames, 0);
        return clip;
    }
    // The clip's frames 0 .. frames - 1 in the colours from the first on.
    static void Paint(cMultiProject* clip, int32_t frames, int32_t firstColour) {
        cLayer* layer = clip->mCurrentLayer;
        cRGBABlock image(clip->mWidth, clip->mHeight);
        for (int32_t k = 0; k < frames; ++k) {
            if (k > 0) {
                ASSERT_TRUE(layer->InsertEmptyFrame(k));
            }
            const cRGBAPixel colour = ExportRunFrameColour(firstColour + k);
            image.Fill(reinterpret_cast<const uint32_t*>(&colour));
            ASSERT_EQ(layer->SetImage(image, k, nullptr), 1);
        }
        ASSERT_EQ(clip->GetLastFrame(), frames - 1);
    }
    // The state for the clip in the scope, its source made, the whole clip as range, the output path given.
    void Prepare(cPanelExportFootage& state, int32_t scope, int32_t sequenceMode, const std::string& path) {
        ExportFootageSettings().tab = scope;
        ExportFootageSettings().sequenceMode = sequenceMode;
        ASSERT_TRUE(state.InitSource());
        state.SetOutputPath(Wide(path));
    }
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mOut))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The red of the pixel as ImageMagick reads the file; -1 when unreadable or outside.
    static int32_t RedAt(const std::string& path, int32_t x, int32_t y, int32_t* alpha = nullptr) {
        const cStraightPixels pixels = ReadWithImageMagick(path);
        if (x >= pixels.width || y >= pixels.height)
            return -1;
        const size_t at = (size_t(y) * pixels.width + x) * 4;
        if (alpha != nullptr)
            *alpha = pixels.rgba[at + 3];
        return pixels.rgba[at];
    }
    static bool HaveImageMagick() { return RunProgram({"identify", "-version"}) == 0; }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const std::string mOut = mBase + "/out";
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    int32_t mSaverBefore = 0;
    cStoryboard* mDocument = nullptr;
};

// The picture inside the target frame: the target size itself, or with aspect correction the source fitted in
// keeping its display shape (each side at least 1).
TEST_F(ExportRunTest, FitSizeKeepsTheDisplayShapeOnlyWithAspectCorrection) {
    const struct {
        bool correct;
        int32_t sw, sh;
        double sr;
        int32_t tw, th;
        double tr;
        int32_t w, h;
    } cases[] = {
        {true, 1920, 1080, 1.0, 720, 576, 1.0, 720, 405},       {false, 1920, 1080, 1.0, 720, 576, 1.0, 720, 576},
        {true, 1080, 1920, 1.0, 720, 576, 1.0, 324, 576},       {true, 720, 576, 1.0, 720, 576, 1.0 / 0.9, 720, 518},
        {true, 1920, 1080, 1.0, 720, 576, 1.0 / 0.9, 720, 364}, {true, 4000, 1, 1.0, 10, 10, 1.0, 10, 1},
    };
    for (const auto& c : cases) {
        ExportFootageSettings().correctAspect = c.correct;
        int32_t w = 0, h = 0;
        cPanelExportFootage::FitSize(c.sw, c.sh, c.sr, c.tw, c.th, c.tr, w, h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " " << c.tr;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " " << c.tr;
    }
}

// A clip to a PNG sequence: the whole clip as numbered files from the path's number, every frame in its colour; a
// range of it; a one-frame range writes the path itself; the current image alone writes the path too.
TEST_F(ExportRunTest, AClipGoesToAPngSequenceByRange) {
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(16, 8, 24.0, 6);
    clip->mCurrentFrame = 4;
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 1, mOut + "/shot_0010.tga"));
    EXPECT_EQ(Narrow(state.mOutputPath), mOut + "/shot_0010.png") << "the saver's extension";
    EXPECT_EQ(state.mMarkOut, 5);
    EXPECT_EQ(state.mCurrentFrame, 4);
    state.mMarkIn = 1;
    state.mMarkOut = 3;
    ASSERT_TRUE(state.Export());
    EXPECT_FALSE(state.mRunCancelled);
    EXPECT_EQ(Written(), (std::vector<std::string>{"shot_0010.png", "shot_0011.png", "shot_0012.png"}));
    for (int32_t k = 0; k < 3; ++k) {
        const std::string name = mOut + "/shot_00" + std::to_string(10 + k) + ".png";
        const cStraightPixels pixels = ReadWithImageMagick(name);
        EXPECT_EQ(pixels.width, 16);
        EXPECT_EQ(pixels.height, 8);
        EXPECT_EQ(RedAt(name, 7, 4), ExportRunFrameColour(1 + k).r) << name;
    }
    // A sequence without a number in its name counts from five digits.
    fs::remove_all(mOut);
    fs::create_directories(mOut);
    state.mMarkIn = 0;
    state.mMarkOut = 5;
    state.SetOutputPath(Wide(mOut + "/film.png"));
    ASSERT_TRUE(state.Export());
    EXPECT_EQ(Written().size(), 6u);
    EXPECT_EQ(RedAt(mOut + "/film00005.png", 0, 0), ExportRunFrameColour(5).r);

    const struct {
        int32_t mode;
        int32_t in, out;
        int32_t colour;
    } single[] = {{1, 2, 2, 2}, {0, 0, 5, 4}};
    for (const auto& c : single) {
        fs::remove_all(mOut);
        fs::create_directories(mOut);
        ExportFootageSettings().sequenceMode = c.mode;
        state.mMarkIn = c.in;
        state.mMarkOut = c.out;
        state.SetOutputPath(Wide(mOut + "/one_0001.png"));
        ASSERT_TRUE(state.Export()) << c.mode;
        EXPECT_EQ(Written(), (std::vector<std::string>{"one_0001.png"})) << c.mode;
        EXPECT_EQ(RedAt(mOut + "/one_0001.png", 3, 3), ExportRunFrameColour(c.colour).r) << c.mode;
    }
}

// Re-timing: a 48-frame range at 24 frames per second to a target of 12 writes 24 frames with the rate stretch on
// (every second frame) and 48 with it off.
TEST_F(ExportRunTest, TheRateStretchRetimesTheRange) {
    cMultiProject* clip = NewProject(4, 4, 24.0, 48);
    const struct {
        bool stretch;
        size_t files;
        int32_t secondColour;
    } cases[] = {{true, 24, 2}, {false, 48, 1}};
    for (const auto& c : cases) {
        fs::remove_all(mOut);
        fs::create_directories(mOut);
        cPanelExportFootage state(clip);
        ExportFootageSettings().stretchToProjectRate = c.stretch;
        ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 1, mOut + "/r.png"));
        state.mTargetFrameRate = 12.0;
        ASSERT_TRUE(state.Export());
        EXPECT_EQ(Written().size(), c.files) << c.stretch;
        if (HaveImageMagick()) {
            EXPECT_EQ(RedAt(mOut + "/r00001.png", 1, 1), ExportRunFrameColour(c.secondColour).r) << c.stretch;
        }
    }
}

// With aspect correction a 32 x 18 picture fills the width of a 16 x 16 frame at 16 x 9, centred, the rows above and
// below clear; without it the picture fills the frame.
TEST_F(ExportRunTest, AspectCorrectionCentresThePictureInTheTargetFrame) {
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(32, 18, 24.0, 1);
    const struct {
        bool correct;
        int32_t topAlpha;
    } cases[] = {{true, 0}, {false, 255}};
    for (const auto& c : cases) {
        cPanelExportFootage state(clip);
        ExportFootageSettings().correctAspect = c.correct;
        const std::string path = mOut + (c.correct ? "/fit.png" : "/fill.png");
        ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 0, path));
        state.mTargetWidth = 16;
        state.mTargetHeight = 16;
        ASSERT_TRUE(state.Export());
        int32_t alpha = -1;
        RedAt(path, 8, 0, &alpha);
        EXPECT_EQ(alpha, c.topAlpha) << c.correct;
        EXPECT_EQ(RedAt(path, 8, 8, &alpha), ExportRunFrameColour(0).r);
        EXPECT_EQ(alpha, 255);
    }
}

// The camera view: the project or the clip filmed through the document's camera at the camera's size and rate (6
// frames at 24 filmed at 12 give 3, each the picture of every second frame).
TEST_F(ExportRunTest, TheCameraViewFilmsThroughTheDocumentsCamera) {
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(16, 8, 24.0, 6);
    cStoryboardCamera& camera = mDocument->GetCamera();
    camera.width = 8;
    camera.height = 4;
    camera.frameRate = 12.0;
    for (const int32_t scope : {kExportScopeProject, kExportScopeClip}) {
        fs::remove_all(mOut);
        fs::create_directories(mOut);
        cPanelExportFootage state(clip);
        ASSERT_NO_FATAL_FAILURE(Prepare(state, scope, 1, mOut + "/cam.png"));
        state.mView = 1;
        state.LoadProjectValues();
        EXPECT_EQ(state.mTargetWidth, 8);
        EXPECT_DOUBLE_EQ(state.mTargetFrameRate, 12.0);
        ASSERT_TRUE(state.Export()) << scope;
        EXPECT_EQ(Written(), (std::vector<std::string>{"cam00000.png", "cam00001.png", "cam00002.png"})) << scope;
        for (int32_t i = 0; i < 3; ++i) {
            const std::string name = mOut + "/cam0000" + std::to_string(i) + ".png";
            const cStraightPixels pixels = ReadWithImageMagick(name);
            EXPECT_EQ(pixels.width, 8) << name;
            EXPECT_EQ(pixels.height, 4) << name;
            EXPECT_EQ(RedAt(name, 4, 2), ExportRunFrameColour(2 * i).r) << scope << " " << name;
        }
    }
}

// A clip to an AVI: one file that ffprobe reads with the target size, the frame count and the target rate.
TEST_F(ExportRunTest, AClipGoesToAnAviAtTheTargetRate) {
    std::string version;
    if (RunProgram({"ffprobe", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(16, 8, 24.0, 6);
    SetCurrentSaverId(kSaverIdAVIBasic);
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 2, mOut + "/movie.png"));
    EXPECT_EQ(Narrow(state.mOutputPath), mOut + "/movie.avi");
    state.mTargetWidth = 32;
    state.mTargetHeight = 16;
    state.mTargetFrameRate = 12.0;
    ASSERT_TRUE(state.Export());
    EXPECT_EQ(Written(), (std::vector<std::string>{"movie.avi"}));
    std::string probed;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,nb_read_frames,r_frame_rate", "-of", "csv=p=0", mOut + "/movie.avi"},
                         &probed),
              0);
    EXPECT_EQ(probed, "32,16,12/1,3\n") << "6 frames at 24 re-timed to 12";
}

// The clip's sound goes into a movie with the audio option on, from the mark-in's time: with the range from frame 2
// at 24 frames per second the first sample is the mixer's sample 4000 (at 48000 per second). Off, the movie is
// silent.
TEST_F(ExportRunTest, TheSoundGoesWithTheMovieFromTheMarkIn) {
    std::string version;
    if (RunProgram({"ffprobe", "-version"}, &version) != 0 || RunProgram({"ffmpeg", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(16, 8, 24.0, 6);
    clip->SetTrackMixer(new cCountingTestMixer(48000, 48000));
    SetCurrentSaverId(kSaverIdAVIBasic);
    for (const bool audio : {true, false}) {
        const std::string path = mOut + (audio ? "/sound.avi" : "/silent.avi");
        cPanelExportFootage state(clip);
        ExportFootageSettings().exportAudio = audio;
        ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 2, path));
        state.mMarkIn = 2;
        ASSERT_TRUE(state.Export());
        std::string streams;
        ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path},
                             &streams),
                  0);
        EXPECT_EQ(streams, audio ? "video\naudio\n" : "video\n");
    }
    std::string samples;
    ASSERT_EQ(
        RunProgram({"ffmpeg", "-v", "error", "-i", mOut + "/sound.avi", "-map", "0:a", "-f", "s16le", "-"}, &samples),
        0);
    ASSERT_GE(samples.size(), 4u);
    EXPECT_EQ(int32_t(uint8_t(samples[0])) | int32_t(uint8_t(samples[1])) << 8, 4000);
}

// One output per clip: the clips of every shot, named by shot and clip number and the clip's title (characters a
// file name cannot hold made "_"); a clip that ends before the mark-in is passed over without stopping the clips
// after it, a clip that starts after the mark-out ends its shot, a hidden clip is passed over.
TEST_F(ExportRunTest, SplitShotsWritesOneOutputPerClip) {
    cMultiProject* first = NewProject(8, 8, 24.0, 2);
    first->mName = cWString(u"Intro");
    cStoryboard::cShot* second = mDocument->InsertShot(1, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->InsertNewDrawing(1) != nullptr, true);
    ASSERT_EQ(second->InsertNewDrawing(2) != nullptr, true);
    const char16_t* titles[] = {u"Sc 2/Take 1", u"A:B", u"Hidden"};
    for (int32_t d = 0; d < 3; ++d) {
        cMultiProject* clip = second->GetDrawing(d)->GetContent();
        clip->mName = cWString(titles[d]);
        ASSERT_NO_FATAL_FAILURE(Paint(clip, 3, 10 * (d + 1)));
    }
    second->GetDrawing(2)->SetHidden(true);
    ASSERT_EQ(mDocument->GetTotalDuration(), 2 + 3 + 3);

    const struct {
        int32_t mode;
        int32_t markIn, markOut;
        std::vector<std::string> files;
    } cases[] = {
        {2, 0, 7, {"film-001-001-Intro.avi", "film-002-001-Sc 2_Take 1.avi", "film-002-002-A_B.avi"}},
        {2, 3, 4, {"film-002-001-Sc 2_Take 1.avi"}},
        {1,
         3,
         7,
         {"film-002-001-Sc 2_Take 1-0001.png", "film-002-001-Sc 2_Take 1-0002.png", "film-002-001-Sc 2_Take 1-0003.png",
          "film-002-002-A_B-0001.png", "film-002-002-A_B-0002.png", "film-002-002-A_B-0003.png"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(mOut);
        fs::create_directories(mOut);
        SetCurrentSaverId(c.mode == 2 ? kSaverIdAVIBasic : kSaverIdPNG);
        cPanelExportFootage state(first);
        ExportFootageSettings().splitShots = true;
        ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeProject, c.mode, mOut + "/film.png"));
        state.mMarkIn = c.markIn;
        state.mMarkOut = c.markOut;
        ASSERT_TRUE(state.Export()) << c.mode << " " << c.markIn;
        EXPECT_EQ(Written(), c.files) << c.mode << " " << c.markIn;
    }
    if (HaveImageMagick()) {
        EXPECT_EQ(RedAt(mOut + "/film-002-002-A_B-0003.png", 1, 1), ExportRunFrameColour(22).r);
    }
}

// The user stops a 10-frame sequence on the run's gauge after 3 frames: those 3 stay, the run counts as done and
// says it was stopped.
TEST_F(ExportRunTest, AStoppedSequenceKeepsTheFramesWritten) {
    cMultiProject* clip = NewProject(8, 8, 24.0, 10);
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 1, mOut + "/stop_0001.png"));
    gExportRunStopAt = 3;
    EXPECT_TRUE(state.Export());
    EXPECT_TRUE(state.mRunCancelled);
    EXPECT_EQ(Written(), (std::vector<std::string>{"stop_0001.png", "stop_0002.png", "stop_0003.png"}));
    gExportRunStopAt = 0;
    state.SetOutputPath(Wide(mOut + "/all_0001.png"));
    EXPECT_TRUE(state.Export());
    EXPECT_FALSE(state.mRunCancelled);
    EXPECT_EQ(Written().size(), 13u);
}

// A movie stopped the same way keeps its file with the frames before the stop and counts as stopped (before, the run
// counted as failed and the panel said nothing).
TEST_F(ExportRunTest, AStoppedMovieKeepsItsFileAndCountsAsStopped) {
    std::string version;
    if (RunProgram({"ffprobe", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs it)";
    cMultiProject* clip = NewProject(16, 8, 24.0, 10);
    SetCurrentSaverId(kSaverIdAVIBasic);
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 2, mOut + "/stopped.avi"));
    gExportRunStopAt = 3;
    EXPECT_TRUE(state.Export());
    EXPECT_TRUE(state.mRunCancelled);
    ASSERT_EQ(Written(), (std::vector<std::string>{"stopped.avi"}));
    std::string frames;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", mOut + "/stopped.avi"},
                         &frames),
              0);
    EXPECT_LT(std::stoi(frames), 10) << "the movie ends at the stop";
}

// Nothing is written to a path without a folder part or into a folder that does not exist: a warning names the
// folder; an empty path does nothing at all.
TEST_F(ExportRunTest, AnOutputPathWithoutAnExistingFolderIsRefused) {
    cMultiProject* clip = NewProject(8, 8, 24.0, 2);
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClip, 1, mOut + "/x.png"));
    const struct {
        std::string path;
        size_t warnings;
        std::string folder;
    } cases[] = {{"bare.png", 1, ""}, {mBase + "/missing/x.png", 1, mBase + "/missing"}, {"", 0, ""}};
    for (const auto& c : cases) {
        gExportRunWarnings.clear();
        state.mOutputPath = Wide(c.path);
        EXPECT_FALSE(state.Export()) << c.path;
        ASSERT_EQ(gExportRunWarnings.size(), c.warnings) << c.path;
        if (c.warnings > 0) {
            // The folder, then the explanation on a line of its own.
            EXPECT_EQ(gExportRunWarnings[0].substr(0, c.folder.size() + 1), c.folder + "\n") << c.path;
        }
    }
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(fs::exists(mBase + "/missing"));
}

// The whole-clip formats: the layered Photoshop document of the current image; a layer mode the format does not
// have writes nothing; the exposure sheet and the sprite sheet write their files.
TEST_F(ExportRunTest, ClipStructureFormatsWriteOrFailCleanly) {
    cMultiProject* clip = NewProject(8, 8, 24.0, 3);
    ExportFootageSettings().projectMode = kExportClipLayeredPSD;
    ExportFootageSettings().sequenceModeLayer = 0;
    cPanelExportFootage state(clip);
    ASSERT_NO_FATAL_FAILURE(Prepare(state, kExportScopeClipStructure, 2, mOut + "/layers.png"));
    EXPECT_EQ(Narrow(state.mOutputPath), mOut + "/layers.psd");
    ASSERT_TRUE(state.Export());
    EXPECT_EQ(Written(), (std::vector<std::string>{"layers.psd"}));

    const struct {
        int32_t format;
        int32_t layerMode;
        const char* path;
        const char* shown;
        bool written;
    } cases[] = {
        {kExportClipLayeredPSD, 2, "/two.psd", "/two.psd", false},
        {kExportClipCSV, 0, "/sheet.csv", "/sheet.csv", true},
        {kExportClipSpriteSheet, 0, "/sprites.png", "/sprites.png", true},
    };
    for (const auto& c : cases) {
        ExportFootageSettings().projectMode = c.format;
        ExportFootageSettings().sequenceModeLayer = c.layerMode;
        state.SetOutputPath(Wide(mOut + c.path));
        EXPECT_EQ(Narrow(state.mOutputPath), mOut + c.shown);
        EXPECT_EQ(state.Export(), c.written) << c.format;
    }
    EXPECT_EQ(Written(), (std::vector<std::string>{"layers.psd", "sheet.csv", "sheet.layers", "sprites.png"}));
    ExportFootageSettings().projectMode = kExportClipFile;
    state.SetOutputPath(Wide(mOut + "/walk.png"));
    EXPECT_EQ(Narrow(state.mOutputPath), mOut + "/walk.crv");
}

} // namespace
