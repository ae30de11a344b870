#include "panels/colour/color_ramps.h"

#include <algorithm>

#include "foundation/color_space.h"
#include "image/rgba_block.h"

namespace {

bool Drawable(const cRGBABlock& image) {
    return image.HasPixels() && image.Width() > 0 && image.Height() > 0;
}

// A fraction 0..1 as a byte, truncated (the slider ramps) or rounded (the picker field).
uint8_t TruncatedByte(double f) {
    return uint8_t(std::clamp(int32_t(f * 255.0), 0, 255));
}
uint8_t RoundedByte(double f) {
    return uint8_t(std::clamp(int32_t(f * 255.0 + 0.5), 0, 255));
}
uint8_t Byte(double value) {
    return uint8_t(std::clamp(int32_t(value), 0, 255));
}

// A divisor that a one-pixel picture would make zero.
double Span(int32_t size) {
    return size > 1 ? double(size - 1) : 1.0;
}
int32_t IntegerSpan(int32_t size) {
    return size > 1 ? size - 1 : 1;
}

// Every row below the first becomes a copy of it.
void CopyFirstRow(cRGBABlock& image) {
    for (int32_t y = 1; y < image.Height(); ++y) {
        CopyPixels32(&image.At(0, y), &image.At(0, 0), image.Width());
    }
}

void FillRow(cRGBABlock& image, int32_t y, cRGBAPixel pixel) {
    uint32_t word = 0;
    static_assert(sizeof(word) == sizeof(pixel));
    __builtin_memcpy(&word, &pixel, sizeof(word));
    FillPixels32(&image.At(0, y), image.Width(), &word);
}

// The colour of step j of run `run` of the six-run rainbow, step being the channel step per column (or row). A
// rising channel takes j x step; a falling one starts at 255 and takes (count - j) x step after; the two other
// channels hold the values of the run's ends, so each run goes exactly from one corner colour to the next.
cRGBAPixel RainbowStep(int32_t run, int32_t j, double count, double step) {
    const uint8_t rising = Byte(j * step);
    const uint8_t falling = j == 0 ? 255 : Byte((count - j) * step);
    switch (run) {
    case 0: // red to yellow
        return {0, rising, 255, 255};
    case 1: // yellow to green
        return {0, 255, falling, 255};
    case 2: // green to cyan
        return {rising, 255, 0, 255};
    case 3: // cyan to blue
        return {255, falling, 0, 255};
    case 4: // blue to magenta
        return {255, 0, rising, 255};
    case 5: // magenta to red
        return {falling, 0, 255, 255};
    default:
        return {0, 0, 255, 255};
    }
}

cRGBAPixel HSLPixel(double h, double s, double l, uint8_t (*toByte)(double)) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    HSLToRGB(h, s, l, &r, &g, &b);
    return {toByte(b), toByte(g), toByte(r), 255};
}

// The part of the HSL conversion that depends on the hue alone, for one channel: the channel is the low value m1,
// the high value m2, or lies on a 60-degree run between them at `degrees` into it. Along a saturation or lightness
// ramp only m1 and m2 change, so the hue is placed once and each column takes the same arithmetic as the whole
// conversion (HSLToRGB), step for step, and so the same bits.
struct cHueRunPlace {
    enum eKind : int32_t { kLow, kHigh, kOnRun } kind = kLow;
    double degrees = 0.0;
};

cHueRunPlace PlaceHue(double hue) {
    if (hue > 360.0)
        hue -= 360.0;
    if (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0)
        return {cHueRunPlace::kOnRun, hue};
    if (hue < 180.0)
        return {cHueRunPlace::kHigh, 0.0};
    if (hue < 240.0)
        return {cHueRunPlace::kOnRun, 240.0 - hue};
    return {cHueRunPlace::kLow, 0.0};
}

double ChannelAt(const cHueRunPlace& place, double m1, double m2) {
    switch (place.kind) {
    case cHueRunPlace::kLow:
        return m1;
    case cHueRunPlace::kHigh:
        return m2;
    default:
        return m1 + (m2 - m1) * place.degrees / 60.0;
    }
}

// The red, green and blue places of the hue h (0..1), as HSLToRGB reckons them.
struct cHuePlaces {
    cHueRunPlace r, g, b;
    explicit cHuePlaces(double h)
        : r(PlaceHue(360.0 * h + 120.0)), g(PlaceHue(360.0 * h)), b(PlaceHue(360.0 * h - 120.0)) {}
};

// The pixel of saturation s and lightness l at the hue's places (s = 0 is the grey of lightness l).
cRGBAPixel PlacedHSLPixel(const cHuePlaces& places, double s, double l) {
    if (s == 0.0) {
        const uint8_t grey = TruncatedByte(l);
        return {grey, grey, grey, 255};
    }
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    return {TruncatedByte(ChannelAt(places.b, m1, m2)), TruncatedByte(ChannelAt(places.g, m1, m2)),
            TruncatedByte(ChannelAt(places.r, m1, m2)), 255};
}

} // namespace

void RenderHueRamp(cRGBABlock& ramp) {
    if (!Drawable(ramp)) {
        return;
    }
    const double count = ramp.Width() / 6.0;
    const double step = 256.0 / count;
    int32_t run = 0;
    int32_t j = 0;
    for (int32_t x = 0; x < ramp.Width(); ++x) {
        ramp.At(x, 0) = RainbowStep(run, j, count, step);
        if (++j >= count) {
            ++run;
            j = 0;
        }
    }
    CopyFirstRow(ramp);
}

