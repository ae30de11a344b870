/*
 * Exercises cBin end to end through real files in a temporary folder: items are added to a bin,
 * the bin object goes out of scope, and a second bin or a plain cConfigFile on the same folder
 * shows what reached the disk. Other tests write a bin.bin by hand and check which entries are
 * offered, which are kept and what the user is told. Filters are compared by the text they store
 * rather than parameter by parameter. Warnings raised by the code under test arrive through a hook
 * in one global list, which the fixture empties before each test.
 */
#include "effects/bins/bin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/blender_filter.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kinds_filter.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nParameterKinds::cEveryKindFilter;

// Global because the warning hook is a plain function without a user data argument, so it has no
// other way to reach the running test.
std::vector<std::string> gBinWarnings;

// Adds one element per message, so the size of the list tells how many messages the user would
// have seen. The second string is ignored.
void RecordBinWarning(const cWString& message, const cWString&) {
    gBinWarnings.push_back(Narrow(message));
}

// The keys of one section of a file, by key.
using tSectionKeys = std::map<std::string, std::string>;

// Callback for EnumerateKeys. The data pointer must be a tSectionKeys; a key reported twice keeps
// its last value.
int32_t CollectBinKey(const cWString&, const cWString& key, const cWString& value, void* data) {
    (*static_cast<tSectionKeys*>(data))[Narrow(key)] = Narrow(value);
    return 0;
}

// Collects a whole section into a map, so two sections can be compared with == whatever the order
// of their keys in the file.
tSectionKeys SectionKeys(cConfigFile& file, const std::string& section) {
    tSectionKeys keys;
    file.EnumerateKeys(Wide(section), CollectBinKey, &keys);
    return keys;
}

// What a filter stores of itself (class, names, flags and every parameter's keys), as text.
std::string StoredFilterText(nFilterStack::cFilter& filter) {
    cConfigFile file;
    // The section name is fixed and the path is empty, so nothing about the caller gets into the
    // text, and two filters with the same settings can be compared as strings.
    filter.Save(file, cFilePath(), cWString(u"F"));
    cFileMemory memory;
    // The memory file is closed before its data is read. A failure of either step gives a marker
    // text instead of partial content.
    if (file.Write(memory, false) != 0 || memory.Close() != 0)
        return "(not written)";
    // The length is passed explicitly, so the text does not depend on a terminating zero in the
    // buffer.
    return std::string(reinterpret_cast<const char*>(memory.GetData()), size_t(memory.Size()));
}

// The parameter lines of a stored filter text, in order.
std::string ParameterLines(const std::string& text) {
    std::string lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break ends at the end of the text. The substr below then asks
        // for one character too many, which substr cuts to what is there.
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, 6, "param_") == 0)
            lines += text.substr(start, end - start + 1);
        // Steps over the line break. After an unterminated last line this is size + 1, which still
        // ends the loop.
        start = end + 1;
    }
    return lines;
}

// Gives each test its own temporary folder and an empty warning list. Googletest builds a new
// fixture object for every test, so no bin file is carried over from one test to the next.
class BinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before any bin is opened: a bin can only offer presets whose item and
        // filter classes are registered, and the tests rely on Blender and the every-kind filter
        // being known.
        RegisterBuiltinFilters();
        nParameterKinds::RegisterEveryKindFilter();
        gBinWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(RecordBinWarning);
    }
    // The hook is process-wide, so it is taken out again; otherwise later tests in the same
    // program would go on writing into this list.
    void TearDown() override { nBase::nUserInteraction::SetWarningHook(nullptr); }
    cFilePath Folder(const std::string& name) const { return PathOf(mFolder.Path() + "/" + name); }
    // The filter is created with a pointer to the stack, so callers declare the stack first and
    // let it outlive the filter. The caller owns the result, and uses release() when handing it to
    // AddFilter.
    static std::unique_ptr<nFilterStack::cFilter> Blender(cFilterStack& stack) {
        return std::unique_ptr<nFilterStack::cFilter>(
            CreateFilter(nFilterStack::cFSFBlender::StaticClassAUID(), cGUID(), &stack, nullptr));
    }
    cTempFolder mFolder;
};

