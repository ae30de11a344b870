/*
 * Converts pictures between the clipboard's DIB, BMP and PNG bytes and cRGBABlock images, and
 * passes text to and from the clipboard. DIB reading goes through ReadLayout, which checks the
 * header against the data and fills a cDibLayout, and then ConvertRows, which trusts that layout
 * and does no bounds checks of its own on the source. BMP files take the same path after
 * SplitBmpFile has removed the file header. PNG pixels are coded and decoded by hooks held in one
 * shared cClipboardSeams, so SetClipboardSeams has to run before PNG data can be exchanged. The
 * clipboard itself is reached through the main window's display backend, and without one these
 * functions report failure or do nothing.
 */
#include "shell/clipboard.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kCompressionRGB = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionYUY2 = 0x32595559; // "YUY2"
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kFileHeaderSize = 14;

// Built on first use, so the hooks can be set or read even while other statics are still being
// initialised.
cClipboardSeams& Seams() {
    static cClipboardSeams seams;
    return seams;
}

// Puts the value together byte by byte, lowest first, so the source needs no alignment and the
// host's byte order does not matter. The caller must have checked that the bytes exist.
uint16_t Read16(const uint8_t* at) {
    return uint16_t(at[0] | (at[1] << 8));
}
uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}
// The vector must already reach past the field; nothing is appended. Bits above the low 16 are
// dropped.
void Write16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}
void Write32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// What the header says, checked against the data.
struct cDibLayout {
    // Width and height are 64-bit so that a header height of -2147483648 can be negated without
    // overflow.
    int64_t width = 0;
    int64_t height = 0; // absolute
    bool bottomUp = true;
    int32_t bits = 0;
    uint32_t compression = kCompressionRGB;
    // This and `pixels` point into the caller's data, so a layout must not outlive the buffer it
    // was read from.
    const uint8_t* table = nullptr; // colour table (palette formats)
    int32_t tableCount = 0;         // entries usable for lookups: at most 2^bits
    size_t entrySize = 4;
    uint32_t masks[4] = {}; // red, green, blue, alpha (bit fields)
    bool bitFields = false;
    const uint8_t* pixels = nullptr;
    uint64_t stride = 0;
};

