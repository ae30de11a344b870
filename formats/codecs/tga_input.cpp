/*
 * Decodes Targa data into rows of cRGBAPixel in two stages. Open reads and bounds the header,
 * reads or builds the colour map and allocates the line buffer; Read then passes the pixel values
 * through ConvertPixels into that buffer and StoreRow copies finished rows to the caller's image.
 * Read refuses to run until Open has returned 0. IsTgaFile and LoadTga each use a TGAInput of
 * their own, so probing leaves nothing behind for loading, and IsTgaHead repeats Open's arithmetic
 * on bytes already in memory. The compression switch and the options hook are process-wide
 * atomics.
 */
#include "formats/codecs/tga_input.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "config/config_access.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_reading.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/codec_helpers.h"

namespace {

// Negative, so it cannot meet a kTgaDamage place number; LoadTga tells it apart to show the
// cannot-read text instead of the damaged one.
constexpr int32_t kTgaCannotOpen = -1;

std::atomic<int32_t> gTgaCompression{1};
std::atomic<tTgaOptionsHook> gOptionsHook{nullptr};

// Repeating the top three bits at the bottom makes the range reach both ends: 0 stays 0, 1 becomes
// 8, and 31 becomes 248 | 7 = 255.
uint8_t Expand5(uint32_t c) {
    return uint8_t((c << 3) | (c >> 2));
}

// A 16-bit value: red in bits 10-14, green 5-9, blue 0-4; bit 15 is not used.
cRGBAPixel Pixel16(const uint8_t* p) {
    const uint32_t v = uint32_t(LittleEndian16(p));
    // Pixels are initialised blue, green, red, alpha, so the low five bits come first: the bytes
    // 00 7C give 0x7C00, which is pure red.
    return cRGBAPixel{Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31), 255};
}

// A value of 2, 3 or 4 bytes as an unconverted pixel (alpha 255 when the value has none).
cRGBAPixel PixelOf(const uint8_t* p, int32_t bytes) {
    switch (bytes) {
    case 2:
        return Pixel16(p);
    case 3:
        return cRGBAPixel{p[0], p[1], p[2], 255};
    // Only 4-byte values arrive here: depth 8 is accepted solely for the types that set mIndexed,
    // and those look their pixels up instead.
    default:
        return cRGBAPixel{p[0], p[1], p[2], p[3]};
    }
}

void ReportTgaDamage(int32_t place, const cFilePath& path) {
    cWString message = nBase::nUserInteraction::LocalizedText(kTextDamaged);
    message += cWString::Format(u" (%d)\n", place);
    message += path.GetText();
    nBase::nUserInteraction::WarningDefaultButton(message);
}

} // namespace

// Also cleans up after an Open that returned early: each pointer is then either null or owned.
// Only fclose needs the test, as delete[] accepts null.
TGAInput::~TGAInput() {
    if (mFile != nullptr)
        std::fclose(mFile);
    delete[] mColourMap;
    delete[] mLine;
}

// Expects the stream to stand just behind the identifier and leaves it at the first byte after the
// map, where the pixel data starts.
bool TGAInput::ReadColourMap(int32_t entries, int32_t entryBits) {
    int32_t entryBytes = 0;
    switch (entryBits) {
    case 15:
    case 16:
        entryBytes = 2;
        break;
    case 24:
        entryBytes = 3;
        break;
    case 32:
        entryBytes = 4;
        break;
    default:
        return false;
    }
    // The length is a 16-bit field, so this buffer stays below 65536 * 4 bytes whatever the header
    // claims.
    std::vector<uint8_t> bytes(size_t(entries) * size_t(entryBytes));
    if (std::fread(bytes.data(), 1, bytes.size(), mFile) != bytes.size())
        return false;
    mColourMap = new (std::nothrow) cRGBAPixel[size_t(entries)];
    if (mColourMap == nullptr)
        return false;
    for (int32_t i = 0; i < entries; ++i)
        mColourMap[i] = PixelOf(bytes.data() + size_t(i) * size_t(entryBytes), entryBytes);
    // Only 4-byte entries carry an alpha of their own. Converting them here lets ConvertPixels
    // copy map entries without applying the mode a second time.
    if (entryBytes == 4)
        ApplyAlphaLoadMode(mColourMap, mColourMap, entries, mAlphaLoadMode);
    mColourCount = entries;
    return true;
}

