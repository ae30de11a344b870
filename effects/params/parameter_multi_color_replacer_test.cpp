// The replacer list of the Multi Color Replacer: ids that never go back, names from a format, the stored keys (read
// back whatever their case, damaged counts bounded), and the parameter that holds the list unchanged over time.
#include "effects/params/parameter_multi_color_replacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cColorReplacerValue;
using nFilterStack::cMultiColorReplacerValue;
using nFilterStack::cParameterMultiColorReplacer;

const cWString kMcrSection(u"Filter");

// Colours go through a list of int32_t, which keeps the bits: 0xFFFFFFFF is held as -1 and reads
// back as the same colour. The id stays at its default until the replacer is added to a value.
cColorReplacerValue McrReplacer(uint32_t source, std::vector<uint32_t> destinations, bool active = true,
                                const char16_t* name = u"") {
    cColorReplacerValue replacer;
    replacer.SetSourceColor(source);
    cValueArray<int32_t> list(0);
    for (uint32_t d : destinations)
        list.Append(int32_t(d));
    replacer.SetDestinations(list);
    replacer.SetActive(active);
    replacer.SetName(cWString(name));
    return replacer;
}

// Gives the ids in list order, so a comparison checks both which replacers are left and how they
// are arranged.
std::vector<int32_t> McrIds(const cMultiColorReplacerValue& value) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < value.Count(); ++i)
        ids.push_back(value.At(i)->Id());
    return ids;
}

std::string McrFileText(cConfigFile& file) {
    cFileMemory memory;
    // The memory file is closed before its data is read. If writing or closing fails the result is
    // empty, and the searches for stored lines then fail instead of looking through half a text.
    if (file.Write(memory, false) != 0 || memory.Close() != 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(memory.GetData()), size_t(memory.Size()));
}

// Each step: 'a' adds a replacer, 'r' removes the second, 'c' clears.
TEST(MultiColorReplacerValue, IdsComeFromTheLastIdGivenAndNeverGoBack) {
    struct cCase {
        const char* steps;
        std::vector<int32_t> ids;
        int32_t lastId;
    };
    // In "aaara" the ids 1, 2, 3 lose the second, leaving 1 and 3, and the next one is 4, not the
    // freed 2. In "aacaa" the clearing empties the list but keeps the last id at 2, so the new
    // ones are 3 and 4.
    const cCase cases[] = {
        {"aaa", {1, 2, 3}, 3}, {"aaara", {1, 3, 4}, 4}, {"aacaa", {3, 4}, 4},
        {"aac", {}, 2},        {"arr", {1}, 1}, // removing past the end changes nothing
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.steps);
        cMultiColorReplacerValue value;
        for (const char* s = c.steps; *s != 0; ++s) {
            if (*s == 'a')
                value.AddColorReplacer(McrReplacer(0xFF000000u, {0xFFFFFFFFu}), cWString());
            else if (*s == 'r')
                value.RemoveColorReplacer(1);
            else
                value.Clear();
        }
        EXPECT_EQ(McrIds(value), c.ids);
        EXPECT_EQ(value.LastId(), c.lastId);
    }
}

TEST(MultiColorReplacerValue, ANameFormatWithOneNumberNamesTheNewReplacer) {
    struct cCase {
        const char16_t* format;
        const char16_t* own;
        const char* name;
    };
    // A format with exactly one "%d" replaces even a name the replacer brought along: "%d" turns
    // "kept" into "8". An empty format, one without a number or one with two leaves the replacer's
    // own name, which may be empty.
    const cCase cases[] = {
        {u"Replacer %d", u"", "Replacer 8"},
        {u"%d", u"kept", "8"},
        {u"", u"kept", "kept"},
        {u"Replacer", u"", ""},
        {u"%d to %d", u"kept", "kept"},
        // Only "%d" is filled: other marks stay as they are and read nothing.
        {u"%s %x %d%%", u"", "%s %x 8%%"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.format)));
        cMultiColorReplacerValue value;
        // Sets the counter directly, so the next replacer gets id 8 without seven others being
        // added first.
        value.SetLastId(7);
        value.AddColorReplacer(McrReplacer(0xFF010203u, {}, true, c.own), cWString(c.format));
        ASSERT_EQ(value.Count(), 1);
        EXPECT_EQ(value.At(0)->Id(), 8);
        EXPECT_EQ(Narrow(value.At(0)->Name()), c.name);
    }
}

