#include "formats/codecs/raster_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

class RasterFilesTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        PutFile(Path(name), bytes);
        return Path(name);
    }
    // The file through the format detector, as the program opens it; null when refused.
    std::unique_ptr<cRGBABlock> Open(const std::string& path) {
        return std::unique_ptr<cRGBABlock>(LoadImageFile(PathOf(path)));
    }
};

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> SunHeader(uint32_t width, uint32_t height, uint32_t depth, uint32_t length, uint32_t type,
                               uint32_t mapType, uint32_t mapLength) {
    std::vector<uint8_t> out;
    for (uint32_t value : {0x59A66A95u, width, height, depth, length, type, mapType, mapLength})
        out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
    return out;
}

// The colours of the top row, as "r g b a" each.
std::vector<std::string> TopRow(const cRGBABlock& image) {
    std::vector<std::string> out;
    for (int32_t x = 0; x < image.Width(); ++x) {
        const cRGBAPixel p = image.At(x, 0);
        out.push_back(std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + " " +
                      std::to_string(p.a));
    }
    return out;
}

// Pictures written by ImageMagick are read with the pixels ImageMagick reads from them: PPM and the Sun raster's
// 8-bit (colour-mapped), 24-bit and 32-bit forms, odd and even widths. The kinds this reader does not take (PPM's
// other forms) are not recognised.
TEST_F(RasterFilesTest, ReadsWhatImageMagickWrites) {
    cRGBABlock gradient(9, 5);
    FillGradient(gradient);
    cRGBABlock patterned(6, 4);
    FillPattern(patterned, kOpaqueColours);
    cRGBABlock translucent(7, 3);
    FillGradient(translucent);
    for (int32_t x = 0; x < 7; ++x)
        for (int32_t y = 0; y < 3; ++y) {
            cRGBAPixel& p = translucent.At(x, y);
            p.a = uint8_t(120 + 20 * x);
            p = {uint8_t(p.b * p.a / 255), uint8_t(p.g * p.a / 255), uint8_t(p.r * p.a / 255), p.a};
        }
    struct cCase {
        const char* name;
        const cRGBABlock* image;
        std::vector<std::string> options;
        int32_t largest;
    };
    const cCase cases[] = {
        {"g.ppm", &gradient, {}, 0},
        {"p.ppm", &patterned, {"-depth", "8"}, 0},
        {"g.ras", &gradient, {"-alpha", "off"}, 0},
        {"p.sun", &patterned, {"-type", "Palette"}, 0},
        // Straight alpha comes back premultiplied: a channel may differ by the rounding of both conversions.
        {"t.ras", &translucent, {}, 3},
    };
    for (const cCase& c : cases) {
        ASSERT_TRUE(WriteWithImageMagick(Straight(*c.image), Path("raw"), c.options, Path(c.name))) << c.name;
        const cStraightPixels expected = ReadWithImageMagick(Path(c.name));
        ASSERT_FALSE(expected.rgba.empty()) << c.name;
        std::unique_ptr<cRGBABlock> read = Open(Path(c.name));
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_LE(LargestDifference(*read, expected), c.largest) << c.name;
    }
    for (const char* name : {"g.pgm", "g.pbm"}) {
        ASSERT_TRUE(WriteWithImageMagick(Straight(gradient), Path("raw"), {}, Path(name))) << name;
        int32_t width = 0, height = 0;
        EXPECT_EQ(IsPpmFile(Path(name).c_str(), &width, &height), 0) << name;
    }
    // The text form "P3" is not read either.
    ASSERT_TRUE(WriteWithImageMagick(Straight(gradient), Path("raw"), {"-compress", "none"}, Path("t.ppm")));
    EXPECT_EQ(Open(Path("t.ppm")), nullptr);
}

