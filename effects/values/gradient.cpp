/*
 * Turns a list of colour stops and a separate list of opacity stops into a table of evenly spaced
 * samples, and edits, saves and reloads those lists. They are filled from a preset, from stored
 * keys or from the older range form, which is thinned after reading. Sampling first fetches the
 * pen colours through the installed hooks, then finds the enclosing segment in each list and
 * blends across it. Lookup and insertion walk from the front, so they need positions in rising
 * order. Both lists share one current index, and a kind beside it tells which list it means.
 */
#include "effects/values/gradient.h"

#include <climits>
#include <cmath>
#include <vector>

#include "config/localisation.h"
#include "foundation/config_file.h"

namespace nGradient {
namespace {
cPenColorHooks gDefaultHooks;
// Never null, so Hooks() can dereference it without a test. The installed object is not deleted
// here and has to outlive its use.
cPenColorHooks* gHooks = &gDefaultHooks;
} // namespace

cPenColorHooks& Hooks() {
    return *gHooks;
}

// Null brings back the default hooks.
void InstallHooks(cPenColorHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nGradient

namespace {

// Stops read from one stored list at most: a damaged count must not make loading append stops without end (every
// missing key reads as a stop).
constexpr int32_t kMostStoredStops = 10000;

// The older range form: eight keys of 32 steps, each step eight hexadecimal digits.
constexpr int32_t kRangeSteps = 256;
// A key therefore needs 32 * 8 = 256 digits, and the keys run range0, range32 and so on up to
// range224.
constexpr int32_t kRangeStepsPerKey = 32;
constexpr int32_t kRangeDigitsPerStep = 8;
// One 255th, so that step 0 lies at 0 and step 255 at about 1.
constexpr double kRangeStepWidth = 0.00392156862745098;
// A middle stop whose colour (opacity) the line through its left neighbours predicts this closely is dropped.
constexpr double kThinningTolerance = 16.0;

// Alpha goes in the top byte, then red, green and blue: opaque red is 0xFFFF0000.
uint32_t Packed(cRGBAPixel pixel) {
    return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | uint32_t(pixel.b);
}

// Each part has to be within 0 to 255 already; a larger or negative one would spill into the
// neighbouring bytes.
uint32_t Packed(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// Shift 16 gives red, 8 green and 0 blue.
int32_t Channel(uint32_t color, int32_t shift) {
    return int32_t((color >> shift) & 0xFF);
}

// A truncated value limited to the range of a byte (0 when it is not a number). Stored stops can hold any
// midpoint, so a segment may ask for values beyond the two it joins.
int32_t ByteOf(double value) {
    value = std::trunc(value);
    // Written as a negated comparison so that a value that is not a number also ends here.
    if (!(value >= 0.0)) {
        return 0;
    }
    return value > 255.0 ? 255 : int32_t(value);
}

// A truncated value limited to the 32-bit integers (0 when it is not a number).
int32_t IntOf(double value) {
    value = std::trunc(value);
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are tested before the cast, because converting a double outside the integer's
    // range is undefined.
    if (value < double(INT32_MIN)) {
        return INT32_MIN;
    }
    return value > double(INT32_MAX) ? INT32_MAX : int32_t(value);
}

// A midpoint of exactly 0 or 1 would make one half of the segment empty.
double UsableMidpoint(double midpoint) {
    if (midpoint == 0.0) {
        return 0.001;
    }
    if (midpoint == 1.0) {
        return 0.999;
    }
    return midpoint;
}

// A value at p between two stops at leftPosition and rightPosition carrying the values l and r: each half of the
// segment blends towards the middle value, which lies at the left stop's midpoint m. p lies strictly inside.
double HalfBlend(double l, double r, double middle, double p, double leftPosition, double rightPosition, double m) {
    // With l = 0, r = 200, middle = 100, stops at 0 and 1 and m = 0.25, the left half is 0.25 wide
    // and the right 0.75. At p = 0.125, u is 0.5 and the result 50; at p = 0.625, v is 0.5 and the
    // result 150.
    const double d = rightPosition - leftPosition;
    const double leftWidth = d * m;
    const double rightWidth = (1.0 - m) * d;
    if (p < leftPosition + leftWidth) {
        const double u = (p - leftPosition) / leftWidth;
        return l * (1.0 - u) + middle * u;
    }
    if (p > rightPosition - rightWidth) {
        const double v = 1.0 - (rightPosition - p) / rightWidth;
        return r * v + middle * (1.0 - v);
    }
    // Reached when p sits on the midpoint itself.
    return middle;
}

// The colour at p between the stops left and right: each half blends towards the plain average of the two, which
// lies at the left stop's midpoint.
uint32_t SegmentColor(const cGradientColorStop& left, const cGradientColorStop& right, double p) {
    // At or outside the ends the stop's own packed colour is returned as it is, alpha byte
    // included; inside the segment alpha is set to 255.
    if (p <= left.position) {
        return left.color;
    }
    if (p >= right.position) {
        return right.color;
    }
    const double m = UsableMidpoint(left.midpoint);
    int32_t result[3];
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t l = Channel(left.color, 16 - 8 * c);
        const int32_t r = Channel(right.color, 16 - 8 * c);
        // The middle value is a whole number rounded down: 255 and 0 give 127.
        result[c] = ByteOf(HalfBlend(l, r, (l + r) >> 1, p, left.position, right.position, m));
    }
    return Packed(result[0], result[1], result[2], 255);
}

int32_t SegmentOpacity(const cGradientOpacityStop& left, const cGradientOpacityStop& right, double p) {
    if (p <= left.position) {
        return left.opacity;
    }
    if (p >= right.position) {
        return right.opacity;
    }
    // Added in 64 bits because stored opacities can be any 32-bit integers, and their sum could
    // overflow.
    const int32_t middle = int32_t((int64_t(left.opacity) + right.opacity) / 2);
    return IntOf(HalfBlend(left.opacity, right.opacity, middle, p, left.position, right.position,
                           UsableMidpoint(left.midpoint)));
}

// The index of the first stop beyond t, or the count when there is none.
template <class tStop> int32_t FirstStopBeyond(const cValueArray<tStop>& stops, double t) {
    // A stop exactly at t counts as passed, so of several stops at one position the last becomes
    // the left end, which gives a hard edge. With ordered stops a caller then has left.position <=
    // t < right.position, a segment of positive width.
    int32_t index = 0;
    while (index < stops.Count() && !(stops[index].position > t)) {
        ++index;
    }
    return index;
}

// a x c / 255, rounded.
uint8_t Multiply(int32_t a, int32_t c) {
    // Avoids a division and holds for factors within 0 to 255: 128 and 100 give x = 12928, then
    // (50 + 12928) >> 8 = 50, where 12800 / 255 is 50.2.
    const int32_t x = a * c + 128;
    return uint8_t(((x >> 8) + x) >> 8);
}

int32_t HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    // Any other character counts as 0, so damaged text still yields a value.
    return 0;
}

// Repeatedly drops every second middle stop of the triples (0, 1, 2), (2, 3, 4), ... whose value the line through
// the two stops before it predicts within the tolerance, until a pass drops nothing.
template <class tStop, class tMiss> void Thin(cValueArray<tStop>& stops, tMiss squaredMiss) {
    std::vector<int32_t> marked;
    while (stops.Count() > 2) {
        marked.clear();
        for (int32_t k = 0; k + 2 < stops.Count(); k += 2) {
            // How far the third stop lies from the first, measured in steps from the first to the
            // second; evenly spaced stops give 2. Grey values 10, 20 and 30 at even spacing
            // predict 10 + 10 * 2 = 30, a miss of 0, and the middle one goes.
            const double reach =
                (stops[k + 2].position - stops[k].position) / (stops[k + 1].position - stops[k].position);
            // The tolerance applies to the squared miss, so 16 allows a single value to be off by
            // 4. As k + 2 is a valid index, the marked stop is never the first or the last, and
            // the ends of the ramp survive.
            if (squaredMiss(stops[k], stops[k + 1], stops[k + 2], reach) <= kThinningTolerance) {
                marked.push_back(k + 1);
            }
        }
        if (marked.empty()) {
            break;
        }
        // Removed from the back, so that the smaller indices still to come stay valid.
        for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
            stops.RemoveRange(*it, 1);
        }
    }
}

double ColorMiss(const cGradientColorStop& a, const cGradientColorStop& b, const cGradientColorStop& c, double reach) {
    // Sums the squared misses of blue, green and red, so the three channels share one tolerance;
    // alpha is ignored.
    double sum = 0.0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const double predicted = Channel(a.color, shift) + (Channel(b.color, shift) - Channel(a.color, shift)) * reach;
        const double miss = predicted - Channel(c.color, shift);
        sum += miss * miss;
    }
    return sum;
}