TEST(MultiColorReplacerValue, OnlyAnActiveReplacerWithOneDestinationApplies) {
    struct cCase {
        const char* name;
        cColorReplacerValue replacer;
        bool applicable;
    };
    // Being applicable takes both the active flag and exactly one destination. Each row after the
    // first breaks one of these conditions.
    const cCase cases[] = {
        {"one destination", McrReplacer(0xFF102030u, {0xFF000000u}), true},
        {"inactive", McrReplacer(0xFF102030u, {0xFF000000u}, false), false},
        {"two destinations", McrReplacer(0xFF102030u, {0xFF000000u, 0xFFFFFFFFu}), false},
        {"none", McrReplacer(0xFF102030u, {}), false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.replacer.IsApplicable(), c.applicable);
        cMultiColorReplacerValue value;
        value.AddColorReplacer(c.replacer, cWString());
        uint32_t found = 0;
        // Find has to agree with IsApplicable: a replacer whose source colour matches but which
        // does not apply is passed over as if it were absent.
        EXPECT_EQ(value.Find(0xFF102030u, &found), c.applicable);
    }
    // Activating an inactive one is all it takes.
    cColorReplacerValue replacer = McrReplacer(0xFF102030u, {0xFF0000FFu}, false);
    replacer.SetActive(true);
    EXPECT_TRUE(replacer.IsApplicable());
    // One destination set over several leaves exactly that one.
    replacer = McrReplacer(0xFF102030u, {1u, 2u, 3u});
    // Replaces the whole list of three and does not just overwrite its first entry, which would
    // leave the replacer with three destinations and so not applicable.
    replacer.SetDestination(0xFF00FF00u);
    ASSERT_EQ(replacer.DestinationCount(), 1);
    EXPECT_EQ(replacer.DestinationAt(0), 0xFF00FF00u);
    // An index past the end reads as 0.
    EXPECT_EQ(replacer.DestinationAt(1), 0u);
}

TEST(MultiColorReplacerValue, CopiesAreDeep) {
    cMultiColorReplacerValue value;
    value.AddColorReplacer(McrReplacer(0xFF102030u, {0xFF000000u}), cWString(u"A%d"));
    cMultiColorReplacerValue copy(value);
    cMultiColorReplacerValue assigned;
    // The target starts with two replacers of two destinations each, so the assignment must drop
    // old content as well as copy the new.
    assigned.AddColorReplacer(McrReplacer(1u, {2u, 3u}), cWString());
    assigned.AddColorReplacer(McrReplacer(1u, {2u, 3u}), cWString());
    assigned = value;
    // The original is changed in both ways, in place and by growing, after the copies were made. A
    // copy that shared its replacers would show the new source colour, and one that shared the
    // list would count two.
    value.SetColorReplacer(0, McrReplacer(0xFF405060u, {0xFF112233u, 0xFF445566u}));
    value.AddColorReplacer(McrReplacer(0u, {}), cWString());
    for (const cMultiColorReplacerValue* other : {&copy, &assigned}) {
        ASSERT_EQ(other->Count(), 1);
        EXPECT_EQ(other->At(0)->SourceColor(), 0xFF102030u);
        EXPECT_EQ(other->At(0)->DestinationCount(), 1);
        // The name was made from id 1 when the replacer was added, and a copy carries the finished
        // text.
        EXPECT_EQ(Narrow(other->At(0)->Name()), "A1");
        EXPECT_EQ(other->LastId(), 1);
    }
    // SetColorReplacer takes the id given with the replacer.
    EXPECT_EQ(value.At(0)->Id(), 0);
}

