/*
 * Reads and writes DPX pictures, moving pixels between the file and a cRGBABlock whose colours are
 * premultiplied by alpha. One field visitor, VisitHeaders, defines the header layout for both
 * directions: Open runs it with a reader over the file's first bytes, Write with a writer that
 * fills a buffer. An object made by Open holds the open file and its byte order for a later
 * ReadPixels, while one constructed from an image holds prepared headers for Write. At the end,
 * Probe, Load and Save wrap these steps for the format registry, and Refusal checks the declared
 * layout and size before a picture is accepted.
 */
#include "formats/codecs/dpx_image.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "config/product.h"
#include "formats/codecs/refusal_warning.h"
#include "formats/image_files.h"
#include "formats/internal/file_reading.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {
namespace nDpx {

constexpr uint32_t kUndefined32 = 0xFFFFFFFFu;
constexpr uint16_t kUndefined16 = 0xFFFF;
constexpr uint8_t kDescriptorRGB = 50;
constexpr uint8_t kDescriptorRGBA = 51;
constexpr uint8_t kTransferLinear = 2;

// Reads the header fields from the file's first bytes in the file's byte order.
class cFieldReader {
public:
    // The reader keeps only the pointer and does no bounds check, so the buffer must outlive it
    // and hold every byte VisitHeaders walks over.
    cFieldReader(const uint8_t* bytes, bool bigEndian) : mBytes(bytes), mBigEndian(bigEndian) {}
    void U8(uint8_t& value) { value = mBytes[mAt++]; }
    void U16(uint16_t& value) {
        const uint8_t* p = mBytes + mAt;
        // The bytes 07 80 in a big-endian file and 80 07 in a little-endian one both give 0x0780,
        // which is 1920.
        value = mBigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        mAt += 2;
    }
    void U32(uint32_t& value) {
        const uint8_t* p = mBytes + mAt;
        // Each byte is widened to uint32_t before its shift, because a plain uint8_t would become
        // a signed int and a high byte of 0x80 or more would not fit there after moving 24 bits.
        value = mBigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                           : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        mAt += 4;
    }
    void Text(char* text, size_t size) {
        std::memcpy(text, mBytes + mAt, size);
        mAt += size;
    }
    // Skipped bytes still have to advance the place, or every later field would be read from the
    // wrong offset.
    void Reserved(size_t size) { mAt += size; }
    size_t Place() const { return mAt; }

private:
    const uint8_t* mBytes;
    bool mBigEndian;
    size_t mAt = 0;
};

// Appends the header fields big-endian; reserved bytes are zero.
class cFieldWriter {
public:
    // Holds a reference to the caller's vector, which must outlive the writer. The method names
    // match cFieldReader's, which is what lets VisitHeaders take either class.
    explicit cFieldWriter(std::vector<uint8_t>& out) : mOut(out) {}
    void U8(const uint8_t& value) { mOut.push_back(value); }
    // High byte first, in line with the "SDPX" magic that the constructor sets: 1920 goes out as
    // 07 80.
    void U16(const uint16_t& value) { mOut.insert(mOut.end(), {uint8_t(value >> 8), uint8_t(value)}); }
    void U32(const uint32_t& value) {
        mOut.insert(mOut.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
    }
    void Text(const char* text, size_t size) { mOut.insert(mOut.end(), text, text + size); }
    void Reserved(size_t size) { mOut.insert(mOut.end(), size, 0); }
    size_t Place() const { return mOut.size(); }

private:
    std::vector<uint8_t>& mOut;
};

// Every field of the four headers in file order, for reading and for writing alike.
template <typename tFields, typename tHeaders> void VisitHeaders(tFields& io, tHeaders& h) {
    // The order and sizes of these calls are the file layout itself: there are no explicit
    // offsets, so adding, dropping or resizing one call shifts everything after it in both reading
    // and writing. The sum of all sizes must stay kDpxHeaderBytes, since Open supplies just that
    // many bytes and Write puts the pixels straight after the header.
    io.Text(h.magic, 4);
    io.U32(h.imageOffset);
    io.Text(h.version, 8);
    io.U32(h.fileSize);
    io.U32(h.dittoKey);
    io.U32(h.genericSize);
    io.U32(h.industrySize);
    io.U32(h.userSize);
    io.Text(h.fileName, 100);
    io.Text(h.creationTime, 24);
    io.Text(h.creator, 100);
    io.Text(h.project, 200);
    io.Text(h.copyright, 200);
    io.U32(h.encryptionKey);
    io.Reserved(104);

    // The fields above add up to 768 bytes, so the orientation lies at offset 768.
    io.U16(h.orientation);
    io.U16(h.elementCount);
    io.U32(h.pixelsPerLine);
    io.U32(h.linesPerElement);
    // Each element takes 72 bytes and the first starts at 780, so the second starts at 852. All
    // slots are visited whatever elementCount says, because the file reserves room for each of
    // them.
    for (auto& e : h.elements) {
        io.U32(e.dataSign);
        io.U32(e.lowData);
        io.U32(e.lowQuantity);
        io.U32(e.highData);
        io.U32(e.highQuantity);
        io.U8(e.descriptor);
        io.U8(e.transfer);
        io.U8(e.colorimetric);
        io.U8(e.bitDepth);
        io.U16(e.packing);
        io.U16(e.encoding);
        io.U32(e.dataOffset);
        io.U32(e.endOfLinePadding);
        io.U32(e.endOfImagePadding);
        io.Text(e.description, 32);
    }
    io.Reserved(52);

    io.U32(h.xOffset);
    io.U32(h.yOffset);
    io.U32(h.xCentre);
    io.U32(h.yCentre);
    io.U32(h.xOriginalSize);
    io.U32(h.yOriginalSize);
    io.Text(h.sourceFileName, 100);
    io.Text(h.sourceTime, 24);
    io.Text(h.inputDevice, 32);
    io.Text(h.inputSerial, 32);
    for (auto& border : h.border)
        io.U16(border);
    io.U32(h.aspectRatio[0]);
    io.U32(h.aspectRatio[1]);
    io.U32(h.xScannedSize);
    io.U32(h.yScannedSize);
    io.Reserved(20);

    io.Text(h.filmMaker, 2);
    io.Text(h.filmType, 2);
    io.Text(h.filmOffset, 2);
    io.Text(h.filmPrefix, 6);
    io.Text(h.filmCount, 4);
    io.Text(h.filmFormat, 32);
    io.U32(h.framePosition);
    io.U32(h.sequenceLength);
    io.U32(h.heldCount);
    io.U32(h.filmFrameRate);
    io.U32(h.shutterAngle);
    io.Text(h.frameId, 32);
    io.Text(h.slate, 100);
    io.Reserved(56);

    io.U32(h.timeCode);
    io.U32(h.userBits);
    io.U8(h.interlace);
    io.U8(h.fieldNumber);
    io.U8(h.videoSignal);
    io.U8(h.videoPadding);
    for (auto& value : h.television)
        io.U32(value);
    io.Reserved(76);
}

// The text in the field, cut to its size; a text as long as the field has no terminating zero.
template <size_t kSize> void PutText(char (&field)[kSize], const std::string& text) {
    // Clearing the whole field first removes the rest of a longer earlier text, which matters when
    // Write is called again on the same object.
    std::memset(field, 0, kSize);
    std::memcpy(field, text.data(), std::min(kSize, text.size()));
}

// All bits set marks a numeric field as undefined. The constructor puts this in each element slot
// and then replaces the first.
cDpxElement UndefinedElement() {
    cDpxElement e;
    e.dataSign = e.lowData = e.lowQuantity = e.highData = e.highQuantity = kUndefined32;
    e.descriptor = e.transfer = e.colorimetric = e.bitDepth = 0xFF;
    e.packing = e.encoding = kUndefined16;
    e.dataOffset = e.endOfLinePadding = e.endOfImagePadding = kUndefined32;
    return e;
}

// The local time as the headers hold it, at most 24 characters.
std::string CreationTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    // The date and time take 19 characters and the colon one more, leaving four for the zone name.
    // A five-character zone such as +0530 loses its last digit in the cut below.
    std::strftime(text, sizeof(text), "%Y:%m:%d:%H:%M:%S:%Z", &local);
    std::string result(text);
    if (result.size() > 24)
        result.resize(24);
    return result;
}

// The bytes a pixel of the element takes; 0 for a layout the reader does not take.
int32_t BytesPerPixel(const cDpxElement& e) {
    // Three 10-bit codes share one 32-bit word, hence 4 bytes. The transfer is not tested here,
    // since ReadPixels chooses between the linear and the logarithmic curve by it.
    if (e.descriptor == kDescriptorRGB)
        return e.bitDepth == 10 && e.packing != 0 && e.packing != 2 ? 4 : 0;
    // Four components of bitDepth / 8 bytes each: a 16-bit pixel takes 4 * 2 = 8 bytes. These are
    // also the settings Write produces, at 8 bits.
    if (e.descriptor == kDescriptorRGBA && e.transfer == kTransferLinear && e.packing == 0) {
        switch (e.bitDepth) {
        case 8:
            return 4;
        case 16:
            return 8;
        case 32:
            return 16;
        default:
            return 0;
        }
    }
    return 0;
}

uint8_t ClampToByte(double value) {
    // Not a number, as an undefined float of the file is, reads as 0.
    if (!(value > 0.0))
        return 0;
    // The upper bound is tested before the conversion because a double too large for int32_t has
    // no defined result. Fractions are dropped, not rounded: 127.6 gives 127.
    return value >= 255.0 ? 255 : uint8_t(int32_t(value));
}

// Reads length bytes in pieces the file interface takes; false when fewer came.
bool ReadFully(cFileInterface& file, uint8_t* buffer, uint64_t length) {
    // Read takes and returns an int32_t count, so a length beyond that range must be split. 2.5
    // GiB is read as two pieces of 1 GiB and one of 0.5 GiB.
    constexpr uint64_t kPiece = uint64_t(1) << 30;
    while (length > 0) {
        const int32_t piece = int32_t(std::min(length, kPiece));
        if (file.Read(buffer, piece) != piece)
            return false;
        buffer += piece;
        length -= uint64_t(piece);
    }
    return true;
}

uint8_t Premultiplied(uint8_t colour, uint8_t alpha) {
    // Rounded division by 255 without a divide. For colour 200 and alpha 128, m is 25600 + 128 =
    // 25728, m >> 8 is 100, and 25828 >> 8 gives 100, the rounded value of 100.39.
    const uint32_t m = uint32_t(colour) * alpha + 128;
    return uint8_t((m + (m >> 8)) >> 8);
}

} // namespace nDpx
} // namespace

