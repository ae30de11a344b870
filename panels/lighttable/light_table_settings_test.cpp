// The light table record: its initial values and ramps, the level queries the compositor reads, the linked editing
// of percentages, the switches of playback and the actions, and the round trip through section "LightTable".
#include "panels/lighttable/light_table_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

// Packs an opaque colour as 0xAARRGGBB. Nothing masks the arguments, so each must lie in 0..255 or
// it spills into its neighbour; Rgb(0, 192, 0) gives 0xff00c000.
uint32_t Rgb(int32_t red, int32_t green, int32_t blue) {
    return 0xff000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// At namespace scope because the refresh callback captures nothing. SetUp clears it, so each test
// of this fixture counts from zero.
int32_t gRefreshes = 0;

// A record of its own, not the program's, with the panel's refresh counted.
class LightTableRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRefreshes = 0;
        cLightTablePanelSeams seams;
        seams.refresh = [] { ++gRefreshes; };
        SetLightTablePanelSeams(seams);
    }
    // The seams are program-wide, so an empty set goes back in; otherwise later tests would go on
    // counting here.
    void TearDown() override { SetLightTablePanelSeams({}); }

    cPanellighttable mRecord;
};

TEST_F(LightTableRecordTest, InitialLevelsColoursAndRamps) {
    const cPanellighttable& r = mRecord;
    // Slots 0 to 9 are the previous side and 10 to 19 the next, with the nearest levels in the
    // middle. On at the start are the three nearest on either side: 7, 8, 9 and 10, 11, 12.
    for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot) {
        EXPECT_EQ(r.LevelOn[slot], slot >= 7 && slot <= 12 ? 1 : 0) << slot;
    }
    // The percentages fall by 10 a step away from the middle. Slots 5, 6, 13 and 14 hold 10 or 20
    // although they are off, so whether a level is on can't be told from its percentage.
    EXPECT_EQ(std::vector<int32_t>(r.LevelPercent, r.LevelPercent + 20),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 50, 40, 30, 20, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.Active, 1);
    EXPECT_EQ(r.Opacity, 100);
    EXPECT_EQ(r.Link, 0);
    EXPECT_EQ(r.PrevMode, 1);
    EXPECT_EQ(r.NextMode, 1);
    EXPECT_EQ(r.PrevColor, Rgb(0, 192, 0));
    EXPECT_EQ(r.NextColor, Rgb(255, 128, 0));
    EXPECT_EQ(r.Expanded, 1);
    EXPECT_EQ(r.Front, 0);
    EXPECT_EQ(r.Interval, 0);
    EXPECT_EQ(r.MarkColor, 0);
    EXPECT_EQ(r.Window, nullptr);
    // Entry 0 is the side's own colour. In the previous ramp red then climbs by 24 to 26 a step
    // and green by 6 or 7. The values are written out as literals, so a change of rounding in the
    // ramp code fails here.
    const uint32_t prev[10] = {Rgb(0, 192, 0),   Rgb(24, 198, 0),  Rgb(50, 204, 0),  Rgb(75, 210, 0),
                               Rgb(101, 217, 0), Rgb(127, 223, 0), Rgb(152, 229, 0), Rgb(178, 236, 0),
                               Rgb(203, 242, 0), Rgb(229, 248, 0)};
    const uint32_t next[10] = {Rgb(255, 128, 0),   Rgb(230, 140, 24),  Rgb(204, 153, 50),  Rgb(179, 165, 75),
                               Rgb(153, 178, 101), Rgb(127, 191, 127), Rgb(102, 203, 152), Rgb(76, 216, 178),
                               Rgb(51, 229, 203),  Rgb(25, 242, 229)};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(r.PrevRange[i], prev[i]) << i;
        EXPECT_EQ(r.NextRange[i], next[i]) << i;
    }
    // The arrays have 20 entries but the ramp fills the first ten; the rest hold the plain side
    // colour.
    for (int32_t i = 10; i < 20; ++i) {
        EXPECT_EQ(r.PrevRange[i], r.PrevColor) << i;
        EXPECT_EQ(r.NextRange[i], r.NextColor) << i;
    }
}

