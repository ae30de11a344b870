#include "formats/codecs/ilbm_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/palette_files.h"
#include "formats/probe/alpha_modes.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/text_test_support.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

class IlbmFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
};

uint32_t IlbmBig32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

struct cIlbmChunk {
    std::string id;
    uint32_t size;
    size_t data;
};

// The chunks after "FORM", size and form type, each with its size and the place of its data.
std::vector<cIlbmChunk> IlbmChunks(const std::vector<uint8_t>& bytes) {
    std::vector<cIlbmChunk> chunks;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = IlbmBig32(bytes, at + 4);
        chunks.push_back(
            {std::string(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at) + 4), size, at + 8});
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::vector<std::string> IlbmIds(const std::vector<cIlbmChunk>& chunks) {
    std::vector<std::string> ids;
    for (const cIlbmChunk& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}

// The three writers read back through the format detector with the pixels written, for widths below, at and past a
// multiple of 16; the file's chunks, sizes and header fields are those of the format.
TEST_F(IlbmFileTest, WritersRoundTripWithTheirChunks) {
    enum eKind { kRgb, kRgba, kIndexed };
    struct cCase {
        eKind kind;
        int32_t width;
        int32_t height;
    };
    const cCase cases[] = {{kRgb, 17, 5},  {kRgb, 16, 3},     {kRgb, 1, 1},    {kRgba, 17, 4},
                           {kRgba, 33, 2}, {kIndexed, 17, 3}, {kIndexed, 5, 6}};
    for (const cCase& c : cases) {
        const std::string label = std::to_string(int(c.kind)) + "/" + std::to_string(c.width);
        cRGBABlock image(c.width, c.height);
        if (c.kind == kIndexed)
            FillPattern(image, kOpaqueColours);
        else
            FillGradient(image);
        if (c.kind == kRgba)
            for (int32_t x = 0; x < c.width; ++x)
                image.At(x, 1) = {uint8_t(x), uint8_t(2 * x), 0, uint8_t(100 + x)};
        const std::string path = Path("i" + std::to_string(int(c.kind)) + "_" + std::to_string(c.width) + ".iff");
        std::vector<uint8_t> indices;
        std::vector<cRGBAPixel> palette(kOpaqueColours);
        if (c.kind == kIndexed) {
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x)
                    indices.push_back(
                        uint8_t(std::find(palette.begin(), palette.end(), image.At(x, y)) - palette.begin()));
            ASSERT_EQ(WriteIlbmIndexed(path.c_str(), indices.data(), c.width, c.height,
                                       reinterpret_cast<const uint8_t*>(palette.data()), int32_t(palette.size())),
                      1);
        } else {
            ASSERT_EQ(c.kind == kRgb ? WriteIlbmRgb(path.c_str(), &image) : WriteIlbmRgba(path.c_str(), &image), 0);
        }
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(path)));
        ASSERT_NE(read, nullptr) << label;
        // The 32-bit file holds the bytes as given, which the reader takes as straight colour.
        cRGBABlock expectedImage = cRGBABlock::CopyConstruct(image);
        for (int32_t y = 0; y < c.height; ++y)
            ApplyAlphaLoadMode(expectedImage.Row(y), expectedImage.Row(y), c.width, 2);
        EXPECT_EQ(LargestDifference(*read, expectedImage), 0) << label;

        const std::vector<uint8_t> bytes = FileBytes(path);
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes.size() % 2, 0u) << label;
        EXPECT_EQ(IlbmBig32(bytes, 4), bytes.size() - 8) << label;
        const std::vector<cIlbmChunk> chunks = IlbmChunks(bytes);
        const std::vector<std::string> expected =
            c.kind == kIndexed ? std::vector<std::string>{"BMHD", "CAMG", "CMAP", "ANNO", "BODY"}
                               : std::vector<std::string>{"BMHD", "CAMG", "ANNO", "XS24", "BODY"};
        ASSERT_EQ(IlbmIds(chunks), expected) << label;
        const cIlbmChunk& header = chunks[0];
        const int32_t page = (c.width + 15) / 16 * 16;
        const int32_t planes = c.kind == kRgb ? 24 : (c.kind == kRgba ? 32 : 8);
        EXPECT_EQ(header.size, 20u);
        const std::vector<uint8_t> fields(bytes.begin() + std::ptrdiff_t(header.data),
                                          bytes.begin() + std::ptrdiff_t(header.data) + 20);
        EXPECT_EQ(fields,
                  (std::vector<uint8_t>{
                      0, uint8_t(c.width), 0, uint8_t(c.height), 0, 0, 0, 0, uint8_t(planes), 0, 1, 0, 0, 0, 1, 1,
                      0, uint8_t(page),    0, uint8_t(c.height)}))
            << label;
        EXPECT_EQ(IlbmBig32(bytes, chunks[1].data), 0x8004u);
        const cIlbmChunk& annotation = chunks[c.kind == kIndexed ? 3 : 2];
        EXPECT_EQ(annotation.size, c.kind == kIndexed ? 42u : 44u) << label;
        EXPECT_EQ(bytes[annotation.data + 40], '0');
        EXPECT_EQ(bytes[annotation.data + 41], 0);
        // The body runs to the end of the file, its pad byte included.
        EXPECT_EQ(chunks.back().data + chunks.back().size, bytes.size()) << label;
        if (c.kind == kIndexed) {
            EXPECT_EQ(chunks[2].size, 768u);
            // Entries past the palette's count are zero.
            EXPECT_EQ(bytes[chunks[2].data + 3 * 4], palette[4].r);
            EXPECT_EQ(bytes[chunks[2].data + 3 * 5], 0);
            EXPECT_EQ(bytes[chunks[2].data + 767], 0);
            std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries);
            EXPECT_EQ(ReadIlbmColourMap(path.c_str(), entries.data()), 256) << label;
            EXPECT_EQ(entries[2], palette[2]) << label;
        }
    }
}

