/*
 * Reads and writes TIFF pictures through libtiff, converting between their strips or tiles and a
 * cRGBABlock. A path or a memory buffer is first opened as a TIFF handle, and both kinds of source
 * then share IdentifyTiffHandle and LoadTiffHandle. Identify reports the size after orientation;
 * the load expects an image that already has pixels, skips reduced-size directories, gathers a
 * cTiffLayout, decodes, and finally orients the result. Saving sets the tags first, reads them
 * back as a cTiffLayout so that libtiff's own strip sizes drive the writer, and may add a
 * thumbnail as a second directory. The compression index kept in the instance's settings links the
 * options dialog to the save.
 */
#include "formats/codecs/tiff_file.h"

#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "config/product.h"
#include "formats/internal/file_texts.h"
#include "formats/internal/rgba_channels.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/probe/alpha_modes.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTiffTextNoMemory = 1000;
constexpr uint32_t kTiffTextOptionsTitle = 7500;
constexpr uint32_t kTiffTextCompressionLabel = 7511;
constexpr uint32_t kTiffTextCannotOpen = 7520;
constexpr uint32_t kTiffTextPhotometric = 7522;
constexpr uint32_t kTiffTextSamples = 7524;
constexpr uint32_t kTiffTextPlane = 7525;
constexpr uint32_t kTiffTextNone = 7530;
constexpr uint32_t kTiffTextLzw = 7531;
constexpr uint32_t kTiffTextPackBits = 7532;
// A strip or tile buffer larger than this is not allocated: the file is refused as one without memory for it.
constexpr uint64_t kTiffMaxBuffer = uint64_t(1) << 28;

constexpr const char16_t* kTiffPrefix = u"Tiff 6.0: ";

void WarnTiffText(const cWString& text) {
    nBase::nUserInteraction::WarningDefaultButton(cWString(kTiffPrefix) + text);
}

void WarnTiff(uint32_t text) {
    WarnTiffText(nBase::nUserInteraction::LocalizedText(text));
}

void WarnTiffFixed(const char16_t* text) {
    WarnTiffText(cWString(text));
}

// What the reader and the writer know of a directory before moving pixels.
struct cTiffLayout {
    // The stored size, before orientation: for orientations 5 to 8 the displayed picture has width
    // and height exchanged.
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = 0;
    uint16_t compression = 1;
    uint16_t planar = 1;
    uint16_t orientation = 1;
    // Bytes in one decoded row: all samples of the row when they are interleaved, one sample per
    // pixel when the planes are separate.
    uint64_t scanline = 0;
    // Whole bytes only, since the division truncates: three 16-bit samples give 6, a single 1-bit
    // sample gives 0.
    uint32_t bytesPerPixel = 0;
    uint32_t bytesPerSample = 0;
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    uint64_t tileSize = 0;
    // The strip fields are filled only for untiled files and the tile fields above only for tiled
    // ones; the other group keeps its zeros.
    uint32_t rowsPerStrip = 0;
    uint64_t stripSize = 0;
    bool alpha = false;
};

// False when a required field (the size, the photometric interpretation, a tile's size) is missing.
bool ReadTiffLayout(TIFF* tif, cTiffLayout& layout) {
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout.width) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout.height) != 1 ||
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout.photometric) != 1)
        return false;
    // The defaulted getter supplies the TIFF default when a tag is absent, so a file without these
    // tags counts as one 1-bit sample per pixel, interleaved, top-left. That is why these results
    // need no check.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &layout.compression) != 1)
        layout.compression = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &layout.orientation);
    layout.scanline = TIFFScanlineSize64(tif);
    layout.bytesPerPixel = uint32_t(layout.samples) * layout.bits / 8;
    layout.bytesPerSample = layout.bits / 8u;
    layout.tiled = TIFFIsTiled(tif) != 0;
    if (layout.tiled) {
        if (TIFFGetField(tif, TIFFTAG_TILEWIDTH, &layout.tileWidth) != 1 ||
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &layout.tileLength) != 1)
            return false;
        layout.tileSize = TIFFTileSize64(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &layout.rowsPerStrip);
        // The TIFF default for a missing RowsPerStrip is the largest 32-bit value, meaning one
        // strip for the whole picture. Clamping it to the height makes the value usable as a row
        // count and as a loop step.
        layout.rowsPerStrip = std::min(layout.rowsPerStrip, layout.height);
        layout.stripSize = TIFFStripSize64(tif);
    }
    return true;
}

