/*
 * Exercises layer presets through their public interface and compares the visible results: field
 * values, stored keys, recorded actions, layer names and undo steps. The fixture installs a text
 * table and an action recorder before a test makes its first preset, and clears its list while the
 * recorder is still attached, so registrations and removals can be counted. The first tests need
 * no clip; they cover a single preset, saving, loading, importing, sorting and cancelled edits.
 * Later ones build a clip with named layers, make it current and let a preset name or create a
 * layer in it, as both operations work on the current clip.
 */
#include "document/layers/layer_presets.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "platform/testing/temp_folder.h"

namespace {

// Returns a reference, so the table and the empty fallback are static and outlive the call. An
// identifier outside the table gives the empty text instead of failing.
const cWString& PresetText(uint32_t identifier) {
    static const std::map<uint32_t, cWString> texts = {
        {11030040, cWString(u"Layer")},     {11030041, cWString(u"Scribbles")}, {11030042, cWString(u"XSheet")},
        {11030043, cWString(u"Animation")}, {11030067, cWString(u"New: ")},     {10085009, cWString(u"New layer")}};
    static const cWString none;
    const auto found = texts.find(identifier);
    return found != texts.end() ? found->second : none;
}

// Records the action list the presets keep up.
class cActionRecorder : public nExtraActions::cExtraActionHooks {
public:
    // Keyed by the action's address, so adding the same action twice still counts once. The label
    // is copied at the time of the call; a later change of label shows up here only if the action
    // is registered again.
    void AddExtraAction(nExtraActions::cExtraAction* action) override { actions[action] = Str(action->mLabel); }
    // Uses the pointer as a key and does not read through it; erasing an action that was never
    // added does nothing.
    void RemoveExtraAction(nExtraActions::cExtraAction* action) override { actions.erase(action); }
    // Not owned: the actions belong to their presets. The size of the map is the number of actions
    // registered at the moment.
    std::map<nExtraActions::cExtraAction*, std::u16string> actions;
};

// Fixture that gives each test its own recorder and preset list on top of the project set-up.
class LayerPresets : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&PresetText);
        // Has to precede the first preset of a test, since the constructor registers its action at
        // once and an earlier one would miss the recorder.
        nExtraActions::InstallHooks(&mActions);
    }
    void TearDown() override {
        // Deleting the presets unregisters their actions, so this comes before the recorder is
        // detached; otherwise the recorder would keep entries for freed actions.
        mList.Clear();
        // Drops backup clones left behind when a test stops in the middle of an edit; without a
        // backup there is nothing to drop.
        EndPresetEdit(mList, false);
        // The recorder is a member of the fixture and dies with it, so the hook must not point to
        // it any longer.
        nExtraActions::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // A current clip whose layers are named top to bottom; the last is current.
    cMultiProject* MakeClip(const std::vector<std::u16string>& names) {
        cStoryboard* document = NewDocument();
        // Makes the new document's clip the current one, which the next line fetches and which
        // presets work on.
        document->GetDrawingAt(0)->Activate();
        cMultiProject* clip = GetCurrentProject();
        // The layer the new document starts with becomes the bottom one and stays current. It
        // takes the last name, so the list of names must not be empty.
        cLayer* bottom = clip->mCurrentLayer;
        bottom->mName = cWString(names.back().c_str());
        // Written as i + 1 < size, not i < size - 1, because the size is unsigned and would wrap
        // at zero. The last name is left out, being used already.
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            auto* layer = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
            layer->mName = cWString(names[i].c_str());
            // A null predecessor puts the layer at the top, and each further one goes below the
            // one before. For a, b, c: a goes in at the top, b after index 0, and c is the layer
            // already there.
            cMultiProject::InsertLayerAfter(clip, i == 0 ? nullptr : clip->GetLayerAt(clip, int32_t(i) - 1), layer);
        }
        clip->RebuildLayerArray();
        return clip;
    }

    // Follows the links from the first layer down, so the result is the real top-to-bottom order
    // of the clip.
    static std::vector<std::u16string> LayerNames(const cMultiProject* clip) {
        std::vector<std::u16string> names;
        for (const cLayer* l = clip->FirstLayer(); l != nullptr; l = static_cast<const cLayer*>(l->next)) {
            names.push_back(Str(l->mName));
        }
        return names;
    }

    // Declared before the list, so it is destroyed after it.
    cActionRecorder mActions;
    cNewLayerPresetList mList;
};

// The constructor has already registered an action; SetName registers it again under the new
// label. The caller owns the result until AddPreset accepts it.
cNewLayerPreset* MakePreset(const char16_t* name, int32_t type) {
    auto* preset = new cNewLayerPreset();
    preset->SetName(cWString(name));
    preset->SetType(type);
    return preset;
}

