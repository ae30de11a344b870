/*
 * Turns image pixels into 16-bit keys through lookup tables, with all the work done during
 * construction. BuildMask checks the two blocks and picks one builder by colour model. That
 * builder first turns its three bands into tables, then walks the image row by row, looks up each
 * component and writes the sample at the same position in the mask. RGB and YCbCr share
 * ChromaKeyOfBytes, while HSL scales its own product because hue weights run to 359 instead of
 * 255.
 */
#include "effects/engines/chroma_key_mask.h"

#include <cstddef>
#include <vector>

#include "foundation/color_space.h"
#include "image/mask_block.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

// 65535 minus the product of three byte memberships scaled so that 255 x 255 x 255 gives 65535.
uint16_t ChromaKeyOfBytes(uint32_t t1, uint32_t t2, uint32_t t3) {
    // The division truncates, so keys round up towards kept: weights 128, 255, 255 give 32896 and
    // a key of 32639.
    const uint64_t product = uint64_t(t1) * t2 * t3 * 257u / 65025u;
    return uint16_t(65535u - product);
}

} // namespace

cRenderChromaKeyerMask::cRenderChromaKeyerMask(cMask16Block* mask, const cRGBABlock* image,
                                               const cColorChannelRange* range1, const cColorChannelRange* range2,
                                               const cColorChannelRange* range3, int32_t colourModel)
    : mMask(mask), mImage(image), mRange1(range1), mRange2(range2), mRange3(range3), mColourModel(colourModel) {
    BuildMask();
}

// Callers pass uninitialised arrays, so both paths have to fill all 256 entries.
void cRenderChromaKeyerMask::ByteTable(const cColorChannelRange* range, uint8_t table[256]) {
    if (range != nullptr) {
        range->BuildLevelTable(table);
        return;
    }
    for (int32_t v = 0; v < 256; ++v)
        table[v] = 255;
}

void cRenderChromaKeyerMask::BuildMask() {
    // The null tests come first because the later ones dereference both pointers. A mask larger
    // than the image passes, and its extra samples keep their values.
    if (mMask == nullptr || mImage == nullptr || !mMask->HasSamples() || !mImage->HasPixels() ||
        mMask->mWidth < mImage->Width() || mMask->mHeight < mImage->Height())
        return;
    switch (mColourModel) {
    case kChromaKeyRGB:
        BuildMaskRGB();
        break;
    case kChromaKeyYCbCr:
        BuildMaskYCbCr();
        break;
    case kChromaKeyHSL:
        BuildMaskHSL();
        break;
    default:
        break;
    }
}

void cRenderChromaKeyerMask::BuildMaskRGB() {
    uint8_t red[256], green[256], blue[256];
    ByteTable(mRange1, red);
    ByteTable(mRange2, green);
    ByteTable(mRange3, blue);
    const int32_t width = mImage->Width();
    for (int32_t y = 0; y < mImage->Height(); ++y) {
        const cRGBAPixel* in = mImage->Row(y);
        uint16_t* out = mMask->Row(y);
        int32_t x = 0;
        // Whole groups of four only; a width of 23 leaves x at 20 and the last three pixels to the
        // next loop.
        for (; x + 4 <= width; x += 4)
            for (int32_t k = 0; k < 4; ++k)
                out[x + k] = ChromaKeyOfBytes(red[in[x + k].r], green[in[x + k].g], blue[in[x + k].b]);
        for (; x < width; ++x)
            out[x] = ChromaKeyOfBytes(red[in[x].r], green[in[x].g], blue[in[x].b]);
    }
}

void cRenderChromaKeyerMask::BuildMaskYCbCr() {
    uint8_t luma[256], blue[256], red[256];
    ByteTable(mRange1, luma);
    ByteTable(mRange2, blue);
    ByteTable(mRange3, red);
    const int32_t width = mImage->Width();
    // Cb, Y, Cr, A per pixel.
    std::vector<uint8_t> packed(size_t(width) * 4);
    for (int32_t y = 0; y < mImage->Height(); ++y) {
        // One row's buffer is reused, so each row must be converted before its lookups.
        SpanToYuva444(mImage->Row(y), packed.data(), width);
        uint16_t* out = mMask->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = packed.data() + size_t(x) * 4;
            out[x] = ChromaKeyOfBytes(luma[p[1]], blue[p[0]], red[p[2]]);
        }
    }
}

void cRenderChromaKeyerMask::BuildMaskHSL() {
    // Indexed by whole steps 0 to 359, with 359 also the full weight.
    int32_t hue[360];
    if (mRange1 != nullptr) {
        mRange1->BuildHueTable(hue);
    } else {
        for (int32_t& h : hue)
            h = 359;
    }
    uint8_t saturation[256], lightness[256];
    ByteTable(mRange2, saturation);
    ByteTable(mRange3, lightness);
    constexpr uint64_t kFull = 359u * 255u * 255u;
    for (int32_t y = 0; y < mImage->Height(); ++y) {
        const cRGBAPixel* in = mImage->Row(y);
        uint16_t* out = mMask->Row(y);
        for (int32_t x = 0; x < mImage->Width(); ++x) {
            double h = 0.0, s = 0.0, l = 0.0;
            RGBToHSL(in[x].r / 255.0, in[x].g / 255.0, in[x].b / 255.0, &h, &s, &l);
            // Truncation keeps the index within the 360 entries for h up to 1: 0.5 reads entry
            // 179. The full product times 65535 is about 1.5e12, hence the 64-bit arithmetic.
            const uint64_t product = uint64_t(hue[int32_t(h * 359.0)]) * saturation[int32_t(s * 255.0)] *
                                     lightness[int32_t(l * 255.0)] * 65535u / kFull;
            out[x] = uint16_t(65535u - product);
        }
    }
}