void RenderChannelRamp(cRGBABlock& ramp, cRGBAPixel color, eColorRampChannel channel) {
    if (!Drawable(ramp)) {
        return;
    }
    const double step = 256.0 / ramp.Width();
    color.a = 255;
    uint8_t& swept = channel == eColorRampChannel::kRed     ? color.r
                     : channel == eColorRampChannel::kGreen ? color.g
                                                            : color.b;
    for (int32_t x = 0; x < ramp.Width(); ++x) {
        swept = Byte(step * x);
        ramp.At(x, 0) = color;
    }
    CopyFirstRow(ramp);
}

void RenderSaturationRamp(cRGBABlock& ramp, int32_t hue, int32_t lightness) {
    if (!Drawable(ramp)) {
        return;
    }
    const int32_t width = ramp.Width();
    const cHuePlaces places(hue / 360.0);
    const double l = lightness / 255.0;
    for (int32_t x = 0; x < width; ++x) {
        ramp.At(x, 0) = PlacedHSLPixel(places, double(x) / width, l);
    }
    CopyFirstRow(ramp);
}

void RenderLightnessRamp(cRGBABlock& ramp, int32_t hue, int32_t saturation) {
    if (!Drawable(ramp)) {
        return;
    }
    const int32_t width = ramp.Width();
    const cHuePlaces places(hue / 360.0);
    const double s = saturation / 255.0;
    for (int32_t x = 0; x < width; ++x) {
        ramp.At(x, 0) = PlacedHSLPixel(places, s, double(x) / width);
    }
    CopyFirstRow(ramp);
}

void RenderPickerStrip(cRGBABlock& strip, uint32_t mode) {
    if (!Drawable(strip) || mode >= kPickerModeCount) {
        return;
    }
    const int32_t height = strip.Height();
    if (mode == kPickerModeSaturationLightness || mode == kPickerModeHSV) {
        // Six whole runs; the rows left under them (fewer than six) stay red, as does a strip under six rows high.
        const int32_t count = height / 6;
        const double step = count > 0 ? 256.0 / count : 0.0;
        for (int32_t y = 0; y < height; ++y) {
            const int32_t run = count > 0 ? y / count : 6;
            FillRow(strip, y, RainbowStep(run, count > 0 ? y % count : 0, count, step));
        }
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t value = uint8_t(std::min(int64_t(height - y) * 256 / height, int64_t(255)));
        cRGBAPixel pixel{0, 0, 0, 255};
        switch (mode) {
        case kPickerModeRedGreen:
            pixel.b = value;
            break;
        case kPickerModeRedBlue:
            pixel.g = value;
            break;
        case kPickerModeGreenBlue:
            pixel.r = value;
            break;
        default: // the grey ramps of modes 1 and 2
            pixel = {value, value, value, 255};
            break;
        }
        FillRow(strip, y, pixel);
    }
}

void RenderPickerField(cRGBABlock& field, uint32_t mode, int32_t hue, int32_t saturation, int32_t lightness,
                       cRGBAPixel color) {
    if (!Drawable(field) || mode >= kPickerModeCount) {
        return;
    }
    const int32_t width = field.Width();
    const int32_t height = field.Height();
    const double spanX = Span(width);
    const double spanY = Span(height);
    const double h = hue / 360.0;
    const double s = saturation / 255.0;
    const double l = lightness / 255.0;
    constexpr double kHueTurn = 359.0 / 360.0;
    if (mode >= kPickerModeRedGreen && mode <= kPickerModeGreenBlue) {
        // A plane between two corner colours along x, plus a third channel rising along y, in integer steps.
        const int64_t ix = IntegerSpan(width);
        const int64_t iy = IntegerSpan(height);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t down = uint8_t(std::min<int64_t>(y * int64_t(255) / iy, 255));
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t across = uint8_t(std::min<int64_t>(x * int64_t(255) / ix, 255));
                cRGBAPixel& pixel = field.At(x, y);
                if (mode == kPickerModeRedGreen) {
                    pixel = {color.b, down, across, 255};
                } else if (mode == kPickerModeRedBlue) {
                    pixel = {down, color.g, across, 255};
                } else {
                    pixel = {down, across, color.r, 255};
                }
            }
        }
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const double fy = 1.0 - y / spanY;
        for (int32_t x = 0; x < width; ++x) {
            const double fx = x / spanX;
            cRGBAPixel& pixel = field.At(x, y);
            switch (mode) {
            case kPickerModeSaturationLightness:
                pixel = HSLPixel(h, 1.0 - fx, fy, RoundedByte);
                break;
            case kPickerModeHueSaturation:
                pixel = HSLPixel(fx * kHueTurn, fy, l, RoundedByte);
                break;
            case kPickerModeHueLightness:
                pixel = HSLPixel(fx * kHueTurn, s, fy, RoundedByte);
                break;
            default: { // HSV
                double r = 0.0;
                double g = 0.0;
                double b = 0.0;
                HSVToRGB(h, fx, fy, &r, &g, &b);
                pixel = {RoundedByte(b), RoundedByte(g), RoundedByte(r), 255};
                break;
            }
            }
        }
    }
}
