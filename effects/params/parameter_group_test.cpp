/*
 * Runs the group kinds against a test filter that takes in parameters, holds the key list and
 * records edits. A small concrete array builds two-child elements, and watchers attached after the
 * setup count the callbacks that a step causes. In these tests a parameter joins the filter before
 * children are added to it, and time is moved before a key is toggled. The saving tests write one
 * list or group into a configuration, then load it under the same prefix into a second one on a
 * filter of its own. Where tracks are involved, ids are read before the removal that deletes their
 * owner.
 */
#include "effects/params/parameter_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cFilter;
using nFilterStack::cParameter;
using nFilterStack::cParameterDouble;
using nFilterStack::cParameterEnum;
using nFilterStack::cParameterEnumA;
using nFilterStack::cParameterGroup;
using nFilterStack::cParameterGroupArray;
using nFilterStack::cParameterGroupBool;
using nFilterStack::cParameterGroupEnum;
using nFilterStack::kGroupArrayStyleListOnly;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kNoNextKeyTime;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

// Saving and loading share this one section, so the stored keys of a group and its children are
// told apart by their prefixes alone.
const cWString kGroupSection(u"Filter");

// The name doubles as the label. With notAnimated left false the level can be keyed, which the key
// tests need; the on/off and choice group tests pass true to get a plain stored value. The caller
// hands the result to a group or a filter.
cParameterDouble* MakeLevel(cFilter* filter, const char16_t* name, double value, bool notAnimated = false) {
    return new cParameterDouble(filter, cWString(name), value, notAnimated, 0, 0, cWString(name), cWString(), 0.1);
}

// The two lists run in parallel, value 0 with Off and value 1 with On. As this parameter holds no
// keys, it adds nothing to a group's key count: a group with one keyed level and this choice
// counts 1.
cParameterEnum<int32_t>* MakeChoice(cFilter* filter) {
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(0);
    values.Append(1);
    names.Append(cWString(u"Off"));
    names.Append(cWString(u"On"));
    return new cParameterEnum<int32_t>(filter, cWString(u"mode"), 0, values, names, 0, cWString(u"Mode"));
}

// Elements of two types, each a plain group holding an animated level and a not-animated choice; an unknown type
// adds nothing.
class cLightArray : public cParameterGroupArray {
public:
    // The name given here is what the list-only test expects to find unchanged after a load, so
    // the two must agree.
    cLightArray(cFilter* filter, int32_t editorStyle = 0)
        : cParameterGroupArray(filter, cWString(u"lights"), editorStyle, cWString(u"Lights")) {}

    // A name's position is its type number, so Spot has to stay at 0 and Ambient at 1 to match the
    // choice that CreateItem makes.
    cWStringList ElementTypeNames() override {
        cWStringList names;
        names.Append(cWString(u"Spot"));
        names.Append(cWString(u"Ambient"));
        return names;
    }
    // Returning before AddItem leaves elements, tags and current index as they were. A file with
    // the types 1, 8 and 0 therefore ends as a list with the tags 1,0.
    void CreateItem(int32_t type) override {
        if (type < 0 || type > 1) {
            return;
        }
        AddItem(MakeElement(type == 0 ? u"spot" : u"ambient", type, 0.0), type);
    }
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override {
        (void)type;
        Level(destination)->SetValue(Level(source)->Value());
    }

    // The order of the two Add calls is relied on elsewhere: Level takes child 0 and the save test
    // casts child 1 to the choice. The element is not yet in the array when this returns; the
    // caller passes it to AddItem, AddItems or InsertItem.
    cParameterGroup* MakeElement(const char16_t* name, int32_t type, double level) {
        auto* element = new cParameterGroup(Filter(), cWString(name), 0, cWString(name));
        element->SetSelection(type);
        element->Add(MakeLevel(Filter(), u"level", level));
        element->Add(MakeChoice(Filter()));
        return element;
    }
    // Both casts are unchecked, so the argument must be an element built by MakeElement, with the
    // level as its first child.
    static cParameterDouble* Level(cParameter* element) {
        return static_cast<cParameterDouble*>(static_cast<cParameterGroup*>(element)->Child(0));
    }
    // Joins the names in list order with commas. An empty list gives an empty string, which the
    // cases that remove the last element compare against.
    std::string Names() const {
        std::string names;
        for (int32_t i = 0; i < ChildCount(); ++i) {
            names += (i > 0 ? "," : "") + Narrow(Child(i)->Name());
        }
        return names;
    }
    // Read next to Names, this shows whether the tags moved together with their elements, for
    // instance after an insertion at the front.
    std::string Tags() const {
        std::string tags;
        for (int32_t i = 0; i < ChildCount(); ++i) {
            tags += (i > 0 ? "," : "") + std::to_string(Tag(i));
        }
        return tags;
    }
};

