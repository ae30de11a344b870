/*
 * Checks the free, the bounded and the paired real parameter: which numbers are limited or
 * refused, how keys blend and are cut to the range, and what comes back after saving and loading.
 * Two helpers build the bounded kinds on a keyed filter, KeyAt places keys and GoTo moves the
 * current frame. Where the state before a case matters, the loop builds a new filter for it, so no
 * value or key carries over. The tests that load into a second parameter start it from other
 * numbers, or without keys, so that a load that did nothing would show.
 */
#include "effects/params/parameter_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"

using nFilterStack::cDoubleVariation;
using nFilterStack::cParameterBoundedDouble;
using nFilterStack::cParameterBoundedDoubleVariation;
using nFilterStack::cParameterDouble;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kParameterTypeDouble;
using nFilterStack::kParameterTypeDoubleVariation;
using nParameterTest::cKeyedFilter;
using nParameterTest::GoTo;
using nParameterTest::KeyAt;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The track id is fixed at 2, so each test puts just one of these on a filter; a second parameter
// gets a second filter.
cParameterBoundedDouble* AddBoundedDouble(cKeyedFilter& filter, double value, double minimum, double maximum,
                                    bool notAnimated = false) {
    auto* p = new cParameterBoundedDouble(&filter, cWString(u"Opacity"), value, minimum, maximum, notAnimated, 2, 6,
                                          cWString(u"Opacity"), cWString(u"%"), 0.25);
    filter.AddParameter(p);
    return p;
}

cParameterBoundedDoubleVariation* AddVariation(cKeyedFilter& filter, cDoubleVariation value, double minimum,
                                               double maximum, int32_t firstId = 11) {
    auto* p = new cParameterBoundedDoubleVariation(&filter, cWString(u"Speed"), value, minimum, maximum, false, 0, 0,
                                                   cWString(u"Speed"), cWString());
    // The filter numbers the two tracks as it does with automatic ids.
    cValueArray<int32_t> ids;
    ids.Append(firstId);
    ids.Append(firstId + 1);
    // The constructor leaves both ids at 0, and the tracks are opened only here. With the default
    // firstId the value is on track 11 and the variation on track 12, the numbers the tests use to
    // look into the key list.
    p->SetKeyTrackIds(ids);
    filter.AddParameter(p);
    return p;
}

// Clamp, IsValid and SetValue are asked about the same number, because all three have to agree on
// what lies within the range. Both bounds belong to it, and there is no tolerance: -1e-9 is
// already refused and held as 0.
TEST(ParameterDoubleTest, BoundedClampAndValidity) {
    struct Case {
        double given, held;
        bool accepted;
    };
    // Range [0, 100].
    const Case cases[] = {
        {50.0, 50.0, true},  {0.0, 0.0, true},   {100.0, 100.0, true}, {150.0, 100.0, false},
        {-1e-9, 0.0, false}, {kNaN, 0.0, false}, {kInf, 100.0, false}, {-kInf, 0.0, false},
    };
    for (const Case& c : cases) {
        cKeyedFilter filter;
        // The start value 10 is not among the held values, so a SetValue that did nothing would
        // fail in each case.
        cParameterBoundedDouble* p = AddBoundedDouble(filter, 10.0, 0.0, 100.0);
        double value = c.given;
        EXPECT_EQ(p->Clamp(value), c.accepted) << c.given;
        EXPECT_EQ(value, c.held) << c.given;
        EXPECT_EQ(p->IsValid(c.given), c.accepted) << c.given;
        p->SetValue(c.given);
        EXPECT_EQ(p->Value(), c.held) << c.given;
    }
}

TEST(ParameterDoubleTest, UnboundedKeepsAnyValue) {
    cKeyedFilter filter;
    auto* p = new cParameterDouble(&filter, cWString(u"Gain"), 1.0, false, 1, 0, cWString(), cWString(), 0.1);
    filter.AddParameter(p);
    EXPECT_EQ(p->TypeCode(), kParameterTypeDouble);
    EXPECT_EQ(p->ScaleFactor(), 1.0);
    for (double v : {-1e300, 0.0, 1e300}) {
        // Clamp may change its argument, so it works on a copy and v stays usable for the checks
        // after it.
        double w = v;
        EXPECT_TRUE(p->Clamp(w));
        EXPECT_TRUE(p->IsValid(v));
        p->SetValue(v);
        EXPECT_EQ(p->Value(), v);
    }
}

