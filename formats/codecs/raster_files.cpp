/*
 * Reads PPM, Sun raster and IFF RGB8 pictures into a pixel block the caller has sized, and writes
 * Sun rasters of 24 or 32 bits. Probes check the header and weigh the declared size against the
 * file's length; loaders parse the header again, decode row by row and copy only what fits the
 * block. Two buffered readers unpack the run-length forms and carry their state from row to row,
 * so one reader has to serve a picture from its first row down. Small adapters translate the
 * results for the format registry, where the last function enters PPM and Sun raster.
 */
#include "formats/codecs/raster_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

using tRasterFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A null path gives an empty pointer, just as a failed open does, so callers test only the result.
// The file closes itself on every early return, and fclose is not called for an empty pointer.
tRasterFile OpenRasterFile(const char* path, const char* mode) {
    return tRasterFile(path != nullptr ? std::fopen(path, mode) : nullptr, &std::fclose);
}

// A failed query gives 0, which makes PlausibleRasterSize turn down any picture.
int64_t RasterFileSize(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 ? int64_t(status.st_size) : 0;
}

void WarnRasterText(uint32_t text) {
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(text));
}

// --- PPM ---

bool IsPpmSpace(int c) {
    // EOF is not among these, so a header that stops right after a number is invalid.
    return c == ' ' || c == '\t' || c == '\n';
}

// The next decimal number of the header: white space and comments before it are skipped, and a comment may also
// follow its last digit. -1 for any other byte where a number is expected, or a number beyond 2^31.
int64_t ReadPpmNumber(std::FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        if (c == '#') {
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        } else if (IsPpmSpace(c)) {
            c = std::fgetc(file);
        } else {
            break;
        }
    }
    // The end of the file also lands here, as EOF is no digit.
    if (c < '0' || c > '9')
        return -1;
    int64_t value = 0;
    for (;;) {
        // A comment ends the number as the line feed that ends the comment would.
        if (c == '#') {
            // Stops on the line feed, which then passes the white space test below: "255#x" and a
            // line feed read as 255. A comment cut off by the end of the file leaves EOF and fails
            // that test.
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
            break;
        }
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long row of digits cannot overflow the 64-bit value.
        if (value > INT32_MAX)
            return -1;
        c = std::fgetc(file);
    }
    // The byte after the number: white space (the single byte before the pixels after the maximum), or a byte that
    // ends the header as invalid.
    if (!IsPpmSpace(c))
        return -1;
    return value;
}

struct cPpmHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t maximum = 0;
};

// Reads "P6", width, height and maximum; the file then stands at the first pixel byte.
bool ReadPpmHeader(std::FILE* file, cPpmHeader& header) {
    char magic[2];
    if (std::fread(magic, 1, 2, file) != 2 || magic[0] != 'P' || magic[1] != '6')
        return false;
    const int64_t width = ReadPpmNumber(file);
    const int64_t height = ReadPpmNumber(file);
    const int64_t maximum = ReadPpmNumber(file);
    // ReadPpmNumber's -1 is caught by the same comparisons that refuse 0.
    if (width <= 0 || height <= 0 || maximum <= 0 || maximum > 65535)
        return false;
    header = {int32_t(width), int32_t(height), int32_t(maximum)};
    return true;
}

// --- Sun raster ---

constexpr uint32_t kSunMagic = 0x59A66A95;
// Eight big-endian fields of 4 bytes, the magic number first.
constexpr int32_t kSunHeaderSize = 32;

struct cSunHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t length = 0;
    uint32_t type = 0;
    uint32_t mapType = 0;
    uint32_t mapLength = 0;
};

// The caller must supply all 32 bytes. Only the magic number is checked; the other fields are
// taken as they stand, and callers have to test them before use.
bool ParseSunHeader(const uint8_t* bytes, cSunHeader& header) {
    if (BigEndian32(bytes) != kSunMagic)
        return false;
    header.width = BigEndian32(bytes + 4);
    header.height = BigEndian32(bytes + 8);
    header.depth = BigEndian32(bytes + 12);
    header.length = BigEndian32(bytes + 16);
    header.type = BigEndian32(bytes + 20);
    header.mapType = BigEndian32(bytes + 24);
    header.mapLength = BigEndian32(bytes + 28);
    return true;
}

