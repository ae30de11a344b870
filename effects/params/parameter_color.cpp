/*
 * Holds colours and colour-channel ranges as animated parameters, and lets a picked colour widen
 * such ranges. A plain colour lives in one shared colour track, while a channel range spreads its
 * four positions over four number tracks and keeps its active flag outside them. The picker has no
 * value of its own: it turns a picked colour into three channel values and pushes each into the
 * linked range with the same index. Starting a pick on the canvas goes through a replaceable
 * function, which refuses until one is installed.
 */
#include "effects/params/parameter_color.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/color_space.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// Packs as alpha, red, green, blue from the top byte down: alpha 255, red 16, green 32, blue 48
// gives 0xFF102030. The casts come before the shifts because an alpha of 128 or more, shifted by
// 24 as an int, would reach the sign bit.
uint32_t PackedColor(const cRGBAPixel& color) {
    return uint32_t(color.a) << 24 | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | uint32_t(color.b);
}

// Returns true when the colour was already opaque and false when it had to be changed, so the
// result tells the caller whether the value was acceptable as given.
bool ForceOpaque(cRGBAPixel& value) {
    if (value.a == 255) {
        return true;
    }
    value.a = 255;
    return false;
}

} // namespace

// ---- The three colour kinds ---------------------------------------------------------------------------------------

cColorValueParameter::cColorValueParameter(cFilter* filter, const cWString& name, int32_t typeCode,
                                           const cRGBAPixel* defaultColor, bool notAnimated, int32_t keyTrackId,
                                           int32_t editorStyle, const cWString& label)
    : cTrackedParameter<cRGBAPixel>(filter, name, typeCode, notAnimated, 0, editorStyle, label, cWString(),
                                    defaultColor != nullptr ? *defaultColor : cRGBAPixel{0, 0, 0, 255},
                                    cRGBAPixel{0, 0, 0, 0}) {
    // One id is enough, as all four components share a single track. A null default colour has
    // already become opaque black in the initialiser above.
    AddKeyTrackId(keyTrackId, kCounterKindColor);
}

cKeyArgs cColorValueParameter::TrackValue(const cRGBAPixel& color, int32_t index) const {
    (void)index;
    // Just the alpha kind writes its real alpha to the track. For the other two, a pixel with
    // alpha 128 is keyed with 255, in line with their validity rule.
    const double alpha = TypeCode() == kParameterTypeColorAlpha ? double(color.a) : 255.0;
    return cKeyArgs::Colour(double(color.r), double(color.g), double(color.b), alpha);
}

bool cColorValueParameter::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The current colour is packed as the fallback, so an absent key keeps it.
    SetValue(ArgbPixel(file.GetColor(section, ParameterKey(prefix, u"_value"), PackedColor(mValue))));
    return cParameter::Load(file, section, prefix);
}

bool cColorValueParameter::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetColor(section, ParameterKey(prefix, u"_value"), PackedColor(mValue));
    return cParameter::Save(file, section, prefix);
}

void cColorValueParameter::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateSharedTrack(ids, kSharedTrackColor, kKeyTypeColour);
}

// On failure the colour is left untouched, so the caller must look at the result before relying on
// it.
bool cColorValueParameter::ReadTracks(cRGBAPixel& color, const double* time) const {
    cKeyArgs args;
    if (!ReadTrackAt(0, time, &args)) {
        return false;
    }
    color = ArgbPixel(args.pixel);
    return true;
}

