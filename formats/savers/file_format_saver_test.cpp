/*
 * Checks the shared saver behaviour: output naming, pixel conversion, numbering of sequences,
 * palettes, stops and failures, and project export. Synthetic movie sources deliver frames on
 * request, and recording savers note the path, frame index or colour table they are handed instead
 * of writing files; the tests then compare those notes with what is expected. Two tests use the
 * PNG saver, one of them with real files in a temporary folder. Progress titles and stop requests
 * go through one global log, which the main fixture resets before every test and which a test
 * resets itself when it runs several saves.
 */
#include "formats/savers/file_format_saver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/movie_source.h"
#include "formats/palette_reduction.h"
#include "formats/probe/image_file_cache.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// The progress of the savers: records its title and asks to stop when it reaches a position.
struct cProgressLog {
    std::vector<std::u16string> titles;
    // Negative means no stop is ever requested; otherwise any position at or beyond this one asks
    // for it.
    int32_t stopAt = -1;
};
// Global because the factory installed in SetUp is a captureless function that creates the bars
// itself, so a test has no bar object of its own to inspect.
cProgressLog gProgress;
class cRecordingProgress : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString& title) override { gProgress.titles.emplace_back(title.Text(), title.Length()); }
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    // True is the request to stop. Comparing with >= keeps the request standing for later
    // positions too, even if the exact one is skipped.
    bool SetPosition(int32_t position) override { return gProgress.stopAt >= 0 && position >= gProgress.stopAt; }
};

// A source of count frames of the given size, frame k filled as test frame k; frames from failAt on are not
// delivered.
struct cTestSource {
    // Must stay the first member: Frame receives only a pointer to this record and casts it back
    // to the enclosing cTestSource.
    cMovieSource source;
    int32_t failAt = -1;
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = reinterpret_cast<cTestSource*>(record);
        // With failAt 1, frame 0 is filled and frame 1 returns 0, the answer for a frame that
        // could not be delivered.
        if (self->failAt >= 0 && index >= self->failAt)
            return 0;
        FillSequenceFrame(*image, index);
        return 1;
    }
    cTestSource(int32_t width, int32_t height, int32_t count) {
        source.mWidth = width;
        source.mHeight = height;
        source.mFrameCount = count;
        source.GetFrame = &Frame;
    }
};

// A still saver that records what it is asked to write instead of writing.
class cRecordingSaver : public cFileFormatSaverStill {
public:
    // The saver keeps only a pointer, so the options must outlive it; the tests declare them
    // first. Changing the options later also affects savers already built on them.
    explicit cRecordingSaver(cSaverMode& options) { mOptions = &options; }
    void SetOutputPath(const cWString& path) override { mOutputPath = ReplaceExtension(path, u".rec"); }
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    // Called with one frame at a time, because this class leaves CanWriteConcurrently at the
    // base's false. That is why plain vectors are enough here and why their order is the frame
    // order.
    bool SaveImage(cRGBABlock& image, double) override {
        paths.push_back(Narrow(mOutputPath));
        indices.push_back(GetFrameIndex());
        (void)image;
        // The path was recorded before this decision, so a refused image counts as well: with
        // failAt 2 the first two calls succeed, and the third returns false with three paths
        // stored.
        return failAt < 0 || int32_t(paths.size()) <= failAt;
    }
    // Reached instead of SaveImage when the frame was reduced to a palette. The table is copied,
    // so tables of different frames can be compared after the save has finished.
    bool SavePalettedImage(cPalette& palette) override {
        paths.push_back(Narrow(mOutputPath));
        tables.emplace_back(palette.GetTable(), palette.GetTable() + palette.GetCount());
        return true;
    }
    std::vector<std::string> paths;
    std::vector<int32_t> indices;
    std::vector<std::vector<cRGBAPixel>> tables;
    int32_t failAt = -1;
};

class SaverFramework : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormats();
        ClearImageFileInfoCache();
        // Titles and a stop position left by an earlier test would otherwise carry over into this
        // one.
        gProgress = {};
        nBase::nUserInteraction::SetProgressBarFactory(
            []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cRecordingProgress(); });
        // A fatal failure here keeps the test body from running, so no test writes to paths built
        // from an empty folder name.
        ASSERT_FALSE(mFolder.Path().empty());
    }
    void TearDown() override {
        // Uninstalls the recording bar so that tests outside this fixture do not get it.
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        ClearImageFileInfoCache();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names = mFolder.Names();
        // Directory order is unspecified; sorting lets the tests compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    cTempFolder mFolder;
};

