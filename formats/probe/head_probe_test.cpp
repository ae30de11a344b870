// The readers' head probes, which the detector runs on the head it read (reading further through the same opening),
// against the readers' own probes, which open the file themselves: for sound files and for many damaged ones (cut
// short anywhere, bytes changed in the headers and beyond), both give the same answer with the same size, frame count
// and frame rate. The files reach past the head, so the reads through the opening are exercised too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

using tBytes = std::vector<uint8_t>;

// The bytes as the whole of the file, none included.
void Put(const std::string& path, const tBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good());
}

void Put16(tBytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void PutBig32(tBytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// The PNG with a private ancillary chunk of `length` bytes after its header, which libpng reads and passes over.
tBytes WithPrivateChunk(const tBytes& png, uint32_t length) {
    tBytes chunk;
    PutBig32(chunk, length);
    for (const char c : {'t', 'e', 'S', 't'})
        chunk.push_back(uint8_t(c));
    for (uint32_t i = 0; i < length; ++i)
        chunk.push_back(uint8_t(i * 7));
    PutBig32(chunk, uint32_t(crc32(0, chunk.data() + 4, uInt(length + 4))));
    tBytes out(png.begin(), png.begin() + 33);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// The JPEG with an application segment of `length` bytes after its start marker, so that its frame header lies past
// the head.
tBytes WithApplicationSegment(const tBytes& jpeg, uint32_t length) {
    tBytes out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(0xE1);
    out.push_back(uint8_t((length + 2) >> 8));
    out.push_back(uint8_t(length + 2));
    for (uint32_t i = 0; i < length; ++i)
        out.push_back(uint8_t('a' + i % 26));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An uncoded Targa file: 24-bit true colour, or 8-bit indices into a colour map of 256 entries.
tBytes TargaFile(int32_t width, int32_t height, bool mapped) {
    tBytes bytes = {0, uint8_t(mapped ? 1 : 0), uint8_t(mapped ? 1 : 2), 0, 0};
    Put16(bytes, mapped ? 256 : 0);
    bytes.push_back(mapped ? 24 : 0);
    bytes.insert(bytes.end(), 4, 0);
    Put16(bytes, uint32_t(width));
    Put16(bytes, uint32_t(height));
    bytes.push_back(mapped ? 8 : 24);
    bytes.push_back(0);
    if (mapped)
        for (int32_t i = 0; i < 256; ++i)
            bytes.insert(bytes.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    for (int32_t i = 0; i < width * height; ++i) {
        bytes.push_back(uint8_t(i));
        if (!mapped)
            bytes.insert(bytes.end(), {uint8_t(i >> 3), uint8_t(i >> 5)});
    }
    return bytes;
}

// A GIF of `images` images of a 256-grey palette, each after a graphic control extension with a delay of 4; 9-bit
// codes throughout, a clear code every 254 literals.
tBytes GifFile(int32_t width, int32_t height, int32_t images) {
    tBytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(bytes, uint32_t(width));
    Put16(bytes, uint32_t(height));
    bytes.insert(bytes.end(), {0xF7, 0, 0});
    for (int32_t i = 0; i < 256; ++i)
        bytes.insert(bytes.end(), 3, uint8_t(i));
    tBytes coded;
    uint32_t bits = 0;
    int32_t count = 0;
    const auto emit = [&](uint32_t code) {
        bits |= code << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            coded.push_back(uint8_t(bits));
    };
    emit(256);
    for (int32_t i = 0, literals = 0; i < width * height; ++i, ++literals) {
        if (literals == 254) {
            emit(256);
            literals = 0;
        }
        emit(uint32_t(i * 13) & 0xFF);
    }
    emit(257);
    if (count > 0)
        coded.push_back(uint8_t(bits));
    for (int32_t image = 0; image < images; ++image) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 4, 0, 4, 0, 0, 0});
        bytes.push_back(',');
        Put16(bytes, 0);
        Put16(bytes, 0);
        Put16(bytes, uint32_t(width));
        Put16(bytes, uint32_t(height));
        bytes.insert(bytes.end(), {0, 8});
        for (size_t at = 0; at < coded.size(); at += 255) {
            const size_t length = std::min<size_t>(255, coded.size() - at);
            bytes.push_back(uint8_t(length));
            bytes.insert(bytes.end(), coded.begin() + long(at), coded.begin() + long(at + length));
        }
        bytes.push_back(0);
    }
    bytes.push_back(';');
    return bytes;
}

// The sound file and its damaged variants: cut at the places where headers and blocks end and at random places, and
// with one byte changed in the first 80 bytes or anywhere.
std::vector<tBytes> Variants(const tBytes& sound, uint32_t& seed) {
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    std::vector<tBytes> variants = {sound};
    for (size_t length : {0,  1,  4,   7,   8,   12,  13,  17,  18,   20,   25,   26,   33,  40,
                          53, 54, 100, 127, 128, 200, 800, 781, 1000, 4095, 4096, 4097, 5000})
        if (length < sound.size())
            variants.emplace_back(sound.begin(), sound.begin() + long(length));
    for (int i = 0; i < 20; ++i)
        variants.emplace_back(sound.begin(), sound.begin() + long(next() % sound.size()));
    for (int i = 0; i < 60; ++i) {
        tBytes changed = sound;
        const size_t at = i < 40 ? next() % std::min<size_t>(80, sound.size()) : next() % sound.size();
        changed[at] = uint8_t(i % 3 == 0 ? changed[at] ^ (1u << (next() % 8)) : next());
        variants.push_back(std::move(changed));
    }
    return variants;
}

TEST(HeadProbe, AnswersAsTheReadersOwnProbe) {
    RegisterImageFormats();
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    cRGBABlock image(90, 70);
    FillGradient(image);
    ASSERT_EQ(SavePng32(PathOf(folder / "s.png"), &image, 6), 1);
    ASSERT_EQ(WriteJpegFile(90, (folder / "s.jpg").c_str(), &image), 1);
    ASSERT_NE(WriteBMP24((folder / "s.bmp").c_str(), &image), 0);
    ASSERT_EQ(WritePCX24((folder / "s.pcx").c_str(), &image), 1);
    const tBytes png = FileBytes(folder / "s.png");
    const tBytes jpeg = FileBytes(folder / "s.jpg");
    struct {
        const char* name;
        int32_t format;
        tBytes sound;
    } const cases[] = {
        {"png.png", kImageFormatPng, png},
        {"png with a chunk past the head.png", kImageFormatPng, WithPrivateChunk(png, 6000)},
        {"jpeg.jpg", kImageFormatJpeg, jpeg},
        {"jpeg with its frame past the head.jpeg", kImageFormatJpeg, WithApplicationSegment(jpeg, 6000)},
        {"bmp.bmp", kImageFormatBmp, FileBytes(folder / "s.bmp")},
        {"pcx.pcx", kImageFormatPcx, FileBytes(folder / "s.pcx")},
        {"true colour.tga", kImageFormatTarga, TargaFile(40, 30, false)},
        {"mapped.tga", kImageFormatTarga, TargaFile(40, 30, true)},
        {"gif.gif", kImageFormatGif, GifFile(80, 80, 1)},
        {"two images.gif", kImageFormatGif, GifFile(60, 50, 2)},
    };
    uint32_t seed = 39;
    for (const auto& c : cases) {
        const cImageFormatReader* reader = FindImageFormatReader(c.format);
        ASSERT_NE(reader, nullptr) << c.name;
        const std::string path = folder / c.name;
        int32_t recognised = 0;
        int32_t variant = 0;
        for (const tBytes& bytes : Variants(c.sound, seed)) {
            Put(path, bytes);
            cImageFileInfo own;
            const bool owns = reader->probe(PathOf(path), own);
            cImageFileInfo detected;
            const int32_t format = DetectImageFileFormat(PathOf(path), &detected, !reader->movie);
            SCOPED_TRACE(std::string(c.name) + ", variant " + std::to_string(variant++) + " of " +
                         std::to_string(bytes.size()) + " bytes");
            ASSERT_EQ(format == c.format, owns);
            if (!owns)
                continue;
            ++recognised;
            EXPECT_EQ(detected.width, own.width);
            EXPECT_EQ(detected.height, own.height);
            if (reader->movie) {
                EXPECT_EQ(detected.frameCount, own.frameCount);
                EXPECT_EQ(detected.frameRate, own.frameRate);
            }
        }
        // The sound file and some of its variants are recognised, and some variants are not.
        EXPECT_GE(recognised, 1) << c.name;
        EXPECT_LT(recognised, variant) << c.name;
    }
}

// A PNG chunk: its length, type, data and CRC; the CRC spoilt when asked.
tBytes PngChunk(const char* type, const tBytes& data, bool spoilCrc = false) {
    tBytes chunk;
    PutBig32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(data.size() + 4)));
    PutBig32(chunk, spoilCrc ? crc ^ 1u : crc);
    return chunk;
}

