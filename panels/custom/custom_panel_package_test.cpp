// The package writer of custom panels, read back by the system's tar: the package's "config.txt", its licence and its
// splash picture (reduced to fit 290 x 250), and the panel's folder with its record under the package's display
// name and its icons; a licence that cannot be read fails the export and leaves the panel not exported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "document/file/project_file.h"
#include "formats/deep_file.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/internal/file_browser_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "panels/custom/custom_panel.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the user does in the package dialog while it waits in its modal loop, one step per idle pass that finds it in
// front: a text typed into a field and its edit ended, or a click on a button queued on the screen (a button that
// opens a window of its own must be clicked so: the idle pass itself cannot wait in that window's loop).
struct cPackageDialogStep {
    int32_t gadget;
    std::u16string text;
};
nPlatform::cHeadlessDisplay* gPackageDialogScreen = nullptr;
std::vector<cPackageDialogStep> gPackageDialogSteps;
// The unique name field's text as the last step found it.
cWString gPackageDialogUniqueShown;

void StepPackageDialog(void*) {
    cAIRequester* window = FindModalRequester();
    if (window == nullptr || !window->HasGadget(3000) || gPackageDialogSteps.empty())
        return;
    gPackageDialogUniqueShown = cAIRequester::GetGadgetText(window, 1001);
    const cPackageDialogStep step = gPackageDialogSteps.front();
    gPackageDialogSteps.erase(gPackageDialogSteps.begin());
    if (step.text.empty()) {
        QueueGadgetClick(*gPackageDialogScreen, window, step.gadget);
        return;
    }
    cAIRequester::SetStringGadgetText(window, step.gadget, cWString(step.text.c_str()));
    cAIPointerEvent release;
    release.gadget = step.gadget;
    window->SendEvent(201, &release);
}

void SwallowPackageWarning(const cWString&, const cWString&) {}

class CustomPanelPackageTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        mPanel = new cCustomPanel();
        mPanel->name = u"Inks";
        cCustomPanelElement button;
        button.kind = kCustomPanelButton;
        button.text = u"Blue";
        button.commands.Append(cWString(u"ColorA: 0 0 255"));
        cRGBABlock icon(23, 23);
        const cRGBAPixel blue{255, 0, 0, 255};
        icon.FillRect(0, 0, 22, 22, &blue);
        ASSERT_TRUE(button.StoreIcon(&icon));
        mPanel->elements.push_back(button);
        mSettings.uniqueName = u"InkPanel";
        mSettings.name = u"Ink Panel";
        mSettings.author = u"Ada";
    }
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // Writes the package and unpacks it with the system's tar into "out"; the writer's result.
    int32_t Export(const cRGBABlock* splash) {
        const std::string package = mBase + "/inks.crvx";
        cFileBasic file;
        EXPECT_EQ(file.OpenWrite(PathOf(package)), 0);
        const int32_t result = ExportCustomPanelPackage(mPanel, file, mSettings, splash);
        file.Close();
        fs::create_directories(mBase + "/out");
        if (result == 0) {
            EXPECT_EQ(std::system(("tar -xf '" + package + "' -C '" + mBase + "/out'").c_str()), 0);
        }
        return result;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cCustomPanel* mPanel = nullptr;
    cCustomPanelExportSettings mSettings;
};