// A 17-pixel-wide picture has a page width of 32: plane rows of 4 bytes. One row of one colour packs each plane row
// to a run, so the body's length is known, and an odd one ends with the no-operation byte counted in both sizes.
TEST_F(IlbmFileTest, PlaneRowsPadToTheWordAndAnOddBodyEndsWithANoOperation) {
    cRGBABlock image(17, 1);
    const uint32_t colour = 0xFF10FF00u;
    image.Fill(&colour);
    const std::string path = Path("one.iff");
    ASSERT_EQ(WriteIlbmRgb(path.c_str(), &image), 0);
    const std::vector<uint8_t> bytes = FileBytes(path);
    const std::vector<cIlbmChunk> chunks = IlbmChunks(bytes);
    ASSERT_EQ(chunks.back().id, "BODY");
    // Each of the 24 plane rows: 17 set bits or none, then the pad bits: FF FF 80 00 as a repeat and a literal, or
    // 00 x 4 as a repeat. Red (0x10) sets plane 4; green (0xFF) planes 8-15; blue none.
    std::vector<uint8_t> body;
    for (int32_t plane = 0; plane < 24; ++plane) {
        const bool set = plane == 4 || (plane >= 8 && plane < 16);
        if (set)
            body.insert(body.end(), {0xFF, 0xFF, 1, 0x80, 0x00});
        else
            body.insert(body.end(), {0xFD, 0x00});
    }
    ASSERT_EQ(body.size() % 2, 1u);
    body.push_back(0x80);
    EXPECT_EQ(chunks.back().size, body.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(body.size()), bytes.end()), body);
    EXPECT_EQ(IlbmBig32(bytes, 4), bytes.size() - 8);
    std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(path)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->At(16, 0), image.At(16, 0));
}

// The entry point hands each form type to its reader and refuses the rest with the messages of its steps.
TEST_F(IlbmFileTest, OpensEachFormTypeThroughItsReader) {
    cReaderWarnings warnings({{2350, u"Damaged"}, {2355, u"Not a picture"}, {2363, u"Cannot open"}});
    cRGBABlock image(2, 2);
    const uint32_t grey = 0xFF808080u;
    const std::vector<uint8_t> rgb8 = {
        'F', 'O', 'R', 'M', 0, 0, 0, 50, 'R', 'G', 'B', '8', 'B', 'M', 'H', 'D', 0,   0, 0, 20, 0, 2, 0, 2, 0, 0, 0,
        0,   0,   0,   0,   0, 0, 0, 0,  0,   0,   0,   0,   0,   'B', 'O', 'D', 'Y', 0, 0, 0,  6, 9, 8, 7, 0, 0, 4};
    struct cCase {
        const char* name;
        std::vector<uint8_t> file;
        int32_t result;
        std::vector<std::string> messages;
    };
    const cCase cases[] = {
        {"RGB8", rgb8, 0, {}},
        {"an ILBM shorter than 40 bytes",
         {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M', 0, 0},
         -1,
         {"Damaged (671)"}},
        {"no FORM", {'F', 'O', 'R', 'X', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, -1, {"Not a picture"}},
        {"fewer than 12 bytes", {'F', 'O', 'R', 'M'}, -1, {"Not a picture"}},
        {"another form type", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}, -1, {}},
    };
    for (const cCase& c : cases) {
        cReaderWarnings::Messages().clear();
        image.Fill(&grey);
        PutFile(Path("c.iff"), c.file);
        EXPECT_EQ(LoadIffImage(PathOf(Path("c.iff")), &image), c.result) << c.name;
        EXPECT_EQ(cReaderWarnings::Messages(), c.messages) << c.name;
    }
    // The RGB8 run of count 0 and 0x00 0x04 gave 4 pixels, all of the picture.
    PutFile(Path("c.iff"), rgb8);
    ASSERT_EQ(LoadIffImage(PathOf(Path("c.iff")), &image), 0);
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{7, 8, 9, 255}));
    cReaderWarnings::Messages().clear();
    EXPECT_EQ(LoadIffImage(PathOf(Path("missing.iff")), &image), -1);
    ASSERT_EQ(cReaderWarnings::Messages().size(), 1u);
    EXPECT_EQ(cReaderWarnings::Messages()[0].rfind("Cannot open\n", 0), 0u);

    // A DEEP picture given to the IFF entry point is read by the DEEP reader.
    cRGBABlock deep(3, 2);
    FillGradient(deep);
    ASSERT_EQ(SaveDeepImage(Path("d.dip").c_str(), &deep), 0);
    cRGBABlock read(3, 2);
    EXPECT_EQ(LoadIffImage(PathOf(Path("d.dip")), &read), 0);
    EXPECT_EQ(LargestDifference(read, deep), 0);
}

