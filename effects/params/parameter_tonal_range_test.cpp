/*
 * Checks the tonal range parameter from the bare ordering function up to its tracks, keys and
 * saved form. Ranges are mostly compared as short text, and the expected strings in the tables are
 * that text. The tables run a case both with and without tracks where the two differ: ordering
 * happens when tracks are read, while a parameter that is not animated keeps whatever SetValue was
 * given. The last test refreshes the parameter in the middle of its own track writes.
 */
#include "effects/params/parameter_tonal_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterSMHRange;
using nFilterStack::cSMHRange;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeSMHRange;
using nFilterStack::OrderedSMHRange;
using nParameterTest::cCallbackCounter;
using nParameterTest::cRefreshOnKeyChange;
using nParameterTest::cTestFilter;
using nParameterTest::EvaluatedInSnapshot;
using nParameterTest::KeyFirstAndLast;

const cWString kToneSection(u"Filter");

// Six significant digits hide the tiny rounding errors of blended values, which an exact
// comparison of doubles would report.
std::string ToneText(const cSMHRange& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", r.shadows, r.midtonesMin, r.midtonesMax, r.highlights);
    return text;
}

cParameterSMHRange* AddTone(cTestFilter& filter, const cSMHRange& value, bool notAnimated) {
    auto* p = new cParameterSMHRange(&filter, cWString(u"range"), value, notAnimated, 0, cWString(u"Range"));
    filter.AddParameter(p);
    return p;
}

TEST(TonalRangeParameterTest, FourFixedNamedRealTracksStartAtTheFields) {
    cTestFilter filter;
    cParameterSMHRange* p = AddTone(filter, {0.1, 0.2, 0.6, 0.8}, false);
    EXPECT_EQ(p->TypeCode(), kParameterTypeSMHRange);
    EXPECT_TRUE(p->UnitText().IsEmpty());
    EXPECT_EQ(ToneText(p->StepValue()), "0 0.5 0.5 1");
    const char* names[4] = {"Shadows", "MidTones Min", "MidTones Max", "HighLights"};
    const double values[4] = {0.1, 0.2, 0.6, 0.8};
    const cValueArray<int32_t> ids = p->KeyTrackIds();
    ASSERT_EQ(ids.Count(), 4);
    // The tracks exist as soon as the parameter has been added to the filter, and each starts with
    // its own field and not with a shared default.
    for (int i = 0; i < 4; ++i) {
        const cKeyTrack* track = filter.KeyList()->FindTrack(ids[i]);
        ASSERT_NE(track, nullptr) << i;
        EXPECT_STREQ(track->name, names[i]);
        EXPECT_EQ(track->keyType, kKeyTypeReal);
        EXPECT_DOUBLE_EQ(track->currentValue.real, values[i]);
    }
}

TEST(TonalRangeParameterTest, TrackValuesAreOrderedAgainstTheRangeHeld) {
    struct cCase {
        const char* name;
        cSMHRange old;
        double tracks[4];
        std::string ordered;
    };
    // Every comparison with a NaN is false, so such a field takes its lower limit: NaN, NaN, 0.6,
    // NaN gives 0 for shadows, 0 for the midtones minimum, 0.6 as it stands, and 0.6 again for
    // highlights.
    const double nan = std::nan("");
    const cCase cases[] = {
        {"each field held by its neighbours", {0.1, 0.5, 0.7, 0.9}, {0.6, 0.4, 0.95, 1.2}, "0.5 0.5 0.9 1"},
        {"in order within the old range", {0.1, 0.5, 0.7, 0.9}, {0.05, 0.3, 0.8, 0.85}, "0.05 0.3 0.8 0.85"},
        {"shadows at least 0", {0.1, 0.5, 0.7, 0.9}, {-0.5, 0.5, 0.7, 0.9}, "0 0.5 0.7 0.9"},
        {"each falls back to the one before", {0, 0.5, 0.5, 1}, {0.4, 0.2, 0.1, 0.0}, "0.4 0.4 0.4 0.4"},
        {"numbers that are not numbers", {0.1, 0.5, 0.7, 0.9}, {nan, nan, 0.6, nan}, "0 0 0.6 0.6"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToneText(OrderedSMHRange(c.old, c.tracks)), c.ordered);

        // The same through the parameter's tracks.
        cTestFilter filter;
        cParameterSMHRange* p = AddTone(filter, c.old, false);
        cCallbackCounter counter;
        counter.Attach(*p);
        {
            // Automatic keys are off so that the writes change only the current values of the
            // tracks and add no keys.
            nFilterStack::cAutoKeyOff off;
            for (int i = 0; i < 4; ++i) {
                filter.KeyList()->SetTrackValue(p->KeyTrackIds()[i], cKeyArgs::Real(c.tracks[i]));
            }
        }
        // ValueAt orders the track values without storing them, which is why the held range is
        // still the old one on the next line. Only Refresh takes the ordered range over, so these
        // checks must come before it.
        EXPECT_EQ(ToneText(p->ValueAt(0.0)), c.ordered);
        EXPECT_EQ(p->Value(), c.old);
        p->Refresh();
        EXPECT_EQ(ToneText(p->Value()), c.ordered);
        // The counter was attached before the track writes, so a count of one shows that only the
        // explicit Refresh told the listener.
        EXPECT_EQ(counter.changes0, 1);
        EXPECT_EQ(counter.hooks, 1);
    }
}

