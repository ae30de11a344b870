#include "formats/numbered_file_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "formats/internal/file_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

struct cSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};
using tSequence = std::unique_ptr<cNumberedFileSequence, cSequenceDeleter>;

std::string NameOf(const cNumberedFileSequence& sequence, int32_t number) {
    char buffer[kNumberedFileNameCapacity];
    EXPECT_EQ(sequence.FormatName(number, buffer), 1);
    return buffer;
}

struct cParseCase {
    const char* name;
    bool numberWanted;
    const char* pattern;
    int32_t first;
    int32_t singleFile;
};

TEST(NumberedFileName, ParsesTheNumberItsWidthAndTheRestOfTheName) {
    const cParseCase cases[] = {
        {"shot_0007.png", false, "shot_%04d.png", 7, 0},
        {"take10.tif", false, "take%d.tif", 10, 0},
        {"frames 2.png", false, "frames %d.png", 2, 0},
        {"render.png", true, "render%05d.png", 0, 0},
        {"render.png", false, "render.png", 0, 1},
        {"render", true, "render%05d", 0, 0},
        {"50%_0003.png", false, "50%%_%04d.png", 3, 0},
        // The last run of digits counts, and only in the last component.
        {"/seq/v2/shot12_0000.jpg", false, "/seq/v2/shot12_%04d.jpg", 0, 0},
        {"/seq/v2/shot.jpg", false, "/seq/v2/shot.jpg", 0, 1},
        // Digits after the extension's dot belong to the extension (a short one), not to the number.
        {"a5.mp3", false, "a%d.mp3", 5, 0},
        // At most nine digits, counted back from the last.
        {"x12345678901.png", false, "x12%d.png", 345678901, 0},
        {"x10000000012.png", false, "x10%09d.png", 12, 0},
        {"x000.png", false, "x%03d.png", 0, 0},
    };
    for (const cParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        tSequence sequence(ParseNumberedFileName(c.name, c.numberWanted));
        ASSERT_NE(sequence, nullptr);
        EXPECT_STREQ(sequence->mPattern, c.pattern);
        EXPECT_EQ(sequence->mFirst, c.first);
        EXPECT_EQ(sequence->mSingleFile, c.singleFile);
        EXPECT_EQ(sequence->mTimecode, 0);
    }
}

TEST(NumberedFileName, PrintsNumbersWithTheirWidthAndKeepsPercentSigns) {
    tSequence padded(ParseNumberedFileName("50%_0003.png", false));
    EXPECT_EQ(NameOf(*padded, 12), "50%_0012.png");
    EXPECT_EQ(NameOf(*padded, 123456), "50%_123456.png");
    tSequence plain(ParseNumberedFileName("take10.tif", false));
    EXPECT_EQ(NameOf(*plain, 7), "take7.tif");
    tSequence percent(ParseNumberedFileName("100%.png", false));
    EXPECT_STREQ(percent->mPattern, "%d%%.png");
    EXPECT_EQ(NameOf(*percent, 7), "7%.png");
    tSequence wanted(ParseNumberedFileName("out/render.png", true));
    EXPECT_EQ(NameOf(*wanted, 3), "out/render00003.png");
}

using NumberedFileTimecode = cProjectTest;

TEST_F(NumberedFileTimecode, ReadsAndPrintsTimecodesAtTheClipsFrameRate) {
    // Without a clip the rate is 24.
    ASSERT_EQ(GetCurrentProject(), nullptr);
    tSequence noClip(ParseNumberedFileName("a_00:00:01:00.png", false));
    EXPECT_EQ(noClip->mFirst, 24);

    cStoryboard* document = new cStoryboard(32, 16, 25.0, 1.0, 0, 0, false);
    document->Activate();
    ASSERT_NE(GetCurrentProject(), nullptr);
    tSequence sequence(ParseNumberedFileName("clip_01:00:00:00.tga", false));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->mTimecode, 1);
    EXPECT_STREQ(sequence->mPattern, "clip_%02d:%02d:%02d:%02d.tga");
    EXPECT_EQ(sequence->mFirst, 90000);
    EXPECT_EQ(NameOf(*sequence, 90000 + 25 + 1), "clip_01:00:01:01.tga");
    tSequence dashes(ParseNumberedFileName("a_00-00-02-05.png", false));
    EXPECT_STREQ(dashes->mPattern, "a_%02d-%02d-%02d-%02d.png");
    EXPECT_EQ(dashes->mFirst, 55);
    // Ten characters are too few for a timecode: the last run of digits is the number.
    tSequence shortName(ParseNumberedFileName("0:00:00:00.png", false));
    EXPECT_EQ(shortName->mTimecode, 0);
    EXPECT_STREQ(shortName->mPattern, "0:00:00:%02d.png");
}

