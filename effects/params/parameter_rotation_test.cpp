/*
 * Checks the heading, pitch and bank parameters through the base class pointer they share.
 * AddRotation builds a kind and hands it to a filter, KeyRotationAt1And10 gives it two keys, and
 * Text turns values into strings for comparison. The tests cover track ids, interpolation, stored
 * text, notifications, angles beyond a full turn and the lock flag. Frame numbers matter
 * throughout: a filter stays at the frame last given to At, and that frame decides where keys go
 * and which value Refresh reads.
 */
#include "effects/params/parameter_rotation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cFilter;
using nFilterStack::cParameterRotationB;
using nFilterStack::cParameterRotationH;
using nFilterStack::cParameterRotationHPB;
using nFilterStack::cParameterRotationP;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeRotationB;
using nFilterStack::kParameterTypeRotationH;
using nFilterStack::kParameterTypeRotationP;
using nParameterTest::cCallbackCounter;
using nParameterTest::cKeyedFilter;
using nParameterTest::cTestFilter;
using nParameterTest::RoundTripFilter;

const cWString kRotationSection(u"Filter0");

// The three kinds, with what tells them apart.
struct cRotationKind {
    const char* name;
    int32_t typeCode;
    // The expected counter kinds and ids are plain numbers, not the constants the constructors
    // use, so renumbering a constant makes the test fail.
    int32_t counterKind;
    // The id for number 0; the id for number n is 256 n lower.
    int32_t idOfNumber0;
};
const cRotationKind kRotationKinds[] = {
    {"heading", kParameterTypeRotationH, 3, -65541},
    {"pitch", kParameterTypeRotationP, 4, -65542},
    {"bank", kParameterTypeRotationB, 5, -65543},
};

// Builds the kind that belongs to typeCode, with "Turn" as both name and label. The parameter is
// handed to the filter, and callers use the returned pointer without deleting it. KeyTrackIds is
// read only after this returns, when the filter has added the parameter.
cParameterRotationHPB* AddRotation(cFilter& filter, int32_t typeCode, cRotationAlign value, bool notAnimated = false,
                                   int32_t number = 0) {
    cParameterRotationHPB* p = nullptr;
    const cWString name(u"Turn");
    switch (typeCode) {
    case kParameterTypeRotationH:
        p = new cParameterRotationH(&filter, name, value, notAnimated, number, 1, name);
        break;
    case kParameterTypeRotationP:
        p = new cParameterRotationP(&filter, name, value, notAnimated, number, 1, name);
        break;
    // Any type code other than heading or pitch gives a bank, so a wrong code shows up only when
    // TypeCode is checked.
    default:
        p = new cParameterRotationB(&filter, name, value, notAnimated, number, 1, name);
        break;
    }
    filter.AddParameter(p);
    return p;
}

// Six decimals are printed, so comparing texts forgives the rounding of interpolation:
// 40.00000000001 and 40 both read "40.000000 free". The word at the end makes a wrong align flag
// fail as well.
std::string Text(const cRotationAlign& value) {
    return std::to_string(value.angle) + (value.align ? " aligned" : " free");
}

// Keys at frames 1 and 10 holding the two values' angles; the parameter ends at frame 10.
void KeyRotationAt1And10(cTestFilter& filter, cParameterRotationHPB& rotation, cRotationAlign first,
                         cRotationAlign last) {
    filter.At(1.0);
    rotation.SetValue(first);
    // The first key has to be made by hand, and after the value is set, so that it holds the first
    // angle. SetValue stores keys by itself only once the angle has one, which is why the last
    // line needs no ToggleKey.
    rotation.ToggleKey();
    filter.At(10.0);
    // At moves the filter's time but the parameter still has to read its track there; after this
    // it stands at frame 10 like an editor would see it.
    rotation.Refresh();
    rotation.SetValue(last);
}

