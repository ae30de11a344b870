#include "effects/bins/bin_gui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "effects/bins/bin.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

namespace fs = std::filesystem;
using nFilterStack::cFSFBlender;

// The menu's texts, so that the tests can find the entries by label.
struct cBinMenuText {
    uint32_t id;
    const char16_t* text;
};
constexpr cBinMenuText kBinMenuTexts[] = {
    {30800, u"Name of the preset:"},
    {30810, u"Preset"},
    {30820, u"Browse..."},
    {30821, u"Save as New Preset"},
    {30822, u"Import..."},
    {30823, u"Export..."},
    {30825, u"Delete"},
    {30830, u"Import Preset"},
    {30831, u"Export Preset"},
    {30850, u"No preset here"},
    {30851, u"%s not written"},
    {2369, u"%s already exists. Replace it?"},
};

std::vector<std::string> gBinMenuWarnings;
cRequesterScript gBinMenuScript;
int32_t gBinMenuLastSerial = -1;
nPlatform::cHeadlessDisplay* gBinMenuDisplay = nullptr;

void RecordBinMenuWarning(const cWString& message, const cWString&) {
    gBinMenuWarnings.push_back(Narrow(message));
}

void RunBinMenuSteps(void*) {
    gBinMenuScript.Run(GetFrontRequester());
}

// The steps the user takes in the windows the menu opens (the menu itself, the file chooser, the name request).
tRequesterStep ClickFirstMenuRow() {
    return [](cAIRequester* menu) {
        constexpr int32_t kInset = 4;
        const int32_t x = menu->mX + kInset + 20;
        const int32_t y = menu->mY + kInset + 8;
        gBinMenuDisplay->PushMotion(x, y);
        // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
        for (int32_t i = 0; i < 3; ++i) {
            gBinMenuDisplay->PushKey('x', true, "x");
            gBinMenuDisplay->PushKey('x', false);
        }
        gBinMenuDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gBinMenuDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
tRequesterStep TypeAndEnter(const std::string& text) {
    return [text](cAIRequester*) {
        QueueFieldText(*gBinMenuDisplay, text);
        QueueKey(*gBinMenuDisplay, nPlatform::kKeyReturn, "\r");
    };
}
tRequesterStep PressEscape() {
    return [](cAIRequester*) { QueueKey(*gBinMenuDisplay, nPlatform::kKeyEscape, "\x1b"); };
}

class BinMenuTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        RegisterBuiltinFilters();
        for (const cBinMenuText& t : kBinMenuTexts)
            SetLocalizedText(nullptr, t.id, "t", 0, cWString(t.text));
        gBinMenuDisplay = mDisplay;
        BeginScriptedRun(gBinMenuScript, mDisplay);
        // A window new in front takes its first step at once (a popup menu waits for input without idle passes).
        gBinMenuScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gBinMenuLastSerial)
                return false;
            gBinMenuLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunBinMenuSteps, nullptr, nullptr}, true);
        InstallMessageWindowHooks();
        EnableMessageWindows();
        gBinMenuWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(RecordBinMenuWarning);
        mBin = std::make_unique<cBin>(cFSFBlender::StaticBinAUID(), cWString(u"Blender"), BinFolder());
        mFilter = new cFSFBlender(&mStack);
        mStack.AddFilter(mFilter);
    }
    void TearDown() override {
        mBin.reset();
        SetUnattendedRun(false);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        DisableMessageWindows();
        RemoveIdleCallback(cCallbackFunctor{RunBinMenuSteps, nullptr, nullptr});
        ResetInputQueue();
        gBinMenuDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    cFilePath BinFolder() const { return PathOf(mFolder.Path() + "/set/FSF/Blender"); }
    std::string InFolder(const std::string& name) const { return mFolder.Path() + "/" + name; }

    // The menu a filter's row opens: the filter's bin, new items made of the filter, applying loads into it.
    std::unique_ptr<cBinPopupGUI> FilterMenu(tBinExtraAction extra = {}) {
        cFSFBlender* filter = mFilter;
        cBin* bin = mBin.get();
        auto apply = [filter](cBinable& item) {
            if (auto* preset = dynamic_cast<nFilterStack::cFilterBinable*>(&item))
                preset->LoadInto(*filter);
        };
        auto create = [filter, bin]() -> cBinable* { return new nFilterStack::cFilterBinable(*filter, *bin); };
        if (extra)
            return std::make_unique<cBinPopupGUI>(bin, apply, create, extra, cWString(u"Soft"));
        return std::make_unique<cBinPopupGUI>(bin, apply, create, cWString(u"Soft"));
    }

    // Runs the choice with the user's steps in the windows it opens; every step taken, no window left.
    void ChooseWith(cBinGUI& menu, int32_t choice, std::vector<tRequesterStep> steps, cFilterStack* stack,
                    nFilterStack::cFilter* filter) {
        gBinMenuScript.Start(std::move(steps));
        menu.Choose(choice, stack, filter);
        ExpectScriptedRunFinished(gBinMenuScript);
    }

    // The names "bin.bin" lists, as a new bin reads them from disk.
    std::vector<std::string> NamesOnDisk() const {
        cBin fromDisk(cFSFBlender::StaticBinAUID(), cWString(u"Blender"), BinFolder());
        std::vector<std::string> names;
        for (int32_t i = 0; i < fromDisk.ItemCount(); ++i)
            names.push_back(Narrow(fromDisk.Item(i)->GetName()));
        return names;
    }

    cTempFolder mFolder;
    std::unique_ptr<cBin> mBin;
    cFilterStack mStack{cWString(u"stack")};
    cFSFBlender* mFilter = nullptr; // owned by the stack
};

