#include "formats/codecs/jpeg_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The library's headers need size_t and FILE declared before them.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A baseline file written through the library directly, one row a call (quality 100 unless given), row y of the
// picture at rowAt(y). CMYK gets an Adobe marker (as Adobe applications store CMYK: inverted).
template <class tRowAt>
std::vector<uint8_t> DirectJpeg(int32_t width, int32_t height, J_COLOR_SPACE space, int32_t components, tRowAt&& rowAt,
                                int32_t quality = 100) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.write_Adobe_marker = space == JCS_CMYK;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = const_cast<JSAMPROW>(rowAt(int32_t(info.next_scanline)));
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(output, output + size);
    std::free(output);
    return bytes;
}

// The same with every pixel the same bytes.
std::vector<uint8_t> DirectJpeg(int32_t width, int32_t height, J_COLOR_SPACE space, int32_t components,
                                const uint8_t* pixel) {
    std::vector<uint8_t> row(size_t(width) * size_t(components));
    for (int32_t x = 0; x < width; ++x)
        std::memcpy(&row[size_t(x * components)], pixel, size_t(components));
    return DirectJpeg(width, height, space, components, [&row](int32_t) { return row.data(); });
}

// Random samples in three channels and a gradient in the fourth; the generator's state goes on from call to call.
void FillNoise(cRGBABlock& image, uint32_t& state) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.At(x, y) =
                cRGBAPixel{uint8_t(state >> 24), uint8_t(x * 3 + y), uint8_t(state >> 8), uint8_t(state >> 16)};
        }
}

class JpegFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }

    // Reads the file into an image of the probed size.
    std::unique_ptr<cRGBABlock> ReadBack(const std::string& path, std::string* reason = nullptr) {
        int32_t width = 0, height = 0;
        auto image = std::make_unique<cRGBABlock>(0, 0);
        if (ProbeJpeg(PathOf(path), &width, &height) == 0 && image->Resize(width, height) &&
            !ReadJpegFile(PathOf(path), image.get(), reason))
            image->Resize(0, 0);
        return image;
    }
};

