/*
 * Probes, reads and writes BMP pictures, working on bytes held in memory. ParseBmpHeader and
 * CheckSize serve both the probes and the reader, which then adds its own checks of planes,
 * compression and colour table. cBmpReader goes from header to palette to pixels and hands back
 * null, or a fixed text saying why it stopped. The writers put headers, palette and bottom-up rows
 * into one vector and give it to SaveBmpBytes, which warns about a failed save. Registration
 * connects the probes and the loader to the image detector.
 */
#include "formats/codecs/bmp_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/codecs/narrow_path_reader.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
constexpr int32_t kCoreHeaderSize = 12;

// Each byte is made unsigned before its shift, since a promoted int shifted by 24 could reach the
// sign bit.
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Low byte first: 1078, which is 0x0436, goes out as 0x36 then 0x04.
void PutLittle16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
    PutLittle16(out, value & 0xFFFF);
    PutLittle16(out, value >> 16);
}

// Bytes of one padded row: a multiple of 4, at least 4.
int64_t RowSize(int64_t width, int32_t bits) {
    // Computed in 64 bits because width times bits can exceed 32. Thirteen pixels at 24 bits need
    // 39 bytes and are padded to 40; one pixel at 1 bit needs 1 byte and takes 4.
    return std::max<int64_t>(4, ((width * bits + 7) / 8 + 3) & ~int64_t(3));
}

// What the headers of a file say, checked against the file's size.
struct cBmpHeader {
    bool core = false;
    int32_t width = 0;
    int32_t height = 0; // as stored: negative for rows from the top
    int32_t planes = 0;
    int32_t bits = 0;
    // Stays 0 for a core header, which has no such field, so those files are read as plain rows.
    uint32_t compression = 0;
    // 0 means the full table for the depth, for example 16 entries at 4 bits.
    uint32_t colorsUsed = 0;
    uint32_t headerSize = 0;
    // Counted from the start of the file, not from the end of the headers.
    uint32_t pixelOffset = 0;
};

// Returns null once the fields are filled, else the reason. It checks just enough to read the
// fields; the size and offset stay unverified until CheckSize has passed them.
const char* ParseBmpHeader(const uint8_t* data, size_t size, cBmpHeader& header) {
    // Amounts to a minimum of 26 bytes, the shorter header pair, which covers the reads up to the
    // header size and all core fields. The 54 bytes of the longer pair are required below, once
    // the header is known not to be a core one.
    if (size < size_t(kFileHeaderSize + kInfoHeaderSize) && size < size_t(kFileHeaderSize + kCoreHeaderSize))
        return "the file is too short for the headers";
    if (std::memcmp(data, "BM", 2) != 0)
        return "the file does not start with \"BM\"";
    header.pixelOffset = Get32(data + 10);
    const uint8_t* info = data + kFileHeaderSize;
    header.headerSize = Get32(info);
    if (header.headerSize == uint32_t(kCoreHeaderSize)) {
        header.core = true;
        header.width = int16_t(LittleEndian16(info + 4));
        header.height = int16_t(LittleEndian16(info + 6));
        header.planes = LittleEndian16(info + 8);
        header.bits = LittleEndian16(info + 10);
    } else {
        if (size < size_t(kFileHeaderSize + kInfoHeaderSize) || header.headerSize < uint32_t(kInfoHeaderSize))
            return "the information header is short";
        header.width = int32_t(Get32(info + 4));
        header.height = int32_t(Get32(info + 8));
        header.planes = LittleEndian16(info + 12);
        header.bits = LittleEndian16(info + 14);
        header.compression = Get32(info + 16);
        header.colorsUsed = Get32(info + 32);
    }
    return nullptr;
}

// The limits every reader applies before it trusts the declared size.
const char* CheckSize(const cBmpHeader& header, size_t size) {
    // INT32_MIN has no positive counterpart in 32 bits. Refusing it here lets ProbeHeaders take
    // the absolute height as an int32_t.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return "the declared size is empty or negative";
    const int64_t height = std::abs(int64_t(header.height));
    // Both factors are below 2^31, so the 64-bit product cannot overflow before it is compared.
    if (int64_t(header.width) * height > kBmpMaxPixels)
        return "the declared size is beyond the limit";
    if (header.pixelOffset > size)
        return "the pixel offset lies beyond the end of the file";
    // The byte count is known in advance only for plain rows; RLE8 data is checked while it is
    // decoded. A picture of 3 x 4 pixels at 24 bits has rows of 12 bytes, so 12 * 3 + 9 = 45 bytes
    // must follow the pixel offset.
    if (header.compression == 0 || header.compression == 3) {
        // The last row need not carry its padding.
        const int64_t needed =
            RowSize(header.width, header.bits) * (height - 1) + (int64_t(header.width) * header.bits + 7) / 8;
        if (int64_t(size) - header.pixelOffset < needed)
            return "the declared size is beyond what the file holds";
    }
    return nullptr;
}