cParameterColor::cParameterColor(cFilter* filter, const cWString& name, const cRGBAPixel* defaultColor,
                                 bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cColorValueParameter(filter, name, kParameterTypeColor, defaultColor, notAnimated, keyTrackId, editorStyle,
                           label) {}

cParameterColor::~cParameterColor() = default;

bool cParameterColor::IsValid(cRGBAPixel value) {
    return value.a == 255;
}

bool cParameterColor::Clamp(cRGBAPixel& value, tPassThrough a) {
    (void)a;
    return ForceOpaque(value);
}

cParameterColorUnmultiplied::cParameterColorUnmultiplied(cFilter* filter, const cWString& name,
                                                         const cRGBAPixel* defaultColor, bool notAnimated,
                                                         int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cColorValueParameter(filter, name, kParameterTypeColorUnmultiplied, defaultColor, notAnimated, keyTrackId,
                           editorStyle, label) {}

cParameterColorUnmultiplied::~cParameterColorUnmultiplied() = default;

bool cParameterColorUnmultiplied::IsValid(cRGBAPixel value) {
    return value.a == 255;
}

bool cParameterColorUnmultiplied::Clamp(cRGBAPixel& value, tPassThrough a) {
    (void)a;
    return ForceOpaque(value);
}

cParameterColorAlpha::cParameterColorAlpha(cFilter* filter, const cWString& name, const cRGBAPixel* defaultColor,
                                           bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                           const cWString& label)
    : cColorValueParameter(filter, name, kParameterTypeColorAlpha, defaultColor, notAnimated, keyTrackId, editorStyle,
                           label) {}

cParameterColorAlpha::~cParameterColorAlpha() = default;

// ---- cParameterColorChannelRange ------------------------------------------------------------------------------------

namespace {

// The fixed names of the four tracks, in track order.
const char* const kRangeTrackNames[4] = {"Softness In", "Tolerance In", "Tolerance Out", "Softness Out"};
// Entry i here, kRangeTrackNames[i], RangePosition(i) and SetPosition(i) must all mean the same
// position. Reordering one alone would save or animate a position under another's name.
const char16_t* const kRangeKeys[4] = {u"_softness_in", u"_tolerance_in", u"_tolerance_out", u"_softness_out"};

double RangePosition(const cColorChannelRange& range, int32_t index) {
    switch (index) {
    case 0:
        return range.softnessIn;
    case 1:
        return range.toleranceIn;
    case 2:
        return range.toleranceOut;
    default:
        return range.softnessOut;
    }
}

// The ordering setter of the index-th position.
void SetPosition(cColorChannelRange& range, int32_t index, double value) {
    switch (index) {
    case 0:
        range.SetSoftnessIn(value);
        break;
    case 1:
        range.SetToleranceIn(value);
        break;
    case 2:
        range.SetToleranceOut(value);
        break;
    default:
        range.SetSoftnessOut(value);
        break;
    }
}

// A stored position, or 0 when the key is absent or its number is not finite: an infinity or a NaN from a damaged file
// would pass every ordering setter and reach the filter's weighting of each pixel.
double LoadedPosition(const cConfigFile& file, const cWString& section, const cWString& key) {
    const double value = file.GetDouble(section, key, 0.0);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

cParameterColorChannelRange::cParameterColorChannelRange(cFilter* filter, const cWString& name,
                                                         const cColorChannelRange* defaultRange, bool notAnimated,
                                                         int32_t editorStyle, const cWString& label)
    : cTrackedParameter<cColorChannelRange>(
          filter, name, kParameterTypeColorChannelRange, notAnimated, 0, editorStyle, label, cWString(),
          defaultRange != nullptr ? *defaultRange : cColorChannelRange{},
          cColorChannelRange{0.3, 0.5, 0.5, 0.7, defaultRange != nullptr && defaultRange->active}) {
    // One entry for each position, matching the indices 0 to 3 that TrackValue and ReadTracks use.
    for (int32_t i = 0; i < 4; ++i) {
        AddKeyTrackId(0, kCounterKindPlain);
    }
    // A refresh caused by writing the positions into their tracks waits until all four are written.
    HoldRefreshWhileWriting();
}

cParameterColorChannelRange::~cParameterColorChannelRange() = default;

bool cParameterColorChannelRange::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The fields are filled directly and handed over in one SetValue, so no half-loaded range is
    // ever set. Unlike a plain colour, absent keys do not keep the current value: a section
    // without any of them gives four zeros and an inactive range.
    cColorChannelRange range;
    range.softnessIn = LoadedPosition(file, section, ParameterKey(prefix, kRangeKeys[0]));
    range.toleranceIn = LoadedPosition(file, section, ParameterKey(prefix, kRangeKeys[1]));
    range.toleranceOut = LoadedPosition(file, section, ParameterKey(prefix, kRangeKeys[2]));
    range.softnessOut = LoadedPosition(file, section, ParameterKey(prefix, kRangeKeys[3]));
    range.active = file.GetBool(section, ParameterKey(prefix, u"_active"), false);
    SetValue(range);
    return cParameter::Load(file, section, prefix);
}

bool cParameterColorChannelRange::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    for (int32_t i = 0; i < 4; ++i) {
        // %g keeps six significant digits, so 0.12345678 is stored as 0.123457.
        file.SetString(section, ParameterKey(prefix, kRangeKeys[i]), cWString::Format(u"%g", RangePosition(mValue, i)));
    }
    file.SetString(section, ParameterKey(prefix, u"_active"), mValue.active ? u"1" : u"0");
    return cParameter::Save(file, section, prefix);
}

void cParameterColorChannelRange::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateNamedTracks(ids, kRangeTrackNames, kKeyTypeReal);
}

cKeyArgs cParameterColorChannelRange::TrackValue(const cColorChannelRange& range, int32_t index) const {
    return cKeyArgs::Real(RangePosition(range, index));
}

// A position whose track can't be read keeps what the caller passed in, and the result is true
// even if none could be read. The active flag is not touched, since no track carries it.
bool cParameterColorChannelRange::ReadTracks(cColorChannelRange& range, const double* time) const {
    for (int32_t i = 0; i < 4; ++i) {
        cKeyArgs args;
        if (ReadTrackAt(i, time, &args)) {
            // Goes through the ordering setter, as positions read from separate tracks need not be
            // in order with each other.
            SetPosition(range, i, args.d[0]);
        }
    }
    return true;
}

// ---- cParameterColorRangePicker ---------------------------------------------------------------------------------

cParameterColorRangePicker::cParameterColorRangePicker(cFilter* filter, int32_t editorStyle, const cWString& label)
    : cParameter(filter, cWString(), kParameterTypeColorRangePicker, true, 0, editorStyle, label, cWString()) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterColorRangePicker::~cParameterColorRangePicker() = default;

// The picker keeps no value to animate, so the track and value overrides from here to RestoreValue
// do nothing. Changes from a pick are keyed and announced by the linked ranges instead.
void cParameterColorRangePicker::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterColorRangePicker::Refresh() {}

void cParameterColorRangePicker::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterColorRangePicker::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterColorRangePicker::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

void cParameterColorRangePicker::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterColorRangePicker::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

// Position matters: the links receive the first, second and third value of ChannelValues. Any of
// them may be null, and ApplyPickedColor then skips that channel.
void cParameterColorRangePicker::SetLinks(cParameterColorChannelRange* first, cParameterColorChannelRange* second,
                                          cParameterColorChannelRange* third) {
    mLinks[0] = first;
    mLinks[1] = second;
    mLinks[2] = third;
}

cParameterColorChannelRange* cParameterColorRangePicker::LinkedRange(int32_t index) const {
    return index >= 0 && index < 3 ? mLinks[index] : nullptr;
}

void cParameterColorRangePicker::ChannelValues(const cRGBAPixel& color, double values[3]) const {
    const double r = color.r / 255.0;
    const double g = color.g / 255.0;
    const double b = color.b / 255.0;
    switch (mColorModel) {
    case kColorModelYUV:
        // Studio range: luma 16 to 235 and colour differences 16 to 240 on the 0 to 255 scale.
        values[0] = (16.0 + 65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
        values[1] = (128.0 - 37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
        values[2] = (128.0 + 112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
        break;
    case kColorModelHSL:
        RGBToHSL(r, g, b, &values[0], &values[1], &values[2]);
        break;
    default:
        values[0] = r;
        values[1] = g;
        values[2] = b;
        break;
    }
}

// Widens each linked range just far enough to take in the picked colour and never narrows it. With
// tolerance 0.5 to 0.5, a channel value of 0.6 moves the outer tolerance to 0.6, while 0.5 changes
// nothing. Widening the softness of a range with softness 0.3 to 0.7 by 0.8 moves the outer
// softness to 0.8.
void cParameterColorRangePicker::ApplyPickedColor(const cRGBAPixel& color, int32_t widens) {
    double values[3];
    ChannelValues(color, values);
    for (int32_t i = 0; i < 3; ++i) {
        cParameterColorChannelRange* link = mLinks[i];
        if (link == nullptr) {
            continue;
        }
        // Works on a copy, so the link sees the finished range in a single SetValue.
        cColorChannelRange range = link->Value();
        const double v = values[i];
        if (widens == kPickWidensSoftness) {
            if (v < range.softnessIn) {
                range.SetSoftnessIn(v);
            }
            if (v > range.softnessOut) {
                range.SetSoftnessOut(v);
            }
        } else {
            if (v < range.toleranceIn) {
                range.SetToleranceIn(v);
            }
            if (v > range.toleranceOut) {
                range.SetToleranceOut(v);
            }
        }
        link->SetValue(range);
    }
    // Runs once, after all links are updated, so a listener on the picker sees the three ranges in
    // their final state. It also runs when nothing was widened.
    CallValueHook();
}

namespace {

// Stands in while no starter is installed, so gPickStarter is never null and can be called without
// a check.
bool NoCanvasPick(cParameterColorRangePicker* picker, int32_t widens) {
    (void)picker;
    (void)widens;
    return false;
}

tColorRangePickStarter gPickStarter = &NoCanvasPick;

} // namespace

// Passing null brings back the refusing default.
void InstallColorRangePickStarter(tColorRangePickStarter starter) {
    gPickStarter = starter != nullptr ? starter : &NoCanvasPick;
}

// A null picker returns false before the starter is called, so a starter never receives one from
// here.
bool StartColorRangePick(cParameterColorRangePicker* picker, int32_t widens) {
    return picker != nullptr && gPickStarter(picker, widens);
}

} // namespace nFilterStack