// Colour and grey images at several qualities, read back by us and by ImageMagick within the loss of the coding.
TEST_F(JpegFileTest, RoundTripsThroughOurReaderAndImageMagick) {
    struct Case {
        const char* name;
        bool grey;
        int32_t quality;
        int32_t tolerance;
    } cases[] = {
        {"colour_q95", false, 95, 12},
        {"colour_q75", false, 75, 24},
        {"grey_q90", true, 90, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(67, 45);
        FillGradient(image);
        if (c.grey)
            for (int32_t y = 0; y < image.Height(); ++y)
                for (int32_t x = 0; x < image.Width(); ++x) {
                    cRGBAPixel& p = image.At(x, y);
                    p.r = p.b = p.g;
                }
        const std::string path = Path(std::string(c.name) + ".jpg");
        ASSERT_EQ(WriteJpegFile(c.quality, path.c_str(), &image), 1);
        const std::unique_ptr<cRGBABlock> ours = ReadBack(path);
        EXPECT_LE(LargestDifference(image, *ours), c.tolerance);
        const cStraightPixels outside = ReadWithImageMagick(path);
        EXPECT_LE(LargestDifference(image, outside), c.tolerance);
        // The same library decodes the same bytes: ImageMagick and we agree to the last bit of rounding.
        EXPECT_LE(LargestDifference(*ours, outside), 1);
    }
}

// Files written by ImageMagick (colour at two qualities and grey-scale) read by us as ImageMagick reads them.
TEST_F(JpegFileTest, ReadsImageMagickFiles) {
    cRGBABlock gradient(50, 33);
    FillGradient(gradient);
    const cStraightPixels source = Straight(gradient);
    struct Case {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"im_q90.jpg", {"-quality", "90"}},
        {"im_q50_444.jpg", {"-quality", "50", "-sampling-factor", "1x1"}},
        {"im_grey.jpg", {"-colorspace", "Gray", "-quality", "90"}},
        {"im_progressive.jpg", {"-interlace", "Plane", "-quality", "85"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWithImageMagick(source, Path("source.rgba"), c.options, Path(c.name)));
        const std::unique_ptr<cRGBABlock> ours = ReadBack(Path(c.name));
        ASSERT_TRUE(ours->HasPixels());
        EXPECT_LE(LargestDifference(*ours, ReadWithImageMagick(Path(c.name))), 1);
        for (int32_t y = 0; y < ours->Height(); ++y)
            for (int32_t x = 0; x < ours->Width(); ++x) {
                ASSERT_EQ(ours->At(x, y).a, 255);
                if (std::string(c.name) == "im_grey.jpg") {
                    ASSERT_EQ(ours->At(x, y).r, ours->At(x, y).g);
                    ASSERT_EQ(ours->At(x, y).b, ours->At(x, y).g);
                }
            }
    }
}

// JPEG holds no alpha: a half-transparent pure red is written as the premultiplied red 128 over black.
TEST_F(JpegFileTest, WritesPremultipliedColoursAndReadsOpaque) {
    cRGBABlock image(2, 2);
    image.At(0, 0) = {0, 0, 128, 128};
    image.At(1, 0) = {0, 0, 128, 128};
    image.At(0, 1) = {0, 0, 128, 128};
    image.At(1, 1) = {0, 0, 128, 128};
    const std::string path = Path("half.jpg");
    ASSERT_EQ(WriteJpegFile(100, path.c_str(), &image), 1);
    const std::unique_ptr<cRGBABlock> read = ReadBack(path);
    ASSERT_TRUE(read->HasPixels());
    EXPECT_NEAR(read->At(0, 0).r, 128, 2);
    EXPECT_NEAR(read->At(0, 0).g, 0, 2);
    EXPECT_EQ(read->At(0, 0).a, 255);
}

// Adobe's inverted CMYK: all four bytes 255 read as white, a fourth byte 0 as black.
TEST_F(JpegFileTest, ReadsAdobeCmyk) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t black[4] = {255, 255, 255, 0};
    for (const auto& [cmyk, expected] : {std::pair{white, 255}, std::pair{black, 0}}) {
        const std::vector<uint8_t> bytes = DirectJpeg(16, 8, JCS_CMYK, 4, cmyk);
        cRGBABlock image(16, 8);
        ASSERT_TRUE(DecodeJpegFromMemory(bytes.data(), bytes.size(), &image));
        for (const cRGBAPixel& p : {image.At(0, 0), image.At(15, 7)}) {
            EXPECT_NEAR(p.r, expected, 1);
            EXPECT_NEAR(p.g, expected, 1);
            EXPECT_NEAR(p.b, expected, 1);
            EXPECT_EQ(p.a, 255);
        }
    }
}

// A 128-byte "FSPA" block before the JPEG data is skipped by the probe and both readers.
TEST_F(JpegFileTest, SkipsTheFspaBlock) {
    cRGBABlock image(24, 16);
    FillGradient(image);
    ASSERT_EQ(WriteJpegFile(90, Path("bare.jpg").c_str(), &image), 1);
    const std::vector<uint8_t> bare = FileBytes(Path("bare.jpg"));
    std::vector<uint8_t> prefixed = {'F', 'S', 'P', 'A'};
    prefixed.resize(128, 7);
    prefixed.insert(prefixed.end(), bare.begin(), bare.end());
    PutFile(Path("prefixed.jpg"), prefixed);

    const std::unique_ptr<cRGBABlock> fromBare = ReadBack(Path("bare.jpg"));
    const std::unique_ptr<cRGBABlock> fromPrefixed = ReadBack(Path("prefixed.jpg"));
    ASSERT_TRUE(fromPrefixed->HasPixels());
    EXPECT_EQ(LargestDifference(*fromBare, *fromPrefixed), 0);
    cRGBABlock fromMemory(24, 16);
    ASSERT_TRUE(DecodeJpegFromMemory(prefixed.data(), prefixed.size(), &fromMemory));
    EXPECT_EQ(LargestDifference(*fromBare, fromMemory), 0);
}

