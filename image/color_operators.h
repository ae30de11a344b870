#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// One-pixel operators of the colour-model paint modes (Colorize, Hue, Saturation, Value). Each takes the
// destination D and the source S (both premultiplied, both alphas non-zero) and returns the new destination; the
// forms with an opacity o (0..254) weight the move by (o * S.A) >> 8 instead of S.A.

// Moves every channel of d toward r by the weight k (0..255).
cRGBAPixel BlendPixelToward(cRGBAPixel r, cRGBAPixel d, int32_t k);

// Hue in degrees 0..360, saturation and value 0..255; outputs 0..255.
void HsvToRgb(int32_t hue, int32_t saturation, int32_t value, int32_t* outR, int32_t* outG, int32_t* outB);

// One channel of an HSL colour; the hue is on a 0..255 circle.
int32_t HslChannel(double m1, double m2, double hue);

cRGBAPixel ColorizePixel(cRGBAPixel d, cRGBAPixel s);
cRGBAPixel ColorizePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity);
cRGBAPixel HuePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity);

// A pixel's HSV as the HSV modes round it: hue in whole degrees (0..360), saturation and value 0..255.
struct cHsvBytes {
    int32_t hue, saturation, value;
};
cHsvBytes HsvBytesOf(cRGBAPixel p);
// HuePixelWithOpacity in parts, for kernels that keep a part over many pixels: the pixel d is moved toward (with
// BlendPixelToward, by k = (opacity * S.A) >> 8) HueTarget(d, HsvBytesOf(d), HsvBytesOf(s).hue).
cRGBAPixel HueTarget(cRGBAPixel d, const cHsvBytes& destination, int32_t sourceHue);
cRGBAPixel SaturationPixel(cRGBAPixel d, cRGBAPixel s);
cRGBAPixel SaturationPixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity);
cRGBAPixel ValuePixel(cRGBAPixel d, cRGBAPixel s);
cRGBAPixel ValuePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity);
