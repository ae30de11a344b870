/*
 * Reads and writes pictures whose head is a chain of tagged records, which the reader follows up
 * to a region record that says where the pixel data lies. Reading goes through WalkVpbRecords,
 * which collects the regions, VpbPictureSize, which checks them against the file size, and
 * DecodeVpbRegion, which fills an image the caller has already sized; probing stops after the
 * first two. Colour is studio-range luma with chroma shared by pixel pairs, and an optional key
 * region carries alpha. Saving writes the header, the colour rows and any key rows, then goes back
 * to fill in the size.
 */
#include "formats/codecs/vpb_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/codecs/narrow_path_reader.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kVpbColourRegion = 16;
constexpr int32_t kVpbKeyRegion = 17;
constexpr int32_t kVpbDescriptorSize = 20;
// Has to stay within 255, as a record's length is a single byte.
constexpr int32_t kVpbLongestName = 127;
// Header, records and both regions of the largest picture read.
constexpr int64_t kVpbMaxFileBytes = kVpbPictureOffset + 4 * kVpbMaxPixels;

uint32_t VpbBig16(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 8 | bytes[1];
}

uint32_t VpbBig32(const uint8_t* bytes) {
    // The bytes are widened to unsigned first, since a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void PutVpbBig16(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

void PutVpbBig32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// One region descriptor as the readers see it.
struct cVpbRegion {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Counted from the start of the file, with kVpbHeaderSize already added. 64 bits keep a stored
    // 0xFFFFFFFF from wrapping in that sum.
    int64_t offset = 0;
};

// kEnded means the bytes ran out, so a longer head might still succeed; kRefused means that more
// bytes would not help. ProbeVpbHead relies on the difference.
enum class eVpbWalk { kRegions, kRefused, kEnded };

// Walks the records from byte 0 to the region record; regions gets its descriptors (those whose flag is 1 left out).
eVpbWalk WalkVpbRecords(const uint8_t* data, size_t size, std::vector<cVpbRegion>& regions, const char** reason) {
    // A record is a tag byte, a second byte, a length byte and then that many bytes of body.
    // Reason is set on the two failing results and left alone on kRegions.
    size_t at = 0;
    for (;;) {
        // The size is tested first because size - 3 would wrap for a shorter buffer. Past this
        // check at + 3 is at most size, so the subtraction for the body below cannot wrap either.
        if (size < 3 || at > size - 3) {
            *reason = "the records end before the region record";
            return eVpbWalk::kEnded;
        }
        const int32_t tag = data[at];
        const int32_t second = data[at + 1];
        const size_t length = data[at + 2];
        const uint8_t* body = data + at + 3;
        if (length > size - at - 3) {
            *reason = "a record is cut short";
            return eVpbWalk::kEnded;
        }
        switch (tag) {
        case 2:
        case 10:
        case 11:
        case 13:
        case 151:
            break;
        case 3:
            // The length is tested before each memcmp, so that the comparison stays inside the
            // body.
            if (second != 0 ||
                !((length >= 7 && (std::memcmp(body, "Picture", 7) == 0 || std::memcmp(body, "Stencil", 7) == 0)) ||
                  (length >= 6 && std::memcmp(body, "Cutout", 6) == 0))) {
                *reason = "the file is not a picture";
                return eVpbWalk::kRefused;
            }
            break;
        case 4:
        case 152:
            if (second != 1) {
                *reason = "a size record is not one of a picture";
                return eVpbWalk::kRefused;
            }
            break;
        case 16:
            if (second != 1) {
                *reason = "the region record is not one of a picture";
                return eVpbWalk::kRefused;
            }
            // A length of at most 255 allows up to 12 descriptors; leftover bytes shorter than a
            // descriptor are ignored.
            for (size_t i = 0; i + kVpbDescriptorSize <= length; i += kVpbDescriptorSize) {
                const uint8_t* descriptor = body + i;
                if (VpbBig16(descriptor + 2) == 1)
                    continue;
                cVpbRegion region;
                region.type = int32_t(VpbBig16(descriptor));
                region.width = int32_t(VpbBig16(descriptor + 4));
                region.height = int32_t(VpbBig16(descriptor + 6));
                region.offset = int64_t(VpbBig32(descriptor + 12)) + kVpbHeaderSize;
                regions.push_back(region);
            }
            // The list may be empty here. VpbPictureSize then finds no size and refuses the
            // picture.
            return eVpbWalk::kRegions;
        default:
            *reason = "an unknown record";
            return eVpbWalk::kRefused;
        }
        // Moves on by at least 3 bytes even for an empty body, so the loop ends. The record
        // "Picture" takes 3 + 7 = 10.
        at += 3 + length;
    }
}

// The bytes a region's rows occupy in the file, from its offset: 2 per pixel of each row.
int64_t VpbRegionBytes(const cVpbRegion& region) {
    // Worked out in 64 bits, since 65535 x 65535 pixels take more than 8 billion bytes.
    return 2 * int64_t(region.width) * region.height;
}

// The picture's size from its regions; false (with the reason) when it has none, is too large, or a colour or key
// region lies beyond the file's end.
bool VpbPictureSize(const std::vector<cVpbRegion>& regions, int64_t fileSize, int32_t* width, int32_t* height,
                    const char** reason) {
    int32_t w = 0;
    int32_t h = 0;
    for (const cVpbRegion& region : regions) {
        if ((region.type == kVpbColourRegion || region.type == kVpbKeyRegion) &&
            region.offset + VpbRegionBytes(region) > fileSize) {
            *reason = "a region lies beyond the end of the file";
            return false;
        }
        // Width and height are the largest over regions of any type, taken separately: 720 x 10
        // and 10 x 486 make 720 x 486. The check after the loop then asks for a file of at least 2
        // * 720 * 486 = 699,840 bytes.
        w = std::max(w, region.width);
        h = std::max(h, region.height);
    }
    if (w <= 0 || h <= 0) {
        *reason = "the picture has no size";
        return false;
    }
    // Regions of different shapes may not make a picture larger than the data of one region could fill.
    if (int64_t(w) * h > kVpbMaxPixels || 2 * int64_t(w) * h > fileSize) {
        *reason = "the picture is larger than its data";
        return false;
    }
    // Either pointer may be null, as when DecodeVpb wants the checks alone. Both are left
    // untouched on failure.
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return true;
}

// S: the studio-range value as full range, clamped.
uint8_t VpbFullRange(double value) {
    // The fraction is cut before 16 is taken off, and 1.16438 is 255 / 219. So 126 gives 110 *
    // 1.16438 = 128.08, stored as 128, while 10 clamps to 0 and 255 to 255.
    const double scaled = static_cast<double>(static_cast<int32_t>(value) - 16) * 1.1643835616438356;
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(scaled), 0, 255));
}

