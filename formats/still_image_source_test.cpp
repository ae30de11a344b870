/*
 * Writes small files into a temporary folder, opens them as frame sources and checks which file
 * answers for which frame. The PNG pictures carry their number in the green channel, so a green
 * value read back identifies the file behind a frame. The sources come from the loader, hand out
 * frames through their callback and must be released by the test. The last test opens no source:
 * it removes files from a numbered run and compares the names reported as missing.
 */
#include "formats/still_image_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/text_test_support.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

class StillImageSourceTest : public ::testing::Test {
protected:
    // The cache is cleared on both sides of a test, so file info gathered by one test cannot
    // answer for the files of another.
    void SetUp() override {
        RegisterImageFormats();
        ClearImageFileInfoCache();
    }
    void TearDown() override { ClearImageFileInfoCache(); }

    // A 6 x 4 PNG whose green is the number.
    std::string Png(const std::string& name, int32_t number) {
        const std::string path = mFolder / name;
        cRGBABlock image(6, 4);
        // Opaque alpha with the number shifted into the green byte: 7 gives 0xFF000700. Numbers
        // must stay within 0 to 255, or they spill into the next channel.
        const uint32_t value = 0xFF000000u | uint32_t(number) << 8;
        image.Fill(&value);
        // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(SavePng32(PathOf(path), &image, 6), 1);
        return path;
    }
    cTempFolder mFolder;
};

TEST_F(StillImageSourceTest, AStillBecomesTheSequenceItBelongsTo) {
    // The padding keeps four digits on both sides of ten: shot_0009, then shot_0010.
    for (int32_t i = 1; i <= 12; ++i)
        Png("shot_" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".png", i);
    const std::string given = mFolder / "shot_0007.png";
    cMovieSource* source = LoadImageRecord(given.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFormatCode, kImageFormatPng);
    EXPECT_EQ(source->mWidth, 6);
    EXPECT_EQ(source->mHeight, 4);
    EXPECT_EQ(source->mFrameCount, 12);
    // Frames count from 0 at the first file found, number 1, so the given number 7 is frame 6.
    EXPECT_EQ(source->mCurrentFrame, 6);
    // 24 is the fallback rate, used when no current project supplies a positive one.
    EXPECT_DOUBLE_EQ(source->mFrameRate, 24.0);
    EXPECT_EQ(source->mAlphaLoadMode, GetAlphaLoadMode());
    EXPECT_EQ(source->GetFrame, &GetImageRecordFrame);
    cRGBABlock image(6, 4);
    for (int32_t k : {0, 6, 11}) {
        SCOPED_TRACE(k);
        ASSERT_NE(GetMovieSourceFrame(source, k, &image), 0);
        EXPECT_EQ(image.At(2, 2).g, k + 1);
    }
    // Outside the sequence (the callback itself, past the count check of the helper).
    EXPECT_EQ(GetImageRecordFrame(source, -1, &image), 0);
    // Twelve frames from number 1 in steps of 1 put the sequence's end at 13. Index 13 asks for
    // number 14, which the range check refuses before a file is opened.
    EXPECT_EQ(GetImageRecordFrame(source, 13, &image), 0);
    EXPECT_EQ(source->ReleaseSource(source), 1);

    // With the single-file flag only the given file is a frame.
    cMovieSource* single = LoadImageRecordEx(given.c_str(), true);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->mFrameCount, 1);
    EXPECT_EQ(single->mCurrentFrame, 0);
    ASSERT_NE(GetMovieSourceFrame(single, 0, &image), 0);
    // The sequence now starts and ends at the given file, so frame 0 is number 7, not number 1.
    EXPECT_EQ(image.At(0, 0).g, 7);
    ReleaseImageRecord(single);
}