// The entries as the menu lists them: label and choice, separators as "-".
std::vector<std::string> MenuEntries(const cBinGUI& gui) {
    cAIMenu menu;
    gui.BuildMenu(menu);
    std::vector<std::string> entries;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        entries.push_back(item.id == kMenuSeparatorId ? std::string("-")
                                                      : Narrow(*item.label) + " " + std::to_string(item.id));
    }
    return entries;
}

TEST_F(BinMenuTest, TheMenuListsTheFixedEntriesThenDeleteAndApplyEntriesSortedByName) {
    auto menu = FilterMenu();
    // Without an extra action the first entry is the fixed one, with no separator before it.
    EXPECT_EQ(MenuEntries(*menu),
              (std::vector<std::string>{"Save as New Preset 1", "Import... 2", "Export... 3", "-"}));

    for (const char16_t* name : {u"Zebra", u"alpha", u"Mid"}) {
        auto* item = new nFilterStack::cFilterBinable(*mFilter, *mBin);
        item->SetName(cWString(name));
        ASSERT_TRUE(mBin->AddItem(item));
    }
    bool browsed = false;
    auto withExtra = FilterMenu([&browsed] { browsed = true; });
    EXPECT_EQ(MenuEntries(*withExtra),
              (std::vector<std::string>{"Browse... 4", "-", "Save as New Preset 1", "Import... 2", "Export... 3", "-",
                                        "Delete/alpha 20001", "Delete/Mid 20002", "Delete/Zebra 20000", "-",
                                        "alpha 10001", "Mid 10002", "Zebra 10000"}));
    withExtra->Choose(cBinGUI::kChoiceExtra, nullptr, mFilter);
    EXPECT_TRUE(browsed);
}

TEST_F(BinMenuTest, ANewItemIsNamedOneAfterTheLargestNumberBehindTheDefaultName) {
    struct {
        std::vector<const char16_t*> names;
        const char* proposed;
    } const cases[] = {
        {{}, "Soft 1"},
        {{u"Soft 2", u"Soft 7", u"Other 40"}, "Soft 8"},
        {{u"Soft"}, "Soft 1"},                // the name alone has no number
        {{u"Soft   3", u"soft 9"}, "Soft 4"}, // blanks before the number; the stem's case counts
    };
    for (const auto& c : cases) {
        cBin bin(cFSFBlender::StaticBinAUID(), cWString(u"Blender"), cFilePath());
        for (const char16_t* name : c.names) {
            auto* item = new nFilterStack::cFilterBinable(*mFilter, bin);
            item->SetName(cWString(name));
            bin.AddItem(item);
        }
        cBinPopupGUI gui(&bin, {}, {}, cWString(u"Soft"));
        EXPECT_EQ(Narrow(gui.ProposedItemName()), c.proposed);
    }
}

