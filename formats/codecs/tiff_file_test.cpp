/*
 * Checks the module's saved files with libtiff, tiffinfo and ImageMagick as well as with its own
 * reader, so that a mistake shared by writer and reader still shows. For layouts the writer does
 * not make, WriteTiffTestFile turns a list of cTiffTestDirectory into a file, one directory per
 * entry. Pixels are compared as cRGBAPixel values in the order blue, green, red, alpha, with
 * colour multiplied by alpha, whereas the files hold red first. The alpha save mode and the
 * instance's compression have to be set before a save, and the warning list has to be emptied
 * before a load whose messages are compared.
 */
#include "formats/codecs/tiff_file.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/modules/internal/image_lib_module_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

// One directory of a file made with libtiff for the reader's tests.
struct cTiffTestDirectory {
    // The defaults make a 4 x 3 RGB image of 8-bit samples, so a test sets just the fields it is
    // about.
    uint32_t width = 4;
    uint32_t height = 3;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t orientation = 1;
    uint32_t subfile = 0;
    // Needs bits = 32 with it, since the writer below then copies four bytes for each sample.
    bool floats = false;
    // The sample of (x, y, s), stored as the bits say (a float for 32-bit float samples).
    std::function<double(uint32_t, uint32_t, uint16_t)> sample = [](uint32_t x, uint32_t y, uint16_t s) {
        // At (3, 2) the blue sample is 120 + 140 + 40 = 300, which wraps to 44 and so fits 8 bits.
        return double((x * 40 + y * 70 + s * 20) % 256);
    };
    std::vector<uint16_t> colourMap; // 3 x 2^bits entries for palette files
};

// Returns false when the file cannot be opened or a write fails. After a failure the flag stays
// false and the later strip and directory writes are skipped, but the loop still runs on to the
// one TIFFClose that frees the handle.
bool WriteTiffTestFile(const std::string& path, const std::vector<cTiffTestDirectory>& directories) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    bool written = true;
    for (const cTiffTestDirectory& d : directories) {
        // libtiff needs the sizes and the layout before it takes strip data, so the tags come
        // first.
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, d.subfile);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, d.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, d.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, d.samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, d.bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, d.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, d.orientation);
        // One strip holds the whole image, so the single write to strip 0 below completes it.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, d.height);
        if (d.floats)
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        if (!d.colourMap.empty()) {
            // The map is three tables end to end: red, then green, then blue. For 8-bit samples
            // that is 768 entries and n = 256.
            const size_t n = d.colourMap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, d.colourMap.data(), d.colourMap.data() + n, d.colourMap.data() + 2 * n);
        }
        const size_t bytes = d.bits / 8u;
        // The default directory takes 4 * 3 * 3 * 1 = 36 bytes. The buffer starts zeroed, which
        // matters for 24-bit samples: they take the last branch below, which sets one byte of the
        // three.
        std::vector<uint8_t> strip(size_t(d.width) * d.height * d.samples * bytes);
        uint8_t* out = strip.data();
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x)
                for (uint16_t s = 0; s < d.samples; ++s, out += bytes) {
                    const double v = d.sample(x, y, s);
                    if (d.floats) {
                        const float f = float(v);
                        // Copied as bytes because the buffer position need not be aligned for a
                        // float. The host's byte order is right, since libtiff's mode "w" creates
                        // files in that order.
                        std::memcpy(out, &f, 4);
                    } else if (bytes == 2) {
                        const uint16_t w = uint16_t(v);
                        std::memcpy(out, &w, 2);
                    } else if (bytes == 4) {
                        const uint32_t w = uint32_t(v);
                        std::memcpy(out, &w, 4);
                    } else {
                        *out = uint8_t(v);
                    }
                }
        // TIFFWriteDirectory finishes the current directory and starts an empty one, so the strip
        // has to go first and the next round sets its tags anew.
        written = written && TIFFWriteEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())) >= 0 &&
                  TIFFWriteDirectory(tif) == 1;
    }
    TIFFClose(tif);
    return written;
}

// The module driven as the host drives it.
using TiffFileTest = cImageLibModuleTest<cTiffSettings, &GetTiffImageLibModule>;

