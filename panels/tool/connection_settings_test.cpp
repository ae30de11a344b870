// The connection settings: the speed curve built from its handle, the six keys of "ConnectionSettings", and the panel
// whose gadgets edit the record within its limits, driven through the toolkit's input dispatch on a headless screen.
#include "panels/tool/connection_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"

namespace {

// The curve of a handle as the panel builds it.
std::vector<int32_t> CurveOf(int32_t speedX, int32_t speedY) {
    uint8_t table[256];
    std::memset(table, 0xAA, sizeof(table));
    BuildSpeedCurve(0, 0, 255, 255, 2 * speedX, 2 * speedY, 510 - 2 * speedX, 510 - 2 * speedY, table, 256, 255);
    return std::vector<int32_t>(table, table + 256);
}

TEST(SpeedCurve, HandlesShapeTheCurveAndTheLastEntryIsExtrapolated) {
    struct cCase {
        const char* name;
        int32_t speedX;
        int32_t speedY;
        int32_t first;       // entry 0
        int32_t middleBelow; // entry 128 is below (1), near (0) or above (-1) the diagonal
    };
    const cCase cases[] = {
        {"the defaults: a straight line", 0, 0, 0, 0},
        {"the reset: a straight line", 128, 128, 0, 0},
        // Samples up to t = 0.06 fall into column 0 and the last one wins: y(0.06) = 510 x 0.06 - 255 x 0.0036 = 29;
        // the step to column 1 (y(0.07) = 34) then halves the pair into column 0: 31.
        {"top left: above the diagonal, column 0 lifted", 0, 255, 31, -1},
        {"bottom right: below the diagonal", 255, 0, 0, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> curve = CurveOf(c.speedX, c.speedY);
        EXPECT_EQ(curve[0], c.first);
        for (int32_t i = 0; i < 256; ++i) {
            ASSERT_GE(curve[i], 0);
            ASSERT_LE(curve[i], 255);
            if (c.middleBelow == 0) {
                EXPECT_NEAR(curve[i], i, 1) << i;
            }
        }
        if (c.middleBelow > 0) {
            EXPECT_LT(curve[128], 100);
        } else if (c.middleBelow < 0) {
            EXPECT_GT(curve[128], 156);
        }
        // No entry is left unfilled, and the curve rises.
        for (int32_t i = 1; i < 256; ++i) {
            EXPECT_GE(curve[i], curve[i - 1]) << i;
        }
        EXPECT_EQ(curve[255], std::clamp(2 * curve[254] - curve[253], 0, 255));
    }
}

TEST(SpeedCurve, TheLastEntryIsClampedAndGapsTakeTheAverageOfTheirEnds) {
    // A steep end: the extrapolation from the two entries before the last runs past the maximum.
    uint8_t table[256] = {};
    BuildSpeedCurve(0, 0, 255, 255, 0, 0, 0, 2000, table, 256, 255);
    EXPECT_EQ(table[255], std::min(255, std::max(0, 2 * table[254] - table[253])));
    EXPECT_LE(int32_t(table[255]), 255);

    // A straight line from 0 to 255 with a flat tangent only at one end: entries between two samples hold the
    // average of their neighbours, so a lone gap entry never keeps the table's earlier value.
    uint8_t marked[256];
    std::memset(marked, 7, sizeof(marked));
    BuildSpeedCurve(0, 0, 255, 255, 255, 255, 255, 255, marked, 256, 255);
    for (int32_t i = 1; i < 255; ++i) {
        EXPECT_NEAR(marked[i], i, 1) << i;
    }
    // A small table and a lower maximum: every value stays under it.
    uint8_t small[16] = {};
    BuildSpeedCurve(0, 0, 15, 100, 0, 300, 30, 0, small, 16, 100);
    for (const uint8_t value : small) {
        EXPECT_LE(value, 100);
    }
}

namespace fs = std::filesystem;

// The headless screen and a configuration set under a private folder.
class ConnectionSettingsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
        gEvents.clear();
        SetConnectionSettingsPanelListener([](uint32_t event) { gEvents.push_back(event); });
        GetConnectionSettings() = cConnectionSettings();
    }
    void TearDown() override {
        SetConnectionSettingsPanelListener(nullptr);
        DeleteConnectionSettingsPanel();
        CloseAngleDial();
        GetConnectionSettings() = cConnectionSettings();
        RebuildSpeedCurve();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    static cAIRequester* Window() { return GetConnectionSettingsWindow(); }
    static std::string Field(int32_t id) { return Narrow(cAIRequester::GetGadgetText(Window(), id)); }

    // The release of the left button over a gadget, through the toolkit's input dispatch.
    static void Release(int32_t id) { ReleaseGadget(Window(), id); }
    static void Enter(int32_t id, const char16_t* text) {
        cAIRequester::SetStringGadgetText(Window(), id, cWString(text));
        Release(id);
    }
    // A press of the left button at (x, y) of the gadget, the pointer put there first.
    static void PressAt(int32_t id, int32_t x, int32_t y) { PressGadgetAt(Window(), id, x, y); }
    static void Step(int32_t id, int32_t value) {
        cAIPointerEvent event;
        event.gadget = id;
        event.value = value;
        Window()->SendEvent(212, &event);
    }

    std::string Value(const char* key) {
        return Narrow(GetConfigString(cWString(u"ConnectionSettings"), Wide(key), cWString(u"absent")));
    }

    static inline std::vector<uint32_t> gEvents;
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(ConnectionSettingsTest, LoadReadsIntegersWithDefaultsAndSaveWritesThemBack) {
    LoadConnectionSettings();
    const cConnectionSettings& s = GetConnectionSettings();
    EXPECT_EQ(s.Fade, 500.0);
    EXPECT_EQ(s.Orientation, 45);
    EXPECT_EQ(s.Direction, 0);
    EXPECT_EQ(s.Speed, 60);
    EXPECT_EQ(s.SpeedX, 0);
    EXPECT_EQ(s.SpeedY, 0);
    EXPECT_EQ(std::vector<int32_t>(s.SpeedCurve, s.SpeedCurve + 256), CurveOf(0, 0));
    ASSERT_NE(Window(), nullptr) << "made at start-up";
    EXPECT_FALSE(Window()->mOpen) << "made closed";

    // Stored values are taken as they are, a fraction dropped, nothing clamped.
    for (const auto& [key, value] : {std::pair{u"Fade", u"12.75"},
                                     {u"Orientation", u"720"},
                                     {u"Direction", u"-30"},
                                     {u"Speed", u"0"},
                                     {u"SpeedX", u"300"},
                                     {u"SpeedY", u"-4"}}) {
        SetConfigString(cWString(u"ConnectionSettings"), cWString(key), cWString(value));
    }
    DeleteConnectionSettingsPanel();
    LoadConnectionSettings();
    EXPECT_EQ(s.Fade, 12.0);
    EXPECT_EQ(s.Orientation, 720);
    EXPECT_EQ(s.Direction, -30);
    EXPECT_EQ(s.Speed, 0);
    EXPECT_EQ(s.SpeedX, 300);
    EXPECT_EQ(s.SpeedY, -4);

    GetConnectionSettings().Fade = 250.9;
    GetConnectionSettings().Speed = 7;
    SaveConnectionSettings();
    EXPECT_EQ(Window(), nullptr) << "deleted at shut-down";
    EXPECT_EQ(Value("Fade"), "250");
    EXPECT_EQ(Value("Orientation"), "720");
    EXPECT_EQ(Value("Direction"), "-30");
    EXPECT_EQ(Value("Speed"), "7");
    EXPECT_EQ(Value("SpeedX"), "300");
    EXPECT_EQ(Value("SpeedY"), "-4");

    // The ends of the int range are kept too, and the curve is made from them without overflowing its tangents.
    SetConfigString(cWString(u"ConnectionSettings"), cWString(u"SpeedX"), cWString(u"2147483647"));
    SetConfigString(cWString(u"ConnectionSettings"), cWString(u"SpeedY"), cWString(u"-2147483648"));
    LoadConnectionSettings();
    EXPECT_EQ(s.SpeedX, 2147483647);
    EXPECT_EQ(s.SpeedY, -2147483647 - 1);
}

TEST_F(ConnectionSettingsTest, EntriesAndHandlesKeepTheRecordInItsLimits) {
    OpenConnectionSettingsPanel();
    ASSERT_NE(Window(), nullptr);
    const cConnectionSettings& s = GetConnectionSettings();
    struct cCase {
        int32_t field;
        const char16_t* text;
        const char* shown; // the field afterwards
    };
    const cCase cases[] = {
        {kConnectionFadeField, u"0", "1"},
        {kConnectionFadeField, u"", "1"},
        {kConnectionFadeField, u"37.9", "37"},
        {kConnectionSpeedField, u"0", "0"}, // the field keeps its text
        {kConnectionOrientationField, u"-725", "-5"},
        {kConnectionOrientationField, u"720", "0"},
        {kConnectionDirectionField, u"370", "10"},
        {kConnectionDirectionField, u"-30", "-30"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.text)));
        ASSERT_NO_FATAL_FAILURE(Enter(c.field, c.text));
        EXPECT_EQ(Field(c.field), c.shown);
    }
    EXPECT_EQ(s.Fade, 37.9);
    EXPECT_EQ(s.Speed, 1);
    EXPECT_EQ(s.Orientation, 0);
    EXPECT_EQ(s.Direction, -30);
    ASSERT_NO_FATAL_FAILURE(Enter(kConnectionSpeedField, u""));
    EXPECT_EQ(s.Speed, 1);