// The whole round of a filter's presets on a real bin on disk: save the filter as a new preset through the menu,
// apply it, export and import it, and delete it.
TEST_F(BinMenuTest, AFiltersPresetsAreSavedAppliedExportedImportedAndDeleted) {
    auto menu = FilterMenu();
    mFilter->Seed()->SetValue(77);

    // The first entry of the popup saves the filter; the user takes the proposed name's place with "Calm".
    gBinMenuScript.Start({ClickFirstMenuRow(), TypeAndEnter("Calm")});
    menu->ShowMenu(nullptr, mFilter);
    ExpectScriptedRunFinished(gBinMenuScript);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Calm"}));

    // A cancelled name leaves the bin as it was, its file too.
    const std::string fileBefore = ReadTestFile(Narrow(BinFolder().GetText()) + "/bin.bin");
    ChooseWith(*menu, cBinGUI::kChoiceAddNew, {PressEscape()}, nullptr, mFilter);
    EXPECT_EQ(mBin->ItemCount(), 1);
    EXPECT_EQ(ReadTestFile(Narrow(BinFolder().GetText()) + "/bin.bin"), fileBefore);

    // Applying the preset brings its parameters back.
    mFilter->Seed()->SetValue(5);
    menu->Choose(cBinGUI::kChoiceApplyItem + 0, nullptr, mFilter);
    EXPECT_EQ(mFilter->Seed()->Value(), 77);

    // Export to a name without extension writes "<name>.bin"; importing it gives the same parameters back.
    ChooseWith(*menu, cBinGUI::kChoiceExport, {TypeAndEnter(InFolder("calm"))}, nullptr, mFilter);
    ASSERT_TRUE(fs::is_regular_file(InFolder("calm.bin")));
    EXPECT_FALSE(fs::exists(InFolder("calm")));
    mFilter->Seed()->SetValue(3);
    ChooseWith(*menu, cBinGUI::kChoiceImport, {TypeAndEnter(InFolder("calm.bin"))}, nullptr, mFilter);
    EXPECT_EQ(mFilter->Seed()->Value(), 77);
    EXPECT_EQ(mStack.ChangeCounter(), 0);
    EXPECT_TRUE(gBinMenuWarnings.empty());

    // Deleting takes the item out of "bin.bin" and its settings out of the file.
    const cWString section = mBin->Item(0)->InstanceAUID().ToString();
    menu->Choose(cBinGUI::kChoiceDeleteItem + 0, nullptr, mFilter);
    EXPECT_EQ(mBin->ItemCount(), 0);
    EXPECT_TRUE(NamesOnDisk().empty());
    cConfigFile onDisk(PathOf(Narrow(BinFolder().GetText()) + "/bin.bin"));
    EXPECT_FALSE(onDisk.HasSection(section));
}

// The stack's menu exports and imports the whole stack; a file without a preset is named to the user and changes
// nothing; the export asks before it replaces a file.
TEST_F(BinMenuTest, TheStacksMenuExportsAndImportsTheStackAndRefusesOtherFiles) {
    cBinPopupGUI menu(mBin.get(), {}, {}, cWString(u"Stack"));
    mStack.AddFilter(new cFSFBlender(&mStack));
    mFilter->Seed()->SetValue(42);
    ChooseWith(menu, cBinGUI::kChoiceExport, {TypeAndEnter(InFolder("both.txt"))}, &mStack, nullptr);
    ASSERT_TRUE(fs::is_regular_file(InFolder("both.bin")));

    cFilterStack other(cWString(u"other"));
    ChooseWith(menu, cBinGUI::kChoiceImport, {TypeAndEnter(InFolder("both.bin"))}, &other, nullptr);
    ASSERT_EQ(other.FilterCount(), 2);
    auto* first = dynamic_cast<cFSFBlender*>(other.FilterAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Seed()->Value(), 42);

    // Neither a "Filter" nor a "Stack" section; a filter with no "Filter" section: a warning, nothing changed.
    ASSERT_TRUE(WriteTestFile(InFolder("plain.bin"), "[Other]\nKey=1\n"));
    ChooseWith(menu, cBinGUI::kChoiceImport, {TypeAndEnter(InFolder("plain.bin"))}, &other, nullptr);
    EXPECT_EQ(other.FilterCount(), 2);
    ChooseWith(menu, cBinGUI::kChoiceImport, {TypeAndEnter(InFolder("both.bin"))}, nullptr, first);
    EXPECT_EQ(gBinMenuWarnings, (std::vector<std::string>{"No preset here", "No preset here"}));

    // Replacing a file needs the user's yes; a no keeps the file.
    const std::string exported = ReadTestFile(InFolder("both.bin"));
    mStack.DeleteAllFilters();
    ChooseWith(menu, cBinGUI::kChoiceExport, {TypeAndEnter(InFolder("both.bin")), PressEscape()}, &mStack, nullptr);
    EXPECT_EQ(ReadTestFile(InFolder("both.bin")), exported);
}

