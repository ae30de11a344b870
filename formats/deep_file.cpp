/*
 * Writes, reads and probes DEEP images and animations: a FORM of big-endian chunks, headers first,
 * then pixel bodies. Output goes to a temporary file that replaces the target at Commit. An
 * animation writer is opened, given its frames in order and closed, which patches the sizes and
 * frame count left as zero. Keyframes are complete run-length bodies with a link to the next
 * keyframe; the frames between them are deltas against the previous frame. The reader keeps one
 * decoded frame and walks the chunks forward, following links to skip ahead and rewinding to go
 * back.
 */
#include "formats/deep_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/file/thumbnail_chunk.h"
#include "formats/deep_codings.h"
#include "formats/internal/file_texts.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"
#include "platform/file_io.h"

namespace {

// Place numbers for the damaged-file warning: they tell which check gave up when the text is the
// same.
constexpr int32_t kWarningNotForm = 600;
constexpr int32_t kWarningFormType = 650;
constexpr int32_t kWarningNoBody = 670;
constexpr int32_t kWarningNoLocation = 700;
constexpr int32_t kWarningNoGlobals = 720;
constexpr int32_t kWarningCompression = 730;
constexpr int32_t kWarningNoTable = 740;
constexpr int32_t kWarningProbeNoBody = 1300;
constexpr int32_t kWarningHeaderEnds = 2500;
constexpr int32_t kWarningChunkSize = 2600;
constexpr int32_t kWarningTableCompression = 2800;

// Both serve WriteRunLengthRows: the first sets how full the buffer may get before it is written
// out, the second is the size of the buffer SaveDeepImage hands in.
constexpr int32_t kKeyFlushPixels = 16384;
constexpr int32_t kSaveBufferSize = 131072;
// The largest frame the readers make (pixels): beyond it the image would not fit in memory anyway.
constexpr int64_t kLargestFrame = int64_t(1) << 28;
// No coding of a body makes more pixels of its bytes than this: a run-length group of at most 128 pixels takes at
// least 4 bytes, and a nibble-delta byte gives at most 16 samples of one of 3 or 4 planes.
constexpr int64_t kMostPixelsPerByte = 32;
// "DLOC" holds each side of the image in 16 bits.
constexpr int32_t kLargestSide = 65535;
// A "DPEL" with more elements than this is damaged: no pixel of the known sizes has more.
constexpr uint32_t kMostElements = 64;

// 41 characters and the terminating zero, which is stored too. PutHeader writes the length as a
// literal 42, so a changed text must keep this size. Being even, the chunk needs no pad byte.
const char kAnnotation[] = "Corvana sets each of your sketches free. ";
static_assert(sizeof kAnnotation == 42);

// Null until a caller sets it; PutHeader then stores the width and height unchanged as the display
// size.
tDeepDisplaySizeHook gDisplaySizeHook = nullptr;

// The casts come before the shifts because a first byte of 0x80 or more, shifted by 24 as int,
// would not fit. Bytes 00 01 00 02 give 65538.
uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Big16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint64_t Big64(const uint8_t* p) {
    return uint64_t(Big32(p)) << 32 | Big32(p + 4);
}

void PutBig16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    PutBig16(out, value >> 16);
    PutBig16(out, value);
}
void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

