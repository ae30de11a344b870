#include "formats/codecs/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/run_program.h"

namespace {

namespace fs = std::filesystem;
using tBytes = std::vector<uint8_t>;

// Straight (not premultiplied) 8-bit red, green, blue, alpha: what a PNG holds once expanded.
struct cStraight {
    uint8_t r, g, b, a;
};

// Captures the warnings shown.
class cPngWarnings {
public:
    cPngWarnings() {
        Messages().clear();
        nBase::nUserInteraction::SetWarningHook(&Capture);
    }
    ~cPngWarnings() { nBase::nUserInteraction::SetWarningHook(nullptr); }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Capture(const cWString& message, const cWString&) { Messages().push_back(Narrow(message)); }
};

// A PNG written with libpng directly, in any layout: samples are the file's own values, channel after channel.
struct cTestPng {
    int32_t width = 0;
    int32_t height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    bool greyKey = false;               // tRNS of a grey image: the value 'key' is transparent
    png_color_16 key{};
    int filters = 0; // libpng's PNG_FILTER_ flags for the rows; 0 leaves the choice to libpng
};

cTestPng Layout(int32_t width, int32_t height, int colourType, int bitDepth) {
    cTestPng png;
    png.width = width;
    png.height = height;
    png.colourType = colourType;
    png.bitDepth = bitDepth;
    return png;
}

bool WriteTestPng(const std::string& path, const cTestPng& layout) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = layout.colourType == PNG_COLOR_TYPE_GRAY || layout.colourType == PNG_COLOR_TYPE_PALETTE ? 1
                         : layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA                                        ? 2
                         : layout.colourType == PNG_COLOR_TYPE_RGB                                               ? 3
                                                                                                                 : 4;
    const size_t rowBytes = (size_t(layout.width) * channels * layout.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(size_t(layout.height), std::vector<png_byte>(rowBytes, 0));
    for (int32_t y = 0; y < layout.height; ++y)
        for (int32_t i = 0; i < layout.width * channels; ++i) {
            const uint16_t v = layout.samples[size_t(y) * layout.width * channels + i];
            png_byte* row = rows[size_t(y)].data();
            if (layout.bitDepth == 16) {
                row[2 * i] = png_byte(v >> 8);
                row[2 * i + 1] = png_byte(v);
            } else if (layout.bitDepth == 8) {
                row[i] = png_byte(v);
            } else {
                const int perByte = 8 / layout.bitDepth;
                row[i / perByte] |= png_byte(v << (8 - layout.bitDepth * (i % perByte + 1)));
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        if (layout.filters != 0)
            png_set_filter(png, 0, layout.filters);
        png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                     layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!layout.palette.empty())
            png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
        if (!layout.paletteAlpha.empty())
            png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
        if (layout.greyKey)
            png_set_tRNS(png, info, nullptr, 0, &layout.key);
        png_write_info(png, info);
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

tBytes ReadBytes(const std::string& path) {
    const std::string text = ReadTestFile(path);
    return tBytes(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const tBytes& bytes) {
    WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
}

// The premultiplied pixels the loader must give for straight file pixels under a load mode.
std::vector<cRGBAPixel> Expected(const std::vector<cStraight>& straight, int32_t mode) {
    std::vector<cRGBAPixel> pixels;
    for (const cStraight& s : straight)
        pixels.push_back(cRGBAPixel{s.b, s.g, s.r, s.a});
    ApplyAlphaLoadMode(pixels.data(), pixels.data(), int32_t(pixels.size()), mode);
    return pixels;
}

void ExpectPixels(const cRGBABlock& image, const std::vector<cRGBAPixel>& expected, const std::string& what) {
    ASSERT_EQ(int64_t(expected.size()), int64_t(image.Width()) * image.Height()) << what;
    int failures = 0;
    for (int32_t i = 0; i < int32_t(expected.size()) && failures < 5; ++i) {
        const cRGBAPixel p = image.Pixels()[i];
        const cRGBAPixel e = expected[size_t(i)];
        if (!(p == e)) {
            ++failures;
            ADD_FAILURE() << what << ": pixel " << i << " is " << int(p.b) << "," << int(p.g) << "," << int(p.r) << ","
                          << int(p.a) << " instead of " << int(e.b) << "," << int(e.g) << "," << int(e.r) << ","
                          << int(e.a);
        }
    }
}

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(mFolder.Path().empty()); }
    std::string Path(const std::string& name) const { return mFolder / name; }
    cTempFolder mFolder;
    cPngWarnings mWarnings;
};

struct cLayoutCase {
    const char* name;
    cTestPng png;
    std::vector<cStraight> pixels; // what the file holds, as straight 8-bit RGBA
    int32_t bits;                  // IsPngFile's bits
};

// Files of every colour type and depth (written by libpng directly) load as their straight colours converted by
// each alpha load mode.
TEST_F(PngFileTest, ReadsEveryLayoutThroughEachAlphaLoadMode) {
    std::vector<cLayoutCase> cases;
    const int32_t w = 5, h = 3;
    auto grid = [&](auto fill) {
        std::vector<cStraight> pixels;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels.push_back(fill(x, y));
        return pixels;
    };
    {
        cLayoutCase c{"rgba 8", Layout(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8), {}, 32};
        c.pixels = grid([](int x, int y) {
            return cStraight{uint8_t(40 * x + 3), uint8_t(70 * y + 1), uint8_t(250 - 9 * x), uint8_t(x * 60 + y)};
        });
        for (const cStraight& s : c.pixels)
            c.png.samples.insert(c.png.samples.end(), {s.r, s.g, s.b, s.a});
        cases.push_back(c);
        cLayoutCase wide{"rgba 16", Layout(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16), c.pixels, 64};
        for (const cStraight& s : c.pixels)
            wide.png.samples.insert(wide.png.samples.end(), {uint16_t(s.r * 257), uint16_t(s.g * 257 + 3),
                                                             uint16_t(s.b << 8 | 0xff), uint16_t(s.a * 257)});
        cases.push_back(wide);
        cLayoutCase interlaced = c;
        interlaced.name = "rgba 8 interlaced";
        interlaced.png.interlaced = true;
        cases.push_back(interlaced);
    }
    {
        cLayoutCase c{"rgb 8", Layout(w, h, PNG_COLOR_TYPE_RGB, 8), {}, 24};
        c.pixels = grid([](int x, int y) { return cStraight{uint8_t(x * 50), uint8_t(y * 100), uint8_t(x + y), 255}; });
        for (const cStraight& s : c.pixels)
            c.png.samples.insert(c.png.samples.end(), {s.r, s.g, s.b});
        cases.push_back(c);
        cLayoutCase wide{"rgb 16", Layout(w, h, PNG_COLOR_TYPE_RGB, 16), c.pixels, 48};
        for (const cStraight& s : c.pixels)
            wide.png.samples.insert(wide.png.samples.end(),
                                    {uint16_t(s.r * 257), uint16_t(s.g * 257), uint16_t(s.b * 257)});
        cases.push_back(wide);
    }
    for (const int depth : {1, 2, 4, 8, 16}) {
        cLayoutCase c{"grey", Layout(w, h, PNG_COLOR_TYPE_GRAY, depth), {}, depth * 3};
        const int top = (1 << depth) - 1;
        for (int32_t i = 0; i < w * h; ++i) {
            const int v = (i * 7) % (top + 1);
            c.png.samples.push_back(uint16_t(v));
            const uint8_t eight = depth == 16 ? uint8_t(v >> 8) : uint8_t(v * 255 / top);
            c.pixels.push_back(cStraight{eight, eight, eight, 255});
        }
        cases.push_back(c);
    }
    {
        cLayoutCase c{"grey with a transparent key", Layout(w, h, PNG_COLOR_TYPE_GRAY, 8), {}, 24};
        c.png.greyKey = true;
        c.png.key.gray = 30;
        for (int32_t i = 0; i < w * h; ++i) {
            const uint8_t v = uint8_t(i * 10);
            c.png.samples.push_back(v);
            c.pixels.push_back(cStraight{v, v, v, uint8_t(v == 30 ? 0 : 255)});
        }
        cases.push_back(c);
    }
    for (const int depth : {8, 16}) {
        cLayoutCase c{"grey and alpha", Layout(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, depth), {}, 4 * depth};
        for (int32_t i = 0; i < w * h; ++i) {
            const uint8_t v = uint8_t(i * 17), a = uint8_t(255 - i * 13);
            c.png.samples.insert(c.png.samples.end(),
                                 {uint16_t(depth == 16 ? v * 257 : v), uint16_t(depth == 16 ? a * 257 : a)});
            c.pixels.push_back(cStraight{v, v, v, a});
        }
        cases.push_back(c);
    }
    for (const bool withAlpha : {false, true}) {
        cLayoutCase c{withAlpha ? "palette with tRNS" : "palette", Layout(w, h, PNG_COLOR_TYPE_PALETTE, 8), {}, 8};
        for (int i = 0; i < 6; ++i)
            c.png.palette.push_back(png_color{png_byte(i * 40), png_byte(200 - i * 30), png_byte(i * 7)});
        if (withAlpha)
            c.png.paletteAlpha = {0, 128, 255, 7}; // shorter than the palette: the rest is opaque
        for (int32_t i = 0; i < w * h; ++i) {
            const int index = i % 6;
            c.png.samples.push_back(uint16_t(index));
            const png_color& colour = c.png.palette[size_t(index)];
            const uint8_t alpha = withAlpha && index < 4 ? c.png.paletteAlpha[size_t(index)] : 255;
            c.pixels.push_back(cStraight{colour.red, colour.green, colour.blue, alpha});
        }
        cases.push_back(c);
    }
    for (const cLayoutCase& c : cases) {
        const std::string path = Path("layout.png");
        ASSERT_TRUE(WriteTestPng(path, c.png)) << c.name;
        int32_t width = 0, height = 0, bits = 0;
        ASSERT_EQ(IsPngFile(PathOf(path), &width, &height, &bits), 1) << c.name;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        EXPECT_EQ(bits, c.bits) << c.name;
        for (int32_t mode = 0; mode <= 4; ++mode) {
            cRGBABlock image(w, h);
            ASSERT_EQ(LoadPng(PathOf(path), &image, mode), 1) << c.name;
            ExpectPixels(image, Expected(c.pixels, mode), std::string(c.name) + " mode " + std::to_string(mode));
        }
    }
    EXPECT_TRUE(cPngWarnings::Messages().empty());
}

// Premultiplied images go out through each save mode and come back through each load mode: the file holds exactly
// the saved bytes, and loading gives exactly those converted by the load mode.
TEST_F(PngFileTest, OurFilesRoundTripThroughTheAlphaModes) {
    const int32_t w = 6, h = 4;
    cRGBABlock image(w, h);
    const uint8_t alphas[] = {0, 255, 128, 1, 254, 77};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t a = alphas[x];
            image.At(x, y) = cRGBAPixel{uint8_t(a * y / 3), uint8_t(a / 2), uint8_t(a * (3 - y) / 3), a};
        }
    const std::string path = Path("round.png");
    for (int32_t saveMode = 0; saveMode <= 5; ++saveMode) {
        cRGBABlock saved(w, h);
        ApplyAlphaSaveMode(image.Pixels(), saved.Pixels(), w * h, saveMode);
        std::vector<cStraight> written;
        for (int32_t i = 0; i < w * h; ++i) {
            const cRGBAPixel p = saved.Pixels()[i];
            written.push_back(cStraight{p.r, p.g, p.b, p.a});
        }
        ASSERT_EQ(SavePng32(PathOf(path), &saved, 6), 1);
        for (int32_t loadMode = 0; loadMode <= 4; ++loadMode) {
            cRGBABlock loaded(w, h);
            ASSERT_EQ(LoadPng(PathOf(path), &loaded, loadMode), 1);
            ExpectPixels(loaded, Expected(written, loadMode),
                         "save mode " + std::to_string(saveMode) + ", load mode " + std::to_string(loadMode));
        }
    }
    // Unpremultiplied on the way out and premultiplied on the way in: the image comes back within rounding.
    cRGBABlock straight(w, h);
    ApplyAlphaSaveMode(image.Pixels(), straight.Pixels(), w * h, 2);
    ASSERT_EQ(SavePng32(PathOf(path), &straight, 9), 1);
    cRGBABlock back(w, h);
    ASSERT_EQ(LoadPng(PathOf(path), &back, 2), 1);
    for (int32_t i = 0; i < w * h; ++i) {
        const cRGBAPixel a = image.Pixels()[i], b = back.Pixels()[i];
        EXPECT_EQ(a.a, b.a);
        EXPECT_NEAR(a.r, b.r, 1);
        EXPECT_NEAR(a.g, b.g, 1);
        EXPECT_NEAR(a.b, b.b, 1);
    }

    // RGB files are opaque; palette files carry every entry's alpha.
    ASSERT_EQ(SavePng24(PathOf(path), &image, 1), 1);
    int32_t bits = 0;
    EXPECT_EQ(IsPngFile(PathOf(path), nullptr, nullptr, &bits), 1);
    EXPECT_EQ(bits, 24);
    cRGBABlock rgb(w, h);
    ASSERT_EQ(LoadPng(PathOf(path), &rgb, 2), 1);
    EXPECT_EQ(rgb.At(2, 1), (cRGBAPixel{image.At(2, 1).b, image.At(2, 1).g, image.At(2, 1).r, 255}));

    std::vector<cRGBAPixel> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = cRGBAPixel{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), uint8_t(i ^ 0x55)};
    std::vector<uint8_t> indices(size_t(w * h));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 37);
    ASSERT_EQ(SavePngIndexed(PathOf(path), indices.data(), w, h, palette.data(), 256, 6), 1);
    EXPECT_EQ(IsPngFile(PathOf(path), nullptr, nullptr, &bits), 1);
    EXPECT_EQ(bits, 8);
    cRGBABlock indexed(w, h);
    ASSERT_EQ(LoadPng(PathOf(path), &indexed, 3), 1);
    for (int32_t i = 0; i < w * h; ++i) {
        const cRGBAPixel entry = palette[indices[size_t(i)]];
        EXPECT_EQ(indexed.Pixels()[i], (cRGBAPixel{entry.b, entry.g, entry.r, 255}));
    }
    // A palette of 256 colours writes 256 PLTE entries and 256 tRNS values.
    const tBytes file = ReadBytes(path);
    const std::string text(file.begin(), file.end());
    const size_t plte = text.find("PLTE"), trns = text.find("tRNS");
    ASSERT_NE(plte, std::string::npos);
    ASSERT_NE(trns, std::string::npos);
    auto length = [&](size_t at) {
        return uint32_t(file[at - 4]) << 24 | uint32_t(file[at - 3]) << 16 | uint32_t(file[at - 2]) << 8 | file[at - 1];
    };
    EXPECT_EQ(length(plte), 768u);
    EXPECT_EQ(length(trns), 256u);
}

