/*
 * Runs the colour, channel-range and range-picker parameters inside a test filter and compares the
 * results as short texts or numbers. Most tests build a parameter, give it to the filter with
 * AddParameter so that its tracks get their ids, set the filter's time with At, and then edit,
 * load or evaluate it. The colour tests cover the value text, the alpha rule, blending between
 * keys and snapshots. The range tests rest on the ordering setters, whose outcome depends on the
 * range already held. The picker tests link ranges built the same way and install a pick starter
 * that records its arguments in globals.
 */
#include "effects/params/parameter_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::InstallColorRangePickStarter;
using nFilterStack::SharedTrackId;
using nFilterStack::StartColorRangePick;
using nFilterStack::cColorValueParameter;
using nFilterStack::cParameterColor;
using nFilterStack::cParameterColorAlpha;
using nFilterStack::cParameterColorChannelRange;
using nFilterStack::cParameterColorRangePicker;
using nFilterStack::cParameterColorUnmultiplied;
using nFilterStack::kColorModelHSL;
using nFilterStack::kColorModelRGB;
using nFilterStack::kColorModelYUV;
using nFilterStack::kCounterKindColor;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeColor;
using nFilterStack::kParameterTypeColorAlpha;
using nFilterStack::kParameterTypeColorRangePicker;
using nFilterStack::kParameterTypeColorUnmultiplied;
using nFilterStack::kPickWidensSoftness;
using nFilterStack::kPickWidensTolerance;
using nFilterStack::kSharedTrackColor;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kColorSection(u"Filter");

