// Movies made by the ffmpeg tool, read back through the media stream library and its binding.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

class MovieReaderTest : public ::testing::Test {
protected:
    void SetUp() override { BindBuiltLibrary(); }
    void TearDown() override { nMediaStreamTesting::Reset(); }

    cTempFolder mFolder;
};

struct cMovieCase {
    const char* name;
    const char* rate;
    double framesPerSecond;
    std::vector<std::string> codec;
    int tolerance;
};

// Upper-half colour of each frame, read in the order given; the lower half stays black.
void ExpectFrames(tVBXReader* reader, const std::vector<int32_t>& order, int32_t width, int32_t height, int tolerance,
                  const char* name) {
    cRGBABlock image(width, height);
    for (int32_t frame : order) {
        ASSERT_EQ(GetMediaStreamFrame(reader, frame, &image), 1) << name << " frame " << frame;
        const uint32_t top = *reinterpret_cast<const uint32_t*>(&image.At(width / 2, height / 4));
        const uint32_t bottom = *reinterpret_cast<const uint32_t*>(&image.At(width / 2, 3 * height / 4));
        EXPECT_TRUE(Near(top, TopColour(frame), tolerance))
            << name << " frame " << frame << std::hex << " got " << top << " want " << TopColour(frame);
        EXPECT_TRUE(Near(bottom, 0xFF000000u, tolerance)) << name << " frame " << frame << std::hex << " " << bottom;
    }
}

TEST_F(MovieReaderTest, MoviesOfSeveralCodecsOpenWithTheirFramesRateAndPixels) {
    const std::vector<cMovieCase> cases = {
        {"raw.avi", "25", 25.0, {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, 0},
        {"mjpeg.avi", "25", 25.0, {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"}, 12},
        {"h264.mov", "30000/1001", 30000.0 / 1001.0, {"-c:v", "libx264", "-qp", "0", "-g", "5", "-bf", "2"}, 6},
        {"mpeg2.mpg", "25", 25.0, {"-c:v", "mpeg2video", "-q:v", "2", "-g", "6"}, 12},
    };
    const int32_t frames = 20, width = 64, height = 48;
    for (const cMovieCase& test : cases) {
        const std::string path = mFolder / test.name;
        ASSERT_TRUE(MakeMovie(mFolder.Path(), path, frames, width, height, test.rate, test.codec)) << test.name;

        int32_t w = 0, h = 0, count = 0, field = -1;
        double fps = 0, aspect = 0;
        ASSERT_EQ(ProbeMediaStreamMovie(PathOf(path), &w, &h, &count, &field, &fps, &aspect), 1) << test.name;
        EXPECT_EQ(w, width) << test.name;
        EXPECT_EQ(h, height) << test.name;
        EXPECT_EQ(count, frames) << test.name;
        EXPECT_EQ(field, 0) << test.name;
        EXPECT_NEAR(fps, test.framesPerSecond, 1e-3) << test.name;
        EXPECT_EQ(aspect, 1.0) << test.name;

        tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
        ASSERT_NE(reader, nullptr) << test.name;
        std::vector<int32_t> forward, backward, scattered = {13, 2, 19, 0, 7, 7, 18, 1};
        for (int32_t i = 0; i < frames; ++i) {
            forward.push_back(i);
            backward.push_back(frames - 1 - i);
        }
        ExpectFrames(reader, forward, width, height, test.tolerance, test.name);
        ExpectFrames(reader, backward, width, height, test.tolerance, test.name);
        ExpectFrames(reader, scattered, width, height, test.tolerance, test.name);
        CloseMediaStreamMovie(reader);
    }
}

TEST_F(MovieReaderTest, FramesOutsideTheMovieAndOddTargetsLeaveTheImageAlone) {
    const std::string path = mFolder / "clip.avi";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), path, 6, 32, 24, "25", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}));
    tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
    ASSERT_NE(reader, nullptr);
    // Opaque, so that the alpha load mode leaves it as it is.
    const uint32_t marker = 0xFF345678u;
    cRGBABlock image = cRGBABlock::ConstructFilled(40, 30, &marker);
    EXPECT_EQ(GetMediaStreamFrame(reader, -1, &image), 0);
    EXPECT_EQ(GetMediaStreamFrame(reader, 6, &image), 0);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(0, 0)), marker);

    // A larger target keeps its pixels outside the movie; a smaller one gets the top-left part.
    ASSERT_EQ(GetMediaStreamFrame(reader, 3, &image), 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(0, 0)), TopColour(3));
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(31, 23)), 0xFF000000u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(32, 0)), marker);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(0, 24)), marker);
    cRGBABlock small(7, 5);
    ASSERT_EQ(GetMediaStreamFrame(reader, 4, &small), 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&small.At(6, 4)), TopColour(4));
    CloseMediaStreamMovie(reader);

    // The probe fills what it is given and skips null outputs.
    EXPECT_EQ(ProbeMediaStreamMovie(PathOf(path), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// The bytes this process has read through read calls so far, as the kernel counts them; -1 where it keeps no count.
int64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// The number of pixels of a frame that differ from the reference by more than the tolerance in any byte.
int64_t PixelsApart(const uint8_t* frame, const char* reference, size_t count, int tolerance) {
    int64_t apart = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, frame + 4 * i, 4);
        std::memcpy(&b, reference + 4 * i, 4);
        apart += Near(a, b, tolerance) ? 0 : 1;
    }
    return apart;
}