double OpacityMiss(const cGradientOpacityStop& a, const cGradientOpacityStop& b, const cGradientOpacityStop& c,
                   double reach) {
    // The difference is taken in double, since two stored integers far apart could overflow.
    const double predicted = a.opacity + (double(b.opacity) - a.opacity) * reach;
    const double miss = predicted - c.opacity;
    return miss * miss;
}

// Rebuilds a list back to front: each stop mirrored, each midpoint taken from the segment that lands after it.
template <class tStop> void ReverseStops(cValueArray<tStop>& stops) {
    const int32_t count = stops.Count();
    cValueArray<tStop> reversed;
    for (int32_t i = 0; i < count; ++i) {
        tStop stop = stops[count - 1 - i];
        stop.position = 1.0 - stop.position;
        // A midpoint belongs to the segment after its stop, so in the reversed list it comes from
        // the stop before and is mirrored. Stops at 0 (midpoint 0.3) and 1 become stops at 0
        // (midpoint 0.7) and 1. The new last stop has no segment after it and gets 0.
        stop.midpoint = i == count - 1 ? 0.0 : 1.0 - stops[count - 2 - i].midpoint;
        reversed.Append(stop);
    }
    stops = reversed;
}

// Removes the current stop of a list when it is neither the first nor the last.
template <class tStop> void DeleteCurrentStop(cValueArray<tStop>& stops, int32_t& current) {
    // The index may come straight from a stored file, so this test also turns away negative and
    // too large values. Keeping both end stops means a list of two cannot shrink.
    if (current > 0 && current < stops.Count() - 1) {
        stops.RemoveRange(current, 1);
        // The stop before the removed one becomes current.
        current = current - 1 > 0 ? current - 1 : 0;
    }
}

