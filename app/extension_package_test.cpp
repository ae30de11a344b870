#include "app/extension_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/extension_dialogs.h"
#include "app/extension_kinds.h"
#include "app/internal/extension_package_test_support.h"
#include "config/config_manager.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter_stack.h"
#include "formats/deep_file.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/tar_archive.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/colour/palette_entry_points.h"
#include "shell/input_queue.h"

namespace {

namespace fs = std::filesystem;
using nBase::nUserInteraction::cProgressBarInterface;

using nExtensionPackageTest::tEntries;

// --- what the installer's neighbours saw ---

std::vector<std::string> gExtensionPackageWarnings;
std::vector<std::string> gExtensionPackageQuestions;
std::vector<bool> gExtensionPackageAnswers; // the next yes/no answers; yes when none is left
std::string gChosenFolder;  // the folder chooser's answer
std::vector<std::string> gLog;

std::string TextOf(const cWString& text) {
    return Narrow(text);
}

void ExtensionPackageRecordWarning(const cWString& message, const cWString&) {
    gExtensionPackageWarnings.push_back(TextOf(message));
}

bool ExtensionPackageAnswerYesNo(const cWString& message, const cWString&, const cWString&) {
    gExtensionPackageQuestions.push_back(TextOf(message));
    if (gExtensionPackageAnswers.empty())
        return true;
    const bool answer = gExtensionPackageAnswers.front();
    gExtensionPackageAnswers.erase(gExtensionPackageAnswers.begin());
    return answer;
}

bool ExtensionPackageAnswerText(const cWString&, cWString& value) {
    value = Wide(gChosenFolder);
    return !gChosenFolder.empty();
}

// Every text shows as its identifier, so the messages name which text was used.
const cWString& TextById(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(id);
    if (found == texts.end())
        found = texts.emplace(id, Wide("#" + std::to_string(id))).first;
    return found->second;
}

class cRecordingKinds : public LoadExtension::cKindHooks {
public:
    int32_t InstallCustomPanelFile(const cFilePath& file) override {
        gLog.push_back("open panel " + TextOf(file.GetText()));
        return 0;
    }
    int32_t RemoveCustomPanelFile(const cFilePath& file) override {
        gLog.push_back("close panel " + TextOf(file.GetText()));
        return 0;
    }
    void ReloadPapers() override { gLog.push_back("reload papers"); }
    void ReloadMixers() override { gLog.push_back("reload mixers"); }
    void ReloadPlugins() override { gLog.push_back("reload plugins"); }
    void AddFilterPreset(nFilterStack::cFilter&, const cWString& name) override {
        gLog.push_back("add preset " + TextOf(name));
    }
    void RemoveFilterPreset(nFilterStack::cFilter&, const cWString& name) override {
        gLog.push_back("remove preset " + TextOf(name));
    }
    void AddStack(cFilterStack&, const cWString& name) override { gLog.push_back("add stack " + TextOf(name)); }
    void RemoveStack(const cWString& name) override { gLog.push_back("remove stack " + TextOf(name)); }
};
cRecordingKinds gKinds;

class cRecordingPalettes : public nColorPanelPalette::cPaletteStore {
public:
    bool ImportPaletteFile(const cFilePath& path, const cWString& folder, bool) override {
        gLog.push_back("add palette " + TextOf(folder) + "/" + TextOf(path.GetFileName()));
        return true;
    }
    void RemovePaletteFile(const cFilePath& path, const cWString& folder) override {
        gLog.push_back("remove palette " + TextOf(folder) + "/" + TextOf(path.GetFileName()));
    }
};
cRecordingPalettes gPalettes;

// --- the dialogs, answered one step per idle pass ---

// A step acts on the dialog that holds its gadget: a dialog that was just ended may still take an idle pass.
struct cExtensionPackageStep {
    int32_t needs; // 9000 the licence dialog, 1007 the selection dialog
    std::function<void(cAIRequester*)> act;
};
std::vector<cExtensionPackageStep> gExtensionPackageSteps;
size_t gExtensionPackageNextStep = 0;
int32_t gExtensionPackageIdleRuns = 0;
int32_t gDialogsSeen = 0;
cAIRequester* gLastDialog = nullptr;

void ExtensionPackageAnswer(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (dialog != gLastDialog) {
        gLastDialog = dialog;
        ++gDialogsSeen;
    }
    if (gExtensionPackageNextStep < gExtensionPackageSteps.size() &&
        dialog->HasGadget(gExtensionPackageSteps[gExtensionPackageNextStep].needs)) {
        gExtensionPackageSteps[gExtensionPackageNextStep++].act(dialog);
        return;
    }
    if (++gExtensionPackageIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

constexpr int32_t kLicenceDialog = 9000;
constexpr int32_t kSelectionDialog = 1007;

// A release of the gadget: licence gadgets (2000 and up) go to the licence dialog, the others to the selection.
cExtensionPackageStep Press(int32_t gadget) {
    return {gadget >= 2000 ? kLicenceDialog : kSelectionDialog, [gadget](cAIRequester* dialog) {
                cAIPointerEvent event;
                event.gadget = gadget;
                dialog->SendEvent(201, &event);
            }};
}

// A typed key in the licence dialog.
cExtensionPackageStep Key(char16_t key) {
    return {kLicenceDialog, [key](cAIRequester* dialog) {
                cAITypedText typed;
                typed.text = cWString(&key, 1);
                dialog->SendEvent(230, &typed);
            }};
}

// Something done while the selection dialog shows.
cExtensionPackageStep InList(std::function<void(cAIRequester*)> act) {
    return {kSelectionDialog, std::move(act)};
}

constexpr int32_t kOk = 1000;
constexpr int32_t kCancel = 1001;
constexpr int32_t kReinstall = 1003;
constexpr int32_t kDeselectAll = 1006;
constexpr int32_t kLicenceAccept = 2002;
constexpr int32_t kLicenceOk = 9000;
constexpr int32_t kLicenceCancel = 9001;

class ExtensionPackageTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        fs::create_directories(mBase + "/sounds");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        using namespace nBase::nUserInteraction;
        SetWarningHook(ExtensionPackageRecordWarning);
        SetYesNoHook(ExtensionPackageAnswerYesNo);
        SetTextHook(ExtensionPackageAnswerText);
        SetLocalizedTextHook(TextById);
        LoadExtension::InstallKindHooks(&gKinds);
        nColorPanelPalette::InstallStore(&gPalettes);
        gExtensionPackageWarnings.clear();
        gExtensionPackageQuestions.clear();
        gExtensionPackageAnswers.clear();
        gLog.clear();
        gChosenFolder = mBase + "/sounds";
        AddIdleCallback(cCallbackFunctor{ExtensionPackageAnswer, nullptr, nullptr}, true);
    }

    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{ExtensionPackageAnswer, nullptr, nullptr});
        using namespace nBase::nUserInteraction;
        SetWarningHook(nullptr);
        SetYesNoHook(nullptr);
        SetTextHook(nullptr);
        SetLocalizedTextHook(nullptr);
        LoadExtension::InstallKindHooks(nullptr);
        nColorPanelPalette::InstallStore(nullptr);
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The dialogs' answers for the next run.
    void Script(std::vector<cExtensionPackageStep> steps) {
        gExtensionPackageSteps = std::move(steps);
        gExtensionPackageNextStep = 0;
        gExtensionPackageIdleRuns = 0;
        gDialogsSeen = 0;
        gLastDialog = nullptr;
    }