// Takes the channels in reading order, while the pixel's braces are filled blue first. The casts
// are needed because braces refuse to narrow an int to a byte.
cRGBAPixel Rgba(int r, int g, int b, int a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// std::to_string widens the byte channels to int, so they print as numbers and not as characters.
// The layout matches the stored "_value" text, so one expected string can serve both.
std::string Text(const cRGBAPixel& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// The colour becomes the default exactly as given, with no clamping. The key-track id is passed as
// 0 and the real one is read back after AddParameter. The callers hand the result to a filter and
// never delete it themselves.
cColorValueParameter* MakeColor(cTestFilter& filter, int32_t typeCode, const cRGBAPixel& color, bool notAnimated) {
    switch (typeCode) {
    case kParameterTypeColor:
        return new cParameterColor(&filter, cWString(u"tint"), &color, notAnimated, 0, 0, cWString(u"Tint"));
    case kParameterTypeColorUnmultiplied:
        return new cParameterColorUnmultiplied(&filter, cWString(u"tint"), &color, notAnimated, 0, 0,
                                               cWString(u"Tint"));
    default:
        return new cParameterColorAlpha(&filter, cWString(u"tint"), &color, notAnimated, 0, 0, cWString(u"Tint"));
    }
}

// ---- Colours --------------------------------------------------------------------------------------------------

TEST(ParameterColorTest, ColourTracksTakeTheSharedIdOfTheirNumber) {
    cTestFilter filter;
    const cRGBAPixel red = Rgba(200, 10, 20, 255);
    for (int n = 0; n < 3; ++n) {
        // Read before AddParameter, because the id the colour holds afterwards is checked against
        // this number.
        const int32_t number = filter.NextKeyId(kCounterKindColor);
        auto* color = MakeColor(filter, kParameterTypeColorAlpha, red, false);
        filter.AddParameter(color);
        const int32_t id = color->KeyTrackIds()[0];
        // Each number lies 256 below the one before: number 0 gives -65544, number 1 gives -65800
        // and number 2 gives -66056.
        EXPECT_EQ(id, -65544 - 256 * number) << "colour " << n;
        const cKeyTrack* track = filter.KeyList()->FindTrack(id);
        // An ASSERT and not an EXPECT, so that the test stops here before a null track is
        // dereferenced below.
        ASSERT_NE(track, nullptr) << "colour " << n;
        EXPECT_EQ(track->keyType, kKeyTypeColour);
        EXPECT_STREQ(track->name, "tint");
    }
    EXPECT_EQ(SharedTrackId(kSharedTrackColor, 0), -65544);
}

TEST(ParameterColorTest, ValueTextLoadsClampsAndSavesBack) {
    // "loaded" is the colour held after Load, and "saved" is the text that Save then writes for
    // it.
    struct cCase {
        const char* name;
        int32_t typeCode;
        const char16_t* stored; // null: the key is absent
        cRGBAPixel defaultColor;
        std::string loaded;
        std::string saved;
    };
    // Channels saturate and do not wrap: 300 becomes 255 and -5 becomes 0. Empty text counts as
    // absent and keeps the colour, but a short text replaces all of it: "9 8" leaves blue at 0,
    // not at the default's 7, and its missing alpha ends at 255 only because the kind is opaque.
    const cCase cases[] = {
        {"opaque drops alpha", kParameterTypeColor, u"10 20 30 40", Rgba(1, 2, 3, 255), "10 20 30 255", "10 20 30 255"},
        {"unmultiplied drops alpha", kParameterTypeColorUnmultiplied, u"10 20 30 40", Rgba(1, 2, 3, 255),
         "10 20 30 255", "10 20 30 255"},
        {"alpha kept", kParameterTypeColorAlpha, u"10 20 30 40", Rgba(1, 2, 3, 4), "10 20 30 40", "10 20 30 40"},
        {"channels beyond a byte", kParameterTypeColorAlpha, u"300 -5 7 256", Rgba(1, 2, 3, 4), "255 0 7 255",
         "255 0 7 255"},
        {"missing key keeps the colour", kParameterTypeColorAlpha, nullptr, Rgba(1, 2, 3, 4), "1 2 3 4", "1 2 3 4"},
        {"empty text keeps the colour", kParameterTypeColor, u"", Rgba(5, 6, 7, 255), "5 6 7 255", "5 6 7 255"},
        {"short text", kParameterTypeColor, u"9 8", Rgba(5, 6, 7, 255), "9 8 0 255", "9 8 0 255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file holds no keys for the tracks, so the animated and the unanimated colour must
        // load and save the same texts.
        for (bool notAnimated : {false, true}) {
            cTestFilter filter;
            auto* color = MakeColor(filter, c.typeCode, c.defaultColor, notAnimated);
            filter.AddParameter(color);
            cConfigFile file;
            if (c.stored != nullptr) {
                file.SetString(kColorSection, cWString(u"P_value"), cWString(c.stored));
            }
            // An absent or empty value is no failure: Load still returns true.
            EXPECT_TRUE(color->Load(file, kColorSection, cWString(u"P")));
            EXPECT_EQ(Text(color->Value()), c.loaded);

            // Saved into a fresh file under another prefix, so the keys found there can only come
            // from this Save and the prefix passed to it.
            cConfigFile out;
            EXPECT_TRUE(color->Save(out, kColorSection, cWString(u"Q")));
            EXPECT_EQ(Narrow(out.GetValue(kColorSection, cWString(u"Q_value"))), c.saved);
            EXPECT_EQ(Narrow(out.GetValue(kColorSection, cWString(u"Q_MyName"))), "tint");
        }
    }
}

TEST(ParameterColorTest, OpaqueKindsForceAlphaAndJudgeItValid) {
    struct cCase {
        int32_t typeCode;
        int alpha;
        bool valid;
        int alphaAfterSet;
    };
    const cCase cases[] = {
        {kParameterTypeColor, 255, true, 255},
        {kParameterTypeColor, 0, false, 255},
        {kParameterTypeColorUnmultiplied, 17, false, 255},
        {kParameterTypeColorAlpha, 17, true, 17},
        {kParameterTypeColorAlpha, 0, true, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.typeCode) + " alpha " + std::to_string(c.alpha));
        cTestFilter filter;
        // The default is stored as given, even with an alpha the kind does not allow.
        auto* color = MakeColor(filter, c.typeCode, Rgba(40, 50, 60, 9), false);
        filter.AddParameter(color);
        // Joining the filter creates the track but does not clamp, so the alpha of 9 survives
        // until the first SetValue.
        EXPECT_EQ(color->Value().a, 9);

        const cRGBAPixel given = Rgba(70, 80, 90, c.alpha);
        EXPECT_EQ(color->IsValid(given), c.valid);
        // Clamp changes its argument in place, so it works on a copy and the given colour stays as
        // it was for SetValue below.
        cRGBAPixel clamped = given;
        // Clamp answers whether the value was valid already, so it must agree with IsValid: alpha
        // 17 on an opaque kind gives false and becomes 255, while the alpha kind gives true and
        // keeps 17.
        EXPECT_EQ(color->Clamp(clamped), c.valid);
        EXPECT_EQ(Text(clamped), Text(Rgba(70, 80, 90, c.alphaAfterSet)));

        color->SetValue(given);
        EXPECT_EQ(Text(color->Value()), Text(Rgba(70, 80, 90, c.alphaAfterSet)));
        // The track's current value follows without a key.
        EXPECT_EQ(filter.KeyList()->KeyCount(color->KeyTrackIds()[0]), 0);
        // With no keys the track has one current value for all times, so the arbitrary time 3 must
        // give the colour just set, after clamping.
        EXPECT_EQ(Text(color->ValueAt(3.0)), Text(Rgba(70, 80, 90, c.alphaAfterSet)));
    }
}

// Keys at frames 0 and 10; the colour read at each time, before, between and after the keys.
TEST(ParameterColorTest, ColourKeysBlendEachChannelAndTruncate) {
    struct cCase {
        const char* name;
        int32_t typeCode;
        cRGBAPixel first;
        cRGBAPixel last;
        double time;
        cRGBAPixel expected;
    };
    // Blends are cut down to whole numbers, not rounded: at time 3 of 10, red goes from 0 to 76.5
    // and is stored as 76, and blue falls from 255 to 178.5 and is stored as 178. White at time 9
    // gives 229.5, stored as 229. Outside the keys the nearest key's colour holds, with no
    // extrapolation.
    const cCase cases[] = {
        {"alpha half way", kParameterTypeColorAlpha, Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 255), 5.0, Rgba(0, 0, 0, 127)},
        {"all channels", kParameterTypeColorAlpha, Rgba(0, 100, 255, 10), Rgba(255, 0, 0, 20), 3.0,
         Rgba(76, 70, 178, 13)},
        {"at the first key", kParameterTypeColorAlpha, Rgba(1, 2, 3, 4), Rgba(200, 200, 200, 200), 0.0,
         Rgba(1, 2, 3, 4)},
        {"before the first key", kParameterTypeColorAlpha, Rgba(1, 2, 3, 4), Rgba(200, 200, 200, 200), -7.0,
         Rgba(1, 2, 3, 4)},
        {"after the last key", kParameterTypeColorAlpha, Rgba(1, 2, 3, 4), Rgba(200, 201, 202, 203), 30.0,
         Rgba(200, 201, 202, 203)},
        {"opaque stays opaque", kParameterTypeColor, Rgba(0, 0, 0, 255), Rgba(100, 50, 10, 255), 5.0,
         Rgba(50, 25, 5, 255)},
        {"unmultiplied near the end", kParameterTypeColorUnmultiplied, Rgba(0, 0, 0, 255), Rgba(255, 255, 255, 255),
         9.0, Rgba(229, 229, 229, 255)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        auto* color = MakeColor(filter, c.typeCode, c.first, false);
        filter.AddParameter(color);
        cCallbackCounter counter;
        counter.Attach(*color);

        // The first key has to be made with the key button: while the colour has no keys, SetValue
        // changes the current value and stores none.
        filter.At(0.0);
        EXPECT_EQ(color->ToggleKey(), kKeyStateAtKey);
        filter.At(10.0);
        // Moving the filter's time is followed by a Refresh, which brings the key state up to
        // date: frame 10 has no key yet, so the state is animated and not at a key.
        color->Refresh();
        EXPECT_EQ(color->KeyState(), kKeyStateAnimated);
        color->SetValue(c.last); // with keys, the edit stores a key at frame 10
        EXPECT_EQ(color->KeyState(), kKeyStateAtKey);
        EXPECT_EQ(color->KeyCount(), 2);

        // ValueAt reads without storing; EvaluateAt stores without telling anyone.
        const int changesBefore = counter.changes0 + counter.changes1;
        // Both counts are taken after the edits above, which also reach the listeners, so that
        // only later calls show up in the comparison.
        const int hooksBefore = counter.hooks;
        EXPECT_EQ(Text(color->ValueAt(c.time)), Text(c.expected));
        // The held colour is still the one set at frame 10, which shows that ValueAt worked on a
        // copy.
        EXPECT_EQ(Text(color->Value()), Text(c.last));
        color->EvaluateAt(c.time, c.time);
        EXPECT_EQ(Text(color->Value()), Text(c.expected));
        EXPECT_EQ(counter.changes0 + counter.changes1, changesBefore);
        EXPECT_EQ(counter.hooks, hooksBefore);

        // Refresh reads the track's value at the list's time and tells the listeners.
        color->SetValueNoKey(c.last);
        filter.At(c.time);
        color->Refresh();
        EXPECT_EQ(Text(color->Value()), Text(c.expected));
        EXPECT_GT(counter.hooks, hooksBefore);
    }
}

TEST(ParameterColorTest, UnanimatedColourHasNoTrackAndTellsItsListenersOnSet) {
    cTestFilter filter;
    auto* color = MakeColor(filter, kParameterTypeColorAlpha, Rgba(1, 2, 3, 4), true);
    filter.AddParameter(color);
    cCallbackCounter counter;
    counter.Attach(*color);
    // An unanimated colour still lists one id, but it is 0 and no track is created for it.
    EXPECT_EQ(color->KeyTrackIds()[0], 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

    color->SetValue(Rgba(9, 9, 9, 9));
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    EXPECT_EQ(color->ToggleKey(), kKeyStateNone);
    EXPECT_EQ(color->KeyCount(), 0);
    // SetValue reaches the parameter's own listeners without an entry in the filter's edited list,
    // whereas SetValueNoKey below adds exactly one.
    EXPECT_TRUE(filter.edited.empty());
    color->SetValueNoKey(Rgba(8, 8, 8, 8));
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], color);
    // Without a track to read, ValueAt gives the held colour at whatever time is asked for.
    EXPECT_EQ(Text(color->ValueAt(4.0)), "8 8 8 8");
}

TEST(ParameterColorTest, SnapshotRestoresTheColourFromBeforeEvaluation) {
    cTestFilter filter;
    auto* color = MakeColor(filter, kParameterTypeColorAlpha, Rgba(0, 0, 0, 0), false);
    filter.AddParameter(color);
    filter.At(0.0);
    color->ToggleKey();
    filter.At(10.0);
    color->SetValue(Rgba(100, 100, 100, 100)); // the colour has keys: the edit stores one at frame 10
    // Must come before EvaluateAt, which overwrites the held colour: half way between 0 at frame 0
    // and 100 at frame 10 it becomes 50, and only the snapshot still has the 100.
    color->SnapshotValue(0, 10);
    color->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(Text(color->Value()), "50 50 50 50");
    color->RestoreValue(0, 10);
    EXPECT_EQ(Text(color->Value()), "100 100 100 100");
    // Restoring uses the snapshot up, so a second restore would need a new one.
    EXPECT_FALSE(color->SnapshotTaken());
}

// ---- Channel ranges -----------------------------------------------------------------------------------------------

std::string Text(const cColorChannelRange& r) {
    // %g keeps six significant digits, which hides small floating-point errors from the text
    // comparisons: 128/255 prints as 0.501961. The active flag is printed last as 1 or 0.
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g %d", r.softnessIn, r.toleranceIn, r.toleranceOut, r.softnessOut,
                  r.active ? 1 : 0);
    return text;
}