// Reads the header into a layout; false when anything does not fit the data. `pixelOffset`, when not negative, is
// where the rows start (a BMP file says so) instead of right after the table.
bool ReadLayout(const uint8_t* dib, size_t size, int64_t pixelOffset, cDibLayout& layout) {
    // Four bytes are needed to read the header's own size, which decides how the rest is laid out.
    if (!dib || size < 4)
        return false;
    const uint32_t headerSize = Read32(dib);
    uint64_t clrUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        if (size < kCoreHeaderSize)
            return false;
        // The 12-byte header has unsigned 16-bit sizes, no compression field and no colour count;
        // its table entries are three bytes instead of four.
        layout.width = Read16(dib + 4);
        layout.height = Read16(dib + 6);
        layout.bottomUp = true;
        layout.bits = Read16(dib + 10);
        layout.entrySize = 3;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= size) {
        // Longer headers are accepted too, because the fields read here all lie within the first
        // 40 bytes. A negative height means the rows are stored top down.
        layout.width = int32_t(Read32(dib + 4));
        const int64_t height = int32_t(Read32(dib + 8));
        layout.bottomUp = height > 0;
        layout.height = height < 0 ? -height : height;
        layout.bits = Read16(dib + 14);
        layout.compression = Read32(dib + 16);
        clrUsed = Read32(dib + 32);
    } else {
        return false;
    }
    if (layout.width <= 0 || layout.height <= 0)
        return false;
    switch (layout.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // From here on `offset` never exceeds `size` before a subtraction, so the unsigned `size -
    // offset` below cannot wrap around.
    uint64_t offset = headerSize;
    if (layout.bits <= 8) {
        const uint64_t formatCount = uint64_t(1) << layout.bits;
        const uint64_t entries = clrUsed != 0 ? clrUsed : formatCount;
        // Dividing the remaining bytes, instead of multiplying the count, keeps a huge colour
        // count from overflowing the check.
        if (entries > (size - offset) / layout.entrySize)
            return false;
        layout.table = dib + offset;
        // A table may hold more colours than a pixel can name: with 8 bits and 300 entries, 256
        // are kept for lookups, but all 300 are skipped to find the rows.
        layout.tableCount = int32_t(std::min(entries, formatCount));
        offset += entries * layout.entrySize;
    } else if (layout.compression == kCompressionBitFields && (layout.bits == 16 || layout.bits == 32)) {
        // The three masks follow a 40-byte header and sit inside the larger ones.
        const uint8_t* masks = dib + kInfoHeaderSize;
        // With a 40-byte header the masks take 12 further bytes, which moves the table end to 52.
        // Headers of 52 bytes or more already include them at offset 40, so the offset stays;
        // sizes between the two cannot hold them and are refused.
        if (headerSize == kInfoHeaderSize) {
            if (size - offset < 12)
                return false;
            offset += 12;
        } else if (headerSize < kInfoHeaderSize + 12) {
            return false;
        }
        layout.masks[0] = Read32(masks);
        layout.masks[1] = Read32(masks + 4);
        layout.masks[2] = Read32(masks + 8);
        const uint32_t all = layout.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        // Alpha gets whatever bits the three colours leave over. Masks 0xFF0000, 0xFF00 and 0xFF
        // in a 32-bit pixel leave 0xFF000000; a 16-bit 5-6-5 layout leaves nothing.
        layout.masks[3] = all & ~(layout.masks[0] | layout.masks[1] | layout.masks[2]);
        layout.bitFields = true;
    }
    if (pixelOffset >= 0) {
        // Rows that would begin inside the header, masks or colour table are refused.
        if (uint64_t(pixelOffset) < offset)
            return false;
        offset = uint64_t(pixelOffset);
    }
    // Rows are padded to whole 32-bit words. Five 24-bit pixels are 120 bits: (120 + 31) / 32 = 4
    // words, so 16 bytes for 15 bytes of colour.
    layout.stride = ((uint64_t(layout.bits) * uint64_t(layout.width) + 31) / 32) * 4;
    // The order matters: `offset > size` is tested first so the subtraction cannot wrap, and the
    // zero test protects the division. Passing means that every row of the full height lies inside
    // the data.
    if (offset > size || layout.stride == 0 || uint64_t(layout.height) > (size - offset) / layout.stride)
        return false;
    layout.pixels = dib + offset;
    return true;
}

// A channel of a bit-field pixel, brought to 8 bits.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no lowest set bit to shift by and would lead to a division by zero below,
    // so the channel reads as 0.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t value = (pixel & mask) >> shift;
    const int width = std::bit_width(mask >> shift);
    // Wide channels keep their top eight bits, so a 10-bit value loses two. Narrower ones are
    // stretched so that their maximum becomes 255: for mask 0x07E0 the width is 6, and 32 becomes
    // 32 * 255 / 63 = 129.
    if (width >= 8)
        return uint8_t(value >> (width - 8));
    return uint8_t(value * 255 / ((1u << width) - 1));
}

uint8_t Clamp255(double value) {
    // Truncation comes before the clamp, so 254.9 gives 254 and -0.5 gives 0.
    const int32_t v = int32_t(value); // truncated
    return uint8_t(std::clamp(v, 0, 255));
}