// Counts what the array tells: change callbacks with and without the structure flag, structure callbacks and the
// filter's edit reports.
struct cArrayWatcher {
    int structureChanges = 0;
    int indexChanges = 0;
    int structureCallbacks = 0;

    // Call this after the setup, so that additions made earlier are not counted. The callbacks
    // refer to this watcher and to the array rather than to copies, so both must exist for as long
    // as the array can still report.
    void Attach(cParameterGroupArray& array) {
        // The structure flag has to be read inside the callback, because it is set only while the
        // callback runs. Calls with an argument other than 0 are not counted.
        array.SetChangeCallback([this, &array](int32_t argument) {
            if (argument == 0) {
                (array.StructureChanging() ? structureChanges : indexChanges) += 1;
            }
        });
        array.SetStructureCallback([this] { ++structureCallbacks; });
    }
};

// The test framework builds a new fixture for each test, so the filter, its tracks and its list of
// edits start fresh every time.
class GroupArrayTest : public ::testing::Test {
protected:
    // The count may be 0 to 4, the length of the name table. Types alternate and levels follow the
    // index: a count of 3 gives A, B and C with the tags 0,1,0, the levels 0, 1 and 2, and C as
    // the current element.
    cLightArray* MakeArray(int32_t count, int32_t editorStyle = 0) {
        auto* array = new cLightArray(&mFilter, editorStyle);
        mFilter.AddParameter(array);
        const char16_t* names[] = {u"A", u"B", u"C", u"D"};
        for (int32_t i = 0; i < count; ++i) {
            array->AddItem(array->MakeElement(names[i], i % 2, double(i)), i % 2);
        }
        return array;
    }

    cTestFilter mFilter;
};

TEST_F(GroupArrayTest, AddingMakesTheNewElementCurrentAndReportsAStructureChange) {
    cLightArray* array = MakeArray(0);
    EXPECT_EQ(array->Value(), -1);
    EXPECT_EQ(array->CurrentItem(), nullptr);
    EXPECT_EQ(array->CurrentTag(), -1);
    cArrayWatcher watcher;
    watcher.Attach(*array);
    // Closed on purpose: the later check that the list is disclosed then shows that AddItem opened
    // it.
    array->SetDisclosed(false);

    array->CreateItem(1);
    array->CreateItem(0);
    array->CreateItem(9); // unknown to this array: nothing added
    EXPECT_EQ(array->ChildCount(), 2);
    EXPECT_EQ(array->Value(), 1);
    EXPECT_EQ(array->CurrentTag(), 0);
    EXPECT_EQ(array->Tags(), "1,0");
    EXPECT_TRUE(array->Disclosed());
    // Two elements were added, so there are two structure reports and two edits. The refused type
    // 9 adds to neither, and moving the index to the new element is not reported as a change of
    // its own.
    EXPECT_EQ(watcher.structureChanges, 2);
    EXPECT_EQ(watcher.indexChanges, 0);
    EXPECT_EQ(mFilter.edited.size(), 2u);

    // Each element's animated level got a track of its own.
    const int32_t first = cLightArray::Level(array->Child(0))->KeyTrackIds()[0];
    const int32_t second = cLightArray::Level(array->Child(1))->KeyTrackIds()[0];
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(mFilter.KeyList()->FindTrack(second), nullptr);

    // Several at once: the last becomes current, the disclosed flag is left alone.
    array->SetDisclosed(false);
    cPointerArray more;
    cValueArray<int32_t> tags;
    more.Append(array->MakeElement(u"x", 0, 0.0));
    more.Append(array->MakeElement(u"y", 1, 0.0));
    tags.Append(0);
    tags.Append(1);
    array->AddItems(more, tags);
    EXPECT_EQ(array->Names(), "ambient,spot,x,y");
    EXPECT_EQ(array->Value(), 3);
    EXPECT_FALSE(array->Disclosed());
    // Both elements went in under a single report: the count rises from 2 to 3, not to 4.
    EXPECT_EQ(watcher.structureChanges, 3);
}