// Every field of a preset as text, to compare presets whole.
std::u16string DescribePreset(const cNewLayerPreset& p) {
    // The identity text comes first with its 36 characters and a bar, so a comparison that must
    // ignore the identity can skip 37 characters.
    return Str(p.GetIdentity().ToString()) + u"|" + Str(p.GetName()) + u"|" + Str(p.GetPattern()) + u"|" +
           Str(cWString::Format(u"%d %d %d %d %d %d %d %d %d %d %d %d %d %d", p.GetType(), p.GetPosition(),
                                p.GetStructureStart(), p.GetStructureEnd(), p.GetStructureContent(), p.GetColorGroup(),
                                p.GetBlendingMode(), p.GetPreBehaviour(), p.GetPostBehaviour(),
                                int(p.GetLockPosition()), int(p.GetCollapse()), int(p.GetAutoStretchLayer()),
                                int(p.GetAutoBreakInstance()), p.GetSource()));
}

// Follows the number of registered actions through construction, renaming, cloning and
// destruction.
TEST_F(LayerPresets, NewPresetHasTheDefaultsAndOneActionNamedByItsIdentity) {
    cNewLayerPreset preset;
    EXPECT_TRUE(preset.GetIdentity().IsSet());
    EXPECT_EQ(Str(preset.GetName()), u"Layer");
    EXPECT_EQ(Str(preset.GetPattern()), u"Layer");
    // The identity is fresh for every preset, so it is cut off. The numbers follow the order in
    // DescribePreset: the two 8s are start and end at the current frame, the 3 is the post
    // behaviour, and the two 1s are auto stretch and auto break.
    EXPECT_EQ(DescribePreset(preset).substr(37), u"Layer|Layer|0 0 8 8 0 0 0 0 3 0 0 1 1 0");
    ASSERT_EQ(mActions.actions.size(), 1u);
    EXPECT_EQ(Str(preset.GetAction()->mName), Str(preset.GetIdentity().ToString()));
    // The label is the text "New: " from the table followed by the preset's name.
    EXPECT_EQ(mActions.actions.begin()->second, u"New: Layer");

    preset.SetName(cWString(u"Ink"));
    // Renaming replaces the registration: a count of 2 would mean the old action had stayed
    // behind.
    ASSERT_EQ(mActions.actions.size(), 1u);
    EXPECT_EQ(mActions.actions.begin()->second, u"New: Ink");
    {
        // The clone shares the identity but has an action of its own, hence two entries. Leaving
        // the block deletes the clone, which takes its action out again.
        std::unique_ptr<cNewLayerPreset> copy(preset.Clone());
        EXPECT_EQ(DescribePreset(*copy), DescribePreset(preset));
        EXPECT_EQ(mActions.actions.size(), 2u);
    }
    EXPECT_EQ(mActions.actions.size(), 1u);
}

TEST_F(LayerPresets, SaveAndLoadRoundTripEveryField) {
    struct Case {
        const char16_t* name;
        int32_t type, position, start, end, content, group, mode, pre, post;
        bool lock, collapse, stretch, breakInstance;
        int32_t source;
        const char16_t* pattern;
    };
    // Each field takes several values over the four cases, including the "current layer" values
    // 1013, 1029 and 1000 and an empty pattern, so two fields swapped in Read or Write would show.
    const Case cases[] = {
        {u"Anim", 0, 0, 8, 8, 0, 0, 0, 0, 3, false, false, true, true, 0, u"Layer %i"},
        {u"ink", 1, 5, 0, 7, 1, 12, 1029, 1000, 1000, true, true, false, false, 2, u"%pt %Y-%m-%d"},
        {u"Cells", 2, 3, 6, 1, 2, 1013, 25, 2, 1, true, false, true, false, 1, u"%cln copy"},
        {u"blank = name", 0, 4, 2, 3, 0, 5, 3, 1, 0, false, true, false, true, 0, u""},
    };
    for (const Case& c : cases) {
        cNewLayerPreset* p = MakePreset(c.name, c.type);
        p->SetPosition(c.position);
        p->SetStructureStart(c.start);
        p->SetStructureEnd(c.end);
        p->SetStructureContent(c.content);
        p->SetColorGroup(c.group);
        p->SetBlendingMode(c.mode);
        p->SetPreBehaviour(c.pre);
        p->SetPostBehaviour(c.post);
        p->SetLockPosition(c.lock);
        p->SetCollapse(c.collapse);
        p->SetAutoStretchLayer(c.stretch);
        p->SetAutoBreakInstance(c.breakInstance);
        p->SetSource(c.source);
        p->SetPattern(cWString(c.pattern));
        // From here the list owns the preset. It sorts on every addition, so the numbers in the
        // file follow the names and not the order of the cases.
        ASSERT_EQ(AddPreset(mList, p), 0);
    }
    cConfigFile file;
    SavePresets(mList, file, cWString(u"NewLayerPreset"));
    EXPECT_EQ(file.GetInt(cWString(u"NewLayerPreset"), cWString(u"Count"), -1), 4);
    // Sorted by name without regard to case: Anim, blank = name, Cells, ink.
    EXPECT_EQ(Str(file.GetValue(cWString(u"NewLayerPreset"), cWString(u"1_name"))), u"blank = name");
    // Index 3 is "ink", whose position is locked; flags are stored as 1 and 0.
    EXPECT_EQ(Str(file.GetValue(cWString(u"NewLayerPreset"), cWString(u"3_lockposition"))), u"1");
    EXPECT_EQ(Str(file.GetValue(cWString(u"NewLayerPreset"), cWString(u"0_collapse"))), u"0");
    // The key called "structureduration" holds the structure's end choice and not a length:
    // "Cells" at index 2 ends at choice 1, the layer's last frame.
    EXPECT_EQ(Str(file.GetValue(cWString(u"NewLayerPreset"), cWString(u"2_structureduration"))), u"1");

    cNewLayerPresetList loaded;
    LoadPresets(loaded, file, cWString(u"NewLayerPreset"));
    ASSERT_EQ(loaded.Count(), mList.Count());
    for (int32_t i = 0; i < mList.Count(); ++i) {
        EXPECT_EQ(DescribePreset(*loaded.At(i)), DescribePreset(*mList.At(i))) << i;
    }
    // Four presets in each list. The loaded ones have the same identities as the saved ones, yet
    // each has its own action, and the recorder tells them apart by address.
    EXPECT_EQ(mActions.actions.size(), 8u);
}

