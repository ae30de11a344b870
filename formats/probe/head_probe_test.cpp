// The readers' head probes, which the detector runs on the head it read (reading further through the same opening),
// against the readers' own probes, which open the file themselves: for sound files and for many damaged ones (cut
// short anywhere, bytes changed in the headers and beyond), both give the same answer with the same size, frame count
// and frame rate. The files reach past the head, so the reads through the opening are exercised too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/declared_size_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

// The library headers need size_t and FILE declared before them.
#include <jpeglib.h>

namespace {

using nDeclaredSizeTest::PutBig32;

using tBytes = std::vector<uint8_t>;

// The bytes as the whole of the file, none included.
void Put(const std::string& path, const tBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good());
}

void PutHead16(tBytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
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
    PutHead16(bytes, mapped ? 256 : 0);
    bytes.push_back(mapped ? 24 : 0);
    bytes.insert(bytes.end(), 4, 0);
    PutHead16(bytes, uint32_t(width));
    PutHead16(bytes, uint32_t(height));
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
    PutHead16(bytes, uint32_t(width));
    PutHead16(bytes, uint32_t(height));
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
        PutHead16(bytes, 0);
        PutHead16(bytes, 0);
        PutHead16(bytes, uint32_t(width));
        PutHead16(bytes, uint32_t(height));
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

// A JPEG made by the library itself with the given components (1 grey, 3 colour, 4 CMYK with its Adobe segment),
// progressive or not, arithmetic or Huffman coded, with a restart interval (in MCUs) or none.
tBytes LibraryJpeg(int32_t width, int32_t height, int32_t components, bool progressive, bool arithmetic,
                   uint32_t restartInterval) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (progressive)
        jpeg_simple_progression(&info);
    info.arith_code = arithmetic ? TRUE : FALSE;
    info.restart_interval = restartInterval;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 7 + info.next_scanline * 3) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    tBytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// A JPEG segment: where its marker starts, the marker and the place after it.
struct cJpegSegment {
    size_t at;
    uint8_t marker;
    size_t end;
};

// The segments of a well-formed JPEG from its start-of-image marker to its first scan header.
std::vector<cJpegSegment> SegmentsToScan(const tBytes& jpeg) {
    std::vector<cJpegSegment> segments = {{0, 0xD8, 2}};
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        const size_t end = at + 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        segments.push_back({at, marker, end});
        if (marker == 0xDA)
            break;
        at = end;
    }
    return segments;
}

const cJpegSegment& SegmentOf(const std::vector<cJpegSegment>& segments, uint8_t marker) {
    for (const cJpegSegment& segment : segments)
        if (segment.marker == marker)
            return segment;
    ADD_FAILURE() << "no marker " << int(marker);
    return segments.front();
}

// The frame header (baseline, progressive or arithmetic).
cJpegSegment FrameOf(const std::vector<cJpegSegment>& segments) {
    for (const cJpegSegment& segment : segments)
        if (segment.marker == 0xC0 || segment.marker == 0xC2 || segment.marker == 0xC9)
            return segment;
    ADD_FAILURE() << "no frame header";
    return segments.front();
}

tBytes Inserted(const tBytes& bytes, size_t at, const tBytes& insert) {
    tBytes out(bytes.begin(), bytes.begin() + long(at));
    out.insert(out.end(), insert.begin(), insert.end());
    out.insert(out.end(), bytes.begin() + long(at), bytes.end());
    return out;
}

