#include "tools/framework/tool_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/pen.h"
#include "tools/crop/crop_tool.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

std::string PresetText(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// A kind number that no library of the program registers, for a tool that refuses every section naming "Broken".
constexpr int32_t kRefusingKind = 1011;

int32_t RefuseBroken(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    return GetConfigFileString(file, section, cWString(u"Broken"), cWString()).IsEmpty() ? 1 : 0;
}

int32_t SaveNothingMuch(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    SetConfigFileString(file, section, cWString(u"Fine"), cWString(u"1"));
    return 1;
}

cTool* MakeRefusingTool() {
    cTool* tool = static_cast<cTool*>(::operator new(sizeof(cTool)));
    InitToolBase(tool);
    tool->LoadPreset = RefuseBroken;
    tool->SavePreset = SaveNothingMuch;
    return tool;
}

int32_t CollectEntry(const cWString& section, const cWString& key, const cWString& value, void* data) {
    (void)section;
    static_cast<std::vector<std::string>*>(data)->push_back(PresetText(key) + "=" + PresetText(value));
    return 0;
}

class ToolPresets : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        Start();
        RegisterAirbrushTool();
        RegisterPenTool();
        RegisterCropTool();
    }
    void TearDown() override {
        RegisterToolFactory(kRefusingKind, nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        ClearKeptToolPresets();
        cConfigManager::Destroy();
    }
    void Start() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), MultiByteToWString((mBase + "/root").c_str(), 1));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    std::string SetFolder() const { return PresetText(cConfigManager::Get()->GetSetFolder().GetText()); }
    // The settings as the next run finds them: written, and the kinds gone with the run.
    void Restart() {
        ASSERT_TRUE(SaveConfiguration());
        FreeToolKindTools();
        DestroyToolKinds();
        cConfigManager::Destroy();
        Start();
    }
    void Store(const char16_t* section, const char16_t* key, const char16_t* value) {
        SetConfigString(cWString(section), cWString(key), cWString(value));
    }
    // A section's entries in key order, "key=value" joined by ";" (the file keeps its keys in lower case), without
    // the profile's selected point; "-" when the file has no such section.
    static std::string Section(const cWString& name) {
        if (!GetConfigFile(nullptr)->HasSection(name))
            return "-";
        std::vector<std::string> entries;
        EnumerateConfigFileKeys(nullptr, name, CollectEntry, &entries);
        // A profile read back selects its last inner point, whichever was selected when it was written.
        std::erase_if(entries, [](const std::string& entry) { return entry.rfind("prof_current=", 0) == 0; });
        std::sort(entries.begin(), entries.end());
        std::string text;
        for (const std::string& entry : entries)
            text += entry + ";";
        return text;
    }
    static int32_t BinCount(int32_t number) {
        int32_t count = 0;
        for (cTool* preset = GetToolKind(number)->firstPreset; preset != nullptr; preset = preset->next)
            ++count;
        return count;
    }
    static std::vector<std::string> Unread() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < GetUnreadToolPresetCount(); ++i)
            names.push_back(PresetText(GetUnreadToolPresetAt(i)));
        return names;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", (mBase + "/xdg").c_str()};
};

} // namespace

