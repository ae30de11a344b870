/*
 * Reads and writes Softimage PIC pictures and hooks both into the image format registry. Reading
 * runs through ReadLayout, which checks the header and packets and leaves the stream at the pixel
 * data, and then DecodeRow, called for each packet of a row in file order. Writing converts a row
 * with the alpha save mode and codes it with EncodeRow, colour first and alpha after it. The
 * detector's path puts Refusal in front, so a picture is checked on one open of the file and
 * decoded on another. No state is kept here between calls; the alpha load and save modes are read
 * from outside.
 */
#include "formats/codecs/softimage_pic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/product.h"
#include "formats/codecs/refusal_warning.h"
#include "formats/image_files.h"
#include "formats/internal/file_reading.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

namespace {
namespace nPic {

// Channel masks have one bit per channel from 0x80 down: the three colour bits make 0xE0, and
// alpha is the next bit, 0x10.
constexpr uint8_t kChannelsColour = 0xE0;
constexpr uint8_t kChannelAlpha = 0x10;
// The longest run and the longest literal group the writer makes.
constexpr int32_t kLongestGroup = 124;

// The four bytes of a packet in file order; ReadPacket fills the struct by position, so the fields
// must keep this order.
struct cPacket {
    // Nonzero when another packet follows this one.
    uint8_t chained = 0;
    uint8_t size = 0;
    // 0 for uncompressed values, 2 for mixed run-length coding; ReadLayout lets no other type
    // through to DecodeRow.
    uint8_t type = 0;
    uint8_t channels = 0;
};

using tFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A null path gives an empty handle, like a file that cannot be opened. The deleter does not run
// for an empty handle, so fclose never gets null.
tFile OpenFile(const char* path, const char* mode) {
    return tFile(path != nullptr ? std::fopen(path, mode) : nullptr, &std::fclose);
}

// Each byte is widened before the shift; a promoted int would overflow into its sign bit for a
// first byte of 0x80 or more.
uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Sign-extends, so the bytes 0xFF 0xFE give -2 and a stored size above 32767 comes out negative.
// Callers that use the size must therefore reject values of zero or less.
int32_t Big16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// Needs at least 92 readable bytes. Accepts 19 consecutive magic numbers, kPicMagic to kPicMagic +
// 18, together with the tag at byte 88.
bool IsHeader(const uint8_t* h) {
    const uint32_t magic = Big32(h);
    return magic >= kPicMagic && magic <= kPicMagic + 18 && std::memcmp(h + 88, "PICT", 4) == 0;
}

bool ReadPacket(std::FILE* file, cPacket& packet) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    packet = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

bool IsColourPacket(const cPacket& packet) {
    return packet.size == 8 && (packet.type == 0 || packet.type == 2) && packet.channels == kChannelsColour;
}

// The bytes of one value of a packet: one per channel of its mask.
int32_t ValueSize(uint8_t channels) {
    // The loop visits the four bits 0x80 to 0x10, so a mask of 0xC0 gives 2 and the result never
    // exceeds 4. An empty mask counts as one byte.
    int32_t size = 0;
    for (uint8_t bit = 0x80; bit >= 0x10; bit >>= 1)
        size += (channels & bit) != 0 ? 1 : 0;
    return std::max(size, 1);
}

// What the header and the packets say of a supported file.
struct cLayout {
    int32_t width = 0;
    int32_t height = 0;
    cPacket colour;
    // The other packet holds file data only when this is true.
    bool second = false;
    cPacket other;
};

// Reads the header and the packets; the file is then at the pixel data.
bool ReadLayout(std::FILE* file, cLayout& layout) {
    uint8_t h[kPicHeaderBytes];
    if (std::fread(h, 1, sizeof(h), file) != sizeof(h) || !IsHeader(h))
        return false;
    layout.width = Big16(h + 92);
    layout.height = Big16(h + 94);
    if (!ReadPacket(file, layout.colour) || !IsColourPacket(layout.colour))
        return false;
    if (layout.colour.chained != 0) {
        if (!ReadPacket(file, layout.other) || (layout.other.type != 0 && layout.other.type != 2))
            return false;
        layout.second = true;
    }
    return true;
}

// Decodes width values of `size` bytes into store(x, value). A literal group or a run that goes past the row's end is
// cut there (the group's values are read all the same). False at an end of the data.
template <typename tStore> bool DecodeRow(std::FILE* file, uint8_t type, int32_t size, int32_t width, tStore store) {
    uint8_t value[4] = {};
    const auto readValue = [&] {
        for (int32_t i = 0; i < size; ++i) {
            // The unlocked read skips the stream's lock for every byte; this is sound because the
            // stream belongs to the one call that opened it.
            const int c = getc_unlocked(file);
            if (c < 0)
                return false;
            value[std::min(i, 3)] = uint8_t(c);
        }
        return true;
    };
    int32_t x = 0;
    if (type == 0) {
        for (; x < width; ++x) {
            if (!readValue())
                return false;
            store(x, value);
        }
        return true;
    }
    while (x < width) {
        const int c = getc_unlocked(file);
        if (c < 0)
            return false;
        // A count byte below 128 announces c + 1 separate values. All of them are read even once
        // the row is full, since the next packet or row starts right after them.
        if (c < 128) {
            for (int32_t i = 0; i <= c; ++i) {
                if (!readValue())
                    return false;
                if (x < width)
                    store(x++, value);
            }
            continue;
        }
        // Bytes from 129 up hold the run length plus 127: 129 is a run of 2 and 255 a run of 128.
        // Byte 128 instead puts the length in the next two bytes, high byte first, so 0x01 0x2C
        // means 300.
        int32_t count = c - 127;
        if (c == 128) {
            const int high = getc_unlocked(file);
            const int low = getc_unlocked(file);
            if (high < 0 || low < 0)
                return false;
            count = high << 8 | low;
        }
        // The value follows even a 16-bit count of zero; it is then read and nothing is stored.
        if (!readValue())
            return false;
        for (; count > 0 && x < width; --count)
            store(x++, value);
    }
    return true;
}

// The mixed run-length coding of count values: runs of equal values (at most 124), literal groups up to the first
// value that equals its successor (at most 124).
template <typename tEqual, typename tPut>
void EncodeRow(std::vector<uint8_t>& out, int32_t count, tEqual equal, tPut put) {
    // For the values A A B C C this writes 129 A, then 0 B, then 129 C. Lengths stop at 124, so
    // run bytes lie in 129 to 251 and group bytes in 0 to 123, and the special byte 128 never
    // appears.
    for (int32_t i = 0; i < count;) {
        int32_t run = 1;
        while (i + run < count && run < kLongestGroup && equal(i, i + run))
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(127 + run));
            put(i);
            i += run;
            continue;
        }
        // The run test has just shown that value i differs from its successor or is the last one,
        // so it belongs to the group without a further test. The group ends before a pair of equal
        // values, which the next turn codes as a run.
        int32_t group = 1;
        while (i + group < count && group < kLongestGroup &&
               !(i + group + 1 < count && equal(i + group, i + group + 1)))
            ++group;
        out.push_back(uint8_t(group - 1));
        for (int32_t k = 0; k < group; ++k)
            put(i + k);
        i += group;
    }
}

