#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ffmpeg_library.h"
#include "videodevice/frame_converter.h"

namespace {

cDeviceFrameLayout Layout(uint32_t fourcc, int32_t width, int32_t height, uint32_t bytesPerLine) {
    cDeviceFrameLayout layout;
    layout.fourcc = fourcc;
    layout.width = width;
    layout.height = height;
    layout.bytesPerLine = bytesPerLine;
    return layout;
}

std::vector<uint8_t> Row(const cVideoInFrame& frame, int32_t row) {
    const uint8_t* start = frame.pixels + int64_t(row) * frame.stride;
    return std::vector<uint8_t>(start, start + int64_t(frame.width) * frame.bytesPerPixel);
}

TEST(SubtypeLabels, FollowTheTableAndEverythingElseIsUnknow) {
    constexpr auto F = [](const char* t) { return v4l2_fourcc(t[0], t[1], t[2], t[3]); };
    struct cCase {
        uint32_t fourcc;
        std::string label;
        int32_t kind;
        int32_t bytes;
    } cases[] = {
        {V4L2_PIX_FMT_BGR32, "RGB32", 3, 4}, {V4L2_PIX_FMT_XBGR32, "RGB32", 3, 4}, {V4L2_PIX_FMT_BGR24, "RGB24", 3, 4},
        {V4L2_PIX_FMT_YUYV, "YUY2", 2, 2},   {F("HDYC"), "HDYC", 1, 2},            {V4L2_PIX_FMT_UYVY, "UYVY", 1, 2},
        {V4L2_PIX_FMT_YUV420, "I420", 1, 2}, {F("dvsd"), "DVSD", 3, 4},            {F("dvhd"), "DVSD", 3, 4},
        {F("dvh1"), "DVSD", 3, 4},           {F("dvsl"), "DVSL", 3, 4},            {F("dv25"), "DV25", 3, 4},
        {F("dv50"), "DV50", 3, 4},           {V4L2_PIX_FMT_NV12, "Unknow", 3, 4},  {V4L2_PIX_FMT_MJPEG, "Unknow", 3, 4},
    };
    for (const cCase& test : cases) {
        const cSubtypeInfo info = ClassifySubtype(test.fourcc);
        EXPECT_EQ(info.label, test.label) << test.label;
        EXPECT_EQ(info.pixelKind, test.kind) << test.label;
        EXPECT_EQ(info.bytesPerPixel, test.bytes) << test.label;
    }
}

TEST(FrameConverter, PackedFramesAreHandedOverInPlaceWithTheDevicesRowLength) {
    // Rows of 10 bytes for a 4-pixel Y U Y V image (8 bytes of pixels and 2 of padding).
    std::vector<uint8_t> buffer(10 * 2);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i);
    cFrameConverter converter;
    ASSERT_TRUE(converter.SetFormat(Layout(V4L2_PIX_FMT_YUYV, 4, 2, 10)));
    const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixels, buffer.data());
    EXPECT_EQ(frame->stride, 10);
    EXPECT_EQ(frame->pixelKind, kVideoInPixelYUYV);
    EXPECT_EQ(frame->bytesPerPixel, 2);
    EXPECT_EQ(frame->field, 0);
    // The last row need not carry its padding; one byte less than its pixels is dropped.
    EXPECT_NE(converter.Convert(buffer.data(), 18), nullptr);
    EXPECT_EQ(converter.Convert(buffer.data(), 17), nullptr);
    EXPECT_EQ(converter.Convert(nullptr, 100), nullptr);
    // A converter takes one format in its life.
    EXPECT_FALSE(converter.SetFormat(Layout(V4L2_PIX_FMT_UYVY, 4, 2, 8)));
}

TEST(FrameConverter, RGB24BecomesTopDownRGB32WithOpaqueFourthBytes) {
    // Two rows of two pixels, rows padded to 8 bytes.
    const std::vector<uint8_t> buffer = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12};
    cFrameConverter converter;
    ASSERT_TRUE(converter.SetFormat(Layout(V4L2_PIX_FMT_BGR24, 2, 2, 8)));
    const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->stride, 8);
    EXPECT_EQ(frame->pixelKind, kVideoInPixelBGRX);
    EXPECT_EQ(Row(*frame, 0), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(Row(*frame, 1), (std::vector<uint8_t>{7, 8, 9, 255, 10, 11, 12, 255}));
    EXPECT_EQ(converter.Convert(buffer.data(), buffer.size() - 1), nullptr);
}

