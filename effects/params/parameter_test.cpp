/*
 * Checks the key handling, change announcements, snapshots and storage that parameters share,
 * mostly through a real-valued parameter adopted by a filter whose key list holds the tracks.
 * Tests place keys with KeyAt and move with GoTo, then look at both sides: the parameter's own
 * value and state, and the tracks in the list. Value and key state are held by the parameter, so
 * after a step to another key they follow only when Refresh has run. Parameters that are not
 * animated, have no track or have no filter must give neutral answers to the same calls.
 */
#include "effects/params/parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"

using nFilterStack::SharedTrackId;
using nFilterStack::cFilter;
using nFilterStack::cParameter;
using nFilterStack::kParameterTypeConvolveMatrix;
using nFilterStack::cParameterDouble;
using nFilterStack::cParameterInteger;
using nFilterStack::kCounterKindPlain;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kNoNextKeyTime;
using nFilterStack::kNoPreviousKeyTime;
using nFilterStack::kParameterTypeDouble;
using nFilterStack::kSharedTrackAngle;
using nFilterStack::kSharedTrackColor;
using nFilterStack::kSharedTrackPoint;
using nFilterStack::kSharedTrackRotationH;
using nFilterStack::kSharedTrackRotationP;
using nFilterStack::tPassThrough;
using nParameterTest::cKeyedFilter;
using nParameterTest::cTimeRecorder;
using nParameterTest::GoTo;
using nParameterTest::KeyAt;

namespace {

// A kind that records no track id at all (as the convolution matrix does).
class cNoTrackParameter : public cParameter {
public:
    // The true makes the kind not animated, and the constructor adds no track id, so its id list
    // stays empty.
    explicit cNoTrackParameter(cFilter* filter)
        : cParameter(filter, cWString(u"NoTrack"), kParameterTypeConvolveMatrix, true, 0, 0, cWString(), cWString()) {}
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override { TakeKeyTrackIds(ids); }
    void NotifyValueChanged(tPassThrough, tPassThrough) override {}
    void SnapshotValue(int32_t, int32_t) override {}
    void EvaluateAt(double, double) override {}
    void RestoreValue(int32_t, int32_t) override {}
};

// Each test gets a new filter with an empty key list, and a recorder that notes where the document
// was moved and how often.
class ParameterTest : public ::testing::Test {
protected:
    // A real-valued parameter on track 7 of the filter, adopted as the filter adopts its parameters.
    cParameterDouble* AddDouble(int32_t track = 7, bool notAnimated = false) {
        // The starting value is 0.0 and the step 0.5. The filter takes the parameter over, so
        // tests use the returned pointer without deleting it.
        auto* p = new cParameterDouble(&filter, cWString(u"Amount"), 0.0, notAnimated, track, 0, cWString(u"Amount"),
                                       cWString(), 0.5);
        filter.AddParameter(p);
        return p;
    }
    cKeyList* Keys() { return filter.KeyList(); }

    cKeyedFilter filter;
    cTimeRecorder recorder;
};

TEST_F(ParameterTest, SharedTrackIdsFollowTheCommonScheme) {
    struct Case {
        int32_t constant;
        int32_t n;
        int32_t id;
    };
    // The id is the kind's constant minus 256 n: the angle gives -65543 for n = 0 and -65543 - 256
    // = -65799 for n = 1. In the last row 256 * 16777216 is 2 to the power 32, which wraps to 0
    // and leaves the constant -65544.
    const Case cases[] = {
        {kSharedTrackAngle, 0, -65543},
        {kSharedTrackAngle, 1, -65799},
        {kSharedTrackRotationH, 2, -66053},
        {kSharedTrackRotationP, 0, -65542},
        {kSharedTrackColor, 3, -66312},
        {kSharedTrackPoint, 1, -65813},
        // 256 n wraps in 32 bits for a huge n; the id is the wrapped one, computed without overflow.
        {kSharedTrackColor, 16777216, -65544},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SharedTrackId(c.constant, c.n), c.id) << c.constant << " " << c.n;
    }
}