TEST(MultiColorReplacerValue, StoredKeysReadBackInAnyCaseAndMissingOnesTakeTheirDefaults) {
    cMultiColorReplacerValue value;
    value.AddColorReplacer(McrReplacer(0xFF102030u, {0xFFC08040u}, true, u"Sky"), cWString());
    value.AddColorReplacer(McrReplacer(0xFFFFFFFFu, {0xFF000000u, 0xFF00FF00u}, false), cWString(u"Pair %d"));
    cConfigFile file;
    EXPECT_TRUE(value.Save(file, kMcrSection, cWString(u"P")));
    const std::string text = McrFileText(file);
    // The line end is part of each search, so "p_count=2" cannot be satisfied by a count such as
    // 20. The keys are in small letters although the prefix was given as "P". Colours are written
    // as red, green, blue, alpha: 0xFFC08040 gives "192 128 64 255".
    for (const char* line :
         {"p_lastid=2", "p_count=2", "p_colorreplacer0_id=1", "p_colorreplacer0_isactive=1",
          "p_colorreplacer0_name=Sky", "p_colorreplacer0_srccolor=16 32 48 255", "p_colorreplacer0_dstcolorcount=1",
          "p_colorreplacer0_dstcolor0=192 128 64 255", "p_colorreplacer1_isactive=0", "p_colorreplacer1_name=Pair 2",
          "p_colorreplacer1_dstcolor1=0 255 0 255"})
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    cMultiColorReplacerValue back;
    EXPECT_TRUE(back.Load(file, kMcrSection, cWString(u"P")));
    EXPECT_TRUE(back == value);
    cMultiColorReplacerValue upper;
    // Reads the same keys with the prefix in the other case; both readings must equal the value
    // that was saved.
    EXPECT_TRUE(upper.Load(file, kMcrSection, cWString(u"p")));
    EXPECT_TRUE(upper == value);

    // A replacer section without any key, behind a count that says there is one.
    cConfigFile bare;
    // Only the count is present, so the one replacer consists entirely of defaults: id 0, active,
    // and equal to a newly made one.
    bare.SetInt(kMcrSection, cWString(u"Q_count"), 1);
    cMultiColorReplacerValue defaults;
    EXPECT_TRUE(defaults.Load(bare, kMcrSection, cWString(u"Q")));
    ASSERT_EQ(defaults.Count(), 1);
    EXPECT_TRUE(*defaults.At(0) == cColorReplacerValue());
    EXPECT_EQ(defaults.At(0)->Id(), 0);
    EXPECT_TRUE(defaults.At(0)->IsActive());
    // The last id comes from its own key. With that missing it stays 0, even though the list holds
    // a replacer.
    EXPECT_EQ(defaults.LastId(), 0);
}