// The byte a sample gives: 8 bits as they are, the high byte of 16, a 32-bit float times 255 (clamped).
uint8_t TiffSampleByte(const uint8_t* at, uint32_t bits) {
    // libtiff hands 16-bit samples over in the host's byte order, so the shift finds the high byte
    // on any machine: 0x1234 gives 0x12. The copy through memcpy avoids an unaligned read.
    if (bits == 16) {
        uint16_t value = 0;
        std::memcpy(&value, at, sizeof(value));
        return uint8_t(value >> 8);
    }
    if (bits == 32) {
        float value = 0.0F;
        std::memcpy(&value, at, sizeof(value));
        const float scaled = value * 255.0F;
        // Written as a negation so that NaN, which fails every comparison, also becomes 0 instead
        // of reaching the integer conversion.
        if (!(scaled > 0.0F))
            return 0;
        // The fraction is cut off, not rounded: 0.5 scales to 127.5 and gives 127.
        return scaled >= 255.0F ? 255 : uint8_t(int32_t(scaled));
    }
    return *at;
}

// One strip or tile buffer for the whole image; null after the memory warning when it cannot be had.
std::unique_ptr<uint8_t[]> TiffBuffer(uint64_t size) {
    std::unique_ptr<uint8_t[]> buffer;
    // A size of 0 is refused together with the too large ones, so a buffer that is returned holds
    // at least one byte. The parentheses zero the memory, which keeps bytes defined even where a
    // decoder delivers less than asked.
    if (size > 0 && size <= kTiffMaxBuffer)
        buffer.reset(new (std::nothrow) uint8_t[size_t(size)]());
    if (!buffer)
        WarnTiff(kTiffTextNoMemory);
    return buffer;
}

// Copies `count` pixels' samples (each `step` bytes apart) of the given samples into the row from column x on.
void TiffCopyRow(const uint8_t* source, uint32_t step, const cTiffLayout& layout, uint32_t firstSample,
                 uint32_t sampleCount, cRGBAPixel* row, uint32_t count) {
    // The step leads from pixel to pixel and bytesPerSample from sample to sample within one. In
    // interleaved 16-bit RGB the step is 6, so green of pixel 2 is read at 2 * 6 + 1 * 2 = 14.
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t s = 0; s < sampleCount; ++s) {
            const uint32_t sample = firstSample + s;
            // A pixel has four channels, so a higher sample number has nowhere to go and is passed
            // over.
            if (sample < 4)
                RgbaChannel(row[i], sample) =
                    TiffSampleByte(source + uint64_t(i) * step + uint64_t(s) * layout.bytesPerSample, layout.bits);
        }
}

// Returns false so that a reader can warn and give up in one statement.
bool TiffReadFailed() {
    WarnTiff(kTextCannotRead);
    return false;
}

// The samples of a pixel as a strip or tile holds them: interleaved (one plane holding every sample, pixels
// bytesPerPixel apart), or one plane per sample (samples bytesPerSample apart).
struct cTiffPlanes {
    // How many times a strip or tile position is read: once when interleaved, once per sample when
    // the planes are separate.
    uint32_t count;
    uint32_t step;
    // With several planes the plane number is itself the channel to fill; a single plane starts at
    // channel 0.
    uint32_t FirstSample(uint32_t plane) const { return count > 1 ? plane : 0; }
};

// For 8-bit RGB this gives three planes with step 1 when separate, and one plane with step 3 when
// interleaved.
cTiffPlanes TiffPlanesOf(const cTiffLayout& layout, bool separate) {
    return separate ? cTiffPlanes{layout.samples, layout.bytesPerSample} : cTiffPlanes{1, layout.bytesPerPixel};
}

// Strips: row k of a strip is k scanlines into it. Interleaved strips are read whole; a plane's strip is read for
// the rows of its band.
bool ReadTiffStrips(TIFF* tif, const cTiffLayout& layout, cRGBABlock& image, bool separate) {
    const cTiffPlanes planes = TiffPlanesOf(layout, separate);
    const uint64_t size = separate && layout.height < layout.rowsPerStrip
                              ? uint64_t(layout.height) * layout.scanline
                              : layout.stripSize;
    std::unique_ptr<uint8_t[]> buffer = TiffBuffer(size);
    if (!buffer)
        return false;
    // The caller's image may be narrower than the file, so a row is cut to the smaller of the two
    // widths.
    const uint32_t columns = std::min<uint32_t>(layout.width, uint32_t(image.Width()));
    // Keeps the reads of a row inside its scanline. A strip height of 0 must be refused here
    // because the loop below would never advance.
    if (uint64_t(columns) * planes.step > layout.scanline || layout.rowsPerStrip == 0)
        return TiffReadFailed();
    const uint32_t sampleCount = separate ? 1 : layout.samples;
    for (uint32_t row = 0; row < layout.height; row += layout.rowsPerStrip) {
        // The last strip may be short: with 100 rows in strips of 32, the strip starting at row 96
        // covers only 4.
        const uint32_t rows = std::min(layout.rowsPerStrip, layout.height - row);
        const uint64_t length = separate ? uint64_t(rows) * layout.scanline : size;
        if (length > size)
            return TiffReadFailed();
        for (uint32_t plane = 0; plane < planes.count; ++plane) {
            // TIFFComputeStrip turns the row and plane into a strip number. The buffer is reused
            // for each plane, so its rows have to be copied out before the next read.
            if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, uint16_t(plane)), buffer.get(),
                                     tmsize_t(length)) < 0)
                return TiffReadFailed();
            // Rows below the bottom of the caller's image are decoded with their strip but not
            // stored.
            for (uint32_t k = 0; k < rows && row + k < uint32_t(image.Height()); ++k) {
                // Row k ends at (k + 1) scanlines, which must still lie inside the buffer before
                // anything is copied from it.
                if ((k + 1) * layout.scanline > size)
                    return TiffReadFailed();
                TiffCopyRow(buffer.get() + k * layout.scanline, planes.step, layout, planes.FirstSample(plane),
                            sampleCount, image.Row(int32_t(row + k)), columns);
            }
        }
    }
    return true;
}