TEST_F(ParameterTest, ConstructionRecordsTheFieldsAndOneTrackOfCounterKindZero) {
    cParameterDouble* p = AddDouble(12);
    EXPECT_EQ(p->TypeCode(), kParameterTypeDouble);
    EXPECT_EQ(p->EditorStyle(), 0);
    EXPECT_EQ(p->KeyState(), kKeyStateNone);
    ASSERT_EQ(p->KeyTrackIds().Count(), 1);
    EXPECT_EQ(p->KeyTrackIds()[0], 12);
    ASSERT_EQ(p->CounterKinds().Count(), 1);
    EXPECT_EQ(p->CounterKinds()[0], kCounterKindPlain);
    // Adoption created the track, named after the parameter.
    ASSERT_NE(Keys()->FindTrack(12), nullptr);
    EXPECT_STREQ(Keys()->TrackName(12), "Amount");
    EXPECT_EQ(p->StepValue(), 0.5);
}

TEST_F(ParameterTest, KeyQueriesBetweenTwoKeysAndStepping) {
    cParameterDouble* p = AddDouble();
    KeyAt(*p, 10.0, 1.0);
    KeyAt(*p, 20.0, 3.0);
    // Between the keys the state is animated, not at a key, and the two neighbours are the keys at
    // 10 and 20.
    GoTo(*p, 15.0);
    EXPECT_EQ(p->KeyState(), kKeyStateAnimated);
    EXPECT_EQ(p->KeyCount(), 2);
    EXPECT_EQ(p->PreviousKeyTime(), 10.0);
    EXPECT_EQ(p->NextKeyTime(), 20.0);
    EXPECT_TRUE(p->HasKeyBefore());
    EXPECT_TRUE(p->HasKeyAfter());
    EXPECT_FALSE(p->HasKeyAt());

    // Select every key first: stepping leaves only the keys at the new time selected.
    Keys()->SelectKey(0, -1, 1);
    p->GoToNextKey();
    EXPECT_EQ(recorder.last, 20.0);
    EXPECT_EQ(Keys()->currentTime, 20.0);
    // Keys are numbered in time order within track 7: index 0 is the key at 10 and index 1 the one
    // at 20.
    EXPECT_EQ(Keys()->IsKeySelected(7, 0), 0);
    EXPECT_EQ(Keys()->IsKeySelected(7, 1), 1);
    // Stepping moves the document and the list's current time; the parameter's state and value are
    // read again only here.
    p->Refresh();
    EXPECT_EQ(p->KeyState(), kKeyStateAtKey);
    EXPECT_EQ(p->Value(), 3.0);
    EXPECT_FALSE(p->HasKeyAfter());
    // With no key after 20 the answer is a fixed constant, so callers have to test for it before
    // they use it as a time.
    EXPECT_EQ(p->NextKeyTime(), kNoNextKeyTime);

    p->GoToPreviousKey();
    EXPECT_EQ(recorder.last, 10.0);
    EXPECT_EQ(Keys()->currentTime, 10.0);
    p->Refresh();
    EXPECT_EQ(p->Value(), 1.0);
    EXPECT_EQ(p->PreviousKeyTime(), kNoPreviousKeyTime);

    // With no key before, the button does not move the document.
    const int32_t moves = recorder.moves;
    p->GoToPreviousKey();
    // The count is compared instead of the last time, because a move to the same place would leave
    // that time unchanged.
    EXPECT_EQ(recorder.moves, moves);

    cValueArray<double> times;
    p->DescribeKeys(times, 7);
    ASSERT_EQ(times.Count(), 2);
    EXPECT_EQ(times[0], 10.0);
    EXPECT_EQ(times[1], 20.0);
}