uint8_t DpxLinearCodeToByte(uint32_t code) {
    // Rounding the product to float absorbs the tiny error of multiplying by 1/1023, so code 1023
    // gives exactly 1 and then 255 rather than being truncated to 254. Code 512 gives 127.6 and so
    // 127.
    const float unit = float(code * (1.0 / 1023.0));
    return nDpx::ClampToByte(double(unit * 255.0f));
}

uint8_t DpxLogCodeToByte(uint32_t code) {
    // Below the black code the linear value would be negative, which a fractional power cannot
    // take.
    if (double(code) <= cImageDPX::kLogBlack)
        return 0;
    // Scales the exponential curve to run from 0 to 1: at kLogBlack the power is 1 and the result
    // (1 - 1) / 9 = 0, at kLogWhite the power is 10 and the result (10 - 1) / 9 = 1. Codes above
    // white exceed 1 and are clamped to 255 below.
    const double linear =
        (std::pow(10.0, (double(code) - cImageDPX::kLogBlack) / (cImageDPX::kLogWhite - cImageDPX::kLogBlack)) - 1.0) /
        9.0;
    return nDpx::ClampToByte(std::pow(linear, cImageDPX::kLogGamma) * 255.0);
}

// Only the pointer is kept, so the image must stay alive until Write has finished. Its size goes
// into the headers now while Write takes the rows from the image later, so it must not be resized
// in between. A null image gives a size of 0, and Write then refuses.
cImageDPX::cImageDPX(const cRGBABlock* image) : mImage(image) {
    cDpxHeaders& h = mHeaders;
    std::memcpy(h.magic, "SDPX", 4);
    h.imageOffset = kDpxHeaderBytes;
    std::memcpy(h.version, "V1.0", 4);
    const uint32_t width = image != nullptr ? uint32_t(image->Width()) : 0;
    const uint32_t height = image != nullptr ? uint32_t(image->Height()) : 0;
    h.fileSize = width * height * 4 + kDpxHeaderBytes;
    h.dittoKey = nDpx::kUndefined32;
    h.genericSize = 1664;
    h.industrySize = 384;
    h.userSize = 0;
    nDpx::PutText(h.creator, GetProductName());
    h.encryptionKey = nDpx::kUndefined32;

    h.orientation = 0;
    h.elementCount = 1;
    h.pixelsPerLine = width;
    h.linesPerElement = height;
    for (cDpxElement& e : h.elements)
        e = nDpx::UndefinedElement();
    cDpxElement& first = h.elements[0];
    // Drops the undefined marks of the one element that is really used before its own values are
    // set.
    first = cDpxElement();
    first.highData = 255;
    first.descriptor = nDpx::kDescriptorRGBA;
    first.transfer = nDpx::kTransferLinear;
    first.bitDepth = 8;
    first.dataOffset = kDpxHeaderBytes;

    h.xOffset = h.yOffset = h.xCentre = h.yCentre = h.xOriginalSize = h.yOriginalSize = nDpx::kUndefined32;
    nDpx::PutText(h.inputDevice, GetProductName());
    nDpx::PutText(h.inputSerial, "001");
    std::fill(std::begin(h.border), std::end(h.border), nDpx::kUndefined16);
    h.aspectRatio[0] = h.aspectRatio[1] = 1;
    h.xScannedSize = h.yScannedSize = nDpx::kUndefined32;

    // The frame position and sequence length are left out here because Write sets them from its
    // arguments.
    h.heldCount = h.filmFrameRate = h.shutterAngle = nDpx::kUndefined32;

    h.timeCode = h.userBits = nDpx::kUndefined32;
    h.interlace = h.fieldNumber = h.videoSignal = h.videoPadding = 0xFF;
    std::fill(std::begin(h.television), std::end(h.television), nDpx::kUndefined32);
}

