#include "formats/codecs/png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/codecs/safe_save_file.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_reading.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"

namespace {

// The libpng version this code was written against; libpng accepts any release of the same minor version.
constexpr char kPngVersion[] = "1.6.28";
constexpr uint32_t kTextWriteFailure = 2365;
// Ancillary chunks (profiles, compressed texts) larger than this are dropped with a warning; at most this many
// unknown or text chunks are kept.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;
// Deflate cannot expand its input more than about 1032 times: image data declared beyond that cannot be in the file.
constexpr int64_t kMaxInflateRatio = 1040;
constexpr int64_t kInflateSlack = 65536;
// The alpha conversions of pictures exchanged in memory (the clipboard): straight alpha in the PNG, premultiplied here.
constexpr int32_t kPngPremultiply = 2;
constexpr int32_t kPngUnpremultiply = 2;

// What one PNG operation hands its libpng callbacks: the file named in messages, the file read from, and whether
// messages are shown (the detector's probe runs quietly). Each operation has its own, so operations on several
// threads never see each other's file.
struct cPngContext {
    const cFilePath* path = nullptr;
    cFileInterface* file = nullptr;
    bool quiet = false;
    // In place of the file: the format detector's head and the file after it.
    cImageFileHeadReader* head = nullptr;
    // When set, the file is read through this buffer, so that libpng's small reads (chunk headers, CRCs) do not each
    // become a call to the file; bytes [place, filled) are the next ones.
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    size_t place = 0;
    size_t filled = 0;
    // The latest 8-byte read: after png_read_info, the first IDAT chunk's length and type.
    png_byte chunkHeader[8] = {};
};

// Reads through the context's buffer: false when the file ends first. A read at least as large as the buffer goes
// straight to the file once the buffer is used up.
bool ReadBuffered(cPngContext& context, png_bytep data, size_t length) {
    while (length > 0) {
        if (context.place == context.filled) {
            if (length >= context.capacity)
                return length <= size_t(INT32_MAX) && context.file->Read(data, int32_t(length)) == int32_t(length);
            const int32_t got = context.file->Read(context.buffer, int32_t(context.capacity));
            if (got <= 0)
                return false;
            context.place = 0;
            context.filled = size_t(got);
        }
        const size_t part = std::min(length, context.filled - context.place);
        std::memcpy(data, context.buffer + context.place, part);
        context.place += part;
        data += part;
        length -= part;
    }
    return true;
}

void ShowPngMessage(const char* kind, const cPngContext* context, png_const_charp message) {
    cWString text = MultiByteToWString(kind, 1);
    text += MultiByteToWString(message != nullptr ? message : "", 1);
    text += u"\nFile : ";
    text += MultiByteToWString(context->path->GetNarrowText(), 1);
    nBase::nUserInteraction::WarningDefaultButton(text);
}

// Shows the error, then returns to the jump point of the libpng call in progress (PngGuard). The message's
// objects are gone before the jump: no frame that libpng's jump passes owns anything.
[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp message) {
    const auto* context = static_cast<const cPngContext*>(png_get_error_ptr(png));
    if (context != nullptr && !context->quiet)
        ShowPngMessage("PNG ERROR :\n", context, message);
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp png, png_const_charp message) {
    const auto* context = static_cast<const cPngContext*>(png_get_error_ptr(png));
    if (context != nullptr && !context->quiet)
        ShowPngMessage("PNG WARNING :\n", context, message);
}

void PngReadFromFile(png_structp png, png_bytep data, size_t length) {
    auto* context = static_cast<cPngContext*>(png_get_io_ptr(png));
    const bool read = context->head != nullptr     ? context->head->Read(data, length) == length
                      : context->buffer != nullptr ? ReadBuffered(*context, data, length)
                                                   : length <= size_t(INT32_MAX) &&
                                                         context->file->Read(data, int32_t(length)) == int32_t(length);
    if (!read)
        png_error(png, "Read Error: the file ends before its data");
    if (length == 8)
        std::memcpy(context->chunkHeader, data, 8);
}

// Runs one step of libpng calls with its jump point here: a libpng error inside comes back as false. The step must
// make no object that needs destroying, since libpng's jump leaves its frame without unwinding.
template <class tStep> bool PngGuard(png_structp png, tStep&& step) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    step();
    return true;
}