void DecodeVpbColour(cRGBAPixel& pixel, int32_t y, int32_t cb, int32_t cr) {
    // With cb and cr at 128 the three channels are equal, a grey. With y = 126, cb = 128, cr = 228
    // red comes to 263.1 and clamps to 255, green to 56.2 and becomes 46, and blue is 128.
    pixel.r = VpbFullRange(y + 1.371 * (cr - 128));
    pixel.g = VpbFullRange(y - 0.698 * (cr - 128) - 0.336 * (cb - 128));
    pixel.b = VpbFullRange(y + 1.732 * (cb - 128));
    // Opaque until a key is applied. As this overwrites alpha, a key region takes effect when it
    // is decoded after the colour region, the order SaveVpb writes.
    pixel.a = 255;
}

void ApplyVpbKey(cRGBAPixel& pixel, int32_t alpha) {
    auto multiply = [alpha](uint8_t c) {
        // Divides by 255 with rounding but without a division. For alpha 128 and c = 255, t is
        // 32768, and (128 + 32768) >> 8 gives 128; alpha 255 leaves c as it is.
        const int32_t t = alpha * c + 128;
        return static_cast<uint8_t>(((t >> 8) + t) >> 8);
    };
    pixel.a = static_cast<uint8_t>(alpha);
    pixel.b = multiply(pixel.b);
    pixel.g = multiply(pixel.g);
    pixel.r = multiply(pixel.r);
}