// A short write counts as a failure. The length passes through int32_t, which is ample for the
// headers and links written this way.
bool WriteBytes(cFileInterface* file, const std::vector<uint8_t>& bytes) {
    return file->Write(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

// Leaves the position right behind the four bytes, so a caller that goes on appending must seek
// back to the end first.
bool WriteBig32At(cFileInterface* file, int64_t offset, uint32_t value) {
    std::vector<uint8_t> bytes;
    PutBig32(bytes, value);
    return file->Seek(offset, 0) == 0 && WriteBytes(file, bytes);
}

bool IsId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

void ShowFileError(uint32_t text) {
    ReportRuntimeError(nBase::nUserInteraction::LocalizedText(text));
}

// The damaged-file warning followed by a line break and the path.
void ReportDamagedFileAt(int32_t place, const cFilePath& path) {
    cWString message = nBase::nUserInteraction::LocalizedText(kTextDamaged);
    message += cWString::Format(u" (%d)\n", place);
    message += path.GetText();
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// The header chunks common to both writers, up to and including "ANNO"; FRAT and NIMA only for animations.
void PutHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, int32_t bits, bool animation, double frameRate,
               int64_t* nimaOffset) {
    // The hook can change the display size in "DGBL" alone. "DLOC" further down keeps the true
    // pixel size, and that is the one the readers make their frames from.
    int32_t displayWidth = width, displayHeight = height;
    if (gDisplaySizeHook != nullptr)
        gDisplaySizeHook(displayWidth, displayHeight);
    PutId(out, "FORM");
    // The FORM size at offset 4 is not known yet; CloseDeepWriter and SaveDeepImage patch it with
    // the file length minus 8.
    PutBig32(out, 0);
    PutId(out, "DEEP");
    PutId(out, "DGBL");
    PutBig32(out, 8);
    PutBig16(out, uint32_t(displayWidth));
    PutBig16(out, uint32_t(displayHeight));
    // Compression 1 (run-length), then the two pixel aspect bytes. The probe divides the second by
    // the first, so 16 and 16 give 1.0, square pixels.
    PutBig16(out, 1);
    out.push_back(16);
    out.push_back(16);
    if (animation) {
        PutId(out, "FRAT");
        PutBig32(out, 4);
        // The rate is stored in thousandths: 12.5 becomes 12500, and the probe multiplies by 0.001
        // to get it back.
        const double rate = std::trunc(frameRate * 1000.0);
        // Converting a double outside the int32_t range is undefined, so the range is tested
        // first. A rate beyond it is stored as 0, and so is NaN, which fails both comparisons.
        PutBig32(out, uint32_t(rate >= -2147483648.0 && rate <= 2147483647.0 ? int32_t(rate) : 0));
        PutId(out, "NIMA");
        PutBig32(out, 4);
        *nimaOffset = int64_t(out.size());
        // The field starts at offset 48: 12 bytes of FORM, 16 of "DGBL", 12 of "FRAT" and the
        // 8-byte head of "NIMA". CloseDeepWriter stores the frame count there, so an animation
        // needs a valid nimaOffset pointer; a still may pass null.
        PutBig32(out, 0);
    }
    PutId(out, "DPEL");
    if (bits == 24) {
        // The chunk holds 4 bytes of count and 4 per element: 4 + 3 * 4 = 16 here, 4 + 4 * 4 = 20
        // for 32 bits.
        PutBig32(out, 16);
        PutBig32(out, 3);
        for (uint32_t type : {1u, 2u, 3u}) {
            PutBig16(out, type);
            PutBig16(out, 8);
        }
    } else {
        PutBig32(out, 20);
        PutBig32(out, 4);
        // Blue, green, red, premultiplied alpha is the order of the pixels in memory. It gives the
        // bit offsets 0, 8, 16 and 24, which DeliverFrame recognises as native, so such frames
        // need no reordering.
        for (uint32_t type : {3u, 2u, 1u, 17u}) {
            PutBig16(out, type);
            PutBig16(out, 8);
        }
    }
    PutId(out, "DLOC");
    PutBig32(out, 8);
    PutBig16(out, uint32_t(width));
    PutBig16(out, uint32_t(height));
    PutBig32(out, 0);
    PutId(out, "ANNO");
    PutBig32(out, 42);
    out.insert(out.end(), kAnnotation, kAnnotation + 42);
}

} // namespace

// A file written under a unique name in the target's folder and renamed over the target once complete. Not
// file-local: the writer, which the header declares, holds one.
class cDeepSafeTarget {
public:
    // A null path becomes an empty one, which Create refuses.
    explicit cDeepSafeTarget(const char* path) : mPath(path != nullptr ? path : "") {
        // File paths of this program are absolute: a relative one is taken from the working folder.
        if (!mPath.empty() && mPath[0] != '/') {
            // Given null and 0, getcwd allocates the buffer itself, so it is released with free.
            // When it fails the path is emptied and Create refuses it.
            char* folder = getcwd(nullptr, 0);
            mPath = folder != nullptr ? std::string(folder) + "/" + mPath : std::string();
            std::free(folder);
        }
        // "/a/b" gives the folder "/a"; "/b" gives "/", because cutting at position 0 would leave
        // an empty name.
        const size_t slash = mPath.rfind('/');
        mFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : mPath.substr(0, slash);
    }
    // Covers the early returns of the writers: a target that was not committed leaves no temporary
    // file behind. After a successful Commit nothing is left to remove.
    ~cDeepSafeTarget() { Discard(); }
    cDeepSafeTarget(const cDeepSafeTarget&) = delete;
    cDeepSafeTarget& operator=(const cDeepSafeTarget&) = delete;

    // Makes the temporary file and opens it for reading and writing.
    bool Create() {
        // An empty path, or one that ends in a slash, names no file.
        if (mPath.empty() || mPath.back() == '/')
            return false;
        // The file is made in the target's own folder so that the rename in Commit stays within
        // one file system and replaces the target in a single step.
        const int fd = nPlatform::CreateUniqueFile(mFolder.c_str(), mTemporary);
        if (fd < 0)
            return false;
        // Only the name is kept: the file is opened again through the file class that the writers
        // work with.
        nPlatform::CloseDescriptor(fd);
        mFile = std::make_unique<cFileBasic>();
        if (mFile->OpenReadWrite(cFilePath(MultiByteToWString(mTemporary.c_str(), 1))) != 0) {
            Discard();
            return false;
        }
        return true;
    }
    // Owned by the target: null before Create, and gone after Commit or Discard, so a copied
    // pointer must not be used past either.
    cFileInterface* File() const { return mFile.get(); }
    // Closes the file, flushes it and moves it over the target. False (the target untouched) on any failure.
    bool Commit() {
        if (!mFile)
            return false;
        // Closing can bring up a late write error, so its result counts towards success. The file
        // object is dropped either way; after a failed Commit mTemporary is still set and Discard
        // removes the file.
        const bool closed = mFile->Close() == 0;
        mFile.reset();
        bool synced = false;
        // The data is synced before the rename, through a new descriptor because the file object
        // is closed by now. Otherwise a crash could leave the target's name on a file whose
        // contents never reached the disk.
        const int fd = nPlatform::OpenFileDescriptor(mTemporary.c_str(), nPlatform::eFileOpen::kRead);
        if (fd >= 0) {
            synced = nPlatform::SyncDescriptor(fd);
            nPlatform::CloseDescriptor(fd);
        }
        // A replaced file keeps its permissions; a new one is readable by everyone and writable by its owner.
        struct stat existing;
        const mode_t mode = stat(mPath.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
        // The conditions run in order and stop at the first failure, with the rename last, so an
        // earlier failure leaves the target alone. The permissions are set first so that the
        // target never appears with those of the temporary file.
        if (!closed || !synced || chmod(mTemporary.c_str(), mode) != 0 ||
            std::rename(mTemporary.c_str(), mPath.c_str()) != 0)
            return false;
        // The temporary name no longer exists; clearing it keeps Discard from trying to unlink it.
        mTemporary.clear();
        // Makes the renamed folder entry itself durable. The new file is already in place, so the
        // outcome does not change the result.
        nPlatform::SyncFolder(mFolder.c_str());
        return true;
    }
    // Can be called repeatedly: each half does its work only while its member is set. The file is
    // closed before its name is unlinked.
    void Discard() {
        if (mFile) {
            mFile->Close();
            mFile.reset();
        }
        if (!mTemporary.empty()) {
            unlink(mTemporary.c_str());
            mTemporary.clear();
        }
    }

private:
    std::string mPath;
    std::string mFolder;
    std::string mTemporary;
    std::unique_ptr<cFileBasic> mFile;
};

namespace {

// The path may be null; the message then ends with an empty line in place of the name.
void WarnCannotCreate(const char* path) {
    cWString message = nBase::nUserInteraction::LocalizedText(kTextCannotCreate);
    message += u"\n";
    message += MultiByteToWString(path != nullptr ? path : "", 1);
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// Codes the image row by row into the buffer and writes it out in blocks; a row too wide for the buffer is coded
// through one of its own. False after a short write (reported once).
bool WriteRunLengthRows(cFileInterface* file, uint8_t* buffer, int64_t capacity, const cRGBABlock* image,
                        int32_t bits) {
    const int32_t width = image->Width();
    // Four bytes a pixel, a control byte for each full group of 124 literals, and a few spare:
    // 4000 + 8 + 4 = 4012 for a width of 1000. The row encoders are given no limit, so this bound
    // is what keeps them inside the buffer; 24-bit rows need less.
    const int64_t worstRow = 4 * int64_t(width) + width / kDeepMaxGroup + 4;
    std::unique_ptr<uint8_t[]> own;
    // A row of 40000 pixels is allowed 160326 bytes, more than either caller's buffer holds.
    if (worstRow > capacity) {
        capacity = worstRow;
        own.reset(new (std::nothrow) uint8_t[size_t(capacity)]);
        if (!own) {
            nBase::nUserInteraction::WarningDefault();
            return false;
        }
        buffer = own.get();
    }
    // A fill level in bytes that sinks as rows get wider: (16384 - 1000) * 8 = 123072 for a width
    // of 1000. From 16384 pixels on it is zero or negative, so each row is written as soon as it
    // is coded.
    const int64_t threshold = int64_t(kKeyFlushPixels - width) * 8;
    int64_t filled = 0;
    auto flush = [&]() {
        // An empty buffer counts as written. The error is shown here, so the callers do not report
        // it a second time.
        const bool done = filled == 0 || file->Write(buffer, int32_t(filled)) == int32_t(filled);
        filled = 0;
        if (!done)
            ShowFileError(kTextWriteFailed);
        return done;
    };
    for (int32_t y = 0; y < image->Height(); ++y) {
        // Room for the worst case is made before coding, since the real length is known only
        // afterwards.
        if (filled + worstRow > capacity && !flush())
            return false;
        filled += bits == 24 ? RunLengthEncodeRowRGB(image->Row(y), buffer + filled, width)
                             : RunLengthEncodeRow(image->Row(y), buffer + filled, width);
        if (filled > threshold && !flush())
            return false;
    }
    // Writes the rows still waiting in the buffer.
    return flush();
}

// Ends a body chunk whose data started at dataStart: the pad byte 0x80 when the file length is odd (unless the body
// failed), then the chunk size (pad included) in its size field.
bool CloseBodyChunk(cFileInterface* file, int64_t dataStart, bool failed) {
    // The end of the body is taken from the file itself, so the size is also right for a body that
    // stopped early.
    file->Seek(0, 2);
    int64_t end = file->Tell();
    // The parity tested is that of the file length, which equals that of the body when dataStart
    // is even. As a run-length control byte 0x80 stands for nothing, so a decoder that is handed
    // the pad passes over it.
    if (!failed && (end & 1) != 0) {
        const uint8_t pad = 0x80;
        if (file->Write(&pad, 1) != 1)
            return false;
        ++end;
    }
    // The size field is the four bytes just before the data, written earlier as a placeholder.
    // Patching moves the position, hence the seek back to the end for the chunks that follow.
    const bool patched = WriteBig32At(file, dataStart - 4, uint32_t(end - dataStart));
    return file->Seek(0, 2) == 0 && patched;
}

// The product is taken in 64 bits, since 65535 * 65535 does not fit int32_t. The limit also keeps
// the pixel count of an accepted frame within int32_t, in which ReadDeepFrame multiplies it.
bool ValidFrameSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && int64_t(width) * height <= kLargestFrame;
}

// A frame of this size can be decoded from this many bytes of body: the frames the headers declare are made only as
// large as the data present could fill.
bool FrameFitsData(int32_t width, int32_t height, int64_t bytes) {
    // A 1000 x 1000 frame, for example, needs at least 1000000 / 32 = 31250 bytes of body.
    return ValidFrameSize(width, height) && bytes > 0 && int64_t(width) * height <= bytes * kMostPixelsPerByte;
}

// Reads exactly n bytes.
bool ReadExact(cFileInterface* file, void* buffer, int32_t n) {
    return file->Read(buffer, n) == n;
}

bool ReadBig32(cFileInterface* file, uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadExact(file, bytes, 4))
        return false;
    value = Big32(bytes);
    return true;
}

// Moves to the next chunk after a chunk whose data started at dataStart.
bool SkipTo(cFileInterface* file, int64_t dataStart, uint32_t size) {
    // Chunk data is padded to an even length that the size does not count: 5 bytes at 100 put the
    // next chunk at 106. The seek is absolute, so it does not matter how much of the chunk was
    // read, and the 64-bit sum cannot wrap for sizes near 4 GB.
    return file->Seek(dataStart + int64_t(size) + (size & 1), 0) == 0;
}

} // namespace

// The pixel layout of "DPEL": bit offsets of the element types the readers place (-1 when absent) and the total.
// Not file-local: the reader, which the header declares, holds one.
struct cDeepLayout {
    int32_t red = -1;
    int32_t green = -1;
    int32_t blue = -1;
    int32_t alpha = -1;
    int32_t mask = -1;
    int32_t premultipliedAlpha = -1;
    // Sum of the widths of the elements read, those of types not placed above included.
    int32_t bits = 0;
};

namespace {

// Reads a "DPEL" body of size bytes at the file position. False when its count does not fit its size.
bool ReadLayout(cFileInterface* file, uint32_t size, cDeepLayout& layout) {
    uint32_t count = 0;
    // Sizes below 4 are turned away first because size - 4 in the next test would wrap round to a
    // huge number.
    if (size < 4 || !ReadBig32(file, count))
        return false;
    // A size of 20 leaves room for (20 - 4) / 4 = 4 elements. A smaller count is accepted, and the
    // rest of the chunk is skipped by the caller.
    if (count > kMostElements || count > (size - 4) / 4)
        return false;
    // A later "DPEL" replaces an earlier one instead of adding to it.
    layout = cDeepLayout();
    int64_t offset = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t element[4];
        if (!ReadExact(file, element, 4))
            return false;
        const int32_t type = Big16(element);
        const int32_t bits = Big16(element + 2);
        // Fits int32_t: 64 elements of at most 65535 bits come to 4194240.
        const int32_t at = int32_t(offset);
        if (type == kDeepElementRed)
            layout.red = at;
        else if (type == kDeepElementGreen)
            layout.green = at;
        else if (type == kDeepElementBlue)
            layout.blue = at;
        else if (type == kDeepElementAlpha)
            layout.alpha = at;
        else if (type == kDeepElementMask)
            layout.mask = at;
        else if (type == kDeepElementPremultipliedAlpha)
            layout.premultipliedAlpha = at;
        // Unknown types advance the offset too, or the elements behind them would be misplaced.
        // Four 8-bit elements of types 3, 2, 1, 17 give blue 0, green 8, red 16, premultiplied
        // alpha 24 and 32 bits in all.
        offset += bits;
    }
    layout.bits = int32_t(offset);
    return true;
}

// True when the colour elements (and a premultiplied alpha, when there is one) are whole bytes inside the pixel.
bool PlaceableLayout(const cDeepLayout& layout) {
    // A layout that was never read has 0 bits and fails here.
    if (layout.bits != 24 && layout.bits != 32)
        return false;
    // The reader divides these offsets by 8 and uses them as byte positions within a pixel, so an
    // offset that is absent, off a byte boundary or too near the end must not get through.
    auto fits = [&](int32_t offset) { return offset >= 0 && offset % 8 == 0 && offset + 8 <= layout.bits; };
    return fits(layout.red) && fits(layout.green) && fits(layout.blue) &&
           (layout.premultipliedAlpha < 0 || fits(layout.premultipliedAlpha));
}

// The caller owns the returned file; the callers here treat null as a file that could not be
// opened.
std::unique_ptr<cFileInterface> OpenDeepForReading(const cFilePath& path) {
    return std::unique_ptr<cFileInterface>(path.GetFileSystem()->Open(path, 1));
}

} // namespace