// The three colour parts are used by fixed stops only; a stop that follows a pen takes its colour
// from the hooks.
struct cPresetStop {
    double position;
    int32_t kind;
    int32_t red, green, blue;
};

struct cPresetOpacity {
    double position;
    int32_t opacity;
};

// The counts say how many leading entries of the arrays are used, and they must not exceed the 7
// and 3 places.
struct cGradientPreset {
    uint32_t nameText;
    int32_t colorCount;
    cPresetStop colors[7];
    int32_t opacityCount;
    cPresetOpacity opacities[3];
};

constexpr int32_t kFixed = cGradient::kStopFixed;
constexpr int32_t kAPen = cGradient::kStopAPen;
constexpr int32_t kBPen = cGradient::kStopBPen;

// Built-in gradients 2 to 9; index 0 is the ramp every other type gives.
const cGradientPreset kGradientPresets[] = {
    {21840, 2, {{0, kAPen, 0, 0, 0}, {1, kBPen, 0, 0, 0}}, 2, {{0, 255}, {1, 255}}},
    {21840, 2, {{0, kAPen, 0, 0, 0}, {1, kBPen, 0, 0, 0}}, 2, {{0, 255}, {1, 255}}},
    {21841, 2, {{0, kAPen, 0, 0, 0}, {1, kAPen, 0, 0, 0}}, 2, {{0, 255}, {1, 0}}},
    {21842, 2, {{0, kFixed, 255, 255, 255}, {1, kFixed, 0, 0, 0}}, 2, {{0, 255}, {1, 255}}},
    {21844, 2, {{0, kFixed, 255, 0, 0}, {1, kFixed, 0, 0, 255}}, 2, {{0, 255}, {1, 255}}},
    {21843, 3, {{0, kFixed, 255, 0, 0}, {0.5, kFixed, 0, 255, 0}, {1, kFixed, 0, 0, 255}}, 2, {{0, 255}, {1, 255}}},
    {21846, 3, {{0, kFixed, 0, 0, 180}, {0.5, kFixed, 255, 0, 0}, {1, kFixed, 255, 255, 0}}, 2, {{0, 255}, {1, 255}}},
    {21845,
     3,
     {{0, kFixed, 255, 255, 159}, {0.2, kFixed, 0, 191, 255}, {1, kFixed, 0, 0, 161}},
     2,
     {{0, 255}, {1, 255}}},
    {21847,
     7,
     {{0, kFixed, 255, 0, 0},
      {0.166, kFixed, 255, 0, 255},
      {0.333, kFixed, 0, 0, 255},
      {0.5, kFixed, 0, 255, 255},
      {0.666, kFixed, 0, 255, 0},
      {0.833, kFixed, 255, 255, 0},
      {1, kFixed, 255, 0, 0}},
     2,
     {{0, 255}, {1, 255}}},
    {21848, 3, {{0, kAPen, 0, 0, 0}, {0.5, kAPen, 0, 0, 0}, {1, kAPen, 0, 0, 0}}, 3, {{0, 0}, {0.5, 255}, {1, 0}}},
};
// Taken from the table, so an added preset is accepted by the constructor without another change.
constexpr int32_t kGradientPresetCount = int32_t(sizeof(kGradientPresets) / sizeof(kGradientPresets[0]));

} // namespace