class cPngReadStruct {
public:
    explicit cPngReadStruct(cPngContext* context) {
        mPng = png_create_read_struct(kPngVersion, context, &PngErrorHandler, &PngWarningHandler);
        if (mPng != nullptr)
            mInfo = png_create_info_struct(mPng);
    }
    ~cPngReadStruct() {
        if (mPng != nullptr)
            png_destroy_read_struct(&mPng, mInfo != nullptr ? &mInfo : nullptr, nullptr);
    }
    cPngReadStruct(const cPngReadStruct&) = delete;
    cPngReadStruct& operator=(const cPngReadStruct&) = delete;
    bool Ok() const { return mPng != nullptr && mInfo != nullptr; }

    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

class cPngWriteStruct {
public:
    explicit cPngWriteStruct(cPngContext* context) {
        mPng = png_create_write_struct(kPngVersion, context, &PngErrorHandler, &PngWarningHandler);
        if (mPng != nullptr)
            mInfo = png_create_info_struct(mPng);
    }
    ~cPngWriteStruct() {
        if (mPng != nullptr)
            png_destroy_write_struct(&mPng, mInfo != nullptr ? &mInfo : nullptr);
    }
    cPngWriteStruct(const cPngWriteStruct&) = delete;
    cPngWriteStruct& operator=(const cPngWriteStruct&) = delete;
    bool Ok() const { return mPng != nullptr && mInfo != nullptr; }

    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

int32_t ChannelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Whether a picture of the size can be held in memory as our images are.
bool SizeWithinLimits(int64_t w, int64_t h) {
    return w <= kPngMaxSide && h <= kPngMaxSide && cRGBABlock::IsLoadableSize(w, h);
}

// Whether the declared picture can be held in memory as our images are, and can come out of a file of this size.
bool DeclaredSizeFits(png_uint_32 width, png_uint_32 height, int bitDepth, int colourType, int64_t fileSize) {
    const int64_t w = width, h = height;
    if (!SizeWithinLimits(w, h))
        return false;
    const int64_t rowBytes = (w * ChannelsOf(colourType) * bitDepth + 7) / 8 + 1;
    return rowBytes * h <= fileSize * kMaxInflateRatio + kInflateSlack;
}

// Reads the signature (already checked by the caller), the chunks up to the image data, and checks the declared
// size; libpng errors otherwise.
void ReadPngHeader(png_structp png, png_infop info, cPngContext* context, int64_t fileSize) {
    png_set_read_fn(png, context, &PngReadFromFile);
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    if (!DeclaredSizeFits(png_get_image_width(png, info), png_get_image_height(png, info), png_get_bit_depth(png, info),
                          png_get_color_type(png, info), fileSize))
        png_error(png, "Image size is larger than the file can hold");
}

// True when the file's first 8 bytes are the PNG signature.
bool HasSignature(cFileInterface& file) {
    png_byte signature[8];
    return file.Read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

struct cPngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// The header of the PNG file the context reads, after its signature: 1, or 0 for a header libpng refuses.
int32_t ReadPngHeaderAfterSignature(cPngContext& context, int64_t fileSize, cPngHeader& header) {
    cPngReadStruct read(&context);
    if (!read.Ok())
        return 0;
    if (!PngGuard(read.mPng, [&] { ReadPngHeader(read.mPng, read.mInfo, &context, fileSize); }))
        return 0;
    header.width = png_get_image_width(read.mPng, read.mInfo);
    header.height = png_get_image_height(read.mPng, read.mInfo);
    header.bitDepth = png_get_bit_depth(read.mPng, read.mInfo);
    header.colourType = png_get_color_type(read.mPng, read.mInfo);
    return 1;
}

// The header of a PNG file: 1, or 0 for a file that cannot be opened, has no signature or a header libpng refuses
// (with the error shown unless quiet).
int32_t ReadPngHeaderFrom(cFileInterface* file, const cFilePath& path, bool quiet, cPngHeader& header) {
    if (file == nullptr || !HasSignature(*file))
        return 0;
    cPngContext context{&path, file, quiet};
    return ReadPngHeaderAfterSignature(context, file->Size(), header);
}

int32_t ReadPngHeader(const cFilePath& path, bool quiet, cPngHeader& header) {
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    return ReadPngHeaderFrom(file.get(), path, quiet, header);
}

// Every layout becomes 8-bit blue, green, red, alpha: palettes, low-depth grey and tRNS expanded, 16 bits cut to 8,
// grey spread to three channels, an opaque alpha added where the file has none.
void SetReadTransformations(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
}

// Row y of the picture being written, in the layout WriteHeader announced to libpng.
using tRowSource = png_const_bytep (*)(const void* source, int32_t y);

struct cPngWriteJob {
    int32_t width = 0;
    int32_t height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    const cRGBAPixel* palette = nullptr;
    int32_t colourCount = 0;
    int32_t compressionLevel = -1;
    tRowSource row = nullptr;
    const void* source = nullptr;
};

// libpng's own writer says only "Write Error": the system's reason for the failed write (a full disk) is named.
void PngWriteToStream(png_structp png, png_bytep data, size_t length) {
    FILE* stream = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, stream) != length) {
        thread_local char text[160];
        std::snprintf(text, sizeof text, "Write Error: %s", std::strerror(errno));
        png_error(png, text);
    }
}

void PngFlushStream(png_structp png) {
    // A flush that fails leaves the stream's error, which the commit of the file finds.
    std::fflush(static_cast<FILE*>(png_get_io_ptr(png)));
}

void WriteHeader(png_structp png, png_infop info, FILE* stream, const cPngWriteJob& job) {
    png_set_write_fn(png, stream, &PngWriteToStream, &PngFlushStream);
    png_set_IHDR(png, info, png_uint_32(job.width), png_uint_32(job.height), 8, job.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, job.compressionLevel);
    png_color_8 significant{8, 8, 8, 8, 8};
    if (job.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[256];
        png_byte alphas[256];
        for (int32_t i = 0; i < job.colourCount; ++i) {
            colours[i] = png_color{job.palette[i].r, job.palette[i].g, job.palette[i].b};
            alphas[i] = job.palette[i].a;
        }
        png_set_PLTE(png, info, colours, job.colourCount);
        png_set_tRNS(png, info, alphas, job.colourCount, nullptr);
    } else {
        // Every bit of the eight is significant, so the rows go out unshifted.
        png_set_sBIT(png, info, &significant);
    }
    png_write_info(png, info);
    // Our pixels are blue, green, red, alpha in memory: libpng takes them in that order (and drops the fourth byte
    // of RGB files) while it filters each row, so rows go to it without a copy of our own.
    if (job.colourType != PNG_COLOR_TYPE_PALETTE) {
        png_set_bgr(png);
        if (job.colourType == PNG_COLOR_TYPE_RGB)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
}

// Writes the picture to the stream: 1, or 0 after libpng's error.
int32_t WritePngStream(FILE* stream, const cFilePath& path, const cPngWriteJob& job) {
    cPngContext context{&path, nullptr, false};
    cPngWriteStruct write(&context);
    if (!write.Ok())
        return 0;
    png_structp png = write.mPng;
    if (!PngGuard(png, [&] { WriteHeader(png, write.mInfo, stream, job); }))
        return 0;
    for (int32_t y = 0; y < job.height; ++y) {
        png_bytep row = const_cast<png_bytep>(job.row(job.source, y));
        if (!PngGuard(png, [&] { png_write_rows(png, &row, 1); }))
            return 0;
    }
    return PngGuard(png, [&] { png_write_end(png, nullptr); }) ? 1 : 0;
}

int32_t WritePng(const cFilePath& path, const cPngWriteJob& job) {
    cSafeSaveFile out;
    if (!out.Open(path)) {
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextCannotCreateFile));
        return 0;
    }
    if (WritePngStream(out.Stream(), path, job) == 0)
        return 0;
    if (!out.Commit()) {
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextWriteFailure));
        return 0;
    }
    return 1;
}