// Converts the overlap of the DIB and the image.
void ConvertRows(const cDibLayout& layout, cRGBABlock* image, bool keepAlpha) {
    // Nothing is scaled: the top-left part common to both is converted, and image pixels beyond it
    // keep their contents.
    const int32_t width = int32_t(std::min<int64_t>(layout.width, image->Width()));
    const int32_t height = int32_t(std::min<int64_t>(layout.height, image->Height()));
    if (width <= 0 || height <= 0)
        return;
    // Palette colours, opaque; a two-colour table of one colour reads as black and white.
    cRGBAPixel palette[256];
    const int32_t paletteCount = layout.tableCount;
    for (int32_t i = 0; i < paletteCount; ++i) {
        const uint8_t* entry = layout.table + size_t(i) * layout.entrySize;
        palette[i] = {entry[0], entry[1], entry[2], 255};
    }
    // The count is tested first, so palette[1] is compared only when the table has filled it.
    if (layout.bits == 1 && (paletteCount < 2 || (palette[0].b == palette[1].b && palette[0].g == palette[1].g &&
                                                  palette[0].r == palette[1].r))) {
        palette[0] = {0, 0, 0, 255};
        palette[1] = {255, 255, 255, 255};
    }
    // Highest index a pixel may use. With 16 table entries at 8 bits, a pixel of 200 reads entry
    // 15 instead of an unset palette slot. One-bit images always have two entries, since the step
    // above supplies a missing one.
    const int32_t lastEntry = std::max(std::min(paletteCount, 256), layout.bits == 1 ? 2 : 1) - 1;
    bool invalidAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Counts from the DIB's full height, not the clipped one, so a bottom-up DIB taller than
        // the image still starts at its top row. With height 4, image row 0 reads stored row 3.
        const int64_t dibRow = layout.bottomUp ? layout.height - 1 - y : y;
        const uint8_t* row = layout.pixels + uint64_t(dibRow) * layout.stride;
        cRGBAPixel* out = image->Row(y);
        switch (layout.bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int32_t bits = layout.bits;
            const int32_t perByte = 8 / bits;
            const uint32_t valueMask = (1u << bits) - 1;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 0 shifts by 7.
                const int32_t shift = 8 - bits * (x % perByte + 1);
                const int32_t index = int32_t((byte >> shift) & valueMask);
                out[x] = palette[std::min(index, lastEntry)];
            }
            break;
        }
        case 16:
            if (layout.compression == kCompressionYUY2) {
                // Two pixels share four bytes: luma, u, luma, v. An odd width still has a whole
                // last group to read, because the stride is padded: 5 pixels take 12 bytes, which
                // is three groups. The inner loop's bound keeps the sixth pixel from being
                // written.
                for (int32_t x = 0; x < width; x += 2) {
                    const uint8_t* pair = row + size_t(x) * 2;
                    const double u = pair[1] - 128.0, v = pair[3] - 128.0;
                    for (int32_t k = 0; k < 2 && x + k < width; ++k) {
                        const double luma = pair[k * 2];
                        out[x + k] = {Clamp255(luma + 1.732 * u), Clamp255(luma - 0.362 * v),
                                      Clamp255(luma + 1.371 * v), 255};
                    }
                }
            } else if (layout.bitFields) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t pixel = Read16(row + size_t(x) * 2);
                    out[x] = {MaskedChannel(pixel, layout.masks[2]), MaskedChannel(pixel, layout.masks[1]),
                              MaskedChannel(pixel, layout.masks[0]), 255};
                }
            } else {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t pixel = Read16(row + size_t(x) * 2);
                    const uint32_t b = pixel & 31, g = (pixel >> 5) & 31, r = (pixel >> 10) & 31;
                    out[x] = {uint8_t((b << 3) | (b >> 3)), uint8_t((g << 3) | (g >> 3)), uint8_t((r << 3) | (r >> 3)),
                              255};
                }
            }
            break;
        case 24:
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* at = row + size_t(x) * 3;
                out[x] = {at[0], at[1], at[2], 255};
            }
            break;
        case 32:
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* at = row + size_t(x) * 4;
                cRGBAPixel pixel;
                if (layout.bitFields) {
                    const uint32_t value = Read32(at);
                    pixel = {MaskedChannel(value, layout.masks[2]), MaskedChannel(value, layout.masks[1]),
                             MaskedChannel(value, layout.masks[0]), MaskedChannel(value, layout.masks[3])};
                } else {
                    pixel = {at[0], at[1], at[2], at[3]};
                }
                // Colours multiplied by their alpha can never exceed it, so a pixel such as {10,
                // 20, 30, 0} shows that the fourth byte does not hold such an alpha.
                if (pixel.a < std::max({pixel.r, pixel.g, pixel.b}))
                    invalidAlpha = true;
                out[x] = pixel;
            }
            break;
        default:
            break;
        }
    }
    // One such pixel makes the whole converted area opaque, which is why this waits until all rows
    // are read. An image whose pixels all pass keeps its alpha, and `keepAlpha` skips the repair.
    if (layout.bits == 32 && invalidAlpha && !keepAlpha)
        for (int32_t y = 0; y < height; ++y) {
            cRGBAPixel* out = image->Row(y);
            for (int32_t x = 0; x < width; ++x)
                out[x].a = 255;
        }
}