// The bytes of one row: padded to a multiple of 16 bits.
int64_t SunRowBytes(int64_t width, uint32_t depth) {
    // At 1 or 3 bytes a pixel the row's byte count is odd exactly when the width is, so width & 1
    // is the pad: 5 pixels of 24 bits take 15 + 1 = 16 bytes. Rows of 32 bits are always even.
    const int64_t bytes = width * (depth / 8);
    return depth == 32 ? bytes : bytes + (width & 1);
}

// The run-length coded pixel data as a byte stream: at most `length` bytes of the file through a 4096-byte buffer;
// bytes past them read as 0xFF.
class cSunRunReader {
public:
    // The file must stand at the first coded byte when Fill is first called; nothing is read
    // before that.
    cSunRunReader(std::FILE* file, uint32_t length) : mFile(file), mLeft(length) {}

    // Fills exactly count bytes and cannot fail. A byte other than 0x80 stands for itself, 0x80
    // 0x00 stands for one 0x80, and 0x80 n v stands for n + 1 times v: 0x80 0x04 0x41 gives five
    // bytes of 0x41.
    void Fill(uint8_t* row, int64_t count) {
        for (int64_t at = 0; at < count;) {
            if (mRepeat > 0) {
                const int64_t n = std::min<int64_t>(mRepeat, count - at);
                std::memset(row + at, mValue, size_t(n));
                at += n;
                mRepeat -= int32_t(n);
                continue;
            }
            if (mAt == mEnd && mLeft == 0) {
                // The stream is spent: the rest reads as 0xFF, in one step rather than byte by byte.
                std::memset(row + at, 0xFF, size_t(count - at));
                return;
            }
            const uint8_t byte = Next();
            if (byte != 0x80) {
                row[at++] = byte;
                continue;
            }
            // If the data ends within a code, Next gives 0xFF for the missing bytes, so a lone
            // 0x80 at the end becomes a run of 0xFF.
            const uint8_t n = Next();
            if (n == 0) {
                row[at++] = 0x80;
                continue;
            }
            // A run may go on into the next row.
            mValue = Next();
            mRepeat = n + 1;
        }
    }

private:
    uint8_t Next() {
        if (mAt == mEnd) {
            // Never asks for more than the declared length, so bytes after the pixel data are not
            // decoded.
            const size_t want = std::min<uint32_t>(mLeft, sizeof(mBuffer));
            const size_t got = want > 0 ? std::fread(mBuffer, 1, want, mFile) : 0;
            mLeft -= uint32_t(got);
            // A short read means that the file ended before its declared length. Clearing mLeft
            // lets Fill see the stream as spent once the buffer is used up.
            if (got < want)
                mLeft = 0;
            mAt = 0;
            mEnd = got;
            if (got == 0)
                return 0xFF;
        }
        return mBuffer[mAt++];
    }

    std::FILE* mFile;
    uint32_t mLeft;
    uint8_t mBuffer[4096];
    size_t mAt = 0;
    size_t mEnd = 0;
    // Copies of mValue still owed, at most 256. They are handed out before anything more is read.
    int32_t mRepeat = 0;
    uint8_t mValue = 0;
};

// Gives back the loader's failure value, so that a refusal is a single return statement.
int32_t RefuseSun(int32_t place) {
    ReportDamagedFile(place);
    return 0;
}