// TIFFGetField returns values through untyped variable arguments, so T must be exactly the type
// libtiff uses for the tag, such as uint16_t for Compression and uint32_t for ImageWidth; a wrong
// one corrupts memory or yields part of a value. An absent tag leaves the fallback. A returned
// string belongs to the handle and is gone after TIFFClose.
template <typename T> T TiffTag(TIFF* tif, uint32_t tag, T fallback) {
    T value = fallback;
    TIFFGetField(tif, tag, &value);
    return value;
}

// Compression x alpha: what we write reads back through our reader, tiffinfo and ImageMagick with the same
// pixels (JPEG within its loss), with the tags the writer sets.
TEST_F(TiffFileTest, RoundTripsThroughOurReaderTiffinfoAndImageMagick) {
    // Each colour is 0 or equal to its alpha, so the straight value in the file is exactly 0 or
    // 255 (102 * 255 / 102) and multiplying by alpha again loses nothing. That is what lets the
    // lossless cases ask for a difference of 0.
    const std::vector<cRGBAPixel> translucent = {
        {0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}, {7, 7, 0, 7}};
    struct cCase {
        int32_t compression;
        int32_t saveMode;
        uint16_t tag;
        int32_t tolerance;
    };
    std::vector<cCase> cases;
    // Four compressions by two alpha modes give eight cases; mode 2 stores four samples and mode 3
    // three.
    for (const auto& [compression, tag, tolerance] :
         {std::tuple{0, COMPRESSION_NONE, 0}, std::tuple{1, COMPRESSION_LZW, 0},
          std::tuple{2, COMPRESSION_PACKBITS, 0}, std::tuple{3, COMPRESSION_JPEG, 12}})
        for (const int32_t mode : {2, 3})
            cases.push_back({compression, mode, uint16_t(tag), tolerance});
    for (const cCase& c : cases) {
        const std::string name = "c" + std::to_string(c.compression) + "m" + std::to_string(c.saveMode) + ".tif";
        SCOPED_TRACE(name);
        cRGBABlock image(100, 45);
        // Mode 3 stores no alpha and JPEG loses detail, so neither can be relied on to return the
        // translucent pattern; both take the gradient instead.
        if (c.saveMode == 3 || c.compression == 3)
            FillGradient(image);
        else
            FillPattern(image, translucent);
        SetAlphaSaveMode(c.saveMode);
        Settings().compression = c.compression;
        ASSERT_EQ(TiffSave(&mInstance, Path(name).c_str(), &image, nullptr), 0);

        const std::vector<uint8_t> bytes = FileBytes(Path(name));
        ASSERT_GE(bytes.size(), 8u);
        // MM in the first two bytes marks a big-endian TIFF file.
        EXPECT_EQ(bytes[0], 'M');
        EXPECT_EQ(bytes[1], 'M');
        TIFF* tif = TIFFOpen(Path(name).c_str(), "r");
        ASSERT_NE(tif, nullptr);
        const uint16_t samples = c.saveMode == 3 ? 3 : 4;
        EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_COMPRESSION, 0), c.tag);
        EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 0), samples);
        EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 0), 8);
        EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, 0), RESUNIT_NONE);
        EXPECT_STREQ(TiffTag<const char*>(tif, TIFFTAG_SOFTWARE, ""), "CRV Studio 11");
        EXPECT_STREQ(TiffTag<const char*>(tif, TIFFTAG_ARTIST, ""), "CRV Studio 11");
        // A TIFF date has the fixed form YYYY:MM:DD HH:MM:SS, which is 19 characters without the
        // ending zero.
        EXPECT_EQ(std::strlen(TiffTag<const char*>(tif, TIFFTAG_DATETIME, "")), 19u);
        // 8192 bytes a strip: 20 rows of 100 four-sample pixels, 27 of three (JPEG: whole 8-row blocks).
        const uint32_t rows = c.compression == 3 ? (samples == 4 ? 16 : 24) : (samples == 4 ? 20 : 27);
        EXPECT_EQ(TiffTag<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, 0), rows);
        // Stays 0 when the tag is absent, so extra[0] is not touched for three-sample files. The
        // array belongs to the handle and has to be used before TIFFClose.
        uint16_t extraCount = 0;
        uint16_t* extra = nullptr;
        EXPECT_EQ(TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount == 1,
                  c.saveMode == 2);
        if (extraCount == 1) {
            EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        }
        TIFFClose(tif);

        std::unique_ptr<cRGBABlock> read = Load(Path(name));
        ASSERT_NE(read, nullptr);
        EXPECT_LE(LargestDifference(image, *read), c.tolerance);
        std::string info;
        EXPECT_EQ(RunProgram({"tiffinfo", "-D", Path(name)}, &info), 0) << info;
        EXPECT_NE(info.find("Image Width: 100 Image Length: 45"), std::string::npos) << info;
        // Both sides decode the same stored data, so the JPEG coding loss drops out and the limit
        // can be 2 instead of the 12 allowed against the source.
        EXPECT_LE(LargestDifference(*read, ReadWithImageMagick(Path(name))), c.compression == 3 ? 2 : 0);
    }
}