// Tiles: row k of a tile is k tile widths of pixels (or samples) into it; its columns are clipped to the image.
bool ReadTiffTiles(TIFF* tif, const cTiffLayout& layout, cRGBABlock& image, bool separate) {
    const cTiffPlanes planes = TiffPlanesOf(layout, separate);
    std::unique_ptr<uint8_t[]> buffer = TiffBuffer(layout.tileSize);
    if (!buffer)
        return false;
    // A zero tile width or length would stop the loops below from advancing. The product demands
    // that a full tile of pixels, or of one plane's samples, fits the size libtiff reports,
    // because the row offsets further down rely on it.
    if (layout.tileWidth == 0 || layout.tileLength == 0 ||
        uint64_t(layout.tileWidth) * layout.tileLength * planes.step > layout.tileSize)
        return TiffReadFailed();
    const uint32_t sampleCount = separate ? 1 : layout.samples;
    for (uint32_t y = 0; y < layout.height; y += layout.tileLength)
        for (uint32_t x = 0; x < layout.width; x += layout.tileWidth)
            for (uint32_t plane = 0; plane < planes.count; ++plane) {
                if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, uint16_t(plane)), buffer.get(),
                                        tmsize_t(layout.tileSize)) < 0)
                    return TiffReadFailed();
                // Has to come before the clipping: with x at or beyond the image's width the
                // unsigned subtraction below would wrap to a huge column count.
                if (x >= uint32_t(image.Width()))
                    continue;
                // Tiles at the right and bottom edges are padded to full size, and the padding is
                // not copied. With a width of 600 and tiles of 256, the tile at x = 512 gives 88
                // columns.
                const uint32_t columns = std::min({layout.tileWidth, layout.width - x, uint32_t(image.Width()) - x});
                const uint32_t rows = std::min(layout.tileLength, layout.height - y);
                // The source offset advances by the full tile width and not by the clipped column
                // count, since the padding is part of each tile row.
                for (uint32_t k = 0; k < rows && y + k < uint32_t(image.Height()); ++k)
                    TiffCopyRow(buffer.get() + uint64_t(k) * layout.tileWidth * planes.step, planes.step, layout,
                                planes.FirstSample(plane), sampleCount, image.Row(int32_t(y + k)) + x, columns);
            }
    return true;
}

bool ReadSeparatePlanes(TIFF* tif, const cTiffLayout& layout, cRGBABlock& image) {
    return layout.tiled ? ReadTiffTiles(tif, layout, image, true) : ReadTiffStrips(tif, layout, image, true);
}

// The layout is picked by the planar tag first and by tiles or strips second; a planar value other
// than the two known ones is refused with a warning.
bool ReadTiffPlanes(TIFF* tif, const cTiffLayout& layout, cRGBABlock& image) {
    if (layout.planar == PLANARCONFIG_SEPARATE)
        return ReadSeparatePlanes(tif, layout, image);
    if (layout.planar == PLANARCONFIG_CONTIG)
        return layout.tiled ? ReadTiffTiles(tif, layout, image, false) : ReadTiffStrips(tif, layout, image, false);
    return TiffReadFailed();
}

// Runs before the pixels are read. Copying one or three samples leaves the alpha channel alone, so
// the 255 set here survives the read.
void SetOpaque(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x)
            row[x].a = 255;
    }
}

// Works in place: the same row is passed as source and as destination.
void ApplyLoadModeToImage(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        ApplyAlphaLoadMode(image.Row(y), image.Row(y), image.Width(), GetAlphaLoadMode());
}

// The palette of a palette image as 256 red, green, blue entries: the high bytes of 16-bit entries, or the low
// bytes when none of the first 256 exceeds 255.
bool ReadTiffPalette(TIFF* tif, const cTiffLayout& layout, uint8_t (&palette)[768]) {
    // libtiff fills these with pointers to its own tables, which belong to the handle and must not
    // be freed here.
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    // A color map has 2 to the power of bits entries, so fewer than 8 bits would give tables
    // shorter than the 256 entries read below.
    if (layout.bits < 8 || TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || red == nullptr ||
        green == nullptr || blue == nullptr)
        return false;
    // One entry above 255 in any of the three tables makes the whole palette 16-bit. 0xFF00 then
    // becomes 255, while in a palette that stays within 0 to 255 the value 200 is kept as 200.
    bool wide = false;
    for (int32_t i = 0; i < 256; ++i)
        wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
    const int32_t shift = wide ? 8 : 0;
    for (int32_t i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(red[i] >> shift);
        palette[3 * i + 1] = uint8_t(green[i] >> shift);
        palette[3 * i + 2] = uint8_t(blue[i] >> shift);
    }
    return true;
}