// The DIB inside a BMP file and where its rows start (relative to the DIB); false when it is not a BMP file.
bool SplitBmpFile(const uint8_t* file, size_t size, const uint8_t*& dib, size_t& dibSize, int64_t& pixelOffset) {
    // The smallest accepted input is the 14-byte file header plus the four bytes that give the DIB
    // header's size.
    if (!file || size < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M')
        return false;
    // The file counts this offset from its own start, while ReadLayout counts from the DIB. An
    // offset of 54 becomes 40, the end of a 40-byte header without a table. Values below 14 give
    // -1, which tells ReadLayout to work out the place itself.
    const uint32_t offBits = Read32(file + 10);
    dib = file + kFileHeaderSize;
    dibSize = size - kFileHeaderSize;
    // A file header that gives no offset (0) leaves the rows right after the table.
    pixelOffset = offBits >= kFileHeaderSize ? int64_t(offBits) - int64_t(kFileHeaderSize) : -1;
    return true;
}

bool HasType(const std::vector<std::string>& types, const char* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Reads only the first 24 bytes: the signature, the first chunk's length and type, then width at
// 16 and height at 20, both highest byte first. The rest of the file is not checked, and the
// outputs are untouched on failure.
bool ReadPngSize(const std::vector<uint8_t>& data, int32_t& width, int32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 24 || std::memcmp(data.data(), kSignature, 8) != 0 || std::memcmp(&data[12], "IHDR", 4) != 0)
        return false;
    auto big = [&](size_t at) {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
               uint32_t(data[at + 3]);
    };
    const uint32_t w = big(16), h = big(20);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

} // namespace

// Returns the colours the pixel format allows (256 for 8 bits), the negated depth for 16 and 32
// bits, and 0 for other depths or an unreadable header. `count` is also an input, so it must be
// initialised: a colour count in the header replaces it, a nonzero value otherwise stands, and 0
// becomes the format's count. It changes only for palette formats.
int32_t GetDibColorCount(const uint8_t* header, size_t size, int32_t& count) {
    if (!header || size < 4)
        return 0;
    const uint32_t headerSize = Read32(header);
    int32_t bits = 0;
    uint32_t clrUsed = 0;
    if (headerSize == kCoreHeaderSize && size >= kCoreHeaderSize) {
        bits = Read16(header + 10);
    } else if (headerSize >= kInfoHeaderSize && size >= kInfoHeaderSize) {
        bits = Read16(header + 14);
        clrUsed = Read32(header + 32);
    } else {
        return 0;
    }
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const int32_t formatCount = 1 << bits;
        if (clrUsed != 0)
            count = int32_t(std::min<uint32_t>(clrUsed, INT32_MAX));
        else if (count == 0)
            count = formatCount;
        return formatCount;
    }
    case 16:
        return -16;
    case 32:
        return -32;
    default:
        return 0;
    }
}