// Covers numbers the caller chooses, numbers the filter chooses, and three kinds side by side in
// one filter.
TEST(ParameterRotationTest, EachKindTakesTheSharedIdOfItsNumber) {
    for (const cRotationKind& kind : kRotationKinds) {
        SCOPED_TRACE(kind.name);
        // Given numbers: 0 gives the kind's id, each further number 256 lower.
        for (int32_t number : {0, 1, 7}) {
            // This filter takes the number as given, even 0, unlike cTestFilter, which counts for
            // itself when it gets 0.
            cKeyedFilter filter;
            cParameterRotationHPB* rotation = AddRotation(filter, kind.typeCode, {}, false, number);
            EXPECT_EQ(rotation->TypeCode(), kind.typeCode);
            // Stops the test here when the count is wrong, since the next line indexes the first
            // entry.
            ASSERT_EQ(rotation->CounterKinds().Count(), 1);
            EXPECT_EQ(rotation->CounterKinds()[0], kind.counterKind);
            // Heading number 7 gives -65541 - 1792 = -67333.
            const int32_t id = kind.idOfNumber0 - 256 * number;
            EXPECT_EQ(rotation->KeyTrackIds()[0], id) << number;
            const cKeyTrack* track = filter.KeyList()->FindTrack(id);
            ASSERT_NE(track, nullptr) << number;
            EXPECT_EQ(track->keyType, kKeyTypeReal);
            EXPECT_STREQ(track->name, "Turn");
        }
        // Automatic numbering starts at 1.
        cTestFilter filter;
        // AddRotation passes 0 by default and the filter picks 1, so the heading gets -65541 - 256
        // = -65797. The filter is new for each kind, so no earlier parameter has moved its
        // counter.
        EXPECT_EQ(AddRotation(filter, kind.typeCode, {})->KeyTrackIds()[0], kind.idOfNumber0 - 256);
    }

    // A key framer's three rotations side by side: each has a track of its own.
    cTestFilter framer;
    // Each kind has its own counter, so all three get number 1 and their ids lie one apart. With a
    // single counter the pitch would get number 2 and the id -66054.
    const int32_t h = AddRotation(framer, kParameterTypeRotationH, {})->KeyTrackIds()[0];
    const int32_t p = AddRotation(framer, kParameterTypeRotationP, {})->KeyTrackIds()[0];
    const int32_t b = AddRotation(framer, kParameterTypeRotationB, {})->KeyTrackIds()[0];
    EXPECT_EQ(h, -65797);
    EXPECT_EQ(p, -65798);
    EXPECT_EQ(b, -65799);
}

