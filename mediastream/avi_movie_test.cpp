// AVI files both ways: movies made by ffmpeg read by the program's own AVI reader (without the media stream library),
// and movies of the AVI (Internal) saver read back by ffprobe and ffmpeg.
#include "mediastream/avi_movie.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/internal/counting_mixer_test_support.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/avi_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"

namespace {

using nMovieTest::FramePixels;
using nMovieTest::MakeMovie;
using nMovieTest::Near;
using nMovieTest::PathOf;
using nMovieTest::TopColour;

std::string Trimmed(const std::string& text) {
    // Text made only of line ends gives npos, and npos + 1 wraps to 0, so the result is empty;
    // "3\r\n" gives "3".
    return text.substr(0, text.find_last_not_of("\r\n") + 1);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    // A file that cannot be opened yields an empty vector, which the callers notice by its size.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Without the media stream library: every AVI goes to the program's own reader.
class AviMovieReading : public nMovieTest::cMovieLibraryTest {
protected:
    void SetUp() override {
        cMovieLibraryTest::SetUp();
        // Runs after the base set-up, since mFolder is used here and the rebinding has to be the
        // last word on where the library is looked for.
        nMediaStreamTesting::RebindFrom(PathOf(mFolder / "no-library"));
    }
};

TEST_F(AviMovieReading, AMovieOfFfmpegIsProbedOpenedAndReadFrameByFrame) {
    const std::string path = mFolder / "clip.avi";
    // The rate 2997/100 is the 29.97 expected below, and six frames make 5 the last valid index.
    ASSERT_TRUE(MakeMovie(mFolder.Path(), path, 6, 32, 16, "2997/100", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}));
    int32_t width = 0, height = 0, frames = 0, fieldOrder = -1;
    double rate = 0.0;
    ASSERT_EQ(ProbeAviMovie(path.c_str(), &width, &height, &frames, &fieldOrder, &rate), 1);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(fieldOrder, 0);
    EXPECT_DOUBLE_EQ(rate, 29.97);
    // Every output is optional: with all of them null the probe still gives its verdict.
    EXPECT_EQ(ProbeAviMovie(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), 1);

    cAviMovie* movie = OpenAviMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    cRGBABlock image(32, 16);
    // The order goes from the first frame to the last and then back to 2, so the reader has to
    // move backwards as well as forwards.
    for (int32_t i : {0, 5, 2}) {
        ASSERT_EQ(movie->GetFrame(i, &image), 1) << i;
        // Row 2 lies in the upper half, whose colour tells the frames apart; row 12 lies in the
        // lower half, which is opaque black in each frame.
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(3, 2)), TopColour(i)) << i;
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(3, 12)), 0xFF000000u) << i;
    }
    // Index 6 is the first one past the end and -1 the last one before the start; both fail
    // without closing the movie.
    EXPECT_EQ(movie->GetFrame(6, &image), 0);
    EXPECT_EQ(movie->GetFrame(-1, &image), 0);
    EXPECT_EQ(CloseAviMovie(movie), 0);
    EXPECT_EQ(CloseAviMovie(nullptr), 0);

    // The detector and the frame sources know it as the program's own AVI movie.
    cImageFileInfo info;
    ASSERT_TRUE(GetImageFileInfo(PathOf(path), &info));
    EXPECT_EQ(info.format, kImageFormatAvi);
    EXPECT_EQ(info.frameCount, 6);
    // From here the movie is reached through the frame source, not by calling cAviMovie directly,
    // so the registered open, frame and close functions are exercised too.
    cMovieSource* source = OpenMovieFileSource(PathOf(path));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFormatCode, kMovieFormatAvi);
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(path)), kMovieFormatAvi);
    ASSERT_EQ(GetMovieSourceFrame(source, 4, &image), 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&image.At(0, 0)), TopColour(4));
    ReleaseMovieSource(source);
}