// Returns 1 when the whole file is written and 0 otherwise. The depth must be 24 or 32, as any
// other value would get the row size of 32 bits but only three bytes a pixel.
int32_t SaveSunRaster(const char* path, const cRGBABlock* image, uint32_t depth) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    // A 24-bit row of odd width gets one pad byte: width 5 gives 15 + 1 = 16.
    const size_t rowBytes = depth == 24 ? size_t(3) * size_t(width) + (width & 1) : size_t(4) * size_t(width);
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes + 1]);
    if (!row) {
        nBase::nUserInteraction::WarningDefault();
        return 0;
    }
    tRasterFile file = OpenRasterFile(path, "wb");
    if (!file) {
        WarnRasterText(depth == 24 ? kTextCannotCreateFile : kTextWriteFailed);
        return 0;
    }
    // The length of the pixel data counts the pad bytes of odd widths: readers that trust it read every row.
    const uint32_t fields[8] = {
        kSunMagic, uint32_t(width), uint32_t(height), depth, uint32_t(rowBytes) * uint32_t(height), 1, 0, 0};
    // Built byte by byte with the high byte first, so the result does not depend on the machine's
    // byte order.
    uint8_t header[kSunHeaderSize];
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t b = 0; b < 4; ++b)
            header[4 * i + b] = uint8_t(fields[i] >> (24 - 8 * b));
    if (std::fwrite(header, 1, sizeof(header), file.get()) != sizeof(header)) {
        WarnRasterText(kTextWriteFailed);
        return 0;
    }
    for (int32_t y = 0; y < height; ++y) {
        // Pixels go out as blue, green, red, with alpha in front at 32 bits. This is the order
        // LoadSunRaster expects for type 1, the type written in the header.
        const cRGBAPixel* pixels = image->Row(y);
        uint8_t* out = row.get();
        for (int32_t x = 0; x < width; ++x) {
            if (depth == 32)
                *out++ = pixels[x].a;
            *out++ = pixels[x].b;
            *out++ = pixels[x].g;
            *out++ = pixels[x].r;
        }
        if (depth == 24 && (width & 1) != 0)
            *out = 0;
        if (std::fwrite(row.get(), 1, rowBytes, file.get()) != rowBytes) {
            WarnRasterText(kTextWriteFailed);
            return 0;
        }
    }
    // Released and closed by hand because the smart pointer would drop the result of fclose, and
    // the last buffered bytes may fail only there.
    if (std::fclose(file.release()) != 0) {
        WarnRasterText(kTextWriteFailed);
        return 0;
    }
    return 1;
}

// --- RGB8 ---

// Reads the body's runs through a 131072-byte buffer, at most the body's size.
class cRgb8RunReader {
public:
    // The buffer is borrowed: it must hold kBufferSize bytes and outlive the reader.
    cRgb8RunReader(std::FILE* file, uint32_t size, uint8_t* buffer) : mFile(file), mLeft(size), mBuffer(buffer) {}

    // The next run's colour and count; false at the end of the data.
    bool Next(cRGBAPixel& colour, uint32_t& count) {
        uint8_t run[4];
        // A run cut short by the end of the data is dropped whole.
        for (uint8_t& byte : run)
            if (!Byte(byte))
                return false;
        // The file has red, green, blue; the pixel is built as blue, green, red, alpha.
        colour = {run[2], run[1], run[0], 255};
        count = run[3];
        // A count byte of 0 announces a 16-bit count, high byte first: 0, 1, 44 means 300 pixels.
        // That count may itself be 0, and the caller then simply asks for the next run.
        if (count == 0) {
            uint8_t high = 0;
            uint8_t low = 0;
            if (!Byte(high) || !Byte(low))
                return false;
            count = uint32_t(high) << 8 | low;
        }
        return true;
    }

private:
    bool Byte(uint8_t& byte) {
        if (mAt == mEnd) {
            const size_t want = std::min<uint32_t>(mLeft, kBufferSize);
            const size_t got = want > 0 ? std::fread(mBuffer, 1, want, mFile) : 0;
            // A short read ends the data whatever size the chunk declared.
            mLeft = got < want ? 0 : mLeft - uint32_t(got);
            mAt = 0;
            mEnd = got;
            if (got == 0)
                return false;
        }
        byte = mBuffer[mAt++];
        return true;
    }

public:
    // Public so that the caller can allocate the buffer in the right size.
    static constexpr size_t kBufferSize = 131072;

private:
    std::FILE* mFile;
    uint32_t mLeft;
    uint8_t* mBuffer;
    size_t mAt = 0;
    size_t mEnd = 0;
};

// --- registration ---

const char16_t* const kPpmExtensions[] = {u".ppm", nullptr};

bool ProbePpmForDetector(const cFilePath& path, cImageFileInfo& info) {
    return IsPpmFile(path.GetNarrowText(), &info.width, &info.height) == 1;
}