// Takes each kind through its whole life in one filter: default, set, keyed, evaluated, copied,
// saved and loaded. The steps build on one another, so their order matters.
TEST(ParameterRotationTest, ValueKeysCopiesAndStoredText) {
    struct cCase {
        const char* name;
        cRotationAlign defaultValue;
        cRotationAlign set;
        double atFrame1;
        double atFrame10;
        // Linear between the keys, with frame 5 lying 4/9 of the way from 1 to 10. From 370 to 10
        // that is 370 - 160 = 210, the long way round; a shortest-path blend would stay at 370, as
        // both are the same direction.
        double atFrame5;
        // The text of the angle at frame 10, because the parameter stands there when it is saved.
        const char* savedAngle;
        const char* savedAlign;
    };
    // Degrees throughout, neither wrapped nor limited; the align flag rides along with every value.
    const cCase cases[] = {
        {"free quarter turn", {0.0, false}, {90.0, false}, 0.0, 90.0, 40.0, "90", "0"},
        {"beyond a turn, aligned", {15.0, true}, {370.0, true}, 370.0, 10.0, 210.0, "10", "1"},
        {"negative", {0.0, false}, {-725.5, true}, -720.0, -1440.0, -1040.0, "-1440", "1"},
    };
    for (const cRotationKind& kind : kRotationKinds) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            cTestFilter filter;
            cParameterRotationHPB* rotation = AddRotation(filter, kind.typeCode, c.defaultValue);
            const int32_t id = rotation->KeyTrackIds()[0];
            cKeyList* keys = filter.KeyList();

            // Default.
            EXPECT_EQ(Text(rotation->Value()), Text(c.defaultValue));
            // The step is the zero angle without align for each kind, whatever the default value
            // is.
            EXPECT_EQ(Text(rotation->StepValue()), Text(cRotationAlign{}));
            EXPECT_EQ(rotation->KeyState(), kKeyStateNone);
            EXPECT_EQ(rotation->EditorStyle(), 1);
            EXPECT_TRUE(rotation->UnitText().IsEmpty());

            // Set: the angle goes into the track's current value; no key.
            rotation->SetValue(c.set);
            EXPECT_EQ(Text(rotation->Value()), Text(c.set));
            // A track without keys stays without keys when a value is set; only ToggleKey starts
            // keying.
            EXPECT_EQ(keys->KeyCount(id), 0);
            cKeyArgs current;
            ASSERT_NE(keys->GetTrackValue(id, &current), 0);
            EXPECT_EQ(current.d[0], c.set.angle);

            // Keys at frames 1 and 10 on the angle; the align flag of the value comes with it.
            KeyRotationAt1And10(filter, *rotation, {c.atFrame1, c.set.align}, {c.atFrame10, c.set.align});
            EXPECT_EQ(rotation->KeyCount(), 2);
            // The filter is still at frame 10, exactly on the last key.
            EXPECT_EQ(rotation->KeyState(), kKeyStateAtKey);
            EXPECT_EQ(Text(rotation->ValueAt(5.0)), Text(cRotationAlign{c.atFrame5, c.set.align}));
            // EvaluateAt overwrites the held value with the one at frame 5. The snapshot lets
            // RestoreValue bring back the angle of frame 10 afterwards.
            rotation->SnapshotValue(1, 10);
            rotation->EvaluateAt(5.0, 5.0);
            EXPECT_EQ(Text(rotation->Value()), Text(cRotationAlign{c.atFrame5, c.set.align}));
            rotation->RestoreValue(1, 10);
            EXPECT_EQ(Text(rotation->Value()), Text(cRotationAlign{c.atFrame10, c.set.align}));

            // Copy and compare.
            cTestFilter other;
            cParameterRotationHPB* copy = AddRotation(other, kind.typeCode, {});
            copy->SetValue(rotation->Value());
            EXPECT_TRUE(copy->Value() == rotation->Value());
            // Only the flag differs here, so the comparison must look at align and not just at the
            // angle.
            copy->SetValue({rotation->Value().angle, !rotation->Value().align});
            EXPECT_TRUE(copy->Value() != rotation->Value());

            // Save and load through a file's text.
            cTestFilter loaded;
            // Starts with the opposite align flag and an angle of 1, so the checks below pass only
            // if both really come from the file.
            cParameterRotationHPB* back = AddRotation(loaded, kind.typeCode, {1.0, !c.set.align});
            cConfigFile stored;
            ASSERT_TRUE(RoundTripFilter(filter, loaded, stored, kRotationSection));
            // The filter's prefix "Param_0_" and the key "_angle" each bring an underscore, hence
            // two in a row.
            EXPECT_EQ(Narrow(stored.GetValue(kRotationSection, cWString(u"Param_0__angle"))), c.savedAngle);
            EXPECT_EQ(Narrow(stored.GetValue(kRotationSection, cWString(u"Param_0__align"))), c.savedAlign);
            EXPECT_EQ(back->KeyCount(), 2);
            EXPECT_EQ(Text(back->ValueAt(5.0)), Text(cRotationAlign{c.atFrame5, c.set.align}));
            EXPECT_EQ(Text(back->ValueAt(1.0)), Text(cRotationAlign{c.atFrame1, c.set.align}));
        }
    }
}