    // Drag steps: Fade and Speed stop at 1, angles wrap by the remainder of 360.
    Step(kConnectionFadeHandle, -100);
    EXPECT_EQ(s.Fade, 1.0);
    EXPECT_EQ(Field(kConnectionFadeField), "1");
    Step(kConnectionSpeedHandle, 41);
    EXPECT_EQ(s.Speed, 42);
    EXPECT_EQ(Field(kConnectionSpeedField), "42");
    Step(kConnectionSpeedHandle, -100);
    EXPECT_EQ(s.Speed, 1);
    Step(kConnectionDirectionHandle, -340);
    EXPECT_EQ(s.Direction, -10) << "-370 keeps the sign of the dividend";
    Step(kConnectionOrientationHandle, 365);
    EXPECT_EQ(s.Orientation, 5);
    EXPECT_EQ(Field(kConnectionOrientationField), "5");

    // Typing keeps digits, and the minus sign in the angle fields.
    for (const auto& [field, kept] : {std::pair{kConnectionFadeField, "12"},
                                      {kConnectionSpeedField, "12"},
                                      {kConnectionOrientationField, "-12"},
                                      {kConnectionDirectionField, "-12"}}) {
        cStringChangeRecord change;
        change.gadget = field;
        change.text = cWString(u"a-1.b2");
        Window()->SendEvent(106, &change);
        EXPECT_EQ(Narrow(change.text), kept) << field;
    }
}