cImageDPX::~cImageDPX() = default;

bool cImageDPX::Write(const cFilePath& path, int32_t framePosition, int32_t sequenceLength,
                      const cWString* recordedName) {
    if (mImage == nullptr || !mImage->HasPixels())
        return false;
    cDpxHeaders& h = mHeaders;
    // The name recorded in the header may differ from the path written to; without one, the path's
    // own text is recorded.
    const cWString& given = recordedName != nullptr ? *recordedName : path.GetText();
    // The wide text is cut to 100 characters before narrowing, and PutText then cuts the result to
    // the field's size in bytes.
    const std::string narrowName = cNarrowText(cWString(given.Text(), std::min(given.Length(), 100))).Data();
    const std::string time = nDpx::CreationTime();
    nDpx::PutText(h.fileName, narrowName);
    nDpx::PutText(h.sourceFileName, narrowName);
    nDpx::PutText(h.creationTime, time);
    nDpx::PutText(h.sourceTime, time);
    h.framePosition = uint32_t(framePosition);
    h.sequenceLength = uint32_t(sequenceLength);

    std::vector<uint8_t> header;
    header.reserve(kDpxHeaderBytes);
    nDpx::cFieldWriter writer(header);
    nDpx::VisitHeaders(writer, h);

    cFileSystemInterface* fileSystem = path.GetFileSystem();
    std::unique_ptr<cFileInterface> file(fileSystem != nullptr ? fileSystem->Open(path, 2) : nullptr);
    if (!file || !file->IsOpen())
        return false;
    // From here on, written turns false at the first short write, which also ends the row loop.
    bool written = file->Write(header.data(), int32_t(header.size())) == int32_t(header.size());
    const int32_t width = mImage->Width();
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int32_t y = 0; written && y < mImage->Height(); ++y) {
        const cRGBAPixel* source = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = source[x];
            uint8_t* out = &row[size_t(x) * 4];
            // Straight colours: premultiplied ones divided by their alpha.
            const auto straight = [a = p.a](uint8_t c) {
                // Colour 100 at alpha 128 becomes 25500 / 128 = 199. The minimum is needed when a
                // colour exceeds its alpha: 200 at alpha 100 would give 510, which does not fit a
                // byte.
                return a == 255 ? c : uint8_t(std::min<uint32_t>(255u, uint32_t(c) * 255u / a));
            };
            // Alpha 0 is handled apart because the division above would be by zero; such a pixel
            // is stored as four zero bytes.
            if (p.a == 0) {
                std::memset(out, 0, 4);
            } else {
                out[0] = straight(p.r);
                out[1] = straight(p.g);
                out[2] = straight(p.b);
                out[3] = p.a;
            }
        }
        written = file->Write(row.data(), int32_t(row.size())) == int32_t(row.size());
    }
    // Close stands first so that it runs even after a failed write, and its own failure also makes
    // the result false.
    return file->Close() == 0 && written;
}

