/*
 * Checks the colour table, the load and save rules, the pending copy and the list of installed
 * schemes. Most tests build their own scheme, from the defaults or from settings text written to a
 * temporary file, and compare single fields. The current scheme, the pending one and the installed
 * list are shared by the whole process, so the base fixture puts them back after each test. A
 * derived fixture adds a small installation and a configuration root, which the functions that go
 * through cConfigManager need. Tests that install a localisation hook remove it themselves.
 */
#include "gui/color_scheme.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"

namespace {

namespace fs = std::filesystem;

// The section name that LoadCurrentColorScheme and SaveCurrentColorScheme use, so values they
// store can be looked up directly.
const cWString kSection(u"SysColors");

// Restores the program-wide schemes after each test.
class ColorSchemeTest : public ::testing::Test {
protected:
    // Freeing the list matters as much as the resets: a filled list is returned without looking at
    // the folder, so the next test would see this test's schemes.
    void TearDown() override {
        GetColorScheme().ResetToDefaults();
        SetPendingColorScheme(nullptr);
        FreeColorSchemeList();
    }
};

// A scheme read from configuration text.
cColorScheme LoadFromText(const std::string& text, const cWString& prefix = cWString()) {
    // Declared before the config file object, and so destroyed after it. The scheme starts with
    // the defaults, which makes an absent key show up as a default value in the result.
    cTempFolder folder;
    const std::string path = folder.Path() + "/scheme.ini";
    WriteTestFile(path, text);
    const cConfigFile config(PathOf(path));
    cColorScheme scheme;
    scheme.Load(config, kSection, prefix);
    return scheme;
}

TEST_F(ColorSchemeTest, DefaultSchemeIsZavev) {
    const cColorScheme scheme;
    EXPECT_EQ(Narrow(scheme.mName), "Zavev");
    EXPECT_EQ(Narrow(scheme.mIconSet), "light");
    EXPECT_EQ(scheme.mLight, 0);
    EXPECT_EQ(scheme.mBorder, 0);
    EXPECT_EQ(scheme.mMirror, 0);
    EXPECT_EQ(scheme.mFlat, 1);
    // Numbers, keys and values across the table: the ends, the colours a load resets, and neighbours that differ.
    struct {
        int32_t index;
        const char* key;
        uint32_t color;
    } const kCases[] = {
        {0, "mDocumentBackground", 0xff343434},     {1, "mDesktopBackground", 0xff484848},
        {2, "mNotesBackground", 0xffb6b6b6},        {3, "mTooltipBackground", 0xff89a8a8},
        {5, "mNotificationBackground", 0xff80beff}, {14, "mReqSystem1", 0xffa84878},
        {16, "mGadgetBorder", 0xff343434},          {21, "mGadgetTextBackground2", 0xff354647},
        {26, "mGadgetActionSelected", 0xff607f80},  {27, "mGadgetCustom", 0xff3e5252},
        {32, "mGadgetDragSelected", 0xff707070},    {38, "mGadgetTabsSelected", 0xff4d6565},
        {39, "mGadgetTabsText", 0xffb6b6b6},        {43, "mMenuShortcut", 0xff587474},
        {44, "mGadgetElementCurrent", 0xff525858},  {45, "mGadgetElementDefault", 0xff484848},
        {46, "mGadgetElementBehavior", 0xff3e5252},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scheme.GetColor(c.index), c.color);
        // Reads the current scheme rather than the local one, so it also depends on earlier tests
        // having left the defaults behind.
        EXPECT_EQ(GetSchemeColor(c.index), c.color);
        EXPECT_EQ(Narrow(GetColorKey(c.index)), c.key);
    }
    // The desktop the user sees first.
    EXPECT_EQ(GetSchemeColor(1), 0xff484848u);
}

TEST_F(ColorSchemeTest, IndexesOutsideTheTable) {
    const cColorScheme scheme;
    // 47 is the first number past the table and -1 the last before it; the two extremes cover the
    // far ends of the type. No text hook is needed, because GetColorDisplayName returns "ERROR"
    // before it asks for a text.
    for (int32_t index : {47, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetSchemeColor(index), 0xff000000u);
        EXPECT_EQ(scheme.GetColor(index), 0xff000000u);
        EXPECT_EQ(Narrow(GetColorKey(index)), "ERROR");
        EXPECT_EQ(Narrow(GetColorDisplayName(index)), "ERROR");
    }
}