TEST_F(LayerPresets, KeysOfTheEleventhPresetUseTheDecimalIndex) {
    // Two-digit names make the sorted order equal the numeric one. Without the leading zero "p10"
    // would sort between "p1" and "p2" and would not be at index 10.
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_EQ(AddPreset(mList, MakePreset(cWString::Format(u"p%02d", i).Text(), 0)), 0);
    }
    mList.At(10)->SetPattern(cWString(u"last"));
    cConfigFile file;
    SavePresets(mList, file, cWString(u"S"));
    // The eleventh entry's prefix is the two-digit text "10", so a scheme with one character per
    // index would fail here.
    EXPECT_EQ(Str(file.GetValue(cWString(u"S"), cWString(u"10_pattern"))), u"last");
    EXPECT_EQ(Str(file.GetValue(cWString(u"S"), cWString(u"0_name"))), u"p00");
}

TEST_F(LayerPresets, ReadingDropsEntriesWithoutIdentityAndLetsLaterDuplicatesWin) {
    cConfigFile file;
    const cWString s(u"NewLayerPreset");
    // A complete identity text: groups of 8, 4, 4, 4 and 12 digits with four hyphens, 36
    // characters in all.
    const cWString id(u"0123abcd-0000-1111-2222-333344445555");
    file.SetInt(s, cWString(u"Count"), 4);
    file.SetString(s, cWString(u"0_id"), id);
    file.SetString(s, cWString(u"0_name"), cWString(u"first"));
    // Has no "_id" key, so reading leaves an all-zero identity and the list refuses the entry.
    file.SetString(s, cWString(u"1_name"), cWString(u"no identity"));
    file.SetString(s, cWString(u"2_id"), id);
    file.SetString(s, cWString(u"2_name"), cWString(u"second"));
    file.SetInt(s, cWString(u"2_type"), 1);
    file.SetString(s, cWString(u"3_id"), cWString(u"0123abcd-0000-1111-2222-33334444555")); // 35 characters
    file.SetString(s, cWString(u"3_name"), cWString(u"short identity"));
    LoadPresets(mList, file, s);
    // Entries 1 and 3 are refused and entry 2 replaces entry 0. One preset remains, so the
    // fallback to the defaults file does not come into play.
    ASSERT_EQ(mList.Count(), 1);
    EXPECT_EQ(Str(mList.At(0)->GetName()), u"second");
    EXPECT_EQ(mList.At(0)->GetType(), 1);
    EXPECT_EQ(Str(mList.At(0)->GetIdentity().ToString()), Str(id));
    // Missing keys keep the defaults.
    EXPECT_EQ(mList.At(0)->GetPostBehaviour(), 3);
    EXPECT_TRUE(mList.At(0)->GetAutoStretchLayer());
}