TEST_F(ParameterTest, ToggleKeyAddsAndDeletesTheKeyAtTheCurrentTime) {
    struct Case {
        const char* what;
        std::vector<double> keys; // keys made before
        double at;
        int32_t state;    // after the toggle
        int32_t keyCount; // after the toggle
    };
    // Deleting one of two keys leaves the state animated, not at a key: the remaining key is at 10
    // while the time is still 5. Only deleting the last key brings back the state without keys.
    const Case cases[] = {
        {"first key", {}, 5.0, kKeyStateAtKey, 1},
        {"a second key", {10.0}, 5.0, kKeyStateAtKey, 2},
        {"deletes one of two", {5.0, 10.0}, 5.0, kKeyStateAnimated, 1},
        {"deletes the last", {5.0}, 5.0, kKeyStateNone, 0},
    };
    for (const Case& c : cases) {
        // A filter for each case, so that keys from one row cannot count in the next.
        cKeyedFilter local;
        auto* p = new cParameterDouble(&local, cWString(u"Amount"), 0.0, false, 7, 0, cWString(), cWString(), 1.0);
        local.AddParameter(p);
        for (double t : c.keys) {
            KeyAt(*p, t, t);
        }
        GoTo(*p, c.at);
        int32_t changes = 0;
        // Starts at -1, which no announcement here is expected to send, so a callback that never
        // ran is told apart from one that sent 0.
        int32_t lastArgument = -1;
        p->SetChangeCallback([&](int32_t argument) {
            ++changes;
            lastArgument = argument;
        });
        // The returned state and the one the parameter reports afterwards have to agree.
        EXPECT_EQ(p->ToggleKey(), c.state) << c.what;
        EXPECT_EQ(p->KeyState(), c.state) << c.what;
        EXPECT_EQ(p->KeyCount(), c.keyCount) << c.what;
        // A stored or deleted key is announced with 1.
        EXPECT_GE(changes, 1) << c.what;
        EXPECT_EQ(lastArgument, 1) << c.what;
        // The callback refers to the two counters, which are destroyed before the filter and its
        // parameter. Clearing it keeps a late announcement from writing to them.
        p->ClearChangeCallback();
    }
}

TEST_F(ParameterTest, SetValueKeysOnlyAParameterThatHasKeys) {
    cParameterDouble* p = AddDouble();
    GoTo(*p, 4.0);
    // Without keys SetValue changes only the value; it must not turn the parameter into an
    // animated one.
    p->SetValue(2.5);
    EXPECT_EQ(p->Value(), 2.5);
    EXPECT_EQ(p->KeyCount(), 0);
    EXPECT_EQ(p->KeyState(), kKeyStateNone);

    KeyAt(*p, 10.0, 1.0);
    // Back at 4, where there is no key yet. The parameter now has one at 10, so the next SetValue
    // adds a key.
    GoTo(*p, 4.0);
    p->SetValue(6.0); // a new key at 4
    EXPECT_EQ(p->KeyCount(), 2);
    EXPECT_EQ(p->KeyState(), kKeyStateAtKey);
    p->SetValue(8.0); // the key at 4 takes the new value
    EXPECT_EQ(p->KeyCount(), 2);
    EXPECT_EQ(p->ValueAt(4.0), 8.0);
    // The key at 10 is untouched by both writes at 4.
    EXPECT_EQ(p->ValueAt(10.0), 1.0);
}

TEST_F(ParameterTest, TheAutomaticKeySwitchIsOffDuringTheParametersOwnWrites) {
    cParameterDouble* p = AddDouble();
    GoTo(*p, 3.0);
    // The switch is global. SetValue turns it off for its own write and has to put back the 1 it
    // found.
    gAutoKey = 1;
    p->SetValue(2.0);
    EXPECT_EQ(p->KeyCount(), 0) << "a value without keys must not become a key";
    EXPECT_EQ(gAutoKey, 1) << "the switch is restored";
    p->ToggleKey();
    EXPECT_EQ(gAutoKey, 1);
    // Reset for the tests that run after this one. The checks above are EXPECT, which do not leave
    // the test early, so this line is reached even when one fails.
    gAutoKey = 0;
}