// Each alpha save mode: three samples for mode 3, else four; ExtraSamples says associated alpha for 1 and 4,
// unassociated for 2, and is absent otherwise. The fourth sample is the pixel as the mode converts it.
TEST_F(TiffFileTest, TheAlphaSaveModeChoosesTheSamplesAndTheirMeaning) {
    struct cCase {
        int32_t mode;
        uint16_t samples;
        int32_t extra; // -1 none
        // Mode 2 divides the alpha out: 100 * 255 / 128 = 199.2, stored as 199. Modes 0, 1, 3 and
        // 5 keep the 100.
        uint8_t red;   // of the half-covered pixel below, as stored
        // Compared for four-sample files alone; the 0 in the row of mode 3 is a filler.
        uint8_t alpha;
    } cases[] = {{0, 4, -1, 100, 128}, {1, 4, EXTRASAMPLE_ASSOCALPHA, 100, 128}, {2, 4, EXTRASAMPLE_UNASSALPHA, 199, 128},
                 {3, 3, -1, 100, 0},   {4, 4, EXTRASAMPLE_ASSOCALPHA, 128, 128}, {5, 4, -1, 100, 255}};
    cRGBABlock image(2, 1);
    // In the order blue, green, red, alpha: the red is 100, already multiplied by the alpha of
    // 128.
    image.At(0, 0) = {0, 50, 100, 128};
    // The clear pixel takes each save through alpha 0, but none of its stored bytes are compared.
    image.At(1, 0) = {0, 0, 0, 0};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode);
        SetAlphaSaveMode(c.mode);
        Settings().compression = 0;
        ASSERT_EQ(TiffSave(&mInstance, Path("mode.tif").c_str(), &image, nullptr), 0);
        TIFF* tif = TIFFOpen(Path("mode.tif").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 0), c.samples);
        uint16_t count = 0;
        uint16_t* extra = nullptr;
        const bool hasExtra = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &extra) == 1 && count == 1;
        EXPECT_EQ(hasExtra ? int32_t(extra[0]) : -1, c.extra);
        std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
        ASSERT_GE(TIFFReadEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())), 0);
        EXPECT_EQ(strip[0], c.red);
        // In a three-sample file strip[3] is the red of the second pixel, so it says nothing about
        // alpha.
        if (c.samples == 4) {
            EXPECT_EQ(strip[3], c.alpha);
        }
        TIFFClose(tif);
    }
}