cGradient::cGradient() = default;

// The type is used directly as the table index, which is why the table also has a row for type 1
// although the test sends that type to row 0. Each stop starts with its midpoint at 0.5, halfway
// to the next.
cGradient::cGradient(int32_t presetType) : mNoise(0) {
    const cGradientPreset& preset = kGradientPresets[presetType >= 2 && presetType < kGradientPresetCount ? presetType : 0];
    mName = GetLocalizedText(preset.nameText);
    // Stops that follow a pen hold the A-pen colour until the next refresh.
    const uint32_t aPen = Packed(nGradient::Hooks().GetAPenColor());
    for (int32_t i = 0; i < preset.colorCount; ++i) {
        const cPresetStop& s = preset.colors[i];
        const uint32_t color = s.kind == kStopFixed ? Packed(s.red, s.green, s.blue, 255) : aPen;
        mColorStops.Append({s.position, 0.5, s.kind, color});
    }
    for (int32_t i = 0; i < preset.opacityCount; ++i) {
        mOpacityStops.Append({preset.opacities[i].position, 0.5, preset.opacities[i].opacity});
    }
}

// The caller owns the copy.
cGradient* cGradient::Clone() const {
    return new cGradient(*this);
}

// Returns to the ramp from A pen to B pen at full opacity; the name is kept.
void cGradient::Reset() {
    mCurrent = 0;
    mCurrentKind = kCurrentColorStop;
    mNoise = 0;
    mDither = 0;
    const uint32_t aPen = Packed(nGradient::Hooks().GetAPenColor());
    mColorStops.RemoveRange(0, mColorStops.Count());
    mColorStops.Append({0.0, 0.5, kStopAPen, aPen});
    // This stop also holds the A-pen colour for now. EvaluateTable refreshes the pens before it
    // samples, so the table gets the B-pen colour.
    mColorStops.Append({1.0, 0.5, kStopBPen, aPen});
    mOpacityStops.RemoveRange(0, mOpacityStops.Count());
    mOpacityStops.Append({0.0, 0.5, 255});
    mOpacityStops.Append({1.0, 0.5, 255});
}

// Recolours the stop at exactly this position or inserts a new one before the first stop beyond
// it, which keeps the list ordered. With stops at 0 and 1, position 0.25 is inserted at index 1
// and becomes current. A position beyond the last stop changes nothing.
void cGradient::SetColorStop(double position, uint32_t color) {
    for (int32_t i = 0; i < mColorStops.Count(); ++i) {
        cGradientColorStop& stop = mColorStops[i];
        if (stop.position == position) {
            stop.midpoint = 0.5;
            // A stop that followed a pen becomes fixed; otherwise the next refresh would overwrite
            // the colour just set.
            stop.kind = kStopFixed;
            stop.color = color;
        } else if (stop.position > position) {
            mColorStops.InsertAt(i, {position, 0.5, kStopFixed, color});
        } else {
            continue;
        }
        mCurrentKind = kCurrentColorStop;
        mCurrent = i;
        return;
    }
}

// Works like SetColorStop on the opacity list and makes that list the current one. The opacity is
// stored unlimited; it is limited when pixels are made.
void cGradient::SetOpacityStop(double position, int32_t opacity) {
    for (int32_t i = 0; i < mOpacityStops.Count(); ++i) {
        cGradientOpacityStop& stop = mOpacityStops[i];
        if (stop.position == position) {
            stop.midpoint = 0.5;
            stop.opacity = opacity;
        } else if (stop.position > position) {
            mOpacityStops.InsertAt(i, {position, 0.5, opacity});
        } else {
            continue;
        }
        mCurrentKind = kCurrentOpacityStop;
        mCurrent = i;
        return;
    }
}

void cGradient::DeleteCurrentColorStop() {
    // The shared index may refer to an opacity stop, and using it here would then remove an
    // unrelated colour stop.
    if (mCurrentKind == kCurrentColorStop) {
        DeleteCurrentStop(mColorStops, mCurrent);
    }
}