// Returns 1 when the rows were converted and 0 otherwise, leaving the image untouched on failure.
// Only a null DIB shows a warning; a malformed one fails silently.
int32_t ReadDibIntoImage(const uint8_t* dib, size_t size, cRGBABlock* image, bool keepAlpha) {
    if (!dib) {
        nBase::nUserInteraction::WarningDefaultButton(cWString(u"Error: GlobalLock"));
        return 0;
    }
    cDibLayout layout;
    if (!image || !image->HasPixels() || !ReadLayout(dib, size, -1, layout))
        return 0;
    ConvertRows(layout, image, keepAlpha);
    return 1;
}

int32_t ReadDibIntoImage(const uint8_t* dib, size_t size, cRGBABlock* image) {
    return ReadDibIntoImage(dib, size, image, false);
}

std::unique_ptr<cRGBABlock> ReadDibAsImage(const uint8_t* dib, size_t size) {
    cDibLayout layout;
    // The width always fits, but a top-down height of -2147483648 turns into 2147483648, one more
    // than the image's size type can hold.
    if (!ReadLayout(dib, size, -1, layout) || layout.width > INT32_MAX || layout.height > INT32_MAX)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(int32_t(layout.width), int32_t(layout.height)));
    if (!image || !image->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    // A 16-bit YUY2 DIB gets an image of its size whose rows are not filled in here;
    // ReadDibIntoImage does convert that format.
    if (layout.compression != kCompressionYUY2 || layout.bits != 16)
        ConvertRows(layout, image.get(), false);
    return image;
}

int32_t PasteImageFromDib(std::vector<uint8_t> dib, int32_t index) {
    std::unique_ptr<cRGBABlock> image = ReadDibAsImage(dib.data(), dib.size());
    // Swapping with an empty vector releases the memory, which clear() need not do, so the raw DIB
    // is gone before the hook runs. The decoded image is freed on return, so the hook has it only
    // for the length of the call.
    std::vector<uint8_t>().swap(dib);
    if (!image || !Seams().placeAcquiredImage)
        return 0;
    return Seams().placeAcquiredImage(image.get(), index) ? 1 : 0;
}

int32_t ReadBmpFileIntoImage(const uint8_t* file, size_t size, cRGBABlock* image, bool keepAlpha) {
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    int64_t pixelOffset = -1;
    cDibLayout layout;
    // SplitBmpFile must come before ReadLayout in this chain because it supplies the DIB pointer,
    // size and row offset. Any failure leaves the image as it was.
    if (!image || !image->HasPixels() || !SplitBmpFile(file, size, dib, dibSize, pixelOffset) ||
        !ReadLayout(dib, dibSize, pixelOffset, layout))
        return 0;
    ConvertRows(layout, image, keepAlpha);
    return 1;
}

// Runs the full layout check, so a size is reported only when the rows really fit in the data, and
// the outputs are written only on success.
bool GetBmpFileImageSize(const uint8_t* file, size_t size, int32_t& width, int32_t& height) {
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    int64_t pixelOffset = -1;
    cDibLayout layout;
    if (!SplitBmpFile(file, size, dib, dibSize, pixelOffset) || !ReadLayout(dib, dibSize, pixelOffset, layout) ||
        layout.width > INT32_MAX || layout.height > INT32_MAX)
        return false;
    width = int32_t(layout.width);
    height = int32_t(layout.height);
    return true;
}

