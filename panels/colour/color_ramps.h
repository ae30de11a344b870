#pragma once
// The colour ramps that the colour sliders and the picker field show: each routine fills a whole picture, opaque,
// from the values it is given and nothing else, so that it can be measured on its own. A picture of 0 pixels, or one
// without pixels, is left alone; a picture too small for a formula's divisor takes the divisor as 1 rather than
// dividing by zero.
#include <cstdint>

class cRGBABlock;
struct cRGBAPixel;

// The channel a ramp runs through.
enum class eColorRampChannel : int32_t { kRed, kGreen, kBlue };

// --- the slider ramps (one run of colours from left to right; every row equals the first) ---

// The hue rainbow: six runs of about a sixth of the width each, starting from pure red: green rising, red falling,
// blue rising, green falling, red rising, blue falling.
void RenderHueRamp(cRGBABlock& ramp);
// The colour with one channel swept from 0 (left) toward 255: column b takes 256 / width x b.
void RenderChannelRamp(cRGBABlock& ramp, cRGBAPixel color, eColorRampChannel channel);
// The hue/saturation/lightness colour (hue 0..359, the others 0..255) with the saturation, or the lightness, swept
// from 0 (left) toward 1.
void RenderSaturationRamp(cRGBABlock& ramp, int32_t hue, int32_t lightness);
void RenderLightnessRamp(cRGBABlock& ramp, int32_t hue, int32_t saturation);

// --- the picker (modes 0..6 of the picker sub-panel; any other mode draws nothing) ---

inline constexpr uint32_t kPickerModeSaturationLightness = 0; // field: HSL saturation x lightness; strip: hue
inline constexpr uint32_t kPickerModeHueSaturation = 1;       // field: hue x HSL saturation; strip: lightness
inline constexpr uint32_t kPickerModeHueLightness = 2;        // field: hue x HSL lightness; strip: saturation
inline constexpr uint32_t kPickerModeRedGreen = 3;            // field: red x green; strip: blue
inline constexpr uint32_t kPickerModeRedBlue = 4;             // field: red x blue; strip: green
inline constexpr uint32_t kPickerModeGreenBlue = 5;           // field: green x blue; strip: red
inline constexpr uint32_t kPickerModeHSV = 6;                 // field: HSV saturation x value; strip: hue
inline constexpr uint32_t kPickerModeCount = 7;

// The picker's vertical strip, from the top: the hue rainbow (modes 0 and 6), a grey ramp from white to black
// (modes 1 and 2) or the blue, green or red channel alone from 255 to 0 (modes 3, 4 and 5); every pixel of a row
// alike.
void RenderPickerStrip(cRGBABlock& strip, uint32_t mode);
// The picker's field for the mode. hue 0..359, saturation and lightness 0..255 are the edited pen's HSL copy; color
// is the edited colour, whose fixed channel the three red/green/blue planes keep.
void RenderPickerField(cRGBABlock& field, uint32_t mode, int32_t hue, int32_t saturation, int32_t lightness,
                       cRGBAPixel color);
