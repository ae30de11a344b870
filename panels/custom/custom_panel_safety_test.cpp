// Custom panels from outside: a project's archive round trips and refuses what is damaged, a panel read from it runs
// no script before the user agreed (a run without a screen answers no), its "Tlx:" lines find scripts in its own
// folder only, and the purge deletes only the files the program made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "panels/custom/custom_panel.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

namespace fs = std::filesystem;
namespace nUI = nBase::nUserInteraction;

int gPanelQuestions = 0;
bool gPanelAnswer = false;
std::string gPanelRan;
bool AnswerPanelQuestion(const cWString&, const cWString&, const cWString&) {
    ++gPanelQuestions;
    return gPanelAnswer;
}
void RecordPanelCommand(cCommandContext&, const cWString& arguments) {
    gPanelRan += Narrow(arguments) + ";";
}
int gPanelWarnings = 0;
void CountPanelWarning(const cWString&, const cWString&) {
    ++gPanelWarnings;
}

class CustomPanelSafetyTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        mSet = Narrow(cConfigManager::Get()->GetSetFolder().GetText());
        gPanelQuestions = 0;
        gPanelRan.clear();
        gPanelWarnings = 0;
        nUI::SetYesNoHook(AnswerPanelQuestion);
        nUI::SetWarningHook(CountPanelWarning);
        mBefore = SetCommandHandler("cv_layercreate", RecordPanelCommand);
    }
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        SetCommandHandler("cv_layercreate", mBefore);
        nUI::SetYesNoHook(nullptr);
        nUI::SetWarningHook(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // A project's panel archive holding one panel whose button has the given lines, read back as a project would.
    cCustomPanel* ThroughArchive(const std::vector<const char16_t*>& lines) {
        auto* own = new cCustomPanel();
        own->owner = reinterpret_cast<cStoryboard*>(this);
        cCustomPanelElement button;
        button.kind = kCustomPanelButton;
        button.text = u"Go";
        for (const char16_t* line : lines)
            button.commands.Append(cWString(line));
        own->elements.push_back(button);
        cFileMemory chunk;
        EXPECT_EQ(WriteDocumentCustomPanels(chunk, own->owner), 0);
        chunk.Close();
        delete own;
        chunk.Seek(0, 0);
        auto* other = reinterpret_cast<cStoryboard*>(&chunk);
        EXPECT_EQ(ReadDocumentCustomPanels(chunk, other), 0);
        for (cCustomPanel* panel : CustomPanelList())
            if (panel->owner == other)
                return panel;
        return nullptr;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    std::string mSet;
    tCommandHandler mBefore = nullptr;
};

TEST_F(CustomPanelSafetyTest, APanelFromAProjectAsksOnceBeforeItRunsCode) {
    cCustomPanel* panel = ThroughArchive({u"Cmd:cv_layercreate first", u"Nop:"});
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->foreign);
    ASSERT_EQ(panel->elements.size(), 1u);
    EXPECT_EQ(panel->elements[0].commands[0], cWString(u"Cmd:cv_layercreate first"));
    // No (the answer of a run without a screen): nothing runs, and the next press asks again.
    panel->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 1);
    EXPECT_EQ(gPanelRan, "");
    gPanelAnswer = true;
    panel->RunElement(0);
    panel->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 2);
    EXPECT_EQ(gPanelRan, "first;first;");
}

// A panel imported from a file, declined, the program ended and started again: it still asks, runs nothing until
// Yes, and its script lines still find only its own folder's scripts.
TEST_F(CustomPanelSafetyTest, AnImportedPanelAsksAgainAfterARestartUntilTheUserAgrees) {
    WriteTestFile(mBase + "/outside.tlx", "cv_layercreate outside\n");
    fs::create_directories(mBase + "/from");
    {
        cCustomPanel source;
        cCustomPanelElement button;
        button.kind = kCustomPanelButton;
        button.text = u"Go";
        button.commands.Append(cWString(u"Cmd:cv_layercreate first"));
        button.commands.Append(Wide("Tlx:" + mBase + "/outside.tlx"));
        source.elements.push_back(button);
        cConfigFile file(PathOf(mBase + "/from/panel.bin"));
        source.Save(file, u"ToolBox", u"", false, u"", true);
        ASSERT_EQ(file.Save(), 0);
    }
    gPanelAnswer = false;
    auto* panel = new cCustomPanel();
    ASSERT_TRUE(LoadCustomPanelFile(panel, PathOf(mBase + "/from/panel.bin"), true));
    ASSERT_EQ(panel->elements.size(), 1u);
    ASSERT_EQ(panel->elements[0].commands.Count(), 2);
    panel->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 1);
    const cGUID id = panel->id;
    const cWString folder = panel->scriptFolder.GetText();

    // The end of the program and a new start.
    SaveOpenCustomPanels();
    while (!CustomPanelList().empty())
        delete CustomPanelList().front();
    LoadOpenCustomPanels();
    cCustomPanel* again = FindCustomPanel(id);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->foreign);
    EXPECT_TRUE(again->received);
    EXPECT_EQ(again->scriptFolder.GetText(), folder);
    again->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 2);
    EXPECT_EQ(gPanelRan, "") << "declined: nothing runs";
    gPanelAnswer = true;
    again->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 3);
    EXPECT_EQ(gPanelRan, "first;") << "the script outside its folder never runs";

    // Agreed once, it asks no more, after the next start either.
    SaveOpenCustomPanels();
    while (!CustomPanelList().empty())
        delete CustomPanelList().front();
    LoadOpenCustomPanels();
    ASSERT_NE(FindCustomPanel(id), nullptr);
    FindCustomPanel(id)->RunElement(0);
    EXPECT_EQ(gPanelQuestions, 3);
    EXPECT_EQ(gPanelRan, "first;first;");
}

