#include "formats/codecs/jpeg_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The library headers need size_t and FILE declared before them.
#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>

#include "formats/codecs/refusal_warning.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kPrefixBlockSize = 128;

// The error manager of one library call: errors jump back to the recovery point of that call, which lives in a
// frame holding nothing that needs a destructor; the caller frees the library object afterwards.
struct cJpegError {
    jpeg_error_mgr manager; // first, so the library's pointer is ours
    jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    cJpegError* error = reinterpret_cast<cJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->recovery, 1);
}

// Warnings of damaged coded data (the file ends early, a bad Huffman code, a lost restart marker) refuse the file:
// the library would go on with grey or repeated blocks. Other warnings are ignored and nothing is printed.
void JpegEmitMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        JpegErrorExit(info);
    default:
        break;
    }
}

void JpegOutputMessage(j_common_ptr) {}

void InitError(cJpegError& error) {
    jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegErrorExit;
    error.manager.emit_message = &JpegEmitMessage;
    error.manager.output_message = &JpegOutputMessage;
    error.message[0] = 0;
}

bool HasPrefixBlock(const uint8_t* bytes, size_t count) {
    return count >= size_t(kPrefixBlockSize) && std::memcmp(bytes, "FSPA", 4) == 0;
}

// Positions the stream after an "FSPA" block when the file begins with one, else at the start.
void SkipPrefixBlock(FILE* stream) {
    char magic[4];
    if (std::fread(magic, 1, 4, stream) == 4 && std::memcmp(magic, "FSPA", 4) == 0)
        std::fseek(stream, kPrefixBlockSize, SEEK_SET);
    else
        std::fseek(stream, 0, SEEK_SET);
}

// One decompression: the library object, its error manager and where the bytes come from. The routines that call
// the library set the recovery point and own no objects with destructors, so a jump back to them skips nothing
// that needs freeing; the library object is destroyed by the caller whatever happened.
// A source that reads the format detector's head and the file after it as the library's stdio source reads a stream:
// the head's bytes as they are, the rest in blocks, and at the end of the file the same warning and end marker.
struct cJpegHeadSource {
    jpeg_source_mgr manager; // first, so the library's pointer is ours
    cImageFileHeadReader* reader = nullptr;
    const cImageFileHead* head = nullptr;
    bool startOfFile = true;
    JOCTET buffer[4096];
};

void HeadSourceInit(j_decompress_ptr info) {
    reinterpret_cast<cJpegHeadSource*>(info->src)->startOfFile = true;
}

boolean HeadSourceFill(j_decompress_ptr info) {
    cJpegHeadSource* source = reinterpret_cast<cJpegHeadSource*>(info->src);
    cImageFileHeadReader& reader = *source->reader;
    const uint64_t place = reader.Tell();
    size_t count = 0;
    if (place < source->head->length) {
        count = size_t(source->head->length - place);
        source->manager.next_input_byte = source->head->bytes + place;
        reader.Skip(count);
    } else {
        count = reader.Read(source->buffer, sizeof source->buffer);
        source->manager.next_input_byte = source->buffer;
    }
    if (count == 0) {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.next_input_byte = source->buffer;
        count = 2;
    }
    source->manager.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

void HeadSourceSkip(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    if (count <= 0)
        return;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        HeadSourceFill(info);
    }
    source->next_input_byte += size_t(count);
    source->bytes_in_buffer -= size_t(count);
}

void HeadSourceTerm(j_decompress_ptr) {}

struct cDecodeJob {
    jpeg_decompress_struct info;
    cJpegError error;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    FILE* stream = nullptr;
    cJpegHeadSource* head = nullptr;
    size_t sourceBytes = 0;        // the size of the file or memory read
    const char* refusal = nullptr; // a refusal of ours; library errors leave their text in error.message
    int32_t width = 0;
    int32_t height = 0;
};

