// A numbered PNG sequence loaded into a clip by a script handed to the headless program, saved with the project and
// opened again by a fresh start: the clip still shows every frame with its pixels. Retimed, cropped and filmed
// through the camera, the saved film holds the expected frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

constexpr int32_t kSequenceProjectFrames = 24;
constexpr int32_t kSequenceProjectWidth = 16;
constexpr int32_t kSequenceProjectHeight = 8;

// The colours of the left half (x < 8) and of the right half of frame k, as "r g b a" answers.
struct cFrameColours {
    uint8_t left[3];
    uint8_t right[3];
};
cFrameColours ColoursOf(int32_t k) {
    return {{uint8_t(10 * k), uint8_t(240 - 7 * k), 40}, {200, uint8_t(5 * k), uint8_t(255 - 9 * k)}};
}
std::string SequenceProjectAnswer(const uint8_t (&rgb)[3]) {
    return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]) + " 255";
}

class SequenceProjectProgram : public cHandOverProgramTest {
protected:
    // The answer line begins with the key and shows the mean of the two colours (give or take rounding), opaque.
    static void ExpectBlend(const std::string& line, const std::string& key, const uint8_t* a, const uint8_t* b) {
        ASSERT_EQ(line.rfind(key, 0), 0u) << line;
        std::istringstream values(line.substr(key.size()));
        int r = 0, g = 0, bl = 0, al = 0;
        ASSERT_TRUE(values >> r >> g >> bl >> al) << line;
        const int got[3] = {r, g, bl};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], (a[c] + b[c]) / 2.0, 1.0) << line;
        EXPECT_EQ(al, 255) << line;
    }

    // take_0001.png .. take_0024.png, written by ImageMagick.
    void WriteSequence() {
        fs::create_directories(mBase + "/seq");
        for (int32_t k = 0; k < kSequenceProjectFrames; ++k) {
            cRGBABlock frame(kSequenceProjectWidth, kSequenceProjectHeight);
            const cFrameColours c = ColoursOf(k);
            for (int32_t y = 0; y < kSequenceProjectHeight; ++y)
                for (int32_t x = 0; x < kSequenceProjectWidth; ++x) {
                    const uint8_t* rgb = x < kSequenceProjectWidth / 2 ? c.left : c.right;
                    frame.At(x, y) = ArgbPixel(0xff000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
                }
            char name[32];
            std::snprintf(name, sizeof(name), "/seq/take_%04d.png", k + 1);
            ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/seq/frame.raw", {}, mBase + name));
        }
    }

    // The loaded layer's description and, frame by frame, one pixel of each half.
    static std::string Probes() {
        std::string text = "cv_layerinfo -1\nprint \"Q layer:\" result\n";
        for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
            const std::string n = std::to_string(f);
            text += "cv_layerimage " + n + "\ncv_getpixel 2 3\nprint \"Q " + n + " left:\" result\n";
            text += "cv_getpixel 13 6\nprint \"Q " + n + " right:\" result\n";
        }
        return text + "print \"Q end\"\n";
    }

    static std::vector<std::string> ExpectedProbes() {
        std::vector<std::string> expected;
        for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
            const cFrameColours c = ColoursOf(f);
            expected.push_back("Q " + std::to_string(f) + " left: " + SequenceProjectAnswer(c.left));
            expected.push_back("Q " + std::to_string(f) + " right: " + SequenceProjectAnswer(c.right));
        }
        expected.push_back("Q end");
        return expected;
    }
};

TEST_F(SequenceProjectProgram, ALoadedSequenceIsSavedAndOpensWithEveryFrame) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    const std::string project = mBase + "/sequence.crvp";
    const std::string load = "cv_projectnew \"" + project + "\" " + std::to_string(kSequenceProjectWidth) + " " +
                             std::to_string(kSequenceProjectHeight) + " 1 24 none 0\n" + "cv_loadsequence \"" + mBase +
                             "/seq/take_0007.png\"\nprint \"Q loaded:\" result\n" + "cv_saveproject \"" + project +
                             "\"\nprint \"Q saved:\" result\n";

    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "load.tlx", load + Probes() + "cv_quit\n"));
    std::vector<std::string> made = Answers(first->Err());
    ASSERT_GE(made.size(), 3u) << first->Err();
    EXPECT_EQ(made[0], "Q loaded: 24") << first->Err();
    ASSERT_TRUE(fs::is_regular_file(project)) << first->Err();
    const std::string layerBefore = made[2];
    made.erase(made.begin(), made.begin() + 3);
    EXPECT_EQ(made, ExpectedProbes()) << first->Err();

    // The project refers to the sequence's files, which the reopened project reads again.
    auto fresh = StartFirst({project});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "ask.tlx", Probes() + "cv_quit\n"));
    std::vector<std::string> reopened = Answers(fresh->Err());
    ASSERT_FALSE(reopened.empty()) << fresh->Err();
    EXPECT_EQ(reopened[0], layerBefore) << fresh->Err();
    reopened.erase(reopened.begin());
    EXPECT_EQ(reopened, ExpectedProbes()) << fresh->Err();
}

