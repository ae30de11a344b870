/*
 * Turns true-colour images into palette indices and writes them as GIF files, either one still
 * image or an animation fed frame by frame. Both routes go through one process-wide coder state,
 * which holds the open stream, the LZW tables, the bit accumulator and the pending sub-block. The
 * order of calls is fixed: allocate the tables, write the header, write one or more images, close
 * the file, free the tables. Pixels pass from the hash-table compressor to the bit packer, from
 * there into sub-blocks of up to 255 bytes, and then to the stream. The animation writer holds
 * each frame back until the next one is known, because the next frame decides how the held one is
 * disposed of.
 */
#include "formats/codecs/gif_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/colour_quantiser.h"
#include "formats/image_files.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/wide_text.h"

namespace {

// A prime larger than the number of codes that can be stored. The probe loop in GIFCompressPixel
// relies on both: a prime size lets any step reach every slot, and the spare slots guarantee that
// it meets an empty one.
constexpr int32_t kGifHashSlots = 5003;
constexpr int32_t kGifLargestCodes = 4096;
// The palette store holds 256 pixels per frame: at most this many frames (256 MiB).
constexpr int64_t kGifMaxStoreRows = int64_t(1) << 18;

// The coder's state: one GIF is written at a time.
struct cGifCoder {
    std::FILE* stream = nullptr;
    // The three tables are parallel, indexed by hash slot. A code of 0 marks an empty slot, which
    // works because stored codes start at clearCode + 2, at least 6; prefixes and suffixes mean
    // something only where the code is not 0.
    std::unique_ptr<int32_t[]> codes;
    std::unique_ptr<int32_t[]> prefixes;
    std::unique_ptr<int32_t[]> suffixes;
    // The code of the pixel run matched so far, not yet written out.
    int32_t prefix = 0;
    bool firstPixel = true;
    int32_t minimumCodeSize = 2;
    int32_t width = 3;
    // Once nextCode passes this value, the code width grows by one bit.
    int32_t largestCode = 7;
    int32_t clearCode = 4;
    int32_t endCode = 5;
    int32_t nextCode = 6;
    uint32_t accumulator = 0;
    int32_t bitCount = 0;
    // Byte 0 is kept for the length, so the data occupy bytes 1 to 255.
    uint8_t block[256] = {};
    int32_t blockLength = 0;
    bool writeFailed = false;
};

cGifCoder& Coder() {
    static cGifCoder coder;
    return coder;
}

// The GIF settings of the save settings, as the writers use them.
struct cGifSettings {
    int32_t colourCount;
    int32_t paletteKind;
    int32_t ditherKind;
    // The last index of the table: 255 for 256 colours, 15 for 16.
    uint8_t transparent;
};

cGifSettings CurrentGifSettings() {
    const cPaletteSetting& gif = GetSaveSettings().gif;
    cGifSettings settings{};
    // 0 (and anything past the 256 entries of a table) writes 255 colours with index 255 transparent.
    settings.colourCount = gif.count <= 0 || gif.count > 256 ? 256 : gif.count;
    settings.paletteKind = gif.kind;
    settings.ditherKind = gif.dither != 0 ? kDitherDiffusion : kDitherNone;
    settings.transparent = static_cast<uint8_t>(settings.colourCount - 1);
    return settings;
}

void WarnGifText(uint32_t text, const char* path) {
    cWString message = nBase::nUserInteraction::LocalizedText(text);
    if (path != nullptr) {
        message += u"\n";
        message += MultiByteToWString(path, 1);
    }
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// A short write is told once per file; writing goes on.
void GifWriteBytes(const void* bytes, size_t count) {
    cGifCoder& coder = Coder();
    if (coder.stream == nullptr)
        return;
    if (std::fwrite(bytes, 1, count, coder.stream) != count && !coder.writeFailed) {
        coder.writeFailed = true;
        WarnGifText(kTextWriteFailed, nullptr);
    }
}

void GifWriteByte(int32_t value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    GifWriteBytes(&byte, 1);
}

// Low byte first, as GIF stores its words: 300 (0x012C) goes out as 2C 01. Higher bits are cut
// off, so callers keep values within 16 bits; FitsGif does this for sizes and GifFrameDelay for
// delays.
void GifWriteWord(int32_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    GifWriteBytes(bytes, 2);
}

// Leaves either all three tables or none, so a caller that gets false has nothing to free. It must
// succeed before WriteGIFImageHeader runs, since the coder uses the tables without checking them.
bool GIFAllocTables() {
    cGifCoder& coder = Coder();
    coder.codes.reset(new (std::nothrow) int32_t[kGifHashSlots]());
    coder.prefixes.reset(new (std::nothrow) int32_t[kGifHashSlots]());
    coder.suffixes.reset(new (std::nothrow) int32_t[kGifHashSlots]());
    if (!coder.codes || !coder.prefixes || !coder.suffixes) {
        coder.codes.reset();
        coder.prefixes.reset();
        coder.suffixes.reset();
        nBase::nUserInteraction::WarningDefault();
        return false;
    }
    return true;
}

void GIFFreeTables() {
    cGifCoder& coder = Coder();
    coder.codes.reset();
    coder.prefixes.reset();
    coder.suffixes.reset();
}

// The pending sub-block: its length byte and data.
void GIFFlushBlock() {
    cGifCoder& coder = Coder();
    // A length byte of 0 would be read as the end of the image data, so an empty block must not be
    // written here.
    if (coder.blockLength == 0)
        return;
    coder.block[0] = static_cast<uint8_t>(coder.blockLength);
    GifWriteBytes(coder.block, size_t(coder.blockLength) + 1);
    coder.blockLength = 0;
}

void GIFAppendByte(uint8_t byte) {
    cGifCoder& coder = Coder();
    // Flushing as soon as the length reaches 255 keeps this index inside the 256-byte block.
    coder.block[++coder.blockLength] = byte;
    if (coder.blockLength == 255)
        GIFFlushBlock();
}

// Packs codes from the lowest bit up. With a width of 3, code 4 followed by code 1 gives 4 | 1 <<
// 3 = 12, and whole bytes leave from the low end. Fewer than 8 bits remain between calls, so
// adding a 12-bit code never overflows the accumulator.
void GIFOutputCode(int32_t code) {
    cGifCoder& coder = Coder();
    coder.accumulator |= uint32_t(code) << coder.bitCount;
    coder.bitCount += coder.width;
    while (coder.bitCount >= 8) {
        GIFAppendByte(static_cast<uint8_t>(coder.accumulator));
        coder.accumulator >>= 8;
        coder.bitCount -= 8;
    }
    // The check comes after the code is written and before the caller stores the new entry, in
    // step with the decoder. With 8-bit indices, the code written while nextCode is 512 still
    // takes 9 bits and the following one takes 10. At width 12 the limit is 4096 rather than 4095;
    // nextCode never exceeds that, so the width never becomes 13.
    if (coder.nextCode > coder.largestCode) {
        ++coder.width;
        coder.largestCode = coder.width == 12 ? kGifLargestCodes : (1 << coder.width) - 1;
    }
}

// Clearing the codes alone empties the table, because the other two arrays are read only for slots
// whose code is not 0.
void GIFClearSlots() {
    cGifCoder& coder = Coder();
    std::fill(coder.codes.get(), coder.codes.get() + kGifHashSlots, 0);
}

// One LZW step: extends the current run by pixel k if that string is known, otherwise writes the
// run's code, stores the longer string and starts again from k. For pixels 1, 1, 1 with a minimum
// code size of 2, the second pixel writes code 1 and stores the pair as code 6 in slot 17; the
// third finds slot 17 and makes 6 the prefix, which GIFFinishImage writes.
void GIFCompressPixel(int32_t k) {
    cGifCoder& coder = Coder();
    if (coder.firstPixel) {
        coder.firstPixel = false;
        coder.prefix = k;
        return;
    }
    int32_t h = coder.prefix + k * 16;
    // One subtraction is enough: the largest sum is 4095 + 255 * 16 = 8175, less than twice the
    // slot count. Prefix 4000 with pixel 100 gives 5600 and so slot 597.
    if (h >= kGifHashSlots)
        h -= kGifHashSlots;
    auto hit = [&](int32_t slot) { return coder.prefixes[slot] == coder.prefix && coder.suffixes[slot] == k; };
    if (coder.codes[h] != 0) {
        if (hit(h)) {
            coder.prefix = coder.codes[h];
            return;
        }
        // The step depends on the first slot and must not be 0, or the loop would keep testing the
        // same slot; hence the separate case for slot 0.
        const int32_t displacement = h == 0 ? 1 : kGifHashSlots - h;
        for (;;) {
            h -= displacement;
            if (h < 0)
                h += kGifHashSlots;
            if (coder.codes[h] == 0)
                break;
            if (hit(h)) {
                coder.prefix = coder.codes[h];
                return;
            }
        }
    }
    GIFOutputCode(coder.prefix);
    // After the probing above, h is an empty slot, so the new string can be stored there directly.
    if (coder.nextCode < kGifLargestCodes) {
        coder.codes[h] = coder.nextCode++;
        coder.prefixes[h] = coder.prefix;
        coder.suffixes[h] = k;
    } else {
        // All 4096 codes are used up, so the table starts afresh. The clear code still has to go
        // out at the old width of 12 bits, as the decoder narrows its codes only after reading it;
        // that is why the width is reset last.
        GIFClearSlots();
        coder.nextCode = coder.clearCode + 2;
        GIFOutputCode(coder.clearCode);
        coder.width = coder.minimumCodeSize + 1;
        coder.largestCode = (1 << coder.width) - 1;
    }
    coder.prefix = k;
}

void GIFWritePixels(const uint8_t* indices, int32_t width, int32_t height) {
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i)
        GIFCompressPixel(indices[i]);
}

void GIFFinishImage() {
    cGifCoder& coder = Coder();
    // The last run is still held in prefix; with no pixels there is none to write.
    if (!coder.firstPixel)
        GIFOutputCode(coder.prefix);
    GIFOutputCode(coder.endCode);
    // The remaining 1 to 7 bits go out as one byte, with zeros in the unused high bits.
    if (coder.bitCount > 0) {
        GIFAppendByte(static_cast<uint8_t>(coder.accumulator));
        coder.accumulator = 0;
        coder.bitCount = 0;
    }
    GIFFlushBlock();
    // A zero-length sub-block ends the image data.
    GifWriteByte(0);
}

// 2^bits colour table entries of red, green, blue; entries from colourCount on are black.
void WriteGifColourTable(const cRGBAPixel* palette, int32_t colourCount) {
    // The table size is a power of two: 100 colours need 7 bits, so 128 entries or 384 bytes are
    // written, the last 28 of them zero.
    const int32_t entries = 1 << GifTableBits(colourCount);
    uint8_t table[256 * 3] = {};
    for (int32_t i = 0; i < entries && i < colourCount; ++i) {
        table[i * 3] = palette[i].r;
        table[i * 3 + 1] = palette[i].g;
        table[i * 3 + 2] = palette[i].b;
    }
    GifWriteBytes(table, size_t(entries) * 3);
}

// Opens the file and writes the screen descriptor, the global colour table and, for a loop count other than 0, the
// looping block. False (after the warning) when the file cannot be made.
bool WriteGIFHeader(const char* path, int32_t colourCount, const cRGBAPixel* palette, int32_t width, int32_t height,
                    int32_t loopCount) {
    cGifCoder& coder = Coder();
    // The flag is reset here and not on closing, so GifWriteFailed can still be asked once the
    // file is closed.
    coder.writeFailed = false;
    coder.stream = std::fopen(path, "wb");
    if (coder.stream == nullptr) {
        WarnGifText(kTextCannotCreate, path);
        return false;
    }
    const int32_t bits = GifTableBits(colourCount);
    GifWriteBytes("GIF89a", 6);
    GifWriteWord(width);
    GifWriteWord(height);
    // The top bit announces a global table; the two bit fields hold colour depth and table size,
    // both less one. 256 colours give 0xF7.
    GifWriteByte(0x80 | (bits - 1) << 4 | (bits - 1));
    // The background index is the same entry that the frames use as transparent.
    GifWriteByte(colourCount - 1);
    GifWriteByte(0);
    WriteGifColourTable(palette, colourCount);
    if (loopCount != 0) {
        // The application extension for looping: an 11-byte identifier, then a sub-block of 3
        // bytes made of the 1 and the loop count word, closed by the 0.
        const uint8_t application[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1};
        GifWriteBytes(application, sizeof application);
        GifWriteWord(loopCount);
        GifWriteByte(0);
    }
    return true;
}

// The graphic control extension, the image descriptor (with the local table when given) and the coded pixels.
void WriteGIFImageHeader(const uint8_t* indices, int32_t width, int32_t height, bool interlace, int32_t colourCount,
                         const cRGBAPixel* localPalette, int32_t delay, int32_t transparent, int32_t disposal) {
    cGifCoder& coder = Coder();
    const int32_t bits = GifTableBits(colourCount);
    // Bit 0 says that a transparent index follows, and the disposal method sits from bit 2 up:
    // disposal 2 gives 9. The block length 4 covers this byte, the delay word and the transparent
    // index.
    const uint8_t control[] = {0x21, 0xF9, 4, static_cast<uint8_t>(disposal * 4 + 1)};
    GifWriteBytes(control, sizeof control);
    GifWriteWord(delay);
    GifWriteByte(transparent);
    GifWriteByte(0);
    GifWriteByte(0x2C);
    GifWriteWord(0);
    GifWriteWord(0);
    GifWriteWord(width);
    GifWriteWord(height);
    GifWriteByte((interlace ? 0x40 : 0) | (localPalette != nullptr ? 0x80 | (bits - 1) : 0));
    if (localPalette != nullptr)
        WriteGifColourTable(localPalette, colourCount);
    // GIF allows no minimum code size below 2, so a two-colour image has a 1-bit table but starts
    // with 3-bit codes, clear code 4 and end code 5.
    coder.minimumCodeSize = std::max(bits, 2);
    GifWriteByte(coder.minimumCodeSize);
    coder.width = coder.minimumCodeSize + 1;
    coder.largestCode = (1 << coder.width) - 1;
    coder.clearCode = 1 << coder.minimumCodeSize;
    coder.endCode = coder.clearCode + 1;
    coder.nextCode = coder.clearCode + 2;
    // Each image is a separate LZW stream, so nothing of the coder's state may carry over from the
    // frame before; the stream then opens with a clear code.
    GIFClearSlots();
    coder.accumulator = 0;
    coder.bitCount = 0;
    coder.blockLength = 0;
    coder.firstPixel = true;
    GIFOutputCode(coder.clearCode);
    GIFWritePixels(indices, width, height);
    GIFFinishImage();
}

// Writes the trailer and closes the stream: false when the stream reports an error (after the warning).
bool GIFCloseFile() {
    cGifCoder& coder = Coder();
    if (coder.stream == nullptr)
        return false;
    GifWriteByte(0x3B);
    // The error state has to be read before fclose, which ends the stream's life. fclose can
    // itself fail while writing out buffered data, so both results count.
    const bool failed = std::ferror(coder.stream) != 0;
    const bool closed = std::fclose(coder.stream) == 0;
    coder.stream = nullptr;
    if ((failed || !closed) && !coder.writeFailed) {
        coder.writeFailed = true;
        WarnGifText(kTextWriteFailed, nullptr);
    }
    return !failed && closed;
}

// Width and height are stored as 16-bit words, hence the limit of 65535.
bool FitsGif(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF;
}

} // namespace