// Inside another file system the probe looks only at files of 512 bytes or more named ".jpeg", ".jpg" or ".jif";
// on the operating system's file system neither rule applies.
TEST_F(JpegFileTest, ProbeRulesOutsideTheOperatingSystemFileSystem) {
    // Grey-scale, so that one table of each kind fits in the small file.
    const uint8_t grey = 90;
    PutFile(Path("small.jpg"), DirectJpeg(8, 8, JCS_GRAYSCALE, 1, &grey));
    cRGBABlock large(64, 64);
    FillGradient(large);
    ASSERT_EQ(WriteJpegFile(95, Path("large.jpg").c_str(), &large), 1);
    ASSERT_EQ(WriteJpegFile(95, Path("large.jpe").c_str(), &large), 1);
    ASSERT_EQ(WriteJpegFile(95, Path("large.JIF").c_str(), &large), 1);
    ASSERT_LT(FileBytes(Path("small.jpg")).size(), 512u);

    cFileSystemSubFileSystem archive(PathOf(mFolder.Path()));
    struct Case {
        const char* name;
        int32_t inArchive;
    } cases[] = {{"small.jpg", -1}, {"large.jpg", 0}, {"large.jpe", -1}, {"large.JIF", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t width = 0, height = 0;
        EXPECT_EQ(ProbeJpeg(cFilePath(MultiByteToWString(c.name, 1), &archive), &width, &height), c.inArchive);
        EXPECT_EQ(ProbeJpeg(PathOf(Path(c.name)), &width, &height), 0);
        EXPECT_EQ(width, std::string(c.name) == "small.jpg" ? 8 : 64);
    }
}

// An image taller and wider than the picture keeps its other pixels; a smaller one takes the top left.
TEST_F(JpegFileTest, KeepsToTheSmallerOfImageAndPicture) {
    cRGBABlock picture(20, 10);
    FillGradient(picture);
    ASSERT_EQ(WriteJpegFile(95, Path("p.jpg").c_str(), &picture), 1);
    const std::unique_ptr<cRGBABlock> full = ReadBack(Path("p.jpg"));

    const uint32_t marker = 0x11223344;
    cRGBABlock larger = cRGBABlock::ConstructFilled(24, 14, &marker);
    ASSERT_TRUE(ReadJpegFile(PathOf(Path("p.jpg")), &larger));
    EXPECT_EQ(larger.At(19, 9), full->At(19, 9));
    EXPECT_EQ(larger.At(20, 0), ArgbPixel(marker));
    EXPECT_EQ(larger.At(0, 10), ArgbPixel(marker));

    cRGBABlock smaller(7, 4);
    ASSERT_TRUE(ReadJpegFile(PathOf(Path("p.jpg")), &smaller));
    EXPECT_EQ(smaller.At(6, 3), full->At(6, 3));
}

// The memory pair: the fast compressor's bytes decode to the image within the loss of the coding.
TEST_F(JpegFileTest, CompressesToMemoryAndDecodes) {
    cRGBABlock image(40, 30);
    FillGradient(image);
    cFileMemory memory;
    ASSERT_EQ(CompressJpegToMemory(92, &memory, &image), 1);
    ASSERT_EQ(memory.Close(), 0);
    ASSERT_NE(memory.GetData(), nullptr);
    const std::vector<uint8_t> bytes(memory.GetData(), memory.GetData() + memory.Size());
    cRGBABlock decoded(40, 30);
    ASSERT_TRUE(DecodeJpegFromMemory(bytes.data(), bytes.size(), &decoded));
    EXPECT_LE(LargestDifference(image, decoded), 16);

    // A memory file that already holds bytes gets the same coded bytes after them.
    cFileMemory after;
    ASSERT_EQ(after.Write("head", 4), 4);
    ASSERT_EQ(CompressJpegToMemory(92, &after, &image), 1);
    ASSERT_EQ(after.Close(), 0);
    ASSERT_EQ(after.Size(), int64_t(4 + bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetData()), 4), "head");
    EXPECT_EQ(std::vector<uint8_t>(after.GetData() + 4, after.GetData() + after.Size()), bytes);
}