// --- writer ---

class cDeepWriter {
public:
    explicit cDeepWriter(const char* path) : target(path) {}

    // Owns the temporary file. Deleting the writer without a Commit removes that file.
    cDeepSafeTarget target;
    // Borrowed from target, so it is valid only until the target is committed or discarded.
    cFileInterface* file = nullptr;
    int32_t bits = 32;
    // Also the index of the frame written next, which is the number stored in keyframe links.
    int32_t framesWritten = 0;
    // Fixed when the writer is opened; WriteDeepFrame refuses an image of another size.
    int32_t width = 0;
    int32_t height = 0;
    int64_t nimaOffset = 0;
    // Position of the 16-byte payload of the newest "BK64", filled in when the next keyframe is
    // written. 0 while there is no keyframe.
    int64_t lastLinkPayload = 0;
    // Reference for the next delta: the pixels of the frame written last. Empty until the first
    // keyframe is done.
    std::unique_ptr<cRGBABlock> previous;
    std::unique_ptr<uint8_t[]> buffer;
};

// State of one open animation. The file position, current and frame must stay in step: normally
// the position is behind the chunk that produced frame number current, and after a jump current is
// one less than the keyframe waiting there.
class cDeepReader {
public:
    std::unique_ptr<cFileInterface> file;
    cDeepLayout layout;
    // Taken from "NIMA"; stays 0 in a file without that chunk.
    int32_t frameCount = 0;
    // Index of the frame held in frame; -1 before the first body.
    int32_t current = -1;
    int32_t width = 0;
    int32_t height = 0;
    // Run-length unless "DGBL" says otherwise.
    int32_t compression = 1;
    int16_t table[16] = {};
    bool hasTable = false;
    // Start of the first chunk that ReadDeepFrame has to see, the place it rewinds to.
    int64_t bodyOffset = 0;
    // Index and file offset from the latest link that named a keyframe; index 0 means none is
    // known.
    int32_t nextKeyframe = 0;
    int64_t nextKeyframeOffset = 0;
    // For 32-bit run-length files the pixels stay in their stored channel order, because later
    // deltas are coded against that order. Made when the first body is reached.
    std::unique_ptr<cRGBABlock> frame;
};