// The reading of one file, from memory: every access is checked against the end.
class cBmpReader {
public:
    // Keeps the pointers without copying, so the bytes and the image must outlive the reader.
    cBmpReader(const uint8_t* data, size_t size, cRGBABlock* image) : mData(data), mSize(size), mImage(image) {}

    // The order matters: the size must pass before any row is addressed, and the palette must be
    // loaded before pixels are looked up in it. Until decoding starts the image is untouched, so a
    // refusal up to that point leaves it as it was.
    const char* Read() {
        if (const char* refusal = ParseBmpHeader(mData, mSize, mHeader))
            return refusal;
        if (mHeader.planes != 1)
            return "the plane count is not 1";
        if (!mHeader.core && mHeader.compression != 0 && mHeader.compression != 1 && mHeader.compression != 3)
            return "the compression is not supported";
        if (const char* refusal = CheckSize(mHeader, mSize))
            return refusal;
        if (const char* refusal = ReadColourTable())
            return refusal;
        // Limiting to the smaller of picture and image lets the caller pass an image of another
        // size: surplus file pixels are skipped and surplus image pixels are not written by the
        // row reader.
        mColumns = std::min(mHeader.width, mImage->Width());
        mRows = int32_t(std::min<int64_t>(std::abs(int64_t(mHeader.height)), mImage->Height()));
        if (!mHeader.core && mHeader.compression == 1)
            return ReadRle8();
        return ReadRows();
    }

private:
    const char* ReadColourTable() {
        const bool present = mHeader.core ? mHeader.bits < 24 : mHeader.bits <= 8;
        if (!present)
            return nullptr;
        // The image keeps 256 colours: deeper tables (a core header of 16 bits, a count above 256) are refused.
        uint64_t entries =
            mHeader.core || mHeader.colorsUsed == 0 ? (uint64_t(1) << std::min(mHeader.bits, 31)) : mHeader.colorsUsed;
        // Must come before the fill loop, because mPalette has 256 places. It also bounds the size
        // computed below.
        if (mHeader.bits == 0 || entries > 256)
            return "the colour table has more than 256 entries";
        const int32_t entrySize = mHeader.core ? 3 : 4;
        // The table follows the header at its declared length: with a header of 124 bytes it
        // starts at 14 + 124 = 138.
        const uint64_t start = uint64_t(kFileHeaderSize) + mHeader.headerSize;
        if (start + entries * entrySize > mSize)
            return "the colour table is cut short";
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t* entry = mData + start + i * entrySize;
            // The fourth byte of a long entry is ignored and the colour made opaque. Places beyond
            // the stored entries keep their zeros, so a pixel index past the table gives
            // transparent black instead of a read out of bounds.
            mPalette[i] = {entry[0], entry[1], entry[2], 255};
        }
        return nullptr;
    }

    // The image row that the file's row r (in file order) goes to, or -1 when it is not read.
    int32_t ImageRow(int64_t r) const {
        if (r < 0 || r >= mRows)
            return -1;
        // A bottom-up file fills from the image's last row: in an image 4 rows high, file row 0
        // goes to row 3 and file row 1 to row 2.
        return mHeader.height < 0 ? int32_t(r) : int32_t(mImage->Height() - 1 - r);
    }

    // Decodes pairs of bytes: a count above 0 repeats one index, and a count of 0 makes the second
    // byte a command or the length of a literal run. Success needs the explicit end-of-picture
    // command; running out of bytes is a refusal, with the pixels decoded so far left in the
    // image.
    const char* ReadRle8() {
        // Moves and rows that end early leave pixels unset, so these need a defined value
        // beforehand.
        mImage->Clear();
        const int64_t fileRows = std::abs(int64_t(mHeader.height));
        size_t at = mHeader.pixelOffset;
        int64_t x = 0;
        int64_t r = 0;
        // Pixels outside the image are dropped but x still advances, so a run longer than its row
        // is cut and does not wrap into the next one.
        const auto set = [&](uint8_t index) {
            const int32_t y = ImageRow(r);
            if (y >= 0 && x < mColumns)
                mImage->At(int32_t(x), y) = mPalette[index];
            ++x;
        };
        for (;;) {
            // Each turn consumes at least these two bytes, so the loop ends at the latest with the
            // data.
            if (at + 2 > mSize)
                return "the run-length data ends early";
            const uint8_t count = mData[at];
            const uint8_t value = mData[at + 1];
            at += 2;
            if (count > 0) {
                for (int32_t i = 0; i < count; ++i)
                    set(value);
                continue;
            }
            if (value == 0) {
                x = 0;
                ++r;
            } else if (value == 1) {
                return nullptr;
            } else if (value == 2) {
                if (at + 2 > mSize)
                    return "the run-length data ends early";
                // Both steps are relative and unsigned, so a move cannot go back. Landing exactly
                // at the row's width is accepted, since no pixel is set there; a row equal to the
                // picture's height is not.
                x += mData[at];
                r += mData[at + 1];
                at += 2;
                if (x > mHeader.width || r >= fileRows)
                    return "a run-length move goes past the row or the picture";
            } else {
                // Literal runs are filled up to an even length: 3 indices occupy 4 bytes. The
                // check uses the padded length because that is how far the position moves.
                const size_t padded = (size_t(value) + 1) & ~size_t(1);
                if (at + padded > mSize)
                    return "the run-length data ends early";
                for (int32_t i = 0; i < value; ++i)
                    set(mData[at + i]);
                at += padded;
            }
        }
    }

    // Converts the first mColumns pixels of one file row. The caller must have checked that the
    // source holds the whole row and that the target row lies in the image.
    void ConvertRow(const uint8_t* source, cRGBAPixel* row) {
        switch (mHeader.bits) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 is found in byte 1 after a shift by 5.
            for (int32_t x = 0; x < mColumns; ++x)
                row[x] = mPalette[(source[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 2:
            for (int32_t x = 0; x < mColumns; ++x)
                row[x] = mPalette[(source[x >> 2] >> (2 * (x & 3))) & 3];
            break;
        case 4:
            // Even columns sit in the upper half of a byte, odd ones in the lower half.
            for (int32_t x = 0; x < mColumns; ++x)
                row[x] = mPalette[(x & 1) != 0 ? source[x >> 1] & 15 : source[x >> 1] >> 4];
            break;
        case 8:
            for (int32_t x = 0; x < mColumns; ++x)
                row[x] = mPalette[source[x]];
            break;
        case 16:
            for (int32_t x = 0; x < mColumns; ++x) {
                const uint16_t value = LittleEndian16(source + 2 * x);
                // Widens 5 bits to 8 by repeating the top bits at the low end: 16 becomes 128 + 2
                // = 130. Blue is in the lowest five bits, and the topmost bit of the value is
                // ignored.
                const auto expand = [](uint32_t c) { return uint8_t(c * 8 + (c >> 3)); };
                row[x] = {expand(value & 31), expand((value >> 5) & 31), expand((value >> 10) & 31), 255};
            }
            break;
        case 24:
            for (int32_t x = 0; x < mColumns; ++x, source += 3)
                row[x] = {source[0], source[1], source[2], 255};
            break;
        case 32:
            for (int32_t x = 0; x < mColumns; ++x, source += 4) {
                row[x] = {source[0], source[1], source[2], source[3]};
                // Premultiplied colours cannot exceed their alpha, so a pixel of 10, 20, 30 with 0
                // proves that the fourth byte is something else. One such pixel decides for the
                // whole picture.
                mColourAboveAlpha |= source[0] > source[3] || source[1] > source[3] || source[2] > source[3];
            }
            break;
        default:
            break;
        }
    }

    const char* ReadRows() {
        const int64_t rowSize = RowSize(mHeader.width, mHeader.bits);
        const char* refusal = nullptr;
        int32_t done = 0;
        for (; done < mRows; ++done) {
            // Rows are found from the file's own width and padding, not from the image's, so a
            // narrower image still steps over whole file rows. The 64-bit sum cannot wrap.
            const uint64_t start = mHeader.pixelOffset + uint64_t(rowSize) * done;
            const uint64_t used = (uint64_t(mHeader.width) * mHeader.bits + 7) / 8;
            if (start + used > mSize) {
                refusal = "the pixel rows end early";
                break;
            }
            ConvertRow(mData + start, mImage->Row(ImageRow(done)));
        }
        // A fourth byte that is not alpha (colours above it) makes the picture opaque.
        if (mHeader.bits == 32 && mColourAboveAlpha)
            for (int32_t r = 0; r < done; ++r) {
                // Runs after the conversion because the deciding pixel may be in the last row,
                // when earlier rows already hold their fourth byte as alpha.
                cRGBAPixel* row = mImage->Row(ImageRow(r));
                for (int32_t x = 0; x < mColumns; ++x)
                    row[x].a = 255;
            }
        return refusal;
    }

    const uint8_t* mData;
    size_t mSize;
    cRGBABlock* mImage;
    cBmpHeader mHeader;
    cRGBAPixel mPalette[256] = {};
    int32_t mColumns = 0;
    int32_t mRows = 0;
    // Gathered over all converted rows, so a reader object serves for one file.
    bool mColourAboveAlpha = false;
};

void Warn(uint32_t text, const char* path) {
    cWString message = nBase::nUserInteraction::LocalizedText(text);
    // Only this text is followed by the path on a line of its own.
    if (text == kTextCannotCreate) {
        message += u"\n";
        message += MultiByteToWString(path, 1);
    }
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// Starts a file of the given depth: both headers (and nothing of the colour table).
std::vector<uint8_t> Headers(int32_t width, int32_t height, int32_t bits, uint32_t colorsUsed, uint32_t pixelOffset,
                             uint64_t fileSize) {
    std::vector<uint8_t> out;
    // Reserves room for the entire file, so the rows the callers append need no reallocation.
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    PutLittle32(out, uint32_t(fileSize));
    PutLittle32(out, 0);
    PutLittle32(out, pixelOffset);
    PutLittle32(out, kInfoHeaderSize);
    PutLittle32(out, uint32_t(width));
    // The height is stored positive, which declares bottom-up rows; the writers must therefore
    // append the last row first.
    PutLittle32(out, uint32_t(height));
    PutLittle16(out, 1);
    PutLittle16(out, uint32_t(bits));
    // The fifth value lands 32 bytes into the information header, where ParseBmpHeader looks for
    // the colours used. The first is the compression, 0 for plain rows.
    for (uint32_t value : {0u, 0u, 0u, 0u, colorsUsed, 0u})
        PutLittle32(out, value);
    return out;
}

// Writes the file's bytes in place of the target, with the writers' warnings.
int32_t SaveBmpBytes(const char* path, const std::vector<uint8_t>& bytes) {
    // WriteWholeFile reports success as 0, whereas the writers here answer 1.
    const int32_t result = WriteWholeFile(cFilePath(MultiByteToWString(path, 1)), bytes.data(), bytes.size());
    if (result == 0)
        return 1;
    Warn(result == FourCC("writ") ? kTextWriteFailed : kTextCannotCreate, path);
    return 0;
}

// The size a file of these rows will have, or 0 when it does not fit the format's 32-bit size.
uint64_t BmpFileSize(uint32_t offset, int64_t rowSize, int32_t height) {
    // The offset is above 0, so a result of 0 can only mean too large. At 24 bits, 40000 x 40000
    // pixels need 4.8 billion bytes, more than the 4294967295 the field can hold.
    const uint64_t size = offset + uint64_t(rowSize) * uint64_t(height);
    return size > 0xFFFFFFFFu ? 0 : size;
}

int32_t WriteTrueColour(const char* path, const cRGBABlock* image, int32_t bits) {
    // Missing arguments and an empty image fail without a warning; an oversized picture and a
    // failed save do show one.
    if (path == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int64_t rowSize = RowSize(width, bits);
    // 54 is the two headers, 14 + 40 bytes, with no colour table after them.
    const uint64_t size = BmpFileSize(54, rowSize, height);
    if (size == 0) {
        Warn(kTextWriteFailed, path);
        return 0;
    }
    std::vector<uint8_t> out = Headers(width, height, bits, 0, 54, size);
    for (int32_t y = height - 1; y >= 0; --y) {
        const cRGBAPixel* row = image->Row(y);
        const size_t start = out.size();
        if (bits == 32) {
            // Copies the pixels as they lie in memory, which relies on cRGBAPixel being four bytes
            // in the order blue, green, red, alpha.
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row);
            out.insert(out.end(), bytes, bytes + size_t(width) * 4);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                out.push_back(row[x].b);
                out.push_back(row[x].g);
                out.push_back(row[x].r);
            }
        }
        // Appends the zero padding: 13 pixels at 24 bits give 39 bytes, so one is added.
        out.resize(start + size_t(rowSize), 0);
    }
    return SaveBmpBytes(path, out);
}

} // namespace