// The loaded layer's dependencies loaded (cv_layerloaddependencies) before the save: the project holds the images
// themselves and opens with every frame after the sequence's files were deleted.
TEST_F(SequenceProjectProgram, ALayerWithItsDependenciesLoadedOpensWithoutItsSource) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    const std::string project = mBase + "/loaded.crvp";
    const std::string load = "cv_projectnew \"" + project + "\" " + std::to_string(kSequenceProjectWidth) + " " +
                             std::to_string(kSequenceProjectHeight) + " 1 24 none 0\ncv_loadsequence \"" + mBase +
                             "/seq/take_0001.png\"\nprint \"Q loaded:\" result\ncv_layerloaddependencies 0\n" +
                             "cv_saveproject \"" + project + "\"\n";
    {
        auto first = StartFirst();
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "load.tlx", load + "cv_quit\n"));
        const std::vector<std::string> made = Answers(first->Err());
        ASSERT_FALSE(made.empty()) << first->Err();
        EXPECT_EQ(made[0], "Q loaded: 24");
        ASSERT_TRUE(fs::is_regular_file(project)) << first->Err();
    }
    fs::remove_all(mBase + "/seq");
    auto fresh = StartFirst({project});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "ask.tlx", Probes() + "cv_quit\n"));
    std::vector<std::string> reopened = Answers(fresh->Err());
    ASSERT_FALSE(reopened.empty()) << fresh->Err();
    reopened.erase(reopened.begin());
    EXPECT_EQ(reopened, ExpectedProbes()) << fresh->Err();
    EXPECT_EQ(fresh->Err().find("cannot be found"), std::string::npos) << fresh->Err();
}

// The loaded sequence is retimed to 12 frames a second (each new frame blends two loaded frames), filmed through the
// camera at the project's 24 frames a second into a new project and saved: after a fresh start the film holds 24
// frames, two in a row showing each blend.
TEST_F(SequenceProjectProgram, ALoadedSequenceRetimedAndFilmedThroughTheCameraIsSaved) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    const std::string drawn = mBase + "/sequence.crvp";
    const std::string film = mBase + "/film.crvp";
    const std::string make = "cv_projectnew \"" + drawn + "\" " + std::to_string(kSequenceProjectWidth) + " " +
                             std::to_string(kSequenceProjectHeight) + " 1 24 none 0\n" + "cv_loadsequence \"" + mBase +
                             "/seq/take_0001.png\"\nprint \"Q loaded:\" result\n" +
                             "cv_framerate 12 timestretch\ncv_lastimage\nprint \"Q retimed last:\" result\n" +
                             "cv_projectrendercamera\nprint \"Q render:\" result\n" + "cv_saveproject \"" + film +
                             "\"\nprint \"Q saved:\" result\nprint \"Q end\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "film.tlx", make));
    const std::vector<std::string> made = Answers(first->Err());
    ASSERT_GE(made.size(), 3u) << first->Err();
    EXPECT_EQ(made[0], "Q loaded: 24") << first->Err();
    EXPECT_EQ(made[1], "Q retimed last: 11") << first->Err();
    ASSERT_TRUE(fs::is_regular_file(film)) << first->Err();

    fs::remove_all(mBase + "/seq");
    std::string ask = "cv_framerate 1 info\nprint \"Q rate:\" result\ncv_lastimage\nprint \"Q last:\" result\n";
    for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
        const std::string n = std::to_string(f);
        ask += "cv_layerimage " + n + "\ncv_getpixel 2 3\nprint \"Q " + n + " left:\" result\n";
        ask += "cv_getpixel 13 6\nprint \"Q " + n + " right:\" result\n";
    }
    ask += "print \"Q end\"\ncv_quit\n";
    auto fresh = StartFirst({film});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "look.tlx", ask));
    const std::vector<std::string> seen = Answers(fresh->Err());
    ASSERT_EQ(seen.size(), 2u + 2u * kSequenceProjectFrames + 1u) << fresh->Err();
    EXPECT_EQ(seen[0].rfind("Q rate: 24.000000", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1], "Q last: 23") << fresh->Err();
    // Film frame f shows the blend of loaded frames 2 (f / 2) and 2 (f / 2) + 1: their mean, give or take rounding.
    for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
        const cFrameColours a = ColoursOf(2 * (f / 2));
        const cFrameColours b = ColoursOf(2 * (f / 2) + 1);
        for (int half = 0; half < 2; ++half) {
            const std::string& line = seen[2 + 2 * f + half];
            const std::string key = "Q " + std::to_string(f) + (half == 0 ? " left:" : " right:");
            ASSERT_EQ(line.rfind(key, 0), 0u) << line;
            std::istringstream values(line.substr(key.size()));
            int r = 0, g = 0, bl = 0, al = 0;
            ASSERT_TRUE(values >> r >> g >> bl >> al) << line;
            const uint8_t* ca = half == 0 ? a.left : a.right;
            const uint8_t* cb = half == 0 ? b.left : b.right;
            const int got[3] = {r, g, bl};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], (ca[c] + cb[c]) / 2.0, 1.0) << line;
            EXPECT_EQ(al, 255) << line;
        }
    }
}