// The memory compressor keeps one coder per thread: call after call, with sizes and qualities changing and random
// pixels, its bytes are the ones a coder made for the one call gives.
TEST_F(JpegFileTest, KeptCoderGivesTheBytesOfAFreshOne) {
    struct cCase {
        int32_t width, height, quality;
    };
    const cCase cases[] = {{1920, 96, 80}, {40, 30, 92}, {1920, 24, 50}, {17, 9, 100}, {1920, 96, 80}};
    uint32_t state = 99u;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.quality);
        cRGBABlock image(c.width, c.height);
        FillNoise(image, state);
        cFileMemory memory;
        ASSERT_EQ(CompressJpegToMemory(c.quality, &memory, &image), 1);
        ASSERT_EQ(memory.Close(), 0);
        ASSERT_NE(memory.GetData(), nullptr);
        const std::vector<uint8_t> ours(memory.GetData(), memory.GetData() + memory.Size());
        tjhandle fresh = tjInitCompress();
        ASSERT_NE(fresh, nullptr);
        unsigned char* output = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(fresh, reinterpret_cast<const unsigned char*>(image.Pixels()), c.width, 4 * c.width,
                              c.height, TJPF_BGRA, &output, &size, TJSAMP_420, c.quality,
                              TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE),
                  0);
        const std::vector<uint8_t> theirs(output, output + size);
        tjFree(output);
        tjDestroy(fresh);
        EXPECT_EQ(ours, theirs);
    }
}

// The file holds the bytes of the library fed one row a call, whatever the size (partial blocks and row groups at
// the edges) and the quality, with noise and gradients in every channel.
TEST_F(JpegFileTest, FileHoldsTheBytesOfARowByRowEncode) {
    struct cCase {
        int32_t width, height, quality;
    };
    const cCase cases[] = {{1, 1, 90}, {17, 9, 100}, {33, 31, 75}, {640, 48, 90}, {95, 130, 50}};
    uint32_t state = 7u;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.quality);
        cRGBABlock image(c.width, c.height);
        FillNoise(image, state);
        const std::string path = Path("rows.jpg");
        ASSERT_EQ(WriteJpegFile(c.quality, path.c_str(), &image), 1);
        const std::vector<uint8_t> expected = DirectJpeg(
            c.width, c.height, JCS_EXT_BGRX, 4,
            [&image](int32_t y) { return reinterpret_cast<const uint8_t*>(image.Row(y)); }, c.quality);
        EXPECT_EQ(FileBytes(path), expected);
    }
}

// Decoding writes the pixels TurboJPEG's own decoder gives (accurate DCT, smooth upsampling, blue, green, red,
// alpha 255) for colour at every subsampling, grey and progressive files of sizes that cut blocks and row groups,
// into images of the picture's size, larger ones (the rest kept) and smaller ones (the top left).
TEST_F(JpegFileTest, DecodesAsTurboJpegDoes) {
    struct cCase {
        int32_t width, height, subsampling, quality, flags;
    };
    const cCase cases[] = {
        {1, 1, TJSAMP_420, 90, 0},     {17, 9, TJSAMP_420, 100, 0},   {33, 31, TJSAMP_422, 75, 0},
        {95, 130, TJSAMP_444, 50, 0},  {641, 47, TJSAMP_420, 90, 0},  {37, 23, TJSAMP_GRAY, 90, 0},
        {70, 45, TJSAMP_440, 85, 0},   {59, 61, TJSAMP_420, 92, TJFLAG_PROGRESSIVE},
    };
    uint32_t state = 31u;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " subsampling " << c.subsampling);
        cRGBABlock picture(c.width, c.height);
        FillNoise(picture, state);
        tjhandle compressor = tjInitCompress();
        unsigned char* output = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(compressor, reinterpret_cast<const unsigned char*>(picture.Pixels()), c.width,
                              4 * c.width, c.height, TJPF_BGRA, &output, &size, c.subsampling, c.quality, c.flags),
                  0);
        const std::vector<uint8_t> bytes(output, output + size);
        tjFree(output);
        tjDestroy(compressor);

        cRGBABlock expected(c.width, c.height);
        tjhandle decompressor = tjInitDecompress();
        ASSERT_EQ(tjDecompress2(decompressor, bytes.data(), bytes.size(),
                                reinterpret_cast<unsigned char*>(expected.Pixels()), c.width, 4 * c.width, c.height,
                                TJPF_BGRA, 0),
                  0);
        tjDestroy(decompressor);

        const uint32_t marker = 0x5A6B7C8D;
        const int32_t sizes[][2] = {{c.width, c.height}, {c.width + 3, c.height + 2}, {(c.width + 1) / 2, c.height},
                                    {c.width, (c.height + 1) / 2}};
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << "into " << width << "x" << height);
            cRGBABlock image = cRGBABlock::ConstructFilled(width, height, &marker);
            ASSERT_TRUE(DecodeJpegFromMemory(bytes.data(), bytes.size(), &image));
            int32_t wrong = 0;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const bool inside = x < c.width && y < c.height;
                    wrong += image.At(x, y) == (inside ? expected.At(x, y) : ArgbPixel(marker)) ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Damaged files are refused with a reason, never half-read as success: cut short, a lying header, a declared size