TEST_F(LightTableRecordTest, LevelOpacitiesAndColours) {
    cPanellighttable& r = mRecord;
    // Below 100, so that both factors of the product count.
    r.Opacity = 80;
    struct cCase {
        int32_t k;
        float previous; // slot 9 - k
        float next;     // slot 10 + k
    };
    // Slots 7..12 are on: 30, 40, 50 before and 50, 40, 30 after.
    for (const cCase& c :
         {cCase{0, 50 * 80 * 0.0001f, 50 * 80 * 0.0001f}, cCase{2, 30 * 80 * 0.0001f, 30 * 80 * 0.0001f},
          cCase{3, 0.0f, 0.0f}, cCase{-1, 0.0f, 0.0f}, cCase{10, 0.0f, 0.0f}}) {
        // The opacity is percentage times Opacity times 0.0001, so k = 0 gives 50 * 80 * 0.0001 =
        // 0.4. With k = 3 the slots are 6 and 13, which hold 20 % but are off, hence 0. With k =
        // -1 the plain formula 9 - k would land on slot 10, which is on, so the 0 shows that a
        // lookup doesn't cross to the other side. The comparison is exact: both sides must use the
        // same float arithmetic.
        EXPECT_EQ(r.GetPrevLevelOpacity(c.k), c.previous) << c.k;
        EXPECT_EQ(r.GetNextLevelOpacity(c.k), c.next) << c.k;
    }
    r.Opacity = 0;
    EXPECT_EQ(r.GetPrevLevelOpacity(0), 0.0f) << "nothing drawn";
    EXPECT_TRUE(r.IsEffective()) << "though the light table counts as effective";
    r.LevelPercent[9] = 0;
    r.Opacity = 100;
    EXPECT_EQ(r.GetPrevLevelOpacity(0), 0.0f) << "a level at 0 % is skipped even when on";

    // Colours: the side colour, or in Range mode the ramp entry min(d, 9).
    EXPECT_EQ(r.GetPrevLevelColor(1), r.PrevColor);
    EXPECT_FALSE(r.IsPrevTint());
    // The two sides get different modes, so a getter that reads the wrong side's mode fails.
    r.PrevMode = int32_t(eLightTableColorMode::Range);
    r.NextMode = int32_t(eLightTableColorMode::Tint);
    // At d = 10 the array itself holds the plain side colour, so a lookup without the limit of 9
    // would return PrevColor and fail. The next side, in Tint mode, ignores d.
    for (const auto& [d, entry] : {std::pair{1, 1}, {5, 5}, {9, 9}, {10, 9}}) {
        EXPECT_EQ(r.GetPrevLevelColor(d), r.PrevRange[entry]) << d;
        EXPECT_EQ(r.GetNextLevelColor(d), r.NextColor) << d;
    }
    EXPECT_TRUE(r.IsNextTint());

    r.Active = 0;
    EXPECT_FALSE(r.IsEffective());
    // Active goes back on first, so the second false comes from the missing levels alone: being
    // effective needs both Active and a level that is on.
    r.Active = 1;
    r.DisableLevels(r.GetEnabledLevels());
    EXPECT_FALSE(r.IsEffective());
}

TEST_F(LightTableRecordTest, PlaybackSwitchesTheLevelsOffAndBackOn) {
    cPanellighttable& r = mRecord;
    // Playback keeps this list while the levels are off and hands the same list back afterwards,
    // so switching off and on must restore exactly these slots.
    const std::vector<int32_t> levels = r.GetEnabledLevels();
    EXPECT_EQ(levels, (std::vector<int32_t>{7, 8, 9, 10, 11, 12}));
    r.DisableLevels(levels);
    EXPECT_TRUE(r.GetEnabledLevels().empty());
    r.EnableLevels(levels);
    EXPECT_EQ(r.GetEnabledLevels(), levels);
    // Slots outside 0 to 19 are skipped, and slot 3 in the same call still takes effect. The list
    // read back is in slot order, not in the order of enabling: 3 comes first though it was
    // switched on last.
    r.EnableLevels({-1, 20, 3});
    r.DisableLevels({-5, 99});
    EXPECT_EQ(r.GetEnabledLevels(), (std::vector<int32_t>{3, 7, 8, 9, 10, 11, 12}));
}