// Meant for one call per object: the file, the map and the line buffer are assigned without
// releasing earlier ones. The order of the checks decides which place number a file with several
// faults reports.
int32_t TGAInput::Open(const char* path, int32_t alphaLoadMode) {
    mAlphaLoadMode = alphaLoadMode;
    mFile = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (mFile == nullptr)
        return kTgaCannotOpen;
    const int64_t fileSize = StreamSize(mFile);
    if (std::fread(mHeader, 1, 18, mFile) != 18)
        return kTgaDamageHeader;
    const int32_t identifierLength = mHeader[0];
    const int32_t mapType = mHeader[1];
    const int32_t imageType = mHeader[2];
    const int32_t mapLength = LittleEndian16(mHeader + 5);
    const int32_t mapBits = mHeader[7];
    const int32_t depth = mHeader[16];
    if (depth < 8)
        return kTgaDamageDepth;
    if (identifierLength > 0 && std::fseek(mFile, identifierLength, SEEK_CUR) != 0)
        return kTgaDamageHeader;
    // Seeking past the end of a file can succeed, so the length is compared as well: a 40-byte
    // identifier in a 30-byte file gives 58 > 30 and is refused.
    if (18 + identifierLength > fileSize)
        return kTgaDamageHeader;

    switch (imageType) {
    case 1:
    case 9:
        if (depth != 8)
            return kTgaDamageDepth;
        if (mapType == 0 || mapLength == 0 || !ReadColourMap(mapLength, mapBits))
            return kTgaDamageColourMap;
        mIndexed = true;
        break;
    case 3:
    case 11:
        if (depth != 8)
            return kTgaDamageDepth;
        // A ramp of 256 opaque greys lets grey values take the same lookup path as colour-mapped
        // ones; with all 256 entries present no value falls outside it.
        mColourMap = new (std::nothrow) cRGBAPixel[256];
        if (mColourMap == nullptr)
            return kTgaDamageColourMap;
        for (int32_t i = 0; i < 256; ++i)
            mColourMap[i] = cRGBAPixel{uint8_t(i), uint8_t(i), uint8_t(i), 255};
        mColourCount = 256;
        mIndexed = true;
        break;
    case 2:
    case 10:
        if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
            return kTgaDamageDepth;
        // A map beside true-colour pixels is read (it must be sound) but not used.
        if (mapType != 0 && mapLength != 0 && !ReadColourMap(mapLength, mapBits))
            return kTgaDamageColourMap;
        break;
    default:
        return kTgaDamageType;
    }
    // Rounds up to whole bytes, so depth 15 takes 2 bytes like depth 16.
    mBytesPerPixel = (depth + 7) / 8;
    mWidth = LittleEndian16(mHeader + 12);
    mHeight = LittleEndian16(mHeader + 14);
    mRunLength = imageType > 8;
    // A clear bit 0x20 means that the first stored row is the lowest of the picture; StoreRow does
    // the turning.
    mBottomUp = (mHeader[17] & 0x20) == 0;

    // What the pixel data could fill: every pixel once uncoded; a packet of a count byte and one value for at most
    // 128 pixels when run-length coded.
    const long at = std::ftell(mFile);
    // A failed ftell counts as no data left, which makes fillable 0 and refuses the file below.
    const int64_t remaining = at < 0 ? 0 : std::max<int64_t>(0, fileSize - at);
    const int64_t pixels = int64_t(mWidth) * mHeight;
    // The run-length division rounds up, so a last partial packet counts as a whole one. With
    // 3-byte pixels, 4 remaining bytes give 7 / 4 * 128 = 128 pixels: 100 x 1 passes here and 1000
    // x 1000 does not.
    const int64_t fillable =
        mRunLength ? (remaining + mBytesPerPixel) / (mBytesPerPixel + 1) * 128 : remaining / mBytesPerPixel;
    if (pixels == 0 || pixels > kTgaMaxPixels || pixels > fillable)
        return kTgaDamageSize;

    mLine = new (std::nothrow) cRGBAPixel[size_t(mWidth) + 1024];
    if (mLine == nullptr)
        return kTgaDamageSize;
    // Set last, so that Read rejects an object whose Open stopped at any earlier step.
    mValid = true;
    return 0;
}

