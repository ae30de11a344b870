/*
 * Checks the plug-in commands in two settings. The first fixture installs fake operations that
 * write each call into gHost, so the parsing and the refusal of names can be seen without any
 * library. The second runs the same commands and the menu functions on the real plug-in host with
 * test modules, whose log shows what reached the plug-in. The second depends on the first putting
 * the default operations back in TearDown.
 */
#include "script/plugin_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "script/command_dispatcher.h"
#include "script/internal/plugin_test_support.h"
#include "script/plugin_runs.h"

namespace {

// The host's side as the commands saw it.
struct cHostLog {
    std::vector<std::u16string> loads;
    std::vector<std::u16string> runs; // "name x0 y0 x1 y1 [text]" or "... -" without a text
    std::vector<std::u16string> abouts;
    std::vector<std::u16string> known; // names that load
    int32_t value = 42;
};
// The commands' source has a gHost of its own; both have internal linkage, and the fakes below
// write into this one.
cHostLog gHost;

int32_t Load(const cWString& name) {
    const std::u16string text(name.View());
    gHost.loads.push_back(text);
    // The comparison is exact, so "Other" fails and "Other.so" loads, which sends CvPlugin into
    // its second try with the extension.
    for (const std::u16string& known : gHost.known)
        if (known == text)
            return 1;
    return 0;
}

int32_t RunParameters(const cWString& name, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cWString* text) {
    std::u16string line(name.View());
    for (int32_t value : {x0, y0, x1, y1}) {
        line += u' ';
        for (char c : std::to_string(value))
            line += char16_t(c);
    }
    // A run over 0, 0, 64, 48 reads "Sample 0 0 64 48[x]" with the text "x", "...48[]" with an
    // empty text and "...48 -" with none.
    line += text != nullptr ? u"[" + std::u16string(text->View()) + u"]" : u" -";
    gHost.runs.push_back(line);
    return gHost.value;
}

int32_t RunAbout(const cWString& name) {
    gHost.abouts.push_back(std::u16string(name.View()));
    return 1;
}

class PluginCommands : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(64, 48, u"clip");
        // Clears what an earlier test logged and sets the answer back to 42.
        gHost = {};
        gHost.known = {u"Sample", u"Other.so"};
        cPluginCommandHost host;
        host.load = Load;
        host.runParameters = RunParameters;
        host.runAbout = RunAbout;
        SetPluginCommandHost(host);
    }
    void TearDown() override {
        // A host without operations restores the defaults; without this, later tests in the
        // program would still call the fakes.
        SetPluginCommandHost({});
        cClipTest::TearDown();
    }
    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }
};

TEST_F(PluginCommands, VerbsOfCvPlugin) {
    struct cCase {
        const char16_t* command;
        const char16_t* answer;
        std::vector<std::u16string> runs;
        std::vector<std::u16string> abouts;
    };
    const cCase cases[] = {
        {u"cv_plugin Sample", u"0", {}, {}},
        {u"cv_plugin Sample mount", u"0", {}, {}},
        {u"cv_plugin Sample OPEN", u"42", {u"Sample 0 0 64 48 -"}, {}},
        {u"cv_plugin Sample cmd  paint red", u"42", {u"Sample 0 0 64 48[paint red]"}, {}},
        {u"cv_plugin Sample exec x", u"42", {u"Sample 0 0 64 48[x]"}, {}},
        {u"cv_plugin Sample about", u"1", {}, {u"Sample"}},
        // Four letters are compared: "abo" is no verb.
        {u"cv_plugin Sample abo", u"0", {}, {}},
        // Found only with the extension: the verb runs under that name.
        {u"cv_plugin Other open", u"42", {u"Other.so 0 0 64 48 -"}, {}},
        {u"cv_plugin \"Sample\" about", u"1", {}, {u"Sample"}},
        {u"cv_plugin Missing open", u"error: file not found", {}, {}},
    };
    for (const cCase& c : cases) {
        // The commands are plain ASCII, so narrowing each character keeps the trace readable.
        SCOPED_TRACE(std::string(c.command, c.command + std::char_traits<char16_t>::length(c.command)));
        gHost.runs.clear();
        gHost.abouts.clear();
        EXPECT_EQ(Run(c.command), c.answer);
        EXPECT_EQ(gHost.runs, c.runs);
        EXPECT_EQ(gHost.abouts, c.abouts);
    }
}