// The rule under test: each tolerance is limited by the other tolerance and pushes its softness
// outwards when it passes it, while a softness is limited by its own tolerance and pushes nothing.
TEST(ColorChannelRangeTest, SettersKeepTheFourPositionsInOrder) {
    enum eSetter { kSoftIn, kTolIn, kTolOut, kSoftOut };
    // "stored" is the setter's return value, the position really kept after limiting, which may
    // differ from the argument.
    struct cStep {
        eSetter setter;
        double argument;
        double stored;
    };
    struct cCase {
        const char* name;
        cColorChannelRange start;
        std::vector<cStep> steps;
        cColorChannelRange expected;
    };
    // The steps of a case run on the same range, so a later one meets what an earlier one pushed.
    // In the first case tolerance in moves to 0.05 and takes softness in down from 0.1; softness
    // in is then asked to go to 0.3 and stops at 0.05.
    const cCase cases[] = {
        {"tolerance in pushes softness in down",
         {0.1, 0.2, 0.6, 0.8, true},
         {{kTolIn, 0.05, 0.05}, {kSoftIn, 0.3, 0.05}},
         {0.05, 0.05, 0.6, 0.8, true}},
        {"tolerance out pushes softness out up",
         {0.1, 0.2, 0.6, 0.8, false},
         {{kTolOut, 0.9, 0.9}, {kTolIn, 0.95, 0.9}},
         {0.1, 0.9, 0.9, 0.9, false}},
        {"softness out below tolerance out",
         {0.1, 0.2, 0.6, 0.8, false},
         {{kSoftOut, 0.3, 0.6}},
         {0.1, 0.2, 0.6, 0.6, false}},
        {"tolerance out below tolerance in",
         {0.1, 0.2, 0.6, 0.8, false},
         {{kTolOut, 0.0, 0.2}},
         {0.1, 0.2, 0.2, 0.8, false}},
        {"inside the band nothing else moves",
         {0.1, 0.2, 0.6, 0.8, false},
         {{kSoftIn, 0.15, 0.15}, {kSoftOut, 0.7, 0.7}},
         {0.15, 0.2, 0.6, 0.7, false}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cColorChannelRange range = c.start;
        for (const cStep& step : c.steps) {
            double stored = 0;
            switch (step.setter) {
            case kSoftIn:
                stored = range.SetSoftnessIn(step.argument);
                break;
            case kTolIn:
                stored = range.SetToleranceIn(step.argument);
                break;
            case kTolOut:
                stored = range.SetToleranceOut(step.argument);
                break;
            case kSoftOut:
                stored = range.SetSoftnessOut(step.argument);
                break;
            }
            EXPECT_DOUBLE_EQ(stored, step.stored);
        }
        EXPECT_EQ(Text(range), Text(c.expected));
    }
}

// Gives each test a fresh filter with one channel range in it. Make has to be called before
// PutTracks, which finds the tracks through mRange.
class ChannelRangeTest : public ::testing::Test {
protected:
    cParameterColorChannelRange* Make(const cColorChannelRange& start, bool notAnimated = false) {
        mRange = new cParameterColorChannelRange(&mFilter, cWString(u"hue"), &start, notAnimated, 0, cWString(u"Hue"));
        mFilter.AddParameter(mRange);
        return mRange;
    }
    // Writes the tracks' current values directly, as an edit in the timeline would.
    void PutTracks(const double values[4]) {
        // gAutoKey is a global shared with other code, so its value is kept and put back once the
        // four writes are done with it set to 0.
        const int32_t saved = gAutoKey;
        gAutoKey = 0;
        for (int i = 0; i < 4; ++i) {
            mFilter.KeyList()->SetTrackValue(mRange->KeyTrackIds()[i], cKeyArgs::Real(values[i]));
        }
        gAutoKey = saved;
    }

    cTestFilter mFilter;
    cParameterColorChannelRange* mRange = nullptr;
};

TEST_F(ChannelRangeTest, FourNamedRealTracksHoldThePositions) {
    Make({0.1, 0.2, 0.6, 0.8, true});
    const char* names[4] = {"Softness In", "Tolerance In", "Tolerance Out", "Softness Out"};
    const double values[4] = {0.1, 0.2, 0.6, 0.8};
    const cValueArray<int32_t> ids = mRange->KeyTrackIds();
    ASSERT_EQ(ids.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const cKeyTrack* track = mFilter.KeyList()->FindTrack(ids[i]);
        ASSERT_NE(track, nullptr) << i;
        EXPECT_STREQ(track->name, names[i]);
        EXPECT_EQ(track->keyType, kKeyTypeReal);
        EXPECT_DOUBLE_EQ(track->currentValue.real, values[i]);
        // Zero is the id an unanimated parameter reports, so an animated track must have another.
        EXPECT_NE(ids[i], 0);
    }
    // The step value has positions of its own and does not follow the range held, which is 0.1 0.2
    // 0.6 0.8 here.
    EXPECT_EQ(Text(mRange->StepValue()), "0.3 0.5 0.5 0.7 1");
}

// The setters run in track order against the range held. In the first step softness in asks for
// 0.6 and stops at the held tolerance in, 0.5; tolerance in asks for 0.8 and stops at the held
// tolerance out, 0.5; then 0.9 and 0.95 fit. Each Refresh starts from the last result, so it takes
// three to reach the tracks' values.
TEST_F(ChannelRangeTest, RefreshAppliesTheTracksThroughTheSettersAgainstTheRangeHeld) {
    Make({0.3, 0.5, 0.5, 0.7, true});
    const double tracks[4] = {0.6, 0.8, 0.9, 0.95};
    PutTracks(tracks);
    // Moved up as a whole, the range is first held down by its old upper values.
    const char* expected[3] = {"0.5 0.5 0.9 0.95 1", "0.5 0.8 0.9 0.95 1", "0.6 0.8 0.9 0.95 1"};
    for (int step = 0; step < 3; ++step) {
        // Asked before Refresh, since both start from the held range and must agree; afterwards
        // ValueAt would already show the next step.
        EXPECT_EQ(Text(mRange->ValueAt(0.0)), expected[step]) << "value at, step " << step;
        mRange->Refresh();
        EXPECT_EQ(Text(mRange->Value()), expected[step]) << "step " << step;
    }
}

TEST_F(ChannelRangeTest, KeysOnAllFourTracksEvaluateBetweenThemInOrder) {
    Make({0.1, 0.2, 0.3, 0.4, true});
    mFilter.At(0.0);
    EXPECT_EQ(mRange->ToggleKey(), kKeyStateAtKey);
    mFilter.At(10.0);
    mRange->SetValue({0.5, 0.6, 0.7, 0.8, true}); // the range has keys: the edit stores one at frame 10
    EXPECT_EQ(mRange->KeyState(), kKeyStateAtKey);
    const cValueArray<int32_t> ids = mRange->KeyTrackIds();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mFilter.KeyList()->KeyCount(ids[i]), 2) << i;
    }
    // Going down from 0.5 0.6 0.7 0.8 to the half-way values meets no limit, because each position
    // moves before its upper neighbour and stays below it. The result is therefore the plain blend
    // of the two keys.
    mRange->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(Text(mRange->Value()), "0.3 0.4 0.5 0.6 1");
    // From the range held at frame 0, the positions at frame 10 are first held down by the old upper values.
    mRange->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(Text(mRange->Value()), "0.1 0.2 0.3 0.4 1");
    // From 0.1 0.2 0.3 0.4, softness in asks for 0.5 and stops at 0.2, and tolerance in asks for
    // 0.6 and stops at 0.3. The outer pair then reaches 0.7 and 0.8 freely.
    EXPECT_EQ(Text(mRange->ValueAt(10.0)), "0.2 0.3 0.7 0.8 1");
    EXPECT_EQ(Text(mRange->Value()), "0.1 0.2 0.3 0.4 1");

    // The key button at a key deletes it on all four tracks.
    mFilter.At(10.0);
    // The time has just moved to frame 10, so the key state is refreshed before the button is
    // pressed. The key at frame 0 remains, so the state afterwards is animated and not none.
    mRange->Refresh();
    EXPECT_EQ(mRange->ToggleKey(), kKeyStateAnimated);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mFilter.KeyList()->KeyCount(ids[i]), 1) << i;
    }
}