// Frames read in order are the frames the ffmpeg tool decodes, and come from one pass over the file: the last ones
// too, which the decoder still holds after the last packet (delayed for reordering and by its threads). Read again
// backwards, each seek going back to a key frame, they are the same bytes, and so is a middle frame sought straight
// after opening. The movies with B-frames have decoding times that run ahead of their pictures' times: an MPEG
// program stream seeks on those, and the first group of pictures is reached only by seeking before the stream's
// start; an AVI stores only those times, so its first picture comes out of the decoder one frame after the stream's
// start, and numbering from the start would make frame 1 the first picture again.
TEST_F(MovieReaderTest, FramesReadInOrderAreTheMoviesFramesFromOnePassOverTheFile) {
    struct cCase {
        const char* name;
        std::vector<std::string> codec;
    };
    const std::vector<cCase> cases = {
        {"pass.mov", {"-c:v", "libx264", "-qp", "0", "-g", "300", "-bf", "2"}},
        {"pass.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
        {"pass_b.avi", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "2"}},
        {"pass.avi", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "0"}},
        {"pass_b_mpeg2.avi", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
    };
    constexpr int32_t kFrames = 30, kWidth = 320, kHeight = 240;
    const size_t bytes = size_t(kWidth) * kHeight * 4;
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = mFolder / test.name;
        std::vector<std::string> make = {CORVANA_FFMPEG,
                                         "-nostdin",
                                         "-loglevel",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc2=size=320x240:rate=25",
                                         "-frames:v",
                                         std::to_string(kFrames)};
        make.insert(make.end(), test.codec.begin(), test.codec.end());
        make.push_back(path);
        ASSERT_EQ(RunProgram(make), 0);
        const std::string raw = mFolder / "reference.raw";
        ASSERT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo",
                              "-pix_fmt", "bgra", raw}),
                  0);
        const std::string reference = ReadTestFile(raw);
        ASSERT_EQ(reference.size(), bytes * kFrames);
        // Far larger than the reader's buffer, so that going back to the start reads the file again.
        const int64_t fileSize = int64_t(std::filesystem::file_size(path));
        ASSERT_GT(fileSize, 100000);

        int32_t count = 0;
        ASSERT_EQ(ProbeMediaStreamMovie(PathOf(path), nullptr, nullptr, &count, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(count, kFrames);

        cRGBABlock image(kWidth, kHeight);
        constexpr int32_t kMiddle = 17;
        std::vector<uint8_t> middle;
        {
            tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
            ASSERT_NE(reader, nullptr);
            ASSERT_EQ(GetMediaStreamFrame(reader, kMiddle, &image), 1);
            const auto* pixels = reinterpret_cast<const uint8_t*>(image.Pixels());
            middle.assign(pixels, pixels + bytes);
            CloseMediaStreamMovie(reader);
        }

        tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
        ASSERT_NE(reader, nullptr);
        std::vector<std::vector<uint8_t>> inOrder;
        const int64_t before = BytesReadSoFar();
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            ASSERT_EQ(GetMediaStreamFrame(reader, frame, &image), 1) << frame;
            const auto* pixels = reinterpret_cast<const uint8_t*>(image.Pixels());
            inOrder.emplace_back(pixels, pixels + bytes);
        }
        const int64_t read = BytesReadSoFar() - before;
        if (before >= 0) {
            EXPECT_LT(read, fileSize * 3 / 2);
        }
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            EXPECT_EQ(PixelsApart(inOrder[size_t(frame)].data(), reference.data() + bytes * size_t(frame),
                                  size_t(kWidth) * kHeight, 2),
                      0)
                << frame;
        }
        for (int32_t frame = kFrames - 1; frame >= 0; --frame) {
            ASSERT_EQ(GetMediaStreamFrame(reader, frame, &image), 1) << frame;
            EXPECT_EQ(std::memcmp(image.Pixels(), inOrder[size_t(frame)].data(), bytes), 0) << frame;
        }
        EXPECT_EQ(std::memcmp(middle.data(), inOrder[kMiddle].data(), bytes), 0);
        CloseMediaStreamMovie(reader);
    }
}