// Stands in for the localisation: the returned text contains the id, so a test can see which id
// was asked for. The hook returns a reference, hence the static, which the next call overwrites.
const cWString& TextOf(uint32_t id) {
    static cWString text;
    text = Wide("text " + std::to_string(id));
    return text;
}

// The hook receives nothing but the id, so the table reaches EnglishText through this variable.
cLocalizedTextTable* gEnglish = nullptr;

// The same static-buffer pattern as TextOf, with the text taken from the parsed table. gEnglish
// must be set before the hook is used.
const cWString& EnglishText(uint32_t id) {
    static cWString text;
    text = Wide(GetLocalizedTextFromTable(gEnglish, id));
    return text;
}

TEST_F(ColorSchemeTest, DisplayNamesAreTheLocalisedTexts) {
    nBase::nUserInteraction::SetLocalizedTextHook(&TextOf);
    EXPECT_EQ(Narrow(GetColorDisplayName(0)), "text 60185");
    EXPECT_EQ(Narrow(GetColorDisplayName(2)), "text 11060150");
    EXPECT_EQ(Narrow(GetColorDisplayName(46)), "text 60188");
    // The fixture's TearDown does not touch the hook, so it is taken out here.
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
}

TEST_F(ColorSchemeTest, EveryColourHasAnEnglishName) {
    // The language file is found relative to the test data folder, two levels up and then down
    // into data/data.
    const fs::path english =
        fs::path(CORVANA_TESTDATA_DIR).parent_path().parent_path() / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* table = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    // Stops the test before the hook is installed, so a failed parse leaves no hook behind.
    ASSERT_NE(table, nullptr);
    gEnglish = table;
    nBase::nUserInteraction::SetLocalizedTextHook(&EnglishText);
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
        // On failure the colour's key is printed, which points to the table row whose text id has
        // no English text.
        EXPECT_FALSE(GetColorDisplayName(i).IsEmpty()) << Narrow(GetColorKey(i));
    }
    EXPECT_EQ(Narrow(GetColorDisplayName(1)), "Desktop background");
    // The hook goes first, because EnglishText reads the table that the next line frees.
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    FreeLocalizedTextTable(table);
}

// Setting all colours to grey 224 brings the sum to 47 * 224 = 10528, well above the limit of
// 6016, yet mIconSet stays "light" until the call with number 47. The last check shows that the
// black passed with that number was stored nowhere.
TEST_F(ColorSchemeTest, SetColorOutsideTheTableRecomputesTheIconSet) {
    cColorScheme scheme;
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
        scheme.SetColor(i, 0xffe0e0e0);
    }
    EXPECT_EQ(Narrow(scheme.mIconSet), "light"); // not yet recomputed
    scheme.SetColor(47, 0xff000000);
    EXPECT_EQ(Narrow(scheme.mIconSet), "dark");
    EXPECT_EQ(scheme.GetColor(46), 0xffe0e0e0u);
}

// A scheme filled with a single colour has a sum of 47 times that colour's brightness, so the
// answer shows on which side of 128 the brightness falls. Pure green shows the truncation: 3 * 255
// / 6 is 127.5, taken as 127 and therefore "light"; rounding up would turn it "dark".
TEST_F(ColorSchemeTest, IconSetFollowsTheBrightnessSum) {
    struct {
        uint32_t color;
        const char* iconSet;
    } const kCases[] = {
        {0xff808080, "dark"},  // sum exactly 47 x 128
        {0xff7f7f7f, "light"}, // one below in every colour
        {0xff000000, "light"}, // black
        {0x00ffffff, "light"}, // alpha 0 counts as black whatever the channels
        {0x80808080, "dark"},  // premultiplied half white is straight white
        {0x80404040, "light"}, // premultiplied 64 at alpha 128 is straight 127
        {0xff00ff00, "light"}, // green weighs 3: 127
        {0xff00ffff, "dark"},  // green and blue: 170
        {0xffff0000, "light"}, // red weighs 2: 85
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.color);
        cColorScheme scheme;
        for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
            scheme.SetColor(i, c.color);
        }
        EXPECT_EQ(Narrow(scheme.ComputeIconSet()), c.iconSet);
    }
    // The default scheme's stored "light" has to agree with what its colours compute to.
    EXPECT_EQ(Narrow(cColorScheme().ComputeIconSet()), "light");
}