// Reads the pixels of the directory into the image (its stored orientation). 0 read, -1 refused after a warning.
int32_t ReadTiffPixels(TIFF* tif, cTiffLayout& layout, cRGBABlock& image) {
    // Packed samples of 1, 2 or 4 bits are refused here, because the row copier addresses samples
    // by whole bytes.
    if (layout.bits != 8 && layout.bits != 16 && layout.bits != 32) {
        TiffReadFailed();
        return -1;
    }
    switch (layout.samples) {
    case 1: {
        SetOpaque(image);
        layout.alpha = false;
        uint8_t palette[768];
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            if (!ReadTiffPalette(tif, layout, palette)) {
                TiffReadFailed();
                return -1;
            }
        } else if (layout.photometric != PHOTOMETRIC_MINISBLACK) {
            WarnTiff(kTiffTextPhotometric);
            return -1;
        }
        // With one sample per pixel the interleaved and separate layouts are identical, so the
        // planar tag is not consulted and the plane reader serves both.
        if (!ReadSeparatePlanes(tif, layout, image)) {
            WarnTiff(kTiffTextPlane);
            return -1;
        }
        for (int32_t y = 0; y < image.Height(); ++y) {
            cRGBAPixel* row = image.Row(y);
            for (int32_t x = 0; x < image.Width(); ++x) {
                // The only sample was stored in channel 0, which is red. It is a gray level or a
                // palette index, already reduced to 8 bits.
                const uint8_t value = row[x].r;
                // The pixel's braces list blue, green, red, alpha, while the palette is stored red
                // first. Index 2 therefore takes bytes 8, 7 and 6 in that order.
                if (layout.photometric == PHOTOMETRIC_PALETTE)
                    row[x] = {palette[3 * value + 2], palette[3 * value + 1], palette[3 * value], 255};
                else
                    row[x] = {value, value, value, 255};
            }
        }
        ApplyLoadModeToImage(image);
        return 0;
    }
    case 3:
    case 4: {
        if (layout.samples == 3) {
            SetOpaque(image);
            layout.alpha = false;
        } else {
            // Whatever ExtraSamples says, the fourth sample is alpha.
            layout.alpha = true;
        }
        // Four samples can also mean CMYK, which has a different photometric value and is turned
        // away here, not read as RGB with alpha.
        if (layout.photometric != PHOTOMETRIC_RGB) {
            WarnTiff(kTiffTextPhotometric);
            return -1;
        }
        if (!ReadTiffPlanes(tif, layout, image))
            return -1;
        // Three-sample pictures skip the load mode and keep the alpha of 255 set above.
        if (layout.samples == 4)
            ApplyLoadModeToImage(image);
        return 0;
    }
    default:
        WarnTiff(kTiffTextSamples);
        return -1;
    }
}

// Brings the stored picture into the orientation the tag gives: mirrored in place for 2 to 4, turned from the
// stored picture into the image for 5 to 8.
void OrientTiffImage(uint16_t orientation, const cRGBABlock* stored, cRGBABlock& image) {
    const int32_t width = image.Width(), height = image.Height();
    if (orientation >= 2 && orientation <= 4) {
        // Orientation 2 mirrors left to right, 4 top to bottom, and 3 does both, which is a half
        // turn.
        const bool acrossX = orientation != 4;
        const bool acrossY = orientation != 2;
        if (acrossX)
            for (int32_t y = 0; y < height; ++y)
                std::reverse(image.Row(y), image.Row(y) + width);
        // Stopping at half the height swaps each pair of rows once and leaves the middle row of an
        // odd height where it is; going on would undo the flip.
        if (acrossY)
            for (int32_t y = 0; y < height / 2; ++y)
                std::swap_ranges(image.Row(y), image.Row(y) + width, image.Row(height - 1 - y));
        return;
    }
    // Orientation 1 and values outside the defined range leave the picture as it was read.
    if (stored == nullptr || orientation < 5 || orientation > 8)
        return;
    const int32_t storedWidth = stored->Width(), storedHeight = stored->Height();
    for (int32_t sy = 0; sy < storedHeight; ++sy)
        for (int32_t sx = 0; sx < storedWidth; ++sx) {
            // A stored row becomes a column. In a 4 by 3 stored picture with orientation 6, pixel
            // (0, 0) goes to x = 3 - 1 - 0 = 2, y = 0, the top right corner of the 3 by 4 result.
            int32_t x = sy, y = sx; // 5: the transpose
            if (orientation == 6 || orientation == 7)
                x = storedHeight - 1 - sy;
            if (orientation == 7 || orientation == 8)
                y = storedWidth - 1 - sx;
            // The target may be smaller than the turned picture; pixels outside it are dropped.
            if (x < width && y < height)
                image.At(x, y) = stored->At(sx, sy);
        }
}