tBytes PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, uint8_t compression = 0,
               uint8_t filter = 0, uint8_t interlace = 0) {
    tBytes data;
    PutBig32(data, width);
    PutBig32(data, height);
    data.insert(data.end(), {depth, colourType, compression, filter, interlace});
    return data;
}

// The signature, the chunks, then an IDAT chunk header declaring `idatLength` bytes followed by `data` bytes.
tBytes PngFile(const std::vector<tBytes>& chunks, uint32_t idatLength = 600, int32_t data = 600) {
    tBytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const tBytes& chunk : chunks)
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    PutBig32(bytes, idatLength);
    bytes.insert(bytes.end(), {'I', 'D', 'A', 'T'});
    for (int32_t i = 0; i < data; ++i)
        bytes.push_back(uint8_t(i * 31));
    return bytes;
}

// PNG headers with their CRCs right, so that libpng looks at every field: the detector, which reads headers it is
// certain of without libpng, answers as the reader's own probe (libpng) for valid and invalid fields, sBIT chunks
// libpng takes or passes over, other chunks, palettes, sizes at the limits and chunk lengths beyond them.
TEST(HeadProbe, PngHeadersAnswerAsTheLibrary) {
    RegisterImageFormats();
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const tBytes rgba = PngChunk("IHDR", PngIhdr(40, 30, 8, 6));
    const tBytes grey16 = PngChunk("IHDR", PngIhdr(40, 30, 16, 0));
    const tBytes palette = PngChunk("IHDR", PngIhdr(40, 30, 8, 3));
    tBytes colours;
    for (int i = 0; i < 16 * 3; ++i)
        colours.push_back(uint8_t(i * 5));
    struct {
        const char* name;
        tBytes bytes;
    } const cases[] = {
        {"rgba", PngFile({rgba})},
        {"rgba sBIT", PngFile({rgba, PngChunk("sBIT", {8, 8, 8, 8})})},
        {"rgba sBIT low", PngFile({rgba, PngChunk("sBIT", {5, 6, 5, 1})})},
        {"rgba sBIT zero", PngFile({rgba, PngChunk("sBIT", {8, 0, 8, 8})})},
        {"rgba sBIT too deep", PngFile({rgba, PngChunk("sBIT", {8, 8, 9, 8})})},
        {"rgba sBIT short", PngFile({rgba, PngChunk("sBIT", {8, 8, 8})})},
        {"rgba sBIT long", PngFile({rgba, PngChunk("sBIT", {8, 8, 8, 8, 8})})},
        {"rgba sBIT bad crc", PngFile({rgba, PngChunk("sBIT", {8, 8, 8, 8}, true)})},
        {"rgba two sBIT", PngFile({rgba, PngChunk("sBIT", {8, 8, 8, 8}), PngChunk("sBIT", {8, 8, 8, 8})})},
        {"rgba gAMA", PngFile({rgba, PngChunk("gAMA", {0, 0, 0xB1, 0x8F})})},
        {"rgba private", PngFile({rgba, PngChunk("prVt", {1, 2, 3})})},
        {"rgba critical unknown", PngFile({rgba, PngChunk("CRIT", {1, 2, 3})})},
        {"rgba bad chunk name", PngFile({rgba, PngChunk("sB1T", {8, 8, 8, 8})})},
        {"rgba IEND first", PngFile({rgba, PngChunk("IEND", {})})},
        {"grey16 sBIT", PngFile({grey16, PngChunk("sBIT", {16})})},
        {"grey16 sBIT 17", PngFile({grey16, PngChunk("sBIT", {17})})},
        {"rgb16", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 16, 2))})},
        {"grey1", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 1, 0))})},
        {"grey2", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 2, 0))})},
        {"grey4 sBIT", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 4, 0)), PngChunk("sBIT", {3})})},
        {"grey3", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 3, 0))})},
        {"grey alpha 8", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 4)), PngChunk("sBIT", {8, 8})})},
        {"grey alpha 4", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 4, 4))})},
        {"rgb 4", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 4, 2))})},
        {"colour type 5", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 5))})},
        {"colour type 7", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 7))})},
        {"palette without PLTE", PngFile({palette})},
        {"palette", PngFile({palette, PngChunk("PLTE", colours)})},
        {"palette 16", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 16, 3)), PngChunk("PLTE", colours)})},
        {"compression 1", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6, 1))})},
        {"filter 1", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6, 0, 1))})},
        {"filter 64", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6, 0, 64))})},
        {"interlaced", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6, 0, 0, 1))})},
        {"interlace 2", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6, 0, 0, 2))})},
        {"width 0", PngFile({PngChunk("IHDR", PngIhdr(0, 30, 8, 6))})},
        {"height 0", PngFile({PngChunk("IHDR", PngIhdr(40, 0, 8, 6))})},
        {"widest", PngFile({PngChunk("IHDR", PngIhdr(uint32_t(kPngMaxSide), 1, 8, 0))})},
        {"too wide", PngFile({PngChunk("IHDR", PngIhdr(uint32_t(kPngMaxSide) + 1, 1, 8, 0))})},
        {"width beyond 31 bits", PngFile({PngChunk("IHDR", PngIhdr(0x80000001u, 1, 8, 0))})},
        {"more rows than the file holds", PngFile({PngChunk("IHDR", PngIhdr(20000, 20000, 16, 6))})},
        {"IHDR of 14 bytes", PngFile({PngChunk("IHDR", [] {
                                           tBytes data = PngIhdr(40, 30, 8, 6);
                                           data.push_back(0);
                                           return data;
                                       }())})},
        {"IHDR bad crc", PngFile({PngChunk("IHDR", PngIhdr(40, 30, 8, 6), true)})},
        {"IDAT of 8 MiB", PngFile({rgba}, uint32_t(8) << 20)},
        {"IDAT beyond 8 MiB", PngFile({rgba}, (uint32_t(8) << 20) + 1)},
        {"IDAT of a large picture beyond 8 MiB", PngFile({PngChunk("IHDR", PngIhdr(4000, 4000, 8, 6))}, 40u << 20, 70000)},
        {"IDAT beyond 31 bits", PngFile({rgba}, 0x80000000u)},
        {"ends before the IDAT", [&] {
             tBytes bytes = PngFile({rgba, PngChunk("sBIT", {8, 8, 8, 8})});
             bytes.resize(8 + rgba.size() + 16);
             return bytes;
         }()},
    };
    int32_t accepted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".png");
        Put(path, c.bytes);
        cImageFileInfo own;
        const bool owns = FindImageFormatReader(kImageFormatPng)->probe(PathOf(path), own);
        cImageFileInfo detected;
        ASSERT_EQ(DetectImageFileFormat(PathOf(path), &detected, true) == kImageFormatPng, owns);
        if (!owns)
            continue;
        ++accepted;
        EXPECT_EQ(detected.width, own.width);
        EXPECT_EQ(detected.height, own.height);
    }
    // Both answers occur.
    EXPECT_GE(accepted, 10);
    EXPECT_LT(accepted, int32_t(std::size(cases)));
}