TEST_F(ColorSchemeTest, EqualsComparesColoursAndLookOnly) {
    const cColorScheme base;
    cColorScheme other;
    other.mName = u"Other";
    other.mIconSet = u"dark";
    EXPECT_TRUE(base.Equals(other));
    EXPECT_FALSE(base.Differs(other));

    // Applies one change to a fresh default scheme, so the cases do not add up, and checks that
    // Differs and Equals give opposite answers.
    auto differs = [&](auto change) {
        cColorScheme changed;
        change(changed);
        return base.Differs(changed) && !base.Equals(changed);
    };
    EXPECT_TRUE(differs([](cColorScheme& s) { s.mLight = 1; }));
    EXPECT_TRUE(differs([](cColorScheme& s) { s.mBorder = 1; }));
    EXPECT_TRUE(differs([](cColorScheme& s) { s.mMirror = 1; }));
    EXPECT_TRUE(differs([](cColorScheme& s) { s.mFlat = 0; }));
    // Colour 46 is the last one, which shows that the comparison runs to the end of the table.
    EXPECT_TRUE(differs([](cColorScheme& s) { s.SetColor(46, 0xff000001); }));
    // Just the alpha changes here, from 0xff to 0xfe.
    EXPECT_TRUE(differs([](cColorScheme& s) { s.SetColor(0, 0xfe343434); }));
}

TEST_F(ColorSchemeTest, SaveWritesEveryFieldAndLoadReadsItBack) {
    // Made without a path: values are set and read in memory, and no file is involved.
    cConfigFile config;
    const cColorScheme defaults;
    ASSERT_TRUE(defaults.Save(config, kSection, cWString()));
    // The default scheme as the settings file holds it.
    struct {
        const char16_t* key;
        const char* value;
    } const kSaved[] = {
        {u"mLight", "0"},
        {u"mBorder", "0"},
        {u"mMirror", "0"},
        {u"mFlat", "1"},
        {u"mName", "Zavev"},
        {u"mIconSet", "light"},
        {u"mDocumentBackground", "52 52 52 255"},
        {u"mDesktopBackground", "72 72 72 255"},
        {u"mNotificationBackground", "128 190 255 255"},
        {u"mGadgetActionSelected", "96 127 128 255"},
        {u"mGadgetElementBehavior", "62 82 82 255"},
    };
    // Colours are stored as decimal red, green, blue and alpha, so 0xff343434 becomes "52 52 52
    // 255".
    for (const auto& c : kSaved) {
        EXPECT_EQ(Narrow(config.GetValue(kSection, cWString(c.key))), c.value) << Narrow(cWString(c.key));
    }

    cColorScheme custom;
    custom.mName = u"Custom";
    custom.mIconSet = u"dark";
    custom.mLight = -12;
    custom.mBorder = 1;
    custom.mMirror = 1;
    custom.mFlat = 0;
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
        // Gives colour i the channels 5i, 3i and i, for example 230, 138 and 46 for the last one.
        // No channel overflows into the next, and a swapped channel or row would show. Alpha is
        // full because Load would force it anyway.
        custom.SetColor(i, 0xff000000u | uint32_t(i * 0x050301));
    }
    cConfigFile other;
    ASSERT_TRUE(custom.Save(other, kSection, cWString(u"p_")));
    // With the prefix "p_" the name is stored as "p_mName", so the plain key must be absent.
    EXPECT_FALSE(other.HasKey(kSection, cWString(u"mName")));
    cColorScheme loaded;
    loaded.Load(other, kSection, cWString(u"p_"));
    EXPECT_TRUE(loaded.Equals(custom));
    EXPECT_EQ(Narrow(loaded.mName), "Custom");
    // These dark colours would compute to "light", so "dark" shows that a stored icon set wins
    // over the computed one.
    EXPECT_EQ(Narrow(loaded.mIconSet), "dark");
    EXPECT_EQ(loaded.mLight, -12);
    EXPECT_EQ(loaded.GetColor(46), 0xff000000u | uint32_t(46 * 0x050301));
}