// Decodes one region into the image; the reason when its data is cut short.
const char* DecodeVpbRegion(const uint8_t* data, size_t size, const cVpbRegion& region, cRGBABlock& image) {
    if (region.type != kVpbColourRegion && region.type != kVpbKeyRegion)
        return nullptr;
    // The image may be smaller than the region, so the decoding is clipped to it; rows still
    // advance by the region's full width.
    const int32_t rows = std::min(region.height, image.Height());
    const int32_t columns = std::min(region.width, image.Width());
    if (rows <= 0 || columns <= 0)
        return nullptr;
    const int64_t rowBytes = 2 * int64_t(region.width);
    // Two pixels share 4 bytes, so an odd clipped width needs the whole last pair: 5 columns of a
    // 720-wide region use 12 bytes. In a region 5 wide the row itself has 10, which the minimum
    // respects.
    const int64_t evenColumns = (columns + 1) & ~1;
    const int64_t used = std::min(2 * evenColumns, rowBytes);
    // The last row needs just the bytes that are used, not its full length.
    if (region.offset + (rows - 1) * rowBytes + used > int64_t(size))
        return "the picture data is cut short";
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = data + region.offset + y * rowBytes;
        cRGBAPixel* out = &image.At(0, y);
        // Neutral chroma, for a region one pixel wide whose rows hold no Cr at all.
        int32_t lastCr = 128;
        for (int32_t x = 0; x < columns; x += 2, in += 4) {
            // The last pixel of an odd-width region has 2 bytes, Cb and Y. It borrows Cr from the
            // pair before it, and in[2] and in[3] must not be read, as they belong to the next row
            // or lie past the data.
            const bool paired = x + 1 < region.width;
            if (region.type == kVpbColourRegion) {
                const int32_t cr = paired ? in[2] : lastCr;
                DecodeVpbColour(out[x], in[1], in[0], cr);
                // A full pair may still have its second pixel outside the clipped image.
                if (paired && x + 1 < columns)
                    DecodeVpbColour(out[x + 1], in[3], in[0], cr);
                lastCr = cr;
            } else {
                // The key values sit where the luma bytes would be; the bytes between them are not
                // read.
                ApplyVpbKey(out[x], in[1]);
                if (paired && x + 1 < columns)
                    ApplyVpbKey(out[x + 1], in[3]);
            }
        }
    }
    return nullptr;
}

// The pixel's colour made straight and scaled to studio range.
struct cVpbStudio {
    int32_t r;
    int32_t g;
    int32_t b;
};

cVpbStudio VpbStudioColour(const cRGBAPixel& pixel) {
    // A channel of 100 at alpha 128 becomes 100 * 255 / 128 = 199 straight, then 16 + 170 = 186.
    // Alpha 0 gives 16, black, instead of a division by zero, and a channel above its alpha is
    // held at 255.
    auto channel = [&pixel](uint8_t c) {
        int32_t straight = c;
        if (pixel.a == 0)
            straight = 0;
        else if (pixel.a != 255)
            straight = std::min(255, c * 255 / pixel.a);
        return 16 + static_cast<int32_t>(straight * 219.0 / 255.0);
    };
    return {channel(pixel.r), channel(pixel.g), channel(pixel.b)};
}

uint8_t VpbLuma(const cVpbStudio& c) {
    // The weights add up to 256, so a grey keeps its value: 16 stays 16 and 235 stays 235.
    return static_cast<uint8_t>(std::clamp((150 * c.g + 77 * c.r + 29 * c.b) >> 8, 16, 235));
}

uint8_t VpbBlueDifference(const cVpbStudio& c) {
    // The weights cancel out, so a grey gives exactly 128. Full blue, 235 against 16 and 16, gives
    // 112 + 128 = 240, the upper limit.
    return static_cast<uint8_t>(std::clamp(((131 * c.b - 87 * c.g - 44 * c.r) >> 8) + 128, 16, 240));
}