void SetDeepDisplaySizeHook(tDeepDisplaySizeHook hook) {
    gDisplaySizeHook = hook;
}

// The image supplies the size alone; no frame is written here. Each failing return destroys the
// writer, and with it the temporary file.
cDeepWriter* OpenDeepWriter(const char* path, const cRGBABlock* image, double frameRate, int32_t bits) {
    if (image == nullptr)
        return nullptr;
    // Each side is stored in 16 bits: a larger image cannot be written, and no file is made for it.
    if (image->Width() > kLargestSide || image->Height() > kLargestSide) {
        WarnCannotCreate(path);
        return nullptr;
    }
    auto writer = std::make_unique<cDeepWriter>(path);
    writer->width = image->Width();
    writer->height = image->Height();
    // Depths other than 24 are written as 32.
    writer->bits = bits == 24 ? 24 : 32;
    if (!writer->target.Create()) {
        WarnCannotCreate(path);
        return nullptr;
    }
    writer->file = writer->target.File();
    writer->buffer.reset(new (std::nothrow) uint8_t[kDeepWriteBufferSize]);
    if (!writer->buffer) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    std::vector<uint8_t> header;
    PutHeader(header, writer->width, writer->height, writer->bits, true, frameRate, &writer->nimaOffset);
    if (!WriteBytes(writer->file, header)) {
        ShowFileError(kTextWriteFailed);
        return nullptr;
    }
    // The caller now owns the writer and must end it with CloseDeepWriter or DiscardDeepWriter.
    return writer.release();
}

cDeepWriter* OpenDeepWriter32(const char* path, const cRGBABlock* image, double frameRate) {
    return OpenDeepWriter(path, image, frameRate, 32);
}

// Appends one frame, as a delta or a keyframe, and returns 1 on success. A null or empty image, or
// one of another size than the writer was opened with, gives 0 and writes nothing.
int32_t WriteDeepFrame(cDeepWriter* writer, const cRGBABlock* image) {
    if (writer == nullptr || image == nullptr || !image->HasPixels() || image->Width() != writer->width ||
        image->Height() != writer->height)
        return 0;
    cFileInterface* file = writer->file;
    file->Seek(0, 2);
    // Measured before anything is appended: for a keyframe after the first, this is where its
    // "BK64" will start, the offset that the earlier link has to name.
    const int64_t length = file->Size();
    // Delta frames need the previous frame; without it every frame is a keyframe.
    const bool keyframe =
        writer->framesWritten == 0 || !writer->previous || length - writer->lastLinkPayload > kDeepKeyframeDistance;
    // The delta writers bring previous up to date themselves, so nothing is copied on this path.
    if (!keyframe) {
        const int64_t written = writer->bits == 24
                                    ? WriteDeltaChunk24(file, writer->buffer.get(), image, writer->previous.get())
                                    : WriteDeltaChunk32(file, writer->buffer.get(), image, writer->previous.get());
        ++writer->framesWritten;
        return written > 0 ? 1 : 0;
    }
    // The thumbnail goes in once, ahead of the first keyframe, when there is no earlier link to
    // patch.
    if (writer->framesWritten == 0) {
        if (!WriteThumbnailChunkToFile(file, image)) {
            ShowFileError(kTextWriteFailed);
            return 0;
        }
    } else if (writer->lastLinkPayload > 0) {
        // The payload holds the index of the new keyframe, four zero bytes and its 64-bit offset,
        // high half first. For an offset of 5000000000 the halves are 1 and 705032704.
        std::vector<uint8_t> link;
        PutBig32(link, uint32_t(writer->framesWritten));
        PutBig32(link, 0);
        PutBig32(link, uint32_t(uint64_t(length) >> 32));
        PutBig32(link, uint32_t(length));
        if (file->Seek(writer->lastLinkPayload, 0) != 0 || !WriteBytes(file, link) || file->Seek(0, 2) != 0) {
            ShowFileError(kTextWriteFailed);
            return 0;
        }
    }
    std::vector<uint8_t> head;
    PutId(head, "BK64");
    PutBig32(head, 16);
    // An all-zero payload has index 0, which readers take as no further keyframe. It stays that
    // way if this turns out to be the last one.
    head.insert(head.end(), 16, 0);
    PutId(head, "DBOD");
    // Four bytes holding the place of the body size until CloseBodyChunk overwrites them.
    PutId(head, "YOYO");
    // Asked from the file and not taken from length, because the thumbnail may have been written
    // in between.
    const int64_t start = file->Tell();
    if (!WriteBytes(file, head)) {
        ShowFileError(kTextWriteFailed);
        return 0;
    }
    // The payload follows the id and size of "BK64". From here on the distance to the next
    // keyframe is counted from this position.
    writer->lastLinkPayload = start + 8;
    // The head is 32 bytes: 24 of "BK64", then the "DBOD" id and its size field, which therefore
    // ends exactly at dataStart.
    const int64_t dataStart = start + int64_t(head.size());
    const bool written = WriteRunLengthRows(file, writer->buffer.get(), kDeepWriteBufferSize, image, writer->bits);
    const bool closed = CloseBodyChunk(file, dataStart, !written);
    ++writer->framesWritten;
    if (!writer->previous) {
        writer->previous.reset(new (std::nothrow) cRGBABlock(writer->width, writer->height));
        if (writer->previous && !writer->previous->HasPixels())
            writer->previous.reset();
        if (!writer->previous)
            return 0;
    }
    // A keyframe replaces the whole reference, so the next delta does not depend on earlier
    // frames.
    cRGBABlock::CopyPixelsTo(image, writer->previous.get());
    return written && closed ? 1 : 0;
}

