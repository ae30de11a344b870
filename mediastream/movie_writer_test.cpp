// Movies written through the media stream library, checked by ffprobe and read back by our own reader; the codec
// list as the program sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

// Writes short movies of generated frames through the media stream library, then checks the files
// from two sides: with ffprobe and ffmpeg run as separate programs, and with the library's own
// reader. A test that writes a movie selects a codec by its list index, creates a writer, feeds it
// pictures and perhaps sound, and finishes it before the file is opened. The codec choice belongs
// to the library and not to a writer, so it has to be made before the writer is created. The
// fixture binds the library before a test and resets it afterwards, and all output goes to a
// temporary folder.
class MovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override { BindBuiltLibrary(); }
    void TearDown() override { nMediaStreamTesting::Reset(); }

    // ffprobe's frame count (counted by decoding), size and rate of the first video stream.
    static std::string Probe(const std::string& path) {
        std::string output;
        // ffprobe prints the fields in its own order, not in the order asked for: 24 frames of
        // 64x48 come back as "64,48,25/1,24". The exit status is not looked at, so a failed probe
        // shows only as a string that differs from the expected one.
        RunProgram({CORVANA_FFPROBE, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames,width,height,r_frame_rate", "-of", "csv=p=0", path},
                   &output);
        // The line end has to go because callers compare the whole string; the test for empty
        // comes first since back() on an empty string is undefined.
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
            output.pop_back();
        }
        return output;
    }

    static std::string ProbeAudio(const std::string& path) {
        std::string output;
        // Here too the order is ffprobe's: the rate comes before the channels, as in
        // "pcm_s16le,48000,2".
        RunProgram({CORVANA_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                    "stream=codec_name,channels,sample_rate", "-of", "csv=p=0", path},
                   &output);
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
            output.pop_back();
        }
        return output;
    }

    // Walks the codec list until its null end and compares whole names, so a longer name that
    // merely contains this one does not match; -1 means the entry is missing.
    static int32_t VideoEntryNamed(const char16_t* name) {
        for (int32_t i = 0; const char16_t* entry = GetMediaStreamVideoCodecName(i); ++i) {
            if (std::u16string_view(entry) == name) {
                return i;
            }
        }
        return -1;
    }

    cTempFolder mFolder;
};

// One movie to write: rate is the fraction ffprobe must print, framesPerSecond the same rate as
// the writer receives it, and tolerance the colour difference that Near may accept.
struct cWriteCase {
    const char16_t* entry;
    const char* rate;
    double framesPerSecond;
    int tolerance;
};