// Pictures larger than the reader's buffer, of several layouts, sizes and row filters (each filter alone, and
// libpng's choice), with the plain and the vector kernels, read into an image of their size or larger (decoded whole or
// row by row as libpng gives the rows, each converted as it comes) and into a smaller one (read whole, the part that
// fits converted), with noise in every sample and a text chunk of three buffers' size before the image data or after
// it: every load mode gives the straight pixels converted by the mode.
TEST_F(PngFileTest, LargePicturesLoadAsTheirConvertedPixels) {
    struct cCase {
        const char* name;
        int32_t width, height;
        int colourType;
        bool interlaced;
        int filters;
        bool textAfterData;
    };
    const cCase cases[] = {{"rgba", 300, 217, PNG_COLOR_TYPE_RGB_ALPHA, false, 0, false},
                           {"rgb", 181, 333, PNG_COLOR_TYPE_RGB, false, 0, false},
                           {"rgba, text after the data", 300, 217, PNG_COLOR_TYPE_RGB_ALPHA, false, 0, true},
                           {"rgba none", 129, 130, PNG_COLOR_TYPE_RGB_ALPHA, false, PNG_FILTER_NONE, false},
                           {"rgba sub", 129, 130, PNG_COLOR_TYPE_RGB_ALPHA, false, PNG_FILTER_SUB, false},
                           {"rgba up", 129, 130, PNG_COLOR_TYPE_RGB_ALPHA, false, PNG_FILTER_UP, false},
                           {"rgba average", 129, 130, PNG_COLOR_TYPE_RGB_ALPHA, false, PNG_FILTER_AVG, false},
                           {"rgba paeth", 129, 130, PNG_COLOR_TYPE_RGB_ALPHA, false, PNG_FILTER_PAETH, false},
                           {"rgb average", 131, 130, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_AVG, false},
                           {"rgb paeth", 131, 130, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_PAETH, false},
                           {"grey and alpha", 257, 129, PNG_COLOR_TYPE_GRAY_ALPHA, false, 0, false},
                           {"rgba interlaced", 211, 97, PNG_COLOR_TYPE_RGB_ALPHA, true, 0, false},
                           {"one row", 4099, 1, PNG_COLOR_TYPE_RGB_ALPHA, false, 0, true}};
    uint32_t state = 5u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return uint8_t(state >> 24);
    };
    const bool vectorBefore = nOS::UseSSE();
    for (const cCase& c : cases) {
        cTestPng png = Layout(c.width, c.height, c.colourType, 8);
        png.interlaced = c.interlaced;
        png.filters = c.filters;
        std::vector<cStraight> pixels;
        for (int32_t i = 0; i < c.width * c.height; ++i) {
            // Squares of noise beside squares of gradients; every eighth pixel transparent, every eighth opaque.
            const int32_t x = i % c.width, y = i / c.width;
            const uint8_t a = i % 8 == 0 ? 0 : i % 8 == 1 ? 255 : next();
            cStraight p{next(), next(), next(), a};
            if ((x / 16 + y / 16) % 2 == 0)
                p = cStraight{uint8_t(x * 3 + y), uint8_t(y * 2 - x), uint8_t(x ^ y), uint8_t(a | 0x80)};
            if (c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                p.g = p.b = p.r;
            if (c.colourType == PNG_COLOR_TYPE_RGB_ALPHA)
                png.samples.insert(png.samples.end(), {p.r, p.g, p.b, p.a});
            else if (c.colourType == PNG_COLOR_TYPE_RGB)
                png.samples.insert(png.samples.end(), {p.r, p.g, p.b});
            else
                png.samples.insert(png.samples.end(), {p.r, p.a});
            pixels.push_back(c.colourType == PNG_COLOR_TYPE_RGB ? cStraight{p.r, p.g, p.b, 255} : p);
        }
        const std::string path = Path("large.png");
        ASSERT_TRUE(WriteTestPng(path, png)) << c.name;
        // A 200000-byte tEXt chunk after the header (at byte 33) or before IEND (the last 12 bytes).
        tBytes file = ReadBytes(path);
        tBytes text = {0, 3, 0x0D, 0x40, 't', 'E', 'X', 't', 'k', 0};
        text.resize(8 + 200000, 'x');
        const uLong crc = crc32(crc32(0, nullptr, 0), text.data() + 4, uInt(text.size() - 4));
        for (int i = 0; i < 4; ++i)
            text.push_back(uint8_t(crc >> (24 - 8 * i)));
        file.insert(c.textAfterData ? file.end() - 12 : file.begin() + 33, text.begin(), text.end());
        WriteBytes(path, file);
        // Plain and vector kernels; the load modes.
        for (int32_t run = 0; run < 10; ++run) {
            const int32_t mode = run % 5;
            nOS::SetUseSSE(run >= 5);
            const std::string what =
                std::string(c.name) + " mode " + std::to_string(mode) + (run >= 5 ? " vector" : " plain");
            cRGBABlock image(c.width, c.height);
            ASSERT_EQ(LoadPng(PathOf(path), &image, mode), 1) << what;
            const std::vector<cRGBAPixel> expected = Expected(pixels, mode);
            ExpectPixels(image, expected, what);
            // The rows are inflated inside the image's own block, whose two rows after the picture stay zero.
            const cRGBAPixel* after = image.Row(c.height);
            EXPECT_TRUE(std::all_of(after, after + 2 * c.width, [](cRGBAPixel p) { return p == cRGBAPixel{}; }))
                << what << ": the rows after the picture";
            cRGBABlock larger(c.width + 3, c.height + 2);
            ASSERT_EQ(LoadPng(PathOf(path), &larger, mode), 1) << what;
            cRGBABlock part(c.width, c.height);
            for (int32_t y = 0; y < c.height; ++y)
                std::copy_n(larger.Row(y), c.width, part.Row(y));
            ExpectPixels(part, expected, what + " into a larger image");
            const int32_t columns = c.width - 3, lines = std::max(c.height - 2, 1);
            cRGBABlock smaller(columns, lines);
            ASSERT_EQ(LoadPng(PathOf(path), &smaller, mode), 1) << what;
            std::vector<cRGBAPixel> expectedPart;
            for (int32_t y = 0; y < lines; ++y)
                expectedPart.insert(expectedPart.end(), expected.begin() + y * c.width,
                                    expected.begin() + y * c.width + columns);
            ExpectPixels(smaller, expectedPart, what + " into a smaller image");
        }
    }
    nOS::SetUseSSE(vectorBefore);
    EXPECT_TRUE(cPngWarnings::Messages().empty());
}

