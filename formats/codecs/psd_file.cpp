/*
 * Reads version 1 Photoshop documents, as one merged picture or layer by layer, and registers them
 * with the image and movie readers. ReadPsdLayout checks the header and section lengths for both
 * the quick probe and cPSDReader, whose constructor goes on to parse the layer records and keeps
 * the first failure as its status. Pixels are decoded only on request: ReadMergedImage takes the
 * planes at the end of the file, while ReadLayer decodes one layer's channels, builds it in a
 * shared scratch image, applies its mask and copies it to its place. Files with at most one layer
 * are registered as still pictures, those with more as movies whose first frame is the top layer.
 */
#include "formats/codecs/psd_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/image_list.h"
#include "formats/codecs/psd_writer.h"
#include "formats/codecs/refusal_warning.h"
#include "formats/image_files.h"
#include "formats/movie_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextPsdCannotRead = 2350;
// The reason given when the file cannot be opened: the opening told it already, the detector tells nothing more.
constexpr const char* kPsdCannotOpen = "the file cannot be opened";
constexpr uint32_t kTextPsdReadingLayers = 2362;

// The largest document side version 1 allows, and the most pixels a document or a layer may have here.
constexpr int64_t kPsdMaxSide = 30000;
// Both limits matter: 30000 x 30000 is 900 million pixels, over the 268435456 allowed, so a
// document 30000 wide may be at most 8947 high.
constexpr int64_t kPsdMaxPixels = int64_t(1) << 28;
// A layer may reach beyond the document, but not this far.
constexpr int64_t kPsdMaxLayerSide = int64_t(1) << 20;
// The fewest bytes a layer record takes: rectangle, channel count, blend signature and key, four bytes, extra
// length.
constexpr int64_t kPsdMinRecordBytes = 16 + 2 + 8 + 4 + 4;
// PackBits makes at most 128 bytes of 2 coded ones: rows declared beyond 64 times their coded bytes cannot be held.
constexpr int64_t kPackBitsMaxRatio = 64;

// Bytes of a row of `width` samples of `depth` bits.
int64_t PsdRowBytes(int64_t width, int32_t depth) {
    // Rows end on whole bytes, so the bits are rounded up: 9 samples of 1 bit take (9 + 7) / 8 = 2
    // bytes, and 3 samples of 16 bits take 6.
    return (width * depth + 7) / 8;
}

// Brings a sample to 8 bits. The low byte of a 16-bit sample is dropped, not rounded: 0x80FF gives
// 0x80.
uint8_t PsdSample(const uint8_t* row, int64_t x, int32_t depth) {
    // 16-bit samples are big-endian: their high byte comes first.
    return depth == 16 ? row[2 * x] : row[x];
}

// Gives value * by / 255, rounded, without a division: 200 by 128 is 25600 + 128 = 25728, then
// (25728 + 100) >> 8 = 100. Scaling by 255 leaves the value as it is and scaling by 0 gives 0.
uint8_t PsdScale(uint8_t value, uint8_t by) {
    const uint32_t x = uint32_t(value) * by + 128;
    return uint8_t((x + (x >> 8)) >> 8);
}

