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

constexpr int kVideoGrabFrames = 10;

// Recorded frame k: every pixel B = 10k, G = 200 - 10k, R = 50 + 5k.
std::string PixelAnswer(int k) {
    return std::to_string(50 + 5 * k) + " " + std::to_string(200 - 10 * k) + " " + std::to_string(10 * k) + " 255";
}

class VideoGrabProgram : public cHandOverProgramTest {
protected:
    // With unplugAfter the camera is pulled out once it has handed out that many frames.
    std::string WriteRecording(int unplugAfter = 0) {
        const std::string path = mBase + "/camera.frames";
        std::ofstream out(path, std::ios::binary);
        out << "corvana recorded frames 1\nname Recorded camera\nformat BGR3 64 48 1 25\n";
        if (unplugAfter > 0)
            out << "unplug " << unplugAfter << "\n";
        for (int k = 0; k < kVideoGrabFrames; ++k) {
            out << "frame BGR3 64 48 " << 64 * 48 * 3 << "\n";
            const uint8_t pixel[3] = {uint8_t(10 * k), uint8_t(200 - 10 * k), uint8_t(50 + 5 * k)};
            for (int i = 0; i < 64 * 48; ++i)
                out.write(reinterpret_cast<const char*>(pixel), 3);
        }
        return path;
    }
    // A second camera whose one recorded format delivers frames of one colour (B 64, G 48, R 32).
    std::string WriteSecondRecording() {
        const std::string path = mBase + "/second.frames";
        std::ofstream out(path, std::ios::binary);
        out << "corvana recorded frames 1\nname Second camera\nformat BGR3 32 24 1 25\n";
        for (int k = 0; k < 2; ++k) {
            out << "frame BGR3 32 24 " << 32 * 24 * 3 << "\n";
            const uint8_t pixel[3] = {64, 48, 32};
            for (int i = 0; i < 32 * 24; ++i)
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
    for (int k = 0; k < kVideoGrabFrames; ++k)
        grabs += "cv_grab append 1\ncv_getpixel 10 10\nprint \"Q grab:\" result\ncv_getpixel 63 47\n"
                 "print \"Q grab:\" result\n";
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "grab.tlx", Script(grabs)));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), size_t(2 * kVideoGrabFrames + 1)) << first->Out() << first->Err();
    std::set<std::string> recorded;
    for (int k = 0; k < kVideoGrabFrames; ++k)
        recorded.insert("Q grab: " + PixelAnswer(k));
    for (int k = 0; k < kVideoGrabFrames; ++k) {
        EXPECT_EQ(recorded.count(answers[size_t(2 * k)]), 1u) << answers[size_t(2 * k)];
        EXPECT_EQ(answers[size_t(2 * k + 1)], answers[size_t(2 * k)]);
    }
    EXPECT_EQ(first->Out().find("No video input device is available."), std::string::npos) << first->Out();
}

// Ten grabs from a camera pulled out after three frames: the frames grabbed before stay in the layer, and every grab
// after says that it added nothing.
TEST_F(VideoGrabProgram, ACameraUnpluggedDuringTheGrabsKeepsWhatWasGrabbedAndSaysSo) {
    auto first = StartWith({"CORVANA_FAKE_VIDEO_DEVICES=" + WriteRecording(3)});
    std::string grabs;
    for (int k = 0; k < kVideoGrabFrames; ++k)
        grabs += "cv_grab append 1\n";
    grabs += "cv_lastimage\nprint \"Q last:\" result\ncv_getpixel 10 10\nprint \"Q grab:\" result\n";
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "unplug.tlx", Script(grabs)));
    const std::string output = first->Out() + first->Err();
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), 3u) << output;
    // Each grab takes one frame of the camera's or more: one to three of them came before it went.
    const std::string last = answers[0].substr(answers[0].find(':') + 2);
    ASSERT_FALSE(last.empty()) << answers[0];
    const int grabbed = std::stoi(last);
    EXPECT_GE(grabbed, 1) << output;
    EXPECT_LE(grabbed, 3) << output;
    std::set<std::string> recorded;
    for (int k = 0; k < 3; ++k)
        recorded.insert("Q grab: " + PixelAnswer(k));
    EXPECT_EQ(recorded.count(answers[1]), 1u) << answers[1];
    const std::string said = "The video device \"Recorded camera\" delivered no frame (it may have been unplugged): this "
                             "grab added nothing, and the frames grabbed before stay in the clip.";
    size_t count = 0;
    for (size_t at = output.find(said); at != std::string::npos; at = output.find(said, at + 1))
        ++count;
    EXPECT_EQ(count, size_t(kVideoGrabFrames - grabbed)) << output;
}

TEST_F(VideoGrabProgram, WithoutACaptureDeviceTheGrabSaysSo) {
    auto first = StartWith({});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(
        *first, "grab.tlx", Script("cv_grab append 1\ncv_getpixel 10 10\nprint \"Q pixel:\" result\n")));
    const std::string output = first->Out() + first->Err();
    EXPECT_NE(output.find("No video input device is available."), std::string::npos) << output;
    EXPECT_EQ(Answers(first->Err()), (std::vector<std::string>{"Q pixel: 0 0 0 0", "Q end"})) << output;
}

// cv_videodevice picks the second camera of the video-device plug-in, and the grab takes its frames; a device, input
// or mode that is not offered is refused with a warning that names it. The run ends with the plug-in's drivers forgotten after it
// is closed (the program's exit status covers the sanitizers' checks of that ending).
TEST_F(VideoGrabProgram, VideoDeviceChoosesTheCameraThatTheGrabTakesItsFramesFrom) {
    auto first = StartWith({"CORVANA_FAKE_VIDEO_DEVICES=" + WriteRecording() + ":" + WriteSecondRecording()});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(
        *first, "device.tlx",
        Script("cv_videodevice 1 3 0 0\nprint \"Q refused device\"\n"
               "cv_videodevice 1 0 2 0\nprint \"Q refused input\"\ncv_videodevice 1 0 1 3\n"
               "print \"Q refused mode\"\ncv_videodevice 1 0 1 0 0 100\ncv_grab append 1\ncv_getpixel 10 10\n"
               "print \"Q grab:\" result\ncv_videodevice 0\n")));
    const std::string output = first->Out() + first->Err();
    EXPECT_EQ(Answers(first->Err()), (std::vector<std::string>{"Q refused device", "Q refused input", "Q refused mode",
                                                               "Q grab: 32 48 64 255", "Q end"}))
        << output;
    // Each refused choice is named; none claims that there is no device.
    EXPECT_TRUE(InOrder(output, {"Video device 3 is not offered: the video input drivers offer device 0.",
                                 "Video device 0 offers no input 2.", "Input 1 of video device 0 offers no mode 3."}))
        << output;
    EXPECT_EQ(output.find("No video input device is available."), std::string::npos) << output;
}

} // namespace
