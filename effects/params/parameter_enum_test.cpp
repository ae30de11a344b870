/*
 * Checks the enumeration parameter through a small wipe enumeration whose values differ from their
 * list positions, so a mix-up of value and index shows. The tests follow one choice through the
 * editor's setter, the missing animation, loading and saving, and the ownership of icons. A test
 * filter records which parameters were reported as edited, while a callback counter records what
 * the listeners hear; comparing the two separates editing from loading.
 */
#include "effects/params/parameter_enum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cParameterEnum;
using nFilterStack::kKeyStateNone;
using nFilterStack::kNoPreviousKeyTime;
using nFilterStack::kParameterTypeEnum;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kEnumSection(u"Filter");

// The gaps matter: positions 0, 1 and 2 carry the values 0, 2 and 5, so only the first entry has
// equal value and position.
enum eWipe : int32_t { kWipeLeft = 0, kWipeDown = 2, kWipeRadial = 5 };

// Entries A, B, C with the values 0, 2 and 5.
cParameterEnum<eWipe>* MakeWipe(cTestFilter& filter, eWipe defaultValue) {
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(kWipeLeft);
    values.Append(kWipeDown);
    values.Append(kWipeRadial);
    names.Append(cWString(u"A"));
    names.Append(cWString(u"B"));
    names.Append(cWString(u"C"));
    auto* parameter =
        new cParameterEnum<eWipe>(&filter, cWString(u"wipe"), defaultValue, values, names, 0, cWString(u"Wipe"));
    // The tests never delete the parameter themselves after this call, and use the returned
    // pointer only while the filter is in scope.
    filter.AddParameter(parameter);
    return parameter;
}

TEST(ParameterEnumTest, ChoosingAnEntryStoresItsValueAndTellsEditorAndFilter) {
    cTestFilter filter;
    cParameterEnum<eWipe>* wipe = MakeWipe(filter, kWipeRadial);
    cCallbackCounter counter;
    counter.Attach(*wipe);
    EXPECT_EQ(wipe->Value(), kWipeRadial);
    // Value 5 sits at position 2, the last of the three entries.
    EXPECT_EQ(wipe->EntryIndexOf(wipe->Value()), 2);

    // The editor's menu item B carries the entry value 2, not the position 1.
    wipe->SetValue(wipe->EntryValues()[wipe->EntryIndexOf(kWipeDown)]);
    EXPECT_EQ(wipe->Value(), 2);
    EXPECT_EQ(wipe->TypedValue(), kWipeDown);
    EXPECT_EQ(std::u16string(wipe->EntryNames()[1].Text()), u"B");
    // Exactly one of each: SetValue notifies once, and the key commit and filter report that
    // follow must not notify the listeners again.
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], wipe);

    // Snapshot and restore leave the new value in place.
    wipe->SnapshotValue(0, 10);
    EXPECT_TRUE(wipe->SnapshotTaken());
    // The value changes from 2 to 0 between snapshot and restore. A restore that copied a backup
    // would bring back 2 and fail the next check.
    wipe->SetValue(kWipeLeft);
    wipe->RestoreValue(0, 10);
    EXPECT_EQ(wipe->Value(), kWipeLeft);
    EXPECT_FALSE(wipe->SnapshotTaken());
}