// The Sun raster writers: ImageMagick reads both forms with our pixels, and they read back (the 32-bit form holds
// straight colour and alpha, read back premultiplied), for odd and even widths. The length field counts the pad
// bytes of odd widths, or outside readers miss the end of the last row.
TEST_F(RasterFilesTest, SunRasterRoundTripsAndImageMagickReadsIt) {
    struct cCase {
        int32_t width;
        int32_t depth;
        bool alpha;
    };
    for (const cCase c : {cCase{5, 24, false}, cCase{6, 24, false}, cCase{5, 32, true}, cCase{4, 32, false}}) {
        const std::string label = std::to_string(c.width) + "/" + std::to_string(c.depth);
        cRGBABlock image(c.width, 3);
        FillGradient(image);
        if (c.alpha)
            for (int32_t x = 0; x < c.width; ++x)
                image.At(x, 1) = {uint8_t(10 * x), uint8_t(50 * x), 200, uint8_t(60 + 20 * x)};
        const std::string path = Path("w" + label.substr(0, 1) + std::to_string(c.depth) + ".ras");
        ASSERT_EQ(c.depth == 24 ? SaveSunRaster24(path.c_str(), &image) : SaveSunRaster32(path.c_str(), &image), 1);
        const std::vector<uint8_t> bytes = FileBytes(path);
        const size_t row = c.depth == 24 ? size_t(3 * c.width + (c.width & 1)) : size_t(4 * c.width);
        EXPECT_EQ(bytes.size(), 32 + 3 * row) << label;
        if (c.depth == 24 && (c.width & 1) != 0) {
            EXPECT_EQ(bytes[32 + row - 1], 0) << label << ": the pad byte";
        }
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32),
                  SunHeader(uint32_t(c.width), 3, uint32_t(c.depth), uint32_t(3 * row), 1, 0, 0))
            << label;

        std::unique_ptr<cRGBABlock> read = Open(path);
        ASSERT_NE(read, nullptr) << label;
        cRGBABlock premultiplied = cRGBABlock::CopyConstruct(image);
        for (int32_t y = 0; y < 3; ++y)
            ApplyAlphaLoadMode(premultiplied.Row(y), premultiplied.Row(y), c.width, 2);
        EXPECT_EQ(LargestDifference(*read, premultiplied), 0) << label;
        const cStraightPixels outside = ReadWithImageMagick(path);
        ASSERT_EQ(outside.rgba.size(), size_t(4 * 3 * c.width)) << label;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const cRGBAPixel p = image.At(x, y);
                const uint8_t* q = outside.rgba.data() + 4 * (y * c.width + x);
                EXPECT_EQ((std::vector<int32_t>{q[0], q[1], q[2], q[3]}), (std::vector<int32_t>{p.r, p.g, p.b, p.a}))
                    << label << " at " << x << "," << y;
            }
    }
    cReaderWarnings warnings({{2363, u"Cannot create"}});
    cRGBABlock image(2, 2);
    EXPECT_EQ(SaveSunRaster24(Path("no/such/folder.ras").c_str(), &image), 0);
    EXPECT_EQ(cReaderWarnings::Messages(), std::vector<std::string>{"Cannot create"});
}

