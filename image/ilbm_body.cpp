#include "image/ilbm_body.h"

#include <algorithm>
#include <memory>
#include <new>

#include "foundation/byte_helpers.h"
#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

// One ByteRun1 plane row of rowBytes bytes. Runs are cut at the row's end (a cut literal consumes only what it
// copies; -128 repeats 129 times); when the data ends first the rest of the row is zero. Returns the new position.
const uint8_t* DecodeByteRun1Row(const uint8_t* source, const uint8_t* end, uint8_t* row, int32_t rowBytes) {
    int32_t filled = 0;
    while (filled < rowBytes && source < end) {
        const int32_t n = int8_t(*source++);
        const int32_t room = rowBytes - filled;
        if (n >= 0) {
            const int32_t run = std::min<int64_t>({n + 1, room, end - source});
            CopyBytes(row + filled, source, run);
            source += run;
            filled += run;
        } else {
            if (source >= end) {
                break;
            }
            const int32_t run = std::min(1 - n, room);
            FillBytes(row + filled, *source++, run);
            filled += run;
        }
    }
    ZeroBytes(row + filled, rowBytes - filled);
    return source;
}

// Puts the planes of one component into the pixel bits from lowBit up: planes count planes, aligned to the
// component's most significant bit (plane j sets bit j - planes + 8; planes below bit 0 are dropped).
void OrComponentPlanes(const uint8_t* planes, int32_t planeBytes, uint32_t* pixels, int32_t width, int32_t first,
                       int32_t count, int32_t lowBit) {
    for (int32_t j = 0; j < count; ++j) {
        const int32_t bit = j - count + 8;
        if (bit < 0) {
            continue;
        }
        OrBitPlane(planes + int64_t(first + j) * planeBytes, pixels, width, 1u << (lowBit + bit));
    }
}

uint32_t PaletteColour(const uint8_t* palette, uint32_t index) {
    const uint8_t* entry = palette + 3 * (index & 0xFF);
    return 0xFF000000u | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
}

// Hold-and-modify: the top two bits of each value pick a palette entry or replace one component by the data bits
// (dataBits wide, shifted to the top of the byte); the colour carries over from pixel to pixel within the row.
void DecodeHoldAndModify(uint32_t* pixels, int32_t width, const uint8_t* palette, int32_t dataBits) {
    const uint32_t dataMask = (1u << dataBits) - 1;
    const int32_t shift = 8 - dataBits;
    uint32_t colour = PaletteColour(palette, 0);
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t value = pixels[x];
        const uint32_t data = (value & dataMask) << shift;
        switch ((value >> dataBits) & 3) {
        case 0:
            colour = PaletteColour(palette, value & dataMask);
            break;
        case 1:
            colour = (colour & 0xFFFFFF00u) | data;
            break;
        case 2:
            colour = (colour & 0xFF00FFFFu) | data << 16;
            break;
        default:
            colour = (colour & 0xFFFF00FFu) | data << 8;
            break;
        }
        pixels[x] = colour | 0xFF000000u;
    }
}

} // namespace