// Writes an uncompressed 32-bit BMP, or returns an empty vector when there are no pixels, memory
// runs out or the file would be too large. A 2 x 2 image takes 14 + 40 + 16 = 70 bytes.
std::vector<uint8_t> MakeBmpFile(const cRGBABlock* image) {
    if (!image || !image->HasPixels() || image->Width() <= 0 || image->Height() <= 0)
        return {};
    const uint64_t rowBytes = uint64_t(image->Width()) * 4;
    const uint64_t pixelBytes = rowBytes * uint64_t(image->Height());
    const uint64_t total = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    // The file's size field has 32 bits, so a larger total could not be recorded.
    if (total > UINT32_MAX)
        return {};
    std::vector<uint8_t> file;
    try {
        file.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Header fields not written below stay 0 from the assign, which means no compression and no
    // colour table.
    file[0] = 'B';
    file[1] = 'M';
    Write32(file, 2, uint32_t(total));
    Write32(file, 10, kFileHeaderSize + kInfoHeaderSize);
    const size_t header = kFileHeaderSize;
    Write32(file, header, kInfoHeaderSize);
    Write32(file, header + 4, uint32_t(image->Width()));
    Write32(file, header + 8, uint32_t(image->Height()));
    Write16(file, header + 12, 1);
    Write16(file, header + 14, 32);
    Write32(file, header + 20, uint32_t(pixelBytes));
    // The field counts pixels per metre: 72 / 0.0254 is about 2835.
    Write32(file, header + 24, 2835); // 72 dots per inch
    Write32(file, header + 28, 2835);
    uint8_t* rows = file.data() + kFileHeaderSize + kInfoHeaderSize;
    // The positive height promises bottom-up rows, so image row 0 goes last. Rows of four-byte
    // pixels need no padding and can be copied whole.
    for (int32_t y = 0; y < image->Height(); ++y)
        std::memcpy(rows + uint64_t(image->Height() - 1 - y) * rowBytes, image->Row(y), size_t(rowBytes));
    return file;
}

// Offers the picture as PNG, if an encoder is set and succeeds, and as BMP. Either one alone is
// enough; with neither, the clipboard is left alone.
bool CopyImageToClipboard(const cRGBABlock* image) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return false;
    std::vector<nPlatform::cClipboardItem> items;
    std::vector<uint8_t> png;
    if (Seams().encodePng && Seams().encodePng(image, png))
        items.push_back({nPlatform::kClipboardPNG, std::move(png)});
    std::vector<uint8_t> bmp = MakeBmpFile(image);
    if (!bmp.empty())
        items.push_back({nPlatform::kClipboardBMP, std::move(bmp)});
    if (items.empty())
        return false;
    return backend->SetClipboard(items);
}

// BMP is tried first, and one that is missing or cannot be read falls through to PNG. The picture
// is cut to the image, not scaled. Returns 1 on success and 0 otherwise.
int32_t PasteClipboardIntoImage(cRGBABlock* image) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend || !image || !image->HasPixels())
        return 0;
    const std::vector<std::string> types = backend->GetClipboardTypes();
    std::vector<uint8_t> data;
    if (HasType(types, nPlatform::kClipboardBMP) && backend->GetClipboard(nPlatform::kClipboardBMP, data) &&
        ReadBmpFileIntoImage(data.data(), data.size(), image, false))
        return 1;
    if (Seams().decodePng && HasType(types, nPlatform::kClipboardPNG) &&
        backend->GetClipboard(nPlatform::kClipboardPNG, data)) {
        std::unique_ptr<cRGBABlock> decoded(Seams().decodePng(data.data(), data.size()));
        if (!decoded || !decoded->HasPixels())
            return 0;
        const int32_t width = std::min(decoded->Width(), image->Width());
        const int32_t height = std::min(decoded->Height(), image->Height());
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                cRGBAPixel pixel = decoded->At(x, y);
                // PNG pixels are made opaque without exception, whereas the BMP path does so only
                // when the alpha cannot be right.
                pixel.a = 255;
                image->At(x, y) = pixel;
            }
        return 1;
    }
    return 0;
}

// Returns 0 on success and -1 on failure, unlike the paste functions, where 0 means failure. A
// PNG's size comes from its header alone, so no decoder is needed.
int32_t GetClipboardImageSize(int32_t& width, int32_t& height) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return -1;
    const std::vector<std::string> types = backend->GetClipboardTypes();
    std::vector<uint8_t> data;
    if (HasType(types, nPlatform::kClipboardBMP) && backend->GetClipboard(nPlatform::kClipboardBMP, data) &&
        GetBmpFileImageSize(data.data(), data.size(), width, height))
        return 0;
    if (HasType(types, nPlatform::kClipboardPNG) && backend->GetClipboard(nPlatform::kClipboardPNG, data) &&
        ReadPngSize(data, width, height))
        return 0;
    return -1;
}