void TGAInput::ConvertPixels(const uint8_t* values, int32_t count, cRGBAPixel* out) const {
    if (mIndexed) {
        // An index beyond the map stays transparent.
        for (int32_t i = 0; i < count; ++i)
            out[i] = values[i] < mColourCount ? mColourMap[values[i]] : cRGBAPixel{0, 0, 0, 0};
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] = PixelOf(values + size_t(i) * size_t(mBytesPerPixel), mBytesPerPixel);
    // Works in place on the converted pixels. The indexed branch returns before this, since its
    // map entries are final already.
    ApplyAlphaLoadMode(out, out, count, mAlphaLoadMode);
}

bool TGAInput::StoreRow(int32_t count) {
    // Counted from the image's own height, not the file's: in an image one row high, stored row 0
    // of a bottom-up file lands in row 0 and stored row 1 gives -1, which is refused.
    const int32_t row = mBottomUp ? mImage->Height() - 1 - mRow : mRow;
    if (row < 0 || row >= mImage->Height())
        return false;
    // Columns beyond the image are dropped; if the image is wider than the file, its remaining
    // columns keep what they held.
    CopyPixels32(mImage->Row(row), mLine, std::min(count, mImage->Width()));
    return true;
}

int32_t TGAInput::Read(cRGBABlock* image) {
    // A null or empty image and an unopened reader share the place number of short pixel data.
    if (!mValid || image == nullptr || !image->HasPixels())
        return kTgaDamagePixels;
    // The row and column restart, but the stream is not rewound, so one Open serves one Read.
    mImage = image;
    mRow = 0;
    mColumn = 0;
    const size_t valueBytes = size_t(mBytesPerPixel);
    if (!mRunLength) {
        std::vector<uint8_t> raw(size_t(mWidth) * valueBytes);
        // Rows beyond the image's height are not even read, so missing data there goes unnoticed.
        const int32_t rows = std::min(mHeight, image->Height());
        for (; mRow < rows; ++mRow) {
            if (std::fread(raw.data(), 1, raw.size(), mFile) != raw.size())
                return kTgaDamagePixels;
            ConvertPixels(raw.data(), mWidth, mLine);
            if (!StoreRow(mWidth))
                break;
        }
        return 0;
    }
    // Room for the largest packet: 128 literal values of 4 bytes.
    uint8_t values[128 * 4];
    cRGBAPixel converted[128];
    while (mRow < mHeight) {
        const int packet = std::fgetc(mFile);
        if (packet == EOF)
            return kTgaDamagePixels;
        const bool run = packet >= 128;
        // A count byte of 0x82 (130) is a run of 130 - 127 = 3 pixels sharing one stored value; a
        // count byte of 1 announces 2 literal values.
        const int32_t count = run ? packet - 127 : packet + 1;
        const int32_t stored = run ? 1 : count;
        if (std::fread(values, 1, size_t(stored) * valueBytes, mFile) != size_t(stored) * valueBytes)
            return kTgaDamagePixels;
        ConvertPixels(values, stored, converted);
        // Packets may run over the end of a row into the next.
        for (int32_t i = 0; i < count; ++i) {
            mLine[mColumn++] = converted[run ? 0 : i];
            if (mColumn < mWidth)
                continue;
            // The image is full, which is success: the rest of the file is left undecoded.
            if (!StoreRow(mWidth))
                return 0;
            mColumn = 0;
            // Drops what is left of a packet that runs past the last row.
            if (++mRow == mHeight)
                break;
        }
    }
    return 0;
}