TEST(ParameterEnumTest, NeverAnimatedAndOwnsNoTrack) {
    cTestFilter filter;
    cParameterEnum<eWipe>* wipe = MakeWipe(filter, kWipeLeft);
    EXPECT_TRUE(wipe->NotAnimated());
    EXPECT_EQ(wipe->TypeCode(), kParameterTypeEnum);
    // The constructor registers a single track id of 0, and adding the parameter to the filter
    // leaves it at 0.
    ASSERT_EQ(wipe->KeyTrackIds().Count(), 1);
    EXPECT_EQ(wipe->KeyTrackIds()[0], 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    // Toggling must not create a key, which the key count and the previous key time then confirm.
    EXPECT_EQ(wipe->ToggleKey(), kKeyStateNone);
    EXPECT_EQ(wipe->KeyCount(), 0);
    EXPECT_EQ(wipe->PreviousKeyTime(), kNoPreviousKeyTime);
    wipe->Refresh();
    EXPECT_EQ(wipe->KeyState(), kKeyStateNone);
}

TEST(ParameterEnumTest, LoadReadsTheOlderKeyFirstAndKeepsValuesOutsideTheEntries) {
    struct cCase {
        const char* name;
        const char16_t* older;   // "enum"; null: absent
        const char16_t* current; // "_value"; null: absent
        int32_t expected;
    };
    // The starting value is 2 in every row, so a row expecting kWipeDown without a stored 2 shows
    // the fallback at work. In the empty older key row, "Eenum" exists, so the 5 under "E_value"
    // is ignored and the unreadable text yields the current 2. The last row ends at the largest
    // 32-bit integer instead of wrapping around.
    const cCase cases[] = {
        {"both keys: the older wins", u"5", u"2", 5},
        {"only the current key", nullptr, u"2", 2},
        {"no key keeps the value", nullptr, nullptr, kWipeDown},
        {"empty older key keeps the value", u"", u"5", kWipeDown},
        {"a value no entry has", nullptr, u"7", 7},
        {"negative", u"-3", nullptr, -3},
        {"beyond 32 bits", nullptr, u"99999999999", 2147483647},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterEnum<eWipe>* wipe = MakeWipe(filter, kWipeDown);
        cCallbackCounter counter;
        counter.Attach(*wipe);
        cConfigFile file;
        // A null pointer leaves the key out altogether, whereas an empty string creates it with no
        // text; the two take different branches in LoadEnumValue.
        if (c.older != nullptr) {
            file.SetString(kEnumSection, cWString(u"Eenum"), cWString(c.older));
        }
        if (c.current != nullptr) {
            file.SetString(kEnumSection, cWString(u"E_value"), cWString(c.current));
        }
        EXPECT_TRUE(wipe->Load(file, kEnumSection, cWString(u"E")));
        EXPECT_EQ(wipe->Value(), c.expected);
        // Loading tells the editor but not the filter.
        EXPECT_EQ(counter.changes0, 1);
        // One call even when no key was found, because Load assigns the fallback through the same
        // setter.
        EXPECT_EQ(counter.hooks, 1);
        EXPECT_TRUE(filter.edited.empty());
        // Repeats the entry values of MakeWipe and must change with them. The loaded 7, -3 and
        // 2147483647 have no entry, so their index is -1.
        const bool known = c.expected == 0 || c.expected == 2 || c.expected == 5;
        EXPECT_EQ(wipe->EntryIndexOf(wipe->Value()) >= 0, known);

        // Saved under "_value" only, as a decimal integer.
        cConfigFile out;
        EXPECT_TRUE(wipe->Save(out, kEnumSection, cWString(u"S")));
        // The fallback -99 is not an expected value in any row, so a missing key cannot pass
        // unnoticed.
        EXPECT_EQ(out.GetInt(kEnumSection, cWString(u"S_value"), -99), c.expected);
        EXPECT_FALSE(out.HasKey(kEnumSection, cWString(u"Senum")));
        // SaveEnumValue writes only the "_value" key, so this one shows that the base class's Save
        // ran as well.
        EXPECT_TRUE(out.HasKey(kEnumSection, cWString(u"S_MyName")));
    }
}

TEST(ParameterEnumTest, IconsAreOwnedByTheParameter) {
    // The sanitizer's leak and double-free checks see whether the images are deleted exactly once.
    for (int iconCount : {0, 2}) {
        cTestFilter filter;
        cValueArray<int32_t> values;
        cWStringList names;
        cPointerArray icons;
        for (int i = 0; i < 2; ++i) {
            values.Append(i);
            names.Append(cWString::Format(u"%d", i));
            if (i < iconCount) {
                // The local array only carries the pointer; the parameter's destructor deletes the
                // block, and the test must not.
                icons.Append(new cRGBABlock(16, 16));
            }
        }
        // The styles 42 and 43 differ so that the later check also tells which constructor was
        // used.
        auto* parameter = iconCount > 0 ? new cParameterEnum<int32_t>(&filter, cWString(u"shape"), 0, values, names,
                                                                      icons, 42, cWString(u"Shape"))
                                        : new cParameterEnum<int32_t>(&filter, cWString(u"shape"), 0, values, names, 43,
                                                                      cWString(u"Shape"));
        filter.AddParameter(parameter);
        EXPECT_EQ(parameter->EntryIcons().Count(), iconCount);
        EXPECT_EQ(parameter->EditorStyle(), iconCount > 0 ? 42 : 43);
    }
}

} // namespace