TEST_F(GroupArrayTest, RemovingTheCurrentElementKeepsTheIndexInTheList) {
    struct cCase {
        int32_t count;
        int32_t current;
        std::string remaining;
        int32_t currentAfter;
    };
    // The index steps back by one, but not below 0 while elements remain. Removing C at 2 leaves
    // 1, which is B; removing B at 1 leaves 0, which is A; removing A at 0 keeps 0, which now
    // means B. Emptying the list gives -1.
    const cCase cases[] = {
        {3, 2, "A,B", 1},
        {3, 0, "B,C", 0},
        {3, 1, "A,C", 0},
        {1, 0, "", -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " elements, current " + std::to_string(c.current));
        cTestFilter filter;
        mFilter.edited.clear();
        cLightArray* array = new cLightArray(&filter);
        filter.AddParameter(array);
        const char16_t* names[] = {u"A", u"B", u"C"};
        for (int32_t i = 0; i < c.count; ++i) {
            array->AddItem(array->MakeElement(names[i], 0, 0.0), 0);
        }
        array->SetValue(c.current);
        // The id must be taken now, since RemoveCurrent deletes the element and its level with it.
        const int32_t removedTrack = cLightArray::Level(array->Child(c.current))->KeyTrackIds()[0];
        cArrayWatcher watcher;
        watcher.Attach(*array);
        // The additions above were recorded as edits too; clearing them here makes the single edit
        // checked below the removal's own.
        filter.edited.clear();

        array->RemoveCurrent();
        EXPECT_EQ(array->Names(), c.remaining);
        EXPECT_EQ(array->Value(), c.currentAfter);
        EXPECT_EQ(watcher.structureChanges, 1);
        EXPECT_EQ(filter.edited.size(), 1u);
        // The removed element was deleted with its track.
        EXPECT_EQ(filter.KeyList()->FindTrack(removedTrack), nullptr);
    }
}

TEST_F(GroupArrayTest, InsertingAndRemovingAll) {
    cLightArray* array = MakeArray(2);
    // The additions left the index at 1. Starting from 0 tells two rules apart: shifting the old
    // index past the inserted element would give 1, while choosing the last element gives 2.
    array->SetValue(0);
    cArrayWatcher watcher;
    watcher.Attach(*array);
    array->InsertItem(0, array->MakeElement(u"N", 1, 0.0), 1);
    EXPECT_EQ(array->Names(), "N,A,B");
    EXPECT_EQ(array->Tags(), "1,0,1");
    EXPECT_EQ(array->Value(), 2); // the last, not the inserted one
    EXPECT_EQ(watcher.structureChanges, 1);

    // After the insertion A stands at index 1. Its track id is read before RemoveAll deletes the
    // element.
    const int32_t track = cLightArray::Level(array->Child(1))->KeyTrackIds()[0];
    array->RemoveAll();
    EXPECT_EQ(array->ChildCount(), 0);
    EXPECT_EQ(array->Value(), -1);
    EXPECT_EQ(array->CurrentItem(), nullptr);
    // Three elements went, but they are reported as one change, so the count goes from 1 to 2.
    EXPECT_EQ(watcher.structureChanges, 2);
    EXPECT_EQ(mFilter.KeyList()->FindTrack(track), nullptr);
    array->RemoveCurrent(); // empty: nothing to remove
    EXPECT_EQ(array->Value(), -1);
}

TEST_F(GroupArrayTest, ChoosingAnElementReachesTheEditorThroughTheStructureCallbackOnly) {
    cLightArray* array = MakeArray(3);
    cArrayWatcher watcher;
    watcher.Attach(*array);
    // MakeArray's additions left edits behind. Without this the later check that SetValue reports
    // no edit could not hold.
    mFilter.edited.clear();

    array->SetValue(2); // already current
    EXPECT_EQ(watcher.structureCallbacks, 0);
    EXPECT_EQ(watcher.indexChanges + watcher.structureChanges, 0);

    array->SetValue(0);
    EXPECT_EQ(array->CurrentItem(), array->Child(0));
    EXPECT_EQ(watcher.structureCallbacks, 1);
    EXPECT_EQ(watcher.indexChanges + watcher.structureChanges, 0);
    EXPECT_TRUE(mFilter.edited.empty());

    // The editor's setter also tells the filter.
    array->SetValueNoKey(1);
    EXPECT_EQ(array->Value(), 1);
    ASSERT_EQ(mFilter.edited.size(), 1u);
    EXPECT_EQ(mFilter.edited[0], array);

    // An index from outside the list selects no element.
    array->SetValue(7);
    EXPECT_EQ(array->CurrentItem(), nullptr);
    EXPECT_EQ(array->CurrentTag(), -1);
}