TEST_F(ConnectionSettingsTest, PressingTheCurveMovesItsHandleAndResetStraightensIt) {
    OpenConnectionSettingsPanel();
    ASSERT_NE(Window(), nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(Window(), kConnectionSpeedCurve, &width, &height), 1);
    ASSERT_GT(width, 10);
    const cConnectionSettings& s = GetConnectionSettings();
    // A press in the bottom right quarter: a slow response below the diagonal.
    ASSERT_NO_FATAL_FAILURE(PressAt(kConnectionSpeedCurve, width * 3 / 4, height * 3 / 4));
    EXPECT_EQ(s.SpeedX, int32_t(double(width * 3 / 4) / width * 255));
    EXPECT_EQ(s.SpeedY, int32_t(255 - double(height * 3 / 4) / height * 255));
    EXPECT_EQ(std::vector<int32_t>(s.SpeedCurve, s.SpeedCurve + 256), CurveOf(s.SpeedX, s.SpeedY));
    EXPECT_LT(s.SpeedCurve[128], 128);

    // The image: white under the curve, black above it, in the middle column.
    const cRGBABlock* image = cAIRequester::GetGadgetImage(Window(), kConnectionSpeedCurve, false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), width);
    const int32_t column = width / 2;
    const int32_t blackRows = int32_t(height - s.SpeedCurve[int32_t(double(column) / width * 255)] / 255.0 * height);
    EXPECT_EQ(image->At(column, 0).r, 0);
    EXPECT_EQ(image->At(column, blackRows - 1).r, 0);
    EXPECT_EQ(image->At(column, blackRows).r, 255);
    EXPECT_EQ(image->At(column, height - 1).r, 255);

    ASSERT_NO_FATAL_FAILURE(Release(kConnectionSpeedReset));
    EXPECT_EQ(s.SpeedX, 128);
    EXPECT_EQ(s.SpeedY, 128);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_NEAR(s.SpeedCurve[i], i, 1) << i;
    }
}