// One table over the life of a tonal range: default, set, keys at frames 1 and 10 and the value at 5, copy,
// compare, save and load through the file text.
TEST(TonalRangeParameterTest, ValueKeysCopiesAndFileRoundTrip) {
    struct cCase {
        const char* name;
        bool notAnimated;
        cSMHRange first;
        cSMHRange last;
        std::string atFive;
        std::string loaded5;
    };
    // Frame 5 lies 4/9 of the way from frame 1 to frame 10. The midtones minimum is then 0.2 +
    // 0.45 * 4/9 = 0.4 and highlights are 0.4 + 0.54 * 4/9 = 0.64.
    const cCase cases[] = {
        {"animated", false, {0.1, 0.2, 0.3, 0.4}, {0.1, 0.65, 0.75, 0.94}, "0.1 0.4 0.5 0.64", "0.1 0.4 0.5 0.64"},
        // Without tracks nothing orders the range that SetValue took.
        {"not animated", true, {0.1, 0.2, 0.3, 0.4}, {0.3, 0.2, 0.1, 1.5}, "0.3 0.2 0.1 1.5", "0.3 0.2 0.1 1.5"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        const cSMHRange defaultRange{0.0, 0.5, 0.5, 1.0};
        cParameterSMHRange* p = AddTone(filter, defaultRange, c.notAnimated);
        EXPECT_EQ(p->Value(), defaultRange);
        EXPECT_EQ(p->KeyState(), kKeyStateNone);

        p->SetValue(c.first);
        EXPECT_EQ(p->Value(), c.first);
        KeyFirstAndLast(filter, *p, c.first, c.last, c.notAnimated);
        EXPECT_EQ(p->Value(), c.last);
        EXPECT_EQ(ToneText(p->ValueAt(5.0)), c.atFive);

        cSMHRange copy = p->Value();
        copy.shadows = 0.01;
        // Changing the copy must not reach the parameter, as Value hands out a separate range.
        EXPECT_EQ(p->Value(), c.last);
        EXPECT_FALSE(copy == p->Value());
        EXPECT_EQ(ToneText(EvaluatedInSnapshot(*p, 5.0)), c.atFive);

        cConfigFile saved;
        EXPECT_TRUE(p->Save(saved, kToneSection, cWString(u"T")));
        cConfigFile reread;
        ASSERT_TRUE(nParameterTest::ReadBackConfigText(saved, reread));
        cTestFilter other;
        cParameterSMHRange* q = AddTone(other, defaultRange, c.notAnimated);
        EXPECT_TRUE(q->Load(reread, kToneSection, cWString(u"T")));
        // The two keys must come back from the file as well; the four field numbers alone could
        // not give the blended value at frame 5.
        EXPECT_EQ(q->KeyCount(), c.notAnimated ? 0 : 2);
        EXPECT_EQ(ToneText(q->ValueAt(5.0)), c.loaded5);
        if (!c.notAnimated) {
            EXPECT_EQ(ToneText(q->ValueAt(10.0)), ToneText(p->ValueAt(10.0)));
        }
    }
}

TEST(TonalRangeParameterTest, StoredNumbersLoadAsReadAndBadOnesAsZero) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
    };
    const cCase cases[] = {
        {"as read, not ordered",
         {{u"T_shadows", u"0.7"}, {u"T_midtones_min", u"0.2"}, {u"T_midtones_max", u"0.5"}, {u"T_highlights", u"2"}},
         "0.7 0.2 0.5 2"},
        {"a section without the keys gives zeros", {}, "0 0 0 0"},
        {"not finite or not numbers",
         {{u"T_shadows", u"nan"}, {u"T_midtones_min", u"inf"}, {u"T_highlights", u"x"}},
         "0 0 0 0"},
        {"partly stored", {{u"T_midtones_max", u"0.25"}}, "0 0 0.25 0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(kToneSection, cWString(key), cWString(value));
        }
        cTestFilter filter;
        // Not animated, so no track reading puts the loaded numbers in order. The starting range
        // has no zero in it, which shows that an absent key really loads as 0 and does not keep
        // the held field.
        cParameterSMHRange* p = AddTone(filter, {0.1, 0.2, 0.3, 0.4}, true);
        EXPECT_TRUE(p->Load(file, kToneSection, cWString(u"T")));
        EXPECT_EQ(ToneText(p->Value()), c.loaded);

        cConfigFile out;
        p->Save(out, kToneSection, cWString(u"S"));
        cTestFilter other;
        cParameterSMHRange* q = AddTone(other, {0.1, 0.2, 0.3, 0.4}, true);
        q->Load(out, kToneSection, cWString(u"S"));
        // Exact equality holds because the table's numbers have few digits and lose nothing in the
        // six-digit form.
        EXPECT_EQ(q->Value(), p->Value());
    }
}

TEST(TonalRangeParameterTest, RefreshesDuringTheTrackWritesDoNotMixOldAndNewFields) {
    cTestFilter filter;
    cParameterSMHRange* p = AddTone(filter, {0.1, 0.2, 0.3, 0.4}, false);
    filter.At(0.0);
    // The key at time 0 gives EvaluateAt below a stored value to read back from each track.
    p->ToggleKey();
    cRefreshOnKeyChange refreshing(*p);

    // A refresh after the first write would read 0.5 0.2 0.3 0.4 and order it to 0.5 in all four
    // fields. Those would then be the old limits for the next reading and would hold the midtones
    // down even once all tracks were right.
    p->SetValue({0.5, 0.6, 0.7, 0.8});
    EXPECT_EQ(ToneText(p->Value()), "0.5 0.6 0.7 0.8");
    // The first check reads the held range; this one reads the keys again, so it shows that the
    // tracks themselves received all four new fields.
    p->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(ToneText(p->Value()), "0.5 0.6 0.7 0.8");
}

} // namespace