// The planes the merged image of a colour mode needs (0 for modes that are not converted).
int32_t PsdPlanesOfMode(int32_t mode) {
    // Mode 0 is bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK and 8 duotone, which is shown as grey. On
    // 0, ReadMergedImage succeeds without touching the image, and ReadPsdLayout still counts one
    // plane for its size check.
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 8:
        return 1;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

// Keys are compared as exactly four bytes, so the trailing space in keys such as "mul " is part of
// them. The order of the rows matters when several keys share a mode.
struct cPsdBlendKeyRow {
    const char* key;
    int32_t mode;
};
constexpr cPsdBlendKeyRow kPsdBlendKeys[] = {
    {"norm", kBlendColor},      {"diss", kBlendColor},      {"dark", kBlendDarken},   {"over", kBlendOverlay2},
    {"lite", kBlendLighten},    {"hLit", kBlendHardLight},  {"hue ", kBlendHue},      {"sLit", kBlendSoftLight},
    {"sat ", kBlendSaturation}, {"diff", kBlendDifference}, {"colr", kBlendColorize}, {"div ", kBlendLight2},
    {"lum ", kBlendLight},      {"idiv", kBlendShade2},     {"mul ", kBlendMultiply}, {"scrn", kBlendScreen},
};

int32_t PsdBig16(const uint8_t* p) {
    return int32_t(p[0]) << 8 | p[1];
}

// The result is 64 bits wide so that a length of 2 GB or more stays positive. Signed fields get
// their sign back from a cast to int32_t: FF FF FF FE is 4294967294 here and -2 after the cast.
int64_t PsdBig32(const uint8_t* p) {
    return int64_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// The header and the section lengths before the layer records, as both the probe and the reader walk them.
struct cPsdLayout {
    // Offsets count from the start of the file. ReadPsdLayout fills the fields as it goes, so they
    // are complete only when it returns 0.
    int32_t channels = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t depth = 0;
    int32_t mode = 0;
    int64_t colourDataLength = 0;
    int64_t colourDataStart = 0;
    // Where the merged image's compression word stands, just after the layer section.
    int64_t mergedStart = 0;
    // The layer records' first byte and the end of the layer info; 0 without layers.
    int64_t recordsStart = 0;
    int64_t layerInfoEnd = 0;
    int32_t layerCount = 0;
};

// Reads the layout through the file; 0, or a code with the reason. Sizes and sections are checked against the
// file's size; a document the merged image's bytes cannot hold is refused, so that no image is made for a size the
// file only declares.
int32_t ReadPsdLayout(cFileInterface& file, int64_t fileSize, cPsdLayout& out, const char** reason) {
    // The fixed header: signature at 0, version at 4, six reserved bytes, then channels at 12,
    // height at 14, width at 18, depth at 22 and mode at 24. Height comes before width.
    uint8_t head[26];
    if (file.Read(head, 26) != 26) {
        *reason = "the file is too short for the header";
        return kPsdShortFile;
    }
    if (std::memcmp(head, "8BPS", 4) != 0 || PsdBig16(head + 4) != 1) {
        *reason = "the file is no version 1 Photoshop document";
        return kPsdBadFile;
    }
    out.channels = PsdBig16(head + 12);
    out.height = int32_t(PsdBig32(head + 14));
    out.width = int32_t(PsdBig32(head + 18));
    out.depth = PsdBig16(head + 22);
    out.mode = PsdBig16(head + 24);
    if (out.channels < 1 || out.channels > 56) {
        *reason = "the channel count is not 1 to 56";
        return kPsdBadFile;
    }
    // A declared side of 2^31 or more turned negative in the cast above and is caught by the tests
    // for less than 1. The product is taken in 64 bits, since 30000 x 30000 stands close to what
    // 32 bits hold.
    if (out.width < 1 || out.height < 1 || out.width > kPsdMaxSide || out.height > kPsdMaxSide ||
        int64_t(out.width) * out.height > kPsdMaxPixels) {
        *reason = "the declared size is empty or beyond the limit";
        return kPsdBadFile;
    }
    if (out.depth != 1 && out.depth != 8 && out.depth != 16) {
        *reason = "the depth is not 1, 8 or 16 bits";
        return kPsdBadFile;
    }
    if ((out.depth == 1) != (out.mode == 0)) {
        *reason = "only bitmap documents have a depth of 1 bit";
        return kPsdBadFile;
    }
    // From here on a plane of the colour mode can be taken from the merged image without asking
    // whether the document has it.
    if (PsdPlanesOfMode(out.mode) > out.channels) {
        *reason = "the colour mode needs more channels than the document has";
        return kPsdBadFile;
    }
    int64_t at = 26;
    // Reads a section's four-byte length at the current place and moves `at` to the section's
    // first byte. The file must already stand at `at`. It gives false when the length cannot be
    // read or the section would pass the end of the file.
    const auto section = [&](int64_t& length) {
        uint8_t bytes[4];
        if (file.Read(bytes, 4) != 4)
            return false;
        at += 4;
        length = PsdBig32(bytes);
        return length <= fileSize - at;
    };
    if (!section(out.colourDataLength)) {
        *reason = "the colour mode data passes the end of the file";
        return kPsdShortFile;
    }
    out.colourDataStart = at;
    // `at` only tracks the place; the file itself is moved by the Seek that follows.
    at += out.colourDataLength;
    int64_t resources = 0;
    if (file.Seek(at, 0) != 0 || !section(resources)) {
        *reason = "the image resources pass the end of the file";
        return kPsdShortFile;
    }
    // The resources are padded to an even size: a length of 5 takes 6 bytes. The padding was not
    // part of the length checked, so `at` may now be one past the end and is tested again below.
    at += resources + (resources & 1);
    int64_t layerSection = 0;
    if (at > fileSize || file.Seek(at, 0) != 0 || !section(layerSection)) {
        *reason = "the layer section passes the end of the file";
        return kPsdShortFile;
    }
    // Fixed now, because the nested lengths read below move `at` on.
    out.mergedStart = at + layerSection;
    // A section under 4 bytes has no room for the layer info's length, and a layer info under 2
    // none for the count. Both mean a document without layers, which is no error.
    if (layerSection >= 4) {
        int64_t layerInfo = 0;
        // The lambda checks the layer info only against the file. The second test keeps it inside
        // its section, whose first 4 bytes are the length just read.
        if (!section(layerInfo) || layerInfo > layerSection - 4) {
            *reason = "the layer info passes the end of its section";
            return kPsdShortFile;
        }
        if (layerInfo >= 2) {
            uint8_t count[2];
            if (file.Read(count, 2) != 2) {
                *reason = "the file is too short for the layer count";
                return kPsdShortFile;
            }
            // The count is signed: a negative one says that the merged image's first alpha channel
            // is its transparency, and its size is still the number of layers. 0xFFFD is -3 and
            // gives 3. Widening to 32 bits first lets even -32768 be turned round.
            out.layerCount = std::abs(int32_t(int16_t(PsdBig16(count))));
            out.recordsStart = at + 2;
            out.layerInfoEnd = at + layerInfo;
            // Each record takes at least 34 bytes, so 3 layers need 102. This also bounds the
            // memory ReadLayerRecords reserves from a count the file merely declares.
            if (int64_t(out.layerCount) * kPsdMinRecordBytes > layerInfo - 2) {
                *reason = "the layer records declared do not fit the layer info";
                return kPsdShortFile;
            }
        }
    }
    // The merged image: its planes must fit what follows it, coded at the highest ratio PackBits has.
    const int64_t planeBytes = PsdRowBytes(out.width, out.depth) * out.height;
    // The 2 bytes are the compression word in front of the planes.
    const int64_t after = fileSize - out.mergedStart - 2;
    // For example, 100 x 100 RGB at 8 bits needs 30000 bytes, so at least 468 coded bytes must
    // follow: 64 * 468 + 64 = 30016, while 467 reach only 29952.
    if (after < 0 || planeBytes * std::max(1, PsdPlanesOfMode(out.mode)) > kPackBitsMaxRatio * after + 64) {
        *reason = "the merged image is larger than the file's data can hold";
        return kPsdShortFile;
    }
    return 0;
}

} // namespace

// `key` must have four readable bytes and needs no terminator: layer records pass their raw key. A
// key that is not in the table reads as kBlendColor.
int32_t PSDKeyToBlendMode(const char* key) {
    for (const cPsdBlendKeyRow& row : kPsdBlendKeys)
        if (std::memcmp(row.key, key, 4) == 0)
            return row.mode;
    return kBlendColor;
}

const char* BlendModeToPSDKey(int32_t mode) {
    // "diss" also reads as Color: the first row of a mode is the key written.
    for (const cPsdBlendKeyRow& row : kPsdBlendKeys)
        if (row.mode == mode)
            return row.key;
    // Modes without a row, such as Add, are written as normal and so do not survive a round trip.
    return "norm";
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity. The
// channels' ids and lengths stay, because ReadLayer needs them to find and decode layers again.
void cPSDLayerRecord::FreeChannels() {
    for (cPSDChannel& channel : channels)
        std::vector<uint8_t>().swap(channel.data);
    std::vector<uint8_t>().swap(mask);
}

// Turns the decoded planes into pixels in the layer's own coordinates, with the layer's top left
// at 0, 0. Colours come out multiplied by the transparency, which ApplyPSDLayerMask relies on when
// it scales all four components alike.
void cPSDLayerRecord::ToImage(cRGBABlock& scratch, int32_t colourMode, int32_t depth) const {
    const uint8_t* byId[8] = {};
    const uint8_t* transparency = nullptr;
    for (int32_t i = 0; i < channelCount; ++i) {
        const cPSDChannel& channel = channels[i];
        // Channels that were not decoded count as missing, and so do ids outside -1 to 6. When an
        // id occurs twice, the later channel wins.
        if (channel.data.empty())
            continue;
        if (channel.id >= 0 && channel.id <= 6)
            byId[channel.id] = channel.data.data();
        else if (channel.id == -1)
            transparency = channel.data.data();
    }
    const uint8_t* red = byId[0];
    const uint8_t* green = byId[1];
    const uint8_t* blue = byId[2];
    // A layer of one or two channels is grey, perhaps with transparency. The first plane found
    // among ids 0, 1, 2 and 6 serves as red, green and blue.
    if (channelCount == 1 || channelCount == 2) {
        const uint8_t* grey = red != nullptr ? red : green != nullptr ? green : blue != nullptr ? blue : byId[6];
        red = green = blue = grey;
    }
    const bool rgb = red != nullptr || green != nullptr || blue != nullptr;
    // Ids 3 to 6 are taken as cyan, magenta, yellow and black only when the layer has no plane
    // with id 0, 1 or 2.
    const bool cmyk = !rgb && (byId[3] != nullptr || byId[4] != nullptr || byId[5] != nullptr || byId[6] != nullptr);
    const int64_t rowBytes = PsdRowBytes(width, depth);
    const int32_t rows = std::min(height, scratch.Height());
    const int32_t columns = std::min(width, scratch.Width());
    // A missing plane reads as 0, so a layer with only a red plane comes out with no green or
    // blue.
    const auto at = [&](const uint8_t* plane, int32_t y, int32_t x) -> uint8_t {
        return plane == nullptr ? 0 : PsdSample(plane + rowBytes * y, x, depth);
    };
    for (int32_t y = 0; y < rows; ++y) {
        cRGBAPixel* out = scratch.Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (rgb) {
                r = at(red, y, x);
                g = at(green, y, x);
                b = at(blue, y, x);
            } else if (cmyk) {
                // The samples are stored inverted, 255 meaning no ink, so cyan already stands for
                // red and only the black ink is taken off. With cyan 200 and black 240, k is 15
                // and red is 185.
                const int32_t k = 255 - at(byId[6], y, x);
                r = uint8_t(std::max(0, at(byId[3], y, x) - k));
                g = uint8_t(std::max(0, at(byId[4], y, x) - k));
                b = uint8_t(std::max(0, at(byId[5], y, x) - k));
            }
            // Without a transparency channel the whole rectangle is opaque.
            uint8_t a = 255;
            if (transparency != nullptr) {
                a = at(transparency, y, x);
                r = PsdScale(r, a);
                g = PsdScale(g, a);
                b = PsdScale(b, a);
            }
            // In a CMYK document ids 0 to 2 are the inverted inks, and id 3 is black, which
            // darkens them: 255 leaves a colour as it is and 0 makes it black. Alpha is not
            // changed.
            if (colourMode == 4 && byId[3] != nullptr) {
                const int32_t m = at(byId[3], y, x);
                r = uint8_t(r * m / 255);
                g = uint8_t(g * m / 255);
                b = uint8_t(b * m / 255);
            }
            out[x] = {b, g, r, a};
        }
    }
}

namespace {

// Applies the layer's user mask to its pixels in the scratch image: what lies outside the mask's rectangle goes,
// what lies inside is scaled by the mask.
void ApplyPSDLayerMask(const cPSDLayerRecord& layer, cRGBABlock& scratch, int32_t depth) {
    // Flag 2 says the mask is switched off, so the layer keeps all its pixels. An empty mask means
    // that none was read or that its rectangle has no area.
    if (layer.mask.empty() || (layer.maskFlags & 2) != 0)
        return;
    const int64_t maskWidth = int64_t(layer.maskRight) - layer.maskLeft;
    const int64_t maskHeight = int64_t(layer.maskBottom) - layer.maskTop;
    // Both rectangles are in document coordinates; x0 and y0 place the mask relative to the layer.
    // A mask at left 10 on a layer at left 4 starts in column 6, and either offset may be negative
    // when the mask begins before the layer.
    const int64_t x0 = int64_t(layer.maskLeft) - layer.left;
    const int64_t y0 = int64_t(layer.maskTop) - layer.top;
    for (int32_t y = 0; y < scratch.Height(); ++y) {
        cRGBAPixel* row = scratch.Row(y);
        for (int32_t x = 0; x < scratch.Width(); ++x)
            if (y < y0 || y >= y0 + maskHeight || x < x0 || x >= x0 + maskWidth)
                row[x] = {0, 0, 0, 0};
    }
    // Must be the row size ReadLayerMask decoded with, which comes from the mask's width and not
    // the layer's.
    const int64_t rowBytes = PsdRowBytes(maskWidth, depth);
    for (int64_t r = 0; r < maskHeight; ++r) {
        const int64_t y = y0 + r;
        if (y < 0 || y >= scratch.Height())
            continue;
        cRGBAPixel* row = scratch.Row(int32_t(y));
        const uint8_t* samples = layer.mask.data() + rowBytes * r;
        for (int64_t c = 0; c < maskWidth; ++c) {
            const int64_t x = x0 + c;
            if (x < 0 || x >= scratch.Width())
                continue;
            cRGBAPixel& pixel = row[x];
            if (pixel == cRGBAPixel{0, 0, 0, 0})
                continue;
            uint8_t m = PsdSample(samples, c, depth);
            // Flag 4 inverts the mask: a sample of 255 hides the pixel and 0 keeps it.
            if ((layer.maskFlags & 4) != 0)
                m = uint8_t(255 - m);
            if (m == 0)
                pixel = {0, 0, 0, 0};
            else if (m != 255)
                pixel = {PsdScale(pixel.b, m), PsdScale(pixel.g, m), PsdScale(pixel.r, m), PsdScale(pixel.a, m)};
        }
    }
}

} // namespace

// The constructor does all the parsing but decodes no pixels. It cannot return a failure, so
// callers must look at GetStatus() before using the reader.
cPSDReader::cPSDReader(const cFilePath& path) : mFile(new (std::nothrow) cFileBasicReadAhead()), mPath(path) {
    // A grey ramp stands in the palette until ReadHeader finds one in the file: index 90 then
    // shows as grey 90.
    for (int32_t i = 0; i < 256; ++i)
        mPalette[0][i] = mPalette[1][i] = mPalette[2][i] = uint8_t(i);
    if (!mFile) {
        Fail(kPsdNoMemory, "there is not enough memory");
        return;
    }
    const int32_t opened = mFile->OpenRead(path);
    if (opened != 0) {
        // The status is set here together with the user's warning. The fixed reason lets
        // WarnUnlessUnopened recognise the case and not warn a second time.
        mStatus = opened;
        mReason = kPsdCannotOpen;
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextPsdCannotRead) +
                                                      u"\n" + path.GetText());
        return;
    }
    // Needed before the header is read: the section checks and SeekTo all compare with it.
    mFileSize = mFile->Size();
    // The image resources are stepped over with the header: none is used.
    if (ReadHeader() == 0)
        ReadLayerSection();
}