TEST_F(ParameterTest, EditorAndProgramSettersTellDifferentListeners) {
    struct Case {
        bool notAnimated;
        bool editor; // SetValueNoKey, else SetValue
        int32_t listChanges;
        int32_t callbacks;
    };
    // Not animated: the kind's NotifyValueChanged fires the callback once, whichever setter. Animated: SetValue
    // calls it from its Refresh and again after CommitKey; SetValueNoKey only through Refresh.
    const Case cases[] = {
        {true, false, 0, 1},
        {true, true, 1, 1},
        {false, false, 0, 2},
        {false, true, 1, 1},
    };
    for (const Case& c : cases) {
        cKeyedFilter local;
        auto* p =
            new cParameterDouble(&local, cWString(u"Amount"), 0.0, c.notAnimated, 7, 0, cWString(), cWString(), 1.0);
        local.AddParameter(p);
        int32_t callbacks = 0;
        int32_t hooks = 0;
        // Counts only calls with argument 0, a plain value change; the argument 1 stands for a
        // stored or deleted key.
        p->SetChangeCallback([&](int32_t argument) { callbacks += argument == 0 ? 1 : 0; });
        p->SetValueHook([&] { ++hooks; });
        if (c.editor) {
            // The setter without a key also tells the filter's list which parameter changed,
            // whereas SetValue leaves that count at 0.
            p->SetValueNoKey(4.0);
        } else {
            p->SetValue(4.0);
        }
        EXPECT_EQ(p->Value(), 4.0);
        EXPECT_EQ(local.listChanges, c.listChanges) << c.notAnimated << c.editor;
        if (c.editor) {
            EXPECT_EQ(local.lastChanged, p);
        }
        EXPECT_EQ(callbacks, c.callbacks) << c.notAnimated << c.editor;
        // Only a lower bound, since the table fixes the number of callbacks but not how often the
        // hook runs.
        EXPECT_GE(hooks, 1) << c.notAnimated << c.editor;
    }
}

TEST_F(ParameterTest, RestoreGivesBackTheSnapshotAfterEvaluation) {
    cParameterDouble* p = AddDouble();
    // The keys make the value equal to the time between 0 and 10, so an evaluation at 7 has to
    // give 7 and one at 2 has to give 2.
    KeyAt(*p, 0.0, 0.0);
    KeyAt(*p, 10.0, 10.0);
    GoTo(*p, 2.0);
    ASSERT_EQ(p->Value(), 2.0);
    p->SnapshotValue(0, 10);
    EXPECT_TRUE(p->SnapshotTaken());
    p->EvaluateAt(7.0, 7.0);
    EXPECT_EQ(p->Value(), 7.0);
    int32_t changes = 0;
    // Set after the evaluation, so that only the change made by the restore is counted.
    p->SetChangeCallback([&](int32_t) { ++changes; });
    p->RestoreValue(0, 10);
    EXPECT_EQ(p->Value(), 2.0);
    // Restoring uses the snapshot up, so the next restore needs a new one.
    EXPECT_FALSE(p->SnapshotTaken());
    EXPECT_EQ(changes, 1);
    // A render at the value's own time takes back the same value: no change is told.
    p->SnapshotValue(0, 10);
    p->EvaluateAt(2.0, 2.0);
    p->RestoreValue(0, 10);
    EXPECT_EQ(p->Value(), 2.0);
    EXPECT_EQ(changes, 1);
}

TEST_F(ParameterTest, ANotAnimatedParameterAnswersNeutrallyAndTouchesNoTrack) {
    // A keyed track of another parameter in the same list.
    cParameterDouble* keyed = AddDouble(3);
    KeyAt(*keyed, 5.0, 1.0);

    // Id 9 is given, but the parameter is not animated, so adoption creates no track for it.
    auto* p = new cParameterInteger(&filter, cWString(u"Count"), 4, true, 9, 0, cWString(), cWString());
    filter.AddParameter(p);
    EXPECT_EQ(Keys()->FindTrack(9), nullptr);
    GoTo(*p, 5.0);
    EXPECT_EQ(p->KeyState(), kKeyStateNone);
    EXPECT_EQ(p->KeyCount(), 0);
    EXPECT_EQ(p->PreviousKeyTime(), kNoPreviousKeyTime);
    EXPECT_EQ(p->NextKeyTime(), kNoNextKeyTime);
    EXPECT_FALSE(p->HasKeyBefore());
    EXPECT_FALSE(p->HasKeyAfter());
    EXPECT_EQ(p->ToggleKey(), kKeyStateNone);
    // Has to do nothing: the count over all tracks below is still the single key of track 3.
    p->StoreKey();
    p->SetValue(6);
    EXPECT_EQ(p->Value(), 6);
    EXPECT_EQ(p->ValueAt(100.0), 6);
    // Track 0 stands for all tracks here, so a key stored by mistake on any track would show.
    EXPECT_EQ(Keys()->KeyCount(0), 1) << "only the other parameter's key";
    cValueArray<double> times;
    // Asks about track 3, which does have a key, and still gets an empty list, because that key
    // belongs to the other parameter.
    EXPECT_EQ(p->DescribeKeys(times, 3).Count(), 0);

    const int32_t moves = recorder.moves;
    p->GoToNextKey();
    EXPECT_EQ(recorder.moves, moves);
}