TEST_F(CustomPanelPackageTest, ThePackageHoldsItsDescriptionLicenceSplashAndPanel) {
    ASSERT_TRUE(WriteTestFile(mBase + "/licence.txt", "Use freely.\n"));
    mSettings.licenceFile = PathOf(mBase + "/licence.txt");
    cRGBABlock splash(600, 300);
    ASSERT_EQ(Export(&splash), 0);
    EXPECT_TRUE(mPanel->exported);
    const std::string out = mBase + "/out";

    const std::string description = ReadTestFile(out + "/config.txt");
    EXPECT_EQ(description.rfind("\xEF\xBB\xBF", 0), 0u) << "the description starts with the byte-order mark";
    const cConfigFile config(PathOf(out + "/config.txt"));
    EXPECT_EQ(Narrow(config.GetString(u"InkPanel", u"name", u"")), "Ink Panel");
    EXPECT_EQ(Narrow(config.GetString(u"InkPanel", u"kind", u"")), "CustomPanel");
    EXPECT_EQ(Narrow(config.GetString(u"InkPanel", u"selected", u"")), "true");
    EXPECT_EQ(Narrow(config.GetString(u"InkPanel", u"arch", u"")), "*/*");
    EXPECT_EQ(config.GetInt(u"InkPanel", u"order", 0), 1000);
    EXPECT_EQ(Narrow(config.GetString(u"GLOBAL", u"author", u"")), "Ada");
    EXPECT_EQ(Narrow(config.GetString(u"GLOBAL", u"copyright", u"<none>")), "<none>") << "an empty text is left out";

    EXPECT_EQ(ReadTestFile(out + "/license/english/license.txt"), "Use freely.\n");
    std::unique_ptr<cRGBABlock> shown(LoadDeepImageFile(PathOf(out + "/splashscreen/english/splashscreen.dip")));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 290);
    EXPECT_EQ(shown->Height(), 145);

    const cConfigFile record(PathOf(out + "/InkPanel/custompanel.bin"));
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"_name", u"")), "Ink Panel");
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"0_cmd0", u"")), "ColorA: 0 0 255");
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"_bin", u"<none>")), "<none>");
    EXPECT_NE(Narrow(record.GetString(u"ToolBox", u"_id", u"")), Narrow(mPanel->id.ToString())) << "a fresh id";
    EXPECT_TRUE(fs::is_regular_file(out + "/InkPanel/custompanel.data/" + Narrow(mPanel->elements[0].iconName)));
    EXPECT_TRUE(fs::is_directory(out + "/InkPanel/custompanel.tlx"));
}

TEST_F(CustomPanelPackageTest, WithoutLicenceOrSplashTheirFoldersAreLeftOutAndAMissingLicenceFails) {
    ASSERT_EQ(Export(nullptr), 0);
    EXPECT_FALSE(fs::exists(mBase + "/out/license"));
    EXPECT_FALSE(fs::exists(mBase + "/out/splashscreen"));
    EXPECT_TRUE(fs::is_regular_file(mBase + "/out/InkPanel/custompanel.bin"));

    mSettings.licenceFile = PathOf(mBase + "/no-such-licence.txt");
    EXPECT_NE(Export(nullptr), 0);
    EXPECT_FALSE(mPanel->exported);
}

// A script line takes its script and the scripts it includes into the package (a missing one is left out); a peer
// that reads the package gets them in its set's script folder, where the line runs them from.
TEST_F(CustomPanelPackageTest, ScriptsAndTheirIncludesTravelWithThePackage) {
    ASSERT_TRUE(WriteTestFile(mBase + "/scripts/run.tlx", "#include helper.tlx\ncv_layercreate Run\n"));
    ASSERT_TRUE(WriteTestFile(mBase + "/scripts/helper.tlx", "cv_layercreate Helper\n"));
    cCustomPanelElement button;
    button.kind = kCustomPanelButton;
    button.text = u"Run";
    button.commands.Append(Wide("Tlx:" + mBase + "/scripts/run.tlx"));
    button.commands.Append(Wide("Tlx:" + mBase + "/scripts/missing.tlx"));
    mPanel->elements.push_back(button);
    ASSERT_EQ(Export(nullptr), 0);
    EXPECT_EQ(ReadTestFile(mBase + "/out/InkPanel/custompanel.tlx/run.tlx"), "#include helper.tlx\ncv_layercreate Run\n");
    EXPECT_TRUE(fs::is_regular_file(mBase + "/out/InkPanel/custompanel.tlx/helper.tlx"));
    EXPECT_FALSE(fs::exists(mBase + "/out/InkPanel/custompanel.tlx/missing.tlx"));
    const cConfigFile record(PathOf(mBase + "/out/InkPanel/custompanel.bin"));
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"1_cmd0", u"")), "Tlx:InkPanel/run.tlx");

    cFileBasic package;
    ASSERT_EQ(package.OpenRead(PathOf(mBase + "/inks.crvx")), 0);
    const size_t before = CustomPanelList().size();
    EXPECT_EQ(ReadReceivedCustomPanels(package, u"From Ada"), 0);
    package.Close();
    ASSERT_EQ(CustomPanelList().size(), before + 1);
    const cCustomPanel* received = CustomPanelList().back();
    EXPECT_TRUE(received->received);
    cFilePath copied = received->scriptFolder;
    copied.AppendComponent(cWString(u"helper.tlx"));
    EXPECT_TRUE(copied.IsFile()) << Narrow(copied.GetText());
}