// Takes ownership: the writer is gone afterwards whatever the outcome. If something fails, the
// target's destructor removes the temporary file and an existing file at the path stays as it was.
int32_t CloseDeepWriter(cDeepWriter* writer) {
    if (writer == nullptr)
        return 0;
    std::unique_ptr<cDeepWriter> owned(writer);
    cFileInterface* file = writer->file;
    const int64_t length = file->Size();
    // The patches have to come before Commit, which closes the file. The FORM size leaves out its
    // own 8-byte head.
    bool done = length > 8 && WriteBig32At(file, 4, uint32_t(length - 8)) &&
                WriteBig32At(file, writer->nimaOffset, uint32_t(writer->framesWritten));
    done = done && writer->target.Commit();
    if (!done)
        ShowFileError(kTextWriteFailed);
    return 1;
}

void DiscardDeepWriter(cDeepWriter* writer) {
    // The writer's target removes its temporary file when it goes without being committed.
    delete writer;
}

// Writes a 32-bit still through the same header and row code as the animations, without frame
// rate, frame count or links. Returns 0, or -1 with the target untouched when the failure came
// before the rename.
int32_t SaveDeepImage(const char* path, const cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels())
        return -1;
    if (image->Width() > kLargestSide || image->Height() > kLargestSide) {
        WarnCannotCreate(path);
        return -1;
    }
    cDeepSafeTarget target(path);
    if (!target.Create()) {
        WarnCannotCreate(path);
        return -1;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kSaveBufferSize]);
    if (!buffer) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }
    cFileInterface* file = target.File();
    std::vector<uint8_t> header;
    PutHeader(header, image->Width(), image->Height(), 32, false, 0.0, nullptr);
    if (!WriteBytes(file, header) || !WriteThumbnailChunkToFile(file, image)) {
        ShowFileError(kTextWriteFailed);
        return -1;
    }
    // Eight bytes further on, behind the "DBOD" id and the size placeholder, which are written
    // together below.
    const int64_t dataStart = file->Tell() + 8;
    if (file->Write("DBODYOYO", 8) != 8) {
        ShowFileError(kTextWriteFailed);
        return -1;
    }
    // WriteRunLengthRows has already shown its error.
    if (!WriteRunLengthRows(file, buffer.get(), kSaveBufferSize, image, 32))
        return -1;
    // The order matters: closing the body may add a pad byte, the FORM size must count it, and
    // both must be in the file before it is committed.
    if (!CloseBodyChunk(file, dataStart, false) || !WriteBig32At(file, 4, uint32_t(file->Size() - 8)) ||
        !target.Commit()) {
        ShowFileError(kTextWriteFailed);
        return -1;
    }
    return 0;
}

// --- animation reader ---

namespace {

// Reads a keyframe link payload (16 bytes "BK64" or 8 bytes "NBDK"); false when it cannot be read.
bool ReadLink(cFileInterface* file, bool wide, int32_t& index, int64_t& offset) {
    uint8_t payload[16];
    if (!ReadExact(file, payload, wide ? 16 : 8))
        return false;
    // An index above INT32_MAX turns negative here; the jump in ReadDeepFrame accepts positive
    // ones only.
    index = int32_t(Big32(payload));
    // The wide form has its offset at byte 8, as WriteDeepFrame lays it out, the narrow one 32
    // bits at byte 4. Clearing the top bit keeps the wide offset from becoming negative.
    offset = wide ? int64_t(Big64(payload + 8) & 0x7FFFFFFFFFFFFFFFull) : int64_t(Big32(payload + 4));
    return true;
}

// The bytes left in the file after the position.
int64_t Remaining(cFileInterface* file) {
    const int64_t size = file->Size();
    const int64_t at = file->Tell();
    // A position behind the end or a failed Tell gives 0, so callers never see a negative count.
    return size >= at && at >= 0 ? size - at : 0;
}

// Reads a nibble-delta table chunk of size bytes.
bool ReadTable(cFileInterface* file, uint32_t size, int16_t table[16]) {
    uint8_t bytes[32];
    // Sixteen big-endian signed values, so FF FE becomes -2. Bytes after the first 32 are ignored.
    if (size < 32 || !ReadExact(file, bytes, 32))
        return false;
    for (int32_t k = 0; k < 16; ++k)
        table[k] = int16_t(Big16(bytes + 2 * k));
    return true;
}

// Reads a chunk's whole body into memory; false (after the read error) when it is not all there.
bool ReadBody(cFileInterface* file, uint32_t size, std::vector<uint8_t>& body) {
    // Tested before the resize, so a false size in a small file does not cause a huge allocation.
    // The second limit is there because the read length is an int32_t.
    if (int64_t(size) > Remaining(file) || size > uint32_t(INT32_MAX)) {
        ShowFileError(kTextCannotRead);
        return false;
    }
    body.resize(size);
    if (!ReadExact(file, body.data(), int32_t(size))) {
        ShowFileError(kTextCannotRead);
        return false;
    }
    return true;
}

// The frame as the caller receives it (see ReadDeepFrame).
cRGBABlock* DeliverFrame(cDeepReader* reader, cRGBABlock* image) {
    cRGBABlock* frame = reader->frame.get();
    const cDeepLayout& layout = reader->layout;
    // Nibble-delta bodies are decoded straight into memory order, whatever the element offsets.
    const bool nibble = reader->hasTable && reader->compression == 5;
    // 24-bit frames count as native because their decoders are given the element offsets and place
    // the channels themselves. 32-bit run-length frames are native only when the stored order
    // already is blue, green, red, alpha.
    const bool native = layout.bits == 24 || nibble ||
                        (layout.red == 16 && layout.green == 8 && layout.blue == 0 &&
                         (layout.premultipliedAlpha < 0 || layout.premultipliedAlpha == 24));
    // A frame of another layout is only handed out in memory order, through the caller's image.
    if (image == nullptr || !image->HasPixels())
        return native ? frame : nullptr;
    // Hands out the reader's own frame without copying. The reader still owns it, and the next
    // read changes it.
    if (native && image->Width() == frame->Width() && image->Height() == frame->Height())
        return frame;
    // Only the overlap is copied; image pixels beyond it keep their values.
    const int32_t width = std::min(image->Width(), frame->Width());
    const int32_t height = std::min(image->Height(), frame->Height());
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image->Row(y);
        CopyPixels32(row, frame->Row(y), width);
        // Reordering is done on the copy and not on the reader's frame, which must keep the stored
        // order for the deltas still to come. The clamp has to follow it, since it needs to know
        // which byte is alpha.
        if (layout.bits == 32 && !native) {
            ReorderChannels32(row, width, layout.red / 8, layout.green / 8, layout.blue / 8,
                              layout.premultipliedAlpha >= 0 ? layout.premultipliedAlpha / 8 : -1);
            ClampColorToAlpha(row, row, width);
        }
    }
    return image;
}

} // namespace

