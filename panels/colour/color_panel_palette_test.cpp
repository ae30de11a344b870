// The palette store: the built-in palettes, its settings written and read back, entries stored and read, palette
// files imported, named and removed, and the script commands cv_loadpalette and cv_savepalette with their answers.
#include "panels/colour/color_panel_palette.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "panels/colour/palette_commands.h"
#include "panels/colour/palette_entry_points.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// Packs a colour as 0xRRGGBB, so Color(255, 63, 0) gives 0xff3f00. Alpha is left out, so
// comparisons through it say nothing about alpha.
uint32_t Hex(cRGBAPixel c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Stands in for the two drawing pens. Pen 1 is the second slot and every other number falls back
// to the first. The hook hands out pointers into this object, so tests set a pen by writing mPens,
// and the object has to be unhooked before it is destroyed.
class cPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    cRGBAPixel mPens[2] = {};
};

// The list is a function static because the warning hook has no access to the fixture. It outlives
// each test, so SetUp has to clear it.
std::vector<std::string>& Warnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void CatchWarning(const cWString& message, const cWString&) {
    Warnings().push_back(Narrow(message));
}

// Returns a reference, so each text has to stay alive after the call. The map keeps one string per
// id, and its nodes do not move when further ids are added. The texts have no placeholder, so a
// warning with id 21507 arrives as exactly "text 21507".
const cWString& NumberedText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto [at, added] = texts.try_emplace(id, cWString::Format(u"text %d", int32_t(id)));
    return at->second;
}

// Gives each test a store of its own, with the pens, warnings, texts and configuration it depends
// on replaced by ones the test controls. The store begins without palettes; a test fills it by
// loading the settings or importing files.
class PaletteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurrentColor();
        nCurrentColor::InstallHooks(&mPens);
        nBase::nUserInteraction::SetWarningHook(&CatchWarning);
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberedText);
        Warnings().clear();
        WriteTestFile(mFolder / "install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mFolder / "root");
        Start();
    }
    // The hooks, the installed store and the command handlers are global, while the store and the
    // pens are members. They are detached here because the fixture is destroyed right after. This
    // is done for every test, whether or not it installed a store or commands.
    void TearDown() override {
        for (const char* name : {"cv_loadpalette", "cv_savepalette"})
            SetCommandHandler(name, nullptr);
        nColorPanelPalette::InstallStore(nullptr);
        cConfigManager::Destroy();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
    }
    // Also called inside a test after Destroy, so that a second manager opens the same folders. A
    // failed assertion leaves only this function: from SetUp GoogleTest then skips the test body,
    // but a test that calls it directly carries on.
    void Start() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    // Lists the palettes in store order, each name followed by ";", with "*" before it on the
    // current one. A palette without a name shows as a bare ";".
    std::string Names() const {
        std::string names;
        for (int32_t i = 0; i < mStore.GetPaletteCount(); ++i)
            names += Narrow(mStore.GetPalette(i)->mName) +
                     (mStore.GetPalette(i) == mStore.GetCurrentPalette() ? "*" : "") + ";";
        return names;
    }
    std::string Write(const std::string& name, const std::string& text) {
        WriteTestFile(mFolder / name, text);
        return mFolder / name;
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    cTempFolder mFolder;
    cPens mPens;
    cColorPanelPalette mStore;
};