// Returns an object the caller owns, or null when the file cannot be opened, is shorter than the
// headers or lacks the magic. The header values are taken as they stand: nothing here checks the
// layout or the size.
cImageDPX* cImageDPX::Open(const cFilePath& path) {
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    if (!file || !file->IsOpen())
        return nullptr;
    uint8_t bytes[kDpxHeaderBytes];
    if (file->Read(bytes, kDpxHeaderBytes) != kDpxHeaderBytes)
        return nullptr;
    const auto isMagic = [&bytes](const char* magic) {
        // Letter case in the file is ignored, so "sdpx" is accepted too.
        for (int32_t i = 0; i < 4; ++i)
            if (std::toupper(bytes[i]) != magic[i])
                return false;
        return true;
    };
    // The magic also tells the byte order: "XPDS" is "SDPX" with its four bytes reversed, as a
    // little-endian file stores it.
    bool bigEndian = true;
    if (isMagic("XPDS"))
        bigEndian = false;
    else if (!isMagic("SDPX"))
        return nullptr;
    std::unique_ptr<cImageDPX> reader(new cImageDPX());
    reader->mBigEndian = bigEndian;
    nDpx::cFieldReader fields(bytes, bigEndian);
    nDpx::VisitHeaders(fields, reader->mHeaders);
    // The size must be asked for before the file is moved into the reader, as the local pointer is
    // null afterwards.
    reader->mFileSize = file->Size();
    reader->mFile = std::move(file);
    return reader.release();
}