TEST_F(LightTableRecordTest, LinkedLevelsFollowAStraightLineThroughTheEditedOne) {
    cPanellighttable& r = mRecord;
    // Switches on just the given slots. The others get 11 %, a marker no case computes, so an off
    // slot that was wrongly rewritten shows up.
    const auto only = [&r](std::initializer_list<std::pair<int32_t, int32_t>> on) {
        for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot) {
            r.LevelOn[slot] = 0;
            r.LevelPercent[slot] = 11;
        }
        for (const auto& [slot, percent] : on) {
            r.LevelOn[slot] = 1;
            r.LevelPercent[slot] = percent;
        }
    };

    // Link off: only the panel's refresh.
    only({{5, 40}, {8, 10}, {9, 80}});
    r.LinkLevels(9);
    EXPECT_EQ(r.LevelPercent[8], 10);
    EXPECT_EQ(gRefreshes, 1);

    r.Link = 1;
    // The edited slot already holds its new percentage when LinkLevels runs; the other slots that
    // are on are fitted to it. The expected list names just the slots worth checking.
    struct cCase {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> on;
        int32_t edited;
        std::vector<std::pair<int32_t, int32_t>> expected; // slot, percentage afterwards
        int32_t refreshes;
    };
    // The first and last slots that are on at the edited side are fixed ends, and the edited one
    // lies on the line. In the first case slot 5 at 40 and slot 9 at 80 give 10 a slot, so slot 8
    // becomes 40 + 30 = 70. In the second, slots 10 to 12 fall by 32.5 a slot; the offset is cut
    // to -32, so slot 11 becomes 68, and from 12 to 19 the step is -35 / 7 = -5, giving 30 and 25.
    // In the third, -10 / 3 is cut to -3, so slot 1 becomes 7; rounding down would give 6.
    const cCase cases[] = {
        {"the previous side's example: slot 8 becomes 70, the slots that are off keep theirs",
         {{5, 40}, {8, 10}, {9, 80}},
         9,
         {{5, 40}, {6, 11}, {7, 11}, {8, 70}, {9, 80}},
         1},
        {"an edit in the middle: both sides of it, truncated toward zero",
         {{10, 100}, {11, 0}, {12, 35}, {13, 0}, {14, 0}, {19, 0}},
         12,
         {{10, 100}, {11, 68}, {12, 35}, {13, 30}, {14, 25}, {19, 0}},
         1},
        {"falling below the first: negative steps truncate toward zero",
         {{0, 10}, {1, 0}, {3, 0}},
         3,
         {{0, 10}, {1, 7}, {3, 0}},
         1},
        {"one slot on: nothing, not even a refresh", {{4, 10}}, 4, {{4, 10}}, 0},
        {"no slot on the side: nothing", {{15, 10}}, 3, {{3, 11}, {15, 10}}, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        only(c.on);
        // Cleared for each case, since the expected count covers one call. With Link off a call
        // refreshes once, but with Link on and fewer than two slots on at that side there is no
        // refresh.
        gRefreshes = 0;
        r.LinkLevels(c.edited);
        for (const auto& [slot, percent] : c.expected) {
            EXPECT_EQ(r.LevelPercent[slot], percent) << slot;
        }
        EXPECT_EQ(gRefreshes, c.refreshes);
    }
}

TEST_F(LightTableRecordTest, ResetRestoresTheInitialStateButKeepsThePanelsOwn) {
    cPanellighttable& r = mRecord;
    // Each of these fields is moved off its initial value, so one that Reset forgets is caught
    // below.
    r.Active = 0;
    r.Opacity = 5;
    r.Link = 1;
    r.PrevMode = 3;
    r.NextColor = 0xff010203u;
    r.Front = 1;
    r.Interval = 2;
    r.MarkColor = 4;
    r.LinkAllOutOfPegs = 1;
    r.OutOfPegAntiAliasing = 1;
    r.LevelOn[0] = 1;
    r.LevelPercent[9] = 3;
    r.NextRange[4] = 0;
    r.Expanded = 0;
    r.WindowHeight = 45;
    r.Reset();
    // An untouched record supplies the expected colours, switches and ramp entry, so the defaults
    // aren't spelled out a second time.
    const cPanellighttable fresh;
    EXPECT_EQ(r.Active, 1);
    EXPECT_EQ(r.Opacity, 100);
    EXPECT_EQ(r.Link, 0);
    EXPECT_EQ(r.PrevMode, 1);
    EXPECT_EQ(r.NextColor, fresh.NextColor);
    EXPECT_EQ(r.Front, 0);
    EXPECT_EQ(r.Interval, 0);
    EXPECT_EQ(r.MarkColor, 0);
    EXPECT_EQ(r.LinkAllOutOfPegs, 0);
    EXPECT_EQ(r.OutOfPegAntiAliasing, 0);
    EXPECT_EQ(std::vector<uint8_t>(r.LevelOn, r.LevelOn + 20), std::vector<uint8_t>(fresh.LevelOn, fresh.LevelOn + 20));
    EXPECT_EQ(r.LevelPercent[9], 50);
    EXPECT_EQ(r.NextRange[4], fresh.NextRange[4]);
    // Expanded and WindowHeight describe the panel rather than the light table, so the values set
    // above must survive.
    EXPECT_EQ(r.Expanded, 0);
    EXPECT_EQ(r.WindowHeight, 45);
    // The assignments above write the fields directly and cause no refresh, so both counts come
    // from the one Reset call.
    EXPECT_EQ(gRefreshes, 2);
}