namespace {

// The probe's decision on the first `got` bytes of the file (at most the two headers' size) and the file's size.
int32_t ProbeHeaders(const uint8_t* head, size_t got, int64_t size, int32_t* width, int32_t* height, int32_t* bits) {
    if ((got != size_t(kFileHeaderSize + kInfoHeaderSize) && got != 26) || size < 0)
        return -1;
    cBmpHeader header;
    // The header is parsed from the few bytes read, but the declared size is measured against the
    // whole file. Planes, compression and colour table are not judged here, so a file can pass the
    // probe and still be refused by ReadBMP.
    if (ParseBmpHeader(head, got, header) != nullptr || CheckSize(header, size_t(size)) != nullptr)
        return -1;
    // The outputs are written only after every check has passed, so a refused file leaves them
    // alone.
    if (width != nullptr)
        *width = header.width;
    if (height != nullptr)
        *height = std::abs(header.height);
    if (bits != nullptr)
        *bits = header.bits;
    return 0;
}

// The detector's probe on the head it read: the same decision as ProbeBMP's on the same bytes.
int32_t ProbeBmpHead(const cImageFileHead& head, cImageFileInfo& info) {
    // The detector's head may be longer than the two headers; it is cut to the length ProbeHeaders
    // accepts. The result is turned round as well, from 0 for a good file to 1.
    const size_t got = std::min(head.length, size_t(kFileHeaderSize + kInfoHeaderSize));
    return ProbeHeaders(head.bytes, got, int64_t(head.fileSize), &info.width, &info.height, nullptr) == 0 ? 1 : 0;
}

} // namespace