// In a run that nobody watches every question takes its default at once: the chooser and the name request are
// cancelled, the overwrite question is answered no; nothing waits and nothing changes.
TEST_F(BinMenuTest, AnUnattendedRunNeverWaitsAndChangesNothing) {
    auto menu = FilterMenu();
    ASSERT_TRUE(WriteTestFile(InFolder("kept.bin"), "[Filter]\nName=kept\n"));
    SetUnattendedRun(true);
    testing::internal::CaptureStderr();
    for (int32_t choice : {cBinGUI::kChoiceAddNew, cBinGUI::kChoiceImport, cBinGUI::kChoiceExport})
        menu->Choose(choice, &mStack, mFilter);
    EXPECT_FALSE(menu->ExportToPath(PathOf(InFolder("kept.bin")), &mStack, mFilter));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mBin->ItemCount(), 0);
    EXPECT_TRUE(NamesOnDisk().empty());
    EXPECT_EQ(ReadTestFile(InFolder("kept.bin")), "[Filter]\nName=kept\n");
    EXPECT_TRUE(gBinMenuWarnings.empty());
}

// What the effect-stack panel opens: the stack's menu on the shared stack bin and a filter's menu on its class's bin,
// both in the configuration set's folders.
TEST_F(BinMenuTest, ThePanelsMenusSaveIntoTheSetsBinsAndApplyTheirItems) {
    const std::string install = InFolder("install");
    ASSERT_TRUE(WriteTestFile(install + "/Default Config/config.ini", "[Main]\n"));
    fs::create_directories(InFolder("root"));
    cConfigManager::Get()->Initialise(PathOf(install), Wide(InFolder("root")));
    const std::string set = Narrow(cConfigManager::Get()->GetSetFolder().GetText());
    ASSERT_FALSE(set.empty());
    SetLocalizedText(nullptr, 25790, "t", 0, cWString(u"Stack"));
    SetLocalizedText(nullptr, 25791, "t", 0, cWString(u"Preset"));

    nFilterStack::cStackGUI* panel = nFilterStack::cStackGUI::Create();
    cFilterStack& stack = *panel->Stack();
    auto* blender = new cFSFBlender(&stack);
    stack.AddFilter(blender);
    blender->Seed()->SetValue(11);

    // The stack's menu: the first row saves the whole stack in the shared bin.
    gBinMenuScript.Start({ClickFirstMenuRow(), TypeAndEnter("Night")});
    panel->ShowStackBinMenu();
    ExpectScriptedRunFinished(gBinMenuScript);
    cConfigFile stackList(PathOf(set + "/filterstack/bin.bin"));
    EXPECT_EQ(Narrow(stackList.GetString(cWString(u"Bin"), cWString(u"Name_000"), u"")), "Night");
    // Applying the item replaces the stack.
    stack.DeleteAllFilters();
    auto stackMenu = panel->StackBinMenu();
    ASSERT_NE(stackMenu, nullptr);
    EXPECT_EQ(Narrow(stackMenu->ProposedItemName()), "Stack 1");
    stackMenu->Choose(cBinGUI::kChoiceApplyItem + 0, &stack, nullptr);
    ASSERT_EQ(stack.FilterCount(), 1);
    auto* loaded = dynamic_cast<cFSFBlender*>(stack.FilterAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Seed()->Value(), 11);

    // A filter's menu: the first row saves the filter in its class's bin; applying loads the preset into it.
    gBinMenuScript.Start({ClickFirstMenuRow(), TypeAndEnter("Warm")});
    nFilterStack::cStackGUI::ShowFilterBinMenu(*loaded);
    ExpectScriptedRunFinished(gBinMenuScript);
    const std::string filterFolder = set + "/FSF/" + Narrow(RegisteredFilterName(cFSFBlender::StaticClassAUID()));
    cConfigFile filterList(PathOf(filterFolder + "/bin.bin"));
    EXPECT_EQ(Narrow(filterList.GetString(cWString(u"Bin"), cWString(u"Name_000"), u"")), "Warm");
    loaded->Seed()->SetValue(2);
    auto filterMenu = nFilterStack::cStackGUI::FilterBinMenu(*loaded);
    ASSERT_NE(filterMenu, nullptr);
    filterMenu->Choose(cBinGUI::kChoiceApplyItem + 0, nullptr, loaded);
    EXPECT_EQ(loaded->Seed()->Value(), 11);
    EXPECT_EQ(stack.ChangeCounter(), 0);

    stackMenu.reset();
    nFilterStack::cStackGUI::Destroy();
    cConfigManager::Destroy();
}

} // namespace
