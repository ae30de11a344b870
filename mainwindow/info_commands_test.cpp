// The information commands on a real project and a configuration set in a private folder: clip facts, header texts,
// script strings in the project, clip and user settings, the program's version words and page resizing.
#include "mainwindow/info_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/storyboard/document_conversion.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"
#include "mainwindow/exposure_commands.h"
#include "mainwindow/internal/test_helpers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// Shaped like an identifier, unlike "junk", so the lookup has to compare it with the open
// projects; it belongs to none of them.
constexpr char kUnknownId[] = "01234567-89ab-cdef-0123-456789abcdef";

// Gives each test its own configuration set and one current 64 by 48 project, so the commands,
// which look up the current project and clip themselves, have something to act on.
class InfoCommands : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        InstallInfoCommands();
        // The seams live in a global that outlasts a test, so they are cleared here as well as in
        // TearDown; a test that needs a converted copy installs its own.
        SetInfoCommandSeams({});
        // The template has to be on disk before Initialise is given the install folder.
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        // The pixel aspect of 0.5 differs from the 1.0 that cv_ratio answers without a clip, so a
        // right answer proves that the clip was read.
        mProject = new cStoryboard(64, 48, 24.0, 0.5, 0, 0, false);
        mProject->SetFilePath(PathOf("/tmp/info.crv"));
        mProject->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    void TearDown() override {
        SetInfoCommandSeams({});
        // The base class tears down while the configuration manager still exists, the reverse of
        // the order in SetUp.
        cProjectTest::TearDown();
        cConfigManager::Destroy();
    }

    // Members are initialised in the order they are declared: the folder must come before mBase,
    // which takes its path, and mBase before mConfigHome, which builds on it.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    // Not deleted by this fixture. A test whose command closes the project points this at the
    // replacement, so that it does not dangle.
    cStoryboard* mProject = nullptr;
};