TEST_F(MovieWriterTest, MoviesOfEachEntryAreReadByFfprobeAndByOurReader) {
    // The RGB entries must return exact colours, hence 0. The YUV entries lose a little in
    // conversion and the compressed ones lose more. The 30000/1001 case shows that a rate handed
    // over as a double is stored as the exact fraction.
    const std::vector<cWriteCase> cases = {
        {u"Uncompressed (UYVY)", "25/1", 25.0, 4},
        {u"Uncompressed (YUY2)", "25/1", 25.0, 4},
        {u"Uncompressed (BGR24)", "30000/1001", 29.97002997002997, 0},
        {u"Uncompressed (BGR32)", "24/1", 24.0, 0},
        {u"MPEG-4 part 2", "25/1", 25.0, 16},
        {u"MJPEG (Motion JPEG)", "25/1", 25.0, 12},
    };
    const int32_t frames = 24, width = 64, height = 48;
    for (const cWriteCase& test : cases) {
        const int32_t entry = VideoEntryNamed(test.entry);
        ASSERT_GE(entry, 0);
        // The index in the name gives each case a file of its own, which the count of files at the
        // end relies on.
        const std::string path = mFolder / ("out" + std::to_string(entry) + ".avi");
        SelectMediaStreamVideoCodec(entry);
        tVBXWriter* writer =
            CreateMediaStreamMovie(path.c_str(), width, height, 0, test.framesPerSecond, 1.0, 0, 16, 44100, 1);
        ASSERT_NE(writer, nullptr) << entry;
        // The list is built again after every writer and comes back with its first entries chosen.
        EXPECT_EQ(GetMediaStreamVideoCodec(), 0);
        for (int32_t i = 0; i < frames; ++i) {
            std::vector<uint32_t> pixels = FramePixels(i, width, height);
            // The block is given a pointer into the vector, so pixels is declared first and is
            // left alone until the frame has been put.
            cRGBABlock image =
                cRGBABlock::ConstructWrapping(reinterpret_cast<cRGBAPixel*>(pixels.data()), width, height, 1);
            ASSERT_TRUE(PutMediaStreamVideoFrame(writer, &image)) << entry << " frame " << i;
            // Without sound the writer takes sound and does nothing with it.
            const int16_t silence[4] = {};
            // The length is in sample frames, not in values: two frames of two channels are the
            // four values of the array.
            EXPECT_TRUE(PutMediaStreamAudio(writer, silence, 2));
        }
        // The checks below open the movie by its path, so the writer has to be finished before
        // them.
        FinishMediaStreamMovie(writer);

        EXPECT_EQ(Probe(path), "64,48," + std::string(test.rate) + "," + std::to_string(frames)) << entry;
        tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
        ASSERT_NE(reader, nullptr) << entry;
        int32_t count = 0;
        double fps = 0;
        ASSERT_EQ(ProbeMediaStreamMovie(PathOf(path), nullptr, nullptr, &count, nullptr, &fps, nullptr), 1);
        EXPECT_EQ(count, frames);
        EXPECT_NEAR(fps, test.framesPerSecond, 1e-3);
        cRGBABlock image(width, height);
        // Frame 23 is the last one, and 11 after it makes the reader go backwards as well as
        // forwards.
        for (int32_t i : {0, 5, 23, 11}) {
            ASSERT_EQ(GetMediaStreamFrame(reader, i, &image), 1);
            // Rows 12 and 36 are the middles of the upper and lower halves, away from the edge
            // between them where compression and shared chroma mix colours. Only the upper colour
            // depends on the frame, so an upside-down picture or a wrong frame fails.
            const uint32_t top = *reinterpret_cast<const uint32_t*>(&image.At(width / 2, height / 4));
            const uint32_t bottom = *reinterpret_cast<const uint32_t*>(&image.At(width / 2, 3 * height / 4));
            EXPECT_TRUE(Near(top, TopColour(i), test.tolerance)) << entry << " " << i << std::hex << " " << top;
            EXPECT_TRUE(Near(bottom, 0xFF000000u, test.tolerance)) << entry << " " << i << std::hex << " " << bottom;
        }
        CloseMediaStreamMovie(reader);
        // Only the movie is left in the folder: no temporary file stays behind.
        EXPECT_EQ(std::filesystem::exists(path + ".tmp"), false);
    }
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(mFolder.Path())) {
        files += item.path().extension() == ".avi" ? 1 : 0;
        EXPECT_EQ(item.path().extension(), ".avi") << item.path();
    }
    // One .avi per case, so no case has written over another's file.
    EXPECT_EQ(files, cases.size());
}