TEST(GroupArraySaveTest, ElementsTheirTypesNamesValuesAndKeysSurviveSavingAndLoading) {
    // Declared outside the block, so that the first filter and the saving list's variables are out
    // of scope before loading begins and the configuration is the one thing passed on.
    cConfigFile file;
    {
        cTestFilter filter;
        auto* array = new cLightArray(&filter);
        filter.AddParameter(array);
        array->CreateItem(1);
        array->CreateItem(0);
        array->CreateItem(1);
        array->Child(1)->SetName(cWString(u"key light"));
        cParameterDouble* level = cLightArray::Level(array->Child(2));
        // The order matters. ToggleKey stores the value 2 as a key at frame 0; only because the
        // level then has a key does SetValue at frame 10 store a second one. Halfway, at frame 5,
        // the loaded level must give 3.
        filter.At(0.0);
        level->SetValue(2.0);
        level->ToggleKey();
        filter.At(10.0);
        level->SetValue(4.0); // keyed: a key at frame 10
        cLightArray::Level(array->Child(0))->SetValue(7.5);
        static_cast<cParameterEnumA*>(static_cast<cParameterGroup*>(array->Child(1))->Child(1))->SetValue(1);
        // The middle element is chosen because the last one is current after additions. A load
        // that merely kept the last would end at 2 instead of 1.
        array->SetValue(1);
        array->SetDisclosed(false);
        EXPECT_TRUE(array->Save(file, kGroupSection, cWString(u"P0_")));
    }
    // The list appends its own key names to the prefix, so "P0_" with "array" gives P0_array,
    // while "_type_2" gives P0__type_2 with two underscores. The default of -9 cannot be mistaken
    // for a stored index, count or type.
    EXPECT_EQ(file.GetInt(kGroupSection, cWString(u"P0_array"), -9), 1);
    EXPECT_EQ(file.GetInt(kGroupSection, cWString(u"P0__parametercount"), -9), 3);
    EXPECT_EQ(file.GetInt(kGroupSection, cWString(u"P0__type_2"), -9), 1);
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"P0__name_1"))), "key light");
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"P0_disclosed"))), "0");

    cTestFilter filter;
    auto* array = new cLightArray(&filter);
    filter.AddParameter(array);
    cArrayWatcher watcher;
    watcher.Attach(*array);
    EXPECT_TRUE(array->Load(file, kGroupSection, cWString(u"P0_")));
    EXPECT_EQ(array->Tags(), "1,0,1");
    // The middle name comes from the file: CreateItem would have called an element of type 0
    // "spot".
    EXPECT_EQ(array->Names(), "ambient,key light,ambient");
    EXPECT_EQ(array->Value(), 1);
    EXPECT_FALSE(array->Disclosed());
    EXPECT_EQ(watcher.structureChanges, 1); // once, after all elements are loaded
    EXPECT_DOUBLE_EQ(cLightArray::Level(array->Child(0))->Value(), 7.5);
    EXPECT_EQ(static_cast<cParameterEnumA*>(static_cast<cParameterGroup*>(array->Child(1))->Child(1))->Value(), 1);
    cParameterDouble* level = cLightArray::Level(array->Child(2));
    EXPECT_EQ(level->KeyCount(), 2);
    EXPECT_DOUBLE_EQ(level->ValueAt(5.0), 3.0);
}

TEST(GroupArraySaveTest, CountsAndIndexesFromTheFileAreCheckedBeforeUse) {
    struct cCase {
        const char* name;
        // Key names without the prefix, and their values. The number of entries matters as well:
        // the last case puts two keys in the section, so its huge count is cut to 2 and two
        // elements of type 0 result.
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string tags;
        int32_t current;
    };
    // A stored index outside the list ends at the last element: with two elements, 5 and -4 both
    // give 1. An absent index or type reads as 0. With no elements the index is -1, even where the
    // file holds 0 or 2.
    const cCase cases[] = {
        {"index beyond the list", {{u"_parametercount", u"2"}, {u"array", u"5"}}, "0,0", 1},
        {"negative index", {{u"_parametercount", u"2"}, {u"array", u"-4"}, {u"_type_0", u"1"}}, "1,0", 1},
        {"no index",
         {{u"_parametercount", u"3"}, {u"_type_0", u"0"}, {u"_type_1", u"1"}, {u"_type_2", u"0"}},
         "0,1,0",
         0},
        {"no elements", {{u"_parametercount", u"0"}, {u"array", u"0"}}, "", -1},
        {"negative count", {{u"_parametercount", u"-3"}}, "", -1},
        {"no count", {{u"array", u"2"}}, "", -1},
        {"unknown type skipped",
         {{u"_parametercount", u"3"}, {u"_type_0", u"1"}, {u"_type_1", u"8"}, {u"_type_2", u"0"}},
         "1,0",
         0},
        // A damaged count is cut at the number of keys the section holds.
        {"count far beyond the section", {{u"_parametercount", u"2000000000"}, {u"array", u"1"}}, "0,0", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(kGroupSection, cWString(u"A") + key, cWString(value));
        }
        cTestFilter filter;
        auto* array = new cLightArray(&filter);
        filter.AddParameter(array);
        // Loading has to replace this element. If it stayed, its tag 1 would show up in front of
        // the expected ones, or in a list that should be empty.
        array->CreateItem(1);
        array->Load(file, kGroupSection, cWString(u"A"));
        EXPECT_EQ(array->Tags(), c.tags);
        EXPECT_EQ(array->Value(), c.current);
    }
}

