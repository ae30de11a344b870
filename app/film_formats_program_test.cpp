// The film and workstation still formats in the real program: a 10-bit DPX made by ImageMagick opens from the command
// line and loads into a layer through cv_loadimage, and scripts save it as DPX, Softimage PIC, Cineon and 6RN, and a
// sequence of frames as numbered DPX files. What was saved holds the pixels the DPX reader made of ImageMagick's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/codecs/cineon_file.h"
#include "formats/codecs/dpx_image.h"
#include "formats/codecs/sixrn_file.h"
#include "formats/codecs/softimage_pic.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

constexpr int32_t kFilmWidth = 48;
constexpr int32_t kFilmHeight = 30;

class FilmFormatsProgram : public cHandOverProgramTest {
protected:
    // ImageMagick's 10-bit DPX of a gradient, and the picture our reader makes of its codes (logarithmic, as the file
    // leaves its transfer undefined).
    void MakeSource() {
        cRGBABlock source(kFilmWidth, kFilmHeight);
        FillGradient(source);
        ASSERT_TRUE(
            WriteWithImageMagick(Straight(source), mBase + "/source.rgba", {"-alpha", "off", "-depth", "10"}, mSource));
        const std::vector<uint8_t> f = FileBytes(mSource);
        ASSERT_GT(f.size(), 2048u);
        const auto big32 = [&f](size_t at) {
            return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
        };
        const size_t data = big32(4);
        ASSERT_EQ(f.size(), data + 4u * kFilmWidth * kFilmHeight);
        for (int32_t i = 0; i < kFilmWidth * kFilmHeight; ++i) {
            const uint32_t w = big32(data + 4 * size_t(i));
            mExpected.At(i % kFilmWidth, i / kFilmWidth) = {DpxLogCodeToByte(w >> 2 & 1023),
                                                            DpxLogCodeToByte(w >> 12 & 1023),
                                                            DpxLogCodeToByte(w >> 22 & 1023), 255};
        }
    }

    std::string SaveAs(const std::string& word, const std::string& name) const {
        return "cv_savemode \"" + word + "\"\ncv_saveimage \"" + mBase + "/" + name + "\"\nprint \"Q " + name +
               ":\" result\n";
    }

    // The file as ImageMagick reads it, its values taken as they are.
    cStraightPixels ReadDpxThroughImageMagick(const std::string& path) const {
        cStraightPixels out{kFilmWidth, kFilmHeight, {}};
        std::string bytes;
        if (RunProgram({"convert", path, "-set", "colorspace", "sRGB", "-depth", "8", "rgba:-"}, &bytes) != 0)
            return {};
        out.rgba.assign(bytes.begin(), bytes.end());
        return out;
    }

    const std::string mSource = mBase + "/scan.dpx";
    cRGBABlock mExpected{kFilmWidth, kFilmHeight};
};

TEST_F(FilmFormatsProgram, AnImageMagickDpxOpensAndSavesInTheFilmFormats) {
    ASSERT_NO_FATAL_FAILURE(MakeSource());

    // Opened as a document from the command line; its layer saved as DPX and as Softimage PIC.
    {
        const std::string script = mBase + "/open.tlx";
        ASSERT_TRUE(
            WriteTestFile(script, SaveAs("dpx", "opened.dpx") + SaveAs("softimage", "opened.pic") + "cv_quit\n"));
        auto run = Start({mProgram, mSource, "script=" + script}, Environment());
        ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_EQ(Answers(run->Err()), (std::vector<std::string>{"Q opened.dpx: " + mBase + "/opened.dpx",
                                                                 "Q opened.pic: " + mBase + "/opened.pic"}))
            << run->Err();
    }
    EXPECT_EQ(LargestDifference(mExpected, ReadDpxThroughImageMagick(mBase + "/opened.dpx")), 0);
    cRGBABlock pic(kFilmWidth, kFilmHeight);
    ASSERT_EQ(LoadSoftimagePic((mBase + "/opened.pic").c_str(), &pic), 1);
    EXPECT_EQ(LargestDifference(mExpected, pic), 0);

    // Loaded into a layer of a new project of three frames; saved as Cineon and 6RN, and as a DPX sequence.
    {
        const std::string script = mBase + "/load.tlx";
        fs::create_directories(mBase + "/seq");
        const std::string text = "cv_projectnew \"" + mBase + "/film.crvp\" " + std::to_string(kFilmWidth) + " " +
                                 std::to_string(kFilmHeight) +
                                 " 1 24 none 0\n"
                                 "cv_layercreate Scan\ncv_layeranim\ncv_layerinsertimage\ncv_layerinsertimage\n"
                                 "cv_layerimage 0\n"
                                 "cv_loadimage \"" +
                                 mSource + "\"\nprint \"Q load:\" result\n" + SaveAs("cin", "loaded.cin") +
                                 SaveAs("6rn", "loaded.6rn") + "cv_savemode \"dpx\"\ncv_savesequence \"" + mBase +
                                 "/seq/frame_0001.dpx\"\nprint \"Q sequence:\" result\ncv_quit\n";
        ASSERT_TRUE(WriteTestFile(script, text));
        auto run = Start({mProgram, "script=" + script}, Environment());
        ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        const std::vector<std::string> answers = Answers(run->Err());
        ASSERT_GE(answers.size(), 3u) << run->Err();
        EXPECT_EQ(answers[0], "Q load: ");
        EXPECT_EQ(answers[1], "Q loaded.cin: " + mBase + "/loaded.cin");
        EXPECT_EQ(answers[2], "Q loaded.6rn: " + mBase + "/loaded.6rn");
    }
    cRGBABlock cin(kFilmWidth, kFilmHeight);
    ASSERT_EQ(ReadCineon((mBase + "/loaded.cin").c_str(), &cin), 0);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kFilmHeight; ++y)
        for (int32_t x = 0; x < kFilmWidth; ++x) {
            const cRGBAPixel p = mExpected.At(x, y);
            const auto trip = [](uint8_t v) { return CineonCodeToByte(CineonByteToCode(v)); };
            wrong += cin.At(x, y) == cRGBAPixel{trip(p.b), trip(p.g), trip(p.r), 255} ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
    cRGBABlock sixrn(kFilmWidth, kFilmHeight);
    ASSERT_EQ(Read6RN((mBase + "/loaded.6rn").c_str(), &sixrn), 0);
    EXPECT_EQ(LargestDifference(mExpected, sixrn), 0);

    // Each frame of the sequence knows its place among the three.
    std::vector<uint32_t> positions;
    for (const auto& entry : fs::directory_iterator(mBase + "/seq")) {
        std::unique_ptr<cImageDPX> frame(cImageDPX::Open(PathOf(entry.path().string())));
        ASSERT_NE(frame, nullptr) << entry.path();
        EXPECT_EQ(frame->Headers().sequenceLength, 3u);
        positions.push_back(frame->Headers().framePosition);
    }
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 1, 2}));
    cRGBABlock first(kFilmWidth, kFilmHeight);
    ASSERT_TRUE(LoadDPXImage(PathOf(mBase + "/seq/frame_0001.dpx"), &first));
    EXPECT_EQ(LargestDifference(mExpected, first), 0);
}

} // namespace