TEST_F(MovieWriterTest, UncompressedYuvTakesStudioRangeFromTheFirstPixelOfEachPair) {
    // Black and white pairs: U 128, Y 16, V 128, Y 16 and U 128, Y 235, V 128, Y 235.
    const std::string path = mFolder / "bw.avi";
    SelectMediaStreamVideoCodec(0);
    tVBXWriter* writer = CreateMediaStreamMovie(path.c_str(), 4, 2, 0, 25.0, 1.0, 0, 16, 44100, 1);
    ASSERT_NE(writer, nullptr);
    std::vector<uint32_t> pixels = {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                    0xFFFFFFFFu, 0xFF000000u, 0xFF0000FFu, 0xFFFF0000u};
    cRGBABlock image = cRGBABlock::ConstructWrapping(reinterpret_cast<cRGBAPixel*>(pixels.data()), 4, 2, 1);
    ASSERT_TRUE(PutMediaStreamVideoFrame(writer, &image));
    FinishMediaStreamMovie(writer);
    const std::string raw = mFolder / "bw.uyvy";
    // Copying the stream hands out the stored bytes without decoding them, so the comparison sees
    // what the library wrote and not ffmpeg's own conversion.
    ASSERT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-i", path, "-c:v", "copy", "-f",
                          "rawvideo", raw}),
              0);
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Two bytes per pixel for 4x2 pixels, with no padding at the row ends.
    ASSERT_EQ(bytes.size(), 16u);
    // Blue by BT.601 gives Y = 16 + 219 * 0.114 = 41, U = 240 and V = 110. The red pixel beside it
    // adds only its own Y, 16 + 219 * 0.299 = 81; its chroma is dropped, where averaging the pair
    // would give other U and V values.
    const std::vector<int> want = {128, 16, 128, 16, 128, 235, 128, 235,
                                   // white then black: chroma and Y0 from white; pure blue then pure red
                                   128, 235, 128, 16, 240, 41, 110, 81};
    for (size_t i = 0; i < want.size(); ++i) {
        // The cast to uint8_t comes first because char may be signed, and 128 would then read as
        // -128.
        EXPECT_EQ(int(uint8_t(bytes[i])), want[i]) << i;
    }
}

TEST_F(MovieWriterTest, SoundIsWrittenBesideThePicturesAndReadBack) {
    const std::string path = mFolder / "sound.avi";
    SelectMediaStreamVideoCodec(3);
    SelectMediaStreamAudioCodec(0);
    // Ten pictures at 10 per second last one second, so each picture goes with 4410 sample frames.
    const int32_t frames = 10, rate = 44100, perFrame = rate / 10;
    tVBXWriter* writer = CreateMediaStreamMovie(path.c_str(), 16, 16, 0, 10.0, 1.0, 2, 16, rate, 1);
    ASSERT_NE(writer, nullptr);
    std::vector<int16_t> all;
    for (int32_t i = 0; i < frames; ++i) {
        std::vector<uint32_t> pixels = FramePixels(i, 16, 16);
        cRGBABlock image = cRGBABlock::ConstructWrapping(reinterpret_cast<cRGBAPixel*>(pixels.data()), 16, 16, 1);
        ASSERT_TRUE(PutMediaStreamVideoFrame(writer, &image));
        std::vector<int16_t> sound(size_t(perFrame) * 2);
        for (int32_t s = 0; s < perFrame; ++s) {
            // The left channel counts on across the blocks, while the right one starts again at 0
            // in each block and never rises above it.
            sound[size_t(s) * 2] = int16_t((i * perFrame + s) % 3000 - 1500);
            sound[size_t(s) * 2 + 1] = int16_t(-(s % 700));
        }
        all.insert(all.end(), sound.begin(), sound.end());
        ASSERT_TRUE(PutMediaStreamAudio(writer, sound.data(), perFrame));
    }
    FinishMediaStreamMovie(writer);
    EXPECT_EQ(Probe(path), "16,16,10/1,10");
    EXPECT_EQ(ProbeAudio(path), "pcm_s16le,48000,2");

    // The first audio entry is 16-bit stereo at 48 kHz: the sound comes back at that rate and its length.
    int32_t channels = 0, bytes = 0, sampleRate = 0;
    int64_t count = 0;
    ASSERT_TRUE(ProbeMediaStreamAudio(path.c_str(), &channels, &bytes, &sampleRate, &count));
    EXPECT_EQ(channels, 2);
    // Bytes are counted per sample of one channel: 2 for 16 bits, although a stereo frame takes 4.
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(sampleRate, 48000);
    // One second goes in as 44100 sample frames and comes out as about 48000; the margin of 1100
    // is some 23 milliseconds.
    EXPECT_NEAR(double(count), 48000.0, 1100.0);
}

