/*
 * Checks the text form of a recording from both sides. What FormatRecordedFrames writes must come
 * back from ParseRecordedFrames field by field, and a text that breaks one rule must be refused
 * without touching the caller's device. Both tests work on strings in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "videodevice/fake_capture_io.h"
#include "videodevice/internal/recorded_frames_test_support.h"

namespace {

TEST(RecordedFrames, ARecordingReadsBackAsWritten) {
    cRecordedDevice device;
    device.name = "Desk camera 2";
    device.formats = {Format(V4L2_PIX_FMT_YUYV, 4, 2), Format(V4L2_PIX_FMT_BGR24, 2, 2, 0, 1)};
    // A tight row here is 2 * 3 = 6 bytes, so 8 comes back only if the optional last field of the
    // format line is both written and read.
    device.formats[1].bytesPerLine = 8;
    device.controls = {{V4L2_CID_BRIGHTNESS, -10, 10, 1, 0, "Brightness level"}};
    device.aspectNumerator = 10;
    device.aspectDenominator = 11;
    device.frames = {FlatFrame(V4L2_PIX_FMT_YUYV, 4, 2, {1, 2, 3, 10})};
    device.frames[0].bytes[5] = '\n';  // frame bytes may hold line ends
    // The space in the path shows that an output line is read up to its end, not up to the next
    // blank.
    device.sinkPath = "/tmp/out frames.raw";
    device.unplugAfter = 12;
    cRecordedDevice back;
    ASSERT_TRUE(ParseRecordedFrames(FormatRecordedFrames(device), back));
    EXPECT_EQ(back.name, device.name);
    ASSERT_EQ(back.formats.size(), 2u);
    EXPECT_EQ(back.formats[1].bytesPerLine, 8u);
    EXPECT_EQ(back.formats[1].intervalNumerator, 0u);
    ASSERT_EQ(back.controls.size(), 1u);
    EXPECT_EQ(back.controls[0].name, "Brightness level");
    EXPECT_EQ(back.controls[0].minimum, -10);
    EXPECT_EQ(back.aspectDenominator, 11u);
    ASSERT_EQ(back.frames.size(), 1u);
    EXPECT_EQ(back.frames[0].bytes, device.frames[0].bytes);
    EXPECT_EQ(back.sinkPath, device.sinkPath);
    EXPECT_EQ(back.unplugAfter, 12u);
}

TEST(RecordedFrames, MalformedRecordingsAreRefusedWhole) {
    // A valid beginning, used for the accepted text after the loop.
    const std::string head = "corvana recorded frames 1\nname x\n";
    const char* cases[] = {
        "",
        "corvana recorded frames 2\n",
        "corvana recorded frames 1\nname x",                     // no line end
        "corvana recorded frames 1\nwhat 1\n",                   // unknown line
        "corvana recorded frames 1\nformat YUYV 0 2 1 30\n",     // zero width
        "corvana recorded frames 1\nformat YUYV 4 99999 1 30\n", // too high
        "corvana recorded frames 1\nformat YUYV 4 2 1 0\n",      // no denominator
        "corvana recorded frames 1\nformat YUYV 4 2 1\n",        // missing field
        "corvana recorded frames 1\nformat MJPG 4 2 1 30\n",     // no image size known
        "corvana recorded frames 1\nformat YU 4 2 1 30\n",       // not four characters
        "corvana recorded frames 1\nformat YUYV -4 2 1 30\n",
        "corvana recorded frames 1\ncontrol 1 5 4 1 0 x\n",      // minimum above maximum
        "corvana recorded frames 1\naspect 1 0\n",
        "corvana recorded frames 1\nframe YUYV 4 2 16\nshort",   // fewer bytes than announced
        "corvana recorded frames 1\nframe YUYV 4 2 18446744073709551615\n",
        "corvana recorded frames 1\nframe YUYV 4 2 x\n",
        "corvana recorded frames 1\noutput relative/sink\n",    // an output file must be named in full
        "corvana recorded frames 1\noutput /tmp/\n",
        "corvana recorded frames 1\noutput \n",
        "corvana recorded frames 1\nunplug 0\n",                 // a device that is never there is no device
        "corvana recorded frames 1\nunplug -1\n",
        "corvana recorded frames 1\nunplug\n",
    };
    for (const char* text : cases) {
        cRecordedDevice device;
        // The preset name catches a parser that fills in its output as it reads: a text refused at
        // a later line must leave the device as it was.
        device.name = "kept";
        EXPECT_FALSE(ParseRecordedFrames(text, device)) << text;
        EXPECT_EQ(device.name, "kept") << text;
    }
    cRecordedDevice device;
    // A frame need not hold a whole image: 4 x 2 in YUYV takes 16 bytes, yet 3 are accepted as
    // long as the count matches the bytes that follow. This lets a recording describe a camera
    // that delivers short frames.
    EXPECT_TRUE(ParseRecordedFrames(head + "frame YUYV 4 2 3\nabc", device));
    EXPECT_EQ(device.frames.size(), 1u);
}

} // namespace