uint8_t VpbRedDifference(const cVpbStudio& c) {
    return static_cast<uint8_t>(std::clamp(((131 * c.r - 110 * c.g - 21 * c.b) >> 8) + 128, 16, 240));
}

// The length must be at most 255, since just its low byte is stored while all of the data is
// appended.
void PutVpbRecord(std::vector<uint8_t>& out, int32_t tag, int32_t second, const void* data, size_t length) {
    out.push_back(static_cast<uint8_t>(tag));
    out.push_back(static_cast<uint8_t>(second));
    out.push_back(static_cast<uint8_t>(length));
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + length);
}

void PutVpbDescriptor(uint8_t* out, int32_t type, int32_t width, int32_t height, uint32_t offset) {
    PutVpbBig16(out, uint32_t(type));
    // The flag of 0 makes WalkVpbRecords keep the region; it leaves out those with 1.
    PutVpbBig16(out + 2, 0);
    PutVpbBig16(out + 4, uint32_t(width));
    PutVpbBig16(out + 6, uint32_t(height));
    // Kept to 16 bits, as 3 * width passes 65535 from a width of 21846. The reader does not use
    // these two fields, nor the size at the end.
    PutVpbBig16(out + 8, uint32_t(3 * width) & 0xFFFF);
    PutVpbBig16(out + 10, uint32_t(4 * height) & 0xFFFF);
    PutVpbBig32(out + 12, offset);
    // FitsVpb must have passed: it keeps 2 * width * height below 2^31, so the int product cannot
    // overflow.
    PutVpbBig32(out + 16, uint32_t(2 * width * height));
}

// Both regions' data must fit the 32-bit offsets and sizes, and the 16-bit width and height.
bool FitsVpb(const cRGBABlock& image) {
    // Room for a key is counted even when none is written. 32768 x 32768 pixels would take 2^32
    // bytes and are refused.
    return image.HasPixels() && image.Width() <= 0xFFFF && image.Height() <= 0xFFFF &&
           4 * int64_t(image.Width()) * image.Height() + kVpbPictureOffset <= 0xFFFFFFFFll;
}

bool SaveVpb(const char* path, const cRGBABlock& image, const char* namePath, bool withKey) {
    if (path == nullptr || !FitsVpb(image))
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    WriteVpbHeader(file, namePath != nullptr ? namePath : path, image, withKey);
    // Seeks to its own place, so it does not depend on where the header ended.
    WriteVpbPicture(file, image);
    const int32_t width = image.Width();
    if (withKey) {
        // The key rows start right after the colour rows, 2 bytes per pixel further on, where the
        // second descriptor points.
        std::fseek(file, long(kVpbPictureOffset + 2 * int64_t(width) * image.Height()), SEEK_SET);
        std::vector<uint8_t> row(size_t(width) * 2);
        for (int32_t y = 0; y < image.Height(); ++y) {
            const cRGBAPixel* pixels = &image.At(0, y);
            for (int32_t x = 0; x < width; ++x) {
                row[size_t(x) * 2] = 0;
                row[size_t(x) * 2 + 1] = pixels[x].a;
            }
            std::fwrite(row.data(), 1, row.size(), file);
        }
    }
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    uint8_t size[4];
    // The stored size leaves out the header, so it is known only after the last row has been
    // written.
    PutVpbBig32(size, uint32_t(end - kVpbHeaderSize));
    // The first record takes bytes 0 to 9 and the next one's three leading bytes 10 to 12, so 13
    // is the start of that size record's body, which WriteVpbHeader filled with zeros. A change to
    // the first record moves this place.
    std::fseek(file, 13, SEEK_SET);
    std::fwrite(size, 1, sizeof size, file);
    std::fclose(file);
    return true;
}