TEST_F(ConnectionSettingsTest, OpenRaisesOrCreatesAndTheWindowReportsItsState) {
    EXPECT_EQ(Window(), nullptr);
    OpenConnectionSettingsPanel();
    ASSERT_NE(Window(), nullptr) << "created when it did not exist";
    cAIRequester* window = Window();
    EXPECT_TRUE(window->mOpen);
    OpenConnectionSettingsPanel();
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->mOpen);
    EXPECT_EQ(window->SendEvent(104, nullptr), 0) << "the close box closes without deleting";
    EXPECT_FALSE(window->mOpen);
    EXPECT_EQ(Window(), window);
    OpenConnectionSettingsPanel();
    EXPECT_TRUE(window->mOpen);
    CloseConnectionSettingsPanel();
    EXPECT_FALSE(window->mOpen);
    EXPECT_EQ(gEvents, (std::vector<uint32_t>{128, 129, 128, 129}));

    // The handles are value drags: a press sends 200, the drag its steps, the release 201.
    OpenConnectionSettingsPanel();
    for (const int32_t handle :
         {kConnectionSpeedHandle, kConnectionFadeHandle, kConnectionOrientationHandle, kConnectionDirectionHandle}) {
        const cAIButton* gadget = cAIRequester::FindGadget(window, handle);
        ASSERT_NE(gadget, nullptr) << handle;
        EXPECT_NE(gadget->mFlags & cAIButton::kValueDrag, 0u) << handle;
    }
    // Pressing an angle handle opens the dial, releasing it closes the dial.
    cAIPointerEvent event;
    event.gadget = kConnectionOrientationHandle;
    window->SendEvent(200, &event);
    EXPECT_NE(GetAngleDial(), nullptr);
    window->SendEvent(201, &event);
    EXPECT_EQ(GetAngleDial(), nullptr);
}

TEST_F(ConnectionSettingsTest, LayoutIsSavedAndLoadedUnderItsOwnPrefix) {
    cConfigFile file;
    OpenConnectionSettingsPanel();
    cAIRequester* window = Window();
    ASSERT_NE(window, nullptr);
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room");
    window->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(file.GetInt(event.section, cWString(u"ConnectionSettings-WinW"), 0), 191);
    EXPECT_TRUE(file.GetBool(event.section, cWString(u"ConnectionSettings-WinVisible"), false));

    // A room where the panel is closed.
    file.SetBool(event.section, cWString(u"ConnectionSettings-WinVisible"), false);
    window->SendEvent(kLayoutLoadEvent, &event);
    ASSERT_EQ(Window(), window);
    EXPECT_FALSE(window->mOpen);
}

} // namespace
