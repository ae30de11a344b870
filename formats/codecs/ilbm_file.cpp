#include "formats/codecs/ilbm_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/image_tiles.h"
#include "document/file/thumbnail_chunk.h"
#include "formats/codecs/raster_files.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_reading.h"
#include "formats/internal/file_texts.h"
#include "formats/palette_reduction.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextNotIffPicture = 2355;
// The sentence of "ANNO": 41 characters.
constexpr char kIlbmAnnotation[] = "Clip content stream of Corvana Studio 1.0";
static_assert(sizeof kIlbmAnnotation == 42);
// Packed plane rows gather in an output buffer of this size and go to the file in large blocks.
constexpr size_t kIlbmOutputBytes = 300260;
constexpr int64_t kIlbmFlushMark = 298976;

bool IsIffId(const uint8_t* bytes, const char* id) {
    return std::memcmp(bytes, id, 4) == 0;
}

void PutIffId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

void PutIffBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int32_t shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutIffBig16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void StoreIffBig32(uint8_t* at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (24 - 8 * i));
}

// "FORM" with its provisional size, "ILBM", "BMHD" and "CAMG".
void PutIlbmHead(std::vector<uint8_t>& out, uint32_t formSize, int32_t width, int32_t height, int32_t planes) {
    PutIffId(out, "FORM");
    PutIffBig32(out, formSize);
    PutIffId(out, "ILBM");
    PutIffId(out, "BMHD");
    PutIffBig32(out, 20);
    PutIffBig16(out, uint32_t(width));
    PutIffBig16(out, uint32_t(height));
    PutIffBig32(out, 0);
    out.push_back(uint8_t(planes));
    out.push_back(0); // masking
    out.push_back(1); // ByteRun1
    out.push_back(0);
    PutIffBig16(out, 0); // transparent colour
    out.push_back(1);
    out.push_back(1);
    PutIffBig16(out, uint32_t((width + 15) & ~15));
    PutIffBig16(out, uint32_t(height));
    PutIffId(out, "CAMG");
    PutIffBig32(out, 4);
    PutIffBig32(out, 0x8004);
}

void PutIlbmAnnotation(std::vector<uint8_t>& out, uint32_t size) {
    PutIffId(out, "ANNO");
    PutIffBig32(out, size);
    const size_t at = out.size();
    out.resize(at + size, 0);
    std::memcpy(out.data() + at, kIlbmAnnotation, 41);
}

// One ILBM file being written through a file descriptor: the head, the body in blocks, then the pad byte and the
// sizes patched at the end.
class cIlbmOutput {
public:
    ~cIlbmOutput() {
        if (mDescriptor >= 0)
            close(mDescriptor);
    }

    // Creates the file (read and write for everybody, before the mask); false after the warning of text 2364.
    bool Create(const char* path) {
        mDescriptor = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666) : -1;
        if (mDescriptor >= 0)
            return true;
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextCannotCreate) +
                                                      u"\n" + MultiByteToWString(path != nullptr ? path : "", 1));
        return false;
    }

    // Writes the picture's "XS24" preview chunk at the end of what is written; false on a short write.
    bool WriteThumbnail(const cRGBABlock& image) { return WriteThumbnailChunk(mDescriptor, &image); }
    // The bytes written so far.
    int64_t Position() const { return lseek(mDescriptor, 0, SEEK_CUR); }

    // Writes the bytes; false on a short write (the caller reports it).
    bool Write(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(mDescriptor, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // Pads the file to an even length with 0x80 (a ByteRun1 no-operation, counted in the body), patches the form
    // size at offset 4 and the body size before the body data, and closes it.
    void Finish(int64_t bodyStart) {
        int64_t length = lseek(mDescriptor, 0, SEEK_END);
        if (length > 0 && (length & 1) != 0) {
            const uint8_t pad = 0x80;
            if (write(mDescriptor, &pad, 1) == 1)
                ++length;
        }
        uint8_t size[4];
        StoreIffBig32(size, uint32_t(length - 8));
        const bool patched = pwrite(mDescriptor, size, 4, 4) == 4;
        StoreIffBig32(size, uint32_t(length - bodyStart));
        if (!patched || pwrite(mDescriptor, size, 4, bodyStart - 4) != 4)
            ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextWriteFailed));
        close(mDescriptor);
        mDescriptor = -1;
    }