TEST_F(CustomPanelSafetyTest, AReceivedScriptLineRunsScriptsOfThePanelsOwnFolderOnly) {
    // A script beside the set that a received line names by a path leading out of the panel's folder.
    WriteTestFile(mBase + "/outside.tlx", "cv_layercreate outside\n");
    gPanelAnswer = true;
    const std::string outside = mBase + "/outside.tlx";
    cCustomPanel* panel = ThroughArchive({u"Tlx:../../outside.tlx"});
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->received);
    panel->elements[0].commands[0] = Wide("Tlx:" + outside);
    panel->RunElement(0);
    panel->elements[0].commands[0] = cWString(u"Tlx:../../outside.tlx");
    panel->RunElement(0);
    EXPECT_EQ(gPanelRan, "");
    // The same name inside its folder runs.
    const std::string folder = Narrow(panel->scriptFolder.GetText());
    ASSERT_FALSE(folder.empty());
    WriteTestFile(folder + "/inside.tlx", "cv_layercreate inside\n");
    panel->elements[0].commands[0] = cWString(u"Tlx:CustomPanel 0/inside.tlx");
    panel->RunElement(0);
    EXPECT_EQ(gPanelRan, "inside;");
}

TEST_F(CustomPanelSafetyTest, DamagedArchivesAndFilesAreRefusedAndNamed) {
    // Not an archive: refused, no panel made.
    cFileMemory junk("not a tar archive at all", 24);
    EXPECT_NE(ReadDocumentCustomPanels(junk, nullptr), 0);
    EXPECT_TRUE(CustomPanelList().empty());
    // A panel file whose record announces more elements than it may: refused with a message.
    gPanelWarnings = 0;
    WriteTestFile(mBase + "/bad.bin", "[ToolBox]\n_count=-3\n");
    auto* panel = new cCustomPanel();
    EXPECT_FALSE(LoadCustomPanelFile(panel, PathOf(mBase + "/bad.bin"), true));
    EXPECT_EQ(gPanelWarnings, 1);
    EXPECT_TRUE(panel->elements.empty());
}

TEST_F(CustomPanelSafetyTest, ThePurgeDeletesOnlyTheFilesItMade) {
    const std::string used = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    const std::string unused = "11111111-2222-3333-4444-555555555555";
    for (const std::string& name : std::vector<std::string>{"CustomPanel/" + used + ".ini", "CustomPanel/" + unused + ".ini",
                                    "CustomPanel/" + unused + ".dip", "CustomPanel/mine.ini",
                                    "icons/_" + unused + ".dip", "icons/_mine.dip", "icons/plain.dip"})
        WriteTestFile(mSet + "/" + name, "x");
    auto* panel = new cCustomPanel();
    cCustomPanelElement button;
    button.kind = kCustomPanelButton;
    button.commands.Append(Wide("cbtool:" + used));
    panel->elements.push_back(button);
    PurgeCustomPanelFiles();
    EXPECT_TRUE(fs::exists(mSet + "/CustomPanel/" + used + ".ini"));
    EXPECT_FALSE(fs::exists(mSet + "/CustomPanel/" + unused + ".ini"));
    EXPECT_FALSE(fs::exists(mSet + "/CustomPanel/" + unused + ".dip"));
    EXPECT_FALSE(fs::exists(mSet + "/icons/_" + unused + ".dip"));
    // The user's own files beside them stay.
    EXPECT_TRUE(fs::exists(mSet + "/CustomPanel/mine.ini"));
    EXPECT_TRUE(fs::exists(mSet + "/icons/_mine.dip"));
    EXPECT_TRUE(fs::exists(mSet + "/icons/plain.dip"));
}

} // namespace