// The custom brush presets of the buttons go into the package's data folder; a panel file's own preset pair comes in
// under a fresh identifier and a named one under its own, while a tool preset line without a pair stays.
TEST_F(CustomPanelPackageTest, CustomBrushPresetsTravelBothWays) {
    const std::string presets = Narrow(cConfigManager::Get()->GetSetFolderFile(cWString(u"CustomPanel")).GetText());
    const std::string sent = "5e4d0000-0000-4000-8000-0000000000c1";
    ASSERT_TRUE(WriteTestFile(presets + "/" + sent + ".ini", "[CustomBrush]\n"));
    ASSERT_TRUE(WriteTestFile(presets + "/" + sent + ".dip", "picture"));
    mPanel->elements[0].commands.Append(Wide("CBTool:" + sent));
    ASSERT_EQ(Export(nullptr), 0);
    EXPECT_EQ(ReadTestFile(mBase + "/out/InkPanel/custompanel.data/" + sent + ".ini"), "[CustomBrush]\n");
    EXPECT_EQ(ReadTestFile(mBase + "/out/InkPanel/custompanel.data/" + sent + ".dip"), "picture");

    const std::string named = "5e4d0000-0000-4000-8000-0000000000c2";
    const std::string kept = "CTool:5e4d0000-0000-4000-8000-0000000000c3";
    ASSERT_TRUE(WriteTestFile(mBase + "/in/inks.data/cb_0_1.ini", "[CustomBrush]\nfrom=file\n"));
    ASSERT_TRUE(WriteTestFile(mBase + "/in/inks.data/cb_0_1.dip", "pair"));
    ASSERT_TRUE(WriteTestFile(mBase + "/in/inks.data/" + named + ".ini", "[CustomBrush]\nfrom=named\n"));
    ASSERT_TRUE(WriteTestFile(mBase + "/in/inks.bin", "[ToolBox]\n_count=2\n0_type=1\n0_count=3\n0_cmd0=Nop:\n"
                                                      "0_cmd1=CTool:anything\n0_cmd2=CBTool:" + named +
                                                      "\n1_type=1\n1_count=1\n1_cmd0=" + kept + "\n"));
    auto* loaded = new cCustomPanel();
    ASSERT_TRUE(LoadCustomPanelFile(loaded, PathOf(mBase + "/in/inks.bin"), true));
    ASSERT_EQ(loaded->elements.size(), 2u);
    const std::string line = Narrow(loaded->elements[0].commands[1]);
    ASSERT_EQ(line.rfind("CBTool:", 0), 0u) << line;
    const std::string fresh = line.substr(7);
    EXPECT_NE(fresh, named);
    EXPECT_EQ(ReadTestFile(presets + "/" + fresh + ".ini"), "[CustomBrush]\nfrom=file\n");
    EXPECT_EQ(ReadTestFile(presets + "/" + fresh + ".dip"), "pair");
    EXPECT_EQ(Narrow(loaded->elements[0].commands[2]), "CBTool:" + named);
    EXPECT_EQ(ReadTestFile(presets + "/" + named + ".ini"), "[CustomBrush]\nfrom=named\n");
    EXPECT_EQ(Narrow(loaded->elements[1].commands[0]), kept);
}