TEST_F(ChannelRangeTest, RefreshesDuringTheWritesDoNotMixOldAndNewPositions) {
    Make({0.1, 0.2, 0.3, 0.4, true});
    mFilter.At(0.0);
    mRange->ToggleKey();
    // Refreshes the range whenever a key changes, so a refresh can fall between the four track
    // writes of one SetValue. After the first write alone the tracks would read 0.5 0.2 0.3 0.4, a
    // mix the setters would bend into a range nobody asked for.
    nParameterTest::cRefreshOnKeyChange refreshing(*mRange);

    mRange->SetValue({0.5, 0.6, 0.7, 0.8, true}); // stores the key at frame 0 again
    EXPECT_EQ(Text(mRange->Value()), "0.5 0.6 0.7 0.8 1");
    // Reads the four positions back from the stored keys, to show that the tracks as well as the
    // held range got the new values.
    mRange->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(Text(mRange->Value()), "0.5 0.6 0.7 0.8 1");
}

TEST_F(ChannelRangeTest, LoadKeepsThePositionsAsReadAndSaveWritesThemBack) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
        std::string saved; // softness in, tolerance in, tolerance out, softness out, active
        // An animated range refreshes from its tracks when its keys are loaded: the positions pass the setters.
        std::string loadedAnimated;
    };
    // The animated results follow from the setters. In the first case softness in 0.9 is cut to
    // tolerance in, 0.1. In the second, tolerance out 0.25 pushes softness out up from 0, and the
    // stored 0 cannot bring it back below 0.25. In the third, tolerance in 0.125 is cut to
    // tolerance out, 0.
    const cCase cases[] = {
        {"out of order kept",
         {{u"R_softness_in", u"0.9"},
          {u"R_tolerance_in", u"0.1"},
          {u"R_tolerance_out", u"0.5"},
          {u"R_softness_out", u"0.6"},
          {u"R_active", u"1"}},
         "0.9 0.1 0.5 0.6 1",
         "0.9|0.1|0.5|0.6|1",
         "0.1 0.1 0.5 0.6 1"},
        {"missing keys give zero and inactive",
         {{u"R_tolerance_out", u"0.25"}},
         "0 0 0.25 0 0",
         "0|0|0.25|0|0",
         "0 0 0.25 0.25 0"},
        {"numbers that are not finite give zero",
         {{u"R_softness_in", u"nan"}, {u"R_softness_out", u"inf"}, {u"R_tolerance_in", u"0.125"}, {u"R_active", u"on"}},
         "0 0.125 0 0 1",
         "0|0.125|0|0|1",
         "0 0 0 0 1"},
    };
    const char16_t* suffixes[5] = {u"_softness_in", u"_tolerance_in", u"_tolerance_out", u"_softness_out", u"_active"};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool notAnimated : {false, true}) {
            cTestFilter filter;
            // No position here is zero and the flag is on, so a zero or inactive result must come
            // from Load and not from the start range.
            const cColorChannelRange start{0.3, 0.4, 0.5, 0.6, true};
            auto* range =
                new cParameterColorChannelRange(&filter, cWString(u"hue"), &start, notAnimated, 0, cWString(u"Hue"));
            filter.AddParameter(range);
            cConfigFile file;
            for (const auto& [key, value] : c.keys) {
                file.SetString(kColorSection, cWString(key), cWString(value));
            }
            EXPECT_TRUE(range->Load(file, kColorSection, cWString(u"R")));
            EXPECT_EQ(Text(range->Value()), notAnimated ? c.loaded : c.loadedAnimated);
            // Only the unanimated range still holds the positions exactly as read, so only it is
            // compared with the saved texts.
            if (!notAnimated) {
                continue;
            }

            cConfigFile out;
            range->Save(out, kColorSection, cWString(u"S"));
            std::string saved;
            for (int i = 0; i < 5; ++i) {
                saved += (i > 0 ? "|" : "") + Narrow(out.GetValue(kColorSection, cWString(u"S") + suffixes[i]));
            }
            EXPECT_EQ(saved, c.saved);
        }
    }
}

