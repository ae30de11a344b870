/*
 * Stores a picture as a fixed-size header followed by six-byte run records (red, green, blue,
 * alpha, 16-bit count), row by row. Saving gathers the runs in a buffer that is flushed between
 * rows. Loading first goes through Refusal, which weighs the header against the pixel limit and
 * the file's length; only then does Read6RN open the file again and expand the runs. Probe makes
 * the same check silently, while Load turns a refusal into a warning. Header numbers are
 * big-endian, run counts little-endian.
 */
#include "formats/codecs/sixrn_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/refusal_warning.h"
#include "formats/image_files.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {
namespace n6RN {

constexpr size_t kBufferBytes = 100000;
// Write6RNBody flushes once another row of one-pixel runs could take the buffer past this size. At
// width 1000 a row needs up to 6000 bytes, so the flush comes above 92976 and the buffer stays
// below its reserved 100000.
constexpr int64_t kFlushMargin = 98976;
constexpr char kSignature[] = "Corvana -- 6rn output";

void Warn(uint32_t text) {
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(text));
}

// The result is signed: 0x01 0x2C gives 300, but 0x80 0x00 gives -32768, so callers must test
// sizes for being positive.
int32_t Big16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The header's test: either magic and a version below 3.
bool IsHeader(const uint8_t* h) {
    static const uint8_t kMagic[] = {0x00, 0x00, 0xE8, 0x80};
    static const uint8_t kOtherMagic[] = {0x00, 0x02, 0x81, 0x68};
    return (std::memcmp(h, kMagic, 4) == 0 || std::memcmp(h, kOtherMagic, 4) == 0) && Big16(h + 4) < 3;
}