TEST(FrameConversion, ABottomUpRGB24SourceIsWrittenTopDown) {
    const uint8_t source[] = {1, 2, 3, 0, 4, 5, 6, 0};  // rows of 3 bytes padded to 4; the first row is the bottom
    uint8_t out[8] = {};
    ConvertRGB24ToRGB32(source, 4, 1, 2, true, out, 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 5, 6, 255, 1, 2, 3, 255}));
}

TEST(FrameConverter, I420BecomesUYVYWithStrideTwiceTheWidth) {
    // 4 x 3: Y rows 0..2, chroma rows for the pairs (0, 1) and (2).
    std::vector<uint8_t> buffer = {
        10, 11, 12, 13,  // Y row 0
        20, 21, 22, 23,  // Y row 1
        30, 31, 32, 33,  // Y row 2
        100, 101,        // U row 0
        102, 103,        // U row 1
        200, 201,        // V row 0
        202, 203,        // V row 1
    };
    cFrameConverter converter;
    ASSERT_TRUE(converter.SetFormat(Layout(V4L2_PIX_FMT_YUV420, 4, 3, 4)));
    const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelKind, kVideoInPixelUYVY);
    EXPECT_EQ(frame->stride, 8);
    EXPECT_EQ(frame->bytesPerPixel, 2);
    EXPECT_EQ(Row(*frame, 0), (std::vector<uint8_t>{100, 10, 200, 11, 101, 12, 201, 13}));
    EXPECT_EQ(Row(*frame, 1), (std::vector<uint8_t>{100, 20, 200, 21, 101, 22, 201, 23}));
    EXPECT_EQ(Row(*frame, 2), (std::vector<uint8_t>{102, 30, 202, 31, 103, 32, 203, 33}));
    EXPECT_EQ(converter.Convert(buffer.data(), buffer.size() - 1), nullptr);
}

TEST(FrameConverter, OtherFormatsGoThroughTheScalerToBGRA) {
    // NV12 of a flat grey: luma 128 and neutral chroma give equal blue, green and red and an opaque alpha.
    std::vector<uint8_t> buffer(4 * 2 + 4, 128);
    cFrameConverter converter;
    ASSERT_TRUE(converter.SetFormat(Layout(V4L2_PIX_FMT_NV12, 4, 2, 4)));
    const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelKind, kVideoInPixelBGRA);
    EXPECT_GE(frame->stride, 16); // rows padded for the scaler's vectors
    for (int32_t row = 0; row < 2; ++row) {
        const std::vector<uint8_t> pixels = Row(*frame, row);
        for (size_t x = 0; x < pixels.size(); x += 4) {
            EXPECT_NEAR(pixels[x], 130, 4);
            EXPECT_EQ(pixels[x], pixels[x + 1]);
            EXPECT_EQ(pixels[x], pixels[x + 2]);
            EXPECT_EQ(pixels[x + 3], 255);
        }
    }
}

// Without FFmpeg's libraries only the formats that need the scaler are refused; the others still convert.
TEST(FrameConverter, WithoutFFmpegOnlyScaledFormatsAreRefused) {
    nPlatform::nFFmpegTesting::SetLibraryFolder("/nonexistent/ffmpeg");
    cFrameConverter scaled;
    const bool scaledSet = scaled.SetFormat(Layout(V4L2_PIX_FMT_NV12, 4, 2, 4));
    cFrameConverter packed;
    const bool packedSet = packed.SetFormat(Layout(V4L2_PIX_FMT_BGR24, 2, 2, 8));
    std::string error;
    EXPECT_EQ(nPlatform::LoadFFmpeg(&error), nullptr);
    nPlatform::nFFmpegTesting::SetLibraryFolder("");
    EXPECT_FALSE(scaledSet);
    EXPECT_NE(error.find("libavutil.so."), std::string::npos) << error;
    ASSERT_TRUE(packedSet);
    const std::vector<uint8_t> buffer(16, 7);
    EXPECT_NE(packed.Convert(buffer.data(), buffer.size()), nullptr);
}