private:
    int mDescriptor = -1;
};

// Packs each plane row (rowBytes bytes) with ByteRun1 and appends it.
void AppendPackedPlanes(std::vector<uint8_t>& out, uint8_t* const* planes, int32_t count, int32_t rowBytes) {
    for (int32_t p = 0; p < count; ++p) {
        const size_t at = out.size();
        out.resize(at + size_t(rowBytes) + size_t(rowBytes + 125) / 126 + 1);
        const int32_t packed = PackBitsEncodeRow(planes[p], out.data() + at, rowBytes);
        out.resize(at + size_t(packed));
    }
}

int32_t WriteIlbmColour(const char* path, const cRGBABlock* image, int32_t planeCount) {
    if (image == nullptr || !image->HasPixels() || image->Width() > 65535 || image->Height() > 65535)
        return -1;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int32_t pageWidth = (width + 15) & ~15;
    const int32_t rowBytes = pageWidth / 8;
    cIlbmOutput file;
    if (!file.Create(path))
        return -1;
    std::vector<uint8_t> out;
    PutIlbmHead(out, uint32_t(int64_t(height) * pageWidth * (planeCount / 8) + 48), width, height, planeCount);
    PutIlbmAnnotation(out, 44);
    // The head goes out first: the preview chunk is written to the file behind it.
    bool sound = file.Write(out) && file.WriteThumbnail(*image);
    out.clear();
    PutIffId(out, "BODY");
    PutIffBig32(out, uint32_t(int64_t(height) * pageWidth * 3));
    const int64_t bodyStart = file.Position() + int64_t(out.size());
    std::unique_ptr<uint8_t[]> planeRows(new (std::nothrow) uint8_t[size_t(planeCount) * size_t(rowBytes) + 256]);
    std::unique_ptr<cRGBAPixel[]> rowCopy(new (std::nothrow) cRGBAPixel[size_t(pageWidth)]);
    if (!planeRows || !rowCopy) {
        nBase::nUserInteraction::WarningDefault();
        file.Write(out);
        return -1;
    }
    out.reserve(kIlbmOutputBytes);
    uint8_t* planes[32];
    for (int32_t p = 0; p < planeCount; ++p)
        planes[p] = planeRows.get() + size_t(p) * size_t(rowBytes);
    const int64_t flushAt = kIlbmFlushMark - int64_t(pageWidth) * planeCount / 8;
    // The pixels between the width and the page width carry zero bits.
    std::fill_n(rowCopy.get(), pageWidth, cRGBAPixel{0, 0, 0, 0});
    const int32_t groups = pageWidth / 16;
    for (int32_t y = 0; y < height && sound; ++y) {
        std::copy_n(image->Row(y), width, rowCopy.get());
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rowCopy.get());
        // Red is byte 2 of a pixel, green byte 1, blue byte 0 and alpha byte 3.
        const int32_t channelBytes[4] = {2, 1, 0, 3};
        for (int32_t c = 0; c < planeCount / 8; ++c) {
            PlanesFromChunkyLow(bytes + channelBytes[c], planes + 8 * c, groups);
            PlanesFromChunkyHigh(bytes + channelBytes[c], planes + 8 * c + 4, groups);
        }
        AppendPackedPlanes(out, planes, planeCount, rowBytes);
        if (int64_t(out.size()) > flushAt) {
            sound = file.Write(out);
            out.clear();
        }
    }
    if (!sound) {
        // The run-time library's text for the error, after "SaveIFF32: " for the 32-bit form.
        const char* reason = std::strerror(errno);
        nBase::nUserInteraction::WarningDefaultButton(
            MultiByteToWString(planeCount == 32 ? (std::string("SaveIFF32: ") + reason).c_str() : reason, 0));
    } else if (!file.Write(out)) {
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextWriteFailed));
    }
    file.Finish(bodyStart);
    return 0;
}