cPSDReader::~cPSDReader() = default;

// Keeps the first failure only, so a later one cannot hide the cause. It returns the code it was
// given, which lets callers write return Fail(...).
int32_t cPSDReader::Fail(int32_t code, const char* reason) {
    if (mStatus == 0) {
        mStatus = code;
        mReason = reason;
    }
    return code;
}

// Reads all `count` bytes or gives false. Read counts in 32 bits, so larger requests go in pieces
// of at most 1 GB. A count of 0 succeeds without touching the file.
bool cPSDReader::ReadBytes(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t piece = int32_t(std::min<int64_t>(count, int64_t(1) << 30));
        if (mFile->Read(out, piece) != piece)
            return false;
        out += piece;
        count -= piece;
    }
    return true;
}

bool cPSDReader::Read16(int32_t& value) {
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = PsdBig16(bytes);
    return true;
}

bool cPSDReader::Read32(int64_t& value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = PsdBig32(bytes);
    return true;
}

// The end of the file itself is a valid place, since a last section may be empty.
bool cPSDReader::SeekTo(int64_t position) {
    return position >= 0 && position <= mFileSize && mFile->Seek(position, 0) == 0;
}

// The header, the colour mode data (a palette of exactly 768 bytes replaces the grey ramp) and the section lengths.
int32_t cPSDReader::ReadHeader() {
    cPsdLayout layout;
    const char* reason = nullptr;
    if (const int32_t code = ReadPsdLayout(*mFile, mFileSize, layout, &reason))
        return Fail(code, reason);
    mChannelCount = layout.channels;
    mHeight = layout.height;
    mWidth = layout.width;
    mDepth = layout.depth;
    mColourMode = layout.mode;
    mMergedStart = layout.mergedStart;
    mLayerCount = layout.layerCount;
    // For now this is the start of the layer records. ReadLayerRecords reads from there and then
    // moves it to the first byte of channel data.
    mChannelDataStart = layout.recordsStart;
    mLayerInfoEnd = layout.layerInfoEnd;
    // The palette is 256 reds, then 256 greens, then 256 blues, which is how the rows of mPalette
    // are laid out, so one read fills it.
    if (layout.colourDataLength == 768) {
        if (!SeekTo(layout.colourDataStart) || !ReadBytes(mPalette, 768))
            return Fail(kPsdShortFile, "the palette cannot be read");
    }
    return 0;
}

