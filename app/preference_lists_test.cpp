#include "app/preference_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/preferences_test_support.h"
#include "config/project_templates.h"
#include "foundation/config_file.h"
#include "gui/menu.h"
#include "image/rgba_block.h"

namespace {

using nPreferencesTest::cPreferencesTest;
using nPreferencesTest::FolderAnswer;
using nPreferencesTest::Shown;
namespace nIds = nPreferenceIds;

// The items of a built list: ids in order, the marked ones, the labels.
struct cListedItems {
    std::vector<int32_t> ids;
    std::vector<int32_t> marked;
    std::vector<std::string> labels;
    std::vector<uint32_t> flags;
};

cListedItems ListItems(int32_t gadget) {
    cAIMenu menu;
    EXPECT_TRUE(BuildPreferenceList(gadget, menu)) << gadget;
    cListedItems items;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        items.ids.push_back(item.id);
        items.labels.push_back(Narrow(*item.label));
        items.flags.push_back(item.flags);
        if ((item.flags & kMenuItemMarked) != 0)
            items.marked.push_back(item.id);
    }
    return items;
}

int32_t IdOfLabel(const cListedItems& items, const std::string& label) {
    for (size_t i = 0; i < items.labels.size(); ++i)
        if (items.labels[i] == label)
            return items.ids[i];
    return -1;
}

using PreferenceLists = cPreferencesTest;