namespace fs = std::filesystem;

// The program's record and preset list against a configuration set under a private folder.
class LightTableSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        // Stops the test here if the set-up produced no configuration file; the tests would
        // otherwise exchange values with nothing.
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
        // The record and the presets are program-wide, so what an earlier test left must go before
        // this one starts.
        Forget();
    }
    void TearDown() override {
        Forget();
        cConfigManager::Destroy();
    }
    // Reset keeps Expanded and doesn't stand in for the rest, so the presets and the pegs bar
    // settings are put back by hand. Tests also call this between saving and loading, to be sure
    // the values read come from the configuration.
    static void Forget() {
        GetLightTableSettings().Reset();
        GetLightTableSettings().Expanded = 1;
        LightTablePresets().clear();
        GetOutOfPegs().SetPegsBarType(2);
        GetOutOfPegs().SetPegsBarPosition(0);
    }
    // Writes a raw value straight into the section, so a test can store text that
    // SaveLightTableSettings wouldn't write.
    static void Set(const char* key, const char* value) {
        SetConfigString(cWString(u"LightTable"), Wide(key), Wide(value));
    }
    // The fallback "absent" keeps a missing key apart from one stored with empty text.
    static std::string Value(const std::string& key) {
        return Narrow(GetConfigString(cWString(u"LightTable"), Wide(key), cWString(u"absent")));
    }

    // The order of these three members matters: mBase is built from mFolder and mConfigHome from
    // mBase. They are destroyed in reverse, so the folder object goes last.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    // Points the XDG configuration directory into the private folder, away from the user's own
    // settings.
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(LightTableSettingsTest, MissingKeysGiveTheDefaults) {
    cPanellighttable& s = GetLightTableSettings();
    // These values differ from the initial ones, so a load that first reset the record would fail
    // below. Link is set to 0 because a missing key must turn it to 1.
    s.LevelPercent[3] = 77;
    s.Interval = 2;
    s.Link = 0;
    LoadLightTableSettings();
    EXPECT_EQ(s.PrevColor, Rgb(0, 192, 0));
    EXPECT_EQ(s.NextColor, Rgb(255, 128, 0));
    EXPECT_EQ(s.Link, 1) << "the stored default differs from the initial value";
    EXPECT_EQ(s.LevelPercent[3], 77) << "a key whose default is the current value leaves it";
    EXPECT_EQ(s.Interval, 2);
    EXPECT_EQ(s.Expanded, 1);
    // A missing BinCount counts as no presets.
    EXPECT_TRUE(LightTablePresets().empty());
}