int32_t cPSDReader::ReadLayerSection() {
    if (mLayerCount == 0) {
        mChannelDataStart = 0;
        return 0;
    }
    // The records must end within the layer info.
    if (!SeekTo(mChannelDataStart))
        return Fail(kPsdShortFile, "the layer records cannot be reached");
    return ReadLayerRecords(mLayerInfoEnd);
}

// Reads the records in file order, bottom layer first, from the current place. They vary in
// length, so each part is checked against the layer info's end or the record's own end before it
// is read. Any failure becomes the reader's status, after which ReadLayer refuses every layer.
int32_t cPSDReader::ReadLayerRecords(int64_t end) {
    mLayers.clear();
    mLayers.reserve(size_t(mLayerCount));
    const auto past = [&](int64_t bytes) { return mFile->Tell() + bytes > end; };
    int64_t channelBytes = 0;
    for (int32_t n = 0; n < mLayerCount; ++n) {
        mLayers.emplace_back();
        cPSDLayerRecord& layer = mLayers.back();
        uint8_t fixed[18];
        if (past(18) || !ReadBytes(fixed, 18))
            return Fail(kPsdShortFile, "a layer record passes the end of the layer info");
        // Coordinates are signed, because a layer may begin above or to the left of the document.
        layer.top = int32_t(PsdBig32(fixed));
        layer.left = int32_t(PsdBig32(fixed + 4));
        layer.bottom = int32_t(PsdBig32(fixed + 8));
        layer.right = int32_t(PsdBig32(fixed + 12));
        layer.channelCount = PsdBig16(fixed + 16);
        // Taken in 64 bits: with left near -2^31 and right near 2^31 the difference would overflow
        // 32. The limits below make the later casts to int32_t exact.
        const int64_t width = int64_t(layer.right) - layer.left;
        const int64_t height = int64_t(layer.bottom) - layer.top;
        if (width < 0 || height < 0 || width > kPsdMaxLayerSide || height > kPsdMaxLayerSide ||
            width * height > kPsdMaxPixels)
            return Fail(kPsdBadFile, "a layer's rectangle is reversed or beyond the limit");
        layer.width = int32_t(width);
        layer.height = int32_t(height);
        // Must come before the loop, which uses the count to index the record's channels.
        if (layer.channelCount > kPsdMaxLayerChannels)
            return Fail(kPsdBadFile, "a layer has more than 24 channels");
        for (int32_t c = 0; c < layer.channelCount; ++c) {
            uint8_t entry[6];
            if (past(6) || !ReadBytes(entry, 6))
                return Fail(kPsdShortFile, "a layer record passes the end of the layer info");
            layer.channels[c].id = int16_t(PsdBig16(entry));
            // The length covers the channel's compression word as well as its samples. It is also
            // how ReadLayer steps over the layers below the one it wants.
            layer.channels[c].length = uint32_t(PsdBig32(entry + 2));
            channelBytes += layer.channels[c].length;
        }
        uint8_t blend[12];
        if (past(12) || !ReadBytes(blend, 12))
            return Fail(kPsdShortFile, "a layer record passes the end of the layer info");
        // The key follows the four-byte signature and is copied without a terminator.
        std::memcpy(layer.blendKey, blend + 4, 4);
        layer.opacity = blend[8];
        layer.flags = blend[10];
        int64_t extra = 0;
        if (!Read32(extra) || past(extra))
            return Fail(kPsdShortFile, "a layer's extra data passes the end of the layer info");
        // Everything up to the name is read piece by piece. The rest of the extra data is skipped
        // by going straight to this place.
        const int64_t recordEnd = mFile->Tell() + extra;
        const auto beyond = [&](int64_t bytes) { return mFile->Tell() + bytes > recordEnd; };
        int64_t maskLength = 0;
        if (beyond(4) || !Read32(maskLength) || beyond(maskLength))
            return Fail(kPsdShortFile, "a layer's mask data passes the end of its record");
        // A length of 0 means no mask. Otherwise 18 bytes are used: the rectangle in 16, then a
        // byte that is not kept, then the flags.
        if (maskLength != 0) {
            uint8_t mask[18];
            if (maskLength < 18 || !ReadBytes(mask, 18))
                return Fail(kPsdShortFile, "a layer's mask data is too short");
            layer.maskTop = int32_t(PsdBig32(mask));
            layer.maskLeft = int32_t(PsdBig32(mask + 4));
            layer.maskBottom = int32_t(PsdBig32(mask + 8));
            layer.maskRight = int32_t(PsdBig32(mask + 12));
            layer.maskFlags = mask[17];
            layer.hasMask = true;
            const int64_t maskWidth = int64_t(layer.maskRight) - layer.maskLeft;
            const int64_t maskHeight = int64_t(layer.maskBottom) - layer.maskTop;
            if (maskWidth < 0 || maskHeight < 0 || maskWidth > kPsdMaxLayerSide || maskHeight > kPsdMaxLayerSide ||
                maskWidth * maskHeight > kPsdMaxPixels)
                return Fail(kPsdBadFile, "a layer mask's rectangle is reversed or beyond the limit");
            // Longer mask data is stepped over: with a length of 20 the last 2 bytes are skipped.
            if (!SeekTo(mFile->Tell() + maskLength - 18))
                return Fail(kPsdShortFile, "a layer's mask data passes the end of the file");
        }
        int64_t ranges = 0;
        if (beyond(4) || !Read32(ranges) || beyond(ranges) || !SeekTo(mFile->Tell() + ranges))
            return Fail(kPsdShortFile, "a layer's blending ranges pass the end of its record");
        // The name is a length byte and up to 255 bytes of text with no terminator, so it always
        // fits the buffer and is assigned by length.
        uint8_t nameLength = 0;
        char name[256];
        if (beyond(1) || !ReadBytes(&nameLength, 1) || beyond(nameLength) || !ReadBytes(name, nameLength))
            return Fail(kPsdShortFile, "a layer's name passes the end of its record");
        layer.name.assign(name, nameLength);
        if (!SeekTo(recordEnd))
            return Fail(kPsdShortFile, "a layer record passes the end of the file");
    }
    // The channel data of all layers follows the last record without a gap, in the same order as
    // the records.
    mChannelDataStart = mFile->Tell();
    // Checked once for all layers. The sum is kept in 64 bits, as each length alone can come near
    // 4 GB.
    if (channelBytes > mFileSize - mChannelDataStart)
        return Fail(kPsdShortFile, "the layers' channel data passes the end of the file");
    return 0;
}

