#include "effects/params/parameter_angle.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter_rotation.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterAngle;
using nFilterStack::cParameterRotationB;
using nFilterStack::kCounterKindAngle;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeAngle;
using nParameterTest::cCallbackCounter;
using nParameterTest::cKeyedFilter;
using nParameterTest::cTestFilter;
using nParameterTest::RoundTripFilter;

const cWString kAngleSection(u"Filter0");

cParameterAngle* AddAngle(nFilterStack::cFilter& filter, double angle, bool notAnimated = false, int32_t number = 0) {
    auto* p =
        new cParameterAngle(&filter, cWString(u"Direction"), angle, notAnimated, number, 0, cWString(u"Direction"));
    filter.AddParameter(p);
    return p;
}

// A key at frame 1 holding the first angle and one at frame 10 holding the second, placed as the key button and
// an edit place them.
void KeyAngleAt1And10(cTestFilter& filter, cParameterAngle& angle, double first, double last) {
    filter.At(1.0);
    angle.SetValue(first);
    angle.ToggleKey();
    filter.At(10.0);
    angle.Refresh();
    angle.SetValue(last);
}

TEST(ParameterAngleTest, TrackIdsFollowTheSharedAngleScheme) {
    // Given numbers: 0 gives -65543, each further number 256 lower.
    struct cCase {
        int32_t number;
        int32_t id;
    };
    const cCase cases[] = {{0, -65543}, {1, -65799}, {2, -66055}, {10, -65543 - 2560}};
    for (const cCase& c : cases) {
        cKeyedFilter filter;
        cParameterAngle* angle = AddAngle(filter, 45.0, false, c.number);
        ASSERT_EQ(angle->KeyTrackIds().Count(), 1);
        EXPECT_EQ(angle->KeyTrackIds()[0], c.id) << c.number;
        const cKeyTrack* track = filter.KeyList()->FindTrack(c.id);
        ASSERT_NE(track, nullptr) << c.number;
        EXPECT_EQ(track->keyType, kKeyTypeReal);
        EXPECT_STREQ(track->name, "Direction");
    }

    // With automatic numbering the first angle is number 1, and bank rotations count among the angles.
    cTestFilter filter;
    cParameterAngle* first = AddAngle(filter, 0.0);
    auto* bank = new cParameterRotationB(&filter, cWString(u"Bank"), cRotationAlign{}, false, 0, 0, cWString());
    filter.AddParameter(bank);
    cParameterAngle* third = AddAngle(filter, 0.0);
    EXPECT_EQ(first->CounterKinds()[0], kCounterKindAngle);
    EXPECT_EQ(first->KeyTrackIds()[0], -65799);
    EXPECT_EQ(bank->KeyTrackIds()[0], -66055);
    EXPECT_EQ(third->KeyTrackIds()[0], -66311);
}

