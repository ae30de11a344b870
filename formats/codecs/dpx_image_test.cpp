#include "formats/codecs/dpx_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_source.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

cFilePath DpxPath(const std::string& path) {
    return cFilePath(MultiByteToWString(path.c_str(), 1));
}

uint32_t DpxBig32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// A DPX file of one element with the given layout: headers in the byte order asked for, then the pixel bytes as
// given (already in that order).
struct cDpxLayout {
    bool big = true;
    uint8_t descriptor = 51;
    uint8_t transfer = 2;
    uint8_t depth = 8;
    uint16_t packing = 0;
    uint32_t width = 1;
    uint32_t height = 1;
};

std::vector<uint8_t> DpxFile(const cDpxLayout& l, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> f(2048, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(l.big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    const auto put16 = [&](size_t at, uint16_t v) {
        f[at] = uint8_t(l.big ? v >> 8 : v);
        f[at + 1] = uint8_t(l.big ? v : v >> 8);
    };
    std::memcpy(f.data(), l.big ? "SDPX" : "XPDS", 4);
    put32(4, 2048);
    put16(770, 1);
    put32(772, l.width);
    put32(776, l.height);
    f[800] = l.descriptor;
    f[801] = l.transfer;
    f[803] = l.depth;
    put16(804, l.packing);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// The 10-bit word of red, green and blue codes (method A packing).
uint32_t DpxWord(uint32_t r, uint32_t g, uint32_t b) {
    return r << 22 | g << 12 | b << 2;
}

void PutWord(std::vector<uint8_t>& out, uint32_t word, bool big) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(big ? word >> (24 - 8 * i) : word >> (8 * i)));
}

// The file as ImageMagick reads it, its values taken as they are: ImageMagick takes a linear transfer for linear
// light and would otherwise hand out sRGB values computed from them.
cStraightPixels ReadDpxWithImageMagick(const std::string& path) {
    cStraightPixels out;
    std::string bytes;
    std::string size;
    if (RunProgram({"identify", "-format", "%w %h", path}, &size) != 0 ||
        std::sscanf(size.c_str(), "%d %d", &out.width, &out.height) != 2 ||
        RunProgram({"convert", path, "-set", "colorspace", "sRGB", "-depth", "8", "rgba:-"}, &bytes) != 0 ||
        bytes.size() != size_t(out.width) * size_t(out.height) * 4)
        return {};
    out.rgba.assign(bytes.begin(), bytes.end());
    return out;
}

class DpxImageTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }

    // The file read through the detector's path: probe, then the reader into an image of the probed size.
    std::unique_ptr<cRGBABlock> Load(const std::string& path) {
        return std::unique_ptr<cRGBABlock>(LoadImageFile(DpxPath(path)));
    }
};

