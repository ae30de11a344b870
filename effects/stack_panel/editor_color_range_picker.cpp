#include "effects/stack_panel/editor_color_range_picker.h"

#include "effects/params/parameter_color.h"
#include "foundation/color_space.h"

namespace nFilterStack {

namespace {

// The sample as a straight colour: opaque stays as it is, otherwise each colour byte x 255 / alpha; alpha 255.
cRGBAPixel RangePickStraight(cRGBAPixel sample) {
    cRGBAPixel straight = sample;
    if (sample.a != 255) {
        const int32_t a = sample.a;
        straight.r = static_cast<uint8_t>(sample.r * 255 / a > 255 ? 255 : sample.r * 255 / a);
        straight.g = static_cast<uint8_t>(sample.g * 255 / a > 255 ? 255 : sample.g * 255 / a);
        straight.b = static_cast<uint8_t>(sample.b * 255 / a > 255 ? 255 : sample.b * 255 / a);
    }
    straight.a = 255;
    return straight;
}

cColorChannelRange PickedRange(cColorChannelRange range, eRangePick pick, double c) {
    switch (pick) {
    case eRangePick::kExact:
        range.softnessIn = c - kExactPickMargin;
        range.toleranceIn = c;
        range.toleranceOut = c;
        range.softnessOut = c + kExactPickMargin;
        break;
    case eRangePick::kIncludeSoftness:
        if (c > range.softnessOut) {
            range.SetSoftnessOut(c);
        } else if (c < range.softnessIn) {
            range.SetSoftnessIn(c);
        }
        break;
    case eRangePick::kIncludeTolerance:
        if (c > range.toleranceOut) {
            range.SetToleranceOut(c);
        } else if (c < range.toleranceIn) {
            range.SetToleranceIn(c);
        }
        break;
    case eRangePick::kExcludeSoftness:
        // A tie moves the out end.
        if (c - range.softnessIn >= range.softnessOut - c) {
            range.SetSoftnessOut(c);
        } else {
            range.SetSoftnessIn(c);
        }
        break;
    case eRangePick::kExcludeTolerance:
        if (c - range.toleranceIn >= range.toleranceOut - c) {
            range.SetToleranceOut(c);
        } else {
            range.SetToleranceIn(c);
        }
        break;
    }
    return range;
}

// The exclude picks only narrow a band the colour lies strictly inside.
bool RangePickApplies(const cColorChannelRange& range, eRangePick pick, double c) {
    switch (pick) {
    case eRangePick::kExcludeSoftness:
        return range.softnessIn < c && c < range.softnessOut;
    case eRangePick::kExcludeTolerance:
        return range.toleranceIn < c && c < range.toleranceOut;
    default:
        return true;
    }
}

} // namespace

void RangePickChannels(int32_t colorModel, cRGBAPixel color, double channels[3]) {
    const int32_t r = color.r;
    const int32_t g = color.g;
    const int32_t b = color.b;
    switch (colorModel) {
    case kColorModelYUV:
        channels[0] = ((1051 * r + 2064 * g + 401 * b + 67584) >> 12) / 255.0;
        channels[1] = ((1799 * b - 1191 * g - 607 * r + 526336) >> 12) / 255.0;
        channels[2] = ((1799 * r - 1506 * g - 295 * b + 526336) >> 12) / 255.0;
        break;
    case kColorModelHSL:
        RGBToHSL(r / 255.0, g / 255.0, b / 255.0, &channels[0], &channels[1], &channels[2]);
        break;
    default:
        channels[0] = r / 255.0;
        channels[1] = g / 255.0;
        channels[2] = b / 255.0;
        break;
    }
}

bool ApplyRangePick(cParameterColorRangePicker& picker, eRangePick pick, cRGBAPixel sample, cRGBAPixel* straight) {
    if (sample.a < kRangePickMinAlpha) {
        return false;
    }
    const cRGBAPixel color = RangePickStraight(sample);
    double channels[3];
    RangePickChannels(picker.ColorModel(), color, channels);
    for (int32_t i = 0; i < 3; ++i) {
        cParameterColorChannelRange* range = picker.LinkedRange(i);
        if (range == nullptr) {
            continue;
        }
        const cColorChannelRange current = range->Value();
        if (!RangePickApplies(current, pick, channels[i])) {
            continue;
        }
        range->SetValue(PickedRange(current, pick, channels[i]));
    }
    if (straight != nullptr) {
        *straight = color;
    }
    return true;
}

} // namespace nFilterStack