// Each case starts with the value 20 in a range of 0 to 100. An accepted range moves the value to
// the nearer bound when it lies outside: 0 to 10 gives 10, and 30 to 40 gives 30. A refused range
// must leave the value and both bounds as they were.
TEST(ParameterDoubleTest, SetRange) {
    struct Case {
        double minimum, maximum;
        double value, low, high; // after
    };
    const Case cases[] = {
        {5.0, 1.0, 20.0, 0.0, 100.0}, // refused
        {0.0, 10.0, 10.0, 0.0, 10.0},   {30.0, 40.0, 30.0, 30.0, 40.0},
        {kNaN, 10.0, 20.0, 0.0, 100.0}, // refused: a bound that is not a number
        {0.0, kNaN, 20.0, 0.0, 100.0},
    };
    for (const Case& c : cases) {
        cKeyedFilter filter;
        cParameterBoundedDouble* p = AddBoundedDouble(filter, 20.0, 0.0, 100.0);
        int32_t changes = 0;
        p->SetChangeCallback([&](int32_t) { ++changes; });
        // Refusal is read off the expected bounds, which are then still the original 0 and 100. A
        // new case that sets exactly that range would be taken for a refused one, although
        // SetRange accepts it.
        const bool refused = c.low == 0.0 && c.high == 100.0;
        p->SetRange(c.minimum, c.maximum);
        EXPECT_EQ(p->Value(), c.value) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(p->Minimum(), c.low);
        EXPECT_EQ(p->Maximum(), c.high);
        // An accepted range sets the value again, with SetValue's notifications.
        EXPECT_EQ(changes > 0, !refused) << c.minimum << ".." << c.maximum;
    }
}

// A value from outside that is not finite (a script's argument, the blend of two extreme keys) is refused: the
// parameter keeps the value it had, whether it is set, refreshed from its track or evaluated at a time.
TEST(ParameterDoubleTest, AValueThatIsNotFiniteIsRefusedAndTheValueKept) {
    cKeyedFilter filter;
    auto* p = new cParameterDouble(&filter, cWString(u"Gain"), 1.0, false, 1, 0, cWString(), cWString(), 0.1);
    filter.AddParameter(p);
    p->SetValue(2.5);
    // The free parameter has no bounds that could turn an infinity into a finite number, so here
    // the number must be turned away and 2.5 stay.
    for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
        p->SetValue(v);
        EXPECT_EQ(p->Value(), 2.5);
        p->SetValueNoKey(v);
        EXPECT_EQ(p->Value(), 2.5);
    }
    // Keys at the ends of the doubles blend to an infinity halfway.
    KeyAt(*p, 0.0, -1.7e308);
    // The distance between the two keys is 3.4e308, beyond the largest double of about 1.8e308, so
    // a blend that computes the difference first overflows, although each key is finite.
    KeyAt(*p, 10.0, 1.7e308);
    // Right on a key the stored number is used as it is, and being finite it is accepted however
    // large.
    p->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(p->Value(), -1.7e308);
    // Only finiteness is asked for, not a certain number: which value stands in for a refused
    // blend is left open here.
    for (const double time : {2.5, 5.0, 7.5}) {
        SCOPED_TRACE(time);
        EXPECT_TRUE(std::isfinite(p->ValueAt(time)));
        p->EvaluateAt(time, time);
        EXPECT_TRUE(std::isfinite(p->Value()));
    }
}