TEST_F(LightTableSettingsTest, LoadedValuesAreTakenAsTheyAreAndPercentagesHeldInRange) {
    // The first entry names std::pair and thereby fixes the element type; the plain braces after
    // it rely on that.
    for (const auto& [key, value] : {std::pair{"PrevColor", "10 20 30 40"},
                                     {"NextColor", "1 2 3"},
                                     {"UsePrevColor", "7"},
                                     {"UseNextColor", "-1"},
                                     {"Front", "5"},
                                     {"Link", "0"},
                                     {"LTActive", "-2"},
                                     {"LTOpacity", "150"},
                                     {"OOPLinkAllKeys", "2"},
                                     {"OOPAntiAliasing", "1"},
                                     {"IntEntries0", "-20"},
                                     {"BoolEntries0", "3"},
                                     {"BoolEntries9", "0"},
                                     {"PrevRange2", "9 8 7 6"},
                                     {"Max", "on"},
                                     {"Interval", "3"},
                                     {"MarkColor", "12"},
                                     {"BinCount", "2"},
                                     {"BinName00", "First"},
                                     {"BinData00", "LT 1"}}) {
        Set(key, value);
    }
    LoadLightTableSettings();
    const cPanellighttable& s = GetLightTableSettings();
    // Colours are stored as decimal red, green, blue, alpha, while the value in memory has alpha
    // on top: 10 20 30 40 is 0a 14 1e 28 in hex and becomes 0x280a141e.
    EXPECT_EQ(s.PrevColor, 0x280a141eu);
    EXPECT_EQ(s.NextColor, 0x00010203u) << "a missing alpha reads as 0";
    // The modes aren't checked against the known ones: 7 and -1 come through unchanged, so code
    // that reads a mode must cope with other numbers.
    EXPECT_EQ(s.PrevMode, 7);
    EXPECT_EQ(s.NextMode, -1);
    // For this switch, as for LTActive and the level switches, a stored number other than 0 means
    // on and is kept as 1: here 5, below -2 and 3. The two out-of-peg switches follow the stricter
    // rule checked below.
    EXPECT_EQ(s.Front, 1);
    // A stored 0 must win over the default of 1 that a missing key gives.
    EXPECT_EQ(s.Link, 0);
    EXPECT_EQ(s.Active, 1);
    EXPECT_EQ(s.Opacity, 100) << "percentages are held within 0 to 100";
    EXPECT_EQ(s.LinkAllOutOfPegs, 0) << "only exactly 1 counts";
    EXPECT_EQ(s.OutOfPegAntiAliasing, 1);
    // The lower end of the range: the stored -20 becomes 0.
    EXPECT_EQ(s.LevelPercent[0], 0);
    EXPECT_EQ(s.LevelOn[0], 1);
    EXPECT_EQ(s.LevelOn[9], 0);
    EXPECT_EQ(s.PrevRange[2], 0x06090807u);
    EXPECT_EQ(s.Expanded, 1) << "\"on\" in any case";
    EXPECT_EQ(s.Interval, 3);
    EXPECT_EQ(s.MarkColor, 12);
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(LightTablePresets().size(), 2u) << "a count beyond the presets stored gives empty ones";
    EXPECT_EQ(Narrow(LightTablePresets()[0].name), "First");
    EXPECT_EQ(Narrow(LightTablePresets()[0].text), "LT 1");
    EXPECT_TRUE(LightTablePresets()[1].name.IsEmpty());
    EXPECT_TRUE(LightTablePresets()[1].text.IsEmpty());

    Set("Max", "OFF");
    // The reference s is bound to the program's record, so it shows the result of this second load
    // too.
    LoadLightTableSettings();
    EXPECT_EQ(s.Expanded, 0);
}