// The first chunks of an IFF picture up to its "BMHD": the form type and the header's width, height and planes.
bool ReadIffHead(std::FILE* file, int32_t* width, int32_t* height, int32_t* planes) {
    uint8_t head[12];
    if (std::fread(head, 1, 12, file) != 12 || !IsIffId(head, "FORM") ||
        (!IsIffId(head + 8, "ILBM") && !IsIffId(head + 8, "PBM ") && !IsIffId(head + 8, "RGB8")))
        return false;
    for (;;) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8)
            return false;
        const uint32_t size = BigEndian32(chunk + 4);
        if (IsIffId(chunk, "BMHD")) {
            uint8_t fields[20] = {};
            const size_t take = std::min<uint32_t>(size, 20);
            if (take < 4 || std::fread(fields, 1, take, file) != take)
                return false;
            *width = int32_t(fields[0]) << 8 | fields[1];
            *height = int32_t(fields[2]) << 8 | fields[3];
            *planes = fields[8];
            return true;
        }
        if (IsIffId(chunk, "BODY") || fseeko(file, off_t((int64_t(size) + 1) & ~int64_t(1)), SEEK_CUR) != 0)
            return false;
    }
}

// --- registration ---

bool ProbeIffForDetector(const cFilePath& path, cImageFileInfo& info) {
    int32_t planes = 0;
    return ReadIffImageSize(path.GetNarrowText(), &info.width, &info.height, &planes);
}

bool MayBeIffPicture(const cImageFileHead& head) {
    return head.length >= 12 && IsIffId(head.bytes, "FORM") &&
           (IsIffId(head.bytes + 8, "ILBM") || IsIffId(head.bytes + 8, "PBM ") || IsIffId(head.bytes + 8, "RGB8"));
}

// The ILBM setting's kind: 32 bits (alpha by the alpha save mode), 24 bits, or a palette.
int32_t SaveIlbmForSaver(const char* path, const cRGBABlock& image) {
    const cPaletteSetting& setting = GetSaveSettings().ilbm;
    if (setting.kind == kPaletteKind32Bits) {
        cRGBABlock copy(image.Width(), image.Height(), 0);
        if (!copy.HasPixels())
            return -1;
        for (int32_t y = 0; y < image.Height(); ++y)
            ApplyAlphaSaveMode(image.Row(y), copy.Row(y), image.Width(), GetAlphaSaveMode());
        return WriteIlbmRgba(path, &copy);
    }
    if (setting.kind >= 0 && setting.kind < kPaletteKind24Bits) {
        const cRGBAPixel* table = setting.kind == 1 ? GetCurrentPalette() : nullptr;
        const cPalette palette(image, setting.dither != 0, setting.count, -1, table, false);
        if (!palette.IsMapped())
            return -1;
        return WriteIlbmIndexed(path, palette.GetIndices(), palette.GetWidth(), palette.GetHeight(),
                                reinterpret_cast<const uint8_t*>(palette.GetTable()), palette.GetCount()) >= 0
                   ? 0
                   : -1;
    }
    return WriteIlbmRgb(path, &image);
}

} // namespace

int32_t LoadIffImage(const cFilePath& path, cRGBABlock* image) {
    using namespace nBase::nUserInteraction;
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    if (!file) {
        ReportRuntimeError(LocalizedText(kTextCannotCreateFile));
        return -1;
    }
    uint8_t head[12];
    if (file->Read(head, 12) != 12 || !IsIffId(head, "FORM")) {
        WarningDefaultButton(LocalizedText(kTextNotIffPicture));
        return -1;
    }
    if (IsIffId(head + 8, "ILBM") || IsIffId(head + 8, "PBM ")) {
        const int64_t size = file->Size();
        if (size < 40) {
            ReportDamagedFile(kIffDamageTooShort);
            return -1;
        }
        if (size > kIffMaxFileBytes) {
            ReportDamagedFile(kIffDamageShortRead);
            return -1;
        }
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size) + 256]);
        if (!bytes) {
            WarningDefault();
            return -1;
        }
        int64_t got = 0;
        file->Rewind();
        while (got < size) {
            const int32_t n = file->Read(bytes.get() + got, int32_t(std::min<int64_t>(size - got, 1 << 30)));
            if (n <= 0)
                break;
            got += n;
        }
        if (got != size) {
            ReportDamagedFile(kIffDamageShortRead);
            return -1;
        }
        file.reset();
        return ParseIlbmInMemory(bytes.get(), size, image);
    }
    file.reset();
    if (IsIffId(head + 8, "RGB8"))
        return LoadIffRgb8(path.GetNarrowText(), image);
    if (IsIffId(head + 8, "DEEP") || IsIffId(head + 8, "CRVP"))
        return LoadDeepImage(path, image);
    return -1;
}