    // Writes the package as a folder or a ".crvx" archive, with a "signature.sig" entry of that text when it is not
    // empty (packages carry none: such an entry is one more the installer passes over).
    cFilePath Write(const std::string& name, const tEntries& entries, bool archive, const std::string& signature) {
        const std::string folder = mBase + "/packages/" + name;
        fs::create_directories(folder);
        tEntries all = entries;
        all.push_back({"signature.sig", signature});
        for (const auto& [path, content] : all) {
            if (path.back() == '/')
                fs::create_directories(folder + "/" + path);
            else if (path != "signature.sig" || !signature.empty())
                WriteTestFile(folder + "/" + path, content);
        }
        if (!archive)
            return PathOf(folder);
        const std::string file = folder + ".crvx";
        cFileBasic output;
        EXPECT_EQ(output.OpenWrite(PathOf(file)), 0);
        cTarWriter writer(&output, true);
        for (const auto& [path, content] : all) {
            if (path.back() == '/') {
                EXPECT_EQ(writer.AddDirectory(Wide(path.substr(0, path.size() - 1))), 0);
            } else if (path != "signature.sig" || !signature.empty()) {
                cFileBasic input;
                EXPECT_EQ(input.OpenRead(PathOf(folder + "/" + path)), 0);
                EXPECT_EQ(writer.AddFile(Wide(path), &input), 0);
                input.Close();
            }
        }
        EXPECT_EQ(writer.Finish(), 0);
        return PathOf(file);
    }
    cFilePath WritePackage(const std::string& name, const tEntries& entries, bool archive) {
        return Write(name, entries, archive, std::string());
    }