TEST_F(MovieWriterTest, WritersThatCannotBeBuiltLeaveTheOldFileAndReturnNull) {
    const std::string path = mFolder / "keep.avi";
    {
        // The inner scope closes the stream, so "old" is on disk before the first writer is tried.
        std::ofstream out(path);
        out << "old";
    }
    struct cBad {
        int32_t width, height;
        double fps;
    };
    // In turn: no width, a negative height, a picture of 10^10 pixels, which a 32-bit count cannot
    // hold, a rate of zero and a rate far too high.
    for (const cBad& bad :
         std::vector<cBad>{{0, 10, 25.0}, {10, -1, 25.0}, {100000, 100000, 25.0}, {16, 16, 0.0}, {16, 16, 1e9}}) {
        EXPECT_EQ(CreateMediaStreamMovie(path.c_str(), bad.width, bad.height, 0, bad.fps, 1.0, 0, 16, 44100, 1),
                  nullptr)
            << bad.width << "x" << bad.height << "@" << bad.fps;
    }
    // The folder "missing" was never created, so there is nowhere to put the movie.
    EXPECT_EQ(CreateMediaStreamMovie((mFolder / "missing/folder.avi").c_str(), 16, 16, 0, 25.0, 1.0, 0, 16, 44100, 1),
              nullptr);
    // A writer that is never finished properly still replaces the file only when finished.
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    // Finishing a null writer must simply return, so a caller may pass on the result of a failed
    // creation.
    FinishMediaStreamMovie(nullptr);
}

TEST_F(MovieWriterTest, CodecListStartsWithTheFixedEntriesAndIgnoresUnknownIndexes) {
    // Other tests select entries 0 and 3 by number, so this order is part of what they rely on.
    const char16_t* fixed[] = {u"Uncompressed (UYVY)", u"Uncompressed (YUY2)", u"Uncompressed (BGR24)",
                               u"Uncompressed (BGR32)", u"DV Video with interleaved DV Audio"};
    for (int32_t i = 0; i < 5; ++i) {
        // Null is ruled out first because a string_view cannot be built from a null pointer.
        ASSERT_NE(GetMediaStreamVideoCodecName(i), nullptr);
        EXPECT_EQ(std::u16string_view(GetMediaStreamVideoCodecName(i)), fixed[i]);
    }
    int32_t videoCount = 0;
    // The list is measured by walking to its null end; the count is then the first index that is
    // out of range.
    while (GetMediaStreamVideoCodecName(videoCount) != nullptr) {
        ++videoCount;
    }
    EXPECT_GT(videoCount, 5);
    EXPECT_EQ(GetMediaStreamVideoCodecName(-1), nullptr);
    SelectMediaStreamVideoCodec(2);
    // One past the end and -1 both leave the earlier choice of 2 in place, neither clamping it nor
    // going back to 0.
    SelectMediaStreamVideoCodec(videoCount);
    SelectMediaStreamVideoCodec(-1);
    EXPECT_EQ(GetMediaStreamVideoCodec(), 2);

    ASSERT_NE(GetMediaStreamAudioCodecName(0), nullptr);
    // The figure is in thousands of bytes: 48000 samples * 2 channels * 2 bytes = 192000 per
    // second, shown as 192.00.
    EXPECT_EQ(std::u16string_view(GetMediaStreamAudioCodecName(0)),
              u"PCM signed 16-bit little-endian/Stereo - 48000 KHz - 16 Bits : 192.00 Kbps");
    // An 8-bit mono format names its rate in hertz and its byte rate as "Kbps".
    bool found = false;
    for (int32_t i = 0; const char16_t* name = GetMediaStreamAudioCodecName(i); ++i) {
        found = found || std::u16string_view(name) == u"PCM unsigned 8-bit/Mono - 22050 KHz - 8 Bits : 22.05 Kbps";
    }
    EXPECT_TRUE(found);
    int32_t audioCount = 0;
    while (GetMediaStreamAudioCodecName(audioCount) != nullptr) {
        ++audioCount;
    }
    SelectMediaStreamAudioCodec(1);
    SelectMediaStreamAudioCodec(audioCount);
    EXPECT_EQ(GetMediaStreamAudioCodec(), 1);
    // With no result to compare, these two calls only have to return.
    ConfigureMediaStreamVideoCodec();
    ConfigureMediaStreamAudioCodec();
}

} // namespace