// The planes of the merged image, one after the other, each `rowBytes` x height bytes, decoded as the compression
// word says: PackBits rows (the table of row counts is stepped over: each row is decoded until it is full) or raw.
int32_t cPSDReader::ReadPlanes(std::vector<uint8_t>& planes, int32_t count, int64_t rowBytes) {
    const int64_t planeBytes = rowBytes * mHeight;
    int32_t compression = 0;
    if (!SeekTo(mMergedStart) || !Read16(compression))
        return kPsdShortFile;
    if (compression != 0 && compression != 1)
        return kPsdBadFile;
    // Raw planes must be there in full, which is tested before memory is taken for them.
    if (compression == 0 && planeBytes * count > mFileSize - mFile->Tell())
        return kPsdShortFile;
    try {
        planes.assign(size_t(planeBytes * count), 0);
    } catch (const std::bad_alloc&) {
        return kPsdNoMemory;
    }
    if (compression == 0)
        return ReadBytes(planes.data(), planeBytes * count) ? 0 : kPsdShortFile;
    // The table has a 2-byte count for each row of every channel in the document, not just those
    // wanted: 4 channels of 100 rows take 800 bytes even when 3 planes are read.
    if (!SeekTo(mFile->Tell() + int64_t(2) * mChannelCount * mHeight))
        return kPsdShortFile;
    // Rows are numbered through all planes, so row y of plane p is p * mHeight + y, and its place
    // in `planes` follows from that number alone.
    for (int64_t row = 0; row < int64_t(count) * mHeight; ++row)
        if (PackBitsDecodeStream(mFile.get(), planes.data() + row * rowBytes, int32_t(rowBytes)) != 1)
            return kPsdShortFile;
    return 0;
}