    std::string Set(const std::string& relative) const { return mBase + "/root/default/" + relative; }
    bool Recorded(const char* folder) const {
        return cConfigManager::Get()->ConfigFile()->GetBool(cWString(u"InstalledExtensions"), Wide(folder), false);
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

// A preset of the blender filter with the given names, as the text of its file.
std::string BlenderPreset(const std::string& base, const char* name, const char* userName) {
    RegisterBuiltinFilters();
    const std::string path = fs::temp_directory_path().string() + "/" + base + std::to_string(::getpid()) + ".txt";
    {
        cFilterStack stack(cWString(u"stack"));
        std::unique_ptr<nFilterStack::cFilter> filter(
            CreateFilter(nFilterStack::cFSFBlender::StaticClassAUID(), cGUID(), &stack, nullptr));
        cConfigFile file(PathOf(path));
        filter->Save(file, PathOf(fs::temp_directory_path().string()), cWString(u"Filter"));
        if (name != nullptr)
            file.SetString(cWString(u"Filter"), cWString(u"name"), Wide(name));
        if (userName != nullptr)
            file.SetString(cWString(u"Filter"), cWString(u"username"), Wide(userName));
        file.Save();
    }
    const std::string text = ReadTestFile(path);
    fs::remove(path);
    return text;
}

std::string StackFile(const char* userName) {
    return std::string("[Stack]\nusername=") + userName + "\n";
}

tEntries EveryKind() {
    const std::string config = "[GLOBAL]\nblah=Everything\\none of each kind\n"
                               "[Panels]\nkind=CustomPanel\norder=1\n"
                               "[Papers]\nkind=Paper.Dir\norder=2\n"
                               "[Pals]\nkind=Color.Bins\nname=Warm\norder=3\n"
                               "[Mix]\nkind=Color.Mixers\nname=Mixy\norder=4\n"
                               "[FX]\nkind=FX.FX\norder=5\n"
                               "[Stacks]\nkind=FX.Stack\norder=6\n"
                               "[Snd]\nkind=Sound.Dir\norder=7\n"
                               "[Plug]\nkind=Plugin\norder=8\n";
    return {
        {"config.txt", config},
        {"Panels/", ""},
        {"Panels/tool.tlx", "cv_quit\n"},
        {"Panels/panel.bin", "[ToolBox]\n_id=1\n"},
        {"Panels/a.bin", "too short a name for a panel"},
        {"Papers/", ""},
        {"Papers/grain/", ""},
        {"Papers/grain/p1.png", "paper"},
        {"Pals/", ""},
        {"Pals/a.pal", "JASC-PAL\n0100\n1\n1 2 3\n"},
        {"Pals/sub/", ""},
        {"Pals/sub/b.pal", "JASC-PAL\n0100\n1\n4 5 6\n"},
        {"Pals/c.PAL", "not taken: the extension differs in case"},
        {"Mix/", ""},
        {"Mix/Mixy/", ""},
        {"Mix/Mixy/m.dip", "mixer"},
        {"FX/", ""},
        {"FX/blur3.bin", BlenderPreset("blur3", "Blur", "Blur")},
        {"FX/soft.bin", BlenderPreset("soft", nullptr, "Soft")},
        {"FX/a.bin", BlenderPreset("a", nullptr, nullptr)},
        {"FX/BIG.BIN", BlenderPreset("big", nullptr, nullptr)},
        {"FX/Soft/", ""},
        {"FX/Soft/warm.bin", BlenderPreset("warm", "Blend", "Warm glow")},
        {"Stacks/", ""},
        {"Stacks/extra/", ""},
        {"Stacks/extra/night.bin", StackFile("Night")},
        {"Snd/", ""},
        {"Snd/s.wav", "sound"},
        {"Plug/", ""},
        {"Plug/p.so", "plug-in"},
        {"Unlisted/", ""},
        {"Unlisted/x.pal", "a folder without a section is no item"},
    };
}

// A signed package with one item of every kind installs each where its kind says, records it, and a second run
// with every item deselected removes each again; as an archive and as a folder.
TEST_F(ExtensionPackageTest, EveryKindInstallsWhereItsKindSaysAndIsRemovedAgain) {
    for (const bool archive : {true, false}) {
        SCOPED_TRACE(archive ? "archive" : "folder");
        const cFilePath package = WritePackage(archive ? "every" : "every-folder", EveryKind(), archive);
        gLog.clear();
        gExtensionPackageQuestions.clear();
        Script({Press(kOk)});
        EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
        EXPECT_EQ(gDialogsSeen, 1); // no licence: the package names no author
        EXPECT_TRUE(gExtensionPackageWarnings.empty()) << gExtensionPackageWarnings.front();

        struct {
            const char* path; // in the configuration set, or in the chosen sound folder
            bool sound;
        } const files[] = {
            {"tolvex/Panels/tool.tlx", false},
            {"papers/grain/p1.png", false},
            {"mixers/Mixy/m.dip", false},
            {"plugins/p.so", false},
            {"s.wav", true},
        };
        for (const auto& file : files)
            EXPECT_TRUE(fs::is_regular_file(file.sound ? mBase + "/sounds/" + file.path : Set(file.path))) << file.path;
        EXPECT_FALSE(fs::exists(Set("tolvex/Panels/a.bin")));
        const std::string panel = TextOf(cFilePath(u"Panels/panel.bin").GetText());
        const std::vector<std::string> installed = {
            "open panel " + panel,          "reload papers",   "add palette Warm/a.pal",
            "add palette Warm/sub/b.pal",   "reload mixers",   "add preset FX/blur3",
            "add preset FX/Soft",           "add preset FX/a", "add preset FX/Soft/Warm glow",
            "add stack Stacks/extra/Night", "reload plugins",
        };
        std::vector<std::string> sorted = gLog;
        for (const std::string& line : installed)
            EXPECT_NE(std::find(sorted.begin(), sorted.end(), line), sorted.end()) << line;
        EXPECT_EQ(gLog.size(), installed.size());
        // The sound question, then the plug-in question (code runs only when the user agrees).
        ASSERT_EQ(gExtensionPackageQuestions.size(), 2u);
        EXPECT_EQ(gExtensionPackageQuestions[0], "#70024");
        EXPECT_EQ(gExtensionPackageQuestions[1].rfind("#27303", 0), 0u);
        for (const char* item : {"Panels", "Papers", "Pals", "Mix", "FX", "Stacks", "Snd", "Plug"})
            EXPECT_TRUE(Recorded(item)) << item;
        EXPECT_FALSE(Recorded("Unlisted"));
        EXPECT_EQ(TextOf(cConfigManager::Get()->ConfigFile()->GetString(cWString(u"InstalledExtensionsPath"),
                                                                        cWString(u"Snd"), u"")),
                  mBase + "/sounds");

        // A file of the user's own in the sound folder survives the removal.
        WriteTestFile(mBase + "/sounds/mine.wav", "mine");
        gLog.clear();
        Script({Press(kDeselectAll), Press(kOk)});
        EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
        for (const auto& file : files)
            EXPECT_FALSE(fs::exists(file.sound ? mBase + "/sounds/" + file.path : Set(file.path))) << file.path;
        EXPECT_TRUE(fs::is_directory(Set("papers/grain"))); // folders the copy made stay
        EXPECT_TRUE(fs::exists(mBase + "/sounds/mine.wav"));
        for (const std::string& line :
             {std::string("close panel ") + panel, std::string("remove palette Warm/a.pal"),
              std::string("remove preset FX/Soft/Warm glow"), std::string("remove stack Stacks/extra/Night")})
            EXPECT_NE(std::find(gLog.begin(), gLog.end(), line), gLog.end()) << line;
        for (const char* item : {"Panels", "Papers", "Pals", "Mix", "FX", "Stacks", "Snd", "Plug"})
            EXPECT_FALSE(Recorded(item)) << item;
        fs::remove(mBase + "/sounds/mine.wav");
    }
}

// With the program's hooks a preset becomes an item of its filter's bin and a stack an item of the shared stack bin
// (kept in the configuration set's "filterstack" folder); deselected, both leave their bins again.
TEST_F(ExtensionPackageTest, PresetsAndStacksGoIntoTheEffectBinsAndLeaveThemAgain) {
    LoadExtension::cBinKindHooks bins;
    LoadExtension::InstallKindHooks(&bins);
    const tEntries entries = {{"config.txt", "[FX]\nkind=FX.FX\n[Stacks]\nkind=FX.Stack\n"},
                              {"FX/", ""},
                              {"FX/blur3.bin", BlenderPreset("blur3", "Blur", "Blur")},
                              {"Stacks/", ""},
                              {"Stacks/night.bin", StackFile("Night")}};
    const cFilePath package = WritePackage("bins", entries, true);
    Script({Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_TRUE(gExtensionPackageWarnings.empty());
    cBin* presets = FindBin(nFilterStack::cFSFBlender::StaticBinAUID());
    ASSERT_NE(presets, nullptr);
    cBinable* preset = presets->FindItem(Wide("FX/blur3"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->ContentAUID(), nFilterStack::cFSFBlender::StaticClassAUID());
    // The stack bin is made again from its file: the item was stored.
    EXPECT_TRUE(fs::is_regular_file(Set("filterstack/bin.bin")));
    cBin* stacks = AcquireFilterStackBin();
    ASSERT_NE(stacks, nullptr);
    EXPECT_EQ(Narrow(stacks->Folder().GetText()), Set("filterstack"));
    EXPECT_NE(stacks->FindItem(Wide("Stacks/Night")), nullptr);
    ReleaseFilterStackBin();
    EXPECT_TRUE(Recorded("FX"));
    EXPECT_TRUE(Recorded("Stacks"));

    Script({Press(kDeselectAll), Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_EQ(presets->FindItem(Wide("FX/blur3")), nullptr);
    stacks = AcquireFilterStackBin();
    ASSERT_NE(stacks, nullptr);
    EXPECT_EQ(stacks->FindItem(Wide("Stacks/Night")), nullptr);
    ReleaseFilterStackBin();
    EXPECT_FALSE(Recorded("FX"));
    EXPECT_FALSE(Recorded("Stacks"));
}

// Packages carry no signature: one without, or with an entry of that name holding anything, shows its licence and
// its list and installs, with no warning.
TEST_F(ExtensionPackageTest, PackagesInstallWithoutASignature) {
    const tEntries entries = {{"config.txt", "[GLOBAL]\nauthor=Someone\n[Papers]\nkind=Paper.Dir\n"},
                              {"Papers/", ""},
                              {"Papers/p.png", "paper"}};
    const struct {
        const char* name;
        std::string signature;
    } cases[] = {{"unsigned", ""}, {"damaged signature entry", "@@@@\n"}, {"other bytes", "QUJDRA==\n"}};
    int32_t n = 0;
    for (const auto& c : cases) {
        for (const bool archive : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (archive ? ", archive" : ", folder"));
            fs::remove_all(Set("papers"));
            const cFilePath package = Write("plain" + std::to_string(n++), entries, archive, c.signature);
            gExtensionPackageWarnings.clear();
            Script({Press(kLicenceAccept), Press(kLicenceOk), Press(kOk)});
            EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
            EXPECT_EQ(gDialogsSeen, 2) << "the licence, then the list";
            EXPECT_TRUE(gExtensionPackageWarnings.empty()) << gExtensionPackageWarnings[0];
            EXPECT_TRUE(fs::is_regular_file(Set("papers/p.png")));
            EXPECT_TRUE(Recorded("Papers"));
        }
    }
}

// The licence must be accepted: OK without the box set warns and keeps the dialog; Cancel, Escape and the close box
// end the installation with 'canc'; accepting leads on to the list.
TEST_F(ExtensionPackageTest, TheLicenceMustBeAccepted) {
    const cFilePath package = WritePackage("licensed",
                                          {{"config.txt", "[GLOBAL]\ncopyright=Someone\n[Papers]\nkind=Paper.Dir\n"},
                                           {"license/", ""},
                                           {"license/english/", ""},
                                           {"license/english/license.txt", "Use it well.\r\nSecond line.\r\n"},
                                           {"Papers/", ""},
                                           {"Papers/p.png", "paper"}},
                                          true);
    const cExtensionPackageStep closeBox = {kLicenceDialog, [](cAIRequester* dialog) { cAIRequester::Delete(dialog); }};
    struct {
        const char* name;
        std::vector<cExtensionPackageStep> steps;
        int32_t result;
        size_t warnings;
        bool installed;
    } const cases[] = {
        {"OK without accepting, then Cancel", {Press(kLicenceOk), Press(kLicenceCancel)}, FourCC("canc"), 1, false},
        {"Enter without accepting, then Escape", {Key(13), Key(27)}, FourCC("canc"), 1, false},
        {"the close box", {closeBox}, FourCC("canc"), 0, false},
        {"accepted, list cancelled", {Press(kLicenceAccept), Press(kLicenceOk), Press(kCancel)}, 0, 0, false},
        {"accepted with Enter", {Press(kLicenceAccept), Key(13), Press(kOk)}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gExtensionPackageWarnings.clear();
        Script(c.steps);
        EXPECT_EQ(LoadExtension::InstallPackage(package), c.result);
        EXPECT_EQ(gExtensionPackageWarnings.size(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_EQ(gExtensionPackageWarnings[0], "#70116");
        }
        EXPECT_EQ(fs::exists(Set("papers/p.png")), c.installed);
        EXPECT_EQ(FindModalRequester(), nullptr);
    }
}

// The list: explicit orders first, then the items without one in listing order; platforms that cannot be chosen
// start unselected and stay so; a doubled comma in the dependencies warns once and links both named items.
TEST_F(ExtensionPackageTest, TheListIsOrderedAndKeepsDependenciesConsistent) {
    const cFilePath package = WritePackage("listed",
                                          {{"config.txt", "[Five]\nkind=Paper.Dir\norder=5\ndependencies=Three,,Win\n"
                                                          "[Three]\nkind=Paper.Dir\norder=3\nselected=0\n"
                                                          "[Win]\nkind=Paper.Dir\narch=Win32/*\n"
                                                          "[Bad]\nkind=Paper\n"},
                                           {"Five/", ""},
                                           {"Three/", ""},
                                           {"Win/", ""},
                                           {"Bad/", ""}},
                                          true);
    std::vector<std::string> names;
    std::vector<std::vector<bool>> states;
    auto record = [&](cAIRequester*) {
        names.clear();
        std::vector<bool> selected;
        for (int32_t i = 0; i < LoadExtension::RunItems().Count(); ++i) {
            names.push_back(TextOf(LoadExtension::RunItem(i)->mDisplayName));
            selected.push_back(LoadExtension::RunItem(i)->mSelected);
        }
        states.push_back(selected);
    };
    const cExtensionPackageStep capture = InList(record);
    auto toggle = [](int32_t index) { return InList([index](cAIRequester*) { LoadExtension::ToggleItem(index); }); };
    gExtensionPackageAnswers = {false, true, true};
    Script({capture,
            // Five needs nothing selected of it: deselected at once.
            toggle(1), capture,
            // Selecting Five again asks for what it needs; "no" changes nothing.
            toggle(1), capture,
            // Win belongs to another platform: a warning, nothing changes.
            toggle(2), capture,
            // "yes" selects Five with everything it needs, Win included.
            toggle(1), capture,
            // Three is needed by Five: deselecting it asks; "yes" deselects Five with it.
            toggle(0), capture, Press(kCancel)});
    gExtensionPackageWarnings.clear();
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Three", "Five", "Win"}));
    const std::vector<std::vector<bool>> expected = {{false, true, false},  {false, false, false},
                                                     {false, false, false}, {false, false, false},
                                                     {true, true, true},    {false, false, true}};
    EXPECT_EQ(states, expected);
    // Bad kind (70026), the empty dependency piece (70020), another platform (70021).
    EXPECT_EQ(gExtensionPackageWarnings, (std::vector<std::string>{"#70026", "#70020", "#70021"}));
    EXPECT_EQ(gExtensionPackageQuestions, (std::vector<std::string>{"#70022", "#70022", "#70023"}));
    EXPECT_FALSE(fs::exists(Set("papers")));
}

// The four dependency operations end on a cycle of needs.
TEST(ExtensionItem, DependencyOperationsEndOnCycles) {
    cExtensionItem a(cWString(u"Paper.Dir"), cWString(u"a"), cWString(u"*/*"), cWString(u"b"), false, cWString(u"a"), 1,
                     cWString());
    cExtensionItem b(cWString(u"Paper.Dir"), cWString(u"b"), cWString(u"*/*"), cWString(u"a"), false, cWString(u"b"), 2,
                     cWString());
    a.mDependencies.Append(&b);
    b.mDependents.Append(&a);
    b.mDependencies.Append(&a);
    a.mDependents.Append(&b);
    a.SelectDependencies();
    EXPECT_TRUE(a.mSelected && b.mSelected);
    EXPECT_TRUE(a.DependenciesSelected());
    a.DeselectDependents();
    EXPECT_FALSE(a.mSelected || b.mSelected);
    EXPECT_TRUE(b.DependentsDeselected());
}

// A plug-in is copied and loaded only when the user agrees; declined, it stays uninstalled and is offered again.
TEST_F(ExtensionPackageTest, APluginIsInstalledOnlyWhenTheUserAgrees) {
    const cFilePath package =
        WritePackage("plugin", {{"config.txt", "[Plug]\nkind=Plugin\n"}, {"Plug/", ""}, {"Plug/p.so", "plug-in"}}, true);
    gExtensionPackageAnswers = {false};
    Script({Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_FALSE(fs::exists(Set("plugins/p.so")));
    EXPECT_FALSE(Recorded("Plug"));
    EXPECT_TRUE(std::find(gLog.begin(), gLog.end(), "reload plugins") == gLog.end());
    Script({Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_TRUE(fs::is_regular_file(Set("plugins/p.so")));
    EXPECT_TRUE(Recorded("Plug"));
}

// With the reinstall flag cleared, installed items that stay selected are left alone; the flag is set again after.
TEST_F(ExtensionPackageTest, WithoutReinstallInstalledItemsAreLeftAlone) {
    const cFilePath package = WritePackage(
        "papers", {{"config.txt", "[Papers]\nkind=Paper.Dir\n"}, {"Papers/", ""}, {"Papers/p.png", "paper"}}, true);
    Script({Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    WriteTestFile(Set("papers/p.png"), "edited by the user");
    Script({Press(kReinstall), Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_EQ(ReadTestFile(Set("papers/p.png")), "edited by the user");
    EXPECT_TRUE(LoadExtension::ReinstallFlag());
    Script({Press(kOk)});
    EXPECT_EQ(LoadExtension::InstallPackage(package), 0);
    EXPECT_EQ(ReadTestFile(Set("papers/p.png")), "paper");
}

} // namespace

namespace {

// The licence dialog's content: the licence text with single line breaks, and the splash image sizing the window
// (at least 100 high); an image that cannot be read leaves the dialog without one.
TEST(ExtensionLicenseDialog, ReadsItsTextAndSplashFromThePackage) {
    RegisterImageFormats();
    cTempFolder temp;
    const std::string base = temp.Path();
    WriteTestFile(base + "/license/english/license.txt", "Use it well.\r\nSecond line.\r\n");
    cFileSystemSubFileSystem package(PathOf(base));
    cConfigFile config;
    struct {
        const char* name;
        int32_t height; // 0: a file that is no image
        bool splash;
        int32_t windowHeight; // with the licence, without author and copyright lines
    } const cases[] = {
        {"low image", 60, true, 132 + 194},
        {"tall image", 300, true, 332 + 194},
        {"not an image", 0, false, 26 + 194},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string splash = base + "/splashscreen/english/splashscreen.dip";
        fs::create_directories(base + "/splashscreen/english");
        if (c.height > 0) {
            cRGBABlock image(40, c.height);
            ASSERT_EQ(SaveDeepImage(splash.c_str(), &image), 0);
        } else {
            WriteTestFile(splash, "no image at all");
        }
        cExtensionLicenseDialog dialog(config, &package);
        dialog.LoadLicenseText();
        dialog.LoadSplashScreen();
        EXPECT_TRUE(dialog.mHasLicense);
        EXPECT_EQ(Narrow(dialog.mLicense), "Use it well.\nSecond line.\n");
        EXPECT_EQ(dialog.mHasSplash, c.splash);
        EXPECT_EQ(dialog.WindowHeight(false, false), c.windowHeight);
        EXPECT_EQ(dialog.WindowHeight(true, true), c.windowHeight + 42);
    }
}

} // namespace