TEST_F(StillImageSourceTest, LoneFilesGapsAndFilesThatAreNoPicture) {
    // Numbered, without neighbours: the scan still finds the file itself.
    const std::string lone = Png("lone_05.png", 5);
    cMovieSource* source = LoadImageRecord(lone.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFrameCount, 1);
    cRGBABlock image(6, 4);
    ASSERT_NE(GetMovieSourceFrame(source, 0, &image), 0);
    EXPECT_EQ(image.At(0, 0).g, 5);
    ReleaseMovieSource(source);
    // No number at all.
    const std::string plain = Png("plain.png", 9);
    source = LoadImageRecord(plain.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFrameCount, 1);
    ASSERT_NE(GetMovieSourceFrame(source, 0, &image), 0);
    EXPECT_EQ(image.At(0, 0).g, 9);
    ReleaseMovieSource(source);
    // Every second number: a sequence of step 2.
    Png("gap2.png", 2);
    Png("gap4.png", 4);
    Png("gap6.png", 6);
    source = LoadImageRecord((mFolder / "gap4.png").c_str());
    ASSERT_NE(source, nullptr);
    // Numbers 2, 4 and 6 give three frames; a step of 1 would give five, with holes at 3 and 5.
    // Frame 2 is number 2 + 2 * 2 = 6.
    EXPECT_EQ(source->mFrameCount, 3);
    EXPECT_EQ(source->mCurrentFrame, 1);
    ASSERT_NE(GetMovieSourceFrame(source, 2, &image), 0);
    EXPECT_EQ(image.At(0, 0).g, 6);
    ReleaseMovieSource(source);
    // A file deleted after the scan fails its frame instead of giving a stale picture.
    Png("cut_1.png", 1);
    const std::string second = Png("cut_2.png", 2);
    source = LoadImageRecord((mFolder / "cut_1.png").c_str());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->mFrameCount, 2);
    // The frame count was fixed at loading, but a frame's file is opened only when the frame is
    // asked for.
    std::remove(second.c_str());
    EXPECT_EQ(GetMovieSourceFrame(source, 1, &image), 0);
    ReleaseMovieSource(source);

    const std::string junk = mFolder / "junk_0001.png";
    PutFile(junk, {1, 2, 3, 4});
    EXPECT_EQ(LoadImageRecord(junk.c_str()), nullptr);
    EXPECT_EQ(LoadImageRecord((mFolder / "missing_0001.png").c_str()), nullptr);
    EXPECT_EQ(LoadImageRecord(""), nullptr);
    EXPECT_EQ(LoadImageRecord(nullptr), nullptr);
}

TEST_F(StillImageSourceTest, APathThatNamesAMovieGivesTheMovieReadersSource) {
    const std::string path = mFolder / "anim_0001.dip";
    cRGBABlock frame(8, 8);
    cDeepWriter* writer = OpenDeepWriter(path.c_str(), &frame, 24.0, 32);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
    // The second frame matters: from two frames on, the loader hands the path to the movie reader
    // before looking at the number in its name.
    ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
    ASSERT_EQ(CloseDeepWriter(writer), 1);
    cMovieSource* source = LoadImageRecord(path.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFormatCode, kMovieFormatDeep);
    EXPECT_EQ(source->mFrameCount, 2);
    EXPECT_NE(source->GetFrame, &GetImageRecordFrame);
    // Released through the general helper, because ReleaseImageRecord casts to the still image
    // record, which this source is not.
    ReleaseMovieSource(source);
}

} // namespace

namespace {

// A layer showing frames 0 to 11 of shot_0001.png .. shot_0012.png (loaded from shot_0007.png) names the files that
// are gone from that run: one in the middle, several, or at an end; none while every file is there, and none for a
// file without a number.
TEST_F(StillImageSourceTest, MissingFilesOfASequenceAreNamed) {
    auto name = [](int32_t i) { return std::string("shot_00") + (i < 10 ? "0" : "") + std::to_string(i) + ".png"; };
    // Removing 12 shows the tie rule: the runs 0 to 11 and 1 to 12 both hold eleven files, and the
    // one starting at the first present file wins, so 12 is named and not 0.
    const struct {
        const char* what;
        std::vector<int32_t> removed;
        std::vector<int32_t> named;
    } cases[] = {
        {"whole", {}, {}},
        {"one in the middle", {10}, {10}},
        {"two below the loaded file", {2, 3}, {2, 3}},
        {"the last", {12}, {12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearImageFileInfoCache();
        // Each round writes all twelve files again, restoring those the previous round removed.
        for (int32_t i = 1; i <= 12; ++i)
            Png(name(i), i);
        for (int32_t i : c.removed)
            ASSERT_EQ(std::remove((mFolder / name(i)).c_str()), 0);
        std::vector<cWString> missing;
        // Last frame 11 means a run of twelve numbers, sought among the numbers from 7 - 11 = -4
        // to 7 + 11 = 18; runs starting below 0 are skipped.
        ListMissingSequenceFiles((mFolder / "shot_0007.png").c_str(), 11, missing);
        std::vector<std::string> expected;
        for (int32_t i : c.named)
            expected.push_back(mFolder / name(i));
        std::vector<std::string> got;
        for (const cWString& path : missing)
            got.push_back(Narrow(path));
        // The order counts too: names are added from the lowest number up.
        EXPECT_EQ(got, expected);
    }
    std::vector<cWString> missing;
    ListMissingSequenceFiles(Png("single.png", 1).c_str(), 11, missing);
    EXPECT_TRUE(missing.empty());
}

} // namespace