int32_t DecodeIlbmBody(const uint8_t* body, const uint8_t* palette, int32_t paletteBytes,
                       const cIlbmBitmapHeader& header, cRGBABlock* image, uint32_t displayMode, const uint8_t* end,
                       bool pbm) {
    const int32_t planes = header.planes;
    if (planes == 0 || header.width == 0 || header.height == 0) {
        ReportDamagedFile(471);
        return -1;
    }
    if (planes > 32) {
        ReportDamagedFile(751);
        return -1;
    }
    if (pbm && planes != 8) {
        ReportDamagedFile(761);
        return -1;
    }
    if (image == nullptr || body == nullptr || end == nullptr) {
        return -1;
    }

    // Every index looks up a full table of 256 entries: the file's map (missing entries black) or a grey ramp.
    uint8_t table[768] = {};
    if (palette != nullptr) {
        CopyBytes(table, palette, std::clamp(paletteBytes, 0, 768));
    } else {
        const int32_t entries = 1 << std::min(planes, 8);
        for (int32_t i = 0; i < entries; ++i) {
            const uint8_t grey = uint8_t(i * 256 / entries);
            table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = grey;
        }
    }

    const int32_t rowWidth = (int32_t(header.width) + 15) & ~15;
    const int32_t planeBytes = rowWidth / 8;
    const int32_t planeRows = planes + (header.masking == 1 ? 1 : 0);
    const int64_t bufferBytes = int64_t(planeRows) * (rowWidth + 128) / 8 + 1024;
    std::unique_ptr<uint8_t[]> planeBuffer(new (std::nothrow) uint8_t[size_t(bufferBytes)]);
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t(rowWidth)]);
    if (!planeBuffer || !pixels) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }

    const int32_t rows = image->HasPixels() ? std::min<int32_t>(image->Height(), header.height) : 0;
    const int32_t copied = image->HasPixels() ? std::min<int32_t>(image->Width(), header.width) : 0;
    const int64_t rowBytes = int64_t(planeRows) * planeBytes;
    uint32_t* row = pixels.get();
    uint8_t* planeData = planeBuffer.get();
    const int32_t alphaMode = GetAlphaLoadMode();

    for (int32_t y = 0; y < rows; ++y) {
        if (body >= end) {
            ReportDamagedFile(781);
            break;
        }
        ZeroBytes(row, int64_t(rowWidth) * 4);
        if (header.compression != 0) {
            // A chunky row is one run stream (its runs may cross every eighth of the row); a planar row is one
            // stream per plane.
            int32_t k = 0;
            if (pbm) {
                body = DecodeByteRun1Row(body, end, planeData, rowWidth);
                k = 8;
            }
            for (; k < planeRows; ++k) {
                body = DecodeByteRun1Row(body, end, planeData + int64_t(k) * planeBytes, planeBytes);
            }
        } else {
            const int64_t present = std::min<int64_t>(rowBytes, end - body);
            CopyBytes(planeData, body, present);
            ZeroBytes(planeData + present, rowBytes - present);
            body += present;
        }

        if (pbm) {
            for (int32_t x = 0; x < rowWidth; ++x) {
                row[x] = planeData[x];
            }
            ExpandPaletteIndices(row, table, 256, rowWidth);
        } else if (planes == 32 || planes == 24) {
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, 0, 8, 16);
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, 8, 8, 8);
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, 16, 8, 0);
            if (planes == 32) {
                OrComponentPlanes(planeData, planeBytes, row, rowWidth, 24, 8, 24);
            } else {
                for (int32_t x = 0; x < rowWidth; ++x) {
                    row[x] |= 0xFF000000u;
                }
            }
        } else if (planes <= 8) {
            for (int32_t k = 0; k < planes; ++k) {
                OrBitPlane(planeData + int64_t(k) * planeBytes, row, rowWidth, 1u << k);
            }
            if (planes == 6 && (displayMode & kIlbmExtraHalfBrite) != 0) {
                for (int32_t x = 0; x < rowWidth; ++x) {
                    const uint32_t index = row[x];
                    const uint32_t colour = PaletteColour(table, index & 31);
                    row[x] = index < 32 ? colour : 0xFF000000u | ((colour >> 1) & 0x7F7F7Fu);
                }
            } else if (planes == 6 && (displayMode & kIlbmHoldAndModify) != 0) {
                DecodeHoldAndModify(row, rowWidth, table, 4);
            } else if (planes == 8 && (displayMode & kIlbmHoldAndModify) != 0) {
                DecodeHoldAndModify(row, rowWidth, table, 6);
            } else {
                ExpandPaletteIndices(row, table, 256, rowWidth);
            }
        } else {
            // Deep pictures: a third of the planes per component, left-over planes ignored.
            const int32_t perComponent = planes / 3;
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, 0, perComponent, 16);
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, perComponent, perComponent, 8);
            OrComponentPlanes(planeData, planeBytes, row, rowWidth, 2 * perComponent, perComponent, 0);
            for (int32_t x = 0; x < rowWidth; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
        CopyBytes(image->Row(y), row, int64_t(copied) * 4);
        if (!pbm && planes == 32) {
            ApplyAlphaLoadMode(image->Row(y), image->Row(y), copied, alphaMode);
        }
    }
    return 0;
}