TEST_F(PluginCommands, APathGivenByAScriptIsNeverLoaded) {
    for (const char16_t* command : {u"cv_plugin /tmp/evil open", u"cv_plugin \"../plugins/Sample\" open",
                                    u"cv_plugin sub\\Sample open", u"cv_filter /tmp/evil.so 0 0 10 10"}) {
        gHost.loads.clear();
        gHost.runs.clear();
        const std::u16string answer = Run(command);
        // The two commands refuse differently: cv_plugin answers with the error text, cv_filter
        // with 0.
        EXPECT_TRUE(answer == u"error: file not found" || answer == u"0") << std::string(answer.begin(), answer.end());
        // An empty list shows that the name was refused before the host was asked, also on the
        // second try with ".so" added.
        EXPECT_TRUE(gHost.loads.empty());
        EXPECT_TRUE(gHost.runs.empty());
    }
}

TEST_F(PluginCommands, CvFilterPassesTheRectangleAndTheText) {
    EXPECT_EQ(Run(u"cv_filter Sample.so 30 20 -5 4  strength 3"), u"42");
    EXPECT_EQ(Run(u"cv_filter Sample 1 2 3 4"), u"42");
    // The corners arrive unsorted and unclipped, with -5 kept; the second run has an empty text,
    // not a missing one.
    EXPECT_EQ(gHost.runs, (std::vector<std::u16string>{u"Sample 30 20 -5 4[strength 3]", u"Sample 1 2 3 4[]"}));
    // The fake runs any name, so the 0 that stands for a plug-in that is not loaded is set by
    // hand.
    gHost.value = 0;
    EXPECT_EQ(Run(u"cv_filter Missing 0 0 1 1"), u"0");
}

} // namespace

namespace {

// The commands and the menus with the plug-in host itself and the host's test plug-ins.
class PluginCommandsWithHost : public cPluginHostTest {
protected:
    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }
};

TEST_F(PluginCommandsWithHost, CvPluginReachesOnlyThePluginFolders) {
    PutPlugin("plain", mPlugins + "/filter.so");
    PutPlugin("plain", mFolder / "elsewhere/stray.so");
    // The module's parameter export returns 5, which the command passes on as its answer.
    EXPECT_EQ(Run(u"cv_plugin filter open"), u"5");
    EXPECT_EQ(Run(u"cv_plugin filter cmd  blur 3"), u"5");
    const std::string stray = "cv_plugin " + (mFolder / "elsewhere/stray") + " open";
    EXPECT_EQ(Run(Wide(stray).Text()), u"error: file not found");
    EXPECT_EQ(FindPluginByPath((mFolder / "elsewhere/stray.so").c_str()), nullptr);
    // PI_Open is logged once, as the second command finds the plug-in loaded. The clip's corners
    // 0, 0, 400, 200 reach the plug-in as the inclusive area 0, 0, 399, 199.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"filter.so open host=1 version=9 depth=1",
                                                   "filter.so parameters [(null)] area=0,0,399,199",
                                                   "filter.so parameters [blur 3] area=0,0,399,199"}));
}

TEST_F(PluginCommandsWithHost, MenuEntriesRunThePluginOverTheWholeClip) {
    PutPlugin("plain", mPlugins + "/fx/warp.so");
    PutPlugin("hidden", mPlugins + "/quiet.so");
    ScanPlugins();
    // Drops the lines that loading wrote, so that the check at the end sees just the two runs.
    TakeLog();
    ASSERT_EQ(CountPluginMenuPlugins(), 1);
    EXPECT_EQ(Narrow(GetPluginMenuPluginPath(0)), "fx/warp.so");
    EXPECT_EQ(RunPluginMenuPlugin(0), 5);
    // Two plug-ins are loaded, but the hidden one takes no menu index, so 1 is already out of
    // range.
    EXPECT_EQ(RunPluginMenuPlugin(1), 0);

    // An entry a plug-in added runs it with the entry's text.
    AddPluginMenuEntry(Wide(mPlugins + "/fx/warp.so"), cWString(u"warp.so/Tools/Twist"), cWString(u"twist 2"));
    ASSERT_EQ(CountPluginMenuEntries(), 1);
    EXPECT_EQ(Narrow(GetPluginMenuEntryPath(0)), "warp.so/Tools/Twist");
    EXPECT_EQ(RunPluginMenuEntry(0), 5);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"warp.so parameters [(null)] area=0,0,399,199",
                                                   "warp.so parameters [twist 2] area=0,0,399,199"}));
}

} // namespace