int32_t ProbeBMP(const char* path, int32_t* width, int32_t* height, int32_t* bits) {
    return nNarrowPathReader::ProbeFile<kFileHeaderSize + kInfoHeaderSize>(path, width, height, bits, &ProbeHeaders);
}

// The shared reader deals with the path, the size limit and the reason; the function given to it
// decodes the bytes and returns null for success.
int32_t ReadBMP(const char* path, cRGBABlock* image, std::string* reason) {
    return nNarrowPathReader::Read(
        path, kBmpMaxFileBytes, image, reason,
        [](const uint8_t* data, size_t size, cRGBABlock* target) { return cBmpReader(data, size, target).Read(); });
}

int32_t WriteBMP24(const char* path, const cRGBABlock* image) {
    return WriteTrueColour(path, image, 24);
}

int32_t WriteBMP32(const char* path, const cRGBABlock* image) {
    return WriteTrueColour(path, image, 32);
}

// The indices are packed, width bytes a row without padding. The palette must hold all 1024 bytes
// even when colourCount is smaller, since the whole table is written.
int32_t WriteBMP8(const char* path, const uint8_t* indices, int32_t width, int32_t height, const uint8_t* palette,
                  int32_t colourCount) {
    if (path == nullptr || indices == nullptr || palette == nullptr || width <= 0 || height <= 0)
        return 0;
    const int64_t rowSize = RowSize(width, 8);
    // 1078 is 54 bytes of headers plus 256 entries of 4 bytes.
    const uint64_t size = BmpFileSize(1078, rowSize, height);
    if (size == 0) {
        Warn(kTextWriteFailed, path);
        return 0;
    }
    // The count is stored as given and governs reading back: with 0 the reader loads 256 entries,
    // with 10 any index from 10 up reads as transparent black.
    std::vector<uint8_t> out = Headers(width, height, 8, uint32_t(colourCount), 1078, size);
    for (int32_t i = 0; i < 256; ++i) {
        out.insert(out.end(), palette + 4 * i, palette + 4 * i + 3);
        out.push_back(0);
    }
    for (int32_t y = height - 1; y >= 0; --y) {
        // Widened before the product so that a large picture does not overflow the row offset.
        const uint8_t* row = indices + int64_t(y) * width;
        const size_t start = out.size();
        out.insert(out.end(), row, row + width);
        out.resize(start + size_t(rowSize), 0);
    }
    return SaveBmpBytes(path, out);
}

namespace {

// The null marks the end, as the list carries no count.
const char16_t* const kBmpExtensions[] = {u".bmp", nullptr};

} // namespace

void RegisterBmpFormat() {
    RegisterImageFormatReader({kImageFormatBmp, kBmpExtensions, false, &nNarrowPathReader::ProbeForDetector<&ProbeBMP>,
                               &nNarrowPathReader::LoadForDetector<&ReadBMP>});
    // Registered next to the path-based probe for the same format; both reach ProbeHeaders, so a
    // change of the rules there applies to the two alike.
    RegisterImageFormatHeadProbe(kImageFormatBmp, &ProbeBmpHead);
}