TEST_F(AviMovieReading, OnlyNamesEndingInAviAndMoviesWithADecodableVideoStreamAreTaken) {
    const std::string movie = mFolder / "clip.avi";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 2, 16, 8, "25", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}));
    const std::vector<uint8_t> bytes = ReadAll(movie);
    // Writes the same valid movie under another name, so that a different probe result can come
    // only from the name. The temporary stream closes at the end of its statement, which puts the
    // bytes on disk before the path is probed.
    const auto copy = [&](const std::string& name) {
        const std::string path = mFolder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    };
    const struct {
        std::string name;
        // Only the last four characters count: "clip.avi.bak" ends in ".bak", and "clip.avi " with
        // its trailing space ends in "avi ".
        int32_t probed;
    } names[] = {{"UPPER.AVI", 1}, {"mixed.Avi", 1}, {"clip.avi.bak", 0}, {"clip.avi ", 0}, {"clip.mov", 0}};
    for (const auto& c : names)
        EXPECT_EQ(ProbeAviMovie(copy(c.name).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), c.probed) << c.name;
    // A name that is nothing but the extension is refused for its length, before any file is
    // looked for.
    EXPECT_EQ(ProbeAviMovie(".avi", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ProbeAviMovie(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(OpenAviMovie((mFolder / "missing.avi").c_str()), nullptr);

    // Another container under an AVI name is not an AVI movie.
    const std::string other = mFolder / "matroska.avi";
    // FFmpeg picks the container from the output name, so the movie is made as ".mkv" and renamed
    // afterwards. The name test then passes and the refusal comes from the AVI demuxer.
    ASSERT_TRUE(MakeMovie(mFolder.Path(), mFolder / "other.mkv", 2, 16, 8, "25", {"-c:v", "ffv1"}));
    std::rename((mFolder / "other.mkv").c_str(), other.c_str());
    EXPECT_EQ(OpenAviMovie(other.c_str()), nullptr);

    // Sound alone: nothing to open.
    const std::string sound = mFolder / "sound.avi";
    ASSERT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=1", "-c:a", "pcm_s16le", sound}),
              0);
    // The container and the name are both right here; the open fails because there is no video
    // stream to choose.
    EXPECT_EQ(OpenAviMovie(sound.c_str()), nullptr);
    EXPECT_EQ(ProbeAviMovie(sound.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // A first video stream without a decoder: the movie opens on the second.
    const std::string two = mFolder / "two.avi";
    // Both streams are encoded as MJPEG, but the first, red one is tagged "QQQQ", a code that
    // names no decoder. The second keeps its normal tag, so a blue picture proves that the reader
    // skipped the first stream.
    ASSERT_EQ(RunProgram({CORVANA_FFMPEG,
                          "-nostdin",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=red:s=16x8:r=25",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=blue:s=16x8:r=25",
                          "-frames:v",
                          "3",
                          "-map",
                          "0:v",
                          "-map",
                          "1:v",
                          "-c:v",
                          "mjpeg",
                          "-tag:v:0",
                          "QQQQ",
                          "-strict",
                          "-2",
                          two}),
              0);
    cAviMovie* opened = OpenAviMovie(two.c_str());
    ASSERT_NE(opened, nullptr);
    cRGBABlock image(16, 8);
    ASSERT_EQ(opened->GetFrame(1, &image), 1);
    const cRGBAPixel blue = image.At(8, 4);
    // JPEG coding and the colour conversion shift the values a little, so the limits leave room
    // around pure blue while still ruling out red.
    EXPECT_GT(blue.b, 200);
    EXPECT_LT(blue.r, 60);
    CloseAviMovie(opened);
}

// Frame i of the saver tests: colours that differ by column, row and frame, opaque except where asked.
cRGBAPixel SavedPixel(int32_t frame, int32_t x, int32_t y, bool alpha) {
    // Alpha follows (x + 2 * y) % 4: 0 gives 0, 1 gives 96, and 2 or 3 give 255. In row 0 the
    // first four pixels are therefore clear, partly covered, opaque and opaque.
    const uint8_t a = alpha ? uint8_t((x + 2 * y) % 4 == 0 ? 0 : (x + 2 * y) % 4 == 1 ? 96 : 255) : 255;
    // Wraps the value to a byte first and then premultiplies it, so no channel exceeds the alpha:
    // 200 with alpha 96 becomes 200 * 96 / 255 = 75.
    const auto colour = [&](int32_t value) { return uint8_t((value & 0xFF) * a / 255); };
    return {colour(x * 9 + frame * 17), colour(y * 21 + 40), colour(200 - x * 3 - y * 5 + frame), a};
}

struct cSavedSource {
    // Must stay the first member: SavedFrame receives a pointer to this source and casts it back
    // to the whole cSavedSource.
    cMovieSource source;
    bool alpha = false;
};

// Works only for a source that sits inside a cSavedSource, since it reads the alpha flag behind
// it. The saver's image decides the size, and every pixel comes from SavedPixel, so a test can
// compute the same value again.
int32_t SavedFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    const bool alpha = reinterpret_cast<cSavedSource*>(source)->alpha;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = SavedPixel(index, x, y, alpha);
    return 1;
}

// Fills in only what the tests share. Alpha stays off and no sound is attached; a test that wants
// either sets it on the returned value before saving.
cSavedSource SavedSource(int32_t width, int32_t height, int32_t frames, double rate,
                         int32_t (*frame)(cMovieSource*, int32_t, cRGBABlock*) = &SavedFrame) {
    cSavedSource saved;
    saved.source.mWidth = width;
    saved.source.mHeight = height;
    saved.source.mFrameCount = frames;
    saved.source.mFrameRate = rate;
    saved.source.GetFrame = frame;
    return saved;
}

class AviMovieWriting : public ::testing::Test {
protected:
    // Each call uses a new saver, so no option carries over from one mode to the next. Mode and
    // alpha have to be set before SaveAnimation, which writes the whole movie.
    bool Save(cSavedSource& source, int32_t mode, int32_t alpha, const std::string& path) {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdAVIBasic));
        saver->GetOptions()->SetMode(mode);
        saver->GetOptions()->SetAlphaDirect(alpha);
        saver->SetOutputPath(MultiByteToWString(path.c_str(), 1));
        return saver->SaveAnimation(&source.source);
    }
    // With -count_frames ffprobe reads through the stream, so nb_read_frames is the number of
    // frames really found and not a figure from the header. A failed run is recorded by the
    // expectation, and the test carries on with whatever text came back.
    std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
        std::string probed;
        EXPECT_EQ(RunProgram({CORVANA_FFPROBE, "-v", "error", "-count_frames", "-select_streams", stream,
                              "-show_entries", "stream=" + entries, "-of", "csv=p=0", path},
                             &probed),
                  0);
        return Trimmed(probed);
    }
    // The decoded frames as raw bytes of the pixel format.
    std::vector<uint8_t> Decode(const std::string& path, const std::string& pixelFormat) {
        // The raw file lies beside the movie and bears the pixel format in its name. It has no
        // header, so its size is exactly the frame size times the number of frames.
        const std::string raw = path + "." + pixelFormat + ".raw";
        EXPECT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-i", path, "-map", "0:v", "-f",
                              "rawvideo", "-pix_fmt", pixelFormat, raw}),
                  0);
        return ReadAll(raw);
    }
    cTempFolder mFolder;
};

