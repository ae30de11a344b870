/*
 * Turns PCX bytes into pixels and back, and registers the reader with the image format detector.
 * Reading, probing and palette loading all go through ParsePcxHeader, so a file whose header the
 * probe accepts meets the same header rules when it is loaded. Inside the file, functions that can
 * refuse return nullptr for success or a fixed text giving the reason; the public calls turn that
 * into their own number codes. The writers build the complete file in memory, header first, then
 * coded rows, then for one plane the palette, and hand it over in one write.
 */
#include "formats/codecs/pcx_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "formats/codecs/narrow_path_reader.h"
#include "formats/internal/byte_order.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kHeaderSize = 128;
// One marker byte and 256 entries of three bytes: 1 + 3 * 256 = 769.
constexpr int32_t kPaletteBlockSize = 769;

// ParsePcxHeader fills these before it checks them, so they may be used only after it has returned
// nullptr.
struct cPcxHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 0;
    int32_t bytesPerLine = 0;
};

// The header test of the readers; the declared size must be one that the coded bytes can hold (a byte of run
// length codes at most 63 bytes).
const char* ParsePcxHeader(const uint8_t* data, size_t size, cPcxHeader& header) {
    // Must come first: the fields below are read at fixed offsets up to byte 67.
    if (size < size_t(kHeaderSize))
        return "the file is too short for the header";
    if (data[0] != 10 || data[1] != 5 || data[2] != 1 || data[3] != 8)
        return "the header is not that of a run-length coded 8-bit version 5 file";
    // The corners are inclusive, hence the + 1: a left of 0 and a right of 639 give a width of
    // 640. A right edge before the left one gives zero or less, which is refused below.
    header.width = int32_t(LittleEndian16(data + 8)) - LittleEndian16(data + 4) + 1;
    header.height = int32_t(LittleEndian16(data + 10)) - LittleEndian16(data + 6) + 1;
    header.planes = data[65];
    header.bytesPerLine = LittleEndian16(data + 66);
    if (header.planes != 1 && header.planes != 3 && header.planes != 4)
        return "the plane count is not 1, 3 or 4";
    if (header.width <= 0 || header.height <= 0)
        return "the declared size is empty or negative";
    // Keeps x below the length of a plane when DecodePcx indexes it by column; bytes beyond the
    // width are padding.
    if (header.bytesPerLine < header.width)
        return "the scan lines are shorter than the picture's width";
    if (int64_t(header.width) * header.height > kPcxMaxPixels)
        return "the declared size is beyond the limit";
    // Keeps the coded length below from going negative when the palette is subtracted.
    if (size < size_t(kHeaderSize + kPaletteBlockSize) && header.planes == 1)
        return "the palette is missing";
    // A one-plane file of 1000 bytes has 1000 - 128 - 769 = 103 coded bytes, so at most 63 * 103 =
    // 6489 decoded ones: 100 x 64 passes and 100 x 65 is refused. With no coded bytes every size
    // is refused.
    const int64_t coded = int64_t(size) - kHeaderSize - (header.planes == 1 ? kPaletteBlockSize : 0);
    if (int64_t(header.planes) * header.bytesPerLine * header.height > 63 * coded)
        return "the declared size is beyond what the file holds";
    return nullptr;
}

bool ReadFile(const char* path, std::vector<char>& bytes) {
    return nNarrowPathReader::ReadFile(path, kPcxMaxFileBytes, bytes);
}

// The palette at the end of a one-plane file: the byte 12 and 256 entries of red, green, blue.
const char* ReadPcxPalette(const uint8_t* data, size_t size, cRGBAPixel* palette) {
    // ParsePcxHeader makes this test for one plane only, and ReadPCXPalette also comes here with
    // files of 3 or 4 planes.
    if (size < size_t(kHeaderSize + kPaletteBlockSize))
        return "the palette is missing";
    const uint8_t* block = data + size - kPaletteBlockSize;
    if (block[0] != 12)
        return "the palette does not start with its marker";
    // Pixels are initialised in the order blue, green, red, alpha, so the file's red, green, blue
    // is reversed. Nothing is written to the palette before the marker has been accepted.
    for (int32_t i = 0; i < 256; ++i)
        palette[i] = {block[1 + 3 * i + 2], block[1 + 3 * i + 1], block[1 + 3 * i], 255};
    return nullptr;
}

