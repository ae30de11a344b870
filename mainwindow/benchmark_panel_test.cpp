/*
 * Checks the benchmark table through its public functions, without opening the panel. The tests
 * look at the order of the names, the format of the timing results, the random test image and the
 * saved results file. Kept results outlive a single test, so the saving test forgets them before
 * it starts and again when it ends. No test compares a measured time with a limit; only the text
 * form is matched, so the speed of the machine does not matter.
 */
#include "mainwindow/benchmark_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

TEST(BenchmarkTable, HoldsTheBenchmarksInTheirOrder) {
    ASSERT_EQ(CountBenchmarks(), 29);
    const struct {
        int32_t index;
        const char* name;
    } names[] = {{0, "Premultiply"}, {10, "MT GaussianBlur"}, {17, "Thread creation"},
                 {19, "ScreenCopy"}, {26, "Sqrt(int)"},       {28, "FastByteMultiply"}};
    for (const auto& n : names)
        EXPECT_STREQ(GetBenchmarkName(n.index), n.name);
    // Valid indices run from 0 to 28, so the index equal to the count must give null.
    EXPECT_EQ(GetBenchmarkName(29), nullptr);
    const struct {
        // The pairs sit on both sides of a power of two: 255 still fits in 8 bits, 256 needs 9.
        uint32_t value;
        int32_t bits;
    } lengths[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 8}, {256, 9}, {0xFFFFFFFFu, 32}};
    for (const auto& l : lengths)
        EXPECT_EQ(BitLength(l.value), l.bits) << l.value;
}

TEST(BenchmarkTable, TheRunLengthRowsReportTheirTimeInSeconds) {
    // Rows 6, 7 and 10 compose the same coded picture through three forms of the run-length kernel.
    for (const int32_t index : {5, 6, 9}) {
        SCOPED_TRACE(GetBenchmarkName(index));
        char result[256] = {};
        RunBenchmark(index, result);
        // The whole text must match: "0.012s" passes, while "12ms" or "0.01s" fails.
        EXPECT_TRUE(std::regex_match(result, std::regex("[0-9]+\\.[0-9]{3}s"))) << result;
    }
    EXPECT_STREQ(GetBenchmarkName(9), "RLE Sub 2");
}

TEST(BenchmarkTable, RandomTestImagesAreValidPremultipliedRunsOfTheirSeed) {
    cRGBABlock a(64, 48), b(64, 48), c(64, 48);
    FillRandomTestImage(&a, 12345);
    FillRandomTestImage(&b, 12345);
    FillRandomTestImage(&c, 44569);
    int32_t transparent = 0, differing = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const cRGBAPixel p = a.At(x, y);
            ASSERT_TRUE(p == b.At(x, y)) << "the same seed gives the same image";
            differing += p == c.At(x, y) ? 0 : 1;
            // A pixel with channels 40, 90 and 10 must have alpha 90, so alpha 0 also forces every
            // colour channel to 0.
            ASSERT_EQ(p.a, std::max({p.r, p.g, p.b})) << x << "," << y;
            transparent += p.a == 0 ? 1 : 0;
        }
    EXPECT_GT(differing, 64 * 48 / 2);
    // Of the 3072 pixels a quarter is 768; the bounds of 384 and 1536 leave room for the uneven
    // run lengths.
    EXPECT_GT(transparent, 64 * 48 / 8) << "about a quarter of the runs are transparent";
    EXPECT_LT(transparent, 64 * 48 / 2);
}

TEST(BenchmarkTable, SavingWritesTheResultsOfTheRunsAndTheProcessorCount) {
    cTempFolder folder;
    ForgetBenchmarkResults();
    const std::string none = folder.Path() + "/none.txt";
    SaveBenchmarkResults(Wide(none));
    {
        cConfigFile file{cFilePath(Wide(none))};
        EXPECT_EQ(Narrow(file.GetString(cWString(u"BenchMark"), cWString(u"CPU"), u"?")),
                  std::to_string(nOS::GetProcessorCount()));
        // The fallback text tells a key that was not written from one with an empty value.
        EXPECT_EQ(Narrow(file.GetString(cWString(u"BenchMark"), cWString(u"Premultiply"), u"<absent>")), "<absent>");
    }
    // A benchmark run twice keeps its last result only; the rows never run stay out of the file.
    RunAndKeepBenchmark(0);
    RunAndKeepBenchmark(0);
    // Stops the test here on null, because the match below reads the pointer as a string.
    ASSERT_NE(GetBenchmarkResult(0), nullptr);
    EXPECT_TRUE(std::regex_match(GetBenchmarkResult(0), std::regex("[0-9]+\\.[0-9]{3}s"))) << GetBenchmarkResult(0);
    EXPECT_EQ(GetBenchmarkResult(1), nullptr);
    const std::string one = folder.Path() + "/one.txt";
    SaveBenchmarkResults(Wide(one));
    cConfigFile file{cFilePath(Wide(one))};
    EXPECT_EQ(Narrow(file.GetString(cWString(u"BenchMark"), cWString(u"Premultiply"), u"<absent>")),
              GetBenchmarkResult(0));
    EXPECT_EQ(Narrow(file.GetString(cWString(u"BenchMark"), cWString(u"Unmultiply"), u"<absent>")), "<absent>");
    ForgetBenchmarkResults();
}

} // namespace