const char* DecodeVpb(const uint8_t* data, size_t size, cRGBABlock* image) {
    std::vector<cVpbRegion> regions;
    const char* reason = nullptr;
    // The walk has the same byte limit as in VpbReadInfoFromBytes, so both come to the same
    // verdict on a file's records.
    if (WalkVpbRecords(data, std::min(size, size_t(kVpbMaxHeadBytes)), regions, &reason) != eVpbWalk::kRegions)
        return reason;
    if (!VpbPictureSize(regions, int64_t(size), nullptr, nullptr, &reason))
        return reason;
    // Regions are decoded in the order of their descriptors, which matters for a key. A cut region
    // stops the loop and leaves the earlier ones in the image.
    for (const cVpbRegion& region : regions)
        if (const char* cut = DecodeVpbRegion(data, size, region, *image))
            return cut;
    return nullptr;
}

int32_t ProbeVpbHead(const cImageFileHead& head, cImageFileInfo& info) {
    std::vector<cVpbRegion> regions;
    const char* reason = nullptr;
    const eVpbWalk walk = WalkVpbRecords(head.bytes, head.length, regions, &reason);
    // Undecided (-1) only when the walk ran out of bytes, the file has more of them and the head
    // is still below the limit; otherwise running out means no.
    if (walk == eVpbWalk::kEnded && head.length < head.fileSize && head.length < size_t(kVpbMaxHeadBytes))
        return -1;
    if (walk != eVpbWalk::kRegions)
        return 0;
    return VpbPictureSize(regions, int64_t(head.fileSize), &info.width, &info.height, &reason) ? 1 : 0;
}

bool ProbeVpbFile(const cFilePath& path, cImageFileInfo& info) {
    return VpbReadInfo(path.GetNarrowText(), &info.width, &info.height) == 0;
}

int32_t LoadVpbFile(const cFilePath& path, cRGBABlock* image) {
    return nNarrowPathReader::LoadForDetector<&VpbLoad>(path, image);
}

int32_t SaveVpbColour(const char* path, const cRGBABlock& image) {
    return VpbSave(path, image) ? 0 : -1;
}

const char16_t* const kVpbExtensions[] = {u".vpb", nullptr};

} // namespace

// Builds the header in memory and writes it at the file's current position, so it has to come
// first. SaveVpb fills in the size afterwards.
void WriteVpbHeader(std::FILE* file, const char* namePath, const cRGBABlock& image, bool withKey) {
    std::vector<uint8_t> header;
    header.reserve(kVpbHeaderSize);
    const uint8_t zeros[16] = {};
    PutVpbRecord(header, 3, 0, "Picture", 7);
    PutVpbRecord(header, 4, 1, zeros, 4);
    PutVpbRecord(header, 152, 1, zeros, 16);
    char name[kVpbLongestName + 1] = {};
    const char* part = FileNamePart(namePath != nullptr ? namePath : "");
    // strncpy leaves a cut name without an ending zero; the extra zeroed byte of the buffer
    // supplies it.
    std::strncpy(name, part, kVpbLongestName);
    StripShortExtension(name);
    PutVpbRecord(header, 2, 0, name, std::strlen(name));
    // 17 counts the ending zero of the 16-character text.
    PutVpbRecord(header, 11, 0, "Saved by Corvana", 17);
    PutVpbRecord(header, 10, 0, "Saved by Corvana", 17);
    uint8_t descriptors[2 * kVpbDescriptorSize] = {};
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const uint32_t regionBytes = uint32_t(2 * int64_t(width) * height);
    // The reader adds kVpbHeaderSize to the stored offset, so the colour data is looked for at
    // twice that size. kVpbPictureOffset has to name the same place.
    PutVpbDescriptor(descriptors, kVpbColourRegion, width, height, kVpbHeaderSize);
    if (withKey)
        PutVpbDescriptor(descriptors + kVpbDescriptorSize, kVpbKeyRegion, width, height, regionBytes + kVpbHeaderSize);
    // The reader stops at this record, so the one after it is not examined.
    PutVpbRecord(header, 16, 1, descriptors, withKey ? 2 * kVpbDescriptorSize : kVpbDescriptorSize);
    PutVpbRecord(header, 13, 1, zeros, 4);
    // With a 127-character name and a key the records come to 256 bytes; the rest is filled with
    // 0xFF so that the header has its fixed size.
    header.resize(kVpbHeaderSize, 0xFF);
    std::fwrite(header.data(), 1, header.size(), file);
}