const char* DecodePcx(const uint8_t* data, size_t size, cRGBABlock* image) {
    cPcxHeader header;
    if (const char* refusal = ParsePcxHeader(data, size, header))
        return refusal;
    cRGBAPixel palette[256];
    if (header.planes == 1)
        if (const char* refusal = ReadPcxPalette(data, size, palette))
            return refusal;
    // Rows must stop before the palette, or its bytes would be decoded as pixels.
    const size_t end = header.planes == 1 ? size - kPaletteBlockSize : size;
    const int32_t rows = std::min(header.height, image->Height());
    const int32_t columns = std::min(header.width, image->Width());
    // One scan line holds its planes one after the other, and runs may cross from plane to plane,
    // so the whole line is decoded before any pixel is set.
    const size_t lineSize = size_t(header.planes) * size_t(header.bytesPerLine);
    std::vector<uint8_t> line(lineSize);
    size_t at = kHeaderSize;
    for (int32_t y = 0; y < rows; ++y) {
        for (size_t filled = 0; filled < lineSize;) {
            if (at >= end)
                return "the coded rows end early";
            uint8_t value = data[at++];
            size_t count = 1;
            // The two top bits mark a run and the low six give its length: 197, 7 stands for five
            // bytes of 7. A length of 0 (192) adds nothing, but both bytes are consumed, so the
            // loop still ends.
            if (value >= 192) {
                if (at >= end)
                    return "the coded rows end early";
                count = value & 63;
                value = data[at++];
            }
            // A run that would pass the end of the scan line is cut there.
            count = std::min(count, lineSize - filled);
            std::fill_n(line.begin() + std::ptrdiff_t(filled), count, value);
            filled += count;
        }
        const uint8_t* red = line.data();
        const uint8_t* green = red + header.bytesPerLine;
        const uint8_t* blue = green + header.bytesPerLine;
        const uint8_t* alpha = blue + header.bytesPerLine;
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            if (header.planes == 1) {
                // With one plane the first plane holds palette indices, not red.
                row[x] = palette[red[x]];
            } else if (header.planes == 3) {
                row[x] = {blue[x], green[x], red[x], 255};
            } else if (alpha[x] == 255) {
                row[x] = {blue[x], green[x], red[x], 255};
            } else {
                // The image keeps colours multiplied by alpha, while the file has them straight:
                // 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down.
                const auto premultiply = [a = alpha[x]](uint8_t c) { return uint8_t(c * a / 255); };
                row[x] = {premultiply(blue[x]), premultiply(green[x]), premultiply(red[x]), alpha[x]};
            }
        }
    }
    return nullptr;
}

// Bytes not set here stay zero, among them the left and top corners at 4 and 6, which is why the
// right and bottom are width - 1 and height - 1. Bytes per line equal the width, so the writers
// must add no padding.
std::vector<uint8_t> Header(int32_t width, int32_t height, int32_t planes) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    const auto put16 = [&out](int32_t at, int32_t value) {
        out[size_t(at)] = uint8_t(value);
        out[size_t(at) + 1] = uint8_t(value >> 8);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, width);
    put16(14, height);
    out[65] = uint8_t(planes);
    put16(66, width);
    put16(70, width);
    put16(72, height);
    return out;
}

// Each byte on its own: a value above 62 as a run of one.
void PutCoded(std::vector<uint8_t>& out, uint8_t value) {
    // 193 is 192 + 1, a run of one. Values from 192 up need it, since a reader would otherwise
    // take them for run lengths.
    if (value > 62)
        out.push_back(193);
    out.push_back(value);
}

// The width itself is stored as bytes per line in 16 bits, so it ends at 65535; the height is read
// back from height - 1, so 65536 still fits.
bool FitsHeader(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65536;
}

int32_t SavePcxBytes(const char* path, const std::vector<uint8_t>& bytes) {
    return WriteWholeFile(cFilePath(MultiByteToWString(path, 1)), bytes.data(), bytes.size()) == 0 ? 1 : 0;
}

int32_t WritePlanes(const char* path, const cRGBABlock* image, int32_t planes) {
    if (path == nullptr || image == nullptr || !image->HasPixels() || !FitsHeader(image->Width(), image->Height()))
        return 0;
    const int32_t width = image->Width();
    std::vector<uint8_t> out = Header(width, image->Height(), planes);
    // Twice the plane bytes is the most PutCoded can produce, so the rows cause no reallocation.
    out.reserve(kHeaderSize + size_t(width) * size_t(image->Height()) * size_t(planes) * 2);
    for (int32_t y = 0; y < image->Height(); ++y) {
        const cRGBAPixel* row = image->Row(y);
        // Colours made straight again for a file with alpha.
        const auto colour = [planes](uint8_t c, uint8_t a) {
            // 100 at alpha 128 becomes 100 * 255 / 128 = 199. The cap at 255 catches colours
            // larger than their alpha, and an alpha of 0 leaves the colour as it is rather than
            // dividing by zero.
            return planes == 4 && a != 0 ? uint8_t(std::min(255, c * 255 / a)) : c;
        };
        for (int32_t x = 0; x < width; ++x)
            PutCoded(out, colour(row[x].r, row[x].a));
        for (int32_t x = 0; x < width; ++x)
            PutCoded(out, colour(row[x].g, row[x].a));
        for (int32_t x = 0; x < width; ++x)
            PutCoded(out, colour(row[x].b, row[x].a));
        if (planes == 4)
            for (int32_t x = 0; x < width; ++x)
                PutCoded(out, row[x].a);
    }
    return SavePcxBytes(path, out);
}

} // namespace