// The scaler reads and writes whole vectors past the ends of rows. A device buffer of exactly its image's bytes, of any
// size the format allows, converts without a byte read or written outside the buffers (the sanitizer watches), and a
// flat image stays flat within the dither (grey for the formats whose byte 128 is grey).
TEST(FrameConverter, ScaledFormatsOfEverySizeStayInsideTheirBuffers) {
    struct cFormat {
        const char* name;
        uint32_t fourcc;
        uint32_t bytesPerPixel; // of the first plane; 0: pairs of pixels in 4 bytes
        bool grey;
    } formats[] = {
        {"NV12", V4L2_PIX_FMT_NV12, 1, true},     {"NV21", V4L2_PIX_FMT_NV21, 1, true},
        {"YV12", V4L2_PIX_FMT_YVU420, 1, true},   {"YVYU", V4L2_PIX_FMT_YVYU, 0, true},
        {"RGB24", V4L2_PIX_FMT_RGB24, 3, true},   {"RGB565", V4L2_PIX_FMT_RGB565, 2, false},
        {"GREY", V4L2_PIX_FMT_GREY, 1, true},     {"RGBX32", V4L2_PIX_FMT_RGBX32, 4, true},
        {"RGBA32", V4L2_PIX_FMT_RGBA32, 4, true},
    };
    const std::pair<int32_t, int32_t> sizes[] = {{2, 2}, {2, 3}, {2, 4}, {636, 4}, {1, 1}, {3, 5}, {18, 7}, {34, 1}};
    for (const cFormat& format : formats) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(width) + "x" + std::to_string(height));
            const uint32_t row = format.bytesPerPixel == 0 ? uint32_t(width + 1) / 2 * 4
                                                           : uint32_t(width) * format.bytesPerPixel;
            const cDeviceFrameLayout layout = Layout(format.fourcc, width, height, row);
            const uint64_t required = RequiredFrameBytes(layout);
            cFrameConverter converter;
            if (required == 0) {
                EXPECT_FALSE(converter.SetFormat(layout)); // odd widths of 4:2:0
                continue;
            }
            ASSERT_TRUE(converter.SetFormat(layout));
            const std::vector<uint8_t> buffer(size_t(required), 128);
            const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->width, width);
            ASSERT_GE(frame->stride, width * 4);
            const std::vector<uint8_t> first = Row(*frame, 0);
            ASSERT_EQ(first.size(), size_t(width) * 4);
            if (format.grey) {
                EXPECT_NEAR(first[0], 128, 4);
                EXPECT_EQ(first[1], first[0]);
                EXPECT_EQ(first[2], first[0]);
            }
            // The scaler dithers: neighbours may differ by a step or two.
            for (int32_t y = 0; y < height; ++y) {
                const std::vector<uint8_t> pixels = Row(*frame, y);
                for (size_t x = 0; x < pixels.size(); ++x)
                    ASSERT_NEAR(pixels[x], first[x % 4], 3) << "row " << y << " byte " << x;
            }
        }
    }
}

TEST(FrameConverter, UnusableLayoutsAreRefused) {
    struct cCase {
        const char* name;
        cDeviceFrameLayout layout;
    } cases[] = {
        {"compressed", Layout(V4L2_PIX_FMT_MJPEG, 4, 4, 4)},
        {"rows shorter than the width", Layout(V4L2_PIX_FMT_YUYV, 4, 4, 7)},
        {"odd 4:2:0 width", Layout(V4L2_PIX_FMT_YUV420, 3, 4, 4)},
        {"zero height", Layout(V4L2_PIX_FMT_BGR32, 4, 0, 16)},
        {"negative width", Layout(V4L2_PIX_FMT_BGR32, -4, 4, 16)},
        {"too wide", Layout(V4L2_PIX_FMT_BGR32, kMaxFrameDimension + 1, 1, uint32_t(kMaxFrameDimension + 1) * 4)},
        {"absurd row length", Layout(V4L2_PIX_FMT_GREY, 4, 4, 0xffffffffu)},
    };
    for (const cCase& test : cases) {
        cFrameConverter converter;
        EXPECT_FALSE(converter.SetFormat(test.layout)) << test.name;
        EXPECT_EQ(converter.Convert(nullptr, 0), nullptr) << test.name;
    }
}

} // namespace