TEST(ParameterDoubleTest, InterpolatesBetweenKeysAndClampsOnRead) {
    cKeyedFilter filter;
    cParameterBoundedDouble* p = AddBoundedDouble(filter, 0.0, 0.0, 100.0);
    KeyAt(*p, 0.0, 0.0);
    KeyAt(*p, 10.0, 80.0);
    KeyAt(*p, 20.0, 40.0);
    struct Case {
        double time, value;
    };
    // From 0 to 80 in ten frames makes 8 a frame, hence 20 at 2.5; halfway from 80 down to 40 is
    // 60. Outside the keys the nearest one holds, 0 before the first and 40 after the last.
    const Case cases[] = {{-3.0, 0.0}, {0.0, 0.0}, {2.5, 20.0}, {10.0, 80.0}, {15.0, 60.0}, {30.0, 40.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(p->ValueAt(c.time), c.value) << c.time;
        p->EvaluateAt(c.time, c.time);
        EXPECT_DOUBLE_EQ(p->Value(), c.value) << c.time;
    }
    // A narrower range limits what the keys give, after interpolation: 80 -> 40 is cut at 50 up to 17.5.
    GoTo(*p, 20.0);
    // SetRange sets the value again, and setting an animated parameter stores a key at the current
    // frame. At frame 20 there is a key of 40 already, which also lies within the new range, so
    // the curve keeps its shape.
    p->SetRange(0.0, 50.0);
    EXPECT_DOUBLE_EQ(p->ValueAt(10.0), 50.0);
    // The curve gives 60 here and 44 at frame 19, and only the 60 is cut. Had the key of 80 been
    // cut to 50 before blending, the results would be 45 and 41.
    EXPECT_DOUBLE_EQ(p->ValueAt(15.0), 50.0);
    EXPECT_DOUBLE_EQ(p->ValueAt(19.0), 44.0);
}

TEST(ParameterDoubleTest, EvaluateAtStoresAndValueAtDoesNot) {
    cKeyedFilter filter;
    cParameterBoundedDouble* p = AddBoundedDouble(filter, 0.0, 0.0, 100.0);
    KeyAt(*p, 0.0, 0.0);
    KeyAt(*p, 10.0, 10.0);
    GoTo(*p, 0.0);
    int32_t changes = 0;
    // Registered after the keys are placed, so that changes reported while placing them are not
    // counted.
    p->SetChangeCallback([&](int32_t) { ++changes; });
    EXPECT_EQ(p->ValueAt(5.0), 5.0);
    // ValueAt has just worked out 5 for frame 5, but the parameter still holds the 0 of frame 0.
    // EvaluateAt below is the call that stores.
    EXPECT_EQ(p->Value(), 0.0);
    p->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(p->Value(), 5.0);
    EXPECT_EQ(changes, 0) << "evaluation for a render tells no one";
}

// The value and the factor are read independently of each other: "250" with a factor of "2" is
// held as 100 and 2, so the factor neither changes the stored value nor moves the range.
TEST(ParameterDoubleTest, LoadReadsValueAndScaleFactor) {
    struct Case {
        const char16_t* value; // null: absent
        const char16_t* scale; // null: absent
        double heldValue;
        double heldScale;
    };
    // Bounded [0, 100], value 40 before loading. An absent value keeps the current one; a number that is not
    // finite counts as absent.
    const Case cases[] = {
        {u"250", u"2", 100.0, 2.0},     {u"-3", nullptr, 0.0, 1.0},  {nullptr, nullptr, 40.0, 1.0},
        {u"12.5", u"0.01", 12.5, 0.01}, {u"nan", u"nan", 40.0, 1.0}, {u"inf", u"-inf", 40.0, 1.0},
        {u"abc", u"abc", 0.0, 0.0},     {u"1e2", u"", 100.0, 1.0},
    };
    // "abc" is not the same as an absent key: it reads as 0 for both numbers, while "nan" falls
    // back to 40 and 1. An empty factor also ends as 1.
    for (const Case& c : cases) {
        cConfigFile file;
        const cWString section(u"S");
        if (c.value != nullptr) {
            file.SetString(section, cWString(u"d_value"), c.value);
        }
        if (c.scale != nullptr) {
            file.SetString(section, cWString(u"d_scalefactor"), c.scale);
        }
        cKeyedFilter filter;
        cParameterBoundedDouble* p = AddBoundedDouble(filter, 40.0, 0.0, 100.0);
        int32_t changes = 0;
        p->SetChangeCallback([&](int32_t) { ++changes; });
        EXPECT_TRUE(p->Load(file, section, cWString(u"d")));
        const std::string what = c.value ? std::string(cNarrowText(c.value).View()) : std::string("(absent)");
        EXPECT_EQ(p->Value(), c.heldValue) << what;
        EXPECT_EQ(p->ScaleFactor(), c.heldScale) << what;
        // Holds even when the section has neither key, because Load reports a change in any case.
        EXPECT_GE(changes, 1) << what;
    }
}

// Without a range the fallback can be seen directly: 7.5 stays for an absent, NaN or infinite
// number. A huge but finite -1e300 is taken as it stands.
TEST(ParameterDoubleTest, UnboundedLoadKeepsItsValueForAMissingOrBrokenNumber) {
    struct Case {
        const char16_t* value;
        double held;
    };
    const Case cases[] = {{nullptr, 7.5}, {u"nan", 7.5}, {u"-inf", 7.5}, {u"-1e300", -1e300}, {u"3", 3.0}};
    for (const Case& c : cases) {
        cConfigFile file;
        const cWString section(u"S");
        if (c.value != nullptr) {
            file.SetString(section, cWString(u"d_value"), c.value);
        }
        cKeyedFilter filter;
        auto* p = new cParameterDouble(&filter, cWString(u"Gain"), 7.5, false, 1, 0, cWString(), cWString(), 0.1);
        filter.AddParameter(p);
        p->Load(file, section, cWString(u"d"));
        EXPECT_EQ(p->Value(), c.held);
    }
}

TEST(ParameterDoubleTest, SavesSixSignificantDigits) {
    struct Case {
        double value;
        const char16_t* text;
        double reloaded;
    };
    // The text and the number read back are both listed, because rounding makes them differ from
    // the original: 1234567 is written as 1.23457e+06 and returns as 1234570.
    const Case cases[] = {
        {0.123456789, u"0.123457", 0.123457},   {100.0, u"100", 100.0}, {-2.5, u"-2.5", -2.5},
        {1234567.0, u"1.23457e+06", 1234570.0}, {1e-7, u"1e-07", 1e-7}, {0.0, u"0", 0.0},
    };
    for (const Case& c : cases) {
        cKeyedFilter filter;
        auto* p = new cParameterDouble(&filter, cWString(u"Gain"), c.value, true, 0, 0, cWString(), cWString(), 1.0);
        filter.AddParameter(p);
        cConfigFile file;
        const cWString section(u"S");
        p->Save(file, section, cWString(u"d"));
        EXPECT_EQ(file.GetString(section, cWString(u"d_value"), u"").Compare(c.text), 0) << c.value;
        EXPECT_EQ(file.GetString(section, cWString(u"d_scalefactor"), u"").Compare(u"1"), 0);

        cKeyedFilter other;
        // Starts at 99, which no case expects, so a match can only come from the file.
        auto* q = new cParameterDouble(&other, cWString(u"Gain"), 99.0, true, 0, 0, cWString(), cWString(), 1.0);
        other.AddParameter(q);
        q->Load(file, section, cWString(u"d"));
        EXPECT_EQ(q->Value(), c.reloaded) << c.value;
    }
}

TEST(ParameterDoubleTest, KeyedValueRoundTripsThroughAFile) {
    cKeyedFilter filter;
    cParameterBoundedDouble* p = AddBoundedDouble(filter, 0.0, 0.0, 100.0);
    KeyAt(*p, 0.0, 10.0);
    KeyAt(*p, 12.0, 70.0);
    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"P3"));

    cKeyedFilter other;
    cParameterBoundedDouble* q = AddBoundedDouble(other, 0.0, 0.0, 100.0);
    q->Load(file, section, cWString(u"P3"));
    // The second parameter has no keys of its own, so both must come from the file. Between them
    // the curve climbs from 10 to 70 by 5 a frame, which puts 25 at frame 3 and 40 at frame 6;
    // frame 20 lies behind the last key and gives 70.
    EXPECT_EQ(q->KeyCount(), 2);
    for (double t : {0.0, 3.0, 6.0, 12.0, 20.0}) {
        EXPECT_DOUBLE_EQ(q->ValueAt(t), p->ValueAt(t)) << t;
    }
}