// A file descriptor closed when it goes.
struct cDescriptor {
    // The descriptor is owned here, so the struct must not be copied: both copies would close it.
    int fd = -1;
    ~cDescriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// Reads as many bytes as come, up to length: the count, 0 at the end or on an error.
size_t ReadSome(int fd, uint8_t* buffer, size_t length) {
    size_t got = 0;
    // A single read may return fewer bytes than asked for, so a short count from this function
    // means the end or an error, not a pause.
    while (got < length) {
        const ssize_t n = read(fd, buffer + got, length - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// The record bytes after the header, read 100,000 at a time.
class cRecordSource {
public:
    // Borrows the descriptor, which must stay open as long as this object and already stand just
    // past the header.
    explicit cRecordSource(int fd) : mFd(fd), mBuffer(kBufferBytes) {}
    // The next byte, or -1 at the end of the data.
    int32_t Get() {
        if (mAt == mLength) {
            mLength = mEnded ? 0 : ReadSome(mFd, mBuffer.data(), mBuffer.size());
            mAt = 0;
            if (mLength == 0) {
                // Makes the end permanent: the record loop in Read6RNBody may call again after a
                // -1 and must get -1 each time.
                mEnded = true;
                return -1;
            }
        }
        return mBuffer[mAt++];
    }

private:
    int mFd;
    std::vector<uint8_t> mBuffer;
    size_t mAt = 0;
    size_t mLength = 0;
    bool mEnded = false;
};

std::vector<uint8_t> MakeHeader(int32_t width, int32_t height) {
    std::vector<uint8_t> h(size_t(k6RNHeaderBytes), 0);
    h[2] = 0xE8;
    h[3] = 0x80;
    h[5] = 2;
    // The copy includes the terminating zero.
    std::memcpy(&h[6], kSignature, sizeof(kSignature));
    h[160] = uint8_t(height >> 8);
    h[161] = uint8_t(height);
    h[162] = uint8_t(width >> 8);
    h[163] = uint8_t(width);
    h[169] = 11;
    return h;
}

int32_t Write6RNBody(const char* path, const cRGBABlock* image) {
    if (path == nullptr || image == nullptr || !image->HasPixels())
        return -1;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    cDescriptor file;
    file.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0) {
        Warn(kTextCannotCreateFile);
        return -1;
    }
    // The header holds the size in signed 16-bit fields.
    const std::vector<uint8_t> header = MakeHeader(width, height);
    // The size test also keeps run counts within their two bytes, since a run is never longer than
    // a row.
    if (width > 32767 || height > 32767 || !WriteAll(file.fd, header.data(), header.size())) {
        Warn(kTextWriteFailed);
        return -1;
    }
    std::vector<uint8_t> records;
    records.reserve(kBufferBytes);
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < width;) {
            int32_t count = 1;
            // Runs stop at the end of the row, so every row starts with a fresh record; Refusal's
            // length test relies on this.
            while (x + count < width && row[x + count] == row[x])
                ++count;
            const cRGBAPixel p = row[x];
            // The count goes low byte first: a run of 300 is stored as 0x2C, 0x01.
            records.insert(records.end(), {p.r, p.g, p.b, p.a, uint8_t(count), uint8_t(count >> 8)});
            x += count;
        }
        const bool last = y == height - 1;
        // The left side is never negative, so when six times the width reaches the margin (from
        // 16496 pixels) each row is written at once; such a row may grow the buffer beyond its
        // reserve.
        if (last || int64_t(records.size()) > kFlushMargin - 6 * int64_t(width)) {
            if (!WriteAll(file.fd, records.data(), records.size())) {
                Warn(kTextWriteFailed);
                return -1;
            }
            records.clear();
        }
    }
    const int fd = file.fd;
    // Ownership is taken back before closing by hand, so the destructor does not close the
    // descriptor twice. The result matters because close can report a write error that was
    // delayed.
    file.fd = -1;
    if (close(fd) != 0) {
        Warn(kTextWriteFailed);
        return -1;
    }
    return 0;
}

int32_t Probe6RNBody(const char* path, int32_t* width, int32_t* height) {
    if (path == nullptr)
        return -1;
    cDescriptor file;
    file.fd = open(path, O_RDONLY | O_CLOEXEC);
    uint8_t h[k6RNHeaderBytes];
    if (file.fd < 0 || ReadSome(file.fd, h, sizeof(h)) != sizeof(h) || !IsHeader(h))
        return -1;
    if (width != nullptr)
        *width = Big16(h + 162);
    if (height != nullptr)
        *height = Big16(h + 160);
    return 0;
}

int32_t Read6RNBody(const char* path, cRGBABlock* image) {
    if (path == nullptr || image == nullptr || !image->HasPixels())
        return -1;
    cDescriptor file;
    file.fd = open(path, O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) {
        Warn(kTextCannotRead);
        return -1;
    }
    uint8_t h[k6RNHeaderBytes];
    // The size is tested here too, as Read6RN can be called without Refusal; the row buffer below
    // needs a positive width.
    if (ReadSome(file.fd, h, sizeof(h)) != sizeof(h) || !IsHeader(h) || Big16(h + 162) <= 0 || Big16(h + 160) <= 0) {
        WarnRefusedImageFile(cFilePath(MultiByteToWString(path, 1)), "the file has no 6RN header of a positive size");
        return -1;
    }
    const int32_t fileWidth = Big16(h + 162);
    const int32_t rows = std::min(Big16(h + 160), image->Height());
    const int32_t columns = std::min(fileWidth, image->Width());
    cRecordSource source(file.fd);
    // Holds a full file row even when the image is narrower, because the records of the cut-off
    // columns must still be consumed to reach the next row.
    std::vector<cRGBAPixel> row(static_cast<size_t>(fileWidth));
    for (int32_t y = 0; y < rows; ++y) {
        bool ended = false;
        // A record with count 0 adds no pixels but uses up six bytes, so the loop still ends with
        // the data.
        for (int32_t filled = 0; filled < fileWidth && !ended;) {
            int32_t record[6];
            for (int32_t& byte : record)
                if ((byte = source.Get()) < 0)
                    ended = true;
            if (ended)
                break;
            // A run past the end of the row is cut there.
            const int32_t count = std::min(record[4] | record[5] << 8, fileWidth - filled);
            const cRGBAPixel pixel{uint8_t(record[2]), uint8_t(record[1]), uint8_t(record[0]), uint8_t(record[3])};
            std::fill_n(row.begin() + filled, count, pixel);
            filled += count;
        }
        // A row cut short by the end of the data is not copied: it and the rows after it keep what
        // the image held, and the result is still 0.
        if (ended)
            break;
        PremultiplySpan(row.data(), image->Row(y), columns);
    }
    return 0;
}

// Why the file cannot be opened as a picture, or null: a 6RN header of a positive size within the limit, and a file
// that can hold a record for every row.
const char* Refusal(const cFilePath& path, int32_t& width, int32_t& height) {
    const std::string narrow = path.GetNarrowText();
    if (Probe6RN(narrow.c_str(), &width, &height) != 0)
        return "the file has no 6RN header";
    // Multiplying in 64 bits keeps the product from overflowing before it is compared.
    if (width <= 0 || height <= 0 || int64_t(width) * height > k6RNMaxPixels)
        return "the declared size is empty or beyond the limit";
    cDescriptor file;
    file.fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = file.fd >= 0 ? lseek(file.fd, 0, SEEK_END) : -1;
    // Each row takes at least one six-byte record, so 100 rows need 600 bytes after the header. A
    // failed open or seek gives size -1 and is refused here as well.
    if (int64_t(k6RNHeaderBytes) + 6 * int64_t(height) > int64_t(size))
        return "the declared size is beyond what the file holds";
    return nullptr;
}

bool Probe(const cFilePath& path, cImageFileInfo& info) {
    return Refusal(path, info.width, info.height) == nullptr;
}

int32_t Load(const cFilePath& path, cRGBABlock* image) {
    int32_t width = 0;
    int32_t height = 0;
    if (const char* refusal = Refusal(path, width, height)) {
        WarnRefusedImageFile(path, refusal);
        return -1;
    }
    return Read6RN(path.GetNarrowText(), image);
}

bool MayBe6RN(const cImageFileHead& head) {
    // The length is tested first, so that IsHeader does not look at bytes the head lacks.
    return head.length >= size_t(k6RNHeaderBytes) && IsHeader(head.bytes);
}

int32_t Save(const char* path, const cRGBABlock& image) {
    return Write6RN(path, &image);
}

} // namespace n6RN
} // namespace

int32_t Write6RN(const char* path, const cRGBABlock* image) {
    return n6RN::Write6RNBody(path, image);
}

int32_t Probe6RN(const char* path, int32_t* width, int32_t* height) {
    return n6RN::Probe6RNBody(path, width, height);
}

int32_t Read6RN(const char* path, cRGBABlock* image) {
    return n6RN::Read6RNBody(path, image);
}

void Register6RNFormat() {
    RegisterImageFormatReader({kImageFormat6RN, nullptr, false, &n6RN::Probe, &n6RN::Load});
    RegisterImageFormatSignature(kImageFormat6RN, &n6RN::MayBe6RN);
    RegisterImageFormatWriter({kImageFormat6RN, "6rn", u".6rn", nullptr, &n6RN::Save, nullptr, nullptr});
}