tBytes Changed(tBytes bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// `size` bytes of the filler with the given bytes set.
tBytes Filled(size_t size, uint8_t filler, std::initializer_list<std::pair<size_t, uint8_t>> set) {
    tBytes bytes(size, filler);
    for (const auto& [at, value] : set)
        bytes[at] = value;
    return bytes;
}

// A segment of the marker with the fields after its length.
tBytes Segment(uint8_t marker, const tBytes& fields) {
    tBytes segment = {0xFF, marker, uint8_t((fields.size() + 2) >> 8), uint8_t(fields.size() + 2)};
    segment.insert(segment.end(), fields.begin(), fields.end());
    return segment;
}

// JPEG heads of every layout the library writes and many damaged ones: the detector, which walks the markers of the
// head it read without the library where it is certain of the answer, answers as the reader's own probe (the
// library's header read on the file) with the same size. Cut, lengthened, reordered and changed headers are among them.
TEST(HeadProbe, JpegHeadsAnswerAsTheLibrary) {
    RegisterImageFormats();
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    struct cCase {
        std::string name;
        tBytes bytes;
    };
    std::vector<cCase> cases;
    const tBytes baseline = LibraryJpeg(64, 48, 3, false, false, 0);
    const struct {
        const char* name;
        tBytes bytes;
    } sounds[] = {
        {"baseline", baseline},
        {"grey", LibraryJpeg(33, 17, 1, false, false, 0)},
        {"cmyk", LibraryJpeg(40, 24, 4, false, false, 0)},
        {"progressive", LibraryJpeg(64, 48, 3, true, false, 0)},
        {"progressive grey", LibraryJpeg(20, 70, 1, true, false, 0)},
        {"arithmetic", LibraryJpeg(64, 48, 3, false, true, 0)},
        {"restart markers", LibraryJpeg(64, 48, 3, false, false, 2)},
        {"largest", LibraryJpeg(65500, 2, 1, false, false, 0)},
    };
    const tBytes exif = Segment(0xE1, [] {
        tBytes fields = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
        fields.resize(300, 0x5A);
        return fields;
    }());
    for (const auto& sound : sounds) {
        const std::string name = sound.name;
        const tBytes& jpeg = sound.bytes;
        const std::vector<cJpegSegment> segments = SegmentsToScan(jpeg);
        const cJpegSegment frameSegment = FrameOf(segments);
        const size_t frame = frameSegment.at;
        const tBytes frameBytes(jpeg.begin() + long(frameSegment.at), jpeg.begin() + long(frameSegment.end));
        cases.push_back({name, jpeg});
        cases.push_back({name + " exif", Inserted(jpeg, 2, exif)});
        cases.push_back({name + " comment and app2 before the frame",
                         Inserted(jpeg, frame, Inserted(Segment(0xFE, {'h', 'i'}), 6, Segment(0xE2, {1, 2, 3})))});
        tBytes prefixed = {'F', 'S', 'P', 'A'};
        prefixed.resize(128, 0);
        cases.push_back({name + " after a prefix block", Inserted(jpeg, 0, prefixed)});
        // Cut at every marker and just after it, in its length and in its fields.
        for (const cJpegSegment& segment : segments)
            for (const size_t cut : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(5),
                                     segment.end - segment.at - 1, segment.end - segment.at})
                if (segment.at + cut < jpeg.size())
                    cases.push_back({name + " cut at " + std::to_string(segment.at + cut),
                                     tBytes(jpeg.begin(), jpeg.begin() + long(segment.at + cut))});
        // Every segment's length one too short, one too long, 0, 1 and the largest.
        for (const cJpegSegment& segment : segments) {
            if (segment.marker == 0xD8)
                continue;
            const uint32_t length = uint32_t(segment.end - segment.at - 2);
            for (const uint32_t wrong : {length - 1, length + 1, 0u, 1u, 2u, 0xFFFFu}) {
                tBytes bytes = Changed(jpeg, segment.at + 2, uint8_t(wrong >> 8));
                bytes[segment.at + 3] = uint8_t(wrong);
                cases.push_back(
                    {name + " marker " + std::to_string(segment.marker) + " length " + std::to_string(wrong), bytes});
            }
        }
        // Markers before the frame: reserved and unsupported ones, parameterless ones, fill and stray bytes, a second
        // start, the end, arithmetic conditioning, a line count, a bad restart interval.
        const struct {
            const char* name;
            tBytes bytes;
        } before[] = {
            {"JPG0", Segment(0xF0, {0, 0})},
            {"JPG", Segment(0xC8, {0, 0})},
            {"DHP", Segment(0xDE, {0, 0})},
            {"SOF3", Segment(0xC3, {8, 0, 1, 0, 1, 1, 1, 0x11, 0})},
            {"TEM", {0xFF, 0x01}},
            {"RST0", {0xFF, 0xD0}},
            {"fill", {0xFF, 0xFF, 0xFF}},
            {"stray bytes", {0x12, 0x34}},
            {"stuffed zero", {0xFF, 0x00}},
            {"SOI", {0xFF, 0xD8}},
            {"EOI", {0xFF, 0xD9}},
            {"DAC", Segment(0xCC, {0x00, 0x10, 0x10, 0x05})},
            {"DAC bad", Segment(0xCC, {0x00, 0x01})},
            {"DNL", Segment(0xDC, {0, 48})},
            {"DRI", Segment(0xDD, {0, 4})},
            {"DRI long", Segment(0xDD, {0, 4, 0})},
            {"DQT table 4", Segment(0xDB, tBytes(65, 4))},
            {"DQT 16 bits", Segment(0xDB, Filled(129, 1, {{0, 0x11}}))},
            {"DQT 16 bits short", Segment(0xDB, Filled(65, 1, {{0, 0x11}}))},
            {"DQT two tables", Segment(0xDB, Filled(130, 1, {{0, 0x00}, {65, 0x03}}))},
            {"DHT slot 4", Segment(0xC4, Filled(18, 0, {{0, 0x14}, {1, 1}}))},
            {"DHT class 2", Segment(0xC4, Filled(18, 0, {{0, 0x20}, {1, 1}}))},
            {"DHT counts beyond", Segment(0xC4, Filled(18, 0, {{0, 0x11}, {1, 2}}))},
            {"DHT counts above 256", Segment(0xC4, Filled(17 + 300, 0,
                                                          {{0, 0x01},
                                                           {1, 19},
                                                           {2, 19},
                                                           {3, 19},
                                                           {4, 19},
                                                           {5, 19},
                                                           {6, 19},
                                                           {7, 19},
                                                           {8, 19},
                                                           {9, 19},
                                                           {10, 19},
                                                           {11, 19},
                                                           {12, 19},
                                                           {13, 19},
                                                           {14, 19},
                                                           {15, 19},
                                                           {16, 19}}))},
            {"DHT short rest", Segment(0xC4, Filled(23, 0, {{1, 1}}))},
            {"frame twice", frameBytes},
        };
        for (const auto& b : before)
            cases.push_back({name + " " + b.name + " before the frame", Inserted(jpeg, frame, b.bytes)});
        // The frame removed, and moved after a reserved marker.
        tBytes without = jpeg;
        without.erase(without.begin() + long(frameSegment.at), without.begin() + long(frameSegment.end));
        cases.push_back({name + " no frame", without});
        cases.push_back({name + " frame after a reserved marker",
                         Inserted(without, 2, Inserted(frameBytes, 0, Segment(0xF7, {1})))});
        // Every byte of the frame and scan headers changed to values that matter: precisions, sizes, component counts
        // and identifiers, sampling factors, table numbers.
        for (size_t at = frameSegment.at + 2; at < frameSegment.end; ++at)
            for (const uint8_t value : {0, 1, 4, 5, 11, 12, 0x41, 0xFF})
                cases.push_back({name + " frame byte " + std::to_string(at) + " " + std::to_string(value),
                                 Changed(jpeg, at, value)});
        const cJpegSegment& scan = SegmentOf(segments, 0xDA);
        for (size_t at = scan.at + 2; at < scan.end; ++at)
            for (const uint8_t value : {0, 1, 2, 3, 5, 0x14, 0xFF})
                cases.push_back({name + " scan byte " + std::to_string(at) + " " + std::to_string(value),
                                 Changed(jpeg, at, value)});
    }
    // The first bytes of every segment of the baseline's header (marker, length, table selector and the first code
    // counts) flipped in their lowest and highest bit; the table values themselves the library takes as they come.
    for (const cJpegSegment& segment : SegmentsToScan(baseline))
        for (size_t at = segment.at; at < std::min(segment.end, segment.at + 8); ++at)
            for (const uint8_t flip : {0x01, 0x80})
                cases.push_back({"baseline byte " + std::to_string(at) + " ^ " + std::to_string(flip),
                                 Changed(baseline, at, uint8_t(baseline[at] ^ flip))});

    const cImageFormatReader* reader = FindImageFormatReader(kImageFormatJpeg);
    ASSERT_NE(reader, nullptr);
    int32_t accepted = 0;
    const std::string path = folder / "head.jpg";
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file each time: rewriting one in place makes some file systems write it out on every close.
        std::remove(path.c_str());
        Put(path, c.bytes);
        cImageFileInfo own;
        const bool owns = reader->probe(PathOf(path), own);
        cImageFileInfo detected;
        ASSERT_EQ(DetectImageFileFormat(PathOf(path), &detected, true) == kImageFormatJpeg, owns);
        if (!owns)
            continue;
        ++accepted;
        EXPECT_EQ(detected.width, own.width);
        EXPECT_EQ(detected.height, own.height);
    }
    // Both answers occur, many times each.
    EXPECT_GE(accepted, int32_t(cases.size() / 5));
    EXPECT_LE(accepted, int32_t(cases.size() * 4 / 5));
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