TEST_F(AviMovieWriting, FfmpegReadsEveryModeWithItsPixels) {
    const int32_t width = 6, height = 4, frames = 3;
    // Undoes the premultiplication and gives 0 for alpha 0, where the division is impossible.
    // Rounding is not recovered: 200 at alpha 96 was stored as 75 and returns as 75 * 255 / 96 =
    // 199. The expected value is therefore computed from the premultiplied pixel, not from the
    // first colour.
    const auto straight = [](uint8_t c, uint8_t a) { return uint8_t(a == 0 ? 0 : c * 255 / a); };
    const struct {
        int32_t mode;
        int32_t alpha;
        bool transparent;
        const char* codec;
        const char* pixelFormat;
        // The raw modes must match exactly; only MJPEG, which loses detail, is given room.
        int tolerance;
    } cases[] = {
        {cSaverMode::kModeRGB, 1, false, "rawvideo", "bgra", 0},
        {cSaverMode::kModeRGBA, 2, true, "rawvideo", "bgra", 0},
        {cSaverMode::kModeYUY2, 1, false, "rawvideo", "yuyv422", 0},
        {cSaverMode::kModeMJPEG, 1, false, "mjpeg", "bgra", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = mFolder / ("mode" + std::to_string(c.mode) + ".avi");
        cSavedSource source = SavedSource(width, height, frames, 12.5);
        source.alpha = c.transparent;
        ASSERT_TRUE(Save(source, c.mode, c.alpha, path));
        EXPECT_EQ(Probe(path, "v:0", "codec_name,width,height,r_frame_rate,nb_read_frames"),
                  std::string(c.codec) + ",6,4,25/2,3");
        const std::vector<uint8_t> decoded = Decode(path, c.pixelFormat);
        const bool yuy2 = c.mode == cSaverMode::kModeYUY2;
        // A YUY2 pixel takes 2 bytes and a BGRA pixel 4, so a 6 by 4 frame has 48 or 96 bytes.
        const size_t frameBytes = size_t(width * height) * (yuy2 ? 2 : 4);
        // Has to stop the test on a mismatch, because the loops below index the buffer without
        // further checks.
        ASSERT_EQ(decoded.size(), frameBytes * frames);
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const cRGBAPixel p = SavedPixel(i, x, y, c.transparent);
                    // For BGRA, pixel (3, 1) of frame 2 starts at 96 * 2 + (1 * 6 + 3) * 4 = 228.
                    const uint8_t* got = &decoded[frameBytes * size_t(i) + size_t(y * width + x) * (yuy2 ? 2 : 4)];
                    if (yuy2) {
                        // Y of each pixel; U and V of the pair's first pixel.
                        EXPECT_EQ(got[0], uint8_t((1051 * p.r + 2064 * p.g + 401 * p.b + 67584) >> 12));
                        // Clearing the lowest bit finds the pair's first pixel, so x = 3 uses the
                        // colour of x = 2. Alpha can be passed as false because the YUY2 case is
                        // opaque.
                        const cRGBAPixel first = SavedPixel(i, x & ~1, y, false);
                        // The bytes run Y, U, Y, V, so the second byte of an even pixel is U and
                        // that of an odd pixel is V. The constant 526336 is 128.5 * 4096, which
                        // puts greys at 128.
                        const int chroma = (x & 1) == 0
                                               ? (1799 * first.b - 1191 * first.g - 607 * first.r + 526336) >> 12
                                               : (1799 * first.r - 1506 * first.g - 295 * first.b + 526336) >> 12;
                        EXPECT_EQ(got[1], uint8_t(chroma));
                        // The comparison below reads four bytes per pixel and does not fit this
                        // format.
                        continue;
                    }
                    // BGRA bytes read as a little-endian number give alpha, red, green and blue
                    // from the highest byte down, and the expected value is packed the same way.
                    // An opaque pixel needs no division, as its premultiplied colour is the colour
                    // itself.
                    const uint32_t expected = c.transparent
                                                  ? (uint32_t(p.a) << 24 | uint32_t(straight(p.r, p.a)) << 16 |
                                                     uint32_t(straight(p.g, p.a)) << 8 | straight(p.b, p.a))
                                                  : (0xFF000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
                    uint32_t actual = 0;
                    std::memcpy(&actual, got, 4);
                    EXPECT_TRUE(Near(actual, expected, c.tolerance)) << std::hex << actual << " " << expected << " at "
                                                                     << std::dec << x << "," << y << " frame " << i;
                }
    }
}

TEST_F(AviMovieWriting, FfmpegReadsTheSoundInterleavedWithTheFrames) {
    // The mixer's samples count upwards, so a lost, repeated or shifted sample shows as a wrong
    // value.
    cCountingTestMixer mixer(48000, 48000);
    cSavedSource source = SavedSource(8, 8, 3, 25.0);
    source.source.mSoundMixer = &mixer;
    // A start of 0.25 s at 48000 samples per second is sample 12000, the first value expected
    // below.
    source.source.mSoundStart = 0.25;
    const std::string path = mFolder / "sound.avi";
    ASSERT_TRUE(Save(source, cSaverMode::kModeRGB, 1, path));
    EXPECT_EQ(Probe(path, "v:0", "nb_read_frames"), "3");
    EXPECT_EQ(Probe(path, "a:0", "codec_name,sample_rate,channels"), "pcm_s16le,48000,2");
    const std::string pcm = mFolder / "sound.pcm";
    ASSERT_EQ(RunProgram({CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-i", path, "-map", "0:a", "-f",
                          "s16le", pcm}),
              0);
    const std::vector<uint8_t> bytes = ReadAll(pcm);
    // At 25 frames per second each frame has 48000 / 25 = 1920 samples, and the sound ends with
    // 1921 more. That makes 7681 samples of 4 bytes, two for each channel.
    ASSERT_EQ(bytes.size(), size_t(3 * 1920 + 1921) * 4);
    // A step of 997 does not divide 1920, so the checks fall at different places within the
    // frames. The highest value reached, 12000 + 6979, still fits in 16 bits.
    for (size_t n = 0; n < bytes.size() / 4; n += 997) {
        int16_t left = 0, right = 0;
        std::memcpy(&left, &bytes[4 * n], 2);
        std::memcpy(&right, &bytes[4 * n + 2], 2);
        EXPECT_EQ(left, int16_t(12000 + n)) << n;
        EXPECT_EQ(right, left) << n;
    }
}

int32_t FlatFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    (void)source;
    // The frame number goes into red, ten steps per frame. The last of the 17 frames has 160, so
    // the value never spills into the alpha byte.
    const uint32_t value = 0xFF000000u | uint32_t(index * 10) << 16 | 0x4080u;
    image->Fill(&value);
    return 1;
}

