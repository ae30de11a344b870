// The program loads the video-device plug-in Ferrule64 from its plug-ins folder. With a fake capture device (named by
// the environment: a recording of ten frames of distinct colours) a script grabs ten frames into the current layer
// and reads their pixels back; without any capture device the grab says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"

namespace {

using namespace nProgramRunTest;

constexpr int kFrames = 10;

// Recorded frame k: every pixel B = 10k, G = 200 - 10k, R = 50 + 5k.
std::string PixelAnswer(int k) {
    return std::to_string(50 + 5 * k) + " " + std::to_string(200 - 10 * k) + " " + std::to_string(10 * k) + " 255";
}

class VideoGrabProgram : public cHandOverProgramTest {
protected:
    std::string WriteRecording() {
        const std::string path = mBase + "/camera.frames";
        std::ofstream out(path, std::ios::binary);
        out << "corvana recorded frames 1\nname Recorded camera\nformat BGR3 64 48 1 25\n";
        for (int k = 0; k < kFrames; ++k) {
            out << "frame BGR3 64 48 " << 64 * 48 * 3 << "\n";
            const uint8_t pixel[3] = {uint8_t(10 * k), uint8_t(200 - 10 * k), uint8_t(50 + 5 * k)};
            for (int i = 0; i < 64 * 48; ++i)
                out.write(reinterpret_cast<const char*>(pixel), 3);
        }
        return path;
    }
    std::unique_ptr<cProgramRun> StartWith(const std::vector<std::string>& extra) {
        std::vector<std::string> environment = Environment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        auto run = Start({mProgram}, environment);
        EXPECT_TRUE(WaitFor([&] { return run->Out().find("LINUX64") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        return run;
    }
    std::string Script(const std::string& grabs) {
        return "cv_projectnew \"" + mBase + "/grab.crvp\" 64 48 1 24 none 0\n" + grabs + "print \"Q end\"\ncv_quit\n";
    }
};

TEST_F(VideoGrabProgram, TenFramesOfTheFakeDeviceArriveInTheLayerWithTheirPixels) {
    auto first = StartWith({"CORVANA_FAKE_VIDEO_DEVICES=" + WriteRecording()});
    std::string grabs;
    for (int k = 0; k < kFrames; ++k)
        grabs += "cv_grab append 1\ncv_getpixel 10 10\nprint \"Q grab:\" result\ncv_getpixel 63 47\n"
                 "print \"Q grab:\" result\n";
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "grab.tlx", Script(grabs)));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), size_t(2 * kFrames + 1)) << first->Out() << first->Err();
    std::set<std::string> recorded;
    for (int k = 0; k < kFrames; ++k)
        recorded.insert("Q grab: " + PixelAnswer(k));
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_EQ(recorded.count(answers[size_t(2 * k)]), 1u) << answers[size_t(2 * k)];
        EXPECT_EQ(answers[size_t(2 * k + 1)], answers[size_t(2 * k)]);
    }
    EXPECT_EQ(first->Out().find("No video input device is available."), std::string::npos) << first->Out();
}

TEST_F(VideoGrabProgram, WithoutACaptureDeviceTheGrabSaysSo) {
    auto first = StartWith({});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(
        *first, "grab.tlx", Script("cv_grab append 1\ncv_getpixel 10 10\nprint \"Q pixel:\" result\n")));
    const std::string output = first->Out() + first->Err();
    EXPECT_NE(output.find("No video input device is available."), std::string::npos) << output;
    EXPECT_EQ(Answers(first->Err()), (std::vector<std::string>{"Q pixel: 0 0 0 0", "Q end"})) << output;
}

} // namespace
