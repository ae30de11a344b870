#include "videodevice/video_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "videodevice/internal/recorded_frames_test_support.h"

namespace {

// A camera and an output node of 4 x 2 pixels in 32-bit B, G, R, X; the output keeps its last frame in a file.
class VideoOutputs : public ::testing::Test {
protected:
    VideoOutputs() {
        cRecordedDevice camera;
        camera.name = "Camera";
        camera.formats = {Format(V4L2_PIX_FMT_YUYV, 4, 2)};
        cRecordedDevice output;
        output.name = "Loopback out";
        output.formats = {Format(V4L2_PIX_FMT_XBGR32, 4, 2)};
        output.sinkPath = mSink;
        mIO = std::make_unique<cFakeCaptureIO>(std::vector<cRecordedDevice>{camera, output});
    }
    ~VideoOutputs() override {
        for (cV4L2Output* output : mOutputs)
            DestroyVideoOutput(output);
        std::filesystem::remove(mSink);
    }
    // The picture sent: 4 x 2 pixels, pixel (x, y) of bytes B = 10 x + y, G = 50, R = 60, A = 255.
    static std::vector<uint8_t> Picture() {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.insert(pixels.end(), {uint8_t(10 * x + y), 50, 60, 255});
        return pixels;
    }
    static cVideoOutImage Describe(const std::vector<uint8_t>& pixels) {
        cVideoOutImage image{};
        image.width = 4;
        image.height = 2;
        image.bytesPerPixel = 4;
        image.bytesPerRow = 16;
        image.pixels = pixels.data();
        image.pixelAspect = 1.0;
        return image;
    }
    // The blue bytes of the frame last written, row by row.
    std::vector<int> WrittenBlue() {
        std::vector<int> blue;
        const std::vector<uint8_t> frame = mIO->LastWritten(1);
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            blue.push_back(frame[i]);
        return blue;
    }

    const std::string mSink = ::testing::TempDir() + "video_output_sink_" + std::to_string(getpid()) + ".raw";
    std::unique_ptr<cFakeCaptureIO> mIO;
    std::vector<cV4L2Output*> mOutputs;
};

TEST_F(VideoOutputs, OnlyOutputNodesBecomeOutputsAndWriteTheirFrameWhenFlushed) {
    mOutputs = FindVideoOutputs(*mIO);
    ASSERT_EQ(mOutputs.size(), 1u);
    cVideoListener& listener = mOutputs[0]->base;
    EXPECT_STREQ(listener.name, "Loopback out");
    EXPECT_EQ(listener.width, 4);
    EXPECT_EQ(listener.height, 2);
    // Nothing goes before the node is open.
    const std::vector<uint8_t> pixels = Picture();
    const cVideoOutImage image = Describe(pixels);
    EXPECT_EQ(listener.SendRegion(&listener, &image, 0, 0, 0, 0, 4, 2), 0);
    ASSERT_EQ(listener.Open(&listener, 0, 0), 1);
    struct cCase {
        const char* name;
        int32_t sourceX, sourceY, destX, destY, width, height;
        std::vector<int> blue; // of the frame written after the region, from a cleared frame
    } cases[] = {
        {"the whole picture", 0, 0, 0, 0, 4, 2, {0, 10, 20, 30, 1, 11, 21, 31}},
        {"a region moved right and down", 0, 0, 1, 1, 2, 1, {0, 0, 0, 0, 0, 0, 10, 0}},
        {"cut at the frame's edges", 2, 0, 3, 1, 4, 4, {0, 0, 0, 0, 0, 0, 0, 20}},
        {"cut at the picture's edges", 3, 1, 0, 0, 4, 4, {31, 0, 0, 0, 0, 0, 0, 0}},
        {"from before the picture", -2, 1, 0, 0, 4, 1, {0, 0, 1, 11, 0, 0, 0, 0}},
    };
    for (const cCase& test : cases) {
        listener.Clear(&listener, 0, &listener);
        EXPECT_EQ(listener.SendRegion(&listener, &image, test.sourceX, test.sourceY, test.destX, test.destY,
                                      test.width, test.height),
                  1)
            << test.name;
        EXPECT_EQ(listener.Flush(&listener), 1) << test.name;
        EXPECT_EQ(WrittenBlue(), test.blue) << test.name;
    }
    // A flush without a change writes nothing; the file holds the last frame written.
    const int64_t written = mIO->WrittenFrames();
    EXPECT_EQ(listener.Flush(&listener), 0);
    EXPECT_EQ(mIO->WrittenFrames(), written);
    std::ifstream sink(mSink, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(sink), {}).size(), 32u);

    // Scaled: each output pixel takes the picture's pixel under it (here every second column of a half-size source).
    listener.Clear(&listener, 0, &listener);
    listener.SendScaledRegion(&listener, &image, 0.0, 0.0, 0, 0, 4, 2, 0.5, 0.5);
    listener.Flush(&listener);
    EXPECT_EQ(WrittenBlue(), (std::vector<int>{0, 0, 10, 10, 0, 0, 10, 10}));
    EXPECT_EQ(listener.Close(&listener), 1);
    EXPECT_EQ(mIO->OpenCount(), 0);
}

} // namespace