// Whether a picture of the directory's size may be made for a file of fileSize bytes (0: unknown).
bool TiffSizeAllowed(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t fileSize) {
    // Callers pass 32-bit sizes widened to 64 bits, so this product cannot overflow.
    if (width == 0 || height == 0 || width * height > uint64_t(kTiffMaxPixels))
        return false;
    // Limits the decoded size relative to the file, so a tiny file cannot claim a huge picture. A
    // pixel counts as at least one byte, because a 1-bit sample gives 0 bytes per pixel and would
    // otherwise pass at any size.
    return fileSize == 0 ||
           width * height * std::max<uint64_t>(bytesPerPixel, 1) <= fileSize * uint64_t(kTiffMaxBytesPerFileByte);
}

// Looks at the directory the handle is positioned on and shows no warning when it refuses; info
// may be null when only the answer matters.
int32_t IdentifyTiffHandle(TIFF* tif, uint64_t fileSize, cImageLibImageInfo* info) {
    uint32_t width = 0, height = 0;
    uint16_t orientation = 1, samples = 1, bits = 1;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1)
        return -1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    if (samples > 4 || (bits != 8 && bits != 16 && bits != 32))
        return -1;
    if (!TiffSizeAllowed(width, height, uint64_t(samples) * bits / 8, fileSize))
        return -1;
    // Reports the size after turning, so that a caller who allocates by it gets an image
    // OrientTiffImage can fill completely.
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    if (info != nullptr) {
        info->width = int32_t(width);
        info->height = int32_t(height);
        info->bitsPerPixel = int32_t(bits) * samples;
        info->imageCount = 1;
        std::snprintf(info->formatName, sizeof(info->formatName), "%s", "Tiff V6.0");
    }
    return 0;
}

int32_t LoadTiffHandle(TIFF* tif, uint64_t fileSize, cRGBABlock* image) {
    // The main image: reduced-resolution directories are passed over.
    uint32_t subfile = 0;
    while (TIFFGetFieldDefaulted(tif, TIFFTAG_SUBFILETYPE, &subfile) == 1 && subfile == FILETYPE_REDUCEDIMAGE) {
        // Moves to the next directory. Running out of directories means the file holds nothing but
        // reduced pictures, and the load fails.
        if (TIFFReadDirectory(tif) != 1) {
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTiffTextCannotOpen));
            return -1;
        }
    }
    cTiffLayout layout;
    // The layout is read only now because it must describe the directory the loop stopped at. The
    // image has to bring its own pixels; this function does not allocate them.
    if (image == nullptr || !image->HasPixels() || !ReadTiffLayout(tif, layout))
        return -1;
    // These orientations keep width and height, so the pixels are read straight into the caller's
    // image and mirrored there if needed.
    if (layout.orientation < 5 || layout.orientation > 8) {
        const int32_t result = ReadTiffPixels(tif, layout, *image);
        if (result == 0)
            OrientTiffImage(layout.orientation, nullptr, *image);
        return result;
    }
    // Orientations 5 to 8 exchange the axes, which cannot be done in place, so the picture is
    // decoded into a block of its stored size first.
    std::unique_ptr<cRGBABlock> stored;
    // The size is checked before the allocation. A refused size leaves the pointer null and ends
    // in the same memory warning as a failed allocation.
    if (TiffSizeAllowed(layout.width, layout.height, layout.bytesPerPixel, fileSize))
        stored.reset(new (std::nothrow) cRGBABlock(int32_t(layout.width), int32_t(layout.height)));
    if (!stored || !stored->HasPixels()) {
        WarnTiff(kTiffTextNoMemory);
        return -1;
    }
    const int32_t result = ReadTiffPixels(tif, layout, *stored);
    if (result == 0)
        OrientTiffImage(layout.orientation, stored.get(), *image);
    return result;
}

// libtiff reading from bytes in memory.
struct cTiffMemory {
    // Borrowed, not copied: the bytes must stay valid until the TIFF handle is closed.
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // The next byte to read. A seek may put it beyond the end, and a read there returns 0 bytes.
    uint64_t place = 0;
};

tmsize_t TiffMemoryRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* memory = static_cast<cTiffMemory*>(handle);
    if (count <= 0 || memory->place >= memory->size)
        return 0;
    // Near the end the read is shortened: with 10 bytes left a request for 16 delivers 10, and
    // libtiff judges from the count.
    const uint64_t n = std::min<uint64_t>(uint64_t(count), memory->size - memory->place);
    std::memcpy(buffer, memory->data + memory->place, size_t(n));
    memory->place += n;
    return tmsize_t(n);
}