// The PPM header's forms and the scaling of samples by the maximum.
TEST_F(RasterFilesTest, ReadsPpmHeadersAndScalesSamples) {
    struct cCase {
        const char* name;
        std::vector<uint8_t> file;
        bool read;
        std::vector<std::string> top;
    };
    const std::vector<uint8_t> pixels = {255, 0, 8, 15, 7, 0};
    const cCase cases[] = {
        {"plain", Concat(Bytes("P6 2 1 255\n"), pixels), true, {"255 0 8 255", "15 7 0 255"}},
        {"comments",
         Concat(Bytes("P6\n# made by hand\n2 # width\n1\t255\n"), pixels),
         true,
         {"255 0 8 255", "15 7 0 255"}},
        {"maximum 15", Concat(Bytes("P6 2 1 15 "), pixels), true, {"255 0 136 255", "255 119 0 255"}},
        {"16-bit, one byte a sample", Concat(Bytes("P6 2 1 65535\n"), pixels), true, {"1 0 0 255", "0 0 0 255"}},
        {"line ends with carriage returns", Concat(Bytes("P6\r\n2 1\r\n255\r\n"), pixels), false, {}},
        {"maximum 0", Concat(Bytes("P6 2 1 0\n"), pixels), false, {}},
        {"letters for a number", Concat(Bytes("P6 two 1 255\n"), pixels), false, {}},
        {"a size no file this short holds", Concat(Bytes("P6 60000 60000 255\n"), pixels), false, {}},
    };
    for (const cCase& c : cases) {
        const std::string path = Put("c.ppm", c.file);
        std::unique_ptr<cRGBABlock> image = Open(path);
        ASSERT_EQ(image != nullptr, c.read) << c.name;
        if (image) {
            EXPECT_EQ(TopRow(*image), c.top) << c.name;
        }
    }
    // A file that ends inside its pixels gives the rows it holds; the rest stays as it was.
    const std::string path = Put("short.ppm", Concat(Bytes("P6 2 2 255\n"), {1, 2, 3, 4, 5}));
    cRGBABlock image(2, 2);
    const uint32_t grey = 0xFF808080u;
    image.Fill(&grey);
    EXPECT_EQ(LoadPpm(path.c_str(), &image), 1);
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{3, 2, 1, 255}));
    EXPECT_EQ(image.At(1, 0), (cRGBAPixel{0x80, 0x80, 0x80, 0xFF}));
    // A larger image than the file: only the file's rows and columns are written.
    cRGBABlock large(3, 3);
    large.Fill(&grey);
    EXPECT_EQ(LoadPpm(Put("p.ppm", Concat(Bytes("P6 2 1 255\n"), pixels)).c_str(), &large), 1);
    EXPECT_EQ(large.At(1, 0), (cRGBAPixel{0, 7, 15, 255}));
    EXPECT_EQ(large.At(2, 0), (cRGBAPixel{0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(large.At(0, 1), (cRGBAPixel{0x80, 0x80, 0x80, 0xFF}));
}

// The Sun raster forms the reader takes beyond ImageMagick's: the grey ramp without a colour map, the run-length
// coding across rows, the RGB order, and the headers and data it refuses with the damaged-file warning.
TEST_F(RasterFilesTest, ReadsSunRasterFormsAndRefusesDamage) {
    cReaderWarnings warnings({{2350, u"Damaged"}});
    struct cCase {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<std::string> top;
        std::vector<std::string> messages;
    };
    const cCase cases[] = {
        {"grey without a map, odd width padded",
         Concat(SunHeader(3, 2, 8, 8, 1, 0, 0), {0, 7, 255, 99, 1, 2, 3, 99}),
         {"0 0 0 255", "7 7 7 255", "255 255 255 255"},
         {}},
        {"colour map",
         Concat(SunHeader(2, 1, 8, 2, 1, 1, 6), {10, 20, 30, 40, 50, 60, 1, 0}),
         {"20 40 60 255", "10 30 50 255"},
         {}},
        {"a run continues into the next row",
         Concat(SunHeader(3, 2, 8, 7, 2, 0, 0), {0x80, 4, 9, 0x80, 0, 6, 7}),
         {"9 9 9 255", "9 9 9 255", "9 9 9 255"},
         {}},
        {"24 bits in RGB order", Concat(SunHeader(1, 1, 24, 3, 3, 0, 0), {1, 2, 3, 0}), {"1 2 3 255"}, {}},
        {"24 bits in BGR order", Concat(SunHeader(1, 1, 24, 3, 1, 0, 0), {1, 2, 3, 0}), {"3 2 1 255"}, {}},
        {"32 bits", Concat(SunHeader(1, 1, 32, 4, 1, 0, 0), {255, 1, 2, 3}), {"3 2 1 255"}, {}},
        {"type 0", Concat(SunHeader(1, 1, 24, 3, 0, 0, 0), {1, 2, 3, 0}), {}, {"Damaged (1301)"}},
        {"type 4", Concat(SunHeader(1, 1, 24, 3, 4, 0, 0), {1, 2, 3, 0}), {}, {"Damaged (1301)"}},
        {"map type 2", Concat(SunHeader(1, 1, 24, 3, 1, 2, 0), {1, 2, 3, 0}), {}, {"Damaged (1301)"}},
        {"depth 16", Concat(SunHeader(1, 1, 16, 3, 1, 0, 0), {1, 2, 3, 0}), {}, {"Damaged (1303)"}},
        {"map cut short", Concat(SunHeader(1, 1, 8, 1, 1, 1, 768), {1, 2, 3, 0}), {}, {"Damaged (1302)"}},
        {"rows cut short", Concat(SunHeader(2, 2, 24, 12, 1, 0, 0), {1, 2, 3, 4, 5, 6, 7}), {}, {"Damaged (1304)"}},
    };
    for (const cCase& c : cases) {
        cReaderWarnings::Messages().clear();
        const std::string path = Put("c.ras", c.file);
        std::unique_ptr<cRGBABlock> image = Open(path);
        EXPECT_EQ(cReaderWarnings::Messages(), c.messages) << c.name;
        ASSERT_EQ(image != nullptr, c.messages.empty()) << c.name;
        if (image) {
            EXPECT_EQ(TopRow(*image), c.top) << c.name;
        }
    }
    // The run-length case's second row.
    const std::string path = Put("r.ras", cases[2].file);
    cRGBABlock image(3, 2);
    ASSERT_EQ(LoadSunRaster(path.c_str(), &image), 1);
    EXPECT_EQ(image.At(0, 1), (cRGBAPixel{9, 9, 9, 255}));
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{0x80, 0x80, 0x80, 255}));
    EXPECT_EQ(image.At(2, 1), (cRGBAPixel{6, 6, 6, 255}));
    // A declared size that no file of this length could fill is not recognised: nothing is allocated for it.
    Put("huge.ras", Concat(SunHeader(30000, 30000, 24, 0, 1, 0, 0), {1, 2, 3, 0}));
    EXPECT_EQ(IsSunRasterFile(Path("huge.ras").c_str(), nullptr, nullptr, nullptr), 0);
    int32_t width = 0, height = 0, bits = 0;
    EXPECT_EQ(IsSunRasterFile(path.c_str(), &width, &height, &bits), 1);
    EXPECT_EQ(width * 100 + height * 10 + bits, 328);
    // 32-bit pixels go through the alpha load mode.
    const int32_t mode = SetAlphaLoadMode(3);
    const std::string alpha = Put("a.ras", Concat(SunHeader(1, 1, 32, 4, 1, 0, 0), {10, 1, 2, 3}));
    cRGBABlock opaque(1, 1);
    ASSERT_EQ(LoadSunRaster(alpha.c_str(), &opaque), 1);
    EXPECT_EQ(opaque.At(0, 0), (cRGBAPixel{1, 2, 3, 255}));
    SetAlphaLoadMode(mode);
}

} // namespace