// Only the last extension of the file name is replaced, so x.tar.gz becomes x.tar.png. A dot in a
// folder name does not count, and a name without an extension gains one.
TEST_F(SaverFramework, OutputPathsTakeTheSaversExtension) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"shot", "shot.png"}, {u"a/b.tga", "a/b.png"}, {u"a.b/c", "a.b/c.png"}, {u"x.tar.gz", "x.tar.png"}};
    cSaverPNG saver;
    for (const auto& [given, stored] : cases) {
        saver.SetOutputPath(cWString(given));
        EXPECT_EQ(Narrow(saver.GetOutputPath()), stored);
    }
}

TEST_F(SaverFramework, ConvertImageAndPrepareImageFollowTheMode) {
    cSaverMode options(31, 16, 2, false, 256, 7, 1, -1, 100, 0, 0);
    cRecordingSaver saver(options);
    struct cCase {
        int32_t mode;
        int32_t alpha;
        cRGBAPixel given;
        cRGBAPixel converted;
        bool transparency;
    };
    // Pixels are listed blue, green, red, alpha. Pure red in the first case gives (0 + 4 * 0 + 2 *
    // 255) / 7 = 510 / 7, truncated to 72.
    const cCase cases[] = {
        // Grey is (B + 4 G + 2 R) / 7, opaque.
        {16, 1, {0, 0, 255, 255}, {72, 72, 72, 255}, false},
        // Alpha as grey: B, G and R take the alpha.
        {8, 1, {10, 20, 30, 128}, {128, 128, 128, 128}, true},
        {2, 1, {10, 20, 30, 128}, {10, 20, 30, 255}, false},
        // Two-level alpha: above 3 opaque with its colour, else nothing.
        {4, 4, {1, 2, 3, 4}, {1, 2, 3, 255}, true},
        {4, 4, {1, 2, 3, 3}, {0, 0, 0, 0}, true},
        {4, 1, {1, 2, 3, 3}, {1, 2, 3, 3}, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.alpha);
        options.SetMode(c.mode);
        options.SetAlphaDirect(c.alpha);
        cRGBABlock image(1, 1);
        image.At(0, 0) = c.given;
        EXPECT_EQ(saver.ConvertImage(image), c.transparency);
        EXPECT_EQ(image.At(0, 0), c.converted);
        // PrepareImage does not handle mode 16, which is checked separately at the end. For the
        // others the pixel is set again first, because ConvertImage changed it in place. The
        // answer true here means handled, not transparent: mode 2 yields true although
        // ConvertImage reports no transparency.
        if (c.mode != 16) {
            image.At(0, 0) = c.given;
            EXPECT_TRUE(options.PrepareImage(image));
            EXPECT_EQ(image.At(0, 0), c.converted);
        }
    }
    // Straight alpha un-premultiplies; a Mode the record does not know is left alone.
    options.SetMode(4);
    options.SetAlphaDirect(2);
    cRGBABlock image(1, 1);
    // Each colour is multiplied by 255 and divided by the alpha, truncating: 50 * 255 / 200 =
    // 63.75 gives 63, and 100 * 255 / 200 = 127.5 gives 127. Alpha itself stays 200.
    image.At(0, 0) = {50, 100, 0, 200};
    EXPECT_TRUE(options.PrepareImage(image));
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{63, 127, 0, 200}));
    options.SetMode(16);
    EXPECT_FALSE(options.PrepareImage(image));
}