// Draws the merged picture at the image's top left, cut to the smaller of the two sizes. A failure
// here is returned but not kept in mStatus, so the layers can still be read afterwards.
int32_t cPSDReader::ReadMergedImage(cRGBABlock& image) {
    if (mStatus != 0)
        return mStatus;
    const int32_t planeCount = PsdPlanesOfMode(mColourMode);
    if (planeCount == 0 || !image.HasPixels())
        return 0;
    const int64_t rowBytes = PsdRowBytes(mWidth, mDepth);
    std::vector<uint8_t> planes;
    if (const int32_t code = ReadPlanes(planes, planeCount, rowBytes))
        return code;
    const int64_t planeBytes = rowBytes * mHeight;
    const int32_t rows = std::min(mHeight, image.Height());
    const int32_t columns = std::min(mWidth, image.Width());
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row[4] = {};
        // The start of this row in each plane; unused entries stay null.
        for (int32_t p = 0; p < planeCount; ++p)
            row[p] = planes.data() + p * planeBytes + y * rowBytes;
        cRGBAPixel* out = image.Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            switch (mColourMode) {
            case 0: {
                // Eight pixels share a byte, leftmost in the highest bit: x = 10 is byte 1 with
                // mask 0x80 >> 2 = 0x20. A set bit is black.
                const bool set = (row[0][x >> 3] & (0x80 >> (x & 7))) != 0;
                out[x] = set ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{255, 255, 255, 255};
                break;
            }
            case 2: {
                const uint8_t index = PsdSample(row[0], x, mDepth);
                out[x] = {mPalette[2][index], mPalette[1][index], mPalette[0][index], 255};
                break;
            }
            case 3:
                // Pixels hold blue first, so the planes go in reversed.
                out[x] = {PsdSample(row[2], x, mDepth), PsdSample(row[1], x, mDepth), PsdSample(row[0], x, mDepth),
                          255};
                break;
            case 4: {
                // The inks are stored inverted here too: with cyan 200 and black 240, k is 15 and
                // red becomes 185. The maximum stops heavy black from wrapping below 0.
                const int32_t k = 255 - PsdSample(row[3], x, mDepth);
                out[x] = {uint8_t(std::max(0, PsdSample(row[2], x, mDepth) - k)),
                          uint8_t(std::max(0, PsdSample(row[1], x, mDepth) - k)),
                          uint8_t(std::max(0, PsdSample(row[0], x, mDepth) - k)), 255};
                break;
            }
            // Modes 1 and 8 arrive here; modes with no planes have already returned.
            default: {
                const uint8_t grey = PsdSample(row[0], x, mDepth);
                out[x] = {grey, grey, grey, 255};
                break;
            }
            }
        }
    }
    return 0;
}

// One channel of the layer being read, from the current place: the compression word, then PackBits rows counted by
// the row table, or the raw samples. The samples must fit what the channel's bytes can hold.
int32_t cPSDReader::ReadLayerChannel(cPSDLayerRecord& layer, cPSDChannel& channel, int64_t end) {
    const int64_t rowBytes = PsdRowBytes(layer.width, mDepth);
    const int64_t bytes = rowBytes * layer.height;
    // Refuses a huge rectangle with little data before any memory is taken. At 8 bits, 100 x 100
    // samples need a channel of at least 157 bytes, since 64 * 156 is only 9984.
    if (bytes > kPackBitsMaxRatio * int64_t(channel.length))
        return kPsdShortFile;
    int32_t compression = 0;
    if (mFile->Tell() + 2 > end || !Read16(compression))
        return kPsdShortFile;
    if (compression == 0 && mFile->Tell() + bytes > end)
        return kPsdShortFile;
    try {
        channel.data.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return kPsdNoMemory;
    }
    if (compression == 0)
        return ReadBytes(channel.data.data(), bytes) ? 0 : kPsdShortFile;
    // Just raw and PackBits are decoded. A layer coded with ZIP, compression 2 or 3, ends here,
    // and ReadAllLayers then leaves it out.
    if (compression != 1)
        return kPsdBadFile;
    // One 2-byte count per row gives the coded size of that row, so rows are decoded one by one
    // from their own bytes.
    std::vector<uint8_t> table(size_t(2 * layer.height));
    if (mFile->Tell() + int64_t(table.size()) > end || !ReadBytes(table.data(), int64_t(table.size())))
        return kPsdShortFile;
    std::vector<uint8_t> coded;
    for (int32_t y = 0; y < layer.height; ++y) {
        const int32_t count = PsdBig16(table.data() + 2 * y);
        coded.resize(size_t(count));
        // A row whose bytes are not all there stays empty.
        if (mFile->Tell() + count > end || !ReadBytes(coded.data(), count))
            continue;
        if (PackBitsDecode(coded.data(), count, channel.data.data() + rowBytes * y, int32_t(rowBytes)) != 1)
            return kPsdShortFile;
    }
    return 0;
}

// The layer's first user mask channel, from the current place.
int32_t cPSDReader::ReadLayerMask(cPSDLayerRecord& layer, int64_t end) {
    const int64_t width = int64_t(layer.maskRight) - layer.maskLeft;
    const int64_t height = int64_t(layer.maskBottom) - layer.maskTop;
    if (width == 0 || height == 0)
        return 0;
    // The mask has its own rectangle, so a temporary record with the mask's size lets
    // ReadLayerChannel decode it like any other channel.
    cPSDLayerRecord shape;
    shape.width = int32_t(width);
    shape.height = int32_t(height);
    cPSDChannel channel;
    // ReadLayerChannel compares the samples with the channel's length, so it gets the bytes left
    // up to `end`.
    channel.length = uint32_t(std::max<int64_t>(0, end - mFile->Tell()));
    const int32_t code = ReadLayerChannel(shape, channel, end);
    if (code == 0)
        layer.mask.swap(channel.data);
    return code;
}