// Reads the header chunks up to the first body or the first link that names a later keyframe, and
// leaves the file at that chunk. The result belongs to the caller, who ends it with
// CloseDeepReader.
cDeepReader* OpenDeepReader(const cFilePath& path) {
    auto reader = std::make_unique<cDeepReader>();
    reader->file = OpenDeepForReading(path);
    cFileInterface* file = reader->file.get();
    if (file == nullptr)
        return nullptr;
    uint8_t head[12];
    if (!ReadExact(file, head, 12) || !IsId(head, "FORM") || !IsId(head + 8, "DEEP"))
        return nullptr;
    for (;;) {
        // Remembered from before the id, because bodyOffset must point at a whole chunk for
        // ReadDeepFrame to parse it again.
        const int64_t chunkStart = file->Tell();
        uint8_t id[4];
        if (!ReadExact(file, id, 4)) {
            ReportDamagedFile(kWarningHeaderEnds);
            return nullptr;
        }
        if (IsId(id, "DBOD")) {
            reader->bodyOffset = chunkStart;
            break;
        }
        uint32_t size = 0;
        if (!ReadBig32(file, size)) {
            ReportDamagedFile(kWarningChunkSize);
            return nullptr;
        }
        const int64_t dataStart = chunkStart + 8;
        bool readable = true;
        // A link with index 0 names no further keyframe and is skipped like other chunks. One with
        // an index ends the header: its target is kept for the first jump, and the chunk counts as
        // the start of the bodies.
        if ((IsId(id, "BK64") && size == 16) || IsId(id, "NBDK")) {
            int32_t index = 0;
            int64_t offset = 0;
            readable = size >= (IsId(id, "NBDK") ? 8u : 16u) && ReadLink(file, IsId(id, "BK64"), index, offset);
            if (readable && index != 0) {
                reader->bodyOffset = chunkStart;
                reader->nextKeyframe = index;
                reader->nextKeyframeOffset = offset;
                break;
            }
        } else if (IsId(id, "DGBL")) {
            uint8_t globals[8] = {};
            readable = size >= 8 && ReadExact(file, globals, 8);
            if (readable) {
                reader->compression = Big16(globals + 4);
                // Uncompressed files are declined without a warning; LoadDeepImage does read them.
                if (reader->compression == 0)
                    return nullptr;
            }
        } else if (IsId(id, "NIMA")) {
            uint32_t count = 0;
            readable = size >= 4 && ReadBig32(file, count);
            // Clamped so that a count above INT32_MAX does not turn negative.
            reader->frameCount = int32_t(std::min<uint32_t>(count, INT32_MAX));
        } else if (IsId(id, "DLOC")) {
            uint8_t location[8] = {};
            readable = size >= 8 && ReadExact(file, location, 8);
            if (readable) {
                reader->width = Big16(location);
                reader->height = Big16(location + 2);
            }
        } else if (IsId(id, "CRDC") || IsId(id, "DCRC")) {
            readable = ReadTable(file, size, reader->table);
            reader->hasTable = readable;
        } else if (IsId(id, "DPEL")) {
            readable = ReadLayout(file, size, reader->layout);
        }
        if (!readable || !SkipTo(file, dataStart, size)) {
            ReportDamagedFile(kWarningChunkSize);
            return nullptr;
        }
    }
    // Checked once here, so the frame code can divide the offsets by 8 without testing them. A
    // file without "DPEL" ends here too.
    if (!PlaceableLayout(reader->layout)) {
        ReportDamagedFile(kDeepWarningLayout);
        return nullptr;
    }
    if (file->Seek(reader->bodyOffset, 0) != 0)
        return nullptr;
    return reader.release();
}

// Moves to the frame by decoding forward from the current one, from a keyframe it can jump to, or
// from the start when index lies behind. Asking for the current frame again decodes nothing. The
// result is either the reader's frame or image (see DeliverFrame), or null on failure.
cRGBABlock* ReadDeepFrame(cDeepReader* reader, int32_t index, cRGBABlock* image) {
    // Without "NIMA" frameCount is 0 and index 0 still passes, so a still written by SaveDeepImage
    // can be read here as well.
    if (reader == nullptr || index < 0 || reader->current > reader->frameCount || index > reader->frameCount)
        return nullptr;
    cFileInterface* file = reader->file.get();
    if (index < reader->current) {
        // Deltas cannot be undone, so going back means starting over; a link already known may
        // shorten the way just below.
        if (file->Seek(reader->bodyOffset, 0) != 0)
            return nullptr;
        reader->current = -1;
    }
    auto jump = [&](int32_t keyframe, int64_t offset) {
        // Jumps only forward and never past the wanted frame. With keyframe 10 and current 3, a
        // request for 12 sets current to 9, so the keyframe's body then counts as 10; a request
        // for 9 stays on the deltas. A link met again cannot jump twice, because current is no
        // longer below keyframe - 1.
        if (keyframe > 0 && reader->current < keyframe - 1 && keyframe - 1 < index && file->Seek(offset, 0) == 0)
            reader->current = keyframe - 1;
    };
    jump(reader->nextKeyframe, reader->nextKeyframeOffset);
    const cDeepLayout& layout = reader->layout;
    std::vector<uint8_t> body;
    while (reader->current != index) {
        uint8_t id[4];
        uint32_t size = 0;
        if (!ReadExact(file, id, 4) || !ReadBig32(file, size)) {
            ShowFileError(kTextCannotRead);
            return nullptr;
        }
        const int64_t dataStart = file->Tell();
        if ((IsId(id, "BK64") && size != 12) || IsId(id, "NBDK")) {
            int32_t keyframe = 0;
            int64_t offset = 0;
            if (size < (IsId(id, "NBDK") ? 8u : 16u) || !ReadLink(file, IsId(id, "BK64"), keyframe, offset)) {
                ShowFileError(kTextCannotRead);
                return nullptr;
            }
            if (keyframe != 0) {
                reader->nextKeyframe = keyframe;
                reader->nextKeyframeOffset = offset;
                const int32_t before = reader->current;
                jump(keyframe, offset);
                // After a jump the position is already at the keyframe's chunk, so the skip at the
                // end of the loop must not run.
                if (reader->current != before)
                    continue;
            }
        } else if (IsId(id, "DBOD")) {
            if (!reader->frame) {
                // The frame is made only when the body present could fill it: a header may declare any size.
                if (!FrameFitsData(reader->width, reader->height, std::min<int64_t>(size, Remaining(file)))) {
                    ReportDamagedFile(kDeepWarningBodyPastData);
                    return nullptr;
                }
                reader->frame.reset(new (std::nothrow) cRGBABlock(reader->width, reader->height));
                if (reader->frame && !reader->frame->HasPixels())
                    reader->frame.reset();
                if (!reader->frame) {
                    nBase::nUserInteraction::WarningDefault();
                    return nullptr;
                }
            }
            if (reader->hasTable) {
                if (reader->compression != 5) {
                    ReportDamagedFile(kWarningTableCompression);
                } else if (DecodeNibbleDeltaBody(file, reader->frame.get(), reader->width, reader->height,
                                                 reader->table, layout.premultipliedAlpha >= 0, layout.bits,
                                                 size) != 0) {
                    return nullptr;
                }
            } else {
                // A run-length keyframe is read whole and decoded over the existing frame. The
                // body vector is shared by the passes of the loop, so its memory is used again.
                if (!ReadBody(file, size, body))
                    return nullptr;
                if (layout.bits == 24)
                    DecodeRunLengthFrame24(body.data(), body.size(), reader->frame.get(), layout.red / 8,
                                           layout.green / 8, layout.blue / 8);
                else
                    DecodeRunLengthFrame32(body.data(), body.size(), reader->frame.get());
            }
            ++reader->current;
        } else if (IsId(id, "DBAN") || IsId(id, "LDLT")) {
            // A delta needs a frame to change; one that comes before any body ends the read.
            if (!reader->frame || !ReadBody(file, size, body))
                return nullptr;
            const bool xorDelta = IsId(id, "LDLT");
            cRGBABlock* frame = reader->frame.get();
            if (layout.bits == 24) {
                (xorDelta ? DecodeXorDeltaFrame24 : DecodeDeltaFrame24)(body.data(), body.size(), frame, layout.red / 8,
                                                                        layout.green / 8, layout.blue / 8);
            } else {
                (xorDelta ? DecodeXorDeltaFrame32 : DecodeDeltaFrame32)(body.data(), body.size(), frame);
            }
            ++reader->current;
        }
        // Seeks from dataStart, so decoders that stop early or leave bytes unread do not upset the
        // walk.
        if (!SkipTo(file, dataStart, size)) {
            ShowFileError(kTextCannotRead);
            return nullptr;
        }
    }
    if (!reader->frame)
        return nullptr;
    // Pixels from outside are kept premultiplied: every colour byte at most its alpha.
    if (layout.bits == 32 &&
        ((layout.red == 16 && layout.green == 8 && layout.blue == 0) || (reader->hasTable && reader->compression == 5)))
        ClampColorToAlpha(reader->frame->Pixels(), reader->frame->Pixels(),
                          reader->frame->Width() * reader->frame->Height());
    return DeliverFrame(reader, image);
}

