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