// The label of a language name: the localised name of its first two letters (case ignored), else the name in
// brackets with the two letters' distances from 'a' when they are not letters, or a blank when the name has no text.
TEST_F(PreferenceLists, LanguageLabels) {
    SetLocalizedText(nullptr, 77700413, "English", 0, cWString(u"English"));
    const struct {
        const char16_t* name;
        const char* label;
    } cases[] = {
        {u"english", "English"}, {u"ENGLISH", "English"}, {u"9lives", "[9lives] -40-11"},
        {u"zz", "[zz] "},         {u"", "[] "},           {u"x", "[x] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(LanguageLabel(cWString(c.name))), c.label) << Narrow(cWString(c.name));
}

// The localisation files of the data folder are listed whatever the case of their suffix, each marked only when the
// user's language is its first piece exactly; a choice records the file and its language and warns that it takes
// effect at the next start.
TEST_F(PreferenceLists, LanguageListAndChoice) {
    WriteTestFile(mBase + "/install/data/French.CORVANA.LOC", "");
    WriteTestFile(mBase + "/install/data/notes.txt", "");
    SetLanguage(cWString(u"french.corvana.loc"));
    cListedItems items = ListItems(nIds::kLanguage);
    EXPECT_EQ(items.labels.size(), 2u);
    const int32_t french = IdOfLabel(items, "[French] ");
    ASSERT_GT(french, 0);
    EXPECT_TRUE(items.marked.empty()) << "\"french\" is not \"French\"";

    ApplyPreferenceChoice(nullptr, nIds::kLanguage, french);
    EXPECT_EQ(Narrow(GetLocFileName()), "French.CORVANA.LOC");
    EXPECT_EQ(Narrow(GetLanguageName()), "French");
    EXPECT_EQ(Narrow(PreferenceValueLabel(nIds::kLanguage)), "[French] ");
    ASSERT_EQ(Shown().size(), 1u);
    items = ListItems(nIds::kLanguage);
    EXPECT_EQ(items.marked, std::vector<int32_t>{french});
}

// Each fixed list: its ids in order and the current one marked; a choice changes the setting it names.
TEST_F(PreferenceLists, FixedListsMarkTheCurrentEntryAndAChoiceSetsIt) {
    struct cCase {
        const char* name;
        int32_t gadget;
        std::function<void()> setCurrent;
        std::vector<int32_t> ids;
        std::vector<int32_t> marked;
        int32_t choice;
        std::function<bool()> chosen;
    };
    const std::vector<cCase> cases = {
        {"pen input", nIds::kPenInput, [] { SetWintabPreferred(true); }, {1, 0}, {1}, 0,
         [] { return !IsWintabPreferred(); }},
        {"reminder", nIds::kReminderMode, [] { PreferencesValues().reminderMode = 1; }, {0, 1, 2}, {1}, 0,
         [] { return PreferencesValues().reminderMode == 0; }},
        {"interface scale", nIds::kInterfaceScale, [] { SetConfiguredUiScale(2); }, {1, 2, 3}, {2}, 3,
         [] { return GetConfiguredUiScale() == 3; }},
        {"requester effect", nIds::kEffectKind, [] { GetBackgroundEffect()->mType = 14; },
         {16, 13, 14, 10, 11, 12, 15}, {14}, 10, [] { return GetBackgroundEffect()->mType == 10; }},
        {"tooltips", nIds::kTooltips, [] { SetTooltipMode(1); }, {0, 1, 2}, {1}, 0,
         [] { return GetTooltipMode() == 0; }},
        {"file chooser", nIds::kFileChooser, [] { SetUseSystemFileDialogs(true); }, {0, 1}, {0}, 1,
         [] { return !GetUseSystemFileDialogs(); }},
        {"file chooser, own browser", nIds::kFileChooser, [] { SetUseSystemFileDialogs(false); }, {0, 1}, {1}, 0,
         [] { return GetUseSystemFileDialogs(); }},
        {"cursor", nIds::kCursor, [] { GetMainSettings().cursorStyle = 3; }, {0, 1, 2, 3, 4, 5, 6, 7}, {3}, 5,
         [] { return GetMainSettings().cursorStyle == 5; }},
        {"scrub mode", nIds::kScrubMode, [] { SetScrubMode(2); }, {1, 2, 3}, {3}, 1,
         [] { return GetScrubMode() == 0; }},
        {"sampling rate", nIds::kSamplingRate, [] { nSound::SetMixerSamplingRate(22050); },
         {1, 2, 3, 4, 5, 6, 7}, {4}, 7, [] { return nSound::GetMixerSamplingRate() == 48000; }},
        {"sampling rate not listed", nIds::kSamplingRate, [] { nSound::SetMixerSamplingRate(32000); },
         {1, 2, 3, 4, 5, 6, 7}, {}, -1, [] { return nSound::GetMixerSamplingRate() == 32000; }},
        {"start-up mode", nIds::kStartupMode, [] { SetStartupMode(kStartupKeepSettings); }, {1, 5, 2, 3}, {5}, 3,
         [] { return GetStartupMode() == kStartupFromTemplate; }},
        {"before the first image", nIds::kPreBehaviour, [] { LayerDefaults().preBehaviour = 2; }, {0, 1, 2, 3},
         {2}, 1, [] { return LayerDefaults().preBehaviour == 1 && LayerDefaults().postBehaviour == 3; }},
        {"after the last image", nIds::kPostBehaviour, [] { LayerDefaults().postBehaviour = 2; }, {0, 1, 2, 3},
         {2}, 0, [] { return LayerDefaults().postBehaviour == 0; }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.setCurrent();
        const cListedItems items = ListItems(c.gadget);
        EXPECT_EQ(items.ids, c.ids);
        EXPECT_EQ(items.marked, c.marked);
        ApplyPreferenceChoice(nullptr, c.gadget, c.choice);
        EXPECT_TRUE(c.chosen());
    }
    EXPECT_EQ(Narrow(PreferenceValueLabel(nIds::kSamplingRate)), "*****");
    nSound::SetMixerSamplingRate(44100);
    EXPECT_EQ(Narrow(PreferenceValueLabel(nIds::kSamplingRate)), "44100");
    // The interface scale tells that it changes at the next start.
    EXPECT_EQ(Shown().size(), 1u);
}

// A reminder that saves by itself needs two backups: choosing it with fewer sets two, with more keeps them.
TEST_F(PreferenceLists, SavingReminderNeedsTwoBackups) {
    for (const auto& [before, after] : {std::pair{0, 2}, std::pair{5, 5}}) {
        PreferencesValues().backups = before;
        ApplyPreferenceChoice(nullptr, nIds::kReminderMode, kSaveAlarmSave);
        EXPECT_EQ(PreferencesValues().reminderMode, kSaveAlarmSave);
        EXPECT_EQ(PreferencesValues().backups, after) << before;
    }
}

// The backup folder list: beside the project or a folder the user chooses; a cancelled chooser changes nothing.
TEST_F(PreferenceLists, BackupFolderChoice) {
    EXPECT_EQ(ListItems(nIds::kBackupFolderButton).marked, std::vector<int32_t>{0});
    ApplyPreferenceChoice(nullptr, nIds::kBackupFolderButton, 1);
    EXPECT_EQ(PreferencesValues().backupFolderMode, 0) << "cancelled";
    FolderAnswer() = mBase;
    ApplyPreferenceChoice(nullptr, nIds::kBackupFolderButton, 1);
    EXPECT_EQ(PreferencesValues().backupFolderMode, 1);
    EXPECT_EQ(Narrow(PreferencesValues().backupFolder.GetText()).rfind(mBase, 0), 0u);
    EXPECT_EQ(ListItems(nIds::kBackupFolderButton).marked, std::vector<int32_t>{1});
    ApplyPreferenceChoice(nullptr, nIds::kBackupFolderButton, 0);
    EXPECT_EQ(PreferencesValues().backupFolderMode, 0);
}

// The start-up templates by their names (the file name for a template without one), kept whole; a choice names the
// file, and the row shows the template's name, or the no-template text for a file that cannot be read.
TEST_F(PreferenceLists, StartupTemplateList) {
    const cFilePath folder = ProjectTemplatesFolder();
    WriteTestFile(Narrow(cFilePath::Combine(folder, u"portrait.ini").GetText()),
                  "[project]\nname=Portrait/Tall\nwidth=720\n");
    WriteTestFile(Narrow(cFilePath::Combine(folder, u"bare.ini").GetText()), "[project]\nwidth=100\n");
    const cListedItems items = ListItems(nIds::kStartupTemplate);
    ASSERT_EQ(items.labels.size(), 2u);
    const int32_t portrait = IdOfLabel(items, "Portrait/Tall");
    ASSERT_GE(portrait, 0);
    EXPECT_GE(IdOfLabel(items, "bare.ini"), 0);
    for (const uint32_t flags : items.flags)
        EXPECT_EQ(flags & kMenuItemNoSplit, kMenuItemNoSplit);
    ApplyPreferenceChoice(nullptr, nIds::kStartupTemplate, portrait);
    EXPECT_EQ(Narrow(GetStartupTemplate()), "portrait.ini");
    EXPECT_EQ(Narrow(StartupTemplateLabel()), "Portrait/Tall");
    SetStartupTemplate(cWString(u"gone.ini"));
    EXPECT_EQ(StartupTemplateLabel(), GetLocalizedText(121331));
}

// The installed schemes, the current one marked; a choice makes it current. The colour list shows the 47 colours
// with their swatches, the edited one marked; a choice makes another the edited one.
TEST_F(PreferenceLists, SchemeAndColourLists) {
    cListedItems schemes = ListItems(nIds::kScheme);
    ASSERT_EQ(schemes.labels, std::vector<std::string>{"plain"});
    EXPECT_TRUE(schemes.marked.empty());
    EXPECT_EQ(PreferenceValueLabel(nIds::kScheme), GetLocalizedText(21215));
    ApplyPreferenceChoice(nullptr, nIds::kScheme, 0);
    EXPECT_EQ(GetColorScheme().mLight, 40);
    EXPECT_EQ(ListItems(nIds::kScheme).marked, std::vector<int32_t>{0});
    EXPECT_EQ(Narrow(PreferenceValueLabel(nIds::kScheme)), "plain");

    SetEditedSchemeColor(1);
    cAIMenu menu;
    ASSERT_TRUE(BuildPreferenceList(nIds::kSchemeColor, menu));
    ASSERT_EQ(menu.mCount, cColorScheme::kColorCount);
    for (int32_t i = 0; i < menu.mCount; ++i) {
        EXPECT_EQ(menu.mItems[i].id, i);
        EXPECT_EQ((menu.mItems[i].flags & kMenuItemMarked) != 0, i == 1);
        ASSERT_NE(menu.mItems[i].icon, nullptr);
    }
    ApplyPreferenceChoice(nullptr, nIds::kSchemeColor, 5);
    EXPECT_EQ(GetEditedSchemeColor(), 5);
    EXPECT_EQ(PreferenceValueLabel(nIds::kSchemeColor), GetColorDisplayName(5));
}

// The swatch: the colour inside, a black top row and left column, a white right column and bottom row.
TEST_F(PreferenceLists, SchemeSwatchEdges) {
    std::unique_ptr<cRGBABlock> swatch(MakeSchemeSwatch(0x00336699));
    ASSERT_EQ(swatch->Width(), 14);
    ASSERT_EQ(swatch->Height(), 14);
    EXPECT_EQ(swatch->At(5, 5), ArgbPixel(0xFF336699));
    EXPECT_EQ(swatch->At(5, 0), ArgbPixel(0xFF000000));
    EXPECT_EQ(swatch->At(0, 5), ArgbPixel(0xFF000000));
    EXPECT_EQ(swatch->At(13, 5), ArgbPixel(0xFFFFFFFF));
    EXPECT_EQ(swatch->At(5, 13), ArgbPixel(0xFFFFFFFF));
}

// A scheme saved under a name with another extension is written with "ini", its folder kept as "ColorPath"; loading
// it back names the current scheme after the file.
TEST_F(PreferenceLists, SchemeFilesAreWrittenAsIni) {
    GetColorScheme().mLight = 77;
    std::filesystem::create_directories(mBase + "/schemes");
    ASSERT_TRUE(SaveSchemeToFile(Wide(mBase + "/schemes/mine.txt")));
    EXPECT_TRUE(std::filesystem::exists(mBase + "/schemes/mine.ini"));
    EXPECT_FALSE(std::filesystem::exists(mBase + "/schemes/mine.txt"));
    EXPECT_EQ(Value(u"Main", u"ColorPath"), mBase + "/schemes");
    GetColorScheme().ResetToDefaults();
    WriteTestFile(mBase + "/schemes/other.ini", "[SysColors]\nmLight=12\n");
    LoadSchemeFromFile(Wide(mBase + "/schemes/other.ini"));
    EXPECT_EQ(GetColorScheme().mLight, 12);
    EXPECT_EQ(Narrow(GetColorScheme().mName), "other");
}

} // namespace