TEST_F(ParameterTest, HasKeyAtOfKindsWithoutTracks) {
    cParameterDouble* keyed = AddDouble(3);
    KeyAt(*keyed, 5.0, 1.0);
    // A never-animated kind records id 0: it asks whether any track has a key at its current time.
    auto* zero = new cParameterInteger(&filter, cWString(u"Mode"), 0, true, 0, 0, cWString(), cWString());
    filter.AddParameter(zero);
    auto* none = new cNoTrackParameter(&filter);
    filter.AddParameter(none);

    // The time belongs to the filter, so moving through one parameter also moves the two without
    // tracks of their own.
    GoTo(*keyed, 5.0);
    EXPECT_TRUE(zero->HasKeyAt());
    // An empty id list is not the same as id 0: with no id there is no track to ask about, so the
    // key at 5 is not seen.
    EXPECT_FALSE(none->HasKeyAt());
    GoTo(*keyed, 6.0);
    EXPECT_FALSE(zero->HasKeyAt());
}

TEST_F(ParameterTest, DestroyingAnAnimatedParameterRemovesItsTrack) {
    {
        auto p = std::make_unique<cParameterDouble>(&filter, cWString(u"Loose"), 0.0, false, 21, 0, cWString(),
                                                    cWString(), 1.0);
        // The parameter is not adopted, so the test hands it its own ids to make it create its
        // track.
        p->SetKeyTrackIds(p->KeyTrackIds());
        // The parameter is destroyed at the end of this scope, while the fixture's filter is still
        // there for it to remove the track from.
        ASSERT_NE(Keys()->FindTrack(21), nullptr);
    }
    EXPECT_EQ(Keys()->FindTrack(21), nullptr);
}

TEST_F(ParameterTest, SetNameRenamesTheTrack) {
    cParameterDouble* p = AddDouble();
    int32_t changes = 0;
    p->SetChangeCallback([&](int32_t) { ++changes; });
    p->SetName(cWString(u"Strength"));
    EXPECT_STREQ(Keys()->TrackName(7), "Strength");
    EXPECT_EQ(p->Name().Compare(u"Strength"), 0);
    // A rename is announced like a change, once.
    EXPECT_EQ(changes, 1);
}

TEST_F(ParameterTest, SetTimeWithoutAKeyListOnlyMovesTheDocument) {
    // A parameter whose filter pointer is null has no key list either.
    cParameterDouble loose(nullptr, cWString(u"Loose"), 1.0, false, 5, 0, cWString(), cWString(), 1.0);
    // The document still moves to 12, and the key calls after it answer as if there were no keys,
    // although the parameter was built as animated.
    loose.SetTime(12.0, true);
    EXPECT_EQ(recorder.last, 12.0);
    EXPECT_EQ(loose.KeyCount(), 0);
    EXPECT_EQ(loose.ToggleKey(), kKeyStateNone);
}

TEST_F(ParameterTest, TracksSaveAndLoadUnderTheParametersPrefix) {
    cParameterDouble* p = AddDouble();
    KeyAt(*p, 2.0, 1.5);
    KeyAt(*p, 8.0, 4.5);
    cConfigFile file;
    const cWString section(u"Filter0");
    ASSERT_TRUE(p->Save(file, section, cWString(u"P0")));
    // The prefix is put before each key, so parameters with different prefixes can share one
    // section.
    EXPECT_EQ(file.GetString(section, cWString(u"P0_MyName"), u"").Compare(u"Amount"), 0);

    cKeyedFilter copy;
    // Built with the same track number 7 but without keys, so both keys have to come from the
    // file.
    auto* q = new cParameterDouble(&copy, cWString(u"Amount"), 0.0, false, 7, 0, cWString(), cWString(), 0.5);
    copy.AddParameter(q);
    ASSERT_TRUE(q->Load(file, section, cWString(u"P0")));
    EXPECT_EQ(q->KeyCount(), 2);
    // 2 and 8 are the keys; 5 lies between them and shows that the blending is the same after
    // loading.
    for (double t : {2.0, 5.0, 8.0}) {
        EXPECT_EQ(q->ValueAt(t), p->ValueAt(t)) << t;
    }
}

} // namespace