TEST_F(LightTableSettingsTest, SavingThenLoadingReproducesEveryField) {
    cPanellighttable& s = GetLightTableSettings();
    // The fields get values that a plain reset and load wouldn't produce, so one that is not saved
    // or not read back shows up. That holds for Link at 0 as well, since a missing key loads as 1.
    s.PrevColor = 0x80112233u;
    s.NextColor = 0xff445566u;
    s.PrevMode = 2;
    s.NextMode = 3;
    s.Front = 1;
    s.Link = 0;
    s.Active = 0;
    s.Opacity = 64;
    s.LinkAllOutOfPegs = 1;
    s.OutOfPegAntiAliasing = 1;
    s.Interval = 3;
    s.MarkColor = 5;
    s.Expanded = 0;
    for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot) {
        // The switches follow a pattern of three and the percentages run 0, 5, 10 up to 95, so
        // values stored under the wrong slot number are noticed.
        s.LevelOn[slot] = slot % 3 == 0 ? 1 : 0;
        s.LevelPercent[slot] = slot * 5;
    }
    for (int32_t i = 0; i < 10; ++i) {
        s.PrevRange[i] = Rgb(i, 2 * i, 3 * i);
        s.NextRange[i] = Rgb(200 - i, i, 7);
    }
    // 101 presets take the index up to 100, the first one whose key needs a third digit.
    for (int32_t i = 0; i < 101; ++i) {
        LightTablePresets().push_back({cWString::Format(u"Preset %d", i), cWString::Format(u"text %d", i)});
    }
    // The pegs bar settings aren't part of the record and are stored in a section of their own,
    // yet saving and loading the light table carries them along.
    GetOutOfPegs().SetPegsBarType(4);
    GetOutOfPegs().SetPegsBarPosition(1);
    cOutOfPegPlacement moved;
    moved.SetPosition(3.0, 4.0);
    // Stored just to show later that a placement doesn't survive: saving leaves it out and Reset
    // removes it.
    StoreOutOfPegValue(s, -2, moved);
    // Copies, because s refers to the live record and Forget overwrites its arrays before they are
    // compared.
    const std::vector<uint8_t> on(s.LevelOn, s.LevelOn + 20);
    const std::vector<int32_t> percent(s.LevelPercent, s.LevelPercent + 20);
    SaveLightTableSettings();
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"OutOfPegs"), cWString(u"OOPPegsBarBar"), cWString())), "4");
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"OutOfPegs"), cWString(u"OOPPegsBarPosition"), cWString())), "1");
    EXPECT_EQ(Value("Max"), "OFF");
    // Alpha comes last in the text: 0x80112233 gives 0x11 = 17, 0x22 = 34, 0x33 = 51 and then 0x80
    // = 128.
    EXPECT_EQ(Value("PrevColor"), "17 34 51 128");
    EXPECT_EQ(Value("PrevRange3"), "3 6 9 255");
    EXPECT_EQ(Value("OOPLinkAllKeys"), "1");
    EXPECT_EQ(Value("BinCount"), "101");
    EXPECT_EQ(Value("BinName07"), "Preset 7");
    EXPECT_EQ(Value("BinData100"), "text 100") << "two digits, three from 100 on";

    Forget();
    // Starts as true, so the false checked below must have been written by the call.
    bool found = true;
    GetOutOfPegValue(s, -2, &found);
    EXPECT_FALSE(found) << "resetting the record removes the out-of-peg values";
    LoadLightTableSettings();
    EXPECT_EQ(GetOutOfPegs().GetPegsBarType(), 4);
    EXPECT_EQ(GetOutOfPegs().GetPegsBarPosition(), 1);
    GetOutOfPegValue(s, -2, &found);
    EXPECT_FALSE(found) << "the values themselves are not kept";
    EXPECT_EQ(s.PrevColor, 0x80112233u);
    EXPECT_EQ(s.NextColor, 0xff445566u);
    EXPECT_EQ(s.PrevMode, 2);
    EXPECT_EQ(s.NextMode, 3);
    EXPECT_EQ(s.Front, 1);
    EXPECT_EQ(s.Link, 0);
    EXPECT_EQ(s.Active, 0);
    EXPECT_EQ(s.Opacity, 64);
    EXPECT_EQ(s.LinkAllOutOfPegs, 1);
    EXPECT_EQ(s.OutOfPegAntiAliasing, 1);
    EXPECT_EQ(s.Interval, 3);
    EXPECT_EQ(s.MarkColor, 5);
    EXPECT_EQ(s.Expanded, 0);
    EXPECT_EQ(std::vector<uint8_t>(s.LevelOn, s.LevelOn + 20), on);
    EXPECT_EQ(std::vector<int32_t>(s.LevelPercent, s.LevelPercent + 20), percent);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(s.PrevRange[i], Rgb(i, 2 * i, 3 * i)) << i;
        EXPECT_EQ(s.NextRange[i], Rgb(200 - i, i, 7)) << i;
    }
    ASSERT_EQ(LightTablePresets().size(), 101u);
    EXPECT_EQ(Narrow(LightTablePresets()[100].name), "Preset 100");
    EXPECT_EQ(Narrow(LightTablePresets()[100].text), "text 100");
}

TEST_F(LightTableSettingsTest, TheActionsSwitchActive) {
    cPanellighttable& s = GetLightTableSettings();
    // Active is 1 after Forget. Switching off twice and switching on while already on must change
    // nothing, unlike the toggle, which flips each time.
    LighttableInactivate();
    EXPECT_EQ(s.Active, 0);
    LighttableInactivate();
    EXPECT_EQ(s.Active, 0);
    LighttableToggle();
    EXPECT_EQ(s.Active, 1);
    LighttableActivate();
    EXPECT_EQ(s.Active, 1);
    LighttableToggle();
    EXPECT_EQ(s.Active, 0);
    LighttableActivate();
    EXPECT_EQ(s.Active, 1);
}