TEST(ParameterDoubleTest, VariationOwnsTwoTracksAndLimitsOnlyTheValue) {
    cKeyedFilter filter;
    cParameterBoundedDoubleVariation* p = AddVariation(filter, {3.0, 7.0}, 0.0, 5.0);
    EXPECT_EQ(p->TypeCode(), kParameterTypeDoubleVariation);
    ASSERT_EQ(p->CounterKinds().Count(), 2);
    EXPECT_STREQ(filter.KeyList()->TrackName(11), "Speed");
    EXPECT_STREQ(filter.KeyList()->TrackName(12), "Speed Variation");
    EXPECT_EQ(p->StepValue().value, 0.0);
    EXPECT_EQ(p->StepValue().variation, 0.0);

    struct Case {
        cDoubleVariation given, held;
        bool accepted;
    };
    // The range is 0 to 5. The variation must come through unchanged whatever happens to the
    // value: -4 lies below the minimum and 1e9 far above the maximum, and neither makes a pair
    // invalid.
    const Case cases[] = {
        {{3.0, 7.0}, {3.0, 7.0}, true},   {{9.0, 7.0}, {5.0, 7.0}, false}, {{-1.0, -4.0}, {0.0, -4.0}, false},
        {{kNaN, 1.0}, {0.0, 1.0}, false}, {{2.0, 1e9}, {2.0, 1e9}, true},
    };
    for (const Case& c : cases) {
        cDoubleVariation v = c.given;
        EXPECT_EQ(p->Clamp(v), c.accepted);
        EXPECT_EQ(p->IsValid(c.given), c.accepted);
        p->SetValue(c.given);
        EXPECT_EQ(p->Value().value, c.held.value) << c.given.value;
        EXPECT_EQ(p->Value().variation, c.held.variation) << c.given.value;
    }
}

