/*
 * Checks the action parameter through a test filter that records which parameters were reported as
 * edited, and a counter attached to the callbacks. The tests cover construction, the two setters,
 * the refusal of keys, the replacement of entries and a round trip through a configuration file.
 * AddAction builds the usual five-entry action, while tests that need icons construct their own.
 * Counters are attached after construction, so they count just what the test itself triggers.
 */
#include "effects/params/parameter_action.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cParameterAction;
using nFilterStack::kActionStyleButtons;
using nFilterStack::kActionStyleIcons;
using nFilterStack::kActionStyleToggleButtons;
using nFilterStack::kCounterKindPlain;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeAction;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;
using nParameterTest::RoundTripFilter;

const cWString kActionSection(u"Filter0");

// Entries of a filter's "tools" action: three actions, a separator mark and a new-row mark among them.
struct cActionEntries {
    cValueArray<int32_t> values;
    cWStringList names;

    // Index i of both lists describes one entry, so "Fill" at index 2 has the value 5. The two
    // marks carry 0 as filler to keep the later values in step with their names.
    cActionEntries() {
        const char16_t* const texts[] = {u"Clear", u"-", u"Fill", u"/", u"Mirror"};
        const int32_t numbers[] = {3, 0, 5, 0, 8};
        for (int32_t i = 0; i < 5; ++i) {
            values.Append(numbers[i]);
            names.Append(cWString(texts[i]));
        }
    }
};

cParameterAction* AddAction(cTestFilter& filter, int32_t style = kActionStyleButtons, int32_t initial = 0) {
    // This local goes away on return, which is fine because the action keeps its own copies of the
    // lists.
    const cActionEntries entries;
    auto* action = new cParameterAction(&filter, cWString(u"tools"), initial, entries.values, entries.names, style,
                                        cWString(u"Tools"));
    filter.AddParameter(action);
    return action;
}

// Joins the names with commas so that one comparison checks count, order and text together; an
// empty list gives an empty string.
std::string Names(const cWStringList& names) {
    std::string text;
    for (int32_t i = 0; i < names.Count(); ++i) {
        text += (i > 0 ? "," : "") + Narrow(names[i]);
    }
    return text;
}

std::string Values(const cValueArray<int32_t>& values) {
    std::string text;
    for (int32_t i = 0; i < values.Count(); ++i) {
        text += (i > 0 ? "," : "") + std::to_string(values[i]);
    }
    return text;
}

TEST(ParameterActionTest, NeverAnimatedChoiceOfEntries) {
    cTestFilter filter;
    // The icons are declared after the filter and are therefore destroyed before it. The action's
    // pointers dangle by the time the filter goes, so its destructor must not touch them.
    cActionEntries entries;
    // The icons belong to the filter (here the test): the action only keeps the pointers.
    std::unique_ptr<cRGBABlock> clear(new cRGBABlock(4, 4));
    std::unique_ptr<cRGBABlock> fill(new cRGBABlock(4, 4));
    cPointerArray icons;
    // One slot per entry: "Clear" and "Fill" have icons, while the two marks and "Mirror" get
    // null, which keeps index 2 pointing at the icon of "Fill".
    icons.Append(clear.get());
    icons.Append(nullptr);
    icons.Append(fill.get());
    icons.Append(nullptr);
    icons.Append(nullptr);
    auto* action = new cParameterAction(&filter, cWString(u"tools"), 5, entries.values, entries.names, icons,
                                        kActionStyleIcons, cWString(u"Tools"));
    filter.AddParameter(action);
    // The lists were copied.
    entries.names[0] = cWString(u"changed");
    entries.values[0] = 42;

    EXPECT_EQ(action->TypeCode(), kParameterTypeAction);
    EXPECT_TRUE(action->NotAnimated());
    EXPECT_EQ(action->EditorStyle(), kActionStyleIcons);
    EXPECT_TRUE(action->UnitText().IsEmpty());
    // The placeholder id from the constructor still counts as one entry, and it remains 0 after
    // the filter has taken the parameter in.
    ASSERT_EQ(action->KeyTrackIds().Count(), 1);
    EXPECT_EQ(action->KeyTrackIds()[0], 0);
    EXPECT_EQ(action->CounterKinds()[0], kCounterKindPlain);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    EXPECT_EQ(Names(action->Entries()), "Clear,-,Fill,/,Mirror");
    EXPECT_EQ(Values(action->EntryValues()), "3,0,5,0,8");
    ASSERT_EQ(action->EntryIcons().Count(), 5);
    EXPECT_EQ(action->EntryIcons()[0], clear.get());
    EXPECT_EQ(action->EntryIcons()[1], nullptr);
    EXPECT_EQ(action->EntryIcons()[2], fill.get());

    // The form without icons has none.
    cTestFilter other;
    EXPECT_EQ(AddAction(other)->EntryIcons().Count(), 0);
    // Destroying the filters leaves the icons to their owner (a double free would show under the address checker).
}