// The outputs are left untouched on failure. The size is passed on as the header states it, so it
// may be zero or negative.
int32_t IsSoftimagePicFileBody(const char* path, int32_t* width, int32_t* height, int32_t* bits) {
    tFile file = OpenFile(path, "rb");
    cLayout layout;
    if (!file || !ReadLayout(file.get(), layout))
        return 0;
    if (width != nullptr)
        *width = layout.width;
    if (height != nullptr)
        *height = layout.height;
    if (bits != nullptr)
        *bits = layout.second && layout.other.channels == kChannelAlpha ? 32 : 24;
    return 1;
}

int32_t LoadSoftimagePicBody(const char* path, cRGBABlock* image) {
    tFile file = OpenFile(path, "rb");
    cLayout layout;
    if (image == nullptr || !image->HasPixels() || !file || !ReadLayout(file.get(), layout) || layout.width <= 0 ||
        layout.height <= 0)
        return 0;
    // Only a second packet of exactly the alpha channel is used; one with any other mask is
    // decoded just to move past its bytes.
    const bool alpha = layout.second && layout.other.channels == kChannelAlpha;
    const int32_t otherSize = alpha ? 1 : ValueSize(layout.other.channels);
    std::vector<cRGBAPixel> row(size_t(layout.width) + 256);
    const int32_t rows = std::min(layout.height, image->Height());
    const int32_t kept = std::min(layout.width, image->Width());
    std::FILE* f = file.get();
    for (int32_t y = 0; y < rows; ++y) {
        // The full file width is decoded even when the image is narrower, because the data that
        // follows can only be found by reading the row to its end.
        const bool colour = DecodeRow(f, layout.colour.type, 3, layout.width, [&row](int32_t x, const uint8_t* v) {
            row[size_t(x)].r = v[0];
            row[size_t(x)].g = v[1];
            row[size_t(x)].b = v[2];
        });
        if (!colour)
            return 0;
        // The image row is written only after every packet of the row has been decoded, so a row
        // whose alpha is cut short leaves the image's old pixels there.
        cRGBAPixel* out = image->Row(y);
        if (alpha) {
            if (!DecodeRow(f, layout.other.type, 1, layout.width,
                           [&row](int32_t x, const uint8_t* v) { row[size_t(x)].a = v[0]; }))
                return 0;
            ApplyAlphaLoadMode(row.data(), out, kept, GetAlphaLoadMode());
            continue;
        }
        if (layout.second && !DecodeRow(f, layout.other.type, otherSize, layout.width, [](int32_t, const uint8_t*) {}))
            return 0;
        // The pixel's members are ordered blue, green, red, alpha, hence the reversed look of the
        // braces; without an alpha packet the pixel is opaque.
        for (int32_t x = 0; x < kept; ++x)
            out[x] = {row[size_t(x)].b, row[size_t(x)].g, row[size_t(x)].r, 255};
    }
    return 1;
}