TEST(GroupArraySaveTest, OnlyAListOnlyArrayKeepsItsOwnName) {
    for (int32_t style : {kGroupArrayStyleListOnly, 0}) {
        cConfigFile file;
        // There is no element count in this configuration, so the stored name is all there is to
        // take over. The same text is loaded under both styles, which leaves the style as the one
        // difference.
        file.SetString(kGroupSection, cWString(u"A_MyName"), cWString(u"renamed"));
        cTestFilter filter;
        auto* array = new cLightArray(&filter, style);
        filter.AddParameter(array);
        array->Load(file, kGroupSection, cWString(u"A"));
        EXPECT_EQ(Narrow(array->Name()), style == kGroupArrayStyleListOnly ? "lights" : "renamed");
    }
}

// The configuration text a project file would hold, read back into a new configuration.
void ThroughFileText(cConfigFile& from, cConfigFile& to) {
    cFileMemory written;
    // A failed ASSERT_EQ ends this helper but not the calling test, which then carries on with
    // whatever the target configuration holds.
    ASSERT_EQ(from.Write(written, false), 0);
    written.Close();
    // Declared after the written file and so destroyed before it, which means the source of these
    // bytes exists for as long as they are being read.
    cFileMemory read(written.GetData(), written.Size());
    ASSERT_EQ(to.Read(read), 0);
}