namespace {

// The probe's decision on the first `got` bytes of the file (at most the header's size) and the file's size.
int32_t ProbeHeader(const uint8_t* head, size_t got, int64_t size, int32_t* width, int32_t* height, int32_t* bits) {
    cPcxHeader header;
    // ParsePcxHeader is given the size of the whole file, though only the head is in memory: it
    // reads nothing past the header and needs the full size to judge the declared one. A size of
    // -1 from a failed ftell is refused here, before the conversion to size_t.
    if (got != size_t(kHeaderSize) || size < kPaletteBlockSize || ParsePcxHeader(head, size_t(size), header) != nullptr)
        return -1;
    if (width != nullptr)
        *width = header.width;
    if (height != nullptr)
        *height = header.height;
    if (bits != nullptr)
        *bits = 8;
    return 0;
}

// The detector's probe on the head it read: the same decision as ProbePCX's on the same bytes.
int32_t ProbePcxHead(const cImageFileHead& head, cImageFileInfo& info) {
    // The detector's head may be longer than the header, and ProbeHeader accepts exactly the
    // header's length.
    const size_t got = std::min(head.length, size_t(kHeaderSize));
    // ProbeHeader's 0 for success becomes the 1 that this probe returns.
    return ProbeHeader(head.bytes, got, int64_t(head.fileSize), &info.width, &info.height, nullptr) == 0 ? 1 : 0;
}

} // namespace

int32_t ProbePCX(const char* path, int32_t* width, int32_t* height, int32_t* bits) {
    return nNarrowPathReader::ProbeFile<kHeaderSize>(path, width, height, bits, &ProbeHeader);
}

int32_t ReadPCX(const char* path, cRGBABlock* image, std::string* reason) {
    return nNarrowPathReader::Read(path, kPcxMaxFileBytes, image, reason, &DecodePcx);
}

// The palette must have room for 256 pixels; when 0 is returned it has not been changed.
int32_t ReadPCXPalette(const char* path, cRGBAPixel* palette) {
    std::vector<char> bytes;
    if (palette == nullptr || !ReadFile(path, bytes))
        return 0;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    cPcxHeader header;
    if (ParsePcxHeader(data, bytes.size(), header) != nullptr || ReadPcxPalette(data, bytes.size(), palette) != nullptr)
        return 0;
    return 256;
}

int32_t WritePCX24(const char* path, const cRGBABlock* image) {
    return WritePlanes(path, image, 3);
}

int32_t WritePCX32(const char* path, const cRGBABlock* image) {
    return WritePlanes(path, image, 4);
}

int32_t WritePCX8(const char* path, const uint8_t* indices, int32_t width, int32_t height, const uint8_t* palette) {
    if (path == nullptr || indices == nullptr || palette == nullptr || !FitsHeader(width, height))
        return 0;
    std::vector<uint8_t> out = Header(width, height, 1);
    // Indices are read without gaps between rows. The count is 64-bit because 65535 x 65536 does
    // not fit in 32 bits.
    for (int64_t i = 0; i < int64_t(width) * height; ++i)
        PutCoded(out, indices[i]);
    // The marker and the palette are written as plain bytes, not through PutCoded: the reader
    // finds the block by counting 769 bytes back from the end, so nothing may follow it either.
    out.push_back(12);
    for (int32_t i = 0; i < 256; ++i) {
        // Entry i starts at byte 4 * i as blue, green, red, so it is taken backwards; the fourth
        // byte is not read.
        out.push_back(palette[4 * i + 2]);
        out.push_back(palette[4 * i + 1]);
        out.push_back(palette[4 * i]);
    }
    return SavePcxBytes(path, out);
}

namespace {

// The list ends with nullptr.
const char16_t* const kPcxExtensions[] = {u".pcx", nullptr};

} // namespace

void RegisterPcxFormat() {
    // The path probe and the head probe registered below both decide through ProbeHeader, so a
    // change to the rules belongs there or in ParsePcxHeader.
    RegisterImageFormatReader({kImageFormatPcx, kPcxExtensions, false, &nNarrowPathReader::ProbeForDetector<&ProbePCX>,
                               &nNarrowPathReader::LoadForDetector<&ReadPCX>});
    RegisterImageFormatHeadProbe(kImageFormatPcx, &ProbePcxHead);
}
