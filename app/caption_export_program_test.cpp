// Captions reach an exported frame in the real program: with the export footage settings' slate turned on in the
// configuration set, a script handed to the headless program saves the clip as a PNG sequence, and the saved frame
// shows the slate's border in its background colour around the picture and the frame number in its text colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

constexpr int32_t kCaptionExportWidth = 320;
constexpr int32_t kCaptionExportHeight = 200;
// A tenth of the frame's smaller side is 20 pixels; a fifth is the 40 used here.
constexpr int32_t kBorder = 40;

class CaptionExportProgram : public cHandOverProgramTest {
protected:
    // The slate of the export footage settings: a red border all round, green texts, only the frame number.
    void TurnTheSlateOn(bool on) {
        std::ofstream config(ConfigSetFile(), std::ios::app);
        config << "\n[ExportFootage]\n"
               << "Slate_visible=" << (on ? 1 : 0) << "\n"
               << "Slate_layout=1\nSlate_ratio=0.2\nSlate_fontinfo_name=DejaVu Sans\n"
               << "Slate_colortext=0 255 0 255\nSlate_colorbg=255 0 0 255\n"
               << "Slate_titlevisible=0\nSlate_framevisible=1\nSlate_datevisible=0\nSlate_logovisible=0\n"
               << "Slate_authorvisible=0\n";
        ASSERT_TRUE(config.good());
    }

    // Runs the export and reads its first frame back with ImageMagick.
    void Export(cStraightPixels& frame) {
        fs::create_directories(mBase + "/out");
        const std::string script = "cv_projectnew \"" + mBase + "/captions.crvp\" " +
                                   std::to_string(kCaptionExportWidth) + " " + std::to_string(kCaptionExportHeight) +
                                   " 1 24 none 0\n" + "cv_savemode \"png\"\ncv_savesequence \"" + mBase +
                                   "/out/cap_0001.png\"\nprint \"Q saved\"\ncv_quit\n";
        auto first = StartFirst();
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "export.tlx", script));
        ASSERT_EQ(Answers(first->Err()).size(), 1u) << first->Err();
        ASSERT_TRUE(fs::is_regular_file(mBase + "/out/cap_0001.png")) << first->Err();
        frame = ReadWithImageMagick(mBase + "/out/cap_0001.png");
        ASSERT_EQ(frame.width, kCaptionExportWidth);
        ASSERT_EQ(frame.height, kCaptionExportHeight);
    }

    static const uint8_t* At(const cStraightPixels& frame, int32_t x, int32_t y) {
        return &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    }
    static bool IsRed(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255; }
    // Text pixels: mostly green, hardly red (anti-aliased edges mix the two).
    static int32_t GreenPixels(const cStraightPixels& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const uint8_t* p = At(frame, x, y);
                count += p[1] > 200 && p[0] < 60 ? 1 : 0;
            }
        return count;
    }
};

TEST_F(CaptionExportProgram, TheSlateOfTheExportSettingsIsBurntIntoTheSavedFrames) {
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    ASSERT_TRUE(fs::is_regular_file(ConfigSetFile()));
    ASSERT_NO_FATAL_FAILURE(TurnTheSlateOn(true));
    cStraightPixels frame;
    ASSERT_NO_FATAL_FAILURE(Export(frame));

    // The border: the background colour in each band, away from the texts.
    for (const auto& [x, y] :
         std::vector<std::pair<int32_t, int32_t>>{{2, 2},
                                                  {kBorder / 2, kCaptionExportHeight / 2},
                                                  {kCaptionExportWidth - 3, kCaptionExportHeight / 2},
                                                  {kCaptionExportWidth / 2, kCaptionExportHeight - 3},
                                                  {60, 20}}) {
        EXPECT_TRUE(IsRed(At(frame, x, y))) << x << "," << y;
    }
    // The picture inside the border is the clip's, not the border's.
    EXPECT_FALSE(IsRed(At(frame, kCaptionExportWidth / 2, kCaptionExportHeight / 2)));
    EXPECT_FALSE(IsRed(At(frame, kBorder + 2, kBorder + 2)));
    // The frame number, right-aligned in the top band: green text there, none at the top band's left end.
    EXPECT_GT(GreenPixels(frame, kCaptionExportWidth / 2, 0, kCaptionExportWidth - 1, kBorder - 1), 20);
    EXPECT_EQ(GreenPixels(frame, 0, 0, kCaptionExportWidth / 4, kBorder - 1), 0);
}

TEST_F(CaptionExportProgram, ASlateThatIsOffLeavesTheFramesAlone) {
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    ASSERT_NO_FATAL_FAILURE(TurnTheSlateOn(false));
    cStraightPixels frame;
    ASSERT_NO_FATAL_FAILURE(Export(frame));
    EXPECT_FALSE(IsRed(At(frame, 2, 2)));
    EXPECT_EQ(GreenPixels(frame, 0, 0, kCaptionExportWidth - 1, kBorder - 1), 0);
}

} // namespace