TEST_F(BinTest, ItemsAreStoredInTheBinFileAndReadBackByANewBin) {
    const cGUID id = nFilterStack::cFSFBlender::StaticBinAUID();
    const cFilePath folder = Folder("set/FSF/Blender");
    cFilterStack stack(cWString(u"stack"));
    {
        // The inner scope destroys this bin before the next one opens the folder, so what is
        // checked afterwards can only have come from the file.
        cBin bin(id, cWString(u"Blender"), folder);
        // A missing folder is made, with an empty list.
        EXPECT_TRUE(fs::is_regular_file(mFolder.Path() + "/set/FSF/Blender/bin.bin"));
        EXPECT_EQ(bin.ItemCount(), 0);
        auto filter = Blender(stack);
        ASSERT_NE(filter, nullptr);
        // An item is created with new against the bin it is meant for. After AddItem the tests
        // leave it to the bin and do not delete it.
        auto* preset = new nFilterStack::cFilterBinable(*filter, bin);
        preset->SetName(cWString(u"FX/blur3"));
        EXPECT_TRUE(bin.AddItem(preset));
        cFilterStack saved(cWString(u"saved"));
        // release() gives the filter to the stack. Two filters of the same class are used so that
        // the count read back shows both were stored separately.
        saved.AddFilter(Blender(saved).release());
        saved.AddFilter(Blender(saved).release());
        auto* whole = new nFilterStack::cFilterStackBinable(saved, bin);
        whole->SetName(cWString(u"Stacks/Night"));
        EXPECT_TRUE(bin.AddItem(whole));
        // The slash is part of the item's name: FindItem takes the full name, and returns null for
        // a name that is not in the list.
        EXPECT_EQ(bin.FindItem(cWString(u"FX/blur3")), preset);
        EXPECT_EQ(bin.FindItem(cWString(u"none")), nullptr);
    }
    cBin again(id, cWString(u"Blender"), folder);
    ASSERT_EQ(again.ItemCount(), 2);
    EXPECT_EQ(again.Item(0)->GetName(), cWString(u"FX/blur3"));
    EXPECT_EQ(again.Item(0)->BinableAUID(), nFilterStack::cFilterBinable::StaticClassAUID());
    EXPECT_EQ(again.Item(0)->ContentAUID(), nFilterStack::cFSFBlender::StaticClassAUID());
    // An item's settings live in a section named after its instance identity, while the [Bin]
    // section holds only the list entry.
    EXPECT_TRUE(again.File().HasSection(again.Item(0)->InstanceAUID().ToString()));
    auto* stackItem = dynamic_cast<nFilterStack::cFilterStackBinable*>(again.Item(1));
    ASSERT_NE(stackItem, nullptr);
    EXPECT_EQ(stackItem->GetName(), cWString(u"Stacks/Night"));
    // CreateStack builds a new stack that the caller owns.
    std::unique_ptr<cFilterStack> loaded(stackItem->CreateStack());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FilterCount(), 2);

    // Removing the stack item takes its section and every filter section it names out of the file.
    const cWString section = stackItem->InstanceAUID().ToString();
    // Both section names are copied out first: the item is deleted below, and the key naming its
    // filter disappears from the file with the item's section.
    const cWString firstFilter = again.File().GetString(section, cWString(u"Filter_00"), u"");
    ASSERT_FALSE(firstFilter.IsEmpty());
    EXPECT_TRUE(again.RemoveItem(stackItem));
    // RemoveItem hands the item back to the caller, who has to delete it.
    delete stackItem;
    EXPECT_FALSE(again.File().HasSection(section));
    EXPECT_FALSE(again.File().HasSection(firstFilter));
    // Removing null is allowed and reports false.
    EXPECT_FALSE(again.RemoveItem(nullptr));
    // A third bin shows that the removal was written to disk and left the other preset in place.
    cBin third(id, cWString(u"Blender"), folder);
    ASSERT_EQ(third.ItemCount(), 1);
    EXPECT_EQ(third.Item(0)->GetName(), cWString(u"FX/blur3"));
}