// Puts the frame into image in either case: when ReadDeepFrame returns the reader's own frame, the
// common area is copied over. Returns 1, or 0 when there is no frame or no image.
int32_t ReadDeepFrameInto(cDeepReader* reader, int32_t index, cRGBABlock* image) {
    cRGBABlock* frame = ReadDeepFrame(reader, index, image);
    if (frame == nullptr || image == nullptr)
        return 0;
    if (frame != image)
        frame->CopyRectUnclipped(0, 0, image, 0, 0, std::min(frame->Width(), image->Width()),
                                 std::min(frame->Height(), image->Height()));
    return 1;
}

void CloseDeepReader(cDeepReader* reader) {
    delete reader;
}

// --- single-image reader and probe ---

int32_t LoadDeepImage(const cFilePath& path, cRGBABlock* image) {
    // Decodes a single body into an image that the caller has already made, and returns 0 or -1.
    // The header is walked afresh here, independently of the animation reader.
    std::unique_ptr<cFileInterface> file = OpenDeepForReading(path);
    if (!file) {
        cWString message = nBase::nUserInteraction::LocalizedText(kTextCannotRead);
        message += u"\n";
        message += path.GetText();
        ReportRuntimeError(message);
        return -1;
    }
    uint8_t head[12];
    if (!ReadExact(file.get(), head, 12) || !IsId(head, "FORM")) {
        ReportDamagedFile(kWarningNotForm);
        return -1;
    }
    // Besides "DEEP" the form type "CRVP" is accepted, which OpenDeepReader refuses.
    if (!IsId(head + 8, "DEEP") && !IsId(head + 8, "CRVP")) {
        ReportDamagedFile(kWarningFormType);
        return -1;
    }
    cDeepLayout layout;
    bool haveLocation = false, haveGlobals = false, haveTable = false;
    int32_t width = 0, height = 0, compression = 0;
    int16_t table[16] = {};
    // Declared outside the loop because the size of "DBOD" is still needed after it, as the length
    // of the nibble-delta body.
    uint32_t size = 0;
    for (;;) {
        uint8_t id[4];
        if (!ReadExact(file.get(), id, 4) || !ReadBig32(file.get(), size)) {
            ReportDamagedFileAt(kWarningNoBody, path);
            return -1;
        }
        // Leaves the file at the first byte of the body, where the decoders begin to read.
        if (IsId(id, "DBOD"))
            break;
        const int64_t dataStart = file->Tell();
        bool readable = true;
        if (IsId(id, "CRDC") || IsId(id, "DCRC")) {
            readable = ReadTable(file.get(), size, table);
            haveTable = readable;
        } else if (IsId(id, "DLOC")) {
            uint8_t location[8] = {};
            readable = size >= 8 && ReadExact(file.get(), location, 8);
            width = Big16(location);
            height = Big16(location + 2);
            haveLocation = readable;
        } else if (IsId(id, "DGBL")) {
            uint8_t globals[8] = {};
            readable = size >= 8 && ReadExact(file.get(), globals, 8);
            compression = Big16(globals + 4);
            haveGlobals = readable;
        } else if (IsId(id, "DPEL")) {
            readable = ReadLayout(file.get(), size, layout);
        }
        if (!readable || !SkipTo(file.get(), dataStart, size)) {
            ReportDamagedFileAt(kWarningNoBody, path);
            return -1;
        }
    }
    // Size and compression must have been given. A missing "DPEL" is not tested here: the offsets
    // are then -1 and the depth 0, which the decoders refuse with a warning of their own.
    if (!haveLocation) {
        ReportDamagedFile(kWarningNoLocation);
        return -1;
    }
    if (!haveGlobals) {
        ReportDamagedFile(kWarningNoGlobals);
        return -1;
    }
    if (image == nullptr)
        return -1;
    if (compression == 0 || compression == 1)
        return DecodeDeepBodyRows(file.get(), image, width, height, compression, layout.red, layout.green, layout.blue,
                                  layout.alpha, layout.mask, layout.premultipliedAlpha, layout.bits);
    // The table has to come ahead of the body in the file, since the walk stops at the body.
    if (compression == 5) {
        if (!haveTable) {
            ReportDamagedFile(kWarningNoTable);
            return -1;
        }
        return DecodeNibbleDeltaBody(file.get(), image, width, height, table, layout.premultipliedAlpha >= 0,
                                     layout.bits, size);
    }
    ReportDamagedFile(kWarningCompression);
    return -1;
}