void cGradient::DeleteCurrentOpacityStop() {
    if (mCurrentKind == kCurrentOpacityStop) {
        DeleteCurrentStop(mOpacityStops, mCurrent);
    }
}

void cGradient::Reverse() {
    ReverseStops(mColorStops);
    ReverseStops(mOpacityStops);
}

// Overwrites the stored colour of the stops that follow a pen and leaves fixed stops alone. It has
// to run again after a pen changes, as the stops hold plain copies.
void cGradient::RefreshPenColors() {
    const uint32_t aPen = Packed(nGradient::Hooks().GetAPenColor());
    const uint32_t bPen = Packed(nGradient::Hooks().GetBPenColor());
    for (int32_t i = 0; i < mColorStops.Count(); ++i) {
        if (mColorStops[i].kind == kStopAPen) {
            mColorStops[i].color = aPen;
        } else if (mColorStops[i].kind == kStopBPen) {
            mColorStops[i].color = bPen;
        }
    }
}

// Either output may be null. The colour table is written only when there are colour stops and the
// pixels only when there are opacity stops; otherwise the caller's memory keeps its contents.
// Without colour stops the pixels are black at the sampled opacity.
void cGradient::EvaluateTable(uint32_t* colors, cRGBAPixel* pixels, int32_t count) {
    // Comes before the count test, so a call with count 0 still updates the stops.
    RefreshPenColors();
    if (count <= 0) {
        return;
    }
    const int32_t colorCount = mColorStops.Count();
    const int32_t opacityCount = mOpacityStops.Count();
    // Both ends are sampled: 5 entries are 0.25 apart, at 0, 0.25, 0.5, 0.75 and 1. With one entry
    // the step is infinite, but only t = 0 is evaluated.
    const double step = 1.0 / double(count - 1);
    double t = 0.0;
    for (int32_t i = 0; i < count; ++i, t += step) {
        uint32_t color = 0;
        if (colorCount > 0) {
            const int32_t right = FirstStopBeyond(mColorStops, t);
            // Past the last stop and before the first, the end stop's colour continues unchanged.
            if (right == colorCount) {
                color = mColorStops[colorCount - 1].color;
            } else if (right == 0) {
                color = mColorStops[0].color;
            } else {
                color = SegmentColor(mColorStops[right - 1], mColorStops[right], t);
            }
            if (colors != nullptr) {
                colors[i] = color;
            }
        }
        if (opacityCount > 0 && pixels != nullptr) {
            const int32_t right = FirstStopBeyond(mOpacityStops, t);
            int32_t opacity;
            if (right == opacityCount) {
                opacity = mOpacityStops[opacityCount - 1].opacity;
            } else if (right == 0) {
                opacity = mOpacityStops[0].opacity;
            } else {
                opacity = SegmentOpacity(mOpacityStops[right - 1], mOpacityStops[right], t);
            }
            // Stored stops may hold any opacity; a pixel holds a byte.
            const int32_t a = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
            // Colour is multiplied by opacity, so red 255 at opacity 128 is stored as 128. The
            // parts go in blue first, from the low byte of the packed colour upwards.
            pixels[i] = {Multiply(a, Channel(color, 0)), Multiply(a, Channel(color, 8)),
                         Multiply(a, Channel(color, 16)), uint8_t(a)};
        }
    }
}

// Replaces both lists with what the section holds; the prefix is put before each key name and must
// be the one given to Save. A missing count reads as 2 and a missing midpoint as 0.5, while a zero
// or negative count leaves its list empty.
void cGradient::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
                     const cWString& defaultName) {
    mName = file.GetString(section, prefix + u"Name", defaultName);
    const int32_t colorCount = file.GetInt(section, prefix + u"NumPC", 2);
    mColorStops.Clear();
    for (int32_t i = 0; i < colorCount && i < kMostStoredStops; ++i) {
        cGradientColorStop stop;
        stop.position = file.GetDouble(section, prefix + cWString::Format(u"PointC%d Pos", i), 0.0);
        stop.midpoint = file.GetDouble(section, prefix + cWString::Format(u"MPointC%d Pos", i), 0.5);
        stop.kind = file.GetInt(section, prefix + cWString::Format(u"PointC%d Type", i), kStopFixed);
        stop.color = file.GetColor(section, prefix + cWString::Format(u"PointC%d Color", i), 0);
        mColorStops.Append(stop);
    }
    const int32_t opacityCount = file.GetInt(section, prefix + u"NumPA", 2);
    mOpacityStops.Clear();
    for (int32_t i = 0; i < opacityCount && i < kMostStoredStops; ++i) {
        cGradientOpacityStop stop;
        stop.position = file.GetDouble(section, prefix + cWString::Format(u"PointA%d Pos", i), 0.0);
        stop.midpoint = file.GetDouble(section, prefix + cWString::Format(u"MPointA%d Pos", i), 0.5);
        stop.opacity = file.GetInt(section, prefix + cWString::Format(u"PointA%d Alpha", i), 0);
        mOpacityStops.Append(stop);
    }
    // Taken as stored, without comparing it with the lists just read; DeleteCurrentStop checks it
    // before use.
    mCurrent = file.GetInt(section, prefix + u"Current", 0);
    mCurrentKind = file.GetInt(section, prefix + u"TypeC", 0);
    mNoise = file.GetInt(section, prefix + u"Noise", 0);
    mDither = file.GetInt(section, prefix + u"Dither", 0);
}