// The opening's status and head, and reads past the head through its descriptor: the GIF's second image lies there.
TEST(HeadProbe, ReadsPastTheHeadThroughTheOpening) {
    RegisterImageFormats();
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "two.gif";
    const tBytes gif = GifFile(60, 50, 2);
    ASSERT_GT(gif.size(), kImageFileHeadSize);
    Put(path, gif);
    const cFilePath file = PathOf(path);
    cOpenedImageFile opened(file);
    ASSERT_TRUE(opened.Open());
    EXPECT_EQ(opened.Size(), int64_t(gif.size()));
    EXPECT_EQ(opened.ModificationTime(), file.ModificationTime());
    const cImageFileHead* head = opened.Head();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->length, kImageFileHeadSize);
    EXPECT_EQ(head->fileSize, gif.size());

    // The reader goes on past the head and stops at the end of the file.
    cImageFileHeadReader reader(*head);
    tBytes all(gif.size() + 10);
    EXPECT_EQ(reader.Read(all.data(), all.size()), gif.size());
    all.resize(gif.size());
    EXPECT_EQ(all, gif);
    EXPECT_EQ(reader.Get(), -1);

    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(file, &info, false, opened), kImageFormatGif);
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_EQ(info.frameRate, 25.0);

    // A head without its file: only the head's own bytes can be read.
    cImageFileHead alone = *head;
    alone.descriptor = -1;
    cImageFileHeadReader headOnly(alone);
    EXPECT_EQ(headOnly.Read(all.data(), all.size()), kImageFileHeadSize);
}

} // namespace