int32_t SaveSoftimagePicBody(const char* path, const cRGBABlock* image) {
    // The size limit is what the header's signed 16-bit fields can hold. These checks come before
    // the open, since mode "wb" would already have emptied an existing file.
    if (image == nullptr || !image->HasPixels() || image->Width() > 32767 || image->Height() > 32767)
        return -1;
    tFile file = OpenFile(path, "wb");
    if (!file)
        return -1;
    const int32_t width = image->Width();
    const int32_t mode = GetAlphaSaveMode();
    const bool alpha = mode != 3;
    std::vector<uint8_t> out(size_t(kPicHeaderBytes), 0);
    out[0] = 0x53;
    out[1] = 0x80;
    out[2] = 0xF6;
    out[3] = 0x34;
    const std::string title = GetProductTitle();
    // The title has bytes 8 to 87 to itself: a longer one is cut at 80 bytes, before the tag at
    // 88, and a shorter one leaves zeros behind it.
    std::memcpy(&out[8], title.data(), std::min<size_t>(80, title.size()));
    std::memcpy(&out[88], "PICT", 4);
    out[92] = uint8_t(width >> 8);
    out[93] = uint8_t(width);
    out[94] = uint8_t(image->Height() >> 8);
    out[95] = uint8_t(image->Height());
    out[96] = 0x3F;
    out[97] = 0x80;
    out[101] = 3;
    if (alpha)
        out.insert(out.end(), {1, 8, 2, kChannelsColour, 0, 8, 2, kChannelAlpha});
    else
        out.insert(out.end(), {0, 8, 2, kChannelsColour});
    bool written = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
    std::vector<cRGBAPixel> copy(static_cast<size_t>(width));
    std::vector<uint8_t> codes;
    // Enough for any row: a lone value costs at most 4 bytes for colour and 2 for alpha.
    codes.reserve(size_t(width) * 8);
    for (int32_t y = 0; written && y < image->Height(); ++y) {
        // Works on a copy, so the caller's image stays as it is.
        ApplyAlphaSaveMode(image->Row(y), copy.data(), width, mode);
        const cRGBAPixel* p = copy.data();
        codes.clear();
        EncodeRow(
            codes, width,
            [p](int32_t a, int32_t b) { return p[a].r == p[b].r && p[a].g == p[b].g && p[a].b == p[b].b; },
            [p, &codes](int32_t i) {
                codes.insert(codes.end(), {p[i].r, p[i].g, p[i].b});
            });
        if (alpha)
            EncodeRow(
                codes, width, [p](int32_t a, int32_t b) { return p[a].a == p[b].a; },
                [p, &codes](int32_t i) { codes.push_back(p[i].a); });
        written = std::fwrite(codes.data(), 1, codes.size(), file.get()) == codes.size();
    }
    // The close runs first, so the file is closed even after a failed write, and an error while
    // flushing the last buffered bytes also gives -1. The release keeps the handle from closing it
    // a second time.
    return std::fclose(file.release()) == 0 && written ? 0 : -1;
}