png_const_bytep ImageRow(const void* source, int32_t y) {
    return reinterpret_cast<png_const_bytep>(static_cast<const cRGBABlock*>(source)->Row(y));
}

struct cIndexedSource {
    const uint8_t* indices;
    int32_t width;
};

png_const_bytep IndexRow(const void* source, int32_t y) {
    const auto* indexed = static_cast<const cIndexedSource*>(source);
    return indexed->indices + int64_t(y) * indexed->width;
}

bool Writable(const cRGBABlock* image) {
    return image != nullptr && image->HasPixels() && image->Width() > 0 && image->Height() > 0;
}

// The detector's probe for format 11: a PNG header that libpng reads and whose size fits; quiet.
bool ProbePng(const cFilePath& path, cImageFileInfo& info) {
    cPngHeader header;
    if (ReadPngHeader(path, true, header) == 0)
        return false;
    info.width = int32_t(header.width);
    info.height = int32_t(header.height);
    info.frameCount = 1;
    return true;
}

bool HeadHoldsAcceptedHeader(const cImageFileHead& head, cPngHeader& header);

// The same probe on the head the detector read (and the file after it): the same bytes go through libpng, but for a
// head whose header libpng is certain to accept, which is read here without making libpng's objects.
int32_t ProbePngHead(const cImageFileHead& head, cImageFileInfo& info) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (head.length < 8 || std::memcmp(head.bytes, kSignature, 8) != 0)
        return 0;
    cPngHeader header;
    if (!HeadHoldsAcceptedHeader(head, header)) {
        cImageFileHeadReader reader(head);
        reader.Skip(8);
        cPngContext context{nullptr, nullptr, true, &reader};
        if (ReadPngHeaderAfterSignature(context, int64_t(head.fileSize), header) == 0)
            return 0;
    }
    info.width = int32_t(header.width);
    info.height = int32_t(header.height);
    info.frameCount = 1;
    return 1;
}

int32_t LoadPngWithCurrentMode(const cFilePath& path, cRGBABlock* image) {
    return LoadPng(path, image, GetAlphaLoadMode()) == 1 ? 0 : -1;
}

const char16_t* const kPngExtensions[] = {u".png", nullptr};

} // namespace

int32_t SavePng24(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel) {
    if (!Writable(image))
        return 0;
    cPngWriteJob job;
    job.width = image->Width();
    job.height = image->Height();
    job.colourType = PNG_COLOR_TYPE_RGB;
    job.compressionLevel = compressionLevel;
    job.row = &ImageRow;
    job.source = image;
    return WritePng(path, job);
}

int32_t SavePng32(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel) {
    if (!Writable(image))
        return 0;
    cPngWriteJob job;
    job.width = image->Width();
    job.height = image->Height();
    job.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    job.compressionLevel = compressionLevel;
    job.row = &ImageRow;
    job.source = image;
    return WritePng(path, job);
}

namespace {

// Rows of an image converted by an alpha save mode into one row buffer as libpng asks for them.
struct cConvertedRows {
    const cRGBABlock* image = nullptr;
    int32_t mode = 0;
    std::vector<cRGBAPixel> row;
};

png_const_bytep ConvertedRow(const void* source, int32_t y) {
    auto* rows = static_cast<cConvertedRows*>(const_cast<void*>(source));
    ApplyAlphaSaveMode(&rows->image->At(0, y), rows->row.data(), rows->image->Width(), rows->mode);
    return reinterpret_cast<png_const_bytep>(rows->row.data());
}

} // namespace

int32_t SavePng32WithAlphaMode(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel,
                               int32_t alphaSaveMode) {
    if (!Writable(image))
        return 0;
    cConvertedRows rows;
    rows.image = image;
    rows.mode = alphaSaveMode;
    rows.row.resize(size_t(image->Width()));
    cPngWriteJob job;
    job.width = image->Width();
    job.height = image->Height();
    job.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    job.compressionLevel = compressionLevel;
    job.row = &ConvertedRow;
    job.source = &rows;
    return WritePng(path, job);
}

int32_t SavePngIndexed(const cFilePath& path, const uint8_t* indices, int32_t width, int32_t height,
                       const cRGBAPixel* palette, int32_t colourCount, int32_t compressionLevel) {
    if (indices == nullptr || palette == nullptr || width < 1 || height < 1 || colourCount < 1 || colourCount > 256)
        return 0;
    const cIndexedSource source{indices, width};
    cPngWriteJob job;
    job.width = width;
    job.height = height;
    job.colourType = PNG_COLOR_TYPE_PALETTE;
    job.palette = palette;
    job.colourCount = colourCount;
    job.compressionLevel = compressionLevel;
    job.row = &IndexRow;
    job.source = &source;
    return WritePng(path, job);
}