// RGB8 runs: a count of 0 takes a 16-bit count (0x01 0x00 gives 256 pixels), and a run longer than the rest of its
// row goes on in the next.
TEST_F(IlbmFileTest, Rgb8RunsCrossRows) {
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'R', 'G', 'B', '8', 'B', 'M',
                                 'H', 'D', 0,   0,   0, 4, 1, 4, 0,   2,   'B', 'O', 'D', 'Y',
                                 0,   0,   0,   10,  1, 2, 3, 0, 1,   0,   4,   5,   6,   255};
    PutFile(Path("r.iff"), file);
    std::unique_ptr<cRGBABlock> image(LoadImageFile(PathOf(Path("r.iff"))));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 260);
    EXPECT_EQ(image->At(255, 0), (cRGBAPixel{3, 2, 1, 255}));
    EXPECT_EQ(image->At(256, 0), (cRGBAPixel{6, 5, 4, 255}));
    EXPECT_EQ(image->At(0, 1), (cRGBAPixel{6, 5, 4, 255}));
    EXPECT_EQ(image->At(250, 1), (cRGBAPixel{6, 5, 4, 255}));
}

// The saver by id writes by its Mode; the save mode "ilbm" with its palette words writes through the same writers.
TEST_F(IlbmFileTest, SaverAndSaveModeChooseTheWriter) {
    cRGBABlock image(7, 3);
    FillPattern(image, kOpaqueColours);
    cSaverMode& options = GetBuiltinSaverOptions(kSaverIdILBM);
    const cSaverMode kept = options;
    // A save sets the program-wide alpha save mode from the saver's Mode.
    const int32_t alphaMode = GetAlphaSaveMode();
    struct cCase {
        int32_t mode;
        uint8_t planes;
    };
    for (const cCase c :
         {cCase{cSaverMode::kModeRGB, 24}, cCase{cSaverMode::kModeRGBA, 32}, cCase{cSaverMode::kModePalette, 8}}) {
        options.SetMode(c.mode);
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdILBM));
        ASSERT_TRUE(saver->HasWriter());
        saver->SetOutputPath(MultiByteToWString((Path("s") + std::to_string(c.mode)).c_str(), 1));
        ASSERT_TRUE(saver->SaveImage(image, 1.0)) << c.mode;
        const std::string written = Narrow(saver->GetOutputPath());
        EXPECT_EQ(written, Path("s") + std::to_string(c.mode) + ".iff");
        const std::vector<uint8_t> bytes = FileBytes(written);
        ASSERT_GT(bytes.size(), 28u);
        EXPECT_EQ(bytes[28], c.planes) << c.mode;
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(written)));
        ASSERT_NE(read, nullptr);
        // The palette's colours are quantised: within a few steps.
        EXPECT_LE(LargestDifference(*read, image), 3) << c.mode;
    }
    options = kept;
    SetAlphaSaveMode(alphaMode);

    for (const auto& [mode, planes] :
         {std::pair{u"ilbm b32", 32}, std::pair{u"ilbm", 24}, std::pair{u"ilbm local 16", 8}}) {
        SwapSaveModeString(mode);
        ASSERT_EQ(GetSaveFormat(), kSaverIdILBM);
        cFilePath path = PathOf(Path("m.iff"));
        ASSERT_EQ(SaveImageInCurrentFormat(path, image), 0);
        EXPECT_EQ(FileBytes(Path("m.iff"))[28], planes);
    }
    SwapSaveModeString(u"png");
}

} // namespace