TEST(ParameterDoubleTest, VariationAnimatesBothPartsIndependently) {
    cKeyedFilter filter;
    cParameterBoundedDoubleVariation* p = AddVariation(filter, {0.0, 0.0}, 0.0, 10.0);
    KeyAt(*p, 0.0, cDoubleVariation{0.0, 4.0});
    KeyAt(*p, 10.0, cDoubleVariation{10.0, 0.0});
    // One pair set at a frame puts a key on each track, so two frames make two keys on both 11 and
    // 12.
    EXPECT_EQ(filter.KeyList()->KeyCount(11), 2);
    EXPECT_EQ(filter.KeyList()->KeyCount(12), 2);
    // A quarter of the way, the value has risen from 0 to 2.5 while the variation has dropped from
    // 4 to 3. The parts run in opposite directions, so mixed-up tracks would show.
    const cDoubleVariation middle = p->ValueAt(2.5);
    EXPECT_DOUBLE_EQ(middle.value, 2.5);
    EXPECT_DOUBLE_EQ(middle.variation, 3.0);
    p->EvaluateAt(5.0, 5.0);
    EXPECT_DOUBLE_EQ(p->Value().value, 5.0);
    EXPECT_DOUBLE_EQ(p->Value().variation, 2.0);
    // The key button deletes the keys of both tracks.
    GoTo(*p, 10.0);
    // The keys at frame 0 remain on both tracks, which is why the state is still animated after
    // the ones at frame 10 are gone.
    EXPECT_EQ(p->ToggleKey(), kKeyStateAnimated);
    EXPECT_EQ(filter.KeyList()->KeyCount(11), 1);
    EXPECT_EQ(filter.KeyList()->KeyCount(12), 1);
}

// The value's track write is reported before the variation's, and a refresh it causes reads the old variation: the
// variation written next is still the new one, and so is the key.
TEST(ParameterDoubleTest, RefreshesDuringTheTrackWritesKeepBothNewParts) {
    cKeyedFilter filter;
    cParameterBoundedDoubleVariation* p = AddVariation(filter, {1.0, 2.0}, 0.0, 10.0);
    KeyAt(*p, 0.0, cDoubleVariation{1.0, 2.0});
    // Created after the first key, so it comes into play only with the SetValue below, and it
    // stays in force to the end of the test.
    nParameterTest::cRefreshOnKeyChange refreshing(*p);

    p->SetValue({6.0, 3.0}); // stores the key at frame 0 again
    EXPECT_DOUBLE_EQ(p->Value().value, 6.0);
    EXPECT_DOUBLE_EQ(p->Value().variation, 3.0);
    // The checks above look at the held value; reading the tracks again proves that the keys have
    // the new numbers as well. Had the refresh spoiled the second write, the variation would come
    // back as 2.
    p->EvaluateAt(0.0, 0.0);
    EXPECT_DOUBLE_EQ(p->Value().value, 6.0);
    EXPECT_DOUBLE_EQ(p->Value().variation, 3.0);
}