// The bytes of our files are libpng's for the same rows, settings and chunks (sBIT of eight bits, its shift
// transform, blue-green-red order, the filler byte of RGB files dropped), for RGBA and RGB files of several sizes
// and levels.
TEST_F(PngFileTest, SavedBytesAreLibpngsForTheSameRows) {
    struct cCase {
        int32_t width, height, level;
        bool alpha;
    };
    const cCase cases[] = {
        {1, 1, 6, true}, {37, 23, 6, true}, {300, 41, 1, true}, {64, 64, 9, false}, {513, 7, 6, false}};
    uint32_t state = 11u;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " level " << c.level << " alpha " << c.alpha);
        cRGBABlock image(c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                state = state * 1664525u + 1013904223u;
                image.At(x, y) = cRGBAPixel{uint8_t(x + y), uint8_t(state >> 24), uint8_t(x * 7), uint8_t(state >> 9)};
            }
        const std::string ours = Path("ours.png"), reference = Path("reference.png");
        ASSERT_EQ((c.alpha ? SavePng32 : SavePng24)(PathOf(ours), &image, c.level), 1);
        FILE* file = std::fopen(reference.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        bool written = false;
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, png_uint_32(c.width), png_uint_32(c.height), 8,
                         c.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_compression_level(png, c.level);
            png_color_8 significant{8, 8, 8, 8, 8};
            png_set_sBIT(png, info, &significant);
            png_write_info(png, info);
            png_set_shift(png, &significant);
            png_set_bgr(png);
            if (!c.alpha)
                png_set_filler(png, 0, PNG_FILLER_AFTER);
            for (int32_t y = 0; y < c.height; ++y) {
                png_bytep row = reinterpret_cast<png_bytep>(image.Row(y));
                png_write_rows(png, &row, 1);
            }
            png_write_end(png, nullptr);
            written = true;
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        ASSERT_TRUE(written);
        EXPECT_EQ(ReadBytes(ours), ReadBytes(reference));
    }
}

