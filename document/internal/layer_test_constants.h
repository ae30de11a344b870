#pragma once
// Constants that many of the document's tests share: image sides, layer kinds and flags, and colours as pixels
// and as ARGB words.
#include <cstdint>

#include "document/layer.h"
#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

// The side of the small test images, and of images two tiles across and down whose second tiles are partial.
constexpr int32_t kSmallImageSide = 8;
constexpr int32_t kTwoTileSide = 70;

constexpr int32_t kImage = cLayer::kTypeImage;
constexpr int32_t kSequence = cLayer::kTypeSequence;
constexpr uint32_t kLocked = cLayer::kFlagLocked;
constexpr uint32_t kHidden = cLayer::kFlagHidden;

// Two distinct pixels, the first not opaque.
constexpr cRGBAPixel kSampleA{10, 20, 30, 40};
constexpr cRGBAPixel kSampleB{0, 0, 200, 255};

constexpr cRGBAPixel kRedPixel{0, 0, 255, 255};
constexpr cRGBAPixel kGreenPixel{0, 255, 0, 255};
constexpr cRGBAPixel kBluePixel{255, 0, 0, 255};
constexpr cRGBAPixel kWhitePixel{255, 255, 255, 255};

constexpr uint32_t kRedArgb = 0xFFFF0000u;
constexpr uint32_t kGreenArgb = 0xFF00FF00u;
constexpr uint32_t kBlueArgb = 0xFF0000FFu;
constexpr uint32_t kWhiteArgb = 0xFFFFFFFFu;

// A pixel as the 32-bit word it is in memory.
inline uint32_t PixelAt(const cRGBABlock& image, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(image.Row(y))[x];
}

// A pixel as an ARGB word.
inline uint32_t Word(const cRGBAPixel& p) {
    return uint32_t(p.b) | (uint32_t(p.g) << 8) | (uint32_t(p.r) << 16) | (uint32_t(p.a) << 24);
}