// The out-of-peg actions begin the edit of the next or previous index through -9..9, wrapping at both ends; the
// reset ends the edit. Every change refreshes the light-table panel's out-of-peg buttons.
TEST_F(LightTableSettingsTest, TheOutOfPegActionsStepAndWrap) {
    // Static, so that the callback below can reach it without capturing.
    static int32_t refreshes = 0;
    cLightTableOutOfPegLink link;
    // The hooks keep the address of a local object, so they must be taken out again before this
    // function ends.
    nOutOfPegShape::InstallHooks(&link);
    cLightTablePanelSeams seams;
    seams.refreshOutOfPegButtons = [] { ++refreshes; };
    SetLightTablePanelSeams(seams);
    cPanellighttable& s = GetLightTableSettings();
    const struct {
        int32_t from;
        void (*action)();
        int32_t to;
    } cases[] = {
        {0, OutOfPegNext, 1},   {8, OutOfPegNext, 9},   {9, OutOfPegNext, -9}, {-9, OutOfPegPrev, 9},
        {0, OutOfPegPrev, -1},  {-8, OutOfPegPrev, -9}, {5, OutOfPegReset, 0}, {-9, OutOfPegReset, 0},
        {40, OutOfPegNext, -9}, // a stored offset out of range wraps as from 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Written directly, because SetOutOfPeg holds the value within range and the case starting
        // from 40 could not be set up through it.
        s.CurrentOutOfPeg = c.from;
        refreshes = 0;
        c.action();
        EXPECT_EQ(s.GetOutOfPeg(), c.to);
        // At least one refresh is required; the exact number is left open.
        EXPECT_GE(refreshes, 1);
        // A shape is being edited exactly when the offset is not 0, so a reset must leave none.
        EXPECT_EQ(GetCurrentOutOfPegShape() != nullptr, c.to != 0);
        // Ends the edit, so the next case starts without a shape left from this one.
        RestorePreviousTool();
    }
    // Setting holds the offset at the end of the range, 12 becoming 9, whereas the step actions
    // wrap. Ending the edit then brings it back to 0.
    s.SetOutOfPeg(12);
    EXPECT_EQ(s.GetOutOfPeg(), 9);
    RestorePreviousTool();
    EXPECT_EQ(s.GetOutOfPeg(), 0);
    EXPECT_EQ(GetCurrentOutOfPegShape(), nullptr);
    // Both are taken out before TearDown, which resets the record once more when the local link
    // object no longer exists.
    SetLightTablePanelSeams(cLightTablePanelSeams());
    nOutOfPegShape::InstallHooks(nullptr);
}

} // namespace

namespace {

// The linked edits: with LinkAllOutOfPegs the other enabled levels follow a move, a turn and a scale of one value
// (those without a value start from the identity); without it only the edited value changes.
TEST(LightTableOutOfPegs, LinkedEditsCarryTheOtherEnabledLevels) {
    cPanellighttable record;
    // The placements are kept program-wide rather than in the record, so the store is emptied
    // before and after the steps.
    GetOutOfPegs().RemoveAll();
    // Level -k is slot 10 - k and level k is slot 9 + k; there is no level 0. Slot 9 is therefore
    // -1, while slots 10 and 11 are 1 and 2.
    std::fill(std::begin(record.LevelOn), std::end(record.LevelOn), 0);
    record.LevelOn[9] = 1;  // level -1
    record.LevelOn[10] = 1; // level 1
    record.LevelOn[11] = 1; // level 2
    record.LinkAllOutOfPegs = 1;
    TranslateOutOfPeg(record, 1, 5, 0);
    for (const int32_t index : {-1, 1, 2}) {
        bool found = false;
        EXPECT_EQ(GetOutOfPegValue(record, index, &found).x, 5.0) << index;
        EXPECT_TRUE(found) << index;
    }
    // Starts as true so the call has to clear it. Level -2 is slot 8, which is off, so the linked
    // move must not create a value for it.
    bool found = true;
    GetOutOfPegValue(record, -2, &found);
    EXPECT_FALSE(found);

    // A turn by a about P = (0, 0): a linked value at (10, 0) goes to (10 cos(-a), 10 sin(-a)), its angle grows by a.
    GetOutOfPegs().RemoveAll();
    cOutOfPegPlacement at10;
    at10.SetPosition(10, 0);
    // Level 1 gets no value of its own, so its placement is the identity and the turn is about (0,
    // 0).
    StoreOutOfPegValue(record, 2, at10);
    const double a = 0.3;
    RotateOutOfPeg(record, 1, a);
    const cOutOfPegPlacement turned = GetOutOfPegValue(record, 2, nullptr);
    EXPECT_NEAR(turned.x, 10 * std::cos(-a), 1e-9);
    EXPECT_NEAR(turned.y, 10 * std::sin(-a), 1e-9);
    EXPECT_NEAR(turned.angle, a, 1e-12);
    EXPECT_NEAR(GetOutOfPegValue(record, 1, nullptr).angle, a, 1e-12);

    // Scaling by 2 from P = (1, 1) moves a linked value at (3, 4) to (5, 7); the scale never falls below 0.01.
    GetOutOfPegs().RemoveAll();
    cOutOfPegPlacement p;
    p.SetPosition(1, 1);
    StoreOutOfPegValue(record, 1, p);
    cOutOfPegPlacement q;
    q.SetPosition(3, 4);
    StoreOutOfPegValue(record, -1, q);
    // Relative to (1, 1) the linked point is (2, 3); doubled that is (4, 6), which puts it at (5,
    // 7). Its own zoom goes from 1 to 2 as well.
    ScaleOutOfPeg(record, 1, 2);
    EXPECT_EQ(GetOutOfPegValue(record, -1, nullptr).x, 5.0);
    EXPECT_EQ(GetOutOfPegValue(record, -1, nullptr).y, 7.0);
    EXPECT_EQ(GetOutOfPegValue(record, -1, nullptr).zoom, 2.0);
    // The zoom is 2 by now, and 2 * 0.001 = 0.002 lies below the limit, so 0.01 is kept.
    ScaleOutOfPeg(record, 1, 0.001);
    EXPECT_EQ(GetOutOfPegValue(record, 1, nullptr).zoom, 0.01);

    // Without the link the others stay.
    record.LinkAllOutOfPegs = 0;
    // Emptied first, so a value found for level 2 could come only from the two edits below.
    GetOutOfPegs().RemoveAll();
    TranslateOutOfPeg(record, 1, 5, 0);
    RotateOutOfPeg(record, 1, a);
    GetOutOfPegValue(record, 2, &found);
    EXPECT_FALSE(found);
    GetOutOfPegs().RemoveAll();
}

} // namespace

