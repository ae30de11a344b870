// The custom panels' records, command texts and the checks on panels from outside.
#include "panels/custom/custom_panel.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/config_file.h"

namespace {

class CustomPanelRecordsTest : public testing::Test {
protected:
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
    }
};

TEST_F(CustomPanelRecordsTest, APanelRoundTripsThroughItsRecordAndReloadedIdsStayUnique) {
    auto* panel = new cCustomPanel();
    panel->name = u"Mine";
    panel->editMode = true;
    cCustomPanelElement button;
    button.kind = kCustomPanelButton;
    button.commands.Append(cWString(u"Cmd:cv_layercreate A"));
    button.commands.Append(cWString());
    button.commands.Append(cWString(u"Tlx:C:\\scripts\\run.tlx"));
    panel->elements.push_back(button);
    cConfigFile config;
    panel->Save(config, u"ToolBox", u"", true, u"Folder/", false);
    // An empty line is still counted; edit mode on is written as 0; the script line is relocated in the file only.
    EXPECT_EQ(config.GetInt(u"ToolBox", u"0_count", 0), 3);
    EXPECT_EQ(config.GetInt(u"ToolBox", u"_editable", -1), 0);
    EXPECT_EQ(config.GetString(u"ToolBox", u"0_cmd2", u""), cWString(u"Tlx:Folder/run.tlx"));
    EXPECT_EQ(panel->elements[0].commands[2], cWString(u"Tlx:C:\\scripts\\run.tlx"));
    EXPECT_EQ(CheckCustomPanelRecords(config, u"ToolBox"), 0);

    auto* copy = new cCustomPanel();
    copy->Load(config, u"ToolBox", u"");
    ASSERT_EQ(copy->elements.size(), 1u);
    EXPECT_EQ(copy->name, cWString(u"Mine"));
    EXPECT_TRUE(copy->editMode);
    EXPECT_EQ(copy->elements[0].commands.Count(), 3);
    EXPECT_EQ(copy->elements[0].commands[1], cWString());
    // The first panel holds the id already: the loaded element takes a fresh one, so each button has its action.
    EXPECT_NE(copy->elements[0].id, panel->elements[0].id);
}

// The open panels kept in the settings are read without the damaged-file check of panels from outside: their counts
// are clipped to the entries the section holds. Two billion elements, or lines, held the start.
TEST_F(CustomPanelRecordsTest, StoredCountsAreClippedToTheEntriesTheSectionHolds) {
    struct cCase {
        const char16_t* elements;
        const char16_t* lines;
        size_t elementsRead;
        int32_t linesRead;
    };
    // The section holds six keys: the two counts, a type, a name, a text and a line.
    const cCase cases[] = {{u"2000000000", u"1", 6, 1},
                           {u"1", u"2147483647", 1, 6},
                           {u"2147483647", u"2147483647", 6, 6},
                           {u"-2147483648", u"5", 0, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(cNarrowText(cWString(c.elements)).Data());
        cConfigFile config;
        config.SetString(u"ToolBoxList", u"00_count", c.elements);
        config.SetString(u"ToolBoxList", u"000_count", c.lines);
        config.SetString(u"ToolBoxList", u"000_type", u"1");
        config.SetString(u"ToolBoxList", u"000_text", u"Layer");
        config.SetString(u"ToolBoxList", u"000_cmd0", u"Cmd:cv_layercreate A");
        config.SetString(u"ToolBoxList", u"00_name", u"Kept");
        const auto start = std::chrono::steady_clock::now();
        auto* panel = new cCustomPanel();
        panel->Load(config, u"ToolBoxList", u"00");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_EQ(panel->elements.size(), c.elementsRead);
        if (c.elementsRead > 0) {
            EXPECT_EQ(panel->elements[0].text, cWString(u"Layer"));
            EXPECT_EQ(panel->elements[0].commands.Count(), c.linesRead);
        }
        delete panel;
    }
}

TEST_F(CustomPanelRecordsTest, DamagedRecordsAreRefused) {
    struct cCase {
        const char16_t* key;
        const char16_t* value;
    };
    const cCase cases[] = {{u"_count", u"-1"},
                           {u"_count", u"99999999"},
                           {u"0_count", u"-5"},
                           {u"0_keyboardshortcut", u"not-an-identifier"}};
    for (const cCase& c : cases) {
        cConfigFile config;
        config.SetInt(u"ToolBox", u"_count", 1);
        config.SetString(u"ToolBox", c.key, c.value);
        EXPECT_NE(CheckCustomPanelRecords(config, u"ToolBox"), 0) << cNarrowText(cWString(c.key)).Data();
    }
    cConfigFile empty;
    EXPECT_NE(CheckCustomPanelRecords(empty, u"ToolBox"), 0);
}

TEST_F(CustomPanelRecordsTest, CodeRunningLinesAndNamesAreRecognised) {
    for (const char16_t* line : {u"Cmd:cv_x", u"cmd:cv_x", u"Tlx:a.tlx", u"EmbeddedTlx:a\\x", u"Plugin:P", u"Alias:P x",
                                 u"Tool:cv_pen"})
        EXPECT_TRUE(CustomPanelCommandRunsCode(cWString(line))) << cNarrowText(cWString(line)).Data();
    for (const char16_t* line : {u"Key:NewProject", u"Panel:00000000-0000-0000-0000-000000000000", u"Nop:", u""})
        EXPECT_FALSE(CustomPanelCommandRunsCode(cWString(line))) << cNarrowText(cWString(line)).Data();
    EXPECT_EQ(DecodeEmbeddedScript(EncodeEmbeddedScript(u"a\nb")), cWString(u"a\nb\n"));
    const cWStringList quoted = SplitAliasArguments(u"  \"My Plug\" run now");
    EXPECT_EQ(quoted[0], cWString(u"My Plug"));
    EXPECT_EQ(quoted[1], cWString(u"run now"));
    auto* first = new cCustomPanel();
    first->name = u"Tools(3)";
    EXPECT_EQ(DuplicateCustomPanelName(u"Tools(3)"), cWString(u"Tools(1)"));
    auto* second = new cCustomPanel();
    // New panels get the default name, then the smallest free counter.
    EXPECT_NE(second->name, first->name);
}

} // namespace
