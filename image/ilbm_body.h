#pragma once
#include <cstdint>

class cRGBABlock;

// The "BMHD" bitmap header of an IFF picture, fields in machine order.
struct cIlbmBitmapHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t planes = 0;
    // 1: a mask plane follows the picture planes of every row.
    uint8_t masking = 0;
    // 0 none, any other value ByteRun1.
    uint8_t compression = 0;
    uint8_t pad = 0;
    uint16_t transparentColour = 0;
    uint8_t xAspect = 0;
    uint8_t yAspect = 0;
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
};

// Display-mode bits of the "CAMG" chunk.
constexpr uint32_t kIlbmExtraHalfBrite = 0x80;
constexpr uint32_t kIlbmHoldAndModify = 0x800;

// Decodes the "BODY" bytes from body up to end (the end of the available data) into the image, which keeps its size:
// min(image, header) rows and pixels are written, the rest is left as it was. The palette is paletteBytes bytes of
// red, green, blue triples, or null for a grey ramp. Handles 1 to 8 planes (with extra half-brite and hold-and-modify),
// 24 and 32 planes, the deeper forms in between and the chunky "PBM " form. 0 decoded (also when the data ends early,
// with the damaged-file warning 781), -1 refused (zero size or planes, more than 32 planes, a "PBM " of other than
// 8 planes, no memory), the image then unchanged.
int32_t DecodeIlbmBody(const uint8_t* body, const uint8_t* palette, int32_t paletteBytes,
                       const cIlbmBitmapHeader& header, cRGBABlock* image, uint32_t displayMode, const uint8_t* end,
                       bool pbm);