TEST(GroupArraySaveTest, ElementKeysSurviveTheFileTextAfterRemovalsAndInsertions) {
    // Steps on the saved list: 'a' appends an element, 'i' inserts one at the index, 'r' removes the element at the
    // index. Each new element gets the next seed s, is named after it and keys its level at frame 0 (s) and 10 (3s).
    // Removals and insertions leave the saved elements with track ids that the loading list numbers otherwise, as do
    // elements the loading list made before it loads.
    struct cStep {
        char op;
        // Read for 'i' and 'r'; the 'a' steps ignore it and hold 0.
        int32_t index;
    };
    struct cCase {
        const char* name;
        std::vector<cStep> steps;
        int32_t elementsBeforeLoad;
        std::string names;
    };
    // Seeds are not reused after a removal. In the fourth case e1 and e2 are appended, e1 is
    // removed, e3 goes in at the front and e4 at the end, giving e3,e2,e4. In the last case the
    // list is empty before e3 is appended and e4 inserted ahead of it.
    const cCase cases[] = {
        {"appended only", {{'a', 0}, {'a', 0}, {'a', 0}}, 0, "e1,e2,e3"},
        {"first removed", {{'a', 0}, {'a', 0}, {'a', 0}, {'r', 0}}, 0, "e2,e3"},
        {"middle removed, then one appended", {{'a', 0}, {'a', 0}, {'a', 0}, {'r', 1}, {'a', 0}}, 0, "e1,e3,e4"},
        {"inserted at the front after a removal", {{'a', 0}, {'a', 0}, {'r', 0}, {'i', 0}, {'a', 0}}, 0, "e3,e2,e4"},
        {"loaded into a list that had elements", {{'a', 0}, {'a', 0}}, 3, "e1,e2"},
        {"all removed, then made again", {{'a', 0}, {'a', 0}, {'r', 0}, {'r', 0}, {'a', 0}, {'i', 0}}, 2, "e4,e3"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile saved;
        {
            cTestFilter filter;
            auto* array = new cLightArray(&filter);
            filter.AddParameter(array);
            int32_t seed = 0;
            for (const cStep& step : c.steps) {
                if (step.op == 'r') {
                    // RemoveCurrent takes no index, so the element to remove has to be made
                    // current first.
                    array->SetValue(step.index);
                    array->RemoveCurrent();
                    continue;
                }
                ++seed;
                // Builds a single digit, so a case may create at most nine elements; the largest
                // here creates four. The check after loading reads the seed back from that same
                // character.
                const std::u16string name = u"e" + std::u16string(1, char16_t(u'0' + seed));
                cParameterGroup* element = array->MakeElement(name.c_str(), 0, 0.0);
                if (step.op == 'i') {
                    array->InsertItem(step.index, element, 0);
                } else {
                    array->AddItem(element, 0);
                }
                cParameterDouble* level = cLightArray::Level(element);
                filter.At(0.0);
                level->SetValue(double(seed));
                level->ToggleKey();
                filter.At(10.0);
                level->SetValue(3.0 * seed); // the level has keys: this stores the key at frame 10
            }
            ASSERT_EQ(array->Names(), c.names);
            EXPECT_TRUE(array->Save(saved, kGroupSection, cWString(u"Param_0_")));
        }
        cConfigFile file;
        ThroughFileText(saved, file);

        cTestFilter filter;
        auto* array = new cLightArray(&filter);
        filter.AddParameter(array);
        // These elements use up tracks of the loading filter and must be gone after the load; they
        // are named "spot", which none of the expected lists contains.
        for (int32_t i = 0; i < c.elementsBeforeLoad; ++i) {
            array->CreateItem(0);
        }
        EXPECT_TRUE(array->Load(file, kGroupSection, cWString(u"Param_0_")));
        // The loop below takes each seed from the element's name, so it makes sense only if the
        // names came back right; otherwise the test stops here.
        ASSERT_EQ(array->Names(), c.names);
        for (int32_t i = 0; i < array->ChildCount(); ++i) {
            SCOPED_TRACE(Narrow(array->Child(i)->Name()));
            const double seed = double(array->Child(i)->Name()[1] - u'0');
            cParameterDouble* level = cLightArray::Level(array->Child(i));
            EXPECT_EQ(level->KeyCount(), 2);
            // For e2 the keys are 2 at frame 0 and 6 at frame 10, which gives 4 at frame 5. Every
            // element has its own curve, so keys attached to the wrong element after renumbering
            // would show.
            EXPECT_DOUBLE_EQ(level->ValueAt(0.0), seed);
            EXPECT_DOUBLE_EQ(level->ValueAt(5.0), 2.0 * seed);
            EXPECT_DOUBLE_EQ(level->ValueAt(10.0), 3.0 * seed);
        }
    }
}

// ---- Key aggregation ------------------------------------------------------------------------------------------

TEST(GroupKeysTest, APlainGroupAnswersFromItsAnimatedChildren) {
    cTestFilter filter;
    auto* group = new cParameterGroup(&filter, cWString(u"group"), 0, cWString(u"Group"));
    filter.AddParameter(group);
    cParameterDouble* level = MakeLevel(&filter, u"level", 1.0);
    group->Add(level);
    group->Add(MakeChoice(&filter));
    filter.At(4.0);
    level->ToggleKey();
    // Time now stands behind the only key, at 4. There is thus a key before but none after, and
    // the next key time is the constant that stands for none.
    filter.At(10.0);
    group->Refresh();

    EXPECT_TRUE(group->IsContainer());
    EXPECT_TRUE(group->HasKeyBefore());
    EXPECT_FALSE(group->HasKeyAfter());
    EXPECT_DOUBLE_EQ(group->PreviousKeyTime(), 4.0);
    EXPECT_DOUBLE_EQ(group->NextKeyTime(), kNoNextKeyTime);
    EXPECT_EQ(group->KeyCount(), 1);

    // Not animated, yet a container: stepping back moves the key list to the key.
    group->GoToPreviousKey();
    EXPECT_DOUBLE_EQ(filter.KeyList()->currentTime, 4.0);
}

// A choice group and an array holding the same children: keys stored and deleted on every counted child.
TEST(GroupKeysTest, TheKeyButtonOfChoiceAndArrayGroupsActsOnEveryAnimatedChild) {
    // Both kinds take their key handling from cKeyedChoiceGroup and differ in the members they
    // hand to it, so one set of checks serves for both.
    for (bool asArray : {false, true}) {
        SCOPED_TRACE(asArray ? "array" : "choice");
        cTestFilter filter;
        cParameter* group = nullptr;
        std::vector<cParameterDouble*> levels;
        if (asArray) {
            auto* array = new cLightArray(&filter);
            filter.AddParameter(array);
            array->CreateItem(0);
            array->CreateItem(1);
            levels = {cLightArray::Level(array->Child(0)), cLightArray::Level(array->Child(1))};
            group = array;
        } else {
            auto* choice = new cParameterGroupEnum(&filter, cWString(u"variant"), 0, 0, cWString(u"Variant"));
            filter.AddParameter(choice);
            for (int i = 0; i < 2; ++i) {
                auto* variant = new cParameterGroup(&filter, cWString(u"v"), 0, cWString(u"V"));
                // A variant joins the choice group while still empty and gets its level
                // afterwards, whereas an array element arrives complete. Either way the level must
                // end up with a track that the key button can reach.
                choice->Add(variant);
                levels.push_back(MakeLevel(&filter, u"level", 1.0));
                variant->Add(levels.back());
                variant->Add(MakeChoice(&filter));
            }
            group = choice;
        }
        // A track elsewhere in the filter.
        auto* outside = MakeLevel(&filter, u"outside", 0.0);
        filter.AddParameter(outside);
        cCallbackCounter counter;
        counter.Attach(*group);

        filter.At(3.0);
        group->Refresh();
        EXPECT_EQ(group->KeyState(), kKeyStateNone);
        EXPECT_EQ(group->ToggleKey(), kKeyStateAtKey);
        for (cParameterDouble* level : levels) {
            EXPECT_EQ(level->KeyCount(), 1);
        }
        // The count is a sum over the members: two levels with one key each give 2, although both
        // keys are at frame 3.
        EXPECT_EQ(group->KeyCount(), 2);
        // One press is reported once, not once for each level that was keyed.
        EXPECT_EQ(counter.changes1, 1);

        // Elsewhere in time the state follows the keys.
        filter.At(8.0);
        group->Refresh();
        EXPECT_EQ(group->KeyState(), kKeyStateAnimated);
        EXPECT_DOUBLE_EQ(group->PreviousKeyTime(), 3.0);
        // A key on some other track of the filter at the current time counts as a key here.
        outside->ToggleKey();
        group->Refresh();
        EXPECT_EQ(group->KeyState(), kKeyStateAtKey);
        // Toggling again at the same time takes the outside key away. The group then falls back to
        // animated, because its own keys at frame 3 are still there.
        outside->ToggleKey();
        group->Refresh();
        EXPECT_EQ(group->KeyState(), kKeyStateAnimated);

        filter.At(3.0);
        group->Refresh();
        EXPECT_EQ(group->KeyState(), kKeyStateAtKey);
        // The group stands on its keys at frame 3, so this press deletes instead of storing, on
        // both levels.
        EXPECT_EQ(group->ToggleKey(), kKeyStateNone);
        for (cParameterDouble* level : levels) {
            EXPECT_EQ(level->KeyCount(), 0);
        }
        EXPECT_EQ(counter.changes1, 2);
        // Editing never keys the group itself.
        EXPECT_EQ(group->CommitKey(), kKeyStateNone);
    }
}

// ---- Switchable and choice groups -----------------------------------------------------------------------------

TEST(GroupBoolTest, SwitchingTellsTheGroupAndItsChildrenAndSurvivesSaving) {
    cConfigFile file;
    {
        cTestFilter filter;
        auto* section = new cParameterGroupBool(&filter, cWString(u"glow"), true, 0, cWString(u"Glow"));
        filter.AddParameter(section);
        auto* amount = MakeLevel(&filter, u"amount", 0.5, true);
        section->Add(amount);
        cCallbackCounter groupCounter, childCounter;
        groupCounter.Attach(*section);
        childCounter.Attach(*amount);
        EXPECT_TRUE(section->IsContainer());
        EXPECT_TRUE(section->NotAnimated());

        section->SetValue(false);
        EXPECT_FALSE(section->Value());
        EXPECT_EQ(groupCounter.changes0, 1);
        EXPECT_EQ(groupCounter.hooks, 1);
        // The child hears of the switch although its own value did not change, since the group's
        // notification goes through its children too.
        EXPECT_EQ(childCounter.changes0, 1);

        // Snapshot and restore take the on value and the children's values back.
        section->SnapshotValue(0, 5);
        section->SetValue(true);
        // Both values now differ from the snapshot, which holds off and 0.5, so the restore has to
        // bring back the switch as well as the child.
        amount->SetValue(0.9);
        section->RestoreValue(0, 5);
        EXPECT_FALSE(section->Value());
        EXPECT_DOUBLE_EQ(amount->Value(), 0.5);

        section->SetDisclosed(false);
        // A quarter is exact both as text and as a double, so the stored string and the value read
        // back can be compared directly.
        amount->SetValue(0.25);
        section->Save(file, kGroupSection, cWString(u"G"));
    }
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"Gon"))), "0");
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"Gdisclosed"))), "0");
    // Child 0 is stored under the group's prefix followed by "0_", and its value under "_value",
    // hence G0__value.
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"G0__value"))), "0.25");

    struct cCase {
        const char* name;
        bool removeOn;
        bool removeDisclosed;
        bool on;
        bool disclosed;
    };
    // The new section starts on and disclosed, so reading false for both shows that the load sets
    // them even where the keys are absent. The child's value is copied in both cases and must load
    // regardless.
    const cCase cases[] = {
        {"as saved", false, false, false, false},
        {"missing keys read as off and closed", true, true, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile copy;
        copy.SetString(kGroupSection, cWString(u"G0__value"), file.GetValue(kGroupSection, cWString(u"G0__value")));
        if (!c.removeOn) {
            copy.SetString(kGroupSection, cWString(u"Gon"), file.GetValue(kGroupSection, cWString(u"Gon")));
        }
        if (!c.removeDisclosed) {
            copy.SetString(kGroupSection, cWString(u"Gdisclosed"), file.GetValue(kGroupSection, cWString(u"Gdisclosed")));
        }
        cTestFilter filter;
        auto* section = new cParameterGroupBool(&filter, cWString(u"glow"), true, 0, cWString(u"Glow"));
        filter.AddParameter(section);
        auto* amount = MakeLevel(&filter, u"amount", 0.5, true);
        section->Add(amount);
        section->Load(copy, kGroupSection, cWString(u"G"));
        EXPECT_EQ(section->Value(), c.on);
        EXPECT_EQ(section->Disclosed(), c.disclosed);
        EXPECT_DOUBLE_EQ(amount->Value(), 0.25);
    }
}