// Entries without a readable class or identity, and entries counted but absent, are named to the user; they are not
// offered, but kept. An item class nobody registered here is kept without a word. The intact entry still loads.
TEST_F(BinTest, DamagedAndUnknownEntriesAreNamedOrKeptAndTheIntactOneLoads) {
    // The six counted entries are numbered from 000 in the keys but from 1 in the message, so the
    // absent 004 is reported as "entry 5". The result is one offered item (000), four kept (001,
    // 002, 003 and 005) and one entry with nothing to keep.
    const std::string file = mFolder.Path() + "/odd/bin.bin";
    fs::create_directories(mFolder.Path() + "/odd");
    const std::string filterItem = Narrow(nFilterStack::cFilterBinable::StaticClassAUID().ToString());
    const std::string content = Narrow(nFilterStack::cFSFBlender::StaticClassAUID().ToString());
    ASSERT_TRUE(
        WriteTestFile(file, "[Bin]\nCount=6\n"
                            // no name: listed as "Binable"
                            "BinableAUID_000=" +
                                filterItem + "\nClassAUID_000=" + content +
                                "\nInstanceAUID_000=11111111-2222-3333-4444-555555555555\n"
                                // no content class
                                "Name_001=b\nBinableAUID_001=" +
                                filterItem +
                                "\nInstanceAUID_001=11111111-2222-3333-4444-555555555556\n"
                                // no instance
                                "Name_002=c\nBinableAUID_002=" +
                                filterItem + "\nClassAUID_002=" + content +
                                "\n"
                                // an item class nobody registered
                                "Name_003=d\nBinableAUID_003=99999999-2222-3333-4444-555555555555\nClassAUID_003=" +
                                content +
                                "\nInstanceAUID_003=11111111-2222-3333-4444-555555555557\n"
                                // entry 5 is counted but absent; entry 6 has no settings
                                "Name_005=e\nBinableAUID_005=" +
                                filterItem + "\nClassAUID_005=" + content +
                                "\nInstanceAUID_005=11111111-2222-3333-4444-555555555558\n"
                                "[11111111-2222-3333-4444-555555555555]\nClassAUID=" +
                                content + "\nName=Blender\n"));
    cBin bin(cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0e01"), cWString(u"Odd"), PathOf(mFolder.Path() + "/odd"));
    ASSERT_EQ(bin.ItemCount(), 1);
    // A missing name alone does not make an entry unusable; it gets this default name.
    EXPECT_EQ(bin.Item(0)->GetName(), cWString(u"Binable"));
    EXPECT_TRUE(bin.Item(0)->IsUsable());
    EXPECT_EQ(bin.KeptCount(), 4);
    for (int32_t i = 0; i < bin.KeptCount(); ++i)
        EXPECT_FALSE(bin.Kept(i)->IsUsable());
    // Kept items are not found by name, even when their name is intact.
    EXPECT_EQ(bin.FindItem(cWString(u"d")), nullptr);
    // All damaged entries of one file are gathered into a single message, which also gives the
    // path of the file.
    ASSERT_EQ(gBinWarnings.size(), 1u);
    const std::string& warning = gBinWarnings[0];
    EXPECT_NE(warning.find(file), std::string::npos) << warning;
    for (const char* named : {"\"b\"", "\"c\"", "entry 5", "\"e\" (settings missing)"})
        EXPECT_NE(warning.find(named), std::string::npos) << named << " in " << warning;
    // "d" is complete and only its item class is unknown here, so it is kept without being
    // mentioned.
    EXPECT_EQ(warning.find("\"d\""), std::string::npos) << warning;
}

// Presets this program cannot use (an item class or a filter class that is not registered here) are kept: every
// save writes their entries back with the keys they had, and their sections stay, whatever the list did meanwhile.
TEST_F(BinTest, PresetsOfUnknownClassesAreWrittenBackUnchangedAndNotOffered) {
    const std::string folder = mFolder.Path() + "/FSF/Blender";
    fs::create_directories(folder);
    const std::string filterItem = Narrow(nFilterStack::cFilterBinable::StaticClassAUID().ToString());
    const std::string blender = Narrow(nFilterStack::cFSFBlender::StaticClassAUID().ToString());
    // Two ways of being unknown are covered: Glow has a known item class but an unknown filter
    // class, while Sparks has an unknown item class as well.
    const std::string unknownFilter = "7a7a7a7a-0000-4000-8000-00000000beef";
    const std::string unknownItem = "7b7b7b7b-0000-4000-8000-00000000beef";
    const std::string first = "21111111-2222-3333-4444-555555555555";
    const std::string glow = "31111111-2222-3333-4444-555555555555";
    const std::string particles = "41111111-2222-3333-4444-555555555555";
    ASSERT_TRUE(WriteTestFile(folder + "/bin.bin",
                              "[Bin]\nCount=3\n"
                              "Name_000=Plain\nBinableAUID_000=" +
                                  filterItem + "\nClassAUID_000=" + blender + "\nInstanceAUID_000=" + first +
                                  "\n"
                                  "Name_001=FX/Glow soft\nBinableAUID_001=" +
                                  filterItem + "\nClassAUID_001=" + unknownFilter + "\nInstanceAUID_001=" + glow +
                                  "\n"
                                  "Name_002=Sparks\nBinableAUID_002=" +
                                  unknownItem + "\nClassAUID_002=" + unknownFilter + "\nInstanceAUID_002=" + particles +
                                  "\n"
                                  "[" +
                                  first + "]\nClassAUID=" + blender +
                                  "\nName=Blender\n"
                                  "[" +
                                  glow + "]\nClassAUID=" + unknownFilter +
                                  "\nName=Glow\nP0_value=0.75\n"
                                  "[" +
                                  particles +
                                  "]\nCount=1\nFilter_00=51111111-2222-3333-4444-555555555555\n"
                                  "[51111111-2222-3333-4444-555555555555]\nEmitter=12 4\n"));
    // Loaded before any bin opens the folder, because the bin below rewrites this file and the
    // checks need the content it had at the start.
    cConfigFile original(PathOf(folder + "/bin.bin"));
    std::map<std::string, tSectionKeys> keptEntries;
    // Entry 0 is the usable preset, so only 001 and 002 are recorded as entries to be kept.
    for (int32_t i = 1; i <= 2; ++i) {
        tSectionKeys entry;
        // The prefixes are stored without their number, so an entry that moves from 001 to another
        // place still compares equal. They are lower case although the file has Name_ and the
        // like, so the lookup relies on key names matching regardless of case.
        for (const char* prefix : {"name_", "binableauid_", "classauid_", "instanceauid_"})
            entry[prefix] =
                Narrow(original.GetString(cWString(u"Bin"), Wide(prefix + std::string("00") + std::to_string(i)), u""));
        // Filed under the instance identity, the one value that still identifies the entry once
        // its number has changed.
        keptEntries[entry["instanceauid_"]] = entry;
    }

    const cGUID id = nFilterStack::cFSFBlender::StaticBinAUID();
    {
        cBin bin(id, cWString(u"Blender"), PathOf(folder));
        // Unknown classes are not damage, so opening this file gives no warning.
        EXPECT_TRUE(gBinWarnings.empty());
        // Only the preset of a known class is offered.
        ASSERT_EQ(bin.ItemCount(), 1);
        EXPECT_EQ(bin.Item(0)->GetName(), cWString(u"Plain"));
        EXPECT_EQ(bin.FindItem(cWString(u"FX/Glow soft")), nullptr);
        EXPECT_EQ(bin.FindItem(cWString(u"Sparks")), nullptr);
        ASSERT_EQ(bin.KeptCount(), 2);
        // The cast succeeds because the item class is known; only the filter class inside is not.
        // Such an item can be inspected, but it refuses to be exported or applied.
        auto* glowItem = dynamic_cast<nFilterStack::cFilterBinable*>(bin.Kept(0));
        ASSERT_NE(glowItem, nullptr);
        EXPECT_FALSE(glowItem->ExportToFile(PathOf(mFolder.Path() + "/glow.bin")));
        cFilterStack stack(cWString(u"stack"));
        auto filter = Blender(stack);
        EXPECT_FALSE(glowItem->LoadInto(*filter));
        // Adding a preset and removing the first one move the kept entries to other numbers.
        auto* added = new nFilterStack::cFilterBinable(*filter, bin);
        added->SetName(cWString(u"Added"));
        ASSERT_TRUE(bin.AddItem(added));
        // Item 0 is still Plain, as the new preset was added behind it. The pointer is held so the
        // item can be deleted after its removal.
        cBinable* plain = bin.Item(0);
        ASSERT_TRUE(bin.RemoveItem(plain));
        delete plain;
    }
    cConfigFile written(PathOf(folder + "/bin.bin"));
    // Count covers kept entries too: Added plus the two kept ones makes 3, although only one item
    // is offered.
    ASSERT_EQ(written.GetInt(cWString(u"Bin"), cWString(u"Count"), 0), 3);
    int32_t found = 0;
    for (int32_t i = 0; i < 3; ++i) {
        tSectionKeys entry;
        for (const char* prefix : {"name_", "binableauid_", "classauid_", "instanceauid_"})
            entry[prefix] =
                Narrow(written.GetString(cWString(u"Bin"), Wide(prefix + std::string("00") + std::to_string(i)), u""));
        // The order of the entries is left open. Each is looked up by identity, and the counter
        // makes sure that both kept ones were met.
        if (auto it = keptEntries.find(entry["instanceauid_"]); it != keptEntries.end()) {
            EXPECT_EQ(entry, it->second);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
    // The last section belongs to a filter that only the Sparks section names. It has to stay as
    // well, although the item class that would understand that reference is unknown.
    for (const std::string& section : {glow, particles, std::string("51111111-2222-3333-4444-555555555555")})
        EXPECT_EQ(SectionKeys(written, section), SectionKeys(original, section)) << section;
    // The section of the removed preset is gone, so sections are not simply all left in place.
    EXPECT_FALSE(written.HasSection(Wide(first)));

    cBin again(id, cWString(u"Blender"), PathOf(folder));
    ASSERT_EQ(again.ItemCount(), 1);
    EXPECT_EQ(again.Item(0)->GetName(), cWString(u"Added"));
    EXPECT_EQ(again.KeptCount(), 2);
}

// A preset of a filter holding every parameter kind, saved into a bin and applied from a new bin on the same folder,
// gives the filter the same parameters (values and keys); so does its export into a preset file. A saved stack gives
// the same filters back.
TEST_F(BinTest, APresetAndAStackGiveBackTheSameParameters) {
    const cFilePath folder = Folder("set/FSF/EveryKind");
    cEveryKindFilter varied(nullptr);
    varied.Vary();
    // The text is taken before anything is saved and serves as the expected value for both the bin
    // and the export.
    const std::string stored = StoredFilterText(varied);
    cEveryKindFilter plain(nullptr);
    // Without this check, a load that did nothing would pass, because an untouched filter would
    // already have the expected text.
    ASSERT_NE(StoredFilterText(plain), stored) << "the kinds' values should differ from their defaults";

    cFilterStack stack(cWString(u"stack"));
    auto* second = new cEveryKindFilter(&stack);
    stack.AddFilter(second);
    stack.AddFilter(Blender(stack).release());
    second->Vary();
    // Taken now because the parameter is changed to 99 further down; Stack A has to give back this
    // earlier state.
    const std::string secondText = StoredFilterText(*second);
    {
        cBin bin(cEveryKindFilter::StaticBinAUID(), cWString(u"EveryKind"), folder);
        auto* preset = new nFilterStack::cFilterBinable(varied, bin);
        preset->SetName(cWString(u"All kinds"));
        ASSERT_TRUE(bin.AddItem(preset));
        // Two items saved from one stack keep separate settings: changing the stack between them leaves the first.
        auto* whole = new nFilterStack::cFilterStackBinable(stack, bin);
        whole->SetName(cWString(u"Stack A"));
        ASSERT_TRUE(bin.AddItem(whole));
        // Changes the live filter after Stack A was added. If the item only referred to the
        // filter, or shared a section with Stack B, 99 would turn up in Stack A.
        nParameterKinds::As<nFilterStack::cParameterDouble>(second->Parameter(0)).SetValue(99.0);
        ASSERT_NE(StoredFilterText(*second), secondText);
        auto* later = new nFilterStack::cFilterStackBinable(stack, bin);
        later->SetName(cWString(u"Stack B"));
        ASSERT_TRUE(bin.AddItem(later));
        // Removing a stack item also removes the filter sections it names, so Stack A must have
        // sections of its own to survive this.
        ASSERT_TRUE(bin.RemoveItem(later));
        delete later;
    }
    cBin again(cEveryKindFilter::StaticBinAUID(), cWString(u"EveryKind"), folder);
    ASSERT_EQ(again.ItemCount(), 2);
    auto* preset = dynamic_cast<nFilterStack::cFilterBinable*>(again.FindItem(cWString(u"All kinds")));
    ASSERT_NE(preset, nullptr);
    // The target starts with default values, so a match with the stored text can only come from
    // the preset.
    cEveryKindFilter applied(nullptr);
    ASSERT_TRUE(preset->LoadInto(applied));
    EXPECT_EQ(StoredFilterText(applied), stored);
    cFilterStack other(cWString(u"other"));
    auto blender = Blender(other);
    // LoadInto requires a filter of the preset's own class and reports false for any other.
    EXPECT_FALSE(preset->LoadInto(*blender)) << "a preset of another class";

    const cFilePath exported = Folder("exported.bin");
    ASSERT_TRUE(preset->ExportToFile(exported));
    // Importing the preset's own export is accepted; the refused files below differ from it in
    // their class entry.
    EXPECT_TRUE(preset->ImportFromFile(exported));
    cConfigFile presetFile(exported);
    cEveryKindFilter imported(nullptr);
    // The export is an ordinary config file with the settings in the section "Filter", so a filter
    // can load it directly without a bin.
    ASSERT_TRUE(imported.Load(presetFile, exported, cWString(u"Filter")));
    EXPECT_EQ(StoredFilterText(imported), stored);
    // A preset file without a class, or of a class nobody registered, is refused.
    ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/none.bin", "[Filter]\nName=x\n"));
    EXPECT_FALSE(preset->ImportFromFile(Folder("none.bin")));
    ASSERT_TRUE(
        WriteTestFile(mFolder.Path() + "/other.bin", "[Filter]\nClassAUID=7a7a7a7a-0000-4000-8000-00000000beef\n"));
    EXPECT_FALSE(preset->ImportFromFile(Folder("other.bin")));

    auto* stackItem = dynamic_cast<nFilterStack::cFilterStackBinable*>(again.FindItem(cWString(u"Stack A")));
    ASSERT_NE(stackItem, nullptr);
    std::unique_ptr<cFilterStack> loaded(stackItem->CreateStack());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->FilterCount(), 2);
    // The order of the filters is kept: the every-kind filter was added first and Blender second.
    EXPECT_EQ(StoredFilterText(*loaded->FilterAt(0)), secondText);
    EXPECT_EQ(loaded->FilterAt(1)->ClassAUID(), nFilterStack::cFSFBlender::StaticClassAUID());
    // The class was checked above, so only the parameter lines are compared here and other stored
    // keys may differ. The Blender in the source stack was not changed after saving, so it can
    // still serve as the reference.
    EXPECT_EQ(ParameterLines(StoredFilterText(*loaded->FilterAt(1))),
              ParameterLines(StoredFilterText(*stack.FilterAt(1))));
}

// A saved stack naming a filter of a class nobody registered here loads without it; the filter's section stays in
// the file through later saves. A count claiming many absent entries is named in one short message.
TEST_F(BinTest, AStackLoadsWithoutUnknownFiltersAndKeepsTheirSettings) {
    const std::string folder = mFolder.Path() + "/filterstack";
    fs::create_directories(folder);
    const std::string stackItem = Narrow(nFilterStack::cFilterStackBinable::StaticClassAUID().ToString());
    // A stack item has no single filter class, so its ClassAUID entry holds the fixed content
    // identity of stack items.
    const std::string stackContent = Narrow(nFilterStack::cFilterStackBinable::StaticContentAUID().ToString());
    const std::string blender = Narrow(nFilterStack::cFSFBlender::StaticClassAUID().ToString());
    const std::string item = "61111111-2222-3333-4444-555555555555";
    const std::string known = "71111111-2222-3333-4444-555555555555";
    const std::string unknown = "81111111-2222-3333-4444-555555555555";
    // The unknown filter comes first in the stack, so loading must skip it and go on to Filter_01
    // rather than stop there.
    ASSERT_TRUE(WriteTestFile(folder + "/bin.bin",
                              "[Bin]\nCount=5000\nName_000=Mixed\nBinableAUID_000=" + stackItem +
                                  "\nClassAUID_000=" + stackContent + "\nInstanceAUID_000=" + item + "\n[" + item +
                                  "]\nCount=2\nFilter_00=" + unknown + "\nFilter_01=" + known + "\n[" + unknown +
                                  "]\nClassAUID=7a7a7a7a-0000-4000-8000-00000000beef\nName=Glow\n[" + known +
                                  "]\nClassAUID=" + blender + "\nName=Blender\n"));
    cConfigFile original(PathOf(folder + "/bin.bin"));
    {
        cBin bin(cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0e03"), cWString(u"Stacks"), PathOf(folder));
        ASSERT_EQ(gBinWarnings.size(), 1u);
        // Of the 5000 counted entries only the first exists, leaving 4999 absent. The message
        // names ten of them, entries 2 to 11, and sums up the remaining 4989.
        EXPECT_NE(gBinWarnings[0].find("entry 11 (missing) and 4989 more"), std::string::npos) << gBinWarnings[0];
        ASSERT_EQ(bin.ItemCount(), 1);
        auto* mixed = dynamic_cast<nFilterStack::cFilterStackBinable*>(bin.Item(0));
        ASSERT_NE(mixed, nullptr);
        std::unique_ptr<cFilterStack> loaded(mixed->CreateStack());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->FilterCount(), 1);
        // The known filter moves up to index 0, as the skipped one leaves no gap.
        EXPECT_EQ(loaded->FilterAt(0)->ClassAUID(), nFilterStack::cFSFBlender::StaticClassAUID());
        // Saves explicitly after the stack was loaded, so the checks below see a file that the bin
        // itself has written.
        ASSERT_TRUE(bin.Save());
    }
    cConfigFile written(PathOf(folder + "/bin.bin"));
    // Absent entries have nothing to keep, so the count drops from 5000 to the one real item.
    EXPECT_EQ(written.GetInt(cWString(u"Bin"), cWString(u"Count"), 0), 1);
    // The stack's own section must still say Count=2 and name both filters, although only one
    // could be loaded.
    for (const std::string& section : {item, known, unknown})
        EXPECT_EQ(SectionKeys(written, section), SectionKeys(original, section)) << section;
}

// Covers two cases without a folder given by the test: the shared stack bin, which is counted by
// its users, and a bin with an empty path.
TEST_F(BinTest, TheStackBinIsSharedWhileHeldAndABinWithoutFolderKeepsItsItemsInMemory) {
    cBin* first = AcquireFilterStackBin();
    ASSERT_NE(first, nullptr);
    // A second acquire returns the same object, and each acquire needs its own release. The
    // pointer is not used again after the releases below.
    EXPECT_EQ(AcquireFilterStackBin(), first);
    EXPECT_EQ(first->Name(), cWString(u"FilterStack"));
    ReleaseFilterStackBin();
    ReleaseFilterStackBin();
    ReleaseFilterStackBin(); // one release too many changes nothing
    cBin memory(cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0e02"), cWString(u"Memory"), cFilePath());
    cFilterStack stack(cWString(u"stack"));
    auto filter = Blender(stack);
    auto* item = new nFilterStack::cFilterBinable(*filter, memory);
    // False here means the item was not stored on disk, not that it was turned down: it is in the
    // list, and the test leaves it to the bin instead of deleting it.
    EXPECT_FALSE(memory.AddItem(item));
    EXPECT_EQ(memory.ItemCount(), 1);
}

} // namespace