// The key names and types have to match those in Load. The two counts are written as well because
// Load uses them to know how many numbered keys to read.
void cGradient::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetString(section, prefix + u"Name", mName);
    file.SetInt(section, prefix + u"NumPC", mColorStops.Count());
    for (int32_t i = 0; i < mColorStops.Count(); ++i) {
        const cGradientColorStop& stop = mColorStops[i];
        file.SetDouble(section, prefix + cWString::Format(u"PointC%d Pos", i), stop.position);
        file.SetDouble(section, prefix + cWString::Format(u"MPointC%d Pos", i), stop.midpoint);
        // The kind is saved beside the colour, so a stop that follows a pen still does so after
        // loading, and its saved colour lasts only until the next refresh.
        file.SetInt(section, prefix + cWString::Format(u"PointC%d Type", i), stop.kind);
        file.SetColor(section, prefix + cWString::Format(u"PointC%d Color", i), stop.color);
    }
    file.SetInt(section, prefix + u"NumPA", mOpacityStops.Count());
    for (int32_t i = 0; i < mOpacityStops.Count(); ++i) {
        const cGradientOpacityStop& stop = mOpacityStops[i];
        file.SetDouble(section, prefix + cWString::Format(u"PointA%d Pos", i), stop.position);
        file.SetDouble(section, prefix + cWString::Format(u"MPointA%d Pos", i), stop.midpoint);
        file.SetInt(section, prefix + cWString::Format(u"PointA%d Alpha", i), stop.opacity);
    }
    file.SetInt(section, prefix + u"Current", mCurrent);
    file.SetInt(section, prefix + u"TypeC", mCurrentKind);
    file.SetInt(section, prefix + u"Noise", mNoise);
    file.SetInt(section, prefix + u"Dither", mDither);
}

bool cGradient::LoadRangeTable(const cConfigFileInterface& file, const cWString& section, double opacityScale) {
    mColorStops.Clear();
    for (int32_t offset = 0; offset < kRangeSteps; offset += kRangeStepsPerKey) {
        const cWString text = file.GetString(section, cWString::Format(u"range%d", offset), u"");
        // A missing or short key is skipped as a whole, which keeps the digit indexing below
        // within the text. Its 32 steps get no stops, and sampling blends across the gap.
        if (text.Length() < kRangeStepsPerKey * kRangeDigitsPerStep) {
            continue;
        }
        for (int32_t j = 0; j < kRangeStepsPerKey; ++j) {
            int32_t bytes[4];
            for (int32_t b = 0; b < 4; ++b) {
                // Step 1 starts at digit 8, and its four bytes at digits 8, 10, 12 and 14. The
                // digits FF800040 there mean red 255, green 128, blue 0 and 64 for the opacity.
                const int32_t at = j * kRangeDigitsPerStep + 2 * b;
                bytes[b] = HexDigit(text[at]) * 16 + HexDigit(text[at + 1]);
            }
            // Step 1 of key range32 is step 33 overall and lies at 33 / 255, about 0.129.
            const double position = (offset + j) * kRangeStepWidth;
            mColorStops.Append({position, 0.5, kStopFixed, Packed(bytes[0], bytes[1], bytes[2], 255)});
            // The fourth byte goes to the opacity list, scaled and truncated: 64 at a scale of 0.5
            // gives 32.
            mOpacityStops.Append({position, 0.5, IntOf(bytes[3] * opacityScale)});
        }
    }
    // Each list is thinned by its own measure, so colour and opacity can end up with stops at
    // different positions.
    Thin(mColorStops, ColorMiss);
    Thin(mOpacityStops, OpacityMiss);
    return true;
}