// A file cut short or with a damaged header never promises frames it does not hold, and never crashes the reader.
TEST_F(MovieReaderTest, DamagedMoviesAreCountedByWhatTheFileHolds) {
    const int32_t frames = 40;
    struct cCut {
        const char* name;
        std::vector<std::string> codec;
    };
    const std::vector<cCut> cuts = {
        {"cut.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}},
        {"cut_mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3"}},
        {"cut.mov", {"-c:v", "libx264", "-g", "4", "-movflags", "+faststart"}},
    };
    for (const cCut& cut : cuts) {
        const std::string path = mFolder / cut.name;
        ASSERT_TRUE(MakeMovie(mFolder.Path(), path, frames, 64, 48, "25", cut.codec)) << cut.name;
        const auto size = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, size / 2);

        tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
        if (reader == nullptr) {
            continue; // refused outright: also sound
        }
        int32_t count = 0;
        ASSERT_EQ(ProbeMediaStreamMovie(PathOf(path), nullptr, nullptr, &count, nullptr, nullptr, nullptr), 1);
        EXPECT_GT(count, 0) << cut.name;
        EXPECT_LT(count, frames) << cut.name;
        cRGBABlock image(64, 48);
        int32_t read = 0;
        for (int32_t i = count - 1; i >= 0; --i) {
            read += GetMediaStreamFrame(reader, i, &image);
        }
        EXPECT_GE(read, count - 2) << cut.name;
        EXPECT_EQ(GetMediaStreamFrame(reader, count, &image), 0) << cut.name;
        CloseMediaStreamMovie(reader);
    }

    // A header whose picture width is absurd is refused before anything is allocated for it.
    const std::string path = mFolder / "wide.avi";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), path, 4, 16, 16, "25", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}));
    std::string bytes = ReadTestFile(path);
    const size_t strf = bytes.find("strf");
    ASSERT_NE(strf, std::string::npos);
    const size_t avih = bytes.find("avih");
    ASSERT_NE(avih, std::string::npos);
    const uint32_t huge = 0x7FFFFFF0u;
    bytes.replace(strf + 12, 4, reinterpret_cast<const char*>(&huge), 4);     // biWidth
    bytes.replace(avih + 8 + 32, 4, reinterpret_cast<const char*>(&huge), 4); // dwWidth
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
    EXPECT_EQ(reader, nullptr);
    CloseMediaStreamMovie(reader);

    // A rate of one frame in four billion seconds, or four billion frames a second, is no rate: the movie is read at
    // the default rate of 30 frames a second, or refused.
    for (const auto& [rate, scale] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 0xFFFFFFF0u}, {0xFFFFFFF0u, 1}}) {
        const std::string timed = mFolder / "rate.avi";
        ASSERT_TRUE(MakeMovie(mFolder.Path(), timed, 4, 16, 16, "25", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}));
        std::string data = ReadTestFile(timed);
        const size_t strh = data.find("strh");
        ASSERT_NE(strh, std::string::npos);
        data.replace(strh + 8 + 20, 4, reinterpret_cast<const char*>(&scale), 4); // dwScale
        data.replace(strh + 8 + 24, 4, reinterpret_cast<const char*>(&rate), 4);  // dwRate
        {
            std::ofstream out(timed, std::ios::binary | std::ios::trunc);
            out.write(data.data(), std::streamsize(data.size()));
        }
        double fps = -1;
        int32_t count = 0;
        if (ProbeMediaStreamMovie(PathOf(timed), nullptr, nullptr, &count, nullptr, &fps, nullptr) != 0) {
            EXPECT_GT(fps, 0.0) << rate << "/" << scale;
            EXPECT_LE(fps, 1000.0) << rate << "/" << scale;
            EXPECT_GE(count, 1);
            EXPECT_LE(count, 4);
        }
    }

    // Bytes that are no movie at all.
    const std::string junk = mFolder / "junk.avi";
    {
        std::ofstream out(junk, std::ios::binary);
        out << "RIFF\x10\0\0\0AVI LIST" << std::string(300, '\x7f');
    }
    EXPECT_EQ(OpenMediaStreamMovie(junk.c_str()), nullptr);
    EXPECT_EQ(ProbeMediaStreamMovie(PathOf(junk), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// A frame goes through the alpha load mode when any of its pixels is not opaque, wherever that pixel lies (in the
// blocks the opacity scan takes whole or among the last pixels); a wholly opaque frame comes out as decoded.
TEST_F(MovieReaderTest, AFrameWithAnyClearPixelGoesThroughTheAlphaLoadMode) {
    constexpr int32_t kWidth = 33, kHeight = 17; // 561 pixels: one block of 512 and 49 more
    const uint32_t opaque = 0xFFC86432u;         // A 255, R 200, G 100, B 50
    const uint32_t half = 0x80C86432u;           // the same colour, straight, at alpha 128
    const std::vector<int32_t> clearAt = {-1, 5, 540};
    const std::string raw = mFolder / "alpha.raw";
    {
        std::ofstream file(raw, std::ios::binary);
        for (const int32_t at : clearAt) {
            std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, opaque);
            if (at >= 0)
                pixels[size_t(at)] = half;
            file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
        }
    }
    const std::string path = mFolder / "alpha.mov";
    ASSERT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                          "bgra",         "-s",       "33x17",     "-r",    "25", "-i", raw,        "-c:v",
                          "png",          "-pix_fmt", "rgba",      path}),
              0);
    tVBXReader* reader = OpenMediaStreamMovie(path.c_str());
    ASSERT_NE(reader, nullptr);
    const int32_t saved = GetAlphaLoadMode();
    struct cMode {
        int32_t mode;
        uint32_t clear; // what the clear pixel becomes
    };
    // Premultiplied (200, 100, 50) x 128 / 255, rounded; made opaque.
    const cMode modes[] = {{2, 0x80643219u}, {3, 0xFFC86432u}};
    cRGBABlock image(kWidth, kHeight);
    for (const cMode& m : modes) {
        SetAlphaLoadMode(m.mode);
        for (int32_t frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("mode " + std::to_string(m.mode) + " frame " + std::to_string(frame));
            ASSERT_EQ(GetMediaStreamFrame(reader, frame, &image), 1);
            const uint32_t* pixels = reinterpret_cast<const uint32_t*>(image.Pixels());
            for (int32_t i = 0; i < kWidth * kHeight; ++i) {
                const uint32_t expected = i == clearAt[size_t(frame)] ? m.clear : opaque;
                ASSERT_TRUE(Near(pixels[i], expected, 1)) << i << ": " << std::hex << pixels[i];
            }
        }
    }
    SetAlphaLoadMode(saved);
    CloseMediaStreamMovie(reader);
}

} // namespace