namespace {

// Opens a small clip and stores placements for levels 1 and -2; each case then chooses which slots
// are on.
class OutOfPegForFrameTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(8, 8, u"clip");
        // The layer covers frames 0 to 9, so frame 10 in the cases lies just outside it.
        mClip->mCurrentLayer->mFirstFrame = 0;
        mClip->mCurrentLayer->mLastFrame = 9;
        std::fill(std::begin(mRecord.LevelOn), std::end(mRecord.LevelOn), 0);
        std::fill(std::begin(mRecord.LevelPercent), std::end(mRecord.LevelPercent), 50);
        // With this interval level n shows frame base + n in the cases below: from base 4, level 2
        // shows 6 and level -2 shows 2.
        mRecord.Interval = int32_t(eLightTableInterval::Image);
        GetOutOfPegs().RemoveAll();
        cOutOfPegPlacement moved;
        moved.SetPosition(3, 4);
        // The two placements have different x values, 3 and -7, so x alone tells which level was
        // picked.
        StoreOutOfPegValue(mRecord, 1, moved);
        moved.SetPosition(-7, 0);
        StoreOutOfPegValue(mRecord, -2, moved);
    }
    void TearDown() override {
        GetOutOfPegs().RemoveAll();
        cClipTest::TearDown();
    }
    cPanellighttable mRecord;
};

// The placement a flip shows a frame at instead of the base frame: that of the light-table level showing the frame.
TEST_F(OutOfPegForFrameTest, TheLevelShowingTheFrameGivesItsPlacement) {
    // The expected x counts just where a placement is found; without one, what is left in the
    // result isn't checked.
    struct cCase {
        std::vector<int32_t> slotsOn;
        int32_t percent;
        int32_t base, frame;
        bool found;
        double x;
    };
    const std::vector<cCase> cases = {
        {{}, 50, 4, 5, false, 0},        // no level on
        {{10}, 50, 4, 5, true, 3},       // level 1 shows the next frame
        {{10}, 50, 4, 4, true, 0},       // the base frame itself: the identity
        {{10}, 0, 4, 5, false, 0},       // a level at 0 % shows nothing
        {{10}, 50, 9, 10, false, 0},     // the next frame lies past the layer
        {{8, 10}, 50, 4, 2, true, -7},   // level -2
        {{8, 10}, 50, 4, 3, false, 0},   // level -1 is off
        {{11}, 50, 4, 6, true, 0},       // level 2 has no value: the identity
    };
    for (const cCase& c : cases) {
        std::fill(std::begin(mRecord.LevelOn), std::end(mRecord.LevelOn), 0);
        for (int32_t slot : c.slotsOn) {
            mRecord.LevelOn[slot] = 1;
            // Percentages carry over from one case to the next, so each case sets them for its own
            // slots; the case at 0 % would otherwise affect those after it.
            mRecord.LevelPercent[slot] = c.percent;
        }
        cOutOfPegPlacement out;
        // A value no case expects. The identity must be written as 0, so a function that reports
        // success without filling the result fails.
        out.x = 99;
        EXPECT_EQ(FindOutOfPegForFrame(mRecord, mClip, mClip->mCurrentLayer, c.base, c.frame, out), c.found)
            << c.base << " " << c.frame;
        if (c.found) {
            EXPECT_EQ(out.x, c.x) << c.base << " " << c.frame;
        }
    }
}

} // namespace
