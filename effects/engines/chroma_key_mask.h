#pragma once
// The chroma-key mask: every pixel's three components looked up in three channel bands, one per component, the three
// memberships multiplied, and the complement stored as a 16-bit key, so that a pixel inside all three bands gets 0
// (keyed out) and a pixel outside any band gets 65535 (kept). The keyer filters use the mask as the new alpha.
#include <cstdint>

#include "effects/params/color_channel_range.h"

class cMask16Block;
class cRGBABlock;

// The colour models of the mask: which component each band measures.
constexpr int32_t kChromaKeyRGB = 0;   // red, green, blue bytes
constexpr int32_t kChromaKeyYCbCr = 1; // Y, Cb, Cr (BT.601 studio range, as the 4:4:4 packing gives them)
constexpr int32_t kChromaKeyHSL = 2;   // hue, saturation, lightness

// Computes the whole mask in its constructor. The image's bytes are read as stored: premultiplied pixels are judged
// by their darkened colour unless the caller un-premultiplies first. A missing band admits every value of its
// component. Sample (x, y) of the mask is written for every pixel (x, y) of the image; a mask smaller than the image,
// a missing image or mask, or a model outside the three leaves the mask as it is.
class cRenderChromaKeyerMask {
public:
    cRenderChromaKeyerMask(cMask16Block* mask, const cRGBABlock* image, const cColorChannelRange* range1,
                           const cColorChannelRange* range2, const cColorChannelRange* range3, int32_t colourModel);
    virtual ~cRenderChromaKeyerMask() = default;
    cRenderChromaKeyerMask(const cRenderChromaKeyerMask&) = delete;
    cRenderChromaKeyerMask& operator=(const cRenderChromaKeyerMask&) = delete;

private:
    void BuildMask();
    void BuildMaskRGB();
    void BuildMaskYCbCr();
    void BuildMaskHSL();
    // The byte table of a band, or 255 everywhere without one.
    static void ByteTable(const cColorChannelRange* range, uint8_t table[256]);

    cMask16Block* mMask;
    const cRGBABlock* mImage;
    const cColorChannelRange* mRange1;
    const cColorChannelRange* mRange2;
    const cColorChannelRange* mRange3;
    int32_t mColourModel;
};