// The whole chain: the loaded sequence is retimed to 12 frames a second, cropped with the crop shape to the
// 8 x 4 rectangle at (4, 2) (its left half shows the sequence's left colours, its right half the right ones), the
// cropped copy is filmed through the camera (which keeps the project's 16 x 8 frame centred on the smaller clip, so
// the picture lands at (4, 2) of the film, transparent around it) and saved; after a fresh start, with the
// sequence's files gone, film frame f shows the blend of loaded frames 2 (f / 2) and 2 (f / 2) + 1 on each half.
TEST_F(SequenceProjectProgram, ALoadedSequenceRetimedCroppedAndFilmedIsSaved) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    const std::string drawn = mBase + "/sequence.crvp";
    const std::string film = mBase + "/film.crvp";
    const std::string make = "cv_projectnew \"" + drawn + "\" " + std::to_string(kSequenceProjectWidth) + " " +
                             std::to_string(kSequenceProjectHeight) + " 1 24 none 0\n" + "cv_loadsequence \"" + mBase +
                             "/seq/take_0001.png\"\nprint \"Q loaded:\" result\n" + "cv_framerate 12 timestretch\n" +
                             "cv_setactiveshape crop 4 2 8 4\n" + "cv_getactiveshape\nprint \"Q shape:\" result\n" +
                             "cv_reapply\n" + "cv_getpixel 0 0\nprint \"Q cropped 0:\" result\n" +
                             "cv_getpixel 7 3\nprint \"Q cropped 7:\" result\n" +
                             "cv_getpixel 8 4\nprint \"Q cropped outside:\" result\n" +
                             "cv_projectrendercamera\nprint \"Q render:\" result\n" + "cv_saveproject \"" + film +
                             "\"\nprint \"Q saved:\" result\nprint \"Q end\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "crop.tlx", make));
    const std::vector<std::string> made = Answers(first->Err());
    ASSERT_GE(made.size(), 5u) << first->Err();
    EXPECT_EQ(made[0], "Q loaded: 24") << first->Err();
    EXPECT_EQ(made[1], "Q shape: crop") << first->Err();
    // The cropped clip's first image: the blend of loaded frames 0 and 1, left colours at its left edge, right
    // colours at its right edge; nothing lies outside its 8 x 4 pixels.
    const cFrameColours c0 = ColoursOf(0);
    const cFrameColours c1 = ColoursOf(1);
    ExpectBlend(made[2], "Q cropped 0:", c0.left, c1.left);
    ExpectBlend(made[3], "Q cropped 7:", c0.right, c1.right);
    EXPECT_EQ(made[4], "Q cropped outside: 0 0 0 0") << first->Err();
    ASSERT_TRUE(fs::is_regular_file(film)) << first->Err();

    fs::remove_all(mBase + "/seq");
    std::string ask = "cv_framerate 1 info\nprint \"Q rate:\" result\ncv_lastimage\nprint \"Q last:\" result\n";
    for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
        const std::string n = std::to_string(f);
        ask += "cv_layerimage " + n + "\ncv_getpixel 5 3\nprint \"Q " + n + " left:\" result\n";
        ask += "cv_getpixel 10 4\nprint \"Q " + n + " right:\" result\n";
    }
    ask += "cv_layerimage 0\ncv_getpixel 3 3\nprint \"Q around:\" result\n";
    ask += "print \"Q end\"\ncv_quit\n";
    auto fresh = StartFirst({film});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "look.tlx", ask));
    const std::vector<std::string> seen = Answers(fresh->Err());
    ASSERT_EQ(seen.size(), 2u + 2u * kSequenceProjectFrames + 2u) << fresh->Err();
    EXPECT_EQ(seen[0].rfind("Q rate: 24.000000", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1], "Q last: 23") << fresh->Err();
    for (int32_t f = 0; f < kSequenceProjectFrames; ++f) {
        const cFrameColours a = ColoursOf(2 * (f / 2));
        const cFrameColours b = ColoursOf(2 * (f / 2) + 1);
        ExpectBlend(seen[2 + 2 * f], "Q " + std::to_string(f) + " left:", a.left, b.left);
        ExpectBlend(seen[3 + 2 * f], "Q " + std::to_string(f) + " right:", a.right, b.right);
    }
    EXPECT_EQ(seen[2 + 2 * kSequenceProjectFrames], "Q around: 0 0 0 0") << fresh->Err();
}