// The memory source is read-only, so a write is reported as failed.
tmsize_t TiffMemoryWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t TiffMemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<cTiffMemory*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = memory->place;
    else if (whence == SEEK_END)
        base = memory->size;
    // The offset is unsigned, so a backward seek arrives as a very large number and works by
    // wrapping: from place 100, an offset of -10 ends at 90.
    memory->place = base + offset;
    return memory->place;
}

// Nothing to release, because the bytes belong to the caller.
int TiffMemoryClose(thandle_t) {
    return 0;
}

toff_t TiffMemorySize(thandle_t handle) {
    return static_cast<cTiffMemory*>(handle)->size;
}

TIFF* OpenTiffMemory(cTiffMemory& memory) {
    // The m in the mode turns off memory mapping, which is why the map and unmap callbacks can be
    // null and the data comes through the read callback.
    return TIFFClientOpen("memory", "rm", &memory, TiffMemoryRead, TiffMemoryWrite, TiffMemorySeek, TiffMemoryClose,
                          TiffMemorySize, nullptr, nullptr);
}

uint64_t TiffFileSize(const char* path) {
    struct stat status {};
    // 0 stands for an unknown size, for which TiffSizeAllowed leaves out its comparison with the
    // file's length.
    return ::stat(path, &status) == 0 && status.st_size > 0 ? uint64_t(status.st_size) : 0;
}

cTiffSettings* TiffSettingsOf(cImageLibInstance* instance) {
    return instance != nullptr ? static_cast<cTiffSettings*>(instance->settings) : nullptr;
}

// The strip writer: every strip filled from the image rows it covers and written at the full strip size.
bool WriteTiffStrips(TIFF* tif, const cTiffLayout& layout, const cRGBABlock& image) {
    std::unique_ptr<uint8_t[]> buffer;
    if (layout.stripSize > 0 && layout.stripSize <= kTiffMaxBuffer)
        buffer.reset(new (std::nothrow) uint8_t[size_t(layout.stripSize)]());
    // A strip height of 0 would keep the loop below from ever advancing.
    if (!buffer || layout.rowsPerStrip == 0) {
        WarnTiff(kTiffTextNoMemory);
        return false;
    }
    // One row of scratch pixels, because the alpha save mode changes colors and the caller's image
    // is const.
    std::unique_ptr<cRGBAPixel[]> work(new (std::nothrow) cRGBAPixel[size_t(image.Width())]);
    if (!work) {
        WarnTiff(kTiffTextNoMemory);
        return false;
    }
    const int32_t mode = GetAlphaSaveMode();
    const uint32_t width = uint32_t(image.Width());
    for (uint32_t row = 0; row < layout.height; row += layout.rowsPerStrip) {
        const uint32_t rows = std::min(layout.rowsPerStrip, layout.height - row);
        for (uint32_t k = 0; k < rows; ++k) {
            const cRGBAPixel* source = image.Row(int32_t(row + k));
            if (layout.samples == 4) {
                ApplyAlphaSaveMode(source, work.get(), int32_t(width), mode);
                source = work.get();
            }
            // The scanline is the one libtiff computed from the tags. With 8-bit interleaved
            // samples it equals width times samples, exactly what the inner loop writes.
            uint8_t* out = buffer.get() + k * layout.scanline;
            for (uint32_t x = 0; x < width; ++x) {
                *out++ = source[x].r;
                *out++ = source[x].g;
                *out++ = source[x].b;
                if (layout.samples == 4)
                    *out++ = source[x].a;
            }
        }
        // When the last strip covers fewer rows, the rest of the buffer still holds rows of the
        // previous strip; these lie below the picture's height and are not part of it.
        if (TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), buffer.get(), tmsize_t(layout.stripSize)) < 0) {
            WarnTiff(kTextWriteFailed);
            return false;
        }
    }
    return true;
}

// The thumbnail directory: three raw planes of red, green and blue.
bool WriteTiffThumbnail(TIFF* tif, const cRGBABlock& thumbnail) {
    const uint32_t width = uint32_t(thumbnail.Width()), height = uint32_t(thumbnail.Height());
    // Marks the directory as a reduced picture, which is what makes LoadTiffHandle pass over it.
    // No compression is set, so the default of none applies and raw strips can be written as they
    // are.
    if (TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE)) != 1 ||
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) != 1 || TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) != 1 ||
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) != 1 ||
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE) != 1 ||
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != 1 ||
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) != 1 || TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) != 1 ||
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) != 1)
        return false;
    const size_t count = size_t(width) * height;
    // Holds one color plane at a time and is reused for all three.
    std::unique_ptr<uint8_t[]> plane(new (std::nothrow) uint8_t[count]);
    if (!plane || !thumbnail.HasPixels())
        return false;
    for (uint32_t sample = 0; sample < 3; ++sample) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                plane[size_t(y) * width + x] = RgbaChannel(thumbnail.At(int32_t(x), int32_t(y)), sample);
        // With a strip as tall as the thumbnail each plane is a single strip, so the strip number
        // equals the sample number: 0 red, 1 green, 2 blue.
        if (TIFFWriteRawStrip(tif, sample, plane.get(), tmsize_t(count)) < 0)
            return false;
    }
    return true;
}