// A single frame keeps its path as given, even one ending in digits. Several frames count on from
// a trailing number (f_1, f_2, f_3), or get five digits from 00000 when the name has none.
TEST_F(SaverFramework, AStillSaverWritesOneFramePlainAndSeveralNumbered) {
    cSaverMode options(31, 4, 2, false, 256, 7, 1, -1, 100, 0, 0);
    {
        cRecordingSaver saver(options);
        saver.SetOutputPath(u"/out/shot_0007.png");
        cTestSource one(4, 3, 1);
        EXPECT_TRUE(saver.SaveAnimation(&one.source));
        EXPECT_EQ(saver.paths, (std::vector<std::string>{"/out/shot_0007.rec"}));
        EXPECT_EQ(gProgress.titles, (std::vector<std::u16string>{
                                        std::u16string(nBase::nUserInteraction::LocalizedText(2931).Text())}));
    }
    {
        // Drops the title recorded by the single-frame save, since the list compared below must
        // hold the sequence title alone.
        gProgress = {};
        cRecordingSaver saver(options);
        saver.SetOutputPath(u"/out/take");
        cTestSource three(4, 3, 3);
        EXPECT_TRUE(saver.SaveAnimation(&three.source));
        EXPECT_EQ(saver.paths, (std::vector<std::string>{"/out/take00000.rec", "/out/take00001.rec",
                                                         "/out/take00002.rec"}));
        // Shows that the frame index is already current while SaveImage runs, not just after the
        // save.
        EXPECT_EQ(saver.indices, (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(saver.GetFrameCount(), 3);
        // The numbered paths pass through the saver's own output path during the sequence, so it
        // must be put back afterwards.
        EXPECT_EQ(Narrow(saver.GetOutputPath()), "/out/take.rec");
        EXPECT_EQ(gProgress.titles, (std::vector<std::u16string>{
                                        std::u16string(nBase::nUserInteraction::LocalizedText(2930).Text())}));
    }
    {
        // A failed write ends the sequence at its frame, with the path restored.
        cRecordingSaver saver(options);
        saver.failAt = 2;
        saver.SetOutputPath(u"/out/f_1");
        cTestSource five(4, 3, 5);
        EXPECT_FALSE(saver.SaveAnimation(&five.source));
        EXPECT_EQ(saver.paths.size(), 3u);
        EXPECT_EQ(saver.GetFrameIndex(), 2);
        // Frame index 2 counted from the starting number 1 gives f_3.
        EXPECT_EQ(Narrow(saver.GetFailedPath()), "/out/f_3.rec");
        EXPECT_FALSE(saver.WasCancelled());
        EXPECT_EQ(Narrow(saver.GetOutputPath()), "/out/f_1.rec");
        // A frame that is not delivered ends it too, before its write.
        cRecordingSaver second(options);
        second.SetOutputPath(u"/out/g_1");
        // Frame 0 still gets written, frame 1 is never rendered; hence one recorded path and no
        // failed file to name.
        five.failAt = 1;
        EXPECT_FALSE(second.SaveAnimation(&five.source));
        EXPECT_EQ(second.paths.size(), 1u);
        EXPECT_TRUE(second.GetFailedPath().IsEmpty());
    }
}

TEST_F(SaverFramework, APaletteForTheWholeSequenceIsOneTableAndPerImageOneEach) {
    cSaverMode options(31, 1, 1, false, 16, 7, 1, -1, 100, 0, 0);
    cTestSource frames(8, 4, 3);
    cRecordingSaver whole(options);
    whole.SetOutputPath(u"/out/p");
    EXPECT_TRUE(whole.SaveAnimation(&frames.source));
    ASSERT_EQ(whole.tables.size(), 3u);
    EXPECT_TRUE(whole.tables[0] == whole.tables[1] && whole.tables[1] == whole.tables[2]);
    // Colours of all frames are in the one table (to the quantiser's precision).
    for (int32_t k = 0; k < 3; ++k) {
        const cRGBAPixel left = ArgbPixel(SequenceLeftColour(k));
        // Each colour channel may differ by up to 4, because reduction to a small table need not
        // keep exact colours. Alpha is not compared.
        const bool found = std::any_of(whole.tables[0].begin(), whole.tables[0].end(), [&](const cRGBAPixel& p) {
            return std::abs(p.r - left.r) <= 4 && std::abs(p.g - left.g) <= 4 && std::abs(p.b - left.b) <= 4;
        });
        EXPECT_TRUE(found) << k;
    }
    // Switches the same options record from one shared table to a table per frame. The tables of
    // the first saver are copies and stay as they were.
    options.SetPalette(2);
    cRecordingSaver each(options);
    each.SetOutputPath(u"/out/q");
    EXPECT_TRUE(each.SaveAnimation(&frames.source));
    ASSERT_EQ(each.tables.size(), 3u);
    EXPECT_FALSE(each.tables[0] == each.tables[1]);
    // The last entry is the transparent one.
    EXPECT_EQ(each.tables[0].back().a, 0);
}

// Real files through the PNG saver, whose frames the worker pool writes: a stop after the second of five frames
// leaves two files; a frame whose file cannot be made ends the save at that frame and keeps the ones before.
TEST_F(SaverFramework, StopsAndFailuresKeepTheFramesBefore) {
    cTestSource five(6, 4, 5);
    {
        // The stop comes at position 2, when frames 0 and 1 are written as s_1 and s_2.
        gProgress.stopAt = 2;
        cSaverPNG saver;
        saver.SetOutputPath(cWString(MultiByteToWString((mFolder / "s_1.png").c_str(), 0)));
        EXPECT_FALSE(saver.SaveAnimation(&five.source));
        EXPECT_TRUE(saver.WasCancelled());
        EXPECT_EQ(Names(), (std::vector<std::string>{"s_1.png", "s_2.png"}));
        // Without this the next save would be stopped at the same position and end as a cancel
        // instead of a write failure.
        gProgress.stopAt = -1;
    }
    {
        // The name of the third frame is taken by a folder.
        std::filesystem::create_directory(mFolder / "t_3.png");
        cSaverPNG saver;
        saver.SetOutputPath(cWString(MultiByteToWString((mFolder / "t_1.png").c_str(), 0)));
        EXPECT_FALSE(saver.SaveAnimation(&five.source));
        EXPECT_FALSE(saver.WasCancelled());
        EXPECT_EQ(saver.GetFrameIndex(), 2);
        EXPECT_EQ(Narrow(saver.GetFailedPath()), mFolder / "t_3.png");
        std::vector<std::string> names = Names();
        // The s_ files remain from the first half, and t_3.png is the folder itself. Neither
        // t_4.png nor t_5.png may be left behind, although the pool can work on several frames at
        // once.
        EXPECT_EQ(names, (std::vector<std::string>{"s_1.png", "s_2.png", "t_1.png", "t_2.png", "t_3.png"}));
        for (int32_t k = 0; k < 2; ++k) {
            std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(mFolder / ("t_" + std::to_string(k + 1) + ".png"))));
            ASSERT_NE(read, nullptr);
            cRGBABlock expected(6, 4);
            FillSequenceFrame(expected, k);
            // Frame k lies in file k + 1, and the pixels must come back exactly, which shows that
            // the files kept are complete.
            EXPECT_EQ(LargestDifference(*read, expected), 0);
        }
    }
}