int32_t GifTableBits(int32_t colourCount) {
    // Counts of 2 or less give 1 bit, and the loop stops at 8 for anything above 128; 17 colours
    // give 5.
    int32_t bits = 1;
    while (bits < 8 && (1 << bits) < colourCount)
        ++bits;
    return bits;
}

int32_t GifFrameDelay(double frameRate) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(frameRate > 0.0))
        return 0;
    // The delay is in hundredths of a second: 30 frames per second give 3.33, stored as 3. Very
    // low rates are capped at the largest word.
    const double delay = 100.0 / frameRate;
    return delay >= 65535.0 ? 65535 : static_cast<int32_t>(delay);
}

bool GifWriteFailed() {
    return Coder().writeFailed;
}

int32_t WriteGIFImage(const char* path, const cRGBABlock& image) {
    if (path == nullptr || !image.HasPixels() || !FitsGif(image.Width(), image.Height()))
        return -1;
    const nBase::nUserInteraction::cWaitCursor wait;
    const cGifSettings settings = CurrentGifSettings();
    cRGBAPixel* mapped = nullptr;
    tIndexImage indices = MapImageToPalette(image, &mapped, settings.transparent, nullptr, settings.colourCount,
                                            settings.paletteKind, settings.ditherKind);
    // Takes ownership of the palette before any check, so it is released on the failing paths too.
    const std::unique_ptr<cRGBAPixel[]> palette(mapped);
    if (!indices || !palette || !GIFAllocTables())
        return -1;
    int32_t result = -1;
    // Loop count 0 leaves out the looping block.
    if (WriteGIFHeader(path, settings.colourCount, palette.get(), image.Width(), image.Height(), 0)) {
        WriteGIFImageHeader(indices.get(), image.Width(), image.Height(), false, settings.colourCount, nullptr, 0,
                            settings.transparent, 0);
        GIFCloseFile();
        result = 0;
    }
    GIFFreeTables();
    return result;
}