// The current instance and the bin of each kind come back in the next run as they were written: a second save after
// the reload writes the same sections, and the setting changed in the first run is among them.
TEST_F(ToolPresets, CurrentInstanceAndBinSurviveTheNextRun) {
    const struct {
        int32_t kind;
        const char16_t* key;   // a setting that the tool's sections hold
        const char16_t* value; // changed to this before the first save
        int32_t presets;       // copies of the instance put in the bin
    } cases[] = {
        {kToolKindAirbrush, u"radius", u"7.00", 2},
        {kToolKindPen, u"radius", u"3.50", 1},
        {kToolKindCrop, u"ratio", u"2.500000", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        LoadToolSettings();
        Store(u"edit", c.key, c.value);
        cTool* tool = GetToolOfKind(c.kind);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->LoadPreset(tool, nullptr, cWString(u"edit")), 0);
        for (int32_t i = 0; i < c.presets; ++i) {
            cTool* copy = AddToolCopyToBin(tool);
            ASSERT_NE(copy, nullptr);
            ASSERT_NE(copy->LoadPreset(copy, nullptr, cWString(u"edit")), 0);
        }
        SaveToolSettings();
        EXPECT_EQ(GetCurrentTool(), nullptr);
        const cWString current = ToolPresetSectionName(c.kind, 0);
        const std::string first = Section(current);
        EXPECT_NE(first.find(PresetText(cWString(c.key)) + "=" + PresetText(cWString(c.value)) + ";"),
                  std::string::npos)
            << first;
        EXPECT_EQ(Section(ToolKindSectionName(c.kind)), "num=" + std::to_string(c.presets) + ";");
        const std::string lastPreset = Section(ToolPresetSectionName(c.kind, c.presets));
        EXPECT_EQ(lastPreset, first);

        ASSERT_NO_FATAL_FAILURE(Restart());
        LoadToolSettings();
        EXPECT_TRUE(Unread().empty());
        EXPECT_EQ(BinCount(c.kind), c.presets);
        // Read sections leave the file until the end of the run.
        EXPECT_EQ(Section(current), "-");
        EXPECT_EQ(Section(ToolPresetSectionName(c.kind, 1)), "-");
        SaveToolSettings();
        EXPECT_EQ(Section(current), first);
        EXPECT_EQ(Section(ToolPresetSectionName(c.kind, c.presets)), lastPreset);
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// Start-up makes the last brush kind current again; the custom brush and the scribbles kinds give the pen.
TEST_F(ToolPresets, LastBrushKindBecomesCurrent) {
    const struct {
        const char16_t* stored; // null: no "tools" section
        int32_t current;
    } cases[] = {{nullptr, kToolKindPen}, {u"0", kToolKindAirbrush}, {u"5", kToolKindPen},
                 {u"12", kToolKindPen},   {u"14", kToolKindPen},     {u"2", kToolKindPen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        if (c.stored != nullptr)
            Store(u"tools", u"current", c.stored);
        LoadToolSettings();
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.current);
        SaveToolSettings();
        EXPECT_EQ(PresetText(GetConfigString(cWString(u"tools"), cWString(u"current"), cWString())),
                  std::to_string(c.current));
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// The first run takes each kind's bin from "defaulttools.conf"; once the kind has a counter the file is not read
// again. A preset that its tool refuses there is left out.
TEST_F(ToolPresets, FirstRunSeedsTheBinFromTheDefaultTools) {
    ASSERT_TRUE(WriteTestFile(SetFolder() + "/defaulttools.conf",
                              "[tooltype 0]\nnum=2\n[tooltype 0-1]\nRadius=5.00\n[tooltype 0-2]\nRadius=9.00\n"
                              "[tooltype 1011]\nnum=2\n[tooltype 1011-1]\nBroken=1\n[tooltype 1011-2]\nFine=1\n"));
    RegisterToolFactory(kRefusingKind, MakeRefusingTool);
    LoadToolSettings();
    EXPECT_EQ(BinCount(kToolKindAirbrush), 2);
    EXPECT_EQ(BinCount(kRefusingKind), 1);
    EXPECT_EQ(BinCount(kToolKindPen), 0);
    SaveToolSettings();
    EXPECT_NE(Section(ToolPresetSectionName(kToolKindAirbrush, 2)).find("radius=9.00;"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(Restart());
    RegisterToolFactory(kRefusingKind, MakeRefusingTool);
    ASSERT_TRUE(WriteTestFile(SetFolder() + "/defaulttools.conf", "[tooltype 0]\nnum=5\n"));
    LoadToolSettings();
    EXPECT_EQ(BinCount(kToolKindAirbrush), 2);
}

// A preset that cannot be read is kept in the settings and named: the sections of a kind the program cannot make
// stay as they are, a section its tool refuses is written back after the kind's bin, a section that a counter names
// but the file lacks is named too.
TEST_F(ToolPresets, UnreadPresetsAreKeptAndNamed) {
    Store(u"tooltype 9", u"num", u"1");
    Store(u"tooltype 9-0", u"Font", u"Sans");
    Store(u"tooltype 9-1", u"Font", u"Serif");
    Store(u"tooltype 1011", u"num", u"3");
    Store(u"tooltype 1011-1", u"Broken", u"1");
    Store(u"tooltype 1011-2", u"Fine", u"1");
    Store(u"tooltype 0", u"num", u"1");
    RegisterToolFactory(kRefusingKind, MakeRefusingTool);
    LoadToolSettings();
    EXPECT_EQ(Unread(), (std::vector<std::string>{"tooltype 0-1", "tooltype 9-0", "tooltype 9-1", "tooltype 1011-1",
                                                  "tooltype 1011-3"}));
    EXPECT_EQ(BinCount(kRefusingKind), 1);
    SaveToolSettings();
    EXPECT_EQ(Section(u"tooltype 9-0"), "font=Sans;");
    EXPECT_EQ(Section(u"tooltype 9-1"), "font=Serif;");
    EXPECT_EQ(Section(u"tooltype 9"), "num=1;");
    // The preset read comes first, the refused one after it, as it was read.
    EXPECT_EQ(Section(u"tooltype 1011-1"), "fine=1;");
    EXPECT_EQ(Section(u"tooltype 1011-2"), "broken=1;");
    EXPECT_EQ(Section(u"tooltype 1011"), "num=2;");
    // The airbrush's bin is empty now: its counter says so, so the next run asks for nothing that is gone.
    EXPECT_EQ(Section(u"tooltype 0"), "num=0;");
}

// The ".ini" files of the "Brushes" folder (letter case ignored) join their kind's bin; a file without "ToolType" and
// files of other names are skipped. Their presets are not copied into the settings.
TEST_F(ToolPresets, ToolFilesJoinTheirKindsBin) {
    const std::string brushes = SetFolder() + "/Brushes";
    ASSERT_TRUE(WriteTestFile(brushes + "/soft.ini", "[CRV Tool]\nToolType=0\nRadius=4.00\n"));
    ASSERT_TRUE(WriteTestFile(brushes + "/HARD.INI", "[CRV Tool]\nToolType=2\nRadius=2.00\n"));
    ASSERT_TRUE(WriteTestFile(brushes + "/none.ini", "[CRV Tool]\nRadius=2.00\n"));
    ASSERT_TRUE(WriteTestFile(brushes + "/notes.txt", "[CRV Tool]\nToolType=0\n"));
    Store(u"tooltype 0", u"num", u"0");
    Store(u"tooltype 2", u"num", u"0");
    static std::vector<std::string> notices;
    notices.clear();
    SetToolFileNotice([](const cWString& text) { notices.push_back(PresetText(text)); });
    LoadToolSettings();
    SetToolFileNotice(nullptr);
    ASSERT_EQ(BinCount(kToolKindAirbrush), 1);
    ASSERT_EQ(BinCount(kToolKindPen), 1);
    // Each file read is named with its place in the folder's listing, where every name counts.
    std::vector<std::string> expected;
    int32_t place = 0;
    for (const auto& entry : std::filesystem::directory_iterator(brushes)) {
        const std::string name = entry.path().filename().string();
        if (name == "soft.ini" || name == "HARD.INI")
            expected.push_back("Tools " + std::to_string(place) + ": " + name);
        ++place;
    }
    EXPECT_EQ(notices, expected);
    const cTool* soft = GetToolKind(kToolKindAirbrush)->firstPreset;
    ASSERT_NE(soft->presetPath, nullptr);
    EXPECT_EQ(std::string(soft->presetPath), brushes + "/soft.ini");
    // The files' presets stay in their files: the next run has each of them once.
    ASSERT_NE(AddToolCopyToBin(GetToolOfKind(kToolKindAirbrush)), nullptr);
    SaveToolSettings();
    EXPECT_EQ(Section(u"tooltype 0"), "num=1;");
    EXPECT_EQ(Section(u"tooltype 0-2"), "-");
    EXPECT_EQ(Section(u"tooltype 2"), "num=0;");
    ASSERT_NO_FATAL_FAILURE(Restart());
    LoadToolSettings();
    EXPECT_EQ(BinCount(kToolKindAirbrush), 2);
    EXPECT_EQ(BinCount(kToolKindPen), 1);
}