// An empty configuration gives the five built-in palettes, the first current, its current entry the first that
// equals the A pen (-1 when none does); the rows of the tables that are fixed hold their colours.
TEST_F(PaletteStoreTest, StartsWithTheBuiltInPalettes) {
    // The pen has to be set before loading, since loading looks up the current entry. 0xff3f00 is
    // the second colour of the first palette, hence entry 1 below.
    mPens.mPens[0] = Color(0xff, 0x3f, 0x00);
    mStore.LoadSettings();
    EXPECT_EQ(Names(), "text 21500*;text 21501;text 21502;text 21503;text 21504;");
    EXPECT_EQ(mStore.GetCurrentPalette()->mCount, 256);
    EXPECT_EQ(mStore.GetCurrentPalette()->mCurrentEntry, 1);
    // Rows are 16 entries wide. Yellow stands twice, at 7 and 8.
    const std::vector<uint32_t> row0 = {0xff0000, 0xff3f00, 0xff5f00, 0xff7f00, 0xff9f00, 0xffbf00, 0xffdf00, 0xffff00,
                                        0xffff00, 0xbfff00, 0x9fff00, 0x7fff00, 0x5fff00, 0x3fff00, 0x1fff00, 0x00ff00};
    const std::vector<uint32_t> row6 = {0xffdcdc, 0xffbfbf, 0xff9f9f, 0xff7f7f, 0xff5f5f, 0xff3f3f, 0xff1f1f, 0xff0000,
                                        0xf00000, 0xbb0000, 0xa10000, 0x870000, 0x6c0000, 0x520000, 0x380000, 0x1e0000};
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(Hex(BuiltInPaletteColor(1, i)), row0[size_t(i)]) << i;
        EXPECT_EQ(Hex(BuiltInPaletteColor(1, 96 + i)), row6[size_t(i)]) << i;
        // Rows 14 and 15 form one grey run. Entry 224 is 0xff, 225 is 0xef, and each step then
        // takes off 8, down to 0x7f at 239. Row 15 goes on from 0x77 to 7 at entry 254; the last
        // would be -1 and is held at 0.
        EXPECT_EQ(BuiltInPaletteColor(1, 224 + i).r, i == 0 ? 0xff : 0xef - 8 * (i - 1)) << i;
        EXPECT_EQ(BuiltInPaletteColor(1, 240 + i).r, std::max(0, 0x77 - 8 * i)) << i;
        // Store positions count from 0 and table numbers from 1: palette 0 holds table 1. Palette
        // 4 here is therefore the fifth one, the grey ramp, and not the table 4 checked further
        // down.
        EXPECT_EQ(mStore.GetPalette(4)->mColors[i * 16], Color(i * 16, i * 16, i * 16));
    }
    EXPECT_EQ(Hex(BuiltInPaletteColor(1, 208)), 0xdcbea0u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(1, 223)), 0x332012u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(3, 0)), 0xff0000u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(3, 15)), 0x00ff00u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(3, 7 * 16)), 0x00ff00u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(3, 255)), 0xff0000u);
    EXPECT_EQ(Hex(BuiltInPaletteColor(4, 0)), 0xff7d7du);
    EXPECT_EQ(Hex(BuiltInPaletteColor(4, 15)), 0x7dff7du);
    EXPECT_EQ(Hex(BuiltInPaletteColor(2, 0)), 0xf7f7cfu);

    mPens.mPens[0] = Color(1, 2, 3);
    mStore.SelectPenColorEntry();
    EXPECT_EQ(mStore.GetCurrentPalette()->mCurrentEntry, -1);
}

// Saving and loading restores the names, counts, size multipliers, colours and the current palette; an empty palette
// has no colour keys; stored values outside their ranges are brought into them.
TEST_F(PaletteStoreTest, SettingsRoundTrip) {
    mStore.LoadSettings();
    mStore.SetCurrentPalette(2);
    mStore.GetPalette(1)->mName = u"warm";
    mStore.GetPalette(1)->mCount = 3;
    mStore.GetPalette(1)->mSizeMultiplier = 4;
    mStore.GetPalette(1)->mColors[2] = Color(7, 8, 9);
    mStore.GetPalette(3)->mCount = 0;
    mStore.SaveSettings();
    // Saving also empties the store, so the palettes have to be loaded again before they can be
    // used.
    EXPECT_EQ(mStore.GetPaletteCount(), 0);
    EXPECT_EQ(GetConfigString(u"ColorPicker", u"NumPalette", u""), u"5");
    EXPECT_EQ(GetConfigString(u"ColorPicker", u"P1 Col2", u""), u"7 8 9");
    // The fallback coming back shows that the key was not written at all.
    EXPECT_EQ(GetConfigString(u"ColorPicker", u"P3 Col0", u"none"), u"none");

    // Writing the file and starting a new manager makes the values below come from disk and not
    // from the old manager's memory.
    ASSERT_TRUE(SaveConfiguration());
    cConfigManager::Destroy();
    Start();
    mStore.LoadSettings();
    EXPECT_EQ(Names(), "text 21500;warm;text 21502*;text 21503;text 21504;");
    EXPECT_EQ(mStore.GetPalette(1)->mCount, 3);
    EXPECT_EQ(mStore.GetPalette(1)->mSizeMultiplier, 4);
    EXPECT_EQ(mStore.GetPalette(1)->mColors[2], Color(7, 8, 9));
    EXPECT_EQ(mStore.GetPalette(3)->mCount, 0);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(mStore.GetPalette(0)->mColors[i], BuiltInPaletteColor(1, i)) << i;

    // With five palettes, position 9 goes back to the first one, not to the nearest valid position
    // 4. Counts and colour parts are clamped instead: 5000 becomes the maximum, 300 becomes 255
    // and -4 becomes 0.
    SetConfigString(u"ColorPicker", u"PosPalette", u"9");
    SetConfigString(u"ColorPicker", u"P0 NumColor", u"5000");
    SetConfigString(u"ColorPicker", u"P1 Col0", u"300 -4 12");
    mStore.LoadSettings();
    EXPECT_EQ(mStore.GetCurrentIndex(), 0);
    EXPECT_EQ(mStore.GetPalette(0)->mCount, kPaletteMaxColors);
    EXPECT_EQ(mStore.GetPalette(1)->mColors[0], Color(255, 0, 12));
}

