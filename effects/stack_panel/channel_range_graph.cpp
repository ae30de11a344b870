/*
 * Draws the graphs of a colour channel range and translates between its positions, pixels, angles
 * and field texts. A graph is built in layers on one image: DrawChannelRamp first, then the linear
 * or the wheel band, and for a disabled range the darkening cover last, since each step paints
 * over what is there. Positions are fractions of the graph's width or of the wheel's turn. Nothing
 * is kept between calls, so the image and the range carry all the state.
 */
#include "effects/stack_panel/channel_range_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/color_space.h"
#include "image/raster_draw.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// All are 0xAARRGGBB. The two covers have an alpha below 255 because they are blended over a
// finished picture; the others replace pixels.
constexpr uint32_t kBandWhite = 0xFFFFFFFF;
constexpr uint32_t kBandSoftness = 0xFFFFFF00;
constexpr uint32_t kBandTolerance = 0xFF00FFFF;
constexpr uint32_t kBandDisabledCover = 0x80404040;
constexpr uint32_t kWheelCover = 0x40202020;
constexpr uint32_t kWheelSoftness = 0xFF000000;

// The clamp keeps a channel from spilling into its neighbour's bits: ramp position j == count
// gives 256, which would otherwise carry into the next byte.
uint32_t Opaque(int32_t r, int32_t g, int32_t b) {
    return 0xFF000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
           uint32_t(std::clamp(b, 0, 255));
}

uint32_t HueColor(double hue, double saturation) {
    double r = 0;
    double g = 0;
    double b = 0;
    HSLToRGB(hue, saturation, 0.5, &r, &g, &b);
    return Opaque(int32_t(r * 255.0), int32_t(g * 255.0), int32_t(b * 255.0));
}

void CoverWith(cRGBABlock* image, uint32_t argb) {
    const cRGBAPixel cover = ArgbPixel(argb);
    for (int32_t y = 0; y < image->Height(); ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < image->Width(); ++x)
            row[x] = ComposePixelOver(cover, row[x]);
    }
}

// The band's angle on the wheel: the whole axis spans 359/360 of a turn, counter-clockwise on the screen.
double WheelAngle(double v) {
    // The screen's y grows downwards, so the angle falls as v grows: v = 0.25 gives 360 - 89.75 =
    // 270.25 degrees, which points up. v = 1 ends at 1 degree, not back on v = 0.
    return 2.0 * std::numbers::pi - v * 2.0 * std::numbers::pi * 359.0 / 360.0;
}

// Every point of the midpoint circle of radius r around (cx, cy).
template <class tVisit> void MidpointCircle(int32_t cx, int32_t cy, int32_t r, const tVisit& visit) {
    int32_t x = r;
    int32_t y = 0;
    int32_t error = 1 - r;
    while (x >= y) {
        const int32_t points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points)
            visit(cx + p[0], cy + p[1]);
        ++y;
        // The sign of the error tells whether the next point may keep its x or has to step
        // inwards. Both updates use the already advanced y, and the second also the reduced x, so
        // the order of these lines matters.
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

void DrawHueWheelRamp(cRGBABlock* image) {
    image->Clear();
    const int32_t c = image->Width() / 2;
    const int32_t radius = c - 4;
    if (radius > 0) {
        // The disc is filled by one line from the centre to each rim point, coloured by that
        // point's turn. An 81 pixel wide image has centre 40 and radius 36; up to 9 pixels wide
        // there is no disc at all.
        MidpointCircle(c, c, radius, [&](int32_t x, int32_t y) {
            const double turn = HueWheelPointerTurn(x, y, c, c);
            const cRGBAPixel colour = ArgbPixel(HueColor(turn, 1.0));
            cRGBABlock::DrawLine(image, c, c, x, y, &colour);
        });
    }
    // Comes after the lines, because they all start at the centre and would paint over it. The
    // cover goes last so that it tones down disc and centre alike.
    const cRGBAPixel white = ArgbPixel(kBandWhite);
    if (c < image->Width() && c < image->Height())
        image->PutPixel(c, c, &white);
    CoverWith(image, kWheelCover);
}

} // namespace

uint32_t ChannelRampColor(eChannelRamp ramp, int32_t j, int32_t count) {
    // Also keeps the divisions below from a zero count.
    if (count <= 0)
        return 0xFF000000u;
    // The ramp is cut into 256 steps whatever its length: position 5 of 10 gives 128, and the last
    // of 256 gives 255.
    const int32_t v = int32_t(double(j) * 256.0 / double(count));
    const double f = double(j) / double(count);
    switch (ramp) {
    case eChannelRamp::kGrey:
        return Opaque(v, v, v);
    case eChannelRamp::kRed:
        return Opaque(v, 0, 0);
    case eChannelRamp::kGreen:
        return Opaque(0, v, 0);
    case eChannelRamp::kBlue:
        return Opaque(0, 0, v);
    case eChannelRamp::kU:
        return Opaque(127, int32_t(172.0 - 86.0 * f), v);
    case eChannelRamp::kV:
        return Opaque(v, int32_t(218.0 - 179.0 * f), 126);
    case eChannelRamp::kSaturation: {
        // Runs from mid grey towards red: halfway t is 64, which gives 192, 64, 64.
        const double t = double(j) * 128.0 / double(count);
        return Opaque(int32_t(t + 128.0), int32_t(128.0 - t), int32_t(128.0 - t));
    }
    case eChannelRamp::kHue:
    case eChannelRamp::kHueWheel:
        return HueColor(f, 0.7);
    }
    return 0xFF000000u;
}