// The loaders answer 1 for success, while these adapters give 0 for success and -1 for failure.
int32_t LoadPpmForDetector(const cFilePath& path, cRGBABlock* image) {
    return LoadPpm(path.GetNarrowText(), image) == 1 ? 0 : -1;
}

// A look at the first bytes only; the numbers of the header are left to the probe. The length is
// tested before the bytes are touched.
bool MayBePpm(const cImageFileHead& head) {
    return head.length >= 3 && head.bytes[0] == 'P' && head.bytes[1] == '6';
}

bool ProbeSunForDetector(const cFilePath& path, cImageFileInfo& info) {
    return IsSunRasterFile(path.GetNarrowText(), &info.width, &info.height, nullptr) == 1;
}

int32_t LoadSunForDetector(const cFilePath& path, cRGBABlock* image) {
    return LoadSunRaster(path.GetNarrowText(), image) == 1 ? 0 : -1;
}

// Asks for the whole header although it compares only 4 bytes, because a shorter file could not be
// parsed anyway.
bool MayBeSun(const cImageFileHead& head) {
    return head.length >= size_t(kSunHeaderSize) && BigEndian32(head.bytes) == kSunMagic;
}

// A declared size the readers take: at most kRasterMaxPixels, and no more than `perByte` pixels per file byte.
bool PlausibleRasterSize(int64_t width, int64_t height, int64_t fileSize, int64_t perByte) {
    // The width is bounded before it is multiplied. For a picture of 100 by 100 the file must have
    // 10000 bytes at 1 pixel a byte, but only 117 at 86.
    return width > 0 && height > 0 && width <= kRasterMaxWidth && width * height <= kRasterMaxPixels &&
           width * height <= fileSize * perByte;
}

// The Sun writer of the saver: the saver sets the alpha save mode from its Mode, which drops alpha (3) for colour.
// The 32-bit rows go out with the alpha the mode makes (straight colour for RGBA), which the reader takes back.
int32_t SaveSunForSaver(const char* path, const cRGBABlock& image) {
    const int32_t mode = GetAlphaSaveMode();
    if (mode == 3)
        return SaveSunRaster24(path, &image) == 1 ? 0 : -1;
    // The source is const, so the alpha mode is applied into a second block of the same size.
    cRGBABlock copy(image.Width(), image.Height(), 0);
    if (!copy.HasPixels())
        return -1;
    for (int32_t y = 0; y < image.Height(); ++y)
        ApplyAlphaSaveMode(image.Row(y), copy.Row(y), image.Width(), mode);
    return SaveSunRaster32(path, &copy) == 1 ? 0 : -1;
}

} // namespace

// Returns 1 for a plausible PPM. Width and height may be null, and they are written only on
// success.
int32_t IsPpmFile(const char* path, int32_t* width, int32_t* height) {
    tRasterFile file = OpenRasterFile(path, "rb");
    cPpmHeader header;
    if (!file || !ReadPpmHeader(file.get(), header))
        return 0;
    // Three bytes a pixel: a size the file's bytes cannot come near is no picture to allocate for.
    if (!PlausibleRasterSize(header.width, header.height, RasterFileSize(file.get()), 1))
        return 0;
    if (width != nullptr)
        *width = header.width;
    if (height != nullptr)
        *height = header.height;
    return 1;
}