void AttachSource(cDecodeJob& job) {
    if (job.head != nullptr) {
        cJpegHeadSource* source = job.head;
        source->manager.init_source = &HeadSourceInit;
        source->manager.fill_input_buffer = &HeadSourceFill;
        source->manager.skip_input_data = &HeadSourceSkip;
        source->manager.resync_to_restart = &jpeg_resync_to_restart;
        source->manager.term_source = &HeadSourceTerm;
        source->manager.next_input_byte = nullptr;
        source->manager.bytes_in_buffer = 0;
        job.info.src = &source->manager;
    } else if (job.stream != nullptr)
        jpeg_stdio_src(&job.info, job.stream);
    else
        jpeg_mem_src(&job.info, job.bytes, static_cast<unsigned long>(job.count));
}

bool RunReadHeader(cDecodeJob& job) {
    if (setjmp(job.error.recovery))
        return false;
    jpeg_create_decompress(&job.info);
    AttachSource(job);
    jpeg_read_header(&job.info, TRUE);
    job.width = int32_t(job.info.image_width);
    job.height = int32_t(job.info.image_height);
    return true;
}

// Writes one decoded scan line of the given component count into the first `count` pixels of the row.
void ConvertLine(const JSAMPLE* line, int32_t components, cRGBAPixel* row, int32_t count) {
    switch (components) {
    case 1:
        for (int32_t x = 0; x < count; ++x)
            row[x] = {line[x], line[x], line[x], 255};
        break;
    case 3:
        for (int32_t x = 0; x < count; ++x, line += 3)
            row[x] = {line[2], line[1], line[0], 255};
        break;
    case 4:
        // CMYK as Adobe applications store it, inverted.
        for (int32_t x = 0; x < count; ++x, line += 4) {
            const int32_t k = 255 - line[3];
            const auto part = [k](int32_t value) { return uint8_t(value > k ? value - k : 0); };
            row[x] = {part(line[2]), part(line[1]), part(line[0]), 255};
        }
        break;
    default:
        break;
    }
}

bool RunDecode(cDecodeJob& job, cRGBABlock* image) {
    if (setjmp(job.error.recovery))
        return false;
    jpeg_create_decompress(&job.info);
    AttachSource(job);
    jpeg_read_header(&job.info, TRUE);
    if (int64_t(job.info.image_width) * job.info.image_height > kJpegMaxPixels) {
        job.refusal = "the picture's declared size is beyond the limit";
        return false;
    }
    // A progressive file keeps its whole coefficient image (2 bytes a coefficient): the memory allowed grows with
    // the file, so a small file cannot make the library take a gigabyte for a size it only declares.
    job.info.mem->max_memory_to_use =
        long(std::min<int64_t>(kJpegMaxLibraryMemory, kJpegBaseLibraryMemory + 64 * int64_t(job.sourceBytes)));
    // Colour and grey pictures are decoded by the library straight into blue, green, red, alpha 255 - the order of
    // the image's pixels - so a row of the image can take a scan line as it is.
    const bool direct = job.info.out_color_space == JCS_RGB || job.info.out_color_space == JCS_GRAYSCALE;
    if (direct)
        job.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&job.info);

    const int32_t outputWidth = int32_t(job.info.output_width);
    const int32_t components = job.info.output_components;
    const int32_t rows = std::min(int32_t(job.info.output_height), image->Height());
    const int32_t columns = std::min(outputWidth, image->Width());
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(&job.info);
    if (direct && outputWidth <= image->Width()) {
        // Whole scan lines fit in the image's rows: the library writes them there, as many a call as it will take
        // (the pointers are freed with the library object).
        JSAMPARRAY targets = static_cast<JSAMPARRAY>(
            (*job.info.mem->alloc_small)(common, JPOOL_IMAGE, size_t(std::max(rows, 1)) * sizeof(JSAMPROW)));
        for (int32_t y = 0; y < rows; ++y)
            targets[y] = reinterpret_cast<JSAMPROW>(image->Row(y));
        while (int32_t(job.info.output_scanline) < rows) {
            const int32_t done = int32_t(job.info.output_scanline);
            if (jpeg_read_scanlines(&job.info, targets + done, JDIMENSION(rows - done)) == 0) {
                job.refusal = "the coded data ends early";
                return false;
            }
        }
    } else {
        // Freed with the library object.
        JSAMPARRAY line =
            (*job.info.mem->alloc_sarray)(common, JPOOL_IMAGE, JDIMENSION(outputWidth) * JDIMENSION(components), 1);
        for (int32_t y = 0; y < rows; ++y) {
            if (jpeg_read_scanlines(&job.info, line, 1) != 1) {
                job.refusal = "the coded data ends early";
                return false;
            }
            if (direct)
                std::memcpy(image->Row(y), line[0], size_t(columns) * 4);
            else
                ConvertLine(line[0], components, image->Row(y), columns);
        }
    }
    // Lines below the image are not wanted: the rest of the file is left unread.
    if (job.info.output_scanline < job.info.output_height)
        jpeg_abort_decompress(&job.info);
    else
        jpeg_finish_decompress(&job.info);
    return true;
}