TEST(GroupEnumTest, TheSelectionComesFromTheFileAndIsCheckedAgainstTheChildren) {
    struct cCase {
        const char* name;
        const char16_t* stored; // "enum"; null: absent
        int32_t selection;
        bool selects;
    };
    // Unlike the array, a choice group keeps a stored selection that is out of range: 4 stays 4
    // and -1 stays -1, and SelectedChild answers null. Code that uses the selected child has to
    // allow for that.
    const cCase cases[] = {
        {"no key selects the first child", nullptr, 0, true},
        {"second child", u"1", 1, true},
        {"beyond the children", u"4", 4, false},
        {"negative", u"-1", -1, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        // Created with selection 1, so the 0 expected when the key is absent must come from the
        // load.
        auto* choice = new cParameterGroupEnum(&filter, cWString(u"shape"), 1, 2, cWString(u"Shape"));
        filter.AddParameter(choice);
        auto* first = new cParameterGroup(&filter, cWString(u"circle"), 0, cWString(u"Circle"));
        auto* second = new cParameterGroup(&filter, cWString(u"square"), 0, cWString(u"Square"));
        choice->Add(first);
        choice->Add(second);
        // Loading leaves the listed flag alone; the checks at the end expect the first child still
        // listed and the second still not.
        second->SetListed(false);
        cCallbackCounter counter;
        counter.Attach(*choice);
        cConfigFile file;
        if (c.stored != nullptr) {
            file.SetString(kGroupSection, cWString(u"Cenum"), cWString(c.stored));
        }
        choice->Load(file, kGroupSection, cWString(u"C"));
        EXPECT_EQ(choice->Value(), c.selection);
        EXPECT_EQ(choice->SelectedChild(), c.selects ? choice->Child(c.selection) : nullptr);
        EXPECT_EQ(counter.hooks, 1);
        EXPECT_TRUE(first->Listed());
        EXPECT_FALSE(second->Listed());
    }
}

TEST(GroupEnumTest, SavesItsSelectionDisclosureAndChildrenUnderItsPrefix) {
    cTestFilter filter;
    // The selection is 1 although just one child is added below; it is saved as it stands, without
    // being checked against the children.
    auto* choice = new cParameterGroupEnum(&filter, cWString(u"shape"), 1, 0, cWString(u"Shape"));
    filter.AddParameter(choice);
    auto* first = new cParameterGroup(&filter, cWString(u"circle"), 0, cWString(u"Circle"));
    choice->Add(first);
    first->Add(MakeLevel(&filter, u"radius", 3.5, true));
    choice->SetDisclosed(false);
    cConfigFile file;
    choice->Save(file, kGroupSection, cWString(u"C"));
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"Cenum"))), "1");
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"Cdisclosed"))), "0");
    // The prefixes nest: C for the choice group, "0_" for its first child, "0_" for the level
    // inside that, then "_value". The child's name is likewise found under C0_ followed by
    // "_MyName".
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"C0_0__value"))), "3.5");
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"C0__MyName"))), "circle");
    EXPECT_EQ(Narrow(file.GetValue(kGroupSection, cWString(u"C_MyName"))), "shape");
}

} // namespace