TEST_F(InfoCommands, ClipAndProjectFacts) {
    const struct {
        std::string command;
        std::string answer;
    } cases[] = {
        {"cv_getwidth", "64"},
        {"cv_getheight", "48"},
        {"cv_ratio", "0.500000"},
        {"[cv_getwidth][cv_getheight]", "[64][48]"},
        {"cv_getprojectname", "/tmp/info.crv"},
        {"cv_getuser", Narrow(cConfigManager::Get()->GetSetName())},
        {"cv_version computeros", "LINUX64"},
        {"cv_version ComputerOS extra", "LINUX64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cmd(c.command), c.answer) << c.command;
    // These three depend on the machine and its environment, so only an empty answer counts as a
    // failure.
    EXPECT_FALSE(Cmd("cv_version ComputerName").empty());
    EXPECT_FALSE(Cmd("cv_version UserName").empty());
    EXPECT_FALSE(Cmd("cv_version ComputerLanguage").empty());
    // The brackets make an empty answer visible as an item of its own.
    EXPECT_EQ(Cmd("[cv_version History]"), "[]");
    // Any other word: the quoted product name, then the full version.
    const std::string version = Cmd("cv_version whatever");
    // No word at all takes the same final branch as an unknown one.
    EXPECT_EQ(version, Cmd("cv_version"));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the localised tail open.
    EXPECT_EQ(version.rfind("\"CRV Studio 11\" 11.0.8 ", 0), 0u) << version;
}

TEST_F(InfoCommands, HeaderTextsAnswerTheOldText) {
    const std::string id = ProjectId(mProject);
    // The answer is the text from before the change, hence empty on the first write.
    EXPECT_EQ(Cmd("cv_projectheaderinfo " + id + " About this"), "");
    EXPECT_EQ(Narrow(mProject->GetInfo()), "About this");
    // With nothing after the identifier the command only reads; the text stays as it is.
    EXPECT_EQ(Cmd("cv_projectheaderinfo " + id), "About this");
    // Read beforehand, so the test does not assume that a new project has an empty author.
    const std::string author = Narrow(mProject->GetAuthor());
    EXPECT_EQ(Cmd("cv_projectheaderauthor " + id + " Ana"), author);
    EXPECT_EQ(Cmd("[cv_projectheaderauthor " + id + "]"), "[Ana]");
    // The command holds a backslash and an n, which only the notes handler turns into a line
    // break; the answer two lines below turns it back, so a script gets its notes on one line.
    EXPECT_EQ(Cmd("cv_projectheadernotes " + id + " one\\ntwo"), "");
    EXPECT_EQ(Narrow(mProject->GetNotes()), "one\ntwo");
    EXPECT_EQ(Cmd("cv_projectheadernotes " + id + " three"), "one\\ntwo");
    EXPECT_GT(mNeighbours.storyboardRefreshes, 0);
    // The empty entry leaves no identifier in front of the x.
    for (const std::string& bad : {std::string("junk"), std::string(kUnknownId), std::string()}) {
        for (const char* command : {"cv_projectheaderinfo ", "cv_projectheaderauthor ", "cv_projectheadernotes "})
            EXPECT_EQ(Cmd(command + bad + " x"), "error") << command << bad;
    }
    EXPECT_EQ(Narrow(mProject->GetInfo()), "About this");
}

TEST_F(InfoCommands, ScriptStringsInProjectClipAndUserSettings) {
    const struct {
        const char* write;
        const char* read;
    } stores[] = {{"cv_writeprojectstring", "cv_readprojectstring"},
                  {"cv_writeclipstring", "cv_readclipstring"},
                  {"cv_writeuserstring", "cv_readuserstring"}};
    for (const auto& s : stores) {
        const std::string write = s.write;
        const std::string read = s.read;
        EXPECT_EQ(Cmd(read + " Script Missing"), "") << read;
        EXPECT_EQ(Cmd("[" + read + " Script Missing]"), "[]") << read;
        // Everything after the key is the default, blanks included, without quotes.
        EXPECT_EQ(Cmd(read + " Script Missing the default text"), "the default text") << read;
        EXPECT_EQ(Cmd(write + " \"My Section\" Key a value with blanks"), "") << write;
        // The stored value must win over the default given here.
        EXPECT_EQ(Cmd(read + " \"My Section\" Key fallback"), "a value with blanks") << read;
    }
    // Each store keeps its own.
    EXPECT_EQ(Cmd("cv_writeclipstring S K clip"), "");
    // The same section and key in the project must still be unset after the clip's write, so the
    // default comes back.
    EXPECT_EQ(Cmd("cv_readprojectstring S K none"), "none");
    EXPECT_EQ(Narrow(mProject->GetSettings().GetString(u"S", u"K", u"none")), "none");
    EXPECT_EQ(Narrow(GetCurrentProject()->mSettings.GetString(u"S", u"K", u"")), "clip");
    EXPECT_EQ(Narrow(GetConfigString(u"My Section", u"Key", u"")), "a value with blanks");
}

// A script must not move the folders the program loads code from or writes to.
TEST_F(InfoCommands, UserStringsNamingProgramFoldersAreRefused) {
    for (const char* key : {"PluginsDir", "pluginsdir", "AutoBackupFolder"}) {
        EXPECT_EQ(Cmd(std::string("cv_writeuserstring Main ") + key + " /tmp/evil"), "ERROR -1") << key;
        // The default comes back only if the refused write stored nothing.
        EXPECT_EQ(Narrow(GetConfigString(u"Main", Wide(key), u"<unset>")), "<unset>") << key;
    }
    // Only the ending of a key counts: "Director" begins with "Dir" but ends in "tor", so it is
    // written.
    EXPECT_EQ(Cmd("cv_writeuserstring Main Director yes"), "");
    EXPECT_EQ(Cmd("cv_writeuserstring Main LastImagePath /tmp"), "");
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Director", u"")), "yes");
}

// The seam is a plain function pointer, so its lambda cannot capture; it reports what it made and
// was given through these globals.
cStoryboard* gConverted = nullptr;
bool gConvertOption = false;

TEST_F(InfoCommands, ResizePageReplacesTheCurrentProject) {
    // Kept as text because the project is closed by the time it is compared.
    const std::string old = ProjectId(mProject);
    EXPECT_EQ(Cmd("cv_resizepage 0 10 0"), "ERROR -1");
    EXPECT_EQ(Cmd("cv_resizepage 70000 10 0"), "ERROR -1"); // refused before anything is made
    EXPECT_EQ(Cmd("cv_resizepage 10 2000000000 0"), "ERROR -1");
    EXPECT_EQ(GetCurrentStoryboard(), mProject);
    // Mode 7 counts as 0: a new empty project of the size, same format and path; the old one is closed.
    EXPECT_EQ(Cmd("cv_resizepage 100 80 7"), "");
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(ProjectId(made), old);
    EXPECT_EQ(made->GetWidth(), 100);
    EXPECT_EQ(made->GetHeight(), 80);
    EXPECT_DOUBLE_EQ(made->GetPixelAspectRatio(), 0.5);
    EXPECT_EQ(Narrow(made->GetPath().GetText()), "/tmp/info.crv");
    // Only the pointer's value is looked up; the closed project must not be dereferenced.
    EXPECT_EQ(GetOpenProjects().IndexOf(mProject), -1);
    mProject = made;

    // The converted copy of modes 1 and 2 comes from its seam; without it they fail.
    EXPECT_EQ(Cmd("cv_resizepage 50 40 1"), "ERROR -1");
    EXPECT_EQ(GetCurrentStoryboard(), made);
    cInfoCommandSeams seams;
    seams.createConvertedCopy = [](cStoryboard* project, int32_t width, int32_t height, bool option) {
        gConvertOption = option;
        gConverted = new cStoryboard(width, height, project->GetFrameRate(), project->GetPixelAspectRatio(),
                                     project->GetFieldOrder(), project->GetStartFrame(), false);
        return gConverted;
    };
    SetInfoCommandSeams(seams);
    EXPECT_EQ(Cmd("[cv_resizepage 50 40 2]"), "[]");
    EXPECT_EQ(GetCurrentStoryboard(), gConverted);
    // The flag starts out false and is true only when the command passes mode 2 on.
    EXPECT_TRUE(gConvertOption);
    EXPECT_EQ(GetOpenProjects().IndexOf(made), -1);
}

// The converting forms with the copy the program installs: mode 1 centres the pictures in the new page, mode 2 scales
// them to it; either way the copy replaces the project.
TEST_F(InfoCommands, ResizePageConvertsThePictures) {
    SetInfoCommandSeams({[](cStoryboard* project, int32_t width, int32_t height, bool option) {
        return CreateConvertedCopy(project, width, height, project->GetFieldOrder(), project->GetPixelAspectRatio(),
                                   project->GetFrameRate(), option ? kConvertResize : 0);
    }});
    cRGBABlock page(64, 48);
    const uint32_t grey = 0xFF808080;
    // An opaque fill of the whole page means that any transparent pixel found later is a border
    // added by the conversion.
    page.Fill(&grey);
    ASSERT_EQ(GetCurrentProject()->mCurrentLayer->SetImage(page, 0, nullptr), 1);
    // The second page scales the first one's centred picture, borders and all.
    const struct {
        std::string command;
        int32_t width, height;
        // Mode 1 puts the 64 by 48 picture at (128-64)/2 = 32 and (96-48)/2 = 24, so (32,24) is
        // its first pixel and (31,23) lies just outside. Mode 2 then shrinks that page to a
        // quarter, leaving the picture at x 8 to 23 and y 6 to 17: (12,10) is inside, (2,2) in the
        // border.
        int32_t insideX, insideY, outsideX, outsideY;
    } cases[] = {
        {"cv_resizepage 128 96 1", 128, 96, 32, 24, 31, 23},
        {"cv_resizepage 32 24 2", 32, 24, 12, 10, 2, 2},
    };
    // Each case converts the result of the one before, so this follows the project about to be
    // replaced.
    cStoryboard* before = mProject;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Cmd(c.command), "");
        cStoryboard* made = GetCurrentStoryboard();
        ASSERT_NE(made, before);
        EXPECT_EQ(GetOpenProjects().IndexOf(before), -1);
        EXPECT_EQ(made->GetWidth(), c.width);
        cMultiProject* clip = GetCurrentProject();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->mWidth, c.width);
        EXPECT_EQ(clip->mHeight, c.height);
        cRGBABlock image(c.width, c.height);
        ASSERT_EQ(clip->mCurrentLayer->GetImage(image, 0), 1);
        EXPECT_EQ(image.At(c.insideX, c.insideY).a, 255);
        EXPECT_EQ(image.At(c.outsideX, c.outsideY).a, 0);
        before = made;
    }
    mProject = before;
}