// The result tells three outcomes apart: no size means the data was not recognised, a size without
// an image means it was too large or could not be decoded, and an image means success.
cClipboardPicture DecodeClipboardPicture(const std::string& type, const uint8_t* data, size_t size) {
    cClipboardPicture picture;
    if (data == nullptr || size == 0)
        return picture;
    const bool bmp = type == nPlatform::kClipboardBMP;
    const bool png = type == nPlatform::kClipboardPNG && Seams().decodePng != nullptr;
    if (!bmp && !png)
        return picture;
    int32_t width = 0;
    int32_t height = 0;
    // Only the 24 bytes that ReadPngSize looks at are copied, not the whole PNG.
    const bool sized = bmp ? GetBmpFileImageSize(data, size, width, height)
                           : ReadPngSize(std::vector<uint8_t>(data, data + std::min<size_t>(size, 24)), width, height);
    if (!sized)
        return picture;
    picture.width = width;
    picture.height = height;
    // Checked from the header before any pixel memory is requested, so a huge declared size costs
    // nothing. The size is kept for the caller.
    if (!cRGBABlock::IsLoadableSize(width, height)) {
        picture.tooLarge = true;
        return picture;
    }
    if (bmp) {
        auto image = std::unique_ptr<cRGBABlock>(new (std::nothrow) cRGBABlock(width, height));
        if (image != nullptr && image->HasPixels() && ReadBmpFileIntoImage(data, size, image.get(), false) == 1)
            picture.image = std::move(image);
        return picture;
    }
    std::unique_ptr<cRGBABlock> decoded(Seams().decodePng(data, size));
    if (decoded == nullptr || !decoded->HasPixels())
        return picture;
    for (int32_t y = 0; y < decoded->Height(); ++y) {
        cRGBAPixel* row = decoded->Row(y);
        for (int32_t x = 0; x < decoded->Width(); ++x)
            row[x].a = 255;
    }
    picture.image = std::move(decoded);
    return picture;
}

cClipboardPicture ReadClipboardPicture() {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return cClipboardPicture();
    const std::vector<std::string> types = backend->GetClipboardTypes();
    cClipboardPicture picture;
    for (const char* type : {nPlatform::kClipboardBMP, nPlatform::kClipboardPNG}) {
        std::vector<uint8_t> data;
        if (!HasType(types, type) || !backend->GetClipboard(type, data))
            continue;
        picture = DecodeClipboardPicture(type, data.data(), data.size());
        // A picture that is too large ends the search, so PNG is not tried after an oversized BMP.
        // After any other failure the next type is tried, and the last attempt's result is
        // returned if none succeeds.
        if (picture.image != nullptr || picture.tooLarge)
            return picture;
    }
    return picture;
}

cWString GetClipboardText() {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    std::vector<uint8_t> data;
    if (!backend || !backend->GetClipboard(nPlatform::kClipboardText, data) || data.empty())
        return cWString();
    // The clipboard bytes need not end in a zero; the string adds one for the conversion, which
    // gets a bare pointer.
    const std::string text(data.begin(), data.end());
    return MultiByteToWString(text.c_str(), 1);
}

void SetClipboardText(const cWString& text) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return;
    // A named local, because the view owns no characters and is still read when the bytes are
    // copied below.
    cNarrowText narrow(text, true);
    const std::string_view view = narrow.View();
    backend->SetClipboard({{nPlatform::kClipboardText, std::vector<uint8_t>(view.begin(), view.end())}});
}

// Replaces all hooks at once. An empty PNG hook turns that direction off, and without
// placeAcquiredImage PasteImageFromDib returns 0.
void SetClipboardSeams(const cClipboardSeams& seams) {
    Seams() = seams;
}