// False means that there is no open file, no image with pixels or no supported layout. Data that
// ends early still gives true, and the rows not reached keep what the image held before.
bool cImageDPX::ReadPixels(cRGBABlock* image) {
    const cDpxElement& e = mHeaders.elements[0];
    const int32_t bytesPerPixel = nDpx::BytesPerPixel(e);
    if (!mFile || image == nullptr || !image->HasPixels() || bytesPerPixel == 0)
        return false;
    // Only the part common to the picture and the block is decoded. A 1920 by 1080 file read into
    // a 1000 by 500 block gives 500 rows of 1000 pixels. The comparison is made in 64 bits because
    // the header fields may exceed int32_t.
    const int32_t rows = int32_t(std::min<int64_t>(image->Height(), mHeaders.linesPerElement));
    const int32_t columns = int32_t(std::min<int64_t>(image->Width(), mHeaders.pixelsPerLine));
    // The full declared width counts here, not just the columns kept, so that each read ends where
    // the next row begins.
    const uint64_t rowBytes = uint64_t(mHeaders.pixelsPerLine) * uint64_t(bytesPerPixel);
    const int64_t held = mFileSize - int64_t(mHeaders.imageOffset);
    // A row longer than the bytes after the data offset could not be read whole: the decoding ends before it.
    if (rows <= 0 || columns <= 0 || held <= 0 || rowBytes > uint64_t(held) ||
        mFile->Seek(int64_t(mHeaders.imageOffset), 0) != 0)
        return true;
    // The test above keeps this allocation no larger than the bytes the file holds after the
    // offset, whatever width the header declares.
    std::vector<uint8_t> line(rowBytes);
    const bool big = mBigEndian;
    const auto word = [big](const uint8_t* p) {
        return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    const bool linear = e.transfer == nDpx::kTransferLinear;
    for (int32_t y = 0; y < rows; ++y) {
        if (!nDpx::ReadFully(*mFile, line.data(), rowBytes))
            break;
        cRGBAPixel* out = image->Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            const uint8_t* p = line.data() + size_t(x) * size_t(bytesPerPixel);
            if (e.descriptor == nDpx::kDescriptorRGB) {
                const uint32_t w = word(p);
                const auto convert = [linear](uint32_t code) {
                    return linear ? DpxLinearCodeToByte(code) : DpxLogCodeToByte(code);
                };
                // The pixel's components are listed blue, green, red, alpha. Red sits in the top
                // ten bits of the word, and the lowest two bits are filler: 0xFFC00000 gives red
                // 1023 and the others 0. Without alpha in the file, the pixel is opaque.
                out[x] = {convert((w >> 2) & 1023), convert((w >> 12) & 1023), convert((w >> 22) & 1023), 255};
                continue;
            }
            uint8_t c[4];
            for (int32_t i = 0; i < 4; ++i) {
                // The file holds red, green, blue, alpha, so c[0] is red. A 16-bit component keeps
                // only its high byte, whose place depends on the byte order: 0x80FF gives 0x80. A
                // float of 0.5 gives 127.
                if (e.bitDepth == 8)
                    c[i] = p[i];
                else if (e.bitDepth == 16)
                    c[i] = big ? p[2 * i] : p[2 * i + 1];
                else
                    c[i] = nDpx::ClampToByte(double(std::bit_cast<float>(word(p + 4 * i))) * 255.0);
            }
            // The file's colours are straight and the block's are premultiplied, so this reverses
            // what Write does. The round trip is not exact: 100 at alpha 128 is written as 199,
            // while a straight 200 also reads back as 100.
            const uint8_t a = c[3];
            if (a == 0)
                out[x] = {0, 0, 0, 0};
            else if (a == 255)
                out[x] = {c[2], c[1], c[0], 255};
            else
                out[x] = {nDpx::Premultiplied(c[2], a), nDpx::Premultiplied(c[1], a), nDpx::Premultiplied(c[0], a), a};
        }
    }
    return true;
}