int32_t IsPngFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bits) {
    if (width == nullptr && height == nullptr && bits == nullptr) {
        std::unique_ptr<cFileInterface> file = OpenForReading(path);
        return file && HasSignature(*file) ? 1 : 0;
    }
    cPngHeader header;
    if (ReadPngHeader(path, false, header) == 0)
        return 0;
    if (width != nullptr)
        *width = int32_t(header.width);
    if (height != nullptr)
        *height = int32_t(header.height);
    if (bits != nullptr) {
        const int32_t channels = header.colourType == PNG_COLOR_TYPE_PALETTE       ? 1
                                 : (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 ? 4
                                                                                   : 3;
        *bits = header.bitDepth * channels;
    }
    return 1;
}

bool ReadPngDeclaredSize(const cFilePath& path, int32_t* width, int32_t* height, bool* tooLarge) {
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    // The signature, then the IHDR chunk's length, type, width and height.
    uint8_t bytes[24];
    if (!file || file->Read(bytes, int32_t(sizeof(bytes))) != int32_t(sizeof(bytes)) || png_sig_cmp(bytes, 0, 8) != 0 ||
        png_get_uint_32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const png_uint_32 w = png_get_uint_32(bytes + 16);
    const png_uint_32 h = png_get_uint_32(bytes + 20);
    // PNG sizes are positive 31-bit numbers.
    if (w < 1 || h < 1 || w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX)
        return false;
    *width = int32_t(w);
    *height = int32_t(h);
    *tooLarge = !SizeWithinLimits(w, h);
    return true;
}

namespace {

// Whole-stream decoding of one-pass pictures. libpng inflates through zlib and unfilters row by row; for these
// pictures the rest of the file (after the first IDAT chunk's header, where png_read_info stops, having read the
// chunks before it) is read into memory once, the image data inflated by libdeflate in one call and the rows
// unfiltered and converted here. It applies only to files libpng reads without a word: every CRC right, a zlib
// stream with the full 32 KiB window that ends exactly at the end of the image data with its Adler-32 right, known
// filter types, palette indices within the palette, and after the data only chunks libpng takes silently (texts, a
// time, chunks it skips) up to IEND. Anything else is left to libpng, which reads the file again from where it
// stopped and reports what it always reports.
constexpr uint64_t kMaxWholeStreamBytes = uint64_t(64) << 20;

bool ChunkCrcRight(const uint8_t* type, const uint8_t* data, uint32_t length, const uint8_t* stored) {
    return libdeflate_crc32(libdeflate_crc32(0, type, 4), data, length) == BigEndian32(stored);
}

// The same for a chunk held whole in memory, its data and CRC straight after its type: one pass over both.
bool WholeChunkCrcRight(const uint8_t* type, uint32_t length) {
    return libdeflate_crc32(0, type, 4 + size_t(length)) == BigEndian32(type + 4 + length);
}

// True when the head holds, after the signature, a header that ReadPngHeaderAfterSignature accepts for certain, read
// into the record: an IHDR chunk with its CRC right and valid fields, at most an sBIT chunk as libpng takes it
// without a word (CRC right, one valid depth a channel), then the first IDAT chunk's header with a length below the
// chunk limit, and a declared size the file can hold. Any other head (other chunks, a palette, which needs its PLTE,
// anything damaged) is left to libpng, which decides as before.
bool HeadHoldsAcceptedHeader(const cImageFileHead& head, cPngHeader& header) {
    const uint8_t* const bytes = head.bytes;
    constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
    if (head.length < kHeaderEnd + 8 || BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0 ||
        !WholeChunkCrcRight(bytes + 12, 13))
        return false;
    const uint32_t width = BigEndian32(bytes + 16);
    const uint32_t height = BigEndian32(bytes + 20);
    const int bitDepth = bytes[24];
    const int colourType = bytes[25];
    const bool depthValid =
        colourType == PNG_COLOR_TYPE_GRAY
            ? bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16
            : (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
               colourType == PNG_COLOR_TYPE_RGB_ALPHA) &&
                  (bitDepth == 8 || bitDepth == 16);
    // Compression and filter method 0, interlace method 0 or 1.
    if (!depthValid || bytes[26] != 0 || bytes[27] != 0 || bytes[28] > 1 ||
        !DeclaredSizeFits(width, height, bitDepth, colourType, int64_t(head.fileSize)))
        return false;
    size_t at = kHeaderEnd;
    if (std::memcmp(bytes + at + 4, "sBIT", 4) == 0) {
        const uint32_t length = BigEndian32(bytes + at);
        if (length != uint32_t(ChannelsOf(colourType)) || head.length < at + 12 + length + 8 ||
            !WholeChunkCrcRight(bytes + at + 4, length))
            return false;
        for (uint32_t i = 0; i < length; ++i)
            if (bytes[at + 8 + i] == 0 || bytes[at + 8 + i] > bitDepth)
                return false;
        at += 12 + length;
    }
    if (std::memcmp(bytes + at + 4, "IDAT", 4) != 0 || BigEndian32(bytes + at) > kMaxChunkBytes)
        return false;
    header.width = width;
    header.height = height;
    header.bitDepth = bitDepth;
    header.colourType = colourType;
    return true;
}

// The Paeth predictor of the left, upper and upper-left bytes, in the distances' form: |p - a| is |b - c|, |p - b| is
// |a - c| and |p - c| is |a + b - 2c|.
uint8_t Paeth(int32_t a, int32_t b, int32_t c) {
    const int32_t pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Paeth for four-byte pixels, one pixel a step in 16-bit lanes (each pixel depends on the one before): the nearest of
// left, upper and upper-left, ties going to left, then upper.
void UnfilterPaeth4Sse2(uint8_t* row, const uint8_t* prior, size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero, corner = zero;
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        int32_t packedUp, packedRow;
        std::memcpy(&packedUp, prior + i, 4);
        std::memcpy(&packedRow, row + i, 4);
        const __m128i up = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packedUp), zero);
        const __m128i upCorner = _mm_sub_epi16(up, corner), leftCorner = _mm_sub_epi16(left, corner);
        const __m128i both = _mm_add_epi16(upCorner, leftCorner);
        const __m128i pa = _mm_max_epi16(upCorner, _mm_sub_epi16(zero, upCorner));
        const __m128i pb = _mm_max_epi16(leftCorner, _mm_sub_epi16(zero, leftCorner));
        const __m128i pc = _mm_max_epi16(both, _mm_sub_epi16(zero, both));
        const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        const __m128i takeUp = _mm_cmpeq_epi16(smallest, pb), takeLeft = _mm_cmpeq_epi16(smallest, pa);
        __m128i nearest = _mm_or_si128(_mm_and_si128(takeUp, up), _mm_andnot_si128(takeUp, corner));
        nearest = _mm_or_si128(_mm_and_si128(takeLeft, left), _mm_andnot_si128(takeLeft, nearest));
        const __m128i result = _mm_add_epi8(_mm_packus_epi16(nearest, zero), _mm_cvtsi32_si128(packedRow));
        const int32_t packed = _mm_cvtsi128_si32(result);
        std::memcpy(row + i, &packed, 4);
        left = _mm_unpacklo_epi8(result, zero);
        corner = up;
    }
}
#endif

// Undoes the row's filter in place; prior is the row above, unfiltered (null for the first row, whose upper bytes
// are zeros: there Paeth is Sub and Up changes nothing).
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes, size_t step) {
    const size_t first = std::min(step, bytes);
    if (prior == nullptr && filter == 4)
        filter = 1;
    switch (filter) {
    case 1:
        for (size_t i = step; i < bytes; ++i)
            row[i] = uint8_t(row[i] + row[i - step]);
        break;
    case 2:
        if (prior != nullptr)
            for (size_t i = 0; i < bytes; ++i)
                row[i] = uint8_t(row[i] + prior[i]);
        break;
    case 3:
        if (prior == nullptr) {
            for (size_t i = step; i < bytes; ++i)
                row[i] = uint8_t(row[i] + (row[i - step] >> 1));
            break;
        }
        for (size_t i = 0; i < first; ++i)
            row[i] = uint8_t(row[i] + (prior[i] >> 1));
        for (size_t i = step; i < bytes; ++i)
            row[i] = uint8_t(row[i] + ((uint32_t(row[i - step]) + prior[i]) >> 1));
        break;
    case 4:
#if defined(__SSE2__)
        if (step == 4 && nOS::UseSSE()) {
            UnfilterPaeth4Sse2(row, prior, bytes);
            break;
        }
#endif
        for (size_t i = 0; i < first; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = step; i < bytes; ++i)
            row[i] = uint8_t(row[i] + Paeth(row[i - step], prior[i], prior[i - step]));
        break;
    default:
        break;
    }
}