void SetReason(const cDecodeJob& job, std::string* reason) {
    if (reason != nullptr)
        *reason = job.refusal != nullptr ? job.refusal : job.error.message;
}

bool DecodeJpeg(cDecodeJob& job, cRGBABlock* image, std::string* reason) {
    InitError(job.error);
    std::memset(&job.info, 0, sizeof(job.info));
    job.info.err = &job.error.manager;
    const bool decoded = RunDecode(job, image);
    jpeg_destroy_decompress(&job.info);
    if (!decoded)
        SetReason(job, reason);
    return decoded;
}

bool ReadJpegHeader(cDecodeJob& job) {
    InitError(job.error);
    std::memset(&job.info, 0, sizeof(job.info));
    job.info.err = &job.error.manager;
    const bool read = RunReadHeader(job);
    jpeg_destroy_decompress(&job.info);
    return read;
}

bool OnOperatingSystem(const cFilePath& path) {
    return path.GetFileSystem() == static_cast<cFileSystemInterface*>(GetOSFileSystem());
}

bool HasJpegExtension(const cFilePath& path) {
    const cWString extension = path.GetExtensionName();
    for (const char16_t* name : {u"jpeg", u"jpg", u"jif"})
        if (extension.CompareNoCase(cWString(name)) == 0)
            return true;
    return false;
}

// One compression into memory. The buffer is made up front at a size that holds the file of practically any picture
// of this size, so the library does not grow it by copying; should it still grow, the library's new buffer replaces
// output while the first stays in initial. Both are the caller's to free.
struct cEncodeJob {
    jpeg_compress_struct info;
    cJpegError error;
    unsigned char* initial = nullptr;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
};

bool RunEncode(cEncodeJob& job, int32_t quality, const cRGBABlock* image) {
    if (setjmp(job.error.recovery))
        return false;
    jpeg_create_compress(&job.info);
    jpeg_mem_dest(&job.info, &job.output, &job.outputSize);
    job.info.image_width = JDIMENSION(image->Width());
    job.info.image_height = JDIMENSION(image->Height());
    // The rows go to the library as they are: it takes red, green and blue from the blue, green, red, alpha
    // pixels and drops the alpha.
    job.info.input_components = 4;
    job.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&job.info);
    jpeg_set_quality(&job.info, quality, TRUE);
    jpeg_start_compress(&job.info, TRUE);
    // Every row at once, as many a call as the library takes (the pointers are freed with the library object).
    const int32_t rows = image->Height();
    JSAMPARRAY sources = static_cast<JSAMPARRAY>((*job.info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&job.info), JPOOL_IMAGE, size_t(rows) * sizeof(JSAMPROW)));
    for (int32_t y = 0; y < rows; ++y)
        sources[y] = reinterpret_cast<JSAMPROW>(image->Row(y));
    while (job.info.next_scanline < job.info.image_height) {
        const JDIMENSION done = job.info.next_scanline;
        jpeg_write_scanlines(&job.info, sources + done, job.info.image_height - done);
    }
    jpeg_finish_compress(&job.info);
    return true;
}

constexpr const char* kJpegCannotOpen = "the file cannot be opened";

bool ProbeJpegForDetector(const cFilePath& path, cImageFileInfo& info) {
    return ProbeJpeg(path, &info.width, &info.height) == 0;
}

uint32_t BigEndianWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 8 | bytes[1];
}