void WriteVpbPicture(std::FILE* file, const cRGBABlock& image) {
    std::fseek(file, kVpbPictureOffset, SEEK_SET);
    const int32_t width = image.Width();
    std::vector<uint8_t> row(size_t(width) * 2);
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* pixels = &image.At(0, y);
        uint8_t* out = row.data();
        // A pair takes Cb from its left pixel and Cr from its right one. A row 3 wide is Cb0 Y0
        // Cr1 Y1 Cb2 Y2, exactly 2 bytes per pixel; DecodeVpbRegion expects this order.
        for (int32_t x = 0; x < width; x += 2) {
            const cVpbStudio first = VpbStudioColour(pixels[x]);
            *out++ = VpbBlueDifference(first);
            *out++ = VpbLuma(first);
            if (x + 1 < width) {
                const cVpbStudio second = VpbStudioColour(pixels[x + 1]);
                *out++ = VpbRedDifference(second);
                *out++ = VpbLuma(second);
            }
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
}

bool VpbSave(const char* path, const cRGBABlock& image, const char* namePath) {
    return SaveVpb(path, image, namePath, false);
}

bool VpbSaveWithKey(const char* path, const cRGBABlock& image, const char* namePath) {
    return SaveVpb(path, image, namePath, true);
}

// Data may be just the head of a file; fileSize is the length of the whole, against which the
// regions are checked.
int32_t VpbReadInfoFromBytes(const uint8_t* data, size_t size, int64_t fileSize, int32_t* width, int32_t* height) {
    std::vector<cVpbRegion> regions;
    const char* reason = nullptr;
    if (WalkVpbRecords(data, std::min(size, size_t(kVpbMaxHeadBytes)), regions, &reason) != eVpbWalk::kRegions)
        return -1;
    return VpbPictureSize(regions, fileSize, width, height, &reason) ? 0 : -1;
}

// The image must already have its size, such as the one VpbReadInfoFromBytes reports; a larger
// picture is clipped. Reason stays untouched on success and when there is no image to fill.
int32_t VpbLoadFromBytes(const uint8_t* data, size_t size, cRGBABlock* image, std::string* reason) {
    if (image == nullptr || !image->HasPixels())
        return -1;
    const char* refusal = DecodeVpb(data, size, image);
    if (refusal == nullptr)
        return 0;
    if (reason != nullptr)
        *reason = refusal;
    return -1;
}

int32_t VpbReadInfo(const char* path, int32_t* width, int32_t* height) {
    if (path == nullptr)
        return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    std::vector<uint8_t> head(static_cast<size_t>(kVpbMaxHeadBytes));
    // A short read is fine: got tells the walk how many bytes of the buffer are real.
    const size_t got = std::fread(head.data(), 1, head.size(), file);
    // Stays negative when seeking or ftell fails, which is checked after the file is closed.
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    if (size < 0)
        return -1;
    return VpbReadInfoFromBytes(head.data(), got, size, width, height);
}

int32_t VpbLoad(const char* path, cRGBABlock* image, std::string* reason) {
    return nNarrowPathReader::Read(path, kVpbMaxFileBytes, image, reason, &DecodeVpb);
}

void RegisterVpbFormat() {
    RegisterImageFormatReader({kImageFormatVpb, kVpbExtensions, false, &ProbeVpbFile, &LoadVpbFile});
    // Head probe and file probe both end in WalkVpbRecords and VpbPictureSize, so they apply the
    // same rules.
    RegisterImageFormatHeadProbe(kImageFormatVpb, &ProbeVpbHead);
    RegisterImageFormatWriter({kImageFormatVpb, "vpb", u".vpb", nullptr, &SaveVpbColour, nullptr, nullptr});
}