bool LoadDPXImage(const cFilePath& path, cRGBABlock* image) {
    // Goes directly to ReadPixels without the checks in Refusal, so a truncated file still gives
    // the rows it holds, and no warning is issued.
    std::unique_ptr<cImageDPX> dpx(cImageDPX::Open(path));
    return dpx && dpx->ReadPixels(image);
}

bool GetDPXImageSize(const cFilePath& path, int32_t* width, int32_t* height) {
    // Reports the size as the header declares it, even for a layout ReadPixels does not take.
    // Either pointer may be null when only one measure is wanted.
    std::unique_ptr<cImageDPX> dpx(cImageDPX::Open(path));
    if (!dpx)
        return false;
    if (width != nullptr)
        *width = int32_t(dpx->Headers().pixelsPerLine);
    if (height != nullptr)
        *height = int32_t(dpx->Headers().linesPerElement);
    return true;
}

namespace {
namespace nDpx {

// Only a pointer to the list is handed to the registry, so the null entry marks its end.
const char16_t* const kExtensions[] = {u".dpx", nullptr};

// Why the file cannot be opened as a picture, or null: the header must be readable, of a layout the reader takes,
// with a size that the file holds whole and that is within the limit.
const char* Refusal(const cImageDPX* dpx) {
    if (dpx == nullptr)
        return "the file has no DPX header";
    const cDpxHeaders& h = dpx->Headers();
    const int32_t bytesPerPixel = BytesPerPixel(h.elements[0]);
    if (bytesPerPixel == 0)
        return "the image element's layout is not one this reader takes";
    // Bounding each side first keeps the 64-bit product from overflowing and lets Probe convert
    // both sides to int32_t. The product is then held to kDpxMaxPixels before it is multiplied by
    // the pixel size.
    if (h.pixelsPerLine == 0 || h.linesPerElement == 0 || h.pixelsPerLine > 0x7FFFFFFFu ||
        h.linesPerElement > 0x7FFFFFFFu || int64_t(h.pixelsPerLine) * h.linesPerElement > kDpxMaxPixels)
        return "the declared size is empty or beyond the limit";
    // A 1920 by 1080 picture of 4 bytes a pixel at offset 2048 needs 2048 + 8294400 = 8296448
    // bytes.
    const int64_t needed = int64_t(h.imageOffset) + int64_t(h.pixelsPerLine) * h.linesPerElement * bytesPerPixel;
    if (needed > dpx->FileSize())
        return "the declared size is beyond what the file holds";
    return nullptr;
}

bool Probe(const cFilePath& path, cImageFileInfo& info) {
    std::unique_ptr<cImageDPX> dpx(cImageDPX::Open(path));
    // A missing reader is refused as well, so dpx is not null below, and info is left untouched on
    // refusal.
    if (Refusal(dpx.get()) != nullptr)
        return false;
    info.width = int32_t(dpx->Headers().pixelsPerLine);
    info.height = int32_t(dpx->Headers().linesPerElement);
    return true;
}

int32_t Load(const cFilePath& path, cRGBABlock* image) {
    std::unique_ptr<cImageDPX> dpx(cImageDPX::Open(path));
    const char* refusal = Refusal(dpx.get());
    // The order matters: no refusal implies that dpx is not null, so ReadPixels may be called on
    // it.
    if (refusal == nullptr && dpx->ReadPixels(image))
        return 0;
    // A refusal text names the header's problem; the other text covers a ReadPixels that failed
    // after the header was accepted.
    WarnRefusedImageFile(path, refusal != nullptr ? refusal : "the pixels cannot be decoded");
    return -1;
}

// Outside a sequence: frame 0 of 0.
int32_t Save(const char* path, const cRGBABlock& image) {
    // The writer lives only for this call, so the reference to the caller's image is enough.
    cImageDPX dpx(&image);
    return dpx.Write(cFilePath(MultiByteToWString(path, 1)), 0, 0) ? 0 : -1;
}

} // namespace nDpx
} // namespace

void RegisterDpxFormat() {
    // The registry gets plain function pointers, so each call of Probe or Load opens the file anew
    // and shares no state with another.
    RegisterImageFormatReader({kImageFormatDpx, nDpx::kExtensions, false, &nDpx::Probe, &nDpx::Load});
    RegisterImageFormatWriter({kImageFormatDpx, "dpx", u".dpx", nullptr, &nDpx::Save, nullptr, nullptr});
}