// Closing a handle opened for writing also makes libtiff write out the pending directory, so the
// handle's end is part of a successful save and not mere cleanup.
struct cTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using tTiffHandle = std::unique_ptr<TIFF, cTiffCloser>;

} // namespace

int32_t TiffInitInstance(cImageLibInstance* instance) {
    if (instance == nullptr)
        return -1;
    // The settings come from calloc and therefore have to be released with free, not delete.
    // Fields not set below start as zero.
    auto* settings = static_cast<cTiffSettings*>(std::calloc(1, sizeof(cTiffSettings)));
    if (settings == nullptr)
        return -1;
    // An index into the compression table of TiffSave, not a TIFF compression code: 1 selects LZW.
    settings->compression = 1;
    std::snprintf(settings->artist, sizeof(settings->artist), "%s", GetProductName());
    instance->settings = settings;
    instance->settingsSize = 0;
    // libtiff itself never reports: the module says what went wrong.
    TIFFSetWarningHandler(nullptr);
    // Both handlers are global to libtiff, so the silence covers each use of the library in the
    // process and not just this instance.
    TIFFSetErrorHandler(nullptr);
    return 0;
}

int32_t TiffIdentify(cImageLibInstance*, const char* path, cImageLibImageInfo* info) {
    if (path == nullptr)
        return -1;
    // A file that does not open is answered with -1 and no message, unlike in TiffLoad, which
    // warns.
    tTiffHandle tif(TIFFOpen(path, "r"));
    return tif ? IdentifyTiffHandle(tif.get(), TiffFileSize(path), info) : -1;
}

int32_t TiffLoad(cImageLibInstance*, const char* path, cRGBABlock* image) {
    tTiffHandle tif(path != nullptr ? TIFFOpen(path, "r") : nullptr);
    if (!tif) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTiffTextCannotOpen));
        return -1;
    }
    return LoadTiffHandle(tif.get(), TiffFileSize(path), image);
}

int32_t IdentifyTiffBytes(const uint8_t* data, size_t size, cImageLibImageInfo* info) {
    // Declared before the handle so that it is destroyed after it: closing the handle still calls
    // back with this object's address.
    cTiffMemory memory{data, size, 0};
    tTiffHandle tif(data != nullptr ? OpenTiffMemory(memory) : nullptr);
    return tif ? IdentifyTiffHandle(tif.get(), size, info) : -1;
}

int32_t LoadTiffBytes(const uint8_t* data, size_t size, cRGBABlock* image) {
    cTiffMemory memory{data, size, 0};
    tTiffHandle tif(data != nullptr ? OpenTiffMemory(memory) : nullptr);
    if (!tif) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTiffTextCannotOpen));
        return -1;
    }
    return LoadTiffHandle(tif.get(), size, image);
}