// Markers of the frame and scan headers and the tables before them.
enum : uint8_t {
    kMarkerSof0 = 0xC0,
    kMarkerSof1 = 0xC1,
    kMarkerSof2 = 0xC2,
    kMarkerDht = 0xC4,
    kMarkerRst0 = 0xD0,
    kMarkerRst7 = 0xD7,
    kMarkerSoi = 0xD8,
    kMarkerSos = 0xDA,
    kMarkerDqt = 0xDB,
    kMarkerDri = 0xDD,
    kMarkerApp0 = 0xE0,
    kMarkerApp15 = 0xEF,
    kMarkerCom = 0xFE,
    kMarkerTem = 0x01,
};

// Whether the library reads the quantisation tables of a segment's `length` bytes to its end without an error: each
// table a selector byte (table 0 to 3) and 64 values of one byte, or of two where the precision nibble is set.
bool QuantTablesFit(const uint8_t* bytes, size_t length) {
    size_t at = 0;
    while (at < length) {
        const uint8_t selector = bytes[at];
        const size_t table = 1 + ((selector >> 4) != 0 ? 128 : 64);
        if ((selector & 0x0F) >= NUM_QUANT_TBLS || table > length - at)
            return false;
        at += table;
    }
    return true;
}

// The same for Huffman tables: each a class and slot byte (DC or AC, slot 0 to 3), 16 code counts and as many values
// as they add up to, at most 256. A rest of 1 to 16 bytes is a length the library refuses.
bool HuffmanTablesFit(const uint8_t* bytes, size_t length) {
    size_t at = 0;
    while (length - at > 16) {
        const uint32_t slot = bytes[at] & ~uint32_t(0x10);
        // The 16 counts added eight at a time: pairs of bytes into 16-bit lanes, the lanes by a multiply.
        uint64_t low = 0, high = 0;
        std::memcpy(&low, bytes + at + 1, 8);
        std::memcpy(&high, bytes + at + 9, 8);
        constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
        const uint64_t pairs = (low & kEvenBytes) + ((low >> 8) & kEvenBytes) + (high & kEvenBytes) +
                               ((high >> 8) & kEvenBytes);
        const size_t count = size_t((pairs * 0x0001000100010001ull) >> 48);
        at += 17;
        if (slot >= NUM_HUFF_TBLS || count > 256 || count > length - at)
            return false;
        at += count;
    }
    return at == length;
}

// The scan header's components as the library matches them with the frame's: each scan component the first frame
// component among the first four with its identifier whose place in the scan's list is still free, and no frame
// component twice.
bool ScanComponentsMatch(const uint8_t* frameComponents, uint32_t frameCount, const uint8_t* scanComponents,
                         uint32_t scanCount) {
    int32_t chosen[MAX_COMPS_IN_SCAN] = {-1, -1, -1, -1};
    const uint32_t searched = std::min<uint32_t>(frameCount, MAX_COMPS_IN_SCAN);
    for (uint32_t i = 0; i < scanCount; ++i) {
        const uint8_t id = scanComponents[2 * i];
        int32_t found = -1;
        for (uint32_t c = 0; c < searched && found < 0; ++c)
            if (frameComponents[3 * c] == id && chosen[c] < 0)
                found = int32_t(c);
        if (found < 0)
            return false;
        chosen[i] = found;
        for (uint32_t before = 0; before < i; ++before)
            if (chosen[before] == found)
                return false;
    }
    return true;
}