// Save writes 0x40102030 with its alpha of 64 at the end. In the other direction an alpha of 40 in
// the file is replaced by 255, while 10 20 30 arrives as 0a141e.
TEST_F(ColorSchemeTest, SaveKeepsAlphaAndLoadMakesColoursOpaque) {
    cColorScheme scheme;
    scheme.SetColor(3, 0x40102030);
    cConfigFile config;
    ASSERT_TRUE(scheme.Save(config, kSection, cWString()));
    EXPECT_EQ(Narrow(config.GetValue(kSection, cWString(u"mTooltipBackground"))), "16 32 48 64");

    const cColorScheme loaded = LoadFromText("[SysColors]\nmDesktopBackground=10 20 30 40\n");
    EXPECT_EQ(loaded.GetColor(1), 0xff0a141eu);
}

// A stored gradient strength is held to what a channel can take: 2147483647 overflowed the buttons' shades.
TEST_F(ColorSchemeTest, AStoredGradientStrengthIsHeldToTheChannelRange) {
    // Values one step past the range (256) and past the 32-bit integers (2147483648) must end at
    // the limit, and 32 must pass unchanged. "nan" ends at 0, which is what the new scheme held
    // before loading.
    const std::pair<const char*, int32_t> cases[] = {{"2147483647", 255},  {"2147483648", 255}, {"-2147483648", -255},
                                                     {"256", 255},         {"-300", -255},      {"32", 32},
                                                     {"nan", 0}};
    for (const auto& [stored, held] : cases) {
        SCOPED_TRACE(stored);
        const cColorScheme scheme = LoadFromText(std::string("[SysColors]\nmLight=") + stored + "\n");
        EXPECT_EQ(scheme.mLight, held);
    }
}

TEST_F(ColorSchemeTest, LoadOfASparseSection) {
    // Only a name: the default look, but colours 2..6 take the values for files that predate them.
    const cColorScheme named = LoadFromText("[SysColors]\nmName=Old\n");
    EXPECT_EQ(Narrow(named.mName), "Old");
    EXPECT_EQ(named.mFlat, 1);
    const uint32_t kReset[] = {0xffffffff, 0xffffffdc, 0xff000000, 0xff80beff, 0xff000000};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(named.GetColor(2 + i), kReset[i]) << i;
    }
    // Colours 1 and 7 are the neighbours of the reset range, so an off-by-one in it would show
    // here.
    EXPECT_EQ(named.GetColor(1), 0xff484848u);
    EXPECT_EQ(named.GetColor(7), 0xff343434u);

    // Without the section nothing changes, colours 2..6 included.
    const cColorScheme absent = LoadFromText("[Other]\nmName=Old\nmNotesBackground=1 2 3 255\n");
    EXPECT_TRUE(absent.Equals(cColorScheme()));
    EXPECT_EQ(Narrow(absent.mName), "Zavev");

    // Keys are found in any case; booleans in the file's words; an absent icon set follows the colours.
    const cColorScheme mixed = LoadFromText("[syscolors]\nMFLAT=off\nmborder=yes\nmLight=7\n"
                                            "mDocumentBackground=250 250 250 255\n"
                                            "mDesktopBackground=250 250 250 255\n");
    EXPECT_EQ(mixed.mFlat, 0);
    EXPECT_EQ(mixed.mBorder, 1);
    EXPECT_EQ(mixed.mLight, 7);
    EXPECT_EQ(mixed.GetColor(0), 0xfffafafau);
    // The file has no mIconSet, so this is the computed value; two bright colours out of 47 do not
    // lift the sum to the limit.
    EXPECT_EQ(Narrow(mixed.mIconSet), "light"); // still a dark scheme on the whole
    const cColorScheme iconSet = LoadFromText("[SysColors]\nmIconSet=dark\n");
    EXPECT_EQ(Narrow(iconSet.mIconSet), "dark");
}

TEST_F(ColorSchemeTest, PendingSchemeIsACopyUntilDropped) {
    EXPECT_EQ(&GetPendingColorScheme(), &GetColorScheme());
    cColorScheme changed;
    changed.mName = u"Next";
    changed.SetColor(1, 0xff102030);
    SetPendingColorScheme(&changed);
    // Changes the original after it was handed over; the pending scheme must still hold 0xff102030
    // below.
    changed.SetColor(1, 0xff000000);
    EXPECT_NE(&GetPendingColorScheme(), &GetColorScheme());
    EXPECT_EQ(GetPendingColorScheme().GetColor(1), 0xff102030u);
    EXPECT_EQ(Narrow(GetPendingColorScheme().mName), "Next");
    EXPECT_EQ(GetSchemeColor(1), 0xff484848u); // the running program keeps its colours
    SetPendingColorScheme(nullptr);
    EXPECT_EQ(&GetPendingColorScheme(), &GetColorScheme());
}