// The writer's bytes: a 2 x 1 image of opaque red and half-transparent grey 64 (premultiplied) is 2056 bytes whose
// pixels are straight, and the header fields a reader relies on are where the standard puts them.
TEST_F(DpxImageTest, WritesTheHeaderAndStraightPixels) {
    cRGBABlock image(2, 1);
    image.At(0, 0) = {0, 0, 255, 255};
    image.At(1, 0) = {64, 64, 64, 128};
    cImageDPX writer(&image);
    ASSERT_TRUE(writer.Write(DpxPath(Path("two.dpx")), 7, 12));
    const std::vector<uint8_t> f = FileBytes(Path("two.dpx"));
    ASSERT_EQ(f.size(), 2056u);
    EXPECT_EQ(std::vector<uint8_t>(f.end() - 8, f.end()), (std::vector<uint8_t>{255, 0, 0, 255, 127, 127, 127, 128}));
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "SDPX");
    EXPECT_EQ(DpxBig32(f, 4), 2048u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[8])), "V1.0");
    EXPECT_EQ(DpxBig32(f, 16), 2056u);
    EXPECT_EQ(DpxBig32(f, 20), 0xFFFFFFFFu);
    EXPECT_EQ(DpxBig32(f, 24), 1664u);
    EXPECT_EQ(DpxBig32(f, 28), 384u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[36])), Path("two.dpx"));
    EXPECT_EQ(DpxBig32(f, 660), 0xFFFFFFFFu);
    EXPECT_EQ(f[770] << 8 | f[771], 1);
    EXPECT_EQ(DpxBig32(f, 772), 2u);
    EXPECT_EQ(DpxBig32(f, 776), 1u);
    // Element 0: high code 255, RGBA, linear, 8 bits, packing 0, data at 2048; element 1 undefined throughout.
    EXPECT_EQ(DpxBig32(f, 792), 255u);
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 800, f.begin() + 806)), (std::vector<uint8_t>{51, 2, 0, 8, 0, 0}));
    EXPECT_EQ(DpxBig32(f, 808), 2048u);
    EXPECT_EQ(DpxBig32(f, 852), 0xFFFFFFFFu);
    EXPECT_EQ(f[872], 0xFF);
    EXPECT_EQ(f[876], 0xFF);
    // Orientation: the same name, serial "001", pixel aspect 1:1; film: frame 7 of 12.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[1432])), Path("two.dpx"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[1588])), "001");
    EXPECT_EQ(DpxBig32(f, 1628), 1u);
    EXPECT_EQ(DpxBig32(f, 1632), 1u);
    EXPECT_EQ(DpxBig32(f, 1712), 7u);
    EXPECT_EQ(DpxBig32(f, 1716), 12u);
    EXPECT_EQ(std::memcmp(&f[136], &f[1532], 24), 0);

    std::unique_ptr<cImageDPX> read(cImageDPX::Open(DpxPath(Path("two.dpx"))));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsBigEndian());
    EXPECT_EQ(read->Headers().pixelsPerLine, 2u);
    EXPECT_EQ(read->Headers().linesPerElement, 1u);
    EXPECT_EQ(read->Headers().elements[0].descriptor, 51);
    EXPECT_EQ(read->Headers().elements[0].bitDepth, 8);
    EXPECT_EQ(read->Headers().framePosition, 7u);
    EXPECT_EQ(read->Headers().sequenceLength, 12u);
}

// A name of 100 characters or more fills its field without a terminating zero and leaves the next field alone.
TEST_F(DpxImageTest, ALongNameFillsItsFieldAndNoMore) {
    cRGBABlock image(1, 1);
    const cWString name(MultiByteToWString(std::string(130, 'n').c_str(), 1));
    ASSERT_TRUE(cImageDPX(&image).Write(DpxPath(Path("long.dpx")), 0, 1, &name));
    const std::vector<uint8_t> f = FileBytes(Path("long.dpx"));
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 136), std::string(100, 'n'));
    EXPECT_NE(f[136], 'n');
}

// Round trips through our writer and reader, and ImageMagick reads our files with the same pixels.
TEST_F(DpxImageTest, RoundTripsThroughOurReaderAndImageMagick) {
    cRGBABlock opaque(23, 9);
    FillGradient(opaque);
    // Each colour 0 or alpha, so that premultiplied and straight forms convert without rounding.
    cRGBABlock translucent(17, 5);
    FillPattern(translucent, {{0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}, {1, 0, 1, 1}});
    struct Case {
        const char* name;
        const cRGBABlock* image;
    } cases[] = {{"opaque.dpx", &opaque}, {"translucent.dpx", &translucent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cImageDPX(c.image).Write(DpxPath(Path(c.name)), 0, 1));
        std::unique_ptr<cRGBABlock> read = Load(Path(c.name));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(LargestDifference(*c.image, *read), 0);
        EXPECT_EQ(LargestDifference(*c.image, ReadDpxWithImageMagick(Path(c.name))), 0);
    }
}