// The dialog shows the unique name back with dashes for its slashes, and a package file chosen with its button is
// the one OK takes, with the package extension.
TEST_F(CustomPanelPackageTest, TheDialogTakesTheChosenPackageFileAndShowsTheUniqueNameWithDashes) {
    nBase::nUserInteraction::SetWarningHook(&SwallowPackageWarning);
    // The chooser starts in the folder of the path the field holds; the name typed there gets the package extension.
    cFileBrowserAnswer answer("chosen");
    const std::u16string typed = std::u16string(Wide(mBase + "/typed.crvx").View());
    gPackageDialogScreen = mDisplay;
    gPackageDialogSteps = {{1001, u"Ink/Blue\\Set"}, {1014, typed}, {1015, u""}, {3000, u""}, {3001, u""}};
    const cCallbackFunctor step{&StepPackageDialog, nullptr, nullptr};
    AddIdleCallback(step, true);
    const int32_t result = EditExportSettings(mSettings);
    RemoveIdleCallback(step);
    nBase::nUserInteraction::SetWarningHook(nullptr);
    gPackageDialogSteps.clear();
    EXPECT_EQ(result, 0) << "OK closes the dialog with the chosen file";
    EXPECT_EQ(answer.Answered(), 1);
    EXPECT_EQ(Narrow(gPackageDialogUniqueShown), "Ink-Blue-Set") << "the field shows the name as it is kept";
    EXPECT_EQ(Narrow(mSettings.uniqueName), "Ink-Blue-Set");
    EXPECT_EQ(Narrow(mSettings.savePath.GetText()), mBase + "/chosen.crvx");
}

// Exporting over a package from the panel's menu: the new package replaces the old one only when it was written
// whole; a failed export (its licence cannot be read) says so and leaves the old package as it was, and no
// temporary file beside it.
TEST_F(CustomPanelPackageTest, AFailedExportOverAPackageKeepsTheOldOne) {
    struct cYes : nProjectFile::cProjectFileHooks {
        bool ConfirmOverwrite(const cFilePath&) override { return true; }
    } yes;
    nProjectFile::InstallHooks(&yes);
    static std::vector<std::string> warnings;
    warnings.clear();
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { warnings.push_back(Narrow(message)); });
    fs::create_directories(mBase + "/packages");
    const std::string package = mBase + "/packages/inks.crvx";
    ASSERT_TRUE(WriteTestFile(package, "the good package"));
    const struct {
        const char* what;
        std::string licence;
        bool replaced;
    } cases[] = {
        {"a licence that cannot be read (a folder)", mBase + "/packages", false},
        {"a whole export", "", true},
    };
    gPackageDialogScreen = mDisplay;
    const cCallbackFunctor step{&StepPackageDialog, nullptr, nullptr};
    AddIdleCallback(step, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        mPanel->exportSettings = mSettings;
        mPanel->exportSettings.savePath = PathOf(package);
        mPanel->exportSettings.licenceFile = c.licence.empty() ? cFilePath() : PathOf(c.licence);
        gPackageDialogSteps = {{1014, std::u16string(Wide(package).View())}, {3000, u""}};
        ExportCustomPanelWithDialog(mPanel);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mBase + "/packages")) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"inks.crvx"});
        if (c.replaced) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(std::system(("tar -tf '" + package + "' > /dev/null").c_str()), 0);
        } else {
            EXPECT_EQ(warnings.size(), 1u);
            EXPECT_EQ(ReadTestFile(package), "the good package");
        }
    }
    RemoveIdleCallback(step);
    gPackageDialogSteps.clear();
    nBase::nUserInteraction::SetWarningHook(nullptr);
    nProjectFile::InstallHooks(nullptr);
}

} // namespace