bool ReadIffImageSize(const char* path, int32_t* width, int32_t* height, int32_t* planes) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    int32_t w = 0, h = 0, p = 0;
    const bool found = ReadIffHead(file, &w, &h, &p);
    struct stat status;
    const int64_t size = fstat(fileno(file), &status) == 0 ? int64_t(status.st_size) : 0;
    std::fclose(file);
    // A ByteRun1 run of two bytes stands for 128 bytes, each of 8 pixels of one plane; an RGB8 run of six bytes for
    // 65535 pixels. A size no file of this length could fill is refused before anything is allocated for it.
    if (!found || w <= 0 || h <= 0 || int64_t(w) * h > kRasterMaxPixels || int64_t(w) * h > size * 16384)
        return false;
    *width = w;
    *height = h;
    *planes = p;
    return true;
}

int32_t WriteIlbmRgb(const char* path, const cRGBABlock* image) {
    return WriteIlbmColour(path, image, 24);
}

int32_t WriteIlbmRgba(const char* path, const cRGBABlock* image) {
    return WriteIlbmColour(path, image, 32);
}

int32_t WriteIlbmIndexed(const char* path, const uint8_t* indices, int32_t width, int32_t height,
                         const uint8_t* palette, int32_t count) {
    if (indices == nullptr || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return -1;
    const int32_t pageWidth = (width + 15) & ~15;
    const int32_t rowBytes = pageWidth / 8;
    // The index bytes of a row in the first byte of each pixel of a one-row image.
    std::unique_ptr<cRGBAPixel[]> row(new (std::nothrow) cRGBAPixel[size_t(pageWidth) + 10]);
    std::unique_ptr<uint8_t[]> planeRows(new (std::nothrow) uint8_t[size_t(8) * size_t(rowBytes) + 256]);
    if (!row || !planeRows) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }
    cIlbmOutput file;
    if (!file.Create(path))
        return -1;
    std::vector<uint8_t> out;
    out.reserve(kIlbmOutputBytes);
    PutIlbmHead(out, uint32_t(int64_t(width) * height * 3 + 40), width, height, 8);
    PutIffId(out, "CMAP");
    PutIffBig32(out, 768);
    for (int32_t i = 0; i < 256; ++i) {
        const bool given = palette != nullptr && i < count;
        out.push_back(given ? palette[4 * i + 2] : 0);
        out.push_back(given ? palette[4 * i + 1] : 0);
        out.push_back(given ? palette[4 * i] : 0);
    }
    PutIlbmAnnotation(out, 42);
    PutIffId(out, "BODY");
    PutIffBig32(out, uint32_t(int64_t(width) * height * 3));
    const int64_t bodyStart = int64_t(out.size());
    uint8_t* planes[8];
    for (int32_t p = 0; p < 8; ++p)
        planes[p] = planeRows.get() + size_t(p) * size_t(rowBytes);
    std::fill_n(row.get(), pageWidth + 10, cRGBAPixel{0, 0, 0, 0});
    const int64_t flushAt = kIlbmFlushMark - int64_t(pageWidth / 16) * 24;
    bool sound = true;
    for (int32_t y = 0; y < height && sound; ++y) {
        const uint8_t* source = indices + int64_t(y) * width;
        for (int32_t x = 0; x < width; ++x)
            row[size_t(x)].b = source[x];
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row.get());
        PlanesFromChunkyLow(bytes, planes, pageWidth / 16);
        PlanesFromChunkyHigh(bytes, planes + 4, pageWidth / 16);
        AppendPackedPlanes(out, planes, 8, rowBytes);
        if (int64_t(out.size()) > flushAt) {
            sound = file.Write(out);
            out.clear();
        }
    }
    if (!sound || !file.Write(out))
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextWriteFailed));
    file.Finish(bodyStart);
    return 1;
}

void RegisterIlbmFormat() {
    RegisterImageFormatReader({kImageFormatIff, nullptr, false, &ProbeIffForDetector, &LoadIffImage});
    RegisterImageFormatSignature(kImageFormatIff, &MayBeIffPicture);
    RegisterImageFormatWriter({kSaverIdILBM, "ilbm", u".iff", u".lbm", &SaveIlbmForSaver, nullptr, nullptr});
}
