#pragma once
// The drawing and the pointer geometry of the colour channel range editors: the ramp of a channel's colours under the
// band, the band itself (a trapezoid with four coloured bars, or four spokes and an arc on the hue wheel), the handle
// a press on the graph picks, and the texts of the four position fields. Pure functions over an image and a range,
// so the editors stay a thin layer of gadgets over them.
#include <cstdint>

#include "effects/params/color_channel_range.h"
#include "foundation/wide_string.h"

class cRGBABlock;

namespace nFilterStack {

// The ramps under the band, one per editor style family.
enum class eChannelRamp : int32_t { kGrey, kRed, kGreen, kBlue, kU, kV, kSaturation, kHue, kHueWheel };

// The four positions of a range, in the order of the fields and the handles.
constexpr int32_t kChannelSoftnessIn = 0;
constexpr int32_t kChannelToleranceIn = 1;
constexpr int32_t kChannelToleranceOut = 2;
constexpr int32_t kChannelSoftnessOut = 3;
constexpr int32_t kChannelNoHandle = -1;

// The colour of ramp position j of count (alpha 255).
uint32_t ChannelRampColor(eChannelRamp ramp, int32_t j, int32_t count);
// Paints count pixels from column index in every row from firstRow on (rows of them, never past the image's height)
// with the ramp; count is clamped to 0 .. the image's width, and pixels right of the image are skipped. The hue wheel
// ignores the arguments and paints the whole (square) image.
void DrawChannelRamp(cRGBABlock* image, eChannelRamp ramp, int32_t index, int32_t firstRow, int32_t count,
                     int32_t rows);
// The band over a linear ramp: the trapezoid rising from softness in to tolerance in, flat to tolerance out and
// falling to softness out in white, yellow bars at the softness positions and cyan bars at the tolerance positions,
// each line `scale` pixels thick.
void DrawChannelBand(cRGBABlock* image, const cColorChannelRange& value, int32_t scale);
// The band on the hue wheel: spokes from the centre to the four positions (tolerances white, softnesses black) and a
// white arc between the tolerances just inside the rim. graphWidth is the wheel's width in pixels.
void DrawHueWheelBand(cRGBABlock* image, const cColorChannelRange& value, int32_t graphWidth);
// A disabled range's graph: the whole image darkened by a half-transparent grey.
void DarkenChannelGraph(cRGBABlock* image);

// The handle a press at pixel column x of a graph `width` pixels wide picks: the nearest position, the tolerance
// handle on the pointer's side when both tolerances coincide, softness out when it is nearer than the pick.
int32_t PickChannelHandle(const cColorChannelRange& value, int32_t x, int32_t width);
// The position of a handle (0 for another index).
double ChannelPosition(const cColorChannelRange& value, int32_t handle);
// Moves one position through its ordering setter; another index changes nothing.
void SetChannelPosition(cColorChannelRange& value, int32_t handle, double x);

// The text a field shows: the position in 255ths, or for hues the fraction of the turn in 359ths of it.
cWString ChannelFieldText(double position, bool hue);
// A typed field text as a position: the number over 255 (hues: over 359).
double ChannelFieldValue(const cWString& text, bool hue);

// The angle of a pointer around the wheel's centre as a fraction of a full turn, counter-clockwise from three
// o'clock on the screen (y grows downwards); straight up or down when x is the centre's.
double HueWheelPointerTurn(double x, double y, double centreX, double centreY);
// The range turned by a fraction of a turn: every position scaled to the wheel's 359/360 and shifted by the turn,
// through the setters from softness out inwards.
void TurnChannelRange(cColorChannelRange& value, double turn);

} // namespace nFilterStack