// A buffer the decoding thread keeps from one picture to the next, so that a sequence of pictures does not take
// fresh pages from the system (and fault them in) for every one. One larger than kMostKeptBytes goes after use.
struct cKeptPngBuffer {
    static constexpr size_t kMostKeptBytes = size_t(16) << 20;
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;

    // At least `size` bytes (their content undefined), or null.
    uint8_t* Get(size_t size) {
        if (size > capacity || !bytes) {
            bytes.reset(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
            capacity = bytes ? size : 0;
        }
        return bytes.get();
    }
    void Trim() {
        if (capacity > kMostKeptBytes) {
            bytes.reset();
            capacity = 0;
        }
    }
};

// The whole-stream decoding's buffers of this thread: the file's rest (where the image data are joined in place)
// and the inflated rows.
struct cWholeStreamBuffers {
    cKeptPngBuffer rest, raw;
    void Trim() {
        rest.Trim();
        raw.Trim();
    }
};

cWholeStreamBuffers& WholeStreamBuffers() {
    thread_local cWholeStreamBuffers buffers;
    return buffers;
}

// Trims the thread's buffers when the decoding is over.
struct cTrimOnExit {
    ~cTrimOnExit() { WholeStreamBuffers().Trim(); }
};

// How many text chunks came before the image data: libpng's chunk cache counts them with those after.
struct cChunksBefore {
    int32_t texts = 0;
};

// At most this many text chunks in all are read here; more are left to libpng, whose chunk cache has a limit.
constexpr int32_t kMostTextsHere = 64;

bool IsChunkName(const uint8_t* type) {
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

// True for the chunk types libpng reads itself (everything else ancillary it skips unread).
bool LibpngKnowsChunk(const uint8_t* type) {
    static const char* const kKnown[] = {"IHDR", "PLTE", "IDAT", "IEND", "bKGD", "cHRM", "eXIf", "gAMA", "hIST",
                                         "iCCP", "iTXt", "oFFs", "pCAL", "pHYs", "sBIT", "sCAL", "sPLT", "sRGB",
                                         "tEXt", "tIME", "tRNS", "zTXt"};
    for (const char* known : kKnown)
        if (std::memcmp(type, known, 4) == 0)
            return true;
    return false;
}

// Whether libpng, reading the chunks after the image data without keeping them (png_read_end without a record),
// takes one (whole, its CRC right) without a word: a text chunk within the chunk limits, a tIME chunk of 7 bytes, or
// an ancillary chunk it does not know, which it skips. Anything else (compressed texts, which it inflates, chunks that
// belong before the data, critical chunks) is left to libpng.
bool SilentAfterData(const uint8_t* type, uint32_t length, cChunksBefore& seen) {
    if (!IsChunkName(type) || length >= kMaxChunkBytes)
        return false;
    if (std::memcmp(type, "tEXt", 4) == 0)
        return ++seen.texts <= kMostTextsHere;
    if (std::memcmp(type, "tIME", 4) == 0)
        return length == 7;
    return (type[0] & 0x20) != 0 && !LibpngKnowsChunk(type);
}

// Joins the IDAT payloads of rest (the bytes after the first IDAT chunk's header) in place at its start, into one
// zlib stream: its length, with ok set when every chunk up to IEND is whole with its CRC right, the image data are
// one run of IDAT chunks, and every chunk after them is one libpng reads without a word.
size_t GatherImageData(const uint8_t* header, uint8_t* rest, size_t size, cChunksBefore seen, bool& ok) {
    ok = false;
    size_t total = 0;
    uint32_t length = BigEndian32(header);
    const uint8_t* type = header + 4;
    size_t at = 0;
    bool inData = true;
    while (true) {
        if (length > 0x7FFFFFFFu || size - at < uint64_t(length) + 4 ||
            !ChunkCrcRight(type, rest + at, length, rest + at + length))
            break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!inData)
                break;
            // The next chunk's header lies beyond the bytes moved.
            std::memmove(rest + total, rest + at, length);
            total += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ok = length == 0;
            break;
        } else {
            inData = false;
            if (!SilentAfterData(type, length, seen))
                break;
        }
        at += size_t(length) + 4;
        if (size - at < 8)
            break;
        length = BigEndian32(rest + at);
        type = rest + at + 4;
        at += 8;
    }
    return total;
}