TEST(ParameterActionTest, SettersStoreAnyValueAndOnlyTheEditorsOneTellsTheFilter) {
    struct cCase {
        const char* name;
        int32_t value;
        bool editor;
    };
    // Entry values, the -1 the exclusive toggle buttons set when the pressed one is released, and values no entry
    // carries: all stored as given.
    const cCase cases[] = {
        {"menu entry", 5, true},       {"toggle released", -1, true},
        {"no such entry", 99, true},   {"program sets an entry", 8, false},
        {"program clears", -1, false}, {"lowest", INT_MIN, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        // The start value 3 differs from the value in each case, so a setter that stored nothing
        // would be noticed.
        cParameterAction* action = AddAction(filter, kActionStyleToggleButtons, 3);
        cCallbackCounter counter;
        counter.Attach(*action);
        EXPECT_EQ(action->Value(), 3);
        EXPECT_EQ(action->StepValue(), 1);
        // Clamp works on a reference, so it gets a copy; comparing the copy with the case value
        // afterwards shows that even INT_MIN passes through unaltered.
        int32_t clamped = c.value;
        EXPECT_FALSE(action->Clamp(clamped));
        EXPECT_EQ(clamped, c.value);
        EXPECT_TRUE(action->IsValid(c.value));

        if (c.editor) {
            action->SetValueNoKey(c.value);
        } else {
            action->SetValue(c.value);
        }
        EXPECT_EQ(action->Value(), c.value);
        EXPECT_EQ(counter.changes0, 1);
        EXPECT_EQ(counter.hooks, 1);
        EXPECT_EQ(counter.changes1, 0);
        // The callbacks fire once for either setter; the filter's record is what tells them apart,
        // with one entry after SetValueNoKey and none after SetValue.
        ASSERT_EQ(filter.edited.size(), c.editor ? 1u : 0u);
        if (c.editor) {
            EXPECT_EQ(filter.edited[0], action);
        }
    }
}

TEST(ParameterActionTest, KeysAreRefusedAndTimeChangesNothing) {
    cTestFilter filter;
    cParameterAction* action = AddAction(filter);
    cCallbackCounter counter;
    counter.Attach(*action);
    // Two values are set around two different times, 5 before time 1 and 8 at time 10. If either
    // had become a key, the value at time 5 could differ from 8.
    action->SetValue(5);
    filter.At(1.0);
    EXPECT_EQ(action->ToggleKey(), kKeyStateNone);
    filter.At(10.0);
    action->SetValueNoKey(8);
    EXPECT_EQ(action->ToggleKey(), kKeyStateNone);
    EXPECT_EQ(action->KeyCount(), 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    // Both counters are summed before the three calls that must do nothing, and the sum is
    // compared afterwards, so a stray notification of either kind fails the test.
    const int changes = counter.changes0 + counter.changes1;
    action->EvaluateAt(5.0, 5.0);
    action->StoreKey();
    action->NotifyValueChanged();
    EXPECT_EQ(action->Value(), 8);
    EXPECT_EQ(action->ValueAt(5.0), 8);
    EXPECT_EQ(counter.changes0 + counter.changes1, changes);

    // Copy and compare: a snapshot brings back the value from before.
    action->SnapshotValue(1, 10);
    action->SetValue(3);
    EXPECT_NE(action->Value(), 8);
    action->RestoreValue(1, 10);
    EXPECT_EQ(action->Value(), 8);
}

TEST(ParameterActionTest, NewEntriesReplaceValuesAndNamesAndKeepTheIcons) {
    cTestFilter filter;
    cRGBABlock icon(2, 2);
    cActionEntries entries;
    cPointerArray icons;
    // A single icon for five entries: the constructor does not compare the list lengths, and the
    // same icon must still be there once two entries have replaced the five.
    icons.Append(&icon);
    auto* action = new cParameterAction(&filter, cWString(u"tools"), 0, entries.values, entries.names, icons,
                                        kActionStyleIcons, cWString());
    filter.AddParameter(action);
    cCallbackCounter counter;
    counter.Attach(*action);

    cValueArray<int32_t> values;
    values.Append(10);
    values.Append(20);
    cWStringList names;
    names.Append(cWString(u"Up"));
    names.Append(cWString(u"Down"));
    action->SetEntries(values, names);
    EXPECT_EQ(Names(action->Entries()), "Up,Down");
    EXPECT_EQ(Values(action->EntryValues()), "10,20");
    ASSERT_EQ(action->EntryIcons().Count(), 1);
    EXPECT_EQ(action->EntryIcons()[0], &icon);
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    // Replacing the entries reaches the callbacks but not the filter, so no action is performed.
    EXPECT_TRUE(filter.edited.empty());
}

TEST(ParameterActionTest, LoadedActionHasChosenNothing) {
    struct cCase {
        const char* name;
        int32_t chosen;              // chosen before saving
        const char16_t* storedValue; // a "_value" text put into the stored file; null: none
    };
    // Whatever was chosen and whatever a stored file says, the loaded action's value is 0; the value is not saved.
    const cCase cases[] = {
        {"entry chosen", 5, nullptr},
        {"toggle released", -1, nullptr},
        {"value text in the file", 8, u"8"},
        {"broken value text", 8, u"abc"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterAction* action = AddAction(filter);
        action->SetValueNoKey(c.chosen);

        cTestFilter loaded;
        // Starting at 3 instead of 0 makes the later check meaningful, since an action that was
        // already 0 would pass even if Load left the value alone.
        cParameterAction* back = AddAction(loaded, kActionStyleButtons, 3);
        cCallbackCounter counter;
        counter.Attach(*back);
        cConfigFile stored;
        ASSERT_TRUE(RoundTripFilter(filter, loaded, stored, kActionSection));
        // The key is the prefix "Param_0_" followed by "_value", hence the two underscores.
        // Finding the name under the same prefix on the next line shows that the value is absent
        // because it was not saved, not because the lookup was wrong.
        EXPECT_FALSE(stored.HasKey(kActionSection, cWString(u"Param_0__value")));
        EXPECT_EQ(Narrow(stored.GetValue(kActionSection, cWString(u"Param_0__MyName"))), "tools");
        EXPECT_EQ(back->Value(), 0);
        // A lower bound is enough here: Load calls SetValue(0), which notifies once, and the test
        // leaves room for further notifications during the round trip.
        EXPECT_GE(counter.changes0, 1);
        EXPECT_TRUE(loaded.edited.empty()) << "loading performs no action";

        if (c.storedValue != nullptr) {
            stored.SetString(kActionSection, cWString(u"Param_0__value"), cWString(c.storedValue));
            // The first load already left 0, so the value is moved to 5 to prove that the second
            // load resets it. Neither "8" nor "abc" has any influence, because Load does not read
            // that key.
            back->SetValue(5);
            EXPECT_TRUE(back->Load(stored, kActionSection, cWString(u"Param_0_")));
            EXPECT_EQ(back->Value(), 0);
        }
    }
}

} // namespace