// ImageMagick's TIFF files of every layout the reader takes read as ImageMagick reads them.
TEST_F(TiffFileTest, ReadsImageMagickFiles) {
    const std::vector<cRGBAPixel> translucent = TranslucentPattern();
    struct cCase {
        const char* name;
        bool alpha;
        int32_t tolerance;
        std::vector<std::string> options;
    } cases[] = {
        {"rgb.tif", false, 0, {"-alpha", "off", "-type", "TrueColor", "-compress", "None"}},
        {"rgb-lzw.tif", false, 0, {"-alpha", "off", "-type", "TrueColor", "-compress", "LZW"}},
        {"rgb-zip.tif", false, 0, {"-alpha", "off", "-type", "TrueColor", "-compress", "Zip"}},
        {"rgb-packbits.tif", false, 0, {"-alpha", "off", "-type", "TrueColor", "-compress", "RLE"}},
        {"rgb-jpeg.tif", false, 2, {"-alpha", "off", "-type", "TrueColor", "-compress", "JPEG"}},
        {"rgba.tif", true, 0, {"-type", "TrueColorAlpha", "-compress", "LZW"}},
        {"rgba-planes.tif", true, 0, {"-type", "TrueColorAlpha", "-interlace", "Plane"}},
        {"rgb-tiles.tif", false, 0, {"-alpha", "off", "-type", "TrueColor", "-define", "tiff:tile-geometry=16x16"}},
        {"rgba-plane-tiles.tif",
         true,
         0,
         {"-type", "TrueColorAlpha", "-interlace", "Plane", "-define", "tiff:tile-geometry=16x16"}},
        {"grey.tif", false, 0, {"-alpha", "off", "-colorspace", "Gray", "-depth", "8"}},
        {"grey-tiles.tif", false, 0, {"-alpha", "off", "-colorspace", "Gray", "-define", "tiff:tile-geometry=16x16"}},
        // The palette's 16-bit entries load from their high bytes, which ImageMagick rounds: at most one apart.
        {"palette.tif", false, 1, {"-alpha", "off", "-type", "Palette"}},
        // 16-bit samples load from their high bytes, which ImageMagick rounds: at most one apart.
        {"rgb16.tif", false, 1, {"-alpha", "off", "-type", "TrueColor", "-depth", "16"}},
        {"grey16.tif", false, 1, {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}},
        {"rgb-float.tif",
         false,
         1,
         {"-alpha", "off", "-type", "TrueColor", "-define", "quantum:format=floating-point", "-depth", "32", "-compress",
          "None"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither side is a multiple of 16, so the 16 x 16 tile cases need 3 x 3 tiles, of which
        // the last column holds 13 pixels of the image and the last row 5. A reader that copied
        // whole tiles would overrun the image here.
        cRGBABlock source(45, 37);
        if (c.alpha)
            FillPattern(source, translucent);
        else
            FillGradient(source);
        // ImageMagick writes floating-point files whole but fails on the predictor tag it cannot set for them.
        const bool written = WriteWithImageMagick(Straight(source), Path("source.rgba"), c.options, Path(c.name));
        ASSERT_TRUE(written || !FileBytes(Path(c.name)).empty());
        std::unique_ptr<cRGBABlock> read = Load(Path(c.name));
        ASSERT_NE(read, nullptr);
        // The reference is ImageMagick's reading of the same file, not the source, so losses and
        // colour conversions made while writing, such as those to grey or palette, do not count
        // against the reader.
        EXPECT_LE(LargestDifference(*read, ReadWithImageMagick(Path(c.name))), c.tolerance);
        if (c.alpha) {
            // The alpha cases must also return the source itself, which shows that the straight
            // samples are multiplied by alpha again without loss.
            EXPECT_EQ(LargestDifference(source, *read), 0);
        }
    }
}

// The main image, the sample sizes, the fourth sample and the orientations, in files made with libtiff.
TEST_F(TiffFileTest, ReadsTheMainImageInItsOrientation) {
    cTiffTestDirectory reduced;
    reduced.subfile = FILETYPE_REDUCEDIMAGE;
    reduced.width = 2;
    reduced.height = 2;
    // A constant 1, so a pixel taken from this directory cannot pass for the 112, 111, 110
    // expected of the main image.
    reduced.sample = [](uint32_t, uint32_t, uint16_t) { return 1.0; };
    cTiffTestDirectory main;
    // At (1, 1) the samples are 110, 111 and 112, which read back as blue 112, green 111, red 110.
    // The largest value, 232 at (3, 2), still fits 8 bits.
    main.sample = [](uint32_t x, uint32_t y, uint16_t s) { return double(10 * x + 100 * y + s); };
    {
        SCOPED_TRACE("reduced first");
        ASSERT_TRUE(WriteTiffTestFile(Path("reduced.tif"), {reduced, main}));
        cImageLibImageInfo info{};
        std::unique_ptr<cRGBABlock> read = Load(Path("reduced.tif"), &info);
        ASSERT_NE(read, nullptr);
        // Identify reports the first directory; the main image is cut to that size.
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(info.bitsPerPixel, 24);
        EXPECT_STREQ(info.formatName, "Tiff V6.0");
        EXPECT_EQ(read->At(1, 1), (cRGBAPixel{112, 111, 110, 255}));
    }
    {
        SCOPED_TRACE("16 bits, 32-bit floats, four samples without ExtraSamples");
        cTiffTestDirectory wide = main;
        wide.bits = 16;
        // At x = 3 the samples are 0x1237, 0x246B and 0x369F; their high bytes 0x12, 0x24 and 0x36
        // are the red, green and blue expected.
        wide.sample = [](uint32_t x, uint32_t, uint16_t s) { return double(0x1234 * (s + 1) + x); };
        ASSERT_TRUE(WriteTiffTestFile(Path("16.tif"), {wide}));
        std::unique_ptr<cRGBABlock> read = Load(Path("16.tif"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->At(3, 2), (cRGBAPixel{0x36, 0x24, 0x12, 255}));

        cTiffTestDirectory floats = main;
        floats.bits = 32;
        floats.floats = true;
        // 0 to 1 maps to 0 to 255 and the rest is clamped: red 0.5 gives 127.5, cut to 127, green
        // 1.5 gives 255 and blue -0.25 gives 0.
        floats.sample = [](uint32_t, uint32_t, uint16_t s) { return s == 0 ? 0.5 : s == 1 ? 1.5 : -0.25; };
        ASSERT_TRUE(WriteTiffTestFile(Path("float.tif"), {floats}));
        read = Load(Path("float.tif"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->At(0, 0), (cRGBAPixel{0, 255, 127, 255}));

        cTiffTestDirectory four = main;
        four.samples = 4;
        // With no ExtraSamples tag the fourth sample is still taken as alpha, and as one not yet
        // multiplied in: red 255 at alpha 128 reads back as 128.
        four.sample = [](uint32_t, uint32_t, uint16_t s) { return s == 3 ? 128.0 : s == 0 ? 255.0 : 0.0; };
        ASSERT_TRUE(WriteTiffTestFile(Path("four.tif"), {four}));
        read = Load(Path("four.tif"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->At(0, 0), (cRGBAPixel{0, 0, 128, 128}));
    }
    // Stored 5 x 3, (x, y) holding red x and green y: where the stored corners land, for each orientation.
    struct cOrientation {
        // The value of the Orientation tag. 5 to 8 swap the axes, so the stored 5 x 3 comes out as
        // 3 x 5.
        uint16_t tag;
        int32_t width;
        int32_t height;
        // The image pixel that shows stored (0, 0) and stored (4, 0).
        int32_t x0, y0, x4, y4;
    } orientations[] = {
        {1, 5, 3, 0, 0, 4, 0}, {2, 5, 3, 4, 0, 0, 0}, {3, 5, 3, 4, 2, 0, 2}, {4, 5, 3, 0, 2, 4, 2},
        {5, 3, 5, 0, 0, 0, 4}, {6, 3, 5, 2, 0, 2, 4}, {7, 3, 5, 2, 4, 2, 0}, {8, 3, 5, 0, 4, 0, 0},
    };
    // The two ends of the stored top row land on a different pair of pixels for each of the eight
    // values, so these two checks tell all the flips and turns apart.
    for (const cOrientation& o : orientations) {
        SCOPED_TRACE(o.tag);
        cTiffTestDirectory d;
        d.width = 5;
        d.height = 3;
        d.orientation = o.tag;
        // Stored (0, 0) has red 1 and green 1, stored (4, 0) red 41 and green 1. The added 1 keeps
        // the corner apart from a pixel whose colour was left at 0.
        d.sample = [](uint32_t x, uint32_t y, uint16_t s) { return s == 0 ? 10.0 * x + 1 : s == 1 ? 10.0 * y + 1 : 0; };
        ASSERT_TRUE(WriteTiffTestFile(Path("turned.tif"), {d}));
        std::unique_ptr<cRGBABlock> read = Load(Path("turned.tif"));
        ASSERT_NE(read, nullptr);
        // The size checks are ASSERTs because the corners looked up below could lie outside an
        // image of another size.
        ASSERT_EQ(read->Width(), o.width);
        ASSERT_EQ(read->Height(), o.height);
        EXPECT_EQ(read->At(o.x0, o.y0), (cRGBAPixel{0, 1, 1, 255}));
        EXPECT_EQ(read->At(o.x4, o.y4), (cRGBAPixel{0, 1, 41, 255}));
    }
    {
        SCOPED_TRACE("orientation 6, 100 x 50");
        cTiffTestDirectory d;
        d.width = 100;
        d.height = 50;
        d.orientation = 6;
        // Only the stored top row is red. Orientation 6 turns it into the right-hand column, x =
        // 49, and stored row 1 into x = 48.
        d.sample = [](uint32_t x, uint32_t y, uint16_t s) { return s == 0 && y == 0 ? 200.0 : 0.0; };
        ASSERT_TRUE(WriteTiffTestFile(Path("six.tif"), {d}));
        std::unique_ptr<cRGBABlock> read = Load(Path("six.tif"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Width(), 50);
        EXPECT_EQ(read->Height(), 100);
        // Stops at the first wrong row instead of reporting up to a hundred of them.
        for (int32_t y = 0; y < 100; ++y)
            ASSERT_EQ(read->At(49, y).r, 200) << y;
        EXPECT_EQ(read->At(48, 0).r, 0);
    }
}

// What Identify and Load refuse, each with its message; a declared size the file cannot hold is not identified, so
// no image of that size is made.
TEST_F(TiffFileTest, RefusesWhatItCannotReadWithItsMessage) {
    // The messages compared below are built from these texts, which the module asks for by number.
    cReaderWarnings warnings({{7520, cWString(u"No main image")},
                              {7522, cWString(u"Photometric")},
                              {7524, cWString(u"Samples")},
                              {2366, cWString(u"Unreadable")}});
    cTiffTestDirectory reduced;
    reduced.subfile = FILETYPE_REDUCEDIMAGE;
    // Otherwise a plain 8-bit grey image, so the photometric value is the one thing to refuse.
    cTiffTestDirectory white;
    white.samples = 1;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    // The photometric value is one the reader takes, so the refusal has to come from the sample
    // count.
    cTiffTestDirectory two;
    two.samples = 2;
    two.photometric = PHOTOMETRIC_MINISBLACK;
    cTiffTestDirectory separated;
    separated.samples = 4;
    separated.photometric = PHOTOMETRIC_SEPARATED;
    struct cCase {
        const char* name;
        std::vector<cTiffTestDirectory> directories;
        std::string warning;
    } cases[] = {
        {"only reduced images", {reduced, reduced}, "No main image"},
        {"min-is-white", {white}, "Tiff 6.0: Photometric"},
        {"two samples", {two}, "Tiff 6.0: Samples"},
        {"CMYK", {separated}, "Tiff 6.0: Photometric"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTiffTestFile(Path("refused.tif"), c.directories));
        // The message list is shared and grows from load to load, so it is emptied first. The
        // comparison with a one-entry list then also shows that there was exactly one warning.
        cReaderWarnings::Messages().clear();
        EXPECT_EQ(Load(Path("refused.tif")), nullptr);
        EXPECT_EQ(cReaderWarnings::Messages(), std::vector<std::string>{c.warning});
    }
    cReaderWarnings::Messages().clear();
    cRGBABlock image(4, 3);
    // Calls the operation directly instead of the fixture's Load. A file that cannot be opened
    // gives the same message as one without a main image.
    EXPECT_EQ(TiffLoad(&mInstance, Path("missing.tif").c_str(), &image), -1);
    EXPECT_EQ(cReaderWarnings::Messages(), std::vector<std::string>{"No main image"});

    // Bits per sample 24 and five samples are not identified (from a file or from memory); nor is 16000 x 16000 in a
    // small file.
    cTiffTestDirectory bits24;
    bits24.bits = 24;
    cTiffTestDirectory five;
    five.samples = 5;
    five.photometric = PHOTOMETRIC_MINISBLACK;
    // The order matters: both files are written to odd.tif, and the five-sample one must come last
    // because its bytes are read again below for the check from memory.
    for (const cTiffTestDirectory& d : {bits24, five}) {
        ASSERT_TRUE(WriteTiffTestFile(Path("odd.tif"), {d}));
        cImageLibImageInfo info{};
        EXPECT_EQ(TiffIdentify(&mInstance, Path("odd.tif").c_str(), &info), -1);
    }
    const std::vector<uint8_t> fiveSamples = FileBytes(Path("odd.tif"));
    TIFF* tif = TIFFOpen(Path("big.tif").c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // 16000 * 16000 is 256,000,000 pixels, just under kTiffMaxPixels (268,435,456), so the other
    // limit has to refuse it: 768,000,000 pixel bytes at 4096 per file byte would need a file of
    // at least 187,500 bytes.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16000u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16000u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One row of 16000 * 3 samples fills strip 0, as there is one row to a strip. The other 15,999
    // strips are declared but get no data.
    std::vector<uint8_t> row(48000, 0);
    ASSERT_GE(TIFFWriteEncodedStrip(tif, 0, row.data(), tmsize_t(row.size())), 0);
    TIFFClose(tif);
    cImageLibImageInfo info{};
    EXPECT_EQ(TiffIdentify(&mInstance, Path("big.tif").c_str(), &info), -1);
    EXPECT_EQ(IdentifyTiffBytes(fiveSamples.data(), fiveSamples.size(), &info), -1);
}

// The thumbnail the host gives is written as a second, reduced-resolution directory of three raw planes; the main
// image still reads from the first.
TEST_F(TiffFileTest, WritesTheHostsThumbnailAsAReducedImage) {
    cRGBABlock image(200, 100);
    FillGradient(image);
    std::string path = Path("thumb.png");
    // The save changes the path it is given to the module's own extension, so the steps below have
    // to use the changed path.
    ASSERT_EQ(SaveWithImageLibModule(kImageLibCodeTIFF, image, path), 0);
    EXPECT_EQ(path, Path("thumb.tif"));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 2);
    // Directories count from 0, so 1 is the second.
    ASSERT_EQ(TIFFSetDirectory(tif, 1), 1);
    EXPECT_EQ(TiffTag<uint32_t>(tif, TIFFTAG_SUBFILETYPE, 0), uint32_t(FILETYPE_REDUCEDIMAGE));
    // 200 x 100 reduced to 64 wide keeps its shape at 64 x 32.
    EXPECT_EQ(TiffTag<uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0), 64u);
    EXPECT_EQ(TiffTag<uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0), 32u);
    EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_PLANARCONFIG, 0), PLANARCONFIG_SEPARATE);
    std::vector<uint8_t> red(64 * 32);
    // With separate planes strip 0 holds red samples alone, 64 * 32 = 2048 bytes. The raw read
    // does no decoding, which works because the thumbnail is stored uncompressed.
    ASSERT_EQ(TIFFReadRawStrip(tif, 0, red.data(), tmsize_t(red.size())), tmsize_t(red.size()));
    // The last pixel of the thumbnail's top row stands for column 63 * 200 / 64 = 196.9 of the
    // image, taken as 197.
    EXPECT_EQ(red[63], image.At(197, 0).r);
    TIFFClose(tif);
    std::unique_ptr<cRGBABlock> read = Load(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LargestDifference(image, *read), 0);
    // ImageMagick reads the main image.
    EXPECT_EQ(LargestDifference(image, ReadWithImageMagick(path)), 0);
}

// The options window offers the four compressions, the current one shown; the choice is what the next save writes.
TEST_F(TiffFileTest, TheOptionsWindowChoosesTheCompression) {
    // The hook below captures nothing, so it hands over what it saw through a static.
    static std::vector<std::string> shown;
    SetImageLibOptionsWindowHook([](const cImageLibOptionsWindow& window) {
        shown.clear();
        for (int32_t i = 0; i < window.choiceCount; ++i)
            shown.emplace_back(cNarrowText(window.choices[i]).View());
        EXPECT_EQ(window.titleText, 7500u);
        EXPECT_EQ(window.labelText, 7511u);
        // Index 1, LZW, is the default of cTiffSettings, which nothing has changed yet. Storing 2
        // through the same pointer stands for the user's choice.
        EXPECT_EQ(*window.value, 1);
        *window.value = 2;
    });
    // Texts are given for the first three choices; the fourth is expected as JPG without one.
    cReaderWarnings texts({{7530, cWString(u"None")}, {7531, cWString(u"LZW")}, {7532, cWString(u"PackBits")}});
    GetTiffImageLibModule()->OptionsDialog(&mInstance);
    // Taken out before the checks, so that a failed ASSERT cannot leave the hook in place for
    // other tests.
    SetImageLibOptionsWindowHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"None", "LZW", "PackBits", "JPG"}));
    cRGBABlock image(5, 5);
    FillGradient(image);
    // The test does not set the compression itself, so PackBits in this file can come from the
    // window's choice alone.
    ASSERT_EQ(TiffSave(&mInstance, Path("packed.tif").c_str(), &image, nullptr), 0);
    TIFF* tif = TIFFOpen(Path("packed.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TiffTag<uint16_t>(tif, TIFFTAG_COMPRESSION, 0), COMPRESSION_PACKBITS);
    TIFFClose(tif);
}

} // namespace