// How the file's samples become our pixels: samples a pixel, bytes a sample (of which the first, the high byte, is
// kept), and for a palette picture its colours with their alphas.
struct cRowLayout {
    int32_t samples = 4;
    int32_t sampleBytes = 1;
    int32_t colourCount = 0;
    cRGBAPixel palette[256];
};

// Converts one unfiltered row: false for a palette index beyond the palette, which libpng reports.
bool ConvertRow(const uint8_t* row, cRGBAPixel* out, int32_t width, const cRowLayout& layout) {
    const size_t step = size_t(layout.sampleBytes);
    switch (layout.samples) {
    case 1:
        if (layout.colourCount > 0) {
            for (int32_t x = 0; x < width; ++x) {
                if (row[x] >= layout.colourCount)
                    return false;
                out[x] = layout.palette[row[x]];
            }
        } else {
            for (int32_t x = 0; x < width; ++x, row += step)
                out[x] = cRGBAPixel{row[0], row[0], row[0], 255};
        }
        break;
    case 2:
        for (int32_t x = 0; x < width; ++x, row += 2 * step)
            out[x] = cRGBAPixel{row[0], row[0], row[0], row[step]};
        break;
    case 3:
        for (int32_t x = 0; x < width; ++x, row += 3 * step)
            out[x] = cRGBAPixel{row[2 * step], row[step], row[0], 255};
        break;
    default:
        for (int32_t x = 0; x < width; ++x, row += 4 * step)
            out[x] = cRGBAPixel{row[2 * step], row[step], row[0], row[3 * step]};
        break;
    }
    return true;
}

// Where the inflated rows (`bytes` of them) can lie inside the image's own block, so that no buffer of the picture's
// size is taken beside it: at the block's end (two rows of the image longer than the picture), when the image is
// exactly the picture's size, owns its block and the rows fit it. Each row is copied out before the image row of its
// number is written, and that image row ends at or before the start of the next inflated row: image row y ends at
// 4w(y + 1) bytes, inflated row y + 1 starts at block - bytes + (y + 1) stride, which is no less both where an
// inflated row is shorter than an image row (the block holds 4wh bytes) and where it is longer (the rows fit). Null
// when they do not fit.
uint8_t* InflatedRowsInImage(cRGBABlock* image, int32_t width, int32_t height, size_t bytes) {
    if (!image->OwnsPixels() || image->Width() != width || image->Height() != height)
        return nullptr;
    const size_t block = size_t(width) * 4 * (size_t(height) + 2);
    if (bytes > block)
        return nullptr;
    return reinterpret_cast<uint8_t*>(image->Pixels()) + (block - bytes);
}