cGIFAnimationWriter::cGIFAnimationWriter(const char* path, int32_t width, int32_t height, double frameRate)
    : mWidth(width), mHeight(height), mDelay(GifFrameDelay(frameRate)) {
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    // If this allocation fails the writer still exists, but AddFrame refuses every frame because
    // mPath is null.
    mPath.reset(new (std::nothrow) char[length + 1]);
    if (mPath) {
        if (length > 0)
            std::memcpy(mPath.get(), path, length);
        mPath[length] = '\0';
    }
}

cGIFAnimationWriter::~cGIFAnimationWriter() {
    // Closes the file without writing the pending frame; only Close writes that one, so it has to
    // be called first for a complete animation.
    if (mOpen) {
        GIFCloseFile();
        mOpen = false;
    }
    GIFFreeTables();
}

cGIFAnimationWriter* CreateGIFAnimationWriter(const char* path, int32_t width, int32_t height, double frameRate) {
    if (path == nullptr || !FitsGif(width, height))
        return nullptr;
    auto* writer = new (std::nothrow) cGIFAnimationWriter(path, width, height, frameRate);
    if (writer == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    // The tables stay allocated from here until Close or the destructor. GIFAllocTables has
    // already shown the warning when it fails.
    if (!GIFAllocTables()) {
        delete writer;
        return nullptr;
    }
    return writer;
}

int32_t cGIFAnimationWriter::CollectPalette(const cRGBABlock& frame, int32_t index, int32_t count) {
    if (index < 0 || index >= count || !frame.HasPixels())
        return 0;
    if (!mPaletteStore) {
        // One row of 256 colours per frame; rows of frames not collected stay transparent black.
        if (int64_t(count) > kGifMaxStoreRows)
            return 0;
        // The first call fixes the number of rows from its count; a later index beyond them is
        // refused below.
        mPaletteStore.reset(new (std::nothrow) cRGBABlock(256, count, 1));
        if (!mPaletteStore || !mPaletteStore->HasPixels()) {
            mPaletteStore.reset();
            nBase::nUserInteraction::WarningDefault();
            return 0;
        }
    }
    if (index >= mPaletteStore->Height())
        return 0;
    const std::unique_ptr<cRGBAPixel[]> optimal(BuildOptimalPalette(frame, 256));
    if (!optimal)
        return 0;
    // Relies on BuildOptimalPalette returning 256 entries when asked for 256.
    std::copy(optimal.get(), optimal.get() + 256, &mPaletteStore->At(0, index));
    return 1;
}

// The first frame sets up the global palette and opens the file but writes no image. Each later
// frame is mapped, compared with the one before, and only then is the pending frame written. The
// settings are read anew on every call and in FlushFrame, so they must stay the same from the
// first frame to Close.
int32_t cGIFAnimationWriter::AddFrame(const cRGBABlock& frame) {
    if (!mPath || !frame.HasPixels() || frame.Width() != mWidth || frame.Height() != mHeight)
        return 0;
    const cGifSettings settings = CurrentGifSettings();
    const uint8_t t = settings.transparent;
    const int64_t pixels = int64_t(mWidth) * mHeight;
    cRGBAPixel* mapped = nullptr;
    if (mFrames == 0) {
        tIndexImage indices;
        if (settings.paletteKind == kPaletteKindGiven && mPaletteStore) {
            // One palette for all frames, from the colours of every frame collected.
            const std::unique_ptr<cRGBAPixel[]> overall(BuildOptimalPalette(*mPaletteStore, settings.colourCount - 1));
            if (!overall)
                return 0;
            indices = MapImageToPalette(frame, &mapped, t, overall.get(), settings.colourCount, kPaletteKindGiven,
                                        settings.ditherKind);
        } else {
            indices = MapImageToPalette(frame, &mapped, t, nullptr, settings.colourCount, settings.paletteKind,
                                        settings.ditherKind);
        }
        const std::unique_ptr<cRGBAPixel[]> palette(mapped);
        if (!indices || !palette)
            return 0;
        std::copy(palette.get(), palette.get() + 256, mGlobalPalette);
        mPending.reset(new (std::nothrow) uint8_t[size_t(pixels)]);
        mPrevious.reset(new (std::nothrow) uint8_t[size_t(pixels)]);
        if (!mPending || !mPrevious) {
            nBase::nUserInteraction::WarningDefault();
            return 0;
        }
        if (!WriteGIFHeader(mPath.get(), settings.colourCount, mGlobalPalette, mWidth, mHeight, 65535))
            return 0;
        mOpen = true;
        std::copy(indices.get(), indices.get() + pixels, mPending.get());
        std::copy(indices.get(), indices.get() + pixels, mPrevious.get());
        mPendingPalette.reset();
        mPendingTransparent = t;
        // Every failure above leaves mFrames at 0, so the next call starts again as the first
        // frame.
        mFrames = 1;
        return 1;
    }
    if (!mOpen)
        return 0;
    tIndexImage indices = MapImageToPalette(frame, &mapped, t, mGlobalPalette, settings.colourCount,
                                            settings.paletteKind, settings.ditherKind);
    std::unique_ptr<cRGBAPixel[]> palette(mapped);
    if (!indices || !palette)
        return 0;
    const int32_t compared = std::min(settings.colourCount, 256);
    // The frame gets a colour table of its own as soon as one of the entries in use differs from
    // the global palette.
    const bool local = !std::equal(palette.get(), palette.get() + compared, mGlobalPalette);
    uint8_t* current = indices.get();
    const uint8_t* previous = mPrevious.get();
    int32_t disposal = 1;
    for (int64_t i = 0; i < pixels; ++i)
        if (previous[i] != t && current[i] == t) {
            disposal = 2;
            break;
        }
    if (disposal == 1 && !local)
        for (int64_t i = 0; i < pixels; ++i)
            if (current[i] == previous[i])
                current[i] = t;
    // Has to come before the pending data are replaced below, as it writes the old frame with its
    // own palette and transparent index.
    if (!FlushFrame(disposal))
        return 0;
    std::copy(current, current + pixels, mPending.get());
    mPendingPalette = local ? std::move(palette) : nullptr;
    mPendingTransparent = t;
    // Undoes the replacement in the comparison copy, so mPrevious holds the indices seen on
    // screen: the 255 above turns back into 7. Otherwise a later frame clearing that pixel would
    // not be noticed and disposal 2 would not be chosen.
    if (disposal != 2)
        for (int64_t i = 0; i < pixels; ++i)
            if (current[i] == t)
                current[i] = previous[i];
    std::copy(current, current + pixels, mPrevious.get());
    ++mFrames;
    return 1;
}

// True means that a frame went through the coder; a short write shows only in GifWriteFailed.
bool cGIFAnimationWriter::FlushFrame(int32_t disposal) {
    if (!mOpen || !mPending)
        return false;
    const cGifSettings settings = CurrentGifSettings();
    WriteGIFImageHeader(mPending.get(), mWidth, mHeight, mInterlace, settings.colourCount, mPendingPalette.get(),
                        mDelay, mPendingTransparent, disposal);
    return true;
}

int32_t cGIFAnimationWriter::Close() {
    int32_t result = 1;
    // With no frame added, no file was made and the result stays 1. mFrames is not reset, so once
    // a frame has been added, an AddFrame after Close fails at its mOpen check instead of creating
    // the file again.
    if (mFrames > 0) {
        if (!mOpen)
            result = 0;
        else
            FlushFrame(2);
    }
    if (mOpen) {
        GIFCloseFile();
        mOpen = false;
    }
    mPending.reset();
    mPendingPalette.reset();
    mPrevious.reset();
    mPaletteStore.reset();
    GIFFreeTables();
    return result;
}

int32_t CloseGIFAnimationWriter(cGIFAnimationWriter* writer) {
    if (writer == nullptr)
        return 1;
    const int32_t result = writer->Close();
    delete writer;
    return result;
}

// Registers the still writer alone; animations start from CreateGIFAnimationWriter.
void RegisterGifWriterFormat() {
    RegisterImageFormatWriter({kImageFormatGif, "gif", u".gif", nullptr, &WriteGIFImage, nullptr, nullptr});
}