int32_t TiffSave(cImageLibInstance* instance, const char* path, const cRGBABlock* image, const cRGBABlock* thumbnail) {
    // Checked before the file is opened, because opening for writing empties an existing file.
    if (image == nullptr || !image->HasPixels() || image->Width() <= 0 || image->Height() <= 0)
        return -1;
    // In libtiff's mode string the b asks for big-endian output; it is not the binary flag of
    // fopen.
    tTiffHandle tif(path != nullptr ? TIFFOpen(path, "wb") : nullptr);
    if (!tif)
        return -1;
    TIFF* t = tif.get();
    const cTiffSettings* settings = TiffSettingsOf(instance);
    const int32_t alphaMode = GetAlphaSaveMode();
    const uint32_t width = uint32_t(image->Width()), height = uint32_t(image->Height());
    // Alpha save mode 3 stores plain RGB; the other modes store a fourth sample.
    const uint16_t samples = alphaMode == 3 ? 3 : 4;
    static constexpr uint16_t kCompressions[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS,
                                                 COMPRESSION_JPEG};
    const int32_t choice = settings != nullptr ? settings->compression : 1;
    // The order must match the choices in TiffOptionsDialog, since the dialog stores only the
    // index. A value outside 0 to 3 falls back to LZW.
    const uint16_t compression = kCompressions[choice >= 0 && choice < 4 ? choice : 1];
    // Aims at strips of about 8192 bytes before compression. A row of 1000 pixels with 4 samples
    // takes 4000 bytes, giving 2 rows; a row longer than 8192 bytes divides to 0 and is raised to
    // 1.
    uint32_t rowsPerStrip = std::min(height, std::max(1u, 8192u / (width * samples)));
    // JPEG codes strips of whole 8-row blocks: libtiff refuses other strip heights short of the whole image.
    if (compression == COMPRESSION_JPEG && rowsPerStrip < height)
        rowsPerStrip = std::min(height, std::max(8u, rowsPerStrip / 8 * 8));
    char dateTime[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The layout TIFF prescribes for DateTime: 19 characters and the terminating zero, which fits
    // the buffer.
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(dateTime, sizeof(dateTime), "%Y:%m:%d %H:%M:%S", &local);
    const uint16_t extra[1] = {uint16_t(alphaMode == 2 ? EXTRASAMPLE_UNASSALPHA : EXTRASAMPLE_ASSOCALPHA)};
    // Mode 3 has no fourth sample to describe, so the tag must stay away there.
    const bool writeExtra = alphaMode == 1 || alphaMode == 2 || alphaMode == 4;

    auto fail = [](const char16_t* text) {
        WarnTiffFixed(text);
        return -1;
    };
    // The tags have to be set before the first strip is written, because libtiff refuses to change
    // the picture's structure after that. Each failure returns at once, and the handle's
    // destructor closes the file.
    if (TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width) != 1)
        return fail(u"Put of ImageWidth Tag failed");
    if (TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) != 1)
        return fail(u"Put of ImageLength Tag failed");
    if (writeExtra && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra) != 1)
        return fail(u"Put of ExtraSamples Tag failed");
    if (TIFFSetField(t, TIFFTAG_SOFTWARE, GetProductName()) != 1)
        return fail(u"Put of Software Tag failed");
    if (TIFFSetField(t, TIFFTAG_DATETIME, dateTime) != 1)
        return fail(u"Put of DateTime Tag failed");
    if (TIFFSetField(t, TIFFTAG_ARTIST, settings != nullptr ? settings->artist : GetProductName()) != 1)
        return fail(u"Put of Artist Tag failed");
    // Without a unit the two equal resolutions below only state that pixels are square.
    if (TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE) != 1)
        return fail(u"Put of ResolutionUnit Tag failed");
    if (TIFFSetField(t, TIFFTAG_XRESOLUTION, 1.0) != 1)
        return fail(u"Put of XResolution Tag failed");
    if (TIFFSetField(t, TIFFTAG_YRESOLUTION, 1.0) != 1)
        return fail(u"Put of YResolution Tag failed");
    if (TIFFSetField(t, TIFFTAG_COMPRESSION, compression) != 1)
        return fail(u"Put of Compression Tag failed");
    if (TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != 1)
        return fail(u"Put of Orientation Tag failed");
    if (TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) != 1)
        return fail(u"Put of PhotometricInterpretation Tag failed");
    if (TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != 1)
        return fail(u"Put of PlanarConfig Tag failed");
    if (TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) != 1)
        return fail(u"Put of BitsPerSample Tag failed");
    if (TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) != 1)
        return fail(u"Put of SamplesPerPixels Tag failed");
    if (TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) != 1)
        return fail(u"Put of RowsPerStrip Tag failed");
    cTiffLayout layout;
    // Reads the tags just set back from the handle to obtain libtiff's scanline and strip sizes.
    // For 1000 pixels, 4 samples and 2 rows per strip these are 4000 and 8000 bytes.
    if (!ReadTiffLayout(t, layout))
        return fail(u"Internal error 6354");
    if (!WriteTiffStrips(t, layout, *image)) {
        WarnTiff(kTextWriteFailed);
        return -1;
    }
    // Without a thumbnail the main directory is not written explicitly; closing the handle does
    // it.
    if (thumbnail == nullptr)
        return 0;
    // Writing the main directory starts the next one.
    if (TIFFWriteDirectory(t) != 1)
        return fail(u"Flush failed, file may be corrupted");
    // The thumbnail's directory is likewise written when the handle closes.
    if (!WriteTiffThumbnail(t, *thumbnail))
        return fail(u"Put of icon failed, file may be corrupted");
    return 0;
}

void TiffOptionsDialog(cImageLibInstance* instance) {
    cTiffSettings* settings = TiffSettingsOf(instance);
    if (settings == nullptr)
        return;
    // The position in this list is the stored value, so the order must stay that of the
    // compression table in TiffSave.
    const cWString choices[] = {nBase::nUserInteraction::LocalizedText(kTiffTextNone),
                                nBase::nUserInteraction::LocalizedText(kTiffTextLzw),
                                nBase::nUserInteraction::LocalizedText(kTiffTextPackBits), cWString(u"JPG")};
    cImageLibOptionsWindow window;
    window.titleText = kTiffTextOptionsTitle;
    window.labelText = kTiffTextCompressionLabel;
    window.choices = choices;
    window.choiceCount = 4;
    // The window gets the address of the setting itself, so a value stored through it is what the
    // next TiffSave with this instance uses.
    window.value = &settings->compression;
    ShowImageLibOptionsWindow(window);
}