// Decodes the picture from rest into the image (which holds it): true when done, false to leave it to libpng.
bool DecodeWholeStream(const uint8_t* header, uint8_t* rest, size_t size, const cChunksBefore& seen,
                       const cRowLayout& layout, cRGBABlock* image, int32_t width, int32_t height,
                       int32_t alphaLoadMode) {
    bool ok = false;
    const size_t streamSize = GatherImageData(header, rest, size, seen, ok);
    if (!ok || streamSize < 2)
        return false;
    const size_t pixelBytes = size_t(layout.samples) * size_t(layout.sampleBytes);
    const size_t rowBytes = size_t(width) * pixelBytes, stride = rowBytes + 1;
    const size_t expected = stride * size_t(height);
    // libpng's zlib refuses distances beyond the window the stream declares, which libdeflate takes: the stream has
    // the full window, or a smaller one (as libpng writes small pictures) that holds the whole picture, so that no
    // distance can reach beyond it.
    const int window = rest[0] >> 4;
    if ((rest[0] & 0x0F) != 8 || window > 7 || (window < 7 && (size_t(1) << (window + 8)) < expected))
        return false;
    uint8_t* const inImage = InflatedRowsInImage(image, width, height, expected);
    // Inflated in the image, the rows are unfiltered in two rows of their own (the current and the one above).
    uint8_t* const raw = inImage != nullptr ? inImage : WholeStreamBuffers().raw.Get(expected);
    uint8_t* const rows = inImage != nullptr ? WholeStreamBuffers().raw.Get(2 * rowBytes) : nullptr;
    if (raw == nullptr || (inImage != nullptr && rows == nullptr))
        return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    size_t consumed = 0, produced = 0;
    const bool inflated = inflater != nullptr &&
                          libdeflate_zlib_decompress_ex(inflater, rest, streamSize, raw, expected, &consumed,
                                                        &produced) == LIBDEFLATE_SUCCESS &&
                          consumed == streamSize && produced == expected;
    if (inflater != nullptr)
        libdeflate_free_decompressor(inflater);
    bool decoded = inflated;
    for (int32_t y = 0; decoded && y < height; ++y)
        decoded = raw[size_t(y) * stride] <= 4;
    const uint8_t* above = nullptr;
    for (int32_t y = 0; decoded && y < height; ++y) {
        uint8_t* const filtered = raw + size_t(y) * stride;
        uint8_t* row = filtered + 1;
        if (inImage != nullptr) {
            row = rows + size_t(y & 1) * rowBytes;
            std::memcpy(row, filtered + 1, rowBytes);
        }
        Unfilter(filtered[0], row, above, rowBytes, pixelBytes);
        above = row;
        cRGBAPixel* out = image->Row(y);
        decoded = ConvertRow(row, out, width, layout);
        if (decoded)
            ApplyAlphaLoadMode(out, out, width, alphaLoadMode);
    }
    if (inImage != nullptr) {
        // The rows after the picture are zero again, and a picture left to libpng starts from a clear image.
        const size_t pictureBytes = size_t(width) * 4 * size_t(height);
        const size_t from = decoded ? pictureBytes : 0;
        std::memset(reinterpret_cast<uint8_t*>(image->Pixels()) + from, 0, pictureBytes + size_t(width) * 8 - from);
    }
    return decoded;
}

// The layout of a picture the whole-stream decoding takes, read from libpng's record before the transformations
// change it: 8- or 16-bit grey, grey and alpha, RGB and RGBA without a transparent colour, and 8-bit palettes (their
// tRNS alphas included). False for the others.
bool WholeStreamLayout(png_structp png, png_infop info, cRowLayout& layout) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    layout.samples = ChannelsOf(colourType);
    layout.sampleBytes = bitDepth / 8;
    if (colourType != PNG_COLOR_TYPE_PALETTE)
        return !transparency && (bitDepth == 8 || bitDepth == 16);
    png_colorp colours = nullptr;
    int count = 0;
    if (bitDepth != 8 || png_get_PLTE(png, info, &colours, &count) == 0 || count < 1 || count > 256)
        return false;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (transparency && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) == 0)
        alphaCount = 0;
    layout.colourCount = count;
    for (int i = 0; i < count; ++i)
        layout.palette[i] = cRGBAPixel{colours[i].blue, colours[i].green, colours[i].red,
                                       uint8_t(alphas != nullptr && i < alphaCount ? alphas[i] : 255)};
    return true;
}

// For a one-pass picture of a layout the whole-stream decoding takes, read into an image that holds it: reads the
// rest of the file into memory and tries the whole-stream decoding. When that gives up, the file is set back where
// libpng stopped, and libpng reads on as if nothing had been read. 1 decoded, 0 left to libpng, -1 the file could not
// be set back.
int32_t TryWholeStream(png_structp png, png_infop info, const cRowLayout* layout, cPngContext& context,
                       int64_t fileSize, cRGBABlock* image, int32_t alphaLoadMode) {
    if (layout == nullptr || context.buffer == nullptr || std::memcmp(context.chunkHeader + 4, "IDAT", 4) != 0)
        return 0;
    const int32_t width = int32_t(png_get_image_width(png, info));
    const int32_t height = int32_t(png_get_image_height(png, info));
    const int64_t position = context.file->Tell();
    const uint64_t buffered = context.filled - context.place;
    const uint64_t pixelBytes = uint64_t(layout->samples) * uint64_t(layout->sampleBytes);
    // The inflated rows take memory of their own only where they do not fit inside the image.
    const uint64_t inflatedBytes = (uint64_t(width) * pixelBytes + 1) * uint64_t(height);
    if (position < 0 || fileSize < position || uint64_t(fileSize - position) + buffered > kMaxWholeStreamBytes ||
        (inflatedBytes > kMaxWholeStreamBytes && InflatedRowsInImage(image, width, height, inflatedBytes) == nullptr))
        return 0;
    cChunksBefore seen;
    png_textp texts = nullptr;
    seen.texts = png_get_text(png, info, &texts, nullptr);
    const size_t capacity = size_t(buffered + uint64_t(fileSize - position));
    uint8_t* const rest = WholeStreamBuffers().rest.Get(capacity);
    if (rest == nullptr)
        return 0;
    std::memcpy(rest, context.buffer + context.place, size_t(buffered));
    size_t size = size_t(buffered);
    while (size < capacity) {
        const int32_t got = context.file->Read(rest + size, int32_t(std::min<size_t>(capacity - size, 1 << 30)));
        if (got <= 0)
            break;
        size += size_t(got);
    }
    if (DecodeWholeStream(context.chunkHeader, rest, size, seen, *layout, image, width, height, alphaLoadMode))
        return 1;
    // The context's buffer still holds what it held; the file goes back to where it was.
    return context.file->Seek(position, 0) == 0 && context.file->Tell() == position ? 0 : -1;
}