// Files ImageMagick writes, read as the format says: 10-bit RGB (of "user-defined" or printing-density transfer, so
// logarithmic to this reader) through the logarithmic conversion of the codes in the file; 8- and 16-bit and float
// RGBA (whose transfer ImageMagick leaves user-defined: the test marks it linear) with the pixels ImageMagick reads.
TEST_F(DpxImageTest, ReadsImageMagickFiles) {
    cRGBABlock opaque(19, 7);
    FillGradient(opaque);
    for (const char* log : {"", "Log"}) {
        SCOPED_TRACE(log);
        std::vector<std::string> options = {"-alpha", "off", "-depth", "10"};
        if (*log != 0)
            options.insert(options.end(), {"-colorspace", "Log"});
        ASSERT_TRUE(WriteWithImageMagick(Straight(opaque), Path("source.rgba"), options, Path("im10.dpx")));
        const std::vector<uint8_t> f = FileBytes(Path("im10.dpx"));
        ASSERT_GT(f.size(), 808u);
        ASSERT_EQ(f[800], 50);
        ASSERT_EQ(f[803], 10);
        std::unique_ptr<cRGBABlock> read = Load(Path("im10.dpx"));
        ASSERT_NE(read, nullptr);
        const size_t data = DpxBig32(f, 4);
        int32_t wrong = 0;
        for (int32_t y = 0; y < opaque.Height(); ++y)
            for (int32_t x = 0; x < opaque.Width(); ++x) {
                const uint32_t w = DpxBig32(f, data + 4 * size_t(y * opaque.Width() + x));
                const cRGBAPixel expected{DpxLogCodeToByte(w >> 2 & 1023), DpxLogCodeToByte(w >> 12 & 1023),
                                          DpxLogCodeToByte(w >> 22 & 1023), 255};
                wrong += read->At(x, y) == expected ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
    }

    std::vector<cRGBAPixel> colours;
    for (int32_t i = 0; i < 40; ++i) {
        const uint8_t a = uint8_t(i * 6 + 15);
        colours.push_back(i % 3 == 0   ? cRGBAPixel{a, a, a, a}
                          : i % 3 == 1 ? cRGBAPixel{0, 0, a, a}
                                       : cRGBAPixel{0, a, 0, 255});
    }
    cRGBABlock translucent(21, 6);
    FillPattern(translucent, colours);
    for (const char* depth : {"8", "16", "32"}) {
        SCOPED_TRACE(depth);
        std::vector<std::string> options = {"-depth", depth};
        if (std::string(depth) == "32")
            options.insert(options.end(), {"-define", "quantum:format=floating-point"});
        ASSERT_TRUE(WriteWithImageMagick(Straight(translucent), Path("source.rgba"), options, Path("im.dpx")));
        std::vector<uint8_t> f = FileBytes(Path("im.dpx"));
        ASSERT_GT(f.size(), 808u);
        ASSERT_EQ(f[800], 51);
        f[801] = 2;
        PutFile(Path("linear.dpx"), f);
        std::unique_ptr<cRGBABlock> read = Load(Path("linear.dpx"));
        ASSERT_NE(read, nullptr);
        if (std::string(depth) == "32") {
            // Each float times 255, truncated: a float just below a whole step gives the byte below.
            const size_t data = DpxBig32(f, 4);
            for (int32_t y = 0; y < translucent.Height(); ++y)
                for (int32_t x = 0; x < translucent.Width(); ++x) {
                    uint8_t c[4];
                    for (size_t i = 0; i < 4; ++i) {
                        const float value = std::bit_cast<float>(DpxBig32(f, data + 16 * size_t(y * 21 + x) + 4 * i));
                        c[i] = uint8_t(std::min(255.0f, value * 255.0f));
                    }
                    const auto pre = [a = c[3]](uint8_t v) {
                        const uint32_t m = uint32_t(v) * a + 128;
                        return a == 255 ? v : uint8_t((m + (m >> 8)) >> 8);
                    };
                    const cRGBAPixel expected =
                        c[3] == 0 ? cRGBAPixel{0, 0, 0, 0} : cRGBAPixel{pre(c[2]), pre(c[1]), pre(c[0]), c[3]};
                    ASSERT_EQ(read->At(x, y), expected) << x << "," << y;
                }
        } else {
            EXPECT_EQ(LargestDifference(translucent, *read), 0);
            EXPECT_EQ(LargestDifference(*read, ReadDpxWithImageMagick(Path("linear.dpx"))), 0);
        }
    }
}

// The two byte orders give the same pixels; 10-bit codes convert linearly or logarithmically as the transfer says.
TEST_F(DpxImageTest, DecodesBothByteOrdersAndBothTransfers) {
    struct Case {
        uint8_t transfer;
        uint32_t code;
        uint8_t byte;
    } cases[] = {
        {2, 0, 0},  {2, 1023, 255}, {2, 512, 127},  {2, 4, 0},    {2, 5, 1},    {1, 700, 255},
        {1, 93, 0}, {1, 0, 0},      {0, 1023, 255}, {1, 400, 11}, {1, 600, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transfer " << int(c.transfer) << " code " << c.code);
        std::unique_ptr<cRGBABlock> pair[2];
        for (const bool big : {true, false}) {
            std::vector<uint8_t> words;
            PutWord(words, DpxWord(c.code, 0, 1023), big);
            PutWord(words, DpxWord(0, c.code, 0), big);
            PutFile(Path("order.dpx"), DpxFile({big, 50, c.transfer, 10, 1, 2, 1}, words));
            pair[big] = std::make_unique<cRGBABlock>(2, 1);
            ASSERT_TRUE(LoadDPXImage(DpxPath(Path("order.dpx")), pair[big].get()));
        }
        EXPECT_EQ(LargestDifference(*pair[0], *pair[1]), 0);
        EXPECT_EQ(pair[1]->At(0, 0).r, c.byte);
        EXPECT_EQ(pair[1]->At(1, 0).g, c.byte);
        EXPECT_EQ(pair[1]->At(0, 0).a, 255);
    }
    // 16-bit RGBA: the high byte of each value, premultiplied.
    std::vector<uint8_t> little = {0x34, 0xC8, 0, 0, 0xFF, 0xFF, 0x12, 0x80};
    PutFile(Path("sixteen.dpx"), DpxFile({false, 51, 2, 16, 0, 1, 1}, little));
    cRGBABlock read(1, 1);
    ASSERT_TRUE(LoadDPXImage(DpxPath(Path("sixteen.dpx")), &read));
    EXPECT_EQ(read.At(0, 0), (cRGBAPixel{128, 0, 100, 128}));
}

// Layouts the reader does not take leave the image as it was; files that are not DPX do not open.
TEST_F(DpxImageTest, RefusesOtherLayouts) {
    const std::vector<uint8_t> pixels(64, 0x55);
    struct Case {
        const char* name;
        cDpxLayout layout;
    } cases[] = {
        {"10-bit RGB with packing 0", {true, 50, 2, 10, 0, 1, 1}},
        {"10-bit RGB with packing 2", {true, 50, 2, 10, 2, 1, 1}},
        {"12-bit RGB", {true, 50, 2, 12, 1, 1, 1}},
        {"8-bit RGB", {true, 50, 2, 8, 0, 1, 1}},
        {"RGBA of logarithmic transfer", {true, 51, 1, 8, 0, 1, 1}},
        {"packed RGBA", {true, 51, 2, 8, 1, 1, 1}},
        {"10-bit RGBA", {true, 51, 2, 10, 0, 1, 1}},
        {"ABGR", {true, 52, 2, 8, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("other.dpx"), DpxFile(c.layout, pixels));
        cRGBABlock image(1, 1);
        image.At(0, 0) = {1, 2, 3, 4};
        EXPECT_FALSE(LoadDPXImage(DpxPath(Path("other.dpx")), &image));
        EXPECT_EQ(image.At(0, 0), (cRGBAPixel{1, 2, 3, 4}));
        // The detector does not offer what the reader would refuse.
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(DpxPath(Path("other.dpx")), &info, true), kImageFormatUnknown);
    }
    std::vector<uint8_t> notDpx = DpxFile({}, {1, 2, 3, 4});
    std::memcpy(notDpx.data(), "SDPY", 4);
    PutFile(Path("bad.dpx"), notDpx);
    EXPECT_EQ(cImageDPX::Open(DpxPath(Path("bad.dpx"))), nullptr);
    int32_t width = 0;
    EXPECT_FALSE(GetDPXImageSize(DpxPath(Path("bad.dpx")), &width, nullptr));
    // Magic in lower case is taken.
    std::memcpy(notDpx.data(), "sdpx", 4);
    PutFile(Path("lower.dpx"), notDpx);
    EXPECT_TRUE(GetDPXImageSize(DpxPath(Path("lower.dpx")), &width, nullptr));
    EXPECT_EQ(width, 1);
    // Shorter than the headers.
    PutFile(Path("short.dpx"), std::vector<uint8_t>(notDpx.begin(), notDpx.begin() + 2000));
    EXPECT_EQ(cImageDPX::Open(DpxPath(Path("short.dpx"))), nullptr);
    EXPECT_EQ(cImageDPX::Open(DpxPath(Path("missing.dpx"))), nullptr);
}

// A larger file fills the image from its top-left corner; a file that ends early leaves the rows it does not reach,
// and the detector refuses a size the file does not hold.
TEST_F(DpxImageTest, FillsFromTheTopLeftAndStopsAtTheEnd) {
    std::vector<uint8_t> pixels;
    for (uint8_t y = 0; y < 3; ++y)
        for (uint8_t x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {uint8_t(10 * y + x), 0, 0, 255});
    PutFile(Path("big.dpx"), DpxFile({true, 51, 2, 8, 0, 4, 3}, pixels));
    cRGBABlock small(2, 2);
    ASSERT_TRUE(LoadDPXImage(DpxPath(Path("big.dpx")), &small));
    EXPECT_EQ(small.At(1, 0).r, 1);
    EXPECT_EQ(small.At(0, 1).r, 10);
    EXPECT_EQ(small.At(1, 1).r, 11);

    pixels.resize(pixels.size() - 4);
    PutFile(Path("cut.dpx"), DpxFile({true, 51, 2, 8, 0, 4, 3}, pixels));
    cRGBABlock image(4, 3);
    image.At(0, 2) = {9, 9, 9, 9};
    ASSERT_TRUE(LoadDPXImage(DpxPath(Path("cut.dpx")), &image));
    EXPECT_EQ(image.At(3, 1).r, 13);
    EXPECT_EQ(image.At(0, 2), (cRGBAPixel{9, 9, 9, 9}));
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(DpxPath(Path("cut.dpx")), &info, true), kImageFormatUnknown);
    EXPECT_EQ(DetectImageFileFormat(DpxPath(Path("big.dpx")), &info, true), kImageFormatDpx);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    // A header that declares far more than the file holds is not taken at all.
    PutFile(Path("huge.dpx"), DpxFile({true, 51, 2, 8, 0, 60000, 60000}, pixels));
    EXPECT_EQ(DetectImageFileFormat(DpxPath(Path("huge.dpx")), &info, true), kImageFormatUnknown);
}

// The saver writes the frame's place in the sequence and its length, and the target's name (not the temporary
// file's); outside a sequence what the saver holds (0 and 0 before any).
TEST_F(DpxImageTest, TheSaverRecordsTheFramesPlaceAndTheTarget) {
    // Saving sets the program-wide alpha save mode from the saver's options; other tests expect it as it was.
    struct cKeptAlphaSaveMode {
        int32_t mode = GetAlphaSaveMode();
        ~cKeptAlphaSaveMode() { SetAlphaSaveMode(mode); }
    } kept;
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdDPX));
    auto* dpx = dynamic_cast<cSaverDPX*>(saver.get());
    ASSERT_NE(dpx, nullptr);
    ASSERT_TRUE(dpx->HasWriter());
    cRGBABlock image(3, 2);
    FillGradient(image);
    saver->SetOutputPath(MultiByteToWString(Path("single.png").c_str(), 1));
    ASSERT_TRUE(saver->SaveImage(image, 1.0));
    std::unique_ptr<cImageDPX> read(cImageDPX::Open(DpxPath(Path("single.dpx"))));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Headers().framePosition, 0u);
    EXPECT_EQ(read->Headers().sequenceLength, 0u);
    EXPECT_EQ(std::string(read->Headers().fileName), Path("single.dpx"));

    struct cThreeFrames {
        cMovieSource source;
        static int32_t Frame(cMovieSource*, int32_t index, cRGBABlock* frame) {
            const uint32_t value = 0xFF000000u | uint32_t(index * 40);
            frame->Fill(&value);
            return 1;
        }
    } frames;
    frames.source.mWidth = 3;
    frames.source.mHeight = 2;
    frames.source.mFrameCount = 3;
    frames.source.GetFrame = &cThreeFrames::Frame;
    saver->SetOutputPath(MultiByteToWString(Path("take.dpx").c_str(), 1));
    ASSERT_TRUE(saver->SaveSequence(&frames.source, nullptr));
    int32_t found = 0;
    for (const std::string& name : mFolder.Names()) {
        std::unique_ptr<cImageDPX> frame(cImageDPX::Open(DpxPath(Path(name))));
        if (!frame || name.rfind("take", 0) != 0)
            continue;
        ++found;
        EXPECT_EQ(frame->Headers().sequenceLength, 3u) << name;
        cRGBABlock pixels(3, 2);
        ASSERT_TRUE(frame->ReadPixels(&pixels));
        EXPECT_EQ(pixels.At(0, 0).b, frame->Headers().framePosition * 40) << name;
        EXPECT_EQ(std::string(frame->Headers().fileName), Path(name));
    }
    EXPECT_EQ(found, 3);
}

} // namespace