void DrawChannelRamp(cRGBABlock* image, eChannelRamp ramp, int32_t index, int32_t firstRow, int32_t count,
                     int32_t rows) {
    if (image == nullptr || !image->HasPixels())
        return;
    if (ramp == eChannelRamp::kHueWheel) {
        DrawHueWheelRamp(image);
        return;
    }
    // The clamp precedes the colours, so a count wider than the image squeezes the whole ramp into
    // the image's width instead of cutting it off: 50 on a width of 10 is coloured as 10.
    count = std::clamp(count, 0, image->Width());
    // One past the last painted row; a negative number of rows paints nothing.
    const int32_t lastRow = std::min(image->Height(), firstRow + std::max(rows, 0));
    for (int32_t j = 0; j < count; ++j) {
        const int32_t x = index + j;
        if (x < 0 || x >= image->Width())
            continue;
        const cRGBAPixel colour = ArgbPixel(ChannelRampColor(ramp, j, count));
        for (int32_t y = std::max(firstRow, 0); y < lastRow; ++y)
            image->At(x, y) = colour;
    }
}

void DrawChannelBand(cRGBABlock* image, const cColorChannelRange& value, int32_t scale) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const int32_t s0 = int32_t(w * value.softnessIn);
    const int32_t t0 = int32_t(w * value.toleranceIn);
    const int32_t t1 = int32_t(w * value.toleranceOut);
    const int32_t s1 = int32_t(w * value.softnessOut);
    // Spreads the thickness around the line by truncating division: scale 1 gives 0..0, scale 2
    // gives 0..1, scale 3 gives -1..1. The extra pixel of an even scale falls right and below.
    const int32_t from = (1 - scale) / 2;
    const int32_t to = scale / 2;
    const cRGBAPixel white = ArgbPixel(kBandWhite);
    // Coordinates are not clipped here: a position of 1.0 gives column w, and scale 3 starts at
    // row -1.
    for (int32_t i = from; i <= to; ++i) {
        cRGBABlock::DrawLine(image, s0, h - 1 + i, t0, i, &white);
        cRGBABlock::DrawLine(image, t0, i, t1, i, &white);
        cRGBABlock::DrawLine(image, t1, i, s1, h - 1 + i, &white);
    }
    const cRGBAPixel softness = ArgbPixel(kBandSoftness);
    const cRGBAPixel tolerance = ArgbPixel(kBandTolerance);
    // Painted after the trapezoid and in this order, so a tolerance bar covers a softness bar in
    // the same column.
    const struct {
        int32_t x;
        const cRGBAPixel* colour;
    } bars[4] = {{s0, &softness}, {s1, &softness}, {t0, &tolerance}, {t1, &tolerance}};
    for (const auto& bar : bars)
        for (int32_t x = bar.x + from; x <= bar.x + to; ++x)
            image->DrawVLine(x, 0, h - 1, bar.colour);
}

void DrawHueWheelBand(cRGBABlock* image, const cColorChannelRange& value, int32_t graphWidth) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t cx = image->Width() / 2;
    const int32_t cy = image->Height() / 2;
    const int32_t rim = graphWidth / 2 - 3;
    const cRGBAPixel white = ArgbPixel(kBandWhite);
    const cRGBAPixel black = ArgbPixel(kWheelSoftness);
    // The softness spokes come last and hide a tolerance spoke at the same angle, the reverse of
    // the linear band.
    const struct {
        double v;
        const cRGBAPixel* colour;
    } spokes[4] = {{value.toleranceIn, &white},
                   {value.toleranceOut, &white},
                   {value.softnessIn, &black},
                   {value.softnessOut, &black}};
    for (const auto& spoke : spokes) {
        const double angle = WheelAngle(spoke.v);
        // The offsets truncate towards the centre. For a width of 81 the rim is 37, one pixel
        // beyond the ramp's disc, and the arc below runs at 38.
        cRGBABlock::DrawLine(image, cx, cy, cx + int32_t(rim * std::cos(angle)), cy + int32_t(rim * std::sin(angle)),
                             spoke.colour);
    }
    image->DrawArc(cx, cy, graphWidth / 2 - 2, WheelAngle(value.toleranceIn) + std::numbers::pi,
                   WheelAngle(value.toleranceOut) + std::numbers::pi, white);
}