TEST(ParameterDoubleTest, TracksAreStoredByPlaceAndEarlierFilesNamingTheirIdsStillLoad) {
    // Earlier files named each track by its id. With ids 1 and 2 the first track's keys sit where the newer form
    // keeps the second track's: "Key_1_".
    for (int32_t firstId : {11, 1}) {
        // With 11 the old names cannot be mistaken for places. With 1 they can: "P0Key_1_" is then
        // the value's track by id but the variation's by place, and Load has to pick the right
        // reading.
        SCOPED_TRACE(firstId);
        const cWString section(u"Filter0");
        cConfigFile earlier;
        const auto put = [&](int32_t id, const char16_t* entry, const char16_t* text) {
            earlier.SetString(section, cWString::Format(u"P0Key_%d_", id) + cWString(entry), cWString(text));
        };
        // The first number of an entry is the frame, the second the value at it. The value runs
        // from 1 to 5 and the variation from 2 to 8, which makes 3 and 5 halfway at frame 5.
        // Reading "P0Key_1_" as the second track would give a variation of 3.
        put(firstId, u"KE_0", u"0 1 0 0 0 0 0");
        put(firstId, u"KE_1", u"10 5 0 0 0 0 0");
        put(firstId + 1, u"KE_0", u"0 2 0 0 0 0 0");
        put(firstId + 1, u"KE_1", u"10 8 0 0 0 0 0");
        cKeyedFilter filter;
        cParameterBoundedDoubleVariation* p = AddVariation(filter, {0.0, 0.0}, 0.0, 10.0, firstId);
        ASSERT_TRUE(p->Load(earlier, section, cWString(u"P0")));
        EXPECT_DOUBLE_EQ(p->ValueAt(5.0).value, 3.0);
        EXPECT_DOUBLE_EQ(p->ValueAt(5.0).variation, 5.0);

        // Saved again, the tracks go by their places, and a parameter on other ids reads them.
        cConfigFile file;
        ASSERT_TRUE(p->Save(file, section, cWString(u"P0")));
        // "KE_1" is the second key of a track, so its presence under the places 0 and 1 shows that
        // both tracks were written to the end.
        EXPECT_TRUE(file.HasKey(section, cWString(u"P0Key_0_KE_1")));
        EXPECT_TRUE(file.HasKey(section, cWString(u"P0Key_1_KE_1")));
        cKeyedFilter other;
        // Its ids are 40 and 41, which appear nowhere in the saved names, so the tracks can be
        // found only by their places.
        cParameterBoundedDoubleVariation* q = AddVariation(other, {0.0, 0.0}, 0.0, 10.0, 40);
        ASSERT_TRUE(q->Load(file, section, cWString(u"P0")));
        EXPECT_DOUBLE_EQ(q->ValueAt(5.0).value, 3.0);
        EXPECT_DOUBLE_EQ(q->ValueAt(5.0).variation, 5.0);
    }
}

TEST(ParameterDoubleTest, VariationSaveAndLoad) {
    cKeyedFilter filter;
    cProfile curve(3);
    auto* p = new cParameterBoundedDoubleVariation(&filter, cWString(u"Life"), {2.0, 0.5}, curve, 0.0, 5.0, true, 0, 41,
                                                   cWString(u"Life"), cWString());
    filter.AddParameter(p);
    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"v"));
    EXPECT_EQ(file.GetString(section, cWString(u"v_value"), u"").Compare(u"2"), 0);
    EXPECT_EQ(file.GetString(section, cWString(u"v_variation"), u"").Compare(u"0.5"), 0);

    cKeyedFilter other;
    // Starts from 4 and 4 and from the constructor without a profile, which passes cProfile(0).
    // The values and the curve expected below therefore have to come from the file.
    auto* q = new cParameterBoundedDoubleVariation(&other, cWString(u"Life"), {4.0, 4.0}, 0.0, 5.0, true, 0, 41,
                                                   cWString(u"Life"), cWString());
    other.AddParameter(q);
    q->Load(file, section, cWString(u"v"));
    EXPECT_EQ(q->Value().value, 2.0);
    EXPECT_EQ(q->Value().variation, 0.5);
    // The curve's points come back (its own text keeps six digits).
    ASSERT_EQ(q->VariationProfile().PointCount(), p->VariationProfile().PointCount());
    ASSERT_GT(p->VariationProfile().PointCount(), 2);
    for (int32_t i = 0; i < p->VariationProfile().PointCount(); ++i) {
        EXPECT_NEAR(q->VariationProfile().GetPoint(i).x, p->VariationProfile().GetPoint(i).x, 1e-6) << i;
        EXPECT_NEAR(q->VariationProfile().GetPoint(i).y, p->VariationProfile().GetPoint(i).y, 1e-6) << i;
    }

    // Without the keys both parts become 0, the value then clamped into the range.
    cKeyedFilter third;
    // The minimum is 1 so that the three possible results stay apart: 4 would be the old value
    // kept, 0 the missing number unlimited, and 1 is the missing number raised into the range.
    auto* r = new cParameterBoundedDoubleVariation(&third, cWString(u"Life"), {4.0, 4.0}, 1.0, 5.0, true, 0, 0,
                                                   cWString(u"Life"), cWString());
    third.AddParameter(r);
    cConfigFile empty;
    r->Load(empty, section, cWString(u"v"));
    EXPECT_EQ(r->Value().value, 1.0);
    // Stays at 0 although the minimum is 1, since the range does not apply to the variation.
    EXPECT_EQ(r->Value().variation, 0.0);
}

} // namespace