TEST(MultiColorReplacerValue, StoredCountsBelowOneGiveNothingAndDamagedOnesAreBounded) {
    struct cCase {
        const char* name;
        int32_t count;
        int32_t destinations;
        int32_t loadedReplacers;
        int32_t loadedDestinations;
    };
    // The bound covers a replacer and its destinations together: one replacer uses one place, so
    // at most kMostStoredReplacerColors - 1 destinations follow. A list count of -5 gives no
    // replacer, even though keys for replacer 0 are present.
    const cCase cases[] = {
        {"none", 0, 0, 0, 0},
        {"negative list", -5, 1, 0, 0},
        {"negative destinations", 1, -3, 1, 0},
        {"destinations without keys", 1, 3, 1, 3},
        // A count of two billion would reserve gigabytes: it stops at the bound.
        {"damaged destinations", 1, 2147483647, 1, nFilterStack::kMostStoredReplacerColors - 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile file;
        file.SetInt(kMcrSection, cWString(u"P_count"), c.count);
        file.SetInt(kMcrSection, cWString(u"P_ColorReplacer0_dstcolorcount"), c.destinations);
        // Only the second destination has a key. With a count of 3 the first must read as 0 and
        // this one must stay at index 1, so a gap does not move the later colours.
        file.SetString(kMcrSection, cWString(u"P_ColorReplacer0_dstcolor1"), cWString(u"1 2 3 255"));
        cMultiColorReplacerValue value;
        EXPECT_TRUE(value.Load(file, kMcrSection, cWString(u"P")));
        ASSERT_EQ(value.Count(), c.loadedReplacers);
        // Without a loaded replacer there is no At(0) to ask.
        if (c.loadedReplacers > 0) {
            EXPECT_EQ(value.At(0)->DestinationCount(), c.loadedDestinations);
            if (c.loadedDestinations > 1) {
                EXPECT_EQ(value.At(0)->DestinationAt(0), 0u);
                EXPECT_EQ(value.At(0)->DestinationAt(1), 0xFF010203u);
            }
        }
    }
    cConfigFile huge;
    huge.SetInt(kMcrSection, cWString(u"P_count"), 2147483647);
    cMultiColorReplacerValue many;
    EXPECT_TRUE(many.Load(huge, kMcrSection, cWString(u"P")));
    // None of these replacers has a stored destination, so the replacers alone fill the whole
    // bound.
    EXPECT_EQ(many.Count(), nFilterStack::kMostStoredReplacerColors);
}

// ---- The parameter ------------------------------------------------------------------------------------------------

TEST(ParameterMultiColorReplacer, StoresItsListBehindItsOwnPrefixAndReadsItBackIntoAnEmptyList) {
    nParameterTest::cKeyedFilter filter;
    auto* parameter =
        new cParameterMultiColorReplacer(&filter, cWString(), cMultiColorReplacerValue(), 0, cWString(u"tip"));
    filter.AddParameter(parameter);
    EXPECT_EQ(parameter->TypeCode(), nFilterStack::kParameterTypeMultiColorReplacer);
    EXPECT_TRUE(parameter->IsAnimated());
    // The one id is the track id 0 that the constructor adds. The parameter counts as animated
    // although evaluation never alters its list.
    EXPECT_EQ(parameter->KeyTrackIds().Count(), 1);
    EXPECT_EQ(Narrow(parameter->Label()), "tip");

    cMultiColorReplacerValue value;
    value.AddColorReplacer(McrReplacer(0xFF102030u, {0xFFC08040u}), cWString());
    value.AddColorReplacer(McrReplacer(0xFF203040u, {0xFF000000u}), cWString());
    parameter->SetValue(value);
    cConfigFile file;
    EXPECT_TRUE(parameter->Save(file, kMcrSection, cWString(u"Param_3_")));
    const std::string text = McrFileText(file);
    // Two underscores meet after the parameter's number.
    EXPECT_NE(text.find("param_3__multicolorreplacer_lastid=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("param_3__multicolorreplacer_colorreplacer1_srccolor=32 48 64 255\n"), std::string::npos);

    // Loading replaces what the parameter holds (it does not append to it).
    cMultiColorReplacerValue other;
    other.AddColorReplacer(McrReplacer(1u, {2u}), cWString());
    // The parameter now holds one foreign replacer. If loading appended, there would be three
    // afterwards instead of the two that were saved.
    parameter->SetValue(other);
    EXPECT_TRUE(parameter->Load(file, kMcrSection, cWString(u"Param_3_")));
    EXPECT_TRUE(parameter->Value() == value);
}

TEST(ParameterMultiColorReplacer, KeepsItsListWhateverTheTimeAndRestoresASnapshot) {
    nParameterTest::cKeyedFilter filter;
    auto* parameter = new cParameterMultiColorReplacer(&filter, cWString(), cMultiColorReplacerValue(), 0, cWString());
    filter.AddParameter(parameter);
    int32_t changes = 0;
    parameter->SetChangeCallback([&changes](int32_t) { ++changes; });
    cMultiColorReplacerValue first;
    first.AddColorReplacer(McrReplacer(0xFF102030u, {0xFFC08040u}), cWString());
    cMultiColorReplacerValue second;
    second.AddColorReplacer(McrReplacer(0xFF405060u, {0xFF000000u}), cWString());

    // Keys at two times (the key button and a later value): evaluating anywhere leaves the value as it was set.
    nParameterTest::GoTo(*parameter, 0.0);
    parameter->SetValue(first);
    // The key is toggled while the first list is in place, so a parameter that did follow its keys
    // would return to that list at time 0.
    parameter->ToggleKey();
    nParameterTest::GoTo(*parameter, 10.0);
    parameter->SetValue(second);
    // Covers both key times, a point between them and one after the last. The second list must be
    // there each time, also at 0, because EvaluateAt does nothing.
    for (double time : {0.0, 4.0, 10.0, 30.0}) {
        filter.SetTime(time);
        EXPECT_TRUE(parameter->Value() == second) << time;
        EXPECT_TRUE(parameter->ValueAt(time) == second) << time;
    }

    parameter->SnapshotValue(0, 10);
    EXPECT_TRUE(parameter->SnapshotTaken());
    parameter->SetValue(first);
    // Setting the first list comes before this reset, so the count below belongs to the restoring
    // alone.
    changes = 0;
    parameter->RestoreValue(0, 10);
    // Restoring uses the snapshot up, so a second restore would need a new snapshot.
    EXPECT_FALSE(parameter->SnapshotTaken());
    EXPECT_TRUE(parameter->Value() == second);
    EXPECT_EQ(changes, 1);

    // The editor's setter tells the filter; the program's does not.
    filter.listChanges = 0;
    // The list really changes here, from the second to the first, so the count of 0 is not due to
    // an equal value.
    parameter->SetValue(first);
    EXPECT_EQ(filter.listChanges, 0);
    parameter->SetValueNoKey(second);
    EXPECT_EQ(filter.listChanges, 1);
    EXPECT_EQ(filter.lastChanged, parameter);
    EXPECT_TRUE(parameter->Value() == second);
    // The step value is the default given at construction, here an empty list, whatever has been
    // set since.
    EXPECT_TRUE(parameter->StepValue() == cMultiColorReplacerValue());
}

} // namespace