// Each call blends the grey in again, so it belongs once after a fresh drawing.
void DarkenChannelGraph(cRGBABlock* image) {
    if (image != nullptr && image->HasPixels())
        CoverWith(image, kBandDisabledCover);
}

int32_t PickChannelHandle(const cColorChannelRange& value, int32_t x, int32_t width) {
    const double w = double(width);
    const double d0 = std::fabs(x - w * value.softnessIn);
    const double d1 = std::fabs(x - w * value.toleranceIn);
    const double d2 = std::fabs(x - w * value.toleranceOut);
    const double d3 = std::fabs(x - w * value.softnessOut);
    int32_t handle = kChannelNoHandle;
    double m = 0;
    // Equal distances also occur with the pointer midway between separate tolerances: at 0.25 and
    // 0.75 of a width of 200, x = 100 is 50 from both and picks tolerance out, as x is not left of
    // tolerance in.
    if (d0 > d1 && d1 == d2) {
        handle = x >= w * value.toleranceIn ? kChannelToleranceOut : kChannelToleranceIn;
        m = d1;
    } else if (d2 < std::min(d0, d1)) {
        handle = kChannelToleranceOut;
        m = d2;
    } else {
        // A tie between the two inner-side handles goes to tolerance in, so softness in is picked
        // only when strictly nearer.
        handle = d0 >= d1 ? kChannelToleranceIn : kChannelSoftnessIn;
        m = std::min(d0, d1);
    }
    // Strictly nearer again: when all four positions coincide, softness out never wins.
    if (d3 < m)
        handle = kChannelSoftnessOut;
    return handle;
}

double ChannelPosition(const cColorChannelRange& value, int32_t handle) {
    switch (handle) {
    case kChannelSoftnessIn:
        return value.softnessIn;
    case kChannelToleranceIn:
        return value.toleranceIn;
    case kChannelToleranceOut:
        return value.toleranceOut;
    case kChannelSoftnessOut:
        return value.softnessOut;
    default:
        return 0;
    }
}

// Goes through the setters and not the fields, because they keep the four positions in order by
// stopping a move or pushing a neighbour along.
void SetChannelPosition(cColorChannelRange& value, int32_t handle, double x) {
    switch (handle) {
    case kChannelSoftnessIn:
        value.SetSoftnessIn(x);
        break;
    case kChannelToleranceIn:
        value.SetToleranceIn(x);
        break;
    case kChannelToleranceOut:
        value.SetToleranceOut(x);
        break;
    case kChannelSoftnessOut:
        value.SetSoftnessOut(x);
        break;
    default:
        break;
    }
}

cWString ChannelFieldText(double position, bool hue) {
    if (!hue)
        return cWString::Format(u"%d", int32_t(position * 255.0));
    // Hues wrap, and fmod keeps the sign: -0.25 becomes 0.75 and shows as 269. A full turn shows
    // as 0. Both units truncate, so 0.5 of a plain channel shows as 127.
    double f = std::fmod(position, 1.0);
    if (f < 0)
        f += 1.0;
    return cWString::Format(u"%d", int32_t(f * 359.0));
}

// Neither wraps nor clamps: a hue text of -35.9 gives -0.1, and 359 gives 1.0, which
// ChannelFieldText would show as 0.
double ChannelFieldValue(const cWString& text, bool hue) {
    return text.ToDouble() / (hue ? 359.0 : 255.0);
}

double HueWheelPointerTurn(double x, double y, double centreX, double centreY) {
    double angle = 0;
    // Keeps the slope from dividing by zero. The centre itself counts as straight down, 0.75.
    if (x == centreX)
        angle = y < centreY ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    else
        angle = std::atan((centreY - y) / (x - centreX));
    // atan covers only the right half, so the left half gets half a turn more and the lower right
    // a full one. Around (40, 40), the point (50, 50) gives -45 degrees, then 315, a turn of
    // 0.875.
    if (x < centreX)
        angle += std::numbers::pi;
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    return angle / (2 * std::numbers::pi);
}

void TurnChannelRange(cColorChannelRange& value, double turn) {
    const double scale = 359.0 / 360.0;
    // For a forward turn the outer positions must move first, or the inner ones would be stopped
    // by them: turning 0.2 and 0.3 by 0.5 takes tolerance in to about 0.7, past the old tolerance
    // out. The scale applies on each call, so two calls narrow the range twice.
    value.SetSoftnessOut(value.softnessOut * scale + turn);
    value.SetToleranceOut(value.toleranceOut * scale + turn);
    value.SetToleranceIn(value.toleranceIn * scale + turn);
    value.SetSoftnessIn(value.softnessIn * scale + turn);
}

} // namespace nFilterStack