// beyond the limit, no JPEG at all.
TEST_F(JpegFileTest, RefusesDamagedFiles) {
    cRGBABlock image(64, 48);
    FillGradient(image);
    ASSERT_EQ(WriteJpegFile(90, Path("good.jpg").c_str(), &image), 1);
    const std::vector<uint8_t> good = FileBytes(Path("good.jpg"));
    // The frame header (SOF0) holds the height and the width after its marker, length and precision.
    size_t frame = 0;
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            frame = i;
            break;
        }
    ASSERT_GT(frame, 0u);

    std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() * 2 / 3));
    std::vector<uint8_t> huge = good;
    huge[frame + 5] = huge[frame + 7] = 0xFF; // 65xxx x 65xxx
    std::vector<uint8_t> taller = good;
    taller[frame + 5] = 0x10; // 4096 + 48 rows declared, data for 48
    std::vector<uint8_t> noJpeg(600, 0x42);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"truncated", &truncated}, {"huge", &huge}, {"taller", &taller}, {"no JPEG", &noJpeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".jpg");
        PutFile(path, *c.bytes);
        int32_t width = 0, height = 0;
        const bool probed = ProbeJpeg(PathOf(path), &width, &height) == 0;
        cRGBABlock target(probed && int64_t(width) * height <= 5000 * 5000 ? width : 64,
                          probed && int64_t(width) * height <= 5000 * 5000 ? height : 48);
        std::string reason;
        EXPECT_FALSE(ReadJpegFile(PathOf(path), &target, &reason));
        EXPECT_FALSE(reason.empty());
        std::string memoryReason;
        EXPECT_FALSE(DecodeJpegFromMemory(c.bytes->data(), c.bytes->size(), &target, &memoryReason));
        EXPECT_FALSE(memoryReason.empty());
    }
}

// A small progressive file that declares a large picture would make the library keep the whole coefficient image:
// the memory it may take grows with the file, so the picture is refused instead of allocated.
TEST_F(JpegFileTest, RefusesAProgressiveFileDeclaringMoreThanItHolds) {
    cRGBABlock gradient(64, 48);
    FillGradient(gradient);
    ASSERT_TRUE(WriteWithImageMagick(Straight(gradient), Path("source.rgba"), {"-interlace", "Plane"},
                                     Path("progressive.jpg")));
    std::vector<uint8_t> bytes = FileBytes(Path("progressive.jpg"));
    size_t frame = 0;
    for (size_t i = 0; i + 1 < bytes.size() && frame == 0; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2)
            frame = i;
    ASSERT_GT(frame, 0u);
    cRGBABlock image(64, 48);
    ASSERT_TRUE(DecodeJpegFromMemory(bytes.data(), bytes.size(), &image));
    // 16000 x 16000: within the pixel limit, its coefficients far beyond what a file of this size may ask for.
    bytes[frame + 5] = bytes[frame + 7] = 0x3E;
    bytes[frame + 6] = bytes[frame + 8] = 0x80;
    std::string reason;
    EXPECT_FALSE(DecodeJpegFromMemory(bytes.data(), bytes.size(), &image, &reason));
    // The library says it would need to keep coefficients outside memory.
    EXPECT_NE(reason.find("Backing store"), std::string::npos) << reason;
}

// A failed save leaves the old file as it was.
TEST_F(JpegFileTest, FailedSaveKeepsTheOldFile) {
    cRGBABlock image(16, 16);
    FillGradient(image);
    ASSERT_EQ(WriteJpegFile(90, Path("keep.jpg").c_str(), &image), 1);
    const std::vector<uint8_t> before = FileBytes(Path("keep.jpg"));
    const cRGBABlock tooWide(70000, 1);
    EXPECT_EQ(WriteJpegFile(90, Path("keep.jpg").c_str(), &tooWide), 0);
    EXPECT_EQ(FileBytes(Path("keep.jpg")), before);
    EXPECT_EQ(WriteJpegFile(90, Path("missing/folder.jpg").c_str(), &image), 0);
}

} // namespace