// Why the file cannot be opened as a picture, or null: a supported file of a positive size within the limit that
// can hold a coded row for every row.
const char* Refusal(const cFilePath& path, int32_t& width, int32_t& height) {
    tFile file = OpenFile(path.GetNarrowText(), "rb");
    cLayout layout;
    if (!file || !ReadLayout(file.get(), layout))
        return "the file is not a Softimage picture of 8-bit colour this reader takes";
    width = layout.width;
    height = layout.height;
    // A width or height above 32767 has become negative by now and is refused here too.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kPicMaxPixels)
        return "the declared size is empty or beyond the limit";
    // The shortest coded row: one 16-bit run of the colour (6 bytes), or every value uncompressed.
    const int64_t shortestRow = layout.colour.type == 0 ? 3 * int64_t(width) : 6;
    if (std::ftell(file.get()) + shortestRow * height > StreamSize(file.get()))
        return "the declared size is beyond what the file holds";
    return nullptr;
}

// The size in info may be set even when the result is false, because Refusal stores it before
// judging it.
bool Probe(const cFilePath& path, cImageFileInfo& info) {
    return Refusal(path, info.width, info.height) == nullptr;
}

// Turns the loader's 1 for success into the 0 expected here, and gives one warning for a failure,
// with the refusal's own text if there is one.
int32_t Load(const cFilePath& path, cRGBABlock* image) {
    int32_t width = 0;
    int32_t height = 0;
    const char* refusal = Refusal(path, width, height);
    if (refusal == nullptr && LoadSoftimagePic(path.GetNarrowText(), image) == 1)
        return 0;
    WarnRefusedImageFile(path, refusal != nullptr ? refusal : "the coded rows end early");
    return -1;
}

// The length is tested first because IsHeader reads fixed offsets. The packets are not looked at,
// so a true result can still end in a refusal by Probe.
bool MayBePic(const cImageFileHead& head) {
    return head.length >= size_t(kPicHeaderBytes) && IsHeader(head.bytes);
}

int32_t Save(const char* path, const cRGBABlock& image) {
    return SaveSoftimagePic(path, &image);
}

} // namespace nPic
} // namespace

int32_t IsSoftimagePicFile(const char* path, int32_t* width, int32_t* height, int32_t* bits) {
    return nPic::IsSoftimagePicFileBody(path, width, height, bits);
}

int32_t LoadSoftimagePic(const char* path, cRGBABlock* image) {
    return nPic::LoadSoftimagePicBody(path, image);
}

int32_t SaveSoftimagePic(const char* path, const cRGBABlock* image) {
    return nPic::SaveSoftimagePicBody(path, image);
}

// The reader, the signature test and the writer are registered under the same format id.
void RegisterSoftimagePicFormat() {
    RegisterImageFormatReader({kImageFormatSoftimage, nullptr, false, &nPic::Probe, &nPic::Load});
    RegisterImageFormatSignature(kImageFormatSoftimage, &nPic::MayBePic);
    RegisterImageFormatWriter({kImageFormatSoftimage, "softimage", u".pic", nullptr, &nPic::Save, nullptr, nullptr});
}