struct cScanCase {
    const char* label;
    std::vector<std::string> files;
    const char* given;
    int32_t count;
    int32_t first;
    int32_t end;
    int32_t step;
    int32_t index;
};

// The case's files made in a fresh folder, the given one scanned: its answer and the sequence it leaves (with
// `countKept`, the sequence's count is the answer too).
void ExpectNumberedScan(const cScanCase& c, int32_t (cNumberedFileSequence::*scan)(), bool countKept) {
    SCOPED_TRACE(c.label);
    cTempFolder folder;
    for (const std::string& file : c.files)
        PutFile(folder / file, {1, 2, 3});
    tSequence sequence(ParseNumberedFileName((folder / c.given).c_str(), false));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(((*sequence).*scan)(), c.count);
    if (countKept) {
        EXPECT_EQ(sequence->mCount, c.count);
    }
    EXPECT_EQ(sequence->mFirst, c.first);
    EXPECT_EQ(sequence->mEnd, c.end);
    EXPECT_EQ(sequence->mStep, c.step);
    EXPECT_EQ(sequence->mIndex, c.index);
}

TEST(NumberedFileSequence, ScansTheExistingNumbersAroundTheGivenFile) {
    std::vector<std::string> twelve;
    for (int32_t i = 1; i <= 12; ++i)
        twelve.push_back("shot_" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".png");
    const cScanCase cases[] = {
        {"twelve files from 1", twelve, "shot_0007.png", 12, 1, 13, 1, 6},
        // Only every second number exists: step 1 finds the given file alone, step 2 all three.
        {"gaps of two", {"frames 2.png", "frames 4.png", "frames 6.png"}, "frames 2.png", 3, 2, 8, 2, 0},
        {"gaps of three from the middle", {"f3.png", "f6.png", "f9.png"}, "f6.png", 3, 3, 12, 3, 1},
        // A lone numbered file is tried with every step up to 10.
        {"alone", {"solo_05.png", "solo_16.png"}, "solo_05.png", 1, 5, 15, 11, 0},
        {"missing", {"shot_0001.png"}, "shot_0009.png", 0, 9, 9, 1, 0},
        // A gap in the middle ends the sequence.
        {"gap", {"g1.png", "g2.png", "g4.png"}, "g1.png", 2, 1, 3, 1, 0},
    };
    for (const cScanCase& c : cases)
        ExpectNumberedScan(c, &cNumberedFileSequence::Scan, true);
}

// Across gaps a missing file keeps its place: the sequence runs from the first to the last existing file, however
// far from the gap the given file is; a step found by the scan stays unless step 1 finds more files.
TEST(NumberedFileSequence, ScanningAcrossGapsKeepsTheMissingFilesPlaces) {
    const std::vector<std::string> fiveWithoutThree = {"s1.png", "s2.png", "s4.png", "s5.png"};
    const cScanCase cases[] = {
        {"gap above the given file", fiveWithoutThree, "s1.png", 4, 1, 6, 1, 0},
        {"gap below the given file", fiveWithoutThree, "s5.png", 4, 1, 6, 1, 4},
        {"every second number", {"frames 2.png", "frames 4.png", "frames 6.png"}, "frames 2.png", 3, 2, 8, 2, 0},
        {"second file missing", {"t1.png", "t3.png", "t4.png", "t5.png"}, "t1.png", 4, 1, 6, 1, 0},
        {"gap of the largest size", {"w1.png", "w2.png", "w19.png"}, "w1.png", 3, 1, 20, 1, 0},
        {"gap too large", {"w1.png", "w2.png", "w20.png"}, "w1.png", 2, 1, 3, 1, 0},
        {"alone", {"solo_05.png", "solo_16.png"}, "solo_05.png", 1, 5, 15, 11, 0},
        {"missing", {"shot_0001.png"}, "shot_0009.png", 0, 9, 9, 1, 0},
    };
    for (const cScanCase& c : cases)
        ExpectNumberedScan(c, &cNumberedFileSequence::ScanAcrossGaps, false);
}

TEST(NumberedFileSequence, AFileWithoutANumberIsASequenceOfOne) {
    tSequence sequence(ParseNumberedFileName("/nowhere/render.png", false));
    EXPECT_EQ(sequence->Scan(), 1);
    EXPECT_EQ(sequence->mCount, 1);
    EXPECT_EQ(sequence->mFirst, 0);
    EXPECT_EQ(sequence->mStep, 0);
    EXPECT_EQ(NameOf(*sequence, 5), "/nowhere/render.png");
}

} // namespace