// One kind is enough because Load is written once, in the shared base class.
TEST(ParameterRotationTest, StoredTextIsReadFieldByField) {
    struct cCase {
        const char* name;
        const char16_t* angle; // null: absent
        const char16_t* align; // null: absent
        // The value expected after loading over 45 degrees, aligned. "abc" reads as 0 and replaces
        // the angle, while "nan" and an empty text leave 45; for the flag, "2" and "yes" both
        // count as on.
        cRotationAlign held;
    };
    // Before loading the value is 45 degrees, aligned. Each absent field keeps its part of the value; a number that
    // is not finite counts as absent; the standard conversions read what they can.
    const cCase cases[] = {
        {"neither key", nullptr, nullptr, {45.0, true}},  {"angle only", u"370", nullptr, {370.0, true}},
        {"align only", nullptr, u"0", {45.0, false}},     {"both", u"-90", u"1", {-90.0, true}},
        {"empty texts", u"", u"", {45.0, true}},          {"words", u"abc", u"off", {0.0, false}},
        {"align as a number", u"12", u"2", {12.0, true}}, {"align word yes", u"12", u"yes", {12.0, true}},
        {"not a number", u"nan", u"0", {45.0, false}},    {"infinite", u"-inf", u"1", {45.0, true}},
    };
    for (const cCase& c : cases) {
        for (bool notAnimated : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (notAnimated ? " not animated" : " animated"));
            cTestFilter filter;
            cParameterRotationHPB* rotation = AddRotation(filter, kParameterTypeRotationP, {45.0, true}, notAnimated);
            cConfigFile file;
            // A null leaves the key out of the file, which is a different case from an empty text
            // stored under it.
            if (c.angle != nullptr) {
                file.SetString(kRotationSection, cWString(u"R_angle"), cWString(c.angle));
            }
            if (c.align != nullptr) {
                file.SetString(kRotationSection, cWString(u"R_align"), cWString(c.align));
            }
            // Loading succeeds even when a field is missing or unreadable; the field just falls
            // back as listed in the table.
            EXPECT_TRUE(rotation->Load(file, kRotationSection, cWString(u"R")));
            EXPECT_EQ(Text(rotation->Value()), Text(c.held));
            // A file with only the two value fields must not create keys, although Load goes
            // through SetValue.
            EXPECT_EQ(rotation->KeyCount(), 0);
        }
    }
}

// Shows that the flag belongs to the parameter as a whole: changing it at one frame changes it for
// all frames.
TEST(ParameterRotationTest, AlignRidesWithTheInterpolatedAngleAndHasNoKeys) {
    cTestFilter filter;
    cParameterRotationHPB* rotation = AddRotation(filter, kParameterTypeRotationH, {0.0, true});
    KeyRotationAt1And10(filter, *rotation, {0.0, true}, {90.0, true});
    EXPECT_EQ(Text(rotation->ValueAt(5.0)), Text(cRotationAlign{40.0, true}));

    // Turning align off at a key's time keeps both keys as they were.
    cKeyList* keys = filter.KeyList();
    const int32_t id = rotation->KeyTrackIds()[0];
    // The angle passed is the 90 already held at frame 10, so the key there is written again with
    // the same value and no third key appears.
    rotation->SetValueNoKey({rotation->Value().angle, false});
    EXPECT_EQ(keys->KeyCount(id), 2);
    EXPECT_EQ(keys->KeyTime(id, 0), 1.0);
    EXPECT_EQ(keys->KeyTime(id, 1), 10.0);
    // Frame 1 was set with align on, yet it now answers off, since no key remembers the flag.
    EXPECT_EQ(Text(rotation->ValueAt(1.0)), Text(cRotationAlign{0.0, false}));
    EXPECT_EQ(Text(rotation->ValueAt(5.0)), Text(cRotationAlign{40.0, false}));
    EXPECT_EQ(Text(rotation->ValueAt(10.0)), Text(cRotationAlign{90.0, false}));
    // Just the one editor call is recorded; the SetValue calls that made the keys did not report
    // an edit.
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], rotation);

    // Reading the track back keeps the flag as it is.
    filter.At(3.0);
    rotation->Refresh();
    // Frame 3 is 2/9 of the way from 1 to 10, so the angle is 90 * 2/9 = 20.
    EXPECT_EQ(Text(rotation->Value()), Text(cRotationAlign{20.0, false}));
}