// Past 1 GiB the movie goes on in an "AVIX" segment; ffprobe counts every frame of both.
TEST_F(AviMovieWriting, AMovieBeyondOneGibibyteGoesOnInAnExtendedSegment) {
    // Premultiplied RGBA frames are stored row by row as they are: the quickest way past 1 GiB.
    cSavedSource source = SavedSource(4096, 4096, 17, 24.0, &FlatFrame);
    const std::string path = mFolder / "large.avi";
    ASSERT_TRUE(Save(source, cSaverMode::kModeRGBA, 1, path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_GT(int64_t(info.st_size), int64_t(1) << 30);

    // The first RIFF stays below its limit and the second is an "AVIX" with its own "movi" and standard index.
    std::ifstream file(path, std::ios::binary);
    uint8_t head[12] = {};
    file.read(reinterpret_cast<char*>(head), 12);
    EXPECT_EQ(std::memcmp(head + 8, "AVI ", 4), 0);
    // RIFF sizes are stored low byte first and do not count the 8 bytes of tag and size before
    // them.
    const auto sizeAt = [](const uint8_t* bytes) {
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    };
    const uint32_t firstSize = sizeAt(head + 4);
    // The limit is a little under 1 GiB, so 16 frames of 64 MiB cannot fit in the first segment
    // and at least two go to the second.
    EXPECT_LT(firstSize, 1073676288u);
    // The next segment starts right after the first one's 8 header bytes and its contents.
    file.seekg(std::streamoff(8) + firstSize);
    // These 24 bytes hold "RIFF", a size, "AVIX", "LIST", a size and "movi", four bytes each,
    // hence the offsets 8, 12 and 20 below.
    uint8_t second[24] = {};
    file.read(reinterpret_cast<char*>(second), 24);
    EXPECT_EQ(std::memcmp(second, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(second + 8, "AVIX", 4), 0);
    EXPECT_EQ(std::memcmp(second + 12, "LIST", 4), 0);
    EXPECT_EQ(std::memcmp(second + 20, "movi", 4), 0);
    const uint32_t secondSize = sizeAt(second + 4);
    // Both segments with their headers must account for the whole file, with no gap between them
    // and nothing after them. The sum starts as a 64-bit number, so it cannot wrap.
    EXPECT_EQ(int64_t(8) + firstSize + 8 + secondSize, int64_t(info.st_size));
    file.close();

    // All 17 frames are counted only if the reader goes on from the first segment into the second.
    EXPECT_EQ(Probe(path, "v:0", "width,height,nb_read_frames"), "4096,4096,17");
    std::remove(path.c_str());
}

} // namespace