// The loader keeps to the smaller of the picture and the image: the rest of the image stays as it was.
TEST_F(PngFileTest, PictureAndImageOfDifferentSizes) {
    cRGBABlock picture(4, 4);
    for (int32_t i = 0; i < 16; ++i)
        picture.Pixels()[i] = cRGBAPixel{uint8_t(i), uint8_t(i), uint8_t(i), 255};
    const std::string path = Path("small.png");
    ASSERT_EQ(SavePng32(PathOf(path), &picture, 6), 1);
    const cRGBAPixel mark{9, 8, 7, 200};
    cRGBABlock larger(6, 5);
    larger.FillRect(0, 0, 6, 5, &mark);
    ASSERT_EQ(LoadPng(PathOf(path), &larger, 2), 1);
    EXPECT_EQ(larger.At(3, 3), (cRGBAPixel{15, 15, 15, 255}));
    EXPECT_EQ(larger.At(4, 0), mark);
    EXPECT_EQ(larger.At(0, 4), mark);
    cRGBABlock smaller(2, 3);
    ASSERT_EQ(LoadPng(PathOf(path), &smaller, 2), 1);
    EXPECT_EQ(smaller.At(1, 2), (cRGBAPixel{9, 9, 9, 255}));
}

// Damaged files: refused with a "PNG ERROR" warning that names the file and gives the reason; files that are no PNG
// at all are refused without a word.
TEST_F(PngFileTest, DamagedFilesAreRefusedWithAReason) {
    cRGBABlock picture(64, 64);
    for (int32_t i = 0; i < 64 * 64; ++i)
        picture.Pixels()[i] = cRGBAPixel{uint8_t(i * 13), uint8_t(i * 7), uint8_t(i), 255};
    const std::string good = Path("good.png");
    ASSERT_EQ(SavePng32(PathOf(good), &picture, 0), 1);
    const tBytes bytes = ReadBytes(good);
    const std::string text(bytes.begin(), bytes.end());
    const size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);

    auto crcFixed = [](tBytes file, size_t typeAt, size_t length) {
        const uLong crc = crc32(crc32(0, nullptr, 0), file.data() + typeAt, uInt(length + 4));
        for (int i = 0; i < 4; ++i)
            file[typeAt + 4 + length + i] = uint8_t(crc >> (24 - 8 * i));
        return file;
    };
    // IHDR sits at byte 12; width at 16, height at 20.
    auto withSize = [&](uint32_t width, uint32_t height) {
        tBytes file = bytes;
        for (int i = 0; i < 4; ++i) {
            file[16 + i] = uint8_t(width >> (24 - 8 * i));
            file[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        return crcFixed(file, 12, 13);
    };
    tBytes badCrc = bytes;
    badCrc[idat + 200] ^= 0x40; // a pixel byte of the stored (level 0) data
    tBytes truncated(bytes.begin(), bytes.begin() + long(idat + 40));
    tBytes noEnd(bytes.begin(), bytes.end() - 12);

    struct {
        const char* name;
        tBytes file;
        const char* reason; // a part of libpng's message
    } const cases[] = {
        {"truncated", truncated, "Read Error"},
        {"bad crc", badCrc, "CRC"},
        {"huge declared size", withSize(30000, 30000), "larger than the file"},
        {"beyond the side limit", withSize(40000, 2), "exceeds user limit"},
        {"zero width", withSize(0, 2), "width"},
        {"no IEND", noEnd, "Read Error"},
    };
    for (const auto& c : cases) {
        const std::string path = Path(std::string(c.name) + ".png");
        WriteBytes(path, c.file);
        cPngWarnings::Messages().clear();
        cRGBABlock image(64, 64);
        EXPECT_EQ(LoadPng(PathOf(path), &image, 2), 0) << c.name;
        // libpng may warn about the detail before the error that stops it.
        ASSERT_FALSE(cPngWarnings::Messages().empty()) << c.name;
        const std::string& message = cPngWarnings::Messages().back();
        EXPECT_EQ(message.rfind("PNG ERROR :\n", 0), 0u) << message;
        EXPECT_NE(message.find("\nFile : " + path), std::string::npos) << message;
        std::string all;
        for (const std::string& shown : cPngWarnings::Messages())
            all += shown + "\n";
        EXPECT_NE(all.find(c.reason), std::string::npos) << c.name << ": " << all;
        // The detector's probe refuses the same headers quietly.
        cPngWarnings::Messages().clear();
        cImageFileInfo info;
        const bool headerBroken =
            std::string(c.name) != "truncated" && std::string(c.name) != "bad crc" && std::string(c.name) != "no IEND";
        if (headerBroken) {
            EXPECT_LT(DetectImageFileFormat(PathOf(path), &info, true), 0) << c.name;
            EXPECT_TRUE(cPngWarnings::Messages().empty()) << c.name;
        }
    }

    // A damaged ancillary chunk is only warned about: the picture loads.
    tBytes warned(bytes.begin(), bytes.begin() + 33);
    const tBytes textChunk = {0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 1, 2, 3, 4};
    warned.insert(warned.end(), textChunk.begin(), textChunk.end());
    warned.insert(warned.end(), bytes.begin() + 33, bytes.end());
    WriteBytes(Path("warned.png"), warned);
    cPngWarnings::Messages().clear();
    cRGBABlock loaded(64, 64);
    EXPECT_EQ(LoadPng(PathOf(Path("warned.png")), &loaded, 2), 1);
    ASSERT_EQ(cPngWarnings::Messages().size(), 1u);
    EXPECT_EQ(cPngWarnings::Messages()[0].rfind("PNG WARNING :\ntEXt: CRC error\nFile : ", 0), 0u)
        << cPngWarnings::Messages()[0];
    EXPECT_EQ(loaded.At(5, 7), picture.At(5, 7));

    // Not a PNG, or shorter than a signature: 0 and no message; with null out-parameters only the signature counts.
    cPngWarnings::Messages().clear();
    WriteBytes(Path("short.png"), tBytes(bytes.begin(), bytes.begin() + 7));
    WriteBytes(Path("signature.png"), tBytes(bytes.begin(), bytes.begin() + 8));
    WriteBytes(Path("other.png"), tBytes(100, 'x'));
    cRGBABlock image(4, 4);
    EXPECT_EQ(IsPngFile(PathOf(Path("short.png")), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(IsPngFile(PathOf(Path("signature.png")), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(LoadPng(PathOf(Path("other.png")), &image, 2), 0);
    EXPECT_EQ(LoadPng(PathOf(Path("missing.png")), &image, 2), 0);
    EXPECT_TRUE(cPngWarnings::Messages().empty());
}

// A save that fails leaves the old file as it was and no temporary file beside it.
TEST_F(PngFileTest, FailedSaveKeepsTheOldFile) {
    const std::string path = Path("kept.png");
    WriteTestFile(path, "old content");
    cRGBABlock image(8, 8);
    // zlib refuses a compression level of 42 when the first rows are compressed.
    EXPECT_EQ(SavePng32(PathOf(path), &image, 42), 0);
    EXPECT_EQ(ReadTestFile(path), "old content");
    ASSERT_FALSE(cPngWarnings::Messages().empty());
    EXPECT_EQ(cPngWarnings::Messages().back().rfind("PNG ERROR :\n", 0), 0u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mFolder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
    // A folder that cannot take a file: the file-cannot-be-created warning.
    cPngWarnings::Messages().clear();
    EXPECT_EQ(SavePng24(PathOf(Path("no/such/folder/x.png")), &image, 6), 0);
    EXPECT_EQ(cPngWarnings::Messages().size(), 1u);
    // A successful save replaces the file and keeps its permissions.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(SavePng32(PathOf(path), &image, 6), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(IsPngFile(PathOf(path), nullptr, nullptr, nullptr), 1);
}

// ImageMagick reads what we write with the same pixels, and what it writes (in the layouts it picks, and 16 bits)
// we read with the same pixels.
TEST_F(PngFileTest, ImageMagickAgreesOnThePixels) {
    const int32_t w = 9, h = 7;
    cRGBABlock image(w, h);
    std::string raw;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel p{uint8_t(x * 28), uint8_t(y * 40), uint8_t(255 - x * y),
                               uint8_t(x == 0 ? 0 : 30 * x + y)};
            image.At(x, y) = p;
            raw += std::string{char(p.r), char(p.g), char(p.b), char(p.a)};
        }
    const std::string ours = Path("ours.png");
    ASSERT_EQ(SavePng32(PathOf(ours), &image, 6), 1);
    std::string output;
    ASSERT_EQ(RunProgram({"convert", ours, "-depth", "8", "rgba:-"}, &output), 0) << "ImageMagick's convert is needed";
    EXPECT_EQ(output, raw);
    ASSERT_EQ(SavePng24(PathOf(ours), &image, 6), 1);
    ASSERT_EQ(RunProgram({"convert", ours, "-depth", "8", "rgb:-"}, &output), 0);
    std::string rgb;
    for (size_t i = 0; i < raw.size(); i += 4)
        rgb += raw.substr(i, 3);
    EXPECT_EQ(output, rgb);

    // Straight colours in, premultiplied by load mode 2 on our side.
    std::vector<cStraight> straight;
    for (size_t i = 0; i < raw.size(); i += 4)
        straight.push_back(cStraight{uint8_t(raw[i]), uint8_t(raw[i + 1]), uint8_t(raw[i + 2]), uint8_t(raw[i + 3])});
    WriteTestFile(Path("in.rgba"), raw);
    struct {
        const char* name;
        std::vector<std::string> options;
    } const writes[] = {
        {"rgba 8", {"-depth", "8"}},
        {"rgba 16", {"-depth", "16"}},
        {"interlaced", {"-depth", "8", "-interlace", "PNG"}},
        {"palette", {"-depth", "8", "PNG8:"}},
    };
    for (const auto& write : writes) {
        const std::string theirs = Path(std::string(write.name) + ".png");
        std::vector<std::string> arguments = {"convert", "-size", std::to_string(w) + "x" + std::to_string(h),
                                              "-depth",  "8",     "rgba:" + Path("in.rgba")};
        std::string target = theirs;
        for (const std::string& option : write.options)
            if (option == "PNG8:")
                target = "PNG8:" + theirs;
            else
                arguments.push_back(option);
        arguments.push_back(target);
        ASSERT_EQ(RunProgram(arguments), 0) << write.name;
        cRGBABlock loaded(w, h);
        ASSERT_EQ(LoadPng(PathOf(theirs), &loaded, 2), 1) << write.name;
        if (std::string(write.name) == "palette") {
            // ImageMagick may reduce colours for PNG8: compare against its own reading of its file.
            ASSERT_EQ(RunProgram({"convert", theirs, "-depth", "8", "rgba:-"}, &output), 0);
            std::vector<cStraight> reduced;
            for (size_t i = 0; i + 3 < output.size(); i += 4)
                reduced.push_back(cStraight{uint8_t(output[i]), uint8_t(output[i + 1]), uint8_t(output[i + 2]),
                                            uint8_t(output[i + 3])});
            ExpectPixels(loaded, Expected(reduced, 2), write.name);
        } else {
            ExpectPixels(loaded, Expected(straight, 2), write.name);
        }
    }
    // ImageMagick's grey files: one channel spread to three, opaque.
    const std::string grey = Path("grey.png");
    ASSERT_EQ(RunProgram({"convert", "-size", "16x2", "gradient:black-white", "-colorspace", "Gray", "-depth", "8",
                          "PNG8:" + grey}),
              0);
    ASSERT_EQ(RunProgram({"convert", grey, "-depth", "8", "rgba:-"}, &output), 0);
    ASSERT_EQ(output.size(), 16u * 2 * 4);
    std::vector<cStraight> greys;
    for (size_t i = 0; i < output.size(); i += 4)
        greys.push_back(
            cStraight{uint8_t(output[i]), uint8_t(output[i + 1]), uint8_t(output[i + 2]), uint8_t(output[i + 3])});
    cRGBABlock loaded(16, 2);
    ASSERT_EQ(LoadPng(PathOf(grey), &loaded, 3), 1);
    ExpectPixels(loaded, Expected(greys, 3), "grey");
}

// What libpng used alone makes of a PNG file, with the transforms and limits of the loader: whether it reads, its
// pixels (blue, green, red, alpha, straight) and how many warnings it gives.
struct cLibpngReading {
    bool read = false;
    std::vector<cRGBAPixel> pixels;
    int32_t warnings = 0;
};

[[noreturn]] void ReferenceError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ReferenceWarning(png_structp png, png_const_charp) {
    ++static_cast<cLibpngReading*>(png_get_error_ptr(png))->warnings;
}

cLibpngReading ReadWithLibpng(const std::string& path) {
    cLibpngReading reading;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return reading;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, &ReferenceError, &ReferenceWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
        png_set_chunk_malloc_max(png, png_alloc_size_t(8) << 20);
        png_set_chunk_cache_max(png, 128);
        png_read_info(png, info);
        const int colourType = png_get_color_type(png, info), bitDepth = png_get_bit_depth(png, info);
        if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
            png_get_valid(png, info, PNG_INFO_tRNS) != 0)
            png_set_expand(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        reading.pixels.resize(size_t(width) * height);
        rows.reserve(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows.push_back(reinterpret_cast<png_bytep>(reading.pixels.data() + size_t(y) * width));
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        reading.read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return reading;
}

// A chunk of the type and data with its length and CRC, to put into a file.
tBytes MakeChunk(const char* type, const std::string& data) {
    tBytes chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                    uint8_t(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    for (int i = 0; i < 4; ++i)
        chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    return chunk;
}

// Files written by ImageMagick, with the chunks it writes (gAMA, cHRM, bKGD, tIME, its own caNv, pHYs before the
// data, texts after them), in every layout it picks (8 and 16 bits, grey, palettes, interlaced), and the same files
// with chunks put after the data (a time, a chunk libpng skips, a compressed text, a chunk that belongs before the
// data), a damaged CRC of a chunk after the data, and cut short: each loads exactly as libpng alone reads it, the
// same pixels, the same warnings, and the same refusals.
TEST_F(PngFileTest, ImageMagickFilesLoadAsLibpngReadsThem) {
    const int32_t w = 67, h = 45;
    std::string raw;
    uint32_t state = 17u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint8_t noise = uint8_t(state >> 24);
            // 16 bits a sample, the low byte apart from the high one.
            raw += std::string{char(x * 3 + (noise & 7)), char(noise), char(y * 5), char(x),
                               char(noise),           char(y),     char(x < 5 ? 0 : 128 + y), char(noise >> 1)};
        }
    WriteTestFile(Path("in.rgba"), raw);
    const std::vector<std::string> source = {"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "16",
                                             "rgba:" + Path("in.rgba")};
    // Every other file has a tIME chunk before the data.
    auto chunks = [](bool time) {
        return std::vector<std::string>{"-define", time ? "png:include-chunk=tIME,pHYs" : "png:include-chunk=pHYs",
                                        "-density", "72", "-units", "PixelsPerInch", "-page", "+3+4", "-set",
                                        "comment", "a comment"};
    };
    struct cWrite {
        const char* name;
        std::vector<std::string> options;
        const char* prefix;
    };
    const cWrite writes[] = {
        {"rgb 8", {"-alpha", "off", "-depth", "8"}, ""},
        {"rgba 8", {"-depth", "8"}, ""},
        {"rgb 16", {"-alpha", "off", "-depth", "16"}, ""},
        {"rgba 16", {"-depth", "16"}, ""},
        {"grey 8", {"-alpha", "off", "-colorspace", "Gray", "-depth", "8"}, ""},
        {"grey 16", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}, ""},
        {"grey and alpha", {"-colorspace", "Gray", "-depth", "8"}, ""},
        {"grey 2 bits", {"-alpha", "off", "-colorspace", "Gray", "-depth", "2"}, ""},
        {"interlaced", {"-depth", "8", "-interlace", "PNG"}, ""},
        {"palette", {"-depth", "8"}, "PNG8:"},
        {"palette, opaque", {"-alpha", "off", "-colors", "200", "-depth", "8"}, "PNG8:"},
    };
    int32_t checked = 0;
    auto check = [&](const std::string& path, const std::string& what) {
        mWarnings.Messages().clear();
        const cLibpngReading reference = ReadWithLibpng(path);
        cRGBABlock image(w, h);
        EXPECT_EQ(LoadPng(PathOf(path), &image, 2), reference.read ? 1 : 0) << what;
        EXPECT_EQ(int32_t(mWarnings.Messages().size()), reference.warnings + (reference.read ? 0 : 1)) << what;
        std::vector<cRGBAPixel> expected = reference.pixels;
        ApplyAlphaLoadMode(expected.data(), expected.data(), int32_t(expected.size()), 2);
        if (reference.read)
            ExpectPixels(image, expected, what);
        ++checked;
    };
    for (const cWrite& write : writes) {
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        arguments.insert(arguments.end(), write.options.begin(), write.options.end());
        const std::vector<std::string> chunkOptions = chunks((&write - writes) % 2 == 0);
        arguments.insert(arguments.end(), chunkOptions.begin(), chunkOptions.end());
        const std::string path = Path("im.png");
        arguments.push_back(write.prefix + path);
        ASSERT_EQ(RunProgram(arguments), 0) << "ImageMagick's convert is needed: " << write.name;
        check(path, write.name);
        const tBytes file = ReadBytes(path);
        ASSERT_GT(file.size(), 12u);
        // Chunks put before IEND (the last 12 bytes).
        const struct {
            const char* name;
            tBytes chunk;
        } afterData[] = {
            {"a time after the data", MakeChunk("tIME", std::string("\x07\xEA\x0C\x1D\x15\x30\x05", 7))},
            {"a time out of range after the data", MakeChunk("tIME", std::string("\x07\xEA\x0D\x1D\x15\x30\x05", 7))},
            {"a time of six bytes after the data", MakeChunk("tIME", std::string("\x07\xEA\x0C\x1D\x15\x30", 6))},
            {"a skipped chunk after the data", MakeChunk("prVt", "private")},
            {"an empty keyword after the data", MakeChunk("tEXt", std::string("\0text", 5))},
            {"a compressed text after the data", MakeChunk("zTXt", std::string("k\0\0\x78\x9c\x03\0\0\0\0\x01", 12))},
            {"a gamma after the data", MakeChunk("gAMA", std::string("\0\0\xB1\x8F", 4))},
            {"a critical chunk after the data", MakeChunk("CRIT", "x")},
        };
        for (const auto& added : afterData) {
            tBytes changed = file;
            changed.insert(changed.end() - 12, added.chunk.begin(), added.chunk.end());
            WriteBytes(Path("changed.png"), changed);
            check(Path("changed.png"), std::string(write.name) + ", " + added.name);
        }
        // The last text chunk's CRC (just before IEND) damaged; the file cut inside the data and before IEND.
        tBytes damaged = file;
        damaged[damaged.size() - 13] ^= 0x01;
        WriteBytes(Path("damaged.png"), damaged);
        check(Path("damaged.png"), std::string(write.name) + ", a text's CRC damaged");
        for (const size_t cut : {file.size() / 2, file.size() - 12, file.size() - 20}) {
            WriteBytes(Path("cut.png"), tBytes(file.begin(), file.begin() + std::ptrdiff_t(cut)));
            check(Path("cut.png"), std::string(write.name) + ", cut at " + std::to_string(cut));
        }
    }
    EXPECT_EQ(checked, 11 * 13);
}

// The detector knows PNG files by extension and content as format 11, and loads them with the current load mode.
TEST_F(PngFileTest, RegisteredWithTheDetector) {
    RegisterImageFormats();
    cRGBABlock image(3, 2);
    image.At(1, 1) = cRGBAPixel{10, 20, 30, 40};
    ASSERT_EQ(SavePng32(PathOf(Path("d.png")), &image, 6), 1);
    ASSERT_EQ(SavePng32(PathOf(Path("d.dat")), &image, 6), 1);
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("d.png")), &info, true), kImageFormatPng);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("d.dat")), &info, true), -1);
    const int32_t old = SetAlphaLoadMode(3);
    std::unique_ptr<cRGBABlock> preview(LoadPreviewImage(PathOf(Path("d.png"))));
    SetAlphaLoadMode(old);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->At(1, 1), (cRGBAPixel{10, 20, 30, 255}));
}

} // namespace