TEST(ParameterRotationTest, SettersTellTheirListenersAsEachKindOfUseNeeds) {
    struct cCase {
        const char* name;
        bool notAnimated;
        bool editor;
        // SetValue ends with a NotifyChanged(0) of its own on top of the one made while the value
        // is applied, giving 2. SetValueNoKey has no such last call, giving 1.
        int changes0;
        // Both setters end with CallValueHook after a first call made along the way, so each case
        // counts 2.
        int hooks;
        size_t filterTold;
    };
    // The canvas handle uses SetValue, which tells the change callback and the value hook after everything else
    // (a not-animated rotation has been told once already by its NotifyValueChanged); the editors use SetValueNoKey,
    // which tells the filter.
    const cCase cases[] = {
        {"canvas, animated", false, false, 2, 2, 0},
        {"canvas, not animated", true, false, 2, 2, 0},
        {"editor, animated", false, true, 1, 2, 1},
        {"editor, not animated", true, true, 1, 2, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterRotationHPB* rotation = AddRotation(filter, kParameterTypeRotationB, {}, c.notAnimated);
        cCallbackCounter counter;
        // Attached after the parameter was added, so nothing told during construction is counted.
        counter.Attach(*rotation);
        const cRotationAlign value{370.0, true};
        if (c.editor) {
            rotation->SetValueNoKey(value);
        } else {
            rotation->SetValue(value);
        }
        EXPECT_EQ(Text(rotation->Value()), Text(value));
        EXPECT_EQ(counter.changes0, c.changes0);
        EXPECT_EQ(counter.hooks, c.hooks);
        EXPECT_EQ(counter.changes1, 0);
        EXPECT_EQ(filter.edited.size(), c.filterTold);
        if (c.notAnimated) {
            // A not-animated rotation refuses a key, and the key list's first place gives id 0.
            EXPECT_EQ(rotation->ToggleKey(), kKeyStateNone);
            EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
        }
    }
}

TEST(ParameterRotationTest, AFullTurnAndMoreIsStoredKeyedAndSavedAsGiven) {
    cTestFilter filter;
    cParameterRotationHPB* rotation = AddRotation(filter, kParameterTypeRotationB, {});
    filter.At(2.0);
    rotation->SetValue({370.0, false});
    rotation->ToggleKey();
    const int32_t id = rotation->KeyTrackIds()[0];
    ASSERT_EQ(filter.KeyList()->KeyCount(id), 1);
    EXPECT_EQ(filter.KeyList()->FindTrack(id)->KeyAt(0)->Value().real, 370.0);
    // With a single key at frame 2, later frames hold its angle unchanged.
    EXPECT_EQ(rotation->ValueAt(50.0).angle, 370.0);
    cConfigFile file;
    rotation->Save(file, kRotationSection, cWString(u"R"));
    // Wrapping the angle to one turn would have written "10" here.
    EXPECT_EQ(Narrow(file.GetValue(kRotationSection, cWString(u"R_angle"))), "370");
}

// Loads into a second parameter, which starts unlocked at 0 degrees. Reading 30 back proves the
// file was used, so the lock stayed off because it was not in there.
TEST(ParameterRotationTest, LockFlagIsNeitherSavedNorPartOfTheValue) {
    cTestFilter filter;
    cParameterRotationHPB* rotation = AddRotation(filter, kParameterTypeRotationH, {30.0, false});
    EXPECT_FALSE(rotation->Locked());
    rotation->SetLocked(true);
    EXPECT_TRUE(rotation->Locked());
    EXPECT_EQ(Text(rotation->Value()), Text(cRotationAlign{30.0, false}));
    cConfigFile file;
    rotation->Save(file, kRotationSection, cWString(u"R"));
    cTestFilter other;
    cParameterRotationHPB* back = AddRotation(other, kParameterTypeRotationH, {});
    back->Load(file, kRotationSection, cWString(u"R"));
    EXPECT_FALSE(back->Locked());
    EXPECT_EQ(Text(back->Value()), Text(cRotationAlign{30.0, false}));
}

} // namespace