// Decodes layer n, 0 being the bottom one, into its place in a document-sized image. Each call
// finds the layer afresh from mChannelDataStart, so layers may be read in any order and more than
// once. Decoding failures are returned without changing mStatus.
int32_t cPSDReader::ReadLayer(int32_t n, cRGBABlock& image) {
    if (mStatus != 0)
        return mStatus;
    if (mLayerCount == 0 || mChannelDataStart == 0)
        return kPsdNoLayers;
    if (n < 0 || n >= int32_t(mLayers.size()))
        return kPsdNoSuchLayer;
    if (!SeekTo(mChannelDataStart))
        return kPsdShortFile;
    // There is no table of where layers begin: the place is found by adding up the channel lengths
    // of those below.
    for (int32_t i = 0; i < n; ++i) {
        int64_t skip = 0;
        for (int32_t c = 0; c < mLayers[size_t(i)].channelCount; ++c)
            skip += mLayers[size_t(i)].channels[c].length;
        if (!SeekTo(mFile->Tell() + skip))
            return kPsdShortFile;
    }
    cPSDLayerRecord& layer = mLayers[size_t(n)];
    // A layer without area, such as an empty one, is read with success as a blank image.
    if (layer.width == 0 || layer.height == 0) {
        image.Clear();
        return 0;
    }
    int32_t code = 0;
    bool maskRead = false;
    for (int32_t c = 0; c < layer.channelCount && code == 0; ++c) {
        cPSDChannel& channel = layer.channels[c];
        const int64_t end = mFile->Tell() + channel.length;
        if (end > mFileSize) {
            code = kPsdShortFile;
            break;
        }
        // Id -2 is the user mask. Only the first such channel is decoded, and only if the record
        // gave a rectangle for it; any other is stepped over by the seek below.
        if (channel.id == -2) {
            if (!maskRead && layer.hasMask)
                code = ReadLayerMask(layer, end);
            maskRead = true;
        } else {
            code = ReadLayerChannel(layer, channel, end);
        }
        // The next channel begins where this one's declared length ends, however many bytes the
        // decoder took.
        if (code == 0 && !SeekTo(end))
            code = kPsdShortFile;
    }
    if (code == 0) {
        // The scratch image is kept between calls, so reading many layers of one size allocates it
        // once.
        if (!mScratch)
            mScratch.reset(new (std::nothrow) cRGBABlock(layer.width, layer.height));
        else if (mScratch->Width() != layer.width || mScratch->Height() != layer.height)
            mScratch->Resize(layer.width, layer.height);
        // Allocating or resizing may fail without a code, so the result is judged by the pixels
        // and size the scratch image really has.
        if (!mScratch || !mScratch->HasPixels() || mScratch->Width() != layer.width ||
            mScratch->Height() != layer.height) {
            code = kPsdNoMemory;
        } else {
            // The scratch image has the layer's exact size, so ToImage overwrites every pixel and
            // nothing of the layer before shows through.
            layer.ToImage(*mScratch, mColourMode, mDepth);
            image.Clear();
            // The mask must be applied before the copy, while the pixels are still in the layer's
            // own coordinates.
            ApplyPSDLayerMask(layer, *mScratch, mDepth);
            mScratch->CopyRectClipDst(0, 0, &image, layer.left, layer.top, layer.width, layer.height);
        }
    }
    // Done after failures as well, so the decoded planes of no more than one layer are held at a
    // time.
    layer.FreeChannels();
    // A layer that cannot be read leaves nothing of an earlier picture behind.
    if (code != 0)
        image.Clear();
    return code;
}

// Frames count from the top layer down while records count from the bottom up: with 4 layers,
// frame 0 is layer 3. The result is 1 even if the layer cannot be read.
int32_t cPSDReader::ReadFrame(int32_t f, cRGBABlock* image) {
    if (image != nullptr)
        ReadLayer(mLayerCount - 1 - f, *image);
    return 1;
}

// Adds an image and an info for each readable layer, bottom first. Layers that are empty or fail
// to decode are passed over in both lists, so 0 does not promise that anything was added.
int32_t cPSDReader::ReadAllLayers(cImageList& images, cPSDLayerInfoList& infos) {
    using namespace nBase::nUserInteraction;
    cProgressBarInterface* bar = nullptr;
    if (CreateProgressBar(bar) != nullptr) {
        bar->SetTitle(LocalizedText(kTextPsdReadingLayers));
        bar->SetTotal(mLayerCount);
        bar->Show();
    }
    // Deletes the progress bar on every way out; it may hold null when no bar could be made.
    const std::unique_ptr<cProgressBarInterface> owned(bar);
    cRGBABlock image(mWidth, mHeight);
    if (!image.HasPixels())
        return kPsdNoMemory;
    int32_t stepped = 0;
    for (int32_t n = 0; n < int32_t(mLayers.size()); ++n) {
        const cPSDLayerRecord& layer = mLayers[size_t(n)];
        if (layer.width == 0 || layer.height == 0 || ReadLayer(n, image) != 0)
            continue;
        if (images.InsertImage(&image, images.Count() - 1) == 0)
            return kPsdNoMemory;
        cPSDLayerInfo info;
        info.name = MultiByteToWString(layer.name.c_str(), 0);
        info.hidden = (layer.flags & 2) != 0 ? 1 : 0;
        info.opacity = layer.opacity;
        info.blendingMode = PSDKeyToBlendMode(layer.blendKey);
        infos.push_back(info);
        // SetPosition tells whether the user asked to stop. The lists then hold only the layers
        // read so far, and the code returned makes BuildClip give up.
        if (bar != nullptr && bar->SetPosition(++stepped)) {
            bar->Hide();
            return kPsdUserStopped;
        }
    }
    if (bar != nullptr)
        bar->Hide();
    return 0;
}

// Reads the header and section lengths but not the layer records, so a file can pass here and
// still be refused by cPSDReader. Any output pointer may be null, and on -1 none has been written.
int32_t ProbePSDFile(const char* path, int32_t* width, int32_t* height, int32_t* bitsPerPixel, int32_t* layerCount) {
    if (path == nullptr)
        return -1;
    cFileBasicReadAhead file(4096);
    if (file.OpenRead(cFilePath(MultiByteToWString(path, 1))) != 0)
        return -1;
    cPsdLayout layout;
    const char* reason = nullptr;
    if (ReadPsdLayout(file, file.Size(), layout, &reason) != 0)
        return -1;
    if (width != nullptr)
        *width = layout.width;
    if (height != nullptr)
        *height = layout.height;
    // Counts all channels, extra ones too: RGB with one alpha channel at 8 bits gives 32.
    if (bitsPerPixel != nullptr)
        *bitsPerPixel = layout.channels * layout.depth;
    if (layerCount != nullptr)
        *layerCount = layout.layerCount;
    return 0;
}