int32_t LoadPpm(const char* path, cRGBABlock* image) {
    tRasterFile file = OpenRasterFile(path, "rb");
    cPpmHeader header;
    if (!file || image == nullptr || !ReadPpmHeader(file.get(), header))
        return 0;
    // Nothing is allocated from the declared size, and writes stay within the smaller of picture
    // and block.
    const int32_t rows = std::min(header.height, image->Height());
    const int32_t columns = std::min(header.width, image->Width());
    const int32_t maximum = header.maximum;
    // Rounds to the nearest value: with a maximum of 100, a sample of 50 becomes (12750 + 50) /
    // 100 = 128.
    const auto scale = [maximum](int c) { return uint8_t(maximum == 255 ? c : (c * 255 + maximum / 2) / maximum); };
    std::FILE* stream = file.get();
    for (int32_t y = 0; y < rows; ++y) {
        cRGBAPixel* row = image->Row(y);
        // Runs over the full width of the file even when the block is narrower, or the next row
        // would start in the middle of this one.
        for (int32_t x = 0; x < header.width; ++x) {
            const int r = std::fgetc(stream);
            const int g = std::fgetc(stream);
            const int b = std::fgetc(stream);
            // Testing the last sample is enough, since once red or green meets the end of the
            // file, blue does too. A short file still counts as loaded, with the pixels read so
            // far.
            if (b == EOF)
                return 1;
            // Samples above the maximum are taken as the maximum.
            if (x < columns)
                row[x] = {scale(std::min(b, maximum)), scale(std::min(g, maximum)), scale(std::min(r, maximum)), 255};
        }
    }
    return 1;
}

// Returns -1 when the file cannot be opened or is not an RGB8 form, and 0 in every later case,
// damaged chunks and a null image included. A caller cannot take 0 as proof that pixels were
// stored.
int32_t LoadIffRgb8(const char* path, cRGBABlock* image) {
    tRasterFile file = OpenRasterFile(path, "rb");
    if (!file) {
        WarnRasterText(kTextCannotRead);
        return -1;
    }
    uint8_t head[12];
    if (std::fread(head, 1, 12, file.get()) != 12 || std::memcmp(head, "FORM", 4) != 0 ||
        std::memcmp(head + 8, "RGB8", 4) != 0) {
        ReportDamagedFile(kRgb8DamageForm);
        return -1;
    }
    // -1 marks that no BMHD chunk has been read; a BODY that comes before one is refused.
    int32_t width = -1;
    int32_t height = -1;
    for (;;) {
        uint8_t chunk[8];
        // This read also ends the loop for a file without a BODY: seeking past the end succeeds,
        // and the next chunk header then comes up short.
        if (std::fread(chunk, 1, 8, file.get()) != 8) {
            ReportDamagedFile(kRgb8DamageBody);
            return 0;
        }
        const uint32_t size = BigEndian32(chunk + 4);
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            uint8_t fields[20] = {};
            // Takes at most the 20 bytes there is room for, and needs at least the 4 that hold
            // width and height.
            const size_t take = std::min<uint32_t>(size, 20);
            if (std::fread(fields, 1, take, file.get()) != take || take < 4) {
                ReportDamagedFile(kRgb8DamageBody);
                return 0;
            }
            width = int32_t(fields[0]) << 8 | fields[1];
            height = int32_t(fields[2]) << 8 | fields[3];
            // Chunks are padded to an even length: a size of 21 takes 22 bytes, so 2 are left
            // after the 20 read.
            const int64_t rest = ((int64_t(size) + 1) & ~int64_t(1)) - int64_t(take);
            if (rest > 0 && fseeko(file.get(), off_t(rest), SEEK_CUR) != 0) {
                ReportDamagedFile(kRgb8DamageBody);
                return 0;
            }
            continue;
        }
        if (std::memcmp(chunk, "BODY", 4) == 0) {
            if (width < 0) {
                ReportDamagedFile(kRgb8DamageBody);
                return 0;
            }
            if (image == nullptr || width == 0)
                return 0;
            // The width comes from 16 bits, so this is at most 65535 pixels.
            std::unique_ptr<cRGBAPixel[]> row(new (std::nothrow) cRGBAPixel[size_t(width)]);
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[cRgb8RunReader::kBufferSize]);
            if (!row || !buffer) {
                nBase::nUserInteraction::WarningDefault();
                return 0;
            }
            cRgb8RunReader runs(file.get(), size, buffer.get());
            const int32_t rows = std::min(height, image->Height());
            const int32_t columns = std::min(width, image->Width());
            cRGBAPixel colour{0, 0, 0, 255};
            uint32_t left = 0;
            for (int32_t y = 0; y < rows; ++y) {
                // A run longer than the rest of the row carries its remainder into the next row.
                for (int32_t x = 0; x < width;) {
                    // A loop iteration with a run of 0 pixels moves nothing and comes back here
                    // for the next one.
                    if (left == 0 && !runs.Next(colour, left)) {
                        // The data ends inside the row: the pixels it gave are kept.
                        std::copy_n(row.get(), std::min(x, columns), image->Row(y));
                        return 0;
                    }
                    const int32_t n = int32_t(std::min<uint32_t>(left, uint32_t(width - x)));
                    std::fill_n(row.get() + x, n, colour);
                    x += n;
                    left -= uint32_t(n);
                }
                // The row is decoded at full width first, so a narrower block loses the right edge
                // without disturbing the run count.
                std::copy_n(row.get(), columns, image->Row(y));
            }
            return 0;
        }
        // Widened to 64 bits before the 1 is added, as the largest 32-bit size would wrap round to
        // 0.
        if (fseeko(file.get(), off_t((int64_t(size) + 1) & ~int64_t(1)), SEEK_CUR) != 0) {
            ReportDamagedFile(kRgb8DamageBody);
            return 0;
        }
    }
}