// The library's header read done on the head's bytes (those after an "FSPA" block) without making the library's
// objects: 1 with the frame's width and height where the library is certain to accept the markers up to the first
// scan, 0 where it is certain to refuse the file (no start-of-image marker), -1 for anything else, which the library
// then reads: a marker this walk does not take (other frame kinds, arithmetic conditioning, a second frame or
// start-of-image, the end of the image), fill bytes or data between markers, any field the library refuses or whose
// handling goes beyond the plain case, and a header that goes on past the head.
int32_t ReadJpegHeadMarkers(const uint8_t* bytes, size_t length, int32_t* width, int32_t* height) {
    if (length < 2)
        return -1;
    if (bytes[0] != 0xFF || bytes[1] != kMarkerSoi)
        return 0;
    const uint8_t* frame = nullptr;
    for (size_t at = 2;;) {
        if (length - at < 4 || bytes[at] != 0xFF)
            return -1;
        const uint8_t marker = bytes[at + 1];
        if ((marker >= kMarkerRst0 && marker <= kMarkerRst7) || marker == kMarkerTem) {
            at += 2;
            continue;
        }
        const size_t segment = BigEndianWord(bytes + at + 2);
        if (segment < 2 || segment > length - at - 2)
            return -1;
        const uint8_t* const fields = bytes + at + 4;
        const size_t fieldLength = segment - 2;
        if ((marker >= kMarkerApp0 && marker <= kMarkerApp15) || marker == kMarkerCom) {
            // Passed over; the library only looks at the start of a JFIF or Adobe segment for the colour space.
        } else if (marker == kMarkerDqt) {
            if (!QuantTablesFit(fields, fieldLength))
                return -1;
        } else if (marker == kMarkerDht) {
            if (!HuffmanTablesFit(fields, fieldLength))
                return -1;
        } else if (marker == kMarkerDri) {
            if (segment != 4)
                return -1;
        } else if (marker == kMarkerSof0 || marker == kMarkerSof1 || marker == kMarkerSof2) {
            if (frame != nullptr || fieldLength < 6 || fieldLength != 6 + 3 * size_t(fields[5]))
                return -1;
            frame = fields;
        } else if (marker == kMarkerSos) {
            if (frame == nullptr || fieldLength < 1)
                return -1;
            const uint32_t scanCount = fields[0];
            if (scanCount < 1 || scanCount > MAX_COMPS_IN_SCAN || segment != 2 * size_t(scanCount) + 6)
                return -1;
            // What the library checks of the frame once it reaches the first scan.
            const uint32_t frameHeight = BigEndianWord(frame + 1);
            const uint32_t frameWidth = BigEndianWord(frame + 3);
            const uint32_t frameCount = frame[5];
            if (frame[0] != BITS_IN_JSAMPLE || frameHeight == 0 || frameWidth == 0 ||
                frameHeight > JPEG_MAX_DIMENSION || frameWidth > JPEG_MAX_DIMENSION || frameCount == 0 ||
                frameCount > MAX_COMPONENTS)
                return -1;
            for (uint32_t c = 0; c < frameCount; ++c) {
                const uint32_t horizontal = frame[6 + 3 * c + 1] >> 4;
                const uint32_t vertical = frame[6 + 3 * c + 1] & 0x0F;
                if (horizontal < 1 || horizontal > MAX_SAMP_FACTOR || vertical < 1 || vertical > MAX_SAMP_FACTOR)
                    return -1;
            }
            if (!ScanComponentsMatch(frame + 6, frameCount, fields + 1, scanCount))
                return -1;
            *width = int32_t(frameWidth);
            *height = int32_t(frameHeight);
            return 1;
        } else {
            return -1;
        }
        at += 2 + segment;
    }
}

// ProbeJpeg's answer on the head the detector read (and the file after it), read as ProbeJpeg reads the stream.
int32_t ProbeJpegHead(const cImageFileHead& head, cImageFileInfo& info) {
    // As SkipPrefixBlock: past an "FSPA" block, else from the start.
    const bool prefixed = head.length >= 4 && std::memcmp(head.bytes, "FSPA", 4) == 0;
    if (!prefixed || head.length >= size_t(kPrefixBlockSize)) {
        const size_t start = prefixed ? size_t(kPrefixBlockSize) : 0;
        int32_t width = 0;
        int32_t height = 0;
        const int32_t decided = ReadJpegHeadMarkers(head.bytes + start, head.length - start, &width, &height);
        if (decided == 1) {
            info.width = width;
            info.height = height;
        }
        if (decided >= 0)
            return decided;
    }
    cImageFileHeadReader reader(head);
    if (prefixed)
        reader.Skip(kPrefixBlockSize);
    cJpegHeadSource source;
    source.reader = &reader;
    source.head = &head;
    cDecodeJob job;
    job.head = &source;
    if (!ReadJpegHeader(job))
        return 0;
    info.width = job.width;
    info.height = job.height;
    return 1;
}

