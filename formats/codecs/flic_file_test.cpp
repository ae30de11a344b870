#include "formats/codecs/flic_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/colour_quantiser.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/palette_files.h"
#include "formats/palette_reduction.h"
#include "formats/save_settings.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "formats/still_image_source.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

using tFlicBytes = std::vector<uint8_t>;

void PutLittle(tFlicBytes& out, uint32_t value, int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t ReadLittle(const tFlicBytes& bytes, size_t at, int32_t count) {
    uint32_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

tFlicBytes FlicHeader(uint16_t type, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed) {
    tFlicBytes out;
    PutLittle(out, 0, 4);
    PutLittle(out, type, 2);
    PutLittle(out, frames, 2);
    PutLittle(out, width, 2);
    PutLittle(out, height, 2);
    PutLittle(out, 8, 2);
    PutLittle(out, 3, 2);
    PutLittle(out, speed, 4);
    out.resize(128, 0);
    return out;
}

tFlicBytes SubChunk(uint16_t type, const tFlicBytes& data) {
    tFlicBytes out;
    PutLittle(out, uint32_t(6 + data.size()), 4);
    PutLittle(out, type, 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

tFlicBytes Chunk(uint16_t type, const std::vector<tFlicBytes>& subChunks) {
    tFlicBytes body;
    for (const tFlicBytes& sub : subChunks)
        body.insert(body.end(), sub.begin(), sub.end());
    tFlicBytes out;
    PutLittle(out, uint32_t(16 + body.size()), 4);
    PutLittle(out, type, 2);
    PutLittle(out, uint32_t(subChunks.size()), 2);
    out.resize(16, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

tFlicBytes Frame(const std::vector<tFlicBytes>& subChunks) {
    return Chunk(kFlicFrameType, subChunks);
}

tFlicBytes Join(std::vector<tFlicBytes> parts) {
    tFlicBytes out;
    for (const tFlicBytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The index of each pixel of the frame, by the colours of the palette entries 0 to 7 the test files set.
std::string Indices(const cRGBABlock& image, const std::vector<cRGBAPixel>& palette) {
    std::string out;
    for (int32_t y = 0; y < image.Height(); ++y) {
        if (y > 0)
            out += "|";
        for (int32_t x = 0; x < image.Width(); ++x) {
            const auto at = std::find(palette.begin(), palette.end(), image.At(x, y));
            out += at == palette.end() ? "?" : std::to_string(at - palette.begin());
        }
    }
    return out;
}

class FlicFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        GetSaveSettings().fli = kept;
        SetCurrentPaletteHook(nullptr);
    }
    std::string Path(const std::string& name) const { return mFolder / name; }
    std::string Put(const std::string& name, const tFlicBytes& bytes) {
        PutFile(Path(name), bytes);
        return Path(name);
    }

    cTempFolder mFolder;
    const cPaletteSetting kept = GetSaveSettings().fli;
};

// A hand-made FLI file with a sub-chunk of every kind the reader takes, read frame by frame, forward and back.
TEST_F(FlicFileTest, ReadsEveryKindOfSubChunk) {
    const tFlicBytes colour64 = SubChunk(kFlicColour64, {1, 0, 0, 3, 63, 0, 0, 0, 63, 0, 0, 0, 32});
    const tFlicBytes byteRun = SubChunk(kFlicByteRun, {1, 4, 1, 2, 0xFE, 0, 2, 2, 1, 1, 4, 2});
    // Entries 3 and 5: the second packet's skip counts from the entry after the first packet's.
    const tFlicBytes colour256 = SubChunk(kFlicColour256, {2, 0, 3, 1, 1, 2, 3, 1, 1, 4, 5, 6});
    const tFlicBytes fliDelta = SubChunk(kFlicDeltaFli, {1, 0, 1, 0, 2, 1, 0xFF, 3, 0, 2, 5, 5});
    const tFlicBytes copy = SubChunk(kFlicCopy, {0, 1, 2, 3, 3, 2, 1, 0, 5, 5, 5, 5});
    // Line 0 skipped, line 1 with its last pixel 1 and a repeat of the pair (3, 0); line 2 with a copy of one pair
    // after a skip of 2 bytes.
    const tFlicBytes flcDelta =
        SubChunk(kFlicDeltaFlc, {2, 0, 0xFF, 0xFF, 1, 0x80, 1, 0, 0, 0xFF, 3, 0, 1, 0, 2, 1, 2, 2});
    const tFlicBytes file = Join({FlicHeader(kFliType, 6, 4, 3, 0), Frame({colour64, byteRun}),
                                  Frame({colour256, fliDelta}), Frame({SubChunk(kFlicBlack, {})}), Frame({copy}),
                                  Chunk(0xF100, {SubChunk(kFlicCopy, tFlicBytes(12, 4))}), Frame({flcDelta}),
                                  // A sub-chunk that claims more than its chunk holds is not applied.
                                  Frame({SubChunk(kFlicCopy, tFlicBytes(12, 1)), {50, 0, 0, 0, 16, 0, 1}})});
    const std::string path = Put("all.fli", file);
    int32_t width = 0, height = 0, frames = 0, extra = -1;
    double rate = 0.0;
    ASSERT_TRUE(FliProbe(path.c_str(), &width, &height, &frames, &extra, &rate));
    EXPECT_EQ(std::vector<int32_t>({width, height, frames, extra}), std::vector<int32_t>({4, 3, 6, 0}));
    EXPECT_EQ(rate, 70.0);

    const std::vector<cRGBAPixel> palette = {{0, 0, 255, 255}, {0, 255, 0, 255}, {130, 0, 0, 255},
                                             {3, 2, 1, 255},   {0, 0, 0, 255},   {6, 5, 4, 255}};
    const char* const expected[] = {"1111|0211|2222", "1111|0355|2222", "0000|0000|0000",
                                    "0123|3210|5555", "0123|3011|5522", "1111|1111|1111"};
    FliReader* reader = FliOpenReader(path.c_str());
    ASSERT_NE(reader, nullptr);
    cRGBABlock image(4, 3);
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(FliReadFrame(reader, i, &image)) << i;
        EXPECT_EQ(Indices(image, palette), expected[i]) << i;
    }
    // Back to frame 2: decoded again from the first.
    ASSERT_TRUE(FliReadFrame(reader, 2, &image));
    EXPECT_EQ(reader->lastFrame, 2);
    EXPECT_EQ(Indices(image, palette), expected[2]);
    ASSERT_TRUE(FliReadFrame(reader, 1, &image));
    EXPECT_EQ(Indices(image, palette), expected[1]);
    EXPECT_FALSE(FliReadFrame(reader, 6, &image));
    FliCloseReader(reader);
    FliCloseReader(nullptr);

    // The palette file reader takes the palette after the first frame with colours.
    std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries);
    ASSERT_EQ(ReadPaletteFromFile(PathOf(path), entries.data()), 256);
    EXPECT_EQ(entries[0], palette[0]);
    EXPECT_EQ(entries[2], palette[2]);
    EXPECT_EQ(entries[3], (cRGBAPixel{0, 0, 0, 255}));
}

// The probe's rates and bounds, and the files the reader refuses or stops in.
TEST_F(FlicFileTest, ProbesRatesAndRefusesWhatTheFileCannotHold) {
    const tFlicBytes frame = Frame({SubChunk(kFlicBlack, {})});
    struct cCase {
        const char* name;
        tFlicBytes file;
        bool taken;
        double rate;
    };
    const cCase cases[] = {
        {"FLC speed 0", Join({FlicHeader(kFlcType, 1, 4, 3, 0), frame}), true, 20.0},
        {"FLC speed 40", Join({FlicHeader(kFlcType, 1, 4, 3, 40), frame}), true, 25.0},
        {"FLC speed in the low 16 bits", Join({FlicHeader(kFlcType, 1, 4, 3, 0x10032), frame}), true, 20.0},
        {"FLI speed 5", Join({FlicHeader(kFliType, 1, 4, 3, 5), frame}), true, 14.0},
        {"another type", Join({FlicHeader(0xAF13, 1, 4, 3, 0), frame}), false, 0.0},
        {"a size the file cannot hold", Join({FlicHeader(kFlcType, 1, 30000, 30000, 0), frame}), false, 0.0},
        {"a short header", tFlicBytes(100, 0), false, 0.0},
    };
    for (const cCase& c : cases) {
        const std::string path = Put("c.flc", c.file);
        double rate = 0.0;
        EXPECT_EQ(FliProbe(path.c_str(), nullptr, nullptr, nullptr, nullptr, &rate), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(rate, c.rate) << c.name;
        }
        FliReader* reader = FliOpenReader(path.c_str());
        EXPECT_EQ(reader != nullptr, c.taken) << c.name;
        FliCloseReader(reader);
    }
    // A frame chunk larger than the file: the frame is not read.
    tFlicBytes cut = Join({FlicHeader(kFlcType, 2, 4, 3, 0), frame, frame});
    cut[128 + 22] = 0xFF;
    cut.resize(cut.size() - 3);
    FliReader* reader = FliOpenReader(Put("cut.flc", cut).c_str());
    ASSERT_NE(reader, nullptr);
    cRGBABlock image(4, 3);
    EXPECT_TRUE(FliReadFrame(reader, 0, &image));
    EXPECT_FALSE(FliReadFrame(reader, 1, &image));
    EXPECT_TRUE(FliReadFrame(reader, 0, &image));
    FliCloseReader(reader);
}

// The frame count of the header is clipped to the frames the file holds whole: 65535 claimed by a file of 10 was
// reported so, and importing it decoded the file again for every missing frame.
TEST_F(FlicFileTest, TheFrameCountIsClippedToTheFramesTheFileHolds) {
    const tFlicBytes frame = Frame({SubChunk(kFlicBlack, {})});
    const tFlicBytes prefix = Chunk(0xF100, {SubChunk(kFlicCopy, tFlicBytes(12, 4))});
    struct cCase {
        const char* name;
        uint16_t type, claimed;
        int32_t chunks;
        bool cutLast;
        int32_t held;
    };
    const cCase cases[] = {
        {"FLC claiming 65535 of 10", kFlcType, 65535, 10, false, 10},
        {"FLI claiming 65535 of 10", kFliType, 65535, 10, false, 10},
        {"claiming 3 of 10", kFlcType, 3, 10, false, 3},
        {"the last frame cut", kFlcType, 65535, 10, true, 9},
        {"claiming 1 of none", kFlcType, 1, 0, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tFlicBytes> parts = {FlicHeader(c.type, c.claimed, 4, 3, 0), prefix};
        for (int32_t i = 0; i < c.chunks; ++i)
            parts.push_back(frame);
        tFlicBytes file = Join(parts);
        if (c.cutLast)
            file.resize(file.size() - 2);
        const std::string path = Put("claimed.flc", file);
        int32_t frames = -1;
        ASSERT_TRUE(FliProbe(path.c_str(), nullptr, nullptr, &frames, nullptr, nullptr));
        EXPECT_EQ(frames, c.held);
        FliReader* reader = FliOpenReader(path.c_str());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->frameCount, c.held);
        cRGBABlock image(4, 3);
        for (int32_t i = 0; i < c.held; ++i)
            EXPECT_TRUE(FliReadFrame(reader, i, &image)) << i;
        EXPECT_FALSE(FliReadFrame(reader, c.held, &image));
        FliCloseReader(reader);
        // The movie the import reads holds as many frames.
        cMovieSource* movie = OpenMovieFileSource(PathOf(path));
        if (c.held > 0) {
            ASSERT_NE(movie, nullptr);
            EXPECT_EQ(movie->mFrameCount, c.held);
        }
        ReleaseMovieSource(movie);
    }
}

// The writer's file: the header, a width rounded down to even, a still alone with its bare ring frame, an unchanged
// frame as a bare frame chunk, and the colour packets of a palette change.
TEST_F(FlicFileTest, WritesTheFileTheFormatSays) {
    GetSaveSettings().fli = {kPaletteKindUser, 0, 256};
    static std::vector<cRGBAPixel> table;
    table.assign(256, cRGBAPixel{});
    for (int32_t i = 0; i < 256; ++i)
        table[size_t(i)] = {uint8_t(4 * i), uint8_t(255 - i), uint8_t(i / 2), 255};
    SetCurrentPaletteHook([]() -> const cRGBAPixel* { return table.data(); });

    cRGBABlock image(321, 2);
    const auto paint = [&image] {
        for (int32_t x = 0; x < 321; ++x)
            for (int32_t y = 0; y < 2; ++y)
                image.At(x, y) = table[size_t((x / 8 + y) % 40)];
    };
    paint();
    const std::string path = Path("w.flc");
    FliWriter* writer = OpenFLIWriter(path.c_str(), &image, 1.0);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(FLIWriteFrame(writer, &image));
    ASSERT_TRUE(FLIWriteFrame(writer, &image));
    // Entries 10 to 12 and 20 change.
    for (int32_t i : {10, 11, 12, 20})
        table[size_t(i)].r = uint8_t(200 + i);
    // The picture in the changed colours maps to the same indices: only the palette changes.
    paint();
    ASSERT_TRUE(FLIWriteFrame(writer, &image));
    ASSERT_TRUE(CloseFLIWriter(writer));
    CloseFLIWriter(nullptr);

    const tFlicBytes bytes = FileBytes(path);
    ASSERT_GT(bytes.size(), 128u);
    EXPECT_EQ(ReadLittle(bytes, 0, 4), bytes.size());
    EXPECT_EQ(ReadLittle(bytes, 4, 2), kFlcType);
    EXPECT_EQ(ReadLittle(bytes, 6, 2), 3u);
    EXPECT_EQ(ReadLittle(bytes, 8, 2), 320u);
    EXPECT_EQ(ReadLittle(bytes, 10, 2), 2u);
    EXPECT_EQ(ReadLittle(bytes, 12, 2), 8u);
    EXPECT_EQ(ReadLittle(bytes, 14, 2), 3u);
    EXPECT_EQ(ReadLittle(bytes, 16, 4), 1000u);
    EXPECT_EQ(ReadLittle(bytes, 38, 2), 72u);
    EXPECT_EQ(ReadLittle(bytes, 40, 2), 72u);
    std::vector<size_t> chunks;
    for (size_t at = 128; at + 16 <= bytes.size(); at += ReadLittle(bytes, at, 4)) {
        ASSERT_EQ(ReadLittle(bytes, at + 4, 2), kFlicFrameType);
        ASSERT_GE(ReadLittle(bytes, at, 4), 16u);
        chunks.push_back(at);
    }
    ASSERT_EQ(chunks.size(), 4u);
    // The first frame: the whole palette in one packet and the byte runs.
    EXPECT_EQ(ReadLittle(bytes, chunks[0] + 6, 2), 2u);
    EXPECT_EQ(ReadLittle(bytes, chunks[0] + 16, 4), 6u + 2 + 2 + 768);
    EXPECT_EQ(ReadLittle(bytes, chunks[0] + 20, 2), kFlicColour256);
    EXPECT_EQ(ReadLittle(bytes, chunks[0] + 22, 4), 0x00000001u);
    EXPECT_EQ(ReadLittle(bytes, chunks[0] + 16 + 778 + 4, 2), kFlicByteRun);
    // The same picture and palette again: a bare frame chunk.
    EXPECT_EQ(ReadLittle(bytes, chunks[1], 4), 16u);
    // The palette change alone: two packets, {skip 10, 3 entries} and {skip 7, 1 entry}.
    EXPECT_EQ(ReadLittle(bytes, chunks[2], 4), 16u + 6 + 2 + (2 + 9) + (2 + 3));
    EXPECT_EQ(ReadLittle(bytes, chunks[2] + 6, 2), 1u);
    const size_t packets = chunks[2] + 22;
    EXPECT_EQ(tFlicBytes(bytes.begin() + std::ptrdiff_t(packets), bytes.begin() + std::ptrdiff_t(packets) + 4),
              (tFlicBytes{2, 0, 10, 3}));
    EXPECT_EQ(bytes[packets + 4 + 9], 7);
    EXPECT_EQ(bytes[packets + 4 + 10], 1);
    // The ring frame: the palette back to the first frame's, the picture unchanged.
    EXPECT_EQ(ReadLittle(bytes, chunks[3] + 6, 2), 1u);

    // The file reads back: 320 wide, the last column dropped, the palette change in the third frame.
    FliReader* reader = FliOpenReader(path.c_str());
    ASSERT_NE(reader, nullptr);
    cRGBABlock frame(320, 2);
    ASSERT_TRUE(FliReadFrame(reader, 2, &frame));
    EXPECT_EQ(frame.At(80, 0), table[10]);
    EXPECT_EQ(frame.At(319, 1), table[0]);
    ASSERT_TRUE(FliReadFrame(reader, 0, &frame));
    EXPECT_EQ(frame.At(80, 0).r, 5);
    FliCloseReader(reader);

    // A still alone: speed 1000, one frame, and a ring frame that is a bare frame chunk.
    cRGBABlock still(6, 4);
    FillPattern(still, kOpaqueColours);
    writer = OpenFLIWriter(Path("still.flc").c_str(), &still, 1.0);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(FLIGatherPalette(writer, &still, 0, 1));
    EXPECT_FALSE(FLIGatherPalette(writer, &still, 1, 1));
    ASSERT_TRUE(FLIWriteFrame(writer, &still));
    ASSERT_TRUE(CloseFLIWriter(writer));
    const tFlicBytes stillBytes = FileBytes(Path("still.flc"));
    ASSERT_GT(stillBytes.size(), 144u);
    EXPECT_EQ(ReadLittle(stillBytes, 6, 2), 1u);
    EXPECT_EQ(tFlicBytes(stillBytes.end() - 16, stillBytes.end()),
              (tFlicBytes{16, 0, 0, 0, 0xFA, 0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Animations of few colours written through the saver (with one palette over all frames, and a palette per
// frame) read back with their pixels (within the few steps of the quantiser's histogram), and ffmpeg decodes them to
// the same frames. ffmpeg takes an uncompressed frame only at a width that is a multiple of 4.
TEST_F(FlicFileTest, SaverRoundTripsAndFfmpegDecodesTheSameFrames) {
    std::string version;
    if (RunProgram({"ffmpeg", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    const int32_t width = 12, height = 6, count = 4;
    const auto picture = [](int32_t i, cRGBABlock& image) {
        std::vector<cRGBAPixel> colours(kOpaqueColours);
        std::rotate(colours.begin(), colours.begin() + i % 5, colours.end());
        FillPattern(image, colours);
        image.At(i, 0) = {uint8_t(40 * i), 7, 9, 255};
        return true;
    };
    for (const int32_t kind : {kPaletteKindGiven, kPaletteKindOptimal}) {
        GetSaveSettings().fli = {kind, 0, 256};
        SetSaveFormat(kSaverIdFLI);
        const std::string path = Path("s" + std::to_string(kind) + ".flc");
        ASSERT_TRUE(SaveImageSequence(PathOf(path), width, height, count, picture)) << kind;
        cMovieSource* source = OpenMovieFileSource(PathOf(path));
        ASSERT_NE(source, nullptr) << kind;
        EXPECT_EQ(source->mFrameCount, count);
        // 24 frames a second: a speed of 41 milliseconds.
        EXPECT_EQ(source->mFrameRate, 1000.0 / 41);
        std::string raw;
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &raw),
                  0);
        ASSERT_GE(raw.size(), size_t(width * height * 3 * count));
        for (int32_t i = 0; i < count; ++i) {
            cRGBABlock expected(width, height);
            picture(i, expected);
            cRGBABlock read(width, height);
            ASSERT_NE(source->GetFrame(source, i, &read), 0) << kind << "/" << i;
            EXPECT_LE(LargestDifference(read, expected), 3) << kind << "/" << i;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const size_t at = size_t(((i * height + y) * width + x) * 3);
                    const cRGBAPixel p = read.At(x, y);
                    ASSERT_EQ((std::vector<int32_t>{uint8_t(raw[at]), uint8_t(raw[at + 1]), uint8_t(raw[at + 2])}),
                              (std::vector<int32_t>{p.r, p.g, p.b}))
                        << kind << "/" << i << " at " << x << "," << y;
                }
        }
        ReleaseMovieSource(source);
        // Opened as footage (File > Open, a drop, a layer), the animation comes with every frame.
        cMovieSource* footage = LoadImageRecordEx(path.c_str(), false);
        ASSERT_NE(footage, nullptr);
        EXPECT_EQ(footage->mFrameCount, count);
        ReleaseMovieSource(footage);
        std::string probed;
        ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name,width,height", "-of", "csv=p=0", path},
                             &probed),
                  0);
        EXPECT_EQ(probed, "flic,12,6\n");
    }
    SetSaveFormat(kSaverIdPNG);
}

} // namespace