// A sequence whose third file is gone, named by a file above it: opened on the command line, loaded by a script and
// reopened from a project saved while the file was there, every frame keeps its place (the missing one is empty in
// the opened document and holds the frame before it in a loaded layer), and the missing file is named. Before, the
// sequence began after the gap and every frame showed a later file.
TEST_F(SequenceProjectProgram, AMissingFileOfASequenceKeepsItsPlaceAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    const std::string project = mBase + "/sequence.crvp";
    const std::string named = mBase + "/seq/take_0010.png";
    const std::string missing = mBase + "/seq/take_0003.png";
    const std::string load = "cv_projectnew \"" + project + "\" " + std::to_string(kSequenceProjectWidth) + " " +
                             std::to_string(kSequenceProjectHeight) + " 1 24 none 0\ncv_loadsequence \"" + named +
                             "\"\nprint \"Q loaded:\" result\n";
    {
        auto first = StartFirst();
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "save.tlx",
                                              load + "cv_saveproject \"" + project + "\"\ncv_quit\n"));
        ASSERT_TRUE(fs::is_regular_file(project)) << first->Err();
    }
    ASSERT_TRUE(fs::remove(missing));
    const std::string told = "cannot be found; the frames they hold stay blank or show another picture:\n" + missing;
    // What frame 2 shows, by the way the frames came.
    const std::string empty = "0 0 0 0";
    const std::string held = SequenceProjectAnswer(ColoursOf(1).left);
    const std::string heldRight = SequenceProjectAnswer(ColoursOf(1).right);
    struct cCase {
        const char* label;
        std::vector<std::string> arguments;
        std::string script;
        bool emptyGap;
    };
    const cCase cases[] = {
        {"the project reopened", {project}, "", false},
        {"the file on the command line", {named}, "", true},
        {"loaded by a script", {}, load, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto run = StartFirst(c.arguments);
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*run, "look.tlx", c.script + Probes() + "cv_quit\n"));
        EXPECT_NE(run->Err().find(told), std::string::npos) << run->Err();
        std::vector<std::string> seen = Answers(run->Err());
        if (!c.script.empty()) {
            ASSERT_FALSE(seen.empty()) << run->Err();
            EXPECT_EQ(seen[0], "Q loaded: 24");
            seen.erase(seen.begin());
        }
        ASSERT_FALSE(seen.empty()) << run->Err();
        seen.erase(seen.begin()); // the layer's description
        std::vector<std::string> expected = ExpectedProbes();
        expected[4] = "Q 2 left: " + (c.emptyGap ? empty : held);
        expected[5] = "Q 2 right: " + (c.emptyGap ? empty : heldRight);
        EXPECT_EQ(seen, expected) << run->Err();
    }
}

} // namespace