TEST(ParameterAngleTest, ValueKeysCopiesAndStoredText) {
    struct cCase {
        const char* name;
        double defaultAngle;
        double set;
        double atFrame1;
        double atFrame10;
        double atFrame5;
        const char* savedText;
    };
    // Angles are neither wrapped nor limited, and keys interpolate the plain numbers (no shortest way round).
    const cCase cases[] = {
        {"a filter's default", 45.0, 90.0, 0.0, 90.0, 40.0, "90"},
        {"beyond a turn", 0.0, 370.0, 350.0, 710.0, 510.0, "710"},
        {"negative turns", -30.0, -725.0, -720.0, 0.0, -400.0, "0"},
        {"small fraction", 0.5, 1e-7, 0.0, 9.0, 4.0, "9"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterAngle* angle = AddAngle(filter, c.defaultAngle);
        const int32_t id = angle->KeyTrackIds()[0];
        cKeyList* keys = filter.KeyList();

        // Default.
        EXPECT_EQ(angle->TypeCode(), kParameterTypeAngle);
        EXPECT_EQ(angle->Value(), c.defaultAngle);
        EXPECT_EQ(angle->ValueAt(5.0), c.defaultAngle);
        EXPECT_EQ(angle->StepValue(), 1.0);
        EXPECT_EQ(angle->KeyState(), kKeyStateNone);
        EXPECT_TRUE(angle->UnitText().IsEmpty());

        // Set: the value and the track's current value, no key.
        angle->SetValue(c.set);
        EXPECT_EQ(angle->Value(), c.set);
        EXPECT_EQ(keys->KeyCount(id), 0);
        cKeyArgs current;
        ASSERT_NE(keys->GetTrackValue(id, &current), 0);
        EXPECT_EQ(current.d[0], c.set);

        // Keys at frames 1 and 10, the value between.
        KeyAngleAt1And10(filter, *angle, c.atFrame1, c.atFrame10);
        EXPECT_EQ(angle->KeyCount(), 2);
        EXPECT_EQ(angle->KeyState(), kKeyStateAtKey);
        EXPECT_DOUBLE_EQ(angle->ValueAt(5.0), c.atFrame5);
        EXPECT_DOUBLE_EQ(angle->ValueAt(1.0), c.atFrame1);
        EXPECT_EQ(angle->Value(), c.atFrame10);
        angle->SnapshotValue(1, 10);
        angle->EvaluateAt(5.0, 5.0);
        EXPECT_DOUBLE_EQ(angle->Value(), c.atFrame5);
        angle->RestoreValue(1, 10);
        EXPECT_EQ(angle->Value(), c.atFrame10);

        // Copy and compare: another filter's angle takes the value; the copies are equal, then differ once one of
        // them changes.
        cTestFilter other;
        cParameterAngle* copy = AddAngle(other, 0.0);
        copy->SetValue(angle->Value());
        EXPECT_EQ(copy->Value(), angle->Value());
        copy->SetValue(angle->Value() + 1.0);
        EXPECT_NE(copy->Value(), angle->Value());

        // Save and load through a file's text: the value text and both keys come back.
        cTestFilter loaded;
        cParameterAngle* back = AddAngle(loaded, 123.0);
        cConfigFile stored;
        ASSERT_TRUE(RoundTripFilter(filter, loaded, stored, kAngleSection));
        EXPECT_EQ(Narrow(stored.GetValue(kAngleSection, cWString(u"Param_0__value"))), c.savedText);
        EXPECT_EQ(Narrow(stored.GetValue(kAngleSection, cWString(u"Param_0__MyName"))), "Direction");
        EXPECT_EQ(back->KeyCount(), 2);
        EXPECT_DOUBLE_EQ(back->ValueAt(5.0), c.atFrame5);
        EXPECT_DOUBLE_EQ(back->ValueAt(1.0), c.atFrame1);
        EXPECT_DOUBLE_EQ(back->ValueAt(10.0), c.atFrame10);
    }
}

TEST(ParameterAngleTest, StoredValueTextIsReadAsARealAndBrokenNumbersKeepTheAngle) {
    struct cCase {
        const char16_t* stored; // null: the key is absent
        double held;
    };
    // The angle before loading is 45. The standard conversion reads the leading number (none: 0); a number that is
    // not finite would reach every render, so it counts as absent.
    const cCase cases[] = {
        {nullptr, 45.0}, {u"", 45.0},      {u"370", 370.0}, {u"-12.5", -12.5}, {u"1e3", 1000.0},
        {u"abc", 0.0},   {u"30deg", 30.0}, {u"nan", 45.0},  {u"inf", 45.0},    {u"-inf", 45.0},
    };
    for (const cCase& c : cases) {
        const std::string what = c.stored != nullptr ? Narrow(cWString(c.stored)) : std::string("(absent)");
        for (bool notAnimated : {false, true}) {
            SCOPED_TRACE(what + (notAnimated ? " not animated" : " animated"));
            cTestFilter filter;
            cParameterAngle* angle = AddAngle(filter, 45.0, notAnimated);
            cCallbackCounter counter;
            counter.Attach(*angle);
            cConfigFile file;
            if (c.stored != nullptr) {
                file.SetString(kAngleSection, cWString(u"A_value"), cWString(c.stored));
            }
            EXPECT_TRUE(angle->Load(file, kAngleSection, cWString(u"A")));
            EXPECT_EQ(angle->Value(), c.held);
            EXPECT_GE(counter.changes0, 1);
            EXPECT_EQ(angle->KeyCount(), 0);
        }
    }
}

TEST(ParameterAngleTest, UnanimatedAngleNeverTouchesTheKeyList) {
    cTestFilter filter;
    cParameterAngle* angle = AddAngle(filter, 10.0, true, 3);
    cCallbackCounter counter;
    counter.Attach(*angle);
    cKeyList* keys = filter.KeyList();
    // The filter does not number it and no track is made: the given number stays as it is.
    EXPECT_EQ(angle->KeyTrackIds()[0], 3);
    EXPECT_EQ(keys->TrackIdAt(0), 0);

    angle->SetValue(20.0);
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    EXPECT_EQ(angle->ToggleKey(), kKeyStateNone);
    EXPECT_EQ(keys->TrackIdAt(0), 0);
    filter.At(4.0);
    angle->Refresh();
    angle->EvaluateAt(4.0, 4.0);
    EXPECT_EQ(angle->Value(), 20.0);
    EXPECT_EQ(angle->ValueAt(4.0), 20.0);
    EXPECT_EQ(angle->KeyState(), kKeyStateNone);

    // The editors' setter tells the filter.
    angle->SetValueNoKey(30.0);
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], angle);
    EXPECT_EQ(angle->Value(), 30.0);
}

TEST(ParameterAngleTest, EditBetweenKeysStoresOneAndEvaluationTellsNoOne) {
    cTestFilter filter;
    cParameterAngle* angle = AddAngle(filter, 0.0);
    KeyAngleAt1And10(filter, *angle, 0.0, 90.0);
    cCallbackCounter counter;
    counter.Attach(*angle);

    angle->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(counter.changes0 + counter.changes1 + counter.hooks, 0);

    // At frame 5, which has no key, the angle reads the curve; an edit there adds the third key.
    filter.At(5.0);
    angle->Refresh();
    EXPECT_EQ(angle->KeyState(), kKeyStateAnimated);
    EXPECT_DOUBLE_EQ(angle->Value(), 40.0);
    angle->SetValueNoKey(400.0);
    EXPECT_EQ(angle->KeyCount(), 3);
    EXPECT_EQ(angle->KeyState(), kKeyStateAtKey);
    EXPECT_DOUBLE_EQ(angle->ValueAt(5.0), 400.0);
    EXPECT_EQ(counter.changes1, 1);
    EXPECT_EQ(filter.edited.size(), 1u);
}

} // namespace