// A project saver of the test: records the frames and paths of SaveClip.
class cRecordingProjectSaver : public cFileFormatSaverProject {
public:
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    // SaveProject has to go through SaveClip; these two refuse and record nothing, so a detour
    // through them would leave calls empty.
    bool SaveAnimation(cMovieSource*) override { return false; }
    bool SaveImage(cRGBABlock&, double) override { return false; }
    bool SaveClip(cMultiProject&, int32_t frame) override {
        calls.emplace_back(Narrow(mOutputPath), frame);
        return true;
    }
    std::vector<std::pair<std::string, int32_t>> calls;
};

class SaverProject : public cProjectTest {};

TEST_F(SaverProject, SaveProjectWritesEveryFrameToItsNumberedPath) {
    auto* document = new cStoryboard(8, 6, 24.0, 1.0, 0, 0, false);
    document->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cRecordingProjectSaver saver;
    saver.SetOutputPath(u"/out/c.psd");
    EXPECT_TRUE(saver.SaveProject(*clip));
    EXPECT_EQ(saver.calls, (std::vector<std::pair<std::string, int32_t>>{{"/out/c.psd", 0}}));
    cLayer* layer = clip->mCurrentLayer;
    // The new clip has one frame, so three insertions, each after the last frame so far, give
    // frames 0 to 3.
    for (int32_t k = 1; k <= 3; ++k)
        ASSERT_TRUE(layer->InsertEmptyFrame(k - 1));
    saver.calls.clear();
    EXPECT_TRUE(saver.SaveProject(*clip));
    // The number goes between name and extension, and the frame passed to SaveClip matches the
    // number in its path.
    EXPECT_EQ(saver.calls, (std::vector<std::pair<std::string, int32_t>>{
                               {"/out/c00000.psd", 0}, {"/out/c00001.psd", 1}, {"/out/c00002.psd", 2},
                               {"/out/c00003.psd", 3}}));
    EXPECT_EQ(Narrow(saver.GetOutputPath()), "/out/c.psd");
}

} // namespace