int32_t LoadPngFrom(cFileInterface* file, const cFilePath& path, cRGBABlock* image, int32_t alphaLoadMode) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    if (file == nullptr || !HasSignature(*file))
        return 0;
    cPngContext context{&path, file, false};
    constexpr size_t kReadBufferBytes = 65536;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kReadBufferBytes]);
    if (buffer) {
        context.buffer = buffer.get();
        context.capacity = kReadBufferBytes;
    }
    cPngReadStruct read(&context);
    if (!read.Ok())
        return 0;
    png_structp png = read.mPng;
    png_infop info = read.mInfo;
    const int64_t fileSize = file->Size();
    int32_t passes = 1;
    // The whole-stream decoding's layout, when it takes the picture.
    auto layout = std::make_unique<cRowLayout>();
    bool wholeStream = false;
    if (!PngGuard(png, [&] {
            ReadPngHeader(png, info, &context, fileSize);
            wholeStream = WholeStreamLayout(png, info, *layout);
            SetReadTransformations(png, info);
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        }))
        return 0;
    const int32_t width = int32_t(png_get_image_width(png, info));
    const int32_t height = int32_t(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return 0;

    // Rows go straight into the image when it holds the whole picture; otherwise into an image of the picture's
    // size, of which the part that fits is copied.
    std::unique_ptr<cRGBABlock> whole;
    cRGBABlock* target = image;
    if (width > image->Width() || height > image->Height()) {
        whole.reset(new (std::nothrow) cRGBABlock(width, height));
        if (!whole || !whole->HasPixels())
            return 0;
        target = whole.get();
    }
    // A picture read in one pass straight into the image has each row converted by the load mode as soon as libpng
    // gives it, while the row is still in the cache; interlaced pictures and pictures larger than the image are
    // converted once they are whole.
    const cTrimOnExit trim;
    if (passes == 1 && target == image) {
        const int32_t whole = TryWholeStream(png, info, wholeStream ? layout.get() : nullptr, context, fileSize,
                                             image, alphaLoadMode);
        if (whole != 0)
            return whole > 0 ? 1 : 0;
    }
    if (passes == 1 && target == image) {
        const bool read = PngGuard(png, [&] {
            for (int32_t y = 0; y < height; ++y) {
                cRGBAPixel* row = image->Row(y);
                png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
                ApplyAlphaLoadMode(row, row, width, alphaLoadMode);
            }
            png_read_end(png, nullptr);
        });
        return read ? 1 : 0;
    }
    std::vector<png_bytep> rows;
    rows.reserve(size_t(height) + 1);
    for (int32_t y = 0; y < height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(target->Row(y)));
    rows.push_back(nullptr);
    png_bytepp rowTable = rows.data();
    if (!PngGuard(png, [&] {
            for (int32_t pass = 0; pass < passes; ++pass)
                png_read_rows(png, rowTable, nullptr, png_uint_32(height));
            png_read_end(png, nullptr);
        }))
        return 0;

    const int32_t columns = std::min(width, image->Width());
    const int32_t lines = std::min(height, image->Height());
    for (int32_t y = 0; y < lines; ++y) {
        if (target != image)
            std::copy_n(target->Row(y), columns, image->Row(y));
        ApplyAlphaLoadMode(image->Row(y), image->Row(y), columns, alphaLoadMode);
    }
    return 1;
}

} // namespace

int32_t LoadPng(const cFilePath& path, cRGBABlock* image, int32_t alphaLoadMode) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    return LoadPngFrom(file.get(), path, image, alphaLoadMode);
}

cRGBABlock* DecodePngBytes(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > size_t(INT64_MAX))
        return nullptr;
    const cFilePath label(u"clipboard.png");
    cFileMemory header(data, int64_t(size));
    cPngHeader declared;
    if (ReadPngHeaderFrom(&header, label, false, declared) == 0 || declared.width == 0 || declared.height == 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(int32_t(declared.width), int32_t(declared.height)));
    if (!image || !image->HasPixels())
        return nullptr;
    cFileMemory file(data, int64_t(size));
    if (LoadPngFrom(&file, label, image.get(), kPngPremultiply) == 0)
        return nullptr;
    return image.release();
}

bool EncodePngBytes(const cRGBABlock* image, std::vector<uint8_t>& data) {
    data.clear();
    if (!Writable(image))
        return false;
    cRGBABlock straight(image->Width(), image->Height(), 0);
    if (!straight.HasPixels())
        return false;
    for (int32_t y = 0; y < image->Height(); ++y)
        ApplyAlphaSaveMode(image->Row(y), straight.Row(y), image->Width(), kPngUnpremultiply);
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    if (stream == nullptr)
        return false;
    cPngWriteJob job;
    job.width = straight.Width();
    job.height = straight.Height();
    job.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    job.row = &ImageRow;
    job.source = &straight;
    const bool written = WritePngStream(stream, cFilePath(u"clipboard.png"), job) == 1;
    const bool closed = std::fclose(stream) == 0;
    if (written && closed && buffer != nullptr)
        data.assign(reinterpret_cast<const uint8_t*>(buffer), reinterpret_cast<const uint8_t*>(buffer) + length);
    std::free(buffer);
    return !data.empty();
}

void RegisterPngFormat() {
    RegisterImageFormatReader({kImageFormatPng, kPngExtensions, false, &ProbePng, &LoadPngWithCurrentMode});
    RegisterImageFormatHeadProbe(kImageFormatPng, &ProbePngHead);
}