// cv_framerate's time-stretch form: a copy at the new rate, every frame number scaled, takes the project's place and
// keeps its file; the old rate is answered.
TEST_F(InfoCommands, FrameRateTimeStretchReplacesTheProject) {
    // The fixture installs the information commands only; cv_framerate comes from this other set.
    InstallExposureCommands();
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(0, 4));
    ASSERT_EQ(layer->mLastFrame, 4);
    EXPECT_EQ(Cmd("cv_framerate 48 timestretch"), "24.000000");
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, mProject);
    EXPECT_EQ(GetOpenProjects().IndexOf(mProject), -1);
    mProject = made;
    EXPECT_DOUBLE_EQ(made->GetFrameRate(), 48.0);
    EXPECT_EQ(made->GetWidth(), 64);
    EXPECT_EQ(Narrow(made->GetPath().GetText()), "/tmp/info.crv");
    // Frames 0 to 4 are five frames; at twice the rate they become ten, so the last one is 9 and
    // not 8.
    EXPECT_EQ(GetCurrentProject()->mCurrentLayer->mLastFrame, 9);
    EXPECT_EQ(Cmd("cv_framerate 1 info"), "48.000000 48.000000");
    // The command table outlives the test, so the row is emptied again.
    SetCommandHandler("cv_framerate", nullptr);
}

// A rate far beyond any clip's, or too slow for one, is held to the rates a clip plays at.
TEST_F(InfoCommands, FrameRateHoldsAFarRate) {
    InstallExposureCommands();
    EXPECT_EQ(Cmd("cv_framerate 1e308"), "24.000000");
    EXPECT_DOUBLE_EQ(GetCurrentStoryboard()->GetFrameRate(), 200.0);
    // The old rate answered is the held 200, not the 1e308 that was asked for.
    EXPECT_EQ(Cmd("cv_framerate 1e-300"), "200.000000");
    EXPECT_DOUBLE_EQ(GetCurrentStoryboard()->GetFrameRate(), 0.01);
    SetCommandHandler("cv_framerate", nullptr);
}

} // namespace