TEST_F(LayerPresets, DamagedValuesAreBroughtIntoRange) {
    struct Case {
        const char16_t* suffix;
        const char16_t* stored;
        // A pointer to the getter lets one loop check a different field in each case.
        int32_t (cNewLayerPreset::*get)() const;
        int32_t expected;
    };
    // Most fields have a value outside their range beside one that must survive. For the group, 13
    // and -1 become 0, while 12, the highest group, and 1013, the current layer's group, are kept.
    const Case cases[] = {
        {u"_type", u"7", &cNewLayerPreset::GetType, 0},
        {u"_type", u"2", &cNewLayerPreset::GetType, 2},
        {u"_position", u"-1", &cNewLayerPreset::GetPosition, 0},
        {u"_position", u"5", &cNewLayerPreset::GetPosition, 5},
        {u"_structurestart", u"99", &cNewLayerPreset::GetStructureStart, 8},
        {u"_structureduration", u"-2147483648", &cNewLayerPreset::GetStructureEnd, 8},
        {u"_structurecontent", u"3", &cNewLayerPreset::GetStructureContent, 0},
        {u"_group", u"13", &cNewLayerPreset::GetColorGroup, 0},
        {u"_group", u"-1", &cNewLayerPreset::GetColorGroup, 0},
        {u"_group", u"1013", &cNewLayerPreset::GetColorGroup, 1013},
        {u"_group", u"12", &cNewLayerPreset::GetColorGroup, 12},
        {u"_blendingmode", u"9999", &cNewLayerPreset::GetBlendingMode, 0},
        {u"_blendingmode", u"1029", &cNewLayerPreset::GetBlendingMode, 1029},
        {u"_blendingmode", u"29", &cNewLayerPreset::GetBlendingMode, 29},
        {u"_prebehavior", u"4", &cNewLayerPreset::GetPreBehaviour, 0},
        {u"_prebehavior", u"1000", &cNewLayerPreset::GetPreBehaviour, 1000},
        {u"_postbehavior", u"-3", &cNewLayerPreset::GetPostBehaviour, 3},
        {u"_postbehavior", u"2", &cNewLayerPreset::GetPostBehaviour, 2},
        {u"_source", u"3", &cNewLayerPreset::GetSource, 0},
        {u"_source", u"2", &cNewLayerPreset::GetSource, 2},
    };
    for (const Case& c : cases) {
        cConfigFile file;
        const cWString s(u"NewLayerPreset");
        file.SetInt(s, cWString(u"Count"), 1);
        // Needed in every case: without an identity the entry would be dropped and there would be
        // no preset to look at.
        file.SetString(s, cWString(u"0_id"), cWString(u"0123abcd-0000-1111-2222-333344445555"));
        cWString key(u"0");
        key += c.suffix;
        file.SetString(s, key, cWString(c.stored));
        cNewLayerPresetList list;
        // Import is used because it checks ranges; LoadPresets takes the numbers as stored.
        ImportPresets(list, file, s);
        ASSERT_EQ(list.Count(), 1);
        // The inner parentheses are required, as a call binds more tightly than the ->* operator.
        // The pointer difference printed on failure is the index of the case.
        EXPECT_EQ((list.At(0)->*c.get)(), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(LayerPresets, AHugeCountInADamagedFileEndsQuickly) {
    cConfigFile file;
    const cWString s(u"NewLayerPreset");
    // The largest 32-bit count with a single entry at index 5. The reader can neither step through
    // every index nor stop at the first gap. No time is measured; a loop over the whole count
    // would simply keep the test running.
    file.SetInt(s, cWString(u"Count"), 2147483647);
    file.SetString(s, cWString(u"5_id"), cWString(u"0123abcd-0000-1111-2222-333344445555"));
    ImportPresets(mList, file, s);
    EXPECT_EQ(mList.Count(), 1);
}

TEST_F(LayerPresets, ImportReplacesPresetsOfTheSameIdentity) {
    cNewLayerPreset* kept = MakePreset(u"kept", 0);
    cNewLayerPreset* replaced = MakePreset(u"old", 0);
    AddPreset(mList, kept);
    AddPreset(mList, replaced);
    cConfigFile file;
    const cWString s(u"NewLayerPreset");
    file.SetInt(s, cWString(u"Count"), 1);
    // Gives the file's entry the identity of the preset in the list. The import deletes that
    // preset, so the pointer must not be used afterwards; the checks go through the list.
    file.SetString(s, cWString(u"0_id"), replaced->GetIdentity().ToString());
    file.SetString(s, cWString(u"0_name"), cWString(u"new"));
    ImportPresets(mList, file, s);
    ASSERT_EQ(mList.Count(), 2);
    EXPECT_EQ(Str(mList.At(0)->GetName()), u"kept");
    EXPECT_EQ(Str(mList.At(1)->GetName()), u"new");
    // The replaced preset's action went with it and the imported one brought its own, so the
    // number stays at two.
    EXPECT_EQ(mActions.actions.size(), 2u);
}

TEST_F(LayerPresets, ListRefusesBlankIdentitiesSortsAndFindsDefaults) {
    // Lives on the stack, which works only because the list refuses it: a preset that the list
    // accepts is later deleted by the list.
    cNewLayerPreset blank;
    blank.SetIdentity(cGUID());
    EXPECT_EQ(AddPreset(mList, &blank), FourCC("name"));
    EXPECT_EQ(mList.Count(), 0);
    EXPECT_EQ(FindPresetOrDefault(mList, nullptr), nullptr);

    cNewLayerPreset* b = MakePreset(u"beta", 1);
    cNewLayerPreset* a = MakePreset(u"Alpha", 2);
    cNewLayerPreset* c = MakePreset(u"charlie", 0);
    AddPreset(mList, b);
    AddPreset(mList, a);
    EXPECT_EQ(FindPresetOrDefault(mList, nullptr), a); // no animation preset: the first
    AddPreset(mList, c);
    EXPECT_EQ(mList.At(0), a);
    EXPECT_EQ(mList.At(1), b);
    EXPECT_EQ(mList.At(2), c);
    // A preset in the list is returned as it is, even though "beta" is a Scribbles preset and an
    // animation preset exists.
    EXPECT_EQ(FindPresetOrDefault(mList, b), b);
    EXPECT_EQ(FindPresetOrDefault(mList, &blank), c); // the first animation preset
    // Renaming does not move a preset within its list, so the sort has to be called explicitly.
    c->SetName(cWString(u"aardvark"));
    SortPresets(mList);
    EXPECT_EQ(mList.At(0), c);
    RemovePresetAt(mList, 0);
    EXPECT_EQ(mList.Count(), 2);
    // An index past the end is ignored; the list has only two presets here.
    RemovePresetAt(mList, 5);
    EXPECT_EQ(mList.Count(), 2);
}

TEST_F(LayerPresets, CancelledEditRestoresThePresetsAndTheirActions) {
    AddPreset(mList, MakePreset(u"one", 0));
    AddPreset(mList, MakePreset(u"two", 1));
    // Kept as text because restoring replaces the preset objects, so pointers taken now would not
    // be valid later.
    const std::u16string before = DescribePreset(*mList.At(0)) + DescribePreset(*mList.At(1));
    BackupPresets(mList);
    EXPECT_EQ(mList.BackupCount(), 2);
    EXPECT_EQ(mActions.actions.size(), 2u); // backup clones have no action
    // The edit removes, changes and adds a preset, so restoring has to reverse all three kinds of
    // change.
    RemovePresetAt(mList, 0);
    mList.At(0)->SetPattern(cWString(u"changed"));
    AddPreset(mList, MakePreset(u"three", 0));
    EndPresetEdit(mList, true);
    ASSERT_EQ(mList.Count(), 2);
    EXPECT_EQ(DescribePreset(*mList.At(0)) + DescribePreset(*mList.At(1)), before);
    EXPECT_EQ(mList.BackupCount(), 0);
    // The restored presets are registered again and the actions of the edited ones are gone,
    // including that of "three".
    EXPECT_EQ(mActions.actions.size(), 2u);

    // The second edit is accepted: the removal stands and only the backup is dropped.
    BackupPresets(mList);
    RemovePresetAt(mList, 0);
    EndPresetEdit(mList, false);
    EXPECT_EQ(mList.Count(), 1);
    EXPECT_EQ(mList.BackupCount(), 0);
}

// The defaults file and the configuration file of a test.
class cPresetFiles : public nLayerPresetFiles::cLayerPresetFileHooks {
public:
    // Returns whatever the test has put in the field, so a test can change the path between two
    // loads.
    cWString GetDefaultsPath() override { return defaults; }
    cConfigFileInterface* GetConfigFile() override { return config; }
    cWString defaults;
    // Not owned; it has to point to a file that lives as long as the hooks are installed.
    cConfigFileInterface* config = nullptr;
};

TEST_F(LayerPresets, EmptyConfigurationsAndImportsFallBackToTheDefaultsFile) {
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "newlayerpreset.conf";
    {
        cConfigFile defaults{cFilePath(cWString(std::u16string(path.begin(), path.end()).c_str()))};
        cNewLayerPresetList shipped;
        AddPreset(shipped, MakePreset(u"Default A", 0));
        AddPreset(shipped, MakePreset(u"Default B", 1));
        SavePresets(shipped, defaults, cWString(u"NewLayerPreset"));
        // Puts the two presets on disk, since the fallback opens the file by its path. The list
        // and the file object are gone at the end of the block.
        ASSERT_EQ(defaults.Save(), 0);
    }
    cPresetFiles files;
    files.defaults = cWString(std::u16string(path.begin(), path.end()).c_str());
    cConfigFile config;
    files.config = &config;
    nLayerPresetFiles::InstallHooks(&files);

    // A configuration without presets gives the defaults.
    LoadPresetsFromConfig(mList);
    ASSERT_EQ(mList.Count(), 2);
    EXPECT_EQ(Str(mList.At(0)->GetName()), u"Default A");

    // Saved and read back; a shorter list leaves no stale entries behind.
    RemovePresetAt(mList, 0);
    SavePresetsToConfig(mList);
    EXPECT_EQ(config.GetInt(cWString(u"NewLayerPreset"), cWString(u"Count"), -1), 1);
    EXPECT_FALSE(config.HasKey(cWString(u"NewLayerPreset"), cWString(u"1_id")));
    cNewLayerPresetList reread;
    LoadPresetsFromConfig(reread);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(Str(reread.At(0)->GetName()), u"Default B");

    // An import that leaves the list empty loads the defaults too.
    cNewLayerPresetList imported;
    cConfigFile empty;
    ImportPresets(imported, empty, cWString(u"NewLayerPreset"));
    EXPECT_EQ(imported.Count(), 2);

    // Without a defaults file the list stays empty.
    files.defaults = cWString(u"/nonexistent/newlayerpreset.conf");
    // Loading the defaults empties the list before it reads, so the two presets disappear even
    // though the file cannot be found.
    LoadDefaultPresets(imported);
    EXPECT_EQ(imported.Count(), 0);
    // The hook object is local to this test and has to be detached before it goes out of scope.
    nLayerPresetFiles::InstallHooks(nullptr);
}

TEST_F(LayerPresets, NumberingFindsTheNextFreeNumber) {
    struct Case {
        std::vector<std::u16string> layers;
        const char16_t* pattern;
        const char16_t* expected;
    };
    // The result is one more than the highest number found: "Layer 0" and "Layer 3" give 4, and
    // "Layer x" has no number. Without a match numbering starts at 0. Several tokens count
    // separately, so 2 and 5 give 6 while 7 and 1 give 8. Two adjacent tokens yield a single
    // number, and "A 9" does not count there because it lacks the " B". A number too large for 32
    // bits ends at 2147483647 and does not wrap.
    const Case cases[] = {
        {{u"Layer 0", u"Layer 3", u"Layer x"}, u"Layer %i", u"Layer 4"},
        {{u"Ink", u"Paint"}, u"Layer %i", u"Layer 0"},
        {{u"Shot 2 Take 7", u"Shot 5 Take 1"}, u"Shot %i Take %i", u"Shot 6 Take 8"},
        {{u"A 4 B", u"A 9"}, u"A %i%i B", u"A 5 B"},
        {{u"Layer 99999999999999"}, u"Layer %i", u"Layer 2147483647"},
        {{u"Bg"}, u"plain", u"plain"},
    };
    for (const Case& c : cases) {
        // Each case gets a new current clip, so names from earlier cases do not count: the second
        // expects "Layer 0" although the first had a "Layer 3".
        MakeClip(c.layers);
        cNewLayerPreset preset;
        preset.SetPattern(cWString(c.pattern));
        EXPECT_EQ(Str(preset.BuildLayerName()), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(LayerPresets, PatternTokensTakeTypeDateAndCurrentLayer) {
    MakeClip({u"Top", u"Current"});
    cNewLayerPreset preset;
    preset.SetType(1);
    preset.SetPattern(cWString(u"%pt %Y-%m-%d %cln"));
    // The expected date comes from the same local clock. Only year, month and day are compared, so
    // the two readings agree unless midnight falls between them.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    const std::string text(date);
    EXPECT_EQ(Str(preset.BuildLayerName()), u"Scribbles " + std::u16string(text.begin(), text.end()) + u" Current");
}

TEST_F(LayerPresets, CreateLayerMakesEachKindInOneUndoStep) {
    struct Case {
        int32_t presetType;
        int32_t layerType;
        int32_t content;
        int32_t lastFrame;
        bool held; // later frames repeat the first image
    };
    const Case cases[] = {
        {0, cLayer::kTypeSequence, 0, 5, true},   {0, cLayer::kTypeSequence, 1, 5, false},
        {7, cLayer::kTypeSequence, 9, 5, true}, // unknown type and content act as 0
        {1, cLayer::kTypeScribbles, 1, 5, false}, {2, cLayer::kTypeXSheet, 0, 5, true},
        {2, cLayer::kTypeXSheet, 1, 0, false}, // no new empty images on an exposure sheet
    };
    for (const Case& c : cases) {
        cMultiProject* clip = MakeClip({u"Top", u"Current"});
        cLayer* current = clip->mCurrentLayer;
        current->mColorGroup = 3;
        current->mBlendingMode = 25;
        current->mPostBehaviour = 1;
        // Makes the current layer long enough that frame 5 lies within it.
        ASSERT_TRUE(current->AddExposures(0, 9));
        clip->mAllLayersDisplay = 0;
        clip->mCurrentFrame = 5;
        cNewLayerPreset preset;
        preset.SetType(c.presetType);
        // Start at the current frame (5), end at the current layer's first frame (0): the bounds are swapped.
        preset.SetStructureStart(cNewLayerPreset::kFrameCurrent);
        preset.SetStructureEnd(cNewLayerPreset::kFrameLayerFirst);
        preset.SetStructureContent(c.content);
        // Group, blending mode and post behaviour are taken from the current layer, giving 3, 25
        // and 1. The pre behaviour is a plain 2, so both ways of setting a value are covered.
        preset.SetColorGroup(cNewLayerPreset::kCurrentGroup);
        preset.SetBlendingMode(cNewLayerPreset::kCurrentBlendingMode);
        preset.SetPreBehaviour(2);
        preset.SetPostBehaviour(cNewLayerPreset::kCurrentBehaviour);
        preset.SetLockPosition(true);
        preset.SetCollapse(true);
        preset.SetAutoBreakInstance(false);
        preset.SetSource(cNewLayerPreset::kSourceCurrentLayer);
        preset.SetPattern(cWString(u"New %i"));
        // Read after the clip has been set up, so that only the steps made by CreateLayer are
        // counted.
        const int32_t changesBefore = GetCurrentUndoHistory()->GetChangeCounter();

        cLayer* made = preset.CreateLayer();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->mType, c.layerType);
        EXPECT_EQ(made->mFirstFrame, 0);
        EXPECT_EQ(made->mLastFrame, c.lastFrame);
        // Frame 3 is checked only if the layer reaches it. The exposure sheet with new images on
        // every frame stays at the single frame 0.
        if (c.lastFrame > 0) {
            EXPECT_EQ(made->IsExposure(3), c.held);
        }
        // The preset keeps its default position, directly above the current layer. No layer
        // matches "New %i" yet, so the number is 0.
        EXPECT_EQ(LayerNames(clip), (std::vector<std::u16string>{u"Top", u"New 0", u"Current"}));
        EXPECT_EQ(clip->mCurrentLayer, made);
        // Creating the layer moves the current frame from 5 to 0, the first frame of the new
        // layer.
        EXPECT_EQ(clip->mCurrentFrame, 0);
        EXPECT_EQ(made->mColorGroup, 3);
        EXPECT_EQ(made->mBlendingMode, 25);
        // Scribbles layers keep their behaviours and take the source; the others ignore it.
        EXPECT_EQ(made->mPreBehaviour, c.presetType == 1 ? 0 : 2);
        EXPECT_EQ(made->mPostBehaviour, c.presetType == 1 ? 0 : 1);
        cValueArray<int32_t> sources;
        if (made->mType == cLayer::kTypeScribbles) {
            made->GetScribblesSources(sources);
            ASSERT_EQ(sources.Count(), 1);
            EXPECT_EQ(sources[0], current->mId);
        }
        EXPECT_NE(made->mFlags & cLayer::kFlagLockPosition, 0u);
        // The layer keeps the preset's collapse flag in this field.
        EXPECT_EQ(made->mSmall, 1);
        EXPECT_FALSE(made->IsAutoBreakInstance());
        // Inserting the layer and setting all its properties has to count as one change.
        EXPECT_EQ(GetCurrentUndoHistory()->GetChangeCounter(), changesBefore + 1);
        ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
        EXPECT_EQ(Str(GetNthNewestUndoRecord(0)->name), u"New layer");
        // One undo removes the whole layer and one redo brings it back. After this only names are
        // compared, and the pointer to the new layer is not used again.
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(LayerNames(clip), (std::vector<std::u16string>{u"Top", u"Current"}));
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(LayerNames(clip), (std::vector<std::u16string>{u"Top", u"New 0", u"Current"}));
    }
}

TEST_F(LayerPresets, PositionsFollowTheCurrentLayerAndItsGroupRun) {
    struct Case {
        int32_t position;
        std::vector<std::u16string> expected;
    };
    // Layers top to bottom a(1) b(2) c(2) d(2) e(1); c is current.
    const Case cases[] = {
        {0, {u"a", u"b", u"N", u"c", u"d", u"e"}},  {1, {u"a", u"b", u"c", u"N", u"d", u"e"}},
        {2, {u"a", u"N", u"b", u"c", u"d", u"e"}},  {3, {u"a", u"b", u"c", u"d", u"N", u"e"}},
        {4, {u"N", u"a", u"b", u"c", u"d", u"e"}},  {5, {u"a", u"b", u"c", u"d", u"e", u"N"}},
        {42, {u"a", u"b", u"N", u"c", u"d", u"e"}},
    };
    for (const Case& c : cases) {
        cMultiProject* clip = MakeClip({u"a", u"b", u"c", u"d", u"e"});
        // The layer c belongs to the run b to d of group 2. Position 2 therefore lands above b and
        // position 3 below d, while 0 and 1 stay next to c itself. The unknown position 42 acts as
        // 0.
        const int32_t groups[] = {1, 2, 2, 2, 1};
        for (int32_t i = 0; i < 5; ++i) {
            clip->GetLayerAt(clip, i)->mColorGroup = groups[i];
        }
        // MakeClip leaves the bottom layer current, so c has to be chosen explicitly.
        clip->mCurrentLayer = clip->GetLayerAt(clip, 2);
        cNewLayerPreset preset;
        preset.SetPosition(c.position);
        preset.SetPattern(cWString(u"N"));
        ASSERT_NE(preset.CreateLayer(), nullptr);
        EXPECT_EQ(LayerNames(clip), c.expected) << c.position;
    }
}

TEST_F(LayerPresets, ScribblesSourcesComeFromTheGroupOrTheSelection) {
    cMultiProject* clip = MakeClip({u"a", u"b", u"c"});
    cLayer* a = clip->GetLayerAt(clip, 0);
    cLayer* b = clip->GetLayerAt(clip, 1);
    cLayer* c = clip->GetLayerAt(clip, 2);
    a->mColorGroup = 4;
    c->mColorGroup = 4;
    cNewLayerPreset preset;
    preset.SetType(cNewLayerPreset::kTypeScribbles);
    preset.SetPosition(cNewLayerPreset::kPositionBottom);
    // The group meant is that of the current layer c, as the preset's own colour group is still 0.
    // The layers a and c are in group 4 and b is not, so the ids are those of a and c, from top to
    // bottom.
    preset.SetSource(cNewLayerPreset::kSourceGroup);
    cValueArray<int32_t> ids;
    preset.CreateLayer()->GetScribblesSources(ids);
    ASSERT_EQ(ids.Count(), 2);
    EXPECT_EQ(ids[0], a->mId);
    EXPECT_EQ(ids[1], c->mId);

    // The layer just created has become the current one, so c is made current again.
    clip->mCurrentLayer = c;
    mNeighbours.inputMode = 2;
    a->mSelected = 1;
    b->mSelected = 1;
    // With this input mode and two selected layers, the source "current layer" means the
    // selection: a and b are expected, and c is not.
    preset.SetSource(cNewLayerPreset::kSourceCurrentLayer);
    cValueArray<int32_t> selected;
    preset.CreateLayer()->GetScribblesSources(selected);
    ASSERT_EQ(selected.Count(), 2);
    EXPECT_EQ(selected[0], a->mId);
    EXPECT_EQ(selected[1], b->mId);

    // The source setting is left as it is; a layer that is not a Scribbles layer ignores it and
    // ends up without sources.
    preset.SetType(cNewLayerPreset::kTypeAnimation);
    cValueArray<int32_t> none;
    preset.CreateLayer()->GetScribblesSources(none);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(LayerPresets, CurrentLayerStructureCopiesHeldAndNewImages) {
    cMultiProject* clip = MakeClip({u"model"});
    cLayer* model = clip->mCurrentLayer;
    // Frames 1-3 show A, A, B.
    model->mFirstFrame = 1;
    model->mLastFrame = 1;
    // Holds the image of frame 1 through frame 2; the next line adds a new image at frame 3.
    ASSERT_TRUE(model->AddExposures(1, 1));
    ASSERT_TRUE(model->InsertEmptyFrame(3));
    model->SetImageName(1, cWString(u"A"));
    model->SetImageName(3, cWString(u"B"));
    clip->mAllLayersDisplay = 0;
    cNewLayerPreset preset;
    preset.SetStructureStart(cNewLayerPreset::kFrameLayerFirst);
    preset.SetStructureEnd(cNewLayerPreset::kFrameLayerLast);
    preset.SetStructureContent(cNewLayerPreset::kContentCurrentLayer);
    cLayer* made = preset.CreateLayer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mFirstFrame, 1);
    EXPECT_EQ(made->mLastFrame, 3);
    // The structure is copied as well as the range: frame 2 repeats the image of frame 1, and
    // frame 3 starts a new one. The image names come along.
    EXPECT_TRUE(made->IsExposure(2));
    EXPECT_FALSE(made->IsExposure(3));
    EXPECT_EQ(Str(made->GetImageName(1)), u"A");
    EXPECT_EQ(Str(made->GetImageName(3)), u"B");
}

TEST_F(LayerPresets, WithoutACurrentClipNoLayerIsMade) {
    // A preset can be made and its action registered without any document; only creating a layer
    // needs a current clip, and the result is then null.
    cNewLayerPreset preset;
    EXPECT_EQ(preset.CreateLayer(), nullptr);
}

} // namespace