// A fake installation and a configuration root under a private $XDG_CONFIG_HOME.
class InstalledSchemesTest : public ColorSchemeTest {
protected:
    void SetUp() override {
        // Without a temporary folder the paths below would start at "/install". A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        // The manager is initialised after the template configuration and the root folder exist;
        // the line below confirms that a settings file is now available, without which loading
        // does nothing and saving gives false.
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // The base class frees the schemes first, then the manager goes. The fixture's members are
    // destroyed later still, so the temporary folder and the environment setting outlast the
    // manager.
    void TearDown() override {
        ColorSchemeTest::TearDown();
        cConfigManager::Destroy();
    }

    // The assertion ends this helper alone; the calling test carries on and fails at its own
    // checks.
    void WriteScheme(const std::string& fileName, const std::string& text) {
        ASSERT_TRUE(WriteTestFile(mBase + "/install/colorschemes/" + fileName, text));
    }

    // The first call makes ListColorSchemes read the folder, so scheme files have to be written
    // before it. The pointer belongs to the list and is valid until FreeColorSchemeList.
    const cColorScheme* Find(const char* name) const {
        const cPointerArray& list = ListColorSchemes();
        for (int32_t i = 0; i < list.Count(); ++i) {
            const cColorScheme* scheme = static_cast<const cColorScheme*>(list[i]);
            if (Narrow(scheme->mName) == name) {
                return scheme;
            }
        }
        return nullptr;
    }

    // The order of these three members matters: mBase is taken from mFolder and mConfigHome from
    // mBase, and members are initialised in the order of their declaration. The variable is
    // therefore set before SetUp runs.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(InstalledSchemesTest, CurrentSchemeLoadsAndSavesInTheSettings) {
    // This reference belongs to the first manager and must not be used after the Destroy call
    // below.
    cConfigFile& config = *cConfigManager::Get()->ConfigFile();
    ASSERT_TRUE(SaveCurrentColorScheme());
    EXPECT_EQ(Narrow(config.GetValue(kSection, cWString(u"mDesktopBackground"))), "72 72 72 255");
    EXPECT_EQ(Narrow(config.GetValue(kSection, cWString(u"mName"))), "Zavev");

    // Saved to disk and read back by a fresh manager, as at the next start.
    GetColorScheme().SetColor(1, 0xff203040);
    GetColorScheme().mName = u"Mine";
    ASSERT_TRUE(SaveCurrentColorScheme());
    // SaveCurrentColorScheme puts the values into the settings object; this call brings them to
    // disk, with 0 for success.
    ASSERT_EQ(config.Save(), 0);
    cConfigManager::Destroy();
    // Clears the changes from memory, so the values checked afterwards can have come from nowhere
    // but the file.
    GetColorScheme().ResetToDefaults();
    cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
    LoadCurrentColorScheme();
    EXPECT_EQ(GetSchemeColor(1), 0xff203040u);
    EXPECT_EQ(Narrow(GetColorScheme().mName), "Mine");
    EXPECT_EQ(GetSchemeColor(0), 0xff343434u);
}

TEST_F(InstalledSchemesTest, ListsTheIniFilesOfTheFolder) {
    WriteScheme("Blue.ini", "[SysColors]\nmDesktopBackground=0 0 200 255\n");
    WriteScheme("Shout.INI", "[SysColors]\nmDesktopBackground=1 1 1 255\n");
    WriteScheme("Named.ini", "[SysColors]\nmName=Proper\n");
    WriteScheme("Blue.ini.bak", "[SysColors]\nmName=Backup\n");
    WriteScheme("notes.txt", "[SysColors]\nmName=Notes\n");
    WriteScheme("Broken.ini", "\x01\x02 not a settings file");
    // A folder with a matching extension, which must not be listed.
    fs::create_directories(mBase + "/install/colorschemes/Folder.ini");

    const cPointerArray& list = ListColorSchemes();
    // Blue, Shout, Named and Broken are listed. The ".bak" and ".txt" files fail on their
    // extension and Folder.ini on not being a file.
    EXPECT_EQ(list.Count(), 4);
    ASSERT_NE(Find("Blue"), nullptr);
    EXPECT_EQ(Find("Blue")->GetColor(1), 0xff0000c8u);
    ASSERT_NE(Find(""), nullptr); // "Shout.INI": the name comes only from a lower-case ".ini"
    EXPECT_EQ(Find("")->GetColor(1), 0xff010101u);
    EXPECT_NE(Find("Proper"), nullptr);
    // The mName in the file replaces the name taken from the file name.
    EXPECT_EQ(Find("Named"), nullptr);
    ASSERT_NE(Find("Broken"), nullptr);
    // Broken.ini has no "SysColors" section, so it is listed under its file name with the default
    // colours, without the reset of colours 2 to 6.
    EXPECT_TRUE(Find("Broken")->Equals(cColorScheme()));
    EXPECT_EQ(Find("Backup"), nullptr);
    EXPECT_EQ(Find("Notes"), nullptr);

    // Kept for the run: a scheme added later is not seen, and the same list comes back.
    WriteScheme("Late.ini", "[SysColors]\n");
    EXPECT_EQ(&ListColorSchemes(), &list);
    EXPECT_EQ(ListColorSchemes().Count(), 4);
}

// The fixture does not create the "colorschemes" folder, so listing its names fails and the list
// stays empty.
TEST_F(InstalledSchemesTest, MissingFolderGivesAnEmptyList) {
    EXPECT_EQ(ListColorSchemes().Count(), 0);
}

TEST_F(InstalledSchemesTest, SwitchingToAnInstalledScheme) {
    WriteScheme("Bright.ini", "[SysColors]\nmDesktopBackground=230 230 230 255\nmDocumentBackground=240 240 240 255\n"
                              "mFlat=0\nmIconSet=dark\n");
    const cColorScheme* bright = Find("Bright");
    ASSERT_NE(bright, nullptr);
    // Assigning a whole scheme is how a switch is made; the name and icon set are copied along
    // with the colours.
    GetColorScheme() = *bright;
    EXPECT_EQ(GetSchemeColor(1), 0xffe6e6e6u);
    EXPECT_EQ(GetSchemeColor(0), 0xfff0f0f0u);
    EXPECT_EQ(GetSchemeColor(2), 0xffffffffu); // the load-reset value, not the default
    EXPECT_EQ(GetColorScheme().mFlat, 0);
    EXPECT_EQ(Narrow(GetColorScheme().mIconSet), "dark");
    // Back to the default, and the list's copy stays as it was.
    GetColorScheme().ResetToDefaults();
    EXPECT_EQ(GetSchemeColor(1), 0xff484848u);
    // The list's scheme is a separate object, so resetting the current one leaves its 230 230 230
    // (0xe6e6e6) in place.
    EXPECT_EQ(bright->GetColor(1), 0xffe6e6e6u);
}

// Reads the shipped files directly, so neither the installation fixture nor the manager is needed.
TEST_F(ColorSchemeTest, ShippedSchemes) {
    const fs::path folder = fs::path(CORVANA_TESTDATA_DIR).parent_path().parent_path() / "data" / "colorschemes";
    int32_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        const cConfigFile config(PathOf(entry.path().string()));
        ASSERT_TRUE(config.HasSection(kSection));
        cColorScheme scheme;
        scheme.Load(config, kSection, cWString());
        // The name in the file must match the file name. A file without mName would keep the
        // default "Zavev" and fail here, unless it is Zavev.ini.
        EXPECT_EQ(Narrow(scheme.mName) + ".ini", entry.path().filename().string());
        // Each file names the icon set that suits its colours.
        EXPECT_EQ(Narrow(config.GetValue(kSection, cWString(u"mIconSet"))), Narrow(scheme.ComputeIconSet()));
        for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
            // With all keys present, a shipped scheme depends on neither the defaults nor the
            // values loading puts into colours 2 to 6.
            EXPECT_TRUE(config.HasKey(kSection, GetColorKey(i))) << i;
        }
        if (scheme.mName == u"Zavev") {
            // Ties the shipped Zavev file to the table in the code: a default colour changed in
            // one place has to be changed in the other.
            EXPECT_TRUE(scheme.Equals(cColorScheme()));
            EXPECT_EQ(Narrow(scheme.mIconSet), "light");
        }
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GE(count, 2);
}

} // namespace