int32_t IsTgaFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bytesPerPixel) {
    TGAInput input;
    // Goes through the same Open as LoadTga, colour map included, so the probe and the load agree
    // on the header. On refusal the outputs stay untouched.
    if (input.Open(path.GetNarrowText(), GetAlphaLoadMode()) != 0)
        return -1;
    if (width != nullptr)
        *width = input.Width();
    if (height != nullptr)
        *height = input.Height();
    if (bytesPerPixel != nullptr)
        *bytesPerPixel = input.BytesPerPixel();
    return 0;
}

int32_t IsTgaHead(const cImageFileHead& head, int32_t* width, int32_t* height) {
    // The steps of TGAInput::Open on the same bytes.
    if (head.length < 18)
        return 0;
    const uint8_t* header = head.bytes;
    const int64_t fileSize = int64_t(head.fileSize);
    const int32_t identifierLength = header[0];
    const int32_t mapType = header[1];
    const int32_t imageType = header[2];
    const int32_t mapLength = LittleEndian16(header + 5);
    const int32_t depth = header[16];
    if (depth < 8 || 18 + identifierLength > fileSize)
        return 0;
    switch (imageType) {
    case 1:
    case 9:
        if (depth != 8 || mapType == 0 || mapLength == 0)
            return 0;
        return -1;
    case 3:
    case 11:
        if (depth != 8)
            return 0;
        break;
    case 2:
    case 10:
        if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
            return 0;
        // The map must be read to know whether it is sound, so the decision is left to IsTgaFile.
        if (mapType != 0 && mapLength != 0)
            return -1;
        break;
    default:
        return 0;
    }
    const int32_t bytesPerPixel = (depth + 7) / 8;
    const int32_t w = LittleEndian16(header + 12);
    const int32_t h = LittleEndian16(header + 14);
    // No path that gets here has a map to skip, so the pixels start right behind the identifier,
    // as in Open.
    const int64_t remaining = std::max<int64_t>(0, fileSize - (18 + identifierLength));
    const int64_t pixels = int64_t(w) * h;
    const int64_t fillable =
        imageType > 8 ? (remaining + bytesPerPixel) / (bytesPerPixel + 1) * 128 : remaining / bytesPerPixel;
    if (pixels == 0 || pixels > kTgaMaxPixels || pixels > fillable)
        return 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return 1;
}

int32_t LoadTga(const cFilePath& path, cRGBABlock* image) {
    // Returns without any message; the warnings below concern the file alone.
    if (image == nullptr || !image->HasPixels())
        return 0;
    TGAInput input;
    int32_t result = input.Open(path.GetNarrowText(), GetAlphaLoadMode());
    if (result == kTgaCannotOpen) {
        cWString message = nBase::nUserInteraction::LocalizedText(kTextCannotRead);
        message += u"\n";
        message += path.GetText();
        ReportRuntimeError(message);
        return 0;
    }
    if (result == 0)
        result = input.Read(image);
    // When Read fails, rows stored before the data ended remain in the image although the result
    // is 0.
    if (result != 0) {
        ReportTgaDamage(result, path);
        return 0;
    }
    return 1;
}

int32_t GetTgaCompression() {
    return gTgaCompression.load();
}

void SetTgaCompression(int32_t flag) {
    // Any nonzero flag is stored as 1, so the getter returns only 0 or 1.
    gTgaCompression.store(flag != 0 ? 1 : 0);
}

void LoadTgaSettings() {
    char buffer[256] = {};
    // The current value is passed as the default, so a missing key changes nothing. Text that does
    // not start with a number reads as 0.
    GetConfigStringA(u"IO", u"TGACompression", buffer, GetTgaCompression() != 0 ? u"1" : u"0", 255);
    SetTgaCompression(std::atoi(buffer));
}

void SaveTgaSettings() {
    SetConfigString(u"IO", u"TGACompression", GetTgaCompression() != 0 ? u"1" : u"0");
}

void SetTgaOptionsHook(tTgaOptionsHook hook) {
    gOptionsHook.store(hook);
}

int32_t ShowTgaOptions() {
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // hook in between.
    const tTgaOptionsHook hook = gOptionsHook.load();
    return hook != nullptr ? hook() : -1;
}