int32_t LoadJpegForDetector(const cFilePath& path, cRGBABlock* image) {
    std::string reason;
    if (ReadJpegFile(path, image, &reason))
        return 0;
    if (reason != kJpegCannotOpen)
        WarnRefusedImageFile(path, reason);
    return -1;
}

const char16_t* const kJpegExtensions[] = {u".jpeg", u".jpg", u".jif", nullptr};

} // namespace

int32_t WriteJpegFile(int32_t quality, const char* path, const cRGBABlock* image) {
    if (path == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    cEncodeJob job;
    InitError(job.error);
    std::memset(&job.info, 0, sizeof(job.info));
    job.info.err = &job.error.manager;
    // Three bytes a pixel in blocks of 16 x 16, and the headers: the uncoded size of the picture, which the coded file
    // stays below but for pathological pictures at the highest qualities. Pages never written are never touched.
    const size_t capacity = size_t((image->Width() + 15) & ~15) * size_t((image->Height() + 15) & ~15) * 3 + 4096;
    job.initial = static_cast<unsigned char*>(std::malloc(capacity));
    job.output = job.initial;
    job.outputSize = job.initial != nullptr ? static_cast<unsigned long>(capacity) : 0;
    const bool encoded = RunEncode(job, quality, image);
    jpeg_destroy_compress(&job.info);
    int32_t result = 0;
    if (encoded)
        result = WriteWholeFile(cFilePath(MultiByteToWString(path, 1)), job.output, job.outputSize) == 0 ? 1 : 0;
    if (job.output != job.initial)
        std::free(job.output);
    std::free(job.initial);
    return result;
}

namespace {

// One coder per thread, made on the thread's first call and kept: the proxy strips are coded many to a frame on the
// worker pool, and each call sets every setting of the coder afresh, so a kept one codes the same bytes.
struct cThreadCompressor {
    tjhandle handle = tjInitCompress();
    ~cThreadCompressor() {
        if (handle != nullptr)
            tjDestroy(handle);
    }
};

// Codes the image into a buffer of size bytes, which the coder never grows: 0 coded (size set to the bytes used).
int CompressBgraInto(tjhandle compressor, int32_t quality, const cRGBABlock& image, unsigned char* output,
                     unsigned long* size) {
    return tjCompress2(compressor, reinterpret_cast<const unsigned char*>(image.Pixels()), image.Width(),
                       4 * image.Width(), image.Height(), TJPF_BGRA, &output, size, TJSAMP_420, quality,
                       TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE | TJFLAG_NOREALLOC);
}

} // namespace

int32_t CompressJpegToMemory(int32_t quality, cFileMemory* memory, const cRGBABlock* image) {
    if (memory == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    thread_local cThreadCompressor kept;
    tjhandle compressor = kept.handle;
    if (compressor == nullptr)
        return 0;
    // The coder writes into a buffer of the largest size a file of this picture can take, made for the call (its
    // pages are touched only as far as the file goes), instead of one it grows by copying from a few kilobytes. An
    // empty memory file then takes the buffer over, cut to the coded bytes, as its closed content; any other gets
    // the bytes written at its position.
    const unsigned long bound = tjBufSize(image->Width(), image->Height(), TJSAMP_420);
    if (bound == static_cast<unsigned long>(-1) || bound > static_cast<unsigned long>(cFileMemory::kMaxSize))
        return 0;
    unsigned long size = bound;
    auto* output = static_cast<unsigned char*>(std::malloc(size_t(bound) + cFileMemory::kBlockSlack));
    if (output == nullptr)
        return 0;
    if (CompressBgraInto(compressor, quality, *image, output, &size) != 0 || size > bound) {
        std::free(output);
        return 0;
    }
    // Shrinking in place keeps the bytes where they are; should it fail, the whole buffer is kept.
    if (void* cut = std::realloc(output, size_t(size) + cFileMemory::kBlockSlack))
        output = static_cast<unsigned char*>(cut);
    if (memory->TakeBlock(output, int64_t(size)))
        return 1;
    const int32_t result = size == 0 || memory->Write(output, int32_t(size)) == int32_t(size) ? 1 : 0;
    std::free(output);
    return result;
}

cJpegFrameCoder::cJpegFrameCoder() : mHandle(tjInitCompress()) {}

cJpegFrameCoder::~cJpegFrameCoder() {
    std::free(mBuffer);
    if (mHandle != nullptr)
        tjDestroy(static_cast<tjhandle>(mHandle));
}

bool cJpegFrameCoder::Prepare(int32_t width, int32_t height) {
    std::free(mBuffer);
    mBuffer = nullptr;
    mCapacity = 0;
    const unsigned long size = tjBufSize(width, height, TJSAMP_444);
    if (size == 0 || size == static_cast<unsigned long>(-1))
        return false;
    mBuffer = static_cast<unsigned char*>(std::malloc(size));
    if (mBuffer == nullptr)
        return false;
    mCapacity = size;
    return true;
}

bool cJpegFrameCoder::Compress(int32_t quality, const cRGBABlock& image, const uint8_t** bytes, size_t* size) {
    if (mHandle == nullptr || mBuffer == nullptr || !image.HasPixels())
        return false;
    unsigned long used = mCapacity;
    if (CompressBgraInto(static_cast<tjhandle>(mHandle), quality, image, mBuffer, &used) != 0)
        return false;
    *bytes = mBuffer;
    *size = size_t(used);
    return true;
}

bool DecodeJpegFromMemory(const uint8_t* bytes, size_t count, cRGBABlock* image, std::string* reason) {
    if (bytes == nullptr || image == nullptr) {
        if (reason != nullptr)
            *reason = "no data";
        return false;
    }
    if (HasPrefixBlock(bytes, count)) {
        bytes += kPrefixBlockSize;
        count -= kPrefixBlockSize;
    }
    cDecodeJob job;
    job.bytes = bytes;
    job.count = count;
    job.sourceBytes = count;
    return DecodeJpeg(job, image, reason);
}

bool ReadJpegFile(const cFilePath& path, cRGBABlock* image, std::string* reason) {
    if (image == nullptr)
        return false;
    std::vector<char> bytes;
    if (ReadWholeFile(path, kJpegMaxWholeFileBytes, bytes) == 0)
        return DecodeJpegFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, reason);
    bytes = std::vector<char>();
    FILE* stream = std::fopen(path.GetNarrowText(), "rb");
    if (stream == nullptr) {
        if (reason != nullptr)
            *reason = kJpegCannotOpen;
        return false;
    }
    SkipPrefixBlock(stream);
    cDecodeJob job;
    job.stream = stream;
    job.sourceBytes = size_t(std::max<int64_t>(0, path.Size()));
    const bool decoded = DecodeJpeg(job, image, reason);
    std::fclose(stream);
    return decoded;
}

int32_t ProbeJpeg(const cFilePath& path, int32_t* width, int32_t* height) {
    cDecodeJob job;
    bool read = false;
    bool inMemory = false;
    if (!OnOperatingSystem(path)) {
        const int64_t size = path.Size();
        if (size < 512 || size > kJpegMaxWholeFileBytes || !HasJpegExtension(path))
            return -1;
        std::vector<char> bytes;
        if (ReadWholeFile(path, kJpegMaxWholeFileBytes, bytes) == 0) {
            inMemory = true;
            job.bytes = reinterpret_cast<const uint8_t*>(bytes.data());
            job.count = bytes.size();
            if (HasPrefixBlock(job.bytes, job.count)) {
                job.bytes += kPrefixBlockSize;
                job.count -= kPrefixBlockSize;
            }
            read = ReadJpegHeader(job);
        }
    }
    if (!inMemory) {
        FILE* stream = std::fopen(path.GetNarrowText(), "rb");
        if (stream == nullptr)
            return -1;
        SkipPrefixBlock(stream);
        job.stream = stream;
        read = ReadJpegHeader(job);
        std::fclose(stream);
    }
    if (!read)
        return -1;
    if (width != nullptr)
        *width = job.width;
    if (height != nullptr)
        *height = job.height;
    return 0;
}

void RegisterJpegFormat() {
    RegisterImageFormatReader({kImageFormatJpeg, kJpegExtensions, false, &ProbeJpegForDetector, &LoadJpegForDetector});
    RegisterImageFormatHeadProbe(kImageFormatJpeg, &ProbeJpegHead);
}