bool GetPSDMovieInfo(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                     double* frameRate, double* pixelAspect, int32_t* bitsPerPixel) {
    int32_t layers = 0;
    if (ProbePSDFile(path.GetNarrowText(), width, height, bitsPerPixel, &layers) != 0)
        return false;
    // A flat document succeeds with 0 frames; it is ProbePsdLayered that asks for two or more.
    if (frameCount != nullptr)
        *frameCount = layers;
    if (fieldOrder != nullptr)
        *fieldOrder = 0;
    if (frameRate != nullptr)
        *frameRate = 24.0;
    if (pixelAspect != nullptr)
        *pixelAspect = 1.0;
    return true;
}

// Gives a reader that is ready for use, or null. The caller owns it and frees it with
// DeletePSDReader.
cPSDReader* CreatePSDReader(const cFilePath& path) {
    cPSDReader* reader = new (std::nothrow) cPSDReader(path);
    if (reader != nullptr && reader->GetStatus() != 0) {
        delete reader;
        return nullptr;
    }
    return reader;
}

void DeletePSDReader(cPSDReader* reader) {
    delete reader;
}

int32_t LoadPSDImage(const cFilePath& path, cRGBABlock& image, std::string* reason) {
    cPSDReader reader(path);
    int32_t code = reader.GetStatus();
    if (code == 0)
        code = reader.ReadMergedImage(image);
    // ReadMergedImage returns its failures without recording a reason, so the general text stands
    // in when the reader has none.
    if (code != 0 && reason != nullptr)
        *reason = !reader.Reason().empty() ? reader.Reason() : "the merged image cannot be read";
    return code;
}

namespace {

const char16_t* const kPsdExtensions[] = {u".psd", nullptr};

// Looks only at the signature and version in the first bytes. Both registered formats share it, so
// the probes must tell still and layered files apart.
bool MayBePsd(const cImageFileHead& head) {
    return head.length >= 6 && std::memcmp(head.bytes, "8BPS", 4) == 0 && PsdBig16(head.bytes + 4) == 1;
}

// A document with at most one layer is a still picture.
bool ProbePsdStill(const cFilePath& path, cImageFileInfo& info) {
    int32_t layers = 0;
    return ProbePSDFile(path.GetNarrowText(), &info.width, &info.height, nullptr, &layers) == 0 && layers <= 1;
}

// One with two or more is a movie of its layers.
bool ProbePsdLayered(const cFilePath& path, cImageFileInfo& info) {
    int32_t layers = 0;
    // The size may already be in `info` when this gives false for a file with fewer than two
    // layers.
    if (ProbePSDFile(path.GetNarrowText(), &info.width, &info.height, nullptr, &layers) != 0 || layers < 2)
        return false;
    info.frameCount = layers;
    info.fieldOrder = 0;
    info.frameRate = 24.0;
    info.pixelAspect = 1.0;
    return true;
}

void WarnUnlessUnopened(const cFilePath& path, const std::string& reason) {
    // Compares the text, since the reason reaches here as a copy in a string.
    if (reason != kPsdCannotOpen)
        WarnRefusedImageFile(path, reason);
}

int32_t LoadPsdStill(const cFilePath& path, cRGBABlock* image) {
    std::string reason;
    if (image != nullptr && LoadPSDImage(path, *image, &reason) == 0)
        return 0;
    WarnUnlessUnopened(path, reason);
    return -1;
}

// The picture of a layered document is its first frame: the top layer.
int32_t LoadPsdTopLayer(const cFilePath& path, cRGBABlock* image) {
    cPSDReader reader(path);
    if (reader.GetStatus() != 0) {
        WarnUnlessUnopened(path, reader.Reason());
        return -1;
    }
    if (image == nullptr || reader.ReadLayer(reader.LayerCount() - 1, *image) != 0) {
        WarnRefusedImageFile(path, "the top layer cannot be read");
        return -1;
    }
    return 0;
}

int32_t SavePsdImage(const char* path, const cRGBABlock& image) {
    return WritePSDImage(path, image);
}

} // namespace

// Registers the same extension and signature twice. The two probes split the files by layer count,
// up to 1 and from 2 on, so no file is accepted by both; changing one limit means changing the
// other.
void RegisterPsdFormat() {
    RegisterImageFormatReader({kImageFormatPsd, kPsdExtensions, false, &ProbePsdStill, &LoadPsdStill});
    RegisterImageFormatSignature(kImageFormatPsd, &MayBePsd);
    RegisterImageFormatReader({kMovieFormatLayeredPsd, kPsdExtensions, true, &ProbePsdLayered, &LoadPsdTopLayer});
    RegisterImageFormatSignature(kMovieFormatLayeredPsd, &MayBePsd);
    // The movie reader is passed round as a void pointer. It must be the cPSDReader from the
    // opening function, since the frame and closing functions cast it back to that type. The
    // double given on opening is ignored.
    RegisterMovieFileReader({kMovieFormatLayeredPsd, nullptr,
                             [](const cFilePath& path, cImageFileInfo& info) {
                                 return GetPSDMovieInfo(path, &info.width, &info.height, &info.frameCount,
                                                        &info.fieldOrder, &info.frameRate, &info.pixelAspect, nullptr);
                             },
                             [](const cFilePath& path, double) -> void* { return CreatePSDReader(path); },
                             [](void* reader, int32_t index, cRGBABlock* image) {
                                 return static_cast<cPSDReader*>(reader)->ReadFrame(index, image);
                             },
                             [](void* reader) { DeletePSDReader(static_cast<cPSDReader*>(reader)); }});
    RegisterImageFormatWriter({kImageFormatPsd, "psd", u".psd", nullptr, &SavePsdImage, nullptr, nullptr});
}