namespace {

// The probe on an open file, at the path named in its warning. The probe reports the sides as signed 16-bit numbers;
// readers that make an image of the file's size take them unsigned (wideSides).
int32_t ProbeOpenDeepFile(cFileInterface* file, const cFilePath& path, int32_t* width, int32_t* height, int32_t* bits,
                          int32_t* frames, double* frameRate, double* pixelAspect, bool wideSides) {
    uint8_t head[12];
    if (!ReadExact(file, head, 12))
        return -1;
    const bool clip = IsId(head + 8, "CRVP");
    if (!clip && !IsId(head + 8, "DEEP"))
        return -1;
    // Stays -1 unless "DGBL" is found. The outputs are filled as their chunks come by, so some may
    // be set even when the probe fails.
    int32_t result = -1;
    int32_t frameCount = 0;
    int32_t counted = 0;
    // The sides of the last "DLOC", as the readers take them; 0 until one is read.
    int32_t locatedWidth = 0, locatedHeight = 0;
    for (;;) {
        uint8_t id[4];
        if (!ReadExact(file, id, 4)) {
            ReportDamagedFile(kWarningProbeNoBody);
            break;
        }
        if (IsId(id, "DBOD"))
            break;
        uint32_t size = 0;
        if (!ReadBig32(file, size)) {
            result = -1;
            break;
        }
        const int64_t dataStart = file->Tell();
        uint8_t data[8];
        const bool known =
            IsId(id, "NIMA") || IsId(id, "FRAT") || IsId(id, "DLOC") || IsId(id, "DGBL") || IsId(id, "DPEL");
        // An unknown chunk without data ends the walk; what has been found so far still counts.
        if (!known && size == 0)
            break;
        // Just the leading bytes that are looked at: 8 for "DLOC" and "DGBL", otherwise 4.
        const int32_t wanted = IsId(id, "DLOC") || IsId(id, "DGBL") ? 8 : 4;
        if (known && (size < uint32_t(wanted) || !ReadExact(file, data, wanted))) {
            result = -1;
            break;
        }
        if (IsId(id, "NIMA")) {
            frameCount = int32_t(std::min<uint32_t>(Big32(data), INT32_MAX));
            if (frames != nullptr)
                *frames = frameCount;
        } else if (IsId(id, "FRAT")) {
            if (frameRate != nullptr)
                *frameRate = int32_t(Big32(data)) * 0.001;
        } else if (IsId(id, "DLOC")) {
            // Kept unsigned for the check at the end. The caller may get signed values: 40000 is
            // reported as -25536 unless wideSides is set.
            locatedWidth = Big16(data);
            locatedHeight = Big16(data + 2);
            if (width != nullptr)
                *width = wideSides ? int32_t(Big16(data)) : int16_t(Big16(data));
            if (height != nullptr)
                *height = wideSides ? int32_t(Big16(data + 2)) : int16_t(Big16(data + 2));
            ++counted;
        } else if (IsId(id, "DGBL")) {
            // "DGBL" alone decides this, so a still gets the same code as an animation, and
            // LoadDeepImageFile relies on that.
            result = kDeepProbeAnimation;
            // An x aspect of 0 would divide by zero: such a file gets square pixels.
            if (pixelAspect != nullptr)
                *pixelAspect = data[6] != 0 ? double(data[7]) / double(data[6]) : 1.0;
            ++counted;
        } else if (IsId(id, "DPEL")) {
            int64_t total = 0;
            const uint32_t count = Big32(data);
            // The element count is not trusted: the loop also ends at 64 elements and at the end
            // of the chunk. With a size of 20 the fourth element passes, as 4 + 4 * 4 = 20.
            for (uint32_t k = 0; k < count && k < kMostElements && 4 + 4 * (k + 1) <= size; ++k) {
                uint8_t element[4];
                if (!ReadExact(file, element, 4))
                    break;
                total += Big16(element + 2);
            }
            if (bits != nullptr)
                *bits = int32_t(total);
            ++counted;
        }
        // Size, globals and layout are enough, so the rest of the file is not walked. In files
        // written here "FRAT" and "NIMA" come before "DPEL" and "DLOC" and have been seen by then.
        if (counted >= 3)
            break;
        if (!SkipTo(file, dataStart, size)) {
            result = -1;
            break;
        }
    }
    // The clip form is reported as such whatever its chunks held, and without the size check
    // below.
    if (clip)
        return kDeepProbeClipForm;
    // A size the bytes after the headers could never fill is no picture: a reader would make a frame of it (2 GB
    // for 172 bytes) before finding the data missing.
    if (locatedWidth > 0 && locatedHeight > 0 && !FrameFitsData(locatedWidth, locatedHeight, Remaining(file))) {
        ReportDamagedFileAt(kDeepWarningBodyPastData, path);
        return -1;
    }
    return frameCount >= 2 ? kDeepProbeAnimation : result;
}

} // namespace

int32_t ProbeDeepFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bits, int32_t* frames,
                      double* frameRate, double* pixelAspect) {
    std::unique_ptr<cFileInterface> file = OpenDeepForReading(path);
    if (!file)
        return -1;
    return ProbeOpenDeepFile(file.get(), path, width, height, bits, frames, frameRate, pixelAspect, false);
}

bool IsDeepAnimation(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frames, int32_t* fieldOrder,
                     double* frameRate, double* pixelAspect) {
    // Defaults for what the file may not say; a "NIMA" chunk replaces the frame count, while the
    // field order stays 0.
    if (frames != nullptr)
        *frames = 1;
    if (fieldOrder != nullptr)
        *fieldOrder = 0;
    return ProbeDeepFile(path, width, height, nullptr, frames, frameRate, pixelAspect) == kDeepProbeAnimation;
}

int32_t ProbeFormFileType(const cFilePath& path, int32_t* width, int32_t* height) {
    return ProbeDeepFile(path, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Probes for the size, makes an image of it and decodes into that. The caller owns the returned
// image; null on failure.
cRGBABlock* LoadDeepImageFile(const cFilePath& path) {
    std::unique_ptr<cFileInterface> file = OpenDeepForReading(path);
    if (!file)
        return nullptr;
    // Still 0 if the file has no "DLOC", which the test below turns away.
    int32_t width = 0;
    int32_t height = 0;
    if (ProbeOpenDeepFile(file.get(), path, &width, &height, nullptr, nullptr, nullptr, nullptr, true) !=
            kDeepProbeAnimation ||
        width < 1 || height < 1)
        return nullptr; // the probe refused a size the file's bytes could not fill, naming the file
    // The probe's file is closed first, because LoadDeepImage opens the path again and reads from
    // the start.
    file.reset();
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // The conditions run in order, so nothing is decoded into an image that has no pixels.
    // Deleting a null image is allowed.
    if (image == nullptr || !image->HasPixels() || LoadDeepImage(path, image) != 0) {
        delete image;
        return nullptr;
    }
    return image;
}