// A stored palette count is clipped to the entries the section holds: two billion palettes, each read key by key,
// held the start.
TEST_F(PaletteStoreTest, AStoredPaletteCountIsClippedToTheEntriesTheSectionHolds) {
    // The section holds three keys, the count itself and two names, so a huge count is cut to 3
    // and the third palette has no name. A count of 2 is below that limit and stays. A negative
    // count gives the built-in palettes.
    struct {
        const char16_t* count;
        std::string names;
    } const cases[] = {
        {u"2000000000", "warm*;cold;;"},
        {u"2147483647", "warm*;cold;;"},
        {u"2", "warm*;cold;"},
        {u"-2147483648", "text 21500*;text 21501;text 21502;text 21503;text 21504;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.count)));
        // The limit depends on the number of keys in the section, so each case starts from an
        // empty one.
        RemoveConfigSection(u"ColorPicker");
        SetConfigString(u"ColorPicker", u"NumPalette", c.count);
        SetConfigString(u"ColorPicker", u"P0 Name", u"warm");
        SetConfigString(u"ColorPicker", u"P1 Name", u"cold");
        const auto start = std::chrono::steady_clock::now();
        mStore.LoadSettings();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(Names(), c.names);
    }
}

// Entries: reading below, inside and past the list; storing past the end appends, at 1023 colours warns, below 0
// does nothing; cv_setcolor and the savers' table reach the store once it is installed.
TEST_F(PaletteStoreTest, ReadsAndStoresEntries) {
    mStore.LoadSettings();
    cColorPalette& palette = *mStore.GetCurrentPalette();
    palette.mCount = 2;
    palette.mColors[0] = Color(1, 1, 1);
    palette.mColors[1] = Color(2, 2, 2);
    palette.mCurrentEntry = 1;
    mPens.mPens[0] = Color(50, 60, 70);
    mPens.mPens[1] = Color(80, 90, 100);
    // Index 1 is inside the list and gives its entry. Index 2 equals the count and gives the A
    // pen. Index -1 gives entry 0 here, and after these reads the current entry has moved from 1
    // to 0, so reading can change the palette's state.
    EXPECT_EQ(mStore.GetColor(1), Color(2, 2, 2));
    EXPECT_EQ(mStore.GetColor(2), Color(50, 60, 70));
    EXPECT_EQ(mStore.GetColor(-1), Color(1, 1, 1));
    EXPECT_EQ(palette.mCurrentEntry, 0);

    // Index 7 is past the two entries, so the colour goes to index 2 and no gap is left. The parts
    // are clamped to 0 and 255.
    mStore.SetColorRGB(7, 300, -5, 9);
    EXPECT_EQ(palette.mCount, 3);
    EXPECT_EQ(palette.mColors[2], Color(255, 0, 9));
    mStore.SetColorRGB(-1, 1, 2, 3);
    EXPECT_EQ(palette.mCount, 3);

    nColorPanelPalette::InstallStore(&mStore);
    // The arguments are the entry and then the pen. Entry 0 is overwritten with the second pen;
    // entry 5 is past the three colours, so the first pen is appended at 3.
    StorePenColorInPalette(0, 1);
    StorePenColorInPalette(5, 0);
    EXPECT_EQ(palette.mColors[0], Color(80, 90, 100));
    EXPECT_EQ(palette.mColors[3], Color(50, 60, 70));
    EXPECT_EQ(palette.mCount, 4);

    palette.mCount = kPaletteMaxColors;
    mStore.SetColorRGB(kPaletteMaxColors, 1, 2, 3);
    EXPECT_EQ(palette.mCount, kPaletteMaxColors);
    // Comparing the whole list also shows that the store at -1 above gave no warning.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 21507"});
}

// Importing with a prefix names the palette prefix/file; without one, a file under the palette folder keeps its
// sub-folder. Removing finds the palette by the same name; removing the last leaves a palette of table 1.
TEST_F(PaletteStoreTest, ImportsNamesAndRemovesPaletteFiles) {
    const std::string folder = Narrow(cColorPanelPalette::PaletteFolder().GetText());
    const std::string warm = folder + "/sub/warm.pal";
    // RGB8 lines hold parts from 0 to 255, RGB lines hold fractions from 0 to 1.
    WriteTestFile(warm, "[Palette]\nRGB8=1 2 3\nRGB8=4 5 6\n");
    const std::string x = Write("x.pal", "[Palette]\nRGB=1 1 1\n");
    EXPECT_TRUE(mStore.ImportPaletteFile(PathOf(x), u"Pack", false));
    EXPECT_TRUE(mStore.LoadPaletteFile(PathOf(warm)));
    EXPECT_FALSE(mStore.ImportPaletteFile(PathOf(Write("empty.txt", "no palette")), u"", true));
    EXPECT_EQ(Names(), "Pack/x.pal;sub/warm*;");
    EXPECT_EQ(mStore.GetCurrentPalette()->mCount, 2);
    EXPECT_EQ(mStore.GetCurrentPalette()->mColors[1], Color(4, 5, 6));
    // Outside the palette folder the path is dropped. The extension .gpl is removed, while .table
    // stays part of the name.
    EXPECT_EQ(Narrow(cColorPanelPalette::MakePaletteName(u"/else/where/cool.gpl")), "cool");
    EXPECT_EQ(Narrow(cColorPanelPalette::MakePaletteName(u"/else/where/cool.table")), "cool.table");

    // The palette about to be removed is made current, so the test also covers the remaining one
    // becoming current. Removing it a second time finds no match and changes nothing.
    mStore.SetCurrentPalette(0);
    mStore.RemoveFilePalette(PathOf(x), u"Pack");
    EXPECT_EQ(Names(), "sub/warm*;");
    mStore.RemoveFilePalette(PathOf(x), u"Pack");
    EXPECT_EQ(Names(), "sub/warm*;");

    // A separate store, so that the imported palette is its only one. It is a local, so it is
    // uninstalled before the assertion that could leave the test early.
    cColorPanelPalette alone;
    nColorPanelPalette::InstallStore(&alone);
    EXPECT_TRUE(nColorPanelPalette::Store().ImportPaletteFile(PathOf(x), u"Pack", true));
    nColorPanelPalette::Store().RemovePaletteFile(PathOf(x), u"Pack");
    nColorPanelPalette::InstallStore(nullptr);
    ASSERT_EQ(alone.GetPaletteCount(), 1);
    EXPECT_EQ(alone.GetCurrentPalette(), alone.GetPalette(0));
    EXPECT_TRUE(alone.GetPalette(0)->mName.IsEmpty());
    EXPECT_EQ(alone.GetPalette(0)->mCount, 256);
    EXPECT_EQ(alone.GetPalette(0)->mColors[255], BuiltInPaletteColor(1, 255));
}

// cv_loadpalette takes a file, or a folder with its sub-folders, and answers the empty item; cv_savepalette writes the
// current palette with the ".pal" extension; both answer ERROR -1 where the commands fail, in both answer forms.
TEST_F(PaletteStoreTest, LoadAndSaveCommands) {
    nColorPanelPalette::InstallStore(&mStore);
    InstallPaletteCommands();
    Write("set/a.pal", "[Palette]\nRGB8=10 20 30\n");
    Write("set/deeper/b.pal", "[Palette]\nRGB8=40 50 60\nRGB8=70 80 90\n");
    Write("set/deeper/readme.txt", "nothing");
    const std::string one = Write("one.pal", "[Palette]\nRGB8=1 2 3\nRGB8=200 100 0\nRGB8=255 255 255\n");

    struct cCase {
        std::string command;
        std::string answer;
    };
    // A command in square brackets gets its answer in square brackets. A missing file is no
    // failure for cv_loadpalette, but a missing argument is. No file chooser is set yet, so
    // cv_savepalette without a name fails here and succeeds further down.
    const cCase cases[] = {
        {"cv_loadpalette \"" + one + "\"", ""},
        {"[cv_loadpalette " + (mFolder / "set") + "]", "[]"},
        {"cv_loadpalette " + (mFolder / "missing.pal"), ""},
        {"cv_loadpalette", "ERROR -1"},
        {"[cv_loadpalette]", "[ERROR -1]"},
        {"cv_savepalette", "ERROR -1"},
        {"[cv_savepalette]", "[ERROR -1]"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    // One palette comes from the single file and two from the folder; readme.txt and the missing
    // file add none.
    ASSERT_EQ(mStore.GetPaletteCount(), 3);
    EXPECT_EQ(mStore.GetPalette(0)->mCount, 3);
    EXPECT_EQ(mStore.GetPalette(0)->mColors[1], Color(200, 100, 0));
    // The sum 1 + 2 holds whichever of the two files was read first.
    EXPECT_EQ(mStore.GetPalette(1)->mCount + mStore.GetPalette(2)->mCount, 3);

    // The command writes the current palette, so the three-colour one is selected first.
    mStore.SetCurrentPalette(0);
    // An extension other than .pal is replaced, so out.txt is written as out.pal; a name without
    // one gets it added.
    EXPECT_EQ(Run("cv_savepalette " + (mFolder / "out.txt")), "");
    EXPECT_EQ(Run("[cv_savepalette " + (mFolder / "out2") + "]"), "[]");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out.txt"));
    // A file that cannot be created fails the command (the writer also shows why).
    EXPECT_EQ(Run("cv_savepalette " + (mFolder / "no/such/folder/x")), "ERROR -1");
    EXPECT_EQ(ReadTestFile(mFolder / "out2.pal"), ReadTestFile(mFolder / "out.pal"));
    EXPECT_EQ(Run("cv_loadpalette " + (mFolder / "out.pal")), "");
    const cColorPalette& back = *mStore.GetCurrentPalette();
    ASSERT_EQ(back.mCount, 3);
    // 0.007843 * 255 is about 1.99997, so a reader that cut off the fraction would give 1.
    EXPECT_EQ(back.mColors[0], Color(1, 2, 3)); // 2 / 255 written with six decimals reads back as 2
    EXPECT_EQ(back.mColors[1], Color(200, 100, 0));
    EXPECT_EQ(back.mColors[2], Color(255, 255, 255));

    // Without a name the file chooser asks, starting where it was last; cancelling fails the command.
    static std::string chosen;
    // The chooser lambda captures nothing, so what it shares with the test has to be static.
    static std::vector<std::string> asked;
    chosen = mFolder / "chosen.gpl";
    // The path comes in as the starting place and goes out as the choice; returning false cancels.
    SetPaletteFileChooser([](const cWString& title, cWString& path) {
        asked.push_back(Narrow(title) + "|" + Narrow(path));
        if (chosen.empty())
            return false;
        path = Wide(chosen);
        return true;
    });
    EXPECT_EQ(Run("cv_savepalette"), "");
    EXPECT_EQ(ReadTestFile(mFolder / "chosen.pal"), "[Palette]\nRGB=0.003922 0.007843 0.011765\nRGB=0.784314 "
                                                    "0.392157 0.000000\nRGB=1.000000 1.000000 1.000000\n");
    chosen.clear();
    EXPECT_EQ(Run("cv_savepalette"), "ERROR -1");
    // TearDown does not reset the chooser, so the test does it itself.
    SetPaletteFileChooser(nullptr);
    // The first request starts empty, as the saves with a given name are not remembered. The
    // second starts at the path as it was chosen, with .gpl, although the file was written as
    // .pal.
    EXPECT_EQ(asked, (std::vector<std::string>{"text 21506|", "text 21506|" + (mFolder / "chosen.gpl")}));
}

} // namespace