// Type and depth are not judged here, so LoadSunRaster may still refuse a file that passes. Each
// of the three outputs may be null.
int32_t IsSunRasterFile(const char* path, int32_t* width, int32_t* height, int32_t* bits) {
    tRasterFile file = OpenRasterFile(path, "rb");
    uint8_t bytes[kSunHeaderSize];
    cSunHeader header;
    if (!file || std::fread(bytes, 1, sizeof(bytes), file.get()) != sizeof(bytes) || !ParseSunHeader(bytes, header))
        return 0;
    // A run of the coded form (3 bytes) gives at most 256 bytes, and a pixel takes one byte at least.
    const int64_t perByte = header.type == 2 ? 86 : 1;
    // 256 bytes from 3 is a little over 85, rounded up to 86 so that the densest coding still
    // passes.
    if (!PlausibleRasterSize(header.width, header.height, RasterFileSize(file.get()), perByte))
        return 0;
    if (width != nullptr)
        *width = int32_t(header.width);
    if (height != nullptr)
        *height = int32_t(header.height);
    if (bits != nullptr)
        *bits = int32_t(header.depth);
    return 1;
}

// A missing file, a null image or a wrong magic number gives 0 without a message; later failures
// are reported through RefuseSun. Rows decoded before a failure stay in the image.
int32_t LoadSunRaster(const char* path, cRGBABlock* image) {
    tRasterFile file = OpenRasterFile(path, "rb");
    uint8_t bytes[kSunHeaderSize];
    cSunHeader header;
    if (!file || image == nullptr || std::fread(bytes, 1, sizeof(bytes), file.get()) != sizeof(bytes) ||
        !ParseSunHeader(bytes, header))
        return 0;
    // What remains is types 1, 2 and 3, with either no colour map or one of type 1.
    if (header.type == 0 || header.type == 4 || header.type == 5 || header.type == 0xFFFF || header.type > 5 ||
        header.mapType > 1)
        return RefuseSun(kSunDamageType);
    if ((header.depth != 8 && header.depth != 24 && header.depth != 32) || header.width > kRasterMaxWidth)
        return RefuseSun(kSunDamageDepth);
    // Red, green and blue tables in that order. Entries that a short map does not reach stay 0, so
    // their pixels come out black.
    uint8_t tables[3][256] = {};
    if (header.mapType == 1) {
        // The map is three tables of equal length one after the other. A map of 900 bytes has 300
        // entries in each: 256 are kept and 44 skipped, so that the next table is read from its
        // start.
        const uint32_t tableLength = header.mapLength / 3;
        const size_t take = std::min<uint32_t>(tableLength, 256);
        for (int32_t t = 0; t < 3; ++t) {
            if (std::fread(tables[t], 1, take, file.get()) != take)
                return RefuseSun(kSunDamageColourMap);
            if (tableLength > take && fseeko(file.get(), off_t(tableLength - take), SEEK_CUR) != 0)
                return RefuseSun(kSunDamageColourMap);
        }
        // What the three tables leave of the map's length.
        const uint32_t rest = header.mapLength - 3 * tableLength;
        if (rest > 0 && fseeko(file.get(), off_t(rest), SEEK_CUR) != 0)
            return RefuseSun(kSunDamageColourMap);
    } else {
        // Without a usable map its bytes are still passed over, because the pixel data begins
        // after them.
        if (header.mapLength > 0 && fseeko(file.get(), off_t(header.mapLength), SEEK_CUR) != 0)
            return RefuseSun(kSunDamageColourMap);
        // 8-bit pixels without a map are grey levels: index 100 becomes 100 in all three colours.
        if (header.depth < 24)
            for (int32_t i = 0; i < 256; ++i)
                tables[0][i] = tables[1][i] = tables[2][i] = uint8_t(i);
    }
    const int64_t rowBytes = SunRowBytes(header.width, header.depth);
    std::vector<uint8_t> row;
    std::vector<cRGBAPixel> converted;
    row.resize(size_t(rowBytes) + 4);
    // Holds one 32-bit row before the alpha mode is applied; at least one element, so a width of 0
    // still gives a real array.
    converted.resize(size_t(std::max<int64_t>(header.width, 1)));
    const int32_t rows = int32_t(std::min<int64_t>(header.height, image->Height()));
    const int32_t columns = int32_t(std::min<int64_t>(header.width, image->Width()));
    // Type 3 stores red first; types 1 and 2 store blue first.
    const bool rgbOrder = header.type == 3;
    const int32_t alphaMode = GetAlphaLoadMode();
    cSunRunReader runs(file.get(), header.length);
    for (int32_t y = 0; y < rows; ++y) {
        // Coded rows cannot fail, so a cut file of type 2 ends in 0xFF bytes, while an uncoded one
        // is refused at its first short row. Either way a full row is taken, even when the block
        // is narrower.
        if (header.type == 2)
            runs.Fill(row.data(), rowBytes);
        else if (std::fread(row.data(), 1, size_t(rowBytes), file.get()) != size_t(rowBytes))
            return RefuseSun(kSunDamageRow);
        const uint8_t* p = row.data();
        cRGBAPixel* out = image->Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            if (header.depth == 8) {
                const uint8_t i = p[x];
                out[x] = {tables[2][i], tables[1][i], tables[0][i], 255};
            } else if (header.depth == 24) {
                const uint8_t* q = p + 3 * x;
                out[x] = rgbOrder ? cRGBAPixel{q[2], q[1], q[0], 255} : cRGBAPixel{q[0], q[1], q[2], 255};
            } else {
                const uint8_t* q = p + 4 * x;
                // The file has alpha in front of the colours, and the pixel takes it last.
                converted[size_t(x)] =
                    rgbOrder ? cRGBAPixel{q[3], q[2], q[1], q[0]} : cRGBAPixel{q[1], q[2], q[3], q[0]};
            }
        }
        // 8-bit and 24-bit rows were stored directly with alpha 255; only rows with alpha of their
        // own pass through the load mode, which is read once so that it is the same for the whole
        // picture.
        if (header.depth == 32)
            ApplyAlphaLoadMode(converted.data(), out, columns, alphaMode);
    }
    return 1;
}

int32_t SaveSunRaster24(const char* path, const cRGBABlock* image) {
    return SaveSunRaster(path, image, 24);
}

int32_t SaveSunRaster32(const char* path, const cRGBABlock* image) {
    return SaveSunRaster(path, image, 32);
}

// Both formats get a reader and a signature test, and Sun raster a writer as well. The IFF RGB8
// loader is not entered here.
void RegisterPpmSunFormats() {
    RegisterImageFormatReader({kImageFormatPpm, kPpmExtensions, false, &ProbePpmForDetector, &LoadPpmForDetector});
    RegisterImageFormatSignature(kImageFormatPpm, &MayBePpm);
    // Sun raster is entered without a list of extensions, unlike PPM.
    RegisterImageFormatReader({kImageFormatSunRaster, nullptr, false, &ProbeSunForDetector, &LoadSunForDetector});
    RegisterImageFormatSignature(kImageFormatSunRaster, &MayBeSun);
    RegisterImageFormatWriter({kSaverIdSUN, "sun", u".ras", nullptr, &SaveSunForSaver, nullptr, nullptr});
}