// Readers one after another on one thread, each reading further than the one before (a piece, the whole rest of a
// larger file, a rest too large to keep), then a small one again, and two readers alive at once: each reads its own
// file's bytes and the walks count every image.
TEST(HeadProbe, ReadersOneAfterAnotherKeepTheirOwnBytes) {
    RegisterImageFormats();
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    struct cCase {
        int32_t width, height, images;
    } const cases[] = {{60, 50, 2}, {400, 300, 2}, {900, 700, 3}, {60, 50, 3}, {400, 300, 1}};
    std::vector<tBytes> files;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const cCase& c = cases[i];
        files.push_back(GifFile(c.width, c.height, c.images));
        const std::string path = folder / ("g" + std::to_string(i) + ".gif");
        Put(path, files.back());
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, false), kImageFormatGif) << i;
        EXPECT_EQ(info.frameCount, c.images) << i;
        EXPECT_EQ(info.width, c.width) << i;
    }
    ASSERT_GT(files[2].size(), size_t(1) << 20);

    const cFilePath first = PathOf(folder / "g1.gif");
    const cFilePath second = PathOf(folder / "g4.gif");
    cOpenedImageFile openedFirst(first), openedSecond(second);
    ASSERT_NE(openedFirst.Head(), nullptr);
    ASSERT_NE(openedSecond.Head(), nullptr);
    cImageFileHeadReader readerFirst(*openedFirst.Head());
    cImageFileHeadReader readerSecond(*openedSecond.Head());
    tBytes bytesFirst(files[1].size()), bytesSecond(files[4].size());
    for (size_t at = 0; at < bytesFirst.size(); at += 50000) {
        const size_t count = std::min<size_t>(50000, bytesFirst.size() - at);
        ASSERT_EQ(readerFirst.Read(bytesFirst.data() + at, count), count);
        if (at < bytesSecond.size()) {
            const size_t other = std::min(count, bytesSecond.size() - at);
            ASSERT_EQ(readerSecond.Read(bytesSecond.data() + at, other), other);
        }
    }
    EXPECT_EQ(bytesFirst, files[1]);
    EXPECT_EQ(bytesSecond, files[4]);
}

} // namespace