// ---- Range picker -------------------------------------------------------------------------------------------------

cParameterColorRangePicker* gStartedPicker = nullptr;
// Starts at -1, which is neither of the two pick kinds, so a value left unset cannot pass for a
// recorded one.
int32_t gStartedWidens = -1;
// A starter is a plain function pointer and cannot carry state, so it leaves its arguments in
// globals for the test to read.
bool RecordStart(cParameterColorRangePicker* picker, int32_t widens) {
    gStartedPicker = picker;
    gStartedWidens = widens;
    return true;
}

// A channel is compared with the pair that the pick widens and moves only the side it lies beyond.
// Red 204 is 0.8, so tolerance out goes from 0.5 to 0.8 and pushes softness out from 0.7. Green 51
// is 0.2, so both lower positions drop to 0.2. In studio range white has luma 235/255 = 0.921569,
// black 16/255 = 0.0627451, and both have colour differences of 128/255.
TEST(ColorRangePickerTest, APickWidensEachLinkedRangeInItsColourModel) {
    struct cCase {
        const char* name;
        int32_t model;
        cRGBAPixel picked;
        int32_t widens;
        std::string first, second, third;
    };
    // Every range starts at {0.3, 0.5, 0.5, 0.7}.
    const cCase cases[] = {
        {"rgb tolerance", kColorModelRGB, Rgba(204, 51, 128, 255), kPickWidensTolerance, "0.3 0.5 0.8 0.8 1",
         "0.2 0.2 0.5 0.7 1", "0.3 0.5 0.501961 0.7 1"},
        {"rgb softness", kColorModelRGB, Rgba(204, 51, 255, 255), kPickWidensSoftness, "0.3 0.5 0.5 0.8 1",
         "0.2 0.5 0.5 0.7 1", "0.3 0.5 0.5 1 1"},
        {"yuv white", kColorModelYUV, Rgba(255, 255, 255, 255), kPickWidensTolerance, "0.3 0.5 0.921569 0.921569 1",
         "0.3 0.5 0.501961 0.7 1", "0.3 0.5 0.501961 0.7 1"},
        {"yuv black", kColorModelYUV, Rgba(0, 0, 0, 255), kPickWidensTolerance, "0.0627451 0.0627451 0.5 0.7 1",
         "0.3 0.5 0.501961 0.7 1", "0.3 0.5 0.501961 0.7 1"},
        {"hsl red", kColorModelHSL, Rgba(255, 0, 0, 255), kPickWidensTolerance, "0 0 0.5 0.7 1", "0.3 0.5 1 1 1",
         "0.3 0.5 0.5 0.7 1"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        const cColorChannelRange start{0.3, 0.5, 0.5, 0.7, true};
        cParameterColorChannelRange* ranges[3];
        // The loop variable is a reference to the pointer, so that the new range is stored in the
        // array and not in a copy.
        for (auto*& range : ranges) {
            range = new cParameterColorChannelRange(&filter, cWString(u"r"), &start, false, 0, cWString());
            filter.AddParameter(range);
        }
        auto* picker = new cParameterColorRangePicker(&filter, 0, cWString(u"Pick"));
        filter.AddParameter(picker);
        picker->SetLinks(ranges[0], ranges[1], ranges[2]);
        picker->SetColorModel(c.model);
        cCallbackCounter counter;
        counter.Attach(*picker);

        picker->ApplyPickedColor(c.picked, c.widens);
        EXPECT_EQ(Text(ranges[0]->Value()), c.first);
        EXPECT_EQ(Text(ranges[1]->Value()), c.second);
        EXPECT_EQ(Text(ranges[2]->Value()), c.third);
        // One pick makes one hook call, after all three ranges are done, and not one call for each
        // range.
        EXPECT_EQ(counter.hooks, 1);
    }
}

TEST(ColorRangePickerTest, HasNoValueNoTrackAndSkipsMissingLinks) {
    cTestFilter filter;
    const cColorChannelRange start{0.3, 0.5, 0.5, 0.7, true};
    auto* range = new cParameterColorChannelRange(&filter, cWString(u"r"), &start, false, 0, cWString());
    filter.AddParameter(range);
    auto* picker = new cParameterColorRangePicker(&filter, 0, cWString(u"Pick"));
    filter.AddParameter(picker);
    EXPECT_TRUE(picker->NotAnimated());
    EXPECT_TRUE(picker->Name().IsEmpty());
    EXPECT_EQ(picker->TypeCode(), kParameterTypeColorRangePicker);
    // Like an unanimated colour, the picker lists a single id of 0, which stands for no track.
    ASSERT_EQ(picker->KeyTrackIds().Count(), 1);
    EXPECT_EQ(picker->KeyTrackIds()[0], 0);

    picker->SetLinks(nullptr, range, nullptr);
    // Only the middle link is set, and it must keep measuring the second channel although the
    // first link is null: green is 0, so both lower positions drop to 0. Had red or blue been
    // used, the upper positions would have moved instead.
    picker->ApplyPickedColor(Rgba(255, 0, 255, 255), kPickWidensTolerance);
    EXPECT_EQ(Text(range->Value()), "0 0 0.5 0.7 1");
    EXPECT_EQ(picker->LinkedRange(1), range);
    EXPECT_EQ(picker->LinkedRange(3), nullptr);

    // The links and the model are not saved: only the (empty) name is.
    cConfigFile out;
    picker->Save(out, kColorSection, cWString(u"K"));
    int32_t keys = 0;
    // The callback captures nothing and receives its counter through the data pointer, so it can
    // be passed as a plain function.
    out.EnumerateKeys(
        kColorSection,
        [](const cWString&, const cWString&, const cWString&, void* data) {
            ++*static_cast<int32_t*>(data);
            return 0;
        },
        &keys);
    EXPECT_EQ(keys, 1);
    EXPECT_TRUE(out.HasKey(kColorSection, cWString(u"K_MyName")));

    // Without a canvas the pick cannot start; the canvas's starter receives the picker.
    EXPECT_FALSE(StartColorRangePick(picker, kPickWidensSoftness));
    InstallColorRangePickStarter(&RecordStart);
    EXPECT_TRUE(StartColorRangePick(picker, kPickWidensSoftness));
    EXPECT_EQ(gStartedPicker, picker);
    EXPECT_EQ(gStartedWidens, kPickWidensSoftness);
    // The starter is shared by the whole program, so the recorder is taken out again before the
    // test ends; the next call shows that the default is back.
    InstallColorRangePickStarter(nullptr);
    EXPECT_FALSE(StartColorRangePick(picker, kPickWidensSoftness));
}

} // namespace
